/*
 * Checks that backups of a master file are whole, rotated, named and protected as expected,
 * whether made by calling the backup functions, by the scheduled daily backup, by the menu command
 * or by the admin tool run as a separate process. One master file is made before the first test
 * and shared; the stored location and the number of backups to keep are set again before each test
 * and data row, because some tests change the location. A copy is judged by opening it with the
 * database password and running the engine's integrity check. Most direct backups get a fixed
 * time, so their names and order are known without waiting. Rows that need the admin tool are
 * skipped when its path is not in the environment.
 */
#include "BatchWriter.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/AutomaticBackup.h"
#include "app/BackupCommand.h"
#include "db/DataLocation.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>

namespace {

// Gives an empty string on failure, which callers test with isEmpty. QFile::copy does not
// overwrite and does not make folders, so the folder is made and an old target removed first; data
// rows that write the same target again depend on that.
QString copyOfMaster(const QString &master, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    return QFile::copy(master, target) ? target : QString();
}

// A file that cannot be examined gives 0, which never equals the 600 the mode test expects, so a
// missing file fails there too.
unsigned modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits: 0100600 becomes 0600.
    return st.st_mode & 07777;
}

} // namespace

// QtTest runs the private slots in the order they are declared here. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row.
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
    void menuBackupRefusesTheEnginesWorkingFiles_data();
    void menuBackupRefusesTheEnginesWorkingFiles();
    void adminToolBacksUp();
    void sameLocationSameSet_data();
    void sameLocationSameSet();
    void sameNamedFilesAreBackedUpApart();
    void olderBackupNamesAreLeftAlone();
    void copiesAreReadableByTheirOwnerOnly_data();
    void copiesAreReadableByTheirOwnerOnly();
    void adminToolSaysWhichPasswordProtectsACopy_data();
    void adminToolSaysWhichPasswordProtectsACopy();

private:
    QString freshFolder(const QString &name);
    static bool opensAndPassesIntegrityCheck(const QString &path);

    // Made in initTestCase and not in a constructor, so that the file mode mask is already set
    // when it creates its files.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_master;
};

void TestBackup::initTestCase()
{
    // The usual mask, under which a file created without a mode of its own
    // is readable by everyone.
    ::umask(022);
    // A file asked for with mode 0666 now gets 0644, which the mode test can tell from 600. The
    // admin tool inherits the mask as a child process, so its files are put to the same test.
    m_env = std::make_unique<TestEnvironment>();
    m_master = m_env->useMasterFile(QStringLiteral("Projects.mdb"), true);
}

// Runs before each test and each data row. sameNamedFilesAreBackedUpApart leaves the location
// pointing at another file, and without this the next test that reads the setting would work on
// that one.
void TestBackup::init()
{
    Settings::setLocation(m_master);
    // Only code that reads the setting is affected; the direct calls to backUp below pass their
    // own number to keep.
    Settings::setBackupsToKeep(14);
}

// Clears the folder but does not make it again. backUp makes a missing folder itself, and tests
// that write there first call mkpath. The clearing matters for data rows, which use the same name
// again and would otherwise count the files of the row before.
QString TestBackup::freshFolder(const QString &name)
{
    const QString path = m_env->scratchPath(name);
    QDir(path).removeRecursively();
    return path;
}

