#include "db/StoredOrder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

// StoredOrder against the engine itself: the same rows ordered by the
// engine's ORDER BY and by StoredOrder must come in the same order.
class TestStoredOrder : public QObject
{
    Q_OBJECT

    sqlite3 *db = nullptr;

    void exec(const char *sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        const QByteArray text = message ? QByteArray(message) : QByteArray();
        sqlite3_free(message);
        QVERIFY2(rc == SQLITE_OK, text.constData());
    }

    // Values of every storage class, with the ties and near-ties that tell
    // orders apart: a whole number and an equal real, texts that begin
    // others, letters in both cases, letters beyond ASCII, a zero byte
    // inside a text, and blobs.
    static void bindValue(sqlite3_stmt *st, int i, quint32 pick)
    {
        static const char *const texts[] = {"", "a", "A", "ab", "aB", "Ab", "b", "B", "Z", "[", "_", "`", "\xc3\xa9",
                                            "\xc3\x89", "e", "E", "zz", "a b", "a\x01", "10", "9"};
        static const double reals[] = {-1.5, 0.0, -0.0, 1.0, 2.5, 3.0, 1e15, -1e300, 9007199254740992.0};
        static const qint64 integers[] = {-2, 0, 1, 3, 42, 9007199254740993LL, -9223372036854775807LL - 1,
                                          9223372036854775807LL};
        switch (pick % 6) {
        case 0: sqlite3_bind_null(st, i); break;
        case 1: sqlite3_bind_int64(st, i, integers[(pick / 6) % std::size(integers)]); break;
        case 2: sqlite3_bind_double(st, i, reals[(pick / 6) % std::size(reals)]); break;
        case 3:
        case 4: {
            const char *t = texts[(pick / 6) % std::size(texts)];
            sqlite3_bind_text(st, i, t, -1, SQLITE_TRANSIENT);
            break;
        }
        case 5: {
            // Two texts with a zero byte (ordered one way byte by byte, the other
            // way without regard to case), and blobs (one the bytes of a text).
            static const char zeroA[] = {'a', 0, 'z'};
            static const char zeroB[] = {'a', 0, 'y', 'y'};
            switch ((pick / 6) % 4) {
            case 0: sqlite3_bind_text(st, i, zeroA, sizeof zeroA, SQLITE_TRANSIENT); break;
            case 1: sqlite3_bind_text(st, i, zeroB, sizeof zeroB, SQLITE_TRANSIENT); break;
            case 2: sqlite3_bind_blob(st, i, "ab", 2, SQLITE_TRANSIENT); break;
            default: sqlite3_bind_blob(st, i, "\x00\xff", 2, SQLITE_TRANSIENT); break;
            }
            break;
        }
        }
    }

    static StoredRows::Cell cellOf(sqlite3_stmt *st, int i)
    {
        using S = Statement::StorageClass;
        StoredRows::Cell c;
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: c.kind = S::Null; break;
        case SQLITE_INTEGER: c.kind = S::Integer; c.integer = sqlite3_column_int64(st, i); break;
        case SQLITE_FLOAT: c.kind = S::Real; c.real = sqlite3_column_double(st, i); break;
        case SQLITE_TEXT:
            c.kind = S::Text;
            c.bytes = QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
            break;
        default:
            c.kind = S::Blob;
            c.bytes = QByteArrayView(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
            break;
        }
        return c;
    }

    QList<qint64> column0(const QByteArray &sql)
    {
        QList<qint64> keys;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return keys;
        while (sqlite3_step(st) == SQLITE_ROW)
            keys << sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return keys;
    }

private slots:
    void init()
    {
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        // No declared type: every value keeps the storage class it was given.
        exec("CREATE TABLE t (plain, folded COLLATE NOCASE)");
        exec("BEGIN");
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "INSERT INTO t (plain, folded) VALUES (?, ?)", -1, &st, nullptr), SQLITE_OK);
        QRandomGenerator random(19);
        for (int i = 0; i < 3000; ++i) {
            bindValue(st, 1, random.generate());
            bindValue(st, 2, random.generate());
            QCOMPARE(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }
    void cleanup()
    {
        sqlite3_close(db);
        db = nullptr;
    }

    void sameOrderAsTheEngine_data()
    {
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QList<int>>("columns");  // 1 = plain, 2 = folded
        QTest::addColumn<QList<bool>>("descending");
        QTest::newRow("binary") << "plain" << QList<int>{1} << QList<bool>{false};
        QTest::newRow("binary, descending") << "plain DESC" << QList<int>{1} << QList<bool>{true};
        QTest::newRow("letter case folded") << "folded" << QList<int>{2} << QList<bool>{false};
        QTest::newRow("letter case folded, descending") << "folded DESC" << QList<int>{2} << QList<bool>{true};
        QTest::newRow("two terms") << "folded, plain DESC" << QList<int>{2, 1} << QList<bool>{false, true};
        QTest::newRow("two terms, other way") << "plain DESC, folded DESC" << QList<int>{1, 2} << QList<bool>{true, true};
    }
    void sameOrderAsTheEngine()
    {
        QFETCH(QString, orderBy);
        QFETCH(QList<int>, columns);
        QFETCH(QList<bool>, descending);
        QVector<StoredOrder::Term> terms;
        for (int t = 0; t < columns.size(); ++t)
            terms << StoredOrder::Term{descending[t], columns[t] == 2 ? StoredOrder::Collation::NoCase : StoredOrder::Collation::Binary};
        StoredOrder order(terms);
        // Rows in table order, as the pass that StoredOrder sorts reads them.
        QList<qint64> keys;
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT rowid, plain, folded FROM t", -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVector<StoredRows::Cell> values;
            for (const int c : columns)
                values << cellOf(st, c);
            keys << sqlite3_column_int64(st, 0);
            order.append(keys.last(), values.constData());
        }
        sqlite3_finalize(st);
        QList<qint64> ours;
        for (const int p : order.sortedPositions())
            ours << keys[p];
        const QList<qint64> engine = column0(("SELECT rowid FROM t ORDER BY " + orderBy + ", rowid").toUtf8());
        QCOMPARE(engine.size(), 3000);
        QCOMPARE(ours, engine);
    }

    void collationsFollowed_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("followed");
        QTest::newRow("BINARY") << QByteArray("BINARY") << true;
        QTest::newRow("nocase") << QByteArray("nocase") << true;
        QTest::newRow("RTRIM") << QByteArray("RTRIM") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void collationsFollowed()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, followed);
        QCOMPARE(StoredOrder::collationNamed(name.isNull() ? nullptr : name.constData()).has_value(), followed);
    }
};

QTEST_GUILESS_MAIN(TestStoredOrder)
#include "tst_storedorder.moc"
