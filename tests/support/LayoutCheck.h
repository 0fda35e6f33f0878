#pragma once

#include <QStringList>

class QWidget;

// Looks at a shown screen as a user would, for layout tests.  Each function
// returns one line per fault found, naming the widgets (empty: none).
namespace LayoutCheck {

// Visible controls that stick out of the widget that holds them, so part of
// them is cut off.  Contents of scrolling areas are left out.
QStringList clipped(const QWidget *screen);
// Visible controls that lie over one another (siblings whose rectangles
// intersect by more than a pixel or two).
QStringList overlapping(const QWidget *screen);
// Grid headings narrower than their caption, so the caption is cut short.
QStringList elidedHeadings(const QWidget *screen);
// A screen smaller than the least its layout needs.
QStringList undersized(const QWidget *screen);
// Shown grids whose columns do not all fit in the grid's width (a column
// only reached by scrolling sideways).
QStringList hiddenColumns(const QWidget *screen);
// Shown text fields and list boxes narrower than chars average characters
// (or a text field's maximum length when shorter).
QStringList narrowFields(const QWidget *screen, int chars);
// List boxes whose drop-down list is narrower than their longest item (or
// the screen's width).
QStringList narrowPopups(const QWidget *screen);

} // namespace LayoutCheck
