/*
 * Lays a tree of row sets out onto pages of positioned items and works out the texts they show.
 * The builder behind layOut walks the rows depth first, measures each section against the rows
 * then on its stack, and starts a new page when the section would run into the room kept for the
 * page footer. Field and total texts pass through a cache in front of fieldText. Labels with page
 * placeholders are noted by position and finished once the page count is known. Several caches are
 * keyed by addresses inside the layout, so it must stay alive and unchanged for the whole run.
 */
#include "reports/ReportEngine.h"
#include "reports/ReportText.h"

#include "db/Formatting.h"
#include "db/Money.h"

#include <QCoreApplication>
#include <QDate>
#include <cstring>
#include <optional>

QString ReportPage::text() const
{
    QStringList parts;
    for (const PageItem &i : items) {
        if (i.kind == PageItem::Text)
            parts << i.text();
    }
    return parts.join(QLatin1Char('\n'));
}

QList<PageItem> ReportPage::itemsOf(const QString &control) const
{
    QList<PageItem> found;
    for (const PageItem &i : items) {
        if (i.kind == PageItem::Text && i.control.compare(control, Qt::CaseInsensitive) == 0)
            found << i;
    }
    return found;
}

QString ReportDocument::text() const
{
    QStringList parts;
    for (const ReportPage &p : pages)
        parts << p.text();
    return parts.join(QLatin1Char('\f'));
}

namespace ReportEngine {

using namespace ReportText;

namespace {

QString longDate()
{
    return Formatting::regionalLocale().toString(QDate::currentDate(), QLocale::LongFormat);
}

// Case matters: %p is the page's own number and %P the page count. A label with either one is
// finished only after the last page exists.
bool hasPagePlaceholders(const QString &text)
{
    return text.contains(QLatin1String("%p")) || text.contains(QLatin1String("%P"));
}

// A page or count of 0 means not known yet and leaves its placeholder in the text, so two passes
// can share this function. "Page %p of %P" becomes "Page 3 of %P" with page 3 and count 0, then
// "Page 3 of 12" with page 0 and count 12.
QString resolvePlaceholders(QString text, int page, int pages)
{
    if (text.contains(QLatin1String("%D")))
        text.replace(QLatin1String("%D"), longDate());
    if (page > 0)
        text.replace(QLatin1String("%p"), QString::number(page));
    if (pages > 0)
        text.replace(QLatin1String("%P"), QString::number(pages));
    return text;
}

struct Frame {
    const RowSet *set = nullptr;
    int row = -1;
};

// The sum of a column over every row of the named row set below a row.
void sumBelow(const RowSet &set, int row, const QString &rowSet, const QString &column, Money *money, double *number,
              bool *isMoney, bool *any)
{
    const Row &r = set.rows[row];
    for (int c = 0; c < set.childNames.size() && c < r.children.size(); ++c) {
        const RowSet *child = r.children[c].get();
        if (!child)
            continue;
        // A row set with the wanted name is summed and not searched deeper; one with another name
        // is searched row by row, so the named set may lie several levels down.
        if (set.childNames[c].compare(rowSet, Qt::CaseInsensitive) == 0) {
            const int col = child->columnIndex(column);
            if (col < 0)
                continue;
            // The column's declared type makes the total money even when the set has no rows.
            // Whether there is a total at all depends on any, which needs a value that is not
            // null.
            if (child->types.value(col) == LogicalType::Money)
                *isMoney = true;
            for (const Row &cr : child->rows) {
                const QVariant v = cr.values.value(col);
                if (!v.isValid() || v.isNull())
                    continue;
                *any = true;
                if (v.metaType() == QMetaType::fromType<Money>()) {
                    // An amount that would take the exact sum out of range
                    // is added to the approximate part instead.
                    if (const auto sum = money->plus(v.value<Money>()))
                        *money = *sum;
                    else
                        *number += v.value<Money>().toDouble();
                } else {
                    *number += v.toDouble();
                }
            }
        } else {
            for (int i = 0; i < child->rows.size(); ++i)
                sumBelow(*child, i, rowSet, column, money, number, isMoney, any);
        }
    }
}

// The texts fields print, remembered per control for one layout.  Reports
// print the same dates, hours and amounts row after row, and formatting a
// value costs far more than finding it again.  Texts are kept only for
// values that are cheap to key (amounts, dates, numbers, yes/no), and a
// control whose values rarely repeat stops being remembered.
class FieldTexts
{
public:
    // Formats through fieldText only on a miss. Values without a key go straight there and count
    // neither as found nor as made.
    QString text(const ReportControl &control, const QVariant &value)
    {
        Control &c = m_controls[&control];
        std::optional<Key> key;
        if (c.remembering)
            key = keyOf(value);
        if (!key)
            return fieldText(control, value);
        if (const auto it = c.texts.constFind(*key); it != c.texts.cend()) {
            ++c.found;
            return *it;
        }
        QString text = fieldText(control, value);
        ++c.made;
        // The trial is judged once, when the 1024th text is made: fewer than 64 repeats by then
        // (1024 / 16) stop the remembering for this control for good.
        if (c.made == kTrial && c.found < kTrial / 16) {
            // Mostly new values: remembering them only costs.
            c.remembering = false;
            c.texts.clear();
        } else {
            if (c.texts.size() >= kMostRemembered)
                c.texts.clear();
            c.texts.insert(*key, text);
        }
        return text;
    }

private:
    // The type is part of the key so that an integer 1 and a yes/no value of true, whose bits are
    // equal, keep separate texts.
    struct Key {
        int type;
        qint64 bits;
        bool operator==(const Key &o) const { return type == o.type && bits == o.bits; }
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.type, k.bits); }
    };
    struct Control {
        QHash<Key, QString> texts;
        qsizetype found = 0, made = 0;
        bool remembering = true;
    };
    static constexpr qsizetype kTrial = 1024;
    static constexpr qsizetype kMostRemembered = 4096;

