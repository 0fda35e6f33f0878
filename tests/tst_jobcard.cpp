/*
 * Drives the project card through its real widgets against a master file opened anew for each
 * test, then checks both the screen and the stored rows. Task and material rows are written at
 * once under the card's provisional key; saving stores the project and moves those rows to its
 * Job_ID, while cancelling or closing a new card deletes them. Tests open cards with newCard(),
 * fill the header before any rows, and read results back through scalar() and count() on the
 * test's own connection. Scripted messages stand in for the user, so an answer has to be queued
 * before the press that asks. Money is stored in ten-thousandths: 400000 is 40.00.
 */
#include "ScreenTest.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "projects/FrmJobCard.h"
#include "projects/ProvisionalKey.h"
#include "app/Refusals.h"
#include "db/RecordSet.h"
#include "ui_FrmJobCard.h"

#include <QHeaderView>
#include <QThread>
#include <QtTest>
#include <sqlcipher/sqlite3.h>

// The project card on a real master file: estimate, save, edit, complete.
class TestJobCard : public ScreenTest
{
    Q_OBJECT

    QList<QPointer<FrmJobCard>> cards;

    // Opens and shows a card and remembers it in cards. The list holds QPointers, which turn null
    // when a card is destroyed, so cards.last().isNull() tells whether the newest card is gone;
    // wait for that before opening another, or last() means the new one. Returns null when
    // create() refuses.
    FrmJobCard *newCard()
    {
        FrmJobCard *card = FrmJobCard::create();
        if (card) {
            // Closing destroys the card through a deferred delete, so it disappears only when the
            // event loop next runs. Tests therefore wait with QTRY_VERIFY or send the deferred
            // deletes themselves.
            card->setAttribute(Qt::WA_DeleteOnClose);
            card->show();
            cards << card;
        }
        return card;
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params); }
    // NULL and a missing row both become 0 here, so a test that must tell empty from zero has to
    // look at the QVariant from scalar().
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // Fills the four fields the card needs before Save and the entry tabs are enabled, so call it
    // on a new card before addTask() or addMaterial(). Acme and Ann are rows that init() stores,
    // which lets a save look up their contact details.
    void fillHeader(FrmJobCard *card, const QString &name = QStringLiteral("Kitchen"))
    {
        auto *ui = card->ui();
        ui->txtJob->setText(name);
        ui->txtJCode->setText(QStringLiteral("K-1"));
        ui->dbcClient->setEditText(QStringLiteral("Acme"));
        ui->dbcProLead->setEditText(QStringLiteral("Ann"));
    }
    // Types a task and presses Add, using the second button in edit mode because the two modes
    // have separate ones. Labour is chosen before the rate since choosing it fills in the rate: a
    // rate passed here replaces that one, and an empty one keeps it. A failing QVERIFY returns
    // from this helper only, and the calling test goes on.
    void addTask(FrmJobCard *card, const QString &step, const QString &labour, const QString &hours,
                 const QString &rate = QString())
    {
        auto *ui = card->ui();
        ui->dbcTask->setEditText(QStringLiteral("Install"));
        ui->txtEStep->setText(step);
        ui->dbcEEmp->setCurrentText(labour);
        if (!rate.isEmpty())
            ui->txtERate->setText(rate);
        ui->txtEHours->setText(hours);
        QVERIFY(ui->cmdTAdd->isEnabled() || ui->cmdTAdd2->isEnabled());
        QTest::mouseClick(card->isEditMode() ? ui->cmdTAdd2 : ui->cmdTAdd, Qt::LeftButton);
    }
    // Works like addTask() for a material line: the card takes price and supplier from the
    // Materials row of that name, so only the name and the number are entered.
    void addMaterial(FrmJobCard *card, const QString &material, const QString &number)
    {
        auto *ui = card->ui();
        ui->dbcMat->setCurrentText(material);
        ui->txtMatNo->setText(number);
        QTest::mouseClick(card->isEditMode() ? ui->cmdAdd2 : ui->cmdAdd, Qt::LeftButton);
    }
    // Saves a new card and returns the highest Job_ID, which is the saved project as long as new
    // ids are the highest. With no project stored the result is 0. The card may still exist on
    // return, waiting for its deferred delete.
    qint64 saveNew(FrmJobCard *card)
    {
        QTest::mouseClick(card->ui()->cmdJAdd, Qt::LeftButton);
        return scalar(QStringLiteral("SELECT max(Job_ID) FROM Job")).toLongLong();
    }

    // Counts the waits for another user's lock on a card's connection; each
    // wait gives up after a few short tries, as a busy timeout would.
    struct LockWaits {
        int count = 0;
        // SQLite passes the number of earlier calls for the same lock, so attempt 0 marks a new
        // wait and is the only one counted. Attempts 0, 1 and 2 sleep 5 ms and ask for another
        // try; attempt 3 returns 0 and the statement fails as busy, after about 15 ms.
        static int wait(void *self, int attempt)
        {
            if (attempt == 0)
                ++static_cast<LockWaits *>(self)->count;
            if (attempt >= 3)
                return 0;
            QThread::msleep(5);
            return 1;
        }
        // Installs the counter on the connection the card's record set uses, which is not the
        // test's own: a lock taken through db would not block its own connection. SQLite keeps one
        // busy handler per connection, so this replaces the one before. It also keeps the address
        // of this object, which has to live through every locked statement.
        void watch(FrmJobCard *card) { sqlite3_busy_handler(card->findChild<RecordSet *>()->database()->handle(), &LockWaits::wait, this); }
    };

