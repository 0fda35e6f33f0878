/*
 * Runs the record set through loading, moving, editing, deleting and searching, alone, with bound
 * widgets and behind a grid, on a master file seeded with three employees before each test. A
 * typical test gives a RecordSet a connection and a source, calls refresh(), makes its changes,
 * then asks the database directly with scalar() or count(), so that what was stored is checked
 * apart from what the record set shows. Tests about other users open a second connection to the
 * same path. The order setDatabase(), setRecordSource(), refresh() comes before any reading or
 * editing.
 */
#include "QueryText.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Money.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "db/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// The bound record set: every operation screens use, on a real master file.
class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The record sets under test mostly share this connection, so scalar() on it sees what they
    // wrote. Where a test needs another user, one side works through this connection and the other
    // through a second one on db->path().
    std::shared_ptr<Database> db;

    // The table name is put into the text because a placeholder can stand for a value but not for
    // a table. Pass plain literal names.
    int count(const QString &table)
    {
        return db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    // Rates are given in units of which 10000 make one whole: 400000 is $40.00 and 275000 is
    // $27.50. The value is bound as Money, not as a bare integer. A failing QVERIFY returns from
    // this helper only; the caller runs on, with the test already marked as failed.
    void addEmployee(const QString &name, const QString &type, qlonglong rateUnits)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES (?, ?, ?)"),
                         {name, type, QVariant::fromValue(Money::fromUnits(rateUnits))}));
    }

