/*
 * Drives the report module screen with mouse clicks on a small master file whose rows are known,
 * and checks which controls appear, which request a print button sends and which rows that request
 * selects. An observer records each request as the screen issues it; the tests then prepare the
 * recorded request again and read its rows without going through the preview. Each test starts
 * with a new environment, database and screen. Choosing an option resets the screen, so a test
 * chooses first and only then fills in names, dates or a status.
 */
#include "ScriptedMessages.h"
#include "ScreenDriver.h"
#include "TestEnvironment.h"

#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "projects/FrmJobProg.h"
#include "projects/ProvisionalKey.h"
#include "reports/DataSources.h"
#include "reports/FrmReport.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"
#include "ui_FrmReport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>

using ScreenDriver::listItems;

namespace {

// The controls of the right half that an option may show.
const QStringList kRightHalf = {"Label1", "chbDate", "Label2", "DTStart", "Label3", "DTEnd", "Frame2", "Frame3",
                                "lblPro", "dbcJLJob", "dbcTP", "lblEmp", "dbcEmp", "dbcTE", "cmdSEmp", "lblClnt",
                                "dbcJLClnt", "cmdSClnt", "cmdProList", "cmdPTasks", "cmdProCard", "cmdPTNV",
                                "cmdPENV", "cmdIPT", "cmdIET", "cmdEmpR", "cmdClntR", "cmdPro", "cmdChrg", "cmdInv"};

} // namespace