    static std::optional<Key> keyOf(const QVariant &value)
    {
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        const int type = value.metaType().id();
        if (value.metaType() == QMetaType::fromType<Money>())
            return Key{type, value.value<Money>().units()};
        switch (type) {
        case QMetaType::QDate:
            return Key{type, value.toDate().toJulianDay()};
        case QMetaType::Double: {
            const double d = value.toDouble();
            qint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            return Key{type, bits};
        }
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return Key{type, value.toLongLong()};
        default:
            return std::nullopt;
        }
    }

    QHash<const ReportControl *, Control> m_controls;
};

class Builder
{
public:
    // The layout's orientation turns the upright paper size. A4 is 595 by 842 points, so a
    // portrait page with a margin of 28 leaves a content area of 539 by 786.
    Builder(const ReportLayout &layout, const QPageSize &pageSize, const Progress &progress)
        : m_layout(layout), m_progress(progress)
    {
        m_doc.name = layout.name;
        m_doc.title = layout.title;
        m_doc.pageSize = pageSize;
        m_doc.orientation = layout.orientation;
        const QSizeF portrait = pageSize.size(QPageSize::Point);
        m_doc.size = layout.orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
        m_contentWidth = m_doc.size.width() - 2 * layout.margin;
        m_contentHeight = m_doc.size.height() - 2 * layout.margin;
        m_footerHeight = layout.pageFooter.isEmpty() ? 0 : layout.pageFooter.height;
    }

    // The rows are counted first so that progress has its total, and the page count is filled in
    // only after the last page is finished. A cancelled run skips the report footer but still does
    // these last two steps, so the pages made so far have their page footer and count.
    ReportDocument run(const RowSet *rows)
    {
        m_total = rows ? countDetail(*rows, 0) : 0;
        startPage(true);
        if (rows && !rows->rows.isEmpty())
            walk(*rows, 0);
        if (!m_doc.cancelled)
            place(m_layout.reportFooter);
        finishPage();
        resolvePageCount();
        return m_doc;
    }

private:
    int levels() const { return int(m_layout.groups.size()); }

