/*
 * Brings up the whole main window over a test master project and opens screens through its menu
 * actions. The constructor sets the location first, then registers the screens and shows the
 * window. openFromMenu() triggers an action found by objectName and asks the window's screen
 * manager for the result.
 */
#include "ShellFixture.h"

#include "ScreenDriver.h"

#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"

#include <QAction>

ShellFixture::ShellFixture(QSize windowSize, const MasterMaker &makeMaster)
{
    // An empty MasterMaker tests false, which selects the demo file.
    if (makeMaster)
        makeMaster(env);
    else
        env.useMasterFile(QStringLiteral("demo.mdb"), true);
    registerAllScreens();
    main = new MdiMain;
    main->resize(windowSize);
    main->show();
}

ShellFixture::~ShellFixture()
{
    // Previews go while their main window still exists. The window is deleted here in the body, so
    // the scripted user and the environment, being members, outlive it.
    ScreenDriver::closeReportPreviews();
    delete main;
}

const QList<ShellFixture::ScreenMenuItem> &ShellFixture::screenMenuItems()
{
    static const QList<ScreenMenuItem> items = {
        {"New Project Master File", "mnuFileNew", "frmNewMast"},
        {"Overview", "mnuFileOv", "frmOview"},
        {"New Project", "mnuFileNewPro", "frmJobCard"},
        {"Entry", "mnuLogEnt", "frmLEntry"},
        {"Completed Tasks Log", "mnuLogVw", "frmJLog"},
        {"Tasks Not Completed", "mnuLogUT", "frmUTasks"},
        {"Clients", "mnuMaintClnt", "frmClnt"},
        {"Labour", "mnuMaintEmp", "frmEmp"},
        {"Materials", "mnuMainMat", "frmMat"},
        {"Projects", "mnuMaintPro", "frmJobList"},
        {"Standard Tasks", "mnuMaintST", "frmSTask"},
        {"Report Module", "mnuRepMod", "frmReport"},
        {"Portfolio Chart", "mnuRepPortfolio", "frmPortfolio"},
    };
    return items;
}

QAction *ShellFixture::menuItem(MdiMain &window, const QString &name)
{
    return window.findChild<QAction *>(name);
}

QWidget *ShellFixture::openFromMenu(MdiMain &window, const QString &item, const QString &screen)
{
    QAction *action = menuItem(window, item);
    if (!action)
        return nullptr;
    action->trigger();
    // The lookup follows the trigger at once, so a screen that opens later is not found, while one
    // that was already open is.
    return window.screens()->find(screen);
}
