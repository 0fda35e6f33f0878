/*
 * Backs up the master project on a worker thread, unless the backup folder already has one from
 * today, and shows the outcome in the window's status bar. scheduleFor() leaves start() to the
 * event loop; the worker then fills m_result, and finished() carries it to report(). The
 * destructor waits for the worker, which writes into this object.
 */
#include "app/AutomaticBackup.h"

#include "db/DataLocation.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

AutomaticBackup::AutomaticBackup(QMainWindow *window) : QObject(window), m_window(window)
{
    connect(this, &AutomaticBackup::finished, this, &AutomaticBackup::report);
}

AutomaticBackup::~AutomaticBackup()
{
    // The program is ending: the copy in progress finishes first (a copy is
    // written under a temporary name, so stopping it midway would only waste it).
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

AutomaticBackup *AutomaticBackup::scheduleFor(QMainWindow *window)
{
    auto *backup = new AutomaticBackup(window);
    // Runs once the event loop is reached. With the object as context, the call is dropped if the
    // object is gone by then.
    QTimer::singleShot(0, backup, [backup]() { backup->start(); });
    return backup;
}

bool AutomaticBackup::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool AutomaticBackup::start()
{
    // m_thread is not cleared after a run, so one object makes at most one attempt; a start() that
    // returned false before making the thread can be repeated.
    if (m_thread)
        return false;
    const QString master = Settings::location();
    if (!isBackedUp(master))
        return false;
    const QString folder = DataLocation::backupFolder();
    const QDateTime now = QDateTime::currentDateTime();
    if (MasterFileBackup::hasBackupOn(master, folder, now.date()))
        return false;
    const QString password = Settings::databasePassword();
    const int keep = Settings::backupsToKeep();
    m_master = master;
    // The settings are read beforehand and captured by value, so the worker does not touch them.
    m_thread = QThread::create([this, master, folder, password, now, keep]() {
        m_result = MasterFileBackup::backUp(master, folder, password, now, keep);
    });
    // With this as context the signal is delivered in the object's own thread, after the worker
    // has finished writing m_result.
    connect(m_thread, &QThread::finished, this, [this]() { emit finished(m_result); });
    m_thread->start(QThread::LowPriority);
    return true;
}

bool AutomaticBackup::isBackedUp(const QString &master)
{
    // An empty location or a missing file gives false; a server location passes without being
    // contacted.
    return Database::isServerLocation(master) || (!master.isEmpty() && QFileInfo(master).isFile());
}

QString AutomaticBackup::statusText(const MasterFileBackup::Result &result, const QString &master)
{
    const QString path = QDir::toNativeSeparators(result.path);
    if (Database::isServerLocation(master)) {
        const QString shown = Database::displayLocation(master);
        if (result.ok())
            return QStringLiteral("Master project at %1 backed up to %2").arg(shown, path);
        // Missing permission counts as skipped, not failed, and only for a server.
        if (result.copy.outcome == MasterFileCopy::Outcome::NotPermitted)
            return QStringLiteral("The daily backup of the master project at %1 was skipped: %2")
                .arg(shown, MasterFileBackup::failureText(result.copy, DataLocation::backupFolder()));
        return QStringLiteral("The daily backup of the master project at %1 failed: %2")
            .arg(shown, MasterFileBackup::failureText(result.copy, DataLocation::backupFolder()));
    }
    if (result.ok())
        return QStringLiteral("Master file backed up to %1").arg(path);
    return QStringLiteral("The daily backup of the master file failed: %1")
        .arg(MasterFileBackup::failureText(result.copy, DataLocation::backupFolder()));
}

void AutomaticBackup::report(const MasterFileBackup::Result &result)
{
    if (!m_window)
        return;
    // A success goes by after a while; a failure stays until the next message.
    m_window->statusBar()->showMessage(statusText(result, m_master), result.ok() ? 10000 : 0);
}
