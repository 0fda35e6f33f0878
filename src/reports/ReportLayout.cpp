/*
 * Builds the controls and the standard footer that layouts are made of, finds sections by name,
 * and takes columns out of a finished layout. All of it edits plain data and must be done before
 * the layout is handed to the engine. Leaving columns out is the involved part: the room they free
 * is worked out first, then their controls are removed, and then the remaining columns close up.
 */
#include "reports/ReportLayout.h"

#include <algorithm>
#include <functional>

namespace Controls {

ReportControl label(qreal x, qreal y, qreal w, qreal h, const QString &caption)
{
    ReportControl c;
    c.kind = ReportControl::Label;
    c.rect = QRectF(x, y, w, h);
    c.caption = caption;
    return c;
}

// The column also serves as the control's name, so the printed field can be found with
// ReportPage::itemsOf unless named() changes it.
ReportControl field(qreal x, qreal y, qreal w, qreal h, const QString &column)
{
    ReportControl c;
    c.kind = ReportControl::Field;
    c.rect = QRectF(x, y, w, h);
    c.column = column;
    c.name = column;
    return c;
}

ReportControl total(qreal x, qreal y, qreal w, qreal h, const QString &rowSet, const QString &column)
{
    ReportControl c;
    c.kind = ReportControl::Total;
    c.rect = QRectF(x, y, w, h);
    c.rowSet = rowSet;
    c.column = column;
    return c;
}

ReportControl hrule(qreal x, qreal y, qreal w)
{
    ReportControl c;
    c.kind = ReportControl::Rule;
    c.rect = QRectF(x, y, w, 0);
    return c;
}

// The vertical flag is needed because a width of 0 would otherwise be read as reaching the right
// margin.
ReportControl vrule(qreal x, qreal y, qreal h)
{
    ReportControl c;
    c.kind = ReportControl::Rule;
    c.rect = QRectF(x, y, 0, h);
    c.vertical = true;
    return c;
}

ReportControl box(qreal x, qreal y, qreal w, qreal h)
{
    ReportControl c;
    c.kind = ReportControl::Box;
    c.rect = QRectF(x, y, w, h);
    return c;
}

ReportControl image(qreal x, qreal y, qreal w, qreal h, const QByteArray &data)
{
    ReportControl c;
    c.kind = ReportControl::Image;
    c.rect = QRectF(x, y, w, h);
    c.image = data;
    return c;
}

} // namespace Controls

