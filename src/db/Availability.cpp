#include "db/Availability.h"

#include "db/RecordSet.h"
#include "db/Settings.h"

namespace Availability {

Result check(const QList<RecordSet *> &recordSets)
{
    return check(recordSets, Database::Options());
}

Result check(const QList<RecordSet *> &recordSets, const Database::Options &options)
{
    Result result;
    const QString location = Settings::location();
    result.db = Database::open(location, Settings::passwordFor(location), &result.error, options);
    if (!result.db)
        return result;
    for (RecordSet *rs : recordSets) {
        if (rs)
            rs->setDatabase(result.db);
    }
    return result;
}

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

Message messageFor(const DbError &error)
{
    const QString openTitle = QStringLiteral(" Unable to open Database File");
    switch (error.kind) {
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
    case DbError::DamagedFile:
        return {QStringLiteral("The Database file is damaged: it opens with the database password, but part of it "
                               "is missing or cannot be read. Restore the file from your most recent backup copy, "
                               "or use the File Open tool to locate another Database."),
                openTitle};
    case DbError::Locked:
        return {QStringLiteral("The Database file is locked by another program. "
                               "Try again when that program has finished with it."),
                openTitle};
    case DbError::UnreadableData:
        return {QStringLiteral("The Database file holds a value this program cannot read (%1). "
                               "Another program may have written it: correct the value or restore a backup.")
                    .arg(error.detail),
                QStringLiteral(" Unreadable Data")};
    default:
        return {QStringLiteral("The Database file could not be opened (%1).").arg(error.detail), openTitle};
    }
}

} // namespace Availability
