#include "app/ScreenRegistry.h"
#include "logging/FrmJLog.h"

// The completed tasks log opens as a maximised window of its own.
void registerLogScreens()
{
    ScreenRegistry::add(QStringLiteral("frmJLog"), [] { return FrmJLog::create(); });
}
