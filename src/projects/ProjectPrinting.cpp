/*
 * Builds a ReportRequest for each project report and hands it to Reports::show. The four
 * single-project functions share one helper and differ in report name and in whether they pass
 * statistics texts; the list report sets only its name.
 */
#include "projects/ProjectPrinting.h"

#include "reports/Reports.h"

namespace ProjectPrinting {

namespace {

// Without texts, progress stays empty in the request; the progress and billing reports pass the
// caller's texts on unchanged.
void printProjectReport(QWidget *parent, const QString &report, qint64 jobId,
                        const std::optional<ProgressTexts> &texts = std::nullopt)
{
    ReportRequest request;
    request.report = report;
    request.projectId = jobId;
    request.progress = texts;
    Reports::show(parent, request);
}

} // namespace

void printProjectList(QWidget *parent)
{
    ReportRequest request;
    request.report = QStringLiteral("DataRepProList");
    Reports::show(parent, request);
}

void printProjectWithTasks(QWidget *parent, qint64 jobId)
{
    printProjectReport(parent, QStringLiteral("dataRepProTask"), jobId);
}

void printProjectWithMaterials(QWidget *parent, qint64 jobId)
{
    printProjectReport(parent, QStringLiteral("dataRepProMat"), jobId);
}

void printProgressReport(QWidget *parent, qint64 jobId, const ProgressTexts &texts)
{
    printProjectReport(parent, QStringLiteral("dataRepProgress"), jobId, texts);
}

void printBillingReport(QWidget *parent, qint64 jobId, const ProgressTexts &texts)
{
    printProjectReport(parent, QStringLiteral("dataRepProInv"), jobId, texts);
}

} // namespace ProjectPrinting
