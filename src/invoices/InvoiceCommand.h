#pragma once

#include <QString>
#include <QStringList>

// The invoicing commands of tallyvane-admin, so that they make, issue,
// credit and pay invoices by the same rules as the screens:
//
//   invoice --project ID --basis work|quote|percent:N [--by-task] [--issue]
//           [--date YYYY-MM-DD] --pdf OUT [--master LOCATION]
//   invoice --credit NUMBER [--date YYYY-MM-DD] [--pdf OUT] [--master LOCATION]
//   invoice --pay NUMBER --amount AMOUNT [--date YYYY-MM-DD] [--master LOCATION]
//   export Invoices [--master LOCATION] [--bom] --csv OUT
//
// Each returns the exit status (0 done, 1 refused or failed, 2 wrong
// arguments) and sets message to what to print.
namespace InvoiceCommand {

int run(const QStringList &args, QString *message);
int exportInvoices(const QStringList &args, QString *message);

} // namespace InvoiceCommand
