/*
 * Shows brief messages in the main window's status bar and words the counts they contain; the
 * window is looked up on each call, so no pointer to a closed one is kept.
 */
#include "app/StatusNote.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace StatusNote {

namespace {

constexpr int kShownMs = 6000;

QStatusBar *mainStatusBar()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The cast gives null for dialogs and other plain widgets.
        auto *main = qobject_cast<QMainWindow *>(w);
        if (main && main->objectName() == QLatin1String("mdiMain"))
            return main->statusBar();
    }
    return nullptr;
}

} // namespace

void tell(const QString &text)
{
    if (QStatusBar *bar = mainStatusBar())
        bar->showMessage(text, kShownMs);
}

QString current()
{
    QStatusBar *bar = mainStatusBar();
    return bar ? bar->currentMessage() : QString();
}

QString count(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

QString deleted(const QStringList &counts)
{
    QStringList parts;
    for (const QString &c : counts) {
        // The space matters: "0 tasks" is dropped but "10 tasks" and "0.5 h" stay.
        if (!c.startsWith(QLatin1String("0 ")))
            parts << c;
    }
    if (parts.isEmpty())
        return QStringLiteral("Nothing deleted");
    // Taken off first, so three parts read "a, b and c".
    const QString last = parts.takeLast();
    const QString joined = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return joined + QStringLiteral(" deleted");
}

} // namespace StatusNote
