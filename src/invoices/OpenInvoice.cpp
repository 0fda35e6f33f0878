/*
 * Passes jobId to the screen's "setProject"; without a screen manager the answer is false.
 */
#include "invoices/OpenInvoice.h"

#include "app/ScreenManager.h"

namespace InvoiceScreens {

bool openFor(qint64 jobId)
{
    ScreenManager *screens = ScreenManager::instance();
    return screens && screens->ask(QStringLiteral("frmInvoice"), "setProject", jobId, ScreenManager::Open::IfClosed);
}

} // namespace InvoiceScreens
