/*
 * Gives drafts their number and stores them, credits issued invoices and records payments. Each of
 * the three runs as one transaction: a change function does the writing and returns an outcome,
 * and the commit follows only if that outcome is ok. Issuing and crediting share the step that
 * takes the next number and writes the invoice with its lines. Around it, issuing marks the billed
 * work and crediting releases it again. The checks on a draft can also be called on their own,
 * before anything is written.
 */
#include "invoices/InvoiceIssuer.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "invoices/InvoiceRead.h"
#include "invoices/InvoiceRecords.h"
#include "invoices/InvoiceSchema.h"

#include <cmath>

using namespace InvoiceRead;

namespace InvoiceTexts {
QString noLines() { return QStringLiteral("The invoice has no lines. Add a line, or choose another basis."); }
QString negativeQuantity()
{
    return QStringLiteral("A quantity cannot be below zero on an invoice: an issued invoice is corrected with a credit note.");
}
QString beyondLimits()
{
    return QStringLiteral("An amount of this invoice is beyond the largest amount the program holds (%1).")
        .arg(Formatting::currency(Money::max()));
}
QString negativeTotal() { return QStringLiteral("An invoice's total cannot be below zero."); }
QString noBusiness()
{
    return QStringLiteral("Please enter the business details first (Maintain > Business Details): invoices are issued under "
                          "the business's name.");
}
QString alreadyBilled()
{
    return QStringLiteral("Some of this work has been invoiced meanwhile (by another user). Nothing was issued: make the "
                          "invoice again.");
}
QString numberTaken(const QString &number)
{
    return QStringLiteral("The invoice number %1 is already used. Nothing was issued: set the next invoice number in "
                          "Business Details.").arg(number);
}
QString noInvoice() { return QStringLiteral("The invoice was not found."); }
QString notCreditable() { return QStringLiteral("Only an issued invoice that has not been credited can be credited."); }
QString badPayment() { return QStringLiteral("A payment must be an amount above zero, paid against an invoice."); }
QString paymentOverOutstanding(Money outstanding)
{
    return QStringLiteral("The payment is more than is outstanding on this invoice (%1).").arg(Formatting::currency(outstanding));
}
} // namespace InvoiceTexts

