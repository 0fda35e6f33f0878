/*
 * Checks backups and copies between a PostgreSQL server and encrypted master files, using a test
 * cluster whose socket comes from the environment; without it the whole run is skipped. Databases
 * are filled with demo content and changed through a superuser connection where a test needs other
 * owners or faults. Copies are compared with their source by the row count of each table in the
 * schema. The admin tool runs as a separate process, and its exit status, exit code and joined
 * output are what the tests look at. Failures are tested as closely as successes: the target must
 * be unchanged, nothing may be left in the backup folder and no password may be printed.
 */
#include "BatchWriter.h"
#include "TestEnvironment.h"

#include "app/AutomaticBackup.h"
#include "db/DataLocation.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>

// Backups and copies of a master project on a server, and what the admin tool
// says about them: always on the private test cluster.
class TestBackupServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dailyBackupOfAServerLocation();
    void serverBackupIsOneSnapshot();
    void serverBackupFailureShownInStatusBar();
    void failedCopyLeavesTheTargetAsItWas_data();
    void failedCopyLeavesTheTargetAsItWas();
    void copyFromTheServerIsReadableByItsOwnerOnly();
    void serverPasswordKeptApartFromTheFilePassword();
    void adminToolNeverPrintsAPassword_data();
    void adminToolNeverPrintsAPassword();

private:
    // The starting values describe a failed run, so a tool that could not start or did not finish
    // in time is not taken for a success. Since -1 is also a nonzero code, tests that expect a
    // failure check the status for NormalExit as well.
    struct Run {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QString output; // stdout and stderr
    };
    Run runAdmin(const QStringList &args) const;
    QString demoOnServer(const QString &name) const;
    // May be null when the database cannot be reached.
    static std::shared_ptr<Database> asSuperuser(const QString &database);
    static QStringList rowCounts(Database &db);
    static QStringList rowCounts(const QString &serverLocation);
    static QString databaseOf(const QString &location);

    std::unique_ptr<TestEnvironment> m_env;
    // Empty when the environment does not name the tool; the tests that need it then skip
    // themselves.
    QString m_admin;
};

void TestBackupServer::initTestCase()
{
    // Skipping here skips every test of the class, so none of them runs with m_env unset.
    if (TestEnvironment::serverSocket().isEmpty())
        QSKIP("no test cluster: run through CTest (the pg_cluster fixture) or scripts/pg-cluster.sh run");
    // The usual mask, under which a file created without a mode of its own
    // is readable by everyone.
    ::umask(022);
    m_env = std::make_unique<TestEnvironment>();
    m_admin = qEnvironmentVariable("TALLYVANE_ADMIN");
}

TestBackupServer::Run TestBackupServer::runAdmin(const QStringList &args) const
{
    Run run;
    if (m_admin.isEmpty())
        return run;
    QProcess tool;
    tool.start(m_admin, args);
    // On a timeout the partial output is dropped and the failed run is returned; QProcess kills
    // the tool when it goes out of scope.
    if (!tool.waitForFinished(120000))
        return run;
    run.status = tool.exitStatus();
    run.code = tool.exitCode();
    // Standard output comes first and standard error after it, not in the order they were printed.
    run.output = QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    return run;
}

// The location is returned even if the demo could not be written. The warning then gives the
// cause, and the test fails later at its own checks.
QString TestBackupServer::demoOnServer(const QString &name) const
{
    const QString location = m_env->makeServerDatabase(name);
    QString error;
    if (!MasterFileBuilder::create(location, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true,
                                   &error))
        qWarning() << "the demo could not be written:" << error;
    return location;
}

std::shared_ptr<Database> TestBackupServer::asSuperuser(const QString &database)
{
    DbError error;
    // Serves as a plain connection to any database of the cluster, including postgres, which holds
    // no project. Tables that exist are left alone: rowCounts reads a project's rows through it.
    auto db = Database::createEmpty(TestEnvironment::serverLocation(database), QString(), &error);
    if (!db)
        qWarning() << "cannot reach" << database << error.detail;
    return db;
}

