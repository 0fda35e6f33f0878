#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report layout is plain data: sections holding controls at positions in
// points (1/72 inch) from the section's top left corner, inside the page
// margins.  The engine (ReportEngine) lays the data out by these; layouts
// live in their own files and never touch the engine.

struct ReportFont
{
    qreal size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family = QStringLiteral("DejaVu Sans Condensed");
};

struct ReportControl
{
    enum Kind { Label, Field, Total, Rule, Box, Image };

    Kind kind = Label;
    QString name;
    // A negative x is measured from the right margin; a width of 0 or less
    // reaches the right margin.
    QRectF rect;
    QString caption;    // label text; may hold "%D", "%p", "%P"
    QString column;     // field: a column of the section's row set or a parent's; total: the column summed
    QString rowSet;     // total: the child row set whose rows are summed
    QString format;     // display picture for Formatting::format
    // Yes/no fields printed as texts: for true, for false, for an empty value.
    QStringList yesNoTexts;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool canGrow = false;   // wraps and grows downward; otherwise cut at the width
    ReportFont font;
    qreal lineWidth = 0.75; // rules and boxes
    QColor color = Qt::black;
    bool softCorners = false;
    bool vertical = false;  // a rule drawn down the left edge of rect
    QByteArray image;       // an image (PNG, JPEG) fitted into rect, its proportions kept
    // A label that speaks for columns (a heading, a caption, a figure worked
    // out from them): left out with them when the login may not read any of
    // them (see ReportLayouts::leaveOut).
    QStringList about;
    // One of a row of columns across the page (a heading or a cell): when a
    // column of the row is left out, those to its right close up.
    bool inColumns = false;

    // Fluent set-up used by the layout files.
    ReportControl &named(const QString &n) { name = n; return *this; }
    ReportControl &grows() { canGrow = true; return *this; }
    ReportControl &right() { alignment = Qt::AlignRight; return *this; }
    ReportControl &centred() { alignment = Qt::AlignHCenter; return *this; }
    ReportControl &formatted(const QString &picture) { format = picture; return *this; }
    ReportControl &yesNo(const QString &yes, const QString &no, const QString &empty)
    {
        yesNoTexts = {yes, no, empty};
        return *this;
    }
    ReportControl &bold() { font.bold = true; return *this; }
    ReportControl &italic() { font.italic = true; return *this; }
    ReportControl &size(qreal points) { font.size = points; return *this; }
    ReportControl &weight(qreal points) { lineWidth = points; return *this; }
    ReportControl &coloured(const QColor &c) { color = c; return *this; }
    ReportControl &soft() { softCorners = true; return *this; }
    ReportControl &speaksFor(const QStringList &columns) { about = columns; return *this; }
    ReportControl &columned() { inColumns = true; return *this; }
};

namespace Controls {
ReportControl label(qreal x, qreal y, qreal w, qreal h, const QString &caption);
ReportControl field(qreal x, qreal y, qreal w, qreal h, const QString &column);
ReportControl total(qreal x, qreal y, qreal w, qreal h, const QString &rowSet, const QString &column);
ReportControl hrule(qreal x, qreal y, qreal w);           // w of 0 or less: to the right margin
ReportControl vrule(qreal x, qreal y, qreal h);
ReportControl box(qreal x, qreal y, qreal w, qreal h);
ReportControl image(qreal x, qreal y, qreal w, qreal h, const QByteArray &data);
} // namespace Controls

struct ReportSection
{
    QString name;
    qreal height = 0;
    bool visible = true;
    bool newPageBefore = false;
    // Sections are never split across pages; a section taller than a page
    // prints on a page of its own and is cut at the bottom margin.
    bool keepTogether = true;
    QList<ReportControl> controls;

    ReportSection &add(const ReportControl &c) { controls << c; return *this; }
    // A section of no height still draws its controls (a rule under a row)
    // without taking room.
    bool isEmpty() const { return !visible || (height <= 0 && controls.isEmpty()); }
};

// One level of the row hierarchy printed with a header and footer.
struct ReportGroup
{
    QString rowSet;    // the row set whose rows this group's sections repeat for
    ReportSection header;
    ReportSection footer;
};

struct ReportLayout
{
    QString name;            // dataRepEmp, dataRepClients, ...
    QString title;           // the preview window's title
    QString dataSource;      // DataEnvironment9, ...
    QString command;         // the top row set
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal margin = 28;       // narrow margins all round (points)

    ReportSection reportHeader;
    ReportSection pageHeader;
    QList<ReportGroup> groups;  // outermost first
    QString detailRowSet;       // the innermost row set
    ReportSection detail;
    ReportSection pageFooter;
    ReportSection reportFooter;

    // The controls of a section by name (for captions set at run time).
    ReportSection *section(const QString &sectionName);
    // Sets the caption of a named label of a named section; false when absent.
    bool setLabelCaption(const QString &sectionName, const QString &labelName, const QString &caption);
};

namespace ReportLayouts {

// The standard page footer: a rule across the page, the date at the left and
// "Page %p of %P" at the right.
ReportSection standardPageFooter(const QString &name = QStringLiteral("PageFooter"));

// Leaves out of the layout what prints the columns named (any letter case;
// columns the login may not read): their fields and totals, the labels that
// speak only for them, and a section whose every figure was among them.
// Columns across the page to the right of one left out close up, and a
// control spanning it narrows, so the report reads as if it never had it.
void leaveOut(ReportLayout &layout, const QStringList &columns);

} // namespace ReportLayouts
