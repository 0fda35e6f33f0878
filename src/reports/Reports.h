#pragma once

#include "db/DbError.h"
#include "reports/ReportEngine.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QWidget;
class ReportPreview;

// What a launcher asks for: the report and the values chosen on its screen.
// Only the values a report uses are read.
struct ReportRequest
{
    enum class ProjectStatus { All, Completed, Incomplete };
    enum class InvoiceStatus { Sent, SentNotPaid };
    struct Caption {
        QString section;
        QString label;
        QString text;
    };

    QString report;                                // dataRepEmp, dataRepClients, ...
    ProjectStatus projectStatus = ProjectStatus::All;   // DataRepProList
    InvoiceStatus invoiceStatus = InvoiceStatus::Sent;  // dataRepInv
    QVariant projectId;                            // the project reports
    // Incomplete tasks: the filters in force (empty text: no filter) and the
    // optional range of due dates (both or neither).
    QString employee;
    QString client;
    QString project;
    QDate from;
    QDate to;
    QList<Caption> captions;                       // labels whose captions are set at run time
    std::optional<QPageLayout::Orientation> orientation;  // otherwise the report's own
};

namespace Reports {

// The launch sequence shared by every screen and the admin tool: load the
// report's data source, close its record set if open, prepare the command
// (set one of its fixed texts and run it, or run it with the request's values
// as parameters, or leave it for the report to run), then lay the report out.
struct Prepared {
    ReportLayout layout;
    std::shared_ptr<const RowSet> rows;
};
bool prepare(const ReportRequest &request, Prepared *prepared, DbError *error);

// The query of incomplete tasks for the filters of a request: the estimated
// tasks not completed whose employee, client and project equal the texts
// given, due within the dates when both are given, by due date.  The values
// come back as the parameters to bind; the text is built of fixed pieces.
QString incompleteTasksQuery(const ReportRequest &request, QVariantList *parameters);

// Prepares and lays the report out, without a window: for the admin tool,
// the tests and the benchmarks.
bool build(const ReportRequest &request, ReportDocument *document, QString *error,
           const ReportEngine::Progress &progress = {});
bool exportPdf(const ReportRequest &request, const QString &pdfPath, QString *error);

// The message for a failure of a report's command.
QString failureText(const DbError &error);
QString failureTitle(const DbError &error);

// ---- for the screens ---------------------------------------------------------
// Each runs the launch sequence and shows the report in a new preview window
// (not modal; several may be open).  A failure shows a message and returns
// null; the application carries on.
ReportPreview *showReport(QWidget *parent, const ReportRequest &request);

// "Print Listing" of Labour (dataRepEmp), Clients (dataRepClients) and
// Materials (dataRepMat), and the Project List's "&Print List"
// (DataRepProList, all projects).
ReportPreview *printListing(QWidget *parent, const QString &reportName);
// The reporting module's list of projects and invoice status reports.
ReportPreview *printProjectList(QWidget *parent, ReportRequest::ProjectStatus status);
ReportPreview *printInvoiceStatus(QWidget *parent, ReportRequest::InvoiceStatus status);
// The incomplete tasks of the request's filters.
ReportPreview *printIncompleteTasks(QWidget *parent, const ReportRequest &filters);

// The blank out-of-office log sheet: landscape, straight to the printer
// dialog, no preview.  True when it was printed.
bool printOutOfOfficeLogSheet(QWidget *parent);

} // namespace Reports
