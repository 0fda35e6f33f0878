#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/AutomaticBackup.h"
#include "app/BackupCommand.h"
#include "db/DataLocation.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void backupWhileAnotherConnectionWrites();
    void rotationKeepsTheNewest_data();
    void rotationKeepsTheNewest();
    void failureIsReportedAndDeletesNothing();
    void automaticBackupOncePerDay();
    void automaticBackupFailureShownInStatusBar();
    void menuBackupWritesTheChosenFile();
    void adminToolBacksUp();

private:
    QString freshFolder(const QString &name);
    static bool opensAndPassesIntegrityCheck(const QString &path);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_master;
};

void TestBackup::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_master = m_env->useMasterFile(QStringLiteral("Projects.mdb"), true);
}

void TestBackup::init()
{
    Settings::setLocation(m_master);
    Settings::setBackupsToKeep(14);
}

QString TestBackup::freshFolder(const QString &name)
{
    const QString path = m_env->scratchPath(name);
    QDir(path).removeRecursively();
    return path;
}

bool TestBackup::opensAndPassesIntegrityCheck(const QString &path)
{
    DbError error;
    const auto db = Database::open(path, Settings::databasePassword(), &error);
    if (!db)
        return false;
    return db->scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

void TestBackup::backupWhileAnotherConnectionWrites()
{
    const QString folder = freshFolder(QStringLiteral("busy"));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    QThread *writer = QThread::create([&]() {
        DbError error;
        const auto db = Database::open(m_master, Settings::databasePassword(), &error);
        if (!db)
            return;
        while (!stop) {
            Transaction t(*db);
            for (int i = 0; i < 50; ++i)
                db->exec(QStringLiteral("INSERT INTO Client (Client, Client_Address) VALUES (?, ?)"),
                         {QStringLiteral("Writer %1").arg(written.load()), QString(200, QLatin1Char('x'))});
            if (t.commit())
                ++written;
            QThread::msleep(2);
        }
    });
    writer->start();
    QTRY_VERIFY(written > 0);
    QStringList copies;
    for (int i = 0; i < 4; ++i) {
        const MasterFileBackup::Result r = MasterFileBackup::backUp(
            m_master, folder, Settings::databasePassword(), QDateTime(QDate(2026, 3, 1), QTime(8, 0, i)), 14);
        QVERIFY2(r.ok(), qPrintable(r.copy.detail));
        copies << r.path;
    }
    stop = true;
    writer->wait();
    delete writer;
    for (const QString &copy : copies) {
        QVERIFY2(opensAndPassesIntegrityCheck(copy), qPrintable(copy));
        // Every batch of the writer is in a copy whole or not at all.
        DbError error;
        const auto db = Database::open(copy, Settings::databasePassword(), &error);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) % 50 FROM Client WHERE Client LIKE 'Writer %'")).toInt(),
                 0);
    }
}

void TestBackup::rotationKeepsTheNewest_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("keep");
    QTest::newRow("fewer than kept") << 3 << 5;
    QTest::newRow("exactly kept") << 4 << 4;
    QTest::newRow("more than kept") << 7 << 3;
    QTest::newRow("keep one") << 3 << 1;
}

