/*
 * Gives Database a callback that sets and restores a wait cursor on the application's own thread.
 */
#include "app/LockWaitCursor.h"

#include "db/Database.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace LockWaitCursor {

namespace {

void showWaiting(bool waiting)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    // Override cursors stack, so each true needs one matching false or the busy pointer stays.
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

void install()
{
    Database::setWaitingHook(&showWaiting);
}

} // namespace LockWaitCursor
