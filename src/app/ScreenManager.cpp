#include "app/ScreenManager.h"

#include "app/Contrast.h"
#include "app/FieldWidths.h"
#include "app/GridContextMenu.h"
#include "app/GridSetup.h"
#include "app/TypeAhead.h"
#include "app/WindowMemory.h"

#include "db/Formatting.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMetaObject>

namespace {

ScreenManager *g_instance = nullptr;

// Enter presses the screen's default button, as in a dialog, unless the
// focus is on another button (Enter there never presses a button that may
// delete) or in a list whose own list is open.
void pressDefaultButtonOnEnter(QWidget *screen)
{
    if (qobject_cast<QDialog *>(screen))
        return;  // a dialog does this itself
    for (QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (!button->isDefault())
            continue;
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(QKeySequence(key), screen);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, button, [button, screen] {
                QWidget *focus = screen->focusWidget();
                if (qobject_cast<QAbstractButton *>(focus) && focus != button)
                    return;
                if (button->isVisible() && button->isEnabled())
                    button->click();
            });
        }
    }
}

// Every child frame's own menu offers Close on Ctrl+W and Ctrl+F4, as a
// shortcut of the frame and of the whole main window; beside Window > Close
// (or a second screen) the keys would then be ambiguous and do nothing.  The
// frame's menu item keeps showing its keys, and Window > Close answers them
// for the active screen.
void leaveCloseKeysToTheMainWindow(QMdiSubWindow *sub)
{
    QMenu *menu = sub->systemMenu();
    if (!menu)
        return;
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction *action : menu->actions()) {
        for (const QKeySequence &key : action->shortcuts()) {
            if (closeKeys.contains(key) || key == QKeySequence(Qt::CTRL | Qt::Key_W)) {
                action->setShortcutContext(Qt::WidgetShortcut);
                sub->removeAction(action);
                break;
            }
        }
    }
}

} // namespace

ScreenManager::ScreenManager(QMdiArea *area, QObject *parent) : QObject(parent), m_area(area)
{
    g_instance = this;
}

ScreenManager::~ScreenManager()
{
    // The main window that owned this manager is gone: no manager runs now.
    if (g_instance == this)
        g_instance = nullptr;
}

ScreenManager *ScreenManager::instance()
{
    return g_instance;
}

// A closed screen waits for deferred deletion; until then it must not be
// shown again, so it counts as gone from the moment it is closed.
QWidget *ScreenManager::find(const QString &name) const
{
    QWidget *screen = m_open.value(name).data();
    if (!screen)
        return nullptr;
    QWidget *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget()) ? screen->parentWidget() : screen;
    return frame->property("screenClosed").toBool() ? nullptr : screen;
}

bool ScreenManager::ask(const QString &name, const char *request, qint64 key, Open open)
{
    QWidget *screen = open == Open::IfClosed ? show(name) : find(name);
    if (!screen)
        return false;
    bool done = false;
    if (!QMetaObject::invokeMethod(screen, request, Qt::DirectConnection, Q_RETURN_ARG(bool, done), Q_ARG(qint64, key)))
        qWarning("Screen %s has no request %s(qint64) answering bool", qPrintable(name), request);
    return done;
}

bool ScreenManager::eventFilter(QObject *watched, QEvent *event)
{
    // A screen hidden by its program (closing it hides it before it is
    // deleted) is gone; one hidden by the system (minimised) is not.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        if (!watched->property("screenClosed").toBool())
            rememberLayout(qobject_cast<QWidget *>(watched));
        watched->setProperty("screenClosed", true);
    }
    else if (event->type() == QEvent::Show)
        watched->setProperty("screenClosed", false);
    return QObject::eventFilter(watched, event);
}

QWidget *ScreenManager::open(const QString &name) noexcept
{
    try {
        return show(name);
    } catch (...) {
        return nullptr;
    }
}

QWidget *ScreenManager::show(const QString &name)
{
    return show(name, ScreenRegistry::find(name));
}

