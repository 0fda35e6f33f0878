#include "db/Settings.h"

#include "db/Formatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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

void writeStartup(const QString &key, const QString &value)
{
    const QString filePath = startupStorePath();
    makeOwnerOnly(filePath);
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
        store.setValue(key, value);
    }
    makeOwnerOnly(filePath);
}

// The file named on the command line, for this run only.
QString &sessionFile()
{
    static QString file;
    return file;
}

} // namespace

QString location()
{
    if (!sessionFile().isEmpty())
        return sessionFile();
    return readString(kStartupApp, QStringLiteral("Startup/Locn"), QString());
}

void setLocation(const QString &path)
{
    sessionFile().clear();
    writeStartup(QStringLiteral("Startup/Locn"), path);
}

void setSessionLocation(const QString &path)
{
    sessionFile() = path;
}

QString sessionLocation()
{
    return sessionFile();
}

QString defaultDatabasePassword()
{
    return QStringLiteral("wombat582k");
}

QString databasePassword()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
    const QString key = QStringLiteral("Startup/DbPassword");
    if (!store.contains(key))
        return defaultDatabasePassword();
    makeOwnerOnly(store.fileName());
    return store.value(key).toString();
}

void setDatabasePassword(const QString &password)
{
    writeStartup(QStringLiteral("Startup/DbPassword"), password);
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
