#include "FieldClient.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "field/FieldAccess.h"
#include "field/FieldCertificate.h"
#include "field/FieldService.h"
#include "field/FieldTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QUuid>
#include <QtTest>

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
    QStringList logLines;
    QMutex logMutex;
    QString aliceCode;
    qint64 openProject = 0, closedProject = 0;
    QString assignedCode;

    std::unique_ptr<FieldClient> phone()
    {
        return std::make_unique<FieldClient>(QStringLiteral("127.0.0.1"), service->port(),
                                             FieldCertificate::certFileIn(stateFolder));
    }
    std::unique_ptr<FieldClient> loggedIn(const QString &name, const QString &code)
    {
        auto client = phone();
        const FieldClient::Reply r = client->login(name, code);
        if (r.status != 200)
            qWarning("login of %s answered %d", qPrintable(name), r.status);
        return client;
    }
    qint64 count(const QString &table)
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }
    // Rows of the tables an entry writes, to show that nothing was stored.
    QList<qint64> stored()
    {
        return {count(QStringLiteral("Job_Log")), count(QStringLiteral("Job_Log_Mat")), count(QStringLiteral("Field_Entry")),
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job WHERE Job_Complete = 1")).toLongLong(),
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Task WHERE Task_Completed = 1")).toLongLong()};
    }
    QJsonObject entry(const QJsonObject &changes = {})
    {
        QJsonObject e{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {QStringLiteral("project"), openProject},
                      {QStringLiteral("task"), QStringLiteral("Design")},
                      {QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)},
                      {QStringLiteral("hours"), 2.5},
                      {QStringLiteral("note"), QStringLiteral("from the site")},
                      {QStringLiteral("completed"), false},
                      {QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), assignedCode}, {QStringLiteral("count"), 3}},
                                                               QJsonObject{{QStringLiteral("code"), QStringLiteral("PNT-4L")}, {QStringLiteral("count"), 1}}}}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            e.insert(it.key(), it.value());
        return e;
    }
    void verifyRunning()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 200);
    }
    QString issue(const QString &name)
    {
        DbError error;
        const auto labourer = FieldAccess::findLabourer(*db, name, &error);
        return labourer ? FieldAccess::issue(*db, *labourer, &error) : QString();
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
        FieldService::Options options;
        options.location = location;
        options.password = Settings::passwordFor(location);
        options.host = QStringLiteral("127.0.0.1");
        options.port = 0;
        options.stateFolder = stateFolder;
        options.maxBody = 4096;
        options.limits.labourerFailures = 4;
        options.limits.addressFailures = 1000;
        service = std::make_unique<FieldService>(options);
        service->setLogger([this](const QString &line) {
            QMutexLocker lock(&logMutex);
            logLines << line;
        });
        QString problem;
        QVERIFY2(service->start(&problem), qPrintable(problem));
        QVERIFY(service->port() > 0);
        QVERIFY(FieldTables::present(*db));

        aliceCode = issue(QStringLiteral("Alice Morgan"));
        QVERIFY(!aliceCode.isEmpty());
        openProject = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Desc = ?"), {QStringLiteral("Foyer feature lighting")}).toLongLong();
        closedProject = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Desc = ?"), {QStringLiteral("Workshop lighting upgrade")}).toLongLong();
        assignedCode = db->scalar(QStringLiteral("SELECT MaterialCode FROM Job_Materials WHERE Job_ID = ? ORDER BY MaterialCode"), {openProject}).toString();
        QVERIFY(openProject > 0 && closedProject > 0 && !assignedCode.isEmpty());
    }

    void cleanupTestCase()
    {
        service.reset();
        db.reset();
    }

    // The certificate made on first start is the one the phone checks, and
    // its key is readable by its owner only.
    void certificate()
    {
        QVERIFY(QFile::exists(FieldCertificate::certFileIn(stateFolder)));
        QCOMPARE(QFile::permissions(FieldCertificate::keyFileIn(stateFolder)) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(service->fingerprint().size(), 32 * 3 - 1);
        FieldCertificate again;
        QString problem;
        QVERIFY(again.loadOrMake(stateFolder, {}, &problem));
        QCOMPARE(again.fingerprint(), service->fingerprint());
        // A phone that does not trust the certificate gets no answer at all.
        FieldClient stranger(QStringLiteral("127.0.0.1"), service->port(), env->scratchPath(QStringLiteral("no-such-ca.pem")));
        QCOMPARE(stranger.get(QStringLiteral("/")).status, 0);
    }

    void pageIsServed()
    {
        auto client = phone();
        const FieldClient::Reply page = client->get(QStringLiteral("/"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("app.js"));
        QVERIFY(page.header("Content-Security-Policy").contains(QLatin1String("script-src 'self'")));
        // No outside scripts or fonts.
        for (const char *path : {"/", "/app.js", "/app.css", "/sw.js"}) {
            const FieldClient::Reply r = client->get(QString::fromLatin1(path));
            QCOMPARE(r.status, 200);
            QVERIFY2(!r.body.contains("http://") && !r.body.contains("https://"), path);
        }
    }

    void login()
    {
        auto client = phone();
        const FieldClient::Reply r = client->login(QStringLiteral("alice morgan"), aliceCode.toLower().remove(QLatin1Char('-')));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value(QLatin1String("name")).toString(), QStringLiteral("Alice Morgan"));
        QVERIFY(r.json.value(QLatin1String("csrf")).toString().size() >= 32);
        const QString cookie = r.header("Set-Cookie");
        for (const char *attribute : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/"})
            QVERIFY2(cookie.contains(QLatin1String(attribute)), qPrintable(cookie));
    }

    // A wrong name or code gets the same answer, is counted and logged
    // without the code.
    void wrongLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong code") << "Ben Carter" << "ABCD-EFGH-JKLM";
        QTest::newRow("unknown name") << "Nobody Here" << "ABCD-EFGH-JKLM";
        QTest::newRow("labourer without a code") << "Dan Evans" << "ABCD-EFGH-JKLM";
        QTest::newRow("empty code") << "Chloe Davis" << "";
    }
    void wrongLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        issue(QStringLiteral("Ben Carter"));
        issue(QStringLiteral("Chloe Davis"));
        const qint64 failedBefore = service->failedLogins();
        auto client = phone();
        const FieldClient::Reply r = client->login(name, code);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json.value(QLatin1String("message")).toString(), QStringLiteral("The name or access code is not right."));
        QVERIFY(r.header("Set-Cookie").isEmpty());
        QCOMPARE(service->failedLogins(), failedBefore + 1);
        QMutexLocker lock(&logMutex);
        QVERIFY(logLines.last().contains(name));
        if (!code.isEmpty()) {
            for (const QString &line : logLines)
                QVERIFY(!line.contains(code) && !line.contains(FieldAccess::normalised(code)));
        }
    }

    // Past the limit a labourer's name is refused for a while, even with the
    // right code; another name from the same address is not.
    void loginRateLimit()
    {
        const QString name = QStringLiteral("Frame & Form Carpentry");
        const QString code = issue(name);
        auto client = phone();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(client->login(name, QStringLiteral("WRONG-WRONG-WRNG")).status, 401);
        const FieldClient::Reply r = client->login(name, code);
        QCOMPARE(r.status, 429);
        QVERIFY(r.header("Retry-After").toInt() > 0);
        QVERIFY(!r.json.value(QLatin1String("message")).toString().isEmpty());
        QCOMPARE(phone()->login(QStringLiteral("Alice Morgan"), aliceCode).status, 200);
    }

    void loginRateLimitPerAddress()
    {
        FieldService::Options options;
        options.location = location;
        options.password = Settings::passwordFor(location);
        options.host = QStringLiteral("127.0.0.1");
        options.port = 0;
        options.stateFolder = stateFolder;
        options.limits.addressFailures = 4;
        FieldService guarded(options);
        QString problem;
        QVERIFY2(guarded.start(&problem), qPrintable(problem));
        FieldClient client(QStringLiteral("127.0.0.1"), guarded.port(), FieldCertificate::certFileIn(stateFolder));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(client.login(QStringLiteral("Name %1").arg(i), QStringLiteral("NOPE")).status, 401);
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
            QVERIFY(p.toObject().value(QLatin1String("id")).toInteger() != closedProject);
            if (p.toObject().value(QLatin1String("id")).toInteger() == openProject) {
                found = true;
                QVERIFY(!p.toObject().value(QLatin1String("tasks")).toArray().isEmpty());
                QVERIFY(!p.toObject().value(QLatin1String("materials")).toArray().isEmpty());
            }
        }
        QVERIFY(found);
        QVERIFY(!r.json.value(QLatin1String("materials")).toArray().isEmpty());
        QVERIFY(!r.json.value(QLatin1String("standardTasks")).toArray().isEmpty());
        const QByteArray lower = r.body.toLower();
        for (const char *word : {"rate", "cost", "price", "quote", "amount", "total", "hours"})
            QVERIFY2(!lower.contains(QByteArray("\"") + word), word);
    }

    // An entry lands as task entry stores it, with its materials, and is
    // recorded as arrived from the field; sending it again stores nothing more.
    void storeAndReplay()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const QJsonObject e = entry();
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), e);
        QCOMPARE(r.status, 201);
        const qint64 id = r.json.value(QLatin1String("entry")).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(r.json.value(QLatin1String("id")).toString(), e.value(QLatin1String("id")).toString());
        QCOMPARE(count(QStringLiteral("Job_Log")), before[0] + 1);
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
        while (st.next(nullptr)) {
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Log_Mat WHERE Task_ID = ? AND Job_ID = ?"), {id, openProject}).toLongLong(), 2);
        const Money unitAssigned = Database::fromStorage(
            db->scalar(QStringLiteral("SELECT UnitCost FROM Job_Materials WHERE Job_ID = ? AND MaterialCode = ?"), {openProject, assignedCode}),
            LogicalType::Money).value<Money>();
        const Money subCost = Database::fromStorage(
            db->scalar(QStringLiteral("SELECT SubCost FROM Job_Log_Mat WHERE Task_ID = ? AND MaterialCode = ?"), {id, assignedCode}),
            LogicalType::Money).value<Money>();
        QCOMPARE(subCost, unitAssigned.times(3).value());
        // The estimated task of that name is completed, as on the screen.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Task WHERE Job_ID = ? AND Task = ? AND Task_Completed = 1"),
                            {openProject, QStringLiteral("Design")}).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Origin FROM Field_Entry WHERE Task_ID = ?"), {id}).toString(), QStringLiteral("field"));

        const QList<qint64> afterFirst = stored();
        const FieldClient::Reply again = client->post(QStringLiteral("/api/entries"), e);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, r.body);
        QCOMPARE(stored(), afterFirst);
        QVERIFY(service->entriesStored() >= 1);
    }

    // Each refusal comes back with task entry's own words, and nothing is stored.
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Incorrect data type entered in a field, please correct.");
        QTest::newRow("closed project") << QJsonObject{{QStringLiteral("project"), 0}}
                                        << "The task could not be added (the project is no longer open).";
        QTest::newRow("hours not a number") << QJsonObject{{QStringLiteral("hours"), QStringLiteral("abc")}} << invalid;
        QTest::newRow("hours missing") << QJsonObject{{QStringLiteral("hours"), QJsonValue()}} << invalid;
        QTest::newRow("hours beyond the money range") << QJsonObject{{QStringLiteral("hours"), 1e15}} << invalid;
        QTest::newRow("unknown material")
            << QJsonObject{{QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("NO-SUCH")}, {QStringLiteral("count"), 1}}}}}
            << "This material is no longer in the list.";
        QTest::newRow("material count not a number")
            << QJsonObject{{QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("PNT-4L")}, {QStringLiteral("count"), QStringLiteral("lots")}}}}}
            << invalid;
        QTest::newRow("date not a date") << QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-02-30")}} << invalid;
    }
    void refusals()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, message);
        if (changes.value(QLatin1String("project")).toInteger(-1) == 0)
            changes.insert(QStringLiteral("project"), closedProject);
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        const QList<qint64> before = stored();
        const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"), entry(changes));
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json.value(QLatin1String("message")).toString(), message);
        QCOMPARE(stored(), before);
        verifyRunning();
    }

    void labourerWithoutRate()
    {
        DbError error;
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Contact) VALUES (?, ?, ?)"),
                         {QStringLiteral("Rateless Rita"), QStringLiteral("Contractor"), QString()}, &error));
        const QString code = issue(QStringLiteral("Rateless Rita"));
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
        QTest::newRow("not JSON") << QByteArray("{\"id\": ") << QByteArray("application/json") << 400;
        QTest::newRow("an array") << QByteArray("[1, 2]") << QByteArray("application/json") << 400;
        QTest::newRow("no id") << QByteArray("{\"project\": 1, \"date\": \"2026-01-01\", \"hours\": 1}") << QByteArray("application/json") << 400;
        QTest::newRow("id not a UUID") << QByteArray("{\"id\": \"1; DROP TABLE Job_Log\", \"project\": 1, \"date\": \"2026-01-01\", \"hours\": 1}")
                                       << QByteArray("application/json") << 400;
        QTest::newRow("project as text") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": \"5\", \"date\": \"2026-01-01\", \"hours\": 1}")
                                         << QByteArray("application/json") << 400;
        QTest::newRow("project beyond any key") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": 1e300, \"date\": \"2026-01-01\", \"hours\": 1}")
                                                << QByteArray("application/json") << 400;
        QTest::newRow("materials not a list") << QByteArray("{\"id\": \"6f1c1d2e-0a4b-4c5d-8e9f-0123456789ab\", \"project\": 5, \"date\": \"2026-01-01\", \"hours\": 1, \"materials\": 3}")
                                              << QByteArray("application/json") << 400;
        QTest::newRow("a form, not JSON") << QByteArray("id=1&project=5") << QByteArray("application/x-www-form-urlencoded") << 415;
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
        const FieldClient::Reply r = client->postRaw(QStringLiteral("/api/entries"), body, type);
        QCOMPARE(r.status, status);
        QVERIFY(!r.json.value(QLatin1String("message")).toString().isEmpty());
        QCOMPARE(stored(), before);
        verifyRunning();
    }

    void oversizedLogin()
    {
        auto client = phone();
        const FieldClient::Reply r = client->postRaw(QStringLiteral("/api/login"), QByteArray(100 * 1024, '{'), "application/json");
        QCOMPARE(r.status, 413);
        verifyRunning();
    }

    void authentication_data()
    {
        QTest::addColumn<bool>("withCookie");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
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
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        if (!withCookie) {
            client->setCookie(token.isEmpty() ? QString() : QStringLiteral("tallyvane_field=%1").arg(QString(64, QLatin1Char('a'))));
            if (client->cookie().isEmpty())
                client->forgetCookie();
            QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
            QCOMPARE(client->get(QStringLiteral("/api/entries")).status, 401);
        }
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
        for (const char *key : {"employee", "labourer", "name"}) {
            const FieldClient::Reply r = client->post(QStringLiteral("/api/entries"),
                                                      entry({{QLatin1String(key), QStringLiteral("Ben Carter")}}));
            QCOMPARE(r.status, 403);
        }
        QCOMPARE(stored(), before);

        // Office entries of today: Ben's and Alice's.
        DbError error;
        for (const char *who : {"Ben Carter", "Alice Morgan"}) {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, Hours, Notes) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {openProject, QStringLiteral("Foyer feature lighting"), QStringLiteral("x"), QString::fromLatin1(who),
                              QStringLiteral("Office work"), QDate::currentDate(), 1.0, QStringLiteral("note of %1").arg(QLatin1String(who))},
                             &error));
        }
        const FieldClient::Reply r = client->get(QStringLiteral("/api/entries"));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.body.contains("Ben Carter"));
        QVERIFY(r.body.contains("note of Alice Morgan"));
        QVERIFY(!r.body.toLower().contains("cost"));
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
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 200);
        DbError error;
        QVERIFY(FieldAccess::revoke(*db, *FieldAccess::findLabourer(*db, QStringLiteral("Dan Evans"), &error), &error));
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
        const QList<qint64> before = stored();
        QCOMPARE(client->post(QStringLiteral("/api/entries"), entry()).status, 401);
        QCOMPARE(stored(), before);
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), code).status, 401);
        // A new code replaces the old one.
        const QString first = issue(QStringLiteral("Dan Evans"));
        const QString second = issue(QStringLiteral("Dan Evans"));
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), first).status, 401);
        QCOMPARE(phone()->login(QStringLiteral("Dan Evans"), second).status, 200);
        // Only the hash is kept.
        const QString hash = db->scalar(QStringLiteral("SELECT Code_Hash FROM Field_Access WHERE Employee_ID = "
                                                       "(SELECT ID FROM Employee WHERE Emp_Name = ?)"), {QStringLiteral("Dan Evans")}).toString();
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!hash.contains(FieldAccess::normalised(second)));
    }

    void logout()
    {
        auto client = loggedIn(QStringLiteral("Alice Morgan"), aliceCode);
        QCOMPARE(client->post(QStringLiteral("/api/logout"), {}).status, 200);
        QCOMPARE(client->get(QStringLiteral("/api/choices")).status, 401);
    }

    // The admin tool prints a code that logs in, and revokes it.
    void adminCommand()
    {
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN is not set");
        QProcess tool;
        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Ben Carter"), QStringLiteral("--master"), location});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QString code = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        QCOMPARE(code.size(), 14);
        QCOMPARE(phone()->login(QStringLiteral("Ben Carter"), code).status, 200);

        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Ben Carter"), QStringLiteral("--revoke"), QStringLiteral("--master"), location});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(phone()->login(QStringLiteral("Ben Carter"), code).status, 401);

        tool.start(admin, {QStringLiteral("field-access"), QStringLiteral("Nobody Here"), QStringLiteral("--master"), location});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFieldService)
#include "tst_fieldservice.moc"
