/*
 * Drives the program's data-entry screens to a button press that has to fail, then checks the
 * message, the screen and the stored rows afterwards. Two maps, cases() and removals(), tie a row
 * name to a function that opens a screen, fills it in and hands back the button to press, and the
 * two data-driven tests look their row up by that name. The fixture's own db connection plays the
 * other user by holding the write lock while the click runs. init() stores a small fixed set of
 * rows before a test row starts, and the setups rely on those names and ids. Opened screens are
 * remembered in the fixture so that cleanup() can delete them before the database goes.
 */
#include "ScreenTest.h"
#include "QueryText.h"
#include "RefusedWrites.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/Refusals.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "logging/FrmJLog.h"
#include "logging/FrmLEntry.h"
#include "masters/FrmEmp.h"
#include "masters/FrmMat.h"
#include "masters/FrmSTask.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobList.h"
#include "ui_FrmEmp.h"
#include "ui_FrmJLog.h"
#include "ui_FrmJobCard.h"
#include "ui_FrmJobList.h"
#include "ui_FrmLEntry.h"
#include "ui_FrmMat.h"
#include "ui_FrmSTask.h"

#include <QtTest>
#include <functional>

using ScreenDriver::choose;
using ScreenDriver::typeOver;

// The one rule for refused writes, over every screen that writes: the
// message of the refusal, the screen stays open with everything typed, the
// offending field has the focus with its text selected, and nothing of the
// refused write is stored.
class TestRefusals : public ScreenTest
{
    Q_OBJECT

    // A screen brought to the moment before the press that is refused.
    struct Attempt {
        // Turns null by itself when the widget is destroyed, which is how the tests notice a
        // screen that closed instead of staying open.
        QPointer<QWidget> screen;
        QPushButton *button = nullptr;
        QLineEdit *field = nullptr;  // null: no field is at fault (a lock)
        // Expected after the press both as the field's whole text and as its selected text; not
        // looked at when field is null.
        QString typed;
        bool underLock = false;      // another user holds the write lock during the press
    };
    using Setup = std::function<Attempt(TestRefusals &)>;

    // Kept in the fixture because a setup function returns before the press it prepares; a local
    // object would be destroyed too early. Empty except in the standard task case.
    std::unique_ptr<RefusedWrites> refusedWrites;
    // Screens opened in the current row, for cleanup(). One that was closed and destroyed
    // meanwhile leaves a null entry here, not a dangling pointer.
    QList<QPointer<QWidget>> screens;

    // Creates and shows a screen and registers it for cleanup(). The result may be null, and the
    // setups use it unchecked, so a screen that can't be created ends the run there instead of
    // failing a check.
    template <typename Screen>
    Screen *open()
    {
        Screen *screen = Screen::create();
        if (screen) {
            // With this attribute a screen that wrongly closes is also destroyed, so the QPointer
            // checks after the press catch it as well as the visibility checks.
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
            screens << screen;
        }
        return screen;
    }

    // ---- the screens, each brought to its refused press -----------------------------

