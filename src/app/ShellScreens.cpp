#include "app/FrmNewMast.h"
#include "app/ScreenRegistry.h"

void registerShellScreens()
{
    ScreenRegistry::add(QStringLiteral("frmNewMast"), [] { return FrmNewMast::create(); });
}