// A copy that cannot be opened with the current database password counts as a failure, the same as
// a damaged one.
bool TestBackup::opensAndPassesIntegrityCheck(const QString &path)
{
    DbError error;
    const auto db = Database::open(path, Settings::databasePassword(), &error);
    if (!db)
        return false;
    // SQLite answers with the single row "ok" when it finds nothing wrong and with descriptions of
    // the problems otherwise, so looking at the first value is enough.
    return db->scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

// The writer goes on committing through its own connection while the copies are taken, so a copy
// made without regard to open transactions would show up here.
void TestBackup::backupWhileAnotherConnectionWrites()
{
    const QString folder = freshFolder(QStringLiteral("busy"));
    BatchWriter writer(m_master);
    // Waits until a batch has been written; otherwise the copies could all be finished before the
    // writer has begun, and the test would prove nothing.
    QTRY_VERIFY(writer.batches() > 0);
    QStringList copies;
    // The second differs on each pass, because the name carries the time to the second: 080000 to
    // 080003 give four names. Keeping 14 means that rotation removes none of them before they are
    // examined.
    for (int i = 0; i < 4; ++i) {
        const MasterFileBackup::Result r = MasterFileBackup::backUp(
            m_master, folder, Settings::databasePassword(), QDateTime(QDate(2026, 3, 1), QTime(8, 0, i)), 14);
        QVERIFY2(r.ok(), qPrintable(r.copy.detail));
        copies << r.path;
    }
    writer.stop();
    for (const QString &copy : copies) {
        QVERIFY2(opensAndPassesIntegrityCheck(copy), qPrintable(copy));
        // Every batch of the writer is in a copy whole or not at all.
        DbError error;
        const auto db = Database::open(copy, Settings::databasePassword(), &error);
        // The integrity check alone would not notice a batch cut in two, since half a batch still
        // makes a well-formed database. This query counts such batches, and none may be found.
        QCOMPARE(db->scalar(BatchWriter::partialBatchQuery()).toInt(), 0);
    }
}

// The rows cover fewer, as many and more backups than are kept, and the smallest set of one.
void TestBackup::rotationKeepsTheNewest_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("keep");
    QTest::newRow("fewer than kept") << 3 << 5;
    QTest::newRow("exactly kept") << 4 << 4;
    // Seven backups from 28 January run to 3 February. With three kept, those of 1, 2 and 3
    // February remain, so the order has to hold across the end of a month.
    QTest::newRow("more than kept") << 7 << 3;
    QTest::newRow("keep one") << 3 << 1;
}

