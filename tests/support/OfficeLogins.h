#pragma once

#include "db/LoginRole.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class Database;
class TestEnvironment;

// An office on the private test cluster: the demo master project written as
// the cluster's superuser, and a login of each role granted in it (named
// after the test process, so that suites never share logins).
class OfficeLogins
{
public:
    // False (with why) when there is no cluster or the office cannot be made.
    bool make(const TestEnvironment &env, const QString &database, QString *why);

    QString location() const { return m_location; }
    std::shared_ptr<Database> admin() const { return m_admin; }
    QString loginFor(LoginRole role) const { return m_logins.value(role); }
    // The master project's location as the login of role.
    QString locationAs(LoginRole role) const;
    std::shared_ptr<Database> connectAs(LoginRole role) const;

    // Another login of the office (named after the test process and name),
    // granted the role when one is given (a labourer's under its labour
    // name); empty (with why) when it cannot be made.
    QString addLogin(const QString &name, std::optional<LoginRole> role, const QString &labour, QString *why);
    // The master project's location as any login.
    QString locationOf(const QString &login) const;

    // The labour name the labourer's login logs work under.
    static QString labourName() { return QStringLiteral("Alice Morgan"); }

private:
    QString m_location;
    std::shared_ptr<Database> m_admin;
    QString loginNamed(const QString &name) const;

    QMap<LoginRole, QString> m_logins;
};