    // Counts the rows of the groups as well as the detail, because walk ticks once for each. Two
    // group rows with three detail rows each give 2 + 6 = 8. Both functions must choose the child
    // set by the same rule, or the total would not match the ticks.
    int countDetail(const RowSet &set, int level) const
    {
        if (level >= levels())
            return int(set.rows.size());
        int n = 0;
        const QString childName = level + 1 < levels() ? m_layout.groups[level + 1].rowSet : m_layout.detailRowSet;
        const int ci = set.childIndex(childName);
        for (const Row &r : set.rows) {
            if (ci >= 0 && ci < r.children.size() && r.children[ci])
                n += countDetail(*r.children[ci], level + 1);
        }
        return n + int(set.rows.size());
    }

    // A row stays on the stack while its header, children and footer are placed: that is how
    // deeper sections reach its columns and how its footer's totals find the rows below it. With
    // no groups, the top row set is itself the detail.
    void walk(const RowSet &set, int level)
    {
        for (int i = 0; i < set.rows.size() && !m_doc.cancelled; ++i) {
            m_stack.append({&set, i});
            if (level < levels()) {
                const ReportGroup &g = m_layout.groups[level];
                place(g.header);
                const QString childName =
                    level + 1 < levels() ? m_layout.groups[level + 1].rowSet : m_layout.detailRowSet;
                const int ci = set.childIndex(childName);
                const Row &r = set.rows[i];
                if (ci >= 0 && ci < r.children.size() && r.children[ci])
                    walk(*r.children[ci], level + 1);
                // After a cancel the footers of the open groups are still placed while the
                // recursion unwinds, but no further row is begun.
                place(g.footer);
            } else {
                place(m_layout.detail);
            }
            m_stack.removeLast();
            tick();
        }
    }

    void tick()
    {
        ++m_done;
        // The callback runs on every hundredth row, so 250 rows report at 100 and 200 and not at
        // the end.
        if (m_progress && (m_done % 100) == 0 && !m_progress(m_done, m_total))
            m_doc.cancelled = true;
    }

    // Searches from the innermost row outwards, so a detail column hides a parent's column of the
    // same name even where its value is null. In the report header and footer the stack is empty
    // and the result is an invalid value, treated as empty.
    QVariant lookup(const QString &column)
    {
        for (int i = int(m_stack.size()) - 1; i >= 0; --i) {
            const int c = columnIndexOf(*m_stack[i].set, column);
            if (c >= 0)
                return m_stack[i].set->rows[m_stack[i].row].values.value(c);
        }
        return QVariant();
    }

    // Where a control's column is in a row set's columns.  The row sets of
    // one level share one list of columns, so the answer is remembered per
    // list and column for the layout (neither changes while it runs).
    int columnIndexOf(const RowSet &set, const QString &column)
    {
        // The key holds the address of the column string, not its text, so callers must pass the
        // control's own string; a temporary's address could come back for another column. A column
        // that is not found is remembered too.
        const std::pair<const void *, const void *> key{set.columns.constData(), &column};
        auto it = m_columnIndexes.constFind(key);
        if (it == m_columnIndexes.cend())
            it = m_columnIndexes.insert(key, set.columnIndex(column));
        return *it;
    }

