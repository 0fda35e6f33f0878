#include "db/MasterProjectTransfer.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "db/PartialFile.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace MasterProjectTransfer {

namespace {

Result failed(const QString &detail)
{
    Result r;
    r.detail = detail;
    return r;
}

QString describe(const DbError &e)
{
    return e.detail.isEmpty() ? DbError::kindName(e.kind) : e.detail;
}

bool hasCounter(const TableDef &t)
{
    for (const ColumnDef &c : t.columns) {
        if (c.type == LogicalType::Counter)
            return true;
    }
    return false;
}

// The columns copied: all of the table's, and the row key of a table
// without a counter (a counter is its table's row key).
QStringList copiedColumns(const TableDef &t)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << QLatin1Char('"') + c.name + QLatin1Char('"');
    if (!hasCounter(t))
        cols << QStringLiteral("rowid");
    return cols;
}

// Row count and the sum of each money column, as the engine stores them.
std::optional<QVariantList> totals(Database &db, const TableDef &t, DbError *error)
{
    QStringList parts{QStringLiteral("count(*)")};
    for (const ColumnDef &c : t.columns) {
        if (c.type == LogicalType::Money)
            parts << QStringLiteral("sum(\"%1\")").arg(c.name);
    }
    Statement st(db, QStringLiteral("SELECT %1 FROM \"%2\"").arg(parts.join(QStringLiteral(", ")), t.name), error);
    if (!st.isValid())
        return std::nullopt;
    QVariantList values;
    DbError stepError;
    if (st.next(&stepError)) {
        for (int i = 0; i < st.columnCount(); ++i)
            values << (st.raw(i).isNull() ? QVariant(qlonglong(0)) : QVariant(st.raw(i).toLongLong()));
        while (st.next(&stepError)) {
        }
    }
    if (stepError) {
        if (error)
            *error = stepError;
        return std::nullopt;
    }
    return values;
}

bool copyTable(Database &from, Database &to, const TableDef &t, qint64 *rows, DbError *error)
{
    const QStringList cols = copiedColumns(t);
    Statement read(from, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(cols.join(QStringLiteral(", ")), t.name),
                   error);
    Statement write(to,
                    QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                        .arg(t.name, cols.join(QStringLiteral(", ")),
                             QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    error);
    if (!read.isValid() || !write.isValid())
        return false;
    DbError readError;
    while (read.next(&readError)) {
        QVariantList values;
        for (int i = 0; i < cols.size(); ++i)
            values << read.raw(i);
        DbError writeError;
        if (!write.bind(values, &writeError)) {
            *error = writeError;
            return false;
        }
        write.next(&writeError);
        if (writeError) {
            *error = writeError;
            return false;
        }
        ++*rows;
    }
    if (readError) {
        *error = readError;
        return false;
    }
    std::optional<qint64> counter = from.counterHighWater(t, error);
    return counter && to.setCounterHighWater(t, *counter, error);
}

// The tables kept beside the nine that the source holds, checked as the
// nine are; a source without them copies without them.
bool copyExtraTables(Database &from, Database &to, bool occupied, qint64 *rows, DbError *error)
{
    for (const ExtraTables::TableSet *set : ExtraTables::all()) {
        for (const TableDef &t : set->tables) {
            if (occupied && !to.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t.name), {}, error))
                return false;
        }
        const bool held = ExtraTables::present(from, set->tables.front().name, error);
        if (error && *error)
            return false;
        if (!held)
            continue;
        for (const QString &statement : ExtraTables::createStatements(to, *set)) {
            if (!to.exec(statement, {}, error))
                return false;
        }
        for (const TableDef &t : set->tables) {
            if (!copyTable(from, to, t, rows, error))
                return false;
            const auto expected = totals(from, t, error);
            const auto copied = expected ? totals(to, t, error) : std::nullopt;
            if (!expected || !copied)
                return false;
            if (*expected != *copied) {
                *error = DbError(DbError::Failed, QStringLiteral("the copy of %1 does not match the source").arg(t.name));
                return false;
            }
        }
    }
    return true;
}