private slots:
    // Runs before each test and before each data row, so no test sees the rows of another.
    void init()
    {
        // The typed hours such as 7.5 and the expected amounts such as $300.00 are written for
        // this locale; the machine's own could use a decimal comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("card.mdb")));
        // Rates of 40.00, 25.00 and 85.00 an hour. The one contractor lets the tests see that the
        // labour list is filtered by Type.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Contact, Emp_SRate) VALUES "
                                        "('Ann', 'Employee', 'ann@example.com', 400000), ('Bob', 'Employee', 'b', 250000), "
                                        "('Sparks', 'Contractor', 's', 850000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client, Client_Phone, Client_Suburb) VALUES ('AC', 'Acme', '555', 'Northgate')")));
        // Pipe costs 12.50 and Tap 64.00. Their suppliers sort the other way round from the order
        // in which the tests add them, so a sort by supplier is visible.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price, Supplier, Location) VALUES "
                                        "('P1', 'Pipe', 125000, 'Plumb Co', 'Rack'), ('T1', 'Tap', 640000, 'Acme Supply', 'Bin')")));
    }
    // Cards go first, while the database and the messages they may still use exist. A card that
    // has already closed is a null QPointer, and deleting null does nothing.
    void cleanup()
    {
        for (const auto &card : cards)
            delete card.data();
        cards.clear();
        db.reset();
        user.reset();
        env.reset();
    }

    void freshCard()
    {
        FrmJobCard *card = newCard();
        QVERIFY(card);
        auto *ui = card->ui();
        QCOMPARE(card->windowTitle(), QStringLiteral("Project Card"));
        QCOMPARE(ui->Label12->text(), QStringLiteral("PROJECT   CARD"));
        // A new card shows 0.00 without a currency sign. Once rows have been added or deleted the
        // total is worked out and reads $0.00 or more, so the two texts tell an untouched total
        // from a computed one.
        QCOMPARE(ui->txtLabTotal->text(), QStringLiteral("0.00"));
        QCOMPARE(ui->txtJQuote->text(), QStringLiteral("0.00"));
        QCOMPARE(ui->DTStart->date(), QDate::currentDate());
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 0);
        QVERIFY(!ui->cmdJAdd->isEnabled());
        // isHidden() is true only for a widget hidden on its own account, whereas isVisible()
        // would also be false for one on a tab that is not in front.
        QVERIFY(ui->chkComp->isHidden());
        QCOMPARE(ui->txtJCode->maxLength(), 10);
        QVERIFY(ProvisionalKey::isProvisional(card->cardKey()));
        // Ann and Bob; Sparks is a contractor and is left out until that option is chosen.
        QCOMPARE(ui->dbcEEmp->count(), 2);  // employees first
    }

    void headerRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("leader");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all four") << "N" << "C" << "Acme" << "Ann" << true;
        // Client and leader need text, not a match in the lists, so names without a stored row are
        // accepted.
        QTest::newRow("typed client and leader") << "N" << "C" << "Nobody" << "Someone" << true;
        QTest::newRow("no name") << "" << "C" << "Acme" << "Ann" << false;
        QTest::newRow("no code") << "N" << "" << "Acme" << "Ann" << false;
        QTest::newRow("no client") << "N" << "C" << "" << "Ann" << false;
        QTest::newRow("no leader") << "N" << "C" << "Acme" << "" << false;
    }
    void headerRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, client);
        QFETCH(QString, leader);
        QFETCH(bool, enabled);
        FrmJobCard *card = newCard();
        auto *ui = card->ui();
        // QLineEdit signals no change when it is given the text it already has. Setting x first
        // makes the change to an empty name a real one, so the rule is worked out again in that
        // row too.
        ui->txtJob->setText(QStringLiteral("x"));
        ui->txtJob->setText(name);
        ui->txtJCode->setText(code);
        ui->dbcClient->setEditText(client);
        ui->dbcProLead->setEditText(leader);
        QCOMPARE(ui->cmdJAdd->isEnabled(), enabled);
        // The tabs follow the same rule as Save, so rows can't be entered on a new card until its
        // header is complete.
        QCOMPARE(ui->SSTab1->isEnabled(), enabled);
    }

    // Follows the totals through two tasks: 40.00 × 7.5 gives 300.00, stored as 3000000, and 25.00
    // × 2 adds 50.00 to make 350.00.
    void tasksRaiseTheTotals()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        auto *ui = card->ui();
        ui->dbcEEmp->setCurrentText(QStringLiteral("Ann"));
        QCOMPARE(ui->txtERate->text(), QStringLiteral("40.00"));  // the charge rate
        addTask(card, QStringLiteral("2"), QStringLiteral("Ann"), QStringLiteral("7.5"));
        // The row is in the table before any save, filed under the card's provisional key.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ? AND Sub_Total = 3000000"), {card->cardKey()}), 1);
        QCOMPARE(ui->txtLabTotal->text(), QStringLiteral("$300.00"));
        QCOMPARE(ui->txtJQuote->text(), QStringLiteral("$300.00"));
        // quotedHours() is an optional and has a value only while the card has tasks, so it may be
        // dereferenced here after the first Add.
        QCOMPARE(*card->quotedHours(), 7.5);
        // A lower step goes first; the total is over all tasks.
        addTask(card, QStringLiteral("1"), QStringLiteral("Bob"), QStringLiteral("2"));
        QCOMPARE(ui->dbgTasks->model()->index(0, 3).data().toString(), QStringLiteral("Bob"));
        QCOMPARE(ui->txtLabTotal->text(), QStringLiteral("$350.00"));
        // A successful Add empties the hours, and that disables the button again, so the same task
        // can't go in twice by a second press.
        QCOMPARE(ui->txtEHours->text(), QString());
        QVERIFY(!ui->cmdTAdd->isEnabled());
        // Contractors list only contractors.
        QTest::mouseClick(ui->opCon, Qt::LeftButton);
        // Only Sparks is left in the list, and choosing him brings his own rate of 85.00.
        QCOMPARE(ui->dbcEEmp->count(), 1);
        ui->dbcEEmp->setCurrentText(QStringLiteral("Sparks"));
        QCOMPARE(ui->txtERate->text(), QStringLiteral("85.00"));
    }

    void deletingTheOnlyTaskEmptiesTheTotals_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void deletingTheOnlyTaskEmptiesTheTotals()
    {
        QFETCH(bool, yes);
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("7.5"));
        auto *ui = card->ui();
        QVERIFY(ui->cmdDelTask->isEnabled());
        // The question is asked and answered inside the click, so the answer has to be waiting
        // beforehand.
        user->answers << (yes ? Message::Answer::Yes : Message::Answer::No);
        QTest::mouseClick(ui->cmdDelTask, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to remove this Task?\n\nStep 1 – Install (Ann, 7.5 hours)"));
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(ui->txtLabTotal->text(), yes ? QStringLiteral("$0.00") : QStringLiteral("$300.00"));
        // With the last task gone the hours have no value at all, which differs from a sum of
        // zero. After No they are still there.
        QCOMPARE(card->quotedHours().has_value(), !yes);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), yes ? 0 : 1);
    }

    // After Add the focus goes back to the first field of the entry, never on
    // to Delete: Enter pressed again asks nothing and deletes nothing.
    void addLeavesTheFocusOnTheFirstField_data()
    {
        QTest::addColumn<bool>("material");
        QTest::addColumn<bool>("editMode");
        QTest::newRow("task") << false << false;
        QTest::newRow("material") << true << false;
        QTest::newRow("task in edit mode") << false << true;
        QTest::newRow("material in edit mode") << true << true;
    }
    void addLeavesTheFocusOnTheFirstField()
    {
        QFETCH(bool, material);
        QFETCH(bool, editMode);
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("2"));
        addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("1"));
        // In edit mode the same entry goes through the second set of buttons. The new card is
        // saved first, with one task and one material, and the project is then opened on another
        // card.
        if (editMode) {
            const qint64 id = saveNew(card);
            // The saved card has to be gone before the next newCard(), because cards.last() then
            // refers to the new one.
            QTRY_VERIFY(cards.last().isNull());
            card = newCard();
            QVERIFY(card->setUpForEdit(id));
        }
        auto *ui = card->ui();
        // A widget on a tab that is not in front can't take the focus, so the right tab is brought
        // forward first.
        ui->SSTab1->setCurrentIndex(material ? 1 : 0);
        card->activateWindow();
        // hasFocus() is true only in the active window. Without this wait the focus checks would
        // depend on how fast the window system is.
        QVERIFY(QTest::qWaitForWindowActive(card));
        // Drops what the set-up has shown, so that the empty list checked below speaks for the
        // second Enter alone.
        user->clear();
        // Counts are compared with these starting values because the set-up already stored one row
        // of each kind.
        const int tasks = count(QStringLiteral("SELECT count(*) FROM Job_Task"));
        const int materials = count(QStringLiteral("SELECT count(*) FROM Job_Materials"));

        if (material)
            addMaterial(card, QStringLiteral("Tap"), QStringLiteral("2"));
        else
            addTask(card, QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("3"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), tasks + (material ? 0 : 1));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), materials + (material ? 1 : 0));
        QWidget *first = material ? static_cast<QWidget *>(ui->dbcMat) : ui->dbcTask;
        QVERIFY(ScreenDriver::hasFocusInWindow(first));
        // Covers the delete buttons of both modes, whichever of them is showing.
        for (QWidget *del : {ui->cmdDelTask, ui->cmdDelTask2, ui->cmdDel, ui->cmdDelMat2})
            QVERIFY(!del->hasFocus());

        // Enter goes to the widget the card itself says has the focus, as it would from the
        // keyboard. The checks after it want no question and no change in either table.
        QTest::keyClick(card->focusWidget(), Qt::Key_Return);
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), tasks + (material ? 0 : 1));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), materials + (material ? 1 : 0));
    }

    // Removing a material names it; Enter answers No.
    void removeMaterialNamesIt()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        addMaterial(card, QStringLiteral("Tap"), QStringLiteral("2"));
        user->answers << Message::Answer::No;
        QTest::mouseClick(card->ui()->cmdDel, Qt::LeftButton);
        // The text is made of the number, the name and the code from Materials, so the user can
        // see which line is about to go.
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to remove this Material?\n\n2 × Tap (T1)"));
        QCOMPARE(user->last().title, QStringLiteral("Delete Confirmation"));
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), 1);
    }

    // What each action did is told in the status bar; a new row is selected
    // wherever the grid's order puts it.
    void actionsTellTheStatusBar_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("note");
        QTest::newRow("add task") << "add task" << "Task added";
        QTest::newRow("delete task") << "delete task" << "1 task deleted";
        QTest::newRow("add material") << "add material" << "Material added";
        QTest::newRow("delete material") << "delete material" << "1 material deleted";
        QTest::newRow("save new project") << "save new" << "Project saved";
        QTest::newRow("save edited project") << "save edit" << "Project saved";
    }
    void actionsTellTheStatusBar()
    {
        QFETCH(QString, action);
        QFETCH(QString, note);
        StatusBarStandIn statusBar;
        FrmJobCard *card = newCard();
        fillHeader(card);
        auto *ui = card->ui();
        // Step 5 leaves room for a step that sorts before it, so a new row can land above an old
        // one.
        addTask(card, QStringLiteral("5"), QStringLiteral("Ann"), QStringLiteral("1"));
        addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("1"));
        if (action == QLatin1String("save edit")) {
            const qint64 id = saveNew(card);
            QTRY_VERIFY(cards.last().isNull());
            card = newCard();
            QVERIFY(card->setUpForEdit(id));
            ui = card->ui();
        }
        // Adding and saving in the set-up leave notes of their own; clearing them makes sure that
        // the text compared at the end comes from the action under test.
        statusBar.clear();
        if (action == QLatin1String("add task")) {
            // Step 1 sorts before step 5: the new task is the first row.
            addTask(card, QStringLiteral("1"), QStringLiteral("Bob"), QStringLiteral("2"));
            QCOMPARE(ui->dbgTasks->currentIndex().row(), 0);
            QCOMPARE(ui->dbgTasks->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("Bob"));
            QVERIFY(ui->dbgTasks->selectionModel()->isRowSelected(0));
        } else if (action == QLatin1String("delete task")) {
            // No answer is queued here or for the material, yet a deletion is expected: with an
            // empty script the question counts as answered Yes.
            QTest::mouseClick(ui->cmdDelTask, Qt::LeftButton);
        } else if (action == QLatin1String("add material")) {
            addMaterial(card, QStringLiteral("Tap"), QStringLiteral("2"));
            // Pipe is already in row 0, so the added Tap is row 1 and must be the current one.
            QCOMPARE(ui->dbgMats->currentIndex().row(), 1);
        } else if (action == QLatin1String("delete material")) {
            QTest::mouseClick(ui->cmdDel, Qt::LeftButton);
        } else if (action == QLatin1String("save new")) {
            saveNew(card);
        } else {
            QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        }
        QCOMPARE(statusBar.text(), note);
    }

    void materialsPriceTheLine()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        auto *ui = card->ui();
        addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("3"));
        // Four columns are compared as one string, and a NULL in any of them would make the whole
        // result NULL and fail. The cost is 125000 × 3 = 375000. The CAST makes the number read 3
        // even if it is held as 3.0.
        QCOMPARE(scalar(QStringLiteral("SELECT CAST(Number AS INTEGER) || '|' || UnitCost || '|' || SubCost || '|' || Supplier FROM Job_Materials")).toString(),
                 QStringLiteral("3|125000|375000|Plumb Co"));
        QCOMPARE(ui->dbgMats->model()->index(0, 3).data().toString(), QStringLiteral("$37.50"));
        QCOMPARE(ui->txtMatTotal->text(), QStringLiteral("$37.50"));
        QCOMPARE(ui->txtMatNo->text(), QString());
        QVERIFY(!ui->cmdAdd->isEnabled());
        addMaterial(card, QStringLiteral("Tap"), QStringLiteral("1"));
        // 37.50 for the pipes and 64.00 for the tap.
        QCOMPARE(ui->txtMatTotal->text(), QStringLiteral("$101.50"));
        // Sorting keeps to this card's rows.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialDesc, Supplier) VALUES (99, 'Other', 'AAA')")));
        // Emitting the header's signal stands for a click on the supplier column. The foreign row
        // has supplier AAA, so if the sorted query lost the card's key that row would come first
        // and the count would be 3.
        emit ui->dbgMats->horizontalHeader()->sectionClicked(5);
        QCOMPARE(ui->dbgMats->model()->rowCount(), 2);
        QCOMPARE(ui->dbgMats->model()->index(0, 5).data().toString(), QStringLiteral("Acme Supply"));
        QTest::mouseClick(ui->cmdDel, Qt::LeftButton);  // deletes the selected row (Yes)
        // The second press works only because the deletion before it leaves the remaining row
        // selected.
        QTest::mouseClick(ui->cmdDel, Qt::LeftButton);
        QCOMPARE(ui->txtMatTotal->text(), QStringLiteral("$0.00"));
    }

    void saveStoresTheProjectAndHandsOverTheRows()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        // Read the key now: the card is destroyed after saving, and the key is needed to show that
        // no row stays behind under it.
        const qint64 provisional = card->cardKey();
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("7.5"));
        addTask(card, QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("2"));
        addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("3"));
        const qint64 id = saveNew(card);
        QTRY_VERIFY(cards.last().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Num FROM Job")).toLongLong(), id);
        // 7.5 and 2 hours. The costs below are 3000000 + 500000 = 3500000 for labour and 375000
        // for material, together 3875000.
        QCOMPARE(scalar(QStringLiteral("SELECT Quoted_Hours FROM Job")).toDouble(), 9.5);
        QCOMPARE(scalar(QStringLiteral("SELECT Hours_Cost || '|' || Materials_Total || '|' || Quoted_Amount FROM Job")).toString(),
                 QStringLiteral("3500000|375000|3875000"));
        // Nobody types these on the card: saving copies the leader's contact from Employee and the
        // phone and suburb from Client.
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Lead_Con || '|' || Client_Phone || '|' || Client_Suburb FROM Job")).toString(),
                 QStringLiteral("ann@example.com|555|Northgate"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {id}), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID = ?"), {id}), 1);
        // The rows change their Job_ID and are not copied, so none may be left under the
        // provisional key.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {provisional}), 0);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job")), 0);
    }

    void projectWithoutTasksSavesWithZeroHours()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        addMaterial(card, QStringLiteral("Tap"), QStringLiteral("2"));
        const qint64 id = saveNew(card);
        // quotedHours() has no value without tasks, and the project must still save, reading as 0
        // hours and without any message.
        QCOMPARE(scalar(QStringLiteral("SELECT Quoted_Hours FROM Job")).toDouble(), 0.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID = ?"), {id}), 1);
        QVERIFY(user->shown.isEmpty());
    }

    void cancelOrClosingLeavesNoProvisionalRows_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("window closed") << false;
    }
    void cancelOrClosingLeavesNoProvisionalRows()
    {
        QFETCH(bool, cancel);
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("1"));
        addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("1"));
        if (cancel)
            QTest::mouseClick(card->ui()->cmdJLCls, Qt::LeftButton);
        else
            card->close();
        // Both ways end in the card's destruction. Waiting for it means that the counts below see
        // everything closing does.
        QTRY_VERIFY(cards.last().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job")), 0);
    }

    void twoCardsKeepTheirRowsApart()
    {
        FrmJobCard *first = newCard();
        FrmJobCard *second = newCard();
        QVERIFY(first->cardKey() != second->cardKey());
        fillHeader(first, QStringLiteral("First"));
        fillHeader(second, QStringLiteral("Second"));
        addTask(first, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("1"));
        addTask(second, QStringLiteral("1"), QStringLiteral("Bob"), QStringLiteral("4"));
        addMaterial(second, QStringLiteral("Tap"), QStringLiteral("1"));
        QCOMPARE(first->ui()->dbgTasks->model()->rowCount(), 1);
        // Still the untouched text of a new card: the material added to the other card did not
        // make this one work out its total.
        QCOMPARE(first->ui()->txtMatTotal->text(), QStringLiteral("0.00"));
        // Saving may move only the rows under the first card's key; the second card keeps its task
        // and its material.
        const qint64 firstId = saveNew(first);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {firstId}), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID = ?"), {firstId}), 0);
        QCOMPARE(second->ui()->dbgTasks->model()->rowCount(), 1);
        QTest::mouseClick(second->ui()->cmdJLCls, Qt::LeftButton);
        // The task left is the first card's saved one. Cancel has removed the second card's rows
        // by the time the click returns, since nothing waits here.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), 0);
    }

    void orphanedRowsAreRemovedOnlyWhenOld()
    {
        // make() builds the key from a time, so the age of a row can be told from its Job_ID
        // alone. Forty days is old enough to be removed; one hour is not, as that card may still
        // be open on another workstation.
        const qint64 old = ProvisionalKey::make(QDateTime::currentDateTimeUtc().addDays(-40));
        const qint64 recent = ProvisionalKey::make(QDateTime::currentDateTimeUtc().addSecs(-3600));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Task) VALUES (?, 'old'), (?, 'open elsewhere'), (5, 'real')"), {old, recent}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialDesc) VALUES (?, 'old')"), {old}));
        // Opening any card runs the clean-up.
        QVERIFY(newCard());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {old}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), 0);
        // The recent provisional row and the row with the ordinary id 5 remain. Id 5 has no
        // project here, yet the clean-up leaves it alone because it is not a provisional key.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), 2);
    }

    void lettersAsHoursKeepTheCardAndItsRows()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("1"));
        addTask(card, QStringLiteral("2"), QStringLiteral("Ann"), QStringLiteral("seven"));
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(user->last().text, QStringLiteral("Incorrect data type entered in a field, please correct."));
        // Carries out any deferred delete now. Without it a card that had already been told to
        // close would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cards.last());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task")), 1);
        QCOMPARE(card->ui()->dbgTasks->model()->rowCount(), 1);
        QCOMPARE(card->ui()->txtEHours->text(), QStringLiteral("seven"));
        // Corrected, the task is added and the project saves with both.
        card->ui()->txtEHours->setText(QStringLiteral("7"));
        // Only the hours were corrected. The press works because the refused Add left the other
        // fields as typed.
        QTest::mouseClick(card->ui()->cmdTAdd, Qt::LeftButton);
        const qint64 id = saveNew(card);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {id}), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job")), 1);
    }

    // Another workstation holds the write lock through a press: the card
    // says so once, after one wait, keeps every row and what was typed, and
    // the press works once the lock is gone.
    void lockKeepsTheCardAndItsRows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("task Add") << "task" << " Unable to Add";
        QTest::newRow("material Add") << "material" << " Unable to Add";
        QTest::newRow("Save") << "save" << " Unable to Save";
    }
    void lockKeepsTheCardAndItsRows()
    {
        if (TestEnvironment::onServer())
            QSKIP("counts the waits of the file's busy handler; locks on the server are tested in tst_engine");
        QFETCH(QString, action);
        QFETCH(QString, title);
        FrmJobCard *card = newCard();
        auto *ui = card->ui();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("2"));
        const qint64 provisional = card->cardKey();
        LockWaits waits;
        // Watching starts after the first task is in, so that only waits during the press are
        // counted.
        waits.watch(card);
        auto press = [&] {
            if (action == QLatin1String("task"))
                addTask(card, QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("3"));
            else if (action == QLatin1String("material"))
                addMaterial(card, QStringLiteral("Pipe"), QStringLiteral("2"));
            else
                QTest::mouseClick(ui->cmdJAdd, Qt::LeftButton);
        };

        // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first
        // write. Nothing is checked until after the ROLLBACK, so a failed check can't leave the
        // lock in place.
        QVERIFY(db->exec(QStringLiteral("BEGIN IMMEDIATE")));
        press();
        QVERIFY(db->exec(QStringLiteral("ROLLBACK")));
        // One wait means the card gave up at the first locked statement. Going on to another would
        // count 2 and keep the user waiting twice.
        QCOMPARE(waits.count, 1);
        QCOMPARE(user->last().title, title);
        QCOMPARE(user->last().text, Refusals::lockedText());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cards.last());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {provisional}), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Materials")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job")), 0);
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 1);
        QCOMPARE(ui->txtJob->text(), QStringLiteral("Kitchen"));

        // Pressed again without the lock, it works.
        if (action == QLatin1String("save")) {
            QTest::mouseClick(ui->cmdJAdd, Qt::LeftButton);
            // The earlier task now belongs to the single stored project, so the refused save did
            // not cost the card its rows.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = (SELECT Job_ID FROM Job)")), 1);
            QTRY_VERIFY(cards.last().isNull());
        } else {
            QVERIFY(ui->cmdTAdd->isEnabled() || ui->cmdAdd->isEnabled());
            // Pressed without typing again, which shows that the entry fields survived the
            // refusal.
            QTest::mouseClick(action == QLatin1String("task") ? ui->cmdTAdd : ui->cmdAdd, Qt::LeftButton);
            // Both actions come to 2: the task from before plus either a second task or one
            // material.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {provisional}
                           ) + count(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID = ?"), {provisional}), 2);
        }
    }

    // A card closed while another workstation holds the lock waits once and
    // leaves its rows to the clean-up of old provisional rows.
    void closingUnderALockWaitsOnce()
    {
        if (TestEnvironment::onServer())
            QSKIP("counts the waits of the file's busy handler; locks on the server are tested in tst_engine");
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("2"));
        LockWaits waits;
        waits.watch(card);
        QVERIFY(db->exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::mouseClick(card->ui()->cmdJLCls, Qt::LeftButton);
        // The lock is held until the card is destroyed, so a wait at any point of closing would be
        // counted. It also keeps the counter alive for as long as the card can call it.
        QTRY_VERIFY(cards.last().isNull());
        QVERIFY(db->exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(waits.count, 1);
    }

    // Task entry on another workstation completes the project while it is
    // open on a card for editing: saving the card keeps the completion.
    void editSaveKeepsACompletionStoredElsewhere()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        const qint64 id = saveNew(card);
        FrmJobCard *edit = newCard();
        QVERIFY(edit->setUpForEdit(id));
        QVERIFY(!edit->ui()->chkComp->isChecked());
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Complete = ? WHERE Job_ID = ?"), {true, id}));
        // Gives Save something to write. The card read the project as not complete and must not
        // write that old value back over the stored completion.
        edit->ui()->dbcProLead->setEditText(QStringLiteral("Bob"));
        QTest::mouseClick(edit->ui()->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(cards.last().isNull());
        // The CASE turns a NULL completion into 0; joined directly, a NULL would make the whole
        // string NULL.
        QCOMPARE(scalar(QStringLiteral("SELECT CASE WHEN Job_Complete = 1 THEN 1 ELSE 0 END || '|' || Job_Lead FROM Job")).toString(), QStringLiteral("1|Bob"));
    }

    // A field of the project changed elsewhere since the card read it: the
    // card says so, keeps the typed value and stores it at the next Save.
    void editSaveOfAFieldChangedElsewhereIsRefused()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        const qint64 id = saveNew(card);
        FrmJobCard *edit = newCard();
        QVERIFY(edit->setUpForEdit(id));
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Invoice_Notes = 'theirs' WHERE Job_ID = ?"), {id}));
        edit->ui()->txtInvNote->setPlainText(QStringLiteral("mine"));
        QTest::mouseClick(edit->ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Unable to Save"));
        QCOMPARE(user->last().text, Refusals::changedByAnotherUserText());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cards.last());
        QCOMPARE(edit->ui()->txtInvNote->toPlainText(), QStringLiteral("mine"));
        QCOMPARE(scalar(QStringLiteral("SELECT Invoice_Notes FROM Job")).toString(), QStringLiteral("theirs"));
        // Nothing is typed in between. After the refusal the card has to accept the other user's
        // text as the known stored value, or this save would be refused as well.
        QTest::mouseClick(edit->ui()->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(cards.last().isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Invoice_Notes FROM Job")).toString(), QStringLiteral("mine"));
    }

    // Opening another project on a new card that holds unsaved estimate rows
    // asks first; No keeps the card and its rows.
    void openingAnotherProjectAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void openingAnotherProjectAsksFirst()
    {
        QFETCH(bool, yes);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Job_Code, Client, Job_Lead) "
                                        "VALUES (7, 7, 'Garage', 'G-1', 'Acme', 'Ann')")));
        FrmJobCard *fresh = newCard();
        // setUpForEdit() asks only when estimate rows would be lost, and this card has none.
        QVERIFY(fresh->setUpForEdit(7));  // nothing to lose: no question
        QVERIFY(user->shown.isEmpty());

        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("2"));
        const qint64 provisional = card->cardKey();
        user->answers = {yes ? Message::Answer::Yes : Message::Answer::No};
        // The result follows the answer: No returns false and leaves the card a new one, Yes
        // deletes the provisional rows and turns it into an edit card.
        QCOMPARE(card->setUpForEdit(7), yes);
        QCOMPARE(user->last().title, QStringLiteral("Unsaved Project Card"));
        QCOMPARE(user->last().text, FrmJobCard::unsavedRowsQuestion());
        QCOMPARE(user->last().buttons, Message::Buttons::YesNo);
        QCOMPARE(user->last().icon, Message::Icon::Question);
        QCOMPARE(card->isEditMode(), yes);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {provisional}), yes ? 0 : 1);
        if (!yes) {
            QCOMPARE(card->ui()->txtJob->text(), QStringLiteral("Kitchen"));
            QCOMPARE(card->ui()->dbgTasks->model()->rowCount(), 1);
        }
    }

    void editModeShowsTheStoredProject()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("10"));
        const qint64 id = saveNew(card);

        FrmJobCard *edit = newCard();
        QVERIFY(edit->setUpForEdit(id));
        auto *ui = edit->ui();
        QCOMPARE(ui->Label12->text(), QStringLiteral("EDIT  PROJECT  CARD"));
        QCOMPARE(ui->txtJob->text(), QStringLiteral("Kitchen"));
        // Name and client are fixed once a project is stored; the leader can still be changed, as
        // the save tests do.
        QVERIFY(!ui->txtJob->isEnabled());
        QVERIFY(!ui->dbcClient->isEnabled());
        QVERIFY(ui->cmdJAdd->isHidden());
        QVERIFY(!ui->cmdSave->isHidden());
        QVERIFY(ui->cmdJLCls->isHidden());
        QVERIFY(!ui->cmdTAdd2->isHidden());
        QVERIFY(!ui->chkComp->isHidden());
        // The invoice frame follows the completion tick, which is not set for this project.
        QVERIFY(ui->fmInv->isHidden());
        QCOMPARE(ui->txtLabTotal->text(), QStringLiteral("$400.00"));
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 1);

        // An added task is stored at once; the project's totals wait for Save.
        addTask(edit, QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral("2"));
        // The stored 400.00 and 25.00 × 2 for the new task.
        QCOMPARE(ui->txtLabTotal->text(), QStringLiteral("$450.00"));
        edit->close();
        QTRY_VERIFY(cards.last().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {id}), 2);
        // Closing without Save leaves the project at 400.00 and 10 hours although two tasks are
        // now stored. Unlike the rows of a new card, rows added in edit mode are not taken back.
        QCOMPARE(scalar(QStringLiteral("SELECT Hours_Cost || '|' || CAST(Quoted_Hours AS INTEGER) FROM Job")).toString(), QStringLiteral("4000000|10"));
    }

    void editSetUpOfAProjectDeletedElsewhereLeavesTheCardAsItWas()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        addTask(card, QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("1"));
        const qint64 provisional = card->cardKey();
        // No project has this id. The card has to find that out before it gives up its key and
        // rows, otherwise the estimate would be lost with nothing opened in its place.
        QVERIFY(!card->setUpForEdit(12345));
        QVERIFY(!card->isEditMode());
        QCOMPARE(card->cardKey(), provisional);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {provisional}), 1);
        // The card is still a working new card, so its task moves to the saved project as usual.
        const qint64 id = saveNew(card);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {id}), 1);
    }

    void completionAndInvoiceAreSaved()
    {
        FrmJobCard *card = newCard();
        fillHeader(card);
        const qint64 id = saveNew(card);
        FrmJobCard *edit = newCard();
        QVERIFY(edit->setUpForEdit(id));
        auto *ui = edit->ui();
        QTest::mouseClick(ui->chkComp, Qt::LeftButton);
        QVERIFY(!ui->fmInv->isHidden());
        ui->DTIDate->setDate(QDate(2026, 12, 1));
        ui->txtInvNote->setPlainText(QStringLiteral("Sent by post"));
        ui->dbcProLead->setEditText(QStringLiteral("Bob"));
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        // The date is stored as year-month-day text, and the leader's contact is looked up again,
        // so Bob brings his own b in place of Ann's address.
        QCOMPARE(scalar(QStringLiteral("SELECT CASE WHEN Job_Complete = 1 THEN 1 ELSE 0 END || '|' || Invoice_Date || '|' || Invoice_Notes || '|' || Job_Lead || '|' || Job_Lead_Con FROM Job")).toString(),
                 QStringLiteral("1|2026-12-01|Sent by post|Bob|b"));
        QVERIFY(scalar(QStringLiteral("SELECT Invoice_Paid FROM Job")).isNull());  // never set, stays empty

        FrmJobCard *again = newCard();
        QVERIFY(again->setUpForEdit(id));
        QVERIFY(again->ui()->chkComp->isChecked());
        QVERIFY(!again->ui()->fmInv->isHidden());
        QTest::mouseClick(again->ui()->chkComp, Qt::LeftButton);
        QVERIFY(again->ui()->fmInv->isHidden());
        QTest::mouseClick(again->ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Complete FROM Job")).toInt(), 0);
        // Removing the tick hides the invoice fields but does not clear them, so the date is there
        // again if the project is completed later.
        QCOMPARE(scalar(QStringLiteral("SELECT Invoice_Date FROM Job")).toString(), QStringLiteral("2026-12-01"));
    }

    void missingMasterFileKeepsTheCardShut()
    {
        Settings::setLocation(QString());
        // create() returns null and reports the reason itself, which is why newCard() tests the
        // pointer before using it. Called directly here, so nothing is added to cards.
        QVERIFY(!FrmJobCard::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }
};

// Provides main() and runs the private slots as tests, with init() and cleanup() around each. The
// moc file is included below because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(TestJobCard)
#include "tst_jobcard.moc"
