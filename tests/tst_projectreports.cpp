// The project cards, worksheets and work-done reports on a small master file
// built here: the rows each selects and their order, group and page breaks,
// totals against values worked out from the fixture, fields that grow, empty
// and missing projects, the captions of the progress reports, the buttons
// that show them and the admin tool's PDFs.
#include "ReportOutput.h"
#include "ScriptedMessages.h"
#include "ScreenDriver.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "projects/FrmJobList.h"
#include "projects/FrmJobProg.h"
#include "reports/DataSources.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"
#include "ui_FrmJobList.h"
#include "ui_FrmJobProg.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using ReportOutput::build;
using ReportOutput::column;
using ReportOutput::pdfText;

namespace {

// Long enough to need at least two lines in the Task column. The words are parted by single
// blanks, because the tests join the wrapped lines with one blank and compare the result with this
// text.
const QString kLongTask = QStringLiteral(
    "Strip out the old counter, patch and seal the wall behind it, then fit the new stainless bench and splashback");

// value() unwraps the conversion without a check, so pass only amounts that Money can hold.
Money dollars(double d)
{
    return Money::fromDouble(d).value();
}

// Sums of the fixture's small amounts, always in range.
Money operator+(Money a, Money b)
{
    return a.plus(b).value();
}

Money operator-(Money a, Money b)
{
    return a.minus(b).value();
}

// Wraps the amount as a Money variant, so that a bound SQL parameter arrives as Money and not as a
// plain double.
QVariant money(double d)
{
    return QVariant::fromValue(dollars(d));
}

// The key is a QVariant because the tests also pass text and keys of no project. The request's
// progress texts stay unset here, so the captions of a progress report built this way have to be
// worked out by the report code itself.
ReportDocument buildProject(const QString &report, const QVariant &key)
{
    ReportRequest r;
    r.report = report;
    r.projectId = key;
    return build(r);
}

// The page (0-based) of each text item of a control.
QList<int> pagesOf(const ReportDocument &doc, const QString &control)
{
    // A page number is added once per item, not once per page: two items on the first page and one
    // on the second give 0, 0, 1. That lets a test see both a repeated heading and a missing one.
    QList<int> pages;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (int n = int(doc.pages[p].itemsOf(control).size()); n > 0; --n)
            pages << p;
    }
    return pages;
}

QList<PageItem> itemsWithText(const ReportPage &page, const QString &text)
{
    // The whole text has to match, blanks included, so "Cost" does not find "Task Cost". The kind
    // is tested first, which keeps boxes and other items out of the text comparison.
    QList<PageItem> found;
    for (const PageItem &i : page.items) {
        if (i.kind == PageItem::Text && i.text() == text)
            found << i;
    }
    return found;
}

// Expected dates are produced by Formatting and not written out, so these tests check which dates
// appear and leave the date layout to that code.
QString generalDate(const QDate &d)
{
    return Formatting::format(QVariant(d), QString());
}

} // namespace

