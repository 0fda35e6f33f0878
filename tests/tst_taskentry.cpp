/*
 * Drives FrmLEntry through its own widgets and then reads the database tables to see what was
 * really stored. Before each test init() opens a master file and inserts a small set of rows, and
 * the expected keys, prices and counts below all refer to those rows. A test opens screens with
 * openScreen(), fills them with startEntry(), choose() and addMaterial(), presses a button, and
 * compares both the widgets and the rows. Messages to the user are not shown but recorded in the
 * shared user object, which also supplies queued answers. The list of guarded screen pointers lets
 * tests see when a screen has deleted itself, and lets cleanup() destroy whatever is left before
 * the database goes.
 */
#include "ScreenTest.h"
#include "QueryText.h"
#include "RefusedWrites.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "logging/FrmLEntry.h"
#include "projects/ProvisionalKey.h"
#include "ui_FrmLEntry.h"

#include <QMdiArea>
#include <QtTest>

// The task entry screen on a real master file, driven as a user would:
// choosing from its lists, typing, pressing its buttons.
class TestTaskEntry : public ScreenTest
{
    Q_OBJECT

    QList<QPointer<FrmLEntry>> screens;

    // Gives null when create() refuses to make a screen; nothing is added to the list then. Tests
    // refer to screens by the order of opening, so screens.first() is the one opened first.
    FrmLEntry *openScreen()
    {
        FrmLEntry *screen = FrmLEntry::create();
        if (screen) {
            // Closing must destroy the screen, not just hide it: tests recognise a closed screen
            // by its QPointer in the list turning null.
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
            screens << screen;
        }
        return screen;
    }
    // Reads a single value. A NULL in the table comes back as a null QVariant, which is how tests
    // tell an unset completion date from a stored one.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params); }
    // A NULL or missing value converts to 0, so a comparison with 0 also holds when no row
    // matches. It is used for yes/no columns as well, which then read as 1 or 0.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    // Gives a whole result as one string, with columns parted by | and rows by commas: two rows of
    // two columns read as "Pipe|1,Tap|2". The order of rows matters, so queries with several rows
    // need an ORDER BY.
    QString rows(const QString &sql, const QVariantList &params = {}) { return QueryText::rows(*db, sql, params); }

    // A click in a list box: the press that opens its list.
    static void click(QComboBox *box)
    {
        // An editable box is covered by its line edit, which is the widget a real press would
        // reach; a plain box gets the press itself.
        QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so whatever the screen does on the press, such as filling
        // the list, is finished before the next line. The event stays owned by this function.
        QApplication::sendEvent(target, &press);
        // An open popup would take the following mouse and key events, so it is closed again; the
        // items stay in the box.
        box->hidePopup();
    }
    // Opening a list box and choosing one of its items.
    static void choose(QComboBox *box, const QString &text)
    {
        // The click comes first because the screen may refill the list on a press; searching
        // before it could look at old items.
        click(box);
        const int index = box->findText(text);
        // A failing QVERIFY2 returns from this helper only. The test is marked as failed but goes
        // on with its next statement, so later failures may just follow from this one.
        QVERIFY2(index >= 0, qPrintable(text + QStringLiteral(" is not listed")));
        box->setCurrentIndex(index);
        // setCurrentIndex() raises currentIndexChanged but never activated, which Qt keeps for
        // choices made by the user. It is emitted by hand so that handlers on either signal run.
        emit box->activated(index);
    }
    static void typeTask(QComboBox *box, const QString &text)
    {
        click(box);
        // With the old text selected, the first key replaces it. Real key events are sent because
        // setText() would not raise textEdited, as typing does.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    void startEntry(FrmLEntry *screen, const QString &project, const QString &labour, const QString &hours)
    {
        // Fills the three fields that Add needs and leaves the task empty. Choosing the project
        // resets the date, so a test that wants another date must set it after this call.
        auto *ui = screen->ui();
        choose(ui->dbcPJob, project);
        choose(ui->dbcPEmp, labour);
        ui->txtPJHrs->setText(hours);
    }
    void addMaterial(FrmLEntry *screen, const QString &material, const QString &number, bool masterList = false)
    {
        // Works in both modes: new entry and edit mode have their own check box and add buttons,
        // while the number field and the two material lists are shared.
        auto *ui = screen->ui();
        QCheckBox *listChoice = screen->isEditMode() ? ui->chkEmat : ui->chkMat;
        // The check box is clicked only when it stands on the wrong list, since a click toggles
        // it. Calls with different masterList values can therefore follow each other in one test.
        if (listChoice->isChecked() != masterList)
            QTest::mouseClick(listChoice, Qt::LeftButton);
        ui->txtMatNum->setText(number);
        choose(masterList ? ui->dbcMat : ui->dbcJobMat, material);
        QPushButton *add = screen->isEditMode() ? (masterList ? ui->cmdEmat : ui->cmdEJmat)
                                                : (masterList ? ui->cmdAddMat : ui->cmdAddJobMat);
        // The button for this mode and list must be the one on show, and the number and material
        // set above must have enabled it; otherwise the click would do nothing and the later row
        // counts would mislead.
        QVERIFY(add->isVisible());
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
    }
    // The highest key stands for the newest entry, so call it straight after the Add in question.
    // On an empty log max() is NULL and the result is 0.
    qint64 lastEntry() { return scalar(QStringLiteral("SELECT max(Task_ID) FROM Job_Log")).toLongLong(); }
    qint64 insertEntry(bool completed)
    {
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value. The lambda gives it a void function to leave; after a failure the key is still
        // read and returned.
        [&] {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, Hours, Est_JobCost, "
                                            "Notes, Job_Complete, Job_Completed) VALUES (1, 'Kitchen', 'Acme', 'Ann', 'Install', "
                                            "'2026-03-02', 2.5, 1000000, 'first day', ?, ?)"),
                             {completed, completed ? QVariant(QStringLiteral("2026-03-02")) : QVariant()}));
        }();
        return lastEntry();
    }