QWidget *ScreenManager::show(const QString &name, const ScreenRegistry::Factory &factory)
{
    if (QWidget *open = find(name)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            // A minimised screen is restored; any other comes forward as it
            // is (a maximised one stays maximised).
            if (sub->isMinimized())
                sub->showNormal();
            else
                sub->show();
            m_area->setActiveSubWindow(sub);
        } else {
            open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    if (!factory)
        return nullptr;
    QWidget *screen = factory();
    if (!screen)
        return nullptr;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    prepareScreen(screen);
    m_open.insert(name, screen);
    // Every grid offers Copy and Export to CSV.
    GridContextMenu::attachAll(screen);
    if (screen->isWindow() && screen->windowFlags().testFlag(Qt::Window) && screen->property("standalone").toBool()) {
        screen->installEventFilter(this);
        screen->show();
        return screen;
    }
    // A screen of fixed size gets a frame without minimise and maximise
    // buttons.
    const Qt::WindowFlags frameFlags = screen->property("fixedSize").toBool()
        ? Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint
        : Qt::WindowFlags();
    QMdiSubWindow *sub = m_area->addSubWindow(screen, frameFlags);
    sub->installEventFilter(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(screen->windowIcon());
    leaveCloseKeysToTheMainWindow(sub);
    sub->adjustSize();
    sub->show();
    // Wide enough for every column of its grids, where the area allows.
    if (const int more = GridSetup::widthToShowAllColumns(screen); more > 0 && !sub->isMaximized())
        sub->resize(sub->width() + more, sub->height());
    WindowMemory::restore(sub, screen->objectName());
    m_area->setActiveSubWindow(sub);
    return screen;
}

void ScreenManager::prepareScreen(QWidget *screen)
{
    GridSetup::applyTo(screen);
    Contrast::keepFixedColoursReadable(screen);
    pressDefaultButtonOnEnter(screen);
    TypeAhead::applyTo(screen);
    // Date pickers show the one short date of grids and boxes.
    for (QDateEdit *picker : screen->findChildren<QDateEdit *>())
        picker->setDisplayFormat(Formatting::shortDateFormat());
    FieldWidths::applyTo(screen);
}

void ScreenManager::rememberLayout(QWidget *frame)
{
    if (!frame)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    QWidget *screen = sub ? sub->widget() : frame;
    if (!screen)
        return;
    if (sub)
        WindowMemory::save(sub, screen->objectName());
    GridSetup::saveWidths(screen);
}

void ScreenManager::saveLayout()
{
    for (const QPointer<QWidget> &screen : std::as_const(m_open)) {
        if (!screen)
            continue;
        auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        QWidget *frame = sub ? static_cast<QWidget *>(sub) : screen.data();
        if (!frame->property("screenClosed").toBool())
            rememberLayout(frame);
    }
}

QList<QRect> ScreenManager::tileCells(const QRect &room, int count)
{
    QList<QRect> cells;
    if (count <= 0 || room.isEmpty())
        return cells;
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    const int rows = (count + columns - 1) / columns;
    // Edges at whole pixels, so neighbours meet and the last reaches the end.
    auto edge = [](int start, int length, int index, int parts) { return start + length * index / parts; };
    // Every row but the first is full; the first, holding the windows
    // opened first, shares its width among fewer when the count is uneven.
    const int inFirstRow = count - (rows - 1) * columns;
    for (int row = 0; row < rows; ++row) {
        const int inRow = row == 0 ? inFirstRow : columns;
        const int top = edge(room.top(), room.height(), row, rows);
        const int bottom = edge(room.top(), room.height(), row + 1, rows);
        for (int column = 0; column < inRow; ++column) {
            const int left = edge(room.left(), room.width(), column, inRow);
            const int right = edge(room.left(), room.width(), column + 1, inRow);
            cells << QRect(left, top, right - left, bottom - top);
        }
    }
    return cells;
}

void ScreenManager::tile()
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            shown << sub;
    }
    // The area without scroll bars: windows that fit their cells need none.
    const QList<QRect> cells = tileCells(QRect(QPoint(), m_area->contentsRect().size()), int(shown.size()));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QMdiSubWindow *sub = shown.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        sub->setGeometry(QRect(cells.at(i).topLeft(), cells.at(i).size().expandedTo(least).boundedTo(sub->maximumSize())));
    }
}

void closeScreen(QWidget *screen)
{
    if (!screen)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}
