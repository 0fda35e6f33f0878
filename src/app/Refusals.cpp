#include "app/Refusals.h"

#include "app/Messages.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/ServerPrivileges.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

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

QString text(const DbError &error, const QString &otherText)
{
    switch (error.kind) {
    case DbError::InvalidData:
        return invalidDataText();
    case DbError::Locked:
        return lockedText();
    case DbError::ChangedByAnotherUser:
        return changedByAnotherUserText();
    case DbError::NotPermitted:
        // The login's role does not allow the change: the server refused it
        // and stored nothing.
        return ServerPrivileges::refusalText(error.table);
    case DbError::FileNotFound:
    case DbError::WrongPassword:
    case DbError::NotMasterFile:
    case DbError::DamagedFile:
    case DbError::UnreadableData:
    case DbError::OutcomeUnknown:
        // The master project itself is missing, damaged or out of reach:
        // the same words as when a screen cannot open it (a damaged file
        // suggests a backup, a lost server connection names the server).
        return Availability::messageFor(error).text;
    default:
        return otherText.arg(error.detail.isEmpty() ? DbError::kindName(error.kind) : error.detail);
    }
}

void report(QWidget *screen, const DbError &error, const QString &title, const QString &otherText)
{
    Messages::inform(screen, text(error, otherText), error.kind == DbError::InvalidData ? invalidDataTitle() : title);
}

void reportDelete(QWidget *screen, const DbError &error, const QString &what)
{
    report(screen, error, QStringLiteral(" Unable to Delete"),
           QStringLiteral("The %1 could not be deleted (%2). Nothing was changed.").arg(what, QStringLiteral("%1")));
}

namespace {

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The folder a path lies in, with links resolved where it exists.
QString resolvedFolder(const QFileInfo &path)
{
    const QString canonical = QFileInfo(path.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? path.absolutePath() : canonical;
}

// Whether target is one of the files the engine keeps beside the master: the
// master's name (as given, or with links resolved, as the engine names them)
// followed by the engine's suffix, in the master's folder.
bool isEngineSideFile(const QString &master, const QString &target)
{
    if (master.isEmpty() || Database::isServerLocation(master))
        return false;
    const QFileInfo targetInfo(target);
    const QString targetFolder = resolvedFolder(targetInfo);
    const QFileInfo given(master);
    QList<QFileInfo> masters{given};
    if (const QString canonical = given.canonicalFilePath(); !canonical.isEmpty())
        masters << QFileInfo(canonical);
    for (const QFileInfo &m : masters) {
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            if (targetInfo.fileName() == m.fileName() + QLatin1String(suffix) && targetFolder == resolvedFolder(m))
                return true;
        }
    }
    return false;
}

} // namespace

QString copyTargetRefusal(const QString &master, const QString &target)
{
    if (holdsControlCharacter(target))
        return QStringLiteral("The file name contains a control character (an invisible character such as NUL, a tab "
                              "or a line break), which a file name may not hold.");
    if (isEngineSideFile(master, target))
        return QStringLiteral("%1 is the name of a working file that the database engine keeps beside the master "
                              "file in use; the engine would delete a file of that name the next time the master "
                              "file is opened.").arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()));
    return QString();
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
