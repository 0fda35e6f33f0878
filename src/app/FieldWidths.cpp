#include "app/FieldWidths.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace FieldWidths {

namespace {

// The layout (the parent's own or one nested in it) that holds widget.
QLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout()) {
            if (QLayout *found = layoutHolding(inner, widget))
                return found;
        }
    }
    return nullptr;
}

// A line edit of its own, not the one inside a list box or picker.
bool isTextField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) && !qobject_cast<const QComboBox *>(w->parentWidget())
        && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
}

bool growsWithTheLayout(const QWidget *w)
{
    return w->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
}

// The least width of a text field or list box: room for a typical value.
int typicalWidth(QWidget *field)
{
    int chars = kTypicalChars;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        chars = qMin(chars, qMax(1, edit->maxLength()));
    const int text = field->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('x')));
    if (auto *box = qobject_cast<QComboBox *>(field)) {
        // The box's frame and arrow around that text, as the style draws them.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, box->fontMetrics().height()), box).width();
    }
    // The edit's frame and padding, as its own least size counts them.
    return text + qMax(0, field->minimumSizeHint().width() - field->fontMetrics().maxWidth());
}

// A field takes its share of the room a widened screen gives its layout,
// before any spacer beside it does.
void stretchCellOf(QWidget *field)
{
    QLayout *layout = field->parentWidget() ? layoutHolding(field->parentWidget()->layout(), field) : nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        if (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft) {
            if (box->stretch(box->indexOf(field)) == 0)
                box->setStretchFactor(field, 1);
        }
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(field), &row, &column, &rowSpan, &columnSpan);
        if (grid->columnStretch(column) == 0)
            grid->setColumnStretch(column, 1);
    }
}

void letGrow(QWidget *field)
{
    field->setMinimumWidth(qMax(field->minimumWidth(), typicalWidth(field)));
    if (!growsWithTheLayout(field))
        return;
    QSizePolicy policy = field->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    field->setSizePolicy(policy);
    stretchCellOf(field);
}

void widenPopup(QComboBox *box)
{
    box->view()->setMinimumWidth(popupWidth(box));
}

// The popup follows the box's items as they are read again.
void keepPopupWide(QComboBox *box)
{
    widenPopup(box);
    QAbstractItemModel *model = box->model();
    auto again = [box] { widenPopup(box); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, again);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, again);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, again);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, again);
}

// Pickers keep their opening width, to the left of their cell.
void pinToOpeningWidth(QWidget *field)
{
    if (!field->parentWidget() || field->maximumWidth() != QWIDGETSIZE_MAX || !growsWithTheLayout(field))
        return;
    QLayout *layout = layoutHolding(field->parentWidget()->layout(), field);
    const int width = field->width();
    if (!layout || width <= 0)
        return;
    const int at = layout->indexOf(field);
    field->setFixedWidth(qMax(width, field->minimumWidth()));
    layout->setAlignment(field, (layout->itemAt(at)->alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft);
}

} // namespace

int popupWidth(const QComboBox *box)
{
    const QFontMetrics metrics = box->view()->fontMetrics();
    int longest = 0;
    for (int i = 0; i < box->count(); ++i)
        longest = qMax(longest, metrics.horizontalAdvance(box->itemText(i)));
    // The item's own margins, the list's frame and a scroll bar.
    const int around = 4 * box->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, box)
        + 2 * box->view()->frameWidth() + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) + 16;
    int width = qMax(box->width(), longest + around);
    if (const QScreen *screen = box->screen())
        width = qMin(width, screen->availableGeometry().width());
    return width;
}

void applyTo(QWidget *screen)
{
    if (!screen || !screen->layout())
        return;
    screen->ensurePolished();
    QList<QWidget *> pickers;
    for (QWidget *field : screen->findChildren<QWidget *>()) {
        if (auto *box = qobject_cast<QComboBox *>(field)) {
            letGrow(box);
            keepPopupWide(box);
        } else if (isTextField(field)) {
            letGrow(field);
        } else if (qobject_cast<QAbstractSpinBox *>(field) && field->isVisibleTo(screen)) {
            // A picker hidden until the screen changes mode has had no place yet.
            pickers << field;
        }
    }
    // Lay the screen out once at its opening size to learn the pickers' widths.
    QLayout *top = screen->layout();
    top->invalidate();
    top->activate();
    top->setGeometry(QRect(QPoint(0, 0), screen->sizeHint().expandedTo(screen->minimumSizeHint())));
    for (QWidget *picker : std::as_const(pickers))
        pinToOpeningWidth(picker);
    // The screen's size hints count the new widths from now on, before its
    // frame is sized.
    top->invalidate();
    top->activate();
}

} // namespace FieldWidths
