// The listing reports end to end on master files: the launch sequence and
// data sources, the rows each report selects, what the PDFs say, the preview
// window, direct printing of the log sheet, the admin tool's report command
// and a master file that has gone away.
#include "ReportOutput.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "reports/DataSources.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

using ReportOutput::build;
using ReportOutput::column;
using ReportOutput::pdfText;

namespace {

// Opens whatever file Settings::location() names at the moment of the call, so the result follows
// the last useMasterFile() or setLocation(). Tests use it to write rows beside the reports, which
// open their data through ReportData.
std::shared_ptr<Database> openMaster()
{
    DbError error;
    return Database::open(Settings::location(), Settings::databasePassword(), &error);
}

// Reads the codes straight from the Job table, giving the tests an expected list that does not
// pass through the report code. The condition is pasted into the SQL as it stands, so pass only
// fixed text from a test row. The Job_ID order matters, because callers compare the list with the
// report's rows position by position.
QStringList codesWhere(const QString &where)
{
    auto db = openMaster();
    QStringList codes;
    DbError error;
    Statement st(*db, QStringLiteral("SELECT Job_Code FROM Job WHERE ") + where + QStringLiteral(" ORDER BY Job_ID"), &error);
    while (st.next(&error))
        codes << st.raw(0).toString();
    return codes;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before and cleanup()
// after each test or data row. A slot ending in _data fills the table for the slot of the same
// name without the ending, so the two must be renamed together.
class TestReportListings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clientListingInCodeOrder();
    void longClientNameWrapsAndFaxIsCut();
    void emptyCommandPrintsHeaderAndFooterOnly_data();
    void emptyCommandPrintsHeaderAndFooterOnly();
    void labourListingSeesNewEmployee();
    void labourListingLayout();
    void invoiceTextsSelectInvoicedProjects_data();
    void invoiceTextsSelectInvoicedProjects();
    void projectListByStatus_data();
    void projectListByStatus();
    void incompleteTasksBindTheirFilters();
    void multiPageListingCountsPagesOnFirstPage();
    void previewWindowsAreIndependent();
    void logSheetGoesToPrinterDialog();
    void printingWritesThePages();
    void adminCommandWritesTheSamePdf();
    void missingFileShowsMessage();
    void lostServerConnectionIsOpenedAgain();

private:
    // Made once in initTestCase() and kept for the whole run; init() only chooses the master file
    // again. Tests also take their scratch paths for PDFs from it.
    std::unique_ptr<TestEnvironment> m_env;
    // Made anew for each test, so the shown messages and the count of printer requests start from
    // nothing. Tests queue dialog answers in printerAnswers before the call that will ask.
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestReportListings::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
}

// Data environments stay loaded after a report has run, as labourListingSeesNewEmployee() checks.
// They are therefore unloaded before the master file is chosen, or a report could go on with data
// opened for the previous test.
void TestReportListings::init()
{
    ReportData::unloadAll();
    m_env->useMasterFile(QStringLiteral("demo.mdb"), true);
    m_messages = std::make_unique<ScriptedMessages>();
}

// Previews stay open after the call that made them returns, and some tests open them without a
// parent. Closing them here keeps them from standing open into the next test.
void TestReportListings::cleanup()
{
    ScreenDriver::closeReportPreviews();
    m_messages.reset();
}

void TestReportListings::clientListingInCodeOrder()
{
    auto db = openMaster();
    // Stored after the demo clients, but first and middle by code.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES (?, ?), (?, ?)"),
                     {QStringLiteral("AAA1"), QStringLiteral("First By Code"), QStringLiteral("CZZ"), QStringLiteral("Middle")}));
    const ReportDocument doc = build(QStringLiteral("dataRepClients"));
    QCOMPARE(doc.title, QStringLiteral("Client Listing"));
    QCOMPARE(doc.orientation, QPageLayout::Landscape);
    const QStringList codes = column(doc, QStringLiteral("Code"));
    // The two inserted clients plus at least one from the demo file. With fewer rows the checks on
    // first and middle position would prove little about the sorting.
    QVERIFY(codes.size() >= 3);
    QCOMPARE(codes.first(), QStringLiteral("AAA1"));
    QVERIFY(codes.contains(QStringLiteral("CZZ")));
    // The report's own codes are sorted again without regard to case and must come out unchanged.
    // This checks the whole order without naming the demo clients, so the demo data can grow
    // freely.
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(codes, sorted);
    // The document title and the heading printed on the page are separate texts: the first is in
    // mixed case, the second, in lblTitle, is in capitals.
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("lblTitle")).first().text(), QStringLiteral("CLIENT LISTING"));
}

