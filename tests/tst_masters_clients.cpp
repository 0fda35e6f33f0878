/*
 * Drives the client list form on a master file and checks what it shows, what it asks and what
 * ends up in the Client table. init() sets up the database and opens the form, a test then works
 * the form's own widgets, and cleanup() takes both down again. Tests seed and read the table
 * through db, beside the form, so rows inserted that way call for reopen() before the grid is
 * used. Messages from the form are looked up in user, where the answer to a question must be
 * queued before the press that asks it.
 */
#include "ScreenTest.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmClnt.h"
#include "ui_FrmClnt.h"

#include <QHeaderView>
#include <QtTest>

// Qt Test calls init() and cleanup() around each data row, so a test gets its own form. The exact
// row counts below rely on the Client table being empty at the start.
class TestClients : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmClnt> screen;

    // Deleting through the QPointer does nothing if the form is already gone. WA_DeleteOnClose
    // makes a closed form delete itself, which turns the pointer null; editCloseDiscards() waits
    // for that. The result is false when create() gives no form.
    bool reopen()
    {
        delete screen;
        screen = FrmClnt::create();
        if (screen) {
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
        }
        return screen;
    }
    // Needs an open form: screen is null after the form has closed or create() has failed.
    Ui::FrmClnt *ui() { return screen->ui(); }
    QVariant scalar(const QString &sql) { return db->scalar(sql); }
    // QVERIFY returns from this helper only. A failed insert marks the test as failed, but the
    // caller carries on.
    void addClient(const QString &code, const QString &name)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES (?, ?)"), {code, name}));
    }

