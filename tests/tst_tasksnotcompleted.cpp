/*
 * Drives the window that lists uncompleted tasks and checks its grid, its filters and the report
 * printed from it. A small fixed table of tasks is written to a scratch database before each test,
 * and a separate in-memory version of the filter rule works out which rows should appear and in
 * what order. Tests type into the filter boxes, click Filter or Print, then compare the grid with
 * that expectation. Report requests are caught by an observer and prepared again, so printed rows
 * can be compared with the grid's. Teardown releases the window before the database and
 * environment it was opened on.
 */
#include "ScreenTest.h"
#include "ScriptedMessages.h"
#include "ScreenDriver.h"
#include "TestEnvironment.h"

#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "logging/FrmJLog.h"
#include "projects/ProvisionalKey.h"
#include "reports/FrmUTasks.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"
#include "ui_FrmJLog.h"
#include "ui_FrmUTasks.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using ScreenDriver::listItems;

namespace {

// One row of the fixture. The id is stored as both Task_ID and Step, and the task text is built
// from it, so T4 in a result always leads back to the entry with id 4.
struct Task {
    int id;
    QString project;
    QString employee;
    QString client;
    QDate due;  // null: no due date
    bool completed = false;
};

// The estimated tasks as the tests find them.  Each task is "T" and its key,
// so a list of tasks names the rows shown and their order.  Tasks 2, 3 and 9
// fall due on one day (they come in the order they were estimated).
const QList<Task> kTasks = {
    {1, "Attic", "Ann", "Mu", QDate(2024, 3, 1)},
    {2, "Attic", "Bob", "Mu", QDate(2024, 3, 5)},
    {3, "Bob's Deck", "O'Brien", "Zeta", QDate(2024, 3, 5)},
    {4, "Bob's Deck", "Ann", "Zeta", QDate(2024, 4, 2)},
    {5, "Cellar", "Ann", "50%_Off", QDate(2024, 4, 15)},
    {6, "Attic", "Ann", "Mu", QDate(2024, 3, 2), true},
    {7, "Cellar", "Bob", "Zeta", QDate()},
    {8, "Cella_", "Cy", "Mu", QDate(2024, 5, 1)},
    {9, "Zed", "Ann", "Mu", QDate(2024, 3, 5)},
    {10, "Shed", "Dee", "Omega", QDate(2024, 6, 1), true},
    {11, "Attic", "Ann", "Zeta", QDate(2024, 4, 10)},
};

// These texts must match the window's own letter for letter, because a box counts as unfiltered
// only on an exact match. In any other letter case the text is an ordinary name that no task has.
const QString kAllP = QStringLiteral("<All Projects>");
const QString kAllE = QStringLiteral("<All Employees>");
const QString kAllC = QStringLiteral("<All Clients>");

// The two comparisons differ on purpose: the no-filter text is matched exactly, the stored name
// without case. So "attic" finds Attic, while "<all projects>" is looked up as a project name and
// finds nothing.
bool sameName(const QString &stored, const QString &filter, const QString &noFilter)
{
    // The file compares names without regard to letter case.
    return filter == noFilter || stored.compare(filter, Qt::CaseInsensitive) == 0;
}

// The rows the filter rule gives, worked out here: open tasks matching
// every filter in force, by due date (undated first), then by key.
QStringList expectedTasks(const QString &project, const QString &employee, const QString &client,
                          const QDate &from = {}, const QDate &to = {})
{
    // Only a valid from date switches the range on; to is ignored without it. Both ends are
    // included, so 5 March to 2 April gives T2, T3, T9 and T4. A range drops the undated T7, and a
    // from later than to leaves no rows.
    QList<Task> rows;
    for (const Task &t : kTasks) {
        if (t.completed || !sameName(t.project, project, kAllP) || !sameName(t.employee, employee, kAllE)
            || !sameName(t.client, client, kAllC))
            continue;
        if (from.isValid() && (!t.due.isValid() || t.due < from || t.due > to))
            continue;
        rows << t;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Task &a, const Task &b) {
        // Two undated tasks compare equal here and fall through to the key. If just one is undated
        // it goes first, whichever side it is on, which keeps the ordering consistent for the
        // sort. With no filter the result starts T7, T1, T2, T3, T9.
        if (a.due != b.due)
            return !a.due.isValid() || (b.due.isValid() && a.due < b.due);
        return a.id < b.id;
    });
    QStringList out;
    for (const Task &t : rows)
        out << QStringLiteral("T%1").arg(t.id);
    return out;
}

} // namespace

