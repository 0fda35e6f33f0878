/*
 * Finds which invoice billed a log entry and builds the wording shown before that entry is edited
 * or deleted. The lookup reads the database; the text builders take the number it returns.
 */
#include "invoices/InvoiceMarks.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "invoices/InvoiceSchema.h"

namespace InvoiceMarks {

QString invoiceOfLogEntry(Database &db, qint64 taskId)
{
    DbError error;
    // The query below would fail on a master without this table, so its absence is answered first,
    // as not invoiced.
    if (!ExtraTables::present(db, QStringLiteral("Invoice_Billed"), &error))
        return QString();
    // taskId is bound twice: once for the entry's own mark, once to reach marks on its materials
    // through Job_Log_Mat.
    return db
        .scalar(QStringLiteral("SELECT i.Invoice_No FROM Invoice_Billed b JOIN Invoice i ON i.Invoice_ID = b.Invoice_ID "
                               "WHERE (b.Source_Kind = 'Log' AND b.Source_ID = ?) OR (b.Source_Kind = 'Mat' AND "
                               "b.Source_ID IN (SELECT ID FROM Job_Log_Mat WHERE Task_ID = ?)) ORDER BY i.Invoice_ID"),
                {taskId, taskId}, &error)
        .toString();
}

QString editQuestion(const QString &invoiceNumber)
{
    return QStringLiteral("This entry was invoiced on invoice %1. Changing it does not change the invoice: to correct "
                          "what was billed, issue a credit note. Edit it anyway?")
        .arg(invoiceNumber);
}

QString deleteQuestion(const QString &invoiceNumber, const QString &question)
{
    // arg() fills the first sentence before question is appended, so a "%1" inside question stays
    // as it is.
    return QStringLiteral("This entry was invoiced on invoice %1; deleting it does not change the invoice. ")
               .arg(invoiceNumber)
        + question;
}

QString title()
{
    return QStringLiteral(" Invoiced Entry");
}

} // namespace InvoiceMarks
