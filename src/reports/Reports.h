#pragma once

// The report launcher: one entry for every report, used alike by the
// screens' print buttons, the reporting module, the admin tool's report
// command, the tests and the benchmarks.
//
//     ReportRequest request;
//     request.report = QStringLiteral("dataRepProTask");
//     request.projectId = jobId;
//     Reports::show(parent, request);                  // preview window
//     Reports::printToPdf(request, "card.pdf", &error); // no window
//
// Each report's layout and the preparation of its command live with its
// definition (ReportDefinition.h; the layout files register them); the
// launcher runs the shared launch sequence around them.

#include "db/DbError.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportEngine.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
class ReportPreview;

namespace Reports {

// Every report the launcher knows, in a stable order.
QStringList names();

// The launch sequence (see ReportDefinition.h): load the report's data
// source, close its record set if open, prepare and run the command, then
// give back the layout (captions and orientation set) and the rows.
struct Prepared {
    ReportLayout layout;
    std::shared_ptr<const RowSet> rows;
};
bool prepare(const ReportRequest &request, Prepared *prepared, DbError *error);

// Prepares and lays the report out, without a window.
bool build(const ReportRequest &request, ReportDocument *document, QString *error,
           const ReportEngine::Progress &progress = {});
// Prepares, lays out and writes the report as a PDF file; progress is told
// of the rows laid out, then of the pages written, and may cancel either
// (no file is then written, and error is left empty).
bool printToPdf(const ReportRequest &request, const QString &pdfPath, QString *error,
                const ReportEngine::Progress &progress = {});
inline bool exportPdf(const ReportRequest &request, const QString &pdfPath, QString *error)
{
    return printToPdf(request, pdfPath, error);
}

// Runs the launch sequence and shows the report in a new preview window (not
// modal; several may be open) - or, for the out-of-office log sheet, sends
// it straight to the printer dialog and returns null.  A failure shows a
// message and returns null; the application carries on.
ReportPreview *show(QWidget *parent, const ReportRequest &request);

// Tests follow what the screens ask for: the observer is called with every
// request show() is given, before it is prepared.  Returns the one it replaces.
using RequestObserver = std::function<void(const ReportRequest &)>;
RequestObserver setRequestObserver(RequestObserver observer);

// The message for a failure of a report's command.
QString failureText(const DbError &error);
QString failureTitle(const DbError &error);

// The query of incomplete tasks for the filters of a request: the estimated
// tasks not completed whose employee, client and project equal the texts
// given, due within the dates when both are given, by due date.  The values
// come back as the parameters to bind; the text is built of fixed pieces.
QString incompleteTasksQuery(const ReportRequest &request, QVariantList *parameters);

// ---- shorthands for the screens ----------------------------------------------
// "Print Listing" of Labour (dataRepEmp), Clients (dataRepClients) and
// Materials (dataRepMat), and the Project List's "&Print List"
// (DataRepProList, all projects).
ReportPreview *printListing(QWidget *parent, const QString &reportName);
inline ReportPreview *showReport(QWidget *parent, const ReportRequest &request) { return show(parent, request); }
// The blank out-of-office log sheet: landscape, straight to the printer
// dialog, no preview.  True when it was printed.
bool printOutOfOfficeLogSheet(QWidget *parent);

} // namespace Reports
