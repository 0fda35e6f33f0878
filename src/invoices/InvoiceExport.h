#pragma once

#include "db/Csv.h"
#include "db/DbError.h"

class Database;
class QIODevice;

// Every invoice and credit note as CSV for the accountant: number, date,
// client, project, net, tax, total, paid, outstanding.
namespace InvoiceExport {

QStringList headings();
bool write(Database &db, QIODevice *device, const CsvOptions &options, DbError *error);

} // namespace InvoiceExport