    // Sums only below the innermost row on the stack, so a control gives a subtotal in an inner
    // group's footer and a wider sum in an outer one's. When there is no row, or no value but
    // nulls, the result is empty rather than 0.
    QVariant totalOf(const ReportControl &c) const
    {
        if (m_stack.isEmpty())
            return QVariant();
        const Frame &f = m_stack.last();
        Money money;
        double number = 0;
        bool isMoney = false, any = false;
        sumBelow(*f.set, f.row, c.rowSet, c.column, &money, &number, &isMoney, &any);
        if (!any)
            return QVariant();
        if (!isMoney)
            return QVariant(number);
        // Exact whenever the total is an amount the program can hold;
        // otherwise the nearest number, shown as such.
        const auto rest = Money::fromDouble(number);
        const auto total = rest ? money.plus(*rest) : std::nullopt;
        return total ? QVariant::fromValue(*total) : QVariant(money.toDouble() + number);
    }

    // The layout's controls outlive the builder: their fonts' measurers are
    // looked up once per control, not once per row.
    const Measurer &measurerOf(const ReportFont &font)
    {
        auto it = m_measurers.constFind(&font);
        if (it == m_measurers.cend())
            it = m_measurers.insert(&font, &measurer(font));
        return **it;
    }

    // With a content width of 539, a control at x -200 starts at 339; a width of 0 then comes to
    // 539 - 339 = 200.
    qreal xOf(const QRectF &r) const { return r.x() < 0 ? m_contentWidth + r.x() : r.x(); }
    qreal widthOf(const QRectF &r) const { return r.width() > 0 ? r.width() : m_contentWidth - xOf(r); }

    struct Measured {
        qreal height = 0;
        QList<PageItem> items;  // relative to the section's top left
        QList<int> deferred;    // items that hold the page count
    };

    // Builds the items without touching the page, so that place knows the height, growth included,
    // before it chooses a page. Each control must give exactly one item and one Placed, in the
    // same order, because the last loop pairs them by index.
    Measured measure(const ReportSection &s)
    {
        Measured m;
        m.items.reserve(s.controls.size());
        struct Placed { qreal top, bottom, grow; };
        QList<Placed> placed;
        placed.reserve(s.controls.size());
        for (const ReportControl &c : s.controls) {
            PageItem item;
            item.section = s.name;
            item.control = c.name;
            item.rect = QRectF(xOf(c.rect), c.rect.y(), widthOf(c.rect), c.rect.height());
            item.color = c.color;
            item.lineWidth = c.lineWidth;
            qreal grow = 0;
            switch (c.kind) {
            case ReportControl::Rule:
                item.kind = PageItem::Line;
                // The width is set to 0 outright because widthOf reads a width of 0 as reaching
                // the right margin.
                if (c.vertical)
                    item.rect = QRectF(xOf(c.rect), c.rect.y(), 0, c.rect.height());
                else
                    item.rect.setHeight(0);
                break;
            case ReportControl::Box:
                item.kind = PageItem::Box;
                item.softCorners = c.softCorners;
                break;
            case ReportControl::Image:
                item.kind = PageItem::Image;
                item.image = QImage::fromData(c.image);
                break;
            case ReportControl::Label:
            case ReportControl::Field:
            case ReportControl::Total: {
                QString text;
                if (c.kind == ReportControl::Label)
                    text = c.caption;
                else if (c.kind == ReportControl::Field)
                    text = m_fieldTexts.text(c, lookup(c.column));
                else
                    text = m_fieldTexts.text(c, totalOf(c));
                item.kind = PageItem::Text;
                item.font = c.font;
                item.alignment = c.alignment;
                const Measurer &ms = measurerOf(c.font);
                item.lineHeight = ms.lineHeight;
                // Such a label gets its page number now and keeps %P in its text. Its final
                // wrapping waits until every section has its place, so it adds no growth here.
                if (c.kind == ReportControl::Label && hasPagePlaceholders(text)) {
                    item.lines = QStringList{text};  // resolved when the page count is known
                    m.deferred << int(m.items.size());
                    text = resolvePlaceholders(text, m_pageNumber, 0);
                    item.lines = QStringList{text};
                    placeLines(item, ms);
                } else {
                    if (c.kind == ReportControl::Label)
                        text = resolvePlaceholders(text, m_pageNumber, 0);
                    qreal printedWidth = -1;
                    item.lines = c.canGrow ? wrapToWidth(ms, text, item.rect.width(), &printedWidth)
                                           : QStringList{cutToWidth(ms, text, item.rect.width(), &printedWidth)};
                    placeLines(item, ms, printedWidth);
                    if (c.canGrow) {
                        // Three lines of 11 points in a rect 12 high need 33 and so grow by 21; a
                        // text that needs less leaves the rect as it was.
                        const qreal needed = item.lines.size() * ms.lineHeight;
                        if (needed > item.rect.height())
                            grow = needed - item.rect.height();
                    }
                }
                break;
            }
            }
            placed << Placed{c.rect.y(), c.rect.y() + c.rect.height(), grow};
            m.items << std::move(item);
        }
        // Controls below a control that grew move down with it; the section
        // grows by the most that any control's bottom moved.
        qreal extra = 0;
        for (int i = 0; i < m.items.size(); ++i) {
            qreal shift = 0;
            for (int j = 0; j < placed.size(); ++j) {
                // The largest growth counts, not the sum: two controls side by side that grow by
                // 10 and 21 move what lies below by 21. The 0.01 absorbs rounding where one
                // control ends just where the next begins.
                if (j != i && placed[j].grow > 0 && placed[j].bottom <= placed[i].top + 0.01)
                    shift = std::max(shift, placed[j].grow);
            }
            m.items[i].rect.translate(0, shift);
            if (m.items[i].kind == PageItem::Text)
                m.items[i].rect.setHeight(m.items[i].rect.height() + placed[i].grow);
            extra = std::max(extra, shift + placed[i].grow);
        }
        m.height = s.height + extra;
        return m;
    }

