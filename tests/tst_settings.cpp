#include "TestEnvironment.h"

#include "db/ServerLocation.h"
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

    // Each engine gets its own password: the master file its encryption
    // password, a server the login password kept for it (or none, leaving
    // ~/.pgpass to libpq).  Neither overwrites the other.
    void filePasswordAndServerPasswordsAreKeptApart()
    {
        const QString file = QStringLiteral("/srv/office/Workbrim.mdb");
        const QString office = QStringLiteral("postgresql://ann@db.office:5433/projects?sslmode=require");
        const QString other = QStringLiteral("postgresql://ann@db.office:5433/archive?sslmode=require");
        Settings::setDatabasePassword(QStringLiteral("file-secret"));
        QCOMPARE(Settings::passwordFor(office), QString());
        Settings::setServerPassword(office, QStringLiteral("server-secret"));
        QCOMPARE(Settings::passwordFor(file), QStringLiteral("file-secret"));
        QCOMPARE(Settings::databasePassword(), QStringLiteral("file-secret"));
        QCOMPARE(Settings::passwordFor(office), QStringLiteral("server-secret"));
        QCOMPARE(Settings::passwordFor(other), QString());
        // The same server, database and user however the location spells it.
        QCOMPARE(Settings::passwordFor(QStringLiteral("postgres://ann@DB.office:5433/projects?sslmode=verify-full")),
                 QStringLiteral("server-secret"));
        QCOMPARE(Settings::passwordFor(QStringLiteral("postgresql://ann@/projects?host=db.office&port=5433")),
                 QStringLiteral("server-secret"));
        QCOMPARE(Settings::passwordFor(QStringLiteral("postgresql://bob@db.office:5433/projects")), QString());
        // A password equal to the built-in file password is a password like
        // any other on a server.
        Settings::setServerPassword(other, Settings::defaultDatabasePassword());
        QCOMPARE(Settings::passwordFor(other), Settings::defaultDatabasePassword());
        // Kept in the owner-only store; an empty one forgets it.
        QCOMPARE(othersBits(Settings::startupStorePath()), QFile::Permissions());
        Settings::setServerPassword(office, QString());
        QCOMPARE(Settings::passwordFor(office), QString());
        QCOMPARE(Settings::passwordFor(other), Settings::defaultDatabasePassword());
        QCOMPARE(Settings::databasePassword(), QStringLiteral("file-secret"));
    }

    // A server password kept under a socket folder's location survives the
    // settings store's own key rules (slashes, "@", ":").
    void socketLocationsKeepTheirPasswords()
    {
        const QString a = QStringLiteral("postgresql://ann@/projects?host=%2Ftmp%2Fone%2F%2Fsock");
        const QString b = QStringLiteral("postgresql://ann@/projects?host=%2Ftmp%2Fone%2Fsock");
        Settings::setServerPassword(a, QStringLiteral("pa"));
        Settings::setServerPassword(b, QStringLiteral("pb"));
        QCOMPARE(Settings::passwordFor(a), QStringLiteral("pa"));
        QCOMPARE(Settings::passwordFor(b), QStringLiteral("pb"));
    }

    void passwordIsTakenOutOfAStoredLocation_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the authority") << "postgresql://ann:hunter2@db.office:5433/projects?sslmode=require"
                                          << "postgresql://ann@db.office:5433/projects?sslmode=require";
        QTest::newRow("as a parameter") << "postgresql://ann@db.office/projects?password=hunter2&sslmode=require"
                                        << "postgresql://ann@db.office/projects?sslmode=require";
        QTest::newRow("encoded") << "postgresql://ann:hun%3Ater2@db.office/projects"
                                 << "postgresql://ann@db.office/projects";
        QTest::newRow("socket folder") << "postgresql://ann:hunter2@/projects?host=%2Ftmp%2Fs&port=5433"
                                       << "postgresql://ann@/projects?host=%2Ftmp%2Fs&port=5433";
    }
    // Given to setLocation or written into the store by hand: the location
    // is stored without it, and the password is that server's.
    void passwordIsTakenOutOfAStoredLocation()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        const QString password = ServerLocation::passwordIn(given);
        QVERIFY(password.startsWith(QLatin1String("hun")));
        auto storedLocn = [] {
            QSettings raw(Settings::startupStorePath(), QSettings::IniFormat);
            return raw.value(QStringLiteral("Startup/Locn")).toString();
        };

        Settings::setLocation(given);
        QCOMPARE(storedLocn(), stored);
        QCOMPARE(Settings::location(), stored);
        QCOMPARE(Settings::passwordFor(stored), password);

        Settings::setServerPassword(stored, QString());
        {
            QSettings raw(Settings::startupStorePath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Startup/Locn"), given);
        }
        QCOMPARE(Settings::location(), stored);
        QCOMPARE(storedLocn(), stored);
        QCOMPARE(Settings::passwordFor(stored), password);
        QCOMPARE(othersBits(Settings::startupStorePath()), QFile::Permissions());
    }

    // A location for this run only keeps its password for this run only.
    void sessionLocationPasswordIsForThisRun()
    {
        const QString stored = QStringLiteral("/srv/office/Workbrim.mdb");
        Settings::setLocation(stored);
        Settings::setSessionLocation(QStringLiteral("postgresql://ann:hunter2@db.office/projects"));
        const auto endSession = qScopeGuard([] { Settings::setSessionLocation(QString()); });
        const QString clean = QStringLiteral("postgresql://ann@db.office/projects");
        QCOMPARE(Settings::location(), clean);
        QCOMPARE(Settings::passwordFor(clean), QStringLiteral("hunter2"));
        QCOMPARE(Settings::serverPassword(clean), QString());
        QFile store(Settings::startupStorePath());
        QVERIFY(store.open(QIODevice::ReadOnly));
        QVERIFY(!store.readAll().contains("hunter2"));
    }

    void serverIdentity_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("identity");
        QTest::newRow("file") << "/srv/a.mdb" << "";
        QTest::newRow("full") << "postgresql://ann@db.office:5433/projects?sslmode=require" << "ann@db.office:5433/projects";
        QTest::newRow("default port") << "postgresql://ann@db.office/projects" << "ann@db.office:5432/projects";
        QTest::newRow("host as parameter") << "postgresql://ann@/projects?host=%2Ftmp%2Fs" << "ann@/tmp/s:5432/projects";
        QTest::newRow("password ignored") << "postgresql://ann:pw@db.office/projects" << "ann@db.office:5432/projects";
        QTest::newRow("no user") << "postgresql://db.office/projects" << "@db.office:5432/projects";
    }
    void serverIdentity()
    {
        QFETCH(QString, location);
        QFETCH(QString, identity);
        QCOMPARE(ServerLocation::identity(location), identity);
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