private slots:
    void initTestCase()
    {
        // Expected texts such as $85.00 and $1,234.50 are written the American way. A fixed
        // default locale keeps formatting that follows it the same on each machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Made once and kept for all tests; init() asks it for a master file each time.
        env = std::make_unique<TestEnvironment>();
    }

    // Qt Test runs this before each test function, and again before each data row of a data-driven
    // one. The order of insertion, Bob, Ann, O'Brien, differs both from the order by name and from
    // the order by Type, so a test can tell a sorted result from an unsorted one. Several tests
    // rely on there being exactly three employees.
    void init()
    {
        const QString path = env->makeMasterFile(QStringLiteral("rs.mdb"));
        DbError error;
        db = Database::open(path, Settings::databasePassword(), &error);
        // The helper below uses db without checking it, so a failed open has to stop here.
        QVERIFY(db);
        addEmployee(QStringLiteral("Bob"), QStringLiteral("Employee"), 400000);
        addEmployee(QStringLiteral("Ann"), QStringLiteral("Contractor"), 850000);
        addEmployee(QStringLiteral("O'Brien"), QStringLiteral("Employee"), 275000);
    }
    // Runs after failed tests too. Record sets are locals of their test and are gone by now, so
    // the next init() starts with a new connection.
    void cleanup() { db.reset(); }

    // Type DESC puts Employee before Contractor, and the names order the rows within a type: Bob,
    // O'Brien, Ann. The second row already differs from the order of insertion, which proves the
    // sort.
    void refreshMakesFirstRowCurrent()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Type DESC, Emp_Name"));
        QVERIFY(rs.refresh());
        QCOMPARE(rs.currentRow(), 0);
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("Bob"));
        // 400000 units come back as a Money of 40 whole.
        QCOMPARE(rs.value(QStringLiteral("Emp_SRate")).value<Money>(), Money::fromWhole(40));
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("O'Brien"));
        QVERIFY(rs.moveLast());
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("Ann"));
        // Stepping past the last row succeeds and leaves the set at its end; only isEnd() tells it
        // from an ordinary move. moveFirst() gets back from there.
        QVERIFY(rs.moveNext());
        QVERIFY(rs.isEnd());
        QVERIFY(rs.moveFirst());
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("Bob"));

        // The same record set takes a new source with a parameter. A query without rows is a
        // successful refresh, not an error: the set is at its end, has no current row and reports
        // row -1.
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Emp_Name = ?"), {QStringLiteral("nobody")});
        QVERIFY(rs.refresh());
        QVERIFY(rs.isEnd());
        QVERIFY(!rs.hasCurrent());
        QCOMPARE(rs.currentRow(), -1);
    }

    // A bare table name serves as a source as well as a SELECT. The values are handed over as
    // text, the way an edit box holds them, and are converted to the type of their column.
    void addNewSetColumnAndUpdateWritesConvertedValues()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.addNew());
        QVERIFY(rs.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("Cara")));
        QVERIFY(rs.setColumn(QStringLiteral("Type"), QStringLiteral("Employee")));
        QVERIFY(rs.setColumn(QStringLiteral("Emp_CRate"), QStringLiteral("25")));
        QVERIFY(rs.setColumn(QStringLiteral("Emp_Incr"), QStringLiteral("12.5")));
        QVERIFY(rs.setColumn(QStringLiteral("Emp_SRate"), QStringLiteral("$1,234.50")));
        QVERIFY(rs.update());
        // The key of the stored row is what the direct queries below look it up by.
        QVERIFY(rs.lastInsertKey() > 0);
        const qint64 units = db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE ID = ?"), {rs.lastInsertKey()}).toLongLong();
        // The currency sign and the thousands separator are taken off first: 1234.50 times 10000
        // is 12345000 units.
        QCOMPARE(units, 12345000LL);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Emp_Incr FROM Employee WHERE ID = ?"), {rs.lastInsertKey()}).toDouble(), 12.5);
        // The new row joins the loaded ones without another refresh(): three seeded rows and one
        // added.
        QCOMPARE(rs.loadedRowCount(), 4);
    }

    // Each row names a column and a text that cannot be converted for it, once for money and once
    // for a plain number.
    void invalidDataStoresNothingOfTheRow_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters in money") << "Emp_SRate" << "abc";
        QTest::newRow("letters in a number") << "Emp_Incr" << "ten";
    }
    // Refusal comes from setColumn() itself and ends the pending row. The name accepted just
    // before is dropped with it, so update() has nothing to save and the table keeps its three
    // rows.
    void invalidDataStoresNothingOfTheRow()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.addNew());
        QVERIFY(rs.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("Dora")));
        QVERIFY(!rs.setColumn(column, text));
        QCOMPARE(rs.lastError().kind, DbError::InvalidData);
        QVERIFY(!rs.update());  // the pending row was given up
        QCOMPARE(count(QStringLiteral("Employee")), 3);
    }

    // The seeded name is Ann, so ann clashes only because names are unique without regard to case.
    // The clash is found by update(), when the row is sent; setColumn() still accepts the value.
    void duplicateNameIsReportedAndNothingStored()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.addNew());
        QVERIFY(rs.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("ann")));
        QVERIFY(!rs.update());
        QCOMPARE(rs.lastError().kind, DbError::DuplicateValue);
        QCOMPARE(count(QStringLiteral("Employee")), 3);
    }

    // Ordered by name, the first row is Ann, and refresh() makes it current. The first half saves
    // a change, the second gives one up.
    void editThenUpdateAndCancel()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.edit());
        QVERIFY(rs.setColumn(QStringLiteral("Contact"), QStringLiteral("0400 000 000")));
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Ann'")).toString(), QStringLiteral("0400 000 000"));
        // After the save the record set itself shows the new value, with no refresh() in between.
        QCOMPARE(rs.value(QStringLiteral("Contact")).toString(), QStringLiteral("0400 000 000"));

        QVERIFY(rs.edit());
        QVERIFY(rs.setColumn(QStringLiteral("Contact"), QStringLiteral("changed")));
        // Giving up the edit brings back the value last saved, in the record set as in the table.
        rs.cancelUpdate();
        QCOMPARE(rs.value(QStringLiteral("Contact")).toString(), QStringLiteral("0400 000 000"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Ann'")).toString(), QStringLiteral("0400 000 000"));
    }

    // The row is deleted through a second connection after it was read. edit() and setColumn()
    // still succeed, as the record set holds the row it read; the loss shows at update().
    void savingARowDeletedElsewhereFails()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        QVERIFY(other->exec(QStringLiteral("DELETE FROM Employee WHERE Emp_Name = 'Ann'")));
        QVERIFY(rs.edit());
        QVERIFY(rs.setColumn(QStringLiteral("Contact"), QStringLiteral("x")));
        QVERIFY(!rs.update());
        // A missing row is reported as Failed, which keeps it apart from ChangedByAnotherUser,
        // where the row is still there to be read again.
        QCOMPARE(rs.lastError().kind, DbError::Failed);
        // Two rows are left, so the failed save did not put the deleted one back.
        QCOMPARE(count(QStringLiteral("Employee")), 2);
    }

    // Two workstations save one material as the screens do, every field from
    // its box, each having changed a different field: both changes stay.
    void twoUsersChangingDifferentColumnsKeepBoth()
    {
        // 125000 units are $12.50, the very text saveEveryField() passes. The price therefore
        // counts as unchanged in both saves.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price, Supplier, Location) "
                                        "VALUES ('P1', 'Pipe', 125000, 'Plumb Co', 'Rack')")));
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        QVERIFY(other);
        RecordSet mine, theirs;
        mine.setDatabase(db);
        theirs.setDatabase(other);
        // Both sides have to read the row before either saves. Otherwise the second would start
        // from the first one's result and there would be no overlap to test.
        for (RecordSet *rs : {&mine, &theirs}) {
            rs->setRecordSource(QStringLiteral("SELECT * FROM Materials ORDER BY Material"));
            QVERIFY(rs->refresh());
        }
        // The && chain stops at the first refused step, so a false result can come from edit(),
        // setColumns() or update(), and no update() follows a refused value.
        auto saveEveryField = [](RecordSet &rs, const QString &supplier, const QString &location) {
            return rs.edit()
                && rs.setColumns({{QStringLiteral("Code"), QStringLiteral("P1")}, {QStringLiteral("Material"), QStringLiteral("Pipe")},
                                  {QStringLiteral("Unit_Sale_Price"), QStringLiteral("$12.50")},
                                  {QStringLiteral("Supplier"), supplier}, {QStringLiteral("Location"), location}})
                && rs.update();
        };
        // Only Location differs from what was read here, Rack becoming Bin 4; the supplier passed
        // is the one already stored.
        QVERIFY(saveEveryField(mine, QStringLiteral("Plumb Co"), QStringLiteral("Bin 4")));
        // This side still holds Rack from its first read and passes Rack again, so Location is no
        // change and stays Bin 4 in the table. Only Supplier is written.
        QVERIFY(saveEveryField(theirs, QStringLiteral("Acme Supply"), QStringLiteral("Rack")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT Supplier || '|' || Location FROM Materials")).toString(),
                 QStringLiteral("Acme Supply|Bin 4"));
        // The set was given Rack but shows Bin 4, so a successful update() also brings in what
        // others stored in the row.
        QCOMPARE(theirs.value(QStringLiteral("Location")).toString(), QStringLiteral("Bin 4"));
    }

    // A column changed by another user since the row was read is not
    // overwritten: nothing is stored, the row is read again, the typed value
    // stays in its control and the next update stores it.
    void changeByAnotherUserIsRefusedAndTheRowReadAgain()
    {
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        QVERIFY(other);
        RecordSet mine, theirs;
        mine.setDatabase(db);
        theirs.setDatabase(other);
        // Both sides hold the row of Ann with an empty Contact from here on, which is the state
        // the later save is checked against.
        for (RecordSet *rs : {&mine, &theirs}) {
            rs->setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
            QVERIFY(rs->refresh());
        }
        QLineEdit contact, name;
        // Bound controls need no edit() call: changing the text and calling update() is enough.
        // One of the two is typed into below, the other is left alone, and they must come out
        // differently.
        theirs.bindControl(&contact, QStringLiteral("Contact"));
        theirs.bindControl(&name, QStringLiteral("Emp_Name"));
        QVERIFY(mine.edit());
        QVERIFY(mine.setColumn(QStringLiteral("Contact"), QStringLiteral("0400 111 111")));
        // The name is changed as well so that a column nobody types into on the other side is out
        // of date too. The later queries have to ask for Anne for the same reason.
        QVERIFY(mine.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("Anne")));
        QVERIFY(mine.update());

        contact.setText(QStringLiteral("0400 222 222"));
        // Contact was empty when this side read it and is 0400 111 111 now, so the typed number
        // would overwrite a change its user has not seen.
        QVERIFY(!theirs.update());
        QCOMPARE(theirs.lastError().kind, DbError::ChangedByAnotherUser);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Anne'")).toString(), QStringLiteral("0400 111 111"));
        // The refusal ends the edit, and value() gives the stored number while the control keeps
        // the typed one.
        QCOMPARE(theirs.editMode(), RecordSet::EditMode::None);
        QCOMPARE(theirs.value(QStringLiteral("Contact")).toString(), QStringLiteral("0400 111 111"));
        QCOMPARE(contact.text(), QStringLiteral("0400 222 222"));  // typed, kept
        QCOMPARE(name.text(), QStringLiteral("Anne"));             // not typed, shows the other user's change

        // The row was read again by the refused save, so the comparison now starts from 0400 111
        // 111 and the kept text goes through without being typed again.
        QVERIFY(theirs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Anne'")).toString(), QStringLiteral("0400 222 222"));
    }

    // A value set to what was read is no change and writes nothing, so it
    // never undoes another user's change of that column.
    void unchangedValuesAreNotWritten()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Desc, Job_Lead, Job_Complete) VALUES ('P', 'Ann', ?)"), {false}));
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        RecordSet card;
        // The roles are turned round here: the record set works through the second connection, and
        // the fixture's own connection plays the other user.
        card.setDatabase(other);
        card.setRecordSource(QStringLiteral("SELECT * FROM Job WHERE Job_Desc = ?"), {QStringLiteral("P")});
        QVERIFY(card.refresh());
        // Done after card has read the row, so card still holds false while the table holds true.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Complete = ?"), {true}));
        QVERIFY(card.edit());
        // False is what card read, so this is no change and must not reach the table. Written out,
        // it would set the job back to not complete.
        QVERIFY(card.setColumn(QStringLiteral("Job_Complete"), false));
        QVERIFY(card.setColumn(QStringLiteral("Job_Lead"), QStringLiteral("Bob")));
        QVERIFY(card.update());
        // The CASE turns the flag into 1 or 0 before it is joined to the name, so one comparison
        // covers both columns: 1 from the other user, Bob from this save.
        QCOMPARE(db->scalar(QStringLiteral("SELECT CASE WHEN Job_Complete = 1 THEN 1 ELSE 0 END || '|' || Job_Lead FROM Job")).toString(), QStringLiteral("1|Bob"));
        // After saving, card shows true although false was passed to it.
        QCOMPARE(card.value(QStringLiteral("Job_Complete")).toBool(), true);
    }

    // Clearing a number is refused like letters, on a new row and on an
    // edited one; a number that was empty may stay empty.
    void emptyNumberIsInvalidData_data()
    {
        // The flag adding picks addNew() or edit(), and accepted is the result wanted from
        // setColumn(). Emp_Incr appears twice on purpose: empty is refused for it on a new row but
        // accepted on a stored row where it was already NULL.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("money of a new row") << true << "Emp_SRate" << false;
        QTest::newRow("number of a new row") << true << "Emp_Incr" << false;
        QTest::newRow("money cleared") << false << "Emp_SRate" << false;
        QTest::newRow("blank number cleared") << false << "Emp_CRate" << false;
        QTest::newRow("empty number left empty") << false << "Emp_Incr" << true;
    }
    void emptyNumberIsInvalidData()
    {
        QFETCH(bool, adding);
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        // Gives each stored row a filled Emp_CRate that can be cleared and an empty Emp_Incr that
        // can stay empty.
        QVERIFY(db->exec(QStringLiteral("UPDATE Employee SET Emp_CRate = 10000, Emp_Incr = NULL")));
        const QString employees = QStringLiteral("SELECT Emp_CRate, Emp_Incr, Emp_SRate FROM Employee ORDER BY rowid");
        // A picture of the number columns of all rows, compared again at the end. It shows a write
        // to any row, not just to the one being edited.
        const QString before = QueryText::rows(*db, employees);
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QVERIFY(adding ? rs.addNew() : rs.edit());
        if (adding)
            QVERIFY(rs.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("Dora")));
        // Emp_CRate gets two spaces and the other columns an empty text, so a blank entry is shown
        // to count as empty too.
        QCOMPARE(rs.setColumn(column, column == QLatin1String("Emp_CRate") ? QStringLiteral("  ") : QString()), accepted);
        if (!accepted) {
            QCOMPARE(rs.lastError().kind, DbError::InvalidData);
            // The error carries the name of the refused column, not only the kind of error.
            QCOMPARE(rs.lastError().column, column);
            QVERIFY(!rs.update());
        } else {
            // Saving an edit in which nothing changed succeeds.
            QVERIFY(rs.update());
        }
        QCOMPARE(count(QStringLiteral("Employee")), 3);
        // Holds for the accepted case as well, since an empty number left empty is not a change.
        QCOMPARE(QueryText::rows(*db, employees), before);
    }

    // Another user's write lock held longer than the wait: the write is
    // reported as a lock, nothing is stored, and it can be made again.
    void writeUnderAnotherUsersLockIsLocked()
    {
        DbError error;
        Database::Options quick;
        // A wait of 50 milliseconds lets the save give up quickly while the lock is held. The lock
        // is released only after update() returns, so a longer wait would only slow the test.
        quick.busyTimeoutMs = 50;
        auto waiting = Database::open(db->path(), Settings::databasePassword(), &error, quick);
        QVERIFY(waiting);
        RecordSet rs;
        rs.setDatabase(waiting);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QLineEdit contact;
        rs.bindControl(&contact, QStringLiteral("Contact"));
        contact.setText(QStringLiteral("typed"));
        // BEGIN IMMEDIATE takes the write lock at once, without anything having been written. The
        // set has already read its rows, so only its save meets the lock.
        QVERIFY(db->exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(!rs.update());
        QCOMPARE(rs.lastError().kind, DbError::Locked);
        // Ends the lock without changing data, so an empty Contact below proves that the refused
        // save left nothing behind.
        QVERIFY(db->exec(QStringLiteral("ROLLBACK")));
        QVERIFY(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Ann'")).isNull());
        QCOMPARE(contact.text(), QStringLiteral("typed"));
        // The typed text is still pending in the bound control, so the same call is enough to save
        // it once the lock is gone.
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Ann'")).toString(), QStringLiteral("typed"));
    }

    // Ann is first by name and is deleted; Bob, the next row, becomes current without a move.
    void deleteCurrentAndExecute()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(count(QStringLiteral("Employee")), 2);
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("Bob"));
        // Both remaining employees, Bob and O'Brien, have the Type Employee, so this empties the
        // table.
        QVERIFY(rs.execute(QStringLiteral("DELETE FROM Employee WHERE Type = ?"), {QStringLiteral("Employee")}));
        QCOMPARE(count(QStringLiteral("Employee")), 0);
        // The direct statement went past the loaded rows, so the set is read again before it is
        // asked whether it is empty. Without a current row deleteCurrent() refuses.
        QVERIFY(rs.refresh());
        QVERIFY(rs.isEmpty());
        QVERIFY(!rs.deleteCurrent());
    }

    // Pasted into a condition, the apostrophe of O'Brien would end the text early, and x' OR
    // '1'='1 would match each row. Compared as a parameter, the first is found and the second is
    // just a name nobody has.
    void findFirstComparesAsAParameter_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("found");
        QTest::newRow("apostrophe") << "O'Brien" << true;
        QTest::newRow("other case") << "o'brien" << true;
        QTest::newRow("quote injection") << "x' OR '1'='1" << false;
        QTest::newRow("absent") << "Zed" << false;
    }
    void findFirstComparesAsAParameter()
    {
        QFETCH(QString, wanted);
        QFETCH(bool, found);
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        // The comparison disregards case, so o'brien finds the row stored as O'Brien.
        QCOMPARE(rs.findFirst(QStringLiteral("Emp_Name"), wanted), found);
        // refresh() had made the first row current. A search that finds nothing leaves no current
        // row, so callers cannot go on working with the old one.
        QCOMPARE(rs.hasCurrent(), found);
        if (found)
            QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("O'Brien"));
    }

    // A set marked read-only refuses to add, edit and delete even though a row is current.
    void readOnlyRecordSetsRefuseWrites()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setReadOnly(true);
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(rs.refresh());
        QVERIFY(!rs.addNew());
        QVERIFY(!rs.edit());
        QVERIFY(!rs.deleteCurrent());
        RecordSet distinct;
        distinct.setDatabase(db);
        // Nothing marks this set read-only; its source does. One DISTINCT row can stand for
        // several stored rows, here Employee for both Bob and O'Brien, so there is no single row
        // to write back to. Three employees give two rows.
        distinct.setRecordSource(QStringLiteral("SELECT DISTINCT Type FROM Employee ORDER BY Type"));
        QVERIFY(distinct.refresh());
        QCOMPARE(distinct.rowCount(), 2);
        QVERIFY(!distinct.isUpdatable());
    }

    // A figure worked out by a subquery beside each row leaves the rows
    // plain rows of the outer table: read in pages, and written back by key.
    void subqueryColumnKeepsTheRowsWritable()
    {
        // Two entries of 2 and 3 hours for Bob make the 5.0 expected in the computed column.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Employee, Hours) VALUES (1, 'Bob', 2), (1, 'Bob', 3)")));
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT *, (SELECT Sum(Hours) FROM Job_Log WHERE Job_Log.Employee = Employee.Emp_Name) "
                                          "AS Logged FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QVERIFY(rs.isUpdatable());
        QVERIFY(rs.findFirst(QStringLiteral("Emp_Name"), QStringLiteral("Bob")));
        QCOMPARE(rs.value(QStringLiteral("Logged")).toDouble(), 5.0);
        QVERIFY(rs.edit());
        QVERIFY(rs.setColumn(QStringLiteral("Contact"), QStringLiteral("0400 000 001")));
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Contact FROM Employee WHERE Emp_Name = 'Bob'")).toString(),
                 QStringLiteral("0400 000 001"));
        // The save went to Employee alone; the table read by the subquery keeps its two rows.
        QCOMPARE(count(QStringLiteral("Job_Log")), 2);
    }

    // Binding fills each control from the current row, Ann, at once. From then on moves refill the
    // controls, and changed controls are saved.
    void boundControlsShowAndSaveTheCurrentRow()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QLineEdit name, rate;
        QLabel id;
        QComboBox type;
        // The box is not editable, so it can show a Type only if that is among its items; they are
        // added before the binding fills it.
        type.addItems({QStringLiteral("Contractor"), QStringLiteral("Employee")});
        rs.bindControl(&name, QStringLiteral("Emp_Name"));
        rs.bindControl(&rate, QStringLiteral("Emp_SRate"));
        rs.bindControl(&id, QStringLiteral("ID"));
        rs.bindControl(&type, QStringLiteral("Type"));
        QCOMPARE(name.text(), QStringLiteral("Ann"));
        QCOMPARE(rate.text(), QStringLiteral("$85.00"));
        QCOMPARE(type.currentText(), QStringLiteral("Contractor"));
        QVERIFY(!id.text().isEmpty());
        // Filling the controls from the row must not count as the user changing them, or each move
        // would cause a write.
        QVERIFY(!rs.hasBoundChanges());

        // Leaving a row writes its changed bound values first.
        rate.setText(QStringLiteral("90"));
        QVERIFY(rs.hasBoundChanges());
        // The text 90, without a currency sign, is converted on the way out and stored as 900000
        // units on the row of Ann, before Bob is shown.
        QVERIFY(rs.moveNext());
        QCOMPARE(name.text(), QStringLiteral("Bob"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE Emp_Name = 'Ann'")).toLongLong(), 900000LL);

        // Explicit edit and update with bound values.
        QVERIFY(rs.edit());
        name.setText(QStringLiteral("Robert"));
        type.setCurrentText(QStringLiteral("Contractor"));
        // No setColumn() is called: the changed name and type are taken from their controls.
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Type FROM Employee WHERE Emp_Name = 'Robert'")).toString(), QStringLiteral("Contractor"));

        // Letters in a bound money field: nothing of the row is stored.
        rate.setText(QStringLiteral("lots"));
        // Saving comes before moving, so a value that cannot be saved stops the move as well. The
        // stored rate is still the 400000 units Bob was seeded with.
        QVERIFY(!rs.moveNext());
        QCOMPARE(rs.lastError().kind, DbError::InvalidData);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE Emp_Name = 'Robert'")).toLongLong(), 400000LL);

        // Unbound controls keep their text and are not written.
        rs.unbindAll();
        name.setText(QStringLiteral("not saved"));
        // The rate box still holds lots, which blocked the move above. The move succeeds now
        // because unbound controls are neither saved nor filled.
        QVERIFY(rs.moveFirst());
        QCOMPARE(name.text(), QStringLiteral("not saved"));
    }

    void boundCheckBoxAndDate()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Desc, Job_Complete, Invoice_Date) VALUES ('P', ?, NULL)"), {false}));
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("Job"));
        QVERIFY(rs.refresh());
        QCheckBox complete;
        QDateEdit invoiced;
        // A date edit has no empty value of its own. Qt shows the special text while the date
        // equals the minimum, so the minimum stands for an empty column.
        invoiced.setMinimumDate(QDate(1900, 1, 1));
        invoiced.setSpecialValueText(QStringLiteral(" "));
        rs.bindControl(&complete, QStringLiteral("Job_Complete"));
        rs.bindControl(&invoiced, QStringLiteral("Invoice_Date"));
        QVERIFY(!complete.isChecked());
        QCOMPARE(invoiced.date(), invoiced.minimumDate());  // empty date shows the empty state
        complete.setChecked(true);
        QVERIFY(rs.update());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Job_Complete FROM Job")).toInt(), 1);
        // The minimum date is still in the control when the check box is saved, and the column
        // must stay NULL instead of receiving 1900-01-01.
        QVERIFY(db->scalar(QStringLiteral("SELECT Invoice_Date FROM Job")).isNull());
        invoiced.setDate(QDate(2026, 12, 15));
        QVERIFY(rs.update());
        // A real date is stored as text with year, month and day in that order, so that comparing
        // texts compares dates.
        QCOMPARE(db->scalar(QStringLiteral("SELECT Invoice_Date FROM Job")).toString(), QStringLiteral("2026-12-15"));
    }

    void largeListsLoadInChunksWithoutRepeats()
    {
        // One transaction around the inserts spares a commit for each of the 1000 rows.
        QVERIFY(db->begin());
        // Only five dates occur, so 200 rows share each one, and the date alone cannot say where a
        // later read should go on.
        for (int i = 0; i < 1000; ++i)
            db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Employee, S_Date, Hours) VALUES (1, ?, ?, 1)"),
                     {QStringLiteral("W%1").arg(i % 3), QDate(2026, 1, 1 + i % 5)});
        QVERIFY(db->commit());
        RecordSet rs;
        rs.setDatabase(db);
        // Many rows tie on the order; every chunk must continue where the last stopped.
        rs.setRecordSource(QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date"));
        QVERIFY(rs.refresh());
        QCOMPARE(rs.loadedRowCount(), RecordSet::ChunkSize);
        QVERIFY(!rs.isComplete());
        QVERIFY(!db->inTransaction());  // nothing held open between calls
        rs.fetchAll();
        QCOMPARE(rs.loadedRowCount(), 1000);
        QSet<qlonglong> ids;
        QDate previous;
        const int idColumn = rs.columnIndex(QStringLiteral("Task_ID"));
        const int dateColumn = rs.columnIndex(QStringLiteral("S_Date"));
        for (int r = 0; r < rs.loadedRowCount(); ++r) {
            ids.insert(rs.valueAt(r, idColumn).toLongLong());
            const QDate d = rs.valueAt(r, dateColumn).toDate();
            // An invalid previous date marks the first row, which has nothing to be compared with.
            // After that dates may repeat but not go back, across the joins between chunks too.
            QVERIFY(!previous.isValid() || previous <= d);
            previous = d;
        }
        // 1000 loaded rows with 1000 different keys mean that no row came twice and none was left
        // out.
        QCOMPARE(ids.size(), 1000);
        // Another connection can write while the list is open.
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        QVERIFY(other->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = 1")));
    }

    // Every later read continues exactly after the last row read, whatever
    // the order: index order with ties and empty values either way, sorts,
    // and orders that can only be read on in one pass.
    void laterReadsContinueInTheSourcesOrder_data()
    {
        // The expected query spells out what source leaves open: rows that tie come in rowid
        // order. It is run in one pass, and its keys are compared with those the record set
        // gathered in several reads.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");  // Task_IDs in the order the rows must come
        QTest::addColumn<int>("rows");
        QTest::newRow("date index, empty dates first")
            << "SELECT * FROM Job_Log ORDER BY S_Date" << "SELECT Task_ID FROM Job_Log ORDER BY S_Date, rowid" << 1500;
        // The dates run backwards but ties still run forwards by rowid. Walking the index simply
        // in reverse would turn the ties round as well and fail here.
        QTest::newRow("date index backwards, empty dates last")
            << "SELECT * FROM Job_Log ORDER BY S_Date DESC" << "SELECT Task_ID FROM Job_Log ORDER BY S_Date DESC, rowid" << 1500;
        QTest::newRow("two terms, mixed directions")
            << "SELECT * FROM Job_Log ORDER BY Employee ASC, S_Date DESC"
            << "SELECT Task_ID FROM Job_Log ORDER BY Employee ASC, S_Date DESC, rowid" << 1500;
        QTest::newRow("sorted") << "SELECT * FROM Job_Log ORDER BY Hours" << "SELECT Task_ID FROM Job_Log ORDER BY Hours, rowid" << 1500;
        // Large enough that the engine's cached pages are given up while the
        // sorted rows are copied.
        QTest::newRow("sorted, large") << "SELECT * FROM Job_Log ORDER BY Hours DESC"
                                       << "SELECT Task_ID FROM Job_Log ORDER BY Hours DESC, rowid" << 3 * RecordSet::LargeRead / 2;
        QTest::newRow("sorted, text without regard to case, two terms")
            << "SELECT * FROM Job_Log ORDER BY Notes DESC, Hours"
            << "SELECT Task_ID FROM Job_Log ORDER BY Notes DESC, Hours, rowid" << 3 * RecordSet::LargeRead / 2;
        QTest::newRow("sorted by an expression")
            << "SELECT * FROM Job_Log ORDER BY Hours + 0 DESC, Notes"
            << "SELECT Task_ID FROM Job_Log ORDER BY Hours + 0 DESC, Notes, rowid" << 1500;
        QTest::newRow("condition") << "SELECT * FROM Job_Log WHERE Hours > ? ORDER BY S_Date"
                                   << "SELECT Task_ID FROM Job_Log WHERE Hours > 2 ORDER BY S_Date, rowid" << 1500;
        QTest::newRow("result column's name") << "SELECT Task_ID, Employee AS Who FROM Job_Log ORDER BY Who"
                                              << "SELECT Task_ID FROM Job_Log ORDER BY Employee, rowid" << 1500;
        QTest::newRow("whole table") << "Job_Log" << "SELECT Task_ID FROM Job_Log ORDER BY rowid" << 1500;
        // Subqueries, and brackets in a text, are not the source's own.
        QTest::newRow("scalar subquery in the column list")
            << "SELECT *, (SELECT Type FROM Employee WHERE Employee.Emp_Name = Job_Log.Employee ORDER BY Type LIMIT 1) AS Kind "
               "FROM Job_Log ORDER BY S_Date"
            << "SELECT Task_ID FROM Job_Log ORDER BY S_Date, rowid" << 1500;
        // The subquery leaves out the rows of W1, which the expected query says directly with
        // Employee <> 'W1'. The bracket inside the quoted text must not be taken for the end of
        // anything.
        QTest::newRow("subquery in the condition, bracket in a text")
            << "SELECT * FROM Job_Log WHERE Hours > ? AND Notes <> ')' AND Task_ID IN (SELECT Task_ID FROM Job_Log "
               "WHERE Employee <> 'W1') ORDER BY Employee DESC"
            << "SELECT Task_ID FROM Job_Log WHERE Hours > 2 AND Notes <> ')' AND Employee <> 'W1' "
               "ORDER BY Employee DESC, rowid" << 1500;
        // The parameter is 2, and Hours + 1 > 2 is the same as the Hours > 1 of the expected
        // query. Rows without a date fail the date condition in both.
        QTest::newRow("unary plus before a name, binary plus")
            << "SELECT * FROM Job_Log WHERE +S_Date >= '2026-01-03' AND Hours + 1 > ? ORDER BY S_Date"
            << "SELECT Task_ID FROM Job_Log WHERE S_Date >= '2026-01-03' AND Hours > 1 ORDER BY S_Date, rowid" << 1500;
    }
    void laterReadsContinueInTheSourcesOrder()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QFETCH(int, rows);
        QVERIFY(db->begin());
        // Letters in both cases, accented letters and an empty text, so that an order by Notes
        // meets ties and values that differ only in case.
        static const char *const notes[] = {"b", "B", "a", "A b", "\u00e9", "\u00c9", ""};
        // The columns repeat at different intervals, so ties and empty values fall together in
        // many ways. For i = 0 the row is W0, no date, 2.5 hours and note b; for i = 7 it is W3, 2
        // January, 2 hours and no note.
        for (int i = 0; i < rows; ++i)
            db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Employee, S_Date, Hours, Notes) VALUES (1, ?, ?, ?, ?)"),
                     {QStringLiteral("W%1").arg(i % 4), i % 9 == 0 ? QVariant() : QVariant(QDate(2026, 1, 1 + i % 6)),
                      i % 11 == 0 ? QVariant(2.5) : QVariant(i % 5),
                      i % 8 == 7 ? QVariant() : QVariant(QString::fromUtf8(notes[i % 7]))});
        QVERIFY(db->commit());
        RecordSet rs;
        rs.setDatabase(db);
        // Sources with a placeholder all take the single value 2; the others must get an empty
        // list.
        rs.setRecordSource(source, source.contains(QLatin1Char('?')) ? QVariantList{2} : QVariantList{});
        QVERIFY(rs.refresh());
        rs.fetchAll();
        // Orders that are read on in one pass must not leave a transaction open once all rows are
        // in.
        QVERIFY(!db->inTransaction());
        QList<qlonglong> shown;
        const int id = rs.columnIndex(QStringLiteral("Task_ID"));
        for (int r = 0; r < rs.loadedRowCount(); ++r)
            shown << rs.valueAt(r, id).toLongLong();
        QList<qlonglong> wanted;
        Statement st(*db, expected, nullptr);
        while (st.next(nullptr))
            wanted << st.raw(0).toLongLong();
        // Comparing the sizes first reports a lost or repeated row as a plain difference in
        // number, before the order is looked at.
        QCOMPARE(shown.size(), wanted.size());
        QCOMPARE(shown, wanted);
        // The connection reads on as before.
        QVERIFY(rs.refresh());
        QCOMPARE(rs.valueAt(0, id).toLongLong(), wanted.first());
    }

    // A source read in index order stops at the rows asked for; one the
    // engine sorts (and would sort again for a later read) takes a whole
    // chunk, so a small sorted result is read in one statement.
    void firstReadOfASortedSourceTakesAWholeChunk_data()
    {
        // Loaded and complete describe the state right after refresh(), with a first read of 10
        // rows asked for.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("complete");
        QTest::newRow("index order") << "SELECT * FROM Job_Log ORDER BY S_Date" << 100 << 10 << false;
        // 100 rows are fewer than a chunk, so the one read meets the end of the source and the set
        // is complete at once.
        QTest::newRow("sorted, small") << "SELECT * FROM Job_Log ORDER BY Hours" << 100 << 100 << true;
        // A read that comes back full does not show whether more rows follow. The set is therefore
        // not complete yet, although all rows are loaded.
        QTest::newRow("sorted, one chunk exactly") << "SELECT * FROM Job_Log ORDER BY Hours" << int(RecordSet::ChunkSize)
                                                   << int(RecordSet::ChunkSize) << false;
        QTest::newRow("sorted, larger") << "SELECT * FROM Job_Log ORDER BY Hours" << 300 << int(RecordSet::ChunkSize) << false;
    }
    void firstReadOfASortedSourceTakesAWholeChunk()
    {
        QFETCH(QString, source);
        QFETCH(int, rows);
        QFETCH(int, loaded);
        QFETCH(bool, complete);
        // The server cannot tell a sort from an index walk, so there every
        // first read stops at the rows asked for.
        if (TestEnvironment::onServer()) {
            // With 100 rows this expects 10 loaded and an incomplete set, whatever the data row
            // said for a sorted source.
            loaded = std::min(rows, 10);
            complete = rows < 10;
        }
        QVERIFY(db->begin());
        // The remainder by 28 keeps each date a valid day of January.
        for (int i = 0; i < rows; ++i)
            db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, S_Date, Hours) VALUES (1, ?, ?)"), {QDate(2026, 1, 1 + i % 28), i % 7});
        QVERIFY(db->commit());
        RecordSet rs;
        rs.setDatabase(db);
        // Asked for before refresh(), as it governs the first read only; fetchAll() below still
        // has to bring in the rest.
        rs.setFirstReadSize(10);
        rs.setRecordSource(source);
        QVERIFY(rs.refresh());
        QCOMPARE(rs.loadedRowCount(), loaded);
        QCOMPARE(rs.isComplete(), complete);
        rs.fetchAll();
        QCOMPARE(rs.loadedRowCount(), rows);
    }

    void otherUsersChangesBetweenChunksNeverRepeatRows()
    {
        QVERIFY(db->begin());
        // Hours run from 0 to 6, and the source sorts them downwards, so the rows with 0 hours are
        // the last to be read.
        for (int i = 0; i < 600; ++i)
            db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours) VALUES (1, ?)"), {i % 7});
        QVERIFY(db->commit());
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Job_Log ORDER BY Hours DESC"));
        QVERIFY(rs.refresh());
        // Here a row is added; elsewhere a row not yet shown is deleted and one added.
        QVERIFY(rs.addNew());
        // The added row is loaded at once, yet by its 0 hours it also belongs to the part not read
        // so far. The later reads must not bring it in a second time.
        QVERIFY(rs.setColumn(QStringLiteral("Hours"), QStringLiteral("0")));
        QVERIFY(rs.update());
        DbError error;
        auto other = Database::open(db->path(), Settings::databasePassword(), &error);
        const qlonglong lastShown = rs.valueAt(RecordSet::ChunkSize - 1, rs.columnIndex(QStringLiteral("Task_ID"))).toLongLong();
        // Deletes the oldest row with 0 hours, which sorts behind the first chunk and has not been
        // loaded. The key of the row just added is left out, so that the set's own row survives.
        QVERIFY(other->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = (SELECT Task_ID FROM Job_Log WHERE Hours = 0 AND Task_ID <> ? ORDER BY Task_ID LIMIT 1)"), {rs.lastInsertKey()}));
        // 256 rows have more than 3 hours and 86 have exactly 3, so this newest row comes after
        // 342 others. That is behind the first chunk, and later reads have to find it.
        QVERIFY(other->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours) VALUES (2, 3)")));
        rs.fetchAll();
        QSet<qlonglong> ids;
        for (int r = 0; r < rs.loadedRowCount(); ++r)
            ids.insert(rs.valueAt(r, rs.columnIndex(QStringLiteral("Task_ID"))).toLongLong());
        // A row loaded twice would add to the row count but not to the set of keys.
        QCOMPARE(ids.size(), rs.loadedRowCount());
        QVERIFY(ids.contains(lastShown));
        QCOMPARE(rs.loadedRowCount(), 601);  // 600 + ours + theirs - theirs deleted
    }

    void gridModelShowsFormatsAndFollowsSelection()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QTableView view;
        // Each column is given as heading, field and format. Currency turns the 850000 units of
        // Ann into $85.00; the name has no format.
        GridBinding grid(&view, &rs, {{QStringLiteral("Name"), QStringLiteral("Emp_Name"), QString()},
                                      {QStringLiteral("Charge Rate"), QStringLiteral("Emp_SRate"), QStringLiteral("Currency")}});
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Charge Rate"));
        QCOMPARE(grid.model()->text(0, 1), QStringLiteral("$85.00"));
        QCOMPARE(grid.model()->text(2, 1), QStringLiteral("$27.50"));

        // The link works both ways: selecting a row in the view moves the record set, and moving
        // the record set below moves the selection of the view.
        view.selectRow(2);
        QCOMPARE(rs.currentRow(), 2);
        QCOMPARE(rs.value(QStringLiteral("Emp_Name")).toString(), QStringLiteral("O'Brien"));
        rs.moveFirst();
        QCOMPARE(view.currentIndex().row(), 0);

        // The spy has to be in place before the signal is sent, as it records only what comes
        // after.
        QSignalSpy heading(&grid, &GridBinding::headingClicked);
        // Stands in for a mouse click on the second heading. The binding passes on the field name,
        // Emp_SRate, and not the heading text Charge Rate, so a receiver can use it for sorting.
        emit view.horizontalHeader()->sectionClicked(1);
        QCOMPARE(heading.count(), 1);
        QCOMPARE(heading.first().first().toString(), QStringLiteral("Emp_SRate"));

        // A new row shows in the grid; a deleted one goes.
        QVERIFY(rs.addNew());
        QVERIFY(rs.setColumn(QStringLiteral("Emp_Name"), QStringLiteral("Zoe")));
        QVERIFY(rs.update());
        // Three seeded rows and Zoe make four; the delete brings the model back to three. The
        // model follows both without being told by the test.
        QCOMPARE(grid.model()->rowCount(), 4);
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(grid.model()->rowCount(), 3);
    }

    // Filling a box normally changes its current item. The text typed here is not among the names,
    // so it survives only if the filling takes care to keep it.
    void dropDownFilledFromOneColumn()
    {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT Emp_Name FROM Employee ORDER BY Emp_Name"));
        QVERIFY(rs.refresh());
        QComboBox list;
        list.setEditable(true);
        list.setEditText(QStringLiteral("typed"));
        fillListFromColumn(&list, rs, QStringLiteral("Emp_Name"));
        QCOMPARE(list.count(), 3);
        // Items keep the order of the rows, Ann, Bob, O'Brien, which puts O'Brien at index 2.
        QCOMPARE(list.itemText(2), QStringLiteral("O'Brien"));
        QCOMPARE(list.currentText(), QStringLiteral("typed"));
    }

    // Without setDatabase() the refresh fails with an error the caller can read, the same kind as
    // for a file that is not there.
    void noDatabaseIsFileNotFound()
    {
        RecordSet rs;
        rs.setRecordSource(QStringLiteral("Employee"));
        QVERIFY(!rs.refresh());
        QCOMPARE(rs.lastError().kind, DbError::FileNotFound);
    }
};

// The tests create widgets, which need an application object; this macro supplies it together with
// main(). The moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
