#include "OfficeLogins.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "reports/DataSources.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"

#include <QPointer>
#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(LoginRole)

// The reports of an office on a server, as each role's login prints them:
// what the role may not read is left out (columns, totals and figures
// worked out from them), the columns beside them close up, and a report
// whose point is such figures is refused before it runs, saying why.  The
// manager and the bookkeeper print what the owner of the master project
// prints.
class TestRoleReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    OfficeLogins office;

    // The report as the login of the role prints it (the owner's when no
    // role is given), for the demo's project 3 where it takes a project.
    ReportDocument build(std::optional<LoginRole> who, const QString &report, QString *error)
    {
        Settings::setLocation(who ? office.locationAs(*who) : office.location());
        ReportData::unloadAll();
        ReportRequest request;
        request.report = report;
        request.projectId = 3;
        ReportDocument document;
        error->clear();
        if (!Reports::build(request, &document, error))
            return ReportDocument();
        return document;
    }

    // Where a text is printed first, from the left margin; -1 when it is not.
    static qreal leftOf(const ReportDocument &document, const QString &text)
    {
        for (const ReportPage &page : document.pages) {
            for (const PageItem &item : page.items) {
                if (item.kind == PageItem::Text && item.text() == text)
                    return item.rect.x();
            }
        }
        return -1;
    }
    static qreal widthOf(const ReportDocument &document, const QString &text)
    {
        for (const ReportPage &page : document.pages) {
            for (const PageItem &item : page.items) {
                if (item.kind == PageItem::Text && item.text() == text)
                    return item.rect.width();
            }
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        QString why;
        if (!office.make(*env, QStringLiteral("rolereports"), &why)) {
            if (TestEnvironment::serverSocket().isEmpty())
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
        // A log entry of each of two labourers, with a material used.
        DbError e;
        for (const char *employee : {"Alice Morgan", "Ben Carter"}) {
            QVERIFY2(office.admin()->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, "
                                                         "Hours, Est_JobCost, Job_Complete) VALUES (3, 'Depot amenities "
                                                         "renovation', 'City Council Works', ?, 'Pipework', ?, 3, 825000, ?)"),
                                          {QString::fromLatin1(employee), QDate::currentDate().addDays(-1), false}, &e),
                     qPrintable(e.detail));
            const qint64 entry = office.admin()->lastInsertRowId();
            QVERIFY2(office.admin()->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialCode, MaterialDesc, "
                                                         "Number, UnitCost, SubCost, DateUsed) VALUES (3, ?, 'PVC-20', "
                                                         "'PVC pipe 20mm (m)', 4, 30450, 121800, ?)"),
                                          {entry, QDate::currentDate().addDays(-1)}, &e),
                     qPrintable(e.detail));
        }
    }
    void cleanup()
    {
        ReportData::unloadAll();
        Settings::setLocation(QString());
    }

    // Role by report: the texts that must be printed and those that must
    // not ("$" for any amount of money).
    void eachRoleGetsTheReportWithoutWhatItMayNotRead_data()
    {
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("notPrinted");
        const LoginRole M = LoginRole::Manager, L = LoginRole::Labourer, V = LoginRole::Viewer;
        const QString money = QStringLiteral("$");
        const QList<std::tuple<LoginRole, const char *, QStringList, QStringList>> rows = {
            // The labour list: a viewer sees charge rates but no cost rate
            // or mark-up; a labourer names and contacts only.
            {M, "dataRepEmp", {"Cost Rate", "Mark up", "Charge Rate", "$25.00", "$27.50"}, {}},
            {V, "dataRepEmp", {"Alice Morgan", "Charge Rate", "$27.50"}, {"Cost Rate", "Mark up", "$25.00", "%"}},
            {L, "dataRepEmp", {"Alice Morgan", "Ben Carter", "Name", "Contact"}, {"Cost Rate", "Charge Rate", "Hourly", money}},
            // The materials list: the viewer no purchase price, the labourer no price.
            {M, "dataRepMat", {"Unit Price", "Sell Price"}, {}},
            {V, "dataRepMat", {"Sell Price", "Supplier", "$3.04"}, {"Unit Price"}},
            {L, "dataRepMat", {"PVC pipe 20mm (m)", "Supplier", "Location"}, {"Unit Price", "Sell Price", money}},
            // The list of projects: a labourer sees no estimated amount.
            {V, "DataRepProList", {"Hours Cost", "Materials Total", "Total Amount"}, {}},
            {L, "DataRepProList", {"Depot amenities renovation", "Est Hours", "Job\nComplete", "Estimates"},
             {"Hours Cost", "Materials Total", "Total Amount", money}},
            // A project's cards: a labourer's have no costs and no totals.
            {M, "dataRepProTask", {"Task Cost", "PROJECT  TOTALS", "Labour Total Estimation:"}, {}},
            {L, "dataRepProTask", {"TASK ESTIMATES", "Employee / Labour", "Total Hours Estimated:"},
             {"Task Cost", "PROJECT  TOTALS", "Labour Total Estimation:", money}},
            {L, "dataRepProMat", {"MATERIAL ESTIMATES", "No. Required", "Supplier"}, {"Cost", "PROJECT  TOTALS", money}},
            {L, "dataRpProTaskNC", {"WORKSHEET FOR TASK COMPLETIONS", "Actual:"}, {money}},
            {L, "dataRpProMatNC", {"WORKSHEET FOR MATERIAL USAGE"}, {money}},
            // The project summary: a labourer compares hours and dates, and
            // sees its own entries with their materials, but no cost.
            {M, "dataRepProgress", {"Cost of Labour:", "Labour Cost", "Materials Cost", "Ben Carter"}, {}},
            {V, "dataRepProgress", {"Cost of Labour:", "Cost of Materials:", "Total Cost:"}, {}},
            {L, "dataRepProgress", {"PROGRESS INFORMATION", "Hours:", "Alice Morgan", "PVC pipe 20mm (m)", "(Last Logged Task)"},
             {"Cost of Labour:", "Cost of Materials:", "Total Cost:", "Labour Cost", "Materials Cost", "Ben Carter", money}},
            // Work done: a labourer's own.
            {L, "dataRepEmpProj", {"COMPLETED TASKS BY LABOUR", "Alice Morgan", "Pipework", "Material Used:"}, {"Ben Carter", money}},
            {L, "dataRepClntProj", {"COMPLETED TASKS BY CLIENT", "City Council Works", "Alice Morgan"}, {"Ben Carter", money}},
            {L, "dtaRepUTasks", {"INCOMPLETE TASKS (Ordered by Task Date)"}, {money}},
            {L, "dataRepOOLog", {"Project Log Sheet for Out-Of-Office Entry"}, {money}},
            // A viewer reads invoices and costs.
            {V, "dataRepInv", {"INVOICE STATUS REPORT", "Invoiced", "Outstanding"}, {}},
            {V, "dataRepProInv", {"PROJECT BILLING REPORT", "Cost of Labour:", "Labour Cost"}, {}},
        };
        for (const auto &[who, report, printed, notPrinted] : rows)
            QTest::addRow("%s: %s", qPrintable(LoginRoles::name(who)), report) << who << QString::fromLatin1(report) << printed
                                                                              << notPrinted;
    }
    void eachRoleGetsTheReportWithoutWhatItMayNotRead()
    {
        QFETCH(LoginRole, who);
        QFETCH(QString, report);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, notPrinted);
        QString error;
        const ReportDocument document = build(who, report, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(document.pageCount() > 0);
        const QString text = document.text();
        for (const QString &t : printed)
            QVERIFY2(text.contains(t), qPrintable(QStringLiteral("missing: %1\n%2").arg(t, text)));
        // Whole printed texts, so that a word inside another does not count.
        QStringList texts;
        for (const ReportPage &page : document.pages) {
            for (const PageItem &item : page.items)
                texts << item.text();
        }
        for (const QString &t : notPrinted) {
            const bool found = t == QLatin1String("$") || t == QLatin1String("%") ? text.contains(t) : texts.contains(t);
            QVERIFY2(!found, qPrintable(QStringLiteral("printed: %1\n%2").arg(t, text)));
        }
    }

    // The manager's and the bookkeeper's logins print every report as the
    // owner of the master project does.
    void theManagerAndTheBookkeeperGetEveryReportWhole_data()
    {
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<QString>("report");
        for (LoginRole who : {LoginRole::Manager, LoginRole::Bookkeeper}) {
            for (const QString &report : Reports::names())
                QTest::addRow("%s: %s", qPrintable(LoginRoles::name(who)), qPrintable(report)) << who << report;
        }
    }
    void theManagerAndTheBookkeeperGetEveryReportWhole()
    {
        QFETCH(LoginRole, who);
        QFETCH(QString, report);
        QString error;
        const ReportDocument owners = build(std::nullopt, report, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const ReportDocument theirs = build(who, report, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(theirs.text(), owners.text());
        QCOMPARE(theirs.pageCount(), owners.pageCount());
    }

    // Columns to the right of one left out close up, and a heading over
    // several narrows to those left.
    void theColumnsCloseUp()
    {
        QString error;
        const ReportDocument managers = build(LoginRole::Manager, QStringLiteral("dataRepEmp"), &error);
        const ReportDocument viewers = build(LoginRole::Viewer, QStringLiteral("dataRepEmp"), &error);
        QVERIFY(leftOf(managers, QStringLiteral("Cost Rate")) > 0);
        QCOMPARE(leftOf(viewers, QStringLiteral("Charge Rate")), leftOf(managers, QStringLiteral("Cost Rate")));
        QCOMPARE(leftOf(viewers, QStringLiteral("$27.50")) + widthOf(viewers, QStringLiteral("$27.50")),
                 leftOf(managers, QStringLiteral("$25.00")) + widthOf(managers, QStringLiteral("$25.00")));

        const ReportDocument allProjects = build(LoginRole::Manager, QStringLiteral("DataRepProList"), &error);
        const ReportDocument labourers = build(LoginRole::Labourer, QStringLiteral("DataRepProList"), &error);
        QCOMPARE(leftOf(labourers, QStringLiteral("Job\nComplete")), leftOf(allProjects, QStringLiteral("Hours Cost")));
        QVERIFY(widthOf(labourers, QStringLiteral("Estimates")) < widthOf(allProjects, QStringLiteral("Estimates")));
        QVERIFY(widthOf(labourers, QStringLiteral("Estimates")) > 0);

        const ReportDocument card = build(LoginRole::Manager, QStringLiteral("dataRepProTask"), &error);
        const ReportDocument labourersCard = build(LoginRole::Labourer, QStringLiteral("dataRepProTask"), &error);
        QCOMPARE(leftOf(labourersCard, QStringLiteral("Employee / Labour")), leftOf(card, QStringLiteral("Task Cost")));
    }

    // A report that is all figures the role may not read is refused before
    // it runs, in words that say why.
    void aReportOfWhatTheRoleMayNotReadIsRefused_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("message");
        QTest::newRow("clients") << "dataRepClients"
                                 << "Your login may not read clients, so it may not print the Client Listing.";
        QTest::newRow("invoices") << "dataRepInv"
                                  << "Your login may not read invoices, so it may not print the Invoice Status Report.";
        QTest::newRow("billing") << "dataRepProInv"
                                 << "Your login may not read costs, so it may not print the Project Billing Report.";
    }
    void aReportOfWhatTheRoleMayNotReadIsRefused()
    {
        QFETCH(QString, report);
        QFETCH(QString, message);
        QString error;
        const ReportDocument document = build(LoginRole::Labourer, report, &error);
        QCOMPARE(error, message);
        QCOMPARE(document.pageCount(), 0);
        // On screen: the message through the message seam, and no preview.
        ScriptedMessages user;
        ReportRequest request;
        request.report = report;
        request.projectId = 3;
        QPointer<ReportPreview> preview = Reports::show(nullptr, request);
        QVERIFY(!preview);
        QCOMPARE(user.shown.size(), 1);
        QCOMPARE(user.last().text, message);
    }
};

QTEST_MAIN(TestRoleReports)
#include "tst_rolereports.moc"