// Qt Test calls init and cleanup around each test, and around each data row of a test with a _data
// partner, so changes one test makes to the table don't reach the next. The window is held in a
// QPointer, which turns null when the window is destroyed, so deleting it a second time in cleanup
// does nothing.
class TestTasksNotCompleted : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmUTasks> screen;
    // Filled by the observer set in init, one entry per report request, in order. Tests use its
    // size to tell that Print led to exactly one request, or to none.
    QList<ReportRequest> requests;

    // Needs a live screen, as it dereferences the pointer. A test that deletes the window must
    // assign a new one before using this or the helpers built on it.
    Ui::FrmUTasks *ui() const { return screen->ui(); }

    // Reads the Task column, which is column 2 in the heading order checked below. The model may
    // load its rows in batches, so the loop fetches until nothing is left; otherwise rowCount
    // could cover only the first part of a long list.
    QStringList shownTasks() const
    {
        QStringList out;
        QAbstractItemModel *m = ui()->dbgTasks->model();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString();
        return out;
    }
    // The tasks the report of a request receives, in its order.
    static QStringList reportTasks(const ReportRequest &request)
    {
        Reports::Prepared prepared;
        DbError error;
        // A failure is returned as a one-item list holding the error detail. It can't equal a list
        // of task names, so the comparison in the calling test fails and prints the reason.
        if (!Reports::prepare(request, &prepared, &error))
            return {QStringLiteral("failed: ") + error.detail};
        QStringList out;
        for (int r = 0; r < prepared.rows->rows.size(); ++r)
            out << prepared.rows->value(r, QStringLiteral("Task")).toString();
        return out;
    }
    void setFilter(const QString &project, const QString &employee, const QString &client)
    {
        // Changes only the text of the boxes, as typing would. The grid keeps its rows until
        // Filter, Print or a Show All button is clicked.
        ui()->dbcProject->setEditText(project);
        ui()->dbcEmp->setEditText(employee);
        ui()->dbcClnt->setEditText(client);
    }
    void openScreen()
    {
        // Any earlier window goes first, so two never exist at once; deleting a null pointer is
        // harmless on the first call.
        delete screen;
        screen = FrmUTasks::create();
        QVERIFY(screen);
        screen->show();
    }