// Two ways of handling text that is too wide: the name field grows downwards and keeps every word,
// while the fax field stays on one line and loses its end. The code AAA0 is meant to sort ahead of
// the other clients, so the first Client and Client_Fax items on the page belong to this row.
void TestReportListings::longClientNameWrapsAndFaxIsCut()
{
    const QString name = QStringLiteral("Amalgamated Northern Districts Hospital Maintenance Cooperative");
    const QString fax = QStringLiteral("+61 2 9999 8888 ext 4321 after hours");
    auto db = openMaster();
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client, Client_Fax) VALUES ('AAA0', ?, ?)"), {name, fax}));
    const ReportDocument doc = build(QStringLiteral("dataRepClients"));
    const ReportPage &page = doc.pages.first();
    const PageItem nameItem = page.itemsOf(QStringLiteral("Client")).first();
    const PageItem faxItem = page.itemsOf(QStringLiteral("Client_Fax")).first();
    // Item 0 is the code of the long-named client, so item 1 belongs to the row below it. Its
    // position shows whether that row was pushed down.
    const PageItem nextCode = page.itemsOf(QStringLiteral("Code")).at(1);
    QVERIFY(nameItem.lines.size() >= 2);
    // Wrapping breaks at spaces and drops only the space at the break, so joining the lines with
    // single spaces must give back the stored name exactly.
    QCOMPARE(nameItem.lines.join(QLatin1Char(' ')), name);
    QVERIFY(nextCode.rect.top() >= nameItem.rect.bottom() - 0.01);  // the row grew
    QCOMPARE(faxItem.lines.size(), 1);
    // The printed fax must be a true beginning of the stored one and shorter than it. A changed,
    // wrapped or complete number fails here.
    QVERIFY(fax.startsWith(faxItem.text()) && faxItem.text().size() < fax.size());

    const QString path = m_env->scratchPath(QStringLiteral("clients.pdf"));
    ReportRequest r;
    r.report = QStringLiteral("dataRepClients");
    QString error;
    QVERIFY2(Reports::exportPdf(r, path, &error), qPrintable(error));
    // The same outcome is checked in the file itself: both ends of the wrapped name must be there,
    // and the fax only as far as the layout kept it.
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Amalgamated")));
    QVERIFY(text.contains(QStringLiteral("Cooperative")));
    // Trimmed because the cut can fall right after a space, and text read back from a PDF need not
    // keep a space at the end.
    QVERIFY(text.contains(faxItem.text().trimmed()));
    // These are the last words of the fax number. Text that was merely clipped when drawn could
    // still be read out of the PDF, so this shows that the cut part was not written.
    QVERIFY(!text.contains(QStringLiteral("after hours")));
}

// The titles are compared exactly, including the two spaces in the labour title and the different
// use of capitals from one report to the next.
void TestReportListings::emptyCommandPrintsHeaderAndFooterOnly_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::newRow("labour") << QStringLiteral("dataRepEmp") << QStringLiteral("LABOUR  LIST");
    QTest::newRow("clients") << QStringLiteral("dataRepClients") << QStringLiteral("CLIENT LISTING");
    QTest::newRow("materials") << QStringLiteral("dataRepMat") << QStringLiteral("Materials Master List");
    QTest::newRow("tasks") << QStringLiteral("dtaRepUTasks") << QStringLiteral("INCOMPLETE TASKS (Ordered by Task Date)");
    QTest::newRow("projects") << QStringLiteral("DataRepProList") << QStringLiteral("LIST OF PROJECTS IN MASTER FILE");
    QTest::newRow("invoices") << QStringLiteral("dataRepInv") << QStringLiteral("INVOICE STATUS REPORT");
}