void TestBackup::rotationKeepsTheNewest()
{
    QFETCH(int, taken);
    QFETCH(int, keep);
    const QString folder = freshFolder(QStringLiteral("rotation"));
    // The two files below are written before the first backup, and QFile does not make folders, so
    // the folder cannot be left to backUp here.
    QDir().mkpath(folder);
    // A backup of another master file and an unrelated file are never removed.
    QFile other(QDir(folder).filePath(QStringLiteral("Other-20200101-000000.mdb")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Begins with the master's own base name, so a rotation that went by that prefix alone would
    // take it for a backup.
    QFile note(QDir(folder).filePath(QStringLiteral("Projects-notes.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();

    // Prepending keeps the expected names newest first, the order in which backupsOf has to list
    // them.
    QStringList names;
    const QDateTime first(QDate(2026, 1, 28), QTime(9, 30));
    for (int day = 0; day < taken; ++day) {
        const QDateTime when = first.addDays(day);
        // Rotation is part of each call, so the set is cut down to the number kept as the loop
        // goes and not once at the end.
        const auto r = MasterFileBackup::backUp(m_master, folder, Settings::databasePassword(), when, keep);
        QVERIFY(r.ok());
        names.prepend(MasterFileBackup::fileNameFor(m_master, when));
    }
    QStringList kept;
    for (const QString &path : MasterFileBackup::backupsOf(m_master, folder))
        kept << QFileInfo(path).fileName();
    // mid gives the whole list when fewer names exist than are kept: with 3 taken and 5 to keep,
    // three names are expected.
    QCOMPARE(kept, names.mid(0, keep));
    QVERIFY(other.exists());
    QVERIFY(note.exists());
    QVERIFY(MasterFileBackup::hasBackupOn(m_master, folder, first.addDays(taken - 1).date()));
    // The last backup was taken on day taken - 1, so the day after it must have none. Together
    // with the line above this shows that the date is compared, not merely whether a backup
    // exists.
    QVERIFY(!MasterFileBackup::hasBackupOn(m_master, folder, first.addDays(taken).date()));
}

// Rotation may follow only a copy that succeeded; otherwise a run of failures would use up the
// good backups.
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
    // The failed call asked to keep only one backup. Had it rotated all the same, two of the three
    // older ones would be gone and the count of 3 below would not hold.
    QVERIFY(!wrongPassword.ok());
    QCOMPARE(wrongPassword.copy.outcome, MasterFileCopy::Outcome::SourceUnreadable);
    QVERIFY(!MasterFileBackup::failureText(wrongPassword.copy, folder).isEmpty());
    QCOMPARE(MasterFileBackup::backupsOf(m_master, folder).size(), 3);

    // The folder cannot be made (a file stands where it would be).
    const QString blocked = m_env->scratchPath(QStringLiteral("blocked"));
    // A plain file in the way stops the folder from being made whatever rights the user has, which
    // taking away write permission would not do for root.
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto noFolder = MasterFileBackup::backUp(m_master, QDir(blocked).filePath(QStringLiteral("backups")),
                                                   Settings::databasePassword(), QDateTime::currentDateTime(), 14);
    QVERIFY(!noFolder.ok());
    // With no path in the result, a caller cannot mistake the failed backup for a file that
    // exists.
    QVERIFY(noFolder.path.isEmpty());
}

void TestBackup::automaticBackupOncePerDay()
{
    // A backup made earlier today would mean that none is due, and the wait below would run out.
    QDir(DataLocation::backupFolder()).removeRecursively();
    QVERIFY(DataLocation::backupFolder().startsWith(m_env->scratchPath(QString())));
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    // The spy can only be attached to the object scheduleFor returns, so the test depends on the
    // signal not being sent from within that call but later, from the event loop that wait runs.
    QSignalSpy done(backup, &AutomaticBackup::finished);
    QVERIFY(done.wait(20000));
    // The first argument of the first signal, carried in a QVariant by the spy.
    const auto result = done.at(0).at(0).value<MasterFileBackup::Result>();
    QVERIFY(result.ok());
    const QStringList backups = MasterFileBackup::backupsOf(m_master, DataLocation::backupFolder());
    QCOMPARE(backups.size(), 1);
    QVERIFY(opensAndPassesIntegrityCheck(backups.first()));
    QVERIFY(window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(backups.first())));

    // Later the same day nothing more is due.
    AutomaticBackup *again = AutomaticBackup::scheduleFor(&window);
    // start answers directly whether a backup was begun, so no event loop has to run to learn that
    // nothing was due. isRunning confirms that no work went on behind that answer.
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
    // The backup folder is derived from this variable, so from here on it would have to lie
    // beneath a plain file, where no folder can be made.
    qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
    // Takes the place of the message boxes and records them. An empty list at the end shows that
    // the failure was told without a dialog.
    ScriptedMessages messages;
    QMainWindow window;
    window.show();
    AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
    QSignalSpy done(backup, &AutomaticBackup::finished);
    const bool finished = done.wait(20000);
    // Put back before the first check, because a failing QVERIFY returns from the function at once
    // and would leave the later tests with a data folder that cannot be used. For the same reason
    // the result of the wait is stored and checked afterwards.
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY(finished);
    QVERIFY(!done.at(0).at(0).value<MasterFileBackup::Result>().ok());
    // Only the beginning is compared, since the reason that follows it depends on the system.
    QVERIFY2(window.statusBar()->currentMessage().startsWith(
                 QStringLiteral("The daily backup of the master file failed: ")),
             qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(messages.shown.isEmpty());
}

void TestBackup::menuBackupWritesTheChosenFile()
{
    ScriptedMessages messages;
    const QString target = m_env->scratchPath(QStringLiteral("chosen.mdb"));
    // The queue holds the answers to the save dialogs in the order they are asked; one run that is
    // not refused uses one of them.
    messages.filesToSave << SaveFileChoice{target, 0};
    BackupCommand::run(nullptr);
    QCOMPARE(messages.saveRequests.size(), 1);
    // The dialog starts in the folder of the daily backups, although the user chose a place
    // outside it.
    QVERIFY(messages.saveRequests.first().suggestedPath.startsWith(DataLocation::backupFolder()));
    QVERIFY(opensAndPassesIntegrityCheck(target));
    QCOMPARE(messages.last().icon, Message::Icon::Information);

    // A file that cannot be written is reported.
    messages.filesToSave << SaveFileChoice{m_env->scratchPath(QStringLiteral("no/such/folder/x.mdb")), 0};
    // The missing folders are not made for a name the user chose, unlike the folder handed to
    // backUp, so this run must end in an error message.
    BackupCommand::run(nullptr);
    QCOMPARE(messages.last().icon, Message::Icon::Critical);
    QCOMPARE(messages.last().title, QStringLiteral("Back Up Master File"));

    // Cancelled: nothing is said.
    messages.clear();
    // No answer is left in the queue, which counts as cancelling the dialog. The messages of the
    // two earlier runs were cleared first, or the list could not be empty.
    BackupCommand::run(nullptr);
    QVERIFY(messages.shown.isEmpty());
}

// SQLite makes these names by adding the suffix to the whole file name, so the journal of
// Projects.mdb is Projects.mdb-journal.
void TestBackup::menuBackupRefusesTheEnginesWorkingFiles_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("throughLink");  // the master's folder reached through a link to it
    QTest::newRow("rollback journal") << "-journal" << false;
    QTest::newRow("write-ahead log") << "-wal" << false;
    QTest::newRow("shared memory") << "-shm" << false;
    // Spelled through the link, the path differs in its text from the master's but means the same
    // file. Comparing the strings alone would let it pass.
    QTest::newRow("rollback journal, folder through a link") << "-journal" << true;
}

// A backup under the name of a file the engine keeps beside the master
// would be taken for the engine's own and deleted: the name is refused and
// the dialog comes back with it, to be corrected.
void TestBackup::menuBackupRefusesTheEnginesWorkingFiles()
{
    QFETCH(QString, suffix);
    QFETCH(bool, throughLink);
    const QFileInfo master(m_master);
    // Keeps the direct path even when the dialog is given the one through the link. Both lead to
    // the same file, so checking this one finds a write made either way.
    const QString sideFile = m_master + suffix;
    QString chosen = sideFile;
    if (throughLink) {
        const QString link = m_env->scratchPath(QStringLiteral("link-to-master-folder"));
        // QFile::link fails if the name is already taken, for instance by an earlier run.
        QFile::remove(link);
        QVERIFY(QFile::link(master.absolutePath(), link));
        chosen = QDir(link).filePath(master.fileName() + suffix);
    }
    const QString corrected = m_env->scratchPath(QStringLiteral("corrected.mdb"));
    QFile::remove(corrected);
    ScriptedMessages messages;
    // The refused name comes first and the corrected one second, so the command has to ask twice
    // within a single run.
    messages.filesToSave << SaveFileChoice{chosen, 0} << SaveFileChoice{corrected, 0};
    BackupCommand::run(nullptr);
    // Noted before the file is removed, and checked only after that, because a failing check
    // returns at once and would leave a false journal or log beside the shared master.
    const bool sideFileWritten = QFile::exists(sideFile);
    QFile::remove(sideFile);  // never left for the next opening of the master

    QVERIFY(!sideFileWritten);
    QCOMPARE(messages.saveRequests.size(), 2);
    // The second dialog offers the refused path as the user spelled it, through the link in the
    // last row, so that only the ending has to be changed.
    QCOMPARE(messages.saveRequests.at(1).suggestedPath, chosen);
    // One message for the refusal and one for the backup that then succeeded.
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.first().title, QStringLiteral("Back Up Master File"));
    QVERIFY2(messages.shown.first().text.contains(QDir::toNativeSeparators(chosen)),
             qPrintable(messages.shown.first().text));
    QVERIFY(messages.shown.first().text.contains(QStringLiteral("working file")));
    QVERIFY(opensAndPassesIntegrityCheck(corrected));
    QVERIFY(messages.last().text.startsWith(QStringLiteral("The master file was backed up to")));
    QVERIFY(opensAndPassesIntegrityCheck(m_master));
}

void TestBackup::adminToolBacksUp()
{
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString folder = freshFolder(QStringLiteral("admin"));
    QProcess tool;
    // The last argument is a folder: the tool names the file itself, by the same rule as the daily
    // backup, which is why backupsOf finds it.
    tool.start(admin, {QStringLiteral("backup"), m_master, folder});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList backups = MasterFileBackup::backupsOf(m_master, folder);
    QCOMPARE(backups.size(), 1);
    QVERIFY(opensAndPassesIntegrityCheck(backups.first()));

    // A source that does not exist must give exit code 1 and a reason on standard error, so that a
    // script calling the tool can notice it.
    tool.start(admin, {QStringLiteral("backup"), m_env->scratchPath(QStringLiteral("missing.mdb")), folder});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

// Each row gives two spellings of a location and says whether their backups belong to one set.
// These are only strings; the files and the link they name are made in the test itself.
void TestBackup::sameLocationSameSet_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameSet");
    const QString a = m_env->scratchPath(QStringLiteral("siteA/Jobs.mdb"));
    const QString b = m_env->scratchPath(QStringLiteral("siteB/Jobs.mdb"));
    QTest::newRow("the same file") << a << a << true;
    QTest::newRow("a roundabout path") << a << m_env->scratchPath(QStringLiteral("siteB/../siteA/./Jobs.mdb"))
                                       << true;
    // Holds only because the test makes the scratch folder the current one while it works out the
    // names.
    QTest::newRow("relative to the current folder") << a << QStringLiteral("siteA/Jobs.mdb") << true;
    QTest::newRow("through a link") << a << m_env->scratchPath(QStringLiteral("linkToA/Jobs.mdb")) << true;
    QTest::newRow("same name, other folder") << a << b << false;
    QTest::newRow("same folder, other name") << a << m_env->scratchPath(QStringLiteral("siteA/Jobs2.mdb")) << false;
    // Measured against this location, a different host or database means another set, while a
    // password or a TLS mode does not: changing how one logs in must not start a second set.
    const QString server = QStringLiteral("postgresql://clerk@dbhost:5432/jobs");
    QTest::newRow("server, password left out") << server << QStringLiteral("postgresql://clerk:pw@dbhost:5432/jobs")
                                               << true;
    QTest::newRow("server, TLS mode left out") << server
                                               << QStringLiteral("postgresql://clerk@dbhost:5432/jobs?sslmode=require")
                                               << true;
    QTest::newRow("server, other host") << server << QStringLiteral("postgresql://clerk@otherhost:5432/jobs") << false;
    QTest::newRow("server, other database") << server << QStringLiteral("postgresql://clerk@dbhost:5432/jobs2")
                                            << false;
}

void TestBackup::sameLocationSameSet()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameSet);
    // The folders and the link have to exist before the names are worked out, so that a path
    // through linkToA can be followed to siteA.
    QVERIFY(!copyOfMaster(m_master, m_env->scratchPath(QStringLiteral("siteA/Jobs.mdb"))).isEmpty());
    QVERIFY(!copyOfMaster(m_master, m_env->scratchPath(QStringLiteral("siteB/Jobs.mdb"))).isEmpty());
    // The result is not checked, because from the second row on the link is already there and the
    // call fails, leaving the link as it was.
    QFile::link(m_env->scratchPath(QStringLiteral("siteA")), m_env->scratchPath(QStringLiteral("linkToA")));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_env->scratchPath(QString()));
    const QDateTime when(QDate(2026, 4, 2), QTime(8, 15));
    // Both names get the same time, so any difference between them can come only from the
    // location.
    const QString firstName = MasterFileBackup::fileNameFor(first, when);
    const QString secondName = MasterFileBackup::fileNameFor(second, when);
    // Put back before the checks, which may return early and would leave the whole process in the
    // scratch folder.
    QDir::setCurrent(saved);
    QCOMPARE(firstName == secondName, sameSet);
    // The name tells a person which master it is and when it was taken, and
    // never carries a password.
    QVERIFY2(firstName.endsWith(QStringLiteral("-20260402-081500.mdb")), qPrintable(firstName));
    // A file gives its base name, Jobs, and a server location gives its database, jobs.
    QVERIFY(firstName.startsWith(QStringLiteral("Jobs")) || firstName.startsWith(QStringLiteral("jobs")));
    QVERIFY(!secondName.contains(QStringLiteral("pw")));
}

