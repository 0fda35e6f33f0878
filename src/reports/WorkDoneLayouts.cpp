// The reports of work done: completed tasks by labour and by client over a
// date range, and one project's summary and billing report, each with the
// preparation of its command.
#include "reports/DataSources.h"
#include "reports/LayoutKit.h"
#include "reports/ReportDefinition.h"
#include "reports/RowSet.h"

using namespace LayoutKit;

namespace {

// ---- preparations ----------------------------------------------------------

// The employee or client chosen (empty: all) and the date range (ticked when
// both dates are given), as the grouped log commands take them: a LIKE
// pattern, the first and the last date worked.  A range starts the day before
// its From date; without a range the dates span every entry, up to 2070 for
// one employee and 2060 otherwise.
QVariantList logRangeParameters(const QString &name, const QDate &from, const QDate &to, bool employee)
{
    // A LIKE pattern of a lone percent sign matches a name of whatever length, so one command text
    // serves both a chosen name and no choice. An actual name goes in unchanged.
    const QString pattern = name.isEmpty() ? QStringLiteral("%") : name;
    // Both dates have to be valid. If one is missing, the other is ignored too and the wide span
    // below is used. With a From date of 1 March 2024 the first bound date is 29 February 2024;
    // the To date is bound as given.
    if (from.isValid() && to.isValid())
        return {pattern, from.addDays(-1), to};
    // The later year needs both conditions: the labour report with a name chosen gets 2070, while
    // the labour report for all employees and the client report, with or without a name, get 2060.
    const int lastYear = employee && !name.isEmpty() ? 2070 : 2060;
    return {pattern, QDate(1970, 1, 1), QDate(lastYear, 1, 1)};
}

// The list is bound by position, so its order of pattern, first date, last date must match the
// command's placeholders. The result of the run is handed straight back to the caller.
bool prepareByLabour(ReportPreparation &p)
{
    return p.run(logRangeParameters(p.request.employee, p.request.from, p.request.to, true));
}

// Passing false keeps the end year at 2060 even when a client is named.
bool prepareByClient(ReportPreparation &p)
{
    return p.run(logRangeParameters(p.request.client, p.request.from, p.request.to, false));
}

// Shared by the summary and the billing report: both run a command that takes the project's key as
// its single parameter, and differ just in layout and captions.
bool prepareProject(ReportPreparation &p)
{
    return p.run({ReportDefinitions::projectKey(p.request.projectId)});
}

// The statistics texts: as the progress screen showed them, or computed by
// the same rule from the project's quoted figures and logged sums.
ProgressTexts progressTexts(const ReportPreparation &p, const RowSet &rows)
{
    // Texts handed over with the request win, and the rows are then not looked at, so the printed
    // report agrees with the screen it was started from.
    if (p.request.progress)
        return *p.request.progress;
    // The figures come from the first row alone, as the command is run for one project key. The
    // argument order matters: the four quoted values first (hours, labour, materials, total), then
    // the logged hours, labour and materials.
    ProgressFigures figures;
    if (!rows.rows.isEmpty()) {
        figures = ProgressFigures::fromValues(
            rows.value(0, QStringLiteral("Quoted_Hours")), rows.value(0, QStringLiteral("Hours_Cost")),
            rows.value(0, QStringLiteral("Materials_Total")), rows.value(0, QStringLiteral("Quoted_Amount")),
            rows.value(0, QStringLiteral("TotHrs")), rows.value(0, QStringLiteral("TotLab")),
            rows.value(0, QStringLiteral("TotMat")));
    } else {
        // With no project row, seven empty values still go through the same computation, so the
        // captions are set by one rule in both cases and row 0 is never read from an empty set.
        figures = ProgressFigures::fromValues({}, {}, {}, {}, {}, {}, {});
    }
    return ProgressStatistics::compute(figures);
}

// The footer sections of both project reports are created under this name and the caption
// functions look their labels up by it, so the two sides have to share the one constant.
const QString kSection5 = QStringLiteral("Section5");

// Fills the labels that progressInformation() leaves blank. The label names are the link between
// the two: Label28, Label31, Label35 and Label36 are the differences from the top row down, and
// Label34 is the actual total cost. Renaming one there means renaming it here.
void progressCaptions(ReportPreparation &p, const RowSet &rows)
{
    const ProgressTexts t = progressTexts(p, rows);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label28"), t.hoursDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label31"), t.labourDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label35"), t.materialsDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label36"), t.totalDifference);
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label34"), t.completedTotal);
}

