#include "app/ListEntryWatcher.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

ListEntryWatcher::ListEntryWatcher(QObject *parent) : QObject(parent) {}

void ListEntryWatcher::watch(QComboBox *box)
{
    m_boxes << box;
    box->installEventFilter(this);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

bool ListEntryWatcher::eventFilter(QObject *watched, QEvent *event)
{
    for (QComboBox *box : std::as_const(m_boxes)) {
        const bool isBox = watched == box;
        if (!isBox && !(box->lineEdit() && watched == box->lineEdit()))
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            emit clicked(box);
        } else if (isBox && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                emit enteredByKeyboard(box);
        }
        break;
    }
    return QObject::eventFilter(watched, event);
}
