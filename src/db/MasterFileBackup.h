#pragma once

#include "db/MasterFileCopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Dated backups of a master project file in a folder: each one a consistent
// copy made by MasterFileCopy (the engine's backup API under a read
// transaction, so it is sound while other workstations write), named
// "<master's base name>-yyyyMMdd-HHmmss.mdb", and only the newest few kept.
namespace MasterFileBackup {

struct Result
{
    MasterFileCopy::Result copy;
    QString path;            // the backup written (empty when none was)
    QStringList removed;     // older backups deleted by the rotation
    QStringList notRemoved;  // older backups the rotation could not delete
    bool ok() const { return copy.ok(); }
};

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