// The first match wins, with the five fixed sections tried before the groups. The pointer leads
// into this layout and goes stale if its list of groups is changed.
ReportSection *ReportLayout::section(const QString &sectionName)
{
    for (ReportSection *s : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter}) {
        if (s->name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return s;
    }
    for (ReportGroup &g : groups) {
        if (g.header.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &g.header;
        if (g.footer.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &g.footer;
    }
    return nullptr;
}

// Changes only the first label of that name; a field or total with the same name is passed over.
bool ReportLayout::setLabelCaption(const QString &sectionName, const QString &labelName, const QString &caption)
{
    ReportSection *s = section(sectionName);
    if (!s)
        return false;
    for (ReportControl &c : s->controls) {
        if (c.kind == ReportControl::Label && c.name.compare(labelName, Qt::CaseInsensitive) == 0) {
            c.caption = caption;
            return true;
        }
    }
    return false;
}

namespace ReportLayouts {

// The rule's width of 0 and the page label's x of -200 both follow the right margin, so the footer
// suits any orientation. The labels end at 6 + 12 = 18, inside the height of 22.
ReportSection standardPageFooter(const QString &name)
{
    ReportSection s;
    s.name = name;
    s.height = 22;
    s.add(Controls::hrule(0, 2, 0));
    s.add(Controls::label(0, 6, 250, 12, QStringLiteral("%D")).grows().named(QStringLiteral("lblDate")));
    s.add(Controls::label(-200, 6, 200, 12, QStringLiteral("Page %p of %P")).grows().right().named(QStringLiteral("lblPage")));
    return s;
}

namespace {

bool printsAny(const ReportSection &s)
{
    return std::any_of(s.controls.cbegin(), s.controls.cend(), [](const ReportControl &c) {
        return c.kind == ReportControl::Field || c.kind == ReportControl::Total;
    });
}

// Room across the page that a column left out gave back: from its left edge
// to the next column of its row.
struct Gap {
    qreal from;
    qreal to;
};

QList<Gap> gapsLeftBy(const QList<ReportSection *> &sections, const std::function<bool(const ReportControl &)> &goes)
{
    QList<Gap> gaps;
    for (const ReportSection *s : sections) {
        for (const ReportControl &c : s->controls) {
            // A control placed from the right margin or reaching to it is skipped, because its
            // real edges depend on the page width, which is not known here.
            if (!c.inColumns || !goes(c) || c.rect.x() < 0 || c.rect.width() <= 0)
                continue;
            const qreal end = c.rect.x() + c.rect.width();
            qreal to = end;
            qreal next = -1;
            for (const ReportControl &o : s->controls) {
                // A column at 100 with width 50 whose neighbour starts at 160 gives back 100 to
                // 160, the space between included. The last column gives back only its own width.
                if (o.inColumns && o.rect.x() >= end - 0.5 && (next < 0 || o.rect.x() < next))
                    next = o.rect.x();
            }
            if (next >= 0)
                to = next;
            gaps << Gap{c.rect.x(), to};
        }
    }
    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.from < b.from; });
    QList<Gap> merged;
    for (const Gap &g : std::as_const(gaps)) {
        // Merging, which relies on the sort, keeps a heading and the cell under it from counting
        // twice. Gaps of 100 to 160 and 160 to 220 become one of 120.
        if (!merged.isEmpty() && g.from <= merged.last().to + 0.5)
            merged.last().to = std::max(merged.last().to, g.to);
        else
            merged << g;
    }
    return merged;
}

// Moves a column left by the room given back before it, and narrows a
// control spanning room given back.
void closeUp(ReportControl &c, const QList<Gap> &gaps)
{
    // The gaps are in the old positions, so a control may be moved only once. With a gap of 100 to
    // 160, a column at 160 moves to 100, and a control from 0 to 300 narrows to 240.
    const qreal x = c.rect.x(), w = c.rect.width();
    if (x < 0)
        return;
    qreal shift = 0, narrower = 0;
    for (const Gap &g : gaps) {
        if (g.to <= x + 0.5)
            shift += g.to - g.from;
        else if (w > 0 && g.from >= x - 0.5 && g.from < x + w)
            narrower += std::min(g.to, x + w) - g.from;
    }
    c.rect.moveLeft(x - shift);
    if (w > 0)
        c.rect.setWidth(std::max<qreal>(0.0, w - narrower));
}

} // namespace

void leaveOut(ReportLayout &layout, const QStringList &columns)
{
    if (columns.isEmpty())
        return;
    auto hidden = [&columns](const QString &column) {
        return !column.isEmpty() && columns.contains(column, Qt::CaseInsensitive);
    };
    auto goes = [&hidden](const ReportControl &c) {
        if ((c.kind == ReportControl::Field || c.kind == ReportControl::Total) && hidden(c.column))
            return true;
        // The test for an empty list is needed because all_of is true for one, and every label
        // that speaks for nothing would go. A label speaking for two columns stays while one of
        // them does.
        return !c.about.isEmpty() && std::all_of(c.about.cbegin(), c.about.cend(), hidden);
    };
    QList<ReportSection *> sections{&layout.reportHeader, &layout.pageHeader, &layout.detail, &layout.pageFooter,
                                    &layout.reportFooter};
    for (ReportGroup &g : layout.groups)
        sections << &g.header << &g.footer;

    // Must come before the removal, as the gaps are read from the controls about to go. They are
    // gathered over all sections, so headings and cells move by the same amount.
    const QList<Gap> gaps = gapsLeftBy(sections, goes);
    for (ReportSection *s : std::as_const(sections)) {
        // Noted before the removal so that a section that had no figures to begin with, such as
        // one of headings, stays visible.
        const bool printed = printsAny(*s);
        s->controls.removeIf(goes);
        // A section whose every figure was left out (a block of totals) is
        // left out whole rather than printed with its captions and rules.
        if (printed && !printsAny(*s))
            s->visible = false;
        if (!gaps.isEmpty()) {
            for (ReportControl &c : s->controls) {
                if (c.inColumns)
                    closeUp(c, gaps);
            }
        }
    }
}

} // namespace ReportLayouts
