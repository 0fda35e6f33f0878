/*
 * Supplies reports with rows from named data sources, each owning a list of commands fixed by its
 * number. load finds or creates a source for the current location; run connects if needed, builds
 * the query as the login's role may read it, and stores the resulting RowSet in the command, where
 * recordSet, sortBy and leftOut find it. Command texts may be changed between runs within the
 * limits of setCommandText. Loaded sources live in one map shared by the ReportData functions, and
 * the location override is shared too.
 */
#include "reports/DataSources.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "db/SharedConnections.h"
#include "reports/RoleReading.h"

#include <QFileInfo>
#include <map>

namespace {

// While empty, the location comes from Settings. load compares the result with each source's own
// location, so a change takes effect at the next load of that source.
QString g_override;

QString currentLocation()
{
    return g_override.isEmpty() ? Settings::location() : g_override;
}

// Owns the loaded sources, created at the first call. The plain pointers load returns stay valid
// only until their entry is erased, by unload or by a load after the location has changed.
std::map<QString, std::unique_ptr<ReportDataSource>> &sources()
{
    static std::map<QString, std::unique_ptr<ReportDataSource>> s;
    return s;
}

// The fixed texts of the projects command, as launchers set them.
const QStringList kJobTexts = {
    QStringLiteral("Job"),
    QStringLiteral("Job WHERE Job_Complete = True"),
    QStringLiteral("Job WHERE Job_Complete = False"),
    QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null))"),
    QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null) AND ((Job.Invoice_Paid) Is Null))"),
};

const QStringList kLogMatColumns = {
    QStringLiteral("ID"),       QStringLiteral("Job_ID"),       QStringLiteral("Task_ID"),
    QStringLiteral("MatID"),    QStringLiteral("MaterialCode"), QStringLiteral("MaterialDesc"),
    QStringLiteral("Number"),   QStringLiteral("UnitCost"),     QStringLiteral("SubCost"),
    QStringLiteral("DateUsed"), QStringLiteral("SumMat"),
};

// text is a table name with an optional WHERE part, not a full statement; tableCommandSql puts the
// SELECT in front when the command runs. allowed lists the texts setCommandText will accept later.
ReportDataSource::Command tableCommand(const QString &name, const QString &text, const QStringList &allowed)
{
    ReportDataSource::Command c;
    c.name = name;
    c.kind = ReportDataSource::Kind::Table;
    c.text = text;
    c.allowedTexts = allowed;
    return c;
}

// parameters must equal the number of values the shape's top query expects, because run refuses
// any other count.
ReportDataSource::Command shapedCommand(const QString &name, const Shape &shape, int parameters)
{
    ReportDataSource::Command c;
    c.name = name;
    c.kind = ReportDataSource::Kind::Shaped;
    c.shape = shape;
    c.parameterCount = parameters;
    return c;
}

// One project with the child rows of one table related on Job_ID, in stored order.
Shape projectWith(const QString &childName, const QString &table)
{
    // SQL cannot bind a table name, so it is written into the text and must be a fixed name; the
    // project key is bound to the question mark. Both child queries carry the same order, so it
    // does not depend on which one is used.
    return Shape::query(QStringLiteral("Job"), QStringLiteral("SELECT * FROM Job WHERE Job_ID = ?"))
        .child(Shape::query(childName, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))
                   .relatedOn({QStringLiteral("Job_ID")}, {QStringLiteral("Job_ID")},
                              QStringLiteral("SELECT * FROM %1 WHERE Job_ID = ? ORDER BY rowid").arg(table)));
}

