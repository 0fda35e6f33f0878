#pragma once

#include "field/FieldAccess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class Database;

// What a labourer logging from a phone reads and writes, as JSON: the open
// projects with their tasks and materials to choose from, their own recent
// entries, and a new entry.  Nothing here shows a rate, a cost, a quote or
// another labourer's entry.  Entries are checked and stored by the task
// entry rules (TaskEntryRules), in one transaction each with their
// materials, and recorded as arrived from the field.
namespace FieldEntries {

// An answer: an HTTP status and its JSON body.
struct Answer {
    int status = 200;
    QJsonObject body;
};

// The open projects (id, name, code, client), each with its estimated tasks
// (name, completed) and assigned materials (code, description), the
// standard tasks and the material list (code, description).
Answer choices(Database &db);

// The labourer's own entries of the last `days` days, newest first.
Answer recent(Database &db, const FieldAccess::Labourer &labourer, int days = 14);

// Stores the entry described by request for the labourer: 201 and
// {"id", "entry"} when stored; 200 and the same answer when an entry with
// that id was stored before; 422 and {"message", "title", "field"} when the
// rules refuse it; 400 when the request is malformed; 403 when it names
// another labourer.  Nothing is stored unless the answer is 201.  The field
// tables must exist (FieldTables::ensure, which the service runs at start).
Answer store(const std::shared_ptr<Database> &db, const FieldAccess::Labourer &labourer, const QJsonObject &request);

// Field entries that arrived since `since` (UTC); 0 when none or the table
// is missing.
qint64 arrivedSince(Database &db, const QDateTime &since);

// An entry id as phones make them: a UUID in its usual text form.
bool isEntryId(const QString &text);

} // namespace FieldEntries
