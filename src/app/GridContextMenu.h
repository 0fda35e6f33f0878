#pragma once

#include <QObject>

class QMenu;
class QTableView;
class QWidget;

// The context menu every data grid has: "Copy" (the selected rows, or all,
// tab-separated for pasting into a spreadsheet) and "Export to CSV…".
// Added beside whatever the screen does with the grid; a grid whose screen
// set a context menu of its own keeps it.
class GridContextMenu : public QObject
{
    Q_OBJECT

public:
    // Gives the grid the menu (once, however often called).
    static void attach(QTableView *view);
    // Gives every grid of a screen the menu.
    static void attachAll(QWidget *screen);
    // The grid's menu object (null when it has none).
    static GridContextMenu *of(QTableView *view);

    // Adds the menu's items, working on this grid, to menu.
    void populate(QMenu *menu);

private:
    explicit GridContextMenu(QTableView *view);
    void showMenu(const QPoint &position);

    QTableView *m_view;
};