// A report without rows still gives one numbered page with its title, and nothing from the
// sections between page header and page footer.
void TestReportListings::emptyCommandPrintsHeaderAndFooterOnly()
{
    QFETCH(QString, report);
    QFETCH(QString, title);
    // init() has already chosen the demo file, so the data environments are unloaded once more
    // before the switch to the empty one.
    ReportData::unloadAll();
    m_env->useMasterFile(QStringLiteral("empty.mdb"), false);
    const ReportDocument doc = build(report);
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    QCOMPARE(page.itemsOf(QStringLiteral("lblTitle")).first().text(), title);
    QCOMPARE(page.itemsOf(QStringLiteral("lblPage")).first().text(), QStringLiteral("Page 1 of 1"));
    // Each item is checked, not just a count, so one stray group heading or detail field is enough
    // to fail. The failure text gives the item's section and content.
    for (const PageItem &i : page.items)
        QVERIFY2(i.section == QLatin1String("PageHeader") || i.section == QLatin1String("PageFooter"),
                 qPrintable(i.section + QLatin1Char(' ') + i.text()));
}

// Builds the same report twice with an insert in between. The second build has to read the table
// again although its data environment is still loaded.
void TestReportListings::labourListingSeesNewEmployee()
{
    const QStringList before = column(build(QStringLiteral("dataRepEmp")), QStringLiteral("Emp_Name"));
    QVERIFY(!before.isEmpty());
    // Without this check the test could pass for the wrong reason: an environment unloaded after
    // the first build would read the new employee simply by loading afresh.
    QVERIFY(ReportData::isLoaded(QStringLiteral("DataEnvironment9")));
    auto db = openMaster();
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_CRate, Emp_Incr, Emp_SRate) "
                                    "VALUES (?, 'Employee', 300000, 0, 300000)"),
                     {QStringLiteral("Zoe Newcomer")}));
    const QStringList after = column(build(QStringLiteral("dataRepEmp")), QStringLiteral("Emp_Name"));
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.contains(QStringLiteral("Zoe Newcomer")));
}

// The inserted name is chosen to sort before the demo employees, so the first entry of each column
// belongs to a row with known amounts. The demo file must hold both types, because the heading
// checks count on two groups.
void TestReportListings::labourListingLayout()
{
    auto db = openMaster();
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_CRate, Emp_Incr, Emp_SRate) "
                                    "VALUES ('Aaron Exact', 'Employee', 12345000, 0, 12345000)")));
    const ReportDocument doc = build(QStringLiteral("dataRepEmp"));
    QCOMPARE(doc.orientation, QPageLayout::Portrait);
    // One heading block per type, employees before contractors, names in order.
    QCOMPARE(column(doc, QStringLiteral("Type")), (QStringList{QStringLiteral("Employee"), QStringLiteral("Contractor")}));
    const ReportPage &page = doc.pages.first();
    int nameHeadings = 0;
    // The column heading is counted by its exact text. It is printed once in each type's block, so
    // two types on the first page give two.
    for (const PageItem &i : page.items)
        nameHeadings += i.text() == QLatin1String("Name") ? 1 : 0;
    QCOMPARE(nameHeadings, 2);
    const QStringList names = column(doc, QStringLiteral("Emp_Name"));
    QCOMPARE(names.first(), QStringLiteral("Aaron Exact"));
    // Amounts are stored as whole ten-thousandths: 12345000 / 10000 = 1234.5, printed with a
    // thousands comma and two decimals as $1,234.50.
    QCOMPARE(column(doc, QStringLiteral("Emp_CRate")).first(), QStringLiteral("$1,234.50"));
    QCOMPARE(column(doc, QStringLiteral("Emp_Incr")).first(), QStringLiteral("0.0"));
    const PageItem rate = page.itemsOf(QStringLiteral("Emp_SRate")).first();
    // The comparison is with AlignRight alone, so adding a vertical flag to the item's alignment
    // would also fail here.
    QCOMPARE(rate.alignment, Qt::Alignment(Qt::AlignRight));
}

// The status travels through the table as an int and is cast back to the enum in the test. The
// condition beside it states the same choice in SQL, so the report and the plain query can be
// compared.
void TestReportListings::invoiceTextsSelectInvoicedProjects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("where");
    QTest::newRow("sent") << int(ReportRequest::InvoiceStatus::Sent) << QStringLiteral("Invoice_Date IS NOT NULL");
    QTest::newRow("sent not paid") << int(ReportRequest::InvoiceStatus::SentNotPaid)
                                   << QStringLiteral("Invoice_Date IS NOT NULL AND Invoice_Paid IS NULL");
}

