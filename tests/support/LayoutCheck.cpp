/*
 * Measures the widgets of a screen and describes each misfit in a line of text. clipped() and
 * overlapping() work on the controls that controlsOf() picks out; the other functions search the
 * screen for the widget types they need or measure the screen itself. Nothing is changed or laid
 * out here, so the screen must have its final size and layout before a call.
 */
#include "LayoutCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QHeaderView>
#include <QLayout>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

namespace LayoutCheck {

namespace {

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Widgets the check looks at: visible, not windows of their own, not inside
// a scrolling area or a composite control's own parts.
bool isPlainControl(const QWidget *w, const QWidget *screen)
{
    // isVisibleTo() asks whether the widget would show if the screen did, so controls on a hidden
    // page are left out even though they exist. The qt_ prefix marks helper widgets that Qt makes
    // itself.
    if (!w->isVisibleTo(screen) || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    // Only ancestors below the screen count. A scroll area or combo box is therefore still checked
    // itself while its inner parts are not, and it does not matter what the screen itself lies in.
    for (const QWidget *p = w->parentWidget(); p && p != screen; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p) || p->inherits("QAbstractSpinBox")
            || p->inherits("QComboBox") || p->inherits("QDateTimeEdit") || p->inherits("QCalendarWidget")
            || p->inherits("QTabBar"))
            return false;
    }
    return !qobject_cast<const QScrollBar *>(w) && !qobject_cast<const QHeaderView *>(w)
        && !w->inherits("QFocusFrame") && !w->inherits("QRubberBand");
}

QList<const QWidget *> controlsOf(const QWidget *screen)
{
    QList<const QWidget *> out;
    for (const QWidget *w : screen->findChildren<QWidget *>()) {
        if (isPlainControl(w, screen))
            out << w;
    }
    return out;
}

} // namespace

QStringList clipped(const QWidget *screen)
{
    QStringList faults;
    for (const QWidget *w : controlsOf(screen)) {
        const QWidget *parent = w->parentWidget();
        if (!parent || qobject_cast<const QTabBar *>(w))
            continue;
        // Allows one pixel on each side: in a parent 100 px wide a child may start at -1, but one
        // at -2 is reported.
        const QRect inside = parent->rect().adjusted(-1, -1, 1, 1);
        if (!inside.contains(w->geometry()))
            faults << QStringLiteral("%1 (%2,%3 %4x%5) is cut off by %6 (%7x%8)")
                          .arg(nameOf(w))
                          .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                          .arg(nameOf(parent)).arg(parent->width()).arg(parent->height());
    }
    return faults;
}

QStringList overlapping(const QWidget *screen)
{
    QStringList faults;
    const QList<const QWidget *> controls = controlsOf(screen);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QWidget *a = controls.at(i);
        // The pages of a stacked widget share one rectangle by design.
        if (qobject_cast<const QStackedWidget *>(a->parentWidget()))
            continue;
        // Starting after i compares each pair once and no widget with itself.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *b = controls.at(j);
            // geometry() is relative to the parent, so only the rectangles of siblings can be
            // compared.
            if (b->parentWidget() != a->parentWidget())
                continue;
            const QRect common = a->geometry().intersected(b->geometry());
            // Both sides must exceed 2 px: a shared strip 40 wide and 2 high passes, a patch of 3
            // by 3 is reported.
            if (common.width() > 2 && common.height() > 2)
                faults << QStringLiteral("%1 and %2 overlap").arg(nameOf(a), nameOf(b));
        }
    }
    return faults;
}

QStringList elidedHeadings(const QWidget *screen)
{
    QStringList faults;
    for (const QTableView *grid : screen->findChildren<QTableView *>()) {
        if (!grid->isVisibleTo(screen) || !grid->model())
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // The size hint is the width the header itself asks for to show the caption in its own
            // font and style.
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                faults << QStringLiteral("%1: heading \"%2\" is %3 px wide, needs %4")
                              .arg(nameOf(grid), grid->model()->headerData(c, Qt::Horizontal).toString())
                              .arg(header->sectionSize(c))
                              .arg(header->sectionSizeHint(c));
        }
    }
    return faults;
}

QStringList undersized(const QWidget *screen)
{
    QStringList faults;
    // Without a layout a plain widget has no valid minimum size hint, so there is nothing to
    // compare with.
    if (!screen->layout())
        return faults;
    const QSize least = screen->minimumSizeHint();
    if (screen->width() < least.width() || screen->height() < least.height())
        faults << QStringLiteral("%1 is %2x%3, its controls need %4x%5")
                      .arg(nameOf(screen))
                      .arg(screen->width()).arg(screen->height())
                      .arg(least.width()).arg(least.height());
    return faults;
}

QStringList hiddenColumns(const QWidget *screen)
{
    QStringList faults;
    for (const QTableView *grid : screen->findChildren<QTableView *>()) {
        if (!grid->isVisibleTo(screen) || !grid->model())
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        // The last column may stretch; it is in view when it starts in view
        // with room for its caption.
        const int needed = header->length() - header->sectionSize(header->logicalIndex(header->count() - 1))
            + header->sectionSizeHint(header->logicalIndex(header->count() - 1));
        // logicalIndex() turns the last place on view into a column number, since columns can be
        // moved. Take columns of 100 and 100 and a last one stretched to 300 with a hint of 80:
        // needed is 500 - 300 + 80 = 280, so a viewport of 290 passes.
        if (needed > grid->viewport()->width())
            faults << QStringLiteral("%1: columns need %2 px, %3 shown").arg(nameOf(grid)).arg(needed).arg(grid->viewport()->width());
    }
    return faults;
}

QStringList narrowFields(const QWidget *screen, int chars)
{
    QStringList faults;
    for (const QWidget *w : screen->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(screen))
            continue;
        const auto *edit = qobject_cast<const QLineEdit *>(w);
        // The line edit inside an editable combo box is skipped because the box is measured as a
        // whole. Those inside spin boxes are skipped too, and spin boxes are not measured at all.
        const bool textField = edit && !qobject_cast<const QComboBox *>(w->parentWidget())
            && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
        if (!textField && !qobject_cast<const QComboBox *>(w))
            continue;
        // With chars at 30, a field that takes at most 10 characters needs room for only 10. Combo
        // boxes use chars as given.
        const int wanted = textField ? qMin(chars, edit->maxLength()) : chars;
        // The field's text area, without frame and arrow.
        const int text = w->fontMetrics().horizontalAdvance(QString(wanted, QLatin1Char('x')));
        if (w->width() < text)
            faults << QStringLiteral("%1 is %2 px wide, %3 characters need %4").arg(nameOf(w)).arg(w->width()).arg(wanted).arg(text);
    }
    return faults;
}

QStringList narrowPopups(const QWidget *screen)
{
    QStringList faults;
    // Visibility is not tested, so boxes on hidden pages are checked as well.
    for (const QComboBox *box : screen->findChildren<QComboBox *>()) {
        int longest = 0;
        for (int i = 0; i < box->count(); ++i)
            longest = qMax(longest, box->view()->fontMetrics().horizontalAdvance(box->itemText(i)));
        const int room = box->screen() ? box->screen()->availableGeometry().width() : longest;
        // The minimum width is compared because a closed list has no settled width yet. An item of
        // 2500 px on a screen with 1920 px available asks for 1920 only, and a box without items
        // passes.
        if (box->view()->minimumWidth() < qMin(longest, room))
            faults << QStringLiteral("%1: its list is %2 px wide, its longest item %3").arg(nameOf(box)).arg(box->view()->minimumWidth()).arg(longest);
    }
    return faults;
}

} // namespace LayoutCheck
