#pragma once

#include "db/Csv.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDate;
class QTableView;
class QWidget;

// A grid's contents as the user sees them, for the clipboard and for CSV
// files: the columns not hidden, in the order the user arranged them, the
// rows not hidden, in the grid's order (all of them: rows a grid reads as it
// scrolls are read first).  Cells are the texts shown, or the values behind
// them (amounts as plain numbers, dates as yyyy-MM-dd).
namespace GridExport {

enum class Values { AsShown, Raw };

struct Table
{
    QStringList headings;
    QList<QList<CsvCell>> rows;
};

// The rows are all the grid's rows, or only the selected ones (all when none
// is selected).
Table collect(QTableView *view, Values values, bool selectedOnly = false);

// Tab-separated text with a heading line, as spreadsheets paste it.
QString tabSeparated(QTableView *view);

// Writes the grid to path; false with a reason when the file could not be written.
bool writeCsv(QTableView *view, const QString &path, Values values, bool byteOrderMark, QString *error);

// The name "Export to CSV..." proposes: the screen's title (with the grid's
// caption when the screen has several grids) and the date.
QString suggestedName(QTableView *view, const QDate &date);

// "Export to CSV...": asks for the file and the kind (shown or raw values,
// with or without the byte-order mark) and writes it, reporting a failure.
void exportWithDialog(QTableView *view);

// The kinds offered by exportWithDialog, in the order of its filters.
QStringList exportFilters();

} // namespace GridExport
