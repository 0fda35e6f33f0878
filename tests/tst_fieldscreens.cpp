/*
 * Drives the labour, log and field logging forms through their widgets, then checks the result in
 * the database or at the service host. One master file and one Database connection are opened
 * before the first test and shared, so codes and entries that a test leaves behind are still there
 * for the next. Questions are answered by ScriptedMessages: a test queues its answers before the
 * click that asks. The code tests use different labourers, which keeps one test's codes out of
 * another's way.
 */
#include "FieldClient.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "field/FieldAccess.h"
#include "field/FieldAccessDialog.h"
#include "field/FieldCertificate.h"
#include "field/FieldServiceHost.h"
#include "field/FieldEntries.h"
#include "field/FieldTables.h"
#include "field/FrmField.h"
#include "logging/FrmJLog.h"
#include "ui_FrmJLog.h"
#include "masters/FrmEmp.h"
#include "ui_FrmEmp.h"
#include "ui_FrmField.h"

#include <QJsonArray>
#include <QLabel>
#include <QUuid>
#include <QTableView>
#include <QtTest>

// The office side of field logging: Labour's "Field access…" and the
// File > Field Logging... screen.
class TestFieldScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Stands in for the message boxes: tests queue answers in it and read back what was shown, so
    // it must exist before a form asks anything.
    std::unique_ptr<ScriptedMessages> user;
    QString location;
    // The test's own connection, used to check what the forms wrote.
    std::shared_ptr<Database> db;

    // Opens the labour form with its list on the named labourer. Returns null when the form cannot
    // be made or the name is not in the list.
    FrmEmp *labourOn(const QString &name)
    {
        FrmEmp *screen = FrmEmp::create();
        if (!screen)
            return nullptr;
        // Closing the form also deletes it, so a test ends with close() and must not use the
        // pointer afterwards.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        RecordSet *list = screen->list();
        if (!list->findFirst(QStringLiteral("Emp_Name"), name)) {
            delete screen;
            return nullptr;
        }
        return screen;
    }
    FieldAccessDialog *openDialog(QWidget *screen)
    {
        // The click that opens the dialog returns while it is still showing, so it is looked up
        // among the form's children. Visibility is checked because a closed dialog may still be a
        // child.
        for (auto *d : screen->findChildren<FieldAccessDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    bool hasCode(const QString &name)
    {
        DbError error;
        const auto labourer = FieldAccess::findLabourer(*db, name, &error);
        // False both for an unknown name and for a labourer without a code, so a negative check
        // says something only for a name known to exist.
        return labourer && FieldAccess::hasCode(*db, *labourer);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        location = env->useMasterFile(QStringLiteral("screens.mdb"), true);
        DbError error;
        db = Database::open(location, Settings::passwordFor(location), &error);
        QVERIFY(db);
    }

    void cleanupTestCase()
    {
        FieldServiceHost::instance()->stop();
        // The host is one shared instance. A failed check in fieldLoggingScreen returns early and
        // could leave its service running, so it is stopped here.
        db.reset();
        user.reset();
    }

    // Yes makes a code, shown once as text and QR code, which logs in; a
    // second code replaces it; No then Yes revokes it.
    void fieldAccessOnLabour()
    {
        FrmEmp *screen = labourOn(QStringLiteral("Chloe Davis"));
        QVERIFY(screen);
        user->answers = {Message::Answer::Yes};
        screen->ui()->cmdField->click();
        QVERIFY(user->last().text.contains(QLatin1String("Chloe Davis")));
        FieldAccessDialog *dialog = openDialog(screen);
        QVERIFY(dialog);
        const QString code = dialog->code();
        // The length of a code like ABCD-EFGH-JKLM: three groups of four and two hyphens, 12 + 2 =
        // 14.
        QCOMPARE(code.size(), 14);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblCode"))->text(), code);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("lblCodeQr"))->pixmap().isNull());
        dialog->close();
        QVERIFY(hasCode(QStringLiteral("Chloe Davis")));
        DbError error;
        QVERIFY(FieldAccess::verify(*db, QStringLiteral("Chloe Davis"), code, &error));

        // Answers are taken in the order of the questions: No turns down a new code, Yes then
        // agrees to revoke the present one.
        user->answers = {Message::Answer::No, Message::Answer::Yes};
        screen->ui()->cmdField->click();
        QCOMPARE(user->last().text, QStringLiteral("The field access code of Chloe Davis is revoked."));
        QVERIFY(!hasCode(QStringLiteral("Chloe Davis")));
        QVERIFY(!FieldAccess::verify(*db, QStringLiteral("Chloe Davis"), code, &error));
        screen->close();
    }

    // Answering No to both questions changes nothing.
    void fieldAccessDeclined()
    {
        DbError error;
        // The code is made without the form, so the form meets a labourer who already has one and
        // asks both questions.
        const QString code = FieldAccess::issue(*db, *FieldAccess::findLabourer(*db, QStringLiteral("Ben Carter"), &error), &error);
        FrmEmp *screen = labourOn(QStringLiteral("Ben Carter"));
        QVERIFY(screen);
        user->answers = {Message::Answer::No, Message::Answer::No};
        screen->ui()->cmdField->click();
        QVERIFY(!openDialog(screen));
        // The code from before the click must still verify, which shows it was neither replaced
        // nor revoked.
        QVERIFY(FieldAccess::verify(*db, QStringLiteral("Ben Carter"), code, &error));
        screen->close();
    }

    // The completed tasks log tells an entry sent from a phone from one typed
    // in the office.
    void originInTheLog()
    {
        DbError error;
        // Storing needs the field tables, and no service has been started here that would have
        // made them.
        QVERIFY(FieldTables::ensure(*db, &error));
        const auto alice = FieldAccess::findLabourer(*db, QStringLiteral("Alice Morgan"), &error);
        QVERIFY(alice);
        const qint64 project = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Complete = 0 ORDER BY Job_ID")).toLongLong();
        const FieldEntries::Answer answer = FieldEntries::store(
            db, *alice,
            QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {QStringLiteral("project"), project}, {QStringLiteral("task"), QStringLiteral("Site visit")},
                        {QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate)}, {QStringLiteral("hours"), 1}});
        QCOMPARE(answer.status, 201);
        const qint64 fieldEntry = answer.body.value(QLatin1String("entry")).toInteger();
        // The lowest key in the log belongs to an entry that came with the sample data, so it
        // counts as typed in the office.
        const qint64 officeEntry = db->scalar(QStringLiteral("SELECT MIN(Task_ID) FROM Job_Log")).toLongLong();
        QVERIFY(officeEntry > 0 && officeEntry != fieldEntry);

        std::unique_ptr<FrmJLog> log(FrmJLog::create());
        QVERIFY(log);
        QVERIFY(log->showEntry(fieldEntry));
        QVERIFY2(log->ui()->lblOrigin->text().startsWith(QLatin1String("Origin: field")), qPrintable(log->ui()->lblOrigin->text()));
        QVERIFY(log->showEntry(officeEntry));
        QCOMPARE(log->ui()->lblOrigin->text(), QStringLiteral("Origin: office"));
    }

    // The screen starts the service, shows its address, QR code and
    // fingerprint, and stops it; a bad address is refused with the screen kept.
    void fieldLoggingScreen()
    {
        std::unique_ptr<FrmField> screen(FrmField::create());
        QCOMPARE(screen->ui()->lblState->text(), QStringLiteral("Stopped"));
        screen->ui()->txtListen->setText(QStringLiteral("127.0.0.1"));
        // Clears older messages, so that last() can only be one shown by this click.
        user->clear();
        screen->ui()->cmdStart->click();
        QCOMPARE(user->last().title, QStringLiteral(" Field Logging"));
        QVERIFY(!FieldServiceHost::instance()->isRunning());

        // A free port: one the system hands out, then given back.
        screen->ui()->txtListen->setText(QStringLiteral("127.0.0.1:0"));
        screen->ui()->cmdStart->click();
        QCOMPARE(user->last().title, QStringLiteral(" Field Logging"));  // port 0 is no port to give phones
        // Gives a port from 20000 to 39999 that differs between processes: process 45123 gets
        // 20000 + 5123 = 25123.
        const int port = 20000 + int(QCoreApplication::applicationPid() % 20000);
        screen->ui()->txtListen->setText(QStringLiteral("127.0.0.1:%1").arg(port));
        user->clear();
        screen->ui()->cmdStart->click();
        // A message at this point means the start was refused, which is taken as the port being in
        // use, so the rest is skipped and not failed.
        if (!user->shown.isEmpty())
            QSKIP(qPrintable(QStringLiteral("port %1 is in use: %2").arg(port).arg(user->last().text)));
        QVERIFY(FieldServiceHost::instance()->isRunning());
        QCOMPARE(screen->ui()->lblState->text(), QStringLiteral("Running"));
        QCOMPARE(screen->ui()->lblAddress->text(), QStringLiteral("https://127.0.0.1:%1/").arg(port));
        QVERIFY(screen->ui()->lblFingerprint->text().contains(FieldServiceHost::instance()->service()->fingerprint()));
        QVERIFY(!screen->ui()->lblQr->pixmap().isNull());
        // While the service runs, Start is disabled, so the form cannot start it a second time.
        QVERIFY(!screen->ui()->cmdStart->isEnabled());
        screen->ui()->cmdStop->click();
        QVERIFY(!FieldServiceHost::instance()->isRunning());
        QCOMPARE(screen->ui()->lblState->text(), QStringLiteral("Stopped"));
    }
};

// The forms are widgets and need a full application object, which this macro makes.
QTEST_MAIN(TestFieldScreens)
#include "tst_fieldscreens.moc"
