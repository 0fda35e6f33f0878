#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/CommandLine.h"
#include "app/FirstRunChoices.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

// Starting from nothing: the main window offers three ways to a master file,
// each ending with the location set and shown in the title; a file named on
// the command line is used for one run without changing the setting.
class TestFirstRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    QString existing;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        // The program's folder with its shipped demo and template files.
        const QString demo = env->makeMasterFile(QStringLiteral("Demo.mdb"), true);
        env->makeMasterFile(QStringLiteral("Workbriming.mdb"));
        ProgramFolder::setPath(QFileInfo(demo).absolutePath());
        existing = env->makeMasterFile(QStringLiteral("existing.mdb"));
    }

    void cleanupTestCase()
    {
        ProgramFolder::setPath(QString());
    }

    void eachChoiceSetsTheLocation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("demoRows");
        QTest::newRow("demo file") << "cmdFirstDemo" << FirstRunChoices::demoCopyPath() << true;
        QTest::newRow("new master file") << "cmdFirstNew" << env->scratchPath(QStringLiteral("mine.mdb")) << false;
        QTest::newRow("existing file") << "cmdFirstOpen" << existing << false;
    }
    void eachChoiceSetsTheLocation()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(bool, demoRows);
        Settings::setLocation(QString());
        user->filesToSave = {SaveFileChoice{expected, 0}};
        user->filesToOpen = {expected};
        MdiMain main;
        main.show();
        QCOMPARE(main.windowTitle(), QStringLiteral("Tallyvane - "));
        QWidget *choices = main.offerFirstRunChoices();
        QVERIFY(choices);
        QVERIFY(choices->isVisible());
        choices->findChild<QPushButton *>(button)->click();
        QCoreApplication::processEvents();

        QCOMPARE(Settings::location(), expected);
        QCOMPARE(main.windowTitle(), QStringLiteral("Tallyvane - ") + expected);
        QVERIFY(!main.screens()->find(QStringLiteral("firstRunChoices")));
        // The file is a master file that opens, with the rows it should hold.
        DbError error;
        const auto db = Database::open(expected, Settings::databasePassword(), &error);
        QVERIFY(db);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Client")).toInt() > 0, demoRows);
        QVERIFY(!main.offerFirstRunChoices());
    }

    void cancelledChoiceChangesNothing()
    {
        Settings::setLocation(QString());
        user->filesToSave.clear();
        user->filesToOpen.clear();
        MdiMain main;
        QWidget *choices = main.offerFirstRunChoices();
        QVERIFY(choices);
        choices->findChild<QPushButton *>(QStringLiteral("cmdFirstNew"))->click();
        choices->findChild<QPushButton *>(QStringLiteral("cmdFirstOpen"))->click();
        QCOMPARE(Settings::location(), QString());
        QVERIFY(main.screens()->find(QStringLiteral("firstRunChoices")));
    }

    void fileOnTheCommandLineIsForThisRunOnly()
    {
        Settings::setLocation(existing);
        const QString named = CommandLine::masterFile({QStringLiteral("tallyvane"), QStringLiteral("other.mdb")});
        QCOMPARE(named, QDir::current().absoluteFilePath(QStringLiteral("other.mdb")));
        QCOMPARE(CommandLine::masterFile({QStringLiteral("tallyvane")}), QString());

        Settings::setSessionLocation(named);
        QCOMPARE(Settings::location(), named);
        MdiMain main;
        QCOMPARE(main.windowTitle(), QStringLiteral("Tallyvane - ") + named);
        Settings::setSessionLocation(QString());
        QCOMPARE(Settings::location(), existing);  // the stored setting never changed

        // File > Open ends the session's file and stores the choice.
        Settings::setSessionLocation(named);
        Settings::setLocation(existing);
        QCOMPARE(Settings::sessionLocation(), QString());
        QCOMPARE(Settings::location(), existing);
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