void TestReportListings::invoiceTextsSelectInvoicedProjects()
{
    QFETCH(int, status);
    QFETCH(QString, where);
    auto db = openMaster();
    // One project for each case: invoiced and paid, invoiced and open, not invoiced. The three
    // bound values fill Job_Complete in that order, so only the paid one is complete.
    QVERIFY(db->exec(QStringLiteral(
        "INSERT INTO Job (Job_Num, Job_Code, Job_Desc, Job_Complete, Invoice_Date, Invoice_Paid) VALUES "
        "(900, 'INV-PAID', 'Paid one', ?, '2024-01-10', '2024-02-01'), "
        "(901, 'INV-OPEN', 'Open one', ?, '2024-03-10', NULL), "
        "(902, 'NOT-INV', 'Not invoiced', ?, NULL, NULL)"),
        {true, false, false}));
    const QStringList expected = codesWhere(where);
    QVERIFY(expected.contains(QStringLiteral("INV-OPEN")));
    // Checks the test's own condition first: the paid project belongs to the sent list and must be
    // missing from the unpaid one. If both rows selected the same projects, the comparison below
    // would show nothing about the status.
    QCOMPARE(expected.contains(QStringLiteral("INV-PAID")), status == int(ReportRequest::InvoiceStatus::Sent));

    ReportRequest r;
    r.report = QStringLiteral("dataRepInv");
    r.invoiceStatus = ReportRequest::InvoiceStatus(status);
    const ReportDocument doc = build(r);
    QCOMPARE(column(doc, QStringLiteral("Job_Code")), expected);
    // A position in the expected list can be used in the other columns because the comparison
    // above has just shown that the report has the same projects in the same order.
    const int open = int(expected.indexOf(QStringLiteral("INV-OPEN")));
    QCOMPARE(column(doc, QStringLiteral("Job_Complete")).at(open), QStringLiteral("No"));
    if (status == int(ReportRequest::InvoiceStatus::Sent))
        QCOMPARE(column(doc, QStringLiteral("Job_Complete")).at(expected.indexOf(QStringLiteral("INV-PAID"))),
                 QStringLiteral("Yes"));
}

// The condition 1 = 1 holds for every row, which lets codesWhere() keep its fixed WHERE for the
// case without a filter.
void TestReportListings::projectListByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("where");
    QTest::newRow("all") << int(ReportRequest::ProjectStatus::All) << QStringLiteral("1 = 1");
    QTest::newRow("completed") << int(ReportRequest::ProjectStatus::Completed) << QStringLiteral("Job_Complete = 1");
    QTest::newRow("incomplete") << int(ReportRequest::ProjectStatus::Incomplete) << QStringLiteral("Job_Complete = 0");
}

void TestReportListings::projectListByStatus()
{
    QFETCH(int, status);
    QFETCH(QString, where);
    auto db = openMaster();
    // The amount uses all four stored decimals: 12345678 / 10000 = 1234.5678. This listing must
    // print $1,234.5678 and not round to cents.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Num, Job_Code, Job_Desc, Job_Complete, Hours_Cost) "
                                    "VALUES (950, 'FINE', 'Fine amounts', ?, 12345678)"), {false}));
    ReportRequest r;
    r.report = QStringLiteral("DataRepProList");
    r.projectStatus = ReportRequest::ProjectStatus(status);
    const ReportDocument doc = build(r);
    QCOMPARE(doc.title, QStringLiteral("List of Projects in Master File"));
    const QStringList codes = column(doc, QStringLiteral("Job_Code"));
    QCOMPARE(codes, codesWhere(where));
    // The amount and the Yes/No text do not depend on the filter, so checking them in the
    // unfiltered list is enough. FINE is also missing from the completed list, where its index
    // would be -1.
    if (status == int(ReportRequest::ProjectStatus::All)) {
        const int fine = int(codes.indexOf(QStringLiteral("FINE")));
        QCOMPARE(column(doc, QStringLiteral("Hours_Cost")).at(fine), QStringLiteral("$1,234.5678"));
        QCOMPARE(column(doc, QStringLiteral("Job_Complete")).at(fine), QStringLiteral("No"));
    }
}

