#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a login may do in a master project on a server.  The file engine has
// one password, and whoever holds it is the manager; on a server each login
// is granted one of these roles (ServerRoles), and the server itself enforces
// it (ServerPrivileges).
enum class LoginRole {
    Manager,     // everything
    Bookkeeper,  // reads everything; clients, invoicing and completion
    Labourer,    // own log entries; no costs, prices or invoices
    Viewer,      // reads all but cost rates and purchase prices; writes nothing
    None         // a login of a server master project that was granted no role
};

namespace LoginRoles {

// "manager", "bookkeeper", "labourer", "viewer" ("none" for None).
QString name(LoginRole role);
// The role a name (any letter case) stands for; none for an unknown name
// or "none".
std::optional<LoginRole> fromName(const QString &name);
// The four roles that can be granted, in the order they are listed.
const QList<LoginRole> &grantable();

} // namespace LoginRoles
