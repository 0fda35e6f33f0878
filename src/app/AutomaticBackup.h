#pragma once

#include "db/MasterFileBackup.h"

#include <QObject>
#include <QPointer>

class QMainWindow;
class QThread;

// The daily backup of the master file in use: on the first start of the
// program on a day (no backup of the file dated today in the backup folder),
// a backup is written into DataLocation::backupFolder() and only the newest
// Settings::backupsToKeep() are kept.  The copy runs on a thread of its own,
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
    // file set or found, or one taken today already).
    bool start();
    bool isRunning() const;

    // The status bar text for a backup's outcome.
    static QString statusText(const MasterFileBackup::Result &result);

signals:
    void finished(const MasterFileBackup::Result &result);

private:
    explicit AutomaticBackup(QMainWindow *window);
    void report(const MasterFileBackup::Result &result);

    QPointer<QMainWindow> m_window;
    QThread *m_thread = nullptr;
    MasterFileBackup::Result m_result;
};
