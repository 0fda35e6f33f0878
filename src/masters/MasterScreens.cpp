/*
 * Registers four screens by name, each with a function that calls its class's create(), so nothing
 * is built until a screen is asked for.
 */
#include "app/ScreenRegistry.h"
#include "masters/FrmClnt.h"
#include "masters/FrmEmp.h"
#include "masters/FrmMat.h"
#include "masters/FrmSTask.h"

void registerMasterScreens()
{
    ScreenRegistry::add(QStringLiteral("frmClnt"), [] { return FrmClnt::create(); });
    ScreenRegistry::add(QStringLiteral("frmEmp"), [] { return FrmEmp::create(); });
    ScreenRegistry::add(QStringLiteral("frmMat"), [] { return FrmMat::create(); });
    ScreenRegistry::add(QStringLiteral("frmSTask"), [] { return FrmSTask::create(); });
}
