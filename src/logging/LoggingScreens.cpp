/*
 * Puts frmLEntry into the ScreenRegistry with a factory, so FrmLEntry::create() runs when the
 * factory is called and not at registration.
 */
#include "app/ScreenRegistry.h"
#include "logging/FrmLEntry.h"

void registerLoggingScreens()
{
    ScreenRegistry::add(QStringLiteral("frmLEntry"), [] { return FrmLEntry::create(); });
}
