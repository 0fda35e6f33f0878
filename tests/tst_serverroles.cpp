/*
 * Connects to a master project on a PostgreSQL server as logins of the different office roles and
 * checks what the server lets them do, then that the program's record sets, messages, screens and
 * rights table agree. initTestCase() builds one office for the whole run, with its logins and a
 * few rows whose ids later tests put into their SQL. The admin connection seeds rows, reads back
 * what a role cannot see and removes what a test stored, while connections from connectAs() do the
 * work being judged. Because the office is shared, a test has to roll back, tidy up or leave
 * changes that later tests can bear.
 */
#include "OfficeLogins.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/Refusals.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/MasterProjectTransfer.h"
#include "db/RecordSet.h"
#include "db/ServerPrivileges.h"
#include "db/ServerRoles.h"
#include "db/Settings.h"
#include "app/RoleGate.h"
#include "field/FieldTables.h"
#include "invoices/InvoiceSchema.h"
#include "masters/FrmClnt.h"
#include "masters/FrmEmp.h"
#include "ui_FrmClnt.h"
#include "ui_FrmEmp.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <QtTest>

// The roles of an office on a server: manager, bookkeeper, labourer and
// viewer, each a group role of the master database that new-master and copy
// make, enforced by the server.  Every role is tried on every sensitive read
// and every kind of write, once through plain SQL on a connection as a login
// of that role, and once through the program (its record sets and the
// refusal rule).
class TestServerRoles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Makes the server database and the logins, and knows the location at which each login reaches
    // it.
    OfficeLogins office;
    QString location;                 // the demo master project, written as the cluster's superuser
    std::shared_ptr<Database> admin;  // connected as that superuser
    QMap<QString, QString> logins;    // role name (and "none", "labourer2") -> login made for it
    // Task_IDs of three seeded log entries: Alice Morgan's of 2 and of 30 days ago, on either side
    // of the age up to which a labourer may correct an entry, and Ben Carter's of yesterday.
    qint64 aliceRecent = 0, aliceOld = 0, benRecent = 0;
    // Keys of the seeded invoice and of the two labourers in Employee, needed where SQL names them
    // by number.
    qint64 invoice = 0, aliceId = 0, benId = 0;

    // The database name is the path of the location without its leading slash: "/roles" gives
    // "roles". Group roles are named after it.
    static QString databaseOf(const QString &at) { return QUrl(at).path().mid(1); }

    // A key that was not inserted gives an empty string, which is why initTestCase() checks the
    // two logins it adds itself.
    QString loginFor(const QString &role) const { return logins.value(role); }
    QString locationAs(const QString &login) const { return office.locationOf(login); }
    // Opens a connection as the login of that role, with an empty password. On failure it warns
    // with the server's detail and returns null, so callers verify the pointer before using it.
    std::shared_ptr<Database> connectAs(const QString &role) const
    {
        DbError error;
        auto db = Database::open(locationAs(loginFor(role)), QString(), &error);
        if (!db)
            qWarning("cannot connect as %s: %s", qPrintable(role), qPrintable(error.detail));
        return db;
    }
    // Logs two hours on project 3 as the superuser, dated daysAgo days back, and returns the new
    // Task_ID or -1. The cost 550000 is 2 hours at 27.50, that is 55.00 in ten-thousandths; a
    // later test relies on the server leaving it as written.
    qint64 addEntry(const QString &employee, int daysAgo)
    {
        DbError error;
        admin->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, Hours, Est_JobCost, "
                                   "Job_Complete) VALUES (3, 'Depot amenities renovation', 'City Council Works', ?, "
                                   "'Installation', ?, 2, 550000, ?)"),
                    {employee, QDate::currentDate().addDays(-daysAgo), false}, &error);
        return error ? -1 : admin->lastInsertRowId();
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        QString error;
        // With no server to be had the run is skipped; with one, failing to make the office is a
        // real failure.
        if (!office.make(*env, QStringLiteral("roles"), &error)) {
            if (TestEnvironment::serverSocket().isEmpty())
                QSKIP(qPrintable(error));
            QFAIL(qPrintable(error));
        }
        location = office.location();
        admin = office.admin();
        DbError e;
        // One login for each role that can be granted, kept under the role's name so that test
        // rows can name a role in plain text.
        for (LoginRole role : LoginRoles::grantable())
            logins.insert(LoginRoles::name(role), office.loginFor(role));
        // A login granted no role, and a second labourer.
        logins.insert(QStringLiteral("none"), office.addLogin(QStringLiteral("none"), std::nullopt, QString(), &error));
        // Ben Carter's login gives the office a second labourer besides Alice Morgan, whose name
        // the login of the plain "labourer" key carries.
        logins.insert(QStringLiteral("labourer2"),
                      office.addLogin(QStringLiteral("labourer2"), LoginRole::Labourer, QStringLiteral("Ben Carter"), &error));
        QVERIFY2(!logins.value(QStringLiteral("none")).isEmpty() && !logins.value(QStringLiteral("labourer2")).isEmpty(),
                 qPrintable(error));
        // Made before the invoice and the field entries below, which refer to these ids.
        aliceRecent = addEntry(QStringLiteral("Alice Morgan"), 2);
        aliceOld = addEntry(QStringLiteral("Alice Morgan"), 30);
        benRecent = addEntry(QStringLiteral("Ben Carter"), 1);
        QVERIFY(aliceRecent > 0 && aliceOld > 0 && benRecent > 0);
        // An issued invoice with its line, billed work and a payment; the
        // field tables made on first use, with a phone code and an entry of
        // each labourer.
        QVERIFY2(admin->exec(QStringLiteral("INSERT INTO Invoice (Invoice_No, Job_ID, Kind, Total) VALUES ('T-1', 3, 'Invoice', 100000)"),
                             {}, &e), qPrintable(e.detail));
        // Read straight after the insert, before the next one replaces the last row id; the line,
        // the billed work and the payment hang on it.
        invoice = admin->lastInsertRowId();
        QVERIFY(admin->exec(QStringLiteral("INSERT INTO Invoice_Line (Invoice_ID, Line_No, Description, Amount) VALUES (?, 1, 'Work', 100000)"),
                            {invoice}, &e));
        // The old entry is the billed one. The recent entry stays unbilled, so that the plain SQL
        // tests can mark it billed.
        QVERIFY(admin->exec(QStringLiteral("INSERT INTO Invoice_Billed (Source_Kind, Source_ID, Invoice_ID) VALUES ('log', ?, ?)"),
                            {aliceOld, invoice}, &e));
        QVERIFY(admin->exec(QStringLiteral("INSERT INTO Invoice_Payment (Invoice_ID, Pay_Date, Amount) VALUES (?, current_date, 5000)"),
                            {invoice}, &e));
        // Has to run before the Field_Access and Field_Entry inserts, as these tables do not exist
        // until the first use makes them.
        QVERIFY2(FieldTables::ensure(*admin, &e), qPrintable(e.detail));
        // The ids are looked up by name rather than assumed, since the server numbers the rows.
        aliceId = admin->scalar(QStringLiteral("SELECT ID FROM Employee WHERE Emp_Name = 'Alice Morgan'")).toLongLong();
        benId = admin->scalar(QStringLiteral("SELECT ID FROM Employee WHERE Emp_Name = 'Ben Carter'")).toLongLong();
        QVERIFY(admin->exec(QStringLiteral("INSERT INTO Field_Access (Employee_ID, Code_Hash, Made) VALUES (?, 'hash', 'now')"),
                            {aliceId}, &e));
        // One field entry per labourer, so that the row filter has a row to show Alice Morgan and
        // one to hide from her.
        for (const auto &[phone, entry, employee] : {std::tuple{"p-alice", aliceRecent, aliceId}, std::tuple{"p-ben", benRecent, benId}})
            QVERIFY(admin->exec(QStringLiteral("INSERT INTO Field_Entry (Phone_ID, Task_ID, Employee_ID, Origin, Received) "
                                               "VALUES (?, ?, ?, 'field', 'now')"),
                                {QString::fromLatin1(phone), entry, employee}, &e));
    }

    // new-master and copy onto a server make the four group roles, named
    // after the database, so that two master projects never share them.
    void everyServerMasterProjectHasTheFourRoles()
    {
        // A master project file with the demo content, the source for the copy onto the server.
        const QString file = env->scratchPath(QStringLiteral("roles.mdb"));
        QString error;
        QVERIFY2(MasterFileBuilder::create(file, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true, &error),
                 qPrintable(error));
        // A second database on the same cluster. Roles belong to the whole cluster in PostgreSQL,
        // so two projects there would share a role if its name did not carry the database's.
        const QString copied = env->makeServerDatabase(QStringLiteral("roles_copy"));
        const auto result = MasterProjectTransfer::copy(file, Settings::databasePassword(), copied, QString(), false);
        QVERIFY2(result.ok, qPrintable(result.detail));
        // The two ways a server project comes about are checked alike: location was made directly
        // on the server, copied was filled from the file.
        for (const QString &at : {location, copied}) {
            for (LoginRole role : LoginRoles::grantable()) {
                const QString group = ServerRoles::groupRole(databaseOf(at), role);
                QVERIFY(group.startsWith(databaseOf(at)));
                DbError e;
                // A group role cannot log in itself; logins become members of it. A role that does
                // not exist would also read as 0 here, so the count below shows that it is there.
                QCOMPARE(admin->scalar(QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = ?"), {group}, &e)
                             .toLongLong(),
                         0LL);
                QVERIFY2(!e, qPrintable(e.detail));
                QCOMPARE(admin->scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {group}).toLongLong(),
                         1LL);
            }
        }
        // The same role in two projects must have two names, or a login granted Viewer in one
        // would be a viewer in the other.
        QVERIFY(ServerRoles::groupRole(databaseOf(location), LoginRole::Viewer)
                != ServerRoles::groupRole(databaseOf(copied), LoginRole::Viewer));
        // A database name that is no plain role name still gives a role
        // name of its own that the server takes.
        const QString odd = ServerRoles::groupRole(QStringLiteral("Büro \"Nord\" ").repeated(8), LoginRole::Bookkeeper);
        // PostgreSQL keeps at most 63 bytes of a name and cuts the rest. The database name here is
        // 12 characters repeated 8 times, 96 in all, so the role name has to be shortened by the
        // program.
        QVERIFY(odd.size() <= 63);
        // Shortening must take from the database part, not from the suffix, or the roles of one
        // database would run together.
        QVERIFY(odd.endsWith(QLatin1String("_bookkeeper")));
        // Two odd database names must still give two role names after quoting characters and
        // length have been dealt with.
        QVERIFY(odd != ServerRoles::groupRole(QStringLiteral("Büro \"Süd\" ").repeated(8), LoginRole::Bookkeeper));
    }

    // The program reads the role of its login, and a labourer's name.
    void theProgramReadsItsLoginsRole_data()
    {
        // The role column is the key for connectAs(), and the expected role travels as an int,
        // which test data can hold without registering the enum.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("labour");
        QTest::newRow("manager") << "manager" << int(LoginRole::Manager) << "";
        QTest::newRow("bookkeeper") << "bookkeeper" << int(LoginRole::Bookkeeper) << "";
        QTest::newRow("labourer") << "labourer" << int(LoginRole::Labourer) << "Alice Morgan";
        QTest::newRow("viewer") << "viewer" << int(LoginRole::Viewer) << "";
        // A login may connect without having been granted a role; the program must then read None
        // and not fall back to some other role.
        QTest::newRow("no role") << "none" << int(LoginRole::None) << "";
    }
    void theProgramReadsItsLoginsRole()
    {
        QFETCH(QString, role);
        QFETCH(int, expected);
        QFETCH(QString, labour);
        auto db = connectAs(role);
        QVERIFY(db);
        DbError error;
        // Asks the server who this connection is: role, login name and, for a labourer, the name
        // in the labour list. The error is checked apart, as a failed query must not pass for a
        // login without a role.
        const ServerRoles::Login me = ServerRoles::current(*db, &error);
        QVERIFY2(!error, qPrintable(error.detail));
        QCOMPARE(int(me.role), expected);
        // Empty for the roles other than labourer, since a labour name goes with that role alone.
        QCOMPARE(me.labourName, labour);
        QCOMPARE(me.login, loginFor(role));
        // The owner of the tables, and a master project file, are the manager.
        QCOMPARE(int(ServerRoles::current(*admin, &error).role), int(LoginRole::Manager));
    }

    // Every role against every sensitive read and every kind of write,
    // through plain SQL as a login of that role.  Expected outcomes, one
    // letter per role in the order manager, bookkeeper, labourer, viewer, no
    // role: A allowed (a row read or changed), R refused by the server for
    // lack of privilege, 0 run but reaching no row (row-level security).
    void plainSql_data()
    {
        // One test row per operation and role. The statements are built here rather than in a
        // static table because they need the ids, and Qt Test calls this after initTestCase() has
        // set them.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QChar>("expected");
        const QString recent = QString::number(aliceRecent), old = QString::number(aliceOld), ben = QString::number(benRecent);
        const QString inv = QString::number(invoice);
        // Each entry is a name, a statement and five letters. "AA0AR" on another labourer's
        // entries reads: manager and bookkeeper get rows, the labourer's query runs but finds
        // none, the viewer gets rows, a login without a role is refused. The letters tell two
        // barriers apart: R comes from a missing privilege or a row the policy rejects, 0 from
        // rows the policy hides. So a labourer correcting Ben Carter's entry gets 0, while handing
        // over an entry of its own gets R.
        const QList<std::tuple<const char *, QString, const char *>> operations = {
            // Reads of each sensitive column.
            {"cost rates", QStringLiteral("SELECT Emp_CRate FROM Employee"), "AARRR"},
            {"mark-ups on cost", QStringLiteral("SELECT Emp_Incr FROM Employee"), "AARRR"},
            {"charge rates", QStringLiteral("SELECT Emp_SRate FROM Employee"), "AARAR"},
            {"labour names", QStringLiteral("SELECT Emp_Name, Type FROM Employee"), "AAAAR"},
            {"every labour column", QStringLiteral("SELECT * FROM Employee"), "AARRR"},
            {"charge rate summed", QStringLiteral("SELECT sum(Emp_SRate) FROM Employee"), "AARAR"},
            {"charge rate compared", QStringLiteral("SELECT Emp_Name FROM Employee WHERE Emp_SRate > 0"), "AARAR"},
            {"purchase prices", QStringLiteral("SELECT Unit_Purchase_Price FROM Materials"), "AARRR"},
            {"material mark-ups", QStringLiteral("SELECT Pcent FROM Materials"), "AARRR"},
            {"sale prices", QStringLiteral("SELECT Unit_Sale_Price FROM Materials"), "AARAR"},
            {"material codes", QStringLiteral("SELECT Code, Material FROM Materials"), "AAAAR"},
            {"quoted amounts", QStringLiteral("SELECT Quoted_Amount FROM Job"), "AARAR"},
            {"labour totals", QStringLiteral("SELECT Hours_Cost, Materials_Total FROM Job"), "AARAR"},
            {"invoices", QStringLiteral("SELECT Invoice_Date, Invoice_Paid, Invoice_Notes FROM Job"), "AARAR"},
            {"projects", QStringLiteral("SELECT Job_Desc, Job_Code, Quoted_Hours FROM Job"), "AAAAR"},
            {"estimate rates", QStringLiteral("SELECT Hour_Rate FROM Job_Task"), "AARAR"},
            {"estimate sub totals", QStringLiteral("SELECT Sub_Total FROM Job_Task"), "AARAR"},
            {"estimated tasks", QStringLiteral("SELECT Task, Employee, Hours FROM Job_Task"), "AAAAR"},
            {"estimated material prices", QStringLiteral("SELECT UnitCost, SubCost FROM Job_Materials"), "AARAR"},
            {"estimated materials", QStringLiteral("SELECT MaterialCode, MaterialDesc, Number FROM Job_Materials"), "AAAAR"},
            {"standard tasks", QStringLiteral("SELECT Standard_Task FROM Standard_Task"), "AAAAR"},
            {"clients", QStringLiteral("SELECT Client, Client_Phone FROM Client"), "AARAR"},
            {"log costs", QStringLiteral("SELECT Est_JobCost FROM Job_Log"), "AARAR"},
            {"own log entries", QStringLiteral("SELECT Task_ID, Hours FROM Job_Log WHERE Employee = 'Alice Morgan'"), "AAAAR"},
            {"another labourer's entries", QStringLiteral("SELECT Task_ID, Hours FROM Job_Log WHERE Employee = 'Ben Carter'"), "AA0AR"},
            {"materials used prices", QStringLiteral("SELECT UnitCost, SubCost FROM Job_Log_Mat"), "AARAR"},
            // Each kind of write.
            {"change labour rates", QStringLiteral("UPDATE Employee SET Emp_CRate = 300000 WHERE Emp_Name = 'Alice Morgan'"), "ARRRR"},
            {"add labour", QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES ('Zoe Quinn', 'Employee')"), "ARRRR"},
            {"add a client", QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('ZED', 'Zed Holdings')"), "AARRR"},
            {"change a client", QStringLiteral("UPDATE Client SET Client_Phone = '02 9000 0000' WHERE Code = 'ACME'"), "AARRR"},
            {"change materials", QStringLiteral("UPDATE Materials SET Supplier = 'Other' WHERE Code = 'CB-25'"), "ARRRR"},
            {"add a standard task", QStringLiteral("INSERT INTO Standard_Task (Standard_Task) VALUES ('Painting')"), "ARRRR"},
            {"change an estimate", QStringLiteral("UPDATE Job_Task SET Hours = 9 WHERE Job_ID = 3"), "ARRRR"},
            {"add to an estimate", QStringLiteral("INSERT INTO Job_Task (Job_ID, Task, Hours) VALUES (3, 'Painting', 4)"), "ARRRR"},
            {"add an estimated material", QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialDesc, Number) VALUES (3, 'Mixer tap', 1)"), "ARRRR"},
            {"rename a project", QStringLiteral("UPDATE Job SET Job_Desc = 'Renamed' WHERE Job_ID = 3"), "ARRRR"},
            {"invoice a project", QStringLiteral("UPDATE Job SET Invoice_Date = current_date, Invoice_Notes = 'Sent' WHERE Job_ID = 3"), "AARRR"},
            {"record a payment", QStringLiteral("UPDATE Job SET Invoice_Paid = current_date WHERE Job_ID = 2"), "AARRR"},
            {"mark a project complete", QStringLiteral("UPDATE Job SET Job_Complete = 'true' WHERE Job_ID = 3"), "AARRR"},
            {"mark an estimated task completed", QStringLiteral("UPDATE Job_Task SET Task_Completed = 'true' WHERE Job_ID = 3"), "ARARR"},
            {"add an own log entry",
             QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Employee, Task, S_Date, Hours, Job_Complete) "
                            "VALUES (3, 'Depot amenities renovation', 'Alice Morgan', 'Testing', current_date, 2, 'false')"), "ARARR"},
            {"add a log entry for another labourer",
             QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Employee, Task, S_Date, Hours, Job_Complete) "
                            "VALUES (3, 'Depot amenities renovation', 'Ben Carter', 'Testing', current_date, 2, 'false')"), "ARRRR"},
            {"correct an own recent entry", QStringLiteral("UPDATE Job_Log SET Hours = 3, Notes = 'Fixed' WHERE Task_ID = %1").arg(recent), "ARARR"},
            {"correct an own entry of 30 days ago", QStringLiteral("UPDATE Job_Log SET Hours = 3 WHERE Task_ID = %1").arg(old), "ARRRR"},
            {"move an own entry back 30 days", QStringLiteral("UPDATE Job_Log SET S_Date = current_date - 30 WHERE Task_ID = %1").arg(recent), "ARRRR"},
            {"hand an own entry to another labourer", QStringLiteral("UPDATE Job_Log SET Employee = 'Ben Carter' WHERE Task_ID = %1").arg(recent), "ARRRR"},
            {"correct another labourer's entry", QStringLiteral("UPDATE Job_Log SET Hours = 3 WHERE Task_ID = %1").arg(ben), "AR0RR"},
            {"set a log entry's cost", QStringLiteral("UPDATE Job_Log SET Est_JobCost = 0 WHERE Task_ID = %1").arg(recent), "ARRRR"},
            {"add materials used to an own entry",
             QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, DateUsed) "
                            "VALUES (3, %1, 'PVC-20', 'PVC pipe 20mm (m)', 4, current_date)").arg(recent), "ARARR"},
            {"add pending materials used",
             QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, DateUsed) "
                            "VALUES (3, 0, 'PVC-20', 'PVC pipe 20mm (m)', 4, current_date)"), "ARARR"},
            {"add materials used to another labourer's entry",
             QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, DateUsed) "
                            "VALUES (3, %1, 'PVC-20', 'PVC pipe 20mm (m)', 4, current_date)").arg(ben), "ARRRR"},
            // Deletes.
            {"delete labour", QStringLiteral("DELETE FROM Employee WHERE Emp_Name = 'Dan Evans'"), "ARRRR"},
            {"delete a client", QStringLiteral("DELETE FROM Client WHERE Code = 'LAKE'"), "AARRR"},
            {"delete a material", QStringLiteral("DELETE FROM Materials WHERE Code = 'PNT-4L'"), "ARRRR"},
            {"delete a standard task", QStringLiteral("DELETE FROM Standard_Task WHERE Standard_Task = 'Design'"), "ARRRR"},
            {"delete a project", QStringLiteral("DELETE FROM Job WHERE Job_ID = 6"), "ARRRR"},
            {"delete estimate rows", QStringLiteral("DELETE FROM Job_Task WHERE Job_ID = 6"), "ARRRR"},
            {"delete an own log entry", QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = %1").arg(recent), "ARRRR"},
            {"delete materials used", QStringLiteral("DELETE FROM Job_Log_Mat WHERE Job_ID = 1"), "AR0RR"},
            // Invoicing: the bookkeeper issues invoices and credit notes and
            // records payments; an issued invoice is not changed otherwise.
            {"business details", QStringLiteral("SELECT Bus_Name, Next_Number FROM Business"), "AARAR"},
            {"change business details", QStringLiteral("UPDATE Business SET Bus_Name = 'Other'"), "ARRRR"},
            {"take the next invoice number", QStringLiteral("UPDATE Business SET Next_Number = Next_Number + 1"), "AARRR"},
            {"invoices", QStringLiteral("SELECT Invoice_No, Total FROM Invoice"), "AARAR"},
            {"invoice lines", QStringLiteral("SELECT Description, Amount FROM Invoice_Line"), "AARAR"},
            {"billed work", QStringLiteral("SELECT Source_ID FROM Invoice_Billed"), "AARAR"},
            {"payments", QStringLiteral("SELECT Amount FROM Invoice_Payment"), "AARAR"},
            {"issue an invoice", QStringLiteral("INSERT INTO Invoice (Invoice_No, Job_ID, Kind) VALUES ('T-2', 3, 'Invoice')"), "AARRR"},
            {"add an invoice line", QStringLiteral("INSERT INTO Invoice_Line (Invoice_ID, Line_No, Amount) VALUES (%1, 2, 1)").arg(inv), "AARRR"},
            {"mark work billed", QStringLiteral("INSERT INTO Invoice_Billed (Source_Kind, Source_ID, Invoice_ID) VALUES ('log', %1, %2)")
                                     .arg(recent, inv), "AARRR"},
            {"mark an invoice credited", QStringLiteral("UPDATE Invoice SET Credited_By = 0 WHERE Invoice_ID = %1").arg(inv), "AARRR"},
            {"free billed work", QStringLiteral("DELETE FROM Invoice_Billed WHERE Invoice_ID = %1").arg(inv), "AARRR"},
            {"record a payment", QStringLiteral("INSERT INTO Invoice_Payment (Invoice_ID, Pay_Date, Amount) VALUES (%1, current_date, 1)")
                                     .arg(inv), "AARRR"},
            {"change an invoice's total", QStringLiteral("UPDATE Invoice SET Total = 0 WHERE Invoice_ID = %1").arg(inv), "ARRRR"},
            {"change a payment", QStringLiteral("UPDATE Invoice_Payment SET Amount = 0"), "ARRRR"},
            {"delete an invoice", QStringLiteral("DELETE FROM Invoice WHERE Invoice_ID = %1").arg(inv), "ARRRR"},
            {"delete an invoice line", QStringLiteral("DELETE FROM Invoice_Line"), "ARRRR"},
            // Field logging: the phone codes' hashes are the manager's; a
            // labourer reads the field entries of its own work only.
            {"phone access codes", QStringLiteral("SELECT Code_Hash FROM Field_Access"), "ARRRR"},
            {"add a phone access code",
             QStringLiteral("INSERT INTO Field_Access (Employee_ID, Code_Hash, Made) VALUES (%1, 'x', 'now')").arg(benId), "ARRRR"},
            {"own field entries", QStringLiteral("SELECT Phone_ID FROM Field_Entry WHERE Employee_ID = %1").arg(aliceId), "AAAAR"},
            {"another labourer's field entries", QStringLiteral("SELECT Phone_ID FROM Field_Entry WHERE Employee_ID = %1").arg(benId), "AA0AR"},
            {"add a field entry", QStringLiteral("INSERT INTO Field_Entry (Phone_ID, Task_ID, Employee_ID, Origin, Received) "
                                                 "VALUES ('p-x', %1, %2, 'field', 'now')").arg(recent).arg(aliceId), "ARRRR"},
        };
        // The position in this list picks the letter: r = 2 is the labourer and takes the third
        // one. The order has to match that of the outcome strings, and each string needs five
        // letters.
        const QStringList roles{QStringLiteral("manager"), QStringLiteral("bookkeeper"), QStringLiteral("labourer"),
                                QStringLiteral("viewer"), QStringLiteral("none")};
        // Crosses the operations with the roles, and puts the role first in the row's name, as in
        // "viewer: cost rates".
        for (const auto &[name, sql, outcomes] : operations) {
            for (int r = 0; r < roles.size(); ++r)
                QTest::addRow("%s: %s", qPrintable(roles[r]), name) << roles[r] << sql << QChar::fromLatin1(outcomes[r]);
        }
    }
    // Runs one statement as one role and compares what happened with the letter. The outcome is
    // gathered first and judged after the rollback.
    void plainSql()
    {
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QFETCH(QChar, expected);
        auto db = connectAs(role);
        QVERIFY(db);
        // Each write is tried in a transaction that is rolled back, so every
        // row starts from the same master project.
        QVERIFY(db->begin());
        DbError error;
        // Rows fetched by a read or rows changed by a write; it tells A from 0, which both end
        // without an error.
        int reached = 0;
        {
            // The statement lives in a block of its own so that it is finished before the
            // rollback. If the server refuses it at once, it is not valid and error already holds
            // the refusal.
            Statement st(*db, sql, &error);
            if (st.isValid()) {
                // Stepping to the end runs the statement whole, so that an error raised on a later
                // row is caught as well.
                while (st.next(&error))
                    ++reached;
                // A statement without result columns is a write: it yields no rows to count, so
                // the number of rows it changed is taken instead.
                if (!error && st.columnCount() == 0)
                    reached = db->changes();
            }
        }
        // Comes before the checks, because a failed check returns from the function and would
        // leave the transaction to chance.
        db->rollback();
        // Only NotPermitted counts as a refusal. A mistyped column or a broken constraint fails
        // too, but would say nothing about the role's rights.
        if (expected == QLatin1Char('R')) {
            QVERIFY2(error.kind == DbError::NotPermitted,
                     qPrintable(QStringLiteral("not refused: %1 (%2)").arg(DbError::kindName(error.kind), error.detail)));
        } else {
            QVERIFY2(!error, qPrintable(error.detail));
            // An allowed statement must reach at least one row, so a WHERE that matches nothing in
            // the demo data cannot pass as allowed.
            if (expected == QLatin1Char('A'))
                QVERIFY(reached > 0);
            else
                QCOMPARE(reached, 0);
        }
    }

    // The server costs a labourer's entry at the labourer's own charge rate
    // (which the labourer cannot read), and prices its materials used.
    void aLabourersEntryIsCostedByTheServer()
    {
        // The work is done as the labourer and read back through admin, since the labourer may not
        // read the cost columns.
        auto db = connectAs(QStringLiteral("labourer"));
        QVERIFY(db);
        DbError error;
        // Est_JobCost is left out, so the value found afterwards is the server's. At 27.50 an
        // hour, 2.5 hours come to 68.75, held as 687500 because money is stored in
        // ten-thousandths.
        QVERIFY2(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Employee, Task, S_Date, Hours, Job_Complete) "
                                         "VALUES (3, 'Depot amenities renovation', 'Alice Morgan', 'Testing', ?, 2.5, ?)"),
                          {QDate::currentDate(), false}, &error),
                 qPrintable(error.detail));
        // The key is needed twice: the materials row names its log entry by it, and the checks and
        // the tidying find the rows by it.
        const qint64 entry = db->lastInsertRowId();
        QVERIFY(entry > 0);
        // Here too the prices are left out, UnitCost and SubCost both, for the server to fill in.
        QVERIFY2(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, "
                                         "DateUsed) VALUES (3, ?, 'PVC-20', 'PVC pipe 20mm (m)', 4, ?)"),
                          {entry, QDate::currentDate()}, &error),
                 qPrintable(error.detail));
        // Alice Morgan: 25.00 + 10 % = 27.50 an hour; the project's estimate
        // prices the pipe at its sale price 2.10 + 45 % = 3.045 a metre.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(),
                 687500LL);
        // 3.045 a metre in ten-thousandths, so the half cent is kept and not rounded away.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT UnitCost FROM Job_Log_Mat WHERE Task_ID = ?"), {entry}).toLongLong(),
                 30450LL);
        // Four metres at 30450 make 121800, that is 12.18.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT SubCost FROM Job_Log_Mat WHERE Task_ID = ?"), {entry}).toLongLong(),
                 121800LL);
        // A correction of the hours costs the entry afresh.
        QVERIFY2(db->exec(QStringLiteral("UPDATE Job_Log SET Hours = 1 WHERE Task_ID = ?"), {entry}, &error),
                 qPrintable(error.detail));
        // One hour at 27.50: had the cost been left alone it would still be 687500.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(),
                 275000LL);
        // The manager's entries keep the cost the program worked out.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {aliceRecent}).toLongLong(),
                 550000LL);
        // Removed through admin, because a labourer may not delete a log entry, not even one of
        // its own. The office is shared, and rows left here would be in the way of later tests.
        admin->exec(QStringLiteral("DELETE FROM Job_Log_Mat WHERE Task_ID = ?"), {entry});
        admin->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = ?"), {entry});
    }

    // Through the program's record sets a labourer logs work: what it may
    // not read is not read, the cost it cannot know is left to the server,
    // and only its own entries are in sight.
    void aLabourerLogsWorkThroughTheRecordSets()
    {
        auto db = connectAs(QStringLiteral("labourer"));
        QVERIFY(db);
        // The connection itself knows which labourer it belongs to, so code that holds only a
        // Database can ask it.
        QCOMPARE(db->labourName(), QStringLiteral("Alice Morgan"));
        RecordSet log;
        log.setDatabase(db);
        // A bare table name stands for the whole table. Plain SQL with SELECT * would be refused
        // for this role, so the record set has to ask for the readable columns alone.
        log.setRecordSource(QStringLiteral("Job_Log"));
        QVERIFY2(log.refresh(), qPrintable(log.lastError().detail));
        // -1 means the column is not part of the record set: the cost is absent, not shown as
        // empty or zero.
        QCOMPARE(log.columnIndex(QStringLiteral("Est_JobCost")), -1);
        // At least the two entries of Alice Morgan made in initTestCase(), the recent and the old
        // one: age limits what may be corrected, not what may be read.
        const int before = log.rowCount();
        QVERIFY(before >= 2);
        // No filter was set on the record set, so rows of another labourer would show up here if
        // the server did not hide them.
        for (int row = 0; row < before; ++row)
            QCOMPARE(log.valueAt(row, log.columnIndex(QStringLiteral("Employee"))).toString(), QStringLiteral("Alice Morgan"));
        // addNew() starts a new row, setColumns() fills it and update() sends it; nothing is
        // stored until update().
        QVERIFY(log.addNew());
        // Est_JobCost is offered on purpose, as a screen does that does not know the role. The
        // record set has to accept the call and leave the value out of the INSERT, since sending
        // it would get the whole row refused.
        QVERIFY(log.setColumns({{QStringLiteral("Job_ID"), QVariant(3)},
                                {QStringLiteral("Job"), QStringLiteral("Depot amenities renovation")},
                                {QStringLiteral("Employee"), QStringLiteral("Alice Morgan")},
                                {QStringLiteral("Task"), QStringLiteral("Commissioning")},
                                {QStringLiteral("S_Date"), QDate::currentDate()},
                                {QStringLiteral("Hours"), QVariant(4.0)},
                                {QStringLiteral("Est_JobCost"), QVariant(1.0)},
                                {QStringLiteral("Job_Complete"), QVariant(false)}}));
        QVERIFY2(log.update(), qPrintable(log.lastError().detail));
        // The key the server gave the new row, needed to find it through admin.
        const qint64 entry = log.lastInsertKey();
        // Four hours at 27.50 make 110.00, stored as 1100000. The 1.0 offered above would have
        // given a quite different figure.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(),
                 1100000LL);
        // Deleted as admin for the same reason as in the test before: the role itself may not.
        admin->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = ?"), {entry});
    }

    // No query a labourer can send reads another labourer's rate: not the
    // labour list, the estimates, the log or its costs, the server's column
    // statistics, nor a function of the master project.
    void aLabourerCannotReadAnotherLabourersRate()
    {
        auto db = connectAs(QStringLiteral("labourer"));
        QVERIFY(db);
        // Fills the column statistics first. Without them pg_stats could be empty for want of
        // data, and the zero below would prove nothing.
        admin->execScript(QStringLiteral("ANALYZE"));
        DbError error;
        // pg_stats lists common values and histogram bounds, which would give rates away.
        // PostgreSQL shows a reader just the columns it may select, so none of these six may
        // appear. Names are in lower case because that is how the server stores unquoted ones.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM pg_stats WHERE attname IN "
                                           "('emp_crate', 'emp_srate', 'emp_incr', 'hour_rate', 'sub_total', 'est_jobcost')"),
                            {}, &error)
                     .toLongLong(),
                 0LL);
        // Checked as well as the count, because a query that failed would also read as 0.
        QVERIFY2(!error, qPrintable(error.detail));
        // The functions of the master project that run with the owner's
        // rights are triggers, which no query can call.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE prosecdef AND proname LIKE 'tallyvane%' "
                                           "AND prorettype <> 'trigger'::regtype"),
                            {}, &error)
                     .toLongLong(),
                 0LL);
        // A view reads its tables with its owner's rights unless told otherwise, so a view in the
        // public schema could open a way round the column grants. There must be none.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = 'public'"), {}, &error).toLongLong(),
                 0LL);
        // The log of another labourer is out of sight even where it is summed.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Employee <> 'Alice Morgan'"), {}, &error)
                     .toLongLong(),
                 0LL);
    }

    // Through the program: a write the role may not make is refused by the
    // server, reported by the one refusal rule in words that say why, and
    // nothing is stored.
    void theProgramsWritesFollowTheRole_data()
    {
        // Each row names a role, a record source, the column to change and the new value, then
        // whether the write goes through and, if not, the exact words the user must see. Where it
        // is allowed the message stays empty and is not compared.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message");
        const QString rates = QStringLiteral("Your login may not change labour rates");
        // The source fetches the key, which the record set needs to address the row, and leaves
        // out the cost rate, so that a viewer can open it too.
        const QString labour = QStringLiteral("SELECT ID, Emp_Name, Emp_SRate FROM Employee WHERE Emp_Name = 'Chloe Davis'");
        // The three rows write 40, 41 and 42, so a refused write that got stored all the same
        // would differ from what the manager's row left behind.
        QTest::newRow("manager changes a rate") << "manager" << labour << "Emp_SRate" << QVariant(QStringLiteral("40")) << true << "";
        QTest::newRow("bookkeeper changes a rate") << "bookkeeper" << labour << "Emp_SRate" << QVariant(QStringLiteral("41")) << false << rates;
        QTest::newRow("viewer changes a rate") << "viewer" << labour << "Emp_SRate" << QVariant(QStringLiteral("42")) << false << rates;
        const QString client = QStringLiteral("SELECT Client_ID, Client, Client_Phone FROM Client WHERE Code = 'BAYV'");
        QTest::newRow("bookkeeper changes a client") << "bookkeeper" << client << "Client_Phone" << QVariant(QStringLiteral("1234")) << true << "";
        QTest::newRow("viewer changes a client") << "viewer" << client << "Client_Phone" << QVariant(QStringLiteral("5678")) << false
                                                 << "Your login may not change clients";
        // One project, two columns: the bookkeeper may change the invoice notes but not the
        // description. Rights are given by column, so the same row is open to one edit and closed
        // to the other.
        const QString project = QStringLiteral("SELECT Job_ID, Job_Desc, Invoice_Notes FROM Job WHERE Job_ID = 4");
        QTest::newRow("bookkeeper invoices") << "bookkeeper" << project << "Invoice_Notes" << QVariant(QStringLiteral("Sent")) << true << "";
        QTest::newRow("bookkeeper renames a project") << "bookkeeper" << project << "Job_Desc" << QVariant(QStringLiteral("New")) << false
                                                      << "Your login may not change projects";
        // Hours of an estimate can be read by the labourer and the bookkeeper, so the record set
        // opens for both and the refusal comes at the write.
        const QString estimate = QStringLiteral("SELECT Task_ID, Hours FROM Job_Task WHERE Job_ID = 4");
        QTest::newRow("bookkeeper changes an estimate") << "bookkeeper" << estimate << "Hours" << QVariant(QStringLiteral("7")) << false
                                                        << "Your login may not change estimates";
        QTest::newRow("labourer changes an estimate") << "labourer" << estimate << "Hours" << QVariant(QStringLiteral("7")) << false
                                                      << "Your login may not change estimates";
        // The %1 takes the id of a seeded entry. The recent and the old one differ in age alone,
        // which is what separates the labourer's two rows.
        const QString entry = QStringLiteral("SELECT Task_ID, Hours, Notes FROM Job_Log WHERE Task_ID = %1");
        QTest::newRow("labourer corrects a recent entry") << "labourer" << entry.arg(aliceRecent) << "Notes" << QVariant(QStringLiteral("ok")) << true << "";
        QTest::newRow("labourer corrects an old entry") << "labourer" << entry.arg(aliceOld) << "Notes" << QVariant(QStringLiteral("late")) << false
                                                        << "Your login may not change this log entry";
        // The bookkeeper reads log entries but may not correct one, however recent it is.
        QTest::newRow("bookkeeper corrects an entry") << "bookkeeper" << entry.arg(aliceRecent) << "Notes" << QVariant(QStringLiteral("x")) << false
                                                      << "Your login may not change this log entry";
    }
    // Edits one column through a record set. An allowed row ends once the write has gone through;
    // a refused one goes on to check the error kind, the message and the stored value.
    void theProgramsWritesFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, source);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        auto db = connectAs(role);
        QVERIFY(db);
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(source);
        QVERIFY(rs.refresh());
        QVERIFY(rs.hasCurrent());
        // replace() changes source itself, which is why the last line of this test can run it
        // again. "SELECT ID, Emp_Name, Emp_SRate FROM Employee ..." becomes "SELECT Emp_SRate FROM
        // Employee ...", a query for the one value at stake. The record set was given the longer
        // text earlier and keeps it.
        const QVariant before = admin->scalar(source.replace(QRegularExpression(QStringLiteral("^SELECT .* FROM")),
                                                             QStringLiteral("SELECT %1 FROM").arg(column)));
        // Starting the edit and setting the column succeed for a role without the right, too; the
        // server is not asked until update().
        QVERIFY(rs.edit());
        QVERIFY(rs.setColumn(column, value));
        const bool written = rs.update();
        QVERIFY2(written == allowed, qPrintable(rs.lastError().detail));
        // An allowed change stays in the shared office, so later tests must not count on the
        // former value of these columns.
        if (allowed)
            return;
        QVERIFY2(rs.lastError().kind == DbError::NotPermitted, qPrintable(rs.lastError().detail));
        // Created just before the report, so that it records this one message.
        ScriptedMessages user;
        QWidget screen;
        // The refusal rule is called as a screen would call it: with a parent, the error and the
        // screen's own title. The title must come through unchanged, leading space included, while
        // the text is the role's refusal.
        Refusals::report(&screen, rs.lastError(), QStringLiteral(" Unable to Save"), QStringLiteral("%1"));
        QCOMPARE(user.shown.size(), 1);
        QCOMPARE(user.last().text, message);
        QCOMPARE(user.last().title, QStringLiteral(" Unable to Save"));
        // Nothing was stored.
        QCOMPARE(admin->scalar(source), before);
    }

    // On a screen: what the role may not change is disabled, saying why,
    // and what it may not read is left out of the grid.
    void aScreenFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<QStringList>("captions");
        // The headings of the labour grid in their order on screen, for roles that read both
        // rates.
        const QStringList all{QStringLiteral("Labour Type"), QStringLiteral("Name"), QStringLiteral("Cost Rate"),
                              QStringLiteral("Charge Rate")};
        QTest::newRow("manager") << "manager" << true << all;
        QTest::newRow("bookkeeper") << "bookkeeper" << false << all;
        // These lists follow the plain SQL results: a viewer is refused the cost rate but reads
        // the charge rate, a labourer is refused both.
        QTest::newRow("viewer") << "viewer" << false
                                << QStringList{QStringLiteral("Labour Type"), QStringLiteral("Name"), QStringLiteral("Charge Rate")};
        QTest::newRow("labourer") << "labourer" << false << QStringList{QStringLiteral("Labour Type"), QStringLiteral("Name")};
    }
    void aScreenFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, mayChange);
        QFETCH(QStringList, captions);
        // Screens find their database through Settings, so the location of this role's login goes
        // in before create() and is cleared at the end.
        Settings::setLocation(locationAs(loginFor(role)));
        ScriptedMessages user;
        // A QPointer, because close() leads to the screen deleting itself.
        QPointer<FrmEmp> screen = FrmEmp::create();
        QVERIFY2(screen, qPrintable(user.last().text));
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        auto *ui = screen->ui();
        // Headings are read from the model the grid shows, so a column that is merely hidden in
        // the view would still turn up.
        QStringList shown;
        for (int i = 0; i < ui->dbgEmp->model()->columnCount(); ++i)
            shown << ui->dbgEmp->model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(shown, captions);
        // Leaving columns out must not cost the rows: each of the roles tried here may read the
        // labour names.
        QVERIFY(ui->dbgEmp->model()->rowCount() > 0);
        // Whatever the screen enables as it is used stays disabled.
        ui->cmbType->setCurrentText(QStringLiteral("Employee"));
        // Typing a name is the kind of input that makes a screen enable its buttons, so this tries
        // to undo the role's block.
        ScreenDriver::typeOver(ui->txtEmp, QStringLiteral("Eve Park"));
        for (QPushButton *button : {ui->cmdEAdd, ui->cmdEdit, ui->cmdSave, ui->cmdEDel}) {
            // For the manager this is the whole check: a button of its screen may still be
            // disabled for reasons of its own, such as no row being edited, so isEnabled() is
            // tested just for the roles that may not change.
            QCOMPARE(RoleGate::isForbidden(button), !mayChange);
            if (!mayChange) {
                QVERIFY(!button->isEnabled());
                QCOMPARE(button->toolTip(), QStringLiteral("Your login may not change labour rates"));
            }
        }
        // The limits are shown by disabled buttons and missing columns; opening the screen must
        // not raise a message as well.
        QVERIFY(user.shown.isEmpty());
        screen->close();
        // Back to the default, so that a later test does not open its screens as this login.
        Settings::setLocation(QString());
    }

    // A write the server refuses on a screen (the login's role was changed
    // while the screen was open) shows the refusal, keeps the screen open
    // with what was typed, and stores nothing.
    void aScreenReportsAWriteTheServerRefuses()
    {
        QString error;
        // A login made for this test, since its role changes on the way and the shared logins must
        // keep theirs.
        const QString login = office.addLogin(QStringLiteral("moved"), LoginRole::Bookkeeper, QString(), &error);
        QVERIFY2(!login.isEmpty(), qPrintable(error));
        Settings::setLocation(locationAs(login));
        ScriptedMessages user;
        QPointer<FrmClnt> screen = FrmClnt::create();
        QVERIFY(screen);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        auto *ui = screen->ui();
        ScreenDriver::typeOver(ui->txtCCode, QStringLiteral("NEWC"));
        ScreenDriver::typeOver(ui->txtClient, QStringLiteral("Newcastle Joinery"));
        // While the login is a bookkeeper the button is enabled, so the screen has read the role
        // and found the change allowed.
        QVERIFY(ui->cmdCAdd->isEnabled());
        // The role changes behind the screen's back. The screen still goes by what it read on
        // opening, so the refusal has to come from the server.
        QVERIFY2(ServerRoles::grant(*admin, login, LoginRole::Viewer, QString(), &error), qPrintable(error));
        QTest::mouseClick(ui->cmdCAdd, Qt::LeftButton);
        // One message, not one from the record set and a second from the screen.
        QCOMPARE(user.shown.size(), 1);
        QCOMPARE(user.last().text, QStringLiteral("Your login may not change clients"));
        // The QPointer is tested first, as a screen that had closed itself would have left it
        // null.
        QVERIFY(screen && screen->isVisible());
        // What was typed stays, so that the user can copy it or try again once the role is put
        // right.
        QCOMPARE(ui->txtClient->text(), QStringLiteral("Newcastle Joinery"));
        QCOMPARE(admin->scalar(QStringLiteral("SELECT count(*) FROM Client WHERE Code = 'NEWC'")).toLongLong(), 0LL);
        screen->close();
        Settings::setLocation(QString());
    }

    // tallyvane-admin grant, revoke and roles.
    void theAdminToolManagesLogins()
    {
        // The path comes from the environment; without it this test alone is skipped and the rest
        // of the class still runs.
        const QString tool = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (tool.isEmpty())
            QSKIP("the admin tool's path is not given");
        // Runs the tool with the given arguments, waits up to a minute and returns its exit code
        // with its output. The channels are merged, so an error written to standard error is found
        // in the same text.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(tool, args);
            p.waitForFinished(60000);
            return qMakePair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        // The login without a role is borrowed and has none again at the end, so the test leaves
        // the office as it was.
        const QString login = loginFor(QStringLiteral("none"));
        auto granted = run({QStringLiteral("grant"), login, QStringLiteral("labourer"), QStringLiteral("--labour"),
                            QStringLiteral("Chloe Davis"), location});
        QVERIFY2(granted.first == 0, qPrintable(granted.second));
        // The list has one login per line, with login, role and labour name parted by tabs; the
        // checks below compare whole fields by including the tabs.
        auto listed = run({QStringLiteral("roles"), location});
        QVERIFY2(listed.first == 0, qPrintable(listed.second));
        QVERIFY2(listed.second.contains(QStringLiteral("%1\tlabourer\tChloe Davis").arg(login)), qPrintable(listed.second));
        QVERIFY(listed.second.contains(QStringLiteral("%1\tbookkeeper").arg(loginFor(QStringLiteral("bookkeeper")))));
        {
            // A new connection after each change, so that the role is read from the server as it
            // stands now. The block closes it before the tool runs again.
            auto db = connectAs(QStringLiteral("none"));
            QCOMPARE(int(ServerRoles::current(*db, nullptr).role), int(LoginRole::Labourer));
            QCOMPARE(ServerRoles::current(*db, nullptr).labourName, QStringLiteral("Chloe Davis"));
        }
        // Another grant replaces the role.
        granted = run({QStringLiteral("grant"), login, QStringLiteral("viewer"), location});
        QVERIFY2(granted.first == 0, qPrintable(granted.second));
        {
            auto db = connectAs(QStringLiteral("none"));
            QCOMPARE(int(ServerRoles::current(*db, nullptr).role), int(LoginRole::Viewer));
            // The labour name has to go with the role it came with: left behind, it would tie a
            // viewer to Chloe Davis.
            QVERIFY(ServerRoles::current(*db, nullptr).labourName.isEmpty());
        }
        auto revoked = run({QStringLiteral("revoke"), login, location});
        QVERIFY2(revoked.first == 0, qPrintable(revoked.second));
        {
            auto db = connectAs(QStringLiteral("none"));
            QCOMPARE(int(ServerRoles::current(*db, nullptr).role), int(LoginRole::None));
        }
        listed = run({QStringLiteral("roles"), location});
        // The tab ends the name, so a longer login that merely begins alike is not taken for this
        // one.
        QVERIFY(!listed.second.contains(login + QLatin1Char('\t')));
        // Refused: an unknown role, a labourer without a labour name or with
        // one not in the Labour list, a login the server does not have, a
        // file, and taking away a role that was not given.
        const QList<QStringList> refused = {
            {QStringLiteral("grant"), login, QStringLiteral("owner"), location},
            {QStringLiteral("grant"), login, QStringLiteral("labourer"), location},
            {QStringLiteral("grant"), login, QStringLiteral("labourer"), QStringLiteral("--labour"), QStringLiteral("Nobody"), location},
            {QStringLiteral("grant"), login, QStringLiteral("viewer"), QStringLiteral("--labour"), QStringLiteral("Alice Morgan"), location},
            {QStringLiteral("grant"), QStringLiteral("no_such_login_x"), QStringLiteral("viewer"), location},
            {QStringLiteral("grant"), login, QStringLiteral("viewer"), env->scratchPath(QStringLiteral("roles.mdb"))},
            {QStringLiteral("revoke"), login, location},
        };
        // Each of these must fail with a non-zero exit code and a message that begins with the
        // tool's name.
        for (const QStringList &args : refused) {
            const auto r = run(args);
            QVERIFY2(r.first != 0, qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY2(r.second.startsWith(QLatin1String("tallyvane-admin: ")), qPrintable(r.second));
        }
        {
            // Several of the refused commands name a valid login, so this shows that none of them
            // granted a role before giving up.
            auto db = connectAs(QStringLiteral("none"));
            QCOMPARE(int(ServerRoles::current(*db, nullptr).role), int(LoginRole::None));
        }
    }

    // Tables made on first use on a server with roles are granted as they
    // are made, by the owner or by a manager's login: the bookkeeper then
    // issues invoices and the viewer reads them; a labourer sees none.
    void tablesMadeOnFirstUseAreGranted()
    {
        // A database of its own, filled from the template and not the demo, so that the tables
        // made on first use are still missing.
        const QString plain = env->makeServerDatabase(QStringLiteral("roles_plain"));
        QString error;
        QVERIFY2(MasterFileBuilder::create(plain, QString(), MasterFileBuilder::Content::Template, true, &error), qPrintable(error));
        DbError e;
        auto owner = Database::open(plain, QString(), &e);
        QVERIFY(owner);
        // Both checks matter: if the tables were there already, ensure() would have nothing to
        // make and the grants would go untested.
        QVERIFY(!ExtraTables::present(*owner, QStringLiteral("Invoice"), &e));
        QVERIFY(!FieldTables::present(*owner));
        // Goes in before the grants, since a labourer can be granted only with a name found in the
        // labour list.
        QVERIFY(owner->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES ('Alice Morgan', 'Employee')"), {}, &e));
        // The roles are granted while the invoice and field tables do not exist yet. Their rights
        // must therefore come with the making of the tables, not with these grants.
        for (const QString &role : {QStringLiteral("manager"), QStringLiteral("bookkeeper"), QStringLiteral("labourer"),
                                    QStringLiteral("viewer")}) {
            // The labourer alone is given a labour name; the admin tool test shows that a name
            // with another role is refused.
            const auto granted = role == QLatin1String("labourer") ? QStringLiteral("Alice Morgan") : QString();
            QVERIFY2(ServerRoles::grant(*owner, loginFor(role), *LoginRoles::fromName(role), granted, &error), qPrintable(error));
        }
        // Logins belong to the cluster, so those of the shared office serve here too. connectAs()
        // would lead to the office's database, hence a location built for this one.
        auto as = [&](const QString &role) {
            return Database::open(TestEnvironment::serverLocation(databaseOf(plain), loginFor(role)), QString(), &e);
        };
        // A manager's login makes the invoice tables; the owner the field tables.
        auto manager = as(QStringLiteral("manager"));
        // Two different makers on purpose: tables made by the manager's login would belong to that
        // login and those made by the owner to the owner, and the grants have to come out right in
        // both cases.
        QVERIFY2(InvoiceSchema::ensure(*manager, &e), qPrintable(e.detail));
        QVERIFY2(FieldTables::ensure(*owner, &e), qPrintable(e.detail));
        auto bookkeeper = as(QStringLiteral("bookkeeper"));
        QVERIFY2(bookkeeper->exec(QStringLiteral("INSERT INTO Invoice (Invoice_No, Job_ID, Kind) VALUES ('F-1', 1, 'Invoice')"), {}, &e),
                 qPrintable(e.detail));
        // The bookkeeper needs this one column to number an invoice; other business details stay
        // closed to it.
        QVERIFY2(bookkeeper->exec(QStringLiteral("UPDATE Business SET Next_Number = Next_Number + 1"), {}, &e), qPrintable(e.detail));
        // The same error variable serves throughout, so the kind is compared straight after the
        // call that is meant to fail.
        QVERIFY(!bookkeeper->exec(QStringLiteral("SELECT Code_Hash FROM Field_Access"), {}, &e));
        QCOMPARE(e.kind, DbError::NotPermitted);
        auto viewer = as(QStringLiteral("viewer"));
        // The one invoice is F-1, stored by the bookkeeper a few lines up.
        QCOMPARE(viewer->scalar(QStringLiteral("SELECT count(*) FROM Invoice"), {}, &e).toLongLong(), 1LL);
        QVERIFY2(!e, qPrintable(e.detail));
        QVERIFY(!viewer->exec(QStringLiteral("INSERT INTO Invoice_Payment (Invoice_ID, Amount) VALUES (1, 1)"), {}, &e));
        QCOMPARE(e.kind, DbError::NotPermitted);
        // The two kinds of limit side by side: the invoice table is refused outright, while the
        // field entries may be queried and merely show no rows, as there are none.
        auto labourer = as(QStringLiteral("labourer"));
        QVERIFY(!labourer->exec(QStringLiteral("SELECT Invoice_No FROM Invoice"), {}, &e));
        QCOMPARE(e.kind, DbError::NotPermitted);
        QCOMPARE(labourer->scalar(QStringLiteral("SELECT count(*) FROM Field_Entry"), {}, &e).toLongLong(), 0LL);
        QVERIFY2(!e, qPrintable(e.detail));
        // The owner of the master tables keeps its rights over what a
        // manager's login made.
        QCOMPARE(owner->scalar(QStringLiteral("SELECT count(*) FROM Invoice"), {}, &e).toLongLong(), 1LL);
        QVERIFY2(!e, qPrintable(e.detail));
    }

    // The refusal rule names what the role may not change in invoicing and
    // field logging, and nothing is stored.
    void invoicingRefusalsSayWhy_data()
    {
        // Statements are given as plain SQL, because these tables are reached here without a
        // record set or a screen.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("bookkeeper changes the business details")
            << "bookkeeper" << "UPDATE Business SET Bus_Name = 'Other'" << "Your login may not change the business details";
        QTest::newRow("viewer records a payment")
            << "viewer" << "INSERT INTO Invoice_Payment (Invoice_ID, Amount) VALUES (1, 1)" << "Your login may not change invoices";
        QTest::newRow("bookkeeper changes an issued invoice")
            << "bookkeeper" << "UPDATE Invoice SET Total = 1" << "Your login may not change invoices";
        // A DELETE without a WHERE: should it get through, the code seeded in initTestCase() would
        // be gone and the counts would show it.
        QTest::newRow("bookkeeper gives a phone code")
            << "bookkeeper" << "DELETE FROM Field_Access" << "Your login may not change field access codes";
    }
    void invoicingRefusalsSayWhy()
    {
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        auto db = connectAs(role);
        QVERIFY(db);
        // Packs one figure for each of the four statements into a single string: the number of
        // payments, the sum of the invoice totals, the business name and the number of phone
        // codes. One comparison then covers whichever statement was run.
        const QString counts = QStringLiteral("SELECT (SELECT count(*) FROM Invoice_Payment) || ' ' || (SELECT sum(Total) FROM Invoice) "
                                              "|| ' ' || (SELECT Bus_Name FROM Business) || ' ' || (SELECT count(*) FROM Field_Access)");
        const QString before = admin->scalar(counts).toString();
        DbError error;
        // The error is kept, because the report below is built from it and is told nothing else
        // about the table concerned. The words "invoices" or "field access codes" must therefore
        // come out of the error.
        QVERIFY(!db->exec(sql, {}, &error));
        QCOMPARE(error.kind, DbError::NotPermitted);
        ScriptedMessages user;
        QWidget screen;
        Refusals::report(&screen, error, QStringLiteral(" Unable to Save"), QStringLiteral("%1"));
        QCOMPARE(user.last().text, message);
        QCOMPARE(admin->scalar(counts).toString(), before);
    }

    // The rules the program reads agree with what the server enforces.
    void theProgramsViewOfTheRightsMatchesTheServers_data()
    {
        // The role appears twice: as the key of a login to ask the server about, and as the enum
        // value to ask the program's own rules about.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("loginRole");
        QTest::newRow("bookkeeper") << "bookkeeper" << int(LoginRole::Bookkeeper);
        QTest::newRow("labourer") << "labourer" << int(LoginRole::Labourer);
        QTest::newRow("viewer") << "viewer" << int(LoginRole::Viewer);
    }
    // Walks through the tables and columns and puts the same question to the server and to
    // ServerPrivileges. A grant changed on one side alone fails here with the table and column
    // named.
    void theProgramsViewOfTheRightsMatchesTheServers()
    {
        QFETCH(QString, role);
        QFETCH(int, loginRole);
        const QString login = loginFor(role);
        // A copy, so that the invoice and field tables can be added to the master tables without
        // touching the schema. The two calls of tableSet() must give the same object, as the range
        // is taken from one to the other.
        std::vector<TableDef> tables = Schema::tables();
        tables.insert(tables.end(), InvoiceSchema::tableSet().tables.begin(), InvoiceSchema::tableSet().tables.end());
        // For the field tables just the names are at hand. Their empty column list sends them to
        // the check of the whole table further down.
        for (const QString &name : FieldTables::names())
            tables.push_back(TableDef{name, {}});
        for (const TableDef &t : tables) {
            for (const ColumnDef &c : t.columns) {
                DbError e;
                // Asked through admin about another login, and PostgreSQL counts rights that reach
                // the login through its group role. Names are lowered because the server stores
                // unquoted ones that way: Emp_SRate is held as emp_srate.
                const bool serverSays = admin->scalar(QStringLiteral("SELECT has_column_privilege(?::name, ?::text, ?::text, 'SELECT')"),
                                                      {login, t.name.toLower(), c.name.toLower()}, &e)
                                            .toLongLong() != 0;
                QVERIFY2(!e, qPrintable(e.detail));
                QVERIFY2(serverSays == ServerPrivileges::mayReadColumn(LoginRole(loginRole), t.name, c.name),
                         qPrintable(QStringLiteral("%1.%2").arg(t.name, c.name)));
                // Reading and changing are compared apart, since a column may be open to one and
                // closed to the other, as a client's phone number is for the viewer.
                const bool mayUpdate = admin->scalar(QStringLiteral("SELECT has_column_privilege(?::name, ?::text, ?::text, 'UPDATE')"),
                                                     {login, t.name.toLower(), c.name.toLower()})
                                           .toLongLong() != 0;
                QVERIFY2(mayUpdate == ServerPrivileges::mayUpdateColumn(LoginRole(loginRole), t.name, c.name),
                         qPrintable(QStringLiteral("update %1.%2").arg(t.name, c.name)));
            }
            // A table without listed columns went through the loop above untested, so its read
            // right is compared as a whole.
            if (t.columns.empty()) {
                const bool reads = admin->scalar(QStringLiteral("SELECT has_table_privilege(?::name, ?::text, 'SELECT')"),
                                                 {login, t.name.toLower()})
                                       .toLongLong() != 0;
                QVERIFY2(reads == ServerPrivileges::mayReadTable(LoginRole(loginRole), t.name), qPrintable(t.name));
            }
            // PostgreSQL can grant INSERT on some columns alone. Such a grant counts here, whereas
            // a question about the whole table would answer no.
            const bool inserts = admin->scalar(QStringLiteral("SELECT has_any_column_privilege(?::name, ?::text, 'INSERT')"),
                                               {login, t.name.toLower()})
                                     .toLongLong() != 0;
            QVERIFY2(inserts == ServerPrivileges::mayWrite(LoginRole(loginRole), t.name, ServerPrivileges::Insert),
                     qPrintable(QStringLiteral("INSERT %1").arg(t.name)));
            // DELETE exists for whole tables only, so the table is asked. Row policies are outside
            // this comparison: a labourer may hold the right and still reach no row, as the "0"
            // outcomes of the plain SQL test show.
            const bool deletes = admin->scalar(QStringLiteral("SELECT has_table_privilege(?::name, ?::text, 'DELETE')"),
                                               {login, t.name.toLower()})
                                     .toLongLong() != 0;
            QVERIFY2(deletes == ServerPrivileges::mayWrite(LoginRole(loginRole), t.name, ServerPrivileges::Delete),
                     qPrintable(QStringLiteral("DELETE %1").arg(t.name)));
        }
    }
};

QTEST_MAIN(TestServerRoles)
#include "tst_serverroles.moc"
