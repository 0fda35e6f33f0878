#pragma once

#include "db/DbError.h"
#include "db/LoginRole.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// The roles of a master project on a server: one NOLOGIN group role per role
// and master database, the logins granted them, and the role of the login a
// connection uses.  The rights of each group are ServerPrivileges'.
//
// Group roles are named after the database ("<database>_manager", ...), so
// that two master projects on one cluster never share a role: a login that
// is a labourer in one is nothing in the other.  A database name that is not
// lower-case letters, digits and underscores, or too long for a role name, is
// shortened and followed by a digest of the full name.
namespace ServerRoles {

QString groupRole(const QString &database, LoginRole role);

// Makes the four group roles (when missing) and gives them their rights over
// the master tables just written to db, in the caller's transaction.  The
// login must be allowed to create roles (CREATEROLE) unless they exist.
// new-master and copy call it for every master project they write to a
// server.
bool apply(Database &db, DbError *error);

// Gives the roles their rights over tables just made on first use
// (invoicing, field logging), in the caller's transaction, when the master
// project has roles; nothing otherwise, and nothing for a file.  The login
// that made the tables runs it.
bool grantMadeTables(Database &db, const QStringList &tables, DbError *error);

// A login and what it was granted in one master project.
struct Login {
    QString login;
    LoginRole role = LoginRole::None;
    QString labourName;  // a labourer's name in the Labour list
};

// The role of the login db is connected as: the manager for a file, for a
// superuser or the owner of the master tables, and on a server master
// project made before roles existed; otherwise the group it was granted
// (None when none).  A labourer's labour name comes with it.
Login current(Database &db, DbError *error);

// Grants login one role in the master project of db (replacing any other it
// had).  A labourer needs the labour name it logs work under, which must be
// in the Labour list; the other roles take none.  The login must exist on
// the server.  On failure false, with a sentence in errorText.
bool grant(Database &db, const QString &login, LoginRole role, const QString &labourName, QString *errorText);
// Takes the login's role in the master project away.
bool revoke(Database &db, const QString &login, QString *errorText);
// The logins granted a role, by login name.
std::optional<QList<Login>> logins(Database &db, QString *errorText);

} // namespace ServerRoles