namespace InvoiceIssuer {

namespace {

Outcome refused(const QString &text, const QString &field = QString())
{
    Outcome o;
    o.refusal = text;
    o.field = field;
    return o;
}

Outcome failed(const DbError &e)
{
    Outcome o;
    o.error = e;
    return o;
}

// Returns an empty text when the draft may be issued. The first problem found wins, and field is
// written only then, naming the part of the draft to point the user at.
QString refusalFor(const InvoiceDraft &draft, bool creditNote, QString *field)
{
    auto refuse = [&](const QString &which, const QString &text) {
        if (field)
            *field = which;
        return text;
    };
    if (draft.lines.isEmpty())
        return refuse(QStringLiteral("lines"), InvoiceTexts::noLines());
    for (const InvoiceLine &l : draft.lines) {
        // The test for a finite number is needed besides the sign, because NaN < 0 is false and
        // would pass.
        if (!std::isfinite(l.quantity) || (!creditNote && l.quantity < 0))
            return refuse(QStringLiteral("quantity"), InvoiceTexts::negativeQuantity());
        if (!l.amount.isInRange() || !l.unitPrice.isInRange())
            return refuse(QStringLiteral("amount"), InvoiceTexts::beyondLimits());
    }
    // Lines that are each within the limits can still add up to more than Money holds, so the sum
    // is tested as well.
    const auto totals = draft.totals();
    if (!totals)
        return refuse(QStringLiteral("amount"), InvoiceTexts::beyondLimits());
    // Negative amounts are allowed on single lines, such as the adjustment for earlier claims; it
    // is the total that may not fall below zero. A total of exactly zero passes.
    if (!creditNote && totals->total < Money())
        return refuse(QStringLiteral("amount"), InvoiceTexts::negativeTotal());
    return QString();
}

struct Header {
    QString kind;
    qint64 creditOf = 0;
};

// The part of issuing and crediting that is the same: inside the caller's
// transaction, the number, the invoice row and its lines.
Outcome store(Database &db, const InvoiceDraft &draft, const QDate &issueDate, const Header &header)
{
    DbError e;
    // The counter first: everything after waits for no other issuer.
    if (!db.exec(QStringLiteral("UPDATE Business SET Next_Number = Next_Number + 1"), {}, &e))
        return failed(e);
    // No row changed means that the Business table is empty, so there is neither a counter nor a
    // name to issue under.
    if (db.changes() == 0)
        return refused(InvoiceTexts::noBusiness());
    qint64 number = 0;
    QString prefix, taxName;
    int terms = 0;
    // The update above has already moved the counter on, so the number to use is one less: a
    // counter of 12 now reads 13, and this invoice gets 12. If the unit rolls back, the counter
    // goes back too and the number is not lost.
    if (!each(db, QStringLiteral("SELECT Next_Number - 1, Inv_Prefix, Pay_Terms, Tax_Name FROM Business"), {}, &e,
              [&](const Statement &st, DbError *) {
                  number = whole(st, 0);
                  prefix = text(st, 1);
                  terms = int(whole(st, 2));
                  taxName = text(st, 3);
              }))
        return failed(e);
    const QString invoiceNo = prefix + QString::number(number);
    // The totals are tested here again because a credit note arrives without passing through
    // refusal().
    const auto totals = draft.totals();
    if (!totals)
        return refused(InvoiceTexts::beyondLimits(), QStringLiteral("amount"));
    // A percentage of 0 means that this is no progress claim, and is stored as NULL.
    const QVariant percent = draft.claimPercent ? QVariant(InvoiceMath::percentOf(draft.claimPercent)) : QVariant();
    if (!db.exec(QStringLiteral("INSERT INTO Invoice (Invoice_No, Job_ID, Kind, Basis, Issue_Date, Due_Date, Client, "
                                "Client_Address, Client_Suburb, Client_State, Client_PostCode, Job_Desc, Job_Code, "
                                "Tax_Name, Claim_Percent, Net, Tax, Total, Credit_Of) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {invoiceNo, draft.jobId, header.kind, basisName(draft.basis), issueDate, issueDate.addDays(terms),
                  draft.client, draft.clientAddress, draft.clientSuburb, draft.clientState, draft.clientPostCode,
                  draft.jobDesc, draft.jobCode, taxName, percent, QVariant::fromValue(totals->net),
                  QVariant::fromValue(totals->tax), QVariant::fromValue(totals->total),
                  header.creditOf ? QVariant(header.creditOf) : QVariant()},
                 &e)) {
        // A duplicate here is taken to be the invoice number, which happens when the counter was
        // set back to a number already in use. The user can put that right, so it is a refusal and
        // not an error.
        if (e.kind == DbError::DuplicateValue)
            return refused(InvoiceTexts::numberTaken(invoiceNo));
        return failed(e);
    }
    // Read at once, before the line inserts below change the last row id.
    const qint64 id = db.lastInsertRowId();
    // Prepared once and bound again for each line.
    Statement line(db, QStringLiteral("INSERT INTO Invoice_Line (Invoice_ID, Line_No, Line_Date, Employee, Description, "
                                      "Quantity, Unit_Price, Amount, Tax_Rate, Line_Kind) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                   &e);
    if (!line.isValid())
        return failed(e);
    int n = 0;
    for (const InvoiceLine &l : draft.lines) {
        // Line_No counts from 1 in the draft's order, which keeps the order the user saw.
        line.bind({id, ++n, l.date, l.employee, l.description, l.quantity, QVariant::fromValue(l.unitPrice),
                   QVariant::fromValue(l.amount), InvoiceMath::percentOf(l.taxRate), l.kind},
                  &e);
        if (!e)
            line.next(&e);
        if (e)
            return failed(e);
    }
    Outcome o;
    o.ok = true;
    o.invoiceId = id;
    o.number = invoiceNo;
    return o;
}

// One change to the invoice tables, all or nothing: the tables are made on
// first need, and the change is committed only when it succeeded; a refusal
// or a failure rolls back whatever it wrote as the unit goes.
template <typename Change>
Outcome inOneUnit(Database &db, Change change)
{
    DbError e;
    if (!InvoiceSchema::ensure(db, &e))
        return failed(e);
    Transaction unit(db, &e);
    if (!unit.isActive())
        return failed(e);
    // The change shares e with this function, but its outcome decides: whatever is not ok returns
    // without a commit, even if e is empty, as with a refusal.
    Outcome o = change(e);
    if (o.ok && !unit.commit(&e))
        return failed(e);
    return o;
}

// The invoice a credit note or a payment is for.
std::optional<IssuedInvoice> existing(Database &db, qint64 invoiceId, Outcome *why)
{
    DbError e;
    // Without an invoice, e tells a failed read from an id that does not exist, and why is filled
    // to match. When an invoice is found, why is left alone.
    auto invoice = InvoiceRecords::load(db, invoiceId, &e);
    if (!invoice)
        *why = e ? failed(e) : refused(InvoiceTexts::noInvoice());
    return invoice;
}

} // namespace

// Needs no database, so it can be asked while the draft is still being edited; issue() asks it
// again itself.
QString refusal(const InvoiceDraft &draft, QString *field)
{
    return refusalFor(draft, false, field);
}

Outcome issue(Database &db, const InvoiceDraft &draft, const QDate &issueDate)
{
    QString field;
    // Checked before the unit is opened, so a draft refused here uses no number and writes
    // nothing.
    const QString why = refusal(draft, &field);
    if (!why.isEmpty())
        return refused(why, field);
    return inOneUnit(db, [&](DbError &e) {
        // The invoice is stored before the marks because each mark needs its id.
        Outcome o = store(db, draft, issueDate, {QStringLiteral("Invoice"), 0});
        if (!o.ok)
            return o;
        // The marks: one row per billed item; the unique index refuses an item
        // that another invoice billed meanwhile.
        Statement mark(db, QStringLiteral("INSERT INTO Invoice_Billed (Source_Kind, Source_ID, Invoice_ID) VALUES (?,?,?)"), &e);
        if (!mark.isValid())
            return failed(e);
        // Lines from the estimate, claims and typed lines have an empty billed list and add no
        // marks.
        for (const InvoiceLine &l : draft.lines) {
            for (const BilledItem &item : l.billed) {
                mark.bind({item.kind, item.id, o.invoiceId}, &e);
                if (!e)
                    mark.next(&e);
                // Tested before the general error so that the user is told to make the invoice
                // again. The refusal also undoes the number, the invoice and the marks already
                // written in this unit.
                if (e.kind == DbError::DuplicateValue)
                    return refused(InvoiceTexts::alreadyBilled());
                if (e)
                    return failed(e);
            }
        }
        // The condition on NULL keeps the date of the project's first invoice; later ones do not
        // move it.
        if (!db.exec(QStringLiteral("UPDATE Job SET Invoice_Date = ? WHERE Job_ID = ? AND Invoice_Date IS NULL"),
                     {issueDate, draft.jobId}, &e))
            return failed(e);
        return o;
    });
}

// Stores a second invoice row with the signs turned round and links the two both ways: Credit_Of
// on the note, Credited_By on the original. The original's lines and amounts stay as issued.
Outcome credit(Database &db, qint64 invoiceId, const QDate &issueDate)
{
    return inOneUnit(db, [&](DbError &e) {
        Outcome why;
        const auto original = existing(db, invoiceId, &why);
        if (!original)
            return why;
        // An invoice can be credited once, and a credit note not at all; otherwise the same amount
        // could be given back twice.
        if (original->creditNote || original->creditedBy != 0)
            return refused(InvoiceTexts::notCreditable());
        InvoiceDraft d = original->asDraft();
        for (InvoiceLine &l : d.lines) {
            // Quantity and amount change sign but the unit price does not, so each line still
            // multiplies out: 3 at 50.00 for 150.00 becomes -3 at 50.00 for -150.00. This is why
            // crediting does not go through refusal(), which would reject the quantity.
            l.quantity = -l.quantity;
            l.amount = Money::fromUnits(-l.amount.units());
        }
        if (d.lines.isEmpty())
            return refused(InvoiceTexts::noLines());
        Outcome o = store(db, d, issueDate, {QStringLiteral("Credit Note"), invoiceId});
        if (!o.ok)
            return o;
        // Setting Credited_By takes the original out of what counts as billed on the quote, and
        // deleting its marks lets its log entries and materials be invoiced again. Both must
        // happen along with the note, or the work would be credited yet still count as billed.
        if (!db.exec(QStringLiteral("UPDATE Invoice SET Credited_By = ? WHERE Invoice_ID = ?"), {o.invoiceId, invoiceId}, &e)
            || !db.exec(QStringLiteral("DELETE FROM Invoice_Billed WHERE Invoice_ID = ?"), {invoiceId}, &e))
            return failed(e);
        return o;
    });
}

Outcome recordPayment(Database &db, qint64 invoiceId, const QDate &date, Money amount)
{
    // These tests need no stored data, so they come before the transaction.
    if (amount <= Money() || !amount.isInRange() || !date.isValid())
        return refused(InvoiceTexts::badPayment(), QStringLiteral("amount"));
    return inOneUnit(db, [&](DbError &e) {
        Outcome why;
        const auto invoice = existing(db, invoiceId, &why);
        if (!invoice)
            return why;
        if (invoice->creditNote)
            return refused(InvoiceTexts::badPayment(), QStringLiteral("amount"));
        // Paying exactly what is outstanding is allowed: with 500.00 open, 500.00 passes and
        // 500.01 is refused. Part payments add up over several rows.
        if (amount > invoice->outstanding())
            return refused(InvoiceTexts::paymentOverOutstanding(invoice->outstanding()), QStringLiteral("amount"));
        if (!db.exec(QStringLiteral("INSERT INTO Invoice_Payment (Invoice_ID, Pay_Date, Amount) VALUES (?,?,?)"),
                     {invoiceId, date, QVariant::fromValue(amount)}, &e))
            return failed(e);
        // Read after the insert, so that the new payment is counted.
        const auto project = InvoiceRecords::projectAmounts(db, invoice->jobId, &e);
        if (!project)
            return failed(e);
        // The project is marked as paid when nothing is outstanding on the project as a whole, not
        // just on this invoice. A date already there is kept.
        if (project->outstanding <= Money()
            && !db.exec(QStringLiteral("UPDATE Job SET Invoice_Paid = ? WHERE Job_ID = ? AND Invoice_Paid IS NULL"),
                        {date, invoice->jobId}, &e))
            return failed(e);
        Outcome o;
        o.ok = true;
        o.invoiceId = invoiceId;
        o.number = invoice->number;
        return o;
    });
}

} // namespace InvoiceIssuer
