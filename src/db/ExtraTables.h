#pragma once

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QString>
#include <QStringList>
#include <vector>

// Tables kept beside the nine core tables of a master project.  A feature
// that needs tables of its own declares them as a set; they are made when
// the feature is first used, so an older master without them still opens,
// and copies and backups carry them whenever the source has them.
namespace ExtraTables {

struct TableSet {
    QString name;                     // what the tables are for, in messages
    std::vector<TableDef> tables;     // the first table marks the set as present
    QStringList indexStatements;      // CREATE [UNIQUE] INDEX ... in SQL both engines take
};

// Every declared set.
const std::vector<const TableSet *> &all();

// Whether the master project holds the table.
bool present(Database &db, const QString &table, DbError *error);

// Makes the set's tables and indexes unless they are there (all or none,
// even when two workstations try at once).  Not inside another transaction.
bool ensure(Database &db, const TableSet &set, DbError *error);

// The statements that make the set's tables and indexes on db.
QStringList createStatements(const Database &db, const TableSet &set);

} // namespace ExtraTables
