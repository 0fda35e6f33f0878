#include "db/Settings.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/ServerLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QUrl>
#include <optional>

namespace Settings {

namespace {

const QString kStartupApp = QStringLiteral("Workbrim");
const QString kOptionsApp = QStringLiteral("tallyvane");  // the program's executable name

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The startup store holds the database password: it is created readable by
// its owner only before anything is written to it, and one made by hand is
// narrowed to its owner the first time a password is read from it.
void makeOwnerOnly(const QString &filePath)
{
    if (QFile::exists(filePath)) {
        if (QFile::permissions(filePath) & kGroupOrOthers)
            QFile::setPermissions(filePath, kOwnerOnly);
        return;
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Created empty with the narrow mode; the settings store then replaces it
    // with a file of the same mode.
    QFile created(filePath);
    created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
}

QString readString(const QString &app, const QString &key, const QString &fallback)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, app);
    return store.value(key, fallback).toString();
}

// A value written to the startup store, or removed from it (no value).
void writeStartup(const QString &key, const std::optional<QString> &value)
{
    const QString filePath = startupStorePath();
    makeOwnerOnly(filePath);
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
        if (value)
            store.setValue(key, *value);
        else
            store.remove(key);
    }
    makeOwnerOnly(filePath);
}

// The location named on the command line, for this run only.
QString &sessionFile()
{
    static QString file;
    return file;
}

// Server passwords given for this run only (in a location named on the
// command line), by server identity.
QMap<QString, QString> &sessionPasswords()
{
    static QMap<QString, QString> passwords;
    return passwords;
}

// The settings key of a server's password.  The identity is percent-encoded
// whole, so that its slashes (a socket folder) never become settings groups.
QString serverPasswordKey(const QString &identity)
{
    return QStringLiteral("ServerPasswords/") + QString::fromLatin1(QUrl::toPercentEncoding(identity));
}

// A server location with any password taken out of it; the password, when
// there was one, in *password.
QString withoutPassword(const QString &location, QString *password)
{
    *password = ServerLocation::passwordIn(location);
    // Even a location libpq cannot read loses any password it holds.
    return Database::isServerLocation(location) ? Database::displayLocation(location) : location;
}

const QString kLocationKey = QStringLiteral("Startup/Locn");

} // namespace

QString location()
{
    if (!sessionFile().isEmpty())
        return sessionFile();
    const QString stored = readString(kStartupApp, kLocationKey, QString());
    QString password;
    const QString clean = withoutPassword(stored, &password);
    if (!password.isEmpty()) {
        setServerPassword(clean, password);
        writeStartup(kLocationKey, clean);
    }
    return clean;
}

void setLocation(const QString &path)
{
    sessionFile().clear();
    QString password;
    const QString clean = withoutPassword(path, &password);
    if (!password.isEmpty())
        setServerPassword(clean, password);
    writeStartup(kLocationKey, clean);
}

void setSessionLocation(const QString &path)
{
    QString password;
    sessionFile() = withoutPassword(path, &password);
    if (!password.isEmpty())
        sessionPasswords().insert(ServerLocation::identity(path), password);
}

QString sessionLocation()
{
    return sessionFile();
}

QString defaultDatabasePassword()
{
    return QStringLiteral("wombat582k");
}

// The file password given for this run only.
static QString &sessionFilePassword()
{
    static QString password;
    return password;
}

QString databasePassword()
{
    if (!sessionFilePassword().isEmpty())
        return sessionFilePassword();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
    const QString key = QStringLiteral("Startup/DbPassword");
    if (!store.contains(key))
        return defaultDatabasePassword();
    makeOwnerOnly(store.fileName());
    return store.value(key).toString();
}

void setDatabasePassword(const QString &password)
{
    sessionFilePassword().clear();
    writeStartup(QStringLiteral("Startup/DbPassword"), password);
}

QString serverPassword(const QString &location)
{
    const QString identity = ServerLocation::identity(location);
    if (identity.isEmpty())
        return QString();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
    const QString key = serverPasswordKey(identity);
    if (!store.contains(key))
        return QString();
    makeOwnerOnly(store.fileName());
    return store.value(key).toString();
}

void setServerPassword(const QString &location, const QString &password)
{
    const QString identity = ServerLocation::identity(location);
    if (identity.isEmpty())
        return;
    writeStartup(serverPasswordKey(identity), password.isEmpty() ? std::nullopt : std::optional<QString>(password));
}

void setPasswordForThisRun(const QString &location, const QString &password)
{
    if (!Database::isServerLocation(location)) {
        sessionFilePassword() = password;
        return;
    }
    const QString identity = ServerLocation::identity(location);
    if (identity.isEmpty())
        return;
    if (password.isEmpty())
        sessionPasswords().remove(identity);
    else
        sessionPasswords().insert(identity, password);
}

QString passwordFor(const QString &location)
{
    if (!Database::isServerLocation(location))
        return databasePassword();
    if (const QString inLocation = ServerLocation::passwordIn(location); !inLocation.isEmpty())
        return inLocation;
    if (const auto given = sessionPasswords().constFind(ServerLocation::identity(location));
        given != sessionPasswords().cend())
        return *given;
    return serverPassword(location);
}

QString showTipsAtStartupText()
{
    return readString(kOptionsApp, QStringLiteral("Options/Show Tips at Startup"), QStringLiteral("1"));
}

bool showTipsAtStartup()
{
    const auto n = Formatting::parseNumber(showTipsAtStartupText());
    return !n || *n != 0.0;
}

void setShowTipsAtStartup(bool show)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp);
    store.setValue(QStringLiteral("Options/Show Tips at Startup"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

QVariant layoutValue(const QString &key)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp);
    return store.value(QStringLiteral("Layout/") + key);
}

void setLayoutValue(const QString &key, const QVariant &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp);
    store.setValue(QStringLiteral("Layout/") + key, value);
}

QString startupStorePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kStartupApp).fileName();
}

int backupsToKeep()
{
    bool ok = false;
    const int count = readString(kOptionsApp, QStringLiteral("Options/Backups To Keep"), QString()).toInt(&ok);
    return ok && count >= 1 ? count : 14;
}

void setBackupsToKeep(int count)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp);
    store.setValue(QStringLiteral("Options/Backups To Keep"), QString::number(count));
}

QString optionsStorePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp).fileName();
}

} // namespace Settings