    static Attempt labourAdd(TestRefusals &t, const QString &name, const QString &cost, const QString &percent)
    {
        // Fills the add form for one employee. The callers vary one value at a time from the
        // acceptable set Cara, 25, 10, so the refusal can be put down to that value.
        auto *screen = t.open<FrmEmp>();
        auto *ui = screen->ui();
        ui->cmbType->setCurrentText(QStringLiteral("Employee"));
        typeOver(ui->txtEmp, name);
        typeOver(ui->txtCRate, cost);
        typeOver(ui->txtIncr, percent);
        // Works out the field at fault from the arguments. Ann is already stored by init(), so
        // that name points to txtEmp; Cara with an empty cost points to txtCRate; Cara with 25 and
        // "ten" falls through to txtIncr. A new case with another kind of fault needs its own
        // branch here.
        QLineEdit *field = name == QLatin1String("Ann") ? ui->txtEmp : cost.isEmpty() ? ui->txtCRate : ui->txtIncr;
        return {screen, ui->cmdEAdd, field, field->text()};
    }
    static Attempt labourEdit(TestRefusals &t, const QString &percent)
    {
        auto *screen = t.open<FrmEmp>();
        auto *ui = screen->ui();
        // QVERIFY expands to a plain return on failure, which doesn't compile in a function
        // returning a value, so it sits in a lambda. A failure is recorded but leaves only the
        // lambda, and the setup goes on. The row is looked up by name because init() stores two
        // employees.
        [&] { QVERIFY(screen->list()->findFirst(QStringLiteral("Emp_Name"), QStringLiteral("Ann"))); }();
        QTest::mouseClick(ui->cmdEdit, Qt::LeftButton);
        typeOver(ui->txtIncr, percent);
        return {screen, ui->cmdSave, ui->txtIncr, percent};
    }
    static Attempt materialsAdd(TestRefusals &t, const QString &percent)
    {
        // Code, name and purchase price are acceptable here, leaving the percentage as the one
        // value that can be refused.
        auto *screen = t.open<FrmMat>();
        auto *ui = screen->ui();
        typeOver(ui->txtMatCode, QStringLiteral("C1"));
        typeOver(ui->txtMat, QStringLiteral("Cable"));
        typeOver(ui->txtMatPurchase, QStringLiteral("10"));
        typeOver(ui->txtMatPercent, percent);
        return {screen, ui->cmdAdd, ui->txtMatPercent, percent};
    }
    // The field is passed as a pointer to a member of the form class, because the screen and its
    // widgets don't exist until open() has run; ui->*field then picks the widget out of the new
    // screen.
    static Attempt materialsEdit(TestRefusals &t, QLineEdit *Ui::FrmMat::*field, const QString &text)
    {
        auto *screen = t.open<FrmMat>();
        auto *ui = screen->ui();
        // No row is chosen first. init() adds a single material, Pipe, so a second one there could
        // change which row Edit opens.
        QTest::mouseClick(ui->cmdEdit, Qt::LeftButton);
        typeOver(ui->*field, text);
        return {screen, ui->cmdSave, ui->*field, text};
    }
    // Gives a new project card with one task already added. The lock cases expect the task's Add
    // press itself to be refused, so that press counts as a write of its own, ahead of the card's
    // Save.
    static FrmJobCard *cardWithOneTask(TestRefusals &t)
    {
        auto *card = t.open<FrmJobCard>();
        auto *ui = card->ui();
        ui->txtJob->setText(QStringLiteral("Bathroom"));
        ui->txtJCode->setText(QStringLiteral("B-1"));
        ui->dbcClient->setEditText(QStringLiteral("Acme"));
        ui->dbcProLead->setEditText(QStringLiteral("Ann"));
        enterTask(card, QStringLiteral("1"), QStringLiteral("3"));
        QTest::mouseClick(ui->cmdTAdd, Qt::LeftButton);
        return card;
    }
    // Fills the task line without pressing Add, so that callers can use it both for a task that
    // goes in and for one that is to be refused.
    static void enterTask(FrmJobCard *card, const QString &step, const QString &hours)
    {
        auto *ui = card->ui();
        ui->dbcTask->setEditText(QStringLiteral("Tile"));
        ui->txtEStep->setText(step);
        ui->dbcEEmp->setCurrentText(QStringLiteral("Ann"));
        ui->txtEHours->setText(hours);
    }
    static Attempt cardTask(TestRefusals &t, const QString &hours)
    {
        FrmJobCard *card = cardWithOneTask(t);
        // The first task stays in place as step 1, and this second one differs in step and hours.
        // It is in the snapshot taken before the press, so the check also shows that a refused
        // second task leaves the first alone.
        enterTask(card, QStringLiteral("2"), hours);
        return {card, card->ui()->cmdTAdd, card->ui()->txtEHours, hours};
    }
    static Attempt cardMaterial(TestRefusals &t, const QString &number)
    {
        FrmJobCard *card = cardWithOneTask(t);
        auto *ui = card->ui();
        // Widgets on a tab page that isn't current report isVisible() as false, and the test
        // requires both the button and the field to be visible, so the page has to be brought
        // forward.
        ui->SSTab1->setCurrentIndex(1);
        ui->dbcMat->setCurrentText(QStringLiteral("Pipe"));
        ui->txtMatNo->setText(number);
        return {card, ui->cmdAdd, ui->txtMatNo, number};
    }
    // Fills the task entry form up to the press. Kitchen, Ann and Install match the project,
    // employee and task that init() stores; renaming them there breaks this setup.
    static FrmLEntry *taskEntry(TestRefusals &t, const QString &hours)
    {
        auto *screen = t.open<FrmLEntry>();
        auto *ui = screen->ui();
        choose(ui->dbcPJob, QStringLiteral("Kitchen"));
        choose(ui->dbcPEmp, QStringLiteral("Ann"));
        ui->txtPJHrs->setText(hours);
        choose(ui->dbcTask, QStringLiteral("Install"));
        return screen;
    }

