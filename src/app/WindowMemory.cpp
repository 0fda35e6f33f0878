#include "app/WindowMemory.h"

#include <QCoreApplication>
#include <QEvent>

#include "db/Settings.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QRect>

namespace WindowMemory {

namespace {

QString geometryKey(const QString &screen)
{
    return screen + QStringLiteral("/geometry");
}

} // namespace

bool restore(QMdiSubWindow *frame, const QString &screen)
{
    if (!frame || screen.isEmpty() || frame->isMaximized() || frame->isMinimized())
        return false;
    QRect stored = Settings::layoutValue(geometryKey(screen)).toRect();
    if (!stored.isValid())
        return false;
    // A screen never comes back smaller than its controls need, nor larger
    // than it is allowed to be.
    // Size hints are those of the screen as laid out now.
    QCoreApplication::sendPostedEvents(frame, QEvent::LayoutRequest);
    if (frame->widget())
        QCoreApplication::sendPostedEvents(frame->widget(), QEvent::LayoutRequest);
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    stored.setSize(stored.size().expandedTo(least).boundedTo(frame->maximumSize()));
    // Its title bar stays inside the area so it can be grabbed; a window
    // larger than the area is reached through the area's scroll bars.
    if (const QWidget *area = frame->parentWidget()) {
        const QRect room = area->rect();
        const int x = qBound(0, stored.x(), qMax(0, room.width() - qMin(stored.width(), room.width())));
        const int y = qBound(0, stored.y(), qMax(0, room.height() - qMin(stored.height(), room.height())));
        stored.moveTo(x, y);
    }
    frame->setGeometry(stored);
    return true;
}

void save(const QMdiSubWindow *frame, const QString &screen)
{
    if (!frame || screen.isEmpty() || frame->isMaximized() || frame->isMinimized())
        return;
    Settings::setLayoutValue(geometryKey(screen), frame->geometry());
}

bool restoreMainWindow(QMainWindow *window)
{
    const QByteArray geometry = Settings::layoutValue(QStringLiteral("mdiMain/geometry")).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveMainWindow(const QMainWindow *window)
{
    Settings::setLayoutValue(QStringLiteral("mdiMain/geometry"), window->saveGeometry());
}

} // namespace WindowMemory
