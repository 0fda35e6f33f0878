#include "app/Dialogs.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class RealDialogs : public DialogPresenter
{
public:
    QString openFile(QWidget *parent, const OpenFileRequest &request) override
    {
        QFileDialog dialog(parent, request.title, request.folder, request.filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request) override
    {
        QFileDialog dialog(parent, request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(request.filters);
        dialog.selectFile(request.suggestedPath);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return SaveFileChoice();
        return SaveFileChoice{dialog.selectedFiles().constFirst(),
                              qMax(0, int(request.filters.indexOf(dialog.selectedNameFilter())))};
    }

    bool choosePrinter(QWidget *parent, QPrinter *printer) override
    {
        QPrintDialog dialog(printer, parent);
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
        return dialog.exec() == QDialog::Accepted;
    }

    bool pageSetup(QWidget *parent, QPrinter *printer) override
    {
        QPageSetupDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

RealDialogs &real()
{
    static RealDialogs dialogs;
    return dialogs;
}

DialogPresenter *g_presenter = nullptr;

} // namespace

namespace Dialogs {

QString openFile(QWidget *parent, const OpenFileRequest &request)
{
    return presenter()->openFile(parent, request);
}

SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request)
{
    return presenter()->saveFile(parent, request);
}

bool choosePrinter(QWidget *parent, QPrinter *printer)
{
    return presenter()->choosePrinter(parent, printer);
}

bool pageSetup(QWidget *parent, QPrinter *printer)
{
    return presenter()->pageSetup(parent, printer);
}

void setPresenter(DialogPresenter *p)
{
    g_presenter = p;
}

DialogPresenter *presenter()
{
    return g_presenter ? g_presenter : &real();
}

} // namespace Dialogs