    // An entry logged earlier, open for correction in task entry with the
    // hours typed over.
    static Attempt taskEntryEdit(TestRefusals &t, const QString &hours)
    {
        [&] {
            // The cost agrees with the other rows: 2 hours at Ann's Emp_SRate of 400000 makes
            // 800000. Task_ID 50 is the id passed to enterEditMode() below, and the row must exist
            // before that call.
            QVERIFY(t.db->exec(QStringLiteral("INSERT INTO Job_Log (Task_ID, Job_ID, Job, Client, Employee, Task, S_Date, "
                                              "Hours, Est_JobCost) VALUES (50, 1, 'Kitchen', 'Acme', 'Ann', 'Install', "
                                              "'2026-03-02', 2, 800000)")));
        }();
        auto *screen = t.open<FrmLEntry>();
        [&] { QVERIFY(screen->enterEditMode(50)); }();
        typeOver(screen->ui()->txtPJHrs, hours);
        return {screen, screen->ui()->cmdSave, screen->ui()->txtPJHrs, hours};
    }

    // Setups by row name. They are functions, not ready Attempts, so that a screen is opened only
    // when its own row runs, after init() has prepared the database.
    static QMap<QString, Setup> cases()
    {
        return {
            {QStringLiteral("labour: duplicate name"),
             [](TestRefusals &t) { return labourAdd(t, QStringLiteral("Ann"), QStringLiteral("25"), QStringLiteral("10")); }},
            {QStringLiteral("labour: letters as percentage"),
             [](TestRefusals &t) { return labourAdd(t, QStringLiteral("Cara"), QStringLiteral("25"), QStringLiteral("ten")); }},
            {QStringLiteral("labour: cost rate cleared"),
             [](TestRefusals &t) { return labourAdd(t, QStringLiteral("Cara"), QString(), QStringLiteral("10")); }},
            {QStringLiteral("labour: Add under a lock"),
             [](TestRefusals &t) {
                 // The same values that would otherwise be acceptable, so the lock is the one
                 // reason left for a refusal. The field is cleared because no input is at fault,
                 // which also skips the focus and selection checks.
                 Attempt a = labourAdd(t, QStringLiteral("Cara"), QStringLiteral("25"), QStringLiteral("10"));
                 a.field = nullptr;
                 a.underLock = true;
                 return a;
             }},
            {QStringLiteral("labour: percentage beyond 16 bits"),
             [](TestRefusals &t) { return labourAdd(t, QStringLiteral("Cara"), QStringLiteral("25"), QStringLiteral("99999999999999")); }},
            {QStringLiteral("labour: percentage 1e20"),
             [](TestRefusals &t) { return labourAdd(t, QStringLiteral("Cara"), QStringLiteral("25"), QStringLiteral("1e20")); }},
            {QStringLiteral("labour: percentage beyond 16 bits in edit"),
             [](TestRefusals &t) { return labourEdit(t, QStringLiteral("99999999999999")); }},
            {QStringLiteral("materials: letters as percentage"),
             [](TestRefusals &t) { return materialsAdd(t, QStringLiteral("abc")); }},
            {QStringLiteral("materials: percentage beyond 16 bits"),
             [](TestRefusals &t) { return materialsAdd(t, QStringLiteral("99999999999999")); }},
            {QStringLiteral("materials: percentage 1e20"),
             [](TestRefusals &t) { return materialsAdd(t, QStringLiteral("1e20")); }},
            {QStringLiteral("materials: percentage 1e20 in edit"),
             [](TestRefusals &t) { return materialsEdit(t, &Ui::FrmMat::txtMatPercent, QStringLiteral("1e20")); }},
            {QStringLiteral("materials: percentage cleared"),
             [](TestRefusals &t) { return materialsAdd(t, QString()); }},
            {QStringLiteral("materials: sale price cleared in edit"),
             [](TestRefusals &t) { return materialsEdit(t, &Ui::FrmMat::txtMatSale, QString()); }},
            {QStringLiteral("materials: purchase price cleared in edit"),
             [](TestRefusals &t) { return materialsEdit(t, &Ui::FrmMat::txtMatPurchase, QString()); }},
            {QStringLiteral("materials: edit Save under a lock"),
             [](TestRefusals &t) {
                 Attempt a = materialsEdit(t, &Ui::FrmMat::txtLoc, QStringLiteral("Bin 9"));
                 a.field = nullptr;
                 a.underLock = true;
                 return a;
             }},
            {QStringLiteral("standard tasks: refused by the database"),
             [](TestRefusals &t) {
                 // Set up before the press so that the INSERT into Standard_Task fails in the
                 // database although the typed name is fine. Unlike a lock, this refusal is
                 // expected to put the focus back on the field.
                 t.refusedWrites = std::make_unique<RefusedWrites>(*t.db, QStringLiteral("Standard_Task"), QStringLiteral("INSERT"));
                 [&] { QVERIFY(t.refusedWrites->isActive()); }();
                 auto *screen = t.open<FrmSTask>();
                 typeOver(screen->ui()->txtST, QStringLiteral("Grout"));
                 return Attempt{screen, screen->ui()->cmdSTAdd, screen->ui()->txtST, QStringLiteral("Grout")};
             }},
            {QStringLiteral("project card: letters as hours"),
             [](TestRefusals &t) { return cardTask(t, QStringLiteral("seven")); }},
            {QStringLiteral("project card: letters as material number"),
             [](TestRefusals &t) { return cardMaterial(t, QStringLiteral("two")); }},
            {QStringLiteral("project card: task Add under a lock"),
             [](TestRefusals &t) {
                 Attempt a = cardTask(t, QStringLiteral("4"));
                 a.field = nullptr;
                 a.underLock = true;
                 return a;
             }},
            {QStringLiteral("project card: material Add under a lock"),
             [](TestRefusals &t) {
                 Attempt a = cardMaterial(t, QStringLiteral("2"));
                 a.field = nullptr;
                 a.underLock = true;
                 return a;
             }},
            {QStringLiteral("project card: Save under a lock"),
             [](TestRefusals &t) {
                 FrmJobCard *card = cardWithOneTask(t);
                 // Values follow the member order of Attempt: no field, no typed text, underLock
                 // true. The type is spelled out because the lambda deduces its return type, and a
                 // bare brace list can't be deduced.
                 return Attempt{card, card->ui()->cmdJAdd, nullptr, QString(), true};
             }},
            {QStringLiteral("project card: edit Save under a lock"),
             [](TestRefusals &t) {
                 // Uses project 1 from init() and changes its lead from Ann to Bob. storedState()
                 // reads Job_Lead, so a write that slipped through would show as a difference.
                 auto *card = t.open<FrmJobCard>();
                 [&] { QVERIFY(card->setUpForEdit(1)); }();
                 card->ui()->dbcProLead->setEditText(QStringLiteral("Bob"));
                 return Attempt{card, card->ui()->cmdSave, nullptr, QString(), true};
             }},
            {QStringLiteral("task entry: letters as hours"),
             [](TestRefusals &t) {
                 FrmLEntry *screen = taskEntry(t, QStringLiteral("abc"));
                 return Attempt{screen, screen->ui()->cmdPJob, screen->ui()->txtPJHrs, QStringLiteral("abc")};
             }},
            {QStringLiteral("task entry: hours whose cost leaves the money range"),
             [](TestRefusals &t) {
                 // Ten billion is a well-formed number, unlike "abc", yet the row expects the same
                 // message, with the hours field focused and its text selected.
                 FrmLEntry *screen = taskEntry(t, QStringLiteral("10000000000"));
                 return Attempt{screen, screen->ui()->cmdPJob, screen->ui()->txtPJHrs, QStringLiteral("10000000000")};
             }},
            {QStringLiteral("task entry: edit Save with hours whose cost leaves the money range"),
             [](TestRefusals &t) { return taskEntryEdit(t, QStringLiteral("10000000000")); }},
            {QStringLiteral("task entry: letters as material count"),
             [](TestRefusals &t) {
                 // The 2 hours are acceptable; the text "lots" in the material count is what gets
                 // refused, on the separate button that adds a material to the entry.
                 FrmLEntry *screen = taskEntry(t, QStringLiteral("2"));
                 auto *ui = screen->ui();
                 ui->txtMatNum->setText(QStringLiteral("lots"));
                 choose(ui->dbcJobMat, QStringLiteral("Pipe"));
                 return Attempt{screen, ui->cmdAddJobMat, ui->txtMatNum, QStringLiteral("lots")};
             }},
            {QStringLiteral("task entry: Add under a lock"),
             [](TestRefusals &t) {
                 FrmLEntry *screen = taskEntry(t, QStringLiteral("2"));
                 return Attempt{screen, screen->ui()->cmdPJob, nullptr, QString(), true};
             }},
        };
    }

