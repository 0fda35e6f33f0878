/*
 * Adds invoice sums to a report's rows and writes their totals into the footer. It opens the
 * report's own source database, reads the sums of all projects at once, then matches them to rows
 * by Job_ID. A null result means the database could not be opened or read.
 */
#include "invoices/InvoiceStatusAmounts.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Settings.h"
#include "invoices/InvoiceRecords.h"
#include "reports/DataSources.h"

namespace InvoiceStatusAmounts {

std::shared_ptr<const RowSet> amend(ReportPreparation &p, const std::shared_ptr<const RowSet> &rows)
{
    const QString location = p.source.location();
    auto db = Database::open(location, Settings::passwordFor(location), p.error);
    if (!db)
        return nullptr;
    const auto amounts = InvoiceRecords::allProjectAmounts(*db, p.error);
    if (!amounts)
        return nullptr;
    // The incoming rows are shared and const, so the columns go on a copy.
    auto out = std::make_shared<RowSet>(*rows);
    const int key = out->columnIndex(QStringLiteral("Job_ID"));
    out->columns << QStringLiteral("Invoiced") << QStringLiteral("Amount_Paid") << QStringLiteral("Outstanding");
    out->types << LogicalType::Money << LogicalType::Money << LogicalType::Money;
    InvoiceRecords::Amounts total;
    for (Row &r : out->rows) {
        // A project without invoices is missing from the hash and gets default amounts.
        const InvoiceRecords::Amounts a = amounts->value(key >= 0 ? r.values.value(key).toLongLong() : 0);
        // Values are appended in the order of the three columns added above. Totals add up the
        // report's rows, not the hash, so projects left out of the report do not count.
        r.values << QVariant::fromValue(a.invoiced) << QVariant::fromValue(a.paid) << QVariant::fromValue(a.outstanding);
        total.invoiced = total.invoiced.plus(a.invoiced).value_or(Money::max());
        total.paid = total.paid.plus(a.paid).value_or(Money::max());
        total.outstanding = total.outstanding.plus(a.outstanding).value_or(Money::max());
    }
    const QString money = QStringLiteral("$#,##0.00");
    auto caption = [&](const QString &label, Money m) {
        p.layout.setLabelCaption(QStringLiteral("ReportFooter"), label, Formatting::format(QVariant::fromValue(m), money));
    };
    caption(QStringLiteral("lblTotInvoiced"), total.invoiced);
    caption(QStringLiteral("lblTotPaid"), total.paid);
    caption(QStringLiteral("lblTotOutstanding"), total.outstanding);
    // Grand totals of no projects are not printed.
    if (ReportSection *footer = p.layout.section(QStringLiteral("ReportFooter")))
        footer->visible = !out->rows.isEmpty();
    return out;
}

} // namespace InvoiceStatusAmounts
