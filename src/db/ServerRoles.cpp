/*
 * Maps each role of a master project to a PostgreSQL group role and manages which logins belong to
 * those groups. The naming rule in groupRole() ties everything together: nothing stores a group's
 * name, so making, granting, listing and revoking all work it out afresh from the current database
 * and look it up in pg_roles. apply() makes the groups and must have run before a login can be
 * granted one, so grant() calls it when groups are missing. A labourer also has a row in
 * tallyvane_login_labour, which grant() and revoke() keep in step with the membership inside one
 * transaction. Errors travel as DbError and become sentences only at the edge, through describe()
 * and failWith().
 */
#include "db/ServerRoles.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "db/PgDatabase.h"
#include "db/ServerPrivileges.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ServerRoles {

namespace {

// A name as an SQL identifier, whatever it holds.
QString identifier(const QString &name)
{
    // Inner quotes are doubled, so a"b becomes "a""b". The result also keeps its letter case,
    // which an unquoted name would lose on the server.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString describe(const DbError &e)
{
    return e.detail.isEmpty() ? DbError::kindName(e.kind) : e.detail;
}

// Runs statements as written: role and policy statements are PostgreSQL's
// own and name roles that keep their letter case.
bool runAsWritten(Database &db, const QString &sql, DbError *error)
{
    // Decided by the connection's actual class, so a file database fails here before any SQL is
    // sent.
    auto *server = dynamic_cast<PgDatabase *>(&db);
    if (!server) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("a master project file has no logins or roles"));
        return false;
    }
    return server->runScript(sql.toUtf8(), error);
}

QString text(Database &db, const QString &sql, const QVariantList &params, DbError *error)
{
    return db.scalar(sql, params, error).toString();
}

QString currentDatabase(Database &db, DbError *error)
{
    return text(db, QStringLiteral("SELECT current_database()"), {}, error);
}

// The group of each role in the connection's database, and whether the
// connection's login is a member (directly or through another role).
struct Groups {
    QString database;
    // Holds an entry for every grantable role, in the order of LoginRoles::grantable(), whether or
    // not the server has that group.
    QList<QPair<LoginRole, QString>> names;
    QList<LoginRole> existing;
    // Always a subset of existing, since both are filled from the same rows.
    QList<LoginRole> memberOf;
    QString of(LoginRole role) const
    {
        for (const auto &[r, n] : names) {
            if (r == role)
                return n;
        }
        return QString();
    }
};

// Looks up all the groups in one query and sorts the rows back to roles by name. Callers must pass
// an error to learn why nothing came back, and a failure of currentDatabase() is noticed only
// through it.
std::optional<Groups> groupsOf(Database &db, const QString &login, DbError *error)
{
    Groups g;
    g.database = currentDatabase(db, error);
    if (error && *error)
        return std::nullopt;
    // The order matters: the login fills the first placeholder, in pg_has_role, and the group
    // names fill the IN list. That list has four placeholders, so a new grantable role needs
    // another one here and in the similar queries of grantMadeTables() and logins().
    QVariantList params{login};
    for (LoginRole role : LoginRoles::grantable()) {
        g.names << qMakePair(role, groupRole(g.database, role));
        params << g.names.last().second;
    }
    Statement st(db,
                 QStringLiteral("SELECT g.rolname, pg_has_role(?::name, g.oid, 'MEMBER') FROM pg_roles g "
                                "WHERE g.rolname IN (?, ?, ?, ?)"),
                 error);
    if (!st.isValid() || !st.bind(params, error))
        return std::nullopt;
    // Kept apart from the caller's error so that a failure partway through the rows is noticed
    // even when the caller passed no pointer. The rows read so far are then dropped, because a
    // partial list would look like missing groups.
    DbError stepError;
    while (st.next(&stepError)) {
        const QString name = st.raw(0).toString();
        for (const auto &[role, n] : g.names) {
            if (n == name) {
                g.existing << role;
                if (st.raw(1).toLongLong() != 0)
                    g.memberOf << role;
            }
        }
    }
    if (stepError) {
        if (error)
            *error = stepError;
        return std::nullopt;
    }
    return g;
}

