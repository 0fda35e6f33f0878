#pragma once

#include <QString>

class Database;

// Makes the master project refuse one kind of write (INSERT, UPDATE or
// DELETE) to one table, as another program's rule or a failing disk would,
// on either engine: a trigger that raises an error, dropped by drop() or at
// the end of the scope.
class RefusedWrites
{
public:
    RefusedWrites(Database &db, const QString &table, const QString &event);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

    bool isActive() const { return m_active; }
    // Lets the writes through again; true when the trigger is gone.
    bool drop();

private:
    Database &m_db;
    QString m_table;
    QString m_name;
    bool m_active = false;
};
