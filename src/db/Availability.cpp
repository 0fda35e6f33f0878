/*
 * Opens the configured database for a screen and words the failure when that does not work.
 * check() takes the location and its password from Settings, opens the database through
 * SharedConnections and hands it to the record sets. A failure leaves a DbError in the result,
 * which messageFor() turns into a text and a title. The location picks one of two sets of wording,
 * for a server or for a file, and the advice differs between them.
 */
#include "db/Availability.h"

#include "db/RecordSet.h"
#include "db/Settings.h"
#include "db/ServerLocation.h"
#include "db/ServerPrivileges.h"
#include "db/SharedConnections.h"

#include <QMap>

namespace Availability {

Result check(const QList<RecordSet *> &recordSets)
{
    return check(recordSets, Database::Options());
}

Result check(const QList<RecordSet *> &recordSets, const Database::Options &options)
{
    Result result;
    // Read once, so that the password looked up and the database opened belong to the same
    // location.
    const QString location = Settings::location();
    result.db = SharedConnections::open(location, Settings::passwordFor(location), &result.error, options);
    // The record sets have not been touched yet, so after a failure they keep whatever database
    // they had; result.error says why.
    if (!result.db)
        return result;
    for (RecordSet *rs : recordSets) {
        // Null entries in the list are skipped, and the others all share the one database just
        // opened.
        if (rs)
            rs->setDatabase(result.db);
    }
    return result;
}

// Differs from the main window's text only in its last word, "reconnect" instead of "connect".
// messageFor() uses this one.
QString screenMissingFileText()
{
    return QStringLiteral("The Database file is not available or your network connection may be broken! "
                          "Use the File Open tool to locate the Database and reconnect.");
}

QString mainWindowMissingFileText()
{
    return QStringLiteral("The Database file is not available or your network connection may be broken! "
                          "Use the File Open tool to locate the Database and connect.");
}

QString missingFileTitle()
{
    return QStringLiteral(" Unable to find Database File");
}

namespace {

// "host:port" as the location names them, or the local server for the
// default socket or a socket folder.
QString serverName(const QMap<QString, QString> &settings)
{
    const QString host = settings.value(QStringLiteral("host"));
    // No host means libpq's default socket, "/" starts a socket folder and "@" an abstract socket;
    // none of them would mean much to a user as a server name.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')))
        return QStringLiteral("the local server");
    const QString port = settings.value(QStringLiteral("port"));
    // Gives "db.office:5432", or "db.office" alone when the location names no port.
    return port.isEmpty() ? host : host + QLatin1Char(':') + port;
}

// The server's own words, on one line.
QString reason(const DbError &error)
{
    // Server messages can run over several lines; simplified() turns each break or run of spaces
    // into one space.
    return error.detail.simplified();
}

// What a screen says when a database on a server fails it: the server and
// the database by name, and the server's main message.
Message serverMessageFor(const DbError &error, const QString &location)
{
    const QMap<QString, QString> settings = ServerLocation::settings(location);
    const QString server = serverName(settings);
    const QString database = settings.value(QStringLiteral("dbname"));
    const QString openTitle = QStringLiteral(" Unable to open Database");
    // Carries its own leading space and brackets, so the sentences below put its placeholder
    // straight after a word and still read well when there is no detail.
    const QString because = reason(error).isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason(error));
    switch (error.kind) {
    case DbError::None:
        return {};
    case DbError::FileNotFound:
        // All values go into one arg() call, which fills the placeholders in a single pass. With
        // chained calls, a "%1" inside the server's words would be taken for a placeholder.
        return {QStringLiteral("The database %1 on %2 cannot be reached%3. The server may be stopped or restarting, or "
                               "your network connection may be broken: try again in a moment, or use File > Connect "
                               "to a Server to choose another.")
                    .arg(database, server, because),
                QStringLiteral(" Unable to reach the Server")};
    case DbError::WrongPassword:
        return {QStringLiteral("%1 refused the user name or password for the database %2. Check the server login, "
                               "or use File > Connect to a Server to give another.")
                    .arg(server, database),
                openTitle};
    // Both kinds share one text here, while a file gets separate ones, because only a damaged file
    // calls for a backup copy.
    case DbError::NotMasterFile:
    case DbError::DamagedFile:
        return {QStringLiteral("The database %1 on %2 is not a Tallyvane master project, or it lacks some of its "
                               "tables%3. Use File > Connect to a Server to choose another.")
                    .arg(database, server, because),
                openTitle};
    case DbError::Locked:
        return {QStringLiteral("The database %1 on %2 is locked by another user. Try again when they have finished "
                               "with it.")
                    .arg(database, server),
                openTitle};
    case DbError::UnreadableData:
        // The brackets are part of this text, so it takes the bare reason and not the bracketed
        // form.
        return {QStringLiteral("The database %1 on %2 holds a value this program cannot read (%3). Another program "
                               "may have written it: correct the value or restore a backup.")
                    .arg(database, server, reason(error)),
                QStringLiteral(" Unreadable Data")};
    // The refused table, not the server's detail, supplies the opening sentence, through
    // readRefusalText().
    case DbError::NotPermitted:
        return {QStringLiteral("%1. The role your login has in the database %2 on %3 does not allow it; the office "
                               "manager can grant another (tallyvane-admin grant).")
                    .arg(ServerPrivileges::readRefusalText(error.table), database, server),
                QStringLiteral(" Not Permitted")};
    // The changes may or may not have been stored, so the user is told to check before saving
    // again; saving blindly could enter them twice.
    case DbError::OutcomeUnknown:
        return {QStringLiteral("The connection to %1 was lost while your changes were being saved, so it is not "
                               "known whether they were stored. The screen shows what the database %2 holds now: "
                               "check it, and save again if your changes are missing.")
                    .arg(server, database),
                QStringLiteral(" Connection Lost")};
    // Any kind without its own case still shows the server's words, when there are any.
    default:
        return {QStringLiteral("The database %1 on %2 could not be read%3.").arg(database, server, because), openTitle};
    }
}

} // namespace