QString TestBackupServer::databaseOf(const QString &location)
{
    // The path of such a URL is a slash and the database name, so /daily gives daily.
    return QUrl(location).path().mid(1);
}

// Each table's rows, as "table count"; a table that is missing says so.
QStringList TestBackupServer::rowCounts(Database &db)
{
    QStringList counts;
    for (const TableDef &t : Schema::tables()) {
        DbError error;
        // The quotes keep PostgreSQL from folding the name to lower case, and SQLite accepts them
        // too, so one query serves both engines. An error is recorded as "missing" and the loop
        // goes on, which lets a database without tables be compared as well.
        const QVariant n = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name), {}, &error);
        counts << QStringLiteral("%1 %2").arg(t.name, error ? QStringLiteral("missing") : n.toString());
    }
    return counts;
}

// Goes in as superuser whatever role the location names, so tables can be counted that the role
// under test may not read.
QStringList TestBackupServer::rowCounts(const QString &serverLocation)
{
    const auto db = asSuperuser(databaseOf(serverLocation));
    return db ? rowCounts(*db) : QStringList();
}

void TestBackupServer::dailyBackupOfAServerLocation()
{
    const QString location = demoOnServer(QStringLiteral("daily"));
    Settings::setLocation(location);
    // Makes sure that no backup of today is present, as otherwise none would be due.
    QDir(DataLocation::backupFolder()).removeRecursively();
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    QSignalSpy done(backup, &AutomaticBackup::finished);
    QVERIFY(done.wait(60000));
    const auto result = done.at(0).at(0).value<MasterFileBackup::Result>();
    QVERIFY2(result.ok(), qPrintable(result.copy.detail));

    // An encrypted master file in the backup folder, with the server's rows.
    const QStringList backups = MasterFileBackup::backupsOf(location, DataLocation::backupFolder());
    // The set holds exactly the file the result names, so a server location is found again by the
    // same rule that named its backup.
    QCOMPARE(backups, QStringList{result.path});
    QVERIFY(QFileInfo(result.path).fileName().startsWith(databaseOf(location)));
    DbError error;
    const auto copy = Database::open(result.path, Settings::databasePassword(), &error);
    QVERIFY2(copy, qPrintable(error.detail));
    // The source is on the server but the backup has to be a file, which can be opened without the
    // server.
    QCOMPARE(copy->engine(), Database::Engine::File);
    QCOMPARE(rowCounts(*copy), rowCounts(location));
    // Equal counts alone would also be reached if both sides were empty, so one table must have
    // rows.
    QVERIFY(copy->scalar(QStringLiteral("SELECT count(*) FROM Job")).toLongLong() > 0);

    // The status bar names the server and the backup.
    const QString status = window.statusBar()->currentMessage();
    QVERIFY2(status.contains(Database::displayLocation(location)), qPrintable(status));
    QVERIFY2(status.contains(QDir::toNativeSeparators(result.path)), qPrintable(status));

    // Later the same day nothing more is due; the set rotates as a file's does.
    AutomaticBackup *again = AutomaticBackup::scheduleFor(&window);
    QVERIFY(!again->start());
    // The dates start tomorrow, which makes today's backup the oldest. Of today and the three days
    // after it, with two kept, the second and third day remain and the file of today's result is
    // removed.
    const QDateTime first = QDateTime::currentDateTime().addDays(1);
    for (int day = 0; day < 3; ++day)
        QVERIFY(MasterFileBackup::backUp(location, DataLocation::backupFolder(), Settings::databasePassword(),
                                         first.addDays(day), 2)
                    .ok());
    QCOMPARE(MasterFileBackup::backupsOf(location, DataLocation::backupFolder()).size(), 2);
    QVERIFY(!QFile::exists(result.path));
}

