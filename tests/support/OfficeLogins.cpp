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
    const QString prefix = QStringLiteral("tvo%1_").arg(QCoreApplication::applicationPid());
    for (LoginRole role : LoginRoles::grantable()) {
        const QString login = prefix + LoginRoles::name(role);
        if (!m_admin->execScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login), &error)) {
            *why = error.detail;
            return false;
        }
        const QString labour = role == LoginRole::Labourer ? labourName() : QString();
        if (!ServerRoles::grant(*m_admin, login, role, labour, why))
            return false;
        m_logins.insert(role, login);
    }
    return true;
}

QString OfficeLogins::locationAs(LoginRole role) const
{
    return TestEnvironment::serverLocation(QUrl(m_location).path().mid(1), loginFor(role));
}

std::shared_ptr<Database> OfficeLogins::connectAs(LoginRole role) const
{
    DbError error;
    return Database::open(locationAs(role), QString(), &error);
}
