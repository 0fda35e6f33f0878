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

inline ReportControl heading(qreal x, qreal y, qreal w, const QString &text)
{
    return label(x, y, w, kLine, text).size(8).bold();
}

inline ReportControl cell(qreal x, qreal w, const QString &column)
{
    return field(x, 1, w, kLine, column).size(8);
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

} // namespace LayoutKit
