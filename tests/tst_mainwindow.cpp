#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/HelpWindow.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "reports/ReportPreview.h"
#include "db/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

namespace {

// The message check uses this as an exact prefix, so the wording, the punctuation and the space
// joining the two literals all have to match what the main window shows.
const QString kMissingText = QStringLiteral(
    "The Database file is not available or your network connection may be broken! "
    "Use the File Open tool to locate the Database and connect.");

// A stand-in screen that would ask before closing, to show that ending the
// program does not ask it.
class AskingScreen : public QWidget
{
public:
    // The title is also the registered name, which is why the Window menu test can expect an entry
    // such as "&1 frmEmp".
    explicit AskingScreen(const QString &title) { setWindowTitle(title); }

protected:
    // Each close attempt puts one question to the scripted messages, so the number of recorded
    // messages tells how many screens were asked. Accepting the event lets the close go on;
    // ignoring it keeps the screen open and makes close() return false.
    void closeEvent(QCloseEvent *event) override
    {
        if (Messages::ask(this, QStringLiteral("Save changes?"), QStringLiteral("Question")))
            event->accept();
        else
            event->ignore();
    }
};

int g_made = 0;

// Runs once, before the first test, and the registrations serve every main window created later.
// The factory that throws spells out its return type because a lambda without a return statement
// would otherwise be deduced to return void.
void registerStandIns()
{
    const QStringList names = {"frmNewMast", "frmOview", "frmJobCard", "frmLEntry", "frmJLog", "frmClnt",
                               "frmEmp", "frmMat", "frmJobList", "frmSTask", "frmReport"};
    for (const QString &name : names) {
        // The name is captured by value: the list is local to this function, while the factory
        // runs much later, when a screen is first asked for.
        ScreenRegistry::add(name, [name] {
            ++g_made;
            auto *screen = new AskingScreen(name);
            screen->setObjectName(name);
            return screen;
        });
    }
    // A screen whose opening fails with an exception: the click is ignored.
    ScreenRegistry::add(QStringLiteral("frmUTasks"), []() -> QWidget * { throw std::runtime_error("cannot open"); });
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls init() and cleanup()
// around each data row, not just around each test function. A slot ending in _data fills the table
// for the slot of the same name, which reads its row with QFETCH. Slots that share state would
// therefore depend on their position, so everything a test changes is put back in cleanup().
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Holds both directions of the dialogue: answers, filesToOpen and serversToChoose are filled
    // by a test in advance, while shown, openRequests, serverRequests and printerRequests record
    // what the program asked for.
    std::unique_ptr<ScriptedMessages> user;
    // The folder the program under test takes as its own. It is a fresh, empty directory in the
    // scratch area, so a test that needs the manual there has to copy it in.
    QString programFolder;
    // How often the program was asked to end since init(). Tests compare it with exactly 0 or 1,
    // so a second call for the same exit is noticed too.
    int ended = 0;

    // Shows the window because mouse clicks, key presses and activation need a visible one. The
    // caller owns it, and as a local variable it is destroyed before cleanup() takes the settings
    // and scripted messages away.
    std::unique_ptr<MdiMain> openMain()
    {
        auto w = std::make_unique<MdiMain>();
        w->show();
        return w;
    }

    // Searches all descendants, not only direct children, and an object with the right name but
    // another type counts as not found. The warning puts the missing name in the test log, since a
    // null pointer alone would not tell which lookup failed.
    template<typename T>
    static T *child(QObject *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

private slots:
    void initTestCase() { registerStandIns(); }

    // Everything here has to be in place before a main window is constructed, because the
    // constructor already reads the settings and may show a message.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        // The last part, x, is there only to be cut off: absolutePath() returns the directory part
        // of a path, so ".../program/x" gives ".../program".
        programFolder = QFileInfo(env->scratchPath(QStringLiteral("program/x"))).absolutePath();
        QDir().mkpath(programFolder);
        ProgramFolder::setPath(programFolder);
        ended = 0;
        // With a handler installed, Exit calls it instead of leaving the event loop, so the
        // remaining tests can still run. The lambda holds this, and cleanup() removes it again.
        MdiMain::setEndProgramHandler([this] { ++ended; });
    }

    // Also runs after a row that failed half-way, so it does not assume that the test got as far
    // as restoring anything itself.
    void cleanup()
    {
        MdiMain::setEndProgramHandler(nullptr);
        ProgramFolder::setPath(QString());
        // The current directory belongs to the whole process, and opening the manual moves it into
        // programFolder. It is moved out before env, whose scratch area contains that folder, is
        // destroyed.
        QDir::setCurrent(QDir::tempPath());
        // The reverse of the order in init(), so the scripted messages go while the environment
        // they were created in still exists.
        user.reset();
        env.reset();
    }

    // Loading: the location check, its two messages and the title.
    void load_data()
    {
        QTest::addColumn<QString>("location");  // "none", "file", "deleted", "folder", "badname"
        QTest::addColumn<QString>("messageTitle");  // empty: no message
        QTest::addColumn<bool>("titleHasPath");

        // The title has the path part even though there is no path: path stays empty in load(), so
        // the expected title is "Tallyvane - " with nothing after the dash and space.
        QTest::newRow("no settings at all") << "none" << " Unable to find Database File." << true;
        QTest::newRow("file there") << "file" << "" << true;
        QTest::newRow("file deleted since") << "deleted" << " Unable to find Database File." << true;
        QTest::newRow("a folder, not a file") << "folder" << " Unable to find Database File." << true;
        // This title has no full stop at the end, unlike the ones above. Titles are compared
        // exactly, so that single character tells which of the two messages appeared.
        QTest::newRow("name the file system refuses") << "badname" << " Unable to find Database File" << false;
    }

    // Puts the stored location into the state named by the row, then constructs the window. The
    // window is never shown, so a message recorded here can only come from the constructor.
    void load()
    {
        QFETCH(QString, location);
        QFETCH(QString, messageTitle);
        QFETCH(bool, titleHasPath);

        QString path;
        if (location == "file") {
            // Creates the file and makes it the stored location; the returned path is the one the
            // title has to show.
            path = env->useMasterFile(QStringLiteral("Jobs.mdb"));
        } else if (location == "deleted") {
            if (TestEnvironment::onServer())
                QSKIP("the main window does not connect to a server as it loads; the screens' availability check "
                      "reports a server database that is gone");
            path = env->useMasterFile(QStringLiteral("Gone.mdb"));
            QVERIFY(env->removeMaster(path));
        } else if (location == "folder") {
            // The folder exists, so a check that asked only whether the path exists would accept
            // it. The row expects the same message as for a missing file.
            path = programFolder;
            Settings::setLocation(path);
        } else if (location == "badname") {
            // Makes a file name of 304 characters, 300 times x plus ".mdb". Common file systems
            // allow 255 for one name, so the lookup is refused rather than answered with "not
            // there".
            path = programFolder + QLatin1Char('/') + QString(300, QLatin1Char('x')) + QStringLiteral(".mdb");
            Settings::setLocation(path);
        } else {
            // Confirms the starting point of this row: no store has been written yet, so the
            // window cannot pick up a location from an earlier one.
            QVERIFY(!QFile::exists(Settings::startupStorePath()));
        }

        MdiMain w;
        if (messageTitle.isEmpty()) {
            QVERIFY(user->shown.isEmpty());
        } else {
            QCOMPARE(user->shown.size(), 1);
            // The words kept, then the file named with what is wrong.
            QVERIFY2(user->last().text.startsWith(kMissingText), qPrintable(user->last().text));
            // Requiring only the first 150 characters leaves the message free to shorten the very
            // long name of the badname row. A path shorter than that is looked for whole.
            if (!path.isEmpty())
                QVERIFY2(user->last().text.contains(path.left(150)), qPrintable(user->last().text));
            QCOMPARE(user->last().title, messageTitle);
            QCOMPARE(user->last().icon, Message::Icon::Information);
            QCOMPARE(user->last().buttons, Message::Buttons::Ok);
        }
        QCOMPARE(w.windowTitle(), titleHasPath ? QStringLiteral("Tallyvane - ") + path : QStringLiteral("Tallyvane"));
        QCOMPARE(w.objectName(), QStringLiteral("mdiMain"));
    }

    // Joins object name and caption into one string for each menu, so a wrong name, accelerator or
    // position all show up in a single comparison. An entry of the menu bar that has no menu
    // becomes "?", which matches nothing expected.
    void menuBarHasEveryMenuInOrder()
    {
        MdiMain w;
        QStringList menus;
        for (QAction *a : w.menuBar()->actions())
            menus << (a->menu() ? a->menu()->objectName() + QLatin1Char('=') + a->menu()->title() : QStringLiteral("?"));
        QCOMPARE(menus, QStringList({"mnuFile=&File", "mnuLog=&Log", "mnuMaint=&Maintain", "mnuRep=&Reports",
                                     "mnuWind=&Window", "mnuhelp=&Help"}));
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("menu");
        // name|caption|shortcut|visible, or name|- for a separator line
        QTest::addColumn<QStringList>("items");

        QTest::newRow("File") << "mnuFile"
                              << QStringList{"mnuFileOp|&Open Master Project File|Ctrl+O|1",
                                             "mnuFileSrv|Connect to a &Server...||1",
                                             "mnuFileNew|&New Project Master File||1",
                                             QStringLiteral("mnuFileBackup|Back Up Master File\u2026||1"),
                                             QStringLiteral("mnuFilePassword|Change Master File Password\u2026||1"),
                                             "mnusep3|-",
                                             "mnuFileOv|Overview||1",
                                             "mnuFileNewPro|&New Project||0",
                                             QStringLiteral("mnuFileField|Field &Logging\u2026||1"),
                                             "mnusep2|-",
                                             "mnuFileEx|E&xit|Ctrl+Q|1"};
        QTest::newRow("Log") << "mnuLog"
                             << QStringList{"mnuLogEnt|&Entry||1", "mnusep7|-",
                                            "mnuLogVw|View &Completed Tasks Log||1",
                                            "mnuLogUT|View &Tasks Not Completed||1"};
        QTest::newRow("Maintain") << "mnuMaint"
                                  << QStringList{"mnuMaintClnt|&Clients||1", "mnuMaintEmp|&Labour||1",
                                                 "mnuMainMat|&Materials||1", "mnuMaintPro|&Projects||1",
                                                 "mnuMaintST|&Standard Tasks||1", "mnuMaintBus|&Business Details||1"};
        QTest::newRow("Reports") << "mnuRep"
                                 << QStringList{"mnuRepMod|Report &Module||1", "mnuRepPortfolio|Portfolio Chart||1",
                                                "mnuSep4|-",
                                                "mnuRepLog|Print Out-Of-Office &Log Sheet||1"};
        // The open screens are listed below these when the menu opens.
        QTest::newRow("Window") << "mnuWind"
                                << QStringList{"mnuWindClose|Cl&ose|Ctrl+W|1", "mnuWindCascade|&Cascade||1",
                                               "mnuWindTile|&Tile||1", "mnuWindCloseAll|Close &All||1", "mnuWindSep|-"};
        QTest::newRow("Help") << "mnuhelp"
                              << QStringList{"mnuHelpTop|Help &Topics|F1|1", "mnuhelptip|Tip of the Day||1",
                                             "mnuHelpSep7|-", "mnuHelpAb|&About||1"};
    }

    // Rebuilds the strings of the table from the live actions and compares the lists whole, so a
    // missing, extra or moved item fails as well as a changed one.
    void menuItems()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        MdiMain w;
        auto *m = child<QMenu>(&w, menu.toLatin1().constData());
        QVERIFY(m);
        QStringList actual;
        for (QAction *a : m->actions()) {
            // Separators carry only a name. For the others, toString() gives the portable form of
            // the shortcut, such as "Ctrl+O", on every platform, and isVisible() is the action's
            // own setting, so the menu need not be open. The four values go into one arg() call,
            // which fills all the places at once and is not confused by a percent sign in a
            // caption.
            if (a->isSeparator())
                actual << a->objectName() + QStringLiteral("|-");
            else
                actual << QStringLiteral("%1|%2|%3|%4").arg(a->objectName(), a->text(),
                                                             a->shortcut().toString(), a->isVisible() ? "1" : "0");
        }
        QCOMPARE(actual, items);
    }