// Fills the target from the source: the source read as one consistent
// state (the file's lock, or the server's snapshot), the target written in
// one transaction that is committed only when every table has the source's
// rows and money to the ten-thousandth.  Both transactions belong to this
// function, so they always end (a failed one rolled back) while their
// connections are still open, whatever fails.
bool fill(Database &from, Database &to, bool occupied, qint64 *rows, DbError *error)
{
    Transaction reading(from, error);
    if (!reading.isActive())
        return false;
    if (from.engine() == Database::Engine::Server
        && !from.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), {}, error))
        return false;

    Transaction writing(to, error);
    bool ok = writing.isActive();
    // Last table first: the row-level security of materials used reads the
    // log, so it goes before the log does.
    const std::vector<TableDef> &tables = Schema::tables();
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        if (ok && occupied)
            ok = to.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t->name), {}, error);
    }
    for (const QString &statement : to.createStatements()) {
        if (ok)
            ok = to.exec(statement, {}, error);
    }
    for (const TableDef &t : Schema::tables()) {
        if (ok)
            ok = copyTable(from, to, t, rows, error);
    }
    for (const TableDef &t : Schema::tables()) {
        if (!ok)
            break;
        const auto expected = totals(from, t, error);
        const auto copied = expected ? totals(to, t, error) : std::nullopt;
        ok = expected && copied;
        if (ok && *expected != *copied) {
            ok = false;
            *error = DbError(DbError::Failed, QStringLiteral("the copy of %1 does not match the source").arg(t.name));
        }
    }
    if (ok)
        ok = copyExtraTables(from, to, occupied, rows, error);
    // On a server, the office's roles and their rights come with the tables
    // (those kept beside the nine too).
    if (ok && to.engine() == Database::Engine::Server)
        ok = ServerRoles::apply(to, error);
    return ok && writing.commit(error);
}

// Copies into target (a server location, or the temporary file a file
// target is written to); shownTarget names the target in messages.
Result transfer(Database &from, const QString &target, const QString &shownTarget, const QString &password,
                bool replace)
{
    DbError error;
    const std::shared_ptr<Database> to = Database::createEmpty(target, password, &error);
    if (!to)
        return failed(QStringLiteral("%1: %2").arg(shownTarget, describe(error)));
    const bool toServer = to->engine() == Database::Engine::Server;
    const bool occupied = toServer && to->holdsAnyMasterTable(&error);
    if (error)
        return failed(QStringLiteral("%1: %2").arg(shownTarget, describe(error)));
    if (occupied && !replace)
        return failed(QStringLiteral("%1 already holds master project tables (use --force to replace them)")
                          .arg(shownTarget));
    Result result;
    if (!fill(from, *to, occupied, &result.rows, &error))
        return failed(QStringLiteral("%1 (nothing was written to %2)").arg(describe(error), shownTarget));
    // A server plans its reads from statistics it gathers on its own some
    // time after a bulk load; gather them now for the copied tables (and
    // only those: the database may hold others), once the source is no
    // longer held, so that the first screens opened on the copy read by the
    // indexes. The copy is complete either way.
    if (toServer) {
        for (const TableDef &t : Schema::tables())
            to->exec(QStringLiteral("ANALYZE \"%1\"").arg(t.name));
    }
    result.ok = true;
    return result;
}

} // namespace

Result copy(const QString &fromLocation, const QString &toLocation, const QString &password, bool replace)
{
    return copy(fromLocation, password, toLocation, password, replace);
}

Result copy(const QString &fromLocation, const QString &fromPassword, const QString &toLocation,
            const QString &password, bool replace)
{
    DbError error;
    const std::shared_ptr<Database> from = Database::open(fromLocation, fromPassword, &error);
    if (!from)
        return failed(QStringLiteral("%1: %2").arg(Database::displayLocation(fromLocation), describe(error)));
    if (Database::isServerLocation(toLocation))
        return transfer(*from, toLocation, Database::displayLocation(toLocation), password, replace);

    const QFileInfo targetFile(toLocation);
    if (targetFile.exists() && (!replace || targetFile.isDir()))
        return failed(QStringLiteral("%1 already exists (use --force to replace it)").arg(toLocation));
    if (targetFile.absoluteFilePath() == QFileInfo(fromLocation).absoluteFilePath())
        return failed(QStringLiteral("the target is the source"));
    if (!targetFile.absoluteDir().exists())
        return failed(QStringLiteral("the folder %1 does not exist").arg(targetFile.absolutePath()));
    PartialFile partial(toLocation);
    if (const int e = partial.create())
        return failed(QStringLiteral("%1: %2").arg(targetFile.absolutePath(), PartialFile::reason(e)));
    Result result = transfer(*from, partial.path(), toLocation, password, replace);
    if (!result.ok)
        return result;
    if (const int e = partial.moveToTarget())
        return failed(QStringLiteral("%1 could not be written: %2").arg(toLocation, PartialFile::reason(e)));
    return result;
}

} // namespace MasterProjectTransfer
