#pragma once

#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include <QSize>
#include <functional>

class MdiMain;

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
};