// Nests the materials under each log entry and also hangs them directly under the project as JLM.
// The second child lets TotMat add up the project's materials without going through the log
// entries.
Shape projectSummary()
{
    const Shape materialsUsed =
        Shape::group(QStringLiteral("JLMat_Grouping"), kLogMatColumns,
                     Shape::query(QStringLiteral("JLMat"), QStringLiteral("SELECT * FROM Job_Log_Mat"))
                         .relatedOn({QStringLiteral("Job_ID"), QStringLiteral("Task_ID")},
                                    {QStringLiteral("Job_ID"), QStringLiteral("Task_ID")},
                                    QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = ? AND Task_ID = ?")));
    const Shape log =
        Shape::query(QStringLiteral("JobLog"), QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date ASC"))
            .relatedOn({QStringLiteral("Job_ID")}, {QStringLiteral("Job_ID")},
                       QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY S_Date ASC"))
            .child(materialsUsed);
    // Every material used on the project: rows still waiting for their task
    // entry (pending keys, 0 or negative) are not used yet.
    const Shape allMaterials =
        Shape::query(QStringLiteral("JLM"), QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Task_ID > 0"))
            .relatedOn({QStringLiteral("Job_ID")}, {QStringLiteral("Job_ID")},
                       QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = ? AND Task_ID > 0"));
    // The aggregates find their rows by the child names JobLog and JLM and by column name, so
    // renaming a child means changing it here as well. The earliest and latest S_Date become
    // DateStarted and LastDate.
    return Shape::query(QStringLiteral("Job"), QStringLiteral("SELECT * FROM Job WHERE Job_ID = ?"))
        .child(log)
        .child(allMaterials)
        .aggregate(QStringLiteral("TotHrs"), Aggregate::Sum, QStringLiteral("JobLog"), QStringLiteral("Hours"))
        .aggregate(QStringLiteral("TotEstCost"), Aggregate::Sum, QStringLiteral("JobLog"), QStringLiteral("Est_JobCost"))
        .aggregate(QStringLiteral("DateStarted"), Aggregate::Min, QStringLiteral("JobLog"), QStringLiteral("S_Date"))
        .aggregate(QStringLiteral("LastDate"), Aggregate::Max, QStringLiteral("JobLog"), QStringLiteral("S_Date"))
        .aggregate(QStringLiteral("TotLab"), Aggregate::Sum, QStringLiteral("JobLog"), QStringLiteral("Est_JobCost"))
        .aggregate(QStringLiteral("TotMat"), Aggregate::Sum, QStringLiteral("JLM"), QStringLiteral("SubCost"));
}

// Log entries of a date range grouped by employee or client, each with the
// materials used on it.
Shape logGrouping(const QString &by, const QString &entriesSql)
{
    // entriesSql takes three values in the order name pattern, first date, last date, and callers
    // of run must pass them that way round. The column in by has to be one the entries query
    // returns.
    return Shape::group(
        QStringLiteral("Job_Log_Grouping"), {by},
        Shape::query(QStringLiteral("Job_Log"), entriesSql)
            .child(Shape::query(QStringLiteral("Job_Log_Mat"), QStringLiteral("SELECT * FROM Job_Log_Mat"))
                       .relatedOn({QStringLiteral("Task_ID")}, {QStringLiteral("Task_ID")},
                                  QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Task_ID = ?"))));
}

QList<ReportDataSource::Command> commandsOf(const QString &source)
{
    // The number after the fixed prefix picks the commands: DataEnvironment10 leaves 10. Text that
    // is not a number gives 0 and so an empty list.
    const int n = source.mid(QStringLiteral("DataEnvironment").size()).toInt();
    switch (n) {
    case 1:
        return {tableCommand(QStringLiteral("Materials"), QStringLiteral("Materials"), {QStringLiteral("Materials")})};
    case 2:
        return {tableCommand(QStringLiteral("Job"), QStringLiteral("Job"), kJobTexts)};
    case 3:
        return {shapedCommand(QStringLiteral("Job"), projectWith(QStringLiteral("Mat"), QStringLiteral("Job_Materials")), 1)};
    case 4:
        return {tableCommand(QStringLiteral("job"), QStringLiteral("Job"), {QStringLiteral("Job")})};
    case 5:
        return {shapedCommand(QStringLiteral("Job"), projectSummary(), 1)};
    case 6:
        // BETWEEN includes both end dates, as do the >= and <= in the Client version below, so the
        // two reports cover the same days for the same range.
        return {shapedCommand(QStringLiteral("Job_Log_Grouping"),
                              logGrouping(QStringLiteral("Employee"),
                                          QStringLiteral("SELECT * FROM Job_Log WHERE (Employee LIKE ?) AND S_Date "
                                                         "BETWEEN (?) AND (?) ORDER By S_Date asc")),
                              3)};
    case 7:
        return {shapedCommand(QStringLiteral("Job_Log_Grouping"),
                              logGrouping(QStringLiteral("Client"),
                                          QStringLiteral("SELECT * FROM Job_Log WHERE (Client LIKE ?) AND (S_Date >=?) "
                                                         "AND (S_Date <= ?) ORDER by S_Date asc")),
                              3)};
    case 8:
        return {tableCommand(QStringLiteral("Clients"), QStringLiteral("Client"), {QStringLiteral("Client")})};
    case 9:
        return {shapedCommand(
            QStringLiteral("Emp_Grouping"),
            Shape::group(QStringLiteral("Emp_Grouping"), {QStringLiteral("Type")},
                         Shape::query(QStringLiteral("Emp"),
                                      QStringLiteral("SELECT Employee.*, Emp_Name AS Expr1, Type AS Expr2 FROM Employee "
                                                     "ORDER BY Type DESC, Emp_Name"))),
            0)};
    case 10:
        return {shapedCommand(QStringLiteral("Job"), projectWith(QStringLiteral("Job_Task"), QStringLiteral("Job_Task")), 1)};
    case 11: {
        ReportDataSource::Command c;
        c.name = QStringLiteral("Tasks");
        c.kind = ReportDataSource::Kind::Sql;
        // Estimate rows of a project card never saved (provisional keys) are
        // no project's tasks.
        c.text = QStringLiteral("SELECT Job_Task.*\r\nFROM Job_Task\r\nWHERE Job_ID > 0");
        return {c};
    }
    default:
        return {};
    }
}

} // namespace

// define reads m_name to choose the commands, so the name must be set first; the constructor's
// initialiser list sees to that.
struct ReportDataSourceDefinitions
{
    static void define(ReportDataSource &source) { source.m_commands = commandsOf(source.m_name); }
};

// No connection is made here. connect opens one on the first run or loginRole, so a source can be
// created while its file is absent.
ReportDataSource::ReportDataSource(const QString &name, const QString &location, const QString &password)
    : m_name(name), m_location(location), m_password(password)
{
    ReportDataSourceDefinitions::define(*this);
}

ReportDataSource::~ReportDataSource() = default;

QStringList ReportDataSource::commandNames() const
{
    QStringList names;
    for (const Command &c : m_commands)
        names << c.name;
    return names;
}

bool ReportDataSource::hasCommand(const QString &command) const
{
    return find(command) != nullptr;
}

// Names match without regard to case, so Job also finds the command called job. The pointer leads
// into m_commands, whose entries are set once at construction; it is null for an unknown name.
ReportDataSource::Command *ReportDataSource::find(const QString &command)
{
    for (Command &c : m_commands) {
        if (c.name.compare(command, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const ReportDataSource::Command *ReportDataSource::find(const QString &command) const
{
    return const_cast<ReportDataSource *>(this)->find(command);
}

// True from a successful run until close, disconnect or the start of another run.
bool ReportDataSource::isOpen(const QString &command) const
{
    const Command *c = find(command);
    return c && c->recordSet;
}

void ReportDataSource::close(const QString &command)
{
    // Only this source's hold on the rows is dropped; a caller still keeping the shared pointer
    // from recordSet can go on using them.
    if (Command *c = find(command))
        c->recordSet.reset();
}

// A Shaped command refuses any new text. A Table command accepts only a text from its list,
// matched exactly including case, and no parameters. A Sql command takes the text and parameters
// as given. Rows already open stay as they were until the next run, so ensureOpen alone will not
// show the change.
bool ReportDataSource::setCommandText(const QString &command, const QString &text, const QVariantList &textParameters)
{
    Command *c = find(command);
    if (!c || c->kind == Kind::Shaped)
        return false;
    if (c->kind == Kind::Table) {
        if (!c->allowedTexts.contains(text) || !textParameters.isEmpty())
            return false;
    }
    c->text = text;
    c->textParameters = textParameters;
    return true;
}

QString ReportDataSource::commandText(const QString &command) const
{
    const Command *c = find(command);
    return c ? c->text : QString();
}

// A file that is there; a server is asked when connecting.
static bool locationPresent(const QString &location)
{
    return Database::isServerLocation(location) || QFileInfo::exists(location);
}

bool ReportDataSource::connect(DbError *error)
{
    // A connection kept open would go on reading a file that has since been
    // removed; look for the file before every run.
    if (m_location.isEmpty() || !locationPresent(m_location)) {
        m_db.reset();
        if (error)
            *error = DbError(DbError::FileNotFound, m_location);
        return false;
    }
    // An existing connection is reused without a test, so a lost server connection shows up only
    // when a query fails; run deals with that.
    if (m_db)
        return true;
    m_db = SharedConnections::open(m_location, m_password, error, Database::Options());
    return m_db != nullptr;
}

// The order is: drop the old rows, connect, check the parameter count, query, then store the rows.
// Only Shaped commands use parameters; a Sql command takes the ones given to setCommandText, and a
// Table command has none.
bool ReportDataSource::run(const QString &command, const QVariantList &parameters, DbError *error)
{
    DbError local;
    // With no error pointer from the caller, the local one stands in, because the retry below
    // depends on the error kind.
    DbError *err = error ? error : &local;
    *err = DbError();
    Command *c = find(command);
    if (!c) {
        *err = DbError(DbError::Failed, QStringLiteral("no command %1 in %2").arg(command, m_name));
        return false;
    }
    // Dropped before anything can fail, so a failed run leaves the command closed instead of
    // showing rows from an earlier run.
    c->recordSet.reset();
    if (!connect(err))
        return false;
    // Read as the login's role may: without the columns it may not read.
    auto query = [&]() -> std::shared_ptr<RowSet> {
        // Made afresh on each call of the lambda: after a reconnect m_db is a new connection, and
        // its role has to be read again.
        RoleReading reading(m_db->loginRole());
        std::shared_ptr<RowSet> rows;
        switch (c->kind) {
        case Kind::Table:
            rows = RowSets::runQuery(*m_db, c->name, reading.sql(ReportData::tableCommandSql(c->text)), {}, err);
            break;
        case Kind::Sql:
            rows = RowSets::runQuery(*m_db, c->name, reading.sql(c->text), c->textParameters, err);
            break;
        case Kind::Shaped:
            rows = RowSets::runShape(*m_db, reading.shape(c->shape), parameters, err);
            break;
        }
        // Recorded even when the query fails; the leftOut accessor hides it unless a record set is
        // open.
        c->leftOut = reading.leftOut();
        return rows;
    };
    if (c->kind == Kind::Shaped && parameters.size() != c->parameterCount) {
        *err = DbError(DbError::Failed, QStringLiteral("%1 expects %2 parameters").arg(c->name).arg(c->parameterCount));
        return false;
    }
    std::shared_ptr<RowSet> result = query();
    // For a server location, FileNotFound stands for a lost connection. Other errors, such as a
    // faulty statement, are not repeated, since a new connection would not cure them.
    if (!result && err->kind == DbError::FileNotFound && Database::isServerLocation(m_location)) {
        // The server connection was lost since the last run (a restart, a
        // network drop): reading is safe to repeat once on a new one.
        m_db.reset();
        if (!connect(err))
            return false;
        result = query();
    }
    if (!result) {
        // The file may have gone away under an open connection, or the
        // server connection be lost: the next run opens a new one.
        if (!locationPresent(m_location)) {
            m_db.reset();
            *err = DbError(DbError::FileNotFound, m_location);
        } else if (err->kind == DbError::FileNotFound) {
            // Without this reset connect would keep returning the lost connection and later runs
            // would fail the same way.
            m_db.reset();
        }
        return false;
    }
    // The rows are named and stored only after success, so an open command holds a complete
    // result.
    result->name = c->name;
    c->recordSet = result;
    return true;
}

bool ReportDataSource::ensureOpen(const QString &command, DbError *error)
{
    if (isOpen(command))
        return true;
    const Command *c = find(command);
    QVariantList none;
    // Null values fill the places just to satisfy the count run checks. Since a comparison with
    // NULL is not true in SQL, a project looked up by a null key is not found, and the report
    // opens without one. An unknown command falls through to run, which reports it.
    if (c && c->kind == Kind::Shaped && c->parameterCount > 0) {
        for (int i = 0; i < c->parameterCount; ++i)
            none << QVariant();
    }
    return run(command, none, error);
}

// Sorts the stored rows in place, so holders of the pointer from recordSet see the new order too.
// The next run brings back the query's own order.
void ReportDataSource::sortBy(const QString &command, const QString &column)
{
    Command *c = find(command);
    if (c && c->recordSet)
        c->recordSet->sortBy(column);
}

// Null for an unknown command and for one not open, so call run or ensureOpen first.
std::shared_ptr<const RowSet> ReportDataSource::recordSet(const QString &command) const
{
    const Command *c = find(command);
    return c ? c->recordSet : nullptr;
}

QStringList ReportDataSource::leftOut(const QString &command) const
{
    const Command *c = find(command);
    return c && c->recordSet ? c->leftOut : QStringList();
}

// Connects if necessary. role must not be null, and it keeps its old value when the connection
// fails.
bool ReportDataSource::loginRole(LoginRole *role, DbError *error)
{
    if (!connect(error))
        return false;
    *role = m_db->loginRole();
    return true;
}

// Command texts and their parameters survive, so a later run connects again and repeats the same
// query.
void ReportDataSource::disconnect()
{
    for (Command &c : m_commands)
        c.recordSet.reset();
    m_db.reset();
}

namespace ReportData {

// The range must agree with the cases in commandsOf: load refuses a name not listed here, and a
// listed number without a case would give a source with no commands.
QStringList names()
{
    QStringList n;
    for (int i = 1; i <= 11; ++i)
        n << QStringLiteral("DataEnvironment%1").arg(i);
    return n;
}

ReportDataSource *load(const QString &name)
{
    if (!names().contains(name))
        return nullptr;
    auto &all = sources();
    const QString location = currentLocation();
    auto it = all.find(name);
    // A source keeps the location it was made with, so after a change it is replaced, not
    // redirected. Any command text set on the old one is lost, and pointers to it are no longer
    // valid.
    if (it != all.end() && it->second->location() != location) {
        it->second->disconnect();
        all.erase(it);
        it = all.end();
    }
    if (it == all.end()) {
        auto source = std::make_unique<ReportDataSource>(name, location, Settings::passwordFor(location));
        // Taken before the move below, which leaves source empty.
        ReportDataSource *raw = source.get();
        all.emplace(name, std::move(source));
        // The projects source opens its record set (all projects) as it is made.
        if (name == QLatin1String("DataEnvironment2")) {
            // A failure here does not stop the load: the command merely stays closed, and a later
            // ensureOpen tries again and can report the error.
            DbError ignored;
            raw->run(QStringLiteral("Job"), {}, &ignored);
        }
        return raw;
    }
    return it->second.get();
}

bool isLoaded(const QString &name)
{
    return sources().count(name) > 0;
}

// Destroys the source, so no pointer from load may be used afterwards. A name that is not loaded
// is ignored.
void unload(const QString &name)
{
    auto &all = sources();
    auto it = all.find(name);
    if (it != all.end()) {
        it->second->disconnect();
        all.erase(it);
    }
}

void unloadAll()
{
    // Going through names reaches every loaded source, because load accepts no others.
    for (const QString &n : names())
        unload(n);
}

// An empty path goes back to the location in Settings. Sources already loaded are left alone until
// load is next called for them.
void setMasterFileOverride(const QString &path)
{
    g_override = path;
}

QString masterLocation()
{
    return currentLocation();
}

// The text Job WHERE Job_Complete = True becomes SELECT * FROM Job WHERE Job_Complete = 1, and
// plain Job becomes SELECT * FROM Job. The replacement is purely textual and does not parse the
// condition, so it suits only the fixed texts listed above.
QString tableCommandSql(const QString &text)
{
    // Table texts are fixed; only their yes/no literals need the engine's spelling.
    QString where = text;
    where.replace(QStringLiteral("= True"), QStringLiteral("= 1"), Qt::CaseInsensitive);
    where.replace(QStringLiteral("= False"), QStringLiteral("= 0"), Qt::CaseInsensitive);
    where.replace(QStringLiteral("= -1"), QStringLiteral("= 1"));
    return QStringLiteral("SELECT * FROM ") + where;
}

} // namespace ReportData
