/*
 * Serves a labourer's phone from the master project and turns each outcome into an HTTP status
 * with a JSON body. Reading goes through eachRow, which feeds rows to lambdas that build the JSON.
 * Writing goes through storeTogether, which opens one transaction and hands each submission to
 * storeOne within a savepoint. storeOne parses the request, looks for an earlier entry with the
 * same id, applies the task entry rules and adds the Field_Entry row last. That row ties the
 * phone's id to the log entry; replayed, recent and arrivedSince depend on it. A 201 from storeOne
 * is the signal to keep its writes.
 */
#include "field/FieldEntries.h"

#include "db/Database.h"
#include "db/RecordSet.h"
#include "field/FieldTables.h"
#include "logging/TaskEntryRules.h"
#include "projects/ProvisionalKey.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace FieldEntries {

namespace {

using Types = QList<std::optional<LogicalType>>;

// Runs sql and hands each row's program values (by the given types) to row.
bool eachRow(Database &db, const QString &sql, const QVariantList &params, const Types &types,
             const std::function<void(const QVariantList &)> &row, DbError *error)
{
    // types decides how many columns are read and how: column i is converted by types[i], so the
    // list must follow the SELECT's columns in order. error is written without a null check, so
    // callers pass a real one.
    Statement st(db, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return false;
    // next() returning false ends the loop both after the last row and on a failure, so stepError
    // is what tells the two apart. Rows read before a failure have already gone to row; choices
    // and recent drop what they gathered when this returns false.
    DbError stepError;
    while (st.next(&stepError)) {
        QVariantList values;
        for (int i = 0; i < types.size(); ++i)
            values << st.value(i, types[i], &stepError);
        row(values);
    }
    if (stepError) {
        *error = stepError;
        return false;
    }
    return true;
}

Answer failure(const DbError &error)
{
    // The master project could not be read or written: a fault of the
    // office, not of the entry, so the phone keeps the entry and tries again.
    return {503, QJsonObject{{QStringLiteral("message"), TaskEntryRules::refusalFor(error).text}}};
}

// For a request of the wrong shape, found by parse before the task entry rules see it.
Answer malformed(const QString &what)
{
    return {400, QJsonObject{{QStringLiteral("message"), what}}};
}

// 422 sets a refusal by the rules apart from the 503 of failure(), which stands for a fault worth
// another try. The refusal's column goes out as field.
Answer refused(const TaskEntryRules::Refusal &refusal)
{
    return {422, QJsonObject{{QStringLiteral("message"), refusal.text},
                             {QStringLiteral("title"), refusal.title.trimmed()},
                             {QStringLiteral("field"), refusal.column}}};
}

constexpr auto T = LogicalType::Text;

} // namespace

bool isEntryId(const QString &text)
{
    // Compiled on the first call and shared by later ones. Hexadecimal digits of either case
    // match; parse lowers them afterwards.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

Answer choices(Database &db)
{
    DbError error;
    QJsonArray projects;
    QHash<qint64, int> projectAt;  // Job_Num -> index in projects
    // Both are keyed by Job_Num, because Job_Task and Job_Materials keep the job's number in their
    // column named Job_ID. For a job with Job_ID 7 and Job_Num 1203 the phone gets id 7, while its
    // tasks are gathered under 1203.
    QHash<qint64, QJsonArray> tasks, assigned;
    // The reads are chained with &&, so the first failure skips the rest and goes out through
    // error.
    const bool read =
        eachRow(db, QStringLiteral("SELECT Job_ID, Job_Num, Job_Desc, Job_Code, Client FROM Job WHERE Job_Complete = 0 ORDER BY Job_Desc"), {},
                {LogicalType::Counter, LogicalType::WholeNumber, T, T, T},
                [&](const QVariantList &v) {
                    // The size before the append is the index the project is about to get: 0 for
                    // the first row.
                    projectAt.insert(v[1].toLongLong(), int(projects.size()));
                    projects.append(QJsonObject{{QStringLiteral("id"), v[0].toLongLong()}, {QStringLiteral("name"), v[2].toString()},
                                                {QStringLiteral("code"), v[3].toString()}, {QStringLiteral("client"), v[4].toString()}});
                }, &error)
        && eachRow(db, QStringLiteral("SELECT t.Job_ID, t.Task, t.Task_Completed FROM Job_Task t INNER JOIN Job j ON j.Job_Num = t.Job_ID "
                                      "WHERE j.Job_Complete = 0 AND t.Job_ID > 0 ORDER BY t.Job_ID, t.Step"), {},
                   {LogicalType::WholeNumber, T, LogicalType::YesNo},
                   [&](const QVariantList &v) {
                       tasks[v[0].toLongLong()].append(QJsonObject{{QStringLiteral("name"), v[1].toString()},
                                                                   {QStringLiteral("completed"), v[2].toBool()}});
                   }, &error)
        && eachRow(db, QStringLiteral("SELECT m.Job_ID, m.MaterialCode, m.MaterialDesc FROM Job_Materials m INNER JOIN Job j ON j.Job_Num = m.Job_ID "
                                      "WHERE j.Job_Complete = 0 AND m.Job_ID > 0 ORDER BY m.Job_ID, m.MaterialDesc"), {},
                   {LogicalType::WholeNumber, T, T},
                   [&](const QVariantList &v) {
                       assigned[v[0].toLongLong()].append(QJsonObject{{QStringLiteral("code"), v[1].toString()},
                                                                      {QStringLiteral("description"), v[2].toString()}});
                   }, &error);
    QJsonArray standard, materials;
    const bool lists = read
        && eachRow(db, QStringLiteral("SELECT Standard_Task FROM Standard_Task ORDER BY Standard_Task"), {}, {T},
                   [&](const QVariantList &v) { standard.append(v[0].toString()); }, &error)
        && eachRow(db, QStringLiteral("SELECT Code, Material FROM Materials ORDER BY Material"), {}, {T, T},
                   [&](const QVariantList &v) {
                       materials.append(QJsonObject{{QStringLiteral("code"), v[0].toString()},
                                                    {QStringLiteral("description"), v[1].toString()}});
                   }, &error);
    if (!lists)
        return failure(error);
    // A number under which no row was gathered yields an empty array, so the phone finds an empty
    // list and not a missing member.
    for (auto it = projectAt.cbegin(); it != projectAt.cend(); ++it) {
        // toObject() hands out a copy, so the changed object has to be written back into the
        // array.
        QJsonObject p = projects[it.value()].toObject();
        p.insert(QStringLiteral("tasks"), tasks.value(it.key()));
        p.insert(QStringLiteral("materials"), assigned.value(it.key()));
        projects[it.value()] = p;
    }
    return {200, QJsonObject{{QStringLiteral("projects"), projects}, {QStringLiteral("standardTasks"), standard},
                             {QStringLiteral("materials"), materials}}};
}

// Reads the log rows first and then the materials of each, one query per entry. keys and entries
// grow together in the first lambda, so keys[i] is the Task_ID of entries[i]. The log rows are
// matched by the labourer's name, not by id.
Answer recent(Database &db, const FieldAccess::Labourer &labourer, int days)
{
    DbError error;
    QJsonArray entries;
    QList<qint64> keys;
    // Without the field tables there is nothing to join, so the second form selects NULL in place
    // of Phone_ID. Both forms keep nine columns in the same order, which the type list and v[8]
    // below rely on.
    const QString sql = FieldTables::present(db)
        ? QStringLiteral("SELECT l.Task_ID, l.S_Date, l.Job_ID, l.Job, l.Task, l.Hours, l.Notes, l.Job_Complete, f.Phone_ID "
                         "FROM Job_Log l LEFT JOIN Field_Entry f ON f.Task_ID = l.Task_ID "
                         "WHERE l.Employee = ? AND l.S_Date >= ? ORDER BY l.S_Date DESC, l.Task_ID DESC")
        : QStringLiteral("SELECT l.Task_ID, l.S_Date, l.Job_ID, l.Job, l.Task, l.Hours, l.Notes, l.Job_Complete, NULL "
                         "FROM Job_Log l WHERE l.Employee = ? AND l.S_Date >= ? ORDER BY l.S_Date DESC, l.Task_ID DESC");
    // The lower bound is inclusive and there is no upper one: with days 14 on the 20th, entries
    // from the 6th onward are read, and so are those dated after today.
    const bool ok = eachRow(
        db, sql, {labourer.name, QDate::currentDate().addDays(-days)},
        {LogicalType::Counter, LogicalType::Date, LogicalType::WholeNumber, T, T, LogicalType::Number, T, LogicalType::YesNo, T},
        [&](const QVariantList &v) {
            keys << v[0].toLongLong();
            // Hours without a value go out as JSON null, not as 0. A null Phone_ID means that no
            // Field_Entry row was joined, and the entry is then shown as coming from the office.
            // The empty materials list is replaced in the second pass.
            QJsonObject e{{QStringLiteral("entry"), v[0].toLongLong()},
                          {QStringLiteral("date"), v[1].toDate().toString(Qt::ISODate)},
                          {QStringLiteral("project"), v[2].toLongLong()},
                          {QStringLiteral("projectName"), v[3].toString()},
                          {QStringLiteral("task"), v[4].toString()},
                          {QStringLiteral("hours"), v[5].isNull() ? QJsonValue() : QJsonValue(v[5].toDouble())},
                          {QStringLiteral("note"), v[6].toString()},
                          {QStringLiteral("completed"), v[7].toBool()},
                          {QStringLiteral("origin"), v[8].isNull() ? QStringLiteral("office") : QStringLiteral("field")},
                          {QStringLiteral("materials"), QJsonArray()}};
            // This is the lower-case form that parse made of the id, so it may differ in case from
            // what the phone sent.
            if (!v[8].isNull())
                e.insert(QStringLiteral("id"), v[8].toString());
            entries.append(e);
        },
        &error);
    if (!ok)
        return failure(error);
    for (int i = 0; i < keys.size(); ++i) {
        QJsonArray used;
        if (!eachRow(db, QStringLiteral("SELECT MaterialCode, MaterialDesc, Number FROM Job_Log_Mat WHERE Task_ID = ? ORDER BY ID"),
                     {keys[i]}, {T, T, LogicalType::Number},
                     [&](const QVariantList &v) {
                         used.append(QJsonObject{{QStringLiteral("code"), v[0].toString()},
                                                 {QStringLiteral("description"), v[1].toString()},
                                                 {QStringLiteral("count"), v[2].toDouble()}});
                     }, &error))
            return failure(error);
        QJsonObject e = entries[i].toObject();
        e.insert(QStringLiteral("materials"), used);
        entries[i] = e;
    }
    return {200, QJsonObject{{QStringLiteral("name"), labourer.name}, {QStringLiteral("days"), days},
                             {QStringLiteral("entries"), entries}}};
}

namespace {

// The parts of an entry request, checked for shape (not for the rules).
struct Request {
    QString id;
    // The job's Job_ID, as choices sends it out under id, not its Job_Num.
    qint64 project = 0;
    QString task;
    QString date;
    // A number, a text of up to 64 characters, or an empty text for anything else that was sent.
    QVariant hours;
    QString note;
    bool completed = false;
    struct Material { QString code; QVariant count; };
    QList<Material> materials;
};

constexpr int kMaxMaterials = 50;
// Counted as QString counts, in UTF-16 units, so a character outside the basic plane takes two.
constexpr int kMaxText = 2000;

// Keeps a number or a short text as it came, leaving it to the rules to decide what counts as a
// number. ok is set anew on each call, so parse can reuse one flag without an earlier failure
// carrying over.
QVariant numberOrText(const QJsonValue &v, bool *ok)
{
    *ok = true;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString() && v.toString().size() <= 64)
        return v.toString();
    *ok = false;
    return {};
}

// Fills r step by step and returns an answer at the first fault, or no value when the shape is
// right. r may be half filled when an answer comes back, so it is to be used only when none does.
std::optional<Answer> parse(const QJsonObject &o, const FieldAccess::Labourer &labourer, Request *r)
{
    // An entry is always the logged-in labourer's own: one that names
    // anyone else is refused outright.
    for (const char *key : {"employee", "labourer", "name"}) {
        // A value that is not a text reads as an empty one here, so a number or null under one of
        // these keys does not match a labourer's name and is refused as well. Leaving the keys out
        // is fine.
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && v.toString().compare(labourer.name, Qt::CaseInsensitive) != 0)
            return Answer{403, QJsonObject{{QStringLiteral("message"), QStringLiteral("You can log work only as yourself.")}}};
    }
    r->id = o.value(QLatin1String("id")).toString();
    if (!isEntryId(r->id))
        return malformed(QStringLiteral("The entry has no id, or its id is not a UUID."));
    // Phone_ID is stored and looked up in this one form, so a resend that differs only in case
    // still finds the first entry.
    r->id = r->id.toLower();
    const QJsonValue project = o.value(QLatin1String("project"));
    // A whole number within the keys' range (a larger one is no key, and
    // converting it would not be defined).
    const double projectNumber = project.toDouble();
    // 12.5 is turned away because its whole part is 12; 12 passes. Zero and negative numbers pass
    // too and are left to the job lookup in storeOne. The negated comparison also catches a value
    // that is not a number.
    if (!project.isDouble() || !(std::fabs(projectNumber) < 9.0e15) || projectNumber != std::trunc(projectNumber))
        return malformed(QStringLiteral("The entry names no project."));
    r->project = qint64(project.toDouble());
    const QJsonValue task = o.value(QLatin1String("task")), date = o.value(QLatin1String("date")),
                     note = o.value(QLatin1String("note")), completed = o.value(QLatin1String("completed"));
    // task and note may be missing or null and then become empty texts. completed may be missing,
    // which counts as false, but not null. date must be a text; whether it names a real day is
    // decided in storeOne.
    if (!(task.isString() || task.isUndefined() || task.isNull()) || !(note.isString() || note.isUndefined() || note.isNull())
        || !date.isString() || !(completed.isBool() || completed.isUndefined()))
        return malformed(QStringLiteral("The entry's task, date, note or completion is not of the right kind."));
    r->task = task.toString();
    r->note = note.toString();
    r->date = date.toString();
    r->completed = completed.toBool();
    if (r->task.size() > kMaxText || r->note.size() > kMaxText)
        return malformed(QStringLiteral("The task or note is too long."));
    bool ok = true;
    // Missing, null, boolean or overlong hours do not end the parse; they become an empty text.
    r->hours = numberOrText(o.value(QLatin1String("hours")), &ok);
    if (!ok)
        r->hours = QString();  // refused by the rules as hours that are no number
    const QJsonValue materials = o.value(QLatin1String("materials"));
    if (!materials.isUndefined() && !materials.isNull()) {
        // A missing or null list means no materials. A list of 50 passes and one of 51 is refused.
        if (!materials.isArray() || materials.toArray().size() > kMaxMaterials)
            return malformed(QStringLiteral("The materials are not a list of at most %1.").arg(kMaxMaterials));
        for (const QJsonValue &m : materials.toArray()) {
            const QJsonObject mo = m.toObject();
            const QJsonValue code = mo.value(QLatin1String("code"));
            // An item that is not an object was read as an empty one above, so the order of these
            // tests does no harm. An empty code passes here and is refused in storeOne as a
            // material not found.
            if (!m.isObject() || !code.isString() || code.toString().size() > 255)
                return malformed(QStringLiteral("A material has no code."));
            Request::Material used{code.toString(), numberOrText(mo.value(QLatin1String("count")), &ok)};
            // An unusable count is passed on as an empty text for addMaterial to judge.
            if (!ok)
                used.count = QString();
            r->materials << used;
        }
    }
    return std::nullopt;
}

// Shared by the first answer and the repeated one, so that their bodies agree and only the status
// differs.
QJsonObject storedAnswer(const QString &id, qint64 entry)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("entry"), entry}};
}

