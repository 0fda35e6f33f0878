#include "TestEnvironment.h"

#include "db/Availability.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/MasterProjectTransfer.h"
#include "db/Money.h"
#include "db/RecordSet.h"
#include "db/Settings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

// What both engines must do alike (run once on the file and once on the test
// cluster), and what only a server location does: its opening failures and
// copies between the file and the server.
class TestEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<Database> db;

    std::shared_ptr<Database> openAgain(int busyTimeoutMs = Database::defaultBusyTimeoutMs())
    {
        Database::Options options;
        options.busyTimeoutMs = busyTimeoutMs;
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error, options);
        if (!other)
            qWarning() << "reopening failed:" << error.detail;
        return other;
    }
    qlonglong count(Database &on, const QString &table)
    {
        return on.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }
    // Row count, money sums and keys of every table, for comparing copies.
    QStringList fingerprint(const QString &location)
    {
        DbError error;
        auto on = Database::open(location, Settings::databasePassword(), &error);
        if (!on)
            return {QStringLiteral("cannot open: ") + error.detail};
        QStringList lines;
        for (const TableDef &t : Schema::tables()) {
            QStringList parts{QStringLiteral("count(*)")};
            QString key;
            for (const ColumnDef &c : t.columns) {
                if (c.type == LogicalType::Money)
                    parts << QStringLiteral("sum(%1)").arg(c.name);
                if (c.type == LogicalType::Counter)
                    key = c.name;
            }
            Statement st(*on, QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QLatin1Char(',')), t.name), &error);
            QStringList values{t.name};
            while (st.next(&error)) {
                for (int i = 0; i < st.columnCount(); ++i)
                    values << QString::number(st.raw(i).toLongLong());
            }
            if (!key.isEmpty()) {
                Statement keys(*on, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, t.name), &error);
                while (keys.next(&error))
                    values << keys.raw(0).toString();
            }
            values << QStringLiteral("high %1").arg(on->counterHighWater(t, &error).value_or(-1));
            lines << values.join(QLatin1Char(' '));
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
    }

    void init()
    {
        DbError error;
        db = Database::open(env->makeMasterFile(QStringLiteral("engine.mdb")), Settings::databasePassword(), &error);
        QVERIFY2(db, qPrintable(error.detail));
        QCOMPARE(db->engine(), TestEnvironment::onServer() ? Database::Engine::Server : Database::Engine::File);
    }
    void cleanup() { db.reset(); }

    void duplicateNameDifferingInCaseIsRefused()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.addRow({{QStringLiteral("Emp_Name"), QStringLiteral("Pat Lee")}}));
        QVERIFY(!rs.addRow({{QStringLiteral("Emp_Name"), QStringLiteral("PAT LEE")}}));
        QCOMPARE(rs.lastError().kind, DbError::DuplicateValue);
        QCOMPARE(count(*db, QStringLiteral("Employee")), 1);
    }

    // Statements of one text share what the engine prepared: each still
    // reads its own values, however many texts came between, and a text
    // reads a table's new columns after they changed.
    void statementsOfOneTextReadTheirOwnValues()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Client) VALUES ('Alder'), ('Birch'), ('Cedar')")));
        const QString byName = QStringLiteral("SELECT Client FROM Client WHERE Client >= ? ORDER BY Client");
        DbError error;
        Statement first(*db, byName, &error);
        Statement second(*db, byName, &error);
        QVERIFY2(first.isValid() && second.isValid(), qPrintable(error.detail));
        QVERIFY(first.bind({QStringLiteral("B")}, &error));
        QVERIFY(second.bind({QStringLiteral("C")}, &error));
        QVERIFY(second.next(&error));
        QVERIFY(first.next(&error));
        QCOMPARE(first.raw(0).toString(), QStringLiteral("Birch"));
        QCOMPARE(second.raw(0).toString(), QStringLiteral("Cedar"));
        QVERIFY(!second.next(&error));
        QVERIFY(first.next(&error));
        QCOMPARE(first.raw(0).toString(), QStringLiteral("Cedar"));

        for (int i = 0; i < 150; ++i)
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) + %1 FROM Client").arg(i)).toLongLong(), 3 + i);
        QCOMPARE(db->scalar(byName, {QStringLiteral("A")}).toString(), QStringLiteral("Alder"));

        QVERIFY(db->execScript(QStringLiteral("CREATE TABLE Scratch (a INTEGER)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Scratch (a) VALUES (1)")));
        const QString all = QStringLiteral("SELECT * FROM Scratch");
        Statement kept(*db, all, &error);
        QVERIFY(kept.next(&error));
        QCOMPARE(kept.columnCount(), 1);
        QVERIFY(!kept.next(&error));
        QVERIFY(db->execScript(QStringLiteral("ALTER TABLE Scratch ADD COLUMN b INTEGER")));
        Statement after(*db, all, &error);
        QVERIFY2(after.next(&error), qPrintable(error.detail));
        QCOMPARE(after.columnCount(), 2);
        QVERIFY2(kept.next(&error), qPrintable(error.detail));
        QCOMPARE(kept.columnCount(), 2);
    }

    // The key of the row an INSERT just wrote, whichever table and however
    // the key came (handed out, or written explicitly); an INSERT shows no
    // rows, and a statement that inserts nothing leaves the last key as it was.
    void lastInsertedKeyIsTheRowsOwn()
    {
        DbError error;
        QVERIFY2(db->exec(QStringLiteral("INSERT INTO Client (Client) VALUES (?)"), {QStringLiteral("Alder")}, &error),
                 qPrintable(error.detail));
        const qint64 client = db->lastInsertRowId();
        QCOMPARE(db->scalar(QStringLiteral("SELECT Client_ID FROM Client WHERE Client = ?"), {QStringLiteral("Alder")}).toLongLong(),
                 client);
        {
            Statement st(*db, QStringLiteral("INSERT INTO Employee (Emp_Name) VALUES (?)"), &error);
            QVERIFY(st.bind({QStringLiteral("Pat Lee")}, &error));
            QVERIFY(!st.next(&error));
            QVERIFY2(!error, qPrintable(error.detail));
            QCOMPARE(st.columnCount(), 0);
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT ID FROM Employee WHERE Emp_Name = ?"), {QStringLiteral("Pat Lee")}).toLongLong(),
                 db->lastInsertRowId());
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Client_ID, Client) VALUES (?, ?)"), {client + 40, QStringLiteral("Birch")}));
        QCOMPARE(db->lastInsertRowId(), client + 40);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Client) SELECT Client FROM Client WHERE Client = ?"), {QStringLiteral("None")}));
        QCOMPARE(db->changes(), 0);
        QCOMPARE(db->lastInsertRowId(), client + 40);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Client) VALUES (?)"), {QStringLiteral("Cedar")}));
        QCOMPARE(db->lastInsertRowId(), client + 41);
    }

    void textComparesAndSortsIgnoringCase()
    {
        for (const char *name : {"bob", "Alice", "Carl"})
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES (?, 'Employee')"), {QString::fromLatin1(name)}));
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Emp_Name = ? ORDER BY Emp_Name"), {QStringLiteral("BOB")});
        QVERIFY(rs.refresh());
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("bob"));
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Type = 'EMPLOYEE' ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QStringList order;
        for (bool more = rs.moveFirst(); more && !rs.isEnd(); more = rs.moveNext())
            order << rs.value(QStringLiteral("Emp_Name")).toString();
        QCOMPARE(order, QStringList({QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("Carl")}));
    }

    // Empty values sort first in ascending order and last in descending, on
    // both engines: wherever the order is given, in a subquery, with a
    // limit, and read on by the record set after its first rows.
    void emptyValuesSortFirstAscending_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascending") << "SELECT Task FROM Job_Task ORDER BY Task_Date, Task" << "none,a1,b1,c2,d3";
        QTest::newRow("ASC") << "SELECT Task FROM Job_Task ORDER BY Task_Date ASC, Task" << "none,a1,b1,c2,d3";
        QTest::newRow("descending") << "SELECT Task FROM Job_Task ORDER BY Task_Date DESC, Task DESC" << "d3,c2,b1,a1,none";
        QTest::newRow("limit") << "SELECT Task FROM Job_Task ORDER BY Task_Date, Task LIMIT 2" << "none,a1";
        QTest::newRow("subquery")
            << "SELECT Task FROM Job_Task WHERE Task_ID IN (SELECT Task_ID FROM Job_Task ORDER BY Task_Date DESC LIMIT 2) "
               "ORDER BY Task"
            << "c2,d3";
        QTest::newRow("expression") << "SELECT Task FROM Job_Task ORDER BY coalesce(Task_Date, NULL), Task" << "none,a1,b1,c2,d3";
        // A column kept off its index by a unary plus, beside additions.
        QTest::newRow("unary plus")
            << "SELECT Task FROM Job_Task WHERE +Task_Date BETWEEN '2026-01-01' AND '2026-02-01' AND 1 + 1 = 2 ORDER BY Task"
            << "a1,b1,c2";
    }
    void emptyValuesSortFirstAscending()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task, Task_Date) VALUES ('b1', '2026-01-01'), ('none', NULL), "
                                        "('d3', '2026-03-01'), ('a1', '2026-01-01'), ('c2', '2026-02-01')")));
        QStringList tasks;
        DbError error;
        Statement st(*db, sql, &error);
        QVERIFY2(st.isValid(), qPrintable(error.detail));
        while (st.next(&error))
            tasks << st.raw(0).toString();
        QVERIFY2(!error, qPrintable(error.detail));
        QCOMPARE(tasks.join(QLatin1Char(',')), expected);
    }

    void moneySumsAreExact_data()
    {
        QTest::addColumn<QList<qlonglong>>("units");
        QTest::newRow("a thousand ten-thousandths") << QList<qlonglong>(1000, 1);
        QTest::newRow("cents that floats get wrong") << QList<qlonglong>(300, 1000);  // 300 x $0.10
        QTest::newRow("the largest amounts, both signs")
            << QList<qlonglong>{Money::MaxUnits, -Money::MaxUnits, Money::MaxUnits, -1};
    }
    void moneySumsAreExact()
    {
        QFETCH(QList<qlonglong>, units);
        qlonglong expected = 0;
        {
            DbError error;
            Transaction tx(*db, &error);
            QVERIFY(tx.isActive());
            for (qlonglong u : units) {
                expected += u;
                QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, SubCost) VALUES (7, ?)"),
                                 {QVariant::fromValue(Money::fromUnits(u))}, &error));
            }
            QVERIFY(tx.commit(&error));
        }
        RecordSet sum;
        sum.setDatabase(db);
        sum.setRecordSource(QStringLiteral("SELECT Sum(SubCost) AS Mat_Total FROM Job_Materials WHERE Job_ID = ?"), {7});
        QVERIFY(sum.refresh());
        QCOMPARE(sum.value(QStringLiteral("Mat_Total")).value<Money>().units(), expected);
    }

    void countersAreNeverReused()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.addRow({{QStringLiteral("Emp_Name"), QStringLiteral("First")}}));
        QVERIFY(rs.addRow({{QStringLiteral("Emp_Name"), QStringLiteral("Second")}}));
        const qlonglong second = db->scalar(QStringLiteral("SELECT ID FROM Employee WHERE Emp_Name = 'Second'")).toLongLong();
        QVERIFY(db->exec(QStringLiteral("DELETE FROM Employee WHERE ID = ?"), {second}));
        QVERIFY(rs.addRow({{QStringLiteral("Emp_Name"), QStringLiteral("Third")}}));
        const qlonglong third = db->scalar(QStringLiteral("SELECT ID FROM Employee WHERE Emp_Name = 'Third'")).toLongLong();
        QVERIFY2(third > second, qPrintable(QStringLiteral("%1 after %2").arg(third).arg(second)));
    }

    // Another workstation is part-way through its own save of the project:
    // this save waits at most the lock timeout, reports a lock, and leaves
    // none of its rows behind; once the other save ends it succeeds.
    void saveAgainstAnotherConnectionsLockLeavesNothing()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Desc) VALUES ('Shared')")));
        const qlonglong job = db->lastInsertRowId();
        auto other = openAgain();
        QVERIFY(other);
        QVERIFY(other->begin());
        QVERIFY(other->exec(QStringLiteral("UPDATE Job SET Job_Desc = 'Theirs' WHERE Job_ID = ?"), {job}));

        auto mine = openAgain(200);
        QVERIFY(mine);
        auto save = [&](DbError *error) {
            Transaction tx(*mine, error);
            return tx.isActive()
                && mine->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Task, Hours, Task_Completed) VALUES (?, 'Dig', 2, ?)"),
                              {job, false}, error)
                && mine->exec(QStringLiteral("UPDATE Job SET Job_Desc = 'Mine' WHERE Job_ID = ?"), {job}, error)
                && tx.commit(error);
        };
        QElapsedTimer waited;
        waited.start();
        DbError error;
        QVERIFY(!save(&error));
        QCOMPARE(error.kind, DbError::Locked);
        QVERIFY(waited.elapsed() < 5000);
        QCOMPARE(count(*mine, QStringLiteral("Job_Task")), 0);
        QVERIFY(other->commit());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Job_Desc FROM Job WHERE Job_ID = ?"), {job}).toString(), QStringLiteral("Theirs"));

        QVERIFY(save(&error));
        QCOMPARE(count(*db, QStringLiteral("Job_Task")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Job_Desc FROM Job WHERE Job_ID = ?"), {job}).toString(), QStringLiteral("Mine"));
    }

    void shownLocationNeverHoldsAPassword_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file") << QStringLiteral("/srv/office/Workbrim.mdb") << QStringLiteral("/srv/office/Workbrim.mdb");
        QTest::newRow("server") << QStringLiteral("postgresql://ann@db.office:5432/projects?sslmode=require")
                                << QStringLiteral("postgresql://ann@db.office:5432/projects?sslmode=require");
        QTest::newRow("password in the authority") << QStringLiteral("postgresql://ann:hunter2@db.office/projects")
                                                   << QStringLiteral("postgresql://ann@db.office/projects");
        QTest::newRow("password as a parameter") << QStringLiteral("postgresql://ann@db.office/projects?password=hunter2&sslmode=prefer")
                                                 << QStringLiteral("postgresql://ann@db.office/projects?sslmode=prefer");
    }
    void shownLocationNeverHoldsAPassword()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(Database::displayLocation(location), shown);
    }

    // ---- A server location only ----------------------------------------

    void openingFailuresOnTheServer_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind");
        QTest::newRow("no server") << "no server" << QString() << int(DbError::FileNotFound);
        QTest::newRow("no such database") << "no database" << QString() << int(DbError::FileNotFound);
        QTest::newRow("wrong password") << "password user" << "wrong" << int(DbError::WrongPassword);
        QTest::newRow("no password and no .pgpass") << "password user" << QString() << int(DbError::WrongPassword);
        QTest::newRow("empty database") << "empty" << QString() << int(DbError::NotMasterFile);
        QTest::newRow("right password, empty database") << "password user" << "secret" << int(DbError::NotMasterFile);
    }
    void openingFailuresOnTheServer()
    {
        if (!TestEnvironment::onServer())
            QSKIP("server locations are tested with TALLYVANE_TEST_ENGINE=server");
        QFETCH(QString, what);
        QFETCH(QString, password);
        QFETCH(int, kind);
        qputenv("PGPASSFILE", env->scratchPath(QStringLiteral("no-pgpass")).toLocal8Bit());
        QString location;
        if (what == QLatin1String("no server"))
            location = QStringLiteral("postgresql://postgres@/x?host=%1").arg(env->scratchPath(QStringLiteral("nowhere")));
        else if (what == QLatin1String("no database"))
            location = TestEnvironment::serverLocation(QStringLiteral("tv_never_made"));
        else if (what == QLatin1String("empty"))
            location = env->makeServerDatabase(QStringLiteral("empty"));
        else
            location = env->makeServerDatabase(QStringLiteral("pw")).replace(QStringLiteral("//postgres@"), QStringLiteral("//tallyvane_pw@"));
        Settings::setLocation(location);
        Settings::setServerPassword(location, password);
        QElapsedTimer waited;
        waited.start();
        const Availability::Result result = Availability::check({});
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error.kind), kind);
        QVERIFY(waited.elapsed() < 15000);
        const Availability::Message message = Availability::messageFor(result.error);
        QVERIFY(!message.text.isEmpty());
        QVERIFY(!message.text.contains(QLatin1String("secret")) && !result.error.detail.contains(QLatin1String("secret")));
        QVERIFY(!message.text.contains(QLatin1String("wrong")) || password != QLatin1String("wrong"));
        Settings::setServerPassword(location, QString());
    }

    void serverLoginPassword_data()
    {
        QTest::addColumn<QString>("filePassword");  // the master file's password setting
        QTest::addColumn<QString>("keptPassword");  // kept for the server location; empty: none
        QTest::addColumn<QString>("pgpass");        // the password in PGPASSFILE; empty: no such file
        QTest::addColumn<bool>("loggedIn");
        const QString fileOnly = QStringLiteral("file-only");
        const QString right = QStringLiteral("secret");
        const QString builtIn = Settings::defaultDatabasePassword();
        QTest::newRow("kept password, not the file's") << fileOnly << right << QString() << true;
        QTest::newRow("none kept: PGPASSFILE") << fileOnly << QString() << right << true;
        QTest::newRow("kept password before PGPASSFILE") << builtIn << right << QStringLiteral("wrong") << true;
        QTest::newRow("the file password is never sent") << right << QString() << QString() << false;
        QTest::newRow("a kept password equal to the built-in one is sent")
            << builtIn << builtIn << right << false;
    }
    // Which password reaches the server: the one kept for its location,
    // else libpq's own password file, never the master file's password.
    void serverLoginPassword()
    {
        if (!TestEnvironment::onServer())
            QSKIP("server locations are tested with TALLYVANE_TEST_ENGINE=server");
        QFETCH(QString, filePassword);
        QFETCH(QString, keptPassword);
        QFETCH(QString, pgpass);
        QFETCH(bool, loggedIn);
        const QString passFile = env->scratchPath(QStringLiteral("pgpass"));
        QFile::remove(passFile);
        if (!pgpass.isEmpty()) {
            QFile file(passFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));  // libpq's rule
            file.write(QStringLiteral("*:*:*:tallyvane_pw:%1\n").arg(pgpass).toUtf8());
        }
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        const QString location = env->makeServerDatabase(QStringLiteral("login"))
                                     .replace(QStringLiteral("//postgres@"), QStringLiteral("//tallyvane_pw@"));
        Settings::setLocation(location);
        Settings::setDatabasePassword(filePassword);
        Settings::setServerPassword(location, keptPassword);
        const auto restore = qScopeGuard([&] {
            Settings::setServerPassword(location, QString());
            Settings::setDatabasePassword(Settings::defaultDatabasePassword());
        });
        const Availability::Result result = Availability::check({});
        // The database is empty: logged in, it is refused as no master project.
        QCOMPARE(int(result.error.kind), int(loggedIn ? DbError::NotMasterFile : DbError::WrongPassword));
    }

    void newMasterRefusesADatabaseHoldingTheTables()
    {
        if (!TestEnvironment::onServer())
            QSKIP("server locations are tested with TALLYVANE_TEST_ENGINE=server");
        const QString location = env->makeServerDatabase(QStringLiteral("occupied"));
        QString error;
        QVERIFY2(MasterFileBuilder::create(location, Settings::databasePassword(), MasterFileBuilder::Content::Demo, false, &error),
                 qPrintable(error));
        QVERIFY(!MasterFileBuilder::create(location, Settings::databasePassword(), MasterFileBuilder::Content::Template, false, &error));
        QVERIFY(error.contains(QLatin1String("--force")));
        DbError openError;
        auto demo = Database::open(location, Settings::databasePassword(), &openError);
        QVERIFY(demo);
        QVERIFY(count(*demo, QStringLiteral("Job")) > 0);
        QVERIFY(MasterFileBuilder::create(location, Settings::databasePassword(), MasterFileBuilder::Content::Template, true, &error));
        QCOMPARE(count(*demo, QStringLiteral("Job")), 0);
    }

    // The demo file onto the server and back to a file: every row, key,
    // money sum and counter arrives, and a copy onto a project is refused
    // unless asked for.
    void copyBetweenFileAndServerBothWays()
    {
        if (!TestEnvironment::onServer())
            QSKIP("server locations are tested with TALLYVANE_TEST_ENGINE=server");
        const QString file = env->scratchPath(QStringLiteral("demo.mdb"));
        QString error;
        QVERIFY(MasterFileBuilder::create(file, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true, &error));
        // A deleted last row: its key must not be handed out again after the copy.
        {
            DbError e;
            auto f = Database::open(file, Settings::databasePassword(), &e);
            QVERIFY(f->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = (SELECT max(Task_ID) FROM Job_Log)")));
        }
        const QString server = env->makeServerDatabase(QStringLiteral("copy"));
        const QString back = env->scratchPath(QStringLiteral("back.mdb"));

        QProcess admin;
        admin.start(qEnvironmentVariable("TALLYVANE_ADMIN"), {QStringLiteral("copy"), file, server});
        QVERIFY(admin.waitForFinished(120000));
        QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
        QVERIFY(admin.readAllStandardOutput().contains("verified"));

        const MasterProjectTransfer::Result again = MasterProjectTransfer::copy(file, server, Settings::databasePassword(), false);
        QVERIFY(!again.ok);
        QVERIFY(again.detail.contains(QLatin1String("--force")));

        const MasterProjectTransfer::Result home = MasterProjectTransfer::copy(server, back, Settings::databasePassword(), false);
        QVERIFY2(home.ok, qPrintable(home.detail));

        const QStringList original = fingerprint(file);
        QCOMPARE(fingerprint(server), original);
        QCOMPARE(fingerprint(back), original);

        DbError e;
        auto onServer = Database::open(server, Settings::databasePassword(), &e);
        QVERIFY(onServer);
        // The copy leaves the server with statistics of every table it filled.
        QCOMPARE(onServer->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_user_tables "
                                                 "WHERE last_analyze IS NULL AND last_autoanalyze IS NULL "
                                                 "AND relname = 'job_log'")).toInt(),
                 0);
        const qlonglong highest = onServer->scalar(QStringLiteral("SELECT max(Task_ID) FROM Job_Log")).toLongLong();
        QVERIFY(onServer->exec(QStringLiteral("INSERT INTO Job_Log (Job) VALUES ('after the copy')")));
        QCOMPARE(onServer->lastInsertRowId(), highest + 2);
    }
};

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
