#pragma once

#include "db/ExtraTables.h"

#include <optional>

class Database;

// The tables of invoicing, kept beside the nine core tables:
//   Business        the one row of the business's own details and the next
//                   invoice number (the counter issuing takes in turn);
//   Invoice         each issued invoice or credit note, with copies of the
//                   client's and project's details taken at issue;
//   Invoice_Line    its lines;
//   Invoice_Billed  which log entries and materials used an invoice billed:
//                   one row per billed item, unique, so nothing is billed
//                   twice (a credit note deletes its original's rows);
//   Invoice_Payment payments received against an invoice.
namespace InvoiceSchema {

const ExtraTables::TableSet &tableSet();

// Makes the tables unless the master project holds them.
bool ensure(Database &db, DbError *error);

// In the open transaction of a new demo master: the tables and the demo
// business's details, so that the demo issues invoices straight away.
bool writeDemoBusiness(Database &db, DbError *error);

// The logical type of a column of these tables (for readers of their rows).
std::optional<LogicalType> columnType(const QString &table, const QString &column);

} // namespace InvoiceSchema