    // Moves items from section to page coordinates; top is measured inside the margin. The page's
    // item count is read before appending, to turn positions in the section into positions on the
    // page. resolvePageCount uses these later, so a page's items must not be reordered or removed.
    void addItems(Measured &&m, qreal top)
    {
        ReportPage &page = m_doc.pages.last();
        const int first = int(page.items.size());
        // No reserve here: reserving the exact size would reallocate (and
        // copy) the page's items for every section placed; appending grows
        // the list geometrically.
        for (PageItem &item : m.items) {
            item.rect.translate(m_layout.margin, m_layout.margin + top);
            page.items << std::move(item);
        }
        for (int d : m.deferred)
            m_deferred << qMakePair(int(m_doc.pages.size()) - 1, first + d);
    }

    qreal bodyLimit() const { return m_contentHeight - m_footerHeight; }

    // The page number goes up before the headers are measured because their labels print it.
    // Headers do not count as body, so m_bodyUsed is still false when the first section is placed.
    void startPage(bool first)
    {
        // Pages of a report hold about as many items as each other: room
        // for the most so far is made at once rather than by growing.
        if (!m_doc.pages.isEmpty())
            m_itemsPerPage = std::max(m_itemsPerPage, m_doc.pages.last().items.size());
        m_doc.pages.append(ReportPage());
        m_doc.pages.last().items.reserve(m_itemsPerPage);
        ++m_pageNumber;
        m_y = 0;
        if (first && !m_layout.reportHeader.isEmpty()) {
            Measured m = measure(m_layout.reportHeader);
            const qreal height = m.height;
            addItems(std::move(m), m_y);
            m_y += height;
        }
        if (!m_layout.pageHeader.isEmpty()) {
            Measured m = measure(m_layout.pageHeader);
            const qreal height = m.height;
            addItems(std::move(m), m_y);
            m_y += height;
        }
        m_bodyUsed = false;
    }

    // Must run before startPage, since it measures the footer with the current page number and
    // adds it to the last page. The footer keeps its place at the bottom however little the body
    // used.
    void finishPage()
    {
        if (!m_layout.pageFooter.isEmpty())
            addItems(measure(m_layout.pageFooter), m_contentHeight - m_footerHeight);
    }