// The answer for an id stored before: the same as when it was stored, or a
// refusal when another labourer's entry has that id.
std::optional<Answer> replayed(Database &db, const FieldAccess::Labourer &labourer, const QString &id, DbError *error)
{
    // Stays empty both when the id is new and when the read fails, so the caller must look at
    // error after getting no value. Rows inserted earlier in the same transaction are visible
    // here, which is how an id sent twice in one group gets 200 the second time.
    std::optional<Answer> answer;
    eachRow(db, QStringLiteral("SELECT Task_ID, Employee_ID FROM Field_Entry WHERE Phone_ID = ?"), {id},
            {LogicalType::WholeNumber, LogicalType::WholeNumber},
            [&](const QVariantList &v) {
                if (v[1].toLongLong() == labourer.id)
                    answer = Answer{200, storedAnswer(id, v[0].toLongLong())};
                else
                    answer = Answer{409, QJsonObject{{QStringLiteral("message"),
                                                      QStringLiteral("Another entry already has this id.")}}};
            },
            error);
    return answer;
}

// What the entries of one group read alike, read once for the group: whether
// a session's code is still its labourer's, and each labourer's charge rate.
// The group is one transaction, so every entry of it sees them as they
// stand while it is written.
class GroupReads
{
public:
    // Meant to live no longer than the group's transaction, since what it has kept is not read
    // again.
    explicit GroupReads(const std::shared_ptr<Database> &db) : m_db(db) {}

