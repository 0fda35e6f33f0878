#pragma once

#include <QString>

class QMainWindow;
class QMdiSubWindow;
class QWidget;

// Remembers where the user left each window: a child screen's size and
// position inside the main window, and the main window's geometry and
// state, in the program's options store.
namespace WindowMemory {

// Puts a child screen where it was left: its size no smaller than its
// contents need, its top-left corner inside the area.  A screen shown
// maximised or minimised keeps that state.  False when nothing is stored.
bool restore(QMdiSubWindow *frame, const QString &screen);
// Stores the child screen's size and position unless it is maximised or
// minimised (its normal place is then what was stored before).
void save(const QMdiSubWindow *frame, const QString &screen);

// The main window's geometry (including whether it was maximised); false
// when nothing is stored.
bool restoreMainWindow(QMainWindow *window);
void saveMainWindow(const QMainWindow *window);

} // namespace WindowMemory
