#include "db/Settings.h"

#include "db/Formatting.h"

#include <QFile>
#include <QSettings>

namespace Settings {

namespace {

const QString kStartupApp = QStringLiteral("Workbrim");
const QString kOptionsApp = QStringLiteral("tallyvane");  // the program's executable name

QString readString(const QString &app, const QString &key, const QString &fallback)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, app);
    return store.value(key, fallback).toString();
}

void keepPrivate(const QString &filePath)
{
    if (QFile::exists(filePath))
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void writeStartup(const QString &key, const QString &value)
{
    QString filePath;
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, kStartupApp);
        store.setValue(key, value);
        store.sync();
        filePath = store.fileName();
    }
    // The startup store may hold the database password.
    keepPrivate(filePath);
}

} // namespace

QString location()
{
    return readString(kStartupApp, QStringLiteral("Startup/Locn"), QString());
}

void setLocation(const QString &path)
{
    writeStartup(QStringLiteral("Startup/Locn"), path);
}

QString defaultDatabasePassword()
{
    return QStringLiteral("wombat582k");
}

QString databasePassword()
{
    return readString(kStartupApp, QStringLiteral("Startup/DbPassword"), defaultDatabasePassword());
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

QString startupStorePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kStartupApp).fileName();
}

QString optionsStorePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOptionsApp).fileName();
}

} // namespace Settings