    // A screen brought to the moment before a Delete or Remove press, with
    // the row to go chosen in its grid.
    struct Removal {
        QPointer<QWidget> screen;
        QPushButton *button = nullptr;
        // Its model's row count is compared before and after the press, so it must be the grid
        // that lists the row being deleted.
        QAbstractItemView *grid = nullptr;
    };
    using RemovalSetup = std::function<Removal(TestRefusals &)>;

    // Presses the button that cardMaterial() prepared for a refusal, this time with the acceptable
    // number 2 and no lock, so the material goes in and can then be removed.
    static FrmJobCard *cardWithOneMaterial(TestRefusals &t)
    {
        Attempt a = cardMaterial(t, QStringLiteral("2"));
        QTest::mouseClick(a.button, Qt::LeftButton);
        // The Attempt holds a plain QWidget pointer; the cast is valid because cardMaterial() puts
        // a FrmJobCard there.
        return static_cast<FrmJobCard *>(a.screen.data());
    }

    // Row names for the delete test come straight from these keys, so a new entry is tested
    // without being listed anywhere else.
    static QMap<QString, RemovalSetup> removals()
    {
        return {
            {QStringLiteral("project card: remove a task"),
             [](TestRefusals &t) {
                 FrmJobCard *card = cardWithOneTask(t);
                 return Removal{card, card->ui()->cmdDelTask, card->ui()->dbgTasks};
             }},
            {QStringLiteral("project card: remove a task in edit mode"),
             [](TestRefusals &t) {
                 // Opens the stored project 1, whose task 10 comes from init(), and uses the
                 // separate button cmdDelTask2 instead of cmdDelTask.
                 auto *card = t.open<FrmJobCard>();
                 [&] { QVERIFY(card->setUpForEdit(1)); }();
                 return Removal{card, card->ui()->cmdDelTask2, card->ui()->dbgTasks};
             }},
            {QStringLiteral("project card: remove a material"),
             [](TestRefusals &t) {
                 FrmJobCard *card = cardWithOneMaterial(t);
                 return Removal{card, card->ui()->cmdDel, card->ui()->dbgMats};
             }},
            {QStringLiteral("task entry: Remove a material used"),
             [](TestRefusals &t) {
                 // Adds one Pipe to an entry that hasn't been saved. The test expects removing it
                 // to change storedState(), so the material counts as stored from the moment it is
                 // added.
                 FrmLEntry *screen = taskEntry(t, QStringLiteral("2"));
                 auto *ui = screen->ui();
                 ui->txtMatNum->setText(QStringLiteral("1"));
                 choose(ui->dbcJobMat, QStringLiteral("Pipe"));
                 QTest::mouseClick(ui->cmdAddJobMat, Qt::LeftButton);
                 return Removal{screen, ui->cmdRemove, ui->dbgMats};
             }},
            {QStringLiteral("labour: Delete"),
             [](TestRefusals &t) {
                 // Which employee goes doesn't matter: the test compares the stored state and the
                 // number of rows, not a name.
                 auto *screen = t.open<FrmEmp>();
                 return Removal{screen, screen->ui()->cmdEDel, screen->ui()->dbgEmp};
             }},
            {QStringLiteral("materials: Delete"),
             [](TestRefusals &t) {
                 auto *screen = t.open<FrmMat>();
                 return Removal{screen, screen->ui()->cmdDel, screen->ui()->dbgMat};
             }},
            {QStringLiteral("project list: Delete"),
             [](TestRefusals &t) {
                 auto *screen = t.open<FrmJobList>();
                 screen->ui()->dbgJList->selectRow(0);
                 return Removal{screen, screen->ui()->cmdJLDel, screen->ui()->dbgJList};
             }},
            {QStringLiteral("completed tasks log: Delete"),
             [](TestRefusals &t) {
                 // init() stores no completed task, so the log needs this row before it opens;
                 // with an empty grid the check for at least one row would fail.
                 [&] {
                     QVERIFY(t.db->exec(QStringLiteral("INSERT INTO Job_Log (Task_ID, Job_ID, Job, Employee, Task, S_Date, Hours) "
                                                       "VALUES (50, 1, 'Kitchen', 'Ann', 'Install', '2026-03-02', 2)")));
                 }();
                 auto *log = t.open<FrmJLog>();
                 log->ui()->dbgJLog->selectRow(0);
                 return Removal{log, log->ui()->cmdDel, log->ui()->dbgJLog};
             }},
        };
    }

