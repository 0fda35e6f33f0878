#include "app/Refusals.h"

#include "app/Messages.h"
#include "db/Availability.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace Refusals {

QString invalidDataText()
{
    return QStringLiteral("Incorrect data type entered in a field, please correct.");
}

QString invalidDataTitle()
{
    return QStringLiteral(" Invalid Data");
}

QString lockedText()
{
    return Availability::messageFor(DbError(DbError::Locked)).text;
}

QString changedByAnotherUserText()
{
    return QStringLiteral("Another user has changed this record since you opened it, so your changes have not been saved. "
                          "The record has been read again and your changes are still on the screen: check them and "
                          "save again to store them.");
}

void report(QWidget *screen, const DbError &error, const QString &title, const QString &otherText)
{
    switch (error.kind) {
    case DbError::InvalidData:
        Messages::inform(screen, invalidDataText(), invalidDataTitle());
        return;
    case DbError::Locked:
        Messages::inform(screen, lockedText(), title);
        return;
    case DbError::ChangedByAnotherUser:
        Messages::inform(screen, changedByAnotherUserText(), title);
        return;
    case DbError::FileNotFound:
    case DbError::WrongPassword:
    case DbError::NotMasterFile:
    case DbError::DamagedFile:
    case DbError::UnreadableData:
    case DbError::OutcomeUnknown:
        // The master project itself is missing, damaged or out of reach:
        // the same words as when a screen cannot open it (a damaged file
        // suggests a backup, a lost server connection names the server).
        Messages::inform(screen, Availability::messageFor(error).text, title);
        return;
    default:
        Messages::inform(screen, otherText.arg(error.detail.isEmpty() ? DbError::kindName(error.kind) : error.detail), title);
        return;
    }
}

void focusField(QWidget *field)
{
    if (!field)
        return;
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(field))
                    tabs->setCurrentIndex(i);
            }
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(field))
        rich->selectAll();
}

} // namespace Refusals
