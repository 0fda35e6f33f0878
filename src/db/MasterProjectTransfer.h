#pragma once

#include <QString>

// Copies a whole master project between any two locations (file to server
// to move an office onto its server, server to file for a backup or a
// laptop, or server to server), keeping every key and counter.  The source
// is read as one consistent state; the target is written in one transaction
// and committed only after its row counts and money sums match the
// source's.  A file target is written under a temporary name and renamed
// when complete, readable by its owner only; an existing target (a file, or
// a database already holding the tables) is replaced only when asked.  A
// copy that fails, however late, leaves the target as it was.
namespace MasterProjectTransfer {

struct Result {
    bool ok = false;
    QString detail;  // what failed, never a password
    qint64 rows = 0; // rows copied
};

// Each side opened with its own password: a file's encryption password, or
// the login password of a server location (empty: libpq's ~/.pgpass).
Result copy(const QString &from, const QString &fromPassword, const QString &to, const QString &toPassword,
            bool replace);
// Both sides opened with the one password.
Result copy(const QString &from, const QString &to, const QString &password, bool replace);

} // namespace MasterProjectTransfer
