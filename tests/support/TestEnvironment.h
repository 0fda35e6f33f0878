#pragma once

#include <QString>
#include <QStringList>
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

    // The engine the master projects of this run live on: the file, or with
    // TALLYVANE_TEST_ENGINE=server a database on the private test cluster
    // (scripts/pg-cluster.sh); makeMasterFile then returns its location.
    static bool onServer();
    // The test cluster's socket folder; empty when no cluster runs.
    static QString serverSocket();
    // A new, empty database on the test cluster (dropped with this
    // environment), and the location that names it as user.
    QString makeServerDatabase(const QString &name) const;
    static QString serverLocation(const QString &database, const QString &user = QStringLiteral("postgres"));
    // Takes a master project away as another user or a failure would: the
    // file is deleted, the server database dropped (its connections ended).
    bool removeMaster(const QString &location) const;
    // Ends every connection to the master project's server database, as a
    // server restart does; false for a file.
    static bool endServerConnections(const QString &location);
    // Stops (fast), starts or restarts (fast) the test cluster's server, as
    // an administrator would; only for tests that run on a cluster of their
    // own (pg-cluster.sh run), since every other connection to it ends.
    enum class ServerAction { Stop, Start, Restart };
    static bool controlServer(ServerAction action);
    // The number of connections to the master project's database that the
    // program holds (application name "tallyvane"), as the server sees them.
    static int programConnections(const QString &location);

private:
    QTemporaryDir m_settings;
    mutable QStringList m_databases;
    QTemporaryDir m_scratch;
};
