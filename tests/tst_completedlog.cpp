/*
 * Drives the completed task log window through its real widgets against a scratch database and
 * checks what the grid, boxes, buttons and tables hold afterwards. For each test row, init fills
 * the tables and then opens the window, the test body clicks and compares, and cleanup destroys
 * the window before releasing the database. The rows in kEntries are the common ground: expected
 * lists are written as entry keys and turned into task names by tasks(), to be compared with what
 * shownTasks() reads from the grid. Later tests replace the window from init with one opened
 * through the screen manager, the main window or the task entry screen.
 */
#include "ScreenTest.h"
#include "RefusedWrites.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "invoices/BusinessDetails.h"
#include "invoices/InvoiceIssuer.h"
#include "invoices/InvoiceMarks.h"
#include "logging/FrmJLog.h"
#include "logging/FrmLEntry.h"
#include "ui_FrmJLog.h"
#include "ui_FrmLEntry.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QToolButton>
#include <QtTest>

using ScreenDriver::listItems;

namespace {

// One row of Job_Log as addEntry writes it. The fields follow the order of the initialisers in
// kEntries, so a new field must be added at the same place in each row there.
struct Entry {
    // Stored as Task_ID, and also used to build the task name "T<id>" and the note "note <id>", so
    // one number identifies the row in the table and in the grid.
    qint64 id;
    QString job;
    QString employee;
    QString client;
    // An empty string is stored as NULL, not as empty text, which is what makes entry 7 sort first
    // and fall out of every date comparison.
    QString date;  // ISO; empty for an undated entry
    double hours;
    // Ten-thousandths of a dollar: 962500 is $96.25, which is 3.5 hours at Ann's rate of 275000
    // ($27.50). The value is stored as given, not worked out, so changing hours here does not
    // change the cost.
    qint64 costUnits;
};

// The log as the tests find it.  Each entry's task is "T" and its key, so a
// list of tasks names the entries shown and their order.
const QList<Entry> kEntries = {
    {1, "Bathroom", "Ann", "Zeta", "2024-03-01", 3.5, 962500},
    {2, "Bathroom", "Bob", "Zeta", "2024-03-05", 2.0, 550000},
    {3, "Attic", "Ann", "Mu", "2024-03-10", 8.0, 2200000},
    {4, "Attic", "Bob", "Mu", "2024-04-02", 1.0, 275000},
    {5, "Bathroom", "Ann", "Mu", "2024-04-15", 6.0, 1650000},
    {6, "Cellar", "Cy", "Zeta", "2023-12-31", 4.0, 100000},
    {7, "Cellar", "Ann", "Zeta", "", 5.0, 1375000},
    {8, "Bathroom", "Ann", "Zeta", "1959-12-31", 1.5, 412500},
};

// Turns entry keys into the task names the grid shows, keeping their order: {6, 1} gives "T6",
// "T1". Order matters, because the callers compare whole lists and so check sorting as well as
// filtering.
QStringList tasks(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out << QStringLiteral("T%1").arg(id);
    return out;
}

} // namespace

// The log pointer is a QPointer because the window can be destroyed behind the test's back, for
// instance after Edit; it then reads as null, and the repeated "delete log" in tests and in
// cleanup does nothing.
class TestCompletedLog : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmJLog> log;
    // Kept so that cleanup can undo the default locale that dateRangeBox sets; otherwise later
    // date and number texts would depend on which test ran before.
    QLocale startingLocale;

    // Dereferences log without a check, so it may be used only while a window is open, not between
    // "delete log" and the next assignment.
    Ui::FrmJLog *ui() const { return log->ui(); }

    // Writes one entry with its key given explicitly, so that tests can name rows by number.
    // Values are bound in the order of the column list; the two must be changed together.
    void addEntry(const Entry &e)
    {
        // The job number is derived from the name to match the Job rows made in init: Attic is 2,
        // Cellar is 3 and any other name is 1. An entry for a new project would therefore be filed
        // under job 1 unless this choice is extended.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Task_ID, Job_ID, Job, Client, Employee, Task, S_Date, Hours, "
                                        "Est_JobCost, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {e.id, e.job == "Attic" ? 2 : e.job == "Cellar" ? 3 : 1, e.job, e.client, e.employee,
                          QStringLiteral("T%1").arg(e.id), e.date.isEmpty() ? QVariant() : QVariant(e.date), e.hours,
                          e.costUnits, QStringLiteral("note %1").arg(e.id)}));
    }
    // Adds a material line tied to an entry by its Task_ID. Number is fixed at 2, which
    // selectedEntryDrivesMaterialsAndButtons expects to see in the materials grid, and Job_ID is
    // fixed at 1. A taskId of zero or below stands for material not yet tied to an entry.
    void addMaterialUsed(qint64 taskId, const QString &desc)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, "
                                        "UnitCost, SubCost, DateUsed) VALUES (1, ?, 'C', ?, 2, 10000, 20000, '2024-03-01')"),
                         {taskId, desc}));
    }
    // Reads the first value of the query as an int, so it serves both for count(*) and for a
    // single yes/no column, as in deleteRemovesTheEntryWithItsMaterials. It reads the database
    // directly and so checks what was stored, independently of the grid.
    int count(const QString &sql, const QVariantList &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
    // Reads the Task column of the whole list, not just the rows on screen. The position of a name
    // in the result is its row in the grid, which selectTask relies on.
    QStringList shownTasks() const
    {
        QStringList out;
        QAbstractItemModel *m = ui()->dbgJLog->model();
        // An SQL model may load its rows in batches, and rowCount() then counts only those loaded
        // so far. Without this loop a long list would be read short and the size checks would
        // compare a partial count.
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 4).data().toString();
        return out;
    }
    // Reads the description, column 1, of the materials shown for the selected entry, in grid
    // order. Use sortedMaterials when an entry has more than one.
    QStringList shownMaterials() const
    {
        QStringList out;
        QAbstractItemModel *m = ui()->dbgMats->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out;
    }
    // Sorts the names so that a test with several materials does not depend on the order in which
    // the grid lists them: "Tiles" and "Grout" compare as Grout, Tiles.
    QStringList sortedMaterials() const
    {
        QStringList out = shownMaterials();
        out.sort();
        return out;
    }
    // Selects the row by task name and checks that the detail boxes followed. With two entries of
    // the same task name it takes the first. A failed check returns from this helper only, so the
    // calling test still runs its next line.
    void selectTask(const QString &task)
    {
        const QStringList shown = shownTasks();
        // indexOf gives -1 for a task that is not shown, and the next line reports its name; this
        // catches an entry that the current filter has already dropped.
        const int row = int(shown.indexOf(task));
        QVERIFY2(row >= 0, qPrintable(task));
        ui()->dbgJLog->selectRow(row);
        QCOMPARE(ui()->txtTask->text(), task);
    }
    // Replaces the window with a new one that reads the tables as they are now. create() can
    // return null, as missingFileClosesWithTheMessage shows, so the pointer is checked before
    // show().
    void openLog()
    {
        delete log;
        log = FrmJLog::create();
        QVERIFY(log);
        log->show();
    }

