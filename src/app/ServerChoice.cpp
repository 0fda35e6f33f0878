#include "app/ServerChoice.h"

#include "db/ServerLocation.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>

namespace {

// PostgreSQL keeps names of at most 63 bytes.
constexpr int kLongestName = 63;

const QString kSslMode = QStringLiteral("sslmode");

// Whether text is an address of the family, as the system reads one.
bool isAddress(int family, const QString &text)
{
    // Sixteen bytes hold an IPv6 address, the longer of the two families; an IPv4 address fills
    // four.
    unsigned char buffer[16];
    // The two encodings agree only for ASCII text, so a character that toLatin1() would replace or
    // fold cannot pass.
    return inet_pton(family, text.toLatin1().constData(), buffer) == 1 && text.toLatin1() == text.toUtf8();
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // The format category covers invisible characters such as the zero-width joiner, which
        // would make two different names look the same.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

bool isUsableName(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 32 letters "é" are 64 bytes and too long. An
    // empty name passes, so a caller that needs one must test for it.
    return name.toUtf8().size() <= kLongestName && !hasControlCharacter(name) && name.trimmed() == name;
}

// An IPv6 address, with or without its brackets, without a zone.
std::optional<QString> ipv6Address(const QString &host)
{
    QString inner = host;
    // "[::1]" has 5 characters, so mid(1, 3) leaves "::1". A bracket on one side only stays and
    // makes inet_pton refuse the text.
    if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
        inner = inner.mid(1, inner.size() - 2);
    if (!inner.contains(QLatin1Char(':')) || inner.contains(QLatin1Char('%')))
        return std::nullopt;
    if (!isAddress(AF_INET6, inner))
        return std::nullopt;
    // Returned without brackets, so that location() can add exactly one pair whichever way the
    // host was typed.
    return inner;
}

// A DNS name (letters, digits and hyphens in dot-separated labels) or a
// dotted IPv4 address.
bool isHostNameOrIpv4(const QString &host)
{
    // One character, up to 61 more and a last one make at most 63, with a hyphen neither first nor
    // last.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    bool allDigits = true;
    // split() keeps empty parts, so "db..office" or a dot at the end fails the label test.
    for (const QString &part : host.split(QLatin1Char('.'))) {
        if (!label.match(part).hasMatch())
            return false;
        // One label with a letter is enough to make it a name: "10.office" passes, while "192.0.2"
        // goes on to inet_pton and is refused for having three parts.
        allDigits = allDigits && digits.match(part).hasMatch();
    }
    // Digits alone are an address, and must be a whole one.
    return !allDigits || isAddress(AF_INET, host);
}

bool isSocketFolderText(const QString &host)
{
    // A comma would make libpq read a list of hosts.
    return host.startsWith(QLatin1Char('/')) && !hasControlCharacter(host) && !host.contains(QLatin1Char(','));
}

// Encodes "/", "@", "?", "&" and "=" too, so no value can end its own part of the location early.
// The result is plain ASCII.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

ServerChoice::Problem problemWith(const char *field, const QString &text)
{
    return ServerChoice::Problem{QString::fromLatin1(field), text};
}

} // namespace

QString ServerChoice::problemTitle()
{
    return QStringLiteral(" Connect to a Server");
}

bool ServerChoice::isSocketFolder() const
{
    return host.startsWith(QLatin1Char('/'));
}

std::optional<ServerChoice::Problem> ServerChoice::problem() const
{
    const QString hostHelp = QStringLiteral("Enter a host name such as db.office, an address such as 192.0.2.10, "
                                            "or a socket folder such as /var/run/postgresql.");
    if (host.isEmpty())
        return problemWith("host", QStringLiteral("The Host is empty. ") + hostHelp);
    // The leading slash alone decides which check applies, so a mistyped folder is never tried as
    // a host name.
    if (isSocketFolder() ? !isSocketFolderText(host) : !(ipv6Address(host) || isHostNameOrIpv4(host)))
        return problemWith("host", QStringLiteral("The Host \"%1\" is not a host name, an address or a socket "
                                                  "folder. ").arg(host.simplified()) + hostHelp);
    if (port < 1 || port > 65535)
        return problemWith("port", QStringLiteral("The Port must be a whole number from 1 to 65535."));
    // Tested apart because isUsableName() accepts an empty name, which is right for the user but
    // not for the database.
    if (database.isEmpty())
        return problemWith("database", QStringLiteral("The Database is empty. Enter the name of the database "
                                                      "that holds the master project."));
    if (!isUsableName(database))
        return problemWith("database", QStringLiteral("The Database name is not valid: a name of at most %1 bytes, "
                                                      "without control characters or spaces at either end.")
                                           .arg(kLongestName));
    if (!isUsableName(user))
        return problemWith("user", QStringLiteral("The User name is not valid: a name of at most %1 bytes, "
                                                  "without control characters or spaces at either end.")
                                       .arg(kLongestName));
    return std::nullopt;
}

QString ServerChoice::location() const
{
    QStringList query;
    QString authority = user.isEmpty() ? QString() : encoded(user) + QLatin1Char('@');
    if (isSocketFolder()) {
        // The slashes of a folder would end the authority, so host and port travel as query
        // parameters and only the user stays before the path.
        query << QStringLiteral("host=") + encoded(host) << QStringLiteral("port=%1").arg(port);
    } else {
        const std::optional<QString> v6 = ipv6Address(host);
        // The brackets keep the address's own colons apart from the port's, as in "[::1]:5432".
        authority += (v6 ? QLatin1Char('[') + *v6 + QLatin1Char(']') : host) + QStringLiteral(":%1").arg(port);
    }
    bool sslModeGiven = false;
    for (const auto &[key, value] : parameters) {
        QString v = value;
        if (key == kSslMode && !isSocketFolder()) {
            sslModeGiven = true;
            // "prefer" was once written here by default; it lets a
            // connection go unencrypted without a word.
            if (v.isEmpty() || v == QLatin1String("prefer"))
                v = QStringLiteral("require");
        }
        query << encoded(key) + QLatin1Char('=') + encoded(v);
    }
    // Reached when the parameters hold no sslmode at all; the loop has already replaced an empty
    // one or "prefer".
    if (!sslModeGiven && !isSocketFolder())
        query << kSslMode + QStringLiteral("=require");
    return QStringLiteral("postgresql://") + authority + QLatin1Char('/') + encoded(database)
           + (query.isEmpty() ? QString() : QLatin1Char('?') + query.join(QLatin1Char('&')));
}

ServerChoice ServerChoice::fromLocation(const QString &location)
{
    ServerChoice choice;
    // A copy to take from: each take() removes a setting, and what remains at the end becomes the
    // parameters.
    QMap<QString, QString> given = ServerLocation::settings(location);
    if (given.isEmpty())
        return choice;
    choice.host = given.take(QStringLiteral("host"));
    bool ok = false;
    const int port = given.take(QStringLiteral("port")).toInt(&ok);
    // A missing or non-numeric port becomes 5432, but a number out of range such as 70000 is kept
    // for problem() to report.
    choice.port = ok ? port : 5432;
    choice.user = given.take(QStringLiteral("user"));
    choice.database = given.take(QStringLiteral("dbname"));
    // Removed before the loop, or location() would write the password out among the parameters.
    given.remove(QStringLiteral("password"));
    // The map runs in key order, so the parameters come out sorted by key, not as the location
    // listed them.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        choice.parameters << qMakePair(it.key(), it.value());
    return choice;
}