// The two files have the same name and the same content, so only the folder they lie in can keep
// their backups apart.
void TestBackup::sameNamedFilesAreBackedUpApart()
{
    const QString siteA = copyOfMaster(m_master, m_env->scratchPath(QStringLiteral("siteA/Jobs.mdb")));
    const QString siteB = copyOfMaster(m_master, m_env->scratchPath(QStringLiteral("siteB/Jobs.mdb")));
    QVERIFY(!siteA.isEmpty() && !siteB.isEmpty());

    // The daily backup of A does not count as B's.
    QDir(DataLocation::backupFolder()).removeRecursively();
    QMainWindow window;
    // A's backup of today is already in the folder when B's turn comes. If it counted for B, no
    // backup would be due and the wait would run out.
    for (const QString &master : {siteA, siteB}) {
        Settings::setLocation(master);
        AutomaticBackup *backup = AutomaticBackup::scheduleFor(&window);
        QSignalSpy done(backup, &AutomaticBackup::finished);
        QVERIFY2(done.wait(20000), qPrintable(master));
        QVERIFY(done.at(0).at(0).value<MasterFileBackup::Result>().ok());
        QCOMPARE(MasterFileBackup::backupsOf(master, DataLocation::backupFolder()).size(), 1);
    }
    QVERIFY(MasterFileBackup::backupsOf(siteA, DataLocation::backupFolder())
            != MasterFileBackup::backupsOf(siteB, DataLocation::backupFolder()));

    // Each set is rotated on its own: B's backups never remove A's.
    const QString folder = freshFolder(QStringLiteral("apart"));
    const QDateTime first(QDate(2026, 3, 10), QTime(9, 0));
    // A gets backups for 10, 11 and 12 March, exactly as many as it keeps.
    for (int day = 0; day < 3; ++day)
        QVERIFY(MasterFileBackup::backUp(siteA, folder, Settings::databasePassword(), first.addDays(day), 3).ok());
    const QStringList backupsOfA = MasterFileBackup::backupsOf(siteA, folder);
    QCOMPARE(backupsOfA.size(), 3);
    // B gets 13 and 14 March while keeping one, so only 14 March stays. If the sets were mixed,
    // keeping one would also remove the three backups of A.
    for (int day = 3; day < 5; ++day)
        QVERIFY(MasterFileBackup::backUp(siteB, folder, Settings::databasePassword(), first.addDays(day), 1).ok());
    QCOMPARE(MasterFileBackup::backupsOf(siteA, folder), backupsOfA);
    QCOMPARE(MasterFileBackup::backupsOf(siteB, folder).size(), 1);
    // On 10 March only A was backed up, so the same folder and date must give different answers
    // for the two files.
    QVERIFY(!MasterFileBackup::hasBackupOn(siteB, folder, first.date()));
    QVERIFY(MasterFileBackup::hasBackupOn(siteA, folder, first.date()));
}

