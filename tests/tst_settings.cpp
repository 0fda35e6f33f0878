#include "TestEnvironment.h"

#include "db/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void storesLiveInTheirOwnFiles()
    {
        QCOMPARE(QFileInfo(Settings::startupStorePath()).fileName(), QStringLiteral("Workbrim.conf"));
        QCOMPARE(QFileInfo(Settings::optionsStorePath()).fileName(), QStringLiteral("tallyvane.conf"));
        QVERIFY(Settings::startupStorePath().startsWith(env->settingsPath()));
    }

    void locationIsReadAfreshEachTime()
    {
        QCOMPARE(Settings::location(), QString());
        Settings::setLocation(QStringLiteral("/data/a.mdb"));
        QCOMPARE(Settings::location(), QStringLiteral("/data/a.mdb"));
        // Another program (or a second copy of this one) changes it.
        {
            QSettings other(Settings::startupStorePath(), QSettings::IniFormat);
            other.setValue(QStringLiteral("Startup/Locn"), QStringLiteral("/data/b.mdb"));
        }
        QCOMPARE(Settings::location(), QStringLiteral("/data/b.mdb"));
    }

    void passwordDefaultsAndIsKeptPrivate()
    {
        QCOMPARE(Settings::databasePassword(), Settings::defaultDatabasePassword());
        Settings::setDatabasePassword(QStringLiteral("s3cret"));
        QCOMPARE(Settings::databasePassword(), QStringLiteral("s3cret"));
        const QFile::Permissions p = QFileInfo(Settings::startupStorePath()).permissions();
        QVERIFY(p & QFileDevice::ReadOwner);
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        Settings::setLocation(QStringLiteral("/x.mdb"));  // rewriting the store keeps it private
        QVERIFY(!(QFileInfo(Settings::startupStorePath()).permissions() & QFileDevice::ReadOther));
    }

    void tipsSetting_data()
    {
        QTest::addColumn<QString>("stored");  // "<absent>" for none
        QTest::addColumn<bool>("show");
        QTest::newRow("absent") << "<absent>" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("not a number") << "abc" << true;
    }
    void tipsSetting()
    {
        QFETCH(QString, stored);
        QFETCH(bool, show);
        if (stored != QLatin1String("<absent>")) {
            QSettings store(Settings::optionsStorePath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("Options/Show Tips at Startup"), stored);
        }
        QCOMPARE(Settings::showTipsAtStartup(), show);
        Settings::setShowTipsAtStartup(false);
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