private slots:
    void init()
    {
        // Expected texts such as "$40.00" depend on the locale, so it is fixed before any screen
        // exists instead of being taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("entry.mdb")));
        // Money columns hold 10000 units to the dollar: 400000 is $40.00 an hour for Ann. Nora has
        // no rate, for the refusal test, and Sparks is the only contractor.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann', 'Employee', 400000), "
                                        "('Bob', 'Employee', 250000), ('Nora', 'Employee', NULL), ('Sparks', 'Contractor', 850000)")));
        // Yes/no values are bound, so that each engine stores its own form.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client, Job_Complete) VALUES "
                                        "(1, 1, 'Kitchen', 'Acme', ?), (2, 2, 'Garage', 'Bayview', ?), (3, 3, 'Done', 'Acme', ?)"),
                         {false, false, true}));
        // Task keys and steps run in different orders, so Demolish (11, step 1) must be listed
        // before Install (10, step 2). Paint is already done. Both open projects have a task
        // called Install, which shows whether a task is marked by key or merely by name.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Task_Completed) VALUES "
                                        "(10, 1, 2, 'Install', ?), (11, 1, 1, 'Demolish', ?), (12, 1, 3, 'Paint', ?), "
                                        "(13, 2, 1, 'Install', ?)"),
                         {false, false, true, false}));
        // Pipe exists both here and in the master list, with different codes and prices (P1 at
        // 25000, M-P1 at 31000), so a stored row tells which list it came from. Tap is in the
        // master list only.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialCode, MaterialDesc, Number, UnitCost, SubCost) "
                                        "VALUES (1, 'P1', 'Pipe', 10, 25000, 250000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price) VALUES "
                                        "('M-P1', 'Pipe', 31000), ('T1', 'Tap', 64000)")));
    }
    void cleanup()
    {
        // Qt Test also calls cleanup() after a failed test, so screens may still be open here.
        // Those that closed themselves have null pointers, and deleting null does nothing.
        for (const auto &screen : screens)
            delete screen.data();
        screens.clear();
        // The database is released only after the screens are gone, as a live screen may still use
        // it while being destroyed. The test environment goes last.
        db.reset();
        user.reset();
        env.reset();
    }

    void opensInNewEntryMode()
    {
        FrmLEntry *screen = openScreen();
        QVERIFY(screen);
        auto *ui = screen->ui();
        QCOMPARE(screen->objectName(), QStringLiteral("frmLEntry"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Complete a Task Entry"));
        QCOMPARE(ui->Label12->text(), QStringLiteral("COMPLETE  A  TASK"));
        QVERIFY(!screen->isEditMode());
        // Before the entry is stored it has no key of its own; materials added meanwhile are filed
        // under this provisional one.
        QVERIFY(ProvisionalKey::isProvisional(screen->pendingKey()));
        QCOMPARE(ui->DTTask->date(), QDate::currentDate());
        QCOMPARE(ui->lblClntE->text(), QStringLiteral(" "));
        QVERIFY(ui->opEmp->isChecked());
        QVERIFY(!ui->cmdPJob->isEnabled());
        QCOMPARE(ui->txtMatNum->text(), QStringLiteral("1"));
        QCOMPARE(ui->dbgMats->model()->rowCount(), 0);
        // isHidden() tells whether a widget itself was hidden, whatever its parents do. That makes
        // it the right question for which of the two sets of widgets the mode selects.
        for (QWidget *w : std::initializer_list<QWidget *>{ui->dbcPJob, ui->dbcPEmp, ui->dbcTask, ui->ckbJP, ui->cmdPJob, ui->cmdJCls,
                                                          ui->cmdPro, ui->cmdJobLog, ui->chkMat, ui->dbcJobMat, ui->cmdAddJobMat})
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        for (QWidget *w : std::initializer_list<QWidget *>{ui->dbcPJobE, ui->dbcPEmpE, ui->dbcJTask, ui->txtTask, ui->ckbJPE, ui->ckbJC,
                                                          ui->cmdSave, ui->cmdClose, ui->cmdEJmat, ui->chkEmat, ui->txtCost,
                                                          ui->txtEmpRate, ui->txtProj, ui->txtTaskID, ui->lblClnt})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // Open projects by name; employees until Contractor is chosen.
        click(ui->dbcPJob);
        // Three projects are stored but Done is completed, so two remain. Garage comes before
        // Kitchen although its key is higher.
        QCOMPARE(ui->dbcPJob->count(), 2);
        QCOMPARE(ui->dbcPJob->itemText(0), QStringLiteral("Garage"));
        QCOMPARE(ui->dbcPEmp->count(), 3);
        // The labour list changes as soon as the button is clicked, with no press on the list
        // itself: three employees become one contractor.
        QTest::mouseClick(ui->opCon, Qt::LeftButton);
        QCOMPARE(ui->dbcPEmp->count(), 1);
        QCOMPARE(ui->dbcPEmp->itemText(0), QStringLiteral("Sparks"));
    }

    void enablingRules_data()
    {
        // Qt Test runs enablingRules() once for each row, with init() and cleanup() around every
        // run. The rows say that Add needs project, labour and hours, while the task boxes need
        // only project and labour. No task is chosen in any row, so a missing task does not by
        // itself block Add.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("labour");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("addEnabled");
        QTest::addColumn<bool>("taskBoxesEnabled");
        QTest::newRow("project, labour and hours") << "Kitchen" << "Ann" << "2" << true << true;
        QTest::newRow("no hours") << "Kitchen" << "Ann" << "" << false << true;
        QTest::newRow("no labour") << "Kitchen" << "" << "2" << false << false;
        QTest::newRow("no project") << "" << "Ann" << "2" << false << false;
        QTest::newRow("hours alone") << "" << "" << "2" << false << false;
    }
    void enablingRules()
    {
        QFETCH(QString, project);
        QFETCH(QString, labour);
        QFETCH(QString, hours);
        QFETCH(bool, addEnabled);
        QFETCH(bool, taskBoxesEnabled);
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        // Every field filled once, then the ones of this row emptied.
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        // Index -1 empties the box without raising activated, so the rules must also follow
        // changes that do not come from a user's choice.
        if (project.isEmpty())
            ui->dbcPJob->setCurrentIndex(-1);
        if (labour.isEmpty())
            ui->dbcPEmp->setCurrentIndex(-1);
        ui->txtPJHrs->setText(hours);
        QCOMPARE(ui->cmdPJob->isEnabled(), addEnabled);
        QCOMPARE(ui->dbcTask->isEnabled(), taskBoxesEnabled);
        // The task box of edit mode is hidden here but follows the same rule.
        QCOMPARE(ui->dbcJTask->isEnabled(), taskBoxesEnabled);
    }

    void clickInAnEmptyTaskBoxDisablesAdd()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("2"));
        QVERIFY(ui->cmdPJob->isEnabled());
        // The three required fields are still filled; it is the press on the empty task box that
        // turns Add off, until a task is given.
        click(ui->dbcTask);
        QVERIFY(!ui->cmdPJob->isEnabled());
        choose(ui->dbcTask, QStringLiteral("Install"));
        QVERIFY(ui->cmdPJob->isEnabled());
        // The key of the chosen estimated task is kept in a hidden field. Add uses a task key to
        // mark the right row, see taskOfAnotherProjectIsNeverMarked().
        QCOMPARE(ui->txtTaskID->text(), QStringLiteral("10"));
    }

    void choosingTheProjectShowsItsClientAndResetsTheDate()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        // A date other than today, so that the reset by the project choice can be seen.
        ui->DTTask->setDate(QDate(2026, 1, 5));
        choose(ui->dbcPJob, QStringLiteral("Garage"));
        QCOMPARE(ui->DTTask->date(), QDate::currentDate());
        QVERIFY(!ui->lblClnt->isHidden());
        QCOMPARE(ui->lblClnt->text(), QStringLiteral("Bayview"));
        // Garage has 2 as both Job_ID and Job_Num, so this value does not tell which of the two
        // the field holds.
        QCOMPARE(ui->txtProj->text(), QStringLiteral("2"));
    }

    void costIsHoursTimesTheChargeRate()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("2.5"));
        // The rate of 400000 units shows as $40.00, and 2.5 hours of it as $100.00. The log stores
        // the cost in units again: 2.5 × 400000 = 1000000.
        QCOMPARE(ui->txtEmpRate->text(), QStringLiteral("$40.00"));
        QCOMPARE(ui->txtCost->text(), QStringLiteral("$100.00"));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log")).toLongLong(), 1000000);
    }

    void contractorChoiceKeepsTheLabourerAndRate()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Bob"), QStringLiteral("2"));
        // The list now holds contractors only, so Bob is no longer in it, yet his name and his
        // rate of 250000 units must stay until someone else is chosen.
        QTest::mouseClick(ui->opCon, Qt::LeftButton);
        QCOMPARE(ui->dbcPEmp->currentText(), QStringLiteral("Bob"));
        QCOMPARE(ui->txtEmpRate->text(), QStringLiteral("$25.00"));
        choose(ui->dbcPEmp, QStringLiteral("Sparks"));
        QCOMPARE(ui->txtEmpRate->text(), QStringLiteral("$85.00"));
        // Choosing Sparks recomputes the cost from the hours already typed: 2 × $85.00.
        QCOMPARE(ui->txtCost->text(), QStringLiteral("$170.00"));
    }

    void addWritesTheEntry_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::newRow("Project Completed ticked") << true;
        QTest::newRow("Project Completed clear") << false;
    }
    void addWritesTheEntry()
    {
        QFETCH(bool, completed);
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("3"));
        choose(ui->dbcTask, QStringLiteral("Install"));
        // Set after the project choice, which would have put the date back to today.
        ui->DTTask->setDate(QDate(2026, 3, 2));
        ui->txtNote->setText(QStringLiteral("Sink fitted"));
        if (completed)
            QTest::mouseClick(ui->ckbJP, Qt::LeftButton);
        // Must exist before the click, so that it can receive the message that Add sends.
        StatusBarStandIn statusBar;
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(statusBar.text(), QStringLiteral("Entry added"));

        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 1);
        // Joining with || gives NULL as soon as one column is NULL, so a column left unset makes
        // the whole comparison fail. The client was never typed; it comes with the project. The
        // cost is 3 hours × 400000 = 1200000.
        QCOMPARE(scalar(QStringLiteral("SELECT Job_ID || '|' || Job || '|' || Client || '|' || Employee || '|' || Task || '|' || S_Date "
                                       "|| '|' || Est_JobCost || '|' || Notes FROM Job_Log"))
                     .toString(),
                 QStringLiteral("1|Kitchen|Acme|Ann|Install|2026-03-02|1200000|Sink fitted"));
        QCOMPARE(scalar(QStringLiteral("SELECT Hours FROM Job_Log")), QVariant(3.0));
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job_Log")), completed ? 1 : 0);
        // The completion date is the date of the entry, not the day the test runs, and stays NULL
        // when the box is clear.
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Completed FROM Job_Log")),
                 completed ? QVariant(QStringLiteral("2026-03-02")) : QVariant());
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), completed ? 1 : 0);
        // The chosen task is marked as done by any entry for it, whether or not the project is
        // completed too.
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Task_Completed = 1")), 2);  // and Paint, done before

        // Back to an empty entry; the labourer stays for the next one.
        QCOMPARE(ui->dbcPJob->currentText(), QString());
        QCOMPARE(ui->dbcTask->currentText(), QString());
        QCOMPARE(ui->txtPJHrs->text(), QString());
        QCOMPARE(ui->txtNote->text(), QString());
        QVERIFY(!ui->ckbJP->isChecked());
        QCOMPARE(ui->DTTask->date(), QDate::currentDate());
        QCOMPARE(ui->dbcPEmp->currentText(), QStringLiteral("Ann"));
        QVERIFY(!ui->cmdPJob->isEnabled());
        QVERIFY(!ui->dbcTask->isEnabled());
        // A completed project leaves the list as part of Add, before the list is pressed again; an
        // uncompleted one stays. The press below then refills the list and must agree: Garage
        // alone, or both.
        QCOMPARE(ui->dbcPJob->findText(QStringLiteral("Kitchen")) >= 0, !completed);
        click(ui->dbcPJob);
        QCOMPARE(ui->dbcPJob->count(), completed ? 1 : 2);
    }

    void typedTaskMarksNoEstimatedTask()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QString());
        // Typed while the hours are still empty. The text matches no estimated task, so the key
        // field stays empty and there is nothing for Add to mark.
        typeTask(ui->dbcTask, QStringLiteral("Clean up"));
        QCOMPARE(ui->txtTaskID->text(), QString());
        ui->txtPJHrs->setText(QStringLiteral("1"));
        // The complete state of the task table before Add; the same query afterwards must give the
        // same string, so no task of any project may change.
        const QString before = rows(QStringLiteral("SELECT Task_ID, Task_Completed FROM Job_Task ORDER BY Task_ID"));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Task FROM Job_Log")).toString(), QStringLiteral("Clean up"));
        QCOMPARE(rows(QStringLiteral("SELECT Task_ID, Task_Completed FROM Job_Task ORDER BY Task_ID")), before);
    }

    void taskOfAnotherProjectIsNeverMarked()
    {
        // The task chosen for one project, then the project changed without
        // a new choice of task: the other project's task stays open.
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        choose(ui->dbcTask, QStringLiteral("Install"));
        choose(ui->dbcPJob, QStringLiteral("Garage"));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        // Task 10 belongs to Kitchen, while the entry is stored for Garage. Only task 10 is
        // checked; the test leaves open what happens to Garage's own Install, task 13.
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 0);
    }

    void showAllTakesEffectAtTheNextClick()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        click(ui->dbcTask);
        QCOMPARE(ui->dbcTask->count(), 2);
        QCOMPARE(ui->dbcTask->itemText(0), QStringLiteral("Demolish"));  // step order
        QTest::mouseClick(ui->ckbShow, Qt::LeftButton);
        // Ticking the box alone does not reload the list. Paint, the completed task, appears with
        // the next press, in third place by its step.
        QCOMPARE(ui->dbcTask->count(), 2);
        click(ui->dbcTask);
        QCOMPARE(ui->dbcTask->count(), 3);
        QCOMPARE(ui->dbcTask->itemText(2), QStringLiteral("Paint"));
    }

    void noOpenProjectsSayNoData()
    {
        // Done before the screen opens, so that it never sees an open project.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Complete = ?"), {true}));
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        click(ui->dbcPJob);
        QCOMPARE(user->last().text, QStringLiteral("No Data exists for this option, please enter data for this selection. "
                                                   "Click on the New button to do this."));
        QCOMPARE(user->last().title, QStringLiteral("No data exists for this selection."));
        QCOMPARE(ui->dbcPJob->count(), 0);
        choose(ui->dbcPEmp, QStringLiteral("Ann"));
        ui->txtPJHrs->setText(QStringLiteral("1"));
        // Labour and hours are both given, but with no project to choose Add must stay off.
        QVERIFY(!ui->cmdPJob->isEnabled());
    }

    void assignedMaterialIsPendingThenAttached()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("3"));
        // The material is written to the table at once, under the screen's provisional key instead
        // of an entry key. Code and price come from the project's assigned list: 3 × 25000 =
        // 75000.
        QCOMPARE(rows(QStringLiteral("SELECT Task_ID, Job_ID, MaterialCode, MaterialDesc, Number, UnitCost, SubCost, DateUsed "
                                     "FROM Job_Log_Mat")),
                 QStringLiteral("%1|1|P1|Pipe|3|25000|75000|%2").arg(screen->pendingKey()).arg(QDate::currentDate().toString(Qt::ISODate)));
        // Listed first among the day's materials of the project.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, DateUsed) VALUES (1, 99, 'Earlier', ?)"),
                         {QDate::currentDate()}));
        // Adding another material reloads the list, which then has three rows for this project and
        // day: Pipe, Earlier and Tap. Column 0 holds the code and column 2 the description.
        addMaterial(screen, QStringLiteral("Tap"), QStringLiteral("1"), true);
        QCOMPARE(ui->dbgMats->model()->rowCount(), 3);
        QCOMPARE(ui->dbgMats->model()->index(0, 2).data().toString(), QStringLiteral("Tap"));
        QCOMPARE(ui->dbgMats->model()->index(0, 0).data().toString(), QStringLiteral("T1"));
        QCOMPARE(ui->txtMatNum->text(), QStringLiteral("1"));
        QCOMPARE(ui->dbcMat->currentText(), QString());
        // The number returns to 1 and the material to empty after adding, so the button goes off
        // and a second click cannot add the same material again.
        QVERIFY(!ui->cmdAddMat->isEnabled());

        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        const qint64 entry = lastEntry();
        // Add moves both pending rows from the provisional key to the key of the new entry. The
        // row under 99 was in the list as well, but belongs to another entry and must not move.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {entry}), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = 99")), 1);
        QCOMPARE(ui->dbgMats->model()->rowCount(), 0);
        QCOMPARE(ui->txtMatNum->text(), QStringLiteral("1"));
    }

    void masterListPriceIsUsedOverTheEstimate()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("2"), true);
        QCOMPARE(ui->Label3->text(), QStringLiteral("Select from the Materials Master List"));
        // The master list's own code and price are stored, 2 × 31000 = 62000, although the project
        // also has an assigned Pipe at 25000.
        QCOMPARE(scalar(QStringLiteral("SELECT MaterialCode || '|' || UnitCost || '|' || SubCost FROM Job_Log_Mat")).toString(),
                 QStringLiteral("M-P1|31000|62000"));
        // Unticking leads back to the assigned materials. Caption and add button change together,
        // so the button on show always matches the list in use.
        QTest::mouseClick(ui->chkMat, Qt::LeftButton);
        QCOMPARE(ui->Label3->text(), QStringLiteral("Select From Assigned Materials"));
        QVERIFY(!ui->cmdAddJobMat->isHidden());
        QVERIFY(ui->cmdAddMat->isHidden());
    }

    void removeAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void removeAsksFirst()
    {
        QFETCH(bool, yes);
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        QVERIFY(!ui->cmdRemove->isEnabled());
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("1"));
        // Adding is enough to enable the button; the test does not select a row first.
        QVERIFY(ui->cmdRemove->isEnabled());
        // The answer is queued before the click because the question is asked and answered while
        // the click is being handled.
        user->answers << (yes ? Message::Answer::Yes : Message::Answer::No);
        QTest::mouseClick(ui->cmdRemove, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to remove this Material?\n\n1 × Pipe (P1)"));
        // No is the default, so an unthinking Enter keeps the material.
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(user->last().title, QStringLiteral("Delete Confirmation"));
        QCOMPARE(user->last().buttons, Message::Buttons::YesNo);
        // The row is deleted from the table only after Yes, and the list and the button follow:
        // with the last row gone there is nothing to remove and the button is off again.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")), yes ? 0 : 1);
        QCOMPARE(ui->dbgMats->model()->rowCount(), yes ? 0 : 1);
        QCOMPARE(ui->cmdRemove->isEnabled(), !yes);
    }

    void closeRemovesOnlyThisScreensPendingMaterials()
    {
        // A pending row of the old shared kind, from another program.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc) VALUES (2, 0, 'Legacy')")));
        FrmLEntry *first = openScreen();
        FrmLEntry *second = openScreen();
        // Two screens open at once must have different keys, since the key is all that tells their
        // pending rows apart.
        QVERIFY(first->pendingKey() != second->pendingKey());
        startEntry(first, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        startEntry(second, QStringLiteral("Kitchen"), QStringLiteral("Bob"), QStringLiteral("2"));
        addMaterial(first, QStringLiteral("Pipe"), QStringLiteral("1"));
        addMaterial(second, QStringLiteral("Pipe"), QStringLiteral("5"));
        const qint64 firstKey = first->pendingKey();  // the screen is gone after Close
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {firstKey}), 1);
        QTest::mouseClick(first->ui()->cmdJCls, Qt::LeftButton);
        // Destruction on close is deferred to the event loop. QTRY_VERIFY keeps the loop running
        // until the pointer turns null, where a plain QVERIFY could look too early.
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {firstKey}), 0);
        // What remains is the second screen's Pipe and the row under key 0; closing one screen
        // must touch neither.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")), 2);

        QTest::mouseClick(second->ui()->cmdPJob, Qt::LeftButton);
        const qint64 entry = lastEntry();
        QCOMPARE(rows(QStringLiteral("SELECT Number FROM Job_Log_Mat WHERE Task_ID = ?"), {entry}), QStringLiteral("5"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = 0")), 1);
    }

    void twoScreensAddingNeverSwapMaterials()
    {
        FrmLEntry *first = openScreen();
        FrmLEntry *second = openScreen();
        startEntry(first, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        startEntry(second, QStringLiteral("Kitchen"), QStringLiteral("Bob"), QStringLiteral("2"));
        addMaterial(first, QStringLiteral("Pipe"), QStringLiteral("1"));
        addMaterial(second, QStringLiteral("Pipe"), QStringLiteral("5"));
        addMaterial(first, QStringLiteral("Tap"), QStringLiteral("2"), true);
        // The screens are filled in turns and added in reverse order, so neither the newest entry
        // nor the order of material rows could pair them correctly by luck. Ann must end with Pipe
        // 1 and Tap 2, Bob with Pipe 5.
        QTest::mouseClick(second->ui()->cmdPJob, Qt::LeftButton);
        QTest::mouseClick(first->ui()->cmdPJob, Qt::LeftButton);
        QCOMPARE(rows(QStringLiteral("SELECT m.MaterialDesc, m.Number FROM Job_Log_Mat m JOIN Job_Log l "
                                     "ON l.Task_ID = m.Task_ID WHERE l.Employee = 'Ann' ORDER BY m.ID")),
                 QStringLiteral("Pipe|1,Tap|2"));
        QCOMPARE(rows(QStringLiteral("SELECT m.MaterialDesc, m.Number FROM Job_Log_Mat m JOIN Job_Log l "
                                     "ON l.Task_ID = m.Task_ID WHERE l.Employee = 'Bob'")),
                 QStringLiteral("Pipe|5"));
    }

    // The day's materials list shows the screen's own pending rows and those
    // of logged entries; another screen's pending rows and leftovers of a
    // crashed screen are not materials used.
    void materialsOfTheDayShowOnlyThisScreensPendingRows()
    {
        // Both rows have this project and today's date, so only their Task_ID can keep them out of
        // the list. The negative key stands for a screen that ended without removing its rows.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, DateUsed) VALUES (1, 0, 'Legacy', ?), "
                                        "(1, -5, 'Crashed', ?)"),
                         {QDate::currentDate(), QDate::currentDate()}));
        FrmLEntry *first = openScreen();
        FrmLEntry *second = openScreen();
        startEntry(first, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        startEntry(second, QStringLiteral("Kitchen"), QStringLiteral("Bob"), QStringLiteral("2"));
        addMaterial(second, QStringLiteral("Pipe"), QStringLiteral("5"));
        // Added after the other screen's Pipe, so the first screen reloads its list when that
        // foreign row already exists. In the opposite order its absence would prove nothing.
        addMaterial(first, QStringLiteral("Tap"), QStringLiteral("2"), true);
        const auto shown = [](FrmLEntry *screen) {
            QStringList numbers;
            QAbstractItemModel *model = screen->ui()->dbgMats->model();
            // A model over a query may load its rows in portions, and rowCount() counts only those
            // loaded. Fetching until nothing is left makes sure that a foreign row cannot hide
            // further down.
            while (model->canFetchMore({}))
                model->fetchMore({});
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    numbers << model->index(r, c).data().toString();
            return numbers.join(QLatin1Char('|'));
        };
        QVERIFY(shown(first).contains(QStringLiteral("Tap")));
        for (const char *foreign : {"Pipe", "Legacy", "Crashed"})
            QVERIFY2(!shown(first).contains(QLatin1String(foreign)), foreign);

        // Once the other screen adds its entry, its material is a logged one.
        QTest::mouseClick(second->ui()->cmdPJob, Qt::LeftButton);
        addMaterial(first, QStringLiteral("Pipe"), QStringLiteral("1"));
        // One Pipe is the other screen's, now under a real entry key, and one is this screen's own
        // pending row. Adding the second also reloads the list, which brings in the first.
        QCOMPARE(shown(first).count(QStringLiteral("Pipe")), 2);
    }

    void screensEndingAnyWayLeaveNoPendingMaterials()
    {
        FrmLEntry *screen = openScreen();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("1"));
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("1"));
        // Closes the window directly rather than through the Close button, so the removal of
        // pending rows must not depend on that button.
        screen->close();
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")), 0);
    }

    void oldOrphansAreCleanedAtOpening()
    {
        // The key carries the time it was made, and that is the only sign of age here, as the rows
        // have no DateUsed. A key 40 days old is cleaned up, while one from an hour ago may belong
        // to a screen still open elsewhere and must stay.
        const qint64 old = ProvisionalKey::make(QDateTime::currentDateTimeUtc().addDays(-40));
        const qint64 recent = ProvisionalKey::make(QDateTime::currentDateTimeUtc().addSecs(-3600));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc) VALUES "
                                        "(1, ?, 'crashed'), (1, ?, 'open elsewhere'), (1, 0, 'legacy'), (1, 7, 'attached')"),
                         {old, recent}));
        QVERIFY(openScreen());
        // Keys 0 and 7 are not provisional, so those rows survive whatever their age.
        QCOMPARE(rows(QStringLiteral("SELECT MaterialDesc FROM Job_Log_Mat ORDER BY ID")),
                 QStringLiteral("open elsewhere,legacy,attached"));
    }

    void lettersAsHoursKeepTheEntryStoringNothing()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        // Letters count as filled hours for the enabling rule, so Add can be pressed and the
        // refusal has to come from the click itself. A task and the completion box are set too, so
        // that a partial write would show in Job and Job_Task.
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("abc"));
        choose(ui->dbcTask, QStringLiteral("Install"));
        QTest::mouseClick(ui->ckbJP, Qt::LeftButton);
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Incorrect data type entered in a field, please correct."));
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 0);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 0);
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 0);
        // The entry stays on screen; corrected, it is added.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screens.first());
        QCOMPARE(ui->dbcPJob->currentText(), QStringLiteral("Kitchen"));
        QCOMPARE(ui->txtPJHrs->text(), QStringLiteral("abc"));
        ui->txtPJHrs->setText(QStringLiteral("2"));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 1);
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 1);
    }

    void labourerWithoutChargeRateIsRefused()
    {
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Nora"), QStringLiteral("2"));
        // A missing rate must stop the entry instead of being taken as zero, which would log two
        // hours of work at no cost.
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" No Charge Rate"));
        QVERIFY(user->last().text.contains(QStringLiteral("Nora")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 0);
        QVERIFY(!screens.first().isNull());
        QCOMPARE(ui->dbcPJob->currentText(), QStringLiteral("Kitchen"));  // the entry stays for correction
    }

    // A write that fails half way through Add leaves nothing behind.
    void addIsAllOrNothing_data()
    {
        // Each row names the table that refuses updates, so Add is made to fail at a different
        // step each time.
        QTest::addColumn<QString>("refusingTable");  // refuses updates
        QTest::newRow("attaching materials fails") << "Job_Log_Mat";
        QTest::newRow("marking the task fails") << "Job_Task";
    }
    void addIsAllOrNothing()
    {
        QFETCH(QString, refusingTable);
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        startEntry(screen, QStringLiteral("Kitchen"), QStringLiteral("Ann"), QStringLiteral("2"));
        choose(ui->dbcTask, QStringLiteral("Install"));
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("1"));
        QTest::mouseClick(ui->ckbJP, Qt::LeftButton);
        // Set up after the material is added, and for updates only. The insert into Job_Log is
        // still accepted, so finding no entry below means that it was undone together with the
        // rest.
        RefusedWrites refused(*db, refusingTable, QStringLiteral("UPDATE"));
        QVERIFY(refused.isActive());
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Unable to Save"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 0);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 0);
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 0);
        // The material must be back under the same provisional key; otherwise the second Add would
        // have nothing to attach.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {screen->pendingKey()}), 1);

        // The entry is still on screen; once the file accepts it, Add works.
        QVERIFY(refused.drop());
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {lastEntry()}), 1);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 10")), 1);
    }

    void editModeShowsTheEntry()
    {
        const qint64 id = insertEntry(false);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, Number) VALUES (1, ?, 'Pipe', 4)"), {id}));
        FrmLEntry *screen = openScreen();
        // No entry has this key. The call reports false and must leave the screen in new entry
        // mode, from which the valid call below still works.
        QVERIFY(!screen->enterEditMode(id + 100));
        QVERIFY(!screen->isEditMode());
        QVERIFY(screen->enterEditMode(id));
        auto *ui = screen->ui();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Project Task Log Edit"));
        QCOMPARE(ui->Label12->text(), QStringLiteral("PROJECT  TASK  LOG   EDIT"));
        QCOMPARE(ui->dbcPJobE->currentText(), QStringLiteral("Kitchen"));
        QVERIFY(!ui->dbcPJobE->isEnabled());
        QCOMPARE(ui->lblClntE->text(), QStringLiteral("Acme"));
        QCOMPARE(ui->dbcPEmpE->currentText(), QStringLiteral("Ann"));
        QVERIFY(!ui->txtTask->isHidden());
        QVERIFY(ui->txtTask->isReadOnly() || !ui->txtTask->isEnabled());
        QCOMPARE(ui->txtTask->text(), QStringLiteral("Install"));
        QVERIFY(!ui->dbcJTask->isEnabled());
        // A log entry does not say whether its labourer is an employee or a contractor, so neither
        // button is ticked.
        QVERIFY(!ui->opEmp->isChecked() && !ui->opCon->isChecked());
        QCOMPARE(ui->DTTask->date(), QDate(2026, 3, 2));
        QCOMPARE(ui->txtPJHrs->text(), QStringLiteral("2.5"));
        QCOMPARE(ui->txtNote->text(), QStringLiteral("first day"));
        // The entry's 1000000 units, which equal 2.5 hours at Ann's rate.
        QCOMPARE(ui->txtCost->text(), QStringLiteral("$100.00"));
        QVERIFY(!ui->ckbJPE->isChecked());
        QVERIFY(!ui->cmdSave->isHidden() && ui->cmdSave->isEnabled());
        for (QWidget *w : std::initializer_list<QWidget *>{ui->dbcPJob, ui->dbcPEmp, ui->dbcTask, ui->ckbJP, ui->cmdPJob, ui->cmdJCls,
                                                          ui->cmdAddJobMat, ui->cmdAddMat, ui->ckbShow, ui->chkMat, ui->cmdPro,
                                                          ui->cmdJobLog, ui->lblClnt})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        for (QWidget *w : std::initializer_list<QWidget *>{ui->dbcPEmpE, ui->ckbJPE, ui->lblClntE, ui->cmdClose, ui->cmdEJmat, ui->chkEmat})
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        QCOMPARE(ui->dbgMats->model()->rowCount(), 1);

        // A material added now belongs to the entry at once and joins the list.
        addMaterial(screen, QStringLiteral("Pipe"), QStringLiteral("2"));
        // There is no pending stage in edit mode: the row gets the entry's own key straight away.
        // The new row is the second in the list, and column 1 is its number.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {id}), 2);
        QCOMPARE(ui->dbgMats->model()->rowCount(), 2);
        QCOMPARE(ui->dbgMats->model()->index(1, 1).data().toDouble(), 2.0);
    }

    void editModeSaveRecomputesTheCost()
    {
        const qint64 id = insertEntry(false);
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        auto *ui = screen->ui();
        ui->txtPJHrs->setText(QStringLiteral("3"));
        // The new hours are priced at Ann's rate as they are typed, 3 × $40.00, and Save stores
        // the same figure as 1200000 units.
        QCOMPARE(ui->txtCost->text(), QStringLiteral("$120.00"));
        ui->txtNote->setText(QStringLiteral("corrected"));
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(rows(QStringLiteral("SELECT Hours, Est_JobCost, Notes, Employee, Client FROM Job_Log")),
                 QStringLiteral("3|1200000|corrected|Ann|Acme"));
    }

    void editModeNoteOnlyKeepsTheCost()
    {
        const qint64 id = insertEntry(false);
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        // Only the note changes, so cost, hours and date must come back from the widgets as they
        // were stored. The date matters here because a project choice in new entry mode sets it to
        // today.
        screen->ui()->txtNote->setText(QStringLiteral("just a note"));
        QTest::mouseClick(screen->ui()->cmdSave, Qt::LeftButton);
        // Read straight after the click without waiting for the screen to go, so Save must have
        // finished writing by the time the click returns.
        QCOMPARE(scalar(QStringLiteral("SELECT Est_JobCost || '|' || Hours || '|' || S_Date FROM Job_Log")).toString(),
                 QStringLiteral("1000000|2.5|2026-03-02"));
    }

    // The project row is gone (deleted from the project list); its logged
    // work stays, and correcting an entry keeps the client it was logged for.
    void editModeOfAnEntryWhoseProjectWasDeletedKeepsItsClient()
    {
        const qint64 id = insertEntry(false);
        // With the project row gone the client can no longer be looked up there; it has to be kept
        // from the log entry itself.
        QVERIFY(db->exec(QStringLiteral("DELETE FROM Job WHERE Job_ID = 1")));
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        screen->ui()->txtNote->setText(QStringLiteral("corrected"));
        QTest::mouseClick(screen->ui()->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Notes || '|' || Client || '|' || Job FROM Job_Log")).toString(),
                 QStringLiteral("corrected|Acme|Kitchen"));
    }

    void editModeCompletionFollowsTheTick_data()
    {
        // The rows start from opposite states, and the same single click on the box must reverse
        // either one.
        QTest::addColumn<bool>("storedComplete");
        QTest::newRow("unticking reopens the project") << true;
        QTest::newRow("ticking completes the project") << false;
    }
    void editModeCompletionFollowsTheTick()
    {
        QFETCH(bool, storedComplete);
        const qint64 id = insertEntry(storedComplete);
        // insertEntry() writes only the log row. The project is brought to the same state, so that
        // the entry and its project agree before editing.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Complete = ? WHERE Job_ID = 1"), {storedComplete}));
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        auto *ui = screen->ui();
        QCOMPARE(ui->ckbJPE->isChecked(), storedComplete);
        QCOMPARE(ui->ckbJC->isChecked(), storedComplete);
        QTest::mouseClick(ui->ckbJPE, Qt::LeftButton);
        // The second box follows the first at once; a save that reads either of them sees the same
        // state.
        QCOMPARE(ui->ckbJC->isChecked(), !storedComplete);
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), storedComplete ? 0 : 1);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job_Log")), storedComplete ? 0 : 1);
        // Reopening clears the completion date to NULL. Completing sets it to the date of the
        // entry, 2026-03-02, and not to today.
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Completed FROM Job_Log")),
                 storedComplete ? QVariant() : QVariant(QStringLiteral("2026-03-02")));
    }

    void editModeLettersAsHoursSaveNothingAndKeepTheEdit()
    {
        const qint64 id = insertEntry(false);
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        auto *ui = screen->ui();
        // Ticked together with the bad hours, so that the checks can tell whether the completion
        // was written although the hours were refused.
        QTest::mouseClick(ui->ckbJPE, Qt::LeftButton);
        ui->txtPJHrs->setText(QStringLiteral("two"));
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(rows(QStringLiteral("SELECT Hours, Job_Complete FROM Job_Log")), QStringLiteral("2.5|0"));
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 0);
        // Still correcting the entry, with what was typed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screens.first());
        QVERIFY(screen->isEditMode());
        QCOMPARE(ui->txtPJHrs->text(), QStringLiteral("two"));
        QVERIFY(ui->ckbJPE->isChecked());
        ui->txtPJHrs->setText(QStringLiteral("3"));
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(screens.first().isNull());
        // The tick made before the failed Save is still in force: correcting the hours alone
        // stores both changes.
        QCOMPARE(rows(QStringLiteral("SELECT Hours, Job_Complete FROM Job_Log")), QStringLiteral("3|1"));
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 1);
    }

    void editModeCloseDiscardsChanges()
    {
        const qint64 id = insertEntry(false);
        FrmLEntry *screen = openScreen();
        QVERIFY(screen->enterEditMode(id));
        screen->ui()->txtPJHrs->setText(QStringLiteral("9"));
        QTest::mouseClick(screen->ui()->cmdClose, Qt::LeftButton);
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Hours FROM Job_Log")).toDouble(), 2.5);
    }

    // A day's work on the demo master file: an entry with materials that
    // completes its project, then corrected through edit mode.
    void demoFileDayOfWork()
    {
        // Replaces the file opened by init(), so none of the keys and prices inserted there apply.
        // What follows is looked up in the demo data instead of being written as fixed values.
        QVERIFY(openMaster(QStringLiteral("demo.mdb"), true));
        FrmLEntry *screen = openScreen();
        QVERIFY(screen);
        auto *ui = screen->ui();
        click(ui->dbcPJob);
        QVERIFY(ui->dbcPJob->count() > 0);
        // A project with assigned materials and open tasks.
        const QString project = scalar(QStringLiteral(
            "SELECT Job_Desc FROM Job j WHERE Job_Complete = 0 AND EXISTS (SELECT 1 FROM Job_Materials m WHERE m.Job_ID = j.Job_Num) "
            "AND EXISTS (SELECT 1 FROM Job_Task t WHERE t.Job_ID = j.Job_Num AND t.Task_Completed = 0) ORDER BY Job_Desc")).toString();
        QVERIFY(!project.isEmpty());
        const qint64 jobId = scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Desc = ?"), {project}).toLongLong();
        choose(ui->dbcPJob, project);
        choose(ui->dbcPEmp, ui->dbcPEmp->itemText(0));
        // The rate is read back from the screen because the first labourer in the list is not
        // known beforehand. It must be above zero, or the cost checks below would hold trivially.
        const Money rate = Formatting::toMoneyOrZero(ui->txtEmpRate->text());
        QVERIFY(rate > Money());
        click(ui->dbcTask);
        QVERIFY(ui->dbcTask->count() > 0);
        choose(ui->dbcTask, ui->dbcTask->itemText(0));
        const qint64 taskId = ui->txtTaskID->text().toLongLong();
        ui->txtPJHrs->setText(QStringLiteral("4"));
        click(ui->dbcJobMat);
        QVERIFY(ui->dbcJobMat->count() > 0);
        addMaterial(screen, ui->dbcJobMat->itemText(0), QStringLiteral("2"));
        QTest::mouseClick(ui->ckbJP, Qt::LeftButton);
        const int entriesBefore = count(QStringLiteral("SELECT count(*) FROM Job_Log"));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), entriesBefore + 1);
        const qint64 entry = lastEntry();
        QCOMPARE(scalar(QStringLiteral("SELECT Job_ID FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(), jobId);
        // The expected cost is computed with Money itself and compared in stored units; a rate of
        // 400000, for example, would give 1600000 for 4 hours.
        QCOMPARE(scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(), rate.times(4)->units());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ? AND Job_ID = ?"), {entry, jobId}), 1);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = ?"), {jobId}), 1);
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = ?"), {taskId}), 1);
        QVERIFY(ui->dbcPJob->findText(project) < 0);

        // The correction: more hours, and the project open again.
        QVERIFY(screen->enterEditMode(entry));
        ui->txtPJHrs->setText(QStringLiteral("5"));
        // The entry was stored as completed, so this click unticks the box and Save must reopen
        // the project.
        QTest::mouseClick(ui->ckbJPE, Qt::LeftButton);
        QTest::mouseClick(ui->cmdSave, Qt::LeftButton);
        QTRY_VERIFY(screens.first().isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Hours FROM Job_Log WHERE Task_ID = ?"), {entry}).toDouble(), 5.0);
        QCOMPARE(scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong(), rate.times(5)->units());
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = ?"), {jobId}), 0);
    }

    // The buttons that open other screens, and the hand-over with the
    // completed tasks log around edit mode.
    void otherScreensOpenFromTheButtons()
    {
        // Static, so the factories below can use it without capturing it and it stays valid should
        // they outlive this test. For the same reason it has to be emptied by hand.
        static QStringList made;
        made.clear();
        QMdiArea area;
        // Made before the buttons are pressed, so that it is there to open their screens, and
        // destroyed before the area it works on because locals are destroyed in reverse order.
        ScreenManager manager(&area);
        for (const char *name : {"frmJobCard", "frmEmp", "frmJobList", "frmJLog"}) {
            const QString screenName = QString::fromLatin1(name);
            // Plain widgets take the place of the real screens. Each factory notes its name when
            // called, which gives the order of creation.
            ScreenRegistry::add(screenName, [screenName] {
                made << screenName;
                return new QWidget;
            });
        }
        FrmLEntry *screen = openScreen();
        auto *ui = screen->ui();
        for (QPushButton *button : {ui->cmdNewPro, ui->cmdNewEmp, ui->cmdPro, ui->cmdJobLog})
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(made, QStringList({"frmJobCard", "frmEmp", "frmJobList", "frmJLog"}));

        // Entering edit mode closes the log; closing edit mode shows it afresh.
        QVERIFY(screen->enterEditMode(insertEntry(false)));
        QTRY_VERIFY(!manager.find(QStringLiteral("frmJLog")));
        QTest::mouseClick(ui->cmdClose, Qt::LeftButton);
        QVERIFY(manager.find(QStringLiteral("frmJLog")));
        // The second creation shows that the log was built anew. Had the old one merely been
        // hidden and shown again, it would have been counted once.
        QCOMPARE(made.count(QStringLiteral("frmJLog")), 2);
        QTRY_VERIFY(screens.first().isNull());
    }

    void missingMasterFileKeepsTheScreenShut()
    {
        Settings::setLocation(QString());
        // create() gives null after telling the user, which is the case openScreen() checks for.
        // It is called directly here because there is no screen to keep track of.
        QVERIFY(!FrmLEntry::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }
};

// Provides main() with the application object that widgets need. The moc include that follows is
// required because a class with Q_OBJECT is defined in a source file rather than in a header.
QTEST_MAIN(TestTaskEntry)
#include "tst_taskentry.moc"