    void place(const ReportSection &s)
    {
        if (s.isEmpty())
            return;
        Measured m = measure(s);
        const qreal height = m.height;
        // Breaking only when the page already has body content keeps newPageBefore from leaving a
        // page without any, and lets a section taller than a page print. With a content height of
        // 786 and a footer of 22 the limit is 764: at 750 a section of 14 fits and one of 15 moves
        // on.
        if (m_bodyUsed && (s.newPageBefore || m_y + height > bodyLimit() + 0.01)) {
            finishPage();
            startPage(false);
        }
        addItems(std::move(m), m_y);
        m_y += height;
        m_bodyUsed = true;
    }

    // Passes page 0 so that only %P changes, as %p was filled in when the label was measured. The
    // text wraps inside its existing rect and nothing around it moves.
    void resolvePageCount()
    {
        const int pages = m_doc.pageCount();
        for (const auto &[page, index] : m_deferred) {
            PageItem &item = m_doc.pages[page].items[index];
            const QString text = resolvePlaceholders(item.lines.value(0), 0, pages);
            // The item's font is a copy held by the page, so measurerOf, which remembers by the
            // address of the layout's fonts, is not used here.
            const Measurer &m = measurer(item.font);
            qreal printedWidth = -1;
            item.lines = wrapToWidth(m, text, item.rect.width(), &printedWidth);
            placeLines(item, m, printedWidth);
        }
    }

    const ReportLayout &m_layout;
    Progress m_progress;
    ReportDocument m_doc;
    qreal m_contentWidth = 0, m_contentHeight = 0, m_footerHeight = 0;
    qreal m_y = 0;
    bool m_bodyUsed = false;
    int m_pageNumber = 0;
    qsizetype m_itemsPerPage = 0;
    int m_done = 0, m_total = 0;
    QList<Frame> m_stack;
    // Page index and item index, both counted from 0, unlike m_pageNumber, which is 1 on the first
    // page.
    QList<QPair<int, int>> m_deferred;
    QHash<const ReportFont *, const Measurer *> m_measurers;
    QHash<std::pair<const void *, const void *>, int> m_columnIndexes;
    FieldTexts m_fieldTexts;
};

} // namespace

QPageSize defaultPageSize()
{
    const QLocale::Territory t = Formatting::regionalLocale().territory();
    const bool letter = t == QLocale::UnitedStates || t == QLocale::Canada || t == QLocale::Mexico
        || t == QLocale::Chile || t == QLocale::Colombia || t == QLocale::Philippines;
    return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}

QString fieldText(const ReportControl &control, const QVariant &value)
{
    const bool empty = !value.isValid() || value.isNull();
    if (control.yesNoTexts.size() == 3) {
        if (empty)
            return control.yesNoTexts[2];
        bool truth = false;
        // A string that cannot be read as yes or no prints the text for false. Any number other
        // than 0, such as -1, counts as true.
        if (value.typeId() == QMetaType::QString)
            truth = Formatting::parseYesNo(value.toString()).value_or(false);
        else if (value.metaType() == QMetaType::fromType<Money>())
            truth = value.value<Money>().units() != 0;
        else
            truth = value.toDouble() != 0.0;
        return truth ? control.yesNoTexts[0] : control.yesNoTexts[1];
    }
    if (empty)
        return QString();
    // A literal may be quoted in a picture ("\"$\"#,##0.00"); it prints the same.
    QString picture = control.format;
    picture.remove(QLatin1Char('"'));
    return Formatting::format(value, picture);
}

ReportDocument layOut(const ReportLayout &layout, const RowSet *rows, const QPageSize &pageSize, const Progress &progress)
{
    // The builder lives only for this call, so its caches keyed by address end before the layout
    // can change.
    Builder builder(layout, pageSize, progress);
    return builder.run(rows);
}

} // namespace ReportEngine
