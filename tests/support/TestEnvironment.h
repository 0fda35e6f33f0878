#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class Database;

// Gives a test its own settings folder and scratch folder, so that tests
// never read or write the user's settings or files.  Construct one before
// touching Settings (initTestCase is a good place).
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString scratchPath(const QString &name) const;
    QString settingsPath() const { return m_settings.path(); }

    // Writes a master file (template or demo) into the scratch folder with
    // the default password and returns its path.
    QString makeMasterFile(const QString &name, bool demo = false) const;
    // Same, and makes it the location setting.
    QString useMasterFile(const QString &name, bool demo = false) const;

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_scratch;
};
