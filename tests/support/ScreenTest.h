#pragma once

#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include <QObject>
#include <QString>
#include <memory>

class Database;

// What a screen's tests start each test function from: settings and a
// scratch folder of their own, scripted answers to every dialog, and a new
// master project that is the location and is open as db.
class ScreenTest : public QObject
{
protected:
    // Called from init(); false when the master project could not be made
    // or opened.
    bool begin(const QString &masterName, bool demo = false);
    // Makes another new master project the location and opens it as db.
    bool openMaster(const QString &name, bool demo = false);

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    std::shared_ptr<Database> db;
};
