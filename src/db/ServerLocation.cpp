/*
 * Passes a location string to libpq's own parser and reads the answers out of the keyword map that
 * comes back. Apart from isLocalHost(), which looks at a single host name, the functions each
 * parse the location afresh through settings(), so they share no state and can be called in any
 * order. An empty map means there was nothing to read, and sslMode() still answers "prefer" then.
 */
#include "db/ServerLocation.h"

#include "db/Database.h"

#include <libpq-fe.h>

namespace ServerLocation {

QMap<QString, QString> settings(const QString &location)
{
    QMap<QString, QString> given;
    if (!Database::isServerLocation(location))
        return given;
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(location.trimmed().toUtf8().constData(), &message);
    // Null after a successful parse, which PQfreemem accepts, so it is released before the result
    // is checked.
    PQfreemem(message);  // the reason is not shown: it may quote the location, password and all
    if (!options)
        return given;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        // libpq lists every keyword it knows and leaves val null for those not given; no defaults
        // are filled in here.
        if (o->val)
            given.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    return given;
}

QString identity(const QString &location)
{
    const QMap<QString, QString> given = settings(location);
    if (given.isEmpty())
        return QString();
    const QString port = given.value(QStringLiteral("port"));
    // Only the host is lowercased: user Ann, host Office, database Jobs and no port give
    // "Ann@office:5432/Jobs".
    return QStringLiteral("%1@%2:%3/%4")
        .arg(given.value(QStringLiteral("user")), given.value(QStringLiteral("host")).toLower(),
             port.isEmpty() ? QStringLiteral("5432") : port, given.value(QStringLiteral("dbname")));
}

QString passwordIn(const QString &location)
{
    return settings(location).value(QStringLiteral("password"));
}

bool isLocalHost(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@'))
           || h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1")
           || h == QLatin1String("[::1]");
}

QString sslMode(const QString &location)
{
    const QString mode = settings(location).value(QStringLiteral("sslmode"));
    return mode.isEmpty() ? QStringLiteral("prefer") : mode;
}

QStringList hostsReachedWithoutEncryption(const QString &location)
{
    const QMap<QString, QString> given = settings(location);
    if (given.isEmpty())
        return {};
    const QString mode = given.value(QStringLiteral("sslmode"), QStringLiteral("prefer"));
    if (mode != QLatin1String("disable") && mode != QLatin1String("allow") && mode != QLatin1String("prefer"))
        return {};
    // A host list ("a,b") is tried in turn; an address given beside a host
    // is where the connection really goes.
    const QStringList hosts = given.value(QStringLiteral("host")).split(QLatin1Char(','));
    const QStringList addresses = given.value(QStringLiteral("hostaddr")).split(QLatin1Char(','));
    QStringList remote;
    // Splitting an empty string yields one empty item, and value() returns an empty string past
    // the end, so lists of unequal length are fine: "localhost,office" without addresses returns
    // just "office".
    for (qsizetype i = 0; i < qMax(hosts.size(), addresses.size()); ++i) {
        const QString host = hosts.value(i).trimmed();
        const QString address = addresses.value(i).trimmed();
        const bool local = address.isEmpty() ? isLocalHost(host) : isLocalHost(address);
        if (!local)
            remote << (host.isEmpty() ? address : host);
    }
    return remote;
}

} // namespace ServerLocation
