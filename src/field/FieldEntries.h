#pragma once

#include "field/FieldAccess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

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

// One entry of several written together.
struct Submission {
    FieldAccess::Labourer labourer;
    QJsonObject request;
    // The hash of the code the labourer's session logged in with: the entry
    // is stored only while that code is still theirs (401 otherwise).
    // Empty: not checked.
    QString codeHash;
};
struct Group {
    std::vector<Answer> answers;  // one for each submission, in their order
    // Set when the unit as a whole failed (could not begin, was lost, or
    // did not commit): then nothing of it is stored, and every entry not
    // refused is answered as a failure (503) for the phone to send again.
    std::optional<DbError> fault;
};
// Stores entries in one transaction with one commit, in their order, each
// answered as store() answers it alone: each entry is all or nothing with
// its materials (a refused or failed one is undone alone while the others
// are kept), and an id twice among them is stored once (the second answer
// is the first one's, with 200).
Group storeTogether(const std::shared_ptr<Database> &db, const std::vector<Submission> &entries);

// Field entries that arrived since `since` (UTC); 0 when none or the table
// is missing.
qint64 arrivedSince(Database &db, const QDateTime &since);

// An entry id as phones make them: a UUID in its usual text form.
bool isEntryId(const QString &text);

} // namespace FieldEntries
