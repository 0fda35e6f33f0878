#include "app/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>
#include <QUrlQuery>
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

    std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) override
    {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("dlgServer"));
        dialog.setWindowTitle(QStringLiteral("Connect to a Server"));
        auto *form = new QFormLayout(&dialog);
        auto *host = new QLineEdit(initial.host, &dialog);
        auto *port = new QSpinBox(&dialog);
        port->setRange(1, 65535);
        port->setValue(initial.port);
        auto *database = new QLineEdit(initial.database, &dialog);
        auto *user = new QLineEdit(initial.user, &dialog);
        auto *password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        password->setPlaceholderText(QStringLiteral("unchanged, or from ~/.pgpass"));
        form->addRow(QStringLiteral("&Host:"), host);
        form->addRow(QStringLiteral("&Port:"), port);
        form->addRow(QStringLiteral("&Database:"), database);
        form->addRow(QStringLiteral("&User:"), user);
        form->addRow(QStringLiteral("Pass&word:"), password);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (dialog.exec() != QDialog::Accepted || host->text().trimmed().isEmpty() || database->text().trimmed().isEmpty())
            return std::nullopt;
        return ServerChoice{host->text().trimmed(), port->value(), database->text().trimmed(), user->text().trimmed(),
                            password->text()};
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

std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial)
{
    return presenter()->chooseServer(parent, initial);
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

QString ServerChoice::location(const QString &sslmode) const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sslmode"), sslmode.isEmpty() ? QStringLiteral("prefer") : sslmode);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

ServerChoice ServerChoice::fromLocation(const QString &location)
{
    ServerChoice choice;
    const QUrl url(location.trimmed(), QUrl::TolerantMode);
    if (!url.scheme().startsWith(QLatin1String("postgres"), Qt::CaseInsensitive))
        return choice;
    choice.host = url.host();
    choice.port = url.port(5432);
    choice.user = url.userName();
    choice.database = url.path().mid(1);
    return choice;
}
