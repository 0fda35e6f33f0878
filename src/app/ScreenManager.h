#pragma once

#include "app/ScreenRegistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Keeps one instance of each screen: showing a screen that is open brings it
// forward; otherwise the registered factory makes it.  Child screens live in
// the main window's MDI area; a factory may also return a top-level window
// (the completed tasks log), which is then shown on its own.  A screen with
// the property "fixedSize" set gets a frame without minimise and maximise
// buttons.
class ScreenManager : public QObject
{
    Q_OBJECT

public:
    explicit ScreenManager(QMdiArea *area, QObject *parent = nullptr);
    ~ScreenManager() override;

    // The manager of the running main window (null before it exists).
    static ScreenManager *instance();

    // Shows the screen called name; returns it, or null when it did not open.
    QWidget *show(const QString &name);
    QWidget *show(const QString &name, const ScreenRegistry::Factory &factory);
    // As show(), but whatever goes wrong while the screen opens is ignored
    // (the request then does nothing): how menu items and buttons open screens.
    QWidget *open(const QString &name) noexcept;
    QWidget *find(const QString &name) const;
    // Asks the screen called name to do one of its requests: a Q_INVOKABLE
    // method of that screen taking one key (a project's Job_ID, a log
    // entry's Task_ID) and answering whether it did it.  With Open::IfClosed
    // the screen is opened first when it is not open.  False when the screen
    // is not (or could not be) opened or has no such request.  Screens reach
    // each other this way, by name, never through each other's classes.
    enum class Open { IfClosed, OnlyIfOpen };
    bool ask(const QString &name, const char *request, qint64 key, Open open);
    QMdiArea *area() const { return m_area; }
    // Stores the size and place of every open screen and the column widths
    // of its grids (closing a screen stores its own).
    void saveLayout();

    // Window > Tile: the area's shown screens (not minimised) side by side in
    // an even grid over the area (without its scroll bars), in the order they were
    // opened; a maximised one is restored first.  A screen whose controls
    // need more than its cell keeps that much.
    void tile();
    // The cells of that grid for count windows: as many columns as rows or
    // one more, every row as high as the others and every window of a row as
    // wide as the others there (within a pixel), covering room exactly.  The
    // rows are full but the first, so only the windows opened first (in the
    // first row) may get more than a column's width.
    static QList<QRect> tileCells(const QRect &room, int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What every screen gets when it opens, before it is first shown: the
    // shared grid behaviour.  The one place to add behaviour common to all
    // screens.
    void prepareScreen(QWidget *screen);
    void rememberLayout(QWidget *frame);

    QMdiArea *m_area;
    QHash<QString, QPointer<QWidget>> m_open;
};

// Closes a screen, whether it sits in an MDI child window or stands alone.
void closeScreen(QWidget *screen);