void TestBackup::rotationKeepsTheNewest()
{
    QFETCH(int, taken);
    QFETCH(int, keep);
    const QString folder = freshFolder(QStringLiteral("rotation"));
    QDir().mkpath(folder);
    // A backup of another master file and an unrelated file are never removed.
    QFile other(QDir(folder).filePath(QStringLiteral("Other-20200101-000000.mdb")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QFile note(QDir(folder).filePath(QStringLiteral("Projects-notes.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();

    QStringList names;
    const QDateTime first(QDate(2026, 1, 28), QTime(9, 30));
    for (int day = 0; day < taken; ++day) {
        const QDateTime when = first.addDays(day);
        const auto r = MasterFileBackup::backUp(m_master, folder, Settings::databasePassword(), when, keep);
        QVERIFY(r.ok());
        names.prepend(MasterFileBackup::fileNameFor(m_master, when));
    }
    QStringList kept;
    for (const QString &path : MasterFileBackup::backupsOf(m_master, folder))
        kept << QFileInfo(path).fileName();
    QCOMPARE(kept, names.mid(0, keep));
    QVERIFY(other.exists());
    QVERIFY(note.exists());
    QVERIFY(MasterFileBackup::hasBackupOn(m_master, folder, first.addDays(taken - 1).date()));
    QVERIFY(!MasterFileBackup::hasBackupOn(m_master, folder, first.addDays(taken).date()));
}

void TestBackup::failureIsReportedAndDeletesNothing()
{
    const QString folder = freshFolder(QStringLiteral("kept"));
    for (int day = 1; day <= 3; ++day)
        QVERIFY(MasterFileBackup::backUp(m_master, folder, Settings::databasePassword(),
                                         QDateTime(QDate(2026, 2, day), QTime(7, 0)), 14)
                    .ok());

    // The source cannot be read: the copy fails and the older backups stay.
    const auto wrongPassword = MasterFileBackup::backUp(m_master, folder, QStringLiteral("not the password"),
                                                        QDateTime(QDate(2026, 2, 9), QTime(7, 0)), 1);
    QVERIFY(!wrongPassword.ok());
    QCOMPARE(wrongPassword.copy.outcome, MasterFileCopy::Outcome::SourceUnreadable);
    QVERIFY(!MasterFileBackup::failureText(wrongPassword.copy, folder).isEmpty());
    QCOMPARE(MasterFileBackup::backupsOf(m_master, folder).size(), 3);

    // The folder cannot be made (a file stands where it would be).
    const QString blocked = m_env->scratchPath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto noFolder = MasterFileBackup::backUp(m_master, QDir(blocked).filePath(QStringLiteral("backups")),
                                                   Settings::databasePassword(), QDateTime::currentDateTime(), 14);
    QVERIFY(!noFolder.ok());
    QVERIFY(noFolder.path.isEmpty());
}

void TestBackup::automaticBackupOncePerDay()
{
    QDir(DataLocation::backupFolder()).removeRecursively();
    QVERIFY(DataLocation::backupFolder().startsWith(m_env->scratchPath(QString())));
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    QSignalSpy done(backup, &AutomaticBackup::finished);
    QVERIFY(done.wait(20000));
    const auto result = done.at(0).at(0).value<MasterFileBackup::Result>();
    QVERIFY(result.ok());
    const QStringList backups = MasterFileBackup::backupsOf(m_master, DataLocation::backupFolder());
    QCOMPARE(backups.size(), 1);
    QVERIFY(opensAndPassesIntegrityCheck(backups.first()));
    QVERIFY(window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(backups.first())));

    // Later the same day nothing more is due.
    AutomaticBackup *again = AutomaticBackup::scheduleFor(&window);
    QVERIFY(!again->start());
    QVERIFY(!again->isRunning());
}

void TestBackup::automaticBackupFailureShownInStatusBar()
{
    // The data folder's place is taken by a file, so no backup folder can be
    // made; the failure is said in the status bar and nothing waits for the user.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const QString blocker = m_env->scratchPath(QStringLiteral("data-is-a-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
    ScriptedMessages messages;
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    QSignalSpy done(backup, &AutomaticBackup::finished);
    const bool finished = done.wait(20000);
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY(finished);
    QVERIFY(!done.at(0).at(0).value<MasterFileBackup::Result>().ok());
    QVERIFY2(window.statusBar()->currentMessage().startsWith(
                 QStringLiteral("The daily backup of the master file failed: ")),
             qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(messages.shown.isEmpty());
}

void TestBackup::menuBackupWritesTheChosenFile()
{
    ScriptedMessages messages;
    const QString target = m_env->scratchPath(QStringLiteral("chosen.mdb"));
    messages.filesToSave << SaveFileChoice{target, 0};
    BackupCommand::run(nullptr);
    QCOMPARE(messages.saveRequests.size(), 1);
    QVERIFY(messages.saveRequests.first().suggestedPath.startsWith(DataLocation::backupFolder()));
    QVERIFY(opensAndPassesIntegrityCheck(target));
    QCOMPARE(messages.last().icon, Message::Icon::Information);

    // A file that cannot be written is reported.
    messages.filesToSave << SaveFileChoice{m_env->scratchPath(QStringLiteral("no/such/folder/x.mdb")), 0};
    BackupCommand::run(nullptr);
    QCOMPARE(messages.last().icon, Message::Icon::Critical);
    QCOMPARE(messages.last().title, QStringLiteral("Back Up Master File"));

    // Cancelled: nothing is said.
    messages.clear();
    BackupCommand::run(nullptr);
    QVERIFY(messages.shown.isEmpty());
}

void TestBackup::adminToolBacksUp()
{
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString folder = freshFolder(QStringLiteral("admin"));
    QProcess tool;
    tool.start(admin, {QStringLiteral("backup"), m_master, folder});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList backups = MasterFileBackup::backupsOf(m_master, folder);
    QCOMPARE(backups.size(), 1);
    QVERIFY(opensAndPassesIntegrityCheck(backups.first()));

    tool.start(admin, {QStringLiteral("backup"), m_env->scratchPath(QStringLiteral("missing.mdb")), folder});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
