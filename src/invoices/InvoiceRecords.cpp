/*
 * Reads stored invoices back and sums them by project. One SELECT and one row reader serve both
 * the single load and the list, so both fill the header fields identically; load() then adds the
 * lines. The project sums are computed in the database by separate queries and joined in a hash
 * keyed by Job_ID. Failures come back as nullopt with the error set.
 */
#include "invoices/InvoiceRecords.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "invoices/InvoiceRead.h"
#include "invoices/InvoiceSchema.h"

using namespace InvoiceRead;

Money IssuedInvoice::outstanding() const
{
    // A credited invoice owes nothing whatever was paid on it. Otherwise a total of 1100 with 300
    // paid leaves 800.
    if (creditNote || creditedBy != 0)
        return Money();
    return total.minus(paid).value_or(Money());
}

InvoiceDraft IssuedInvoice::asDraft() const
{
    // The invoice's own id, number, dates, tax name and totals are left behind, and the lines keep
    // their stored signs; turning them for a credit note is left to the caller.
    InvoiceDraft d;
    d.jobId = jobId;
    d.basis = basis;
    d.claimPercent = InvoiceMath::rateFromPercent(claimPercent).value_or(0);
    d.lines = lines;
    d.client = client;
    d.clientAddress = clientAddress;
    d.clientSuburb = clientSuburb;
    d.clientState = clientState;
    d.clientPostCode = clientPostCode;
    d.jobDesc = jobDesc;
    d.jobCode = jobCode;
    return d;
}

