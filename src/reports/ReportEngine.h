#pragma once

#include "reports/ReportLayout.h"
#include "reports/RowSet.h"

#include <QImage>
#include <QPageSize>
#include <QSizeF>
#include <QVariant>
#include <functional>

class QPainter;
class QPrinter;

// One thing drawn on a page, in points from the page's top left corner.
struct PageItem
{
    enum Kind { Text, Line, Box, Image };
    Kind kind = Text;
    QRectF rect;
    QStringList lines;      // text: one entry per printed line (wrapped or cut already)
    // Text: where each line starts, in points from the rect's left edge, as
    // the alignment puts it (measured when the report is laid out); empty
    // when every line starts at the left edge.
    QList<qreal> lineOffsets;
    qreal lineHeight = 0;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal lineWidth = 0.75;
    QColor color = Qt::black;
    bool softCorners = false;
    QImage image;           // an image, drawn fitted into rect at its left
    QString section;        // where it came from, for tests and diagnostics
    QString control;

    QString text() const { return lines.join(QLatin1Char('\n')); }
    qreal lineOffset(int line) const { return line < lineOffsets.size() ? lineOffsets[line] : 0; }
};
Q_DECLARE_TYPEINFO(PageItem, Q_RELOCATABLE_TYPE);

struct ReportPage
{
    QList<PageItem> items;
    // The printed texts in the order they were laid out, one per line.
    QString text() const;
    // Text items whose control has this name.
    QList<PageItem> itemsOf(const QString &control) const;
};
Q_DECLARE_TYPEINFO(ReportPage, Q_RELOCATABLE_TYPE);

// A laid-out report: the page model that the preview, the printer and the
// PDF writer all draw from.
struct ReportDocument
{
    QString name;
    QString title;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF size;  // of a page in points, oriented
    QList<ReportPage> pages;
    bool cancelled = false;

    int pageCount() const { return int(pages.size()); }
    QString text() const;  // every page's text, pages separated by a form feed
};

namespace ReportEngine {

// Called while a report is laid out with the number of rows done and the
// total; returning false gives up (the document is then marked cancelled).
using Progress = std::function<bool(int done, int total)>;

// The paper of the user's region: US Letter where that is the custom, A4
// elsewhere.
QPageSize defaultPageSize();

// Lays the rows out by the layout onto pages of the given size.  rows may be
// null or empty: the report then prints its report header, page header and
// page footer only.
ReportDocument layOut(const ReportLayout &layout, const RowSet *rows, const QPageSize &pageSize = defaultPageSize(),
                      const Progress &progress = {});

// The text a field prints for a value: its yes/no texts, or the value in its
// display format (general format when it has none).
QString fieldText(const ReportControl &control, const QVariant &value);

// Draws one page; scale is device pixels per point and must match the
// device's resolution (dpi / 72) so that fonts come out at their size.
void renderPage(QPainter &painter, const ReportDocument &document, int page, qreal scale);

// Writes every page to a PDF file; progress, when given, is told of the
// pages written (done, total) before each page and may cancel.  The file is
// written beside the target under a temporary name and takes its name only
// when complete: a cancelled or failed write leaves no partial file and an
// earlier file of that name as it was.  A cancelled write returns false with
// error empty.
bool writePdf(const ReportDocument &document, const QString &path, QString *error, const Progress &progress = {});

// Prints the pages the printer's range selects (all when none), scaled down
// if its paper is smaller than the report's.
bool print(const ReportDocument &document, QPrinter *printer);

} // namespace ReportEngine