// Uses the location set at this moment. For an error from another location, pass that location to
// the overload, or the message may name the wrong server.
Message messageFor(const DbError &error)
{
    return messageFor(error, Settings::location());
}

Message messageFor(const DbError &error, const QString &location)
{
    // The location decides the wording, not the error: the same FileNotFound speaks of an
    // unreachable server here and of a missing file below.
    if (Database::isServerLocation(location))
        return serverMessageFor(error, location);
    const QString openTitle = QStringLiteral(" Unable to open Database File");
    switch (error.kind) {
    // No error gives an empty text and title, so a caller can tell that there is nothing to show.
    case DbError::None:
        return {};
    case DbError::FileNotFound:
        return {screenMissingFileText(), missingFileTitle()};
    case DbError::WrongPassword:
        return {QStringLiteral("The Database file could not be opened with the database password. "
                               "Check the password setting, or use the File Open tool to locate another Database."),
                openTitle};
    case DbError::NotMasterFile:
        return {QStringLiteral("The file at the Database location is not a Tallyvane master project file, "
                               "or it is damaged. Use the File Open tool to locate the Database and reconnect."),
                openTitle};
    // Kept apart from NotMasterFile because the password worked: the file is the right one, so
    // restoring it comes before looking for another.
    case DbError::DamagedFile:
        return {QStringLiteral("The Database file is damaged: it opens with the database password, but part of it "
                               "is missing or cannot be read. Restore the file from your most recent backup copy, "
                               "or use the File Open tool to locate another Database."),
                openTitle};
    case DbError::Locked:
        return {QStringLiteral("The Database file is locked by another program. "
                               "Try again when that program has finished with it."),
                openTitle};
    // The detail goes in as it is, without the joining of lines that reason() does for a server.
    case DbError::UnreadableData:
        return {QStringLiteral("The Database file holds a value this program cannot read (%1). "
                               "Another program may have written it: correct the value or restore a backup.")
                    .arg(error.detail),
                QStringLiteral(" Unreadable Data")};
    // NotPermitted and OutcomeUnknown have no wording of their own for a file, so they would end
    // here with their detail in brackets.
    default:
        return {QStringLiteral("The Database file could not be opened (%1).").arg(error.detail), openTitle};
    }
}

} // namespace Availability