// The schema that holds the master tables, as its quoted identifier.
QString masterSchema(Database &db, DbError *error)
{
    // to_regclass finds the table through the connection's search path and gives NULL, not an
    // error, when there is none. The query then has no row and the schema comes back empty.
    const QString schema = text(db,
                                QStringLiteral("SELECT n.nspname FROM pg_class c JOIN pg_namespace n "
                                               "ON n.oid = c.relnamespace WHERE c.oid = to_regclass('job')"),
                                {}, error);
    // An empty schema without an earlier error means the table is missing; an error already
    // recorded is left as it is, since it is the real cause.
    if (error && !*error && schema.isEmpty())
        *error = DbError(DbError::NotMasterFile, QStringLiteral("the database has no table Job"));
    return schema.isEmpty() ? QString() : identifier(schema);
}

ServerPrivileges::Names namesIn(const QString &database, const QString &schema)
{
    ServerPrivileges::Names names;
    names.schema = schema;
    // The database name is captured by value, so the function stays usable after namesIn() has
    // returned.
    names.group = [database](LoginRole role) { return identifier(groupRole(database, role)); };
    return names;
}

// Returns false so that callers can report and leave in a single return statement.
bool failWith(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

// The same database and role must give the same name on every call. A change to this rule would
// leave the groups already on a server unfound, and their members without a role.
QString groupRole(const QString &database, LoginRole role)
{
    static constexpr int Longest = 63;  // a role name's bytes on the server
    const QString suffix = QLatin1Char('_') + LoginRoles::name(role);
    QString base = database.toLower();
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]"));
    base.replace(other, QStringLiteral("_"));
    // Compared with the original name, so only a name that needed no change goes without a digest:
    // my_shop gives my_shop_manager, while My-Shop, which is also reduced to my_shop, gets the
    // digest and cannot collide with it.
    if (base == database && base.size() + suffix.size() <= Longest)
        return base + suffix;
    // Taken from the untouched name, before lower-casing and replacement, since that is where two
    // similar names still differ.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    // The 9 is the underscore and eight hex digits of the digest. For the suffix _manager, 63 - 8
    // - 9 leaves 46 characters of the base, and 46 + 9 + 8 is exactly 63. The base is plain ASCII
    // by now, so characters and bytes are the same.
    return base.left(Longest - int(suffix.size()) - 9) + QLatin1Char('_') + digest + suffix;
}

