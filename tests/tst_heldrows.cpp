#include "OfficeLogins.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/LoginRole.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "db/Settings.h"
#include "db/StoredRows.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

Q_DECLARE_METATYPE(LoginRole)

// A record set that holds only part of its rows' values: the rows used
// longest ago are given up and read again by their keys when asked for.
// Whatever is held, every row shows what it shows when all are held, and
// writes land on the row they were meant for.
class TestHeldRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<Database> db;
    std::unique_ptr<OfficeLogins> office;  // the cluster's logins of each role, made on first use
    // Little enough that a few thousand log entries give most of theirs up.
    static constexpr qsizetype Held = 2 * StoredRows::BlockSize;
    static constexpr int Entries = 4000;

    // Log entries with long notes, so that they fill several blocks.
    void addEntries(int count)
    {
        QVERIFY(db->begin());
        for (int i = 0; i < count; ++i) {
            const QString note = QStringLiteral("%1 ").arg(i % 13 == 0 ? QStringLiteral("a") : QStringLiteral("B")).repeated(200)
                + QString::number(i);
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Employee, S_Date, Hours, Notes) VALUES (1, ?, ?, ?, ?)"),
                             {QStringLiteral("W%1").arg(i % 4), i % 9 == 0 ? QVariant() : QVariant(QDate(2026, 1, 1 + i % 20)),
                              i % 11 == 0 ? QVariant(2.5) : QVariant(i % 5), note}));
        }
        QVERIFY(db->commit());
    }

    static QVector<QVariantList> allValues(RecordSet &rs, const QVector<int> &order)
    {
        QVector<QVariantList> values(rs.loadedRowCount());
        for (const int r : order) {
            QVariantList row;
            for (int c = 0; c < rs.columnCount(); ++c)
                row << rs.valueAt(r, c);
            values[r] = row;
        }
        return values;
    }
    static QVector<int> forwards(int n)
    {
        QVector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    // Every row, from the last back to the first and then from the middle
    // out, so that rows are asked for again far from where they were read.
    static QVector<int> scattered(int n)
    {
        QVector<int> order = forwards(n);
        std::reverse(order.begin(), order.end());
        QVector<int> out;
        for (int step = 0; step < n; ++step)
            out << (n / 2 + (step % 2 ? step / 2 + 1 : -(step / 2)) + n) % n;
        return order + out;
    }
    // Asks for every value of rows first to last - 1.
    static void passOver(RecordSet &rs, int first, int last)
    {
        for (int r = first; r < last; ++r) {
            for (int c = 0; c < rs.columnCount(); ++c)
                rs.valueAt(r, c);
        }
    }
    int heldCount(const RecordSet &rs) const
    {
        int held = 0;
        for (int r = 0; r < rs.loadedRowCount(); ++r)
            held += rs.isRowHeld(r) ? 1 : 0;
        return held;
    }

    // Reads the whole source into rs, holding only the held limit's rows.
    bool readAllHeld(RecordSet &rs, const QString &source, const QVariantList &params = {})
    {
        rs.setDatabase(db);
        rs.setHeldRowData(Held);
        rs.setRecordSource(source, params);
        if (!rs.refresh())
            return false;
        rs.fetchAll();
        return true;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
    }
    void init()
    {
        DbError error;
        db = Database::open(env->makeMasterFile(QStringLiteral("held.mdb")), Settings::databasePassword(), &error);
        QVERIFY(db);
        addEntries(Entries);
    }
    void cleanup() { db.reset(); }

    // A login that may not read some columns of a table reads past the first
    // page of "*" and reads given-up rows again without those columns: the
    // server refuses any statement that names one.
    void aRoleReadsEveryRowWithoutItsHiddenColumns_data()
    {
        QTest::addColumn<LoginRole>("role");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("viewer") << LoginRole::Viewer << QStringList{QStringLiteral("Unit_Purchase_Price")};
        QTest::newRow("labourer") << LoginRole::Labourer
                                  << QStringList{QStringLiteral("Unit_Purchase_Price"), QStringLiteral("Unit_Sale_Price")};
    }
    void aRoleReadsEveryRowWithoutItsHiddenColumns()
    {
        QFETCH(LoginRole, role);
        QFETCH(QStringList, hidden);
        if (TestEnvironment::serverSocket().isEmpty())
            QSKIP("roles are the server's: this runs on the private cluster");
        if (!office) {  // logins are made once a process
            office = std::make_unique<OfficeLogins>();
            QString why;
            QVERIFY2(office->make(*env, QStringLiteral("heldroles"), &why), qPrintable(why));
            DbError error;
            QVERIFY2(office->admin()->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Purchase_Price, Unit_Sale_Price) "
                                                          "SELECT 'C' || g, 'Material ' || lpad(g::text, 5, '0') || repeat(' x', 200), "
                                                          "10000, 12500 FROM generate_series(1, 3000) AS g"),
                                           {}, &error),
                     qPrintable(error.detail));
        }
        const int stored = office->admin()->scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt();
        QVERIFY(stored > 3000);
        std::shared_ptr<Database> as = office->connectAs(role);
        QVERIFY(as);
        RecordSet rs;
        rs.setDatabase(as);
        rs.setHeldRowData(Held);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Materials ORDER BY Material"));
        QVERIFY2(rs.refresh(), qPrintable(rs.lastError().detail));
        rs.fetchAll();
        QVERIFY2(!rs.lastError(), qPrintable(rs.lastError().detail));
        QCOMPARE(rs.loadedRowCount(), stored);
        for (const QString &column : hidden)
            QVERIFY2(rs.columnIndex(column) < 0, qPrintable(column));
        // Rows given up come back by key, still without the hidden columns.
        QVERIFY(heldCount(rs) < rs.loadedRowCount());
        const int material = rs.columnIndex(QStringLiteral("Material"));
        const QVector<int> order = scattered(rs.loadedRowCount());
        for (const int r : order)
            QVERIFY2(!rs.valueAt(r, material).toString().isEmpty(), qPrintable(rs.lastError().detail));
        QVERIFY2(!rs.lastError(), qPrintable(rs.lastError().detail));
    }

    // Read in index order, sorted here or by the engine, with figures
    // worked out per row: rows given up and read again, in any order, show
    // what they show when every row is held.
    void rowsReadAgainAreTheRowsRead_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("date index") << "SELECT * FROM Job_Log ORDER BY S_Date";
        QTest::newRow("date index backwards, condition") << "SELECT * FROM Job_Log WHERE Hours > ? ORDER BY S_Date DESC";
        QTest::newRow("sorted by a number") << "SELECT * FROM Job_Log ORDER BY Hours DESC";
        QTest::newRow("sorted by text without regard to case") << "SELECT * FROM Job_Log ORDER BY Notes, Hours";
        QTest::newRow("sorted by an expression") << "SELECT * FROM Job_Log ORDER BY Hours + 0, Notes";
        QTest::newRow("whole table") << "Job_Log";
        QTest::newRow("figure worked out per row")
            << "SELECT Task_ID, Notes, (SELECT count(*) FROM Job_Log AS o WHERE o.Employee = Job_Log.Employee "
               "AND o.Task_ID <= Job_Log.Task_ID) AS Nth FROM Job_Log ORDER BY Employee";
    }
    void rowsReadAgainAreTheRowsRead()
    {
        QFETCH(QString, source);
        const QVariantList params = source.contains(QLatin1Char('?')) ? QVariantList{1} : QVariantList{};
        RecordSet all;
        all.setDatabase(db);
        all.setRecordSource(source, params);
        QVERIFY(all.refresh());
        all.fetchAll();
        const QVector<QVariantList> wanted = allValues(all, forwards(all.loadedRowCount()));
        QCOMPARE(heldCount(all), all.loadedRowCount());

        RecordSet rs;
        QVERIFY(readAllHeld(rs, source, params));
        QCOMPARE(rs.loadedRowCount(), all.loadedRowCount());
        QVERIFY(heldCount(rs) < rs.loadedRowCount() / 2);
        QVERIFY(rs.isRowHeld(0));  // the current row
        QCOMPARE(allValues(rs, forwards(rs.loadedRowCount())), wanted);
        QCOMPARE(allValues(rs, scattered(rs.loadedRowCount())), wanted);
        QVERIFY(heldCount(rs) < rs.loadedRowCount() / 2);
        QVERIFY(!rs.lastError());
    }

    // The row being edited stays held however far the others are read, and
    // an edit of a row read again lands on that row.
    void editsOfRowsReadAgainLand()
    {
        RecordSet rs;
        QVERIFY(readAllHeld(rs, QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date")));
        const int notes = rs.columnIndex(QStringLiteral("Notes"));
        const int id = rs.columnIndex(QStringLiteral("Task_ID"));
        const int mid = Entries / 2;
        QVERIFY(!rs.isRowHeld(mid));
        QVERIFY(rs.moveTo(mid));
        const qlonglong key = rs.currentKey();
        QCOMPARE(rs.valueAt(mid, id).toLongLong(), key);
        QVERIFY(rs.edit());
        passOver(rs, 0, mid - 1000);  // everything else read meanwhile
        passOver(rs, mid + 1000, Entries);
        QVERIFY(rs.isRowHeld(mid));
        QVERIFY(rs.setColumn(QStringLiteral("Notes"), QStringLiteral("changed here")));
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Notes FROM Job_Log WHERE rowid = ?"), {key}).toString(),
                 QStringLiteral("changed here"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Notes = 'changed here'")).toInt(), 1);

        // Read again once it is no longer current, it shows the change.
        QVERIFY(rs.moveTo(0));
        passOver(rs, mid + 1000, Entries);
        QVERIFY(!rs.isRowHeld(mid));
        QCOMPARE(rs.valueAt(mid, notes).toString(), QStringLiteral("changed here"));
        QCOMPARE(rs.valueAt(mid, id).toLongLong(), key);

        // Bound controls and deleting work on a row read again.
        QLineEdit box;
        rs.bindControl(&box, QStringLiteral("Notes"));
        passOver(rs, 0, mid - 1000);
        const int later = Entries - 500;
        QVERIFY(!rs.isRowHeld(later));
        QVERIFY(rs.moveTo(later));
        QCOMPARE(box.text(), rs.valueAt(later, notes).toString());
        QVERIFY(!box.text().isEmpty());
        const qlonglong gone = rs.currentKey();
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Log WHERE rowid = ?"), {gone}).toInt(), 0);
        QCOMPARE(rs.loadedRowCount(), Entries - 1);
        QCOMPARE(rs.valueAt(mid, notes).toString(), QStringLiteral("changed here"));
    }

    // A row added here that the source's condition leaves out stays, and
    // comes back whole when read again.
    void rowsAddedHereComeBack()
    {
        RecordSet rs;
        QVERIFY(readAllHeld(rs, QStringLiteral("SELECT * FROM Job_Log WHERE Hours > ? ORDER BY S_Date"), {2}));
        const int count = rs.loadedRowCount();
        QVERIFY(rs.addRow({{QStringLiteral("Job_ID"), 1}, {QStringLiteral("Hours"), 0}, {QStringLiteral("Notes"), QStringLiteral("added")}}));
        QCOMPARE(rs.loadedRowCount(), count + 1);
        passOver(rs, count / 2, count - 300);
        QVERIFY(!rs.isRowHeld(count));
        QCOMPARE(rs.valueAt(count, rs.columnIndex(QStringLiteral("Notes"))).toString(), QStringLiteral("added"));
        QCOMPARE(rs.valueAt(count, rs.columnIndex(QStringLiteral("Hours"))).toDouble(), 0.0);
    }

    // A row another user deleted after it was read keeps its place with no
    // values; the rows around it are read as before.
    void rowDeletedElsewhereHasNoValues()
    {
        RecordSet rs;
        QVERIFY(readAllHeld(rs, QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date")));
        const int id = rs.columnIndex(QStringLiteral("Task_ID"));
        const int mid = Entries / 2;
        const qlonglong gone = rs.valueAt(mid, id).toLongLong();
        const qlonglong before = rs.valueAt(mid - 1, id).toLongLong();
        const qlonglong after = rs.valueAt(mid + 1, id).toLongLong();
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = ?"), {gone}));
        passOver(rs, mid + 1000, Entries);
        QVERIFY(!rs.isRowHeld(mid));
        QCOMPARE(rs.loadedRowCount(), Entries);
        QVERIFY(rs.valueAt(mid, id).isNull());
        QCOMPARE(rs.valueAt(mid - 1, id).toLongLong(), before);
        QCOMPARE(rs.valueAt(mid + 1, id).toLongLong(), after);
        QVERIFY(!rs.lastError());
    }

    // A column list that takes parameters could not be read again alike, so
    // such a source holds every row.
    void parametersInTheColumnListKeepEveryRow()
    {
        RecordSet rs;
        QVERIFY(readAllHeld(rs, QStringLiteral("SELECT *, ? AS Tag FROM Job_Log ORDER BY S_Date"), {QStringLiteral("t")}));
        QCOMPARE(heldCount(rs), Entries);
    }

    // A grid holds part of the rows it scrolled through; other record sets
    // hold every row they read.
    void gridsHoldPartOfTheirRows()
    {
        RecordSet rs;
        QCOMPARE(rs.heldRowData(), 0);
        QTableView view;
        GridBinding grid(&view, &rs, {{QStringLiteral("Notes"), QStringLiteral("Notes"), QString()}});
        QCOMPARE(rs.heldRowData(), RecordSet::GridRowData);
    }
};

QTEST_MAIN(TestHeldRows)
#include "tst_heldrows.moc"
