#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/CommandLine.h"
#include "app/FirstRunChoices.h"
#include "db/Availability.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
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

    void newMasterFileWithoutDocuments_data()
    {
        QTest::addColumn<QString>("answer");  // what the user leaves in the dialog; %1 = home
        QTest::addColumn<QString>("made");    // under home
        QTest::newRow("the name proposed") << "%1/Projects.mdb" << "Projects.mdb";
        QTest::newRow("a bare name") << "Mine" << "Mine.mdb";
    }

    // On an account without ~/Documents the dialog starts in the home
    // folder, and the file goes there, never into the process's current
    // folder; the location names it in full.
    void newMasterFileWithoutDocuments()
    {
        QFETCH(QString, answer);
        QFETCH(QString, made);
        QTemporaryDir home, current;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QVERIFY(QDir::setCurrent(current.path()));
        const QString homePath = QFileInfo(home.path()).absoluteFilePath();
        Settings::setLocation(QString());
        user->filesToSave = {SaveFileChoice{answer.contains("%1") ? answer.arg(homePath) : answer, 0}};
        user->saveRequests.clear();
        MdiMain main;
        QWidget *choices = main.offerFirstRunChoices();
        QVERIFY(choices);
        choices->findChild<QPushButton *>(QStringLiteral("cmdFirstNew"))->click();
        qputenv("HOME", savedHome);
        QDir::setCurrent(QDir::tempPath());

        QCOMPARE(user->saveRequests.size(), 1);
        QCOMPARE(user->saveRequests.first().suggestedPath, homePath + QStringLiteral("/Projects.mdb"));
        const QString expected = homePath + QLatin1Char('/') + made;
        QVERIFY(QFileInfo(expected).isFile());
        QCOMPARE(Settings::location(), expected);
        QVERIFY(QDir(current.path()).isEmpty());
    }

    void missingFileIsNamed_data()
    {
        QTest::addColumn<QString>("kind");  // "stored", "command line", "folder"
        QTest::addColumn<QString>("said");  // %1 = the location
        QTest::newRow("the stored location's file is gone") << "stored" << "The file %1 does not exist.";
        QTest::newRow("a file named on the command line is missing")
            << "command line" << "The file %1 (named on the command line) does not exist.";
        QTest::newRow("the location is a folder") << "folder" << "%1 is a folder, not a master project file.";
    }

    // The start-up message keeps its words and names the file and what is
    // wrong with it; Getting Started names it too instead of saying that no
    // file is set up.
    void missingFileIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QString location = env->scratchPath(QStringLiteral("gone/Jobs.mdb"));
        if (kind == "folder") {
            location = env->scratchPath(QStringLiteral("a folder"));
            QVERIFY(QDir().mkpath(location));
        }
        if (kind == "command line") {
            Settings::setLocation(existing);
            Settings::setSessionLocation(
                CommandLine::masterFile({QStringLiteral("tallyvane"), location}));
        } else {
            Settings::setLocation(location);
        }
        user->clear();
        MdiMain main;
        QCOMPARE(user->shown.size(), 1);
        const Message message = user->last();
        QCOMPARE(message.title, Availability::missingFileTitle() + QLatin1Char('.'));
        QVERIFY2(message.text.startsWith(Availability::mainWindowMissingFileText()), qPrintable(message.text));
        QVERIFY2(message.text.endsWith(said.arg(location)), qPrintable(message.text));
        QCOMPARE(main.windowTitle(), QStringLiteral("Tallyvane - ") + location);

        QWidget *choices = main.offerFirstRunChoices();
        QVERIFY(choices);
        const QString intro = choices->findChild<QLabel *>(QStringLiteral("lblFirstRun"))->text();
        QVERIFY2(intro.contains(said.arg(location)), qPrintable(intro));
        QVERIFY(!intro.contains(QStringLiteral("No master project file is set up yet")));
        Settings::setSessionLocation(QString());
    }

    // A file this user may not read is told apart from a missing one.
    void unreadableFileIsNamed()
    {
        const QString locked = env->makeMasterFile(QStringLiteral("locked.mdb"));
        QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner));
        QFile probe(locked);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions (root)");
        Settings::setLocation(locked);
        user->clear();
        MdiMain main;
        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.endsWith(
                     QStringLiteral("The file %1 is there but cannot be read: Permission denied.").arg(locked)),
                 qPrintable(user->last().text));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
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
