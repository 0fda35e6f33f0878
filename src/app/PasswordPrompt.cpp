/*
 * Asks for master project passwords and hands the answers to the settings or to the database. One
 * path follows a refused password and just keeps what the user typed; the other changes the
 * password of a master file, and stores it in the settings only once the file has taken it. Both
 * split on whether the location is a server or a file.
 */
#include "app/PasswordPrompt.h"

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDir>

namespace PasswordPrompt {

namespace {

// A file path is shown with the system's own separators, so on Windows its forward slashes appear
// as backslashes.
QString shownLocation(const QString &location)
{
    return Database::isServerLocation(location) ? Database::displayLocation(location) : QDir::toNativeSeparators(location);
}

} // namespace

bool askAfterRefusal(QWidget *parent, const QString &location)
{
    const bool server = Database::isServerLocation(location);
    PasswordRequest request;
    request.title = server ? QStringLiteral("Server Password") : QStringLiteral("Master File Password");
    request.prompt = server
        ? QStringLiteral("The server refused the login for %1. Type its password:").arg(shownLocation(location))
        : QStringLiteral("The password kept on this computer does not open %1. Type the master file's password:")
              .arg(shownLocation(location));
    const std::optional<PasswordAnswer> answer = Dialogs::askPassword(parent, request);
    if (!answer)
        return false;
    // An answer for this run and a remembered server password are stored under the location; a
    // remembered master file password is stored without one.
    if (!answer->remember)
        Settings::setPasswordForThisRun(location, answer->password);
    else if (server)
        Settings::setServerPassword(location, answer->password);
    else
        Settings::setDatabasePassword(answer->password);
    // True means an answer was kept, not that it fits: nothing here tries it on the master
    // project.
    return true;
}

void changeMasterFilePassword(QWidget *parent)
{
    const QString title = QStringLiteral("Change Master File Password");
    const QString location = Settings::location();
    if (Database::isServerLocation(location)) {
        Messages::inform(parent,
                         QStringLiteral("A master project on a server is protected by each user's server login; "
                                        "its password is changed on the server by its administrator."),
                         title);
        return;
    }
    PasswordRequest request;
    request.title = title;
    request.prompt = QStringLiteral("Type the new password of %1 twice.").arg(shownLocation(location));
    request.newPassword = true;
    const std::optional<PasswordAnswer> answer = Dialogs::askPassword(parent, request);
    if (!answer)
        return;
    if (!Messages::confirm(parent,
                           QStringLiteral("Every workstation that uses %1 will need the new password before it can "
                                          "open the file again. Change the password now?")
                               .arg(shownLocation(location)),
                           title))
        return;
    DbError error;
    // Declared outside the block so that the failure message can tell a file that did not open
    // (null) from a change that was refused. The block ends busy before a message box appears.
    std::shared_ptr<Database> db;
    {
        WaitCursor busy;
        // The file must first open under the password kept so far, since the settings do not hold
        // the new one yet.
        db = Database::open(location, Settings::databasePassword(), &error);
        if (db)
            db->changePassword(answer->password, &error);
    }
    if (error) {
        const Availability::Message m = Availability::messageFor(error);
        Messages::inform(parent,
                         db ? QStringLiteral("The password could not be changed (%1). The file keeps its old password.")
                                  .arg(error.detail)
                            : m.text,
                         title);
        return;
    }
    // Stored last: kept any earlier, a failed change would leave the settings with a password that
    // does not open the file.
    Settings::setDatabasePassword(answer->password);
    StatusNote::tell(QStringLiteral("Master file password changed"));
}

} // namespace PasswordPrompt
