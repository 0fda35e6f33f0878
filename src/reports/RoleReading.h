#pragma once

#include "db/LoginRole.h"
#include "reports/RowSet.h"

#include <QString>
#include <QStringList>

// What a report's command reads as the login's role sees the master project
// (ServerPrivileges says what that is).  "*" and "Table.*" stand for the
// columns the role may read, rather than every column (which the server
// would refuse); a column worked out from one it may not read (a sum of
// costs) is not worked out; and the names of all that is left out are
// gathered, so that the layout leaves them out too.
class RoleReading
{
public:
    explicit RoleReading(LoginRole role) : m_role(role) {}

    // The statement as the role may run it.
    QString sql(const QString &sql);
    // Every statement of a shape so, less the computed columns over a column
    // left out.
    Shape shape(const Shape &shape);

    // The columns (and computed columns) left out of what was read, as the
    // statements and the schema spell them.
    QStringList leftOut() const { return m_leftOut; }

private:
    // The manager reads everything; a login without a role reads nothing,
    // and the server says so.
    bool narrows() const { return m_role != LoginRole::Manager && m_role != LoginRole::None; }
    void leaveOut(const QStringList &columns);

    LoginRole m_role;
    QStringList m_leftOut;
};
