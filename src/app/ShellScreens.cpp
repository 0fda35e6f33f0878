/*
 * Registers two screens by name, each with a function that creates it when called.
 */
#include "app/FrmNewMast.h"
#include "app/FrmOview.h"
#include "app/ScreenRegistry.h"

void registerShellScreens()
{
    ScreenRegistry::add(QStringLiteral("frmNewMast"), [] { return FrmNewMast::create(); });
    ScreenRegistry::add(QStringLiteral("frmOview"), [] { return FrmOview::create(); });
}
