/*
 * Writes the list of issued invoices and credit notes to a device as CSV, headings first and then
 * one record for each, and reports database and file failures through the same error.
 */
#include "invoices/InvoiceExport.h"

#include "invoices/InvoiceRecords.h"
#include "invoices/InvoiceSchema.h"

namespace InvoiceExport {

QStringList headings()
{
    return {QStringLiteral("Number"), QStringLiteral("Date"),  QStringLiteral("Client"),
            QStringLiteral("Project"), QStringLiteral("Net"), QStringLiteral("Tax"),
            QStringLiteral("Total"),  QStringLiteral("Paid"), QStringLiteral("Outstanding")};
}

bool write(Database &db, QIODevice *device, const CsvOptions &options, DbError *error)
{
    if (!InvoiceSchema::ensure(db, error))
        return false;
    const auto invoices = InvoiceRecords::list(db, 0, error);
    if (!invoices)
        return false;
    CsvWriter writer(device, options);
    writer.writeHeadings(headings());
    for (const IssuedInvoice &i : *invoices) {
        // The cells must stay in the order of headings(), since nothing else ties a value to its
        // column.
        writer.writeRecord({CsvCell{i.number}, Csv::rawCell(i.issueDate), CsvCell{i.client}, CsvCell{i.jobDesc},
                            Csv::rawCell(QVariant::fromValue(i.net)), Csv::rawCell(QVariant::fromValue(i.tax)),
                            Csv::rawCell(QVariant::fromValue(i.total)), Csv::rawCell(QVariant::fromValue(i.paid)),
                            Csv::rawCell(QVariant::fromValue(i.outstanding()))});
    }
    // Write failures are looked for once, here at the end, so a false result can leave part of the
    // file on the device.
    if (!writer.flush()) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("the file could not be written"));
        return false;
    }
    return true;
}

} // namespace InvoiceExport
