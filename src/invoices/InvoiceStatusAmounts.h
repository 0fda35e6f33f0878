#pragma once

#include "reports/ReportDefinition.h"
#include "reports/RowSet.h"

#include <memory>

// The Invoice Status report's amounts: each project's invoiced, paid and
// outstanding amounts (columns Invoiced, Amount_Paid, Outstanding added to
// its rows) and their grand totals (the captions of the report footer's
// labels lblTotInvoiced, lblTotPaid, lblTotOutstanding).  A master without
// invoices shows zeros.
namespace InvoiceStatusAmounts {

std::shared_ptr<const RowSet> amend(ReportPreparation &preparation, const std::shared_ptr<const RowSet> &rows);

} // namespace InvoiceStatusAmounts
