#pragma once

// Small building blocks shared by the report layout files: titles, column
// headings, one-line cells, a titled page header and a detail section.
// Positions are in points inside the margins.  Portrait pages leave at least
// 539 points across (A4), landscape pages at least 736 (US Letter); every
// layout fits both papers.

#include "reports/ReportLayout.h"

namespace LayoutKit {

using namespace Controls;

inline const QString kMoney = QStringLiteral("$#,##0.00");
inline const QString kMoneyFine = QStringLiteral("$#,##0.00##");

constexpr qreal kRow = 13;     // height of a one-line detail row
constexpr qreal kLine = 11;    // height of a one-line field

inline ReportControl title(const QString &text, bool centred)
{
    ReportControl c = label(0, 0, centred ? 0 : 500, 20, text).size(14).bold().named(QStringLiteral("lblTitle"));
    if (centred)
        c.centred();
    return c;
}

// A column's heading and its cell: one of a row of columns across the page
// (one left out closes up, see ReportLayouts::leaveOut).
inline ReportControl heading(qreal x, qreal y, qreal w, const QString &text)
{
    return label(x, y, w, kLine, text).size(8).bold().columned();
}

inline ReportControl cell(qreal x, qreal w, const QString &column)
{
    return field(x, 1, w, kLine, column).size(8).columned();
}

// A page header of a title, one row of column headings and a rule under them.
inline ReportSection titledHeader(const QString &text, bool centred, const QList<ReportControl> &headings, qreal headingRows = 1)
{
    ReportSection s;
    s.name = QStringLiteral("PageHeader");
    s.add(title(text, centred));
    for (ReportControl h : headings) {
        h.rect.moveTop(26);
        h.rect.setHeight(kLine * headingRows);
        s.add(h);
    }
    const qreal ruleY = 26 + kLine * headingRows + 3;
    s.add(hrule(0, ruleY, 0));
    s.height = ruleY + 4;
    return s;
}

inline ReportSection detailOf(const QList<ReportControl> &fields, qreal height = kRow)
{
    ReportSection s;
    s.name = QStringLiteral("Detail");
    s.height = height;
    for (const ReportControl &f : fields)
        s.add(f);
    return s;
}

// One column of a list: its heading and the field under it, declared once
// so that headings and fields stay in line.  A column without a field
// prints its heading only (a value filled in by another section).
struct Column
{
    Column(qreal x_, qreal w_, const QString &heading_, const QString &column_ = QString())
        : x(x_), w(w_), heading(heading_), column(column_)
    {
    }
    qreal x;
    qreal w;
    QString heading;
    QString column;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool grows = false;
    QString format;
    // What a column without a field of its own prints (filled in by another
    // section): its heading goes with them.
    QStringList about;
};

inline Column right(Column c) { c.alignment = Qt::AlignRight; return c; }
inline Column centred(Column c) { c.alignment = Qt::AlignHCenter; return c; }
inline Column grows(Column c) { c.grows = true; return c; }
inline Column money(Column c) { c.alignment = Qt::AlignRight; c.format = kMoney; return c; }

// The headings of the columns at height y.
inline QList<ReportControl> headingsOf(const QList<Column> &columns, qreal y)
{
    QList<ReportControl> out;
    for (const Column &c : columns) {
        ReportControl h = heading(c.x, y, c.w, c.heading);
        h.alignment = c.alignment;
        h.about = c.column.isEmpty() ? c.about : QStringList{c.column};
        out << h;
    }
    return out;
}

// The fields of the columns at height y.
inline QList<ReportControl> cellsOf(const QList<Column> &columns, qreal y)
{
    QList<ReportControl> out;
    for (const Column &c : columns) {
        if (c.column.isEmpty())
            continue;
        ReportControl f = field(c.x, y, c.w, kLine, c.column).size(8).formatted(c.format).columned();
        f.alignment = c.alignment;
        f.canGrow = c.grows;
        out << f;
    }
    return out;
}

inline void addAll(ReportSection &s, const QList<ReportControl> &controls)
{
    for (const ReportControl &c : controls)
        s.add(c);
}

// A label at the left of a value: "Caption:" then the field.
inline void addLabelled(ReportSection &s, qreal x, qreal y, qreal labelWidth, const QString &caption,
                        qreal fieldWidth, const QString &column)
{
    s.add(label(x, y, labelWidth, kLine, caption).size(8).bold());
    s.add(field(x + labelWidth + 4, y, fieldWidth, kLine, column).size(8));
}

// The report's title at the top left or centred, and a rule across the page.
inline ReportSection titleHeader(const QString &text, bool centred)
{
    ReportSection s;
    s.name = QStringLiteral("PageHeader");
    s.add(title(text, centred));
    s.add(hrule(0, 22, 0));
    s.height = 28;
    return s;
}

inline ReportSection section(const QString &name, qreal height)
{
    ReportSection s;
    s.name = name;
    s.height = height;
    return s;
}

} // namespace LayoutKit
