/*
 * Tests how the program asks for and changes the password of a locked master file, with
 * ScriptedMessages in the place of the user. Each test and data row gets a new environment and a
 * new scripted user. A test queues the answers first and then triggers the action, because the
 * questions are asked and answered inside that call. Afterwards it compares the recorded requests
 * and messages, the stored setting and what really opens the file.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/PasswordPrompt.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmClnt.h"

#include <QSettings>
#include <QtTest>

// The program asks for a master file's password when the kept one does not
// open it, and changes the file's password on request.
class TestPasswords : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Holds the queued answers and records what was asked and shown.
    std::unique_ptr<ScriptedMessages> user;
    QString location;

    // Reads the settings store directly instead of asking Settings, so it shows what was really
    // kept and not a password that holds for this run only.
    static QString storedPassword()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Workbrim"));
        return store.value(QStringLiteral("Startup/DbPassword")).toString();
    }
    // Tries a password and reports only the kind of error, DbError::None on success. The opened
    // database is dropped at once, so no connection stays behind to disturb a later attempt.
    static DbError::Kind openWith(const QString &location, const QString &password)
    {
        DbError error;
        Database::open(location, password, &error);
        return error.kind;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        location = env->useMasterFile(QStringLiteral("locked.mdb"));
    }
    void cleanup()
    {
        // The password for this run is held through static Settings calls and not by the
        // environment object, so it is cleared by hand; otherwise it could carry over into the
        // next test.
        Settings::setPasswordForThisRun(location, QString());
        user.reset();
        env.reset();
    }

    void wrongKeptPasswordIsAskedFor_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("for this run") << false;
        QTest::newRow("remembered") << true;
    }
    void wrongKeptPasswordIsAskedFor()
    {
        QFETCH(bool, remember);
        if (TestEnvironment::onServer())
            QSKIP("a file's password");
        // With a wrong password kept, the first attempt to open the file fails and the prompt has
        // to appear.
        Settings::setDatabasePassword(QStringLiteral("not the password"));
        user->passwordsToGive << PasswordAnswer{Settings::defaultDatabasePassword(), remember};
        QPointer<FrmClnt> screen = FrmClnt::create();
        QVERIFY(screen);
        // Exactly one request means that the given answer was accepted at the first try. The
        // checks below add that it named the file, asked for the existing password and not a new
        // one, and showed no message.
        QCOMPARE(user->passwordRequests.size(), 1);
        QVERIFY(user->passwordRequests.first().prompt.contains(QStringLiteral("locked.mdb")));
        QVERIFY(!user->passwordRequests.first().newPassword);
        QVERIFY(user->shown.isEmpty());
        // Only a remembered answer replaces the stored password. Otherwise the wrong one stays in
        // the store although the screen has opened.
        QCOMPARE(storedPassword(), remember ? Settings::defaultDatabasePassword() : QStringLiteral("not the password"));
        delete screen;
    }

    void cancelledAskKeepsTheScreenShutWithTheMessage()
    {
        if (TestEnvironment::onServer())
            QSKIP("a file's password");
        Settings::setDatabasePassword(QStringLiteral("not the password"));
        // No answer is queued, so the scripted user cancels and no screen is created.
        QVERIFY(!FrmClnt::create());
        QCOMPARE(user->passwordRequests.size(), 1);
        // The expected text is taken from Availability, so a change of wording there does not
        // break this test.
        QCOMPARE(user->last().text, Availability::messageFor(DbError(DbError::WrongPassword)).text);
    }

    void aWrongAnswerIsAskedAgain()
    {
        if (TestEnvironment::onServer())
            QSKIP("a file's password");
        Settings::setDatabasePassword(QStringLiteral("not the password"));
        // The first answer fails and leads to the second request, which makes the count of two
        // below.
        user->passwordsToGive << PasswordAnswer{QStringLiteral("still wrong"), false}
                              << PasswordAnswer{Settings::defaultDatabasePassword(), false};
        QPointer<FrmClnt> screen = FrmClnt::create();
        QVERIFY(screen);
        QCOMPARE(user->passwordRequests.size(), 2);
        delete screen;
    }

    void changingThePasswordReEncryptsTheFile_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void changingThePasswordReEncryptsTheFile()
    {
        QFETCH(bool, confirmed);
        if (TestEnvironment::onServer())
            QSKIP("a file's password");
        // Read before the change, since afterwards the settings may hold the new password.
        const QString old = Settings::databasePassword();
        user->passwordsToGive << PasswordAnswer{QStringLiteral("n3w p\u00e4ss"), false};
        user->answers << (confirmed ? Message::Answer::Yes : Message::Answer::No);
        PasswordPrompt::changeMasterFilePassword(nullptr);
        QVERIFY(user->passwordRequests.first().newPassword);
        // The warning names every workstation and defaults to No.
        QVERIFY(user->shown.first().text.contains(QStringLiteral("Every workstation")));
        QCOMPARE(user->shown.first().defaultAnswer, Message::Answer::No);
        const QString expected = confirmed ? QStringLiteral("n3w p\u00e4ss") : old;
        QCOMPARE(Settings::databasePassword(), expected);
        // Checked in both directions. After a yes the new password opens the file and the old one
        // is refused; after a no it is the other way round, which shows that the file was left
        // untouched.
        QCOMPARE(openWith(location, expected), DbError::None);
        QCOMPARE(openWith(location, confirmed ? old : QStringLiteral("n3w p\u00e4ss")), DbError::WrongPassword);
        // The file's rows came through whole.
        DbError error;
        const auto db = Database::open(location, expected, &error);
        QVERIFY(db && db->hasMasterSchema(&error));
    }

    void aServerLoginIsNotChangedHere()
    {
        Settings::setLocation(QStringLiteral("postgresql://ann@db.example.com/jobs"));
        // For a server location the call must end with a message about the server, before any
        // password is asked for.
        PasswordPrompt::changeMasterFilePassword(nullptr);
        QVERIFY(user->passwordRequests.isEmpty());
        QVERIFY(user->last().text.contains(QStringLiteral("server")));
    }
};

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