    // Everything the screens write, as one text, rows in key order.
    QString storedState()
    {
        QStringList parts;
        // Full rows are read where an edit could alter a value, and plain counts where the cases
        // just add or remove rows, as for Standard_Task. Ordering by rowid keeps two snapshots
        // comparable as text. A case that writes to another table or column needs it added here,
        // or a stray write goes unnoticed.
        for (const char *sql : {"SELECT Emp_Name, Emp_CRate, Emp_Incr FROM Employee ORDER BY rowid",
                                "SELECT Material, Unit_Purchase_Price, Unit_Sale_Price, Pcent, Location FROM Materials ORDER BY rowid",
                                "SELECT count(*) FROM Standard_Task",
                                "SELECT Job_ID, Job_Lead FROM Job ORDER BY rowid",
                                "SELECT Job_ID, Task FROM Job_Task ORDER BY rowid",
                                "SELECT Job_ID, MaterialDesc FROM Job_Materials ORDER BY rowid",
                                "SELECT Task_ID, Hours, Est_JobCost FROM Job_Log ORDER BY rowid",
                                "SELECT count(*) FROM Job_Log_Mat"})
            parts << QueryText::rows(*db, QString::fromLatin1(sql));
        return parts.join(QLatin1Char(';'));
    }

private slots:
    // Runs once, ahead of the first init(), so the short timeout is already the default when the
    // fixture gets its db. With a long one, the lock rows would each wait it out inside the click.
    void initTestCase()
    {
        // A lock held by another user is reported after a short wait.
        Database::setDefaultBusyTimeoutMs(100);
    }