// Qt Test uses one object for all the tests, so these members would carry over from one to the
// next if init() did not set each of them again.
class TestReportModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Takes the place of the message dialogs. Many tests end by checking that its list is empty,
    // since an unexpected message would otherwise go unnoticed.
    std::unique_ptr<ScriptedMessages> user;
    std::shared_ptr<Database> db;
    // A QPointer turns null when the screen is deleted elsewhere, as with its parent window.
    // Deleting it again in cleanup() or openScreen() then does nothing.
    QPointer<FrmReport> screen;
    // Filled by the observer set in init(), in the order the reports are asked for.
    QList<ReportRequest> requests;

    Ui::FrmReport *ui() const { return screen->ui(); }
    // Finds a control by its object name, so the data tables can name controls as plain text. An
    // unknown name leaves a warning in the log before null is returned, which tells a mistyped
    // table entry from a real failure.
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        T *found = screen->findChild<T *>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    // A real click, because the tests are about what the option's click does. It lands near the
    // left edge: a radio button reacts only on its mark and text, and the middle of a wide one may
    // lie beyond both.
    void choose(const QString &option) { QTest::mouseClick(control<QRadioButton>(option), Qt::LeftButton, {}, QPoint(4, 4)); }
    // Clicks on the box itself at half height. Each call turns the state over, so a second one
    // clears the box again.
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    void press(const QString &button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // Asks isHidden() and not isVisible(), so the answer concerns the control's own state and does
    // not change with the windows around it. The names come back in the order of kRightHalf, and
    // expected lists must be written in that order.
    QStringList shownRightHalf() const
    {
        QStringList out;
        for (const QString &name : kRightHalf) {
            if (!control(name)->isHidden())
                out << name;
        }
        return out;
    }
    // The rows the report of a request receives: a column of its top rows,
    // or of the rows of one child row set of each.
    static QStringList reportRows(const ReportRequest &request, const QString &column, const QString &child = {})
    {
        Reports::Prepared prepared;
        DbError error;
        // A failure comes back as a single row holding the reason. It cannot be mistaken for a
        // report without rows, and the failing comparison prints the cause.
        if (!Reports::prepare(request, &prepared, &error))
            return {QStringLiteral("failed: ") + error.detail};
        QStringList out;
        for (int r = 0; r < prepared.rows->rows.size(); ++r) {
            if (child.isEmpty()) {
                out << prepared.rows->value(r, column).toString();
                continue;
            }
            // The child rows of all top rows are joined into one list, so the grouping by employee
            // or client is lost on purpose: callers ask only which entries were selected.
            const auto rows = prepared.rows->child(r, child);
            for (int c = 0; c < rows->rows.size(); ++c)
                out << rows->value(c, column).toString();
        }
        return out;
    }
    // Also used in the middle of a test, after a change to the database that the screen should
    // meet when it opens. The old screen is deleted first, so there is never more than one from
    // here.
    void openScreen()
    {
        delete screen;
        screen = FrmReport::create();
        QVERIFY(screen);
        screen->show();
    }

private slots:
    void init()
    {
        // Fixes how numbers and money are written, so expected texts such as $407.50 do not depend
        // on the settings of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        ReportData::unloadAll();
        DbError error;
        db = Database::open(env->useMasterFile(QStringLiteral("module.mdb")), Settings::databasePassword(), &error);
        QVERIFY(db);
        // Two projects share the name "Attic"; 2 and 3 are complete and invoiced, 2 not yet paid.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client, Job_Complete, Invoice_Date, Invoice_Paid, Quoted_Hours, "
            "Hours_Cost, Materials_Total, Quoted_Amount) VALUES "
            "(1, 1, 'Attic', 'Mu', 0, NULL, NULL, 10, 4000000, 1000000, 5000000), "
            "(2, 2, 'Bathroom', 'Zeta', 1, '2024-06-01', NULL, 10, 4000000, 1000000, 5000000), "
            "(3, 3, 'Attic', 'Zeta', 1, '2024-06-05', '2024-06-20', 8, 3000000, 0, 3000000), "
            "(4, 4, 'Cellar', 'Mu', 0, NULL, NULL, 4, 1000000, 0, 1000000)")));
        // Ann and Bob have work done and open tasks. Cy has a completed task only, so he is in the
        // employee list but must not be in the list for incomplete tasks.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES ('Ann', 'Employee'), ('Bob', 'Employee'), "
                                        "('Cy', 'Contractor')")));
        // The dates sit on the edges of May: 29 and 30 April, 1 and 31 May, 1 June. Each entry
        // costs 275000 ten-thousandths an hour, so the 7.5 hours of L104 give 2062500, or $206.25.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job_Log (Task_ID, Job_ID, Job, Client, Employee, Task, S_Date, Hours, Est_JobCost) VALUES "
            "(101, 1, 'Attic', 'Mu', 'Ann', 'L101', '2024-04-30', 1, 275000), "
            "(102, 1, 'Attic', 'Mu', 'Ann', 'L102', '2024-05-01', 2, 550000), "
            "(103, 2, 'Bathroom', 'Zeta', 'Ann', 'L103', '2024-05-31', 5, 1375000), "
            "(104, 2, 'Bathroom', 'Zeta', 'Ann', 'L104', '2024-06-01', 7.5, 2062500), "
            "(105, 2, 'Bathroom', 'Zeta', 'Bob', 'L105', '2024-05-15', 0.5, 137500), "
            "(106, 4, 'Cellar', 'Mu', 'Bob', 'L106', '2024-04-29', 3, 825000)")));
        // Five tiles at $10.00 make $50.00, booked on entry 103 of the Bathroom project. It is the
        // only material used, and it goes into the total checked in
        // summaryAndBillingAsTheProgressScreen().
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, Number, UnitCost, SubCost) "
                                        "VALUES (2, 103, 'Tiles', 5, 100000, 500000)")));
        // U201 and U202 are open, U203 and U204 are done. The Attic project and the labourer Bob
        // each have one of both kinds, so a report that forgot the completed filter would show one
        // row too many.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Task_Date, Employee, Hours, Task_Completed, Project, Client) VALUES "
            "(201, 1, 1, 'U201', '2024-07-01', 'Ann', 2, 0, 'Attic', 'Mu'), "
            "(202, 4, 1, 'U202', '2024-07-02', 'Bob', 3, 0, 'Cellar', 'Mu'), "
            "(203, 1, 2, 'U203', '2024-07-03', 'Bob', 1, 1, 'Attic', 'Mu'), "
            "(204, 3, 1, 'U204', '2024-07-04', 'Cy', 1, 1, 'Attic', 'Zeta')")));
        requests.clear();
        // Set before the screen is opened. The function holds a pointer to this test object, which
        // is why cleanup() takes it away first.
        Reports::setRequestObserver([this](const ReportRequest &r) { requests << r; });
        openScreen();
    }
    // The order runs from user to owner: the screen and the previews go before the report data and
    // the database, and the environment that supplied the master file goes last.
    void cleanup()
    {
        Reports::setRequestObserver({});
        delete screen;
        ScreenDriver::closeReportPreviews();
        // Objects released with deleteLater() wait for an event loop, which does not run here.
        // Sending the delete events by hand removes them while the database and environment still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReportData::unloadAll();
        db.reset();
        user.reset();
        env.reset();
    }

    // Checks the screen as it opens: the fixed texts, an empty right half, the default dates and
    // prompts, and the lists already filled from the master file.
    void opensWithTheRightHalfEmpty()
    {
        QCOMPARE(screen->windowTitle(), QStringLiteral("Reports"));
        QCOMPARE(ui()->Label12->text(), QStringLiteral("PROJECT   REPORTING   MODULE "));
        QCOMPARE(ui()->Frame1->title(), QStringLiteral("Select a Report"));
        QVERIFY(ui()->Frame1->font().bold());
        // The texts are compared as stored, so the & that marks a keyboard shortcut is part of
        // them.
        const QList<QPair<QString, QString>> captions = {
            {"Label7", "Master File"}, {"otpOut", "List of Projects in Master File"},
            {"Label8", "Estimates"}, {"optProETask", "Project Card - Estimate (Tasks)"},
            {"optProCard", "Project Card - Estimate (Materials)"}, {"Label5", "Project Worksheets"},
            {"optPTwoC", "Worksheet for Task Completions"}, {"ootPMwoC", "Worksheet for Material Requirements"},
            {"Label4", "General Reports"}, {"optITP", "Incomplete Tasks for a Project"},
            {"optTE", "Incomplete Tasks by Labour"}, {"optEmp", "Completed Tasks by Labour"},
            {"otpCln", "Completed Tasks by Client"}, {"optComp", "Project Summary Report"},
            {"Label9", "Invoice Reports"}, {"optChg", "Project Billing Report"}, {"optInv", "Invoice Status Report"},
            {"chbDate", "Select a Date Range"}, {"Label2", "From:"}, {"Label3", "To:"},
            {"Option1", "Completed"}, {"Option2", "Incomplete"}, {"Option3", "Both"},
            {"optAll", "All Project Invoices"}, {"optSent", "Invoices Sent but Not Paid"},
            {"lblPro", "Project:"}, {"lblEmp", "Employee:"}, {"lblClnt", "Client:"}, {"cmdSEmp", "Show All"},
            {"cmdSClnt", "Show All"}, {"cmdProList", "Print &Report"}, {"cmdPTasks", "Project Card - Tasks"},
            {"cmdProCard", "Project Card - Materials"}, {"cmdPTNV", "Print Worksheet for Task Completions"},
            {"cmdPENV", "Print Worksheet for Materials"}, {"cmdIPT", "Incomplete Tasks by Project"},
            {"cmdIET", "Incomplete Tasks by Employee"}, {"cmdEmpR", "Print Report"}, {"cmdClntR", "&Report by Client"},
            {"cmdPro", "&Project Detail Report"}, {"cmdChrg", "Project &Billing Report"},
            {"cmdInv", "Print Invoice Status Report"}, {"cmdCls", "&Close"}};
        for (const auto &[name, text] : captions) {
            QWidget *w = control(name);
            QVERIFY2(w, qPrintable(name));
            // A control that is not a label is taken to be a button without a further check, so
            // only those two kinds may stand in the table. The group boxes have titles and are
            // compared separately.
            const QString shown = qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                                                            : static_cast<QAbstractButton *>(w)->text();
            QCOMPARE(shown, text);
        }
        QCOMPARE(ui()->Frame2->title(), QStringLiteral("Project Status"));
        QCOMPARE(ui()->Frame3->title(), QStringLiteral("Invoice Status"));
        QVERIFY(ui()->Label7->font().underline());
        QVERIFY(!ui()->otpOut->font().bold());

        QCOMPARE(shownRightHalf(), QStringList());
        QVERIFY(!ui()->Label12->isHidden());
        QVERIFY(!ui()->Image1->isHidden());
        QVERIFY(!ui()->cmdCls->isHidden());
        QVERIFY(!ui()->chbDate->isChecked());
        QCOMPARE(ui()->DTStart->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(ui()->DTEnd->date(), QDate::currentDate());
        QCOMPARE(ui()->dbcEmp->currentText(), QStringLiteral("<All Labour>"));
        QCOMPARE(ui()->dbcJLClnt->currentText(), QStringLiteral("<All Clients>"));
        QCOMPARE(ui()->dbcJLJob->currentText(), QStringLiteral("<Select a Project>"));
        QCOMPARE(ui()->dbcTP->currentText(), QStringLiteral("<Select a Project>"));
        QCOMPARE(ui()->dbcTE->currentText(), QStringLiteral("<Select Labour>"));
        // One item per project in Job_ID order, with both Attics kept. The position in the list is
        // therefore what tells the two apart, as the text cannot.
        QCOMPARE(listItems(ui()->dbcJLJob), QStringList({"Attic", "Bathroom", "Attic", "Cellar"}));
        // This list has only projects with an open task. Bathroom has no task at all, and the
        // second Attic has only a completed one, so one Attic and Cellar remain.
        QCOMPARE(listItems(ui()->dbcTP), QStringList({"Attic", "Cellar"}));
        QCOMPARE(listItems(ui()->dbcEmp), QStringList({"Ann", "Bob", "Cy"}));
        // Each client name is listed once, however many entries it has.
        QCOMPARE(listItems(ui()->dbcJLClnt), QStringList({"Mu", "Zeta"}));
        // The box still shows its prompt, yet a project is already chosen: without a pick, the
        // first one in the list counts.
        QCOMPARE(screen->chosenProject(), QStringLiteral("1"));
        QVERIFY(user->shown.isEmpty());
    }

    void missingFileDoesNotOpen()
    {
        // Only the location changes; the screen opened by init() still stands. The new one must be
        // refused with a message and a null result instead of opening empty.
        Settings::setLocation(env->scratchPath(QStringLiteral("gone.mdb")));
        QVERIFY(!FrmReport::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
    }

    // What each option shows and enables, with and without projects.
    void options_data()
    {
        QTest::addColumn<bool>("withProjects");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("shows");
        QTest::addColumn<bool>("needsProject");
        // Option, heading, the controls it shows and whether it needs a project. The controls must
        // follow the order of kRightHalf, since the test compares whole lists. Label1 is left out
        // because the test puts it in front of each row.
        const QList<std::tuple<QString, QString, QStringList, bool>> rows = {
            {"otpOut", "List of Projects in Master File - Options", {"Frame2", "cmdProList"}, true},
            {"optProETask", "Project Selection", {"lblPro", "dbcJLJob", "cmdPTasks"}, true},
            {"optProCard", "Project Selection", {"lblPro", "dbcJLJob", "cmdProCard"}, true},
            {"optPTwoC", "Worksheet for Task Completions", {"lblPro", "dbcJLJob", "cmdPTNV"}, true},
            {"ootPMwoC", "Worksheet for Material Requirements", {"lblPro", "dbcJLJob", "cmdPENV"}, true},
            {"optITP", "Project Selection", {"lblPro", "dbcTP", "cmdIPT"}, true},
            {"optTE", "Labour Selection", {"lblEmp", "dbcTE", "cmdIET"}, true},
            {"optEmp", "Labour Report Options", {"chbDate", "lblEmp", "dbcEmp", "cmdSEmp", "cmdEmpR"}, true},
            {"otpCln", "Client Report Options", {"chbDate", "lblClnt", "dbcJLClnt", "cmdSClnt", "cmdClntR"}, true},
            {"optComp", "Project Summary Report Selection", {"lblPro", "dbcJLJob", "cmdPro"}, true},
            {"optChg", "Project Billing Report Options", {"lblPro", "dbcJLJob", "cmdChrg"}, true},
            {"optInv", "Invoice Status Report Options", {"Frame3", "cmdInv"}, false},
        };
        // Twelve options, each with and without projects, make 24 rows. The row name joins the
        // two, so a failure tells which case it was.
        for (bool withProjects : {true, false}) {
            for (const auto &[option, heading, shows, needsProject] : rows) {
                QTest::addRow("%s, %s", qPrintable(option), withProjects ? "projects" : "no project")
                    << withProjects << option << heading << shows << needsProject;
            }
        }
    }
    void options()
    {
        QFETCH(bool, withProjects);
        QFETCH(QString, option);
        QFETCH(QString, heading);
        QFETCH(QStringList, shows);
        QFETCH(bool, needsProject);
        // The screen fills its lists when it opens, so after the projects are deleted it has to be
        // opened again. No project can then be chosen.
        if (!withProjects) {
            QVERIFY(db->exec(QStringLiteral("DELETE FROM Job")));
            openScreen();
            QCOMPARE(screen->chosenProject(), QString());
        }
        choose(option);
        QVERIFY(control<QRadioButton>(option)->isChecked());
        QCOMPARE(ui()->Label1->text(), heading);
        // An exact comparison: a control left over from another option fails just as a missing one
        // does.
        QCOMPARE(shownRightHalf(), QStringList({"Label1"}) + shows);
        QVERIFY(ui()->Label1->font().bold());
        QVERIFY(ui()->Label1->font().underline());
        // Without projects the controls are still shown but disabled, except for the invoice
        // status option, which needs no project. Traced for optInv with no project: false ||
        // !false gives true.
        const bool enabled = withProjects || !needsProject;
        for (const QString &name : shows)
            QVERIFY2(control(name)->isEnabled() == enabled, qPrintable(name));
        if (option == QLatin1String("optInv"))
            QVERIFY(ui()->optAll->isChecked());
        if (option == QLatin1String("otpOut"))
            QVERIFY(ui()->Option3->isChecked());
        QVERIFY(user->shown.isEmpty());
    }

    // Every option click runs the opening again: defaults back, the date
    // box cleared, the right half emptied.
    void optionClickStartsAfresh()
    {
        choose(QStringLiteral("optEmp"));
        tick(ui()->chbDate);
        QVERIFY(!ui()->DTStart->isHidden());
        QVERIFY(!ui()->Label3->isHidden());
        ui()->DTStart->setDate(QDate(2024, 5, 1));
        ui()->DTEnd->setDate(QDate(2024, 5, 31));
        ui()->dbcEmp->setEditText(QStringLiteral("Ann"));
        // The second click clears the box and hides the dates without resetting them. The third
        // one below ticks it again, so that the next option really has something to undo.
        tick(ui()->chbDate);
        QVERIFY(ui()->DTStart->isHidden());
        QCOMPARE(ui()->DTStart->date(), QDate(2024, 5, 1));  // the dates keep their values
        tick(ui()->chbDate);

        choose(QStringLiteral("otpOut"));
        // Moves the status away from its default. The later check on Option3 would otherwise pass
        // even if the click on the next option reset nothing.
        ui()->Option1->setChecked(true);
        choose(QStringLiteral("otpCln"));
        QVERIFY(!ui()->chbDate->isChecked());
        QVERIFY(ui()->DTStart->isHidden());
        QCOMPARE(ui()->DTStart->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(ui()->DTEnd->date(), QDate::currentDate());
        QCOMPARE(ui()->dbcEmp->currentText(), QStringLiteral("<All Labour>"));
        QVERIFY(ui()->Option3->isChecked());
        QVERIFY(ui()->Frame2->isHidden());

        // The file gone: the option's availability check closes the screen.
        Settings::setLocation(env->scratchPath(QStringLiteral("gone.mdb")));
        // The option shows the message and closes the screen instead of showing its controls. The
        // object itself must outlive the close, since it is asked for its visibility afterwards.
        choose(QStringLiteral("optInv"));
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
        QVERIFY(!screen->isVisible());
    }

    // The billing option lists completed projects only (by name); the next
    // project option lists all of them again.
    void billingListsCompletedProjects()
    {
        // Chosen first because it shows the other project list, dbcTP. The exact comparison after
        // the next click proves that list is hidden again when billing shows dbcJLJob.
        choose(QStringLiteral("optITP"));
        choose(QStringLiteral("optChg"));
        QCOMPARE(shownRightHalf(), QStringList({"Label1", "lblPro", "dbcJLJob", "cmdChrg"}));
        // Sorted by name, project 3 (Attic) comes before project 2 (Bathroom). The first project
        // is therefore 3 here, while the full list in Job_ID order starts with 1.
        QCOMPARE(listItems(ui()->dbcJLJob), QStringList({"Attic", "Bathroom"}));
        QCOMPARE(screen->chosenProject(), QStringLiteral("3"));
        press(QStringLiteral("cmdChrg"));
        QCOMPARE(requests.last().report, QStringLiteral("dataRepProInv"));
        QCOMPARE(requests.last().projectId.toString(), QStringLiteral("3"));

        choose(QStringLiteral("optComp"));
        QCOMPARE(listItems(ui()->dbcJLJob), QStringList({"Attic", "Bathroom", "Attic", "Cellar"}));
        QCOMPARE(screen->chosenProject(), QStringLiteral("1"));
    }

    // Without a pick the first project of the list; a picked name chooses
    // the first project of that name.
    void chosenProject_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("pickedItem");  // -1: nothing picked
        QTest::addColumn<QString>("expected");
        QTest::newRow("first project by default") << "optProETask" << -1 << "1";
        // Item 2 is the Attic with Job_ID 3, but the name is what counts and the first Attic in
        // the list is project 1. The expected result is 1, not 3.
        QTest::newRow("second of two Attics picked") << "optProETask" << 2 << "1";
        QTest::newRow("Bathroom picked") << "optProCard" << 1 << "2";
        QTest::newRow("Cellar picked") << "optComp" << 3 << "4";
        QTest::newRow("billing: first completed") << "optChg" << -1 << "3";
        // Item 1 of the completed list, which is Attic, Bathroom. In the full list the same
        // position is also Bathroom, so both ways lead to project 2.
        QTest::newRow("billing: Bathroom picked") << "optChg" << 1 << "2";
    }
    void chosenProject()
    {
        QFETCH(QString, option);
        QFETCH(int, pickedItem);
        QFETCH(QString, expected);
        choose(option);
        // The pick comes after the option is chosen, as choosing fills the list anew and would
        // undo it.
        if (pickedItem >= 0)
            ui()->dbcJLJob->setCurrentIndex(pickedItem);
        QCOMPARE(screen->chosenProject(), expected);
    }

    // An unknown name does not fall back to the first project. The button still sends its request,
    // and the report then has no rows.
    void typedNameMatchingNoProjectPrintsNone()
    {
        choose(QStringLiteral("optProETask"));
        ui()->dbcJLJob->setEditText(QStringLiteral("Nowhere"));
        QCOMPARE(screen->chosenProject(), QString());
        press(QStringLiteral("cmdPTasks"));
        // An empty list here also means that the report could be prepared: a failure would give
        // one row starting with "failed:".
        QCOMPARE(reportRows(requests.last(), QStringLiteral("Job_ID")), QStringList());
        // The next report chosen starts from the first project again.
        choose(QStringLiteral("optProCard"));
        QCOMPARE(screen->chosenProject(), QStringLiteral("1"));
        QVERIFY(ui()->cmdProCard->isEnabled());
    }

    // Each print button hands its report the right rows.
    void printButtons_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("setting");  // a radio button to select, or box=text
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("rows");
        // The project listings are told apart by Job_Complete: 2 and 3 are complete, 1 and 4 are
        // not, and the default takes all four.
        QTest::newRow("projects, both") << "otpOut" << "" << "cmdProList" << "DataRepProList" << "Job_ID"
                                        << QStringList({"1", "2", "3", "4"});
        QTest::newRow("projects, completed") << "otpOut" << "Option1" << "cmdProList" << "DataRepProList" << "Job_ID"
                                             << QStringList({"2", "3"});
        QTest::newRow("projects, incomplete") << "otpOut" << "Option2" << "cmdProList" << "DataRepProList" << "Job_ID"
                                              << QStringList({"1", "4"});
        QTest::newRow("card, tasks") << "optProETask" << "dbcJLJob=Cellar" << "cmdPTasks" << "dataRepProTask" << "Job_ID"
                                     << QStringList({"4"});
        QTest::newRow("card, materials") << "optProCard" << "" << "cmdProCard" << "dataRepProMat" << "Job_ID"
                                         << QStringList({"1"});
        QTest::newRow("task worksheet") << "optPTwoC" << "dbcJLJob=Bathroom" << "cmdPTNV" << "dataRpProTaskNC"
                                        << "Job_ID" << QStringList({"2"});
        QTest::newRow("material worksheet") << "ootPMwoC" << "" << "cmdPENV" << "dataRpProMatNC" << "Job_ID"
                                            << QStringList({"1"});
        // Attic has three tasks under its name, U201, U203 and U204. Only U201 is still open, so
        // it is the only row.
        QTest::newRow("incomplete tasks of a project") << "optITP" << "dbcTP=Attic" << "cmdIPT" << "dtaRepUTasks"
                                                       << "Task" << QStringList({"U201"});
        // The box still holds its prompt, which is no project's name. The report opens without
        // rows, and no message is shown.
        QTest::newRow("incomplete tasks, nothing picked") << "optITP" << "" << "cmdIPT" << "dtaRepUTasks" << "Task"
                                                          << QStringList();
        QTest::newRow("incomplete tasks of a labourer") << "optTE" << "dbcTE=Bob" << "cmdIET" << "dtaRepUTasks"
                                                        << "Task" << QStringList({"U202"});
        QTest::newRow("summary") << "optComp" << "dbcJLJob=Bathroom" << "cmdPro" << "dataRepProgress" << "Job_ID"
                                 << QStringList({"2"});
        // Nothing is picked, so the first completed project by name is billed: the Attic with
        // Job_ID 3.
        QTest::newRow("billing") << "optChg" << "" << "cmdChrg" << "dataRepProInv" << "Job_ID" << QStringList({"3"});
        QTest::newRow("invoices, all") << "optInv" << "" << "cmdInv" << "dataRepInv" << "Job_ID"
                                       << QStringList({"2", "3"});
        // Projects 2 and 3 both have an invoice date, but 3 has been paid as well, which leaves
        // only 2.
        QTest::newRow("invoices sent, not paid") << "optInv" << "optSent" << "cmdInv" << "dataRepInv" << "Job_ID"
                                                 << QStringList({"2"});
    }
    void printButtons()
    {
        QFETCH(QString, option);
        QFETCH(QString, setting);
        QFETCH(QString, button);
        QFETCH(QString, report);
        QFETCH(QString, column);
        QFETCH(QStringList, rows);
        choose(option);
        // In box=text the part before the sign names the combo box and the rest is typed into it.
        // A setting without the sign names a radio button, and an empty one leaves the defaults of
        // the option.
        if (setting.contains(QLatin1Char('=')))
            control<QComboBox>(setting.section(QLatin1Char('='), 0, 0))->setEditText(setting.section(QLatin1Char('='), 1));
        else if (!setting.isEmpty())
            control<QRadioButton>(setting)->setChecked(true);
        press(button);
        // One press must send one request; a button connected twice would show up here.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].report, report);
        QCOMPARE(reportRows(requests[0], column), rows);
        QVERIFY(user->shown.isEmpty());
        // The report's preview is open, apart from this screen.
        bool previewed = false;
        // Looks for a top-level window, so a preview placed inside the screen would not be found.
        // cleanup() closes the previews after each row, so one found here comes from this press.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(w))
                previewed = previewed || p->document().name == report;
        }
        QVERIFY(previewed);
    }

    // Completed tasks by labour and by client: the From date less one day
    // through the To date, so 1 to 31 May holds 30 April and 31 May but not
    // 1 June; without a range every entry.
    void workDoneDates_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");  // empty: the all-text stays
        QTest::addColumn<bool>("ranged");
        QTest::addColumn<QStringList>("entries");
        // From 1 May less one day gives 30 April, so L101 is in. L104 of 1 June lies past the To
        // date, and L105 belongs to Bob.
        QTest::newRow("labour, Ann, May") << "optEmp" << "Ann" << true << QStringList({"L101", "L102", "L103"});
        // With all labour Bob's L105 of 15 May joins in, but his L106 of 29 April is still a day
        // too early for the widened range.
        QTest::newRow("labour, all, May") << "optEmp" << "" << true << QStringList({"L101", "L102", "L103", "L105"});
        QTest::newRow("labour, Ann, no range") << "optEmp" << "Ann" << false
                                               << QStringList({"L101", "L102", "L103", "L104"});
        QTest::newRow("labour, all, no range") << "optEmp" << "" << false
                                               << QStringList({"L106", "L101", "L102", "L105", "L103", "L104"});
        // Zeta's entries are those of project 2: L103, L104 and L105. The range removes L104 of 1
        // June and keeps the other two.
        QTest::newRow("client, Zeta, May") << "otpCln" << "Zeta" << true << QStringList({"L105", "L103"});
        QTest::newRow("client, all, May") << "otpCln" << "" << true << QStringList({"L101", "L102", "L105", "L103"});
        QTest::newRow("client, Mu, no range") << "otpCln" << "Mu" << false << QStringList({"L106", "L101", "L102"});
    }
    void workDoneDates()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        QFETCH(bool, ranged);
        QFETCH(QStringList, entries);
        choose(option);
        const bool byLabour = option == QLatin1String("optEmp");
        // An empty name leaves the prompt that choosing the option has just put back, such as <All
        // Labour>, and the report must read that as no filter.
        if (!name.isEmpty())
            (byLabour ? ui()->dbcEmp : ui()->dbcJLClnt)->setEditText(name);
        // Ticking the box is what turns the range on. Without it the dates keep their defaults and
        // the report must ignore them, which the rows without a range prove with entries from
        // 2024.
        if (ranged) {
            tick(ui()->chbDate);
            ui()->DTStart->setDate(QDate(2024, 5, 1));
            ui()->DTEnd->setDate(QDate(2024, 5, 31));
        }
        press(byLabour ? QStringLiteral("cmdEmpR") : QStringLiteral("cmdClntR"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].report, byLabour ? QStringLiteral("dataRepEmpProj") : QStringLiteral("dataRepClntProj"));
        // The entries are child rows under each employee or client, so the child set Job_Log is
        // read and not the top rows.
        QStringList got = reportRows(requests[0], QStringLiteral("Task"), QStringLiteral("Job_Log"));
        QStringList want = entries;
        // Both lists are sorted before they are compared. This test settles which entries are
        // selected, not in which order they print.
        got.sort();
        want.sort();
        QCOMPARE(got, want);
    }

    // Show All only puts the prompt back into the box. It must not print, so no request may have
    // been recorded at the end.
    void showAllSetsTheTextOnly()
    {
        choose(QStringLiteral("optEmp"));
        ui()->dbcEmp->setEditText(QStringLiteral("Ann"));
        press(QStringLiteral("cmdSEmp"));
        QCOMPARE(ui()->dbcEmp->currentText(), QStringLiteral("<All Labour>"));
        choose(QStringLiteral("otpCln"));
        ui()->dbcJLClnt->setEditText(QStringLiteral("Mu"));
        press(QStringLiteral("cmdSClnt"));
        QCOMPARE(ui()->dbcJLClnt->currentText(), QStringLiteral("<All Clients>"));
        QVERIFY(requests.isEmpty());
    }

    // The summary and billing reports print the statistics exactly as the
    // progress screen shows them for the project.
    void summaryAndBillingAsTheProgressScreen()
    {
        choose(QStringLiteral("optComp"));
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        press(QStringLiteral("cmdPro"));
        // Choosing another option puts the project box back to its default, so the name has to be
        // typed again for the second report.
        choose(QStringLiteral("optChg"));
        ui()->dbcJLJob->setEditText(QStringLiteral("Bathroom"));
        press(QStringLiteral("cmdChrg"));
        // Both reports have run by now, and neither may leave this data environment loaded.
        QVERIFY(!ReportData::isLoaded(QStringLiteral("DataEnvironment5")));
        QCOMPARE(requests.size(), 2);

        // The progress screen supplies the expected texts, so report and screen are held to the
        // same figures for project 2.
        QPointer<FrmJobProg> progress = FrmJobProg::create();
        QVERIFY(progress);
        QVERIFY(progress->setUpForProject(2));
        const ProgressTexts shown = progress->progressTexts();
        delete progress;
        for (const ReportRequest &request : std::as_const(requests)) {
            // Guards the comparison: had either request fallen back to a default project, its
            // figures would belong to other work than those on the progress screen.
            QCOMPARE(request.projectId.toString(), QStringLiteral("2"));
            Reports::Prepared prepared;
            DbError error;
            QVERIFY(Reports::prepare(request, &prepared, &error));
            QCOMPARE(prepared.rows->rows.size(), 1);
            const RowSet &row = *prepared.rows;
            // The texts are worked out from the report's own row. The values are passed by
            // position, quoted figures first and then the totals of the work done, so their order
            // must match fromValues().
            const ProgressTexts printed = ProgressStatistics::compute(ProgressFigures::fromValues(
                row.value(0, QStringLiteral("Quoted_Hours")), row.value(0, QStringLiteral("Hours_Cost")),
                row.value(0, QStringLiteral("Materials_Total")), row.value(0, QStringLiteral("Quoted_Amount")),
                row.value(0, QStringLiteral("TotHrs")), row.value(0, QStringLiteral("TotLab")),
                row.value(0, QStringLiteral("TotMat"))));
            QCOMPARE(printed.completedTotal, shown.completedTotal);
            QCOMPARE(printed.hoursDifference, shown.hoursDifference);
            QCOMPARE(printed.labourDifference, shown.labourDifference);
            QCOMPARE(printed.materialsDifference, shown.materialsDifference);
            QCOMPARE(printed.totalDifference, shown.totalDifference);
        }
        // For Bathroom, labour is 1375000 + 2062500 + 137500 = 3575000, or $357.50. The tiles add
        // $50.00, which makes $407.50.
        QCOMPARE(shown.completedTotal, QStringLiteral("$407.50"));
    }

    // A click in a list of the incomplete-task reports reads it again.  The
    // open task of a card never saved (its provisional, negative key)
    // belongs to no project and gives neither list a name.
    void listClicks()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Employee, Task_Completed, Project) "
                                        "VALUES (290, ?, 1, 'U290', 'Eve', 0, 'Unsaved card')"),
                         {ProvisionalKey::make()}));
        choose(QStringLiteral("optTE"));
        // Choosing the option alone does not fill this list; the click in the box below does.
        QCOMPARE(listItems(ui()->dbcTE), QStringList());
        QTest::mouseClick(ui()->dbcTE->lineEdit(), Qt::LeftButton);
        // Eve is missing because her task hangs on a provisional key, and Cy because his only task
        // is done. Each remaining name appears once.
        QCOMPARE(listItems(ui()->dbcTE), QStringList({"Ann", "Bob"}));
        // Filling the list must not pick its first name: the prompt stays, so no labourer is
        // chosen by accident.
        QCOMPARE(ui()->dbcTE->currentText(), QStringLiteral("<Select Labour>"));

        // The task carries the project name Porch although project 4 is called Cellar. Porch in
        // the list below therefore comes from the task's own text and not from the Job table.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Task, Task_Completed, Project, Employee) "
                                        "VALUES (4, 'N', 0, 'Porch', 'Dee')")));
        // No project has the client Omega, only this log entry, so the client list has to draw on
        // the work done.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Task, Client, S_Date) VALUES ('N', 'Omega', '2024-05-02')")));
        choose(QStringLiteral("optITP"));
        QTest::mouseClick(ui()->dbcTP->lineEdit(), Qt::LeftButton);
        QCOMPARE(listItems(ui()->dbcTP), QStringList({"Attic", "Cellar", "Porch"}));
        choose(QStringLiteral("otpCln"));
        QTest::mouseClick(ui()->dbcJLClnt->lineEdit(), Qt::LeftButton);
        QCOMPARE(listItems(ui()->dbcJLClnt), QStringList({"Mu", "Omega", "Zeta"}));
        QVERIFY(requests.isEmpty());
    }

    void closeButtonCloses()
    {
        press(QStringLiteral("cmdCls"));
        QVERIFY(!screen->isVisible());
    }

    // From the menu item and the toolbar button: one fixed-size window
    // without minimise or maximise button.
    void opensFromTheMenuAndTheToolbar()
    {
        // The screen opened by init() stands outside the main window. It goes first, so the one
        // found below can only be the one the menu opened.
        delete screen;
        registerAllScreens();
        MdiMain main;
        main.show();
        auto *item = main.findChild<QAction *>(QStringLiteral("mnuRepMod"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Report &Module"));
        item->trigger();
        // The screen is looked up by its registered name, so the screens have to be registered
        // before the menu item is used.
        screen = qobject_cast<FrmReport *>(main.screens()->find(QStringLiteral("frmReport")));
        QVERIFY(screen);
        auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->isVisible());
        QVERIFY(!sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!sub->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(sub->minimumSize(), sub->maximumSize());

        // Leaves a mark on the screen. If the toolbar button opened a new one or started it
        // afresh, the option would no longer be selected at the end.
        choose(QStringLiteral("optInv"));
        // Brings another screen to the front, so that the toolbar button has to activate the
        // report window again and does not find it active already.
        QVERIFY(main.screens()->show(QStringLiteral("frmEmp")));
        QVERIFY(main.mdiArea()->activeSubWindow() != sub);
        QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("fbtnReports")), Qt::LeftButton);
        QCOMPARE(main.screens()->find(QStringLiteral("frmReport")), screen.data());
        QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
        QVERIFY(ui()->optInv->isChecked());
        ScreenDriver::closeReportPreviews();
        // Deleted while the main window still exists, since that is a local object and goes at the
        // end of this test. The pointer is then null, and the delete in cleanup() has nothing left
        // to do.
        delete screen;
    }
};

QTEST_MAIN(TestReportModule)
#include "tst_reportmodule.moc"
