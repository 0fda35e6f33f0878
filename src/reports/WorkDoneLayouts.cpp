// The reports of work done: completed tasks by labour and by client over a
// date range, and one project's summary and billing report, each with the
// preparation of its command.
#include "reports/DataSources.h"
#include "reports/LayoutKit.h"
#include "reports/ReportDefinition.h"
#include "reports/RowSet.h"

using namespace LayoutKit;

namespace {

// ---- preparations ----------------------------------------------------------

// The employee or client chosen (empty: all) and the date range (ticked when
// both dates are given), as the grouped log commands take them: a LIKE
// pattern, the first and the last date worked.  A range starts the day before
// its From date; without a range the dates span every entry, up to 2070 for
// one employee and 2060 otherwise.
QVariantList logRangeParameters(const QString &name, const QDate &from, const QDate &to, bool employee)
{
    const QString pattern = name.isEmpty() ? QStringLiteral("%") : name;
    if (from.isValid() && to.isValid())
        return {pattern, from.addDays(-1), to};
    const int lastYear = employee && !name.isEmpty() ? 2070 : 2060;
    return {pattern, QDate(1970, 1, 1), QDate(lastYear, 1, 1)};
}

bool prepareByLabour(ReportPreparation &p)
{
    return p.run(logRangeParameters(p.request.employee, p.request.from, p.request.to, true));
}

bool prepareByClient(ReportPreparation &p)
{
    return p.run(logRangeParameters(p.request.client, p.request.from, p.request.to, false));
}

bool prepareProject(ReportPreparation &p)
{
    return p.run({ReportDefinitions::projectKey(p.request.projectId)});
}

// The statistics texts: as the progress screen showed them, or computed by
// the same rule from the project's quoted figures and logged sums.
ProgressTexts progressTexts(const ReportPreparation &p, const RowSet &rows)
{
    if (p.request.progress)
        return *p.request.progress;
    ProgressFigures figures;
    if (!rows.rows.isEmpty()) {
        figures = ProgressFigures::fromValues(
            rows.value(0, QStringLiteral("Quoted_Hours")), rows.value(0, QStringLiteral("Hours_Cost")),
            rows.value(0, QStringLiteral("Materials_Total")), rows.value(0, QStringLiteral("Quoted_Amount")),
            rows.value(0, QStringLiteral("TotHrs")), rows.value(0, QStringLiteral("TotLab")),
            rows.value(0, QStringLiteral("TotMat")));
    } else {
        figures = ProgressFigures::fromValues({}, {}, {}, {}, {}, {}, {});
    }
    return ProgressStatistics::compute(figures);
}

const QString kSection5 = QStringLiteral("Section5");

void progressCaptions(ReportPreparation &p, const RowSet &rows)
{
    const ProgressTexts t = progressTexts(p, rows);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label28"), t.hoursDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label31"), t.labourDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label35"), t.materialsDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label36"), t.totalDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label34"), t.completedTotal);
}

void billingCaptions(ReportPreparation &p, const RowSet &rows)
{
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label34"), progressTexts(p, rows).completedTotal);
}

// ---- layouts ---------------------------------------------------------------

ReportLayout byLabour()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepEmpProj");
    r.title = QStringLiteral("Completed Tasks by Employee");
    r.dataSource = QStringLiteral("DataEnvironment6");
    r.command = QStringLiteral("Job_Log_Grouping");
    r.orientation = QPageLayout::Landscape;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

ReportLayout byClient()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepClntProj");
    r.title = QStringLiteral("Completed Tasks by Client");
    r.dataSource = QStringLiteral("DataEnvironment7");
    r.command = QStringLiteral("Job_Log_Grouping");
    r.orientation = QPageLayout::Landscape;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

ReportLayout projectSummary()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepProgress");
    r.title = QStringLiteral("Project Summary Report");
    r.dataSource = QStringLiteral("DataEnvironment5");
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Landscape;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

ReportLayout projectBilling()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepProInv");
    r.title = QStringLiteral("Project Billing Report");
    r.dataSource = QStringLiteral("DataEnvironment5");
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Landscape;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

} // namespace

void registerWorkDoneReports()
{
    ReportDefinitions::add({QStringLiteral("dataRepEmpProj"), byLabour, prepareByLabour, {}});
    ReportDefinitions::add({QStringLiteral("dataRepClntProj"), byClient, prepareByClient, {}});
    ReportDefinitions::add({QStringLiteral("dataRepProgress"), projectSummary, prepareProject, progressCaptions});
    // The billing report's launcher unloads the summary data source afterwards.
    ReportDefinitions::add({QStringLiteral("dataRepProInv"), projectBilling, prepareProject, billingCaptions, false, true});
}
