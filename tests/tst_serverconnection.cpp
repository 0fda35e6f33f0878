#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/StatusNote.h"
#include "db/ServerLocation.h"
#include "db/Settings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

// File > Connect to a Server and what the main window shows of a server
// location: fields refused with their names, locations built by encoding
// every part, TLS required over the network, passwords kept out of the
// location and apart from the master file's password, and an unencrypted
// connection named in the status bar.
class TestServerConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;

    static ServerChoice office()
    {
        return ServerChoice{QStringLiteral("db.office"), 5433, QStringLiteral("projects"), QStringLiteral("ann"),
                            QString(), {}};
    }

    std::unique_ptr<MdiMain> openMain()
    {
        auto w = std::make_unique<MdiMain>();
        w->show();
        return w;
    }

    static QAction *connectAction(MdiMain *w)
    {
        return w->findChild<QAction *>(QStringLiteral("mnuFileSrv"));
    }

    static QLabel *connectionNote(MdiMain *w)
    {
        return w->findChild<QLabel *>(QStringLiteral("lblConnectionSecurity"));
    }

    // What the stored settings file holds as the location, read past the
    // program's own reading.
    static QString storedLocation()
    {
        QSettings raw(Settings::startupStorePath(), QSettings::IniFormat);
        return raw.value(QStringLiteral("Startup/Locn")).toString();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        ProgramFolder::setPath(env->scratchPath(QStringLiteral("program")));
        MdiMain::setEndProgramHandler([] {});
    }

    void cleanup()
    {
        MdiMain::setEndProgramHandler(nullptr);
        ProgramFolder::setPath(QString());
        Settings::setSessionLocation(QString());
        user.reset();
        env.reset();
    }

    // ---- Refused fields ---------------------------------------------------

    void invalidFieldIsRefusedByName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("field");  // as the message names it

        const QString db = QStringLiteral("projects");
        const QString ann = QStringLiteral("ann");
        QTest::newRow("host with a shell command") << "127.0.0.1 ; rm -rf x" << 5432 << db << ann << "Host";
        QTest::newRow("host with a quote") << "127.0.0.1'" << 5432 << db << ann << "Host";
        QTest::newRow("host empty") << "" << 5432 << db << ann << "Host";
        QTest::newRow("host with a space") << "db office" << 5432 << db << ann << "Host";
        QTest::newRow("host with user info") << "evil@db.office" << 5432 << db << ann << "Host";
        QTest::newRow("host with a path") << "db.office/x" << 5432 << db << ann << "Host";
        QTest::newRow("host list") << "a.office,b.office" << 5432 << db << ann << "Host";
        QTest::newRow("label starting with a hyphen") << "-db.office" << 5432 << db << ann << "Host";
        QTest::newRow("address out of range") << "999.1.1.1" << 5432 << db << ann << "Host";
        QTest::newRow("address cut short") << "10.0.0." << 5432 << db << ann << "Host";
        QTest::newRow("IPv6 not closed") << "[::1" << 5432 << db << ann << "Host";
        QTest::newRow("IPv6 with a zone") << "fe80::1%eth0" << 5432 << db << ann << "Host";
        QTest::newRow("socket folder with a newline") << "/run/postgresql\nhost=evil" << 5432 << db << ann << "Host";
        QTest::newRow("port zero") << "db.office" << 0 << db << ann << "Port";
        QTest::newRow("port too high") << "db.office" << 65536 << db << ann << "Port";
        QTest::newRow("port negative") << "db.office" << -5432 << db << ann << "Port";
        QTest::newRow("database empty") << "db.office" << 5432 << "" << ann << "Database";
        QTest::newRow("database with a newline") << "db.office" << 5432 << "projects\nx" << ann << "Database";
        QTest::newRow("database too long") << "db.office" << 5432 << QString(64, QLatin1Char('d')) << ann << "Database";
        QTest::newRow("user with a tab") << "db.office" << 5432 << db << "ann\tx" << "User";
        QTest::newRow("user too long") << "db.office" << 5432 << db << QString(64, QLatin1Char('u')) << "User";
    }

    // The message names the field; the dialog comes back with everything
    // typed, password too; nothing is stored until a usable choice.
    void invalidFieldIsRefusedByName()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, userName);
        QFETCH(QString, field);
        const QString first = env->useMasterFile(QStringLiteral("First.mdb"));
        auto w = openMain();
        const ServerChoice typed{host, port, database, userName, QStringLiteral("typed-secret"), {}};
        user->serversToChoose << typed << std::nullopt;
        connectAction(w.get())->trigger();

        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.startsWith(QStringLiteral("The ") + field + QLatin1Char(' ')),
                 qPrintable(user->last().text));
        QCOMPARE(user->last().title, ServerChoice::problemTitle());
        QCOMPARE(user->last().icon, Message::Icon::Warning);
        QCOMPARE(user->serverRequests.size(), 2);
        const ServerChoice again = user->serverRequests.at(1);
        QCOMPARE(again.host, host);
        QCOMPARE(again.port, port);
        QCOMPARE(again.database, database);
        QCOMPARE(again.user, userName);
        QCOMPARE(again.password, QStringLiteral("typed-secret"));
        QCOMPARE(Settings::location(), first);
        QCOMPARE(Settings::databasePassword(), Settings::defaultDatabasePassword());
        QFile store(Settings::startupStorePath());
        QVERIFY(!store.open(QIODevice::ReadOnly) || !store.readAll().contains("typed-secret"));
    }

    void usableHostsAreTaken_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("location");
        QTest::newRow("name") << "db.office" << "postgresql://ann@db.office:5433/projects?sslmode=require";
        QTest::newRow("single label") << "dbhost" << "postgresql://ann@dbhost:5433/projects?sslmode=require";
        QTest::newRow("IPv4") << "192.0.2.10" << "postgresql://ann@192.0.2.10:5433/projects?sslmode=require";
        QTest::newRow("IPv6") << "2001:db8::7" << "postgresql://ann@[2001:db8::7]:5433/projects?sslmode=require";
        QTest::newRow("IPv6 in brackets") << "[::1]" << "postgresql://ann@[::1]:5433/projects?sslmode=require";
        QTest::newRow("socket folder") << "/var/run/postgresql"
                                       << "postgresql://ann@/projects?host=%2Fvar%2Frun%2Fpostgresql&port=5433";
    }
    // A TCP host must encrypt (sslmode=require); a socket folder on this
    // machine is left as libpq takes it.  The location reads back as chosen.
    void usableHostsAreTaken()
    {
        QFETCH(QString, host);
        QFETCH(QString, location);
        env->useMasterFile(QStringLiteral("First.mdb"));
        auto w = openMain();
        ServerChoice choice = office();
        choice.host = host;
        user->serversToChoose << choice;
        connectAction(w.get())->trigger();
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(Settings::location(), location);
        const QMap<QString, QString> read = ServerLocation::settings(location);
        QCOMPARE(read.value(QStringLiteral("host")), host.remove(QLatin1Char('[')).remove(QLatin1Char(']')));
        QCOMPARE(read.value(QStringLiteral("port")), QStringLiteral("5433"));
        QCOMPARE(read.value(QStringLiteral("dbname")), QStringLiteral("projects"));
        QCOMPARE(read.value(QStringLiteral("user")), QStringLiteral("ann"));
    }

    // Names that URI syntax would misread arrive at libpq as typed.
    void everyPartIsEncoded()
    {
        ServerChoice choice = office();
        choice.user = QStringLiteral("o'brien@x:y/z");
        choice.database = QStringLiteral("jobs & more?sslmode=disable#1");
        const QString location = choice.location();
        QCOMPARE(location, QStringLiteral("postgresql://o%27brien%40x%3Ay%2Fz@db.office:5433/"
                                          "jobs%20%26%20more%3Fsslmode%3Ddisable%231?sslmode=require"));
        const QMap<QString, QString> read = ServerLocation::settings(location);
        QCOMPARE(read.value(QStringLiteral("user")), choice.user);
        QCOMPARE(read.value(QStringLiteral("dbname")), choice.database);
        QCOMPARE(read.value(QStringLiteral("host")), choice.host);
        QCOMPARE(read.value(QStringLiteral("sslmode")), QStringLiteral("require"));
        QCOMPARE(ServerChoice::fromLocation(location).user, choice.user);
        QCOMPARE(ServerChoice::fromLocation(location).database, choice.database);
    }

    // The real dialog refuses on OK, names the field and stays open with
    // what was typed; correcting the field then closes it.
    void realDialogStaysOpenWithWhatWasTyped()
    {
        Dialogs::setPresenter(nullptr);  // the real dialogs; messages stay scripted
        const auto restore = qScopeGuard([this] { Dialogs::setPresenter(user.get()); });
        QStringList seen;
        QTimer::singleShot(0, [&seen] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("dlgServer"))
                return;
            auto *host = dialog->findChild<QLineEdit *>(QStringLiteral("txtHost"));
            auto *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            host->setText(QStringLiteral("127.0.0.1 ; rm -rf x"));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtDatabase"))->setText(QStringLiteral("projects"));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("pw"));
            ok->click();
            seen << (dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
            seen << host->text() << dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->text();
            host->setText(QStringLiteral("db.office"));
            ok->click();
        });
        const std::optional<ServerChoice> chosen = Dialogs::chooseServer(nullptr, ServerChoice());
        QCOMPARE(seen, QStringList({QStringLiteral("open"), QStringLiteral("127.0.0.1 ; rm -rf x"), QStringLiteral("pw")}));
        QCOMPARE(user->shown.size(), 1);
        QVERIFY(user->last().text.startsWith(QStringLiteral("The Host ")));
        QVERIFY(chosen);
        QCOMPARE(chosen->host, QStringLiteral("db.office"));
        QCOMPARE(chosen->database, QStringLiteral("projects"));
        QCOMPARE(chosen->password, QStringLiteral("pw"));
    }

    // ---- TLS ---------------------------------------------------------------

    void sslModeOfTheNewLocation_data()
    {
        QTest::addColumn<QString>("current");  // the location before
        QTest::addColumn<QString>("expected");
        QTest::newRow("from a file") << "/srv/Workbrim.mdb" << "postgresql://ann@db.office:5433/projects?sslmode=require";
        QTest::newRow("old default prefer") << "postgresql://ann@db.office:5433/projects?sslmode=prefer"
                                            << "postgresql://ann@db.office:5433/projects?sslmode=require";
        QTest::newRow("verify-full with its CA kept")
            << "postgresql://ann@db.office:5433/projects?sslmode=verify-full&sslrootcert=%2Fetc%2Foffice-ca.pem"
            << "postgresql://ann@db.office:5433/projects?sslmode=verify-full&sslrootcert=%2Fetc%2Foffice-ca.pem";
    }
    void sslModeOfTheNewLocation()
    {
        QFETCH(QString, current);
        QFETCH(QString, expected);
        Settings::setLocation(current);
        auto w = openMain();
        user->serversToChoose << office();
        connectAction(w.get())->trigger();
        QCOMPARE(Settings::location(), expected);
    }

    void unencryptedConnectionIsNamed_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("note");  // empty: none
        QTest::newRow("remote, disable") << "postgresql://ann@db.office/projects?sslmode=disable"
                                         << "Unencrypted connection to db.office";
        QTest::newRow("remote, prefer") << "postgresql://ann@192.0.2.10:5433/projects?sslmode=prefer"
                                        << "Connection to 192.0.2.10 may be unencrypted (sslmode=prefer)";
        QTest::newRow("remote, no sslmode") << "postgresql://ann@db.office/projects"
                                            << "Connection to db.office may be unencrypted (sslmode=prefer)";
        QTest::newRow("remote, allow") << "postgresql://ann@db.office/projects?sslmode=allow"
                                       << "Connection to db.office may be unencrypted (sslmode=allow)";
        QTest::newRow("remote host as a parameter") << "postgresql://ann@/projects?host=db.office&sslmode=disable"
                                                    << "Unencrypted connection to db.office";
        QTest::newRow("remote, require") << "postgresql://ann@db.office/projects?sslmode=require" << "";
        QTest::newRow("remote, verify-full") << "postgresql://ann@db.office/projects?sslmode=verify-full" << "";
        QTest::newRow("localhost") << "postgresql://ann@localhost/projects?sslmode=disable" << "";
        QTest::newRow("127.0.0.1") << "postgresql://ann@127.0.0.1/projects?sslmode=prefer" << "";
        QTest::newRow("::1") << "postgresql://ann@[::1]/projects?sslmode=disable" << "";
        QTest::newRow("socket folder") << "postgresql://ann@/projects?host=%2Fvar%2Frun%2Fpostgresql" << "";
        QTest::newRow("default socket") << "postgresql:///projects" << "";
        QTest::newRow("file") << "/srv/Workbrim.mdb" << "";
    }
    // Named in the status bar as the main window loads, and kept there
    // (not a passing message); a later location that encrypts clears it.
    void unencryptedConnectionIsNamed()
    {
        QFETCH(QString, location);
        QFETCH(QString, note);
        Settings::setLocation(location);
        auto w = openMain();
        QLabel *shown = connectionNote(w.get());
        QVERIFY(shown);
        QCOMPARE(shown->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(shown->text(), note);
        StatusNote::tell(QStringLiteral("Project saved"));
        QCOMPARE(shown->isVisible(), !note.isEmpty());

        user->filesToOpen << env->makeMasterFile(QStringLiteral("Local.mdb"));
        w->findChild<QAction *>(QStringLiteral("mnuFileOp"))->trigger();
        QVERIFY(!shown->isVisible());
    }

    // ---- Passwords ---------------------------------------------------------

    // The server's password is kept for its location; the master file's
    // password stays as it was.
    void connectKeepsTheServerPasswordApart()
    {
        Settings::setDatabasePassword(QStringLiteral("file-secret"));
        auto w = openMain();
        ServerChoice choice = office();
        choice.password = QStringLiteral("hunter2");
        user->serversToChoose << choice;
        connectAction(w.get())->trigger();
        const QString location = Settings::location();
        QCOMPARE(Settings::databasePassword(), QStringLiteral("file-secret"));
        QCOMPARE(Settings::passwordFor(location), QStringLiteral("hunter2"));
        QVERIFY(!location.contains(QLatin1String("hunter2")));
        QVERIFY(!w->windowTitle().contains(QLatin1String("hunter2")));
        QVERIFY(!StatusNote::current().contains(QLatin1String("hunter2")));

        // Connecting again without a password keeps the kept one.
        choice.password.clear();
        user->serversToChoose << choice;
        connectAction(w.get())->trigger();
        QCOMPARE(Settings::passwordFor(location), QStringLiteral("hunter2"));
        QCOMPARE(Settings::databasePassword(), QStringLiteral("file-secret"));
    }

    void passwordInALocationIsNeverShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("File > Open") << "open";
        QTest::newRow("written into the settings by hand") << "by hand";
        QTest::newRow("command line") << "command line";
    }
    // Neither stored, nor in the title or the status bar, and not dropped:
    // it opens that server.
    void passwordInALocationIsNeverShown()
    {
        QFETCH(QString, how);
        const QString given = QStringLiteral("postgresql://ann:hunter2@db.office:5433/projects?sslmode=require");
        const QString clean = QStringLiteral("postgresql://ann@db.office:5433/projects?sslmode=require");
        std::unique_ptr<MdiMain> w;
        if (how == QLatin1String("open")) {
            w = openMain();
            user->filesToOpen << given;
            w->findChild<QAction *>(QStringLiteral("mnuFileOp"))->trigger();
            QVERIFY(!StatusNote::current().contains(QLatin1String("hunter2")));
            QVERIFY(StatusNote::current().contains(clean));
        } else if (how == QLatin1String("by hand")) {
            {
                QSettings raw(Settings::startupStorePath(), QSettings::IniFormat);
                raw.setValue(QStringLiteral("Startup/Locn"), given);
            }
            w = openMain();
        } else {
            Settings::setSessionLocation(CommandLine::masterFile({QStringLiteral("tallyvane"), given}));
            w = openMain();
        }
        QCOMPARE(Settings::location(), clean);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tallyvane - ") + clean);
        QVERIFY(!storedLocation().contains(QLatin1String("hunter2")));
        QCOMPARE(Settings::passwordFor(clean), QStringLiteral("hunter2"));
        // A location named on the command line is for this run only, and so
        // is its password.
        QCOMPARE(Settings::serverPassword(clean).isEmpty(), how == QLatin1String("command line"));
    }
};

QTEST_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
