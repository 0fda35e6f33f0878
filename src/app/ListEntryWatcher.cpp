/*
 * Turns mouse presses and keyboard focus on registered combo boxes into signals, through one event
 * filter shared by all of them. The signal goes out before the event is passed on, so directly
 * connected slots run before the box reacts.
 */
#include "app/ListEntryWatcher.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

ListEntryWatcher::ListEntryWatcher(QObject *parent) : QObject(parent) {}

void ListEntryWatcher::watch(QComboBox *box)
{
    // Null unless the box is editable; a null edit then matches no watched object.
    QLineEdit *edit = box->lineEdit();
    m_boxes.append({box, edit});
    box->installEventFilter(this);
    if (edit)
        edit->installEventFilter(this);
    // A box or field that goes away is forgotten before its pointer could be
    // met again by another object at the same address.
    connect(box, &QObject::destroyed, this, [this, box] {
        m_boxes.removeIf([box](const Watched &w) { return w.box == box; });
    });
}

bool ListEntryWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool focusIn = event->type() == QEvent::FocusIn;
    if (!press && !focusIn)
        return QObject::eventFilter(watched, event);
    for (const Watched &w : std::as_const(m_boxes)) {
        const bool isBox = watched == w.box;
        if (!isBox && watched != w.edit)
            continue;
        auto *box = static_cast<QComboBox *>(w.box);
        if (press) {
            emit clicked(box);
        } else if (isBox) {
            // Focus brought by a click has another reason and is left to the press branch; focus
            // on the text field emits nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                emit enteredByKeyboard(box);
        }
        break;
    }
    return QObject::eventFilter(watched, event);
}
