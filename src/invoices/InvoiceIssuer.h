#pragma once

#include "db/DbError.h"
#include "db/Money.h"
#include "invoices/InvoiceDraft.h"

#include <QDate>
#include <QString>

class Database;

// Issuing, crediting and paying invoices: each one transaction.
//
// Numbers: the Business row's next number is the counter.  Issuing first
// advances it (on the file the transaction already holds the write lock; on
// a server the update locks the row until the transaction ends, so a second
// workstation's issue waits and then takes the number after), and the
// number goes with the invoice, so a number is never given twice and a
// failed issue gives none back: no gaps.
namespace InvoiceIssuer {

struct Outcome {
    bool ok = false;
    qint64 invoiceId = 0;
    QString number;
    QString refusal;  // why nothing was stored (error empty)
    DbError error;    // the database's refusal
    QString field;    // for a refusal about one line or value: "lines", "quantity", "amount"
};

// Why the draft may not be issued, or empty (checked again by issue()).
QString refusal(const InvoiceDraft &draft, QString *field = nullptr);

// Issues the draft dated issueDate: the number, the invoice, its lines, the
// marks on the log entries and materials it bills, and the project's
// Invoice_Date when empty, all or nothing.
Outcome issue(Database &db, const InvoiceDraft &draft, const QDate &issueDate);

// A credit note for an issued invoice: the invoice's lines with their signs
// turned, naming the original, freeing the entries it billed so that they
// can be billed again.
Outcome credit(Database &db, qint64 invoiceId, const QDate &issueDate);

// A payment received against an invoice.  Once nothing of the project's
// invoices is outstanding, the project's Invoice_Paid is set to date.
Outcome recordPayment(Database &db, qint64 invoiceId, const QDate &date, Money amount);

} // namespace InvoiceIssuer

namespace InvoiceTexts {
QString noLines();
QString negativeQuantity();
QString beyondLimits();
QString negativeTotal();
QString noBusiness();
QString alreadyBilled();
QString numberTaken(const QString &number);
QString noInvoice();
QString notCreditable();
QString badPayment();
QString paymentOverOutstanding(Money outstanding);
} // namespace InvoiceTexts