namespace InvoiceRecords {

namespace {

// The column order is a contract with header(), which reads by position: a column added or moved
// here must be moved there too. Payments are summed in a subselect so that an invoice with several
// payments still gives one row.
const QString HeaderSql = QStringLiteral(
    "SELECT i.Invoice_ID, i.Invoice_No, i.Job_ID, i.Kind, i.Basis, i.Issue_Date, i.Due_Date, i.Client, "
    "i.Client_Address, i.Client_Suburb, i.Client_State, i.Client_PostCode, i.Job_Desc, i.Job_Code, i.Tax_Name, "
    "i.Claim_Percent, i.Net, i.Tax, i.Total, i.Credit_Of, i.Credited_By, "
    "(SELECT sum(p.Amount) FROM Invoice_Payment p WHERE p.Invoice_ID = i.Invoice_ID), "
    "(SELECT o.Invoice_No FROM Invoice o WHERE o.Invoice_ID = i.Credit_Of) "
    "FROM Invoice i");

IssuedInvoice header(const Statement &st, DbError *e)
{
    IssuedInvoice inv;
    inv.id = whole(st, 0);
    inv.number = text(st, 1);
    inv.jobId = whole(st, 2);
    // Kind is compared without regard to case and Basis is lowered before its lookup. A basis that
    // is not recognised reads as Work.
    inv.creditNote = text(st, 3).compare(QLatin1String("Credit Note"), Qt::CaseInsensitive) == 0;
    inv.basis = basisFromName(text(st, 4).toLower()).value_or(InvoiceBasis::Work);
    inv.issueDate = date(st, 5, e);
    inv.dueDate = date(st, 6, e);
    inv.client = text(st, 7);
    inv.clientAddress = text(st, 8);
    inv.clientSuburb = text(st, 9);
    inv.clientState = text(st, 10);
    inv.clientPostCode = text(st, 11);
    inv.jobDesc = text(st, 12);
    inv.jobCode = text(st, 13);
    inv.taxName = text(st, 14);
    inv.claimPercent = number(st, 15, e);
    inv.net = money(st, 16, e);
    inv.tax = money(st, 17, e);
    inv.total = money(st, 18, e);
    inv.creditOf = whole(st, 19);
    inv.creditedBy = whole(st, 20);
    inv.paid = money(st, 21, e);
    inv.creditOfNumber = text(st, 22);
    return inv;
}

} // namespace

std::optional<IssuedInvoice> load(Database &db, qint64 invoiceId, DbError *error)
{
    std::optional<IssuedInvoice> found;
    if (!each(db, HeaderSql + QStringLiteral(" WHERE i.Invoice_ID = ?"), {invoiceId}, error,
              [&](const Statement &st, DbError *e) { found = header(st, e); }))
        return std::nullopt;
    // No such invoice: error is untouched here, which is how a caller tells this from a failed
    // read.
    if (!found)
        return std::nullopt;
    if (!each(db,
              QStringLiteral("SELECT Line_Date, Employee, Description, Quantity, Unit_Price, Amount, Tax_Rate, Line_Kind "
                             "FROM Invoice_Line WHERE Invoice_ID = ? ORDER BY Line_No"),
              {invoiceId}, error, [&](const Statement &st, DbError *e) {
                  InvoiceLine l;
                  l.date = date(st, 0, e);
                  l.employee = text(st, 1);
                  l.description = text(st, 2);
                  l.quantity = number(st, 3, e);
                  l.unitPrice = money(st, 4, e);
                  l.amount = money(st, 5, e);
                  // The stored percentage becomes an integer rate again, 10 becoming 100000. One
                  // that rateFromPercent() refuses reads as 0.
                  l.taxRate = InvoiceMath::rateFromPercent(number(st, 6, e)).value_or(0);
                  l.kind = text(st, 7);
                  found->lines.append(l);
              }))
        return std::nullopt;
    return found;
}

std::optional<QVector<IssuedInvoice>> list(Database &db, qint64 jobId, DbError *error)
{
    QVector<IssuedInvoice> all;
    const QString sql = HeaderSql + (jobId > 0 ? QStringLiteral(" WHERE i.Job_ID = ?") : QString())
        + QStringLiteral(" ORDER BY i.Invoice_ID");
    // The parameter list must follow the same jobId test as the WHERE clause, or placeholders and
    // values would not match in number.
    if (!each(db, sql, jobId > 0 ? QVariantList{jobId} : QVariantList{}, error,
              [&](const Statement &st, DbError *e) { all.append(header(st, e)); }))
        return std::nullopt;
    return all;
}

namespace {

bool sumAmounts(Database &db, const QString &where, const QVariantList &params, QHash<qint64, Amounts> *out,
                DbError *error)
{
    // Invoices and payments are summed apart because joining them would repeat an invoice's total
    // for each payment: 100 paid in two parts of 20 would count as 200 invoiced.
    if (!each(db, QStringLiteral("SELECT Job_ID, sum(Total) FROM Invoice %1 GROUP BY Job_ID").arg(where), params, error,
              [&](const Statement &st, DbError *e) { (*out)[whole(st, 0)].invoiced = money(st, 1, e); }))
        return false;
    if (!each(db,
              QStringLiteral("SELECT i.Job_ID, sum(p.Amount) FROM Invoice_Payment p JOIN Invoice i "
                             "ON i.Invoice_ID = p.Invoice_ID %1 GROUP BY i.Job_ID")
                  .arg(QString(where).replace(QStringLiteral("Job_ID"), QStringLiteral("i.Job_ID"))),
              params, error, [&](const Statement &st, DbError *e) { (*out)[whole(st, 0)].paid = money(st, 1, e); }))
        return false;
    // Done after both queries, when each entry has its two sums. Credits need no special case: a
    // note of -1100 cancels its original's 1100.
    for (Amounts &a : *out)
        a.outstanding = a.invoiced.minus(a.paid).value_or(Money());
    return true;
}

} // namespace

std::optional<Amounts> projectAmounts(Database &db, qint64 jobId, DbError *error)
{
    QHash<qint64, Amounts> amounts;
    if (!sumAmounts(db, QStringLiteral("WHERE Job_ID = ?"), {jobId}, &amounts, error))
        return std::nullopt;
    // A project without invoices has no entry, and value() then gives default amounts instead of a
    // failure.
    return amounts.value(jobId);
}

std::optional<QHash<qint64, Amounts>> allProjectAmounts(Database &db, DbError *error)
{
    QHash<qint64, Amounts> amounts;
    // A local error tells a failed lookup from an absent table even when the caller passed no
    // error pointer.
    DbError e;
    // The first table of the set stands for the whole set; without it the result is an empty hash,
    // not a failure.
    const bool there = ExtraTables::present(db, InvoiceSchema::tableSet().tables.front().name, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    if (there && !sumAmounts(db, QString(), {}, &amounts, error))
        return std::nullopt;
    return amounts;
}

} // namespace InvoiceRecords
