#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "db/SqliteDatabase.h"
#include "db/SqliteStatementCache.h"

#include <QtTest>
#include <sqlcipher/sqlite3.h>

// The file engine keeps statements prepared for their texts: a text run
// again gives the same results as a fresh one, a text run again while its
// statement is still being read works on its own, nothing of one use (bound
// values, an error, a read lock) reaches the next, and the statements kept
// are given up when the schema changes and before the connection closes.
class TestStatementCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<Database> db;

    SqliteDatabase &file() { return static_cast<SqliteDatabase &>(*db); }

    // Every statement the connection has prepared and not finalized.
    static int statementsOn(sqlite3 *connection)
    {
        int n = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s))
            ++n;
        return n;
    }

    std::shared_ptr<Database> openAgain(int busyTimeoutMs)
    {
        Database::Options options;
        options.busyTimeoutMs = busyTimeoutMs;
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error, options);
        if (!other)
            qWarning() << "reopening failed:" << error.detail;
        return other;
    }

    QStringList clientsFrom(const QString &from)
    {
        DbError error;
        Statement st(*db, QStringLiteral("SELECT Client FROM Client WHERE Client >= ? ORDER BY Client"), &error);
        QStringList names;
        if (!st.bind({from}, &error))
            return {QStringLiteral("bind failed: ") + error.detail};
        while (st.next(&error))
            names << st.raw(0).toString();
        if (error)
            names << QStringLiteral("failed: ") + error.detail;
        return names;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        if (TestEnvironment::onServer())
            QSKIP("the statements kept prepared here are the file engine's");
    }

    void init()
    {
        DbError error;
        db = Database::open(env->makeMasterFile(QStringLiteral("cache.mdb")), Settings::databasePassword(), &error);
        QVERIFY2(db, qPrintable(error.detail));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Client) VALUES ('Alder'), ('Birch'), ('Cedar')")));
    }
    void cleanup() { db.reset(); }

    void textRunAgainIsKeptAndReadsItsOwnValues_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << QStringLiteral("A") << QStringList{QStringLiteral("Alder"), QStringLiteral("Birch"), QStringLiteral("Cedar")};
        QTest::newRow("from B") << QStringLiteral("B") << QStringList{QStringLiteral("Birch"), QStringLiteral("Cedar")};
        QTest::newRow("none") << QStringLiteral("D") << QStringList{};
    }
    void textRunAgainIsKeptAndReadsItsOwnValues()
    {
        QFETCH(QString, from);
        QFETCH(QStringList, expected);
        QCOMPARE(clientsFrom(from), expected);
        const std::size_t kept = file().keptStatements();
        QVERIFY(kept >= 1);
        // Alternating with other values: each run reads its own.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(clientsFrom(QStringLiteral("C")), QStringList{QStringLiteral("Cedar")});
            QCOMPARE(clientsFrom(from), expected);
        }
        QCOMPARE(file().keptStatements(), kept);
        QCOMPARE(statementsOn(db->handle()), int(kept));
    }

    // A text run again inside the loop reading it, and a write of one text
    // while another statement of that text is open, each work on their own.
    void textRunAgainWhileItsStatementIsRead()
    {
        DbError error;
        const QString sql = QStringLiteral("SELECT Client FROM Client WHERE Client >= ? ORDER BY Client");
        Statement outer(*db, sql, &error);
        QVERIFY(outer.bind({QStringLiteral("A")}, &error));
        QStringList seen, inner;
        while (outer.next(&error)) {
            seen << outer.raw(0).toString();
            inner << db->scalar(sql, {outer.raw(0).toString() + QStringLiteral("z")}).toString();
            QCOMPARE(clientsFrom(QStringLiteral("B")), (QStringList{QStringLiteral("Birch"), QStringLiteral("Cedar")}));
        }
        QVERIFY2(!error, qPrintable(error.detail));
        QCOMPARE(seen, (QStringList{QStringLiteral("Alder"), QStringLiteral("Birch"), QStringLiteral("Cedar")}));
        QCOMPARE(inner, (QStringList{QStringLiteral("Birch"), QStringLiteral("Cedar"), QString()}));

        const QString insert = QStringLiteral("INSERT INTO Client (Client, Client_Suburb) VALUES (?, ?)");
        Statement first(*db, insert, &error);
        Statement second(*db, insert, &error);
        QVERIFY(first.bind({QStringLiteral("Dogwood"), QStringLiteral("Leeds")}, &error));
        QVERIFY(second.bind({QStringLiteral("Elm"), QStringLiteral("York")}, &error));
        QVERIFY(!second.next(&error) && !error);
        QVERIFY(!first.next(&error) && !error);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Client_Suburb FROM Client WHERE Client = ?"), {QStringLiteral("Dogwood")}).toString(),
                 QStringLiteral("Leeds"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT Client_Suburb FROM Client WHERE Client = ?"), {QStringLiteral("Elm")}).toString(),
                 QStringLiteral("York"));
    }

    // Two statements of one text handed back: one is kept, the other
    // finalized, so the connection holds no more than the cache keeps.
    void onlyOneStatementOfATextIsKept()
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM Client WHERE Client < ?");
        DbError error;
        const std::size_t before = file().keptStatements();
        {
            Statement a(*db, sql, &error);
            Statement b(*db, sql, &error);
            Statement c(*db, sql, &error);
            QVERIFY(a.isValid() && b.isValid() && c.isValid());
        }
        QCOMPARE(file().keptStatements(), before + 1);
        QCOMPARE(statementsOn(db->handle()), int(file().keptStatements()));
        QCOMPARE(db->scalar(sql, {QStringLiteral("C")}).toLongLong(), 2);
    }

    // Values bound for one use are gone by the next: a statement taken
    // from the cache and run without binding reads its parameters as null.
    void boundValuesDoNotReachTheNextUse()
    {
        const QString sql = QStringLiteral("SELECT ? IS NULL, count(*) FROM Client WHERE Client = ?");
        DbError error;
        QVariant seen;
        {
            Statement st(*db, sql, &error);
            QVERIFY(st.bind({5, QStringLiteral("Alder")}, &error));
            QVERIFY(st.next(&error));
            QCOMPARE(st.raw(0).toLongLong(), 0);
            QCOMPARE(st.raw(1).toLongLong(), 1);
        }
        const std::size_t kept = file().keptStatements();
        Statement again(*db, sql, &error);
        QCOMPARE(file().keptStatements(), kept - 1);  // taken from the cache
        QVERIFY(again.next(&error));
        QCOMPARE(again.raw(0).toLongLong(), 1);
        QCOMPARE(again.raw(1).toLongLong(), 0);
    }

    // A use that failed (a refused write, a lock held elsewhere) leaves the
    // statement ready: the next use of the text runs.
    void failedUseLeavesTheTextUsable()
    {
        const QString insert = QStringLiteral("INSERT INTO Employee (Emp_Name) VALUES (?)");
        DbError error;
        QVERIFY2(db->exec(insert, {QStringLiteral("Pat Lee")}, &error), qPrintable(error.detail));
        QVERIFY(!db->exec(insert, {QStringLiteral("PAT LEE")}, &error));
        QCOMPARE(error.kind, DbError::DuplicateValue);
        QVERIFY2(db->exec(insert, {QStringLiteral("Fir")}, &error), qPrintable(error.detail));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Employee")).toLongLong(), 2);

        auto other = openAgain(50);
        QVERIFY(other);
        QVERIFY(other->begin(&error));
        QVERIFY(other->exec(insert, {QStringLiteral("Gum")}, &error));
        QVERIFY(!db->begin(&error));
        QCOMPARE(error.kind, DbError::Locked);
        QVERIFY(!db->inTransaction());
        QVERIFY(other->commit(&error));
        QVERIFY2(db->begin(&error), qPrintable(error.detail));
        QVERIFY(db->exec(insert, {QStringLiteral("Hazel")}, &error));
        QVERIFY(db->commit(&error));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Employee")).toLongLong(), 4);
    }

    // A read stopped after its first row keeps no lock: another user of the
    // file can write at once.
    void keptStatementHoldsNoReadLock()
    {
        QCOMPARE(db->scalar(QStringLiteral("SELECT Client FROM Client ORDER BY Client")).toString(), QStringLiteral("Alder"));
        QVERIFY(file().keptStatements() >= 1);
        auto other = openAgain(50);
        QVERIFY(other);
        DbError error;
        QVERIFY2(other->begin(&error), qPrintable(error.detail));
        QVERIFY(other->exec(QStringLiteral("DELETE FROM Client WHERE Client = 'Cedar'"), {}, &error));
        QVERIFY2(other->commit(&error), qPrintable(error.detail));
        QCOMPARE(clientsFrom(QStringLiteral("A")), (QStringList{QStringLiteral("Alder"), QStringLiteral("Birch")}));
    }

    // A change of schema, by script or by statement, gives up every kept
    // statement (and one out at the time as it comes back); the texts then
    // read the schema as it now is.
    void schemaChangeGivesUpTheKeptStatements_data()
    {
        QTest::addColumn<bool>("byScript");
        QTest::newRow("script") << true;
        QTest::newRow("statement") << false;
    }
    void schemaChangeGivesUpTheKeptStatements()
    {
        QFETCH(bool, byScript);
        auto change = [&](const QString &sql) { return byScript ? db->execScript(sql) : db->exec(sql); };
        QVERIFY(change(QStringLiteral("CREATE TABLE Scratch (a INTEGER)")));
        QCOMPARE(file().keptStatements(), std::size_t(0));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Scratch (a) VALUES (?)"), {1}));
        const QString all = QStringLiteral("SELECT * FROM Scratch");
        DbError error;
        {
            Statement st(*db, all, &error);
            QVERIFY(st.next(&error));
            QCOMPARE(st.columnCount(), 1);
        }
        QVERIFY(clientsFrom(QStringLiteral("A")).size() == 3);
        QVERIFY(file().keptStatements() >= 2);
        {
            Statement out(*db, QStringLiteral("SELECT count(*) FROM Client"), &error);
            QVERIFY(change(QStringLiteral("ALTER TABLE Scratch ADD COLUMN b INTEGER")));
            QCOMPARE(file().keptStatements(), std::size_t(0));
            QVERIFY(out.next(&error));
            QCOMPARE(out.raw(0).toLongLong(), 3);
        }
        QCOMPARE(file().keptStatements(), std::size_t(0));
        QCOMPARE(statementsOn(db->handle()), 0);
        {
            Statement after(*db, all, &error);
            QVERIFY2(after.next(&error), qPrintable(error.detail));
            QCOMPARE(after.columnCount(), 2);
        }
        QVERIFY(change(QStringLiteral("DROP TABLE Scratch")));
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO Scratch (a) VALUES (?)"), {2}, &error));
        QVERIFY(error);
    }

    // Only so many statements are kept: the one used longest ago goes.
    void keptStatementsAreBounded()
    {
        for (int i = 0; i < int(SqliteStatementCache::DefaultCapacity) + 50; ++i)
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) + %1 FROM Client").arg(i)).toLongLong(), 3 + i);
        QCOMPARE(file().keptStatements(), SqliteStatementCache::DefaultCapacity);
        QCOMPARE(statementsOn(db->handle()), int(SqliteStatementCache::DefaultCapacity));
    }

    // The cache on a connection of its own: clearing it for closing
    // finalizes what it keeps and what comes back later, so that the
    // connection then closes (sqlite3_close refuses while any statement is
    // left); the least recently used goes first.
    void closingFinalizesEveryStatement()
    {
        sqlite3 *connection = nullptr;
        QCOMPARE(sqlite3_open_v2(":memory:", &connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        auto prepare = [&](const QByteArray &sql) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &stmt, nullptr);
            return stmt;
        };
        {
            SqliteStatementCache cache(2);
            quint64 generation = 0;
            QVERIFY(!cache.take("SELECT 1", &generation));
            cache.giveBack("SELECT 1", prepare("SELECT 1"), generation);
            cache.giveBack("SELECT 2", prepare("SELECT 2"), cache.generation());
            QCOMPARE(cache.size(), std::size_t(2));
            sqlite3_stmt *one = cache.take("SELECT 1", &generation);
            QVERIFY(one);
            QCOMPARE(sqlite3_step(one), SQLITE_ROW);  // left mid-read
            cache.giveBack("SELECT 1", one, generation);
            cache.giveBack("SELECT 3", prepare("SELECT 3"), cache.generation());
            QCOMPARE(cache.size(), std::size_t(2));
            QVERIFY(!cache.take("SELECT 2", &generation));  // used longest ago
            sqlite3_stmt *three = cache.take("SELECT 3", &generation);
            QVERIFY(three);
            cache.clear(true);
            QCOMPARE(cache.size(), std::size_t(0));
            QCOMPARE(statementsOn(connection), 1);  // the one out
            cache.giveBack("SELECT 3", three, generation);
            QCOMPARE(cache.size(), std::size_t(0));
            QCOMPARE(statementsOn(connection), 0);
        }
        QCOMPARE(sqlite3_close(connection), SQLITE_OK);
    }
};

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
