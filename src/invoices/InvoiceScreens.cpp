/*
 * Registers factories under the names screens are opened by; InvoiceScreens::openFor() asks for
 * "frmInvoice".
 */
#include "app/ScreenRegistry.h"
#include "invoices/FrmBusiness.h"
#include "invoices/FrmInvoice.h"

void registerInvoiceScreens()
{
    ScreenRegistry::add(QStringLiteral("frmBusiness"), [] { return FrmBusiness::create(); });
    ScreenRegistry::add(QStringLiteral("frmInvoice"), [] { return FrmInvoice::create(); });
}
