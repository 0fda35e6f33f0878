/*
 * Gives ScreenRegistry a named creator function for each project screen, so the screens themselves
 * are not built at this point.
 */
#include "app/ScreenRegistry.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobList.h"
#include "projects/FrmJobProg.h"

void registerProjectScreens()
{
    ScreenRegistry::add(QStringLiteral("frmJobCard"), [] { return FrmJobCard::create(); });
    ScreenRegistry::add(QStringLiteral("frmJobList"), [] { return FrmJobList::create(); });
    ScreenRegistry::add(QStringLiteral("frmJobProg"), [] { return FrmJobProg::create(); });
}
