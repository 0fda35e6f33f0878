/*
 * Puts the program's file, printer, password, server and import dialogs behind one replaceable
 * object. The request functions in Dialogs forward to presenter(), which gives the object last
 * passed to setPresenter() or, when that is null, a shared RealDialogs. Its file, printer and
 * server calls run Qt dialogs with exec(), so they return only once the user has answered;
 * password and import requests go on to their own modules. The presenter is looked up on every
 * call, so a switch takes effect with the next request.
 */
#include "app/Dialogs.h"

#include "app/Messages.h"
#include "masters/ImportPreview.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QHash>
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
        // The list is tested as well as the answer because constFirst() must not be called on an
        // empty list.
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
        // The filter is reported by its position in the request: with two filters and the second
        // one picked, filterIndex is 1. indexOf() gives -1 when the dialog's filter text matches
        // none of them, and qMax turns that into 0, the first filter.
        return SaveFileChoice{dialog.selectedFiles().constFirst(),
                              qMax(0, int(request.filters.indexOf(dialog.selectedNameFilter())))};
    }

    bool choosePrinter(QWidget *parent, QPrinter *printer) override
    {
        // The dialog works directly on the caller's printer, so the settings accepted here are the
        // ones the caller then prints with.
        QPrintDialog dialog(printer, parent);
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
        return dialog.exec() == QDialog::Accepted;
    }

    bool pageSetup(QWidget *parent, QPrinter *printer) override
    {
        QPageSetupDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request) override
    {
        return askPasswordInDialog(parent, request);
    }

    std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) override
    {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgServer"));
        dialog.setWindowTitle(QStringLiteral("Connect to a Server"));
        auto *form = new QFormLayout(&dialog);
        auto *host = new QLineEdit(initial.host, &dialog);
        host->setObjectName(QStringLiteral("txtHost"));
        auto *port = new QSpinBox(&dialog);
        port->setObjectName(QStringLiteral("txtPort"));
        // The range is set before the value because the spin box clamps to it: an initial port of
        // 0 would show as 1.
        port->setRange(1, 65535);
        port->setValue(initial.port);
        auto *database = new QLineEdit(initial.database, &dialog);
        database->setObjectName(QStringLiteral("txtDatabase"));
        auto *user = new QLineEdit(initial.user, &dialog);
        user->setObjectName(QStringLiteral("txtUser"));
        auto *password = new QLineEdit(initial.password, &dialog);
        password->setObjectName(QStringLiteral("txtPassword"));
        password->setEchoMode(QLineEdit::Password);
        password->setPlaceholderText(QStringLiteral("unchanged, or from ~/.pgpass"));
        form->addRow(QStringLiteral("&Host:"), host);
        form->addRow(QStringLiteral("&Port:"), port);
        form->addRow(QStringLiteral("&Database:"), database);
        form->addRow(QStringLiteral("&User:"), user);
        form->addRow(QStringLiteral("Pass&word:"), password);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        // The keys are the field names a ServerChoice problem reports. A further field that
        // problem() can name needs an entry here, since value() gives a null pointer for an
        // unknown key.
        const QHash<QString, QWidget *> fields{{QStringLiteral("host"), host},
                                               {QStringLiteral("port"), port},
                                               {QStringLiteral("database"), database},
                                               {QStringLiteral("user"), user}};
        // Starting from initial keeps whatever the form has no field for. The OK handler writes to
        // this variable by reference, which holds because exec() below does not return before the
        // dialog closes.
        ServerChoice choice = initial;
        // OK closes the dialog only on a usable choice; otherwise the message
        // names the field, which gets the focus, and everything typed stays.
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&]() {
            choice.host = host->text().trimmed();
            choice.port = port->value();
            choice.database = database->text().trimmed();
            choice.user = user->text().trimmed();
            // The password is taken as typed, unlike the trimmed fields above, since spaces may be
            // part of it.
            choice.password = password->text();
            if (const std::optional<ServerChoice::Problem> problem = choice.problem()) {
                Messages::show(&dialog, Message{problem->text, ServerChoice::problemTitle(), Message::Icon::Warning,
                                                Message::Buttons::Ok});
                fields.value(problem->field)->setFocus();
                return;
            }
            dialog.accept();
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // A refused OK may already have written to choice, so cancelling returns nothing rather
        // than choice.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return choice;
    }

    bool previewImport(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options) override
    {
        return ImportPreview::exec(parent, import, plan, options);
    }
};

RealDialogs &real()
{
    // Built on the first call and then reused, so nothing is constructed while a replacement
    // presenter answers every request.
    static RealDialogs dialogs;
    return dialogs;
}

// Not owned: whoever sets a presenter keeps it alive until another one, or null, is set.
DialogPresenter *g_presenter = nullptr;

} // namespace

// The one request with a default body, so a presenter can leave it out. It answers as a cancelled
// preview does and leaves import and options untouched.
bool DialogPresenter::previewImport(QWidget *, ListImport &, const ImportPlanner &, ImportOptions *)
{
    return false;
}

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

std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial)
{
    return presenter()->chooseServer(parent, initial);
}

std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request)
{
    return presenter()->askPassword(parent, request);
}

bool previewImport(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options)
{
    return presenter()->previewImport(parent, import, plan, options);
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
