/*
 * Checks and writes entries of work and the materials used on them, and words the refusals.
 * numberOf() is the common gate: hours and counts, whether typed or sent as numbers, are costed
 * only once it has read them. addEntry() reads the open project first, then writes the log row,
 * and lets the follow-up changes to project, materials and estimated task come after it, since the
 * materials need the new row's key. A failure on the way returns false with the error filled in
 * and leaves earlier writes in place, so the caller has to hold a transaction and roll it back.
 */
#include "logging/TaskEntryRules.h"

#include "app/Refusals.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/ServerPrivileges.h"

#include <cmath>

namespace TaskEntryRules {

namespace {

// All columns are read because addEntry() copies some into the log row and may later edit this
// same row to complete the project.
const QString kOpenProject = QStringLiteral("SELECT * FROM Job WHERE Job_ID = ? AND Job_Complete = 0");
const QString kTaskToMark = QStringLiteral("SELECT * FROM Job_Task WHERE Task_ID = ? AND Job_ID = ?");

// Returns false so that a caller can fail in one statement. When the record set holds no error of
// its own, a general one is put in, so a false result comes with an error to report. The error
// pointer must not be null.
bool failWith(const RecordSet &rs, DbError *error)
{
    *error = rs.lastError();
    if (!error->isError())
        *error = DbError(DbError::Failed, QStringLiteral("the entry could not be written"));
    return false;
}

// Naming the column lets the screen find the field to correct.
DbError invalid(const QString &column, const QString &detail)
{
    DbError error(DbError::InvalidData, detail);
    error.column = column;
    return error;
}

// Typed text is quoted back just as it was typed; a number is formatted first.
QString shown(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : Formatting::generalNumber(value.toDouble());
}

} // namespace

Refusal refusalFor(const DbError &error)
{
    // The title depends on the kind of error: invalid data gets its own, and the other kinds share
    // the general one.
    const QString title = error.kind == DbError::InvalidData ? Refusals::invalidDataTitle() : QStringLiteral(" Unable to Save");
    return {Refusals::text(error, QStringLiteral("The task could not be added (%1).")), title, error.column, error};
}

Refusal noChargeRate(const QString &labourer)
{
    // The column stays empty because the remedy lies on the Labour screen, not in a field of this
    // entry.
    return {QStringLiteral("%1 has no hourly charge rate, so the cost of this task cannot be worked out. "
                           "Enter a charge rate on the Labour screen, then add the task again.")
                .arg(labourer),
            QStringLiteral(" No Charge Rate"), QString(), DbError(DbError::InvalidData, QStringLiteral("no charge rate"))};
}

Refusal materialNotFound()
{
    return {QStringLiteral("This material is no longer in the list."), QStringLiteral(" Material Not Found"), QString(),
            DbError(DbError::Failed, QStringLiteral("no such material"))};
}

DbError projectNotOpen()
{
    return DbError(DbError::Failed, QStringLiteral("the project is no longer open"));
}

std::optional<double> numberOf(const QVariant &value)
{
    // Only text goes through the regional parser; a value that is already a number is converted
    // directly.
    if (value.typeId() == QMetaType::QString)
        return Formatting::parseNumber(value.toString());
    bool ok = false;
    const double n = value.toDouble(&ok);
    // A Bool converts to 0 or 1, so without this test true would pass as one hour. Infinity and
    // NaN are refused as well, since no cost can be worked out from them.
    if (!ok || !std::isfinite(n) || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    return n;
}

std::optional<Refusal> checkChargeRate(const QString &labourer, const QVariant &hours, const std::optional<Money> &rate,
                                       LoginRole role)
{
    // This must be asked first: a role whose cost is filled in by the server may arrive without a
    // rate, and would be refused below.
    if (ServerPrivileges::filledByServer(role, QStringLiteral("Job_Log"), QStringLiteral("Est_JobCost")))
        return std::nullopt;
    // Hours that are no number pass here on purpose; addEntry() refuses them with a message about
    // the hours rather than the rate.
    if (numberOf(hours) && !rate)
        return noChargeRate(labourer);
    return std::nullopt;
}

// Expects a transaction opened by the caller, and non-null entryId and error. entryId is set once
// the log row is written, so it may hold a key even when a later step fails; only a true result
// makes it valid.
bool addEntry(const std::shared_ptr<Database> &db, const Entry &entry, qint64 pendingKey, qint64 *entryId, DbError *error)
{
    RecordSet project, log, task, materials;
    for (RecordSet *rs : {&project, &log, &task, &materials})
        rs->setDatabase(db);

    // The project must still be open when the entry is written: another
    // user may have completed it since it was chosen.
    project.setRecordSource(kOpenProject, {entry.jobId});
    // A failed query and a project that is closed or gone are kept apart, so each is reported for
    // what it is.
    if (!project.refresh())
        return failWith(project, error);
    if (!project.hasCurrent()) {
        *error = projectNotOpen();
        return false;
    }

    const auto hours = numberOf(entry.hours);
    // No cost here has two causes: unreadable hours, which are refused further down, and a product
    // outside the money range, which is refused at once.
    const auto cost = hours ? entry.rate.times(*hours) : std::nullopt;
    if (hours && !cost) {
        // The rate comes with the labourer; the hours are what was typed, so
        // they are the field to correct.
        *error = invalid(QStringLiteral("Hours"), QStringLiteral("Est_JobCost cannot hold %1 hours at %2")
                                                      .arg(shown(entry.hours), Formatting::currency(entry.rate)));
        return false;
    }

    // The set is used for adding a row, so the condition keeps the stored log from being loaded.
    log.setRecordSource(QStringLiteral("SELECT * FROM Job_Log WHERE Task_ID = 0"));
    if (!log.refresh())
        return failWith(log, error);
    // Project and client names come from the row just read, not from the caller, so the log agrees
    // with the project as it stands now.
    RecordSet::ColumnValues values = {
        {QStringLiteral("Employee"), entry.employee},
        {QStringLiteral("Job"), project.value(QStringLiteral("Job_Desc")).toString()},
        {QStringLiteral("Client"), project.value(QStringLiteral("Client")).toString()},
        {QStringLiteral("Task"), entry.task},
        {QStringLiteral("S_Date"), entry.date},
        {QStringLiteral("Hours"), entry.hours}};
    if (cost)
        values.append({QStringLiteral("Est_JobCost"), QVariant::fromValue(*cost)});
    values.append({QStringLiteral("Notes"), entry.notes});
    if (entry.completesProject) {
        values.append({QStringLiteral("Job_Completed"), entry.date});
        values.append({QStringLiteral("Job_Complete"), true});
    }
    values.append({QStringLiteral("Job_ID"), project.value(QStringLiteral("Job_ID"))});

    // The columns are set before unreadable hours are refused, so a column the record set itself
    // rejects is reported through its own error.
    bool ok = log.addNew() && log.setColumns(values);
    if (ok && !hours) {
        // Hours the database cannot read as a number cannot be costed.
        log.cancelUpdate();
        *error = invalid(QStringLiteral("Hours"), QStringLiteral("Hours cannot hold %1").arg(shown(entry.hours)));
        return false;
    }
    if (!ok || !log.update())
        return failWith(log, error);
    *entryId = log.lastInsertKey();

    // The row read at the start is still current and is edited in place, after the log row that
    // records the completion date.
    if (entry.completesProject) {
        if (!project.edit() || !project.setColumn(QStringLiteral("Job_Complete"), true) || !project.update())
            return failWith(project, error);
    }
    // A pending key of 0 means there are no materials to hand over. Otherwise, with pending key 7
    // and new key 512, the materials under 7 move to 512.
    if (pendingKey != 0
        && !materials.execute(QStringLiteral("UPDATE Job_Log_Mat SET Task_ID = ? WHERE Task_ID = ?"), {*entryId, pendingKey}))
        return failWith(materials, error);

    // The estimated task chosen from the project's list is done.  A typed
    // name that is no estimated task marks nothing.
    if (entry.estimatedTaskId > 0) {
        task.setRecordSource(kTaskToMark, {entry.estimatedTaskId, project.value(QStringLiteral("Job_Num"))});
        if (!task.refresh())
            return failWith(task, error);
        // An estimated task that no longer exists is no failure: the entry is kept and nothing is
        // marked.
        if (task.hasCurrent()) {
            if (!task.edit() || !task.setColumn(QStringLiteral("Task_Completed"), true) || !task.update())
                return failWith(task, error);
        }
    }
    return true;
}

// The sub cost is count times unit price, so 3 at 12.50 store 37.50. rs must already be set up
// over the materials table.
bool addMaterial(RecordSet &rs, const MaterialUse &use, DbError *error)
{
    const auto number = numberOf(use.count);
    const auto subCost = number ? use.unit.times(*number) : std::nullopt;
    // One test covers both a count that is no number and a product out of range; either way the
    // count is the field to correct.
    if (!subCost) {
        *error = invalid(QStringLiteral("Number"), QStringLiteral("Number cannot hold %1").arg(shown(use.count)));
        return false;
    }
    // The count is stored as it was given, while both prices are stored as amounts, so the row
    // does not follow later price changes.
    const RecordSet::ColumnValues values = {
        {QStringLiteral("Task_ID"), use.taskKey},
        {QStringLiteral("Job_ID"), use.jobNum},
        {QStringLiteral("MaterialCode"), use.code},
        {QStringLiteral("MaterialDesc"), use.description},
        {QStringLiteral("Number"), use.count},
        {QStringLiteral("SubCost"), QVariant::fromValue(*subCost)},
        {QStringLiteral("UnitCost"), QVariant::fromValue(use.unit)},
        {QStringLiteral("DateUsed"), use.date}};
    if (!rs.addRow(values))
        return failWith(rs, error);
    return true;
}

} // namespace TaskEntryRules