// The employee name holds a single quote, a double quote, a semicolon and a comment mark. It finds
// its tasks only if the report passes it to the database as a value and not as part of the SQL
// text.
void TestReportListings::incompleteTasksBindTheirFilters()
{
    auto db = openMaster();
    const QString odd = QStringLiteral("O'Brien \" ; DROP TABLE Job_Task; --");
    // The later task is inserted before the sooner one, so date order differs from insertion
    // order. The completed task has a date between the two and must not appear at all.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Task_Date, Employee, Hours, "
                                    "Task_Completed, Project, Client) VALUES "
                                    "(1, 1, 'Later', '2030-02-01', ?, 1, ?, 'P', 'C'), "
                                    "(1, 2, 'Sooner', '2030-01-01', ?, 2, ?, 'P', 'C'), "
                                    "(1, 3, 'Done', '2030-01-02', ?, 3, ?, 'P', 'C')"),
                     {odd, false, odd, false, odd, true}));
    ReportRequest r;
    r.report = QStringLiteral("dtaRepUTasks");
    r.employee = odd;
    const ReportDocument doc = build(r);
    QCOMPARE(column(doc, QStringLiteral("Task")), (QStringList{QStringLiteral("Sooner"), QStringLiteral("Later")}));
    // Dates print with the day first, the month in two digits and the year in two: 2030-02-01
    // becomes 1/02/30.
    QCOMPARE(column(doc, QStringLiteral("Task_Date")), (QStringList{QStringLiteral("1/01/30"), QStringLiteral("1/02/30")}));
    // The range starts after the sooner task of 1 January and ends on the very day of the later
    // one, 1 February. The later task must stay, so the To date counts as part of the range.
    r.from = QDate(2030, 1, 15);
    r.to = QDate(2030, 2, 1);
    QCOMPARE(column(build(r), QStringLiteral("Task")), QStringList{QStringLiteral("Later")});
    // The three tasks inserted above and those of the demo file must still be there, which shows
    // that the text after the semicolon was never run as a statement.
    QVERIFY(openMaster()->scalar(QStringLiteral("SELECT COUNT(*) FROM Job_Task")).toInt() > 3);
}

// The first page already names the total number of pages, so the whole report has to be laid out
// before the first footer text is final. The total is compared with the pages counted in the
// written PDF.
void TestReportListings::multiPageListingCountsPagesOnFirstPage()
{
    auto db = openMaster();
    for (int i = 0; i < 160; ++i) {
        // The number is padded to three digits, giving M000 to M159, so sorting the codes as text
        // also puts them in numeric order.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Purchase_Price, Pcent, "
                                        "Unit_Sale_Price) VALUES (?, ?, 10000, 0, 10000)"),
                         {QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Material %1").arg(i)}));
    }
    const QString path = m_env->scratchPath(QStringLiteral("materials.pdf"));
    ReportRequest r;
    r.report = QStringLiteral("dataRepMat");
    QString error;
    QVERIFY2(Reports::exportPdf(r, path, &error), qPrintable(error));
    const QStringList pages = ReportOutput::pdfPages(path);
    // With three or more pages there is at least one between the first and the last, so the
    // heading check below also covers a middle page.
    QVERIFY(pages.size() >= 3);
    QVERIFY2(pages.first().contains(QStringLiteral("Page 1 of %1").arg(pages.size())), qPrintable(pages.first()));
    // A single arg() replaces both %1 marks, so for four pages the text looked for is Page 4 of 4.
    QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    for (const QString &p : pages)
        QVERIFY(p.contains(QStringLiteral("Part No / Code")));
}

