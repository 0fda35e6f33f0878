/*
 * Builds the starting point of a screen test in a fixed order: the environment, the scripted user,
 * then the master project, which is written through the environment and opened from the location
 * it returns.
 */
#include "ScreenTest.h"

#include "db/Database.h"
#include "db/Settings.h"

#include <QDebug>

bool ScreenTest::begin(const QString &masterName, bool demo)
{
    env = std::make_unique<TestEnvironment>();
    user = std::make_unique<ScriptedMessages>();
    return openMaster(masterName, demo);
}

bool ScreenTest::openMaster(const QString &name, bool demo)
{
    DbError error;
    db = Database::open(env->useMasterFile(name, demo), Settings::databasePassword(), &error);
    if (!db)
        qWarning() << "the master project" << name << "did not open:" << error.detail;
    return bool(db);
}