private slots:
    void init()
    {
        // Set again before each test because dateRangeBox changes the default locale, and short
        // dates and the range's end date depend on it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("tasks.mdb")));
        for (const Task &t : kTasks) {
            // All fixture tasks belong to job 1, an ordinary saved key. An undated task is bound
            // as a null QVariant, so the column holds NULL instead of an invalid date.
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Task_Date, Employee, Hours, "
                                            "Task_Completed, Project, Client) VALUES (?, 1, ?, ?, ?, ?, 2.5, ?, ?, ?)"),
                             {t.id, t.id, QStringLiteral("T%1").arg(t.id), t.due.isValid() ? QVariant(t.due) : QVariant(),
                              t.employee, t.completed, t.project, t.client}));
        }
        requests.clear();
        // The lambda holds this object's address and appends to its list, so cleanup must remove
        // it before the test object goes away.
        Reports::setRequestObserver([this](const ReportRequest &r) { requests << r; });
        openScreen();
    }
    void cleanup()
    {
        // The order matters: the observer is removed first, then the window and previews are
        // closed, and deletions queued with deleteLater are carried out by sending the
        // DeferredDelete events. Only then are the database, the message recorder and the
        // environment released, so no window outlives what it was using.
        Reports::setRequestObserver({});
        delete screen;
        ScreenDriver::closeReportPreviews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
        user.reset();
        env.reset();
    }

    void opensWithEveryOpenTaskByDueDate()
    {
        QCOMPARE(screen->windowTitle(), QStringLiteral("Project Tracking Log - Tasks Not Completed"));
        QCOMPARE(ui()->Label12->text(), QStringLiteral("TASKS  NOT  COMPLETED"));
        QCOMPARE(ui()->Label27->text(), QStringLiteral("Project:"));
        QVERIFY(ui()->Label27->font().bold());
        QCOMPARE(ui()->Label26->text(), QStringLiteral("Employee:"));
        QCOMPARE(ui()->Label28->text(), QStringLiteral("Client:"));
        for (QPushButton *b : {ui()->cmdSJob, ui()->cmdSEmp, ui()->cmdSClnt})
            QCOMPARE(b->text(), QStringLiteral("Show All"));
        QCOMPARE(ui()->dbcProject->currentText(), kAllP);
        QCOMPARE(ui()->dbcEmp->currentText(), kAllE);
        QCOMPARE(ui()->dbcClnt->currentText(), kAllC);
        QCOMPARE(ui()->chkbx1->text(), QStringLiteral("Search by Date Range"));
        QVERIFY(!ui()->chkbx1->isChecked());
        QVERIFY(ui()->Frame7->isHidden());
        QCOMPARE(ui()->Frame7->title(), QStringLiteral("Date Range"));
        QCOMPARE(ui()->Label29->text(), QStringLiteral("From"));
        QCOMPARE(ui()->Label30->text(), QStringLiteral("To"));
        QCOMPARE(ui()->DTStart->date(), QDate(1960, 1, 1));
        QCOMPARE(ui()->DTEnd->date(), QDate(2099, 1, 1));
        QCOMPARE(ui()->DTStart->toolTip(), QStringLiteral("Select a Starting Date"));
        QCOMPARE(ui()->DTEnd->toolTip(), QStringLiteral("Select an End Date"));
        QCOMPARE(ui()->cmdFilt->text(), QStringLiteral("&Filter"));
        QVERIFY(ui()->cmdFilt->font().bold());
        QCOMPARE(ui()->cmdFilt->toolTip(), QStringLiteral("Display filtered tasks"));
        QCOMPARE(ui()->cmdPrnt->text(), QStringLiteral("&Print"));
        QCOMPARE(ui()->cmdPrnt->toolTip(), QStringLiteral("Print Tasks not Completed"));
        QCOMPARE(ui()->cmdCls->text(), QStringLiteral("&Close"));
        QCOMPARE(ui()->cmdCls->toolTip(), QStringLiteral("Close the Project Task Log"));

        QStringList headings;
        for (int c = 0; c < ui()->dbgTasks->model()->columnCount(); ++c)
            headings << ui()->dbgTasks->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Project", "Step", "Task", "Hours", "Due Date", "Employee"}));
        // The order is checked twice, against the computed list and against one written out by
        // hand, so a mistake in expectedTasks can't hide the same mistake in the window. T6 and
        // T10 are missing because they are completed.
        QCOMPARE(shownTasks(), expectedTasks(kAllP, kAllE, kAllC));
        QCOMPARE(shownTasks(), QStringList({"T7", "T1", "T2", "T3", "T9", "T4", "T11", "T5", "T8"}));
        // The due date in the short date format; the grid cannot be edited.
        QCOMPARE(ui()->dbgTasks->model()->index(1, 4).data().toString(), Formatting::shortDate(QDate(2024, 3, 1)));
        QVERIFY(!(ui()->dbgTasks->model()->flags(ui()->dbgTasks->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(user->shown.isEmpty());
    }

    void missingFileDoesNotOpen()
    {
        // Points the settings at a file that doesn't exist. The create call must then return null
        // and leave a message with the user recorder, instead of giving a window with an empty
        // grid.
        Settings::setLocation(env->scratchPath(QStringLiteral("gone.mdb")));
        QVERIFY(!FrmUTasks::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }

    // Each filter alone, together, with and without dates; the printed
    // report receives the grid's rows in the grid's order.
    void filterCombinations_data()
    {
        // The expected rows aren't stored here; the test computes them from the same five values.
        // Names holding an apostrophe, percent sign or underscore are there to show they are
        // matched literally.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QDate>("from");  // null: the date range box clear
        QTest::addColumn<QDate>("to");
        const QDate none;
        QTest::newRow("no filter") << kAllP << kAllE << kAllC << none << none;
        QTest::newRow("project") << "Attic" << kAllE << kAllC << none << none;
        QTest::newRow("employee") << kAllP << "Ann" << kAllC << none << none;
        QTest::newRow("client") << kAllP << kAllE << "Zeta" << none << none;
        QTest::newRow("project employee") << "Bob's Deck" << "Ann" << kAllC << none << none;
        QTest::newRow("employee client") << kAllP << "Ann" << "Mu" << none << none;
        QTest::newRow("project client") << "Attic" << kAllE << "Mu" << none << none;
        QTest::newRow("all three") << "Attic" << "Bob" << "Mu" << none << none;
        QTest::newRow("dates only, both ends included") << kAllP << kAllE << kAllC << QDate(2024, 3, 5) << QDate(2024, 4, 2);
        // Gives T1 and T9: Ann's T6 also falls in March but is completed, and her other open tasks
        // are due in April.
        QTest::newRow("employee in range") << kAllP << "Ann" << kAllC << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        QTest::newRow("all three in range") << "Bob's Deck" << "Ann" << "Zeta" << QDate(2024, 4, 2) << QDate(2024, 4, 2);
        QTest::newRow("range of one day, three tasks") << kAllP << kAllE << kAllC << QDate(2024, 3, 5) << QDate(2024, 3, 5);
        QTest::newRow("From after To") << kAllP << kAllE << kAllC << QDate(2024, 4, 2) << QDate(2024, 3, 5);
        QTest::newRow("apostrophes") << "Bob's Deck" << "O'Brien" << kAllC << none << none;
        QTest::newRow("percent and underscore literal") << kAllP << kAllE << "50%_Off" << none << none;
        QTest::newRow("percent alone matches nothing") << kAllP << kAllE << "50%" << none << none;
        // Gives T8 only. If the underscore acted as a wildcard, the Cellar tasks T5 and T7 would
        // appear too.
        QTest::newRow("underscore is no wildcard") << "Cella_" << kAllE << kAllC << none << none;
        QTest::newRow("name in other case") << "attic" << "ANN" << kAllC << none << none;
        QTest::newRow("no-filter text in other case filters") << "<all projects>" << kAllE << kAllC << none << none;
        QTest::newRow("employee no-filter text in other case") << kAllP << "<ALL EMPLOYEES>" << kAllC << none << none;
        QTest::newRow("client no-filter text in other case") << kAllP << kAllE << "<All clients>" << none << none;
        QTest::newRow("typed name matching nothing") << kAllP << "Nobody" << kAllC << none << none;
        QTest::newRow("completed task's project") << "Shed" << kAllE << kAllC << none << none;
    }
    void filterCombinations()
    {
        QFETCH(QString, project);
        QFETCH(QString, employee);
        QFETCH(QString, client);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        setFilter(project, employee, client);
        if (from.isValid()) {
            // The box must be ticked before the dates are set, because ticking it overwrites both
            // dates with today and a week later.
            QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
            ui()->DTStart->setDate(from);
            ui()->DTEnd->setDate(to);
        }
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        const QStringList expected = expectedTasks(project, employee, client, from, to);
        QCOMPARE(shownTasks(), expected);

        // Print filters again and prints exactly what the grid shows.
        QTest::mouseClick(ui()->cmdPrnt, Qt::LeftButton);
        // One request after both clicks shows that Filter alone asks for no report. The request is
        // then prepared again, and its rows must equal the grid's in content and order.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].report, QStringLiteral("dtaRepUTasks"));
        QCOMPARE(reportTasks(requests[0]), expected);
        QVERIFY(screen->preview());
        QCOMPARE(screen->preview()->document().orientation, QPageLayout::Portrait);
        QVERIFY(user->shown.isEmpty());
    }

    // No value typed or chosen becomes part of the query text.
    void filterValuesAreParameters()
    {
        setFilter(QStringLiteral("x' OR 1=1 --"), QStringLiteral("Ann"), QStringLiteral("Zeta"));
        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        QVariantList parameters;
        // Builds the query from what the boxes hold now, without touching the grid. With the range
        // ticked there are five parameters: three names and two dates. After Filter the grid's
        // record source must be this same text, and the hostile-looking project name simply
        // matches no task.
        const QString sql = Reports::incompleteTasksQuery(screen->filterRequest(), &parameters);
        QVERIFY(!sql.contains(QStringLiteral("OR 1=1")));
        QVERIFY(!sql.contains(QStringLiteral("Ann")));
        QCOMPARE(parameters.size(), 5);
        QCOMPARE(screen->tasks()->recordSourceParameters().size(), 0);  // not filtered yet
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(screen->tasks()->recordSource(), sql);
        QCOMPARE(shownTasks(), QStringList());
    }

    void showAllKeepsTheOtherFilters_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("noFilter");
        QTest::newRow("project") << "cmdSJob" << "dbcProject" << kAllP;
        QTest::newRow("employee") << "cmdSEmp" << "dbcEmp" << kAllE;
        QTest::newRow("client") << "cmdSClnt" << "dbcClnt" << kAllC;
    }
    void showAllKeepsTheOtherFilters()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, noFilter);
        const QDate from(2024, 3, 1), to(2024, 4, 30);
        // These filters leave T1 alone, so a filter that is dropped shows up as extra rows.
        // Clearing project adds T9, clearing employee adds T2, and clearing client adds T11.
        setFilter(QStringLiteral("Attic"), QStringLiteral("Ann"), QStringLiteral("Mu"));
        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        ui()->DTStart->setDate(from);
        ui()->DTEnd->setDate(to);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList({"T1"}));

        // No click on Filter follows: Show All must reset its own box and refresh the grid by
        // itself, with the two other names and the date range still in force.
        QTest::mouseClick(screen->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(screen->findChild<QComboBox *>(box)->currentText(), noFilter);
        QVERIFY(ui()->chkbx1->isChecked());
        QCOMPARE(shownTasks(), expectedTasks(ui()->dbcProject->currentText(), ui()->dbcEmp->currentText(),
                                             ui()->dbcClnt->currentText(), from, to));
        QVERIFY(shownTasks().size() > 1);
    }

    void dateRangeBox_data()
    {
        // The end date set when the range box is cleared depends on the locale's day and month
        // order: 12 January 2099 for the United States, 1 December 2099 for the United Kingdom.
        // The window opens with 1 January 2099 instead.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("wideEnd");
        QTest::newRow("month first") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2099, 1, 12);
        QTest::newRow("day first") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QDate(2099, 12, 1);
    }
    void dateRangeBox()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, wideEnd);
        // The window is already open at this point, so the locale has to take effect when the box
        // is clicked, not when the window was created.
        QLocale::setDefault(locale);
        const QDate today = QDate::currentDate();
        // Tasks one day outside and exactly on each end of the default range of today to today
        // plus seven. Only days 0 and 7 may remain, which proves both ends are included.
        for (int days : {-1, 0, 7, 8})
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Task, Task_Date, Task_Completed, Project) VALUES (1, ?, ?, ?, 'Porch')"),
                             {QStringLiteral("day %1").arg(days), today.addDays(days), false}));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        const QStringList everything = shownTasks();

        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        QVERIFY(ui()->Frame7->isVisible());
        QCOMPARE(ui()->DTStart->date(), today);
        QCOMPARE(ui()->DTEnd->date(), today.addDays(7));
        // Nothing changes until Filter.
        QCOMPARE(shownTasks(), everything);
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList({"day 0", "day 7"}));

        // Clearing the box hides the frame and resets the dates, but the grid keeps the filtered
        // rows. The next Filter brings back the full list, undated T7 included, so no date
        // condition is left in the query.
        QTest::mouseClick(ui()->chkbx1, Qt::LeftButton);
        QVERIFY(ui()->Frame7->isHidden());
        QCOMPARE(ui()->DTStart->date(), QDate(1960, 1, 1));
        QCOMPARE(ui()->DTEnd->date(), wideEnd);
        QCOMPARE(shownTasks(), QStringList({"day 0", "day 7"}));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QCOMPARE(shownTasks(), everything);
    }

    // Esc anywhere in the window presses Print, which filters first.
    void escapePrints()
    {
        ui()->dbcEmp->setEditText(QStringLiteral("Bob"));
        QApplication::setActiveWindow(screen);
        // Key presses go to the focused widget of the active window, so the test waits for
        // activation. The key is sent to the grid, not to Print, to show that Esc works from
        // there. Bob's rows prove that the new name was applied before printing.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        ui()->dbgTasks->setFocus();
        QTest::keyClick(ui()->dbgTasks, Qt::Key_Escape);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].employee, QStringLiteral("Bob"));
        QCOMPARE(shownTasks(), expectedTasks(kAllP, QStringLiteral("Bob"), kAllC));
        QCOMPARE(reportTasks(requests[0]), shownTasks());
        QVERIFY(screen->preview());
    }

    // Printing again while the last preview is open: the preview then shows
    // the new rows.
    void printAgainShowsTheNewRows()
    {
        ui()->dbcProject->setEditText(QStringLiteral("Attic"));
        QTest::mouseClick(ui()->cmdPrnt, Qt::LeftButton);
        // A QPointer, since the second Print may destroy this preview; a plain pointer would
        // dangle in the checks below.
        QPointer<ReportPreview> first = screen->preview();
        QVERIFY(first);
        QVERIFY(first->document().text().contains(QStringLiteral("T2")));

        ui()->dbcProject->setEditText(QStringLiteral("Cellar"));
        QTest::mouseClick(ui()->cmdPrnt, Qt::LeftButton);
        // Carries out a pending deleteLater now, so the old preview is either gone or hidden when
        // it is checked. T2 belongs to Attic and T5 to Cellar, so the text shows which rows a
        // preview was built from.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first || !first->isVisible());
        ReportPreview *second = screen->preview();
        QVERIFY(second && second != first);
        QVERIFY(second->document().text().contains(QStringLiteral("T5")));
        QVERIFY(!second->document().text().contains(QStringLiteral("T2")));
    }

    void noOpenTaskPrintsHeadingsOnly()
    {
        QVERIFY(db->exec(QStringLiteral("UPDATE Job_Task SET Task_Completed = ?"), {true}));
        // The grid still holds the nine rows from opening, so its being empty afterwards shows
        // that Print filtered again. An empty result still gives a one-page preview with its
        // heading.
        QTest::mouseClick(ui()->cmdPrnt, Qt::LeftButton);
        QCOMPARE(shownTasks(), QStringList());
        QVERIFY(screen->preview());
        QCOMPARE(screen->preview()->pageCount(), 1);
        QVERIFY(screen->preview()->document().text().contains(QStringLiteral("INCOMPLETE TASKS (Ordered by Task Date)")));
        QCOMPARE(reportTasks(requests.value(0)), QStringList());
    }

    // A click reads the list again (the project list then holds only
    // projects with open tasks); the text stays and nothing is filtered.
    // The open task of a card never saved (its provisional, negative key)
    // belongs to no project and gives no list a name.
    void listClicks_data()
    {
        // Shed has only the completed T10, so it is offered when the box is entered by keyboard
        // and dropped after a click. Dee and Omega also occur only on T10 but stay in both lists:
        // the open-task rule applies to projects alone.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("byKeyboard");
        QTest::addColumn<QStringList>("byClick");
        QTest::newRow("project") << "dbcProject"
                                 << QStringList({"Attic", "Bob's Deck", "Cella_", "Cellar", "Shed", "Zed"})
                                 << QStringList({"Attic", "Bob's Deck", "Cella_", "Cellar", "Zed"});
        QTest::newRow("employee") << "dbcEmp" << QStringList({"Ann", "Bob", "Cy", "Dee", "O'Brien"})
                                  << QStringList({"Ann", "Bob", "Cy", "Dee", "O'Brien"});
        QTest::newRow("client") << "dbcClnt" << QStringList({"50%_Off", "Mu", "Omega", "Zeta"})
                                << QStringList({"50%_Off", "Mu", "Omega", "Zeta"});
    }
    void listClicks()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, byKeyboard);
        QFETCH(QStringList, byClick);
        auto *combo = screen->findChild<QComboBox *>(box);
        const QString text = combo->currentText();
        // An open task whose job key is provisional. Its three names must not turn up in either
        // list, which is why the expected lists don't mention them.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Task_Date, Employee, "
                                        "Task_Completed, Project, Client) VALUES (90, ?, 1, 'T90', '2024-03-01', "
                                        "'Unsaved hand', ?, 'Unsaved card', 'Unsaved client')"),
                         {ProvisionalKey::make(), false}));
        // Entering by Tab and clicking the edit field fill the list differently, so each is
        // triggered separately and its result compared. The focus event is sent directly, which
        // avoids depending on the window being active.
        QFocusEvent entering(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(combo, &entering);
        QCOMPARE(listItems(combo), byKeyboard);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QCOMPARE(listItems(combo), byClick);
        QCOMPARE(combo->currentText(), text);
        // T90 is open yet absent, because reading a list again must not run the grid's query.
        QCOMPARE(shownTasks(), expectedTasks(kAllP, kAllE, kAllC));
        // Names estimated elsewhere meanwhile are offered at the next click.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Task, Task_Completed, Project, Employee, Client) "
                                        "VALUES (1, 'New', ?, 'New', 'New', 'New')"), {false}));
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QVERIFY(listItems(combo).contains(QStringLiteral("New")));
    }

    // The file changed under the screen: the standard message, and the
    // application carries on.
    void failingQueryIsToldAndSurvived()
    {
        // Removing the table makes the next query fail while the window is open. The wait allows
        // for a message that arrives through the event loop. Print filters first, so the same
        // failure must stop it before any report is requested.
        QVERIFY(db->exec(QStringLiteral("DROP TABLE Job_Task")));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        QTRY_COMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().title.startsWith(QStringLiteral(" Unable to open Database")), qPrintable(user->last().title));
        QTest::mouseClick(ui()->cmdPrnt, Qt::LeftButton);
        QVERIFY(requests.isEmpty());
        QVERIFY(screen);
    }

    void closeButtonCloses()
    {
        QTest::mouseClick(ui()->cmdCls, Qt::LeftButton);
        QVERIFY(!screen->isVisible());
    }

    // From the main window's menu and the completed tasks log's button; a
    // second request brings the open screen forward as it is.
    void opensMaximisedFromTheMenuAndTheLog()
    {
        // The window made in init is outside the main window's manager, so it is removed and the
        // one opened through the menu takes its place. Assigning it to the member lets the helpers
        // work on it.
        delete screen;
        registerAllScreens();
        MdiMain main;
        main.show();
        auto *item = main.findChild<QAction *>(QStringLiteral("mnuLogUT"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("View &Tasks Not Completed"));
        item->trigger();
        screen = qobject_cast<FrmUTasks *>(main.screens()->find(QStringLiteral("frmUTasks")));
        QVERIFY(screen);
        auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());

        ui()->dbcEmp->setEditText(QStringLiteral("Ann"));
        QTest::mouseClick(ui()->cmdFilt, Qt::LeftButton);
        const QStringList filtered = shownTasks();
        QVERIFY(main.screens()->show(QStringLiteral("frmJLog")));
        auto *log = qobject_cast<FrmJLog *>(main.screens()->find(QStringLiteral("frmJLog")));
        QVERIFY(log);
        QTest::mouseClick(log->ui()->cmdUTasks, Qt::LeftButton);
        // Comparing addresses shows that the log's button reused the open window instead of
        // creating another. The typed name and filtered rows must also be unchanged, so bringing
        // it forward neither resets nor filters it again.
        QCOMPARE(main.screens()->find(QStringLiteral("frmUTasks")), screen.data());
        QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
        QCOMPARE(ui()->dbcEmp->currentText(), QStringLiteral("Ann"));
        QCOMPARE(shownTasks(), filtered);
        item->trigger();
        QCOMPARE(main.screens()->find(QStringLiteral("frmUTasks")), screen.data());
        QVERIFY(sub->isMaximized());
        // The main window is a local that is destroyed when this test returns, so the windows
        // opened through it are deleted first. The member then becomes null and cleanup has
        // nothing left to delete.
        delete log;
        ScreenDriver::closeReportPreviews();
        delete screen;
    }
};

// Supplies main with the application object that widgets need and runs the private slots as tests.
// The moc include after it is required because the Q_OBJECT class is declared in a source file,
// not a header.
QTEST_MAIN(TestTasksNotCompleted)
#include "tst_tasksnotcompleted.moc"