void TestBackup::olderBackupNamesAreLeftAlone()
{
    // A backup named the older way (base name and stamp alone) may be of any
    // file of that name: it stays where it is, and restores as before.
    const QString folder = freshFolder(QStringLiteral("older"));
    QDir().mkpath(folder);
    const QDateTime today(QDate(2026, 5, 4), QTime(7, 0));
    // For Projects.mdb this gives Projects-20260504-070000.mdb. The name is put together by hand
    // because fileNameFor no longer gives this form.
    const QString older = QDir(folder).filePath(
        QStringLiteral("%1-%2.mdb").arg(QFileInfo(m_master).completeBaseName(), today.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QVERIFY(MasterFileCopy::copy(m_master, older, Settings::databasePassword()).ok());
    // The file carries today's date, yet it does not count as today's backup, since it may belong
    // to another master of the same name.
    QVERIFY(!MasterFileBackup::hasBackupOn(m_master, folder, today.date()));
    // Backups at 07:01, 07:02 and 07:03, with one kept, make rotation remove a file twice. The
    // older file has the earliest time and would be the first to go if it were in the set.
    for (int minute = 1; minute <= 3; ++minute)
        QVERIFY(MasterFileBackup::backUp(m_master, folder, Settings::databasePassword(), today.addSecs(60 * minute), 1)
                    .ok());
    QCOMPARE(MasterFileBackup::backupsOf(m_master, folder).size(), 1);
    QVERIFY(!MasterFileBackup::backupsOf(m_master, folder).contains(older));
    QVERIFY(opensAndPassesIntegrityCheck(older));
}

void TestBackup::copiesAreReadableByTheirOwnerOnly_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("daily backup") << QStringLiteral("backup");
    QTest::newRow("copy of the master file") << QStringLiteral("copy");
    QTest::newRow("admin tool backup") << QStringLiteral("admin backup");
    QTest::newRow("admin tool copy") << QStringLiteral("admin copy");
}

void TestBackup::copiesAreReadableByTheirOwnerOnly()
{
    QFETCH(QString, how);
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (how.startsWith(QLatin1String("admin")) && admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    // Starts empty, so that the listing at the end, which includes hidden files, shows any
    // temporary or side file left by the copy.
    const QString folder = freshFolder(QStringLiteral("private"));
    QDir().mkpath(folder);
    QString written;
    if (how == QLatin1String("backup")) {
        const auto r = MasterFileBackup::backUp(m_master, folder, Settings::databasePassword(),
                                                QDateTime::currentDateTime(), 14);
        QVERIFY(r.ok());
        written = r.path;
    } else if (how == QLatin1String("copy")) {
        written = QDir(folder).filePath(QStringLiteral("New.mdb"));
        QVERIFY(MasterFileCopy::copy(m_master, written, Settings::databasePassword()).ok());
    } else {
        // The copy command is given the full file name. The backup command is given only the
        // folder, so the name of its file has to be looked up afterwards.
        const bool copy = how.endsWith(QLatin1String("copy"));
        written = copy ? QDir(folder).filePath(QStringLiteral("Copy.mdb")) : QString();
        QProcess tool;
        tool.start(admin, {copy ? QStringLiteral("copy") : QStringLiteral("backup"), m_master,
                           copy ? written : folder});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        // value(0) gives an empty string when no backup is found, so the check below fails in the
        // ordinary way where first() on an empty list would not be allowed.
        if (!copy)
            written = MasterFileBackup::backupsOf(m_master, folder).value(0);
    }
    QVERIFY(opensAndPassesIntegrityCheck(written));
    // Compared as octal text so that a failure shows the modes in the usual form, such as 644
    // against 600.
    QCOMPARE(QString::number(modeOf(written), 8), QStringLiteral("600"));
    // Nothing is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(written).fileName()});
}

void TestBackup::adminToolSaysWhichPasswordProtectsACopy_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said");
    const QString ownPassword = QStringLiteral("Kestrel-4471");
    // An empty password stands for no setting at all, in which case the built-in default is used.
    QTest::newRow("copy, default password") << QString() << QStringLiteral("copy")
                                            << QStringLiteral("encrypted with the built-in default password");
    QTest::newRow("backup, default password") << QString() << QStringLiteral("backup")
                                              << QStringLiteral("encrypted with the built-in default password");
    QTest::newRow("copy, password set") << ownPassword << QStringLiteral("copy")
                                        << QStringLiteral("encrypted with the database password setting");
    QTest::newRow("backup, password set") << ownPassword << QStringLiteral("backup")
                                          << QStringLiteral("encrypted with the database password setting");
}

void TestBackup::adminToolSaysWhichPasswordProtectsACopy()
{
    QFETCH(QString, password);
    QFETCH(QString, command);
    QFETCH(QString, said);
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    // The same store that the admin tool reads in its own process; a value held only in this
    // process would not reach it.
    QSettings startup(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Workbrim"));
    if (password.isEmpty()) {
        startup.remove(QStringLiteral("Startup/DbPassword"));
        // QSettings may put off writing, so the removal is forced out before the tool is started.
        startup.sync();
    } else {
        Settings::setDatabasePassword(password);
    }
    const QString master = m_env->scratchPath(QStringLiteral("Own.mdb"));
    QString error;
    // The shared master was encrypted before the password was changed, so the tool could not open
    // it in the rows with a password of their own. This one is made after the change, with the
    // password the tool will read.
    QVERIFY2(MasterFileBuilder::create(master, Settings::databasePassword(), MasterFileBuilder::Content::Template, true,
                                       &error),
             qPrintable(error));
    const QString folder = freshFolder(QStringLiteral("said"));
    QDir().mkpath(folder);
    const QString target = command == QLatin1String("copy") ? QDir(folder).filePath(QStringLiteral("Copy.mdb")) : folder;
    QProcess tool;
    tool.start(admin, {command, master, target});
    QVERIFY(tool.waitForFinished(60000));
    // Both streams are joined, so the check does not depend on which one carries the sentence, and
    // a password would be noticed in either.
    const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
    // Removed before the checks, since a failing one returns at once and would leave the password
    // set.
    startup.remove(QStringLiteral("Startup/DbPassword"));
    startup.sync();
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY2(output.contains(said), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("readable by its owner only")), qPrintable(output));
    // The output may say that the default password is in use but must not show it, whichever row
    // is running.
    QVERIFY2(!output.contains(Settings::defaultDatabasePassword()), qPrintable(output));
    // Every string contains the empty one, so this check would always fail in the rows without a
    // password.
    if (!password.isEmpty())
        QVERIFY2(!output.contains(password), qPrintable(output));
}

// Supplies main with an application object, which the windows above need. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
