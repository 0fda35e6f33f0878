/*
 * Hooks a right-click menu onto table views. Each helper object is a child of its grid, which is
 * both how it is found again and how it is deleted. A right-click makes the grid emit a signal,
 * and the menu is then built afresh from the grid's current state.
 */
#include "app/GridContextMenu.h"

#include "app/GridExport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableView>

GridContextMenu::GridContextMenu(QTableView *view) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("gridContextMenu"));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &GridContextMenu::showMenu);
}

void GridContextMenu::attach(QTableView *view)
{
    if (!view || of(view))
        return;
    // Any other policy means the screen has already decided about the menu, so the grid is left
    // alone.
    if (view->contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    new GridContextMenu(view);
}

void GridContextMenu::attachAll(QWidget *screen)
{
    if (!screen)
        return;
    for (QTableView *view : screen->findChildren<QTableView *>())
        attach(view);
}

GridContextMenu *GridContextMenu::of(QTableView *view)
{
    return view ? view->findChild<GridContextMenu *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void GridContextMenu::populate(QMenu *menu)
{
    // Only missing columns disable the items; a grid with columns but no rows keeps them enabled.
    const bool empty = !m_view->model() || m_view->model()->columnCount() == 0;
    QAction *copy = menu->addAction(QStringLiteral("Copy"), this,
                                    [this]() { QApplication::clipboard()->setText(GridExport::tabSeparated(m_view)); });
    copy->setObjectName(QStringLiteral("gridCopy"));
    copy->setEnabled(!empty);
    QAction *exportCsv = menu->addAction(QStringLiteral("Export to CSV\u2026"), this,
                                         [this]() { GridExport::exportWithDialog(m_view); });
    exportCsv->setObjectName(QStringLiteral("gridExportCsv"));
    exportCsv->setEnabled(!empty);
}

void GridContextMenu::showMenu(const QPoint &position)
{
    QMenu menu(m_view);
    populate(&menu);
    // The position arrives in viewport coordinates, which exclude the headers, so the viewport
    // does the mapping.
    menu.exec(m_view->viewport()->mapToGlobal(position));
}