// Two previews are open together, and each must be a separate window that does not block the
// other. The rest of the test works on the client preview alone: paging, zoom, export and a
// cancelled print.
void TestReportListings::previewWindowsAreIndependent()
{
    auto db = openMaster();
    // Enough clients to fill more than two pages, so that next page and last page are different
    // moves in the checks below.
    for (int i = 0; i < 120; ++i)
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES (?, ?)"),
                         {QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(i)}));
    QWidget screen;
    ReportPreview *clients = Reports::printListing(&screen, QStringLiteral("dataRepClients"));
    ReportPreview *labour = Reports::printListing(&screen, QStringLiteral("dataRepEmp"));
    QVERIFY(clients && labour && clients != labour);
    QVERIFY(clients->isWindow() && !clients->isModal() && clients->isVisible() && labour->isVisible());
    QCOMPARE(clients->windowTitle(), QStringLiteral("Client Listing"));
    QCOMPARE(labour->windowTitle(), QStringLiteral("Labour Listing"));
    QVERIFY(clients->pageCount() > 2);

    // Pages are counted from 0 here: after one step the current page is 1, the second sheet.
    // Stepping past either end leaves the page where it is.
    clients->nextPage();
    QCOMPARE(clients->currentPage(), 1);
    clients->lastPage();
    QCOMPARE(clients->currentPage(), clients->pageCount() - 1);
    clients->nextPage();
    QCOMPARE(clients->currentPage(), clients->pageCount() - 1);
    clients->firstPage();
    clients->previousPage();
    QCOMPARE(clients->currentPage(), 0);
    clients->setZoom(2.0);
    QCOMPARE(clients->zoom(), 2.0);

    const QString path = m_env->scratchPath(QStringLiteral("preview.pdf"));
    QVERIFY(clients->exportPdf(path));
    const QString text = pdfText(path);
    // The preview stands on its first page at this point. Client 119 has the highest of the
    // inserted codes, so finding it shows that the export covers the whole report and not only the
    // page in view.
    QVERIFY(text.contains(QStringLiteral("Client 119")));
    // The text read from the PDF has a form feed between pages. Empty parts are skipped so that
    // one at the very end does not count as a page.
    QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), clients->pageCount());

    // The scripted false stands for a cancelled printer dialog. The call reports that nothing was
    // printed, but cancelling is no error and must not bring up a message.
    m_messages->printerAnswers = {false};
    QVERIFY(!clients->printReport());
    QCOMPARE(m_messages->printerRequests, 1);
    QVERIFY(m_messages->shown.isEmpty());
    // The folder does not exist, so the file cannot be written. Nothing had been shown until now,
    // so the single message comes from this export.
    QVERIFY(!clients->exportPdf(m_env->scratchPath(QStringLiteral("missing/folder/x.pdf"))));
    QCOMPARE(m_messages->shown.size(), 1);
}

// The log sheet goes straight to the printer dialog. Comparing the number of top-level widgets
// before and after shows that no preview was made, not even a hidden one, since Qt counts hidden
// windows too.
void TestReportListings::logSheetGoesToPrinterDialog()
{
    m_messages->printerAnswers = {false};
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    QVERIFY(!Reports::printOutOfOfficeLogSheet(nullptr));
    QCOMPARE(m_messages->printerRequests, 1);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);  // no preview
    QVERIFY(m_messages->shown.isEmpty());

    const ReportDocument doc = build(QStringLiteral("dataRepOOLog"));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.orientation, QPageLayout::Landscape);
    const QString text = doc.text();
    // Each heading is looked for in the text of the whole document, so the check does not depend
    // on which label holds it or where it stands.
    for (const char *heading : {"Project Log Sheet for Out-Of-Office Entry", "Employee / Labour:", "Date", "No. Hours",
                                "Materials Used", "No. Used", "Notes or Comments", "Project Date", "Completed",
                                "Entered into", "Computer"})
        QVERIFY2(text.contains(QString::fromLatin1(heading)), heading);
    QVERIFY(!text.contains(QStringLiteral("Workshop lighting upgrade")));  // no project data
    QVERIFY(doc.pages[0].itemsOf(QStringLiteral("lblPage")).isEmpty());  // no page footer
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("lblDate")).size(), 1);
}

