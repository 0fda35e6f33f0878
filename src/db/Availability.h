#pragma once

#include "db/Database.h"
#include "db/DbError.h"

#include <QList>
#include <QString>
#include <memory>

class RecordSet;

// The check every data screen runs as it opens: read the location afresh,
// open the master file with the database password and point the screen's
// record sets at it.  One connection serves all record sets of the screen.
namespace Availability {

struct Result {
    std::shared_ptr<Database> db;
    DbError error;
    bool ok() const { return db != nullptr; }
};

Result check(const QList<RecordSet *> &recordSets);
Result check(const QList<RecordSet *> &recordSets, const Database::Options &options);

struct Message {
    QString text;
    QString title;
};
// What the screen says when the check fails: the fixed text for a missing
// file, and a message of its own for each other kind.
// The words depend on the kind of location that failed (a file, or a
// server named with its database); without one, the location setting's.
Message messageFor(const DbError &error);
Message messageFor(const DbError &error, const QString &location);

// The texts of a missing master file: the screens' ("...reconnect.") and the
// main window's ("...connect.").
QString screenMissingFileText();
QString mainWindowMissingFileText();
QString missingFileTitle();  // " Unable to find Database File"

} // namespace Availability
