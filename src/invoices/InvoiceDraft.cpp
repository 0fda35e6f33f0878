/*
 * Turns a project's stored records into an unissued invoice draft, and holds the small conversions
 * and message texts that go with it. The build step makes sure the invoice tables exist, copies
 * the project's client details, then fills the lines by basis: unbilled log entries and materials,
 * the whole estimate, or a single claim line. Both quote bases first work out what earlier
 * invoices have already taken of the quote. An outcome carries a draft, a refusal text for the
 * user, or a database error. Work lines also carry the log items they bill, which issuing later
 * records so that they are not offered again.
 */
#include "invoices/InvoiceDraft.h"

#include "db/Formatting.h"
#include "invoices/BusinessDetails.h"
#include "invoices/InvoiceRead.h"
#include "invoices/InvoiceSchema.h"

#include <QMap>

using namespace InvoiceRead;

QString basisName(InvoiceBasis basis)
{
    switch (basis) {
    case InvoiceBasis::Work: return QStringLiteral("work");
    case InvoiceBasis::Quote: return QStringLiteral("quote");
    case InvoiceBasis::Percent: return QStringLiteral("percent");
    }
    return QString();
}

std::optional<InvoiceBasis> basisFromName(const QString &name)
{
    // Searching through basisName keeps the stored words in one place, so the two directions
    // cannot disagree. The match is exact, and an unknown word gives nullopt.
    for (InvoiceBasis b : {InvoiceBasis::Work, InvoiceBasis::Quote, InvoiceBasis::Percent}) {
        if (basisName(b) == name)
            return b;
    }
    return std::nullopt;
}

// On failure the old amount stays as it was, so the caller must look at the result before relying
// on the line.
bool InvoiceLine::recompute()
{
    const auto a = InvoiceMath::lineAmount(quantity, unitPrice);
    if (!a)
        return false;
    amount = *a;
    return true;
}

// Adds up the amounts the lines already hold; it does not work them out again from quantity and
// price, so an edited line needs recompute first.
std::optional<InvoiceMath::Totals> InvoiceDraft::totals() const
{
    QVector<InvoiceMath::Amount> amounts;
    for (const InvoiceLine &l : lines)
        amounts.append({l.amount, l.taxRate});
    return InvoiceMath::totals(amounts);
}

namespace InvoiceTexts {
QString nothingLeft() { return QStringLiteral("Nothing left to invoice for this project"); }
QString noProject() { return QStringLiteral("The project was not found: it may have been deleted by another user."); }
QString percentOverLeft(double percent, Money claim, Money left)
{
    return QStringLiteral("A claim of %1 % (%2) is more than what is left of the quote to claim (%3).")
        .arg(Formatting::generalNumber(percent), Formatting::currency(claim), Formatting::currency(left));
}
QString badPercent() { return QStringLiteral("The percentage to claim must be more than 0 and at most 100, with at most four decimals."); }
} // namespace InvoiceTexts

