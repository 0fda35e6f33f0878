/*
 * Redirects settings and data to temporary folders and creates master projects as files or as
 * databases on a PostgreSQL test cluster. makeMasterFile() picks the engine, has the builder fill
 * the new project and returns its path or location, which useMasterFile() also stores in the
 * settings. Server databases are listed in m_databases, which decides what removeMaster() may drop
 * and what the destructor cleans up. Administrative statements run over a separate connection from
 * clusterAdmin(). Failures while making a project end the test program, whereas the later server
 * operations report theirs by return value.
 */
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <QtTest>

TestEnvironment::TestEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_settings.path().toLocal8Bit());
    // The program's own files (the backups) go to the scratch folder.
    qputenv("XDG_DATA_HOME", m_scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    // Qt works out its settings folders once per process, so the variables alone would leave a
    // second environment with the folder of the first.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

namespace {

// Connects to the postgres database because PostgreSQL cannot drop the database a connection is
// using. A failed connection ends the program, so callers use the result without a null check.
std::shared_ptr<Database> clusterAdmin()
{
    DbError error;
    auto db = Database::createEmpty(TestEnvironment::serverLocation(QStringLiteral("postgres")), QString(), &error);
    if (!db)
        qFatal("the test cluster cannot be reached: %s", qPrintable(error.detail));
    return db;
}

} // namespace

TestEnvironment::~TestEnvironment()
{
    // Runs that made no server database stop here and so need no cluster.
    if (m_databases.isEmpty())
        return;
    auto admin = clusterAdmin();
    // IF EXISTS tolerates a database that a test has already dropped, and FORCE ends connections
    // that would otherwise block the drop.
    for (const QString &name : std::as_const(m_databases))
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

bool TestEnvironment::onServer()
{
    return qEnvironmentVariable("TALLYVANE_TEST_ENGINE") == QLatin1String("server");
}

QString TestEnvironment::serverSocket()
{
    // A variable that is set but empty still wins over the info file and means that there is no
    // cluster.
    if (qEnvironmentVariableIsSet("TALLYVANE_PG_SOCKET"))
        return qEnvironmentVariable("TALLYVANE_PG_SOCKET");
    QFile info(qEnvironmentVariable("TALLYVANE_PG_CLUSTER_INFO"));
    if (!info.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(info.readAll()).trimmed();
}

QString TestEnvironment::serverLocation(const QString &database, const QString &user)
{
    // The socket folder's slashes are encoded, so /tmp/pg becomes %2Ftmp%2Fpg. One arg call fills
    // all markers in a single pass, so the %2 in that text is not taken for a marker.
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(user, database, QString::fromLatin1(QUrl::toPercentEncoding(serverSocket())));
}

QString TestEnvironment::makeServerDatabase(const QString &name) const
{
    if (serverSocket().isEmpty())
        qFatal("no test cluster: run the test through CTest or scripts/pg-cluster.sh run");
    // Lower case letters, digits and _ only; unique to this test program.
    QString base = name.toLower();
    // "Demo File.mdb" becomes demo_file_mdb.
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    // Never the name of an earlier environment's database: a connection a
    // program kept open must not find a new database under the old name.
    static int made = 0;
    // In process 4321 the third database made for "demo.mdb" is tv_4321_2_demo_mdb. Cutting the
    // base to 30 characters keeps the distinguishing front part clear of PostgreSQL's 63-byte
    // limit on names.
    const QString database = QStringLiteral("tv_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(made++)
                                 .arg(base.left(30));
    auto admin = clusterAdmin();
    DbError error;
    if (!admin->execScript(QStringLiteral("CREATE DATABASE \"%1\"").arg(database), &error))
        qFatal("could not create the test database %s: %s", qPrintable(database), qPrintable(error.detail));
    m_databases << database;
    return serverLocation(database);
}

namespace {

QString databaseOf(const QString &location)
{
    // The path of a location is "/name", so the first character is dropped.
    return QUrl(location).path().mid(1);
}

} // namespace

bool TestEnvironment::removeMaster(const QString &location) const
{
    if (!Database::isServerLocation(location))
        return QFile::remove(location);
    const QString database = databaseOf(location);
    // Only databases made by this environment can be removed; any other name is refused.
    if (!m_databases.contains(database))
        return false;
    DbError error;
    if (!clusterAdmin()->execScript(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(database), &error))
        return false;
    // The name leaves the list only after a successful drop, so after a failure the destructor
    // still tries to remove the database.
    m_databases.removeAll(database);
    return true;
}

bool TestEnvironment::endServerConnections(const QString &location)
{
    if (!Database::isServerLocation(location))
        return false;
    DbError error;
    // Counting over pg_terminate_backend() ends every matching connection in one query that
    // returns a single value. The pid test spares the connection running it, and having no
    // connections to end counts as success.
    clusterAdmin()->scalar(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                          "WHERE datname = ? AND pid <> pg_backend_pid()"),
                           {databaseOf(location)}, &error);
    return !error;
}

QString TestEnvironment::scratchPath(const QString &name) const
{
    return m_scratch.filePath(name);
}

QString TestEnvironment::makeMasterFile(const QString &name, bool demo) const
{
    // On the server the database is created empty first and the builder then fills it; a file is
    // created by the builder itself.
    const QString path = onServer() ? makeServerDatabase(name) : scratchPath(name);
    QString error;
    const bool ok = MasterFileBuilder::create(path, Settings::databasePassword(),
                                              demo ? MasterFileBuilder::Content::Demo : MasterFileBuilder::Content::Template,
                                              true, &error);
    if (!ok)
        qFatal("could not write the test master file %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

QString TestEnvironment::useMasterFile(const QString &name, bool demo) const
{
    const QString path = makeMasterFile(name, demo);
    Settings::setLocation(path);
    return path;
}

bool TestEnvironment::controlServer(ServerAction action)
{
    const QString script = qEnvironmentVariable("TALLYVANE_PG_CLUSTER_SCRIPT");
    if (script.isEmpty() || serverSocket().isEmpty())
        return false;
    // The order must match ServerAction, whose value is the index: Stop is 0, Start 1 and Restart
    // 2.
    static const char *const names[] = {"stop", "start", "restart"};
    QProcess process;
    process.start(script, {QStringLiteral("server"), QString::fromLatin1(names[int(action)]), serverSocket()});
    // A timeout after two minutes, a crash and a non-zero exit code all count as failure.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int TestEnvironment::programConnections(const QString &location)
{
    DbError error;
    const QVariant n = clusterAdmin()->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                             "WHERE datname = ? AND application_name = 'tallyvane' "
                                                             "AND pid <> pg_backend_pid()"),
                                              {databaseOf(location)}, &error);
    // -1 keeps a failed query apart from a database with no connections.
    return error ? -1 : n.toInt();
}