    void init()
    {
        // Fixed before a screen is opened, so that numbers don't depend on the regional settings
        // of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("refusals.mdb")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_CRate, Emp_Incr, Emp_SRate) VALUES "
                                        "('Ann', 'Employee', 300000, 10, 400000), ('Bob', 'Contractor', 0, 0, 250000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('AC', 'Acme')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Purchase_Price, Pcent, Unit_Sale_Price, Location) "
                                        "VALUES ('P1', 'Pipe', 100000, 25, 125000, 'Rack')")));
        // The false value is bound as a parameter instead of being written into the SQL, leaving
        // its stored form to the database layer.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Job_Code, Client, Job_Lead, Job_Complete) "
                                        "VALUES (1, 1, 'Kitchen', 'K-1', 'Acme', 'Ann', ?)"),
                         {false}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Employee, Hours, Task_Completed) "
                                        "VALUES (10, 1, 1, 'Install', 'Ann', 2, ?)"),
                         {false}));
        // The figures agree with the material above: 10 pieces at the sale price of 125000 make
        // 1250000.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialCode, MaterialDesc, Number, UnitCost, SubCost) "
                                        "VALUES (1, 'P1', 'Pipe', 10, 125000, 1250000)")));
    }
    // Qt Test calls this after a failed row too, so a failure doesn't leave screens open for the
    // next one.
    void cleanup()
    {
        // Screens go first, while the database and the message recorder still exist. Deleting is
        // harmless for one that already destroyed itself, since its pointer is null.
        for (const auto &screen : screens)
            delete screen.data();
        screens.clear();
        // Released before db because it was built from that connection.
        refusedWrites.reset();
        db.reset();
        user.reset();
        env.reset();
    }

    void refusalKeepsTheScreenAndWhatWasTyped_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString invalid = QStringLiteral("Incorrect data type entered in a field, please correct.");
        // The locked-file wording names the master project in use, which is
        // set only when each row runs.
        const QString locked = QStringLiteral("<locked>");
        // Titles are compared exactly, including their leading space. The keys must match those in
        // cases() letter for letter, as they become the row names by which the setups are found.
        const QMap<QString, QPair<QString, QString>> expected = {
            {QStringLiteral("labour: duplicate name"), {QStringLiteral(" Duplicate Name"), QStringLiteral("Duplicate Name used, please enter a unique name.")}},
            {QStringLiteral("labour: letters as percentage"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("labour: cost rate cleared"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("labour: Add under a lock"), {QStringLiteral(" Unable to Add"), locked}},
            {QStringLiteral("labour: percentage beyond 16 bits"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("labour: percentage 1e20"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("labour: percentage beyond 16 bits in edit"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: letters as percentage"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: percentage beyond 16 bits"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: percentage 1e20"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: percentage 1e20 in edit"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: percentage cleared"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: sale price cleared in edit"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: purchase price cleared in edit"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("materials: edit Save under a lock"), {QStringLiteral(" Unable to Save"), locked}},
            {QStringLiteral("standard tasks: refused by the database"),
             {QStringLiteral(" Unable to Add"), QStringLiteral("The database refused this entry (refused). Please correct it and try again.")}},
            {QStringLiteral("project card: letters as hours"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("project card: letters as material number"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("project card: task Add under a lock"), {QStringLiteral(" Unable to Add"), locked}},
            {QStringLiteral("project card: material Add under a lock"), {QStringLiteral(" Unable to Add"), locked}},
            {QStringLiteral("project card: Save under a lock"), {QStringLiteral(" Unable to Save"), locked}},
            {QStringLiteral("project card: edit Save under a lock"), {QStringLiteral(" Unable to Save"), locked}},
            {QStringLiteral("task entry: letters as hours"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("task entry: hours whose cost leaves the money range"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("task entry: edit Save with hours whose cost leaves the money range"),
             {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("task entry: letters as material count"), {QStringLiteral(" Invalid Data"), invalid}},
            {QStringLiteral("task entry: Add under a lock"), {QStringLiteral(" Unable to Save"), locked}},
        };
        // QMap keeps its keys sorted, so the two lists compare equal whatever order the entries
        // are written in. A setup without an expected message, or the reverse, fails here before a
        // row is added; otherwise the lookup by row name could return an empty function.
        QCOMPARE(expected.keys(), cases().keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it->first << it->second;
    }
    void refusalKeepsTheScreenAndWhatWasTyped()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        // By now init() has run for this row, so the wording can be fetched with the current
        // project name in it.
        if (text == QLatin1String("<locked>"))
            text = Refusals::lockedText();
        const Attempt attempt = cases().value(QString::fromLatin1(QTest::currentDataTag()))(*this);
        QVERIFY(attempt.screen);
        QVERIFY(attempt.button->isVisible());
        QVERIFY(attempt.button->isEnabled());
        // Messages and stored rows produced by the setup itself are left out of the comparison:
        // the recorder is emptied and the snapshot taken just before the press.
        user->clear();
        const QString before = storedState();

        // BEGIN IMMEDIATE takes SQLite's write lock at once without writing anything; other
        // connections can't write until it ends.
        if (attempt.underLock)
            QVERIFY(db->exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The click is handled synchronously, so the screen has met the lock, waited out the
        // timeout and shown its message before ROLLBACK runs.
        QTest::mouseClick(attempt.button, Qt::LeftButton);
        if (attempt.underLock)
            QVERIFY(db->exec(QStringLiteral("ROLLBACK")));

        // Exactly one message: a second one, say from a failed follow-up step, is an error as
        // well.
        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().title, title);
        QCOMPARE(user->last().text, text);
        QCOMPARE(user->last().icon, Message::Icon::Information);
        // A closed screen is destroyed through a deferred delete, which waits for an event loop
        // that isn't running here. Sending those events now makes the next check fail for a screen
        // that closed itself, instead of finding it still in memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(attempt.screen);
        QVERIFY(attempt.screen->isVisible());
        QVERIFY(attempt.button->isVisible());
        QCOMPARE(storedState(), before);
        if (attempt.field) {
            QCOMPARE(attempt.field->text(), attempt.typed);
            QVERIFY(attempt.field->isVisible());
            // Asks about focus within the field's own window, so the check is on the screen's
            // choice of field.
            QVERIFY(ScreenDriver::hasFocusInWindow(attempt.field));
            // For the rows with a cleared field both sides are empty, so this adds nothing to the
            // text check there; for "ten" it requires all three letters to be selected.
            QCOMPARE(attempt.field->selectedText(), attempt.typed);
        }
    }

    // A delete that another user's lock holds up says so in the locked-file
    // wording, as every refused write does, and the row stays, listed.
    void deleteUnderALockKeepsTheRow_data()
    {
        QTest::addColumn<QString>("removal");
        // keys() returns a list of its own, so the loop stays valid although the temporary map is
        // gone.
        for (const QString &name : removals().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void deleteUnderALockKeepsTheRow()
    {
        QFETCH(QString, removal);
        const Removal r = removals().value(removal)(*this);
        QVERIFY(r.screen);
        QVERIFY(r.button->isVisible());
        QVERIFY(r.button->isEnabled());
        // Taken after the setup, since some setups add the row themselves. It has to be above
        // zero, or an empty grid would pass the unchanged count below without showing anything.
        const int rowsShown = r.grid->model()->rowCount();
        QVERIFY(rowsShown > 0);
        user->clear();
        const QString before = storedState();

        QVERIFY(db->exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::mouseClick(r.button, Qt::LeftButton);
        QVERIFY(db->exec(QStringLiteral("ROLLBACK")));

        // Allows more than one message, unlike the test above, and checks just the last, which
        // must be the refusal.
        QVERIFY(!user->shown.isEmpty());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to Delete"));
        QCOMPARE(user->last().text, Refusals::lockedText());
        QCOMPARE(user->last().icon, Message::Icon::Information);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(r.screen);
        QVERIFY(r.screen->isVisible());
        QCOMPARE(storedState(), before);
        // The grid is checked apart from the stored rows, because a screen could drop the line
        // from its list although the delete was refused.
        QCOMPARE(r.grid->model()->rowCount(), rowsShown);

        // Once the lock is gone the same press deletes the row.
        user->clear();
        // The button must still be usable, with the row still chosen, because nothing is selected
        // again before the second press.
        QVERIFY(r.button->isEnabled());
        QTest::mouseClick(r.button, Qt::LeftButton);
        // Shows that the first press failed because of the lock and not because the setup had
        // nothing to delete. With one row listed at first, the grid must now be empty.
        QVERIFY(storedState() != before);
        QCOMPARE(r.grid->model()->rowCount(), rowsShown - 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
