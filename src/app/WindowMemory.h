#pragma once

#include <QRect>
#include <QString>

class QMainWindow;
class QMdiSubWindow;
class QWidget;

// Remembers where the user left each window: a child screen's size and
// position inside the main window, and the main window's geometry and
// state, in the program's options store.
namespace WindowMemory {

// Puts a child screen where it was left, or keeps its opening size and
// place when nothing is stored, fitted into the area that shows it (the MDI
// area's visible part): no larger than the area and wholly inside it, but
// never smaller than its controls need (a screen that needs more than the
// area opens at the area's top left and is reached by scrolling).  A screen
// shown maximised or minimised keeps that state.  False when nothing is
// stored.
bool restore(QMdiSubWindow *frame, const QString &screen);

// wanted moved and shrunk to lie inside room, never smaller than least nor
// larger than most; what restore() does with a screen's geometry.
QRect fitInside(const QRect &wanted, const QRect &room, const QSize &least, const QSize &most);
// Stores the child screen's size and position unless it is maximised or
// minimised (its normal place is then what was stored before).
void save(const QMdiSubWindow *frame, const QString &screen);

// The main window's geometry (including whether it was maximised), kept
// inside the available area of the screen it comes back on; false when
// nothing is stored.
bool restoreMainWindow(QMainWindow *window);
void saveMainWindow(const QMainWindow *window);

} // namespace WindowMemory
