#include "reports/Reports.h"

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "db/Availability.h"
#include "reports/DataSources.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <QWidget>

namespace Reports {

namespace {

// Reports that run their command as they are shown (the launcher only closes
// the record set, or sets the text, beforehand).
bool runsWhenShown(const QString &report)
{
    return report == QLatin1String("dataRepEmp") || report == QLatin1String("dtaRepUTasks")
        || report == QLatin1String("dataRepOOLog");
}

QString projectText(ReportRequest::ProjectStatus status)
{
    switch (status) {
    case ReportRequest::ProjectStatus::Completed: return QStringLiteral("Job WHERE Job_Complete = True");
    case ReportRequest::ProjectStatus::Incomplete: return QStringLiteral("Job WHERE Job_Complete = False");
    case ReportRequest::ProjectStatus::All: break;
    }
    return QStringLiteral("Job");
}

QString invoiceText(ReportRequest::InvoiceStatus status)
{
    return status == ReportRequest::InvoiceStatus::SentNotPaid
        ? QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null) AND ((Job.Invoice_Paid) Is Null))")
        : QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null))");
}

// Project keys are compared as numbers whatever form the launcher passes.
QVariant projectKey(const QVariant &id)
{
    bool ok = false;
    const qlonglong n = id.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

bool failWith(DbError *error, DbError::Kind kind, const QString &detail)
{
    if (error)
        *error = DbError(kind, detail);
    return false;
}

} // namespace

QString incompleteTasksQuery(const ReportRequest &request, QVariantList *parameters)
{
    // Tasks of saved projects only: a project card that never saved leaves
    // estimate rows under a provisional (negative) key.
    QString sql = QStringLiteral("SELECT * FROM Job_Task WHERE Task_Completed = 0 AND Job_ID > 0");
    parameters->clear();
    if (!request.employee.isEmpty()) {
        sql += QStringLiteral(" AND Employee = ?");
        *parameters << request.employee;
    }
    if (!request.client.isEmpty()) {
        sql += QStringLiteral(" AND Client = ?");
        *parameters << request.client;
    }
    if (!request.project.isEmpty()) {
        sql += QStringLiteral(" AND Project = ?");
        *parameters << request.project;
    }
    if (request.from.isValid() && request.to.isValid()) {
        sql += QStringLiteral(" AND Task_Date BETWEEN ? AND ?");
        *parameters << request.from << request.to;
    }
    sql += QStringLiteral(" ORDER BY Task_Date ASC");
    return sql;
}

bool prepare(const ReportRequest &request, Prepared *prepared, DbError *error)
{
    if (!ReportLayouts::exists(request.report))
        return failWith(error, DbError::Failed, QStringLiteral("There is no report named %1.").arg(request.report));
    ReportLayout layout = ReportLayouts::make(request.report);

    // 1. Load the data source.
    ReportDataSource *source = ReportData::load(layout.dataSource);
    if (!source || !source->hasCommand(layout.command))
        return failWith(error, DbError::Failed, QStringLiteral("The report %1 has no data source.").arg(request.report));
    // 2. Never show rows of an earlier run.
    source->close(layout.command);

    // 3. Prepare the command.
    const QString &name = request.report;
    bool ok = true;
    if (name == QLatin1String("dataRepClients")) {
        source->setCommandText(layout.command, QStringLiteral("Client"));
        ok = source->run(layout.command, {}, error);
        if (ok)
            source->sortBy(layout.command, QStringLiteral("Code"));
    } else if (name == QLatin1String("dataRepMat")) {
        source->setCommandText(layout.command, QStringLiteral("Materials"));
        ok = source->run(layout.command, {}, error);
    } else if (name == QLatin1String("DataRepProList")) {
        source->setCommandText(layout.command, projectText(request.projectStatus));
        ok = source->run(layout.command, {}, error);
    } else if (name == QLatin1String("dataRepInv")) {
        source->setCommandText(layout.command, invoiceText(request.invoiceStatus));
        ok = source->run(layout.command, {}, error);
    } else if (name == QLatin1String("dtaRepUTasks")) {
        QVariantList params;
        const QString sql = incompleteTasksQuery(request, &params);
        source->setCommandText(layout.command, sql, params);
    } else if (!runsWhenShown(name)) {
        // The project reports: run with the project's key.
        ok = source->run(layout.command, {projectKey(request.projectId)}, error);
    }
    if (ok && runsWhenShown(name))
        ok = source->ensureOpen(layout.command, error);
    if (!ok)
        return false;

    // 4. Orientation and captions set by the launcher.
    if (request.orientation)
        layout.orientation = *request.orientation;
    for (const ReportRequest::Caption &c : request.captions)
        layout.setLabelCaption(c.section, c.label, c.text);
    prepared->layout = layout;
    prepared->rows = source->recordSet(layout.command);
    return true;
}