    // Walks the layout and not the child list, because the layout's order is the order seen on
    // screen while children are listed as they were created.
    void toolbar()
    {
        MdiMain w;
        auto *bar = child<QWidget>(&w, "Toolbar1");
        QVERIFY(bar);
        QStringList actual;
        for (int i = 0; i < bar->layout()->count(); ++i) {
            QWidget *item = bar->layout()->itemAt(i)->widget();
            // A layout item that is a spacer or a nested layout has no widget and is left out of
            // the comparison.
            if (!item)
                continue;
            if (auto *button = qobject_cast<QToolButton *>(item)) {
                QVERIFY2(button->autoRaise(), qPrintable(button->objectName()));  // flat until hovered
                actual << QStringLiteral("%1|%2|%3").arg(button->objectName(), button->text(), button->toolTip());
            } else if (auto *line = qobject_cast<QFrame *>(item)) {
                // A divider is written as a lone "|", so the expected list also fixes which
                // buttons are grouped together.
                QCOMPARE(line->frameShape(), QFrame::VLine);
                actual << QStringLiteral("|");
            }
        }
        const QStringList expected = {"|",
                                      "fbttnCls|Exit|Exit this Program",
                                      "|",
                                      "fbtnOv|Overview|See an Overview of Tallyvane",
                                      "|",
                                      "fbtnJobs|New Project|Add a New Project",
                                      "fbtnJobList|Project List|View a List of Projects",
                                      "|",
                                      "fbtnEntry|Task Entry|Enter a Project Task",
                                      "fbtnJLog|Log View|View Project Log Details",
                                      "|",
                                      "fbtnEmp|Labour|Maintain Labour",
                                      "FlatMat|Materials|Maintain Materials",
                                      "fbtnClients|Clients|Maintain Clients",
                                      "|",
                                      "fbtnReports|Reports|Reports Module",
                                      "fbtnMLog|Mobile Log|Print an Out-of-Office Log Sheet",
                                      "|",
                                      "fbtnHelp|Help|Help"};
        QCOMPARE(actual, expected);
    }