bool apply(Database &db, DbError *error)
{
    DbError e;
    const QString database = currentDatabase(db, &e);
    const QString schema = e ? QString() : masterSchema(db, &e);
    // The tables made on first use are granted when they are there.
    QStringList onDemand;
    // After a failure the remaining tables are passed over, so e keeps the first error.
    for (const QString &table : ServerPrivileges::onDemandTables()) {
        if (!e && ExtraTables::present(db, table, &e))
            onDemand << table;
    }
    if (e) {
        if (error)
            *error = e;
        return false;
    }
    QStringList script;
    // The groups come first in the script because the grants that follow name them. CREATE ROLE
    // has no IF NOT EXISTS, hence the DO block. Roles belong to the whole cluster, not to one
    // database, so a group may already be there.
    for (LoginRole role : LoginRoles::grantable()) {
        const QString name = groupRole(database, role);
        script << QStringLiteral("DO $role$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                                 "CREATE ROLE %2 NOLOGIN; END IF; END $role$")
                      .arg(name, identifier(name));
    }
    script << ServerPrivileges::statements(namesIn(database, schema), onDemand);
    if (!runAsWritten(db, script.join(QStringLiteral(";\n")), &e)) {
        // Rewords a refusal to create roles into what the login lacks, keeping the server's own
        // message in brackets.
        if (e.kind == DbError::NotPermitted || e.detail.contains(QLatin1String("permission denied to create role")))
            e = DbError(DbError::NotPermitted,
                        QStringLiteral("the roles of the master project could not be made (%1): the login that "
                                       "writes a master project to a server must be allowed to create roles "
                                       "(CREATEROLE)").arg(describe(e)));
        if (error)
            *error = e;
        return false;
    }
    if (error)
        *error = DbError();
    return true;
}

bool grantMadeTables(Database &db, const QStringList &tables, DbError *error)
{
    if (db.engine() != Database::Engine::Server)
        return true;
    DbError e;
    const QString database = currentDatabase(db, &e);
    QVariantList groups;
    for (LoginRole role : LoginRoles::grantable())
        groups << groupRole(database, role);
    // The count is 0 after a failed query too, so the test below checks e first; otherwise an
    // error would pass for a project without roles.
    const qint64 existing =
        e ? 0 : db.scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN (?, ?, ?, ?)"), groups, &e).toLongLong();
    if (!e && existing < groups.size())
        return true;  // a master project without roles: every login may do everything
    const QString schema = e ? QString() : masterSchema(db, &e);
    QStringList script;
    // Runs even when e is already set; the script is then discarded below without being sent.
    for (const QString &table : tables) {
        // The schema is already a quoted identifier, and the table is lower-cased because that is
        // how PostgreSQL stores names written without quotes.
        const QString name = schema + QLatin1Char('.') + table.toLower();
        script << ServerPrivileges::tableStatements(namesIn(database, schema), table);
        // The owner of the master tables keeps every right over them too,
        // whichever manager's login made them.
        script << QStringLiteral("DO $owner$ BEGIN EXECUTE format('GRANT ALL ON %1 TO %I', (SELECT pg_get_userbyid(relowner) "
                                 "FROM pg_class WHERE oid = to_regclass('%2.job'))); END $owner$")
                      .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")),
                           QString(schema).replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    if (e || !runAsWritten(db, script.join(QStringLiteral(";\n")), &e)) {
        if (error)
            *error = e;
        return false;
    }
    return true;
}

// Starts from the manager and narrows the role only when the server has groups, so a file or a
// project without groups ends as the manager.
Login current(Database &db, DbError *error)
{
    Login me;
    me.role = LoginRole::Manager;
    if (error)
        *error = DbError();
    if (db.engine() != Database::Engine::Server)
        return me;
    DbError e;
    me.login = text(db, QStringLiteral("SELECT current_user"), {}, &e);
    // True for a superuser and for a login that is, or belongs to, the role owning the table job.
    // The coalesce turns a missing table into false instead of NULL.
    const bool administers =
        !e && db.scalar(QStringLiteral("SELECT r.rolsuper OR coalesce((SELECT pg_has_role(current_user, c.relowner, "
                                       "'MEMBER') FROM pg_class c WHERE c.oid = to_regclass('job')), false) "
                                       "FROM pg_roles r WHERE r.rolname = current_user"),
                        {}, &e)
                      .toLongLong() != 0;
    // Groups are not looked up for an administering login, which therefore stays the manager
    // whatever it was granted.
    const std::optional<Groups> groups = e || administers ? std::nullopt : groupsOf(db, me.login, &e);
    if (!e && groups && !groups->existing.isEmpty()) {
        // Once any group exists, belonging to none of them means no role at all, so the manager's
        // default must be withdrawn before the search.
        me.role = LoginRole::None;
        // One role is granted; should a login hold several (granted by
        // hand), the program offers what the first of them allows.
        for (LoginRole role : LoginRoles::grantable()) {
            if (groups->memberOf.contains(role)) {
                me.role = role;
                break;
            }
        }
        if (me.role == LoginRole::Labourer)
            me.labourName = text(db, QStringLiteral("SELECT tallyvane_labour_name()"), {}, &e);
    }
    // The role was set to the manager at the start, so it must be taken back here: a failed
    // lookup, even of the labour name alone, must not leave the caller with a manager's rights.
    if (e) {
        if (error)
            *error = e;
        me.role = LoginRole::None;
    }
    return me;
}

// Checks the arguments first, then the login and the labour name on the server, and opens the
// transaction only when all of these hold.
bool grant(Database &db, const QString &login, LoginRole role, const QString &labourName, QString *errorText)
{
    if (db.engine() != Database::Engine::Server)
        return failWith(errorText, QStringLiteral("a master project file has one password and no logins: roles are "
                                                  "for master projects on a server"));
    if (role == LoginRole::None)
        return failWith(errorText, QStringLiteral("the role must be manager, bookkeeper, labourer or viewer"));
    if (login.trimmed().isEmpty())
        return failWith(errorText, QStringLiteral("no login was named"));
    if (role == LoginRole::Labourer && labourName.trimmed().isEmpty())
        return failWith(errorText, QStringLiteral("a labourer logs work under a name of the Labour list: give it "
                                                  "with --labour NAME"));
    if (role != LoginRole::Labourer && !labourName.isEmpty())
        return failWith(errorText, QStringLiteral("only a labourer logs work under a labour name (--labour)"));

    DbError e;
    Statement who(db, QStringLiteral("SELECT rolcanlogin, rolsuper FROM pg_roles WHERE rolname = ?::name"), &e);
    bool found = false, canLogin = false, superuser = false;
    if (who.isValid() && who.bind({login}, &e) && who.next(&e)) {
        found = true;
        canLogin = who.raw(0).toLongLong() != 0;
        superuser = who.raw(1).toLongLong() != 0;
        // Reads on to the end of the result, so that an error arriving after the first row still
        // reaches e.
        while (who.next(&e)) {
        }
    }
    if (e)
        return failWith(errorText, describe(e));
    if (!found)
        return failWith(errorText, QStringLiteral("there is no login %1 on the server: make it first (for example "
                                                  "createuser --pwprompt %1)").arg(login));
    if (!canLogin)
        return failWith(errorText, QStringLiteral("%1 is not a login (it may not log in)").arg(login));
    if (superuser)
        return failWith(errorText, QStringLiteral("%1 is a superuser of the server, who may do everything whatever "
                                                  "role it is given").arg(login));
    if (role == LoginRole::Labourer) {
        // The name must match exactly, with no trimming, because it is stored as given in
        // tallyvane_login_labour.
        const qint64 named = db.scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE Emp_Name = ?"),
                                       {labourName}, &e).toLongLong();
        if (e)
            return failWith(errorText, describe(e));
        if (named == 0)
            return failWith(errorText, QStringLiteral("there is no %1 in the Labour list").arg(labourName));
    }

    // Making missing groups, changing the memberships and recording the labour name share this
    // transaction, so they take effect together at the commit or not at all.
    Transaction tx(db, &e);
    std::optional<Groups> groups = tx.isActive() ? groupsOf(db, login, &e) : std::nullopt;
    // The groups are read again after apply(), since the first answer described the server before
    // they were made. If apply() fails, the reset leads to the error return below.
    if (groups && groups->existing.size() < LoginRoles::grantable().size()) {
        // A master project written before it had roles gets them now.
        if (apply(db, &e))
            groups = groupsOf(db, login, &e);
        else
            groups.reset();
    }
    if (!groups)
        return failWith(errorText, describe(e));
    // Checked before any GRANT is written, since it would otherwise try to make one group a member
    // of itself or of another.
    for (LoginRole r : LoginRoles::grantable()) {
        if (groups->of(r) == login)
            return failWith(errorText, QStringLiteral("%1 is one of the master project's group roles, not a login")
                                           .arg(login));
    }
    // Moving a login from bookkeeper to labourer gives two statements, a REVOKE of the
    // bookkeeper's group and a GRANT of the labourer's. A role already held is not revoked, only
    // granted again, which lets a labourer be given a different labour name.
    QStringList script;
    for (LoginRole held : std::as_const(groups->memberOf)) {
        if (held != role)
            script << QStringLiteral("REVOKE %1 FROM %2").arg(identifier(groups->of(held)), identifier(login));
    }
    script << QStringLiteral("GRANT %1 TO %2").arg(identifier(groups->of(role)), identifier(login));
    // The old row is deleted whatever the new role is, so a login that stops being a labourer
    // leaves no name behind and one that stays a labourer does not get a second row. Each step
    // runs only if the one before succeeded, so e holds the first failure.
    bool ok = runAsWritten(db, script.join(QStringLiteral(";\n")), &e)
        && db.exec(QStringLiteral("DELETE FROM tallyvane_login_labour WHERE login = ?::name"), {login}, &e);
    if (ok && role == LoginRole::Labourer)
        ok = db.exec(QStringLiteral("INSERT INTO tallyvane_login_labour (login, emp_name) VALUES (?::name, ?)"),
                     {login, labourName}, &e);
    ok = ok && tx.commit(&e);
    return ok || failWith(errorText, describe(e));
}

bool revoke(Database &db, const QString &login, QString *errorText)
{
    if (db.engine() != Database::Engine::Server)
        return failWith(errorText, QStringLiteral("a master project file has one password and no logins: roles are "
                                                  "for master projects on a server"));
    DbError e;
    Transaction tx(db, &e);
    // Needed here for the group names. Its memberOf is not used, because it also counts membership
    // gained through another role.
    const std::optional<Groups> groups = tx.isActive() ? groupsOf(db, login, &e) : std::nullopt;
    if (!groups)
        return failWith(errorText, describe(e));
    // Only what was granted directly can be taken away here.
    const QList<Login> granted = logins(db, errorText).value_or(QList<Login>());
    QStringList script;
    for (const Login &l : granted) {
        if (l.login == login)
            script << QStringLiteral("REVOKE %1 FROM %2").arg(identifier(groups->of(l.role)), identifier(login));
    }
    // Also reached when the login belongs to a group only through another role, as that is not a
    // direct grant.
    if (script.isEmpty())
        return failWith(errorText, QStringLiteral("%1 has no role in this master project").arg(login));
    bool ok = runAsWritten(db, script.join(QStringLiteral(";\n")), &e)
        && db.exec(QStringLiteral("DELETE FROM tallyvane_login_labour WHERE login = ?::name"), {login}, &e)
        && tx.commit(&e);
    return ok || failWith(errorText, describe(e));
}

std::optional<QList<Login>> logins(Database &db, QString *errorText)
{
    if (db.engine() != Database::Engine::Server) {
        failWith(errorText, QStringLiteral("a master project file has one password and no logins: roles are for "
                                           "master projects on a server"));
        return std::nullopt;
    }
    DbError e;
    const QString database = currentDatabase(db, &e);
    // The table may not exist in a project without roles. Naming it in the query below would then
    // make the whole statement fail, so NULL takes its place.
    const bool mapped = !e && db.scalar(QStringLiteral("SELECT to_regclass('tallyvane_login_labour') IS NOT NULL"), {}, &e)
                                      .toLongLong() != 0;
    QVariantList params;
    for (LoginRole role : LoginRoles::grantable())
        params << groupRole(database, role);
    const QString labour = mapped ? QStringLiteral("(SELECT l.emp_name FROM tallyvane_login_labour l WHERE l.login = m.rolname)")
                                  : QStringLiteral("NULL");
    // pg_auth_members records direct grants only, unlike pg_has_role in groupsOf(). A login
    // granted two groups comes back as two entries, one for each role.
    Statement st(db,
                 QStringLiteral("SELECT m.rolname, g.rolname, %1 FROM pg_auth_members a "
                                "JOIN pg_roles g ON g.oid = a.roleid JOIN pg_roles m ON m.oid = a.member "
                                "WHERE g.rolname IN (?, ?, ?, ?) ORDER BY m.rolname, g.rolname").arg(labour),
                 &e);
    QList<Login> found;
    if (!e && st.isValid() && st.bind(params, &e)) {
        while (st.next(&e)) {
            Login l;
            l.login = st.raw(0).toString();
            const QString group = st.raw(1).toString();
            // A group name is turned back into its role by working out each role's name and
            // comparing. The query returns only these names, so one of them matches.
            for (LoginRole role : LoginRoles::grantable()) {
                if (groupRole(database, role) == group)
                    l.role = role;
            }
            l.labourName = st.raw(2).toString();
            found << l;
        }
    }
    // An error at any stage gives no list rather than a shortened one, so an empty list means that
    // nobody was granted a role.
    if (e) {
        failWith(errorText, describe(e));
        return std::nullopt;
    }
    return found;
}

} // namespace ServerRoles
