#include "app/ScreenRegistry.h"
#include "projects/FrmJobCard.h"

void registerProjectScreens()
{
    ScreenRegistry::add(QStringLiteral("frmJobCard"), [] { return FrmJobCard::create(); });
}
