#pragma once

#include <QtGlobal>

namespace InvoiceScreens {
// Shows "frmInvoice" through the screen manager for the project; false
// when it did not open.
bool openFor(qint64 jobId);
} // namespace InvoiceScreens
