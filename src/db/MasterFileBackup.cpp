/*
 * Writes dated copies of a master project into a folder and thins out the old ones. The file name
 * is the only record kept: a prefix built from the master's location says whose backup it is, and
 * a time stamp says when it was taken. backUp checks the folder and the login's role, has
 * MasterFileCopy write the copy, then calls rotate; listing, the check for a given day and
 * rotation all recognise files through the same pattern, so names and pattern must change
 * together.
 */
#include "db/MasterFileBackup.h"

#include "db/Database.h"
#include "db/ServerPrivileges.h"
#include "db/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace MasterFileBackup {

namespace {

// Fixed widths with the largest unit first make text order equal time order. backupPattern expects
// these 8 and 6 digits, and hasBackupOn compares the first 8, so all three must agree.
constexpr auto kStampFormat = "yyyyMMdd-HHmmss";

// The part of a backup's name a person reads: the file's base name, or the
// server database's name in the characters a file name may safely hold.
QString nameOf(const QString &master)
{
    if (!Database::isServerLocation(master))
        return QFileInfo(master).completeBaseName();
    // mid(1) drops the slash that starts a URL path: "/site jobs" becomes "site_jobs".
    QString name = QUrl(master.trimmed(), QUrl::TolerantMode).path().mid(1);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("server") : name;
}

QString keyOf(const QString &master)
{
    // The key follows from canonicalLocation alone, so changing what that returns gives a master a
    // new key, and its existing backups are no longer found or rotated.
    const QByteArray digest =
        QCryptographicHash::hash(canonicalLocation(master).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(8));
}

QString setPrefix(const QString &master)
{
    return QStringLiteral("%1-%2").arg(nameOf(master), keyOf(master));
}

QRegularExpression backupPattern(const QString &master)
{
    // The name is escaped because it may hold characters such as dots that mean something in a
    // pattern. Group 1 captures the date for hasBackupOn.
    return QRegularExpression(
        QStringLiteral("^%1-(\\d{8})-(\\d{6})\\.mdb$").arg(QRegularExpression::escape(setPrefix(master))));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString canonicalLocation(const QString &master)
{
    if (Database::isServerLocation(master)) {
        QUrl url(Database::displayLocation(master), QUrl::TolerantMode);
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("sslmode"));
        url.setQuery(query);
        return url.toString();
    }
    const QFileInfo file(master);
    // Qt returns an empty canonical path for a file that does not exist, hence the fallback.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

QString fileNameFor(const QString &master, const QDateTime &when)
{
    return QStringLiteral("%1-%2.mdb").arg(setPrefix(master), when.toString(QLatin1String(kStampFormat)));
}

QStringList backupsOf(const QString &master, const QString &folder)
{
    const QRegularExpression pattern = backupPattern(master);
    QStringList found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        // Matches share the folder and prefix, so sorting whole paths in descending order compares
        // just the stamps.
        if (pattern.match(name).hasMatch())
            found.append(QDir(folder).filePath(name));
    }
    // The stamp sorts as text in time order.
    std::sort(found.begin(), found.end(), std::greater<QString>());
    return found;
}

bool hasBackupOn(const QString &master, const QString &folder, const QDate &day)
{
    const QRegularExpression pattern = backupPattern(master);
    const QString stamp = day.toString(QStringLiteral("yyyyMMdd"));
    for (const QString &path : backupsOf(master, folder)) {
        // backupsOf returns full paths, while the pattern is anchored to a bare file name.
        if (pattern.match(QFileInfo(path).fileName()).captured(1) == stamp)
            return true;
    }
    return false;
}

void rotate(const QString &master, const QString &folder, int keep, Result *result)
{
    const QStringList backups = backupsOf(master, folder);
    // The list is newest first, so with keep 3 and five backups, indexes 3 and 4 go. A negative
    // keep counts as 0, which removes them all.
    for (qsizetype i = qMax(keep, 0); i < backups.size(); ++i) {
        if (QFile::remove(backups[i]))
            result->removed.append(backups[i]);
        else
            result->notRemoved.append(backups[i]);
    }
}

Result backUp(const QString &master, const QString &folder, const QString &password, const QDateTime &when,
              int keep)
{
    Result result;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        result.copy = MasterFileCopy::Result{MasterFileCopy::Outcome::TargetRefused, native(folder)};
        return result;
    }
    // A backup reads everything; a login whose role may not (a labourer, a
    // viewer) leaves it to the office rather than fail part way.
    if (Database::isServerLocation(master)) {
        DbError error;
        // A failed open is not reported from here: the copy is still tried, and its result is what
        // the caller gets.
        const std::shared_ptr<Database> db = Database::open(master, Settings::passwordFor(master), &error);
        if (db && !ServerPrivileges::mayReadEverything(db->loginRole())) {
            result.copy = MasterFileCopy::Result{MasterFileCopy::Outcome::NotPermitted, LoginRoles::name(db->loginRole())};
            return result;
        }
    }
    const QString target = QDir(folder).filePath(fileNameFor(master, when));
    result.copy = MasterFileCopy::copy(master, target, password);
    if (!result.copy.ok())
        return result;
    // Set only after a successful copy. Rotation comes last, so the new backup counts towards
    // keep.
    result.path = target;
    rotate(master, folder, keep, &result);
    return result;
}

QString failureText(const MasterFileCopy::Result &result, const QString &target)
{
    using MasterFileCopy::Outcome;
    switch (result.outcome) {
    case Outcome::Copied:
        return QString();
    case Outcome::SourceMissing:
        return QStringLiteral("The master file %1 could not be found.").arg(result.detail);
    case Outcome::SourceInUse:
        return QStringLiteral("The master file is locked by another user; try again in a moment.");
    case Outcome::SourceUnreadable:
        return QStringLiteral("The master file is not a master project file, or the database password does not "
                              "open it.");
    case Outcome::SameFile:
        return QStringLiteral("%1 is the master file itself.").arg(native(target));
    case Outcome::TargetFolderMissing:
        return QStringLiteral("The folder of %1 does not exist.").arg(native(target));
    case Outcome::TargetRefused:
        return QStringLiteral("You do not have permission to write %1.").arg(native(target));
    case Outcome::TargetIsFolder:
        return QStringLiteral("%1 is a folder.").arg(native(target));
    case Outcome::DiskFull:
        return QStringLiteral("There is not enough space on the disk for %1.").arg(native(target));
    case Outcome::NotPermitted:
        // For this outcome backUp puts the role's name, not a path, in detail.
        return QStringLiteral("Your login's role (%1) may not read the whole master project, so this login does not "
                              "back it up; a manager's login does.").arg(result.detail);
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("Writing %1 failed: %2").arg(native(target), result.detail);
}

} // namespace MasterFileBackup
