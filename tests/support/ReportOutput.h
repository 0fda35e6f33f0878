#pragma once

#include "reports/ReportEngine.h"

#include <QString>
#include <QStringList>

struct ReportRequest;

// What a report produced, read back as a test checks it: the text of a PDF
// it wrote, and the texts of a document it laid out.
namespace ReportOutput {

// The PDF's text as pdftotext lays it out (pages end with a form feed);
// empty when the file cannot be read.
QString pdfText(const QString &path);
// The text of each page of the PDF.
QStringList pdfPages(const QString &path);

// The report laid out as the launch sequence lays it out; a failure is
// logged and gives an empty document.
ReportDocument build(const ReportRequest &request);
// The same for a report that takes no choices.
ReportDocument build(const QString &report);

// The texts of one control over the whole report, in printed order.
QStringList column(const ReportDocument &doc, const QString &control);

} // namespace ReportOutput
