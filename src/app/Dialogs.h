#pragma once

#include <QString>
#include <optional>

class QPrinter;
class QWidget;

// The file-open and printer dialogs, behind one seam that tests answer.
struct OpenFileRequest
{
    QString title;
    QString folder;   // starting folder
    QString filter;   // as QFileDialog takes it, e.g. "(*.mdb) (*.mdb)"
};

// A database on a server, as File > Open connects to it.  The password is
// kept apart: it never becomes part of the location.
struct ServerChoice
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;  // empty: keep the password setting (or use ~/.pgpass)

    // The location "postgresql://user@host:port/database?sslmode=prefer"
    // (its sslmode kept from the location it was read from), and back.
    QString location(const QString &sslmode = QStringLiteral("prefer")) const;
    static ServerChoice fromLocation(const QString &location);
};

class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;
    // The chosen existing file, or empty when cancelled.
    virtual QString openFile(QWidget *parent, const OpenFileRequest &request) = 0;
    // True when the user chose to print (the printer is set up).
    virtual bool choosePrinter(QWidget *parent, QPrinter *printer) = 0;
    // The server the user chose, or nothing when cancelled.
    virtual std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) = 0;
};

namespace Dialogs {

QString openFile(QWidget *parent, const OpenFileRequest &request);
bool choosePrinter(QWidget *parent, QPrinter *printer);
std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial);

void setPresenter(DialogPresenter *presenter);  // null restores the real dialogs
DialogPresenter *presenter();

} // namespace Dialogs
