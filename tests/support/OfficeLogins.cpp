/*
 * Sets up a demo database on the test server with one login for each grantable role, and opens
 * connections as those logins. make() must succeed before the rest is used: it sets the location,
 * opens the admin connection addLogin() works through and fills the map from role to login.
 */
#include "OfficeLogins.h"

#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/ServerRoles.h"

#include <QCoreApplication>
#include <QUrl>

bool OfficeLogins::make(const TestEnvironment &env, const QString &database, QString *why)
{
    if (TestEnvironment::serverSocket().isEmpty()) {
        *why = QStringLiteral("no test cluster: these tests run on the private cluster (CTest)");
        return false;
    }
    m_location = env.makeServerDatabase(database);
    if (!MasterFileBuilder::create(m_location, QString(), MasterFileBuilder::Content::Demo, true, why))
        return false;
    DbError error;
    m_admin = Database::open(m_location, QString(), &error);
    if (!m_admin) {
        *why = error.detail;
        return false;
    }
    for (LoginRole role : LoginRoles::grantable()) {
        const QString login =
            addLogin(LoginRoles::name(role), role, role == LoginRole::Labourer ? labourName() : QString(), why);
        if (login.isEmpty())
            return false;
        m_logins.insert(role, login);
    }
    return true;
}

QString OfficeLogins::loginNamed(const QString &name) const
{
    // Roles belong to the whole PostgreSQL cluster, not to one database, so the process id keeps
    // test programs running side by side apart.
    return QStringLiteral("tvo%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
}

QString OfficeLogins::addLogin(const QString &name, std::optional<LoginRole> role, const QString &labour, QString *why)
{
    const QString login = loginNamed(name);
    DbError error;
    // The name goes in unquoted and must be a plain lower-case identifier, as PostgreSQL folds
    // capitals.
    if (!m_admin->execScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login), &error)) {
        *why = error.detail;
        return QString();
    }
    if (role && !ServerRoles::grant(*m_admin, login, *role, labour, why))
        return QString();
    return login;
}

QString OfficeLogins::locationOf(const QString &login) const
{
    // The URL's path starts with a slash: "/demo" gives the database name "demo".
    return TestEnvironment::serverLocation(QUrl(m_location).path().mid(1), login);
}

QString OfficeLogins::locationAs(LoginRole role) const
{
    return locationOf(loginFor(role));
}

std::shared_ptr<Database> OfficeLogins::connectAs(LoginRole role) const
{
    DbError error;
    return Database::open(locationAs(role), QString(), &error);
}
