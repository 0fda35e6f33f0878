#include "TestEnvironment.h"

#include "db/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    static QFile::Permissions othersBits(const QString &path)
    {
        return QFileInfo(path).permissions()
               & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }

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

    // The settings store writes under its lock file; holding the lock stops
    // a write half-way, where the file that will hold the password must
    // already exist readable by its owner only.
    void passwordStoreIsOwnerOnlyFromTheStart()
    {
        const mode_t oldMask = ::umask(022);  // the usual mask, under which new files are world-readable
        const QString path = Settings::startupStorePath();
        QVERIFY(!QFile::exists(path));
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        QVERIFY(lock->lock());
        std::thread writer([] { Settings::setDatabasePassword(QStringLiteral("s3cret")); });
        // Whatever the outcome, the writer is let go and waited for.
        auto letWriterFinish = [&] {
            if (!lock)
                return;
            lock.reset();
            writer.join();
            ::umask(oldMask);
        };
        const auto guard = qScopeGuard(letWriterFinish);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
        QCOMPARE(othersBits(path), QFile::Permissions());
        letWriterFinish();
        QCOMPARE(othersBits(path), QFile::Permissions());
        QCOMPARE(Settings::databasePassword(), QStringLiteral("s3cret"));
    }

    // A store written by hand (or by another tool) is narrowed to its owner
    // as soon as a password is read from it.
    void handMadeStoreIsNarrowedWhenItsPasswordIsRead()
    {
        const QString path = Settings::startupStorePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Startup]\nDbPassword=handmade\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(othersBits(path) != QFile::Permissions());
        QCOMPARE(Settings::databasePassword(), QStringLiteral("handmade"));
        QCOMPARE(othersBits(path), QFile::Permissions());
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
