/*
 * Hands the screen registry three names, each with a lambda that calls its class's create()
 * whenever the registry invokes it.
 */
#include "app/ScreenRegistry.h"
#include "reports/FrmPortfolio.h"
#include "reports/FrmReport.h"
#include "reports/FrmUTasks.h"

void registerReportScreens()
{
    ScreenRegistry::add(QStringLiteral("frmUTasks"), [] { return FrmUTasks::create(); });
    ScreenRegistry::add(QStringLiteral("frmReport"), [] { return FrmReport::create(); });
    ScreenRegistry::add(QStringLiteral("frmPortfolio"), [] { return FrmPortfolio::create(); });
}
