/*
 * Installs a trigger that raises an error before the chosen write, and removes it again. m_active
 * records whether the trigger exists, and both drop() and the destructor go by it.
 */
#include "RefusedWrites.h"

#include "db/Database.h"

#include <QtTest>

// The trigger's name comes from table and event: "Jobs" and "INSERT" give refuse_jobs_insert.
RefusedWrites::RefusedWrites(Database &db, const QString &table, const QString &event)
    : m_db(db), m_table(table), m_name(QStringLiteral("refuse_%1_%2").arg(table, event).toLower())
{
    DbError error;
    if (db.engine() == Database::Engine::Server) {
        // A PostgreSQL trigger can only call a function, so one is made first; OR REPLACE lets
        // several triggers share it.
        m_active = db.execScript(QStringLiteral("CREATE OR REPLACE FUNCTION tallyvane_test_refuse() RETURNS trigger "
                                                "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"),
                                 &error)
                   && db.execScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                                   "EXECUTE FUNCTION tallyvane_test_refuse()")
                                        .arg(m_name, event, table),
                                    &error);
    } else {
        m_active = db.execScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(m_name, event, table),
                                 &error);
    }
    if (!m_active)
        qWarning("could not make %s refuse %s: %s", qPrintable(table), qPrintable(event), qPrintable(error.detail));
}

RefusedWrites::~RefusedWrites()
{
    drop();
}

bool RefusedWrites::drop()
{
    if (!m_active)
        return true;
    // PostgreSQL names triggers per table, so its DROP TRIGGER needs the table as well.
    const QString on = m_db.engine() == Database::Engine::Server ? QStringLiteral(" ON ") + m_table : QString();
    m_active = !m_db.execScript(QStringLiteral("DROP TRIGGER %1%2").arg(m_name, on));
    return !m_active;
}
