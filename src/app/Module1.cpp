#include "app/Module1.h"

#include "app/AutomaticBackup.h"
#include "app/CommandLine.h"
#include "app/FrmAbout.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenRegistry.h"
#include "app/WindowMemory.h"
#include "db/Settings.h"

#include <QApplication>
#include <QIcon>

namespace Module1 {

MdiMain *startUp()
{
    // The splash: the About window, named after the product, upper part only,
    // painted before the main window starts loading.
    auto *splash = new FrmAbout;
    splash->setWindowTitle(FrmAbout::productName());
    splash->showShort();
    splash->repaint();
    QCoreApplication::processEvents();

    auto *main = new MdiMain;
    // Where the user left the main window; maximised the first time.
    if (WindowMemory::restoreMainWindow(main))
        main->show();
    else
        main->showMaximized();
    main->offerFirstRunChoices();

    if (Settings::showTipsAtStartup())
        main->showTipOfTheDay();
    // The daily backup, once the window is up and on a thread of its own.
    AutomaticBackup::scheduleFor(main);

    splash->close();
    return main;
}

int main(int argc, char **argv)
{
    // --version and --help need no display.
    if (const std::optional<int> answered = CommandLine::answerWithoutWindows(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    // The executable's name: the application under which the tips setting is
    // stored.
    QApplication::setApplicationName(QStringLiteral("tallyvane"));
    QApplication::setOrganizationName(QString());
    ProgramFolder::loadResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/tallyvane.png")));
    // The main window's Exit ends the program even when the tip or About
    // window is still open.
    QApplication::setQuitOnLastWindowClosed(false);

    // A master file named on the command line is used for this run only.
    if (const QString file = CommandLine::masterFile(QCoreApplication::arguments()); !file.isEmpty())
        Settings::setSessionLocation(file);

    registerAllScreens();
    MdiMain *mainWindow = startUp();
    const int code = QApplication::exec();
    delete mainWindow;
    return code;
}

} // namespace Module1
