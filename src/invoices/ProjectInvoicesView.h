#pragma once

#include "invoices/InvoiceRecords.h"

class QTableWidget;

// A project's invoices as a grid shows them (the invoice screen and the
// project card's Invoice tab): number, date, kind, total, paid,
// outstanding and a note of credits, one invoice a row.
namespace ProjectInvoicesView {

void setUp(QTableWidget *grid);
void fill(QTableWidget *grid, const QVector<IssuedInvoice> &invoices);
// The project's invoices read and shown; none when the master has no
// invoices yet.  False (the grid emptied) when they could not be read.
bool show(QTableWidget *grid, Database &db, qint64 jobId, DbError *error);

} // namespace ProjectInvoicesView
