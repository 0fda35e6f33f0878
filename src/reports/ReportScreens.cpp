#include "app/ScreenRegistry.h"
#include "reports/FrmReport.h"
#include "reports/FrmUTasks.h"

void registerReportScreens()
{
    ScreenRegistry::add(QStringLiteral("frmUTasks"), [] { return FrmUTasks::create(); });
    ScreenRegistry::add(QStringLiteral("frmReport"), [] { return FrmReport::create(); });
}
