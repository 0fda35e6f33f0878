#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/MdiMain.h"
#include "app/Module1.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Settings.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

FrmAbout *visibleSplash()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *about = qobject_cast<FrmAbout *>(w); about && about->isVisible())
            return about;
    }
    return nullptr;
}

// Answers messages like ScriptedMessages, and notes what the splash looked
// like when each message came up.
class WatchingUser : public ScriptedMessages
{
public:
    struct Seen {
        bool splashUp = false;
        bool splashShort = false;
        QString splashTitle;
    };
    QList<Seen> seen;

    Message::Answer present(QWidget *parent, const Message &message) override
    {
        Seen s;
        if (FrmAbout *splash = visibleSplash()) {
            s.splashUp = true;
            s.splashShort = splash->isShort();
            s.splashTitle = splash->windowTitle();
        }
        seen << s;
        return ScriptedMessages::present(parent, message);
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<WatchingUser> user;
    QString folder;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<WatchingUser>();
        folder = QFileInfo(env->scratchPath(QStringLiteral("program/x"))).absolutePath();
        QDir().mkpath(folder);
        ProgramFolder::setPath(folder);
        QFile tips(folder + QStringLiteral("/TIPOFDAY.TXT"));
        QVERIFY(tips.open(QIODevice::WriteOnly));
        tips.write("A tip\n");
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolder::setPath(QString());
        user.reset();
        env.reset();
    }

    void startUp_data()
    {
        QTest::addColumn<QString>("location");  // "none", "file", "deleted"
        QTest::addColumn<QString>("tips");      // stored tips value; "absent" for none
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("tipShown");

        QTest::newRow("no settings at all") << "none" << "absent" << true << true;
        QTest::newRow("file there, tips absent") << "file" << "absent" << false << true;
        QTest::newRow("file deleted since (stale path)") << "deleted" << "1" << true << true;
        QTest::newRow("tips 0") << "file" << "0" << false << false;
        QTest::newRow("tips 1") << "file" << "1" << false << true;
        QTest::newRow("tips not a number") << "file" << "abc" << false << true;
    }

    void startUp()
    {
        QFETCH(QString, location);
        QFETCH(QString, tips);
        QFETCH(bool, message);
        QFETCH(bool, tipShown);

        QString path;
        if (location == "file") {
            path = env->useMasterFile(QStringLiteral("Jobs.mdb"));
        } else if (location == "deleted") {
            path = env->useMasterFile(QStringLiteral("Gone.mdb"));
            QVERIFY(QFile::remove(path));
        }
        if (tips != "absent") {
            QSettings options(Settings::optionsStorePath(), QSettings::IniFormat);
            options.setValue(QStringLiteral("Options/Show Tips at Startup"), tips);
        }
        if (location == "none")
            QVERIFY(!QFile::exists(Settings::startupStorePath()));

        std::unique_ptr<MdiMain> w(Module1::startUp());
        QVERIFY(w);

        if (message) {
            QCOMPARE(user->shown.size(), 1);
            QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File."));
            QVERIFY(user->last().text.startsWith(
                QStringLiteral("The Database file is not available or your network connection may be broken! "
                               "Use the File Open tool to locate the Database and connect.")));
            if (!path.isEmpty())
                QVERIFY(user->last().text.endsWith(QStringLiteral("The file %1 does not exist.").arg(path)));
            // The message came up over the splash, which showed only its
            // upper part under the product's name.
            QVERIFY(user->seen.first().splashUp);
            QVERIFY(user->seen.first().splashShort);
            QCOMPARE(user->seen.first().splashTitle, QStringLiteral("Tallyvane"));
        } else {
            QVERIFY(user->shown.isEmpty());
        }
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - ") + path);
        QVERIFY(w->isVisible());
        QVERIFY(w->windowState().testFlag(Qt::WindowMaximized));

        QCOMPARE(w->tipWindow() != nullptr, tipShown);
        if (tipShown) {
            QVERIFY(w->tipWindow()->isVisible());
            QVERIFY(!w->tipWindow()->isModal());
            QVERIFY(!QApplication::activeModalWidget());
        }
        // Start-up writes no tip setting of its own.
        QSettings options(Settings::optionsStorePath(), QSettings::IniFormat);
        QCOMPARE(options.value(QStringLiteral("Options/Show Tips at Startup")).toString(),
                 tips == "absent" ? QString() : tips);

        // The splash is gone.
        QVERIFY(!visibleSplash());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<FrmAbout *>(top));
    }

    void aboutAfterStartUpIsTheFullBox()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        std::unique_ptr<MdiMain> w(Module1::startUp());
        w->findChild<QAction *>(QStringLiteral("mnuHelpAb"))->trigger();
        FrmAbout *about = w->aboutWindow();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Tallyvane"));
        QVERIFY(about->findChild<QWidget *>(QStringLiteral("cmdOK"))->isVisible());
        QVERIFY(about->findChild<QWidget *>(QStringLiteral("FreeLink1"))->isVisible());
        QVERIFY(about->findChild<QWidget *>(QStringLiteral("FreeLink2"))->isVisible());
    }

    void tipsTurnedOffFromTheMenuStayOffAtTheNextStart()
    {
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
        {
            std::unique_ptr<MdiMain> w(Module1::startUp());
            QVERIFY(w->tipWindow());
            w->findChild<QAction *>(QStringLiteral("mnuhelptip"))->trigger();
        }
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));
        std::unique_ptr<MdiMain> again(Module1::startUp());
        QVERIFY(!again->tipWindow());
    }

    void registeredScreensOpenFromTheMenus_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Clients") << "mnuMaintClnt" << "frmClnt";
        QTest::newRow("Labour") << "mnuMaintEmp" << "frmEmp";
        QTest::newRow("Materials") << "mnuMainMat" << "frmMat";
        QTest::newRow("Standard Tasks") << "mnuMaintST" << "frmSTask";
        QTest::newRow("Business Details") << "mnuMaintBus" << "frmBusiness";
    }

    // The screens the subsystems register open as child windows of the main
    // window on the demo file, once each.
    void registeredScreensOpenFromTheMenus()
    {
        QFETCH(QString, action);
        QFETCH(QString, screen);
        registerAllScreens();
        if (!ScreenRegistry::find(screen))
            QSKIP("screen not registered yet");
        env->useMasterFile(QStringLiteral("Demo.mdb"), true);
        Settings::setShowTipsAtStartup(false);
        std::unique_ptr<MdiMain> w(Module1::startUp());
        auto *item = w->findChild<QAction *>(action);
        QVERIFY(item);
        item->trigger();
        QVERIFY(user->shown.isEmpty());
        QWidget *opened = w->screens()->find(screen);
        QVERIFY(opened);
        QCOMPARE(w->mdiArea()->activeSubWindow()->widget(), opened);
        item->trigger();
        QCOMPARE(w->screens()->find(screen), opened);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
