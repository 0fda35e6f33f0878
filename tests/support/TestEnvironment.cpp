#include "TestEnvironment.h"

#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QSettings>
#include <QtTest>

TestEnvironment::TestEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_settings.path() + QStringLiteral("/data")).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::scratchPath(const QString &name) const
{
    return m_scratch.filePath(name);
}

QString TestEnvironment::makeMasterFile(const QString &name, bool demo) const
{
    const QString path = scratchPath(name);
    QString error;
    const bool ok = MasterFileBuilder::create(path, Settings::databasePassword(),
                                              demo ? MasterFileBuilder::Content::Demo : MasterFileBuilder::Content::Template,
                                              true, &error);
    if (!ok)
        qFatal("could not write the test master file %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

QString TestEnvironment::useMasterFile(const QString &name, bool demo) const
{
    const QString path = makeMasterFile(name, demo);
    Settings::setLocation(path);
    return path;
}
