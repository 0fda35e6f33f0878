#pragma once

#include "db/LoginRole.h"

#include <QString>
#include <QStringList>
#include <functional>

// Who may read and change what in a master project on a server: the one
// place where each role's rights are written down.  The SQL that makes the
// server enforce them (statements()) and the program's own view of them
// (which columns a role may read, which writes it may make, and the words of
// a refusal) are both derived from the tables in ServerPrivileges.cpp, so
// they never disagree.  A table added to the schema gets its rights there at
// once: the manager may do everything with it, the bookkeeper and the viewer
// read it, the labourer does not see it, and no role but the manager writes
// it until a row of those tables says so.
namespace ServerPrivileges {

enum Write { Insert = 1, Update = 2, Delete = 4 };

// Whether the role may read the table at all, and a column of it (table
// and column in any letter case, as the schema spells them).
bool mayReadTable(LoginRole role, const QString &table);
bool mayReadColumn(LoginRole role, const QString &table, const QString &column);
// The table's columns the role may not read, as the schema spells them
// (every column when it may not read the table).
QStringList hiddenColumns(LoginRole role, const QString &table);

// Whether the role may make a kind of write to the table; for Update, to at
// least one column.  The server may still refuse a row by its owner or age
// (a labourer's log entries).
bool mayWrite(LoginRole role, const QString &table, Write write);
// Whether the role may change the column of existing rows.
bool mayUpdateColumn(LoginRole role, const QString &table, const QString &column);

// Whether the role reads every column of every table a copy of the master
// project holds (a backup needs to).
bool mayReadEverything(LoginRole role);

// Whether the server works the column out for the role's writes (a
// labourer's log cost and the prices of its materials used, from rates and
// prices the labourer may not read): the program leaves it out of what it
// writes, rather than have the write refused.
bool filledByServer(LoginRole role, const QString &table, const QString &column);

// What the program says when the server refuses a change to the table for
// lack of privilege ("Your login may not change labour rates"), and when it
// refuses a read.
QString refusalText(const QString &table);
QString readRefusalText(const QString &table);

// The names every statement needs, as SQL: the group role of each role
// (quoted identifiers) and the schema that holds the master tables.
struct Names {
    std::function<QString(LoginRole)> group;  // quoted identifier of the role's group
    QString schema;                           // quoted identifier
};

// The statements that give the four group roles their rights over the
// master tables of one database: the login-to-labour table, table and column
// privileges, the labourer's row-level security, and the triggers that cost a
// labourer's entries on the server (the labourer may not read the rates).
// onDemand names the tables made on first use that the database holds.  The
// group roles must exist.  Safe to run again.
QStringList statements(const Names &names, const QStringList &onDemand);

// The tables made on first use (invoicing, field logging) that the
// statements above cover when they are there.
QStringList onDemandTables();
// The grants of one table (and its row-level security), for a table made on
// first use in a database whose roles exist; run by the table's owner.
QString tableStatements(const Names &names, const QString &table);

} // namespace ServerPrivileges