private slots:
    // Runs once, before the first init, while the default locale is still the one the program
    // started with.
    void initTestCase() { startingLocale = QLocale(); }

    // Runs before each test and each data row, so no test sees rows changed by another. begin()
    // comes first because everything below needs db, and the window is opened last so that its
    // first reading finds all entries and materials.
    void init()
    {
        QVERIFY(begin(QStringLiteral("log.mdb")));
        // Yes/no values are bound, so that each engine stores its own form.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client, Job_Complete) VALUES "
                                        "(1, 1, 'Bathroom', 'Zeta', ?), (2, 2, 'Attic', 'Mu', ?), (3, 3, 'Cellar', 'Zeta', ?)"),
                         {true, false, false}));
        // Rates are in the same units as costs: 275000 is $27.50 an hour.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES "
                                        "('Ann', 'Employee', 275000), ('Bob', 'Employee', 275000), ('Cy', 'Contractor', 250000)")));
        // A task already marked complete, with key 11 so that it cannot be mistaken for log entry
        // 1, whose task has the same name. deleteRemovesTheEntryWithItsMaterials checks that
        // deleting the entry leaves this mark alone.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Employee, Hours, Task_Completed) "
                                        "VALUES (11, 1, 1, 'T1', 'Ann', 3, ?)"), {true}));
        for (const Entry &e : kEntries)
            addEntry(e);
        addMaterialUsed(1, QStringLiteral("Tiles"));
        addMaterialUsed(1, QStringLiteral("Grout"));
        addMaterialUsed(2, QStringLiteral("Pipe"));
        openLog();
    }
    // Runs after each test, also after a failed one, so it must cope with a window that is already
    // gone.
    void cleanup()
    {
        delete log;
        // Windows closed by a test may be waiting for deleteLater. They are destroyed here, while
        // db, user and env still exist, rather than at some later point after these have been
        // released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
        user.reset();
        env.reset();
        QLocale::setDefault(startingLocale);
    }

    // Opening applies no date limit, although the date boxes already hold 1960 and 2099: entries 7
    // (undated) and 8 (1959) are listed, and both vanish as soon as a filter or a heading sort
    // runs.
    void opensWithEveryEntryByDate()
    {
        QCOMPARE(log->windowTitle(), QStringLiteral("Project Tracking Log - Completed Tasks"));
        QCOMPARE(ui()->Label12->text(), QStringLiteral("COMPLETED  TASK  LOG"));
        QVERIFY(log->isWindow());
        QVERIFY(log->isMaximized());
        QCOMPARE(ui()->dbcJLJob->currentText(), QStringLiteral("<All Projects>"));
        QCOMPARE(ui()->dbcJLEmp->currentText(), QStringLiteral("<All Employees>"));
        QCOMPARE(ui()->dbcJLClnt->currentText(), QStringLiteral("<All Clients>"));
        QVERIFY(!ui()->chkbx1->isChecked());
        QVERIFY(ui()->Frame7->isHidden());
        QCOMPARE(ui()->DTStart->date(), QDate(1960, 1, 1));
        QCOMPARE(ui()->DTEnd->date(), QDate(2099, 1, 1));
        // The undated entry first, as the earliest; the one before 1960 too.
        QCOMPARE(shownTasks(), tasks({7, 8, 6, 1, 2, 3, 4, 5}));
        QStringList headings;
        for (int c = 0; c < ui()->dbgJLog->model()->columnCount(); ++c)
            headings << ui()->dbgJLog->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Date", "Employee", "Client", "Project", "Task", "Hours", "Cost", "Notes",
                                        "Project Completed"}));
        QVERIFY(user->shown.isEmpty());
    }

    void missingFileClosesWithTheMessage()
    {
        // Points the settings at a path where no file was made, so create() has to report the
        // failure and return null instead of a half-built window. The window from init stays open
        // meanwhile and is removed by cleanup.
        Settings::setLocation(env->scratchPath(QStringLiteral("gone.mdb")));
        QVERIFY(!FrmJLog::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }

    // Each row gives the text of the three boxes, the two dates and the entries expected in date
    // order. The wide dates still leave out 7 and 8, so "employee" with Ann gives 1, 3 and 5
    // although she has five entries.
    void filterCombinations_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        const QString allP = "<All Projects>", allE = "<All Employees>", allC = "<All Clients>";
        const QDate wideFrom(1960, 1, 1), wideTo(2099, 1, 1);
        QTest::newRow("date only") << allP << allE << allC << wideFrom << wideTo << tasks({6, 1, 2, 3, 4, 5});
        QTest::newRow("project") << "Bathroom" << allE << allC << wideFrom << wideTo << tasks({1, 2, 5});
        QTest::newRow("employee") << allP << "Ann" << allC << wideFrom << wideTo << tasks({1, 3, 5});
        QTest::newRow("client") << allP << allE << "Zeta" << wideFrom << wideTo << tasks({6, 1, 2});
        QTest::newRow("project employee") << "Bathroom" << "Ann" << allC << wideFrom << wideTo << tasks({1, 5});
        QTest::newRow("employee client") << allP << "Ann" << "Mu" << wideFrom << wideTo << tasks({3, 5});
        QTest::newRow("project client") << "Bathroom" << allE << "Mu" << wideFrom << wideTo << tasks({5});
        QTest::newRow("all three") << "Bathroom" << "Ann" << "Zeta" << wideFrom << wideTo << tasks({1});
        // Entry 2 lies exactly on the first day and entry 4 exactly on the last, so the row fails
        // if either end is compared as strictly before or after.
        QTest::newRow("range, both ends included") << allP << allE << allC << QDate(2024, 3, 5) << QDate(2024, 4, 2)
                                                   << tasks({2, 3, 4});
        QTest::newRow("employee in range") << allP << "Ann" << allC << QDate(2024, 3, 1) << QDate(2024, 3, 10)
                                           << tasks({1, 3});
        QTest::newRow("project and client in range") << "Attic" << allE << "Mu" << QDate(2024, 3, 11)
                                                     << QDate(2024, 12, 31) << tasks({4});
        QTest::newRow("range of one day") << allP << allE << allC << QDate(2023, 12, 31) << QDate(2023, 12, 31)
                                          << tasks({6});
        // No date is both on or after 2 April and on or before 5 March, so the list is empty. The
        // test body also checks that this raises no message.
        QTest::newRow("range reversed") << allP << allE << allC << QDate(2024, 4, 2) << QDate(2024, 3, 5) << QStringList();
        QTest::newRow("typed name not logged") << allP << "Nobody" << allC << wideFrom << wideTo << QStringList();
        QTest::newRow("names compare without case") << "bathroom" << "ANN" << allC << wideFrom << wideTo << tasks({1, 5});
        // Names match in any case, but the text that means "no filter" must match exactly. Written
        // otherwise it is taken as a name, and as nothing is logged under it the list is empty.
        QTest::newRow("all-text in other case is a name") << "<all projects>" << allE << allC << wideFrom << wideTo
                                                          << QStringList();
        QTest::newRow("employee all-text in other case") << allP << "<ALL EMPLOYEES>" << allC << wideFrom << wideTo
                                                         << QStringList();
        QTest::newRow("client all-text in other case") << allP << allE << "<All clients>" << wideFrom << wideTo
                                                       << QStringList();
        QTest::newRow("quote in a name") << "Bob's" << allE << allC << wideFrom << wideTo << QStringList();
    }
    // Sets the boxes as typed text rather than by choosing from the lists, which lets a row use
    // names that are not logged. Nothing is filtered until cmdFilt is clicked.
    void filterCombinations()
    {
        QFETCH(QString, project);
        QFETCH(QString, employee);
        QFETCH(QString, client);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        ui()->dbcJLJob->setEditText(project);
        ui()->dbcJLEmp->setEditText(employee);
        ui()->dbcJLClnt->setEditText(client);
        ui()->DTStart->setDate(from);
        ui()->DTEnd->setDate(to);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), expected);
        // The first entry becomes the selected one.
        QCOMPARE(ui()->txtTask->text(), expected.value(0));
        QVERIFY(user->shown.isEmpty());
    }

    // Every value from a box or a date reaches the query as a parameter; the
    // query text holds no name.
    void filterValuesAreParameters()
    {
        ui()->dbcJLJob->setEditText(QStringLiteral("Bob's ) OR 1=1 --"));
        ui()->dbcJLEmp->setEditText(QStringLiteral("Ann"));
        const FrmJLog::Query q = log->filterQuery(QStringLiteral("Hours"));
        QVERIFY(!q.sql.contains(QStringLiteral("Bob")));
        QVERIFY(!q.sql.contains(QStringLiteral("Ann")));
        QVERIFY(q.sql.endsWith(QStringLiteral("ORDER BY Hours ASC")));
        // Project, employee, start and end date, in that order. The client box still holds its
        // all-text and adds no parameter, which is why the start date is found at index 2.
        QCOMPARE(q.params.size(), 4);
        QCOMPARE(q.params.value(2).toDate(), QDate(1960, 1, 1));
        // A field that is not one of the grid's columns never reaches the text.
        QVERIFY(log->filterQuery(QStringLiteral("Hours; DROP TABLE Job_Log")).sql.endsWith(QStringLiteral("ORDER BY S_Date ASC")));
        // Bound as a value, the odd text is just a project name that nothing is logged under, so
        // the list is empty; had it become part of the query, the list could hold rows or the
        // query could fail.
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList());
    }

    // Filters with all three boxes at their all-text, so only the dates can drop rows. A NULL date
    // satisfies no comparison, which removes T7, and T8 is dated one day before the start of 1
    // January 1960.
    void anyFilterDropsUndatedEntries()
    {
        QVERIFY(shownTasks().contains("T7"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QVERIFY(!shownTasks().contains("T7"));
        QVERIFY(!shownTasks().contains("T8"));
    }

    // Clearing the box gives an end date that depends on the locale: the numbers 1, 12 and 2099
    // are read as 12 January where the month comes first and as 1 December where the day does.
    void dateRangeBox_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("wideEnd");
        QTest::newRow("month first") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2099, 1, 12);
        QTest::newRow("day first") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QDate(2099, 12, 1);
    }
    // Ticking the box shows the date frame and sets the last 30 days; clearing it hides the frame
    // and widens the range again. Neither filters by itself.
    void dateRangeBox()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, wideEnd);
        // Set after init has already opened the window, so the dates checked below come from the
        // locale in force when the box is clicked.
        QLocale::setDefault(locale);
        const QDate today = QDate::currentDate();
        // The days on and just beyond each end of the range: -30 and 0 must be listed, -31 and 1
        // must not. The names "day -30" and so on let the lists below be read directly.
        for (int days : {-31, -30, 0, 1})
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job, Employee, Client, Task, S_Date, Hours) "
                                            "VALUES ('Porch', 'Ann', 'Mu', ?, ?, 1)"),
                             {QStringLiteral("day %1").arg(days), today.addDays(days)}));
        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        QVERIFY(ui()->Frame7->isVisible());
        QCOMPARE(ui()->DTStart->date(), today.addDays(-30));
        QCOMPARE(ui()->DTEnd->date(), today);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList({"day -30", "day 0"}));

        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        QVERIFY(ui()->Frame7->isHidden());
        QCOMPARE(ui()->DTStart->date(), QDate(1960, 1, 1));
        QCOMPARE(ui()->DTEnd->date(), wideEnd);
        // Clearing the box changes no list until Filter.
        QCOMPARE(shownTasks(), QStringList({"day -30", "day 0"}));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        // The six entries of kEntries dated from 1960 on, plus the four added here; the undated
        // one and the one from 1959 stay out.
        QCOMPARE(int(shownTasks().size()), 10);
    }

    // The buttons and boxes are named by text because the test looks them up by object name. For
    // "project" the list stays at entry 1, since Ann's other Zeta entries are 7 and 8; there only
    // the text of the box shows that the button worked.
    void showAllDropsOnlyItsOwnBox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("allText");
        QTest::addColumn<QStringList>("expected");
        // Filtered by Bathroom, Ann and Zeta (entry 1) before the button.
        QTest::newRow("project") << "cmdSJob" << "dbcJLJob" << "<All Projects>" << tasks({1});
        // This row also proves the return to date order: by hours the two would come as 2 (2.0), 1
        // (3.5), by date as 1, 2.
        QTest::newRow("employee") << "cmdSEmp" << "dbcJLEmp" << "<All Employees>" << tasks({1, 2});
        QTest::newRow("client") << "cmdSClnt" << "dbcJLClnt" << "<All Clients>" << tasks({1, 5});
    }
    void showAllDropsOnlyItsOwnBox()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, allText);
        QFETCH(QStringList, expected);
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        ui()->dbcJLEmp->setEditText(QStringLiteral("Ann"));
        ui()->dbcJLClnt->setEditText(QStringLiteral("Zeta"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), tasks({1}));
        // Sorted by a heading first: Show All filters again, by date.
        emit ui()->dbgJLog->horizontalHeader()->sectionClicked(5);
        QTest::mouseClick(log->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(log->findChild<QComboBox *>(box)->currentText(), allText);
        QCOMPARE(shownTasks(), expected);
    }

    // Column numbers follow the headings listed in opensWithEveryEntryByDate and must move with
    // them.
    void headingSortKeepsTheFilter_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("expected");
        // Bathroom entries 1 (3.5 h, $96.25), 2 (2 h, $55.00), 5 (6 h, $165.00).
        QTest::newRow("Hours") << 5 << tasks({2, 1, 5});
        // Costs must be ordered as amounts. Ordered as text, 165.00 would come before 55.00 and
        // 96.25, giving 5, 2, 1.
        QTest::newRow("Cost") << 6 << tasks({2, 1, 5});
        // Ann has both 1 and 5, so this row also fixes the order within equal names: 1, the
        // earlier and lower-numbered, comes first.
        QTest::newRow("Employee") << 1 << tasks({1, 5, 2});
        QTest::newRow("Client") << 2 << tasks({5, 1, 2});
        QTest::newRow("Notes") << 7 << tasks({1, 2, 5});
        QTest::newRow("Date") << 0 << tasks({1, 2, 5});
    }
    // Sorting has to reorder the three Bathroom entries without bringing back the other projects,
    // and must not outlast the next click on Filter.
    void headingSortKeepsTheFilter()
    {
        QFETCH(int, column);
        QFETCH(QStringList, expected);
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        emit ui()->dbgJLog->horizontalHeader()->sectionClicked(column);
        QCOMPARE(shownTasks(), expected);
        // The next Filter orders by date again.
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), tasks({1, 2, 5}));
    }

    // No Filter click comes before the heading here, so the sort itself has to take up the name
    // typed in the box; the list from opening held all employees.
    void headingSortBeforeAnyFilterUsesTheBoxes()
    {
        ui()->dbcJLEmp->setEditText(QStringLiteral("Ann"));
        emit ui()->dbgJLog->horizontalHeader()->sectionClicked(5);
        // Ann's dated entries from 1960 on, by hours: 1 (3.5), 5 (6), 3 (8).
        QCOMPARE(shownTasks(), tasks({1, 5, 3}));
    }

    // Dates are chosen against the log's own order: entry 5 completed its project on 20 April and
    // entry 1 on 1 May, so by this column 5 precedes 1, while by entry date 1 precedes 5. Entry 2
    // has no completion date.
    void sortByProjectCompleted()
    {
        QVERIFY(db->exec(QStringLiteral("UPDATE Job_Log SET Job_Complete = ?, Job_Completed = '2024-05-01' WHERE Task_ID = 1"), {true}));
        QVERIFY(db->exec(QStringLiteral("UPDATE Job_Log SET Job_Complete = ?, Job_Completed = '2024-04-20' WHERE Task_ID = 5"), {true}));
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        emit ui()->dbgJLog->horizontalHeader()->sectionClicked(8);
        // Entries that completed nothing come first.
        QCOMPARE(shownTasks(), tasks({2, 5, 1}));
        QVERIFY(ui()->dbgJLog->model()->index(0, 8).data().toString().isEmpty());
        QVERIFY(!ui()->dbgJLog->model()->index(1, 8).data().toString().isEmpty());
    }

    // Follows the selection from an undated entry to two dated ones. Edit and Delete must come on
    // with the first dated entry, and the materials grid must be replaced, not added to, when the
    // selection moves from T1 to T2.
    void selectedEntryDrivesMaterialsAndButtons()
    {
        // At opening the undated entry is selected: no Edit or Delete.
        QCOMPARE(ui()->txtTask->text(), QStringLiteral("T7"));
        QVERIFY(!ui()->cmdEdit->isEnabled());
        QVERIFY(!ui()->cmdDel->isEnabled());
        QCOMPARE(shownMaterials(), QStringList());

        selectTask(QStringLiteral("T1"));
        // txtJNum carries the entry's Task_ID, not its job number. Both are 1 for this entry; T4,
        // on job 2, shows 4 in opensOnItsOwnAndEditsInTheTaskEntryScreen.
        QCOMPARE(ui()->txtJNum->text(), QStringLiteral("1"));
        QCOMPARE(ui()->txtJob->text(), QStringLiteral("1"));
        QVERIFY(!ui()->txtDate->text().isEmpty());
        QCOMPARE(sortedMaterials(), QStringList({"Grout", "Tiles"}));
        QVERIFY(ui()->cmdEdit->isEnabled());
        QVERIFY(ui()->cmdDel->isEnabled());

        selectTask(QStringLiteral("T2"));
        QCOMPARE(shownMaterials(), QStringList({"Pipe"}));
        QCOMPARE(ui()->dbgMats->model()->index(0, 2).data().toString(), QStringLiteral("2"));
    }

    // With an empty list txtJNum falls back to 0 and the materials grid shows lines whose Task_ID
    // is 0 or negative. Those of entries 1 and 2, added in init, must not appear.
    void noEntryShowsPendingMaterials()
    {
        addMaterialUsed(0, QStringLiteral("Waiting"));
        addMaterialUsed(-5, QStringLiteral("Waiting elsewhere"));
        ui()->dbcJLEmp->setEditText(QStringLiteral("Nobody"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList());
        QCOMPARE(ui()->txtJNum->text(), QStringLiteral("0"));
        QCOMPARE(sortedMaterials(), QStringList({"Waiting", "Waiting elsewhere"}));
        QVERIFY(!ui()->cmdEdit->isEnabled());
        QVERIFY(!ui()->cmdDel->isEnabled());
        // Nothing was written while no entry was selected.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), int(kEntries.size()));
    }

    // The lists hold each logged name once, in alphabetical order: Ann has five entries but is
    // offered once. The same lists must appear whether the user clicks the box or reaches it by
    // Tab.
    void filterListsOfferTheLoggedNames_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("project, click") << "dbcJLJob" << false << QStringList({"Attic", "Bathroom", "Cellar"});
        QTest::newRow("employee, click") << "dbcJLEmp" << false << QStringList({"Ann", "Bob", "Cy"});
        QTest::newRow("client, click") << "dbcJLClnt" << false << QStringList({"Mu", "Zeta"});
        QTest::newRow("project, tab") << "dbcJLJob" << true << QStringList({"Attic", "Bathroom", "Cellar"});
        QTest::newRow("client, tab") << "dbcJLClnt" << true << QStringList({"Mu", "Zeta"});
    }
    void filterListsOfferTheLoggedNames()
    {
        QFETCH(QString, box);
        QFETCH(bool, byKeyboard);
        QFETCH(QStringList, expected);
        auto *combo = log->findChild<QComboBox *>(box);
        const QString allText = combo->currentText();
        if (byKeyboard) {
            // The focus event is sent straight to the box, so the row does not depend on the
            // window being active or on the tab order.
            QFocusEvent entering(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(combo, &entering);
        } else {
            // Four pixels from the right edge, half way down, the click lands on the arrow rather
            // than on the text. The popup it may open is closed at once so that it does not take
            // the input that follows.
            QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 4, combo->height() / 2));
            combo->hidePopup();
        }
        QCOMPARE(listItems(combo), expected);
        // The box keeps its text; no filter ran.
        QCOMPARE(combo->currentText(), allText);
        // All eight entries still being listed proves that no filter ran, because even a filter
        // with the all-texts would leave six.
        QCOMPARE(int(shownTasks().size()), int(kEntries.size()));
    }

    void filterListsAreReadAgainOnClick_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("added");
        QTest::newRow("project") << "dbcJLJob" << "Deck";
        QTest::newRow("employee") << "dbcJLEmp" << "Dee";
        QTest::newRow("client") << "dbcJLClnt" << "Omega";
    }
    // Adds an entry behind the window's back and checks that the list changes at the next click,
    // not before, and that reading it again keeps the text already typed.
    void filterListsAreReadAgainOnClick()
    {
        QFETCH(QString, box);
        QFETCH(QString, added);
        auto *combo = log->findChild<QComboBox *>(box);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        const QStringList before = listItems(combo);
        QVERIFY(!before.isEmpty());
        QVERIFY(!before.contains(added));
        // Logged elsewhere while the window is open.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job, Employee, Client, Task, S_Date) VALUES (?, ?, ?, 'T9', '2024-05-01')"),
                         {box == "dbcJLJob" ? added : QStringLiteral("Attic"), box == "dbcJLEmp" ? added : QStringLiteral("Ann"),
                          box == "dbcJLClnt" ? added : QStringLiteral("Mu")}));
        QCOMPARE(listItems(combo), before);
        combo->setEditText(QStringLiteral("typed"));
        QTest::mousePress(combo->lineEdit(), Qt::LeftButton);
        QTest::mouseRelease(combo->lineEdit(), Qt::LeftButton);
        QVERIFY(listItems(combo).contains(added));
        // Guards against a second reading that appends to the old list instead of replacing it, or
        // that offers a name twice.
        QCOMPARE(listItems(combo).count(added), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("typed"));
        // Choosing the new name filters by it.
        combo->setEditText(added);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList({"T9"}));
    }

    // Delete asks first, naming the entry, with No as the answer Enter
    // gives; No leaves the entry, its materials and the list as they were.
    void deleteAsksNamingTheEntry_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void deleteAsksNamingTheEntry()
    {
        QFETCH(bool, yes);
        selectTask(QStringLiteral("T1"));
        const QStringList shownBefore = shownTasks();
        // Answers are queued before the click, since the question is put and answered while the
        // click is being handled. When none is queued the scripted user answers Yes, as the later
        // delete tests rely on.
        user->answers << (yes ? Message::Answer::Yes : Message::Answer::No);
        // Has to exist before the click in order to receive the text that the deletion reports;
        // after No it must still be empty.
        StatusBarStandIn statusBar;
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        // Built in the same form as the screen's text: short date, task, employee and hours. The
        // short date comes from Formatting, so the check holds in any locale.
        const QString entry = Formatting::shortDate(QDate(2024, 3, 1)) + QStringLiteral(" – T1 (Ann, 3.5 hours)");
        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().text,
                 QStringLiteral("Are you sure you want to delete this Entry and the Materials used on it?\n\n") + entry);
        QCOMPARE(user->last().title, QStringLiteral("Delete Confirmation"));
        QCOMPARE(user->last().buttons, Message::Buttons::YesNo);
        QCOMPARE(user->last().icon, Message::Icon::Question);
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Task_ID = 1")), yes ? 0 : 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = 1")), yes ? 0 : 2);
        QCOMPARE(statusBar.text(), yes ? QStringLiteral("1 entry and 2 materials deleted: ") + entry : QString());
        if (!yes) {
            QCOMPARE(shownTasks(), shownBefore);
            QCOMPARE(ui()->txtTask->text(), QStringLiteral("T1"));
            QVERIFY(ui()->cmdDel->isEnabled());
        }
    }

    // An entry that an issued invoice billed: Delete and Edit ask first,
    // naming the invoice; No leaves the entry as it was.
    void invoicedEntryAsksFirst()
    {
        BusinessDetails business;
        business.name = QStringLiteral("Brightwork");
        QVERIFY(business.save(*db, nullptr));
        InvoiceDraft d;
        d.jobId = 1;
        InvoiceLine line;
        line.description = QStringLiteral("T1");
        line.unitPrice = line.amount = Money::fromWhole(10);
        // This ties the line to Job_Log entry 1 by table tag and key; the equal task name alone
        // does not make the link.
        line.billed.append({QStringLiteral("Log"), 1});
        d.lines.append(line);
        QVERIFY(InvoiceIssuer::issue(*db, d, QDate(2024, 4, 1)).ok);
        selectTask(QStringLiteral("T1"));
        // One No for Delete and one for Edit. The message counts of 1 and then 2 show that the
        // invoice question takes the place of the usual one and is not asked in addition.
        user->answers << Message::Answer::No << Message::Answer::No;
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.startsWith(InvoiceMarks::deleteQuestion(
                     QStringLiteral("INV-1"), QStringLiteral("Are you sure you want to delete this Entry"))),
                 qPrintable(user->last().text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Task_ID = 1")), 1);
        QMdiArea area;
        // Declared after area, so it is destroyed before the area whose address it holds. The same
        // order is kept in the other tests.
        ScreenManager screens(&area);  // Edit opens the task entry screen through it
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        QCOMPARE(user->shown.size(), 2);
        QCOMPARE(user->last().text, InvoiceMarks::editQuestion(QStringLiteral("INV-1")));
        QCOMPARE(user->last().title, InvoiceMarks::title());
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QVERIFY(log->isVisible());
        QVERIFY(!screens.find(QStringLiteral("frmLEntry")));
    }

    // Filters by Bathroom first, so that the list after deletion can show that both the filter and
    // the date order survived.
    void deleteRemovesTheEntryWithItsMaterials()
    {
        addMaterialUsed(0, QStringLiteral("Waiting"));
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        selectTask(QStringLiteral("T1"));
        StatusBarStandIn statusBar;
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);  // the scripted user answers Yes
        QCOMPARE(user->shown.size(), 1);
        QVERIFY(statusBar.text().startsWith(QStringLiteral("1 entry and 2 materials deleted: ")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Task_ID = 1")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = 1")), 0);
        // Other entries' materials and the pending ones stay.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")), 2);
        // The task it completed is not reopened; the project stays complete.
        QCOMPARE(count(QStringLiteral("SELECT Task_Completed FROM Job_Task WHERE Task_ID = 11")), 1);
        QCOMPARE(count(QStringLiteral("SELECT Job_Complete FROM Job WHERE Job_ID = 1")), 1);
        // The list is read again with its filter, the first entry selected.
        QCOMPARE(shownTasks(), tasks({2, 5}));
        QCOMPARE(ui()->txtTask->text(), QStringLiteral("T2"));
        QCOMPARE(shownMaterials(), QStringList({"Pipe"}));
    }

    // Task entry selects an entry it added or saved in the log, read afresh.
    void showEntrySelectsItScrolledIntoView()
    {
        for (int i = 0; i < 60; ++i)
            addEntry({100 + i, "Attic", "Ann", "Mu", "2020-01-01", 1.0, 275000});  // all before T3
        // At 200 pixels high the grid has room for only a few rows, so T3 is visible only if it
        // was scrolled to.
        ui()->dbgJLog->resize(ui()->dbgJLog->width(), 200);
        QVERIFY(log->showEntry(3));
        QCOMPARE(ui()->txtJNum->text(), QStringLiteral("3"));
        const QModelIndex current = ui()->dbgJLog->currentIndex();
        QVERIFY(ui()->dbgJLog->selectionModel()->isRowSelected(current.row()));
        QVERIFY(ui()->dbgJLog->viewport()->rect().intersects(ui()->dbgJLog->visualRect(current)));
        // A key that is not in the log gives false, which tells the caller that nothing was found
        // to select.
        QVERIFY(!log->showEntry(9999));
    }

    // Deleting reads the list again, and must do so in the order last chosen by heading, not by
    // date. By date the remaining entries would be 1, 2, 3, 4, 5.
    void deleteKeepsTheHeadingOrder()
    {
        emit ui()->dbgJLog->horizontalHeader()->sectionClicked(5);
        // The dated entries from 1960 on, by hours.
        QCOMPARE(shownTasks(), tasks({4, 2, 1, 6, 5, 3}));
        selectTask(QStringLiteral("T6"));
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        QCOMPARE(shownTasks(), tasks({4, 2, 1, 5, 3}));
    }

    // Makes the database refuse deletes on Job_Log. The materials live in another table whose
    // deletes are not refused, so finding both of T1's lines afterwards shows that the two deletes
    // stand or fall together.
    void deleteIsAllOrNothing()
    {
        // Holds for the rest of the test and is destroyed on return, before cleanup releases the
        // database it refers to.
        RefusedWrites kept(*db, QStringLiteral("Job_Log"), QStringLiteral("DELETE"));
        QVERIFY(kept.isActive());
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        selectTask(QStringLiteral("T1"));
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        QCOMPARE(user->shown.size(), 2);  // the question, then why nothing was deleted
        QCOMPARE(user->last().title, QStringLiteral(" Unable to Delete"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Task_ID = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = 1")), 2);
        // A transaction left open after the failure would take in whatever is written next, so the
        // rollback must also have ended it.
        QVERIFY(!db->inTransaction());
        QVERIFY(shownTasks().contains("T1"));
    }

    // The window is activated and waited for first, so that the key arrives at a window that is
    // ready for input.
    void escapeCloses()
    {
        log->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(log));
        QTest::keyClick(log, Qt::Key_Escape);
        QVERIFY(!log->isVisible());
    }

    void closeButtonCloses()
    {
        QTest::mouseClick(ui()->cmdCls, Qt::LeftButton);
        QVERIFY(!log->isVisible());
    }

    // Through the screen manager, as the main window, its toolbar and the
    // task entry screen open it.
    void opensOnItsOwnAndEditsInTheTaskEntryScreen()
    {
        delete log;
        registerAllScreens();
        int notCompletedShown = 0;
        // Added after registerAllScreens so that it takes the place of the real screen. It counts
        // its calls and makes no window. The counter is a local captured by reference, so this
        // entry may be called only while the test runs.
        ScreenRegistry::add(QStringLiteral("frmUTasks"), [&notCompletedShown]() -> QWidget * {
            ++notCompletedShown;
            return nullptr;
        });
        QMdiArea area;
        ScreenManager screens(&area);
        area.show();

        log = qobject_cast<FrmJLog *>(screens.show(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QVERIFY(log->isWindow());
        QVERIFY(log->isVisible());
        QVERIFY(log->isMaximized());
        // The log is a window of its own and must not become a child of the MDI area; asking for
        // it again, below, returns the same window instead of making a second.
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(screens.show(QStringLiteral("frmJLog")), log.data());

        QTest::mouseClick(ui()->cmdUTasks, Qt::LeftButton);
        QCOMPARE(notCompletedShown, 1);

        ui()->dbcJLEmp->setEditText(QStringLiteral("Bob"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        selectTask(QStringLiteral("T4"));
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        auto *entry = qobject_cast<FrmLEntry *>(screens.find(QStringLiteral("frmLEntry")));
        QVERIFY(entry);
        QVERIFY(entry->isEditMode());
        QCOMPARE(entry->ui()->txtJNum->text(), QStringLiteral("4"));
        QCOMPARE(entry->ui()->txtTask->text(), QStringLiteral("T4"));
        QVERIFY(!log->isVisible());
        // Closing only schedules the destruction. Once the event is delivered, the QPointer turns
        // null and the manager must no longer find the screen either.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!log);
        QVERIFY(!screens.find(QStringLiteral("frmJLog")));

        // Leaving edit mode opens the log afresh, with its starting filters.
        QTest::mouseClick(entry->ui()->cmdClose, Qt::LeftButton);
        log = qobject_cast<FrmJLog *>(screens.find(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QVERIFY(log->isVisible());
        QCOMPARE(ui()->dbcJLEmp->currentText(), QStringLiteral("<All Employees>"));
        QCOMPARE(int(shownTasks().size()), int(kEntries.size()));
        // The log has no parent to destroy it, so it is deleted here, while the manager and the
        // area still exist.
        delete log;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // On the demo file: find logged work by each box, correct it on the
    // task entry screen, and delete it.
    void demoFileFindCorrectDelete_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("by project") << "dbcJLJob" << "Job";
        QTest::newRow("by employee") << "dbcJLEmp" << "Employee";
        QTest::newRow("by client") << "dbcJLClnt" << "Client";
    }
    // Works on whatever the demo file holds: names, keys and counts are read at run time and not
    // written into the test, so only the steps are fixed.
    void demoFileFindCorrectDelete()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        // The window goes before the database is released, and the database before the demo file
        // is opened in its place.
        delete log;
        db.reset();
        QVERIFY(openMaster(QStringLiteral("demo.mdb"), true));
        registerAllScreens();
        QMdiArea area;
        ScreenManager screens(&area);
        area.show();
        log = qobject_cast<FrmJLog *>(screens.show(QStringLiteral("frmJLog")));
        QVERIFY(log);

        // The last name of the box's list, as the user picks it.
        auto *combo = log->findChild<QComboBox *>(box);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QVERIFY(combo->count() > 1);
        const QString name = combo->itemText(combo->count() - 1);
        combo->setCurrentIndex(combo->count() - 1);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        // A column name cannot be bound as a parameter, so it is put into the text; it comes from
        // the data rows above. The name itself is bound.
        const int logged = count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE %1 = ?").arg(column), {name});
        QVERIFY(logged > 0);
        // The count ignores dates while the filter does not, so the two agree only as long as each
        // entry of that name is dated between 1960 and 2099.
        QCOMPARE(int(shownTasks().size()), logged);
        // Filtering selected the first entry of the list; its key is kept to find the same entry
        // again after the correction.
        const qint64 id = ui()->txtJNum->text().toLongLong();
        QVERIFY(id > 0);

        // Correct its hours on the task entry screen.
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        auto *entry = qobject_cast<FrmLEntry *>(screens.find(QStringLiteral("frmLEntry")));
        QVERIFY(entry && entry->isEditMode());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!log);
        // Only the hours change. The date stays, so the entry is again the first one when the same
        // filter is run below.
        entry->ui()->txtPJHrs->setText(QStringLiteral("7.25"));
        QTest::mouseClick(entry->ui()->cmdSave, Qt::LeftButton);
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(db->scalar(QStringLiteral("SELECT Hours FROM Job_Log WHERE Task_ID = ?"), {id}).toDouble(), 7.25);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The log came back afresh; find the entry again and delete it.
        log = qobject_cast<FrmJLog *>(screens.find(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QCOMPARE(log->findChild<QComboBox *>(box)->currentText(), QStringLiteral("<All %1>").arg(
            box == "dbcJLJob" ? "Projects" : box == "dbcJLEmp" ? "Employees" : "Clients"));
        log->findChild<QComboBox *>(box)->setEditText(name);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(ui()->txtJNum->text().toLongLong(), id);
        // Column 5 is Hours. The grid formats numbers by locale, so the expected text is built the
        // same way and not written as "7.25".
        QCOMPARE(ui()->dbgJLog->model()->index(0, 5).data().toString(), QLocale().toString(7.25));
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Task_ID = ?"), {id}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat WHERE Task_ID = ?"), {id}), 0);
        QCOMPARE(int(shownTasks().size()), logged - 1);
        delete log;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void mainWindowOpensItOnItsOwn_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("menu item") << false;
        QTest::newRow("toolbar button") << true;
    }
    // The menu item and the toolbar button must lead to the same result: a parentless window
    // showing the full log, with nothing added to the MDI area.
    void mainWindowOpensItOnItsOwn()
    {
        QFETCH(bool, toolbar);
        delete log;
        registerAllScreens();
        MdiMain w;
        w.show();
        if (toolbar)
            QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("fbtnJLog")), Qt::LeftButton);
        else
            w.findChild<QAction *>(QStringLiteral("mnuLogVw"))->trigger();
        log = qobject_cast<FrmJLog *>(w.screens()->find(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QVERIFY(log->isWindow());
        QVERIFY(log->isVisible());
        QVERIFY(log->parentWidget() == nullptr);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(int(shownTasks().size()), int(kEntries.size()));
        // Deleted before the main window goes out of scope, as the log is not its child and would
        // otherwise outlive it.
        delete log;
    }

    // The one subwindow counted is the task entry screen itself, which does live in the MDI area;
    // the log opened from it must not add a second.
    void taskEntryViewTaskLogOpensIt()
    {
        delete log;
        registerAllScreens();
        QMdiArea area;
        ScreenManager screens(&area);
        area.show();
        auto *entry = qobject_cast<FrmLEntry *>(screens.show(QStringLiteral("frmLEntry")));
        QVERIFY(entry);
        QTest::mouseClick(entry->ui()->cmdJobLog, Qt::LeftButton);
        log = qobject_cast<FrmJLog *>(screens.find(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QVERIFY(log->isWindow());
        QCOMPARE(area.subWindowList().size(), 1);
        delete log;
        closeScreen(entry);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestCompletedLog)
#include "tst_completedlog.moc"
