#include "app/FieldWidths.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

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

bool isOneLineField(QWidget *w)
{
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        return true;
    // A line edit of its own, not the one inside a list box or picker.
    return qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())
        && !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
}

} // namespace

void capIn(QWidget *screen)
{
    if (!screen || !screen->layout())
        return;
    // Lay the screen out once at its opening size to learn each field's width.
    screen->ensurePolished();
    QLayout *top = screen->layout();
    top->activate();
    top->setGeometry(QRect(QPoint(0, 0), screen->sizeHint().expandedTo(screen->minimumSizeHint())));
    for (QWidget *field : screen->findChildren<QWidget *>()) {
        // A field hidden until the screen changes mode has had no place yet.
        if (!isOneLineField(field) || !field->isVisibleTo(screen) || field->maximumWidth() != QWIDGETSIZE_MAX
            || !field->parentWidget())
            continue;
        if (!(field->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag))
            continue;
        QLayout *layout = layoutHolding(field->parentWidget()->layout(), field);
        const int width = field->width();
        if (!layout || width <= 0)
            continue;
        const int at = layout->indexOf(field);
        // As wide as at the opening size, however wide the screen becomes.
        field->setFixedWidth(qMax(width, field->minimumWidth()));
        layout->setAlignment(field, (layout->itemAt(at)->alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft);
    }
    // The screen's size hints count the fixed widths from now on, before
    // its frame is sized.
    top->invalidate();
    top->activate();
}

} // namespace FieldWidths