    void toolbarButtonDoesItsMenuItem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::newRow("Exit") << "fbttnCls" << "mnuFileEx";
        QTest::newRow("Overview") << "fbtnOv" << "mnuFileOv";
        // The one row whose action is hidden in its menu (the 0 in menuItems_data). The button
        // still has to trigger it.
        QTest::newRow("New Project") << "fbtnJobs" << "mnuFileNewPro";
        QTest::newRow("Project List") << "fbtnJobList" << "mnuMaintPro";
        QTest::newRow("Task Entry") << "fbtnEntry" << "mnuLogEnt";
        QTest::newRow("Log View") << "fbtnJLog" << "mnuLogVw";
        QTest::newRow("Labour") << "fbtnEmp" << "mnuMaintEmp";
        QTest::newRow("Materials") << "FlatMat" << "mnuMainMat";
        QTest::newRow("Clients") << "fbtnClients" << "mnuMaintClnt";
        QTest::newRow("Reports") << "fbtnReports" << "mnuRepMod";
        QTest::newRow("Mobile Log") << "fbtnMLog" << "mnuRepLog";
        QTest::newRow("Help") << "fbtnHelp" << "mnuHelpTop";
    }

    // Checks the link between the two objects and not the result: the spy on the action has to
    // count exactly one signal for one click, so a button wired twice fails. A master file is set
    // up first because the final check allows no message, and loading without a file shows one. In
    // the Exit row the handler from init() takes the call, so the test goes on normally.
    void toolbarButtonDoesItsMenuItem()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        auto *b = child<QToolButton>(w.get(), button.toLatin1().constData());
        auto *a = child<QAction>(w.get(), action.toLatin1().constData());
        QVERIFY(b && a);
        QSignalSpy triggered(a, &QAction::triggered);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(user->shown.isEmpty());
    }

    void logSheetGoesStraightToThePrinterDialog()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        auto *a = child<QAction>(w.get(), "mnuRepLog");
        QVERIFY(a);
        // trigger() returns only when the slots connected to the action have finished, so the
        // count can be read straight away without waiting for events.
        a->trigger();
        QCOMPARE(user->printerRequests, 1);  // answered Cancel: nothing printed
        QVERIFY(user->shown.isEmpty());
    }

    void itemOpensItsScreen_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen");
        // The table's names are C strings, so qstrcmp() is needed to compare their characters; ==
        // would compare addresses.
        for (const ShellFixture::ScreenMenuItem &i : ShellFixture::screenMenuItems()) {
            // The stand-in of Tasks Not Completed fails to open
            // (screenThatFailsToOpenIsIgnored); the main window opens the
            // portfolio chart itself, never a registered stand-in.
            if (qstrcmp(i.screen, "frmUTasks") != 0 && qstrcmp(i.screen, "frmPortfolio") != 0)
                QTest::newRow(i.row) << QString::fromLatin1(i.item) << QString::fromLatin1(i.screen);
        }
    }

    // Every screen exists once: opening it again brings the open one forward.
    void itemOpensItsScreen()
    {
        QFETCH(QString, action);
        QFETCH(QString, screen);
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        QVERIFY(ShellFixture::menuItem(*w, action));

        g_made = 0;
        QWidget *first = ShellFixture::openFromMenu(*w, action, screen);
        QVERIFY(first);
        QCOMPARE(w->mdiArea()->activeSubWindow()->widget(), first);

        // Another screen comes in front; the item brings the first one back.
        const QString other = screen == "frmEmp" ? QStringLiteral("frmMat") : QStringLiteral("frmEmp");
        // The other screen has to differ from the one under test, hence the swap to frmMat in the
        // frmEmp row. Otherwise show() would return the same screen and nothing would cover the
        // first.
        QVERIFY(w->screens()->show(other));
        QVERIFY(w->mdiArea()->activeSubWindow()->widget() != first);
        QCOMPARE(ShellFixture::openFromMenu(*w, action, screen), first);
        QCOMPARE(w->mdiArea()->activeSubWindow()->widget(), first);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(g_made, 2);
    }

    // A screen closed a moment ago (its deletion still pending) is not
    // brought back: opening it again makes a fresh one.
    void closedScreenIsNotShownAgain()
    {
        auto w = openMain();
        QWidget *first = w->screens()->show(QStringLiteral("frmEmp"));
        QVERIFY(first);
        user->answers << Message::Answer::Yes;  // the stand-in asks before closing
        closeScreen(first);
        QWidget *second = w->screens()->show(QStringLiteral("frmEmp"));
        QVERIFY(second);
        // Comparing addresses is meaningful only because the first screen has not been freed yet:
        // its memory cannot have been reused for the second one.
        QVERIFY(second != first);
        QVERIFY(second->isVisible());
        // A screen that refuses to close stays the one instance.
        user->answers << Message::Answer::No;
        closeScreen(second);
        // The refusal leaves the screen registered with the manager, so show() returns the same
        // object and the factory is not called again.
        QCOMPARE(w->screens()->show(QStringLiteral("frmEmp")), second);
    }

    // Screens reach the running main window's manager; none is left behind
    // once the main window is gone.
    void screenManagerOfTheRunningMainWindow()
    {
        {
            // The inner block exists to destroy this window before the last check. instance() has
            // to become null with it, or a later caller would receive a pointer to a manager that
            // is gone.
            MdiMain w;
            QCOMPARE(ScreenManager::instance(), w.screens());
            QCOMPARE(w.screens()->area(), w.mdiArea());
        }
        QVERIFY(!ScreenManager::instance());
    }

    void screenThatFailsToOpenIsIgnored()
    {
        auto w = openMain();
        // No master file is set up here, so loading the window has already produced a message. It
        // is dropped so that the last check sees only what the click itself shows.
        user->clear();
        child<QAction>(w.get(), "mnuLogUT")->trigger();
        QVERIFY(!w->screens()->find(QStringLiteral("frmUTasks")));
        // The exception has to be caught before a subwindow is added; an empty frame left in the
        // area would be counted here.
        QVERIFY(w->mdiArea()->subWindowList().isEmpty());
        QVERIFY(user->shown.isEmpty());
    }

    void clientsComeUpInNormalSize()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        child<QAction>(w.get(), "mnuMaintClnt")->trigger();
        QWidget *clients = w->screens()->find(QStringLiteral("frmClnt"));
        QVERIFY(clients);
        // QMdiArea puts each screen inside a QMdiSubWindow that becomes its parent, and the window
        // state belongs to that frame, not to the screen.
        auto *sub = qobject_cast<QMdiSubWindow *>(clients->parentWidget());
        QVERIFY(sub);
        // Maximizing gives the second click something to undo. A plain call that only brought the
        // screen forward would leave it maximized and fail the checks below.
        sub->showMaximized();
        QVERIFY(sub->isMaximized());
        child<QAction>(w.get(), "mnuMaintClnt")->trigger();
        QVERIFY(!sub->isMaximized());
        QVERIFY(!sub->isMinimized());
    }

    // The Window menu's entries after its fixed items: the open screens.
    static QList<QAction *> windowList(QMenu *menu)
    {
        QList<QAction *> list = menu->actions();
        // With the five fixed items the separator has index 4, so the list starts at index 5 and
        // is empty when no screen is open. If the separator were missing, indexOf() would give -1
        // and the whole menu would be returned, which the size checks would reveal.
        const int separator = list.indexOf(menu->findChild<QAction *>(QStringLiteral("mnuWindSep")));
        return list.mid(separator + 1);
    }

    void windowMenuListsOpenScreens()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        auto *menu = child<QMenu>(w.get(), "mnuWind");
        // Sends the signal Qt emits just before a menu pops up. The list is rebuilt in response to
        // it, so the test gets a current list without opening a popup, and has to send it again
        // after each change.
        emit menu->aboutToShow();
        QVERIFY(windowList(menu).isEmpty());
        QStringList fixed;
        for (QAction *a : menu->actions())
            fixed << a->objectName();
        QCOMPARE(fixed, QStringList({"mnuWindClose", "mnuWindCascade", "mnuWindTile", "mnuWindCloseAll", "mnuWindSep"}));

        QWidget *labour = w->screens()->show(QStringLiteral("frmEmp"));
        QWidget *clients = w->screens()->show(QStringLiteral("frmClnt"));
        // The ampersand is there to test escaping: in a menu text a single one marks the
        // accelerator, so it has to be doubled to appear as itself.
        clients->setWindowTitle(QStringLiteral("Clients & Contacts"));
        emit menu->aboutToShow();
        QStringList texts;
        QList<bool> checked;
        for (QAction *a : windowList(menu)) {
            texts << a->text();
            checked << a->isChecked();
        }
        // The entries follow the order of opening, and the digit after the ampersand is the
        // accelerator. The screen opened last is the active one, so only the second entry is
        // checked.
        QCOMPARE(texts, QStringList({"&1 frmEmp", "&2 Clients && Contacts"}));
        QCOMPARE(checked, QList<bool>({false, true}));

        windowList(menu).first()->trigger();
        QCOMPARE(w->mdiArea()->activeSubWindow()->widget(), labour);

        // Opened again, the list is rebuilt, not appended to, and the fixed
        // items stay.
        emit menu->aboutToShow();
        QCOMPARE(windowList(menu).size(), 2);
        QVERIFY(windowList(menu).first()->isChecked());
        // Five fixed items and two screens make 7. Appending to the old list instead of replacing
        // it would give 9.
        QCOMPARE(menu->actions().size(), 7);
    }

    // Cascade overlaps the screens, each further down and right; Tile lays
    // them side by side without overlap.
    void windowMenuArrangesScreens()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        // A set size gives both arrangements the same room on every platform, so that two screens
        // can lie side by side inside the area.
        w->resize(1000, 700);
        QVERIFY(w->screens()->show(QStringLiteral("frmEmp")));
        QVERIFY(w->screens()->show(QStringLiteral("frmClnt")));
        // Creation order keeps subs[0] as frmEmp and subs[1] as frmClnt whatever is active or on
        // top, which the position checks after the cascade rely on.
        const QList<QMdiSubWindow *> subs = w->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 2);

        child<QAction>(w.get(), "mnuWindCascade")->trigger();
        QVERIFY(subs[0]->geometry().intersects(subs[1]->geometry()));
        QVERIFY(subs[0]->x() < subs[1]->x());
        QVERIFY(subs[0]->y() < subs[1]->y());

        child<QAction>(w.get(), "mnuWindTile")->trigger();
        QVERIFY(!subs[0]->geometry().intersects(subs[1]->geometry()));
        // Subwindow geometry is given in the coordinates of the area's viewport, whose rect()
        // starts at 0,0, so the two can be compared directly. A tile reaching past an edge would
        // fail.
        for (QMdiSubWindow *sub : subs)
            QVERIFY(w->mdiArea()->viewport()->rect().contains(sub->geometry()));
    }

    // Close All asks each screen as its own close does: a screen that
    // refuses stays open, the others close.
    void windowMenuClosesAll()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        QVERIFY(w->screens()->show(QStringLiteral("frmEmp")));
        QVERIFY(w->screens()->show(QStringLiteral("frmClnt")));
        QVERIFY(w->screens()->show(QStringLiteral("frmMat")));
        // One answer for each screen, with the refusal in the middle, so that screens are asked
        // both before and after it.
        user->answers << Message::Answer::Yes << Message::Answer::No << Message::Answer::Yes;

        child<QAction>(w.get(), "mnuWindCloseAll")->trigger();
        // Three questions show that the refusal does not stop the round: the screen after it is
        // still asked.
        QCOMPARE(user->shown.size(), 3);
        QStringList open;
        for (const char *name : {"frmEmp", "frmClnt", "frmMat"})
            if (w->screens()->find(QString::fromLatin1(name)))
                open << QString::fromLatin1(name);
        // Counts the screens left instead of naming the one, so the test does not depend on the
        // order in which they are asked.
        QCOMPARE(open.size(), 1);
        QCOMPARE(ended, 0);
    }

    // The keyboard: each key and what it does in the window it is pressed in.
    void keys_data()
    {
        QTest::addColumn<QString>("window");  // "main" (two screens open), "preview", "help"
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("effect");

        // This row and the next press the same key on the same screens; they differ only in the
        // effect text, which makes keys() queue a refusal for the second.
        QTest::newRow("Ctrl+W closes the active screen") << "main" << QKeySequence("Ctrl+W") << "active closed";
        QTest::newRow("Ctrl+W, the screen refuses") << "main" << QKeySequence("Ctrl+W") << "active refuses";
        QTest::newRow("Ctrl+O opens a master file") << "main" << QKeySequence("Ctrl+O") << "open asked";
        QTest::newRow("Ctrl+Q ends the program") << "main" << QKeySequence("Ctrl+Q") << "ended";
        QTest::newRow("Esc closes the preview") << "preview" << QKeySequence("Esc") << "closed";
        QTest::newRow("Ctrl+P prints from the preview") << "preview" << QKeySequence("Ctrl+P") << "printer asked";
        QTest::newRow("Esc closes the help window") << "help" << QKeySequence("Esc") << "closed";
    }

    void keys()
    {
        QFETCH(QString, window);
        QFETCH(QKeySequence, key);
        QFETCH(QString, effect);
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        // frmClnt is opened second and is therefore the active screen, the one Ctrl+W has to
        // close. frmEmp is there to show that no other screen is touched.
        QWidget *labour = w->screens()->show(QStringLiteral("frmEmp"));
        QWidget *clients = w->screens()->show(QStringLiteral("frmClnt"));
        QVERIFY(labour && clients);

        // A window may delete itself when the key closes it. QPointer turns null in that case, so
        // the checks below can ask about the target without touching freed memory.
        QPointer<QWidget> target = w.get();
        if (window == "preview") {
            ReportDocument document;
            document.name = QStringLiteral("keys");
            document.title = QStringLiteral("Keys");
            document.pageSize = QPageSize(QPageSize::A4);
            // Taken from the page size so that the two fields cannot disagree. For A4 in points
            // that is 595 by 842, and the document has a single page with nothing added to it.
            document.size = document.pageSize.size(QPageSize::Point);
            document.pages << ReportPage();
            target = new ReportPreview(document, w.get());
            target->show();
        } else if (window == "help") {
            target = w->showHelp();
        }
        target->activateWindow();
        // Activation is granted by the window system some time after it is requested, and
        // shortcuts work only in the active window. Sending the key without waiting could lose it.
        QVERIFY(QTest::qWaitForWindowActive(target));
        if (effect == "active refuses")
            user->answers << Message::Answer::No;
        // Clears what has been recorded but has to leave the queued refusal in place, since the
        // key press uses it. In the row where the screen closes nothing is queued, so that row
        // relies on an unscripted question being answered Yes.
        user->clear();

        QTest::keySequence(target, key);

        if (effect == "active closed" || effect == "active refuses") {
            QCOMPARE(user->shown.size(), 1);  // the screen's own question
            const bool closed = effect == "active closed";
            QCOMPARE(!w->screens()->find(QStringLiteral("frmClnt")), closed);
            QVERIFY(w->screens()->find(QStringLiteral("frmEmp")));
        } else if (effect == "open asked") {
            QCOMPARE(user->openRequests.size(), 1);
        } else if (effect == "ended") {
            QCOMPARE(ended, 1);
            QVERIFY(user->shown.isEmpty());
        } else if (effect == "closed") {
            QVERIFY(!target || !target->isVisible());
            // Escape may close only the window it was pressed in; the screens of the main window
            // behind it stay open.
            QVERIFY(w->screens()->find(QStringLiteral("frmClnt")));
        } else if (effect == "printer asked") {
            QCOMPARE(user->printerRequests, 1);
            // Printing, unlike Escape, leaves the preview open.
            QVERIFY(target && target->isVisible());
        }
        // Ctrl+W and Escape close something but must not count as leaving the program; only the
        // Ctrl+Q row may reach the handler.
        if (effect != "ended")
            QCOMPARE(ended, 0);
    }

    void fileOpenChosen()
    {
        const QString first = env->useMasterFile(QStringLiteral("First.mdb"));
        const QString second = env->makeMasterFile(QStringLiteral("Second.mdb"));
        auto w = openMain();
        // Queued before the action, because trigger() runs the whole request and only returns once
        // it has been answered.
        user->filesToOpen << second;
        child<QAction>(w.get(), "mnuFileOp")->trigger();

        QCOMPARE(user->openRequests.size(), 1);
        const OpenFileRequest request = user->openRequests.first();
        QCOMPARE(request.title, QStringLiteral("Open a Project Master File"));
        QCOMPARE(request.filter, QStringLiteral("(*.mdb)"));
        // The dialog starts in the current directory, not in the folder of the file in use. That
        // is what lets opening the manual change where the next file dialog starts.
        QCOMPARE(request.folder, QDir::currentPath());
        QCOMPARE(Settings::location(), second);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - ") + second);
        QVERIFY(user->shown.isEmpty());
        Q_UNUSED(first);
    }

    // A server instead of a file: the location names it without the
    // password, which is kept as that server's password (the master file's
    // password stays); the title shows the location; cancelling changes
    // nothing.
    void connectToAServer()
    {
        const QString first = env->useMasterFile(QStringLiteral("First.mdb"));
        auto w = openMain();
        // Each use of the menu item takes one entry from the front: std::nullopt stands for a
        // cancelled dialog, so the first click changes nothing and the second one connects.
        user->serversToChoose << std::nullopt
                              << ServerChoice{QStringLiteral("db.office"), 5433, QStringLiteral("projects"),
                                              QStringLiteral("ann"), QStringLiteral("hunter2"), {}};
        child<QAction>(w.get(), "mnuFileSrv")->trigger();
        QCOMPARE(Settings::location(), first);
        child<QAction>(w.get(), "mnuFileSrv")->trigger();
        // Put together from the choice: user ann, host db.office, port 5433 and database projects,
        // with sslmode=require added. The password has no place in it, so the same text can be
        // used for the window title.
        const QString location = QStringLiteral("postgresql://ann@db.office:5433/projects?sslmode=require");
        QCOMPARE(Settings::location(), location);
        // The password is looked up by the full location, so the key has to be exactly the text
        // stored as the location.
        QCOMPARE(Settings::serverPassword(location), QStringLiteral("hunter2"));
        QCOMPARE(Settings::databasePassword(), Settings::defaultDatabasePassword());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - ") + location);
        // The dialog starts from the server of the location.
        user->serversToChoose << std::nullopt;
        child<QAction>(w.get(), "mnuFileSrv")->trigger();
        // The last request is the third one. Its fields have to come from taking the stored
        // location apart again, since the test hands over nothing but the cancellation.
        QCOMPARE(user->serverRequests.last().host, QStringLiteral("db.office"));
        QCOMPARE(user->serverRequests.last().port, 5433);
        QCOMPARE(user->serverRequests.last().database, QStringLiteral("projects"));
        QCOMPARE(user->serverRequests.last().user, QStringLiteral("ann"));
        QVERIFY(user->shown.isEmpty());
    }

    void fileOpenCancelled()
    {
        const QString first = env->useMasterFile(QStringLiteral("First.mdb"));
        auto w = openMain();
        // An empty string is what a file dialog returns when it is cancelled, so it must not be
        // stored as a location.
        user->filesToOpen << QString();
        child<QAction>(w.get(), "mnuFileOp")->trigger();
        QCOMPARE(user->openRequests.size(), 1);
        QCOMPARE(Settings::location(), first);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - ") + first);

        // The title is read from the store again even when cancelled.
        Settings::setLocation(QStringLiteral("/elsewhere/Other.mdb"));
        user->filesToOpen << QString();
        child<QAction>(w.get(), "mnuFileOp")->trigger();
        // Cancelling must not write back the location the window loaded with, which by now differs
        // from the stored one.
        QCOMPARE(Settings::location(), QStringLiteral("/elsewhere/Other.mdb"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - /elsewhere/Other.mdb"));
    }

    void help_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("F1") << "F1";
    }

    // Help makes the program's folder the current one, opens the manual from
    // there at its start page, and File > Open then starts in that folder.
    void help()
    {
        QFETCH(QString, how);
        const QFileInfo built(QStringLiteral(TALLYVANE_HELP_COLLECTION));
        // Both files are needed: a .qhc collection refers to its .qch file, which holds the pages.
        // QFile::copy() does not overwrite, so this relies on the empty folder made by init().
        for (const char *name : {"Tallyvane.qhc", "Tallyvane.qch"})
            QVERIFY(QFile::copy(built.dir().filePath(name), programFolder + QLatin1Char('/') + name));
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        // Starts from a directory other than programFolder, so the later check can pass only if
        // opening the manual changed it.
        QDir::setCurrent(QDir::tempPath());

        auto w = openMain();
        if (how == "menu") {
            child<QAction>(w.get(), "mnuHelpTop")->trigger();
        } else if (how == "toolbar") {
            QTest::mouseClick(child<QToolButton>(w.get(), "fbtnHelp"), Qt::LeftButton);
        } else {
            // F1 is a shortcut here, so the window has to be active before the key is sent. The
            // menu and toolbar ways do not need this.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QTest::keyClick(w.get(), Qt::Key_F1);
        }
        QVERIFY(w->helpWindow());
        QVERIFY(w->helpWindow()->isVisible());
        // Comparing QFileInfo objects asks whether both name the same file, so a different
        // spelling of the path does not fail the test.
        QCOMPARE(QFileInfo(w->helpWindow()->shownFile()), QFileInfo(programFolder + QStringLiteral("/Tallyvane.qhc")));
        QCOMPARE(w->helpWindow()->currentPage(), HelpWindow::startPage());
        QCOMPARE(QFileInfo(QDir::currentPath()), QFileInfo(programFolder));

        user->filesToOpen << QString();
        child<QAction>(w.get(), "mnuFileOp")->trigger();
        QCOMPARE(QFileInfo(user->openRequests.last().folder), QFileInfo(programFolder));

        // Asked again, the same window comes forward.
        HelpWindow *first = w->helpWindow();
        child<QAction>(w.get(), "mnuHelpTop")->trigger();
        QCOMPARE(w->helpWindow(), first);
    }

    // The manual built beside the program opens at its start page.
    void builtManualOpensAtItsStartPage()
    {
        // Points the program at the folder where the build put the manual instead of copying it,
        // so the files are tested where they lie. cleanup() sets the path back.
        ProgramFolder::setPath(QFileInfo(QStringLiteral(TALLYVANE_HELP_COLLECTION)).absolutePath());
        auto w = openMain();
        child<QAction>(w.get(), "mnuHelpTop")->trigger();
        QCOMPARE(QFileInfo(w->helpWindow()->shownFile()), QFileInfo(QStringLiteral(TALLYVANE_HELP_COLLECTION)));
        const QString text = child<QTextBrowser>(w->helpWindow(), "txtHelp")->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Tallyvane User Manual")), qPrintable(text));
    }

    // Without its collection the help window opens and says what is missing.
    void helpWithoutItsFileStillOpens()
    {
        // The program folder made by init() is empty, so the collection is missing without further
        // preparation.
        auto w = openMain();
        child<QAction>(w.get(), "mnuHelpTop")->trigger();
        QVERIFY(w->helpWindow()->isVisible());
        // An empty file name is how the help window reports that it has no manual open, although
        // the window itself is visible.
        QVERIFY(w->helpWindow()->shownFile().isEmpty());
        const QString text = child<QTextBrowser>(w->helpWindow(), "txtHelp")->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Tallyvane.qhc could not be found")), qPrintable(text));
    }

    void tipOfTheDayFromTheMenu()
    {
        auto w = openMain();
        // With nothing stored yet the setting reads as "1". It is kept as text, so the comparisons
        // are with strings and not with a bool.
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("1"));
        child<QAction>(w.get(), "mnuhelptip")->trigger();
        FrmTip *tip = w->tipWindow();
        QVERIFY(tip && tip->isVisible());
        // Not being modal is also what lets trigger() return while the window is open; a modal one
        // run in its own loop would hold the test there.
        QVERIFY(!tip->isModal());
        auto *box = child<QCheckBox>(tip, "chkLoadTipsAtStartup");
        // Opening the tips from the menu clears the box and stores "0" at once, before the user
        // has touched anything.
        QVERIFY(!box->isChecked());
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));

        // The user ticks it again: tips return at start-up.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("1"));

        // From the menu again: the same window, and the box cleared again.
        child<QAction>(w.get(), "mnuhelptip")->trigger();
        // The window is reused, so the box found earlier is still valid and can be read again
        // below.
        QCOMPARE(w->tipWindow(), tip);
        QVERIFY(!box->isChecked());
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));
    }

    void aboutFromTheMenu()
    {
        auto w = openMain();
        child<QAction>(w.get(), "mnuHelpAb")->trigger();
        FrmAbout *about = w->aboutWindow();
        QVERIFY(about && about->isVisible());
        QVERIFY(!about->isShort());
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Tallyvane"));
        // A child counts as visible only when the windows around it are shown too, so this also
        // depends on the About window being up already.
        for (const char *name : {"cmdOK", "FreeLink1", "FreeLink2", "Label2", "Label4"})
            QVERIFY2(child<QWidget>(about, name)->isVisible(), name);
        child<QAction>(w.get(), "mnuHelpAb")->trigger();
        QCOMPARE(w->aboutWindow(), about);
    }

    void exit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("close box") << "close";
    }

    // Exit ends the program at once, without asking the open screens.
    void exit()
    {
        QFETCH(QString, how);
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        QVERIFY(w->screens()->show(QStringLiteral("frmEmp")));
        QVERIFY(w->screens()->show(QStringLiteral("frmClnt")));
        // Opens a window that is not an MDI screen as well, so that Exit is tried with more than
        // the screens open.
        child<QAction>(w.get(), "mnuhelptip")->trigger();
        user->clear();

        // The close box is played by close(), which returns true only if the main window accepted
        // the event. Open screens that would refuse must therefore not hold it back.
        if (how == "menu")
            child<QAction>(w.get(), "mnuFileEx")->trigger();
        else if (how == "toolbar")
            QTest::mouseClick(child<QToolButton>(w.get(), "fbttnCls"), Qt::LeftButton);
        else
            QVERIFY(w->close());

        // Exactly one call for all three ways: choosing Exit and the closing of the window that
        // goes with it must not each report the end.
        QCOMPARE(ended, 1);
        QVERIFY(!w->isVisible());
        QVERIFY(user->shown.isEmpty());
    }

    // Last, because it stops the application's event loops for good: with
    // no handler installed, Exit leaves the running event loop at once.
    void exitLeavesTheEventLoop()
    {
        // init() installed the counting handler for this test too; it has to go so that Exit takes
        // its normal way.
        MdiMain::setEndProgramHandler(nullptr);
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        auto w = openMain();
        QVERIFY(w->screens()->show(QStringLiteral("frmEmp")));
        QEventLoop loop;
        // Queued so that Exit runs inside loop.exec(): triggered directly, it would come before
        // there is a running loop to leave. The captured reference stays valid because w outlives
        // the loop.
        QMetaObject::invokeMethod(
            w.get(), [&w] { w->findChild<QAction *>(QStringLiteral("mnuFileEx"))->trigger(); }, Qt::QueuedConnection);
        // If Exit did not stop the loop, this call would keep waiting instead of returning. The 0
        // is the exit code the loop is left with.
        QCOMPARE(loop.exec(), 0);
        QVERIFY(!w->isVisible());
        QVERIFY(user->shown.isEmpty());
    }
};

// Creates the application object and runs the test class. Because a Q_OBJECT class is defined in a
// source file and not in a header, the generated moc code has to be included below, after the
// class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
