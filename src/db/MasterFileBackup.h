#pragma once

#include "db/MasterFileCopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Dated backups of a master project in a folder: each one a consistent copy
// made by MasterFileCopy (the engine's backup API under a read transaction,
// so it is sound while other workstations write; a master project on a server
// is copied from one snapshot into an encrypted file), readable by its owner
// only, and only the newest few kept.
//
// Each master project has a set of its own, named
// "<name>-<key>-yyyyMMdd-HHmmss.mdb": the name is the file's base name (or
// the server database's), the key eight hex digits of a digest of its
// canonical location, so two files called Jobs.mdb in different folders are
// backed up and rotated apart.  Backups named the older way,
// "<name>-yyyyMMdd-HHmmss.mdb", cannot be told apart by master project: they
// are left as they are (open one with File > Open to restore it), never
// counted as today's backup and never removed by a rotation.
namespace MasterFileBackup {

struct Result
{
    MasterFileCopy::Result copy;
    QString path;            // the backup written (empty when none was)
    QStringList removed;     // older backups deleted by the rotation
    QStringList notRemoved;  // older backups the rotation could not delete
    bool ok() const { return copy.ok(); }
};

// The location a master project's backups are keyed by: a file's canonical
// path (links resolved; the absolute path while the file is missing), or a
// server location without its password and TLS mode, which name no other
// database.
QString canonicalLocation(const QString &master);

// The name of the backup of master taken at when.
QString fileNameFor(const QString &master, const QDateTime &when);

// The backups of master in folder, newest first.
QStringList backupsOf(const QString &master, const QString &folder);

// True when folder holds a backup of master taken on day.
bool hasBackupOn(const QString &master, const QString &folder, const QDate &day);

// Makes folder when missing, writes the backup of master taken at when, and
// then keeps only the newest keep backups of master there.  Nothing is
// deleted when the copy failed.
Result backUp(const QString &master, const QString &folder, const QString &password, const QDateTime &when,
              int keep);

// Deletes all but the newest keep backups of master in folder.
void rotate(const QString &master, const QString &folder, int keep, Result *result);

// One sentence saying why a backup (or a copy to target) failed.
QString failureText(const MasterFileCopy::Result &result, const QString &target);

} // namespace MasterFileBackup
