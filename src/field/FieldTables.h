#pragma once

#include "db/DbError.h"
#include "db/ExtraTables.h"

#include <QStringList>

class Database;

// The field service's own tables, kept beside the master project's tables
// and made the first time they are needed:
//   Field_Access  one row per labourer who may log from a phone: the salted
//                 slow hash of their access code (never the code itself);
//                 the labourer's Employee_ID is unique;
//   Field_Entry   one row per entry that arrived from a phone: the Job_Log
//                 entry it became, the id the phone gave it (unique), its
//                 origin and when it arrived.  Entries without a row were
//                 typed in the office.
// They are declared as a set of extra tables, so copies between a file and
// a server carry them (with their row keys) whenever the source has them.
namespace FieldTables {

const ExtraTables::TableSet &tableSet();
QStringList names();
// Creates the tables where they are missing (nothing else changes).  Not
// inside another transaction.
bool ensure(Database &db, DbError *error);
// Whether the master project holds them (never creates them; safe inside a
// transaction).
bool present(Database &db);

} // namespace FieldTables
