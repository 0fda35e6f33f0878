/*
 * Registers the frmField screen with a lambda that calls FrmField::create().
 */
#include "app/ScreenRegistry.h"
#include "field/FrmField.h"

void registerFieldScreens()
{
    ScreenRegistry::add(QStringLiteral("frmField"), [] { return FrmField::create(); });
}
