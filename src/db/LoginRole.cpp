/*
 * Translates login roles to stored words and back; fromName has no word list of its own but asks
 * name for each role in grantable.
 */
#include "db/LoginRole.h"

#include <QList>

namespace LoginRoles {

QString name(LoginRole role)
{
    switch (role) {
    case LoginRole::Manager: return QStringLiteral("manager");
    case LoginRole::Bookkeeper: return QStringLiteral("bookkeeper");
    case LoginRole::Labourer: return QStringLiteral("labourer");
    case LoginRole::Viewer: return QStringLiteral("viewer");
    case LoginRole::None: break;
    }
    return QStringLiteral("none");
}

std::optional<LoginRole> fromName(const QString &text)
{
    // Manager has to be in grantable() for " Manager " to be found; None isn't, so "none" ends in
    // nullopt.
    for (LoginRole role : grantable()) {
        if (name(role).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return role;
    }
    return std::nullopt;
}

const QList<LoginRole> &grantable()
{
    // Static, so the returned reference stays valid after the call.
    static const QList<LoginRole> roles{LoginRole::Manager, LoginRole::Bookkeeper, LoginRole::Labourer, LoginRole::Viewer};
    return roles;
}

} // namespace LoginRoles
