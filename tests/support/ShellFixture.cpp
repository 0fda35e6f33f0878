#include "ShellFixture.h"

#include "ScreenDriver.h"

#include "app/MdiMain.h"
#include "app/ScreenRegistry.h"

ShellFixture::ShellFixture(QSize windowSize, const MasterMaker &makeMaster)
{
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
    ScreenDriver::closeReportPreviews();
    delete main;
}
