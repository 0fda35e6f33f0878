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

} // namespace StatusNote
