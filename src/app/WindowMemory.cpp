#include "app/WindowMemory.h"

#include <QCoreApplication>
#include <QEvent>

#include "db/Settings.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QMdiSubWindow>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QRect>

namespace WindowMemory {

namespace {

QString geometryKey(const QString &screen)
{
    return screen + QStringLiteral("/geometry");
}

// What is left of room (the viewport of a scrolling area) once the scroll
// bars are shown that a window needing least brings in, over two rounds
// since a bar taking room one way may bring in the other.
QRect roomBesideScrollBars(const QWidget *viewport, const QRect &room, const QSize &least)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(viewport ? viewport->parentWidget() : nullptr);
    if (!area)
        return room;
    QRect left = room;
    for (int round = 0; round < 2; ++round) {
        const QScrollBar *down = area->verticalScrollBar();
        if (least.height() > left.height() && !down->isVisible() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            left.setWidth(room.width() - down->sizeHint().width());
        const QScrollBar *across = area->horizontalScrollBar();
        if (least.width() > left.width() && !across->isVisible() && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            left.setHeight(room.height() - across->sizeHint().height());
    }
    return left;
}

} // namespace

QRect fitInside(const QRect &wanted, const QRect &room, const QSize &least, const QSize &most)
{
    QSize size = wanted.size().boundedTo(room.size()).expandedTo(least).boundedTo(most);
    size = size.expandedTo(QSize(1, 1));
    // Wholly inside when it fits; otherwise at the room's left or top edge,
    // so that its title bar and first controls are in view.
    const int x = qBound(room.left(), wanted.x(), qMax(room.left(), room.right() + 1 - size.width()));
    const int y = qBound(room.top(), wanted.y(), qMax(room.top(), room.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

bool restore(QMdiSubWindow *frame, const QString &screen)
{
    if (!frame || frame->isMaximized() || frame->isMinimized())
        return false;
    const QRect stored = screen.isEmpty() ? QRect() : Settings::layoutValue(geometryKey(screen)).toRect();
    const QRect wanted = stored.isValid() ? stored : frame->geometry();
    // Size hints are those of the screen as laid out now.
    QCoreApplication::sendPostedEvents(frame, QEvent::LayoutRequest);
    if (frame->widget())
        QCoreApplication::sendPostedEvents(frame->widget(), QEvent::LayoutRequest);
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    // The area's visible part (its viewport), without what its scroll bars
    // reach.
    const QWidget *area = frame->parentWidget();
    const QRect room = area ? area->rect() : wanted;
    // A screen that needs more height or width than the room brings in a
    // scroll bar, which takes some of the room: the screen is fitted
    // into what is left.
    frame->setGeometry(fitInside(wanted, roomBesideScrollBars(area, room, least), least, frame->maximumSize()));
    return stored.isValid();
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
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // Stored on a larger screen or at a smaller scale: kept inside this one.
    if (window->isMaximized() || window->isFullScreen())
        return true;
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    window->setGeometry(fitInside(inner, screen->availableGeometry().marginsRemoved(frame),
                                  window->minimumSizeHint().expandedTo(window->minimumSize()), window->maximumSize()));
    return true;
}

void saveMainWindow(const QMainWindow *window)
{
    Settings::setLayoutValue(QStringLiteral("mdiMain/geometry"), window->saveGeometry());
}

} // namespace WindowMemory