    bool stillValid(const FieldAccess::Login &login)
    {
        // The id and the hash together, for example 7:ab12. The id holds no colon, so two
        // different pairs cannot give the same key.
        const QString key = QString::number(login.labourer.id) + QLatin1Char(':') + login.codeHash;
        const auto known = m_access.constFind(key);
        if (known != m_access.constEnd())
            return *known;
        // A negative result is kept like a positive one, so ten entries from one session cost one
        // check.
        const bool valid = FieldAccess::stillValid(*m_db, login);
        m_access.insert(key, valid);
        return valid;
    }

    // The labourer's charge rate as stored (null when none is set); no
    // value with found false when the labourer is gone, and with error set
    // when it could not be read (not kept: the next entry reads again).
    struct Rate {
        bool found = false;
        QVariant rate;
    };
    std::optional<Rate> rate(qint64 labourer, DbError *error)
    {
        const auto known = m_rates.constFind(labourer);
        if (known != m_rates.constEnd())
            return *known;
        RecordSet employee;
        employee.setDatabase(m_db);
        employee.setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE ID = ?"), {labourer});
        if (!employee.refresh()) {
            *error = employee.lastError();
            return std::nullopt;
        }
        // An employee that is gone is kept too, as found false with a null rate; only a failed
        // read is not.
        Rate r{employee.hasCurrent(), employee.hasCurrent() ? employee.value(QStringLiteral("Emp_SRate")) : QVariant()};
        m_rates.insert(labourer, r);
        return r;
    }

private:
    std::shared_ptr<Database> m_db;
    QHash<QString, bool> m_access;
    QHash<qint64, Rate> m_rates;
};

