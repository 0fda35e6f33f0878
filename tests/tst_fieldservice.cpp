/*
 * Runs a FieldService in this process on a loopback port, talks to it over TLS with FieldClient,
 * and reads the same master project through a second connection to see what was stored. The
 * service, the project keys and Alice Morgan's code are set up once and shared, so rows pile up
 * from test to test and checks compare counts taken before and after. Some tests go below HTTP and
 * call FieldEntries or FieldEntryQueue directly, where the grouping of entries can be controlled.
 * Several rely on what earlier tests stored, so the order of the slots matters.
 */
#include "FieldClient.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "db/MasterProjectTransfer.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "field/FieldAccess.h"
#include "field/FieldCertificate.h"
#include "field/FieldEntries.h"
#include "field/FieldEntryQueue.h"
#include "field/FieldService.h"
#include "field/FieldTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <future>
#include <thread>

// The field service over TLS on the loopback, talked to as a phone would:
// logins, the JSON interface, and every refusal and attack, each of which
// must store nothing and leave the service running.
class TestFieldService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString location;
    std::shared_ptr<Database> db;
    std::unique_ptr<FieldService> service;
    QString stateFolder;
    // Lines from the service's logger. The logger can be called from a thread other than the
    // test's, so logMutex must be held for reading as well as for writing.
    QStringList logLines;
    QMutex logMutex;
    // The code that is valid for Alice Morgan now. A test that issues her a new one must store it
    // here, as revokedCode does, or loggedIn and verifyRunning fail from then on.
    QString aliceCode;
    // Job_ID keys looked up by description in initTestCase. Zero means the project was not found,
    // which is checked there.
    qint64 openProject = 0, closedProject = 0;
    // A material already assigned to the open project, so its unit cost can be compared with the
    // one in Job_Materials.
    QString assignedCode;

    std::unique_ptr<FieldClient> phone()
    {
        // A new client without a session, which accepts the certificate in the state folder. The
        // service must have been started first, because the port and the certificate file come
        // from that.
        return std::make_unique<FieldClient>(QStringLiteral("127.0.0.1"), service->port(),
                                             FieldCertificate::certFileIn(stateFolder));
    }
    std::unique_ptr<FieldClient> loggedIn(const QString &name, const QString &code)
    {
        auto client = phone();
        const FieldClient::Reply r = client->login(name, code);
        // A failed login only warns, because QVERIFY returns without a value and cannot be used in
        // a function that returns one. The client is handed back either way, and the caller's next
        // request shows the failure.
        if (r.status != 200)
            qWarning("login of %s answered %d", qPrintable(name), r.status);
        return client;
    }
    qint64 count(const QString &table)
    {
        // A placeholder cannot stand for a table name, so the name is put into the statement as
        // text. Pass only names written in this file.
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }
    // Rows of the tables an entry writes, to show that nothing was stored.
    QList<qint64> stored()
    {
        // Tests read this list by position: 0 log entries, 1 their materials, 2 field entries, 3
        // completed projects, 4 completed estimated tasks. Keep the order when adding a count.
        return {count(QStringLiteral("Job_Log")), count(QStringLiteral("Job_Log_Mat")), count(QStringLiteral("Field_Entry")),
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job WHERE Job_Complete = 1")).toLongLong(),
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Task WHERE Task_Completed = 1")).toLongLong()};
    }
    // Builds an entry the service accepts, then lays the changes over it. With only "project" set
    // to closedProject, for example, the rest stays good, so a refusal can be put down to that one
    // change.
    QJsonObject entry(const QJsonObject &changes = {})
    {
        // Each call makes a new id and so a new entry. To send the same entry twice, keep the
        // object and post it again.
        QJsonObject e{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {QStringLiteral("project"), openProject},
                      {QStringLiteral("task"), QStringLiteral("Design")},
                      {QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)},
                      {QStringLiteral("hours"), 2.5},
                      {QStringLiteral("note"), QStringLiteral("from the site")},
                      {QStringLiteral("completed"), false},
                      {QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), assignedCode}, {QStringLiteral("count"), 3}},
                                                               QJsonObject{{QStringLiteral("code"), QStringLiteral("PNT-4L")}, {QStringLiteral("count"), 1}}}}};
        // Replaces a key that is there and adds one that is not. A default QJsonValue is null, so
        // such a change leaves the key in place with a null value and does not remove it.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            e.insert(it.key(), it.value());
        return e;
    }
    void verifyRunning()
    {
        // Takes a full login and a read of the database, so it shows more than an open port. A
        // failed check in here returns from this helper only and the calling test runs on, which
        // is why it is called as a last step.
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 200);
    }
    FieldAccess::Labourer labourer(const QString &name)
    {
        DbError error;
        // An unknown name or a failed read gives a default Labourer and no error, so use this for
        // names known to be in the sample data.
        return FieldAccess::findLabourer(*db, name, &error).value_or(FieldAccess::Labourer());
    }
    // An open estimated task of the open project, not yet completed.
    QString openTask(int skip = 0)
    {
        // Takes the uncompleted tasks by Step and then Task_ID: openTask() gives the first,
        // openTask(1) the second. The text is empty when there are not that many, and the caller
        // has to check for that.
        return db->scalar(QStringLiteral("SELECT Task FROM Job_Task WHERE Job_ID = (SELECT Job_Num FROM Job WHERE Job_ID = ?) "
                                         "AND Task_Completed = 0 ORDER BY Step, Task_ID LIMIT 1 OFFSET %1").arg(skip),
                          {openProject}).toString();
    }
    QString issue(const QString &name)
    {
        DbError error;
        const auto labourer = FieldAccess::findLabourer(*db, name, &error);
        // A new code replaces the labourer's earlier one and ends the sessions opened with it, so
        // a code kept from before this call is no longer valid. Empty when the labourer is not
        // found.
        return labourer ? FieldAccess::issue(*db, *labourer, &error) : QString();
    }

    // A service on the test's master project, on a free loopback port.
    FieldService::Options serviceOptions() const
    {
        FieldService::Options options;
        options.location = location;
        options.password = Settings::passwordFor(location);
        options.host = QStringLiteral("127.0.0.1");
        // Port 0 lets the system choose a free port. The real number is known only after start(),
        // from port().
        options.port = 0;
        // Services made from these options share one state folder and so one certificate, which
        // lets the same client setup reach each of them.
        options.stateFolder = stateFolder;
        return options;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        location = env->useMasterFile(QStringLiteral("field.mdb"), true);
        DbError error;
        db = Database::open(location, Settings::passwordFor(location), &error);
        QVERIFY2(db, qPrintable(error.detail));
        stateFolder = env->scratchPath(QStringLiteral("field-state"));
        FieldService::Options options = serviceOptions();
        // Room enough for what entry() builds, but far below the 64 KB body that malformed sends
        // to be refused for its size.
        options.maxBody = 4096;
        // Four wrong codes block a name. loginRateLimit counts on exactly this number.
        options.limits.labourerFailures = 4;
        options.limits.addressFailures = 1000;
        service = std::make_unique<FieldService>(options);
        // Set before start(), so lines from the start are caught too. The lambda holds this, so
        // the service has to end before the members it writes to.
        service->setLogger([this](const QString &line) {
            QMutexLocker lock(&logMutex);
            logLines << line;
        });
        QString problem;
        QVERIFY2(service->start(&problem), qPrintable(problem));
        QVERIFY(service->port() > 0);
        // Starting the service leaves the field tables in the master project. stored() counts rows
        // in one of them and would have nothing to read without it.
        QVERIFY(FieldTables::present(*db));

        aliceCode = issue(QStringLiteral("Alice Morgan"));
        QVERIFY(!aliceCode.isEmpty());
        openProject = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Desc = ?"), {QStringLiteral("Foyer feature lighting")}).toLongLong();
        closedProject = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Desc = ?"), {QStringLiteral("Workshop lighting upgrade")}).toLongLong();
        assignedCode = db->scalar(QStringLiteral("SELECT MaterialCode FROM Job_Materials WHERE Job_ID = ? ORDER BY MaterialCode"), {openProject}).toString();
        // A description missing from the sample data reads as 0 or an empty text. Stopping here is
        // clearer than a refusal in some later test.
        QVERIFY(openProject > 0 && closedProject > 0 && !assignedCode.isEmpty());
    }

    void cleanupTestCase()
    {
        // The service ends first, while the list and mutex that its logger writes through are
        // still there.
        service.reset();
        db.reset();
    }

    // The certificate made on first start is the one the phone checks, and
    // its key is readable by its owner only.
    void certificate()
    {
        QVERIFY(QFile::exists(FieldCertificate::certFileIn(stateFolder)));
        // Only the bits for group and others are kept by the mask, and none of them may be set.
        // The owner's own bits are left out of the comparison.
        QCOMPARE(QFile::permissions(FieldCertificate::keyFileIn(stateFolder)) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // Fits 32 bytes written as two digits each with a separator between them: 64 + 31 = 95
        // characters.
        QCOMPARE(service->fingerprint().size(), 32 * 3 - 1);
        FieldCertificate again;
        QString problem;
        // A second load from the same folder must find the existing certificate. If it made a new
        // one, the fingerprint would change with each start and phones set up with the old one
        // would be turned away.
        QVERIFY(again.loadOrMake(stateFolder, {}, &problem));
        QCOMPARE(again.fingerprint(), service->fingerprint());
        // A phone that does not trust the certificate gets no answer at all.
        FieldClient stranger(QStringLiteral("127.0.0.1"), service->port(), env->scratchPath(QStringLiteral("no-such-ca.pem")));
        // Status 0 means that no HTTP answer came. The file this client should check against does
        // not exist, so the connection ends before a request is answered.
        QCOMPARE(stranger.get(QStringLiteral("/")).status, 0);
    }

    void pageIsServed()
    {
        auto client = phone();
        const FieldClient::Reply page = client->get(QStringLiteral("/"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("app.js"));
        // With this header a browser runs only scripts served from the same origin, which also
        // rules out scripts written inside the page.
        QVERIFY(page.header("Content-Security-Policy").contains(QLatin1String("script-src 'self'")));
        // No outside scripts or fonts.
        for (const char *path : {"/", "/app.js", "/app.css", "/sw.js"}) {
            // The raw text is searched, so an absolute address fails the check even if it stands
            // in a comment of the script or style sheet.
            const FieldClient::Reply r = client->get(QString::fromLatin1(path));
            QCOMPARE(r.status, 200);
            QVERIFY2(!r.body.contains("http://") && !r.body.contains("https://"), path);
        }
    }

    void login()
    {
        auto client = phone();
        // Sends the code as someone might type it: ABCD-EFGH-JKLM would go out as abcdefghjklm.
        // The service has to bring it to its normal form before checking, and it answers with the
        // name as spelled in the master file.
        const FieldClient::Reply r = client->login(QStringLiteral("alice morgan"), aliceCode.toLower().remove(QLatin1Char('-')));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QLatin1String("name")).toString(), QStringLiteral("Alice Morgan"));
        // The token that has to come with later posts. authentication() shows that a valid session
        // without it is refused with 403.
        QVERIFY(r.json.value(QLatin1String("csrf")).toString().size() >= 32);
        const QString cookie = r.header("Set-Cookie");
        // HttpOnly hides the cookie from scripts, Secure keeps it off plain HTTP, and
        // SameSite=Strict keeps browsers from sending it with requests started by another site.
        for (const char *attribute : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/"})
            QVERIFY2(cookie.contains(QLatin1String(attribute)), qPrintable(cookie));
    }

    // A wrong name or code gets the same answer, is counted and logged
    // without the code.
    void wrongLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // The code has the usual shape and the test has just issued Ben Carter a real one, so the
        // refusal comes from comparing codes and not from the form of the input.
        QTest::newRow("wrong code") << "Ben Carter" << "ABCD-EFGH-JKLM";
        QTest::newRow("unknown name") << "Nobody Here" << "ABCD-EFGH-JKLM";
        // Dan Evans must not have a code yet. revokedCode issues one for him and therefore has to
        // stay below this test, since slots run in the order they are declared.
        QTest::newRow("labourer without a code") << "Dan Evans" << "ABCD-EFGH-JKLM";
        QTest::newRow("empty code") << "Chloe Davis" << "";
    }
    void wrongLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        issue(QStringLiteral("Ben Carter"));
        issue(QStringLiteral("Chloe Davis"));
        // The counter runs on across tests and data rows, so only its growth by one is checked.
        const qint64 failedBefore = service->failedLogins();
        auto client = phone();
        const FieldClient::Reply r = client->login(name, code);
        QCOMPARE(r.status, 401);
        // The text is the same in each row, so the answer does not give away whether the name
        // exists or has a code.
        QCOMPARE(r.json.value(QLatin1String("message")).toString(), QStringLiteral("The name or access code is not right."));
        QVERIFY(r.header("Set-Cookie").isEmpty());
        QCOMPARE(service->failedLogins(), failedBefore + 1);
        // Held to the end of the test. Do not add a request below it: the logger would wait for
        // this lock while the test waits for the answer.
        QMutexLocker lock(&logMutex);
        QVERIFY(logLines.last().contains(name));
        // Each string contains the empty string, so the search would fail for the row with the
        // empty code.
        if (!code.isEmpty()) {
            // Looks for the code both as typed and in its normal form, in the lines logged so far
            // and not just the last one.
            for (const QString &line : logLines)
                QVERIFY(!line.contains(code) && !line.contains(FieldAccess::normalised(code)));
        }
    }

    // Past the limit a labourer's name is refused for a while, even with the
    // right code; another name from the same address is not.
    void loginRateLimit()
    {
        // A labourer that no other test here uses, since the name stays refused for a while after
        // this.
        const QString name = QStringLiteral("Frame & Form Carpentry");
        const QString code = issue(name);
        auto client = phone();
        // The four failures use up labourerFailures = 4, yet each still gets the ordinary 401. The
        // fifth try is the first to get 429, and it carries the right code.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(client->login(name, QStringLiteral("WRONG-WRONG-WRNG")).status, 401);
        const FieldClient::Reply r = client->login(name, code);
        QCOMPARE(r.status, 429);
        // Tells the client how long to wait, so it must be a positive number.
        QVERIFY(r.header("Retry-After").toInt() > 0);
        QVERIFY(!r.json.value(QLatin1String("message")).toString().isEmpty());
        // Same address, different name: this shows the block above hangs on the name, as four
        // failures are far from the address limit of 1000.
        QCOMPARE(phone()->login(QStringLiteral("Alice Morgan"), aliceCode).status, 200);
    }

    void loginRateLimitPerAddress()
    {
        // A second service with an address limit low enough to reach. It works on the same master
        // project beside the shared one, on a port of its own.
        FieldService::Options options = serviceOptions();
        options.limits.addressFailures = 4;
        FieldService guarded(options);
        QString problem;
        QVERIFY2(guarded.start(&problem), qPrintable(problem));
        FieldClient client(QStringLiteral("127.0.0.1"), guarded.port(), FieldCertificate::certFileIn(stateFolder));
        // Each try uses another name, so no name fails more than once and only the count for the
        // address reaches 4.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(client.login(QStringLiteral("Name %1").arg(i), QStringLiteral("NOPE")).status, 401);
        // A right name and code are refused as well, because by now the address is blocked and not
        // the name.
        QCOMPARE(client.login(QStringLiteral("Alice Morgan"), aliceCode).status, 429);
    }

    // The choices name no rate, cost, price or quote.
    void choices()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const FieldClient::Reply r = client->get(QStringLiteral("/api/choices"));
        QCOMPARE(r.status, 200);
        const QJsonArray projects = r.json.value(QLatin1String("projects")).toArray();
        QVERIFY(!projects.isEmpty());
        bool found = false;
        for (const QJsonValue &p : projects) {
            // Closed projects are left out of the choices, so a phone is not offered one that
            // storing would refuse.
            QVERIFY(p.toObject().value(QLatin1String("id")).toInteger() != closedProject);
            if (p.toObject().value(QLatin1String("id")).toInteger() == openProject) {
                found = true;
                QVERIFY(!p.toObject().value(QLatin1String("tasks")).toArray().isEmpty());
                QVERIFY(!p.toObject().value(QLatin1String("materials")).toArray().isEmpty());
            }
        }
        // Without this the checks inside the loop would pass unnoticed if the open project were
        // not listed at all.
        QVERIFY(found);
        QVERIFY(!r.json.value(QLatin1String("materials")).toArray().isEmpty());
        QVERIFY(!r.json.value(QLatin1String("standardTasks")).toArray().isEmpty());
        const QByteArray lower = r.body.toLower();
        // Looks for the word straight after a quotation mark, so it finds a key such as "rate" or
        // "CostPrice" but not "Corporate". A text value that begins with one of the words, such as
        // a project named "Total refit", would fail as well.
        for (const char *word : {"rate", "cost", "price", "quote", "amount", "total", "hours"})
            QVERIFY2(!lower.contains(QByteArray("\"") + word), word);
    }

    // An entry lands as task entry stores it, with its materials, and is
    // recorded as arrived from the field; sending it again stores nothing more.
    void storeAndReplay()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        // Kept in a variable because the second post has to carry the same id.
        const QJsonObject e = entry();
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), e);
        QCOMPARE(r.status, 201);
        const qint64 id = r.json.value(QLatin1String("entry")).toInteger();
        QVERIFY(id > 0);
        // The phone's own id comes back with the answer, so the phone can match the answer to the
        // entry it sent.
        QCOMPARE(r.json.value(QLatin1String("id")).toString(), e.value(QLatin1String("id")).toString());
        QCOMPARE(count(QStringLiteral("Job_Log")), before[0] + 1);
        // Two rows, because entry() carries two materials.
        QCOMPARE(count(QStringLiteral("Job_Log_Mat")), before[1] + 2);

        Statement st(*db, QStringLiteral("SELECT Employee, Job, Task, Hours, Est_JobCost, Notes, Job_ID, S_Date FROM Job_Log WHERE Task_ID = ?"), nullptr);
        QVERIFY(st.bind({id}, nullptr));
        QVERIFY(st.next(nullptr));
        QCOMPARE(st.value(0, LogicalType::Text, nullptr).toString(), QStringLiteral("Alice Morgan"));
        QCOMPARE(st.value(1, LogicalType::Text, nullptr).toString(), QStringLiteral("Foyer feature lighting"));
        QCOMPARE(st.value(2, LogicalType::Text, nullptr).toString(), QStringLiteral("Design"));
        QCOMPARE(st.value(3, LogicalType::Number, nullptr).toDouble(), 2.5);
        // Alice's charge rate is 25 + 10 % = 27.50: 2.5 hours cost 68.75.
        QCOMPARE(st.value(4, LogicalType::Money, nullptr).value<Money>(), Money::fromUnits(687500));
        QCOMPARE(st.value(5, LogicalType::Text, nullptr).toString(), QStringLiteral("from the site"));
        QCOMPARE(st.value(6, LogicalType::WholeNumber, nullptr).toLongLong(), openProject);
        QCOMPARE(st.value(7, LogicalType::Date, nullptr).toDate(), QDate::currentDate());
        // Reads to the end so that the statement is finished. A read left open could stand in the
        // way of the writes made further down.
        while (st.next(nullptr)) {
        }
        // Each material row must carry both the key of the new log entry and the project, so rows
        // that belong to another entry are not counted.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log_Mat WHERE Task_ID = ? AND Job_ID = ?"), {id, openProject}).toLongLong(), 2);
        // Values come back from scalar() in their stored form. fromStorage turns them into Money,
        // so the comparison below is between exact amounts and not floating-point numbers.
        const Money unitAssigned = Database::fromStorage(
            db->scalar(QStringLiteral("SELECT UnitCost FROM Job_Materials WHERE Job_ID = ? AND MaterialCode = ?"), {openProject, assignedCode}),
            LogicalType::Money).value<Money>();
        const Money subCost = Database::fromStorage(
            db->scalar(QStringLiteral("SELECT SubCost FROM Job_Log_Mat WHERE Task_ID = ? AND MaterialCode = ?"), {id, assignedCode}),
            LogicalType::Money).value<Money>();
        // entry() asks for three of the assigned material, so the cost must be three times the
        // unit cost assigned to this project.
        QCOMPARE(subCost, unitAssigned.times(3).value());
        // The estimated task of that name is completed, as on the screen.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Task WHERE Job_ID = ? AND Task = ? AND Task_Completed = 1"),
                            {openProject, QStringLiteral("Design")}).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Origin FROM Field_Entry WHERE Task_ID = ?"), {id}).toString(), QStringLiteral("field"));

        // Taken after the first post, so that the replay is measured against a state that already
        // holds the entry.
        const QList<qint64> afterFirst = stored();
        const FieldClient::Reply again = client->post(QStringLiteral("/api/entries"), e);
        // 201 means newly stored, 200 means already there. The body is the same in both cases, so
        // a phone that lost the first answer still learns the entry's key.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, r.body);
        QCOMPARE(stored(), afterFirst);
        // At least one and not exactly one, as other tests may have stored entries through the
        // same service.
        QVERIFY(service->entriesStored() >= 1);
    }

    // Each refusal comes back with task entry's own words, and nothing is stored.
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("message");
        // Wrong types in different fields share this one message, so the rows below differ only in
        // the field they spoil.
        const QString invalid = QStringLiteral("Incorrect data type entered in a field, please correct.");
        QTest::newRow("closed project") << QJsonObject{{QStringLiteral("project"), 0}}
                                        << "The task could not be added (the project is no longer open).";
        QTest::newRow("hours not a number") << QJsonObject{{QStringLiteral("hours"), QStringLiteral("abc")}} << invalid;
        // The key is still sent, with the value null, and must be refused like a wrong type
        // instead of counting as zero hours.
        QTest::newRow("hours missing") << QJsonObject{{QStringLiteral("hours"), QJsonValue()}} << invalid;
        // At Alice's rate of 27.50 this would cost 2.75e16, or 2.75e20 in Money's units of a
        // ten-thousandth. A 64-bit whole number ends near 9.2e18.
        QTest::newRow("hours beyond the money range") << QJsonObject{{QStringLiteral("hours"), 1e15}} << invalid;
        QTest::newRow("unknown material")
            << QJsonObject{{QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("NO-SUCH")}, {QStringLiteral("count"), 1}}}}}
            << "This material is no longer in the list.";
        QTest::newRow("material count not a number")
            << QJsonObject{{QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("PNT-4L")}, {QStringLiteral("count"), QStringLiteral("lots")}}}}}
            << invalid;
        // Has the right pattern but is no day of the calendar, so checking the pattern alone would
        // let it through.
        QTest::newRow("date not a date") << QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-02-30")}} << invalid;
    }
    void refusals()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, message);
        // Project 0 in a data row stands for closedProject. For rows that do not change the
        // project, toInteger gives its default of -1, so they keep the open project.
        if (changes.value(QLatin1String("project")).toInteger(-1) == 0)
            changes.insert(QStringLiteral("project"), closedProject);
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), entry(changes));
        // 422 is for an entry that can be read but is turned down by the rules of task entry.
        // Bodies that cannot be read as an entry get 400, see malformed_data.
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json.value(QLatin1String("message")).toString(), message);
        QCOMPARE(stored(), before);
        verifyRunning();
    }

    void labourerWithoutRate()
    {
        DbError error;
        // Emp_SRate is left out of the insert, so this labourer has no charge rate from which a
        // cost could be worked out.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Contact) VALUES (?, ?, ?)"),
                         {QStringLiteral("Rateless Rita"), QStringLiteral("Contractor"), QString()}, &error));
        const QString code = issue(QStringLiteral("Rateless Rita"));
        // A missing rate does not stop the login. It is noticed only when an entry is to be
        // costed.
        auto client = loggedIn(QStringLiteral("Rateless Rita"), code);
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), entry());
        QCOMPARE(r.status, 422);
        QVERIFY(r.json.value(QLatin1String("message")).toString().startsWith(QLatin1String("Rateless Rita has no hourly charge rate")));
        QCOMPARE(stored(), before);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        // JSON cut off in the middle. The rows after it are valid JSON whose structure or types
        // are wrong, up to the two rows that are refused for content type and size.
        QTest::newRow("not JSON") << QByteArray("{\"id\": ") << QByteArray("application/json") << 400;
        QTest::newRow("an array") << QByteArray("[1, 2]") << QByteArray("application/json") << 400;
        QTest::newRow("no id") << QByteArray("{\"project\": 1, \"date\": \"2026-01-01\", \"hours\": 1}") << QByteArray("application/json") << 400;
        // The id must be a UUID, so text like this is turned down with 400 before anything is
        // stored.
        QTest::newRow("id not a UUID") << QByteArray("{\"id\": \"1; DROP TABLE Job_Log\", \"project\": 1, \"date\": \"2026-01-01\", \"hours\": 1}")
                                       << QByteArray("application/json") << 400;
        // The id is a valid fixed UUID, which leaves the project as the one thing to refuse.
        // Several rows can share it because none of them is ever stored.
        QTest::newRow("project as text") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": \"5\", \"date\": \"2026-01-01\", \"hours\": 1}")
                                         << QByteArray("application/json") << 400;
        // Valid JSON, but the number is far beyond a 64-bit key and must be refused instead of
        // being forced into one.
        QTest::newRow("project beyond any key") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": 1e300, \"date\": \"2026-01-01\", \"hours\": 1}")
                                                << QByteArray("application/json") << 400;
        QTest::newRow("materials not a list") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": 5, \"date\": \"2026-01-01\", \"hours\": 1, \"materials\": 3}")
                                              << QByteArray("application/json") << 400;
        QTest::newRow("a form, not JSON") << QByteArray("id=1&project=5") << QByteArray("application/x-www-form-urlencoded") << 415;
        // More than 65536 bytes against a maxBody of 4096. The JSON itself is well formed, so only
        // its size can be the reason.
        QTest::newRow("oversized") << (QByteArray("{\"note\": \"") + QByteArray(64 * 1024, 'x') + QByteArray("\"}"))
                                   << QByteArray("application/json") << 413;
    }
    void malformed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const QList<qint64> before = stored();
        // postRaw sends the bytes as they are. The client is logged in, so the status comes from
        // the body and its type and not from a lacking session.
        const FieldClient::Reply r = client->postRaw(QStringLiteral("/api/entries"), body, type);
        QCOMPARE(r.status, status);
        // The refusal itself is still JSON with a message, so the phone has something to show.
        QVERIFY(!r.json.value(QLatin1String("message")).toString().isEmpty());
        QCOMPARE(stored(), before);
        verifyRunning();
    }

    void oversizedLogin()
    {
        auto client = phone();
        // Sent without a session. The body is not valid JSON either, so 413 instead of 400 shows
        // that the size is judged before the text is parsed.
        const FieldClient::Reply r = client->postRaw(QStringLiteral("/api/login"), QByteArray(100 * 1024, '{'), "application/json");
        QCOMPARE(r.status, 413);
        verifyRunning();
    }

    void authentication_data()
    {
        QTest::addColumn<bool>("withCookie");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        // Without a cookie, the token column also chooses the case: empty means no cookie is sent,
        // and other text means a made-up one is.
        QTest::newRow("no session") << false << "" << 401;
        QTest::newRow("forged session") << false << "forged" << 401;
        QTest::newRow("no token") << true << "" << 403;
        QTest::newRow("wrong token") << true << "0123456789abcdef0123456789abcdef" << 403;
    }
    void authentication()
    {
        QFETCH(bool, withCookie);
        QFETCH(QString, token);
        QFETCH(int, status);
        // Each row starts from a proper login and then spoils one part of it, so the rest of the
        // client is as in normal use.
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        if (!withCookie) {
            // The forged cookie has the right name and a value of 64 letters that belongs to no
            // session.
            client->setCookie(token.isEmpty() ? QString() : QStringLiteral("tallyvane_field=%1").arg(QString(64, QLatin1Char('a'))));
            // The row without a session set an empty cookie, which is now dropped altogether.
            if (client->cookie().isEmpty())
                client->forgetCookie();
            QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
            QCOMPARE(client->get(QStringLiteral("/api/entries")).status, 401);
        }
        // Replaces the token received at login. With a live session the wrong token gives 403, and
        // without a session the answer is 401 whatever the token says.
        client->setToken(token);
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), entry());
        QCOMPARE(r.status, status);
        QCOMPARE(stored(), before);
        verifyRunning();
    }

    // A labourer logs only as themselves and reads only their own entries.
    void onlyOwnEntries()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const QList<qint64> before = stored();
        // The labourer is taken from the session. An entry that names someone under one of these
        // keys is refused, not stored under Alice's name with the key ignored.
        for (const char *key : {"employee", "labourer", "name"}) {
            const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"),
                                                      entry({{QLatin1String(key), QStringLiteral("Ben Carter")}}));
            QCOMPARE(r.status, 403);
        }
        QCOMPARE(stored(), before);

        // Office entries of today: Ben's and Alice's.
        DbError error;
        // Written straight into Job_Log with no row in Field_Entry, just as office entries are, so
        // they must be listed with the origin "office".
        for (const char *who : {"Ben Carter", "Alice Morgan"}) {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, Hours, Notes) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {openProject, QStringLiteral("Foyer feature lighting"), QStringLiteral("x"), QString::fromLatin1(who),
                              QStringLiteral("Office work"), QDate::currentDate(), 1.0, QStringLiteral("note of %1").arg(QLatin1String(who))},
                             &error));
        }
        const FieldClient::Reply r = client->get(QStringLiteral("/api/entries"));
        QCOMPARE(r.status, 200);
        // Ben's name stands in the employee column and in the note of his row, so its absence
        // shows that the row is not in the answer.
        QVERIFY(!r.body.contains("Ben Carter"));
        QVERIFY(r.body.contains("note of Alice Morgan"));
        QVERIFY(!r.body.toLower().contains("cost"));
        // Both origins must turn up. The office entry was inserted above, and the field entry is
        // one that storeAndReplay posted earlier as Alice.
        bool field = false, office = false;
        for (const QJsonValue &v : r.json.value(QLatin1String("entries")).toArray()) {
            const QString origin = v.toObject().value(QLatin1String("origin")).toString();
            field = field || origin == QLatin1String("field");
            office = office || origin == QLatin1String("office");
        }
        QVERIFY(field && office);
    }

    // A revoked code ends its sessions and logs in no more.
    void revokedCode()
    {
        const QString code = issue(QStringLiteral("Dan Evans"));
        auto client = loggedIn(QStringLiteral("Dan Evans"), code);
        // Shows that the session works before the code is revoked, so the 401 further down can
        // only come from the revoking.
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 200);
        DbError error;
        QVERIFY(FieldAccess::revoke(*db, *FieldAccess::findLabourer(*db, QStringLiteral("Dan Evans"), &error), &error));
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
        const QList<qint64> before = stored();
        // The client still has its cookie and token. Posting must be refused just as reading is.
        QCOMPARE(client->post(QStringLiteral("/api/entries"), entry()).status, 401);
        QCOMPARE(stored(), before);
        // However the entry is made, a revoked code gets no further.
        auto other = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        // Keeps the old code for the login attempt below, before the member is overwritten.
        const QString alice = aliceCode;
        // Issuing a new code also ends the session held by other. The member takes the new code
        // because later tests log in with it.
        aliceCode = issue(QStringLiteral("Alice Morgan"));
        // In a live session this id would give 400. The 401 shows that the session's code is
        // checked before the entry's content.
        QCOMPARE(other->post(QStringLiteral("/api/entries"), entry({{QStringLiteral("id"), QStringLiteral("not an id")}})).status, 401);
        QCOMPARE(other->post(QStringLiteral("/api/entries"), entry()).status, 401);
        QCOMPARE(stored(), before);
        QCOMPARE(phone()->login(QStringLiteral("Alice Morgan"), alice).status, 401);
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), code).status, 401);
        // A new code replaces the old one.
        const QString first = issue(QStringLiteral("Dan Evans"));
        const QString second = issue(QStringLiteral("Dan Evans"));
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), first).status, 401);
        // Failed logins for Dan Evans count toward the limit of 4. Adding more of them above this
        // line could turn the 200 into a 429.
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), second).status, 200);
        // Only the hash is kept.
        const QString hash = db->scalar(QStringLiteral("SELECT Code_Hash FROM Field_Access WHERE Employee_ID = "
                                                       "(SELECT ID FROM Employee WHERE Emp_Name = ?)"), {QStringLiteral("Dan Evans")}).toString();
        // The prefix names the Argon2id password hash, from which the code cannot be read back.
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!hash.contains(FieldAccess::normalised(second)));
    }

    // Entries written together: each answered as if alone, the refused
    // ones undone whole (also a material already written for them), the
    // same id twice stored once, one commit for the lot.
    void storedTogether()
    {
        // Calls the storing code directly, so the entries are certain to be in one group, in a
        // known order. The empty third part of each submission leaves out the check of a session's
        // code.
        const FieldAccess::Labourer alice = labourer(QStringLiteral("Alice Morgan"));
        const QJsonObject first = entry();
        const QJsonObject closed = entry({{QStringLiteral("project"), closedProject}});
        const QJsonObject second = entry({{QStringLiteral("task"), QStringLiteral("Clean up")}});
        // Its first material is fine and is written before the second is
        // found unknown.
        const QJsonObject unknownMaterial = entry(
            {{QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), assignedCode}, {QStringLiteral("count"), 1}},
                                                     QJsonObject{{QStringLiteral("code"), QStringLiteral("NO-SUCH")}, {QStringLiteral("count"), 1}}}}});
        const QJsonObject notMine = entry({{QStringLiteral("employee"), QStringLiteral("Ben Carter")}});
        const QList<qint64> before = stored();
        const FieldEntries::Group group = FieldEntries::storeTogether(
            db, {{alice, first, {}}, {alice, closed, {}}, {alice, second, {}}, {alice, first, {}}, {alice, unknownMaterial, {}},
                 {alice, notMine, {}}});
        // A fault concerns the group as a whole. Refused entries do not set it, they just get
        // their own answers.
        QVERIFY(!group.fault);
        QList<int> statuses;
        for (const FieldEntries::Answer &a : group.answers)
            statuses << a.status;
        // In order: stored, closed project, stored, same id as the first, unknown material,
        // another labourer's name. The answers keep the order of the submissions.
        QCOMPARE(statuses, (QList<int>{201, 422, 201, 200, 422, 403}));
        QCOMPARE(group.answers[1].body.value(QLatin1String("message")).toString(),
                 QStringLiteral("The task could not be added (the project is no longer open)."));
        QCOMPARE(group.answers[4].body.value(QLatin1String("message")).toString(), QStringLiteral("This material is no longer in the list."));
        // The repeat finds the entry that was written earlier in the same group and gives back the
        // same answer.
        QCOMPARE(group.answers[3].body, group.answers[0].body);
        const QList<qint64> after = stored();
        QCOMPARE(after[0], before[0] + 2);  // two log entries
        QCOMPARE(after[1], before[1] + 4);  // with two materials each
        QCOMPARE(after[2], before[2] + 2);
        QCOMPARE(after[3], before[3]);      // no project completed
        // Positions 0 and 2 are the stored entries. The total of four materials would also fit
        // three and one, so each entry is checked by itself.
        for (int i : {0, 2}) {
            const qint64 id = group.answers[i].body.value(QLatin1String("entry")).toInteger();
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {id}).toLongLong(), 2);
        }
        // Nothing pending is left behind by the refused ones.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log_Mat WHERE Task_ID NOT IN (SELECT Task_ID FROM Job_Log)")).toLongLong(), 0);
    }

    // Within a group each entry is checked against its own session's code
    // and costed at its own labourer's rate, however the entries of several
    // labourers and sessions interleave.
    void groupChecksEachSessionAndRate()
    {
        // Ben must have a code, because the group below needs the hash that goes with it.
        const QString benCode = issue(QStringLiteral("Ben Carter"));
        QVERIFY(!benCode.isEmpty());
        DbError error;
        // Gives the labourer together with the hash of the present code, which is what a session
        // opened with that code would carry.
        const FieldAccess::Stored aliceNow = FieldAccess::lookup(*db, QStringLiteral("Alice Morgan"), &error);
        const FieldAccess::Stored benNow = FieldAccess::lookup(*db, QStringLiteral("Ben Carter"), &error);
        QVERIFY(aliceNow.labourer && benNow.labourer && !aliceNow.codeHash.isEmpty() && !benNow.codeHash.isEmpty());
        // One more character makes a hash that no longer matches the stored one, as in a session
        // opened before the code was changed.
        const QString replaced = aliceNow.codeHash + QStringLiteral("x");  // a code since replaced
        const FieldAccess::Labourer alice = *aliceNow.labourer, ben = *benNow.labourer;
        // The two rates must differ, or an entry costed at the other labourer's rate would go
        // unnoticed.
        QVERIFY(db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE ID = ?"), {alice.id})
                != db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE ID = ?"), {ben.id}));
        const FieldEntries::Group group = FieldEntries::storeTogether(
            db, {{alice, entry(), aliceNow.codeHash}, {alice, entry(), replaced}, {ben, entry(), benNow.codeHash},
                 {alice, entry(), aliceNow.codeHash}, {ben, entry(), aliceNow.codeHash}});
        QVERIFY(!group.fault);
        QList<int> statuses;
        for (const FieldEntries::Answer &a : group.answers)
            statuses << a.status;
        // The second entry carries the replaced hash and the last pairs Ben with Alice's hash, so
        // both get 401. An entry accepted for Alice does not vouch for the ones that follow it.
        QCOMPARE(statuses, (QList<int>{201, 401, 201, 201, 401}));
        for (int i : {0, 2, 3}) {
            const qint64 id = group.answers[i].body.value(QLatin1String("entry")).toInteger();
            // Of the three stored positions 0, 2 and 3, only 2 belongs to Ben.
            const FieldAccess::Labourer &who = i == 2 ? ben : alice;
            // The rate is read afresh for each entry and multiplied by the 2.5 hours of entry().
            // In Money's units 27.50 is 275000 and the cost 687500, the amount storeAndReplay
            // expects for Alice.
            const QVariant rate = db->scalar(QStringLiteral("SELECT Emp_SRate FROM Employee WHERE ID = ?"), {who.id});
            QCOMPARE(db->scalar(QStringLiteral("SELECT Employee FROM Job_Log WHERE Task_ID = ?"), {id}).toString(), who.name);
            QCOMPARE(db->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {id}).toLongLong(),
                     qRound64(rate.toLongLong() * 2.5));
        }
    }

    // A write that fails within a group undoes that entry alone: nothing of
    // it stays (log row, materials, the estimated task it completed), the
    // entries before and after it are stored, and it is stored once the
    // fault is gone.
    void failureWithinGroup()
    {
        const FieldAccess::Labourer alice = labourer(QStringLiteral("Alice Morgan"));
        // The task must still be open, so that completing it changes a count and undoing that can
        // be seen.
        const QString task = openTask();
        QVERIFY(!task.isEmpty());
        const QJsonObject failing = entry({{QStringLiteral("task"), task}});
        // The trigger below fires for this id alone, so the other entries of the group go through
        // the same insert unharmed.
        const QString failingId = failing.value(QLatin1String("id")).toString();
        // The entry's last write fails, after everything else of it is written.
        DbError error;
        // The fault is made inside the database with a trigger, so the code under test runs
        // unchanged. PostgreSQL needs a function for that. There a failed statement also blocks
        // the transaction until it is rolled back, at least to a savepoint.
        if (TestEnvironment::onServer()) {
            QVERIFY2(db->execScript(QStringLiteral(
                         "CREATE FUNCTION field_test_fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF NEW.phone_id = '%1' THEN RAISE EXCEPTION 'the disk is full'; END IF; RETURN NEW; END $$; "
                         "CREATE TRIGGER field_test_fault BEFORE INSERT ON field_entry FOR EACH ROW EXECUTE FUNCTION field_test_fault()")
                                         .arg(failingId), &error), qPrintable(error.detail));
        } else {
            // A TEMP trigger exists on this connection only, which is enough because storeTogether
            // is given the same one. ABORT undoes just the failing insert and leaves the
            // transaction open, so the entry's earlier writes have to be undone by the storing
            // code.
            QVERIFY2(db->execScript(QStringLiteral("CREATE TEMP TRIGGER field_test_fault BEFORE INSERT ON Field_Entry "
                                                   "WHEN NEW.Phone_ID = '%1' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                                        .arg(failingId), &error), qPrintable(error.detail));
        }
        const QList<qint64> before = stored();
        const FieldEntries::Group group =
            FieldEntries::storeTogether(db, {{alice, entry(), {}}, {alice, failing, {}}, {alice, entry(), {}}});
        // Dropped before any result is checked. A failed check returns at once and would leave the
        // trigger in place for the tests that follow.
        const bool dropped = db->execScript(TestEnvironment::onServer()
                                                ? QStringLiteral("DROP TRIGGER field_test_fault ON field_entry; DROP FUNCTION field_test_fault()")
                                                : QStringLiteral("DROP TRIGGER field_test_fault"), &error);
        QVERIFY2(dropped, qPrintable(error.detail));
        QVERIFY(!group.fault);
        QCOMPARE(group.answers.size(), size_t(3));
        QCOMPARE(group.answers[0].status, 201);
        // 503 marks a fault on the service's side, unlike the 422 of an entry that breaks a rule.
        // The same entry can be sent again later.
        QCOMPARE(group.answers[1].status, 503);
        QCOMPARE(group.answers[2].status, 201);
        const QList<qint64> after = stored();
        QCOMPARE(after[0], before[0] + 2);
        QCOMPARE(after[1], before[1] + 4);
        QCOMPARE(after[2], before[2] + 2);
        // The two stored entries name the task Design, which storeAndReplay has already completed,
        // so this count could only move through the failed entry.
        QCOMPARE(after[4], before[4]);  // the failed entry's task is not completed
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Entry WHERE Phone_ID = ?"), {failingId}).toLongLong(), 0);

        // Sent again, it is stored whole.
        const FieldEntries::Answer again = FieldEntries::store(db, alice, failing);
        QCOMPARE(again.status, 201);
        // Now the task is completed as well, which shows that the failed try left nothing behind
        // to block it.
        QCOMPARE(stored()[4], before[4] + 1);
    }

    // Entries handed in while a group is being written wait and are written
    // together as the next group, each answered with its own answer.
    void queueGroupsWaitingEntries()
    {
        // These two hold the first group in place: firstStarted tells the test that writing has
        // begun, and releaseFirst lets it finish.
        std::promise<void> firstStarted, releaseFirst;
        std::shared_future<void> release = releaseFirst.get_future().share();
        QList<QList<int>> groups;
        QMutex groupsMutex;
        // This function takes the place of the database writer. It gets a whole group and returns
        // one answer per submission, in the same order.
        FieldEntryQueue queue([&](const std::vector<FieldEntries::Submission> &group) {
            QList<int> numbers;
            std::vector<FieldEntries::Answer> answers;
            for (const FieldEntries::Submission &s : group) {
                const int n = s.request.value(QLatin1String("n")).toInt();
                numbers << n;
                // The status carries the number of its entry, 203 for n = 3, so an answer handed
                // to the wrong caller would show.
                answers.push_back({200 + n, QJsonObject{{QStringLiteral("n"), n}}});
            }
            bool first = false;
            {
                QMutexLocker lock(&groupsMutex);
                groups << numbers;
                first = groups.size() == 1;
            }
            // Only the first group waits. The lock on groups has been given up by then, so it is
            // not held during the wait.
            if (first) {
                firstStarted.set_value();
                release.wait();
            }
            return answers;
        });
        auto submit = [&](int n) {
            // submit() blocks until its entry is answered, so each call needs a thread of its own.
            // Without launch::async it might not start before get().
            return std::async(std::launch::async, [&queue, n] {
                return queue.submit({FieldAccess::Labourer(), QJsonObject{{QStringLiteral("n"), n}}, QString()});
            });
        };
        auto a = submit(1);
        // Entry 1 must already be in the writer before the others are handed in, or it could end
        // up in one group with them.
        firstStarted.get_future().wait();
        auto b = submit(2), c = submit(3), d = submit(4);
        // Releasing the first group before the three are waiting could let a late one slip into a
        // third group.
        QTRY_COMPARE(queue.waiting(), size_t(3));
        releaseFirst.set_value();
        for (auto *f : {&a, &b, &c, &d}) {
            const FieldEntries::Answer answer = f->get();
            // Compares each answer's status with the number in its own body: n = 2 must come with
            // 202.
            QCOMPARE(answer.status, 200 + answer.body.value(QLatin1String("n")).toInt());
        }
        QCOMPARE(queue.groupsWritten(), size_t(2));
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0], QList<int>{1});
        // The three threads may reach the queue in any order, so the numbers are sorted before
        // they are compared.
        QList<int> second = groups[1];
        std::sort(second.begin(), second.end());
        QCOMPARE(second, (QList<int>{2, 3, 4}));
    }

    // Phones posting at once through the service: each gets its own answer,
    // and an id sent by several at once is stored once.
    void phonesAtOnce()
    {
        const QString shared = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QList<qint64> before = stored();
        constexpr int kPhones = 6;
        std::vector<std::future<QList<FieldClient::Reply>>> phones;
        for (int i = 0; i < kPhones; ++i) {
            // The logins are done one after another on this thread, so the threads have nothing
            // but posts to send. Each phone gets a session of its own.
            auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
            const QJsonObject good = entry(), refused = entry({{QStringLiteral("hours"), QStringLiteral("abc")}}),
                              same = entry({{QStringLiteral("id"), shared}});
            // The client moves into the lambda, so it lives until its posts are done and is used
            // by one thread. A braced list is evaluated from left to right, which fixes the order
            // of the three replies.
            phones.push_back(std::async(std::launch::async, [c = std::shared_ptr<FieldClient>(std::move(client)), good, refused, same] {
                return QList<FieldClient::Reply>{c->post(QStringLiteral("/api/entries"), good),
                                                 c->post(QStringLiteral("/api/entries"), refused),
                                                 c->post(QStringLiteral("/api/entries"), same)};
            }));
        }
        int sharedStored = 0;
        QSet<qint64> sharedEntry;
        for (auto &phone : phones) {
            const QList<FieldClient::Reply> replies = phone.get();
            QCOMPARE(replies[0].status, 201);
            QCOMPARE(replies[1].status, 422);
            QVERIFY(replies[2].status == 201 || replies[2].status == 200);
            // One phone must get 201 for the shared id and the other five 200, and the set of
            // entry keys shows that they were all told of the same row.
            sharedStored += replies[2].status == 201 ? 1 : 0;
            sharedEntry << replies[2].json.value(QLatin1String("entry")).toInteger();
        }
        QCOMPARE(sharedStored, 1);
        QCOMPARE(sharedEntry.size(), 1);
        const QList<qint64> after = stored();
        // Six good entries and one for the shared id make 7 new rows. The refused ones add none.
        QCOMPARE(after[0], before[0] + kPhones + 1);
        QCOMPARE(after[2], before[2] + kPhones + 1);
        verifyRunning();
    }

    // A master project moved from a file to a server and back keeps its
    // field tables: codes still log in, and an entry sent before the move
    // and sent again is not stored twice.
    void copiesCarryTheFieldTables()
    {
        // Needs a PostgreSQL server, either as the home of the whole run or as a separate test
        // cluster.
        if (!TestEnvironment::onServer() && TestEnvironment::serverSocket().isEmpty())
            QSKIP("no test cluster (the suite's run on the server makes this copy)");
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        // Kept so that the same id can be sent once more to the copy at the end.
        const QJsonObject sent = entry();
        const FieldClient::Reply first = client->post(QStringLiteral("/api/entries"), sent);
        QCOMPARE(first.status, 201);
        // A file's encryption password; the test cluster's logins need none.
        const QString password = Settings::databasePassword();
        const QString sourcePassword = Settings::passwordFor(location);

        // Through a file when the master is on the server, so that the
        // round trip is always file, server, file.
        QString file = location;
        if (TestEnvironment::onServer()) {
            // The copies below start from a file, so a master on the server is first copied out to
            // one.
            file = env->scratchPath(QStringLiteral("moved-out.mdb"));
            const auto out = MasterProjectTransfer::copy(location, sourcePassword, file, password, false);
            QVERIFY2(out.ok, qPrintable(out.detail));
        }
        const QString server = env->makeServerDatabase(QStringLiteral("fieldmove"));
        // The password must fit the file being read: the one just given to the moved-out copy, or
        // that of the original file.
        const auto up = MasterProjectTransfer::copy(file, TestEnvironment::onServer() ? password : sourcePassword, server, QString(), false);
        QVERIFY2(up.ok, qPrintable(up.detail));
        const QString back = env->scratchPath(QStringLiteral("moved-back.mdb"));
        const auto down = MasterProjectTransfer::copy(server, QString(), back, password, false);
        QVERIFY2(down.ok, qPrintable(down.detail));

        // Both stations of the trip are compared with the original, so a loss can be placed on the
        // way up or on the way down.
        for (const QString &copy : {server, back}) {
            DbError error;
            auto moved = Database::open(copy, copy == server ? QString() : password, &error);
            QVERIFY2(moved, qPrintable(error.detail));
            QVERIFY(FieldTables::present(*moved));
            QCOMPARE(moved->scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Access")).toLongLong(),
                     db->scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Access")).toLongLong());
            QCOMPARE(moved->scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Entry")).toLongLong(),
                     db->scalar(QStringLiteral("SELECT COUNT(*) FROM Field_Entry")).toLongLong());
        }

        // The service on the copy that came back.
        FieldService::Options options;
        // Filled in by hand, because serviceOptions() points to the original master and not to the
        // copy.
        options.location = back;
        options.password = password;
        options.host = QStringLiteral("127.0.0.1");
        options.port = 0;
        // Same state folder, so the service on the copy presents the certificate that the phones
        // already know.
        options.stateFolder = stateFolder;
        FieldService moved(options);
        QString problem;
        QVERIFY2(moved.start(&problem), qPrintable(problem));
        FieldClient movedPhone(QStringLiteral("127.0.0.1"), moved.port(), FieldCertificate::certFileIn(stateFolder));
        // Logging in with the unchanged code shows that its hash came through both copies intact.
        QCOMPARE(movedPhone.login(QStringLiteral("Alice Morgan"), aliceCode).status, 200);
        DbError error;
        auto copyDb = Database::open(back, password, &error);
        QVERIFY(copyDb);
        const qint64 logBefore = copyDb->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log")).toLongLong();
        const FieldClient::Reply again = movedPhone.post(QStringLiteral("/api/entries"), sent);
        // 200 and not 201: the phone's id was found among the copied entries. The equal body shows
        // that the log entry kept its key.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, first.body);
        QCOMPARE(copyDb->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log")).toLongLong(), logBefore);
        // A new entry takes a key of its own, and a code can still be made.
        const FieldClient::Reply fresh = movedPhone.post(QStringLiteral("/api/entries"), entry());
        QCOMPARE(fresh.status, 201);
        // New keys must go on above the copied ones. If the copy started counting afresh, a new
        // entry could run into the key of an old one.
        QVERIFY(fresh.json.value(QLatin1String("entry")).toInteger() > first.json.value(QLatin1String("entry")).toInteger());
        const auto ben = FieldAccess::findLabourer(*copyDb, QStringLiteral("Ben Carter"), &error);
        QVERIFY(ben);
        // Issued in the copy only, so Ben's code in the original stays as it was.
        QVERIFY(!FieldAccess::issue(*copyDb, *ben, &error).isEmpty());
        moved.stop();

        // A master without the field tables copies without them.
        const QString plain = env->makeMasterFile(QStringLiteral("plain-field.mdb"));
        // The target is of the other kind than the run's own master, so the copy crosses between
        // file and server here too.
        const QString plainTarget = TestEnvironment::onServer() ? env->scratchPath(QStringLiteral("plain-field-copy.mdb"))
                                                                : env->makeServerDatabase(QStringLiteral("plainfield"));
        const auto plainCopy = MasterProjectTransfer::copy(plain, Settings::passwordFor(plain), plainTarget,
                                                           TestEnvironment::onServer() ? password : QString(), false);
        QVERIFY2(plainCopy.ok, qPrintable(plainCopy.detail));
        auto opened = Database::open(plainTarget, TestEnvironment::onServer() ? password : QString(), &error);
        QVERIFY(opened);
        // Copying must not add the field tables to a master that never had them.
        QVERIFY(!FieldTables::present(*opened));
    }

    void logout()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        QCOMPARE(client->post(QStringLiteral("/api/logout"), {}).status, 200);
        // The same client reached the service with a live session a moment ago, so the refusal
        // comes from the logout.
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
    }

    // The admin tool prints a code that logs in, and revokes it.
    void adminCommand()
    {
        // The path of the tool comes from the environment. The test is skipped without it, since
        // there is nothing to start.
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN is not set");
        QProcess tool;
        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Ben Carter"), QStringLiteral("--master"), location});
        // False when the tool could not be started or is still running after 60 seconds.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QString code = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        // The whole output, less the line end, must be the code alone. Any other text on standard
        // output would change the length of 14.
        QCOMPARE(code.size(), 14);
        // The tool wrote from another process while the service was running, and the service
        // honours the new code without a restart.
        QCOMPARE(phone()->login(QStringLiteral("Ben Carter"), code).status, 200);

        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Ben Carter"), QStringLiteral("--revoke"), QStringLiteral("--master"), location});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        // Revoking from outside takes effect the same way, at the next login.
        QCOMPARE(phone()->login(QStringLiteral("Ben Carter"), code).status, 401);

        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Nobody Here"), QStringLiteral("--master"), location});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        // For an unknown name, standard output stays empty, so a script that takes the output as a
        // code does not pick up an error text.
        QVERIFY(tool.readAllStandardOutput().isEmpty());
    }
};

// This test makes no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestFieldService)
#include "tst_fieldservice.moc"
