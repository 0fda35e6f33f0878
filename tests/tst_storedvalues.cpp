#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "masters/FrmMat.h"
#include "reports/RowSet.h"

#include <QLineEdit>
#include <QtTest>

// Values that another program wrote into the master file past its CHECK
// constraints: the wrong kind, or out of the program's range.  They are
// reported as unreadable data and never reach arithmetic or a display.
class TestStoredValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<Database> db;

    // Writes as a program that ignores the file's constraints would.
    bool writeUnchecked(const QString &sql)
    {
        return db->execScript(QStringLiteral("PRAGMA ignore_check_constraints = ON; %1; PRAGMA ignore_check_constraints = OFF;")
                                  .arg(sql));
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
        DbError error;
        db = Database::open(env->useMasterFile(QStringLiteral("stored.mdb")), Settings::databasePassword(), &error);
        QVERIFY(db);
    }
    void cleanup()
    {
        db.reset();
        env.reset();
    }

    void theConstraintsAreBypassed()
    {
        // The file itself refuses these values; the tests below must not.
        QVERIFY(!db->exec(QStringLiteral("INSERT INTO Materials (Material, Unit_Sale_Price) VALUES ('x', 1e300)")));
        QVERIFY(writeUnchecked(QStringLiteral("INSERT INTO Materials (Material, Unit_Sale_Price) VALUES ('x', 1e300)")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT typeof(Unit_Sale_Price) FROM Materials")).toString(), QStringLiteral("real"));
    }

    void unreadableValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");  // column list and values
        QTest::addColumn<QString>("column");
        QTest::newRow("money 1e300") << "Materials" << "(Material, Unit_Sale_Price) VALUES ('Bad', 1e300)" << "Unit_Sale_Price";
        QTest::newRow("money -1e300") << "Materials" << "(Material, Unit_Purchase_Price) VALUES ('Bad', -1e300)"
                                      << "Unit_Purchase_Price";
        QTest::newRow("money text") << "Materials" << "(Material, Unit_Sale_Price) VALUES ('Bad', 'abc')" << "Unit_Sale_Price";
        QTest::newRow("money fraction of a unit") << "Materials" << "(Material, Unit_Sale_Price) VALUES ('Bad', 2.5)"
                                                  << "Unit_Sale_Price";
        QTest::newRow("money lowest 64-bit") << "Employee" << "(Emp_Name, Emp_SRate) VALUES ('Bad', -9223372036854775808)"
                                             << "Emp_SRate";
        QTest::newRow("money a cent beyond") << "Job_Log_Mat" << "(SubCost) VALUES (1000000000000000)" << "SubCost";
        QTest::newRow("money blob") << "Job_Log" << "(Est_JobCost) VALUES (x'00ff')" << "Est_JobCost";
        QTest::newRow("number text") << "Materials" << "(Material, Pcent) VALUES ('Bad', 'abc')" << "Pcent";
        QTest::newRow("date words") << "Job_Log" << "(S_Date) VALUES ('yesterday')" << "S_Date";
        QTest::newRow("whole number 1e300") << "Job_Log" << "(Job_ID) VALUES (1e300)" << "Job_ID";
        QTest::newRow("yes/no text") << "Job_Log" << "(Job_Complete) VALUES ('maybe')" << "Job_Complete";
    }
    void unreadableValue()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, column);
        QVERIFY(writeUnchecked(QStringLiteral("INSERT INTO %1 %2").arg(table, insert)));

        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM %1").arg(table));
        QVERIFY(!rs.refresh());
        QCOMPARE(rs.lastError().kind, DbError::UnreadableData);
        QVERIFY2(rs.lastError().detail.startsWith(table + QLatin1Char('.') + column + QLatin1Char(':')),
                 qPrintable(rs.lastError().detail));

        // The reports read the same way.
        DbError error;
        QVERIFY(!RowSets::runQuery(*db, table, QStringLiteral("SELECT * FROM %1").arg(table), {}, &error));
        QCOMPARE(error.kind, DbError::UnreadableData);
    }

    void boundsReadBack()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Material, Unit_Sale_Price, Unit_Purchase_Price) VALUES ('Top', ?, ?)"),
                         {QVariant::fromValue(Money::max()), QVariant::fromValue(Money::min())}));
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM Materials"));
        QVERIFY(rs.refresh());
        QCOMPARE(rs.value(QStringLiteral("Unit_Sale_Price")).value<Money>(), Money::max());
        QCOMPARE(Formatting::displayText(rs.value(QStringLiteral("Unit_Purchase_Price"))), QStringLiteral("($99,999,999,999.99)"));
    }

    // Each row within range, their sum beyond it: the sum is checked as it
    // is read.
    void sumBeyondTheRangeIsUnreadable()
    {
        for (int i = 0; i < 2; ++i)
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, SubCost) VALUES (7, ?)"),
                             {QVariant::fromValue(Money::max())}));
        RecordSet sum;
        sum.setDatabase(db);
        sum.setRecordSource(QStringLiteral("SELECT Sum(SubCost) AS Mat_Total FROM Job_Materials WHERE Job_ID = ?"), {7});
        QVERIFY(!sum.refresh());
        QCOMPARE(sum.lastError().kind, DbError::UnreadableData);
    }

    // A screen that meets such a value says so once, in a message of its
    // own, and shows no made-up amount.
    void screenReportsUnreadableData()
    {
        QVERIFY(writeUnchecked(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price) VALUES ('B1', 'Bad', 1e300)")));
        ScriptedMessages user;
        QPointer<FrmMat> screen = FrmMat::create();
        QVERIFY(screen);
        screen->show();
        QTRY_COMPARE(user.shown.size(), 1);
        QCOMPARE(user.last().title, QStringLiteral(" Unreadable Data"));
        QVERIFY2(user.last().text.contains(QStringLiteral("Materials.Unit_Sale_Price")), qPrintable(user.last().text));
        for (QLineEdit *box : screen->findChildren<QLineEdit *>())
            QVERIFY2(!box->text().contains(QStringLiteral("922")), qPrintable(box->text()));
        QCoreApplication::processEvents();
        QCOMPARE(user.shown.size(), 1);
        delete screen;
    }
};

QTEST_MAIN(TestStoredValues)
#include "tst_storedvalues.moc"
