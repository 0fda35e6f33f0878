#pragma once

#include <QString>

class QTableView;
class QWidget;

// The behaviour every grid of the program shares, given to a screen's grids
// in one place when the screen opens (ScreenManager):
// - columns sized to their captions, and to their contents once the grid is
//   first filled (long texts capped so one column never takes the screen);
// - the last column stretches to the grid's width; all columns can be resized
//   by the user, and the widths the user leaves are remembered per grid;
// - when the grid is narrower than its columns want, the columns sized by
//   their contents give way (the widest first, never below their caption),
//   so every column stays in view;
// - a click on a heading that re-orders the grid shows the sort indicator on
//   that heading;
// - the current row is always scrolled into view, so a row selected after Add
//   or Save is seen.
namespace GridSetup {

// Gives each grid of screen (the screen's QTableView children) the shared
// behaviour.  Calling it again for the same screen does nothing more.
void applyTo(QWidget *screen);
// How much wider screen must become for each of its shown grids to show
// every column at the width its contents want (0: none).
int widthToShowAllColumns(QWidget *screen);
// Stores the column widths the user set in each grid of screen.
void saveWidths(QWidget *screen);

// The settings key under which a grid's widths are kept.
QString widthsKey(const QTableView *grid);

} // namespace GridSetup