// Drives the reports in three ways: built directly through ReportOutput::build(), opened from the
// buttons of the two project screens, and written as PDFs by the separate admin program. The
// environment lives for the whole run, while the messages, the database and the fixture are set up
// anew by init() for each test function or data row. A test may therefore change rows freely, as
// longNotesGrowTheEntry() does, but files left in the scratch folder can outlast it.
class TestProjectReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Collects the messages the program would show; the tests read its shown list to prove that a
    // report came up without one.
    std::unique_ptr<ScriptedMessages> user;
    std::shared_ptr<Database> db;
    // Path of the current master file, kept because the admin program is a process of its own and
    // has to be given the file by name.
    QString master;

    // Project 1, complete: three tasks stored out of step order, one with a
    // long name; two materials; three log entries over the turn of May, with
    // four materials used.  Project 2: one entry of June, no estimate.
    // Project 3: nothing but its row.
    void buildFixture()
    {
        // The stored totals agree with the rows below: tasks of 40 + 240 + 120 = $400, materials
        // of 80 + 20 = $100, together the quoted $500. The start and finish dates differ from the
        // first and last logged dates on purpose of the summary test, which must be able to tell
        // them apart.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job (Job_ID, Job_Num, Job_Code, Job_Desc, Job_Lead, Job_Lead_Con, Client, Client_Contact, "
            "Client_Address, Client_Suburb, Client_State, Client_PostCode, Client_Phone, Client_Mob_Phone, Client_Fax, "
            "Start_Date, Exp_Finish_Date, Quoted_Hours, Hours_Cost, Materials_Total, Quoted_Amount, Job_Complete) "
            "VALUES (1, 1, 'KSK-01', 'Harbour kiosk refit', 'Lee Chan', '0400 111 222', 'Bayside Council', 'Rita Moss', "
            "'1 Quay St', 'Portside', 'NSW', '2000', '02 9000 0001', '0411 000 002', '02 9000 0003', ?, ?, 10, ?, ?, ?, ?)"),
            {QDate(2026, 4, 20), QDate(2026, 6, 10), money(400), money(100), money(500), true}));
        // Project 3 shares its client with project 1 but has no log entries, and its quoted hours
        // are NULL. It covers the empty lists and the captions that must still come out as zero.
        // Neither project is given stored amounts.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job (Job_ID, Job_Num, Job_Code, Job_Desc, Client, Quoted_Hours, Job_Complete) "
            "VALUES (2, 2, 'OTH-02', 'Other work', 'Other Client', 1, ?), "
            "(3, 3, 'NEW-03', 'Nothing yet', 'Bayside Council', NULL, ?)"),
            {false, false}));
        // The array order is the stored order 3, 1, 2, which the card is expected to keep. The
        // long task sits second, and several tests fetch it with at(1), so moving it breaks them.
        // The hours add up to 10, the quoted hours of the project.
        const struct { double step; QString task; double hours; double cost; const char *employee; } tasks[] = {
            {3, QStringLiteral("Handover"), 1, 40, "Ann Lee"},
            {1, kLongTask, 6, 240, "Bob Ray"},
            {2, QStringLiteral("Paint"), 3, 120, "Ann Lee"},
        };
        for (const auto &t : tasks) {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Task_Date, Hours, Sub_Total, "
                                            "Employee) VALUES (1, ?, ?, ?, ?, ?, ?)"),
                             {t.step, t.task, QDate(2026, 5, 1), t.hours, money(t.cost), QString::fromLatin1(t.employee)}));
        }
        // A task of a project card not yet saved: never a project's row.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task) VALUES (-1, 1, 'Pending task')")));
        // The paint line has a unit cost of $5 and a line cost of 4 x 5 = $20. It is the row that
        // shows which of the two a report prints, since both are $80 for the bench.
        QVERIFY(db->exec(QStringLiteral(
            "INSERT INTO Job_Materials (Job_ID, MaterialCode, MaterialDesc, Supplier, Location, Number, UnitCost, SubCost) "
            "VALUES (1, 'BNC-1', 'Stainless bench', 'Metalworks', 'Bay 2', 1, ?, ?), "
            "(1, 'PNT-4', 'Paint 4L', 'Colour Co', 'Shelf 9', 4, ?, ?)"),
            {money(80), money(80), money(5), money(20)}));

        // Project 1 adds up to 4 + 8 + 2.5 = 14.5 hours and 160 + 320 + 100 = $580. The entries
        // lie on 30 April, 1 May, 31 May and 1 June, right at the edges of May, so that a date
        // limit off by one day changes the rows selected.
        const struct { int id; int job; const char *jobName; const char *client; const char *employee; QDate date;
                       double hours; double cost; } log[] = {
            {11, 1, "Harbour kiosk refit", "Bayside Council", "Ann Lee", QDate(2026, 4, 30), 4, 160},
            {12, 1, "Harbour kiosk refit", "Bayside Council", "Bob Ray", QDate(2026, 5, 1), 8, 320},
            {13, 1, "Harbour kiosk refit", "Bayside Council", "Ann Lee", QDate(2026, 5, 31), 2.5, 100},
            {14, 2, "Other work", "Other Client", "Ann Lee", QDate(2026, 6, 1), 3, 120},
        };
        for (const auto &l : log) {
            // Task_ID is given explicitly because the material rows below refer to it. The
            // project's name and client are written into the log row as well, so a change to them
            // in the Job rows has to be repeated in the array above.
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Task_ID, Job_ID, Job, Client, Employee, Task, S_Date, "
                                            "Hours, Est_JobCost, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {l.id, l.job, QString::fromLatin1(l.jobName), QString::fromLatin1(l.client),
                              QString::fromLatin1(l.employee), QStringLiteral("Task %1").arg(l.id), l.date, l.hours,
                              money(l.cost), QStringLiteral("Note %1").arg(l.id)}));
        }
        // Three materials belong to entry 11, one to entry 13 and none to 12 or 14, which gives
        // entries with several lines, with one and with none. The costs add up to 12.50 + 20 + 30
        // + 7.25 = $69.75.
        const struct { int task; const char *code; const char *desc; double number; double subCost; } used[] = {
            {11, "SCR-1", "Screws", 3, 12.5}, {11, "GLU-1", "Glue", 1, 20}, {11, "TAP-1", "Tape", 2, 30},
            {13, "BRU-1", "Brush", 1, 7.25},
        };
        for (const auto &u : used) {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, Number, "
                                            "SubCost) VALUES (1, ?, ?, ?, ?, ?)"),
                             {u.task, QString::fromLatin1(u.code), QString::fromLatin1(u.desc), u.number, money(u.subCost)}));
        }
    }

    // The figures of project 1 worked out from the fixture above.
    static ProgressTexts expectedProject1()
    {
        // Labour is $580 and materials are $69.75. Against the quoted 400 and 100 the differences
        // are $180.00 and ($30.25), together $149.75, and the completed total is $649.75. The
        // amounts are repeated here by hand, so a change to the fixture must be carried over.
        const Money labour = dollars(160) + dollars(320) + dollars(100);
        const Money materials = dollars(12.5) + dollars(20) + dollars(30) + dollars(7.25);
        ProgressTexts t;
        t.hoursDifference = QStringLiteral("4");  // 14.5 done rounds to 14 (halves to even), 10 quoted
        t.labourDifference = Formatting::currency(labour - dollars(400));
        t.materialsDifference = Formatting::currency(materials - dollars(100));
        t.totalDifference = Formatting::currency(labour - dollars(400) + materials - dollars(100));
        t.completedTotal = Formatting::currency(labour + materials);
        return t;
    }

    // Label34, the completed total, is on both progress reports; the other four captions are
    // checked for the summary alone, which is what the flag selects. Comparing with a one-element
    // list also demands that the caption is printed exactly once.
    static void compareCaptions(const ReportDocument &doc, const ProgressTexts &t, bool all)
    {
        QCOMPARE(column(doc, QStringLiteral("Label34")), QStringList{t.completedTotal});
        if (!all)
            return;
        QCOMPARE(column(doc, QStringLiteral("Label28")), QStringList{t.hoursDifference});
        QCOMPARE(column(doc, QStringLiteral("Label31")), QStringList{t.labourDifference});
        QCOMPARE(column(doc, QStringLiteral("Label35")), QStringList{t.materialsDifference});
        QCOMPARE(column(doc, QStringLiteral("Label36")), QStringList{t.totalDifference});
    }

    // Returns the first preview window that is missing from the given list, or nullptr if there is
    // none. The list must be taken before the action that opens the preview, or the new window
    // counts as an old one.
    static ReportPreview *newestPreview(const QList<QWidget *> &before)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(w); p && !before.contains(w))
                return p;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Created once for the run, and before the first init(), which already asks it for a
        // master file.
        env = std::make_unique<TestEnvironment>();
    }

    void init()
    {
        // Report data sources can stay loaded after use, beyond the life of one test. They are
        // dropped before the new master file is set up, so that a report reads this test's rows
        // and not those of the one before.
        ReportData::unloadAll();
        user = std::make_unique<ScriptedMessages>();
        master = env->useMasterFile(QStringLiteral("fixture.mdb"));
        DbError error;
        db = Database::open(master, Settings::databasePassword(), &error);
        // Stops here if the file did not open, because buildFixture() uses db straight away.
        QVERIFY(db);
        buildFixture();
    }

    void cleanup()
    {
        // Previews go first, while the database and the messages still exist. It also keeps a
        // window of one test from being around in the next.
        ScreenDriver::closeReportPreviews();
        db.reset();
        user.reset();
    }

    void everyReportIsDefinedOnce()
    {
        const QStringList names = Reports::names();
        // The list length and the size of the set made from it must both be 15: the first catches
        // a report added or lost, the second a name listed twice.
        QCOMPARE(names.size(), 15);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 15);
        for (const QString &n : names)
            QVERIFY2(ReportDefinitions::find(n)->layout().name == n, qPrintable(n));
    }

    void headingsAndOrientation_data()
    {
        // The texts are compared whole, so the double blank in "PROJECT  TOTALS" and "Project
        // Dates" matters and must not be tidied.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("orientation");
        const int portrait = QPageLayout::Portrait, landscape = QPageLayout::Landscape;
        QTest::newRow("tasks card") << QStringLiteral("dataRepProTask") << QStringLiteral("Project Card - Estimate (Tasks)")
            << QStringList{QStringLiteral("PROJECT CARD - ESTIMATES (TASKS)"), QStringLiteral("PROJECT DETAILS"),
                           QStringLiteral("TASK ESTIMATES"), QStringLiteral("Task Cost"), QStringLiteral("Employee / Labour"),
                           QStringLiteral("Client:"), QStringLiteral("Client Contact:"), QStringLiteral("PROJECT  TOTALS"),
                           QStringLiteral("Labour Total Estimation:"), QStringLiteral("Materials Total Estimation:"),
                           QStringLiteral("Project Total Estimation:"), QStringLiteral("Total Hours Estimated:")}
            << portrait;
        QTest::newRow("materials card") << QStringLiteral("dataRepProMat") << QStringLiteral("Project Card - Estimate (Materials)")
            << QStringList{QStringLiteral("PROJECT CARD - ESTIMATES (MATERIALS)"), QStringLiteral("MATERIAL ESTIMATES"),
                           QStringLiteral("Part No."), QStringLiteral("Material Description"), QStringLiteral("No. Required"),
                           QStringLiteral("Cost"), QStringLiteral("PROJECT  TOTALS")}
            << portrait;
        QTest::newRow("task worksheet") << QStringLiteral("dataRpProTaskNC") << QStringLiteral("Worksheet for Task Completions")
            << QStringList{QStringLiteral("WORKSHEET FOR TASK COMPLETIONS"), QStringLiteral("Client Details"),
                           QStringLiteral("TASKS"), QStringLiteral("Estimated:"), QStringLiteral("Actual:")}
            << portrait;
        // The document title says "Requirements" while the printed heading says "USAGE". The two
        // are separate strings and are checked separately.
        QTest::newRow("material worksheet") << QStringLiteral("dataRpProMatNC") << QStringLiteral("Worksheet for Material Requirements")
            << QStringList{QStringLiteral("WORKSHEET FOR MATERIAL USAGE"), QStringLiteral("MATERIALS"),
                           QStringLiteral("Estimated:"), QStringLiteral("Actual:"), QStringLiteral("No. Required")}
            << portrait;
        QTest::newRow("summary") << QStringLiteral("dataRepProgress") << QStringLiteral("Project Summary Report")
            << QStringList{QStringLiteral("PROJECT SUMMARY REPORT"), QStringLiteral("PROJECT DETAILS (As Estimated)"),
                           QStringLiteral("TASKS COMPLETED"), QStringLiteral("PROGRESS INFORMATION"), QStringLiteral("STATUS:"),
                           QStringLiteral("Estimated Costs"), QStringLiteral("Actual Costs"), QStringLiteral("Difference"),
                           QStringLiteral("PROJECT DATES"), QStringLiteral("(Last Logged Task)"), QStringLiteral("Est Hours:"),
                           QStringLiteral("Materials Used:")}
            << landscape;
        QTest::newRow("billing") << QStringLiteral("dataRepProInv") << QStringLiteral("Project Billing Report")
            << QStringList{QStringLiteral("PROJECT BILLING REPORT"), QStringLiteral("PROJECT SUMMARY"),
                           QStringLiteral("Project  Dates"), QStringLiteral("Summary"), QStringLiteral("Total Cost:")}
            << landscape;
    }

    void headingsAndOrientation()
    {
        QFETCH(QString, report);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        QFETCH(int, orientation);
        const ReportDocument doc = buildProject(report, 1);
        QCOMPARE(doc.title, title);
        QCOMPARE(int(doc.orientation), orientation);
        // The fixture has to fit on one page, since the texts below are looked for on the first
        // page alone.
        QCOMPARE(doc.pageCount(), 1);
        for (const QString &t : texts)
            QVERIFY2(!itemsWithText(doc.pages[0], t).isEmpty(), qPrintable(t));
        // The pending task is stored under project -1, so it would show up here if a report read
        // the task table without limiting it to the project.
        QVERIFY(!doc.text().contains(QStringLiteral("Pending task")));
    }

    void tasksCardInStoredOrderWithStoredTotals()
    {
        // The key is passed as text here and as a number in the other card tests; both must find
        // project 1.
        const ReportDocument doc = buildProject(QStringLiteral("dataRepProTask"), QStringLiteral("1"));
        QCOMPARE(column(doc, QStringLiteral("Step")), (QStringList{"3", "1", "2"}));
        QCOMPARE(column(doc, QStringLiteral("Sub_Total")), (QStringList{"$40.00", "$240.00", "$120.00"}));
        QCOMPARE(column(doc, QStringLiteral("Job_Lead_Con")), QStringList{QStringLiteral("0400 111 222")});
        // The totals stored with the project, not sums of the rows (400 of 400).
        QCOMPARE(column(doc, QStringLiteral("Hours_Cost")), QStringList{QStringLiteral("$400.00")});
        QCOMPARE(column(doc, QStringLiteral("Materials_Total")), QStringList{QStringLiteral("$100.00")});
        QCOMPARE(column(doc, QStringLiteral("Quoted_Amount")), QStringList{QStringLiteral("$500.00")});

        // The long task wraps in its column and pushes the next row down.
        const ReportPage &page = doc.pages[0];
        // Index 1 is the second stored row, the long task. Joining its lines with blanks must give
        // back the full text, so a word lost or split at a line end fails the test.
        const PageItem longTask = page.itemsOf(QStringLiteral("Task")).at(1);
        QVERIFY(longTask.lines.size() >= 2);
        QCOMPARE(longTask.lines.join(QLatin1Char(' ')), kLongTask);
        // The third row has to start where the grown second row ends or lower. The 0.01 allows for
        // rounding in the floating-point positions.
        QVERIFY(page.itemsOf(QStringLiteral("Step")).at(2).rect.top() >= longTask.rect.bottom() - 0.01);
    }

    void materialsCardShowsLineCost()
    {
        const ReportDocument doc = buildProject(QStringLiteral("dataRepProMat"), 1);
        QCOMPARE(column(doc, QStringLiteral("MaterialCode")), (QStringList{"BNC-1", "PNT-4"}));
        // The second row decides this: the line cost of the paint is $20.00, while its unit cost
        // would print as $5.00.
        QCOMPARE(column(doc, QStringLiteral("SubCost")), (QStringList{"$80.00", "$20.00"}));
        QCOMPARE(column(doc, QStringLiteral("Number")), (QStringList{"1", "4"}));
        QCOMPARE(column(doc, QStringLiteral("Supplier")), (QStringList{"Metalworks", "Colour Co"}));
    }

    void worksheetActualLineBelowGrownEstimate()
    {
        const ReportDocument doc = buildProject(QStringLiteral("dataRpProTaskNC"), 1);
        const ReportPage &page = doc.pages[0];
        const PageItem longTask = page.itemsOf(QStringLiteral("Task")).at(1);
        QVERIFY(longTask.lines.size() >= 2);
        const QList<PageItem> actual = itemsWithText(page, QStringLiteral("Actual:"));
        // One "Actual:" label per task, in the same order as the tasks, so actual[1] belongs to
        // the long task. Its line must move down with the wrapped text and not stay at a fixed
        // distance from the top of the row.
        QCOMPARE(actual.size(), 3);
        QVERIFY(actual[1].rect.top() >= longTask.rect.bottom() - 0.01);
        QVERIFY(actual[1].rect.top() > page.itemsOf(QStringLiteral("Task")).at(0).rect.bottom());
        // Three boxes to write in on each task's "Actual:" line.
        int boxes = 0;
        // Adds 1 for each box in the Detail section and leaves out boxes of other sections: 3
        // tasks with 3 boxes make 9.
        for (const PageItem &i : page.items)
            boxes += i.kind == PageItem::Box && i.section == QLatin1String("Detail");
        QCOMPARE(boxes, 9);
    }

    void projectWithoutRowsOrMissing_data()
    {
        // The third column names a control that is printed per list row, so its absence shows an
        // empty list. It differs by family: tasks, materials or log entries. The project heading
        // differs too, as the two progress reports add "(As Estimated)".
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("listControl");
        for (const char *r : {"dataRepProTask", "dataRpProTaskNC"})
            QTest::newRow(r) << QString::fromLatin1(r) << QStringLiteral("PROJECT DETAILS") << QStringLiteral("Task");
        for (const char *r : {"dataRepProMat", "dataRpProMatNC"})
            QTest::newRow(r) << QString::fromLatin1(r) << QStringLiteral("PROJECT DETAILS") << QStringLiteral("MaterialDesc");
        for (const char *r : {"dataRepProgress", "dataRepProInv"})
            QTest::newRow(r) << QString::fromLatin1(r) << QStringLiteral("PROJECT DETAILS (As Estimated)")
                             << QStringLiteral("S_Date");
    }

    void projectWithoutRowsOrMissing()
    {
        QFETCH(QString, report);
        QFETCH(QString, heading);
        QFETCH(QString, listControl);
        // Project 3 has no tasks, materials or log entries: details and
        // headings with an empty list.
        const ReportDocument empty = buildProject(report, 3);
        QCOMPARE(empty.pageCount(), 1);
        QVERIFY(!itemsWithText(empty.pages[0], heading).isEmpty());
        // The code of project 3 proves that its details are printed although the list below them
        // is empty.
        QCOMPARE(column(empty, QStringLiteral("Job_Code")), QStringList{QStringLiteral("NEW-03")});
        QVERIFY(column(empty, listControl).isEmpty());
        QCOMPARE(column(empty, QStringLiteral("lblPage")), QStringList{QStringLiteral("Page 1 of 1")});

        // A key of no project (deleted meanwhile, or not a number): the page
        // header and footer only, no message.
        for (const QVariant &key : {QVariant(99), QVariant(QStringLiteral("x")), QVariant(-1)}) {
            // Key 99 has no row in any table, "x" cannot be a project number, and -1 has a pending
            // task but no project. The last one fails if the report takes the existence of task
            // rows as proof of a project.
            const ReportDocument missing = buildProject(report, key);
            QCOMPARE(missing.pageCount(), 1);
            QVERIFY(itemsWithText(missing.pages[0], heading).isEmpty());
            QCOMPARE(column(missing, QStringLiteral("lblPage")), QStringList{QStringLiteral("Page 1 of 1")});
        }
        // Covers the build for project 3 and the three builds with a missing project together.
        QVERIFY(user->shown.isEmpty());
    }

    void byLabourGroupsAndTotals_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("totals");
        const QString d430 = generalDate(QDate(2026, 4, 30)), d501 = generalDate(QDate(2026, 5, 1)),
                      d531 = generalDate(QDate(2026, 5, 31)), d601 = generalDate(QDate(2026, 6, 1));
        // Null dates stand for no limits and a null employee for everybody. Rows are listed by
        // employee and then by date, so Bob Ray's 1 May comes after Ann Lee's 1 June. Her total is
        // 4 + 2.5 + 3 = 9.5 hours.
        QTest::newRow("all, every date") << QString() << QDate() << QDate()
            << QStringList{"Ann Lee", "Bob Ray"} << QStringList{d430, d531, d601, d501}
            << QStringList{"9.5", "8"};
        // A range of May starts the day before: 30 April is in, 1 June out.
        QTest::newRow("all, May") << QString() << QDate(2026, 5, 1) << QDate(2026, 5, 31)
            << QStringList{"Ann Lee", "Bob Ray"} << QStringList{d430, d531, d501} << QStringList{"6.5", "8"};
        // With 30 April drawn in and 1 June left out, her total is 4 + 2.5 = 6.5 hours. Starting
        // on 1 May itself would give 2.5.
        QTest::newRow("one, May") << QStringLiteral("Ann Lee") << QDate(2026, 5, 1) << QDate(2026, 5, 31)
            << QStringList{"Ann Lee"} << QStringList{d430, d531} << QStringList{"6.5"};
        // The employee is matched as an SQL pattern, where % stands for any run of characters, so
        // "B%" selects Bob Ray.
        QTest::newRow("pattern") << QStringLiteral("B%") << QDate() << QDate()
            << QStringList{"Bob Ray"} << QStringList{d501} << QStringList{"8"};
        QTest::newRow("nobody") << QStringLiteral("Zed") << QDate() << QDate()
            << QStringList{} << QStringList{} << QStringList{};
    }

    void byLabourGroupsAndTotals()
    {
        QFETCH(QString, employee);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, totals);
        ReportRequest r;
        r.report = QStringLiteral("dataRepEmpProj");
        r.employee = employee;
        r.from = from;
        r.to = to;
        const ReportDocument doc = build(r);
        QCOMPARE(doc.orientation, QPageLayout::Landscape);
        QCOMPARE(doc.title, QStringLiteral("Completed Tasks by Labour"));
        QCOMPARE(column(doc, QStringLiteral("Employee")), groups);
        QCOMPARE(column(doc, QStringLiteral("S_Date")), dates);
        // A report that selects nothing still has one page, hence the lower limit of 1. The
        // template argument is needed because the literal 1 is an int and size() is a qsizetype,
        // and std::max takes both as one type.
        QCOMPARE(column(doc, QStringLiteral("TotalHours")), totals);
        // Each employee on a page of its own, headed by the title.
        QCOMPARE(doc.pageCount(), std::max<qsizetype>(1, groups.size()));
        // Expects the pages 0, 1 and so on, one per employee. A group printed on the page of the
        // one before would repeat a number, and so would a heading printed twice.
        QCOMPARE(pagesOf(doc, QStringLiteral("Employee")), [&] {
            QList<int> p;
            for (int i = 0; i < groups.size(); ++i)
                p << i;
            return p;
        }());
        for (const ReportPage &page : doc.pages)
            QCOMPARE(page.itemsOf(QStringLiteral("lblTitle")).first().text(), QStringLiteral("COMPLETED TASKS BY LABOUR"));
    }

    void materialLinesUnderTheirEntry()
    {
        ReportRequest r;
        r.report = QStringLiteral("dataRepEmpProj");
        r.employee = QStringLiteral("Ann Lee");
        // The report is for one employee without dates, so her entries of 30 April, 31 May and 1
        // June share the first page.
        const ReportDocument doc = build(r);
        const ReportPage &page = doc.pages[0];
        QCOMPARE(column(doc, QStringLiteral("MaterialCode")), (QStringList{"SCR-1", "GLU-1", "TAP-1", "BRU-1"}));
        QCOMPARE(column(doc, QStringLiteral("Number")), (QStringList{"3", "1", "2", "1"}));
        // The label and the "X" come with every material line, not once per entry: four lines,
        // four of each.
        QCOMPARE(itemsWithText(page, QStringLiteral("Material Used:")).size(), 4);
        QCOMPARE(itemsWithText(page, QStringLiteral("X")).size(), 4);
        // Three under the first entry, none under the June entry, one under the last.
        const QList<PageItem> dates = page.itemsOf(QStringLiteral("S_Date"));
        const QList<PageItem> codes = page.itemsOf(QStringLiteral("MaterialCode"));
        // Positions tell which entry a line belongs to. The first three materials have to lie
        // between the first and the second date, which are 30 April and 31 May, and the fourth
        // below the second date.
        QVERIFY(codes[0].rect.top() > dates[0].rect.top() && codes[2].rect.top() < dates[1].rect.top());
        QVERIFY(codes[3].rect.top() > dates[1].rect.top());
        QVERIFY(!itemsWithText(page, QStringLiteral("Total  Hours:")).isEmpty());
    }

    void byClientGroupsAndTotals()
    {
        ReportRequest r;
        r.report = QStringLiteral("dataRepClntProj");
        ReportDocument doc = build(r);
        QCOMPARE(doc.title, QStringLiteral("Completed Tasks by Client"));
        QCOMPARE(column(doc, QStringLiteral("Client")), (QStringList{"Bayside Council", "Other Client"}));
        QCOMPARE(pagesOf(doc, QStringLiteral("Client")), (QList<int>{0, 1}));
        // Bayside Council has 4 + 8 + 2.5 = 14.5 hours and Other Client has 3. Project 3 has the
        // first client too, but without log entries it adds no row.
        QCOMPARE(column(doc, QStringLiteral("TotalHours")), (QStringList{"14.5", "3"}));
        QCOMPARE(column(doc, QStringLiteral("Employee")), (QStringList{"Ann Lee", "Bob Ray", "Ann Lee", "Ann Lee"}));
        QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("lblTitle")).first().text(), QStringLiteral("COMPLETED TASKS BY CLIENT"));

        // The same request is narrowed to one client and to 1 to 30 May. The start reaches back to
        // 30 April, the end does not reach forward to 31 May, so the total is 4 + 8 = 12. Without
        // the extra day it would be 8, and with one at both ends 14.5.
        r.client = QStringLiteral("Bayside Council");
        r.from = QDate(2026, 5, 1);
        r.to = QDate(2026, 5, 30);
        doc = build(r);
        QCOMPARE(column(doc, QStringLiteral("Client")), QStringList{QStringLiteral("Bayside Council")});
        QCOMPARE(column(doc, QStringLiteral("TotalHours")), QStringList{QStringLiteral("12")});
    }

    void longNotesGrowTheEntry()
    {
        const QString notes = QStringLiteral("Found rot in the back wall frame; replaced two studs and the bottom plate, "
                                             "treated the rest and left a note for the client about the gutter above");
        // Entry 11 is the earliest of project 1 and comes first in the three reports, so first()
        // below finds it. It also has materials, which gives the last check a line beneath the
        // note. The words are parted by single blanks for the same reason as in kLongTask.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job_Log SET Notes = ? WHERE Task_ID = 11"), {notes}));
        for (const char *report : {"dataRepEmpProj", "dataRepClntProj", "dataRepProgress"}) {
            ReportRequest r;
            r.report = QString::fromLatin1(report);
            // The summary needs the project; the two work-done reports are built without one in
            // the other tests.
            r.projectId = 1;
            const ReportDocument doc = build(r);
            const ReportPage &page = doc.pages[0];
            const PageItem grown = page.itemsOf(QStringLiteral("Notes")).first();
            QVERIFY2(grown.lines.size() >= 2, report);
            QCOMPARE(grown.lines.join(QLatin1Char(' ')), notes);
            // The first material line sits below the whole note.
            QVERIFY2(page.itemsOf(QStringLiteral("MaterialDesc")).first().rect.top() >= grown.rect.bottom() - 0.01, report);
        }
    }

    void summaryFiguresAndCaptions()
    {
        const ReportDocument doc = buildProject(QStringLiteral("dataRepProgress"), 1);
        compareCaptions(doc, expectedProject1(), true);
        // The printed hours keep their fraction at 14.5, while the difference caption checked
        // above comes from the rounded 14 and reads 4.
        QCOMPARE(column(doc, QStringLiteral("TotHrs")), QStringList{QStringLiteral("14.5")});
        QCOMPARE(column(doc, QStringLiteral("TotLab")), QStringList{QStringLiteral("$580.00")});
        QCOMPARE(column(doc, QStringLiteral("TotMat")), QStringList{QStringLiteral("$69.75")});
        // These are the first and last logged dates, 30 April and 31 May, and not the project's
        // own start of 20 April and planned finish of 10 June.
        QCOMPARE(column(doc, QStringLiteral("DateStarted")), QStringList{generalDate(QDate(2026, 4, 30))});
        QCOMPARE(column(doc, QStringLiteral("LastDate")), QStringList{generalDate(QDate(2026, 5, 31))});
        // The status is printed in two places on the report, so the column has two equal texts.
        QCOMPARE(column(doc, QStringLiteral("Job_Complete")), (QStringList{"Project COMPLETED", "Project COMPLETED"}));
        // Entries earliest first; materials with their line cost.
        QCOMPARE(column(doc, QStringLiteral("Task")), (QStringList{"Task 11", "Task 12", "Task 13"}));
        QCOMPARE(column(doc, QStringLiteral("SubCost")), (QStringList{"$12.50", "$20.00", "$30.00", "$7.25"}));
        QCOMPARE(column(doc, QStringLiteral("Est_JobCost")), (QStringList{"$160.00", "$320.00", "$100.00"}));
    }

    void summaryOfProjectWithoutWork()
    {
        const ReportDocument doc = buildProject(QStringLiteral("dataRepProgress"), 3);
        // The controls are printed but blank: a sum or date over no entries gives an empty text,
        // not 0. The list therefore holds one empty string and is not itself empty.
        for (const char *empty : {"TotHrs", "TotLab", "TotMat", "DateStarted", "LastDate"})
            QCOMPARE(column(doc, QString::fromLatin1(empty)), QStringList{QString()});
        QCOMPARE(column(doc, QStringLiteral("Job_Complete")), (QStringList{"Project NOT Completed", "Project NOT Completed"}));
        // Unlike the sums, the captions show zeros. The missing quoted hours and amounts of
        // project 3 count as nothing in the differences.
        ProgressTexts none;
        none.hoursDifference = QStringLiteral("0");
        none.labourDifference = none.materialsDifference = none.totalDifference = none.completedTotal =
            Formatting::currency(Money());
        compareCaptions(doc, none, true);
    }

    void billingTakesTheGivenTotalAndUnloadsItsSource()
    {
        ProgressTexts shown = expectedProject1();
        // A total that cannot come from the fixture, whose own is $649.75, proves that the caption
        // is taken from the request and not worked out again.
        shown.completedTotal = QStringLiteral("$1.23");  // whatever the launcher set
        ReportRequest r;
        r.report = QStringLiteral("dataRepProInv");
        r.projectId = 1;
        r.progress = shown;
        const ReportDocument doc = build(r);
        compareCaptions(doc, shown, false);
        // The sums of the entries still come from the database, so the replaced caption changes
        // nothing here.
        QCOMPARE(column(doc, QStringLiteral("TotLab")), QStringList{QStringLiteral("$580.00")});
        QCOMPARE(column(doc, QStringLiteral("TotMat")), QStringList{QStringLiteral("$69.75")});
        QCOMPARE(column(doc, QStringLiteral("TotHrs")), QStringList{QStringLiteral("14.5")});
        // Building the report loads this source for its own use, and it has to be released again
        // by the time build() returns.
        QVERIFY(!ReportData::isLoaded(QStringLiteral("DataEnvironment5")));
        QVERIFY(column(doc, QStringLiteral("Quoted_Hours")).isEmpty());  // not on the billing report
    }

    void buttonsShowTheirReport_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("report");
        // Report names are compared with their case, and the list report is spelled with a capital
        // D, unlike the others here.
        QTest::newRow("list: print list") << "list" << "cmdPrntL" << "DataRepProList";
        QTest::newRow("list: with tasks") << "list" << "cmdPrnPro" << "dataRepProTask";
        QTest::newRow("list: with materials") << "list" << "cmdJCard" << "dataRepProMat";
        QTest::newRow("progress: progress report") << "progress" << "cmdPrnProg" << "dataRepProgress";
        QTest::newRow("progress: billing report") << "progress" << "cmdProBill" << "dataRepProInv";
    }

    void buttonsShowTheirReport()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, report);
        // Owns whichever screen is opened below, so it is also deleted when a failed check returns
        // early.
        std::unique_ptr<QWidget> window;
        ProgressTexts shown;
        if (screen == QLatin1String("list")) {
            FrmJobList *list = FrmJobList::create();
            QVERIFY(list);
            window.reset(list);
            list->show();
            QTableView *grid = list->ui()->dbgJList;
            // The card buttons print the project selected in the list, so project 1 is selected
            // before the click, found by its name in column 1. If the row were not found, the
            // project code check further down would show it.
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                if (grid->model()->index(row, 1).data().toString() == QLatin1String("Harbour kiosk refit"))
                    grid->selectRow(row);
            }
        } else {
            FrmJobProg *progress = FrmJobProg::create();
            QVERIFY(progress);
            window.reset(progress);
            progress->show();
            // The project has to be loaded before the button is used. The texts are copied now, so
            // that the preview can be compared with what the screen showed before the click.
            QVERIFY(progress->setUpForProject(1));
            shown = progress->progressTexts();
        }
        auto *b = window->findChild<QPushButton *>(button);
        // click() does nothing on a disabled button, so this check keeps that case apart from a
        // preview that failed to open.
        QVERIFY(b && b->isEnabled());
        // Taken right before the click, so that windows already open, the screen itself among
        // them, are not mistaken for the new preview.
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        b->click();
        ReportPreview *preview = newestPreview(before);
        QVERIFY2(preview, qPrintable(button));
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(preview->document().name, report);
        // The project list prints many projects, so a check for one single code fits only the
        // other four reports.
        if (report != QLatin1String("DataRepProList"))
            QCOMPARE(column(preview->document(), QStringLiteral("Job_Code")), QStringList{QStringLiteral("KSK-01")});
        // The progress reports print the screen's own texts, which are those
        // worked out from the fixture.
        if (screen == QLatin1String("progress")) {
            // Compares the screen with the fixture first and the preview with the screen after
            // that. A failure then tells whether the screen's arithmetic or the handing over of
            // the texts went wrong.
            QCOMPARE(shown.hoursDifference, expectedProject1().hoursDifference);
            QCOMPARE(shown.totalDifference, expectedProject1().totalDifference);
            compareCaptions(preview->document(), shown, report == QLatin1String("dataRepProgress"));
        }
    }

    void adminWritesEachReport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        // The summary and billing rows take their currency texts from the same expected figures as
        // the direct tests: $180.00, ($30.25), $149.75 and $649.75.
        const ProgressTexts t = expectedProject1();
        // The first argument is always the report's name, because adminWritesEachReport() also
        // uses it to name the PDF.
        QTest::newRow("tasks card") << QStringList{"dataRepProTask", "--project", "1"}
            << QStringList{"PROJECT CARD - ESTIMATES (TASKS)", "KSK-01", "Harbour kiosk refit", "Bayside Council",
                           "Handover", "$240.00", "PROJECT  TOTALS", "$500.00"};
        QTest::newRow("task worksheet") << QStringList{"dataRpProTaskNC", "--project", "1"}
            << QStringList{"WORKSHEET FOR TASK COMPLETIONS", "KSK-01", "Paint", "Estimated:", "Actual:"};
        QTest::newRow("materials card") << QStringList{"dataRepProMat", "--project", "1"}
            << QStringList{"PROJECT CARD - ESTIMATES (MATERIALS)", "KSK-01", "Stainless bench", "$80.00",
                           "Materials Total Estimation:", "$100.00"};
        QTest::newRow("material worksheet") << QStringList{"dataRpProMatNC", "--project", "1"}
            << QStringList{"WORKSHEET FOR MATERIAL USAGE", "KSK-01", "Paint 4L", "Shelf 9"};
        // Task 11 is dated 30 April and still belongs in this May range, as in
        // byLabourGroupsAndTotals().
        QTest::newRow("by labour") << QStringList{"dataRepEmpProj", "--employee", "Ann Lee", "--from", "2026-05-01",
                                                  "--to", "2026-05-31"}
            << QStringList{"COMPLETED TASKS BY LABOUR", "Ann Lee", "Task 11", "Task 13", "Total  Hours:", "6.5",
                           "Material Used:", "Screws"};
        QTest::newRow("by client") << QStringList{"dataRepClntProj"}
            << QStringList{"COMPLETED TASKS BY CLIENT", "Bayside Council", "Other Client", "14.5", "Task 14"};
        QTest::newRow("summary") << QStringList{"dataRepProgress", "--project", "1"}
            << QStringList{"PROJECT SUMMARY REPORT", "KSK-01", "Task 12", "$580.00", "$69.75", t.labourDifference,
                           t.materialsDifference, t.totalDifference, t.completedTotal, "Project COMPLETED"};
        QTest::newRow("billing") << QStringList{"dataRepProInv", "--project", "1"}
            << QStringList{"PROJECT BILLING REPORT", "KSK-01", "Brush", "$7.25", t.completedTotal};
    }

    void adminWritesEachReport()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        // The variable holds the path of the admin program. Without it the test is skipped and not
        // failed, so the rest of the suite can run where that program has not been built.
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN is not set");
        // Closes this process's connection before another process opens the same master file. The
        // fixture is already written by then, and the reset in cleanup() does no harm on a null
        // pointer.
        db.reset();
        const QString path = env->scratchPath(args.first() + QStringLiteral(".pdf"));
        // The scratch folder is shared by the whole run, so an older PDF of the same name could
        // otherwise pass for this result.
        QFile::remove(path);
        QProcess p;
        p.start(admin, QStringList{QStringLiteral("report")} + args
                           + QStringList{QStringLiteral("--master"), master, QStringLiteral("--pdf"), path});
        // Waits up to two minutes. The call also returns false if the program could not be
        // started, so a wrong path fails here.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The text extractor prints a double blank as one.
        const QString text = pdfText(path).simplified();
        // Both sides are simplified, so "PROJECT  TOTALS" is looked for as "PROJECT TOTALS", and
        // line breaks in the extracted text do not matter. On failure the message holds the full
        // text.
        for (const QString &e : expected)
            QVERIFY2(text.contains(e.simplified()), qPrintable(e + QStringLiteral(" missing from:\n") + text));
    }

    void adminRefusesWhatAReportDoesNotTake_data()
    {
        // The second column is a part of the expected message, not the whole of it. The two
        // reports without a project check different parts, one naming the report and one the
        // option to give.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("invoice report, a project status")
            << QStringList{"dataRepInv", "--status", "completed"}
            << "dataRepInv does not take --status completed; it takes --status invoiced|unpaid";
        QTest::newRow("project list, an invoice status")
            << QStringList{"DataRepProList", "--status", "unpaid"}
            << "DataRepProList does not take --status unpaid; it takes --status all|completed|incomplete";
        QTest::newRow("labour listing, an employee")
            << QStringList{"dataRepEmp", "--employee", "X"} << "dataRepEmp does not take --employee; it takes only";
        QTest::newRow("work by client, an employee")
            << QStringList{"dataRepClntProj", "--employee", "Ann Lee"} << "dataRepClntProj does not take --employee";
        QTest::newRow("project card, dates")
            << QStringList{"dataRepProTask", "--project", "1", "--from", "2026-05-01", "--to", "2026-05-31"}
            << "dataRepProTask does not take --from";
        QTest::newRow("project card without a project")
            << QStringList{"dataRepProTask"} << "dataRepProTask is the report of one project";
        QTest::newRow("billing report without a project")
            << QStringList{"dataRepProInv"} << "give the project's key with --project";
        QTest::newRow("one date only")
            << QStringList{"dataRepEmpProj", "--from", "2026-05-01"} << "--from and --to go together";
    }

    // An option a report would ignore, or a project report without its
    // project, is refused with status 2 and no file is written.
    void adminRefusesWhatAReportDoesNotTake()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN is not set");
        const QString path = env->scratchPath(QStringLiteral("refused.pdf"));
        // All rows share this file name, so the file is removed first; the last check then speaks
        // of this run alone.
        QFile::remove(path);
        QProcess p;
        p.start(admin, QStringList{QStringLiteral("report")} + args
                           + QStringList{QStringLiteral("--master"), master, QStringLiteral("--pdf"), path});
        QVERIFY(p.waitForFinished(120000));
        const QString error = QString::fromUtf8(p.readAllStandardError());
        // Status 2 marks a refused request, and the message must be the specific one. The general
        // usage text has to stay out, since it would bury the reason.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(error.contains(said), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("usage:")));
        QVERIFY(!QFile::exists(path));
    }

    // The help says what the work-done reports list without dates.
    void adminHelpGivesTheDateLimits()
    {
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("TALLYVANE_ADMIN is not set");
        QProcess p;
        // Started without arguments, the program prints its help to standard error, which is why
        // that stream is read. The exit status is not checked here.
        p.start(admin, QStringList());
        QVERIFY(p.waitForFinished(60000));
        // simplified() turns line breaks and indents into single blanks, so the sentence below is
        // found however the help is wrapped.
        const QString help = QString::fromUtf8(p.readAllStandardError()).simplified();
        QVERIFY(!help.contains(QStringLiteral("every date")));
        // The upper limit differs in one case: 2070-01-01 for the labour report with an employee,
        // 2060-01-01 otherwise. If those limits change in the reports, the help and this text have
        // to follow.
        QVERIFY2(help.contains(QStringLiteral("Without --from and --to they list the work dated from 1970-01-01 to "
                                              "2060-01-01 (to 2070-01-01 for dataRepEmpProj with --employee)")),
                 qPrintable(help));
    }
};

// Supplies main() with a QApplication, which the screens and previews need. The .moc include below
// it belongs after the class, whose meta-object code it contains.
QTEST_MAIN(TestProjectReports)
#include "tst_projectreports.moc"
