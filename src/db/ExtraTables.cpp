#include "db/ExtraTables.h"

#include "db/ServerRoles.h"
#include "field/FieldTables.h"
#include "invoices/InvoiceSchema.h"

namespace ExtraTables {

const std::vector<const TableSet *> &all()
{
    static const std::vector<const TableSet *> sets = {
        &InvoiceSchema::tableSet(),
        &FieldTables::tableSet(),
    };
    return sets;
}

bool present(Database &db, const QString &table, DbError *error)
{
    const QVariant found = db.engine() == Database::Engine::Server
        ? db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                   "AND tablename = ?"),
                    {table.toLower()}, error)
        : db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {table}, error);
    return found.toLongLong() > 0;
}

QStringList createStatements(const Database &db, const TableSet &set)
{
    QStringList statements;
    for (const TableDef &t : set.tables)
        statements << db.createTableStatements(t);
    statements << set.indexStatements;
    return statements;
}

bool ensure(Database &db, const TableSet &set, DbError *error)
{
    DbError e;
    if (present(db, set.tables.front().name, &e))
        return true;
    if (e) {
        if (error)
            *error = e;
        return false;
    }
    // The file's transaction holds the write lock from its start; on a
    // server a lock of the transaction's own keeps a second workstation
    // from making the same tables meanwhile.  Either way the second one
    // finds them made once it gets its turn.
    Transaction unit(db, error);
    if (!unit.isActive())
        return false;
    if (db.engine() == Database::Engine::Server
        && !db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {set.name}, error))
        return false;
    const bool already = present(db, set.tables.front().name, error);
    if (error && *error)
        return false;
    if (already)
        return true;
    for (const QString &statement : createStatements(db, set)) {
        if (!db.exec(statement, {}, error))
            return false;
    }
    // On a server with roles, each role gets its rights over them at once.
    QStringList names;
    for (const TableDef &t : set.tables)
        names << t.name;
    return ServerRoles::grantMadeTables(db, names, error) && unit.commit(error);
}

} // namespace ExtraTables
