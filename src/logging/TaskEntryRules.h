#pragma once

#include "db/LoginRole.h"

#include "db/DbError.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class Database;
class RecordSet;

// What an entry of work done must satisfy to be stored, and the one way it
// is stored: the task entry screen and the field service both come here, so
// that an entry typed in the office and one sent from a phone are checked
// with the same rules, refused with the same words and written as the same
// rows.
//
// Hours and material counts are given as typed text (read with the regional
// conventions, as the screen's fields are) or as numbers (as a phone sends
// them).
namespace TaskEntryRules {

// Why an entry or a material was refused: the message the screen shows, its
// title, and the column whose field is to be corrected ("Hours", "Number",
// ...; empty when no one field is at fault).
struct Refusal {
    QString text;
    QString title;
    QString column;
    DbError error;
};

// The refusal the screen gives for a failed write.
Refusal refusalFor(const DbError &error);
// A labourer without a charge rate, whose hours cannot be costed.
Refusal noChargeRate(const QString &labourer);
// A material that is neither among the project's assigned materials nor in
// the master list.
Refusal materialNotFound();
// The project is closed (completed) or gone.
DbError projectNotOpen();

// A number as typed or sent: empty when it is no number.
std::optional<double> numberOf(const QVariant &value);

// A labourer's hours can be costed only at a charge rate; refused when the
// hours are a number and the labourer has no rate.  A login whose role may
// not read the rate (a labourer's) leaves the cost to the server, which
// works it out at the rate the labour list holds: it is never refused here.
std::optional<Refusal> checkChargeRate(const QString &labourer, const QVariant &hours, const std::optional<Money> &rate,
                                       LoginRole role);

// One entry of work done as Add writes it.
struct Entry {
    QString employee;
    QString task;
    QDate date;
    QVariant hours;   // typed text or a number
    QString notes;
    bool completesProject = false;
    Money rate;       // the labourer's hourly charge rate
    qint64 jobId = 0; // Job_ID of the project, which must be open
    qint64 estimatedTaskId = 0;  // the estimated task completed, 0 for a typed task name
};

// Writes entry in the caller's transaction: checks that the project is still
// open, costs the hours (a number, and a cost within the money range), adds
// the Job_Log row, completes the project when asked, gives the materials
// pending under pendingKey the new entry's Task_ID and marks the estimated
// task completed.  The new Task_ID goes to entryId.  On refusal the caller
// rolls back, so nothing of the entry is stored.
bool addEntry(const std::shared_ptr<Database> &db, const Entry &entry, qint64 pendingKey, qint64 *entryId, DbError *error);

// One material used, priced at unit (the assigned material's estimate price
// or the master list's sale price), pending under taskKey.
struct MaterialUse {
    qint64 taskKey = 0;
    QVariant jobNum;
    QVariant code;
    QString description;
    QVariant count;  // typed text or a number
    Money unit;
    QDate date;
};

// Writes a material used with rs (a record set over Job_Log_Mat): refused
// with InvalidData on "Number" when the count is no number or the sub cost
// leaves the money range.
bool addMaterial(RecordSet &rs, const MaterialUse &use, DbError *error);

} // namespace TaskEntryRules