namespace InvoiceBuilder {

namespace {

// The return value tells whether the query ran, and found whether there was a row. A missing
// project therefore returns true with found false, which build turns into a refusal instead of an
// error.
bool readProject(Database &db, qint64 jobId, InvoiceDraft *d, bool *found, DbError *error)
{
    *found = false;
    return each(db,
                QStringLiteral("SELECT Client, Client_Address, Client_Suburb, Client_State, Client_PostCode, Job_Desc, "
                               "Job_Code FROM Job WHERE Job_ID = ?"),
                {jobId}, error, [&](const Statement &st, DbError *) {
                    if (*found)
                        return;
                    *found = true;
                    d->client = text(st, 0);
                    d->clientAddress = text(st, 1);
                    d->clientSuburb = text(st, 2);
                    d->clientState = text(st, 3);
                    d->clientPostCode = text(st, 4);
                    d->jobDesc = text(st, 5);
                    d->jobCode = text(st, 6);
                });
}

// The rate a log entry's hours were charged at: its cost over its hours.
Money rateUsed(Money cost, double hours)
{
    // With no hours there is nothing to divide by, so the whole cost stands as the rate. Otherwise
    // a cost of 150.00 over 4 hours gives 37.50.
    if (hours == 0)
        return cost;
    return Money::fromDouble(cost.toDouble() / hours).value_or(Money());
}

// Appends log entries first and then materials, leaving out what Invoice_Billed already lists.
// Grouping touches the log entries alone; materials keep one line each.
bool workLines(Database &db, qint64 jobId, InvoiceMath::Rate rate, bool group, QVector<InvoiceLine> *lines,
               DbError *error)
{
    QVector<InvoiceLine> entries;
    bool ok = each(db,
                   QStringLiteral("SELECT Task_ID, S_Date, Employee, Task, Hours, Est_JobCost FROM Job_Log "
                                  "WHERE Job_ID = ? AND Task_ID NOT IN "
                                  "(SELECT Source_ID FROM Invoice_Billed WHERE Source_Kind = 'Log') "
                                  "ORDER BY S_Date, Task_ID"),
                   {jobId}, error, [&](const Statement &st, DbError *e) {
                       InvoiceLine l;
                       l.kind = QStringLiteral("work");
                       // Ties the line to its log entry. Issuing writes these pairs to
                       // Invoice_Billed, which the NOT IN of this query reads, so a line without
                       // its pair would be offered again next time.
                       l.billed.append({QStringLiteral("Log"), whole(st, 0)});
                       l.date = date(st, 1, e);
                       l.employee = text(st, 2);
                       l.description = text(st, 3);
                       l.quantity = number(st, 4, e);
                       const Money cost = money(st, 5, e);
                       // The amount is the logged cost to the cent, not quantity times price; the
                       // rate below is derived from the unrounded cost and is there to be shown
                       // beside it.
                       l.amount = InvoiceMath::roundToCent(cost);
                       l.unitPrice = rateUsed(cost, l.quantity);
                       l.taxRate = rate;
                       entries.append(l);
                   });
    if (!ok)
        return false;
    if (group) {
        // One line per task, in the order each task was first logged.
        QVector<InvoiceLine> grouped;
        // Maps a task's lower-case text to its position in grouped. Positions stay right when the
        // vector grows, which pointers or references into it would not.
        QMap<QString, int> at;
        for (const InvoiceLine &l : std::as_const(entries)) {
            const QString key = l.description.toLower();
            if (!at.contains(key)) {
                at.insert(key, int(grouped.size()));
                // The first entry of a task starts the group, so its spelling of the description
                // is the one printed.
                InvoiceLine g = l;
                g.kind = QStringLiteral("task");
                grouped.append(g);
                continue;
            }
            // This reference holds because nothing is appended to grouped while it is in use.
            InvoiceLine &g = grouped[at.value(key)];
            g.quantity += l.quantity;
            g.amount = g.amount.plus(l.amount).value_or(Money::max());
            // The group keeps the pair of each entry in it, so issuing one grouped line marks them
            // all as billed.
            g.billed += l.billed;
            // The group shows the latest date on which the task was logged.
            g.date = qMax(g.date, l.date);
            // A name is kept only while the whole group shares it, ignoring case. Once cleared it
            // stays empty, since a later name differs from the empty one and clears it again.
            if (g.employee.compare(l.employee, Qt::CaseInsensitive) != 0)
                g.employee.clear();
        }
        // The rate is worked out after all entries are summed, as they may have had different
        // rates: 2 hours for 100.00 and 1 hour for 80.00 become 3 hours for 180.00 at 60.00.
        for (InvoiceLine &g : grouped)
            g.unitPrice = rateUsed(g.amount, g.quantity);
        entries = grouped;
    }
    *lines += entries;
    return each(db,
                QStringLiteral("SELECT ID, DateUsed, MaterialDesc, Number, UnitCost, SubCost FROM Job_Log_Mat "
                               "WHERE Job_ID = ? AND Task_ID > 0 AND ID NOT IN "
                               "(SELECT Source_ID FROM Invoice_Billed WHERE Source_Kind = 'Mat') "
                               "ORDER BY DateUsed, ID"),
                {jobId}, error, [&](const Statement &st, DbError *e) {
                    InvoiceLine l;
                    l.kind = QStringLiteral("material");
                    l.billed.append({QStringLiteral("Mat"), whole(st, 0)});
                    l.date = date(st, 1, e);
                    l.description = text(st, 2);
                    l.quantity = number(st, 3, e);
                    l.unitPrice = money(st, 4, e);
                    l.amount = InvoiceMath::roundToCent(money(st, 5, e));
                    l.taxRate = rate;
                    lines->append(l);
                });
}

// Appends the estimate's tasks in step order, then its materials. These lines get no billed pairs,
// so an invoice on the quote leaves the work log unmarked.
bool estimateLines(Database &db, qint64 jobId, InvoiceMath::Rate rate, QVector<InvoiceLine> *lines, DbError *error)
{
    bool ok = each(db,
                   QStringLiteral("SELECT Task_Date, Employee, Task, Hours, Hour_Rate, Sub_Total FROM Job_Task "
                                  "WHERE Job_ID = ? ORDER BY Step, Task_ID"),
                   {jobId}, error, [&](const Statement &st, DbError *e) {
                       InvoiceLine l;
                       l.kind = QStringLiteral("estimate");
                       l.date = date(st, 0, e);
                       l.employee = text(st, 1);
                       l.description = text(st, 2);
                       l.quantity = number(st, 3, e);
                       l.unitPrice = money(st, 4, e);
                       l.amount = InvoiceMath::roundToCent(money(st, 5, e));
                       l.taxRate = rate;
                       lines->append(l);
                   });
    // The materials are read only if the tasks were. On failure lines may already hold some rows,
    // so the caller must discard them.
    return ok
        && each(db,
                QStringLiteral("SELECT MaterialDesc, Number, UnitCost, SubCost FROM Job_Materials WHERE Job_ID = ? "
                               "ORDER BY rowid"),
                {jobId}, error, [&](const Statement &st, DbError *e) {
                    InvoiceLine l;
                    l.kind = QStringLiteral("estimate");
                    l.description = st.raw(0).toString();
                    l.quantity = number(st, 1, e);
                    l.unitPrice = money(st, 2, e);
                    l.amount = InvoiceMath::roundToCent(money(st, 3, e));
                    l.taxRate = rate;
                    lines->append(l);
                });
}

Outcome refused(const QString &text)
{
    Outcome o;
    o.refusal = text;
    return o;
}

Outcome failed(const DbError &e)
{
    Outcome o;
    o.error = e;
    return o;
}

} // namespace

// An empty result with no error set means that the estimate's sum does not fit in Money; build
// tells the two cases apart by looking at the error.
std::optional<QuoteState> quoteState(Database &db, qint64 jobId, DbError *error)
{
    QVector<InvoiceLine> lines;
    // The tax rate is passed as 0 because just the amounts are summed here; build reads the
    // estimate again with the real rate when it needs the lines.
    if (!estimateLines(db, jobId, 0, &lines, error))
        return std::nullopt;
    QuoteState s;
    for (const InvoiceLine &l : std::as_const(lines)) {
        const auto sum = s.quote.plus(l.amount);
        if (!sum)
            return std::nullopt;
        s.quote = *sum;
    }
    DbError e;
    // Net is compared with the quote because both are before tax. Invoices for work done do not
    // count against the quote, and crediting a claim sets Credited_By, which frees its share to be
    // claimed again.
    const QVariant billed = db.scalar(QStringLiteral("SELECT sum(Net) FROM Invoice WHERE Job_ID = ? "
                                                     "AND Kind = 'Invoice' AND Basis IN ('quote', 'percent') "
                                                     "AND Credited_By IS NULL"),
                                      {jobId}, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    // SQL's sum() gives NULL, not 0, when no invoice matches, so a null value arrives here before
    // the first claim.
    s.billed = Database::fromStorage(billed, LogicalType::Money).value<Money>();
    return s;
}

Outcome build(Database &db, const BusinessDetails &business, qint64 jobId, InvoiceBasis basis, const Options &options)
{
    DbError e;
    // The queries below read Invoice and Invoice_Billed, so the tables have to be in place first.
    if (!InvoiceSchema::ensure(db, &e))
        return failed(e);
    InvoiceDraft d;
    d.jobId = jobId;
    d.basis = basis;
    bool found = false;
    if (!readProject(db, jobId, &d, &found, &e))
        return failed(e);
    if (!found)
        return refused(InvoiceTexts::noProject());
    const InvoiceMath::Rate rate = business.taxRate;
    if (basis == InvoiceBasis::Work) {
        if (!workLines(db, jobId, rate, options.groupByTask, &d.lines, &e))
            return failed(e);
        if (d.lines.isEmpty())
            return refused(InvoiceTexts::nothingLeft());
        return Outcome{d, QString(), DbError()};
    }
    const auto state = quoteState(db, jobId, &e);
    if (!state)
        return e ? failed(e) : refused(InvoiceTexts::nothingLeft());
    // A quote of 1000.00 with 400.00 billed leaves 600.00. A project without an estimate has a
    // quote of zero and is refused by the next test, so the quote basis does not go on with an
    // empty estimate.
    const auto left = state->quote.minus(state->billed);
    if (!left || *left <= Money())
        return refused(InvoiceTexts::nothingLeft());
    if (basis == InvoiceBasis::Quote) {
        if (!estimateLines(db, jobId, rate, &d.lines, &e))
            return failed(e);
        // The estimate is listed in full and the earlier claims are taken off in one line: 1000.00
        // of lines and an adjustment of -400.00 come to 600.00.
        if (state->billed != Money()) {
            InvoiceLine less;
            less.kind = QStringLiteral("adjustment");
            less.description = QStringLiteral("Less progress claims already invoiced");
            // The minus sign goes on the price and the quantity stays 1, because issuing refuses a
            // quantity below zero.
            less.quantity = 1;
            less.unitPrice = Money::fromUnits(-state->billed.units());
            less.amount = less.unitPrice;
            less.taxRate = rate;
            d.lines.append(less);
        }
        return Outcome{d, QString(), DbError()};
    }
    // The percentage is held in steps of 1/RateScale of a percent, so 100 * RateScale is the whole
    // quote.
    if (options.percent <= 0 || options.percent > 100 * InvoiceMath::RateScale)
        return refused(InvoiceTexts::badPercent());
    const auto claim = InvoiceMath::percentOfAmount(state->quote, options.percent);
    if (!claim)
        return refused(InvoiceTexts::badPercent());
    // The percentage is of the whole quote, not of what is left. With 1000.00 quoted and 400.00
    // billed, 60 % claims 600.00 and passes, as an equal amount is allowed; 70 % is refused.
    if (*claim > *left)
        return refused(InvoiceTexts::percentOverLeft(InvoiceMath::percentOf(options.percent), *claim, *left));
    // Set on this basis alone; the other two leave it at 0, which is stored as NULL.
    d.claimPercent = options.percent;
    InvoiceLine l;
    l.kind = QStringLiteral("claim");
    l.description = QStringLiteral("Progress claim: %1 % of the quoted %2")
                        .arg(Formatting::generalNumber(InvoiceMath::percentOf(options.percent)),
                             Formatting::currency(state->quote));
    l.quantity = 1;
    l.unitPrice = *claim;
    l.amount = *claim;
    l.taxRate = rate;
    d.lines.append(l);
    return Outcome{d, QString(), DbError()};
}

} // namespace InvoiceBuilder
