#pragma once

#include <QString>

class Database;

// What an issued invoice billed of the work log, for the screens that
// change logged work.
namespace InvoiceMarks {

// The number of the invoice that billed the log entry or one of its
// materials used; empty when none did (or the master has no invoices).
QString invoiceOfLogEntry(Database &db, qint64 taskId);

// The question asked before an invoiced entry is edited or deleted.
QString editQuestion(const QString &invoiceNumber);
QString deleteQuestion(const QString &invoiceNumber, const QString &question);
QString title();  // " Invoiced Entry"

} // namespace InvoiceMarks