// Checks and writes one entry in the caller's transaction; the caller keeps
// the writes only when the answer is 201.
Answer storeOne(const std::shared_ptr<Database> &db, const Submission &submission, GroupReads &reads)
{
    const FieldAccess::Labourer &labourer = submission.labourer;
    // Comes first, so even a resend of a stored entry gets 401 once the code is no longer the
    // labourer's. store() passes an empty hash and so skips the check.
    if (!submission.codeHash.isEmpty() && !reads.stillValid(FieldAccess::Login{labourer, submission.codeHash}))
        return {401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Log in to continue.")}}};
    Request r;
    if (const auto bad = parse(submission.request, labourer, &r))
        return *bad;
    DbError error;
    // Comes before the rules, so an entry stored earlier still gets its 200 when its project has
    // been completed since.
    if (const auto again = replayed(*db, labourer, r.id, &error))
        return *again;
    // No answer from replayed means a new id only if the read worked. Going on after a failed read
    // could store the entry a second time.
    if (error)
        return failure(error);

    // The labourer's charge rate as stored now.
    const std::optional<GroupReads::Rate> stored = reads.rate(labourer.id, &error);
    if (!stored)
        return failure(error);
    if (!stored->found)
        return {401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Log in again.")}}};
    const QVariant rate = stored->rate;
    // Keeps a missing rate distinct from a rate of zero for checkChargeRate. If the rule lets a
    // missing one pass, the entry is written with a default Money further down.
    const std::optional<Money> rateValue = rate.isNull() ? std::nullopt : std::optional<Money>(rate.value<Money>());
    RecordSet project, materialsUsed, source;
    for (RecordSet *rs : {&project, &materialsUsed, &source})
        rs->setDatabase(db);
    if (const auto refusal = TaskEntryRules::checkChargeRate(labourer.name, r.hours, rateValue, db->loginRole()))
        return refused(*refusal);

    const QDate date = QDate::fromString(r.date, Qt::ISODate);
    if (!date.isValid()) {
        // The error is built by hand so that refusalFor can word a bad date like other invalid
        // data, with S_Date as its column. At most 40 characters of what was sent are quoted in
        // it.
        DbError invalid(DbError::InvalidData, QStringLiteral("S_Date cannot hold %1").arg(r.date.left(40)));
        invalid.column = QStringLiteral("S_Date");
        return refused(TaskEntryRules::refusalFor(invalid));
    }
    // A job that does not exist and one that is complete look alike here: neither gives a current
    // row, and both are refused as not open.
    project.setRecordSource(QStringLiteral("SELECT * FROM Job WHERE Job_ID = ? AND Job_Complete = 0"), {r.project});
    if (!project.refresh())
        return failure(project.lastError());
    if (!project.hasCurrent())
        return refused(TaskEntryRules::refusalFor(TaskEntryRules::projectNotOpen()));
    // Two keys are in use from here on: jobNum finds the job's materials and tasks and goes into
    // the material rows, while r.project, the Job_ID, goes into the log entry.
    const QVariant jobNum = project.value(QStringLiteral("Job_Num"));

    // The materials are written pending under a key of this entry's own and
    // attached when the entry is written, as on the task entry screen.
    const qint64 pendingKey = ProvisionalKey::make();
    // Opened for addMaterial to add rows through; no existing row is read from it here.
    materialsUsed.setRecordSource(QStringLiteral("SELECT * FROM Job_Log_Mat WHERE ID = 0"));
    if (!materialsUsed.refresh())
        return failure(materialsUsed.lastError());
    // When a later material fails, the rows added for earlier ones are not removed here. The
    // return leaves that to the savepoint in storeTogether.
    for (const Request::Material &m : r.materials) {
        TaskEntryRules::MaterialUse use;
        use.taskKey = pendingKey;
        use.jobNum = jobNum;
        use.count = m.count;
        use.date = date;
        // The project's assigned material first, at its estimate price;
        // otherwise the master list's, at its sale price.
        source.setRecordSource(QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ? AND MaterialCode = ?"), {jobNum, m.code});
        if (!source.refresh())
            return failure(source.lastError());
        // Code, description and price are taken from the table row; only the count comes from the
        // phone. An empty code is not accepted even if a row with an empty code exists.
        if (source.hasCurrent() && !m.code.isEmpty()) {
            use.code = source.value(QStringLiteral("MaterialCode"));
            use.description = source.value(QStringLiteral("MaterialDesc")).toString();
            use.unit = source.value(QStringLiteral("UnitCost")).value<Money>();
        } else {
            source.setRecordSource(QStringLiteral("SELECT * FROM Materials WHERE Code = ?"), {m.code});
            if (!source.refresh())
                return failure(source.lastError());
            if (!source.hasCurrent() || m.code.isEmpty())
                return refused(TaskEntryRules::materialNotFound());
            use.code = source.value(QStringLiteral("Code"));
            use.description = source.value(QStringLiteral("Material")).toString();
            use.unit = source.value(QStringLiteral("Unit_Sale_Price")).value<Money>();
        }
        // Invalid data is the entry's own fault and gets 422, as sending it again would not help;
        // other errors get 503.
        if (!TaskEntryRules::addMaterial(materialsUsed, use, &error))
            return error.kind == DbError::InvalidData ? refused(TaskEntryRules::refusalFor(error)) : failure(error);
    }

    // The estimated task of that name still open, as chosen from the
    // project's task list; another name is a typed task and marks nothing.
    TaskEntryRules::Entry entry;
    entry.employee = labourer.name;
    entry.task = r.task;
    entry.date = date;
    entry.hours = r.hours;
    entry.notes = r.note;
    entry.completesProject = r.completed;
    entry.rate = rateValue.value_or(Money());
    entry.jobId = r.project;
    // Where two open tasks of the job share the name, at steps 3 and 5, the one at step 3 is
    // taken. With no match the conversion gives 0.
    entry.estimatedTaskId =
        db->scalar(QStringLiteral("SELECT Task_ID FROM Job_Task WHERE Job_ID = ? AND Task = ? AND Task_Completed = 0 ORDER BY Step, Task_ID"),
                   {jobNum, r.task}, &error)
            .toLongLong();
    if (error)
        return failure(error);
    qint64 entryId = 0;
    if (!TaskEntryRules::addEntry(db, entry, pendingKey, &entryId, &error)) {
        // The project was open when read above, but addEntry can still report it as not open. That
        // error is recognised by its detail, so it is refused like the earlier check and not
        // answered as a fault to retry.
        if (error.kind == DbError::InvalidData || error.detail == TaskEntryRules::projectNotOpen().detail)
            return refused(TaskEntryRules::refusalFor(error));
        return failure(error);
    }
    // Written last because it needs the entryId that addEntry has just set. Should it fail, the
    // log entry is already in the transaction, and the answer other than 201 makes storeTogether
    // undo it. Without this row a resend would be stored again.
    if (!db->exec(QStringLiteral("INSERT INTO Field_Entry (Phone_ID, Task_ID, Employee_ID, Origin, Received) VALUES (?, ?, ?, ?, ?)"),
                  {r.id, entryId, labourer.id, QStringLiteral("field"),
                   QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                  &error))
        return failure(error);
    return {201, storedAnswer(r.id, entryId)};
}

} // namespace

Group storeTogether(const std::shared_ptr<Database> &db, const std::vector<Submission> &entries)
{
    Group group;
    DbError error;
    Transaction tx(*db, &error);
    if (!tx.isActive()) {
        // storeOne is not called without a transaction, yet each submission still gets its answer.
        group.answers.assign(entries.size(), failure(error));
        group.fault = error;
        return group;
    }
    // Each entry within a savepoint of its own: a refused or failed entry
    // is undone whole (its log row, materials, marks), the others stay.
    // Should the unit itself be lost (the engine ended it, or the savepoint
    // cannot be undone), nothing of it is kept and every entry not refused
    // is answered as a failure, to be sent again.  Ending one entry's
    // savepoint and starting the next one's go as one script (on a server,
    // one round trip); the last savepoint ends with the commit.
    const QString savepoint = QStringLiteral("SAVEPOINT field_entry");
    const QString keep = QStringLiteral("RELEASE SAVEPOINT field_entry");
    const QString undo = QStringLiteral("ROLLBACK TO SAVEPOINT field_entry");
    // Turns earlier successes into failures. A 200 is included because it may repeat an entry of
    // this same group, whose row is now lost as well. Refusals stand, and resize fills in answers
    // for submissions not yet answered.
    auto lost = [&](const DbError &why) {
        for (Answer &a : group.answers) {
            if (a.status == 200 || a.status == 201)
                a = failure(why);
        }
        group.answers.resize(entries.size(), failure(why));
        group.fault = why;
        return group;
    };
    // Created after the transaction has begun, so what it keeps was read inside it.
    GroupReads reads(db);
    // An empty group opens no savepoint and goes straight to the commit.
    if (!entries.empty() && !db->execScript(savepoint, &error))
        return lost(error);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Answer answer = storeOne(db, entries[i], reads);
        // A 200 counts as not kept: it wrote nothing, so undoing it changes nothing.
        const bool kept = answer.status == 201;
        const bool last = i + 1 == entries.size();
        // With three entries of which the second is refused, the scripts are release and savepoint
        // after the first, then rollback, release and savepoint after the second, and none after
        // the third. The release must follow the rollback, because ROLLBACK TO undoes the work but
        // leaves the savepoint open.
        QStringList end;
        if (!kept)
            end << undo;
        if (!kept || !last)
            end << keep;
        if (!last)
            end << savepoint;
        if (!end.isEmpty() && !db->execScript(end.join(QStringLiteral("; ")), &error))
            return lost(error);
        group.answers.push_back(std::move(answer));
    }
    // Until this succeeds the 201 answers are provisional; if it fails, lost() turns them into
    // 503.
    if (!tx.commit(&error))
        return lost(error);
    return group;
}

Answer store(const std::shared_ptr<Database> &db, const FieldAccess::Labourer &labourer, const QJsonObject &request)
{
    // A group of one, with no code hash to check. front() is valid because storeTogether gives one
    // answer per submission, also when the unit fails.
    return storeTogether(db, {Submission{labourer, request, QString()}}).answers.front();
}

qint64 arrivedSince(Database &db, const QDateTime &since)
{
    if (!FieldTables::present(db))
        return 0;
    DbError error;
    // since is put into the same UTC text form with milliseconds that storeOne writes to Received,
    // so the two compare alike. An entry received at exactly since is counted.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Entry WHERE Received >= ?"),
                     {since.toUTC().toString(Qt::ISODateWithMs)}, &error)
        .toLongLong();
}

} // namespace FieldEntries
