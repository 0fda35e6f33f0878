/*
 * Tests how a master file is opened and what the file itself enforces on the data put into it. The
 * first group gives Database::open() missing, foreign, cut short, locked and rekeyed files and
 * checks the error kind, as well as how CipherKeys keeps derived keys between opens. The later
 * tests write to the shared master made in initTestCase(), so those that depend on a table's
 * contents empty it first, while tests that damage, lock or rekey a file make their own. The last
 * ones run the admin tool and a creation that must fail.
 */
#include "TestEnvironment.h"

#include "db/Availability.h"
#include "db/CipherKeys.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/Money.h"
#include "db/RecordSet.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>
#include <sqlcipher/sqlite3.h>

// Opening master files, and what the file itself enforces.
class TestDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString master;

    // Gives null when the file does not open, after logging the kind and detail of the error,
    // since the caller gets no error object.
    std::shared_ptr<Database> openMaster()
    {
        DbError error;
        auto db = Database::open(master, Settings::databasePassword(), &error);
        if (!db)
            qWarning() << "open failed:" << DbError::kindName(error.kind) << error.detail;
        return db;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = env->scratchPath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        master = env->makeMasterFile(QStringLiteral("master.mdb"));
    }

    void openingFailures_data()
    {
        QTest::addColumn<QString>("what");
        // The error kind travels as an int and is cast back in the test, where kindName() makes a
        // mismatch print as words instead of numbers.
        QTest::addColumn<int>("kind");
        QTest::newRow("empty location") << "empty" << int(DbError::FileNotFound);
        QTest::newRow("no file") << "missing" << int(DbError::FileNotFound);
        QTest::newRow("a folder") << "folder" << int(DbError::FileNotFound);
        QTest::newRow("wrong password") << "password" << int(DbError::WrongPassword);
        QTest::newRow("random bytes") << "random" << int(DbError::NotMasterFile);
        QTest::newRow("plain sqlite file") << "plain" << int(DbError::NotMasterFile);
        QTest::newRow("encrypted, other tables") << "othertables" << int(DbError::NotMasterFile);
        QTest::newRow("empty file") << "zero" << int(DbError::NotMasterFile);
    }
    void openingFailures()
    {
        QFETCH(QString, what);
        QFETCH(int, kind);
        QString path;
        QString password = Settings::databasePassword();
        if (what == QLatin1String("missing")) {
            path = env->scratchPath(QStringLiteral("nothing-here.mdb"));
        } else if (what == QLatin1String("folder")) {
            path = env->scratchPath(QString());
        } else if (what == QLatin1String("password")) {
            path = master;
            password = QStringLiteral("not-the-password");
        } else if (what == QLatin1String("random")) {
            // An encrypted file also looks like random bytes, yet this must not be reported as a
            // wrong password. SQLite page sizes are powers of two from 512 bytes up, so 5000 bytes
            // are not a whole number of pages.
            QByteArray bytes(5000, '\0');
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->generate());
            path = writeFile(QStringLiteral("random.mdb"), bytes);
        } else if (what == QLatin1String("plain")) {
            path = env->scratchPath(QStringLiteral("plain.mdb"));
            sqlite3 *raw = nullptr;
            // Opened through the plain SQLite calls with no key, so the file has a readable
            // header. Its Job table does not make it a master file.
            sqlite3_open(path.toUtf8().constData(), &raw);
            sqlite3_exec(raw, "CREATE TABLE Job (Job_ID INTEGER)", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        } else if (what == QLatin1String("othertables")) {
            path = env->scratchPath(QStringLiteral("other.mdb"));
            DbError e;
            // Encrypted with the right password, so it decrypts, and must be refused for its
            // tables. This db is released at the end of the branch, before the open below.
            auto db = Database::createEmpty(path, password, &e);
            QVERIFY(db);
            QVERIFY(db->exec(QStringLiteral("CREATE TABLE Job (Job_ID INTEGER)")));
        } else if (what == QLatin1String("zero")) {
            path = writeFile(QStringLiteral("zero.mdb"), QByteArray());
        }
        DbError error;
        auto db = Database::open(path, password, &error);
        QVERIFY(!db);
        QCOMPARE(DbError::kindName(error.kind), DbError::kindName(DbError::Kind(kind)));
        // The detail text gets logged, for example by openMaster(), so it must not carry the
        // password. The second half is needed because contains() is true for an empty string.
        QVERIFY(!error.detail.contains(password) || password.isEmpty());
    }

    // A copy cut short at a page boundary (a full disk, an interrupted copy)
    // is damaged, not locked by another password: the first page decrypts.
    void cutShortFileIsDamagedNotWrongPassword_data()
    {
        // 1 is a page count, while -2 and -1 are codes for half the pages and all but the last. A
        // file of 40 pages keeps 1, 20 or 39.
        QTest::addColumn<int>("keptPages");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<int>("kind");
        QTest::newRow("first page only") << 1 << true << int(DbError::DamagedFile);
        QTest::newRow("half the pages") << -2 << true << int(DbError::DamagedFile);
        QTest::newRow("all but the last page") << -1 << true << int(DbError::DamagedFile);
        // The password is judged first: a first page that does not decrypt means a wrong password,
        // whatever else is missing from the file.
        QTest::newRow("half the pages, wrong password") << -2 << false << int(DbError::WrongPassword);
    }
    void cutShortFileIsDamagedNotWrongPassword()
    {
        QFETCH(int, keptPages);
        QFETCH(bool, rightPassword);
        QFETCH(int, kind);
        const QString path = env->makeMasterFile(QStringLiteral("cut.mdb"), true);
        // The lambda releases its connection on return, so it does not hold the file open when it
        // is cut. It gives 0 if the open fails, which the next check catches before the division.
        const int pageSize = [&] {
            DbError e;
            auto db = Database::open(path, Settings::databasePassword(), &e);
            return db ? db->scalar(QStringLiteral("PRAGMA page_size")).toInt() : 0;
        }();
        QVERIFY(pageSize > 0);
        QFile file(path);
        const qint64 pages = file.size() / pageSize;
        // With more than four pages the three cuts differ: five pages would keep 1, 2 or 4.
        QVERIFY(pages > 4);
        const qint64 kept = keptPages == 1 ? 1 : keptPages == -2 ? pages / 2 : pages - 1;
        QVERIFY(file.resize(kept * pageSize));

        DbError error;
        const QString password = rightPassword ? Settings::databasePassword() : QStringLiteral("not-the-password");
        QVERIFY(!Database::open(path, password, &error));
        QCOMPARE(DbError::kindName(error.kind), DbError::kindName(DbError::Kind(kind)));

        // The screens say so, and point to the backup.
        Settings::setLocation(path);
        RecordSet rs;
        const Availability::Result r = Availability::check({&rs});
        // check() takes no password, so the wrong-password row has nothing to tell here.
        if (rightPassword) {
            QCOMPARE(r.error.kind, DbError::DamagedFile);
            const Availability::Message m = Availability::messageFor(r.error);
            QVERIFY2(m.text.contains(QStringLiteral("damaged")) && m.text.contains(QStringLiteral("backup")), qPrintable(m.text));
            QCOMPARE(m.title, QStringLiteral(" Unable to open Database File"));
        }
    }

    void lockedFileIsReportedAsLocked()
    {
        const QString path = env->makeMasterFile(QStringLiteral("locked.mdb"));
        DbError error;
        auto holder = Database::open(path, Settings::databasePassword(), &error);
        QVERIFY(holder);
        // Holds the file against other connections until the rollback, which also discards the
        // inserted row.
        QVERIFY(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(holder->exec(QStringLiteral("INSERT INTO Standard_Task (Standard_Task) VALUES ('x')")));
        Database::Options quick;
        // Gives up on the lock after 50 ms, so the expected failure does not hold up the test run.
        quick.busyTimeoutMs = 50;
        auto db = Database::open(path, Settings::databasePassword(), &error, quick);
        QVERIFY(!db);
        QCOMPARE(DbError::kindName(error.kind), DbError::kindName(DbError::Locked));
        holder->rollback();
        QVERIFY(Database::open(path, Settings::databasePassword(), &error, quick));
    }

    // Each screen opens its own connection: the page key is derived from the
    // password once, and a key kept for a password never opens the file for
    // another one.
    void pageKeyIsDerivedOncePerPassword()
    {
        const QString path = env->makeMasterFile(QStringLiteral("keys.mdb"), true);
        const QString password = Settings::databasePassword();
        const QString wrong = QStringLiteral("not-the-password");
        // Starts with no kept keys, and the count is then compared as a difference. If before is
        // 10, two opens give 11, two refusals 13, and the next good open still 13.
        CipherKeys::forgetAll();
        const int before = CipherKeys::derivations();
        DbError error;

        auto first = Database::open(path, password, &error);
        QVERIFY(first);
        auto second = Database::open(path, password, &error);
        QVERIFY(second);
        QCOMPARE(CipherKeys::derivations(), before + 1);
        const QVariant clients = first->scalar(QStringLiteral("SELECT count(*) FROM Client"));
        QVERIFY(clients.toInt() > 0);
        QCOMPARE(second->scalar(QStringLiteral("SELECT count(*) FROM Client")), clients);

        // A wrong password is refused every time, and nothing is kept for it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!Database::open(path, wrong, &error));
            QCOMPARE(DbError::kindName(error.kind), DbError::kindName(DbError::WrongPassword));
        }
        QCOMPARE(CipherKeys::derivations(), before + 3);
        QVERIFY(Database::open(path, password, &error));
        QCOMPARE(CipherKeys::derivations(), before + 3);

        // After the file's password is changed, the kept key of the old one
        // opens nothing and the new password opens it.
        QVERIFY(first->exec(QStringLiteral("PRAGMA rekey = 'changed-password'")));
        // Both connections are released first, so that the opens below start from the file as it
        // now is on disk.
        first.reset();
        second.reset();
        QVERIFY(!Database::open(path, password, &error));
        QCOMPARE(DbError::kindName(error.kind), DbError::kindName(DbError::WrongPassword));
        auto reopened = Database::open(path, QStringLiteral("changed-password"), &error);
        QVERIFY(reopened);
        QCOMPARE(reopened->scalar(QStringLiteral("SELECT count(*) FROM Client")), clients);
    }

    // A kept key that does not open the file (whatever the reason) does not
    // lock the user out: the password itself still opens it.
    void keptKeyThatFailsFallsBackToThePassword()
    {
        const QString path = env->makeMasterFile(QStringLiteral("stale-key.mdb"));
        const QString password = Settings::databasePassword();
        const std::optional<QByteArray> salt = CipherKeys::saltOf(path);
        QVERIFY(salt);
        CipherKeys::forgetAll();
        // SQLCipher takes a raw key as x'...' with 64 hex digits of key and 32 of salt. Ninety-six
        // A's have the right form but are not this file's key.
        CipherKeys::remember(*salt, password, "x'" + QByteArray(96, 'A') + "'");
        DbError error;
        auto db = Database::open(path, password, &error);
        QVERIFY2(db, qPrintable(DbError::kindName(error.kind)));
        QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Standard_Task")).toInt() >= 0);
        // The failed key is dropped: the next open derives the right one, and
        // the one after uses it.
        const int before = CipherKeys::derivations();
        QVERIFY(Database::open(path, password, &error));
        QVERIFY(Database::open(path, password, &error));
        QCOMPARE(CipherKeys::derivations(), before + 1);
        CipherKeys::forgetAll();
    }

    void availabilityCheckPointsRecordSetsAndReportsMissingFile()
    {
        RecordSet a, b;
        // With no location set, the result must be the same error kind as for a missing file.
        Settings::setLocation(QString());
        Availability::Result r = Availability::check({&a, &b});
        QVERIFY(!r.ok());
        QCOMPARE(r.error.kind, DbError::FileNotFound);
        const Availability::Message m = Availability::messageFor(r.error);
        QCOMPARE(m.title, QStringLiteral(" Unable to find Database File"));
        QCOMPARE(m.text, QStringLiteral("The Database file is not available or your network connection may be broken! "
                                        "Use the File Open tool to locate the Database and reconnect."));

        Settings::setLocation(master);
        r = Availability::check({&a, &b});
        QVERIFY(r.ok());
        QCOMPARE(a.database(), r.db);
        QCOMPARE(b.database(), r.db);  // one connection for the screen
    }

    void tablesHaveTheirColumnsInOrder()
    {
        auto db = openMaster();
        QVERIFY(db);
        for (const TableDef &t : Schema::tables()) {
            // Each row of table_info describes a column in table order, with the name in field 1.
            // Whole lists are compared, so an extra, missing or moved column fails.
            Statement st(*db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name), nullptr);
            QStringList names;
            while (st.next(nullptr))
                names << st.raw(1).toString();
            QStringList expected;
            for (const ColumnDef &c : t.columns)
                expected << c.name;
            QCOMPARE(names, expected);
        }
        // The loop covers what Schema lists; this count notices a table dropped from that list.
        QCOMPARE(Schema::tables().size(), size_t(9));
    }

    void countersAreNotReusedAfterDelete()
    {
        auto db = openMaster();
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('A', 'First')")));
        const qint64 first = db->lastInsertRowId();
        // Plain SQLite row numbers continue from the highest one left, so deleting row 5 at the
        // end would give 5 again. A number greater than first shows that the counter remembers
        // deleted rows, so an old reference cannot point to a new client.
        QVERIFY(db->exec(QStringLiteral("DELETE FROM Client WHERE Client_ID = ?"), {first}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('B', 'Second')")));
        QVERIFY(db->lastInsertRowId() > first);
    }

    void duplicateNamesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same") << "Alice Morgan";
        QTest::newRow("other case") << "alice MORGAN";
    }
    void duplicateNamesIgnoreLetterCase()
    {
        QFETCH(QString, second);
        auto db = openMaster();
        // The second data row runs on the same file, where Alice Morgan from the first is still
        // present and would make the first insert fail.
        db->exec(QStringLiteral("DELETE FROM Employee"));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES (?, 'Employee')"), {QStringLiteral("Alice Morgan")}));
        DbError error;
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES (?, 'Employee')"), {second}, &error));
        QCOMPARE(error.kind, DbError::DuplicateValue);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt(), 1);
    }

    void fileRefusesValuesOfTheWrongKind_data()
    {
        QTest::addColumn<QString>("sql");
        // An ordinary SQLite table would store values like these, because a declared type only
        // guides conversion. The refusal has to come from rules kept in the file.
        QTest::newRow("letters as money") << "INSERT INTO Employee (Emp_Name, Emp_SRate) VALUES ('x', 'abc')";
        // 27.5 is refused although it is a number: amounts go in through toStorage() and not as
        // binary fractions, so that sums stay exact.
        QTest::newRow("binary float as money") << "INSERT INTO Employee (Emp_Name, Emp_SRate) VALUES ('x', 27.5)";
        QTest::newRow("letters as hours") << "INSERT INTO Job_Log (Hours) VALUES ('seven')";
        QTest::newRow("date in another format") << "INSERT INTO Job_Log (S_Date) VALUES ('15/12/2026')";
        QTest::newRow("yes/no other than 0 or 1") << "INSERT INTO Job (Job_Complete) VALUES (5)";
    }
    void fileRefusesValuesOfTheWrongKind()
    {
        QFETCH(QString, sql);
        auto db = openMaster();
        DbError error;
        QVERIFY(!db->exec(sql, {}, &error));
        QCOMPARE(error.kind, DbError::InvalidData);
    }

    void defaultsAndTextOrdering()
    {
        auto db = openMaster();
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, MaterialDesc) VALUES (1, 'pending')")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT Task_ID FROM Job_Log_Mat WHERE ID = ?"), {db->lastInsertRowId()}).toInt(), 0);
        db->exec(QStringLiteral("DELETE FROM Client"));
        // The names are inserted out of order and in mixed case. By byte value the result would be
        // Acme Two, Bravo, Zulu, acme, since capitals sort first.
        for (const char *name : {"Bravo", "acme", "Zulu", "Acme Two"})
            db->exec(QStringLiteral("INSERT INTO Client (Client) VALUES (?)"), {QString::fromLatin1(name)});
        Statement st(*db, QStringLiteral("SELECT Client FROM Client ORDER BY Client"), nullptr);
        QStringList order;
        while (st.next(nullptr))
            order << st.raw(0).toString();
        QCOMPARE(order, QStringList({"acme", "Acme Two", "Bravo", "Zulu"}));
        // Equality ignores case too, so ACME finds acme, but it matches whole values and not Acme
        // Two.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Client WHERE Client = ?"), {QStringLiteral("ACME")}).toInt(), 1);
    }

    void moneySumsAreExact()
    {
        auto db = openMaster();
        db->exec(QStringLiteral("DELETE FROM Job_Materials"));
        // A thousand times 1000 units is 1000000, and at 10000 units to the whole that is 100.
        // Adding 0.1 as a binary fraction a thousand times would drift away from 100, and the
        // exact comparison would fail.
        for (int i = 0; i < 1000; ++i)
            db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, SubCost) VALUES (7, ?)"),
                     {QVariant::fromValue(Money::fromUnits(1000))});  // ten cents
        RecordSet sums;
        sums.setDatabase(db);
        sums.setRecordSource(QStringLiteral("SELECT Sum(SubCost) AS Mat_Total FROM Job_Materials WHERE Job_ID = ?"), {7});
        QVERIFY(sums.refresh());
        QCOMPARE(sums.value(QStringLiteral("Mat_Total")).value<Money>(), Money::fromWhole(100));
        sums.setRecordSource(QStringLiteral("SELECT Sum(SubCost) AS Mat_Total FROM Job_Materials WHERE Job_ID = ?"), {8});
        QVERIFY(sums.refresh());
        QVERIFY(sums.value(QStringLiteral("Mat_Total")).isNull());  // a sum over no rows is empty
    }

    void adminToolMakesEncryptedFiles_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("template") << "";
        QTest::newRow("demo") << "--demo";
    }
    void adminToolMakesEncryptedFiles()
    {
        QFETCH(QString, option);
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN not set");
        // mid(2) drops the two dashes, giving admin-demo.mdb, and the template row gets
        // admin-t.mdb. The names must differ because the tool refuses an existing file.
        const QString path = env->scratchPath(QStringLiteral("admin-%1.mdb").arg(option.isEmpty() ? QStringLiteral("t") : option.mid(2)));
        QProcess p;
        QStringList args{QStringLiteral("new-master")};
        if (!option.isEmpty())
            args << option;
        // The << adds the path to args itself, so the second start below repeats the whole command
        // with the same path.
        p.start(admin, args << path);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().contains(path.toUtf8()));
        // Refuses to overwrite without --force.
        p.start(admin, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file begins with this text, while SQLCipher by default puts its
        // random salt in the first 16 bytes.
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        DbError error;
        auto db = Database::open(path, Settings::databasePassword(), &error);
        QVERIFY(db);
        QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Standard_Task")).toInt() > 0);
        if (option == QLatin1String("--demo")) {
            QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Client")).toInt() >= 10);
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE Type = 'Contractor'")).toInt() > 0, true);
            QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Job WHERE Job_Complete = 1 AND Invoice_Paid IS NOT NULL")).toInt() >= 1);
            QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Job WHERE Invoice_Date IS NOT NULL AND Invoice_Paid IS NULL")).toInt() >= 1);
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job WHERE Job_Num <> Job_ID")).toInt(), 0);
            QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")).toInt() > 0);
        }

        const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (!cli.isEmpty()) {
            QProcess shell;
            shell.start(cli, {path});
            shell.write("SELECT count(*) FROM Job;\n");
            // Closing the input lets the shell reach its end and exit; otherwise the wait would
            // run out.
            shell.closeWriteChannel();
            QVERIFY(shell.waitForFinished(20000));
            QVERIFY(shell.readAllStandardError().contains("not a database"));
            shell.start(cli, {path});
            // The key must be given before the first statement that reads the file.
            shell.write(QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM Standard_Task;\n").arg(Settings::databasePassword()).toUtf8());
            shell.closeWriteChannel();
            QVERIFY(shell.waitForFinished(20000));
            QVERIFY(shell.readAllStandardOutput().trimmed().toInt() > 0);
        }
    }

    void failedCreationLeavesNoFile()
    {
        // The parent folder does not exist, so creation cannot succeed and must return false with
        // an error text.
        const QString path = env->scratchPath(QStringLiteral("no-such-folder/new.mdb"));
        QString error;
        QVERIFY(!MasterFileBuilder::create(path, QStringLiteral("pw"), MasterFileBuilder::Content::Template, false, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

// Runs with a QCoreApplication, so no display is needed and tests here must not create widgets.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
