#pragma once

#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include <QList>
#include <QSize>
#include <QWidget>
#include <functional>

class MdiMain;
class QAction;

// The main window over the demo master file, every screen registered and the
// user's answers scripted: the fixture of tests that open screens as a user
// does from the shell.  Closing it closes the report previews and the main
// window.
class ShellFixture
{
public:
    // Makes the master project in the environment and sets it as the
    // location; the demo file when not given.
    using MasterMaker = std::function<void(TestEnvironment &)>;

    explicit ShellFixture(QSize windowSize = QSize(1280, 800), const MasterMaker &makeMaster = {});
    ~ShellFixture();
    ShellFixture(const ShellFixture &) = delete;
    ShellFixture &operator=(const ShellFixture &) = delete;

    TestEnvironment env;
    ScriptedMessages user;
    MdiMain *main = nullptr;

    // A menu item that opens a screen: a name for a test row, the item's
    // objectName and the screen's.
    struct ScreenMenuItem {
        const char *row;
        const char *item;
        const char *screen;
    };
    // Every menu item that opens a screen, in menu order.
    static const QList<ScreenMenuItem> &screenMenuItems();

    // The main window's menu item of that objectName; null when there is none.
    static QAction *menuItem(MdiMain &window, const QString &name);
    // Chooses the menu item and returns the screen of that name as the main
    // window's screens know it then; null when either is missing.
    static QWidget *openFromMenu(MdiMain &window, const QString &item, const QString &screen);
    // The same in this fixture's main window, as the screen's class.
    template<typename Screen>
    Screen *screenFromMenu(const QString &item, const QString &screen)
    {
        return qobject_cast<Screen *>(openFromMenu(*main, item, screen));
    }
};
