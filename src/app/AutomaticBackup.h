#pragma once

#include "db/MasterFileBackup.h"

#include <QObject>
#include <QPointer>

class QMainWindow;
class QThread;

// The daily backup of the master project in use: on the first start of the
// program on a day (no backup of the master project dated today in the backup
// folder), a backup is written into DataLocation::backupFolder() and only the
// newest Settings::backupsToKeep() of that master project are kept.  A master
// project on a server is backed up into an encrypted master file there, from
// one snapshot of the server database.  The copy runs on a thread of its own,
// so the windows stay responsive; the outcome is shown in the main window's
// status bar, a failure too, without ever stopping the user's work.
class AutomaticBackup : public QObject
{
    Q_OBJECT

public:
    // Starts the backup once the event loop runs (after the main window is
    // shown), when one is due.  The object belongs to window.
    static AutomaticBackup *scheduleFor(QMainWindow *window);

    ~AutomaticBackup() override;

    // Starts the backup now, when due; false when none was due (no master
    // project set, no master file found, or one taken today already).
    bool start();
    bool isRunning() const;

    // Whether the daily backup covers master: a master file that is there,
    // or a master project on a server.
    static bool isBackedUp(const QString &master);
    // The status bar text for the outcome of a backup of master.
    static QString statusText(const MasterFileBackup::Result &result, const QString &master);

signals:
    void finished(const MasterFileBackup::Result &result);

private:
    explicit AutomaticBackup(QMainWindow *window);
    void report(const MasterFileBackup::Result &result);

    QPointer<QMainWindow> m_window;
    QThread *m_thread = nullptr;
    QString m_master;
    MasterFileBackup::Result m_result;
};