bool build(const ReportRequest &request, ReportDocument *document, QString *error,
           const ReportEngine::Progress &progress)
{
    Prepared prepared;
    DbError dbError;
    if (!prepare(request, &prepared, &dbError)) {
        if (error)
            *error = failureText(dbError);
        return false;
    }
    *document = ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize(), progress);
    return true;
}

bool exportPdf(const ReportRequest &request, const QString &pdfPath, QString *error)
{
    ReportDocument document;
    if (!build(request, &document, error))
        return false;
    return ReportEngine::writePdf(document, pdfPath, error);
}

QString failureText(const DbError &error)
{
    if (error.kind == DbError::Failed && !error.detail.isEmpty())
        return QStringLiteral("The report could not be prepared: %1").arg(error.detail);
    return Availability::messageFor(error).text;
}

QString failureTitle(const DbError &error)
{
    if (error.kind == DbError::Failed)
        return QStringLiteral(" Report");
    return Availability::messageFor(error).title;
}

namespace {

// Lays a report out in the user-interface thread, keeping the application
// responsive and showing progress when the report is long.
bool layOutWithProgress(QWidget *parent, const Prepared &prepared, ReportDocument *document)
{
    std::unique_ptr<QProgressDialog> dialog;
    auto progress = [&](int done, int total) {
        if (!dialog && total >= 2000) {
            dialog = std::make_unique<QProgressDialog>(QObject::tr("Preparing %1...").arg(prepared.layout.title),
                                                       QObject::tr("Cancel"), 0, total, parent);
            dialog->setWindowTitle(prepared.layout.title);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
        }
        if (dialog) {
            dialog->setValue(std::min(done, total));
            QCoreApplication::processEvents();
            return !dialog->wasCanceled();
        }
        return true;
    };
    *document = ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize(), progress);
    return !document->cancelled;
}

bool prepareOrTell(QWidget *parent, const ReportRequest &request, Prepared *prepared)
{
    DbError error;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool ok = prepare(request, prepared, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Messages::inform(parent, failureText(error), failureTitle(error));
    return ok;
}

} // namespace

ReportPreview *showReport(QWidget *parent, const ReportRequest &request)
{
    Prepared prepared;
    if (!prepareOrTell(parent, request, &prepared))
        return nullptr;
    ReportDocument document;
    if (!layOutWithProgress(parent, prepared, &document))
        return nullptr;
    auto *preview = new ReportPreview(std::move(document), parent);
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

ReportPreview *printListing(QWidget *parent, const QString &reportName)
{
    ReportRequest request;
    request.report = reportName;
    return showReport(parent, request);
}

ReportPreview *printProjectList(QWidget *parent, ReportRequest::ProjectStatus status)
{
    ReportRequest request;
    request.report = QStringLiteral("DataRepProList");
    request.projectStatus = status;
    return showReport(parent, request);
}

ReportPreview *printInvoiceStatus(QWidget *parent, ReportRequest::InvoiceStatus status)
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepInv");
    request.invoiceStatus = status;
    return showReport(parent, request);
}

ReportPreview *printIncompleteTasks(QWidget *parent, const ReportRequest &filters)
{
    ReportRequest request = filters;
    request.report = QStringLiteral("dtaRepUTasks");
    return showReport(parent, request);
}

bool printOutOfOfficeLogSheet(QWidget *parent)
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepOOLog");
    request.orientation = QPageLayout::Landscape;
    Prepared prepared;
    if (!prepareOrTell(parent, request, &prepared))
        return false;
    const ReportDocument document =
        ReportEngine::layOut(prepared.layout, prepared.rows.get(), ReportEngine::defaultPageSize());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setDocName(document.title);
    if (!Dialogs::choosePrinter(parent, &printer))
        return false;
    if (!ReportEngine::print(document, &printer)) {
        Messages::inform(parent, QObject::tr("The log sheet could not be sent to the printer."), QStringLiteral(" Print"));
        return false;
    }
    return true;
}

} // namespace Reports
