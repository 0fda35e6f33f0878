#pragma once

#include "db/Csv.h"
#include "db/DbError.h"

#include <QString>

class Database;
class QIODevice;

// Writes a whole table of a master file as CSV: a heading line of the
// column names, then every row in key order, raw values (Csv::rawText), read
// and written a row at a time however large the table.
namespace CsvExport {

bool writeTable(Database &db, const QString &table, QIODevice *device, const CsvOptions &options, DbError *error);

} // namespace CsvExport