private slots:
    void init()
    {
        QVERIFY(begin(QStringLiteral("clients.mdb")));
        QVERIFY(reopen());
    }
    // The form goes first, while the database, the message script and the environment still exist.
    void cleanup()
    {
        delete screen;
        db.reset();
        user.reset();
        env.reset();
    }

    void addEnabling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "Acme" << "AC" << true;
        QTest::newRow("name only") << "Acme" << "" << false;
        QTest::newRow("code only") << "" << "AC" << false;
    }
    void addEnabling()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        QVERIFY(!ui()->cmdCAdd->isEnabled());
        ui()->txtClient->setText(name);
        ui()->txtCCode->setText(code);
        QCOMPARE(ui()->cmdCAdd->isEnabled(), enabled);
    }

    // The grid must ignore case: in plain byte order "acme" would come after "Zulu Pty", yet it is
    // expected in the first row.
    void addStoresEveryFieldAndListsByName()
    {
        addClient(QStringLiteral("ZZ"), QStringLiteral("Zulu Pty"));
        QVERIFY(reopen());
        ui()->txtClient->setText(QStringLiteral("acme"));
        ui()->txtCCode->setText(QStringLiteral("AC"));
        ui()->txtCSuburb->setText(QStringLiteral("Northgate"));
        ui()->txtCEmail->setText(QStringLiteral("jane@example.com"));
        QTest::mouseClick(ui()->cmdCAdd, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Client")).toInt(), 2);
        // In SQL, joining with NULL gives NULL, so the trailing empty part shows that the
        // untouched fax was stored as empty text and not as NULL.
        QCOMPARE(scalar(QStringLiteral("SELECT Client_Suburb || '|' || Client_Email || '|' || Client_Fax FROM Client WHERE Code = 'AC'")).toString(),
                 QStringLiteral("Northgate|jane@example.com|"));
        QCOMPARE(ui()->txtClient->text(), QString());
        QCOMPARE(ui()->txtCSuburb->text(), QString());
        QCOMPARE(ui()->dbgClients->model()->index(0, 1).data().toString(), QStringLiteral("acme"));
        // The same name again is allowed.
        ui()->txtClient->setText(QStringLiteral("acme"));
        ui()->txtCCode->setText(QStringLiteral("AC2"));
        QTest::mouseClick(ui()->cmdCAdd, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Client")).toInt(), 3);
        QVERIFY(user->shown.isEmpty());
    }

    // In edit mode the grid stays usable, and moving to another row stores the typed changes of
    // the row being left.
    void editMovesWithTheGridAndKeepsChanges()
    {
        addClient(QStringLiteral("A1"), QStringLiteral("Alpha"));
        addClient(QStringLiteral("B1"), QStringLiteral("Bravo"));
        QVERIFY(reopen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        QCOMPARE(ui()->Frame3->title(), QStringLiteral("Edit This Client"));
        QVERIFY(ui()->dbgClients->isEnabled());
        QCOMPARE(ui()->txtClient->text(), QStringLiteral("Alpha"));
        ui()->txtCPhone->setText(QStringLiteral("555"));
        ui()->dbgClients->selectRow(1);
        QCOMPARE(ui()->txtClient->text(), QStringLiteral("Bravo"));
        // Checked before Save is pressed: the row change alone has written Alpha's phone.
        QCOMPARE(scalar(QStringLiteral("SELECT Client_Phone FROM Client WHERE Code = 'A1'")).toString(), QStringLiteral("555"));
        ui()->txtCFax->setText(QStringLiteral("777"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Client_Fax FROM Client WHERE Code = 'B1'")).toString(), QStringLiteral("777"));
        QVERIFY(!ui()->cmdCAdd->isHidden());
        QCOMPARE(ui()->Frame3->title(), QStringLiteral("Enter a New Client"));
        QCOMPARE(ui()->txtClient->text(), QString());
        // Returning to add mode empties the fields. This makes sure that the emptying was not
        // written to Bravo's row as an edit.
        QCOMPARE(scalar(QStringLiteral("SELECT Client FROM Client WHERE Code = 'B1'")).toString(), QStringLiteral("Bravo"));
    }

    void editSaveWithNothingPendingReturnsToAddMode()
    {
        addClient(QStringLiteral("A1"), QStringLiteral("Alpha"));
        addClient(QStringLiteral("B1"), QStringLiteral("Bravo"));
        QVERIFY(reopen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        ui()->txtCPhone->setText(QStringLiteral("555"));
        ui()->dbgClients->selectRow(1);  // writes Alpha's phone; nothing is pending now
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QVERIFY(user->shown.isEmpty());
        QVERIFY(!ui()->cmdCAdd->isHidden());
        QCOMPARE(scalar(QStringLiteral("SELECT Client_Phone FROM Client WHERE Code = 'A1'")).toString(), QStringLiteral("555"));
    }

    // Codes and names are in opposite orders, so sorting by code brings the other client to the
    // top while Alpha's phone is still unsaved. The edit must go to Alpha's row, B1, before the
    // fields load Bravo.
    void sortingWhileEditingKeepsTheTypedEdit()
    {
        addClient(QStringLiteral("B1"), QStringLiteral("Alpha"));
        addClient(QStringLiteral("A1"), QStringLiteral("Bravo"));
        QVERIFY(reopen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        ui()->txtCPhone->setText(QStringLiteral("777"));
        emit ui()->dbgClients->horizontalHeader()->sectionClicked(0);
        QCOMPARE(scalar(QStringLiteral("SELECT Client_Phone FROM Client WHERE Code = 'B1'")).toString(), QStringLiteral("777"));
        QCOMPARE(ui()->txtClient->text(), QStringLiteral("Bravo"));  // first by code now
    }

    void editCloseDiscards()
    {
        addClient(QStringLiteral("A1"), QStringLiteral("Alpha"));
        QVERIFY(reopen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        ui()->txtClient->setText(QStringLiteral("Changed"));
        QTest::mouseClick(ui()->cmdECls, Qt::LeftButton);
        // A form closed under WA_DeleteOnClose is deleted later, from the event loop, so the check
        // has to keep running events until the pointer is null.
        QTRY_VERIFY(screen.isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Client FROM Client")).toString(), QStringLiteral("Alpha"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QVERIFY(!ui()->cmdCDel->isEnabled());
        addClient(QStringLiteral("A1"), QStringLiteral("Alpha"));
        QVERIFY(reopen());
        QVERIFY(ui()->cmdCDel->isEnabled());
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        user->answers << (yes ? Message::Answer::Yes : Message::Answer::No);
        QTest::mouseClick(ui()->cmdCDel, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to delete this Client?\n\nA1 – Alpha"));
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Client")).toInt(), yes ? 0 : 1);
        QCOMPARE(ui()->cmdCDel->isEnabled(), !yes);
    }

    // Alpha has code B and Bravo code A, so the first row tells which order is in force. After
    // Charlie is added, code order would still start with Bravo; Alpha on top proves the return to
    // name order.
    void headingSortThenAddReturnsToNameOrder()
    {
        addClient(QStringLiteral("B"), QStringLiteral("Alpha"));
        addClient(QStringLiteral("A"), QStringLiteral("Bravo"));
        QVERIFY(reopen());
        emit ui()->dbgClients->horizontalHeader()->sectionClicked(0);
        QCOMPARE(screen->list()->recordSource(), QStringLiteral("SELECT * FROM Client ORDER by Code"));
        QCOMPARE(ui()->dbgClients->model()->index(0, 1).data().toString(), QStringLiteral("Bravo"));
        ui()->txtClient->setText(QStringLiteral("Charlie"));
        ui()->txtCCode->setText(QStringLiteral("C"));
        QTest::mouseClick(ui()->cmdCAdd, Qt::LeftButton);
        QCOMPARE(ui()->dbgClients->model()->index(0, 1).data().toString(), QStringLiteral("Alpha"));
    }

    // create() returns null after telling the user. Deleting the old form has already cleared the
    // pointer, so cleanup() has nothing left to delete.
    void missingMasterFileKeepsTheScreenShut()
    {
        delete screen;
        Settings::setLocation(QString());
        QVERIFY(!FrmClnt::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestClients)
#include "tst_masters_clients.moc"
