#include "app/ScreenManager.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
ScreenManager *g_instance = nullptr;
}

ScreenManager::ScreenManager(QMdiArea *area, QObject *parent) : QObject(parent), m_area(area)
{
    g_instance = this;
}

ScreenManager::~ScreenManager()
{
    // The main window that owned this manager is gone: no manager runs now.
    if (g_instance == this)
        g_instance = nullptr;
}

ScreenManager *ScreenManager::instance()
{
    return g_instance;
}

QWidget *ScreenManager::find(const QString &name) const
{
    return m_open.value(name).data();
}

QWidget *ScreenManager::show(const QString &name)
{
    return show(name, ScreenRegistry::find(name));
}

QWidget *ScreenManager::show(const QString &name, const ScreenRegistry::Factory &factory)
{
    if (QWidget *open = find(name)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            sub->showNormal();
            m_area->setActiveSubWindow(sub);
        } else {
            open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    if (!factory)
        return nullptr;
    QWidget *screen = factory();
    if (!screen)
        return nullptr;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    m_open.insert(name, screen);
    if (screen->isWindow() && screen->windowFlags().testFlag(Qt::Window) && screen->property("standalone").toBool()) {
        screen->show();
        return screen;
    }
    QMdiSubWindow *sub = m_area->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(screen->windowIcon());
    sub->adjustSize();
    sub->show();
    m_area->setActiveSubWindow(sub);
    return screen;
}

void closeScreen(QWidget *screen)
{
    if (!screen)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}
