/*
 * Drives the program's screens and record sets against a server whose sessions are cut or which is
 * stopped and restarted, then checks the messages shown, the rows stored and what the screen still
 * holds. init() builds a fresh master project, a message recorder and a connection for each test;
 * cleanup() starts the server and takes these down again, screens first. The usual path is to open
 * a screen, apply a fault, click a button, compare the messages with the text Availability gives,
 * start the server and click again. Faults hit the whole cluster, so the run is skipped unless one
 * is set aside for it.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Availability.h"
#include "db/Database.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "logging/FrmJLog.h"
#include "logging/FrmLEntry.h"
#include "masters/FrmClnt.h"
#include "masters/FrmEmp.h"
#include "masters/FrmMat.h"
#include "masters/FrmSTask.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobList.h"
#include "reports/FrmReport.h"
#include "reports/FrmUTasks.h"
#include "ui_FrmClnt.h"
#include "ui_FrmJLog.h"
#include "ui_FrmJobCard.h"
#include "ui_FrmMat.h"

#include <QtTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

// Open screens on a server that ends their sessions, restarts or stops for
// a while: each failure is told in the server's words, nothing half-written
// is stored, and the same screen works again once the server is back.
// Runs on a cluster of its own (see tests/CMakeLists.txt).
class TestServerFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Records in shown what the program tells the user and hands out the queued answers. It has to
    // exist before a screen is opened and outlive the screens.
    std::unique_ptr<ScriptedMessages> user;
    std::shared_ptr<Database> db;
    QString location;
    // QPointers, because a closed screen deletes itself: tests read screens.last().isNull() as
    // "this screen has closed", and cleanup() can delete the entries without touching one that is
    // already gone.
    QList<QPointer<QWidget>> screens;

    // Registers the screen for cleanup() and shows it. WA_DeleteOnClose is what turns its QPointer
    // null after a close. A null from create() is handed back unregistered, so that the caller can
    // check it.
    template <typename Screen>
    Screen *open(Screen *screen)
    {
        if (screen) {
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
            screens << screen;
        }
        return screen;
    }
    int count(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params).toInt(); }

    enum class Fault { SessionsEnded, Restarted };
    // Ending sessions leaves the server up and concerns the database at location; a restart acts
    // on the server as a whole and ignores location. Returns whether the helper succeeded, which
    // tests verify before going on.
    static bool apply(Fault fault, const QString &location)
    {
        if (fault == Fault::SessionsEnded)
            return TestEnvironment::endServerConnections(location);
        return TestEnvironment::controlServer(TestEnvironment::ServerAction::Restart);
    }

    // The server's message for a lost server, up to the server's own words.
    static QString unreachableText()
    {
        // The expected text is taken from the program's own message for FileNotFound, the kind
        // that also stands for an unreachable server, so a change of wording needs no change here.
        const QString text = Availability::messageFor(DbError(DbError::FileNotFound)).text;
        // What follows the phrase can differ from failure to failure, so told() compares the
        // beginning only. Were the phrase absent, indexOf() would give -1 and left(-1) would keep
        // the whole text.
        return text.left(text.indexOf(QStringLiteral("cannot be reached")));
    }

    // Looks through the messages shown since the last clear, not just the latest, as one failure
    // may be followed by further messages.
    bool told(const QString &text) const
    {
        for (const Message &m : user->shown) {
            if (m.text.startsWith(text))
                return true;
        }
        return false;
    }
    // Gives a failed check something to print: one "title: text" line per message.
    QString shownTexts() const
    {
        QStringList texts;
        for (const Message &m : user->shown)
            texts << m.title + QStringLiteral(": ") + m.text;
        return texts.join(QLatin1Char('\n'));
    }

    void addClient(FrmClnt *screen, const QString &name, const QString &code)
    {
        screen->ui()->txtClient->setText(name);
        screen->ui()->txtCCode->setText(code);
        QTest::mouseClick(screen->ui()->cmdCAdd, Qt::LeftButton);
    }

    // Leaves a card with unsaved work: one task row and one material row stored under a negative
    // Job_ID, and no Job row until cmdJAdd is clicked. Acme, Ann and Pipe are the names init()
    // stores.
    void fillCard(FrmJobCard *card)
    {
        auto *ui = card->ui();
        ui->txtJob->setText(QStringLiteral("Kitchen"));
        ui->txtJCode->setText(QStringLiteral("K-1"));
        ui->dbcClient->setEditText(QStringLiteral("Acme"));
        ui->dbcProLead->setEditText(QStringLiteral("Ann"));
        ui->dbcTask->setEditText(QStringLiteral("Install"));
        ui->txtEStep->setText(QStringLiteral("1"));
        ui->dbcEEmp->setCurrentText(QStringLiteral("Ann"));
        ui->txtEHours->setText(QStringLiteral("3"));
        QTest::mouseClick(ui->cmdTAdd, Qt::LeftButton);
        ui->dbcMat->setCurrentText(QStringLiteral("Pipe"));
        ui->txtMatNo->setText(QStringLiteral("2"));
        QTest::mouseClick(ui->cmdAdd, Qt::LeftButton);
    }
    // Counts rows that belong to a card not yet saved. fillCard() makes it 2 (one task, one
    // material); saving or discarding the card must bring it back to 0.
    int provisionalRows()
    {
        return count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID < 0"))
            + count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID < 0"));
    }

private slots:
    void initTestCase()
    {
        // A skip here skips the whole class, which keeps the stops and restarts away from a server
        // that other tests are using.
        if (!TestEnvironment::onServer() || qEnvironmentVariable("TALLYVANE_PG_CLUSTER_SCRIPT").isEmpty())
            QSKIP("needs a test cluster of its own (ctest runs it as tst_serverfaults_on_server)");
    }
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Half a second, set before connections are opened. The lock test needs the wait to give
        // up well within the five seconds QTRY_VERIFY polls by default.
        Database::setDefaultBusyTimeoutMs(500);
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        location = env->useMasterFile(QStringLiteral("faults"));
        DbError error;
        db = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(db);
        // These three rows are what the screens look up. The single client also matters to later
        // counts: one client added on screen makes two rows in the grid.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Contact, Emp_SRate) VALUES "
                                        "('Ann', 'Employee', 'ann@example.com', 400000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('AC', 'Acme')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price) VALUES ('P1', 'Pipe', 125000)")));
    }
    void cleanup()
    {
        // A test that failed with the server stopped leaves it running.
        TestEnvironment::controlServer(TestEnvironment::ServerAction::Start);
        // Leftover answers are replaced by a run of Yes, so that a question raised while the
        // screens go away finds an answer.
        user->answers.clear();
        for (int i = 0; i < 8; ++i)
            user->answers << Message::Answer::Yes;
        // Screens go before the connection, the messages and the environment, since their
        // destructors may still use them. Deleting a null entry does nothing.
        for (const auto &s : std::as_const(screens))
            delete s.data();
        screens.clear();
        db.reset();
        user.reset();
        env.reset();
    }

    void openScreenWorksAfterTheServerEndsItsSession_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("sessions ended") << int(Fault::SessionsEnded);
        QTest::newRow("server restarted") << int(Fault::Restarted);
    }
    void openScreenWorksAfterTheServerEndsItsSession()
    {
        QFETCH(int, fault);
        FrmClnt *clients = open(FrmClnt::create());
        QVERIFY(clients);
        // The fault comes after the screen has read its rows, so the click below meets a
        // connection that was good and has since died.
        QVERIFY(apply(Fault(fault), location));
        addClient(clients, QStringLiteral("Bolt Pty"), QStringLiteral("BO"));
        // Reconnecting is silent here: the server is up again, so the user has nothing to be told.
        QVERIFY2(user->shown.isEmpty(), qPrintable(user->last().text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Client WHERE Code = 'BO'")), 1);
        // Acme from init() plus Bolt Pty: the grid was read again and the insert was stored once,
        // not twice.
        QCOMPARE(clients->ui()->dbgClients->model()->rowCount(), 2);
    }

    void stoppedServerIsToldAndTheScreenWorksOnceItIsBack()
    {
        FrmClnt *clients = open(FrmClnt::create());
        QVERIFY(clients);
        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Stop));
        addClient(clients, QStringLiteral("Bolt Pty"), QStringLiteral("BO"));
        // Polled, since the message may arrive after the click has returned.
        QTRY_VERIFY2(told(unreachableText()), qPrintable(shownTexts()));
        QVERIFY(unreachableText().contains(QStringLiteral("on the local server")));
        QVERIFY(!user->last().text.contains(QLatin1Char('\n')));
        QVERIFY(clients->isVisible());
        // The typed name must survive the failure, because the second click below sends it without
        // typing again.
        QCOMPARE(clients->ui()->txtClient->text(), QStringLiteral("Bolt Pty"));

        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Start));
        // Drops the messages of the outage, so that the empty check after the retry speaks for the
        // retry alone.
        user->clear();
        QTest::mouseClick(clients->ui()->cmdCAdd, Qt::LeftButton);
        QVERIFY2(user->shown.isEmpty(), qPrintable(user->last().text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Client WHERE Code = 'BO'")), 1);
    }

    void failedFilterIsToldNotShownEmpty()
    {
        // With an entry stored, an empty grid without a message would pass for a true answer; the
        // stopped server has to be told instead.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Task, Job_ID, Job, Employee, S_Date, Hours) VALUES ('Paint', 1, 'Kitchen', 'Ann', ?, 2)"),
                         {QDate::currentDate()}));
        FrmJLog *log = open(FrmJLog::create());
        QVERIFY(log);
        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Stop));
        QTest::mouseClick(log->ui()->cmdFilt, Qt::LeftButton);
        QTRY_VERIFY2(told(unreachableText()), qPrintable(shownTexts()));
        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Start));
        user->clear();
        QTest::mouseClick(log->ui()->cmdFilt, Qt::LeftButton);
        // Runs the event loop for a moment, so that a message that comes late is seen before the
        // check for none.
        QTest::qWait(50);
        QVERIFY2(user->shown.isEmpty(), qPrintable(user->last().text));
    }

    void readUnderAnotherSessionsLockIsTold()
    {
        DbError error;
        const std::shared_ptr<Database> other = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(other);
        // ACCESS EXCLUSIVE conflicts even with a plain SELECT. The transaction is left open on
        // purpose, as the lock lasts until the rollback below.
        QVERIFY(other->execScript(QStringLiteral("BEGIN; LOCK TABLE materials IN ACCESS EXCLUSIVE MODE")));
        // create() may give null here because its read fails, so the result is not verified; what
        // counts is the message.
        FrmMat *materials = open(FrmMat::create());
        const QString locked = Availability::messageFor(DbError(DbError::Locked)).text;
        QTRY_VERIFY(told(locked));
        QVERIFY(!locked.contains(QStringLiteral("Database file")));
        other->rollback();
        // The entry in screens turns null with this delete, so cleanup() does not delete the
        // screen again.
        if (materials)
            delete materials;
    }

    void cardKeepsItsUnsavedWorkUntilTheServerIsBack()
    {
        FrmJobCard *card = open(FrmJobCard::create());
        QVERIFY(card);
        fillCard(card);
        QCOMPARE(provisionalRows(), 2);
        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Stop));
        QTest::mouseClick(card->ui()->cmdJAdd, Qt::LeftButton);
        QTRY_VERIFY2(told(unreachableText()), qPrintable(shownTexts()));
        QVERIFY(!screens.last().isNull());
        QCOMPARE(card->ui()->txtJob->text(), QStringLiteral("Kitchen"));

        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Start));
        QTest::mouseClick(card->ui()->cmdJAdd, Qt::LeftButton);
        // The delete after a close waits for the event loop, hence the polling. The closed card
        // shows that the second save went through.
        QTRY_VERIFY(screens.last().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job")), 1);
        // The provisional rows now belong to a real job: one task and one material, neither
        // doubled by the failed first attempt, and none left under a negative Job_ID.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID > 0")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID > 0")), 1);
        QCOMPARE(provisionalRows(), 0);
    }

    void closingACardAfterARestartRemovesItsRows()
    {
        FrmJobCard *card = open(FrmJobCard::create());
        QVERIFY(card);
        fillCard(card);
        QCOMPARE(provisionalRows(), 2);
        QVERIFY(apply(Fault::Restarted, location));
        // Queued before close(), because a question asked during the close takes its answer at
        // once.
        user->answers << Message::Answer::Yes;
        card->close();
        QTRY_VERIFY(screens.last().isNull());
        QVERIFY2(user->shown.isEmpty(), qPrintable(shownTexts()));
        QCOMPARE(provisionalRows(), 0);
    }

    void lostConnectionIsNotAMissingMaterial()
    {
        FrmJobCard *card = open(FrmJobCard::create());
        QVERIFY(card);
        auto *ui = card->ui();
        // Pipe does exist, so a "Not Found" message would blame the data for what is a lost
        // connection.
        ui->dbcMat->setCurrentText(QStringLiteral("Pipe"));
        ui->txtMatNo->setText(QStringLiteral("2"));
        QVERIFY(TestEnvironment::controlServer(TestEnvironment::ServerAction::Stop));
        QTest::mouseClick(ui->cmdAdd, Qt::LeftButton);
        QTRY_VERIFY2(told(unreachableText()), qPrintable(shownTexts()));
        for (const Message &m : std::as_const(user->shown))
            QVERIFY2(!m.title.contains(QStringLiteral("Not Found")), qPrintable(m.title));
    }

    // The connection dies while an edit is on its way to the server (its
    // backend killed in the middle of the UPDATE): whether it was stored is
    // not known, so it is not sent again; the row is read again on a new
    // connection and what was typed stays for the user to save.
    void editWhoseOutcomeIsUnknownIsNotSentAgain()
    {
        // The trigger holds an UPDATE of a client for three seconds, which gives the kill at 800
        // ms a statement that is surely under way.
        QVERIFY(db->execScript(QStringLiteral(
            "CREATE FUNCTION slow_client() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_sleep(3); RETURN NEW; END $$; "
            "CREATE TRIGGER slow_client BEFORE UPDATE ON client FOR EACH ROW EXECUTE FUNCTION slow_client()")));
        DbError error;
        const std::shared_ptr<Database> writer = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(writer);
        // The process id of the writer's own server process, read before the edit, as the
        // connection is busy during it.
        const qint64 pid = writer->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QVERIFY(pid > 0);
        RecordSet clients;
        clients.setDatabase(writer);
        clients.setRecordSource(QStringLiteral("SELECT Client_ID, Client FROM Client"));
        QVERIFY(clients.refresh());
        QVERIFY(clients.edit());
        QVERIFY(clients.setColumn(QStringLiteral("Client"), QStringLiteral("Acme Two")));
        // A second thread is needed because update() blocks this one. PostgreSQL answers a
        // SIGKILLed backend by ending the other sessions too and running recovery, so db loses its
        // connection as well.
        std::thread killer([pid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ::kill(pid_t(pid), SIGKILL);
        });
        const bool saved = clients.update();
        // Joined before the next check: a failed QVERIFY returns from the function, and destroying
        // a thread still joinable would end the program.
        killer.join();
        QVERIFY(!saved);
        QCOMPARE(clients.lastError().kind, DbError::OutcomeUnknown);
        // The server rolls the killed write back as it recovers; nothing
        // sent it again.
        QTRY_VERIFY_WITH_TIMEOUT(db->scalar(QStringLiteral("SELECT Client FROM Client")).toString()
                                     == QStringLiteral("Acme"), 30000);
        const QString unknown = Availability::messageFor(DbError(DbError::OutcomeUnknown)).text;
        QVERIFY(unknown.contains(QStringLiteral("not known")));
    }

    void aWorkstationHoldsOneConnectionForAllItsScreens()
    {
        const int before = TestEnvironment::programConnections(location);
        QVERIFY(before >= 1);  // this test's own
        QVERIFY(open(FrmClnt::create()));
        QVERIFY(open(FrmEmp::create()));
        QVERIFY(open(FrmMat::create()));
        QVERIFY(open(FrmSTask::create()));
        QVERIFY(open(FrmJobCard::create()));
        QVERIFY(open(FrmJobList::create()));
        QVERIFY(open(FrmJLog::create()));
        QVERIFY(open(FrmLEntry::create()));
        QVERIFY(open(FrmUTasks::create()));
        QVERIFY(open(FrmReport::create()));
        // Ten screens are open by now; at most two connections more than before rules out one per
        // screen.
        QVERIFY(TestEnvironment::programConnections(location) - before <= 2);
        QVERIFY(user->shown.isEmpty());
    }
};

QTEST_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