// Prints through a QPrinter that writes a PDF, so the printing path runs without a device or a
// dialog.
void TestReportListings::printingWritesThePages()
{
    const ReportDocument doc = build(QStringLiteral("dataRepEmp"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_env->scratchPath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    // Paper size and orientation come from the document and the margins are zero. Together with
    // full-page mode this puts the printer's origin at the corner of the paper and not at the
    // corner of a printable area inside it.
    printer.setPageLayout(QPageLayout(doc.pageSize, doc.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    QVERIFY(ReportEngine::print(doc, &printer));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Charge Rate")));
    QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
}

// Runs the admin program as a process of its own and compares its PDF with one made in this
// process from the same master file and filter. The test is skipped unless the environment
// variable names the program.
void TestReportListings::adminCommandWritesTheSamePdf()
{
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("TALLYVANE_ADMIN is not set");
    const QString master = m_env->makeMasterFile(QStringLiteral("headless.mdb"), true);
    // The saved location leads nowhere, so the command can succeed only by using the file given
    // with --master.
    Settings::setLocation(m_env->scratchPath(QStringLiteral("not-there.mdb")));  // --master wins
    const QString path = m_env->scratchPath(QStringLiteral("headless.pdf"));
    QProcess p;
    p.start(admin, {QStringLiteral("report"), QStringLiteral("dataRepInv"), QStringLiteral("--status"),
                    QStringLiteral("unpaid"), QStringLiteral("--master"), master, QStringLiteral("--pdf"), path});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    // This process now turns to the same file. The environments are unloaded after the change of
    // location so that the report opens its data there.
    Settings::setLocation(master);
    ReportData::unloadAll();
    ReportRequest r;
    r.report = QStringLiteral("dataRepInv");
    r.invoiceStatus = ReportRequest::InvoiceStatus::SentNotPaid;
    const QString inProcess = m_env->scratchPath(QStringLiteral("inprocess.pdf"));
    QString error;
    QVERIFY(Reports::exportPdf(r, inProcess, &error));
    const QString headlessText = pdfText(path);
    QVERIFY(headlessText.contains(QStringLiteral("INVOICE STATUS REPORT")));
    // The text is compared and not the bytes, because a PDF can carry details such as its creation
    // time that differ between two runs.
    QCOMPARE(headlessText, pdfText(inProcess));

    // A report that does not exist, and a master file that is not there.
    p.start(admin, {QStringLiteral("report"), QStringLiteral("noSuchReport"), QStringLiteral("--pdf"), path});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    p.start(admin, {QStringLiteral("report"), QStringLiteral("dataRepEmp"), QStringLiteral("--master"),
                    m_env->scratchPath(QStringLiteral("gone.mdb")), QStringLiteral("--pdf"), path});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    // The admin tool must give the same words for a missing file that the screens show, written to
    // its error output as UTF-8.
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(Availability::screenMissingFileText()));
}

void TestReportListings::missingFileShowsMessage()
{
    // One report runs while the file is still there and leaves its data behind. The loop below
    // then covers both a report that has already run and others that start only after the file has
    // gone.
    QVERIFY(Reports::printListing(nullptr, QStringLiteral("dataRepMat")));
    QVERIFY(m_env->removeMaster(Settings::location()));
    for (const char *report : {"dataRepMat", "dataRepEmp", "dataRepClients", "DataRepProList"}) {
        // Cleared on each pass, so the count of one applies to this report alone: a failed listing
        // shows exactly one message, not one per failing step.
        m_messages->clear();
        QVERIFY(!Reports::printListing(nullptr, QString::fromLatin1(report)));
        QCOMPARE(m_messages->shown.size(), 1);
        // A file's fixed words; on a server the server and database named,
        // then the server's own reason.
        const Availability::Message missing = Availability::messageFor(DbError(DbError::FileNotFound));
        if (TestEnvironment::onServer())
            QVERIFY2(m_messages->last().text.startsWith(missing.text.section(QStringLiteral(" cannot be reached"), 0, 0)),
                     qPrintable(m_messages->last().text));
        else
            QCOMPARE(m_messages->last().text, Availability::screenMissingFileText());
        QCOMPARE(m_messages->last().title, missing.title);
    }
    // The log sheet needs the master file too, although it prints no project data. The failure has
    // to come before the printer dialog, so no request may be counted.
    m_messages->clear();
    QVERIFY(!Reports::printOutOfOfficeLogSheet(nullptr));
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->printerRequests, 0);
}

// A report kept its server connection from the last run; the server ended
// it meanwhile (a restart): the next run reads on a new one.
void TestReportListings::lostServerConnectionIsOpenedAgain()
{
    if (!TestEnvironment::onServer())
        QSKIP("a file has no connection to lose");
    const ReportDocument before = build(QStringLiteral("dataRepEmp"));
    QVERIFY(before.pageCount() > 0);
    // The first build above has left the report's data open. Ending the connections from the
    // server side makes that kept connection useless without this process being told.
    QVERIFY(TestEnvironment::endServerConnections(Settings::location()));
    QVERIFY(Reports::printListing(nullptr, QStringLiteral("dataRepEmp")));
    QVERIFY(m_messages->shown.isEmpty());
    // The text must equal that of the first run, so the new connection reads the same data and the
    // listing does not come out empty.
    QCOMPARE(build(QStringLiteral("dataRepEmp")).text(), before.text());
}

// The test class is defined in this source file and not in a header, so the code moc makes for it
// has to be included below, after the class.
QTEST_MAIN(TestReportListings)
#include "tst_reportlistings.moc"