void TestBackupServer::serverBackupIsOneSnapshot()
{
    const QString location = demoOnServer(QStringLiteral("snapshot"));
    const QString folder = m_env->scratchPath(QStringLiteral("snapshots"));
    BatchWriter writer(location);
    // The copies must not begin before the writer has committed something, or there would be
    // nothing to cut in two.
    QTRY_VERIFY(writer.batches() > 0);
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        // The times differ by a second so that each copy has its own name, and 14 is more than the
        // three taken, so none is removed by rotation.
        const auto r = MasterFileBackup::backUp(location, folder, Settings::databasePassword(),
                                                QDateTime(QDate(2026, 3, 1), QTime(8, 0, i)), 14);
        QVERIFY2(r.ok(), qPrintable(r.copy.detail));
        copies << r.path;
    }
    writer.stop();
    for (const QString &copy : copies) {
        DbError error;
        const auto db = Database::open(copy, Settings::databasePassword(), &error);
        // The message of a failed opening is shown here; the query below needs a database that is
        // open.
        QVERIFY2(db, qPrintable(error.detail));
        // Every batch of the writer is in a backup whole or not at all.
        QCOMPARE(db->scalar(BatchWriter::partialBatchQuery()).toInt(), 0);
    }
}

void TestBackupServer::serverBackupFailureShownInStatusBar()
{
    // A database the cluster does not have: the backup fails, the status bar
    // says so, naming the server location, and nothing is written.
    const QString location = TestEnvironment::serverLocation(QStringLiteral("tv_no_such_database"));
    Settings::setLocation(location);
    QDir(DataLocation::backupFolder()).removeRecursively();
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    QSignalSpy done(backup, &AutomaticBackup::finished);
    // Failing to reach the database must still end in the finished signal, and not leave the
    // window waiting.
    QVERIFY(done.wait(60000));
    QVERIFY(!done.at(0).at(0).value<MasterFileBackup::Result>().ok());
    const QString status = window.statusBar()->currentMessage();
    QVERIFY2(status.startsWith(QStringLiteral("The daily backup of the master project at %1 failed: ")
                                   .arg(Database::displayLocation(location))),
             qPrintable(status));
    QVERIFY(MasterFileBackup::backupsOf(location, DataLocation::backupFolder()).isEmpty());
    // backupsOf lists only files named as backups of this location. The folder itself is listed
    // too, hidden files included, to find a half-written or temporary file.
    QVERIFY(QDir(DataLocation::backupFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestBackupServer::failedCopyLeavesTheTargetAsItWas_data()
{
    // fault chooses how the target is prepared, and reason is a part of the error text that the
    // tool has to pass on.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The target database belongs to another role, which alone may create
    // tables in it.
    QTest::newRow("target owned by another role") << QStringLiteral("owner") << QStringLiteral("permission denied");
    // The copy's connection is ended after the copy has replaced some of the
    // target's tables inside its transaction.
    QTest::newRow("connection ended part-way") << QStringLiteral("ended") << QStringLiteral("connection");
}

void TestBackupServer::failedCopyLeavesTheTargetAsItWas()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    if (m_admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString source = m_env->makeMasterFile(QStringLiteral("Source.mdb"));
    QString target;
    QStringList args{QStringLiteral("copy")};
    if (fault == QLatin1String("owner")) {
        target = m_env->makeServerDatabase(QStringLiteral("not_ours"));
        const auto cluster = asSuperuser(QStringLiteral("postgres"));
        // Roles belong to the whole cluster and not to one database, so tv_clerk may be there
        // already. PostgreSQL has no IF NOT EXISTS for CREATE ROLE, hence the block that looks
        // first.
        cluster->execScript(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                           "'tv_clerk') THEN CREATE ROLE tv_clerk LOGIN; END IF; END $$"));
        // Before PostgreSQL 15 everyone may create tables in public.
        QVERIFY(asSuperuser(databaseOf(target))->execScript(
            QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC")));
        // The tool logs in as tv_clerk, while target keeps the location from makeServerDatabase;
        // both name the same database.
        args << source << TestEnvironment::serverLocation(databaseOf(target), QStringLiteral("tv_clerk"));
    } else {
        // Filled with the demo, so that there are tables and rows to lose when the copy breaks
        // off.
        target = demoOnServer(QStringLiteral("ended"));
        // The trigger fires when the first CREATE TABLE ends and closes the connection that ran
        // it. Only a superuser may create an event trigger, and it has to be in place after the
        // demo is written, whose own tables would set it off.
        QVERIFY(asSuperuser(databaseOf(target))->execScript(QStringLiteral(
            "CREATE FUNCTION end_own_connection() RETURNS event_trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); END $$; "
            "CREATE EVENT TRIGGER end_copy ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
            "EXECUTE FUNCTION end_own_connection()")));
        // This target already holds a project, which the tool is told to replace; the other one is
        // empty and needs no such option.
        args << QStringLiteral("--force") << source << target;
    }
    // Taken after the preparation and before the tool runs. For the empty target each table is
    // listed as "missing", so a table left behind by the failed copy would show as a difference.
    const QStringList before = rowCounts(target);

    const Run run = runAdmin(args);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.code != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(reason, Qt::CaseInsensitive), qPrintable(run.output));
    // PostgreSQL undoes the dropping and creating of tables with the rest of the transaction when
    // its connection ends, so the old rows must be back.
    QCOMPARE(rowCounts(target), before);
}

void TestBackupServer::copyFromTheServerIsReadableByItsOwnerOnly()
{
    if (m_admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString location = demoOnServer(QStringLiteral("to_file"));
    const QString file = m_env->scratchPath(QStringLiteral("laptop.mdb"));
    const Run run = runAdmin({QStringLiteral("copy"), location, file});
    QCOMPARE(run.code, 0);
    struct stat st;
    // Checked first, because st has no meaningful content if the call fails.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("600"));
    QVERIFY2(run.output.contains(QStringLiteral("encrypted with the built-in default password")),
             qPrintable(run.output));
    QVERIFY(!run.output.contains(Settings::defaultDatabasePassword()));
    DbError error;
    const auto copy = Database::open(file, Settings::databasePassword(), &error);
    QVERIFY2(copy, qPrintable(error.detail));
    // Besides being private and readable, the copy has to be complete: the same count for each
    // table as on the server.
    QCOMPARE(rowCounts(*copy), rowCounts(location));
}

// The test cluster asks tallyvane_pw for its password ("secret"); the copy
// to that server and the daily backup of it log in with the password kept
// for the server, and the file password only encrypts the backup.
void TestBackupServer::serverPasswordKeptApartFromTheFilePassword()
{
    if (m_admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    // Made under the cluster's usual role and handed to tallyvane_pw afterwards, because the copy
    // has to create tables and the owner may do so.
    const QString database = databaseOf(m_env->makeServerDatabase(QStringLiteral("own_login")));
    QVERIFY(asSuperuser(QStringLiteral("postgres"))
                ->execScript(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO tallyvane_pw").arg(database)));
    const QString location = TestEnvironment::serverLocation(database, QStringLiteral("tallyvane_pw"));
    // Stored under the location, which itself contains no password. The tool runs in another
    // process and can learn the password only from the settings.
    Settings::setServerPassword(location, QStringLiteral("secret"));
    Settings::setDatabasePassword(QStringLiteral("File-Only-Pass"));
    const QString source = m_env->scratchPath(QStringLiteral("own_login.mdb"));
    QString error;
    QVERIFY2(MasterFileBuilder::create(source, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true,
                                       &error),
             qPrintable(error));

    // Needs both passwords: the file password to read the source and the server password to log in
    // to the target. Using one for the other would fail on either side.
    const Run copied = runAdmin({QStringLiteral("copy"), source, location});
    QVERIFY2(copied.code == 0, qPrintable(copied.output));
    const QString folder = m_env->scratchPath(QStringLiteral("own_login_backups"));
    // The password passed here is the one for the file; logging in to the server has to use the
    // stored one.
    const auto backup = MasterFileBackup::backUp(location, folder, Settings::databasePassword(),
                                                 QDateTime::currentDateTime(), 14);
    QVERIFY2(backup.ok(), qPrintable(backup.copy.detail));
    DbError openError;
    // Opened with the file password written out, to show that the server password did not end up
    // encrypting the backup.
    const auto file = Database::open(backup.path, QStringLiteral("File-Only-Pass"), &openError);
    QVERIFY2(file, qPrintable(openError.detail));
    QCOMPARE(rowCounts(*file), rowCounts(location));
    // Both passwords are taken out of the settings again, so the tests that follow do not run with
    // them.
    Settings::setServerPassword(location, QString());
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Workbrim"))
        .remove(QStringLiteral("Startup/DbPassword"));
}

// Every row is a command that has to fail, since an error message that quotes the location is
// where a password could slip out.
void TestBackupServer::adminToolNeverPrintsAPassword_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password");
    // The test cluster asks tallyvane_pw for its password; a wrong one is
    // refused.  Another location names a server that is not there.
    const QString socket = TestEnvironment::serverSocket();
    // The socket path is encoded because its slashes would not fit the host parameter: /tmp
    // becomes %2Ftmp. The result therefore contains %2, which a second arg call on this string
    // would take for a place marker.
    const QString refused = QStringLiteral("postgresql://tallyvane_pw:Wr0ngPassw0rd@/postgres?host=%1")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(socket)));
    // The same password given as a query parameter. Hiding only the part between the user name and
    // the @ would leave this one visible.
    const QString inQuery = QStringLiteral("postgresql://tallyvane_pw@/postgres?host=%1&password=Wr0ngPassw0rd")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(socket)));
    // No server listens at this path, so the attempt fails while connecting, before a password is
    // asked for, and leads to a different message from a refused login.
    const QString nowhere =
        QStringLiteral("postgresql://clerk:Wr0ngPassw0rd@/projects?host=/nonexistent-tallyvane-socket");
    const QString csv = m_env->scratchPath(QStringLiteral("out.csv"));
    // A real master file, so that the row copying to the server fails at the target and not at its
    // source.
    const QString file = m_env->makeMasterFile(QStringLiteral("Plain.mdb"));
    QTest::newRow("export a table") << QStringList{QStringLiteral("export"), QStringLiteral("Client"),
                                                   QStringLiteral("--master"), refused, QStringLiteral("--csv"), csv}
                                    << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("export a table, password in the query")
        << QStringList{QStringLiteral("export"), QStringLiteral("Client"), QStringLiteral("--master"), inQuery,
                       QStringLiteral("--csv"), csv}
        << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("export a query") << QStringList{QStringLiteral("export"), QStringLiteral("dataRepClients"),
                                                   QStringLiteral("--master"), nowhere, QStringLiteral("--csv"), csv}
                                    << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("dataRepClients"),
                                           QStringLiteral("--master"), refused, QStringLiteral("--pdf"),
                                           m_env->scratchPath(QStringLiteral("out.pdf"))}
                            << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("copy from") << QStringList{QStringLiteral("copy"), refused,
                                              m_env->scratchPath(QStringLiteral("never.mdb"))}
                               << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("copy to") << QStringList{QStringLiteral("copy"), file, nowhere} << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("new master") << QStringList{QStringLiteral("new-master"), refused}
                                << QStringLiteral("Wr0ngPassw0rd");
    QTest::newRow("backup") << QStringList{QStringLiteral("backup"), inQuery,
                                           m_env->scratchPath(QStringLiteral("never"))}
                            << QStringLiteral("Wr0ngPassw0rd");
}

void TestBackupServer::adminToolNeverPrintsAPassword()
{
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    if (m_admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const Run run = runAdmin(args);
    // A tool that did not run would also give a nonzero code and print no password; this check
    // rules that out.
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.code != 0, qPrintable(run.output));
    // Without it, a tool that fails silently would pass the check for the password below.
    QVERIFY2(!run.output.isEmpty(), "the failure is not explained");
    QVERIFY2(!run.output.contains(password), qPrintable(run.output));
}

QTEST_MAIN(TestBackupServer)
#include "tst_backup_server.moc"
