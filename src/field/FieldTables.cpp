#include "field/FieldTables.h"

#include "db/Database.h"

namespace FieldTables {

QStringList names()
{
    return {QStringLiteral("Field_Access"), QStringLiteral("Field_Entry")};
}

bool ensure(Database &db, DbError *error)
{
    // The same text suits both engines: BIGINT and TEXT are types of both,
    // and the server folds the unquoted names to lower case.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS Field_Access (\n"
                       "  Employee_ID BIGINT NOT NULL PRIMARY KEY,\n"
                       "  Code_Hash TEXT NOT NULL,\n"
                       "  Made TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS Field_Entry (\n"
                       "  Phone_ID TEXT NOT NULL PRIMARY KEY,\n"
                       "  Task_ID BIGINT NOT NULL,\n"
                       "  Employee_ID BIGINT NOT NULL,\n"
                       "  Origin TEXT NOT NULL,\n"
                       "  Received TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS Field_Entry_Task ON Field_Entry (Task_ID)")};
    for (const QString &sql : statements) {
        if (!db.execScript(sql, error))
            return false;
    }
    return true;
}

bool present(Database &db)
{
    DbError error;
    for (const QString &table : names()) {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &error);
        if (error)
            return false;
    }
    return true;
}

} // namespace FieldTables
