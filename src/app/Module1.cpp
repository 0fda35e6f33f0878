#include "app/Module1.h"

#include "app/AutomaticBackup.h"
#include "app/CommandLine.h"
#include "app/FrmAbout.h"
#include "app/LockWaitCursor.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenRegistry.h"
#include "app/WindowMemory.h"
#include "db/Settings.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>

namespace {

// Lets the event loop run until a window has been painted for the first
// time, for at most a bounded time (a window that is never shown, or a
// display that never exposes it, does not hold start-up up).
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    void wait(int mostMs)
    {
        if (m_painted)
            return;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(mostMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_painted = true;
            // The paint finishes before the loop looks at its next event.
            if (m_loop)
                QTimer::singleShot(0, m_loop, &QEventLoop::quit);
        }
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop = nullptr;
    bool m_painted = false;
};

} // namespace

namespace Module1 {

MdiMain *startUp()
{
    // The splash: the About window, named after the product, upper part only,
    // up while the main window loads (a message the load shows comes up over
    // it).  It paints with the first turn of the event loop.
    auto *splash = new FrmAbout;
    splash->setWindowTitle(FrmAbout::productName());
    splash->showShort();

    auto *main = new MdiMain;
    {
        // The main window paints first (where the user left it, maximised
        // the first time); the tip and first-run choices open over it after.
        FirstPaint painted(main);
        if (WindowMemory::restoreMainWindow(main))
            main->show();
        else
            main->showMaximized();
        painted.wait(500);
    }
    main->offerFirstRunChoices();

    if (Settings::showTipsAtStartup())
        main->showTipOfTheDay();
    // The daily backup, once the window is up and on a thread of its own.
    AutomaticBackup::scheduleFor(main);

    splash->close();
    return main;
}

void prepareApplication()
{
    // The executable's name: the application under which the tips setting is
    // stored.
    QApplication::setApplicationName(QStringLiteral("tallyvane"));
    QApplication::setOrganizationName(QString());
    ProgramFolder::loadResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/tallyvane.png")));
    // The main window's Exit ends the program even when the tip or About
    // window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
}

int main(int argc, char **argv)
{
    // --version and --help need no display.
    if (const std::optional<int> answered = CommandLine::answerWithoutWindows(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    prepareApplication();
    LockWaitCursor::install();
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
