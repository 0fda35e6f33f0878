// One project's estimate: the tasks and materials cards and the two site
// worksheets, each with the preparation of its command.
#include "reports/DataSources.h"
#include "reports/LayoutKit.h"
#include "reports/ReportDefinition.h"

using namespace LayoutKit;

namespace {

// All four run their command with the chosen project's key.
bool prepareProject(ReportPreparation &p)
{
    return p.run({ReportDefinitions::projectKey(p.request.projectId)});
}

ReportLayout card(const QString &name, const QString &title, const QString &source)
{
    ReportLayout r;
    r.name = name;
    r.title = title;
    r.dataSource = source;
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Portrait;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

ReportLayout tasksCard()
{
    return card(QStringLiteral("dataRepProTask"), QStringLiteral("Project Card Estimates with Tasks"),
                QStringLiteral("DataEnvironment10"));
}

ReportLayout tasksWorksheet()
{
    return card(QStringLiteral("dataRpProTaskNC"), QStringLiteral("Worksheet for Task Completions"),
                QStringLiteral("DataEnvironment10"));
}

ReportLayout materialsCard()
{
    return card(QStringLiteral("dataRepProMat"), QStringLiteral("Project Card Estimates with Materials"),
                QStringLiteral("DataEnvironment3"));
}

ReportLayout materialsWorksheet()
{
    return card(QStringLiteral("dataRpProMatNC"), QStringLiteral("Worksheet for Material Usage"),
                QStringLiteral("DataEnvironment3"));
}

} // namespace

void registerProjectCardReports()
{
    ReportDefinitions::add({QStringLiteral("dataRepProTask"), tasksCard, prepareProject, {}});
    ReportDefinitions::add({QStringLiteral("dataRepProMat"), materialsCard, prepareProject, {}});
    ReportDefinitions::add({QStringLiteral("dataRpProTaskNC"), tasksWorksheet, prepareProject, {}});
    ReportDefinitions::add({QStringLiteral("dataRpProMatNC"), materialsWorksheet, prepareProject, {}});
}
