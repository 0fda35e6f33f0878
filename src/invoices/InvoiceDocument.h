#pragma once

#include "invoices/BusinessDetails.h"
#include "invoices/InvoiceRecords.h"
#include "reports/ReportEngine.h"

#include <QString>

class QWidget;
class ReportPreview;

// The invoice a client is sent: a report layout laid out by the report
// engine, so it previews, prints and writes PDF files as every report does.
//
// Top: the logo and the business's details at the left; "INVOICE" (or
// "CREDIT NOTE") with its number, issue date and due date at the right; the
// client's name and address, and the project.  Then the lines (date,
// description, labourer, quantity, unit price, tax rate, amount), repeated
// column headings on later pages; at the end the subtotal, the tax of each
// rate, the total, the amount paid and the amount due, and the payment
// instructions.  A draft is marked "DRAFT" and has no number.
namespace InvoiceDocument {

struct Content {
    BusinessDetails business;
    IssuedInvoice invoice;
    bool draft = false;
};

// A draft made into what the document prints (no number, nothing paid).
Content forDraft(const BusinessDetails &business, const InvoiceDraft &draft, const QDate &issueDate);

ReportLayout layout(const Content &content);
std::shared_ptr<RowSet> rows(const Content &content);
ReportDocument build(const Content &content);
// The file name a PDF of it is offered under ("INV-12.pdf", "Draft invoice.pdf").
QString fileName(const Content &content);

bool writePdf(const Content &content, const QString &path, QString *error);
// A preview window (not modal), from which the user prints or saves a PDF.
ReportPreview *show(QWidget *parent, const Content &content);

} // namespace InvoiceDocument
