/*
 * Copies a master project into a new file and reports how it went as one of a fixed set of
 * outcomes. A server source is handed to MasterProjectTransfer; a file is copied with SQLite's
 * backup calls into a PartialFile, which takes the target's name at the end. The helpers map
 * system error numbers, engine codes and DbError kinds to those outcomes.
 */
#include "db/MasterFileCopy.h"

#include "db/MasterProjectTransfer.h"
#include "db/PartialFile.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace MasterFileCopy {

namespace {

Result outcome(Outcome kind, const QString &detail = QString())
{
    return Result{kind, detail};
}

Result fromErrno(int error, const QString &path)
{
    const QString detail = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                        PartialFile::reason(error));
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return outcome(Outcome::TargetRefused, detail);
    case ENOSPC:
    case EDQUOT:
        return outcome(Outcome::DiskFull, detail);
    case ENOENT:
    case ENOTDIR:
        return outcome(Outcome::TargetFolderMissing, detail);
    case EISDIR:
        return outcome(Outcome::TargetIsFolder, detail);
    default:
        return outcome(Outcome::Failed, detail);
    }
}

Result fromEngine(int code, const QString &message)
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return outcome(Outcome::SourceInUse, message);
    case SQLITE_FULL:
        return outcome(Outcome::DiskFull, message);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return outcome(Outcome::TargetRefused, message);
    default:
        return outcome(Outcome::Failed, message);
    }
}

// Compares device and inode, so links and different spellings of one path are recognised. A target
// that does not exist yet makes stat fail and counts as a different file.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Ends the read transaction on the source however the copy ends.
class ReadTransaction
{
public:
    explicit ReadTransaction(Database &db) : m_db(db) {}
    ~ReadTransaction()
    {
        if (m_active)
            m_db.exec(QStringLiteral("ROLLBACK"));
    }
    // Starts it and takes the shared lock at once (waiting for a writer up to
    // the connection's busy timeout).
    bool begin(DbError *error)
    {
        if (!m_db.exec(QStringLiteral("BEGIN DEFERRED"), {}, error))
            return false;
        // Set before the read below, so a failure there still ends the transaction that BEGIN
        // opened.
        m_active = true;
        // A deferred BEGIN takes no lock by itself; this first read does.
        m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, error);
        return !error->isError();
    }

private:
    Database &m_db;
    bool m_active = false;
};

Result fromOpenError(const DbError &error)
{
    switch (error.kind) {
    case DbError::FileNotFound:
        return outcome(Outcome::SourceMissing, error.detail);
    case DbError::Locked:
        return outcome(Outcome::SourceInUse, error.detail);
    case DbError::WrongPassword:
    case DbError::NotMasterFile:
        return outcome(Outcome::SourceUnreadable, error.detail);
    default:
        return outcome(Outcome::Failed, error.detail);
    }
}

} // namespace

Result copy(const QString &source, const QString &target, const QString &password, const Database::Options &options)
{
    // A master project on a server is copied row by row into the new file.
    if (Database::isServerLocation(source)) {
        // This route returns before the target checks further down, so it makes its own.
        if (QFileInfo(target).isDir())
            return outcome(Outcome::TargetIsFolder, QDir::toNativeSeparators(target));
        if (!QFileInfo(target).absoluteDir().exists())
            return outcome(Outcome::TargetFolderMissing, QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        const MasterProjectTransfer::Result copied =
            MasterProjectTransfer::copy(source, Settings::passwordFor(source), target, password, true);
        return copied.ok ? outcome(Outcome::Copied) : outcome(Outcome::Failed, copied.detail);
    }
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile())
        return outcome(Outcome::SourceMissing, QDir::toNativeSeparators(source));
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return outcome(Outcome::TargetIsFolder, QDir::toNativeSeparators(target));
    // Has to come before any writing, as the rename would otherwise put the copy in place of its
    // own source.
    if (sameFile(source, target))
        return outcome(Outcome::SameFile, QDir::toNativeSeparators(target));
    if (!targetInfo.absoluteDir().exists())
        return outcome(Outcome::TargetFolderMissing, QDir::toNativeSeparators(targetInfo.absolutePath()));

    DbError error;
    const std::shared_ptr<Database> from = Database::open(source, password, &error, options);
    if (!from)
        return fromOpenError(error);

    PartialFile partial(targetInfo.absoluteFilePath());
    if (const int e = partial.create())
        return fromErrno(e, targetInfo.absolutePath());
    {
        // At the end of this block the read transaction ends and the new database closes, both
        // before the rename.
        DbError createError;
        std::shared_ptr<Database> to = Database::createEmpty(partial.path(), password, &createError);
        if (!to)
            return outcome(Outcome::Failed, createError.detail);

        ReadTransaction reading(*from);
        if (!reading.begin(&error))
            return fromOpenError(error);

        sqlite3_backup *backup = sqlite3_backup_init(to->handle(), "main", from->handle(), "main");
        // A failed init leaves its code and message in the destination handle, not in the
        // source's.
        if (!backup)
            return fromEngine(sqlite3_extended_errcode(to->handle()), QString::fromUtf8(sqlite3_errmsg(to->handle())));
        // All pages in one step, under the read transaction taken above: the
        // copy is one consistent state of the source.
        const int stepCode = sqlite3_backup_step(backup, -1);
        // Called whatever the step returned, because it releases the backup object; stepCode was
        // saved before it.
        sqlite3_backup_finish(backup);
        if (stepCode != SQLITE_DONE) {
            // The handle's extended code is more exact, but a busy or locked step may leave no
            // error there. stepCode then decides, so a locked source is still reported as in use.
            const int code = sqlite3_extended_errcode(to->handle());
            return fromEngine(code != SQLITE_OK ? code : stepCode, QString::fromUtf8(sqlite3_errmsg(to->handle())));
        }
    }
    if (const int e = partial.moveToTarget())
        return fromErrno(e, targetInfo.absoluteFilePath());
    return outcome(Outcome::Copied);
}

} // namespace MasterFileCopy
