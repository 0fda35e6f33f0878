#include "field/FieldTables.h"

#include "db/Database.h"
#include "db/ExtraTables.h"

namespace FieldTables {

namespace {

using T = LogicalType;

ExtraTables::TableSet build()
{
    const QString no;
    ExtraTables::TableSet set;
    set.name = QStringLiteral("field logging");
    // Neither table has a counter: a labourer's access row is found by the
    // labourer, an arrived entry by the id its phone gave it.  Each still
    // has the row key every table has (the file's own, or on a server a
    // column of its own), which copies keep.
    set.tables = {
        {QStringLiteral("Field_Access"), {
            {QStringLiteral("Employee_ID"), T::WholeNumber, no},
            {QStringLiteral("Code_Hash"), T::Text, no},
            {QStringLiteral("Made"), T::Text, no},
        }},
        {QStringLiteral("Field_Entry"), {
            {QStringLiteral("Phone_ID"), T::Text, no},
            {QStringLiteral("Task_ID"), T::WholeNumber, no},
            {QStringLiteral("Employee_ID"), T::WholeNumber, no},
            {QStringLiteral("Origin"), T::Text, no},
            {QStringLiteral("Received"), T::Text, no},
        }},
    };
    set.indexStatements = {
        // One code per labourer, and one stored entry per phone id.
        QStringLiteral("CREATE UNIQUE INDEX idx_Field_Access_Employee ON Field_Access (Employee_ID)"),
        QStringLiteral("CREATE UNIQUE INDEX idx_Field_Entry_Phone ON Field_Entry (Phone_ID)"),
        QStringLiteral("CREATE INDEX idx_Field_Entry_Task ON Field_Entry (Task_ID)"),
    };
    return set;
}

} // namespace

const ExtraTables::TableSet &tableSet()
{
    static const ExtraTables::TableSet set = build();
    return set;
}

QStringList names()
{
    QStringList list;
    for (const TableDef &t : tableSet().tables)
        list << t.name;
    return list;
}

bool ensure(Database &db, DbError *error)
{
    return ExtraTables::ensure(db, tableSet(), error);
}

bool present(Database &db)
{
    // Asked of the catalogue, so that a login that may not read the tables
    // (a role without the access codes) still learns they are there.
    DbError error;
    return ExtraTables::present(db, tableSet().tables.front().name, &error) && !error;
}

} // namespace FieldTables