// The billing footer has no column of differences, so the total is the one text it needs. It comes
// from the same computation as in the summary, so both reports give the same total for the same
// figures.
void billingCaptions(ReportPreparation &p, const RowSet &rows)
{
    p.layout.setLabelCaption(kSection5, QStringLiteral("Label34"), progressTexts(p, rows).completedTotal);
}

// ---- completed tasks by labour / by client ------------------------------------

// What sets the two grouped reports apart.
struct GroupedKind
{
    // Has to equal the name the report is registered under in registerWorkDoneReports().
    const char *name;
    const char *title;
    const char *source;
    const char *heading;
    // Read from the outermost row set and printed as the heading of the group, so it must be one
    // of that row set's columns.
    const char *groupColumn;  // Employee or Client
    // Becomes the keepTogether setting of the group header, whichever column the report groups by;
    // the labour report sets it and the client report does not.
    bool keepsEmployeeTogether;
};

// Builds three nested levels: the groups, the log entries in a group, and the materials of an
// entry as the detail. The hours column is passed separately as well as inside the entry list
// because its position and width also place the total and the rules; both must be the same column
// or the total no longer stands under its figures.
ReportLayout groupedLog(const GroupedKind &k, const QList<Column> &entry, const QList<ReportControl> &materialLine,
                        const Column &hours, bool entryRule, bool ruleOverTotal)
{
    ReportLayout r;
    r.name = QString::fromLatin1(k.name);
    r.title = QString::fromLatin1(k.title);
    r.dataSource = QString::fromLatin1(k.source);
    r.command = QStringLiteral("Job_Log_Grouping");
    r.orientation = QPageLayout::Landscape;
    r.pageHeader = titleHeader(QString::fromLatin1(k.heading), false);

    // One group a page: the name, the column headings and a rule.
    ReportGroup group;
    group.rowSet = QStringLiteral("Job_Log_Grouping");
    // The height of 38 holds the name from 2 to 18, the column headings from 20 and the rule at
    // 33, with a little room before the first entry.
    group.header = section(QStringLiteral("GroupHeader"), 38);
    group.header.newPageBefore = true;
    group.header.keepTogether = k.keepsEmployeeTogether;
    group.header.add(field(0, 2, 400, 16, QString::fromLatin1(k.groupColumn)).size(11).bold());
    addAll(group.header, headingsOf(entry, 20));
    group.header.add(hrule(0, 33, 0));
    // The group's hours: the sum over the entries printed for it.
    group.footer = section(QStringLiteral("GroupFooter"), 22);
    // Either way the rule lies above the total, which starts at 6. This flag puts it at 2, four
    // units clear of the figure; without the flag it is drawn at 4, closer to the figure.
    if (ruleOverTotal)
        group.footer.add(hrule(hours.x, 2, hours.w));
    // Starting 124 to the left with a width of 120 leaves a gap of 4 before the figure. For the
    // labour report, with hours at 402, the label runs from 278 to 398.
    group.footer.add(label(hours.x - 124, 6, 120, kLine, QStringLiteral("Total  Hours:")).size(8).bold().right());
    if (!ruleOverTotal)
        group.footer.add(hrule(hours.x, 4, hours.w));
    group.footer.add(total(hours.x, 6, hours.w, kLine, QStringLiteral("Job_Log"), QStringLiteral("Hours"))
                         .size(8).bold().right().named(QStringLiteral("TotalHours")));
    // Groups are added from the outermost level inwards, so this one has to come before the
    // entries.
    r.groups << group;

    // The entry line, and under it (taking no room) a short rule or nothing.
    ReportGroup entries;
    entries.rowSet = QStringLiteral("Job_Log");
    entries.header = section(QStringLiteral("EntryHeader"), kRow + 1);
    // The cells come from the same column list as the headings in the group header, which keeps
    // each value under its heading.
    addAll(entries.header, cellsOf(entry, 1));
    entries.footer = section(QStringLiteral("EntryFooter"), 0);
    if (entryRule)
        entries.footer.add(hrule(hours.x, 0, hours.w).weight(0.5));
    r.groups << entries;

    // The innermost level is named here and not in the group list: one detail line is printed per
    // material row of an entry.
    r.detailRowSet = QStringLiteral("Job_Log_Mat");
    r.detail = section(QStringLiteral("Detail"), kRow);
    addAll(r.detail, materialLine);
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// "Material Used:" code, number X description.
QList<ReportControl> materialUsed(qreal x, bool codeGrows, bool numberGrows)
{
    // All positions are offsets from x, with gaps of 4 between the parts: label to 100, code 104
    // to 184, number 188 to 224, the X 228 to 240, description 244 to 494. The callers pass the
    // left edge of one of their entry columns, so the line is indented beneath it.
    ReportControl code = field(x + 104, 1, 80, kLine, QStringLiteral("MaterialCode")).size(8);
    if (codeGrows)
        code.grows();
    ReportControl number = field(x + 188, 1, 36, kLine, QStringLiteral("Number")).size(8).right();
    if (numberGrows)
        number.grows();
    return {label(x, 1, 100, kLine, QStringLiteral("Material Used:")).size(8).italic().right(), code, number,
            label(x + 228, 1, 12, kLine, QStringLiteral("X")).size(8).centred(),
            field(x + 244, 1, 250, kLine, QStringLiteral("MaterialDesc")).size(8).grows()};
}

ReportLayout byLabour()
{
    // Held in a variable of its own because groupedLog() also needs its position. The columns run
    // from 0 to 736 without overlapping; widening one means moving those to its right.
    const Column hours = right({402, 40, QStringLiteral("Hours"), QStringLiteral("Hours")});
    const QList<Column> entry = {
        {0, 70, QStringLiteral("Date Completed"), QStringLiteral("S_Date")},
        grows({74, 150, QStringLiteral("Project"), QStringLiteral("Job")}),
        grows({228, 170, QStringLiteral("Task Completed"), QStringLiteral("Task")}),
        hours,
        grows({448, 288, QStringLiteral("Notes or Comments"), QStringLiteral("Notes")}),
    };
    static const GroupedKind kind{"dataRepEmpProj", "Completed Tasks by Labour", "DataEnvironment6",
                                  "COMPLETED TASKS BY LABOUR", "Employee", true};
    // The 74 lines the materials up with the Project column. Here the number may grow and the code
    // may not, each entry ends with a short rule, and the total's rule is the higher one.
    return groupedLog(kind, entry, materialUsed(74, false, true), hours, true, true);
}

ReportLayout byClient()
{
    // Hours sits further right than in the labour report, at 451, and the total and its rule
    // follow it there. The last column again ends at 736.
    const Column hours = right({451, 40, QStringLiteral("Hours"), QStringLiteral("Hours")});
    const QList<Column> entry = {
        grows({0, 120, QStringLiteral("Project"), QStringLiteral("Job")}),
        {124, 55, QStringLiteral("Date"), QStringLiteral("S_Date")},
        grows({183, 100, QStringLiteral("Labour"), QStringLiteral("Employee")}),
        grows({287, 160, QStringLiteral("Task Completed"), QStringLiteral("Task")}),
        hours,
        grows({495, 241, QStringLiteral("Notes or Comments"), QStringLiteral("Notes")}),
    };
    static const GroupedKind kind{"dataRepClntProj", "Completed Tasks by Client", "DataEnvironment7",
                                  "COMPLETED TASKS BY CLIENT", "Client", false};
    // The 183 lines the materials up with the Labour column. The flags are the reverse of the
    // labour report's: the code may grow, the number may not, and no rule follows an entry.
    return groupedLog(kind, entry, materialUsed(183, true, false), hours, false, false);
}

// ---- project summary and billing -------------------------------------------

ReportControl completion(qreal x, qreal y, qreal w)
{
    return field(x, y, w, kLine, QStringLiteral("Job_Complete"))
        .size(8)
        .bold()
        .yesNo(QStringLiteral("Project COMPLETED"), QStringLiteral("Project NOT Completed"), QString());
}

// A figure the launcher works out (a difference, a total), from the columns
// it speaks for.
ReportControl caption(qreal x, qreal y, qreal w, const QString &name, const QStringList &from)
{
    // The text starts empty and stays so until a caption function sets it by this name, which must
    // therefore match the name used there exactly.
    return label(x, y, w, kLine, QString()).size(8).right().named(name).speaksFor(from);
}

// The project's details as estimated, the heading of the entries and their
// column headings.
ReportSection projectDetails(const QList<Column> &entry, bool summary)
{
    // The height is left at 0 here and set once the controls are in place, at the end of the
    // function.
    ReportSection s = section(QStringLiteral("GroupHeader"), 0);
    s.newPageBefore = true;
    s.add(label(0, 2, 400, 14, QStringLiteral("PROJECT DETAILS (As Estimated)")).size(10).bold());
    s.add(label(0, 20, 100, kLine, QStringLiteral("Project Description:")).size(8).bold());
    s.add(field(104, 20, 340, kLine, QStringLiteral("Job_Desc")).size(8).grows());
    addLabelled(s, 480, 20, 80, QStringLiteral("Project Code:"), 170, QStringLiteral("Job_Code"));
    s.add(label(0, 34, 100, kLine, QStringLiteral("Project Leader:")).size(8).bold());
    ReportControl lead = field(104, 34, 340, kLine, QStringLiteral("Job_Lead")).size(8);
    // In the billing report a long leader's name may take more lines; in the summary it keeps to
    // one.
    if (!summary)
        lead.grows();
    s.add(lead);
    addLabelled(s, 480, 34, 80, QStringLiteral("Client:"), 170, QStringLiteral("Client"));
    addLabelled(s, 0, 48, 100, QStringLiteral("Est Start Date:"), 150, QStringLiteral("Start_Date"));
    // Fills the right half of the line that holds the start date. The billing report leaves that
    // place blank, as it prints no estimated hours.
    if (summary)
        addLabelled(s, 480, 48, 80, QStringLiteral("Est Hours:"), 170, QStringLiteral("Quoted_Hours"));
    addLabelled(s, 0, 62, 100, QStringLiteral("Est Finish Date:"), 150, QStringLiteral("Exp_Finish_Date"));
    s.add(label(0, 82, 400, 14, QStringLiteral("TASKS COMPLETED")).size(10).bold());
    addAll(s, headingsOf(entry, 100));
    s.add(hrule(0, 114, 0));
    // The rule at 114 is the lowest fixed control, so this leaves 4 units before the first entry.
    // Moving the rows above means changing this too.
    s.height = 118;
    return s;
}

// The progress block of the summary: status, estimated against actual costs
// with the differences the launcher set, and the project's dates.
ReportSection progressInformation()
{
    ReportSection s = section(kSection5, 142);
    s.add(hrule(0, 4, 0));
    s.add(label(0, 8, 300, 14, QStringLiteral("PROGRESS INFORMATION")).size(10).bold());
    s.add(label(0, 26, 50, kLine, QStringLiteral("STATUS:")).size(8).bold());
    s.add(completion(54, 26, 200));

    // Three columns of 90 with gaps of 4: estimated 104 to 194, actual 198 to 288, difference 292
    // to 382. The dates block begins at 440, clear of them.
    const qreal est = 104, act = 198, diff = 292, w = 90;
    s.add(label(est, 46, w, kLine, QStringLiteral("Estimated Costs")).size(8).bold().right());
    s.add(label(act, 46, w, kLine, QStringLiteral("Actual Costs")).size(8).bold().right());
    s.add(label(diff, 46, w, kLine, QStringLiteral("Difference")).size(8).bold().right());
    // The actual total cost is the labour and materials logged.
    const QStringList actualTotal{QStringLiteral("TotLab"), QStringLiteral("TotMat")};
    // A null actual column marks the total row, which has no logged column of its own; its actual
    // figure is the Label34 caption instead. The last entry of a row names the label that
    // progressCaptions() fills with the difference.
    const struct { const char *row, *estimated, *actual, *difference; } rows[] = {
        {"Hours:", "Quoted_Hours", "TotHrs", "Label28"},
        {"Cost of Labour:", "Hours_Cost", "TotLab", "Label31"},
        {"Cost of Materials:", "Materials_Total", "TotMat", "Label35"},
        {"Total Cost:", "Quoted_Amount", nullptr, "Label36"},
    };
    // The four rows land at 62, 76, 90 and 104.
    qreal y = 62;
    for (const auto &row : rows) {
        // The first row is recognised by its position, so this number must change together with
        // the starting value above, or the hours would be formatted as money. The comparison is
        // exact because y holds whole numbers throughout.
        const bool hoursRow = y == 62;
        const QString estimated = QString::fromLatin1(row.estimated);
        // Collects the columns a row depends on: Quoted_Hours and TotHrs for the hours, but
        // Quoted_Amount, TotLab and TotMat for the total. The row's label and its difference are
        // both tied to this list, so they are treated alike.
        const QStringList figures = QStringList{estimated} + (row.actual ? QStringList{QString::fromLatin1(row.actual)} : actualTotal);
        s.add(label(0, y, 100, kLine, QString::fromLatin1(row.row)).size(8).bold().speaksFor(figures));
        s.add(field(est, y, w, kLine, estimated).size(8).right().formatted(hoursRow ? QString() : kMoney));
        if (row.actual)
            s.add(field(act, y, w, kLine, QString::fromLatin1(row.actual)).size(8).right().formatted(hoursRow ? QString() : kMoneyFine));
        else
            s.add(caption(act, y, w, QStringLiteral("Label34"), actualTotal).bold());
        s.add(caption(diff, y, w, QString::fromLatin1(row.difference), figures));
        y += 14;
    }

    // The row labels start at 440, the estimated dates fill 530 to 626 and the actual dates 626 to
    // 722. These two columns touch, and their right alignment keeps the dates apart.
    const qreal dates = 440, dw = 96;
    s.add(label(dates, 46, 2 * dw + 90, kLine, QStringLiteral("PROJECT DATES")).size(8).bold().centred());
    s.add(label(dates + 90, 62, dw, kLine, QStringLiteral("Estimated")).size(8).bold().right());
    s.add(label(dates + 90 + dw, 62, dw, kLine, QStringLiteral("Actual")).size(8).bold().right());
    s.add(label(dates, 76, 86, kLine, QStringLiteral("Start Date:")).size(8).bold());
    s.add(field(dates + 90, 76, dw, kLine, QStringLiteral("Start_Date")).size(8).right());
    s.add(field(dates + 90 + dw, 76, dw, kLine, QStringLiteral("DateStarted")).size(8).right());
    s.add(label(dates, 90, 86, kLine, QStringLiteral("Finish Date:")).size(8).bold());
    s.add(field(dates + 90, 90, dw, kLine, QStringLiteral("Exp_Finish_Date")).size(8).right());
    s.add(field(dates + 90 + dw, 90, dw, kLine, QStringLiteral("LastDate")).size(8).right());
    // Starts 20 units further left and is 20 wider than the date column, so the longer text fits
    // while its right edge stays at 722, in line with the date above.
    s.add(label(dates + 90 + dw - 20, 102, dw + 20, kLine, QStringLiteral("(Last Logged Task)")).size(7).italic().right());
    s.add(completion(dates, 122, 2 * dw + 90).centred());
    return s;
}

// The billing summary: status, the actual dates and the actual figures.
ReportSection billingSummary()
{
    // Carries the same section name as the summary's footer, which lets billingCaptions() reach
    // Label34 here. The two footers never meet, since a layout gets one or the other.
    ReportSection s = section(kSection5, 100);
    s.add(hrule(0, 4, 0));
    s.add(label(0, 8, 130, 14, QStringLiteral("PROJECT SUMMARY")).size(10).bold());
    s.add(completion(134, 10, 150));

    const qreal dates = 300;
    s.add(label(dates, 28, 200, kLine, QStringLiteral("Project  Dates")).size(8).bold());
    addLabelled(s, dates, 44, 60, QStringLiteral("Start Date:"), 90, QStringLiteral("DateStarted"));
    addLabelled(s, dates, 58, 60, QStringLiteral("Finish Date:"), 90, QStringLiteral("LastDate"));
    s.add(label(dates + 64, 70, 120, kLine, QStringLiteral("(Last Logged Task)")).size(7).italic());

    // Labels fill 540 to 636 and figures 640 to 736, so the block ends flush with the last column
    // of the entries.
    const qreal sum = 540;
    s.add(label(sum, 28, 196, kLine, QStringLiteral("Summary")).size(8).bold());
    // Rows give their own position here, 14 units apart; the total below continues the series at
    // 86. The hours have an empty format because they are not money.
    const struct { qreal y; const char *row, *column, *format; } rows[] = {
        {44, "Hours:", "TotHrs", ""},
        {58, "Cost of Labour:", "TotLab", "$#,##0.00"},
        {72, "Cost of Materials:", "TotMat", "$#,##0.00"},
    };
    const QStringList actualTotal{QStringLiteral("TotLab"), QStringLiteral("TotMat")};
    for (const auto &row : rows) {
        s.add(label(sum, row.y, 96, kLine, QString::fromLatin1(row.row)).size(8).bold().speaksFor({QString::fromLatin1(row.column)}));
        s.add(field(sum + 100, row.y, 96, kLine, QString::fromLatin1(row.column)).size(8).right()
                  .formatted(QString::fromLatin1(row.format)));
    }
    // The total rests on labour and materials together, so its label and its figure both name the
    // two columns.
    s.add(label(sum, 86, 96, kLine, QStringLiteral("Total Cost:")).size(8).bold().speaksFor(actualTotal));
    s.add(caption(sum + 100, 86, 96, QStringLiteral("Label34"), actualTotal).bold());
    return s;
}

// One builder for both project reports. They share the data source, command, levels and detail
// line; the flag decides the names and titles, whether some fields may grow, and which footer is
// used.
ReportLayout projectReport(bool summary)
{
    ReportLayout r;
    r.name = summary ? QStringLiteral("dataRepProgress") : QStringLiteral("dataRepProInv");
    r.title = summary ? QStringLiteral("Project Summary Report") : QStringLiteral("Project Billing Report");
    r.dataSource = QStringLiteral("DataEnvironment5");
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Landscape;
    r.pageHeader = titleHeader(summary ? QStringLiteral("PROJECT SUMMARY REPORT") : QStringLiteral("PROJECT BILLING REPORT"),
                               true);

    Column employee(58, 100, QStringLiteral("Employee / Labour"), QStringLiteral("Employee"));
    // The flag is set on the column itself, before the list below takes its copy; setting it later
    // would not reach the headings or cells.
    employee.grows = !summary;
    // The materials' costs are printed under each entry, by the detail.
    Column materialsCost = right({558, 86, QStringLiteral("Materials Cost")});
    // The column has a heading but no field of its own, so the column its heading speaks for has
    // to be named separately. The detail prints SubCost at the same 558 and width 86; move both
    // together.
    materialsCost.about = {QStringLiteral("SubCost")};
    const QList<Column> entry = {
        {0, 54, QStringLiteral("Date"), QStringLiteral("S_Date")},
        employee,
        grows({162, 150, QStringLiteral("Task"), QStringLiteral("Task")}),
        right({316, 36, QStringLiteral("Hours"), QStringLiteral("Hours")}),
        grows({358, 196, QStringLiteral("Notes or Comments"), QStringLiteral("Notes")}),
        materialsCost,
        money({650, 86, QStringLiteral("Labour Cost"), QStringLiteral("Est_JobCost")}),
    };

    ReportGroup project;
    project.rowSet = QStringLiteral("Job");
    project.header = projectDetails(entry, summary);
    // The footer closes the project level, so it prints after the project's entries and carries
    // the captions filled in for Section5.
    project.footer = summary ? progressInformation() : billingSummary();
    r.groups << project;

    ReportGroup log;
    log.rowSet = QStringLiteral("JobLog");
    log.header = section(QStringLiteral("JobLogHeader"), kRow + 1);
    addAll(log.header, cellsOf(entry, 1));
    log.footer = section(QStringLiteral("JobLogFooter"), 0);
    r.groups << log;

    // One group row per material used: a level that prints nothing.
    ReportGroup materials;
    // It still has to be listed, because the levels are named from the outside in and this one
    // lies between the entries and the detail rows. Zero height and hidden sections keep it from
    // leaving gaps.
    materials.rowSet = QStringLiteral("JLMat_Grouping");
    materials.header = section(QStringLiteral("JLMatGroupingHeader"), 0);
    materials.header.visible = false;
    materials.footer = section(QStringLiteral("JLMatGroupingFooter"), 0);
    materials.footer.visible = false;
    r.groups << materials;

    r.detailRowSet = QStringLiteral("JLMat");
    // The rule at the foot of the line needs the extra height; two units remain below it.
    r.detail = section(QStringLiteral("Detail"), kRow + 3);
    r.detail.add(label(162, 1, 80, kLine, QStringLiteral("Materials Used:")).size(8).italic());
    r.detail.add(field(244, 1, 30, kLine, QStringLiteral("Number")).size(8).right());
    r.detail.add(field(280, 1, 274, kLine, QStringLiteral("MaterialDesc")).size(8).grows());
    r.detail.add(field(558, 1, 86, kLine, QStringLiteral("SubCost")).size(8).right().formatted(kMoney));
    // From 162 with a width of 482 the rule ends at 644, the right edge of the cost, so it
    // underlines the whole material line and starts level with the Task column.
    r.detail.add(hrule(162, kRow + 1, 482).weight(0.25));
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// The registration takes builders without arguments, so these two fix the flag.
ReportLayout projectSummary() { return projectReport(true); }
ReportLayout projectBilling() { return projectReport(false); }

} // namespace

void registerWorkDoneReports()
{
    using O = ReportOption;
    // The empty last member means no caption step: the totals of the grouped reports are summed by
    // the layout itself. The options name the choices the preparation reads, here the employee and
    // the two dates.
    ReportDefinitions::add({QStringLiteral("dataRepEmpProj"), byLabour, prepareByLabour, {}}, O::Employee | O::DateRange);
    ReportDefinitions::add({QStringLiteral("dataRepClntProj"), byClient, prepareByClient, {}}, O::Client | O::DateRange);
    ReportDefinitions::add({QStringLiteral("dataRepProgress"), projectSummary, prepareProject, progressCaptions},
                           O::ProjectKey);
    // The billing report's launcher unloads the summary data source afterwards.
    // What the work cost is what a billing report is for; the summary
    // without costs still compares hours and dates.
    ReportDefinition billing{QStringLiteral("dataRepProInv"), projectBilling, prepareProject, billingCaptions, false, true};
    // Set before the definition is handed over below. Of the reports registered here, this is the
    // one that asks for a permission as a whole.
    billing.needs = {RoleGate::Use::SeeCosts};
    ReportDefinitions::add(billing, O::ProjectKey);
}
