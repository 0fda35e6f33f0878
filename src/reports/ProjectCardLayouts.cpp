// One project's estimate: the tasks and materials cards, for the client or
// the file, and the two worksheets taken to the site to write the actual
// values beside the estimated ones.  All four share the project details
// block and differ in their list and their ending.  Each comes with the
// preparation of its command: run with the chosen project's key.
#include "reports/DataSources.h"
#include "reports/LayoutKit.h"
#include "reports/ReportDefinition.h"

using namespace LayoutKit;

namespace {

const QColor kLightGrey(190, 190, 190);

// Shared by all four reports, whose layouts all name the command Job. The key goes through
// projectKey first, so the text " 42 " is bound as 42, while "abc" or "-3" is bound as a null
// value. The run still takes place then, and its result is returned as it is.
bool prepareProject(ReportPreparation &p)
{
    return p.run({ReportDefinitions::projectKey(p.request.projectId)});
}

// What sets the four apart.
struct CardKind
{
    // The texts here are read with QString::fromLatin1, so a character outside Latin-1 would print
    // wrongly.
    const char *name;
    const char *title;
    const char *source;      // DataEnvironment10 (tasks) or 3 (materials)
    // Must agree with the materials flag below: the flag picks the column names, and those columns
    // are read from this row set. Nothing checks the pair.
    const char *childRows;   // Job_Task or Mat
    const char *heading;     // the page heading
    const char *listHeading;
    // The two flags together choose one of four column lists in cardLayout. On its own, worksheet
    // also decides the indent, the shape of the rows and the ending.
    bool materials;
    bool worksheet;
};

// The project details block: the project, the client box, the list heading
// and the column headings with a rule under them.
ReportSection detailsBlock(const CardKind &k, const QList<Column> &columns, qreal columnsX)
{
    // The height starts at 0 because the client box is taller on a worksheet; it is set at the end
    // from the final y.
    ReportSection s = section(QStringLiteral("GroupHeader"), 0);
    s.add(label(0, 2, 300, 14, QStringLiteral("PROJECT DETAILS")).size(10).bold());

    // Right-aligned captions everywhere but on the tasks card.
    const bool rightCaptions = k.materials || k.worksheet;
    auto rightLabel = [&](qreal x, qreal y, qreal w, const QString &text) {
        ReportControl l = label(x, y, w, kLine, text).size(8).bold();
        if (rightCaptions)
            l.right();
        return l;
    };

    addLabelled(s, 0, 20, 100, QStringLiteral("Project Code:"), 150, QStringLiteral("Job_Code"));
    s.add(rightLabel(262, 20, 80, QStringLiteral("Project Leader:")));
    s.add(field(346, 20, 95, kLine, QStringLiteral("Job_Lead")).size(8));
    ReportControl contact = field(444, 20, 95, kLine, QStringLiteral("Job_Lead_Con")).size(8);
    if (k.materials && !k.worksheet)
        contact.grows();
    s.add(contact);
    addLabelled(s, 0, 34, 100, QStringLiteral("Project Name:"), 435, QStringLiteral("Job_Desc"));
    addLabelled(s, 0, 48, 100, QStringLiteral("Estimated Start Date:"), 150, QStringLiteral("Start_Date"));
    addLabelled(s, 0, 62, 100, QStringLiteral("Estimated Finish Date:"), 150, QStringLiteral("Exp_Finish_Date"));
    s.add(rightLabel(262, 62, 120, QStringLiteral("Total Hours Estimated:")).grows());
    s.add(field(386, 62, 80, kLine, QStringLiteral("Quoted_Hours")).size(8).grows());

    // The client's details as copied into the project, in a soft grey box.
    qreal y = 84;
    const qreal boxTop = 80;
    // A worksheet gives the caption a line of its own and the client's name the next, which puts
    // the rest 14 lower than on a card. The fax line falls at 126 on a card and at 140 on a
    // worksheet.
    if (k.worksheet) {
        s.add(label(8, y, 200, kLine, QStringLiteral("Client Details")).size(8).bold());
        y += 14;
        s.add(field(8, y, 270, kLine, QStringLiteral("Client")).size(8));
    } else {
        addLabelled(s, 8, y, 40, QStringLiteral("Client:"), 226, QStringLiteral("Client"));
    }
    // Uses the y left by either branch, so the contact stands level with the client's name and not
    // with the worksheet's caption.
    s.add(label(290, y, 80, kLine, QStringLiteral("Client Contact:")).size(8).bold().right());
    s.add(field(374, y, 158, kLine, QStringLiteral("Client_Contact")).size(8));
    y += 14;
    s.add(field(8, y, 270, kLine, QStringLiteral("Client_Address")).size(8));
    s.add(label(290, y, 80, kLine, QStringLiteral("Phone:")).size(8).bold().right());
    s.add(field(374, y, 158, kLine, QStringLiteral("Client_Phone")).size(8));
    y += 14;
    s.add(field(8, y, 150, kLine, QStringLiteral("Client_Suburb")).size(8));
    s.add(field(162, y, 50, kLine, QStringLiteral("Client_State")).size(8));
    s.add(field(216, y, 62, kLine, QStringLiteral("Client_PostCode")).size(8));
    s.add(label(290, y, 80, kLine, QStringLiteral("Mobile Phone:")).size(8).bold().right());
    s.add(field(374, y, 158, kLine, QStringLiteral("Client_Mob_Phone")).size(8));
    y += 14;
    s.add(label(290, y, 80, kLine, QStringLiteral("Fax:")).size(8).bold().right());
    s.add(field(374, y, 158, kLine, QStringLiteral("Client_Fax")).size(8));
    y += 16;
    // Added after its contents because its height depends on them: y is now 142 on a card, giving
    // 62, and 156 on a worksheet, giving 76.
    s.add(box(0, boxTop, 0, y - boxTop).soft().coloured(kLightGrey));

    y += 8;
    s.add(label(0, y, 300, 14, QString::fromLatin1(k.listHeading)).size(10).bold());
    y += 18;
    // Only this copy is moved. The caller's list keeps its own positions, and the rows must be
    // given the same columnsX or they will not line up under these headings.
    QList<Column> shifted = columns;
    for (Column &c : shifted)
        c.x += columnsX;
    addAll(s, headingsOf(shifted, y));
    y += kLine + 3;
    s.add(hrule(0, y, 0));
    s.height = y + 4;
    return s;
}

// The cards close with the totals stored with the project.
ReportSection cardTotals()
{
    ReportSection s = section(QStringLiteral("GroupFooter"), 74);
    s.add(hrule(0, 4, 0));
    s.add(label(0, 8, 300, 14, QStringLiteral("PROJECT  TOTALS")).size(10).bold());
    // The first two lines are 14 apart and the last 18, which leaves room for the rule at 54
    // between the two parts and the project total.
    const struct { qreal y; const char *caption; const char *column; } lines[] = {
        {26, "Labour Total Estimation:", "Hours_Cost"},
        {40, "Materials Total Estimation:", "Materials_Total"},
        {58, "Project Total Estimation:", "Quoted_Amount"},
    };
    for (const auto &l : lines) {
        s.add(label(200, l.y, 150, kLine, QString::fromLatin1(l.caption)).size(8).bold());
        s.add(field(354, l.y, 100, kLine, QString::fromLatin1(l.column)).size(8).bold().right().grows().formatted(kMoney));
    }
    s.add(hrule(200, 54, 150));
    return s;
}

// The worksheets close with a rule across the page.
ReportSection worksheetEnding()
{
    ReportSection s = section(QStringLiteral("GroupFooter"), 8);
    s.add(hrule(0, 4, 0));
    return s;
}

// A worksheet row: "Estimated:" with the estimate, then "Actual:" with an
// empty box to write in under each column named, then a light grey rule.
ReportSection worksheetRow(const QList<Column> &columns, const QStringList &writeIn, qreal columnsX)
{
    // The 42 is shared out from the top: the estimate at 1, the boxes from 16 to 34, the light
    // rule at 38 and 4 more below it. Changing one of these means checking the others.
    ReportSection s = section(QStringLiteral("Detail"), 42);
    s.add(label(0, 1, 50, kLine, QStringLiteral("Estimated:")).size(8).bold());
    QList<Column> shifted = columns;
    for (Column &c : shifted)
        c.x += columnsX;
    addAll(s, cellsOf(shifted, 1));
    s.add(label(0, 20, 50, kLine, QStringLiteral("Actual:")).size(8).bold());
    // Goes over the moved columns so that each box sits exactly under its estimate: Hours, at 260
    // and 40 wide, gets a box at 316 of the same width.
    for (const Column &c : shifted) {
        // Matched on the data column's name, not on the printed heading, and case counts. A name
        // in writeIn that fits no column simply gives no box.
        if (writeIn.contains(c.column))
            s.add(box(c.x, 16, c.w, 18).named(QStringLiteral("box") + c.column));
    }
    s.add(hrule(0, 38, 0).coloured(kLightGrey));
    return s;
}

// Builds the whole layout afresh from the kind at each call. The column list is chosen first,
// since the headings in the group header and the cells in the rows are both made from it.
ReportLayout cardLayout(const CardKind &k)
{
    ReportLayout r;
    r.name = QString::fromLatin1(k.name);
    r.title = QString::fromLatin1(k.title);
    r.dataSource = QString::fromLatin1(k.source);
    // The command that prepareProject runs. The group below reads its rows under the same name,
    // while the list rows come from the kind's childRows.
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Portrait;
    r.pageHeader = titleHeader(QString::fromLatin1(k.heading), false);
    r.detailRowSet = QString::fromLatin1(k.childRows);

    QList<Column> columns;
    QStringList writeIn;
    // Leaves room at the left for the captions "Estimated:" and "Actual:", which are 50 wide. The
    // worksheet columns end at 483, so with 56 added they reach 539, the same right edge as the
    // cards.
    const qreal worksheetX = k.worksheet ? 56 : 0;
    if (!k.materials && !k.worksheet) {
        // Each entry gives x, width, heading and data column. Neighbours are kept 4 to 6 apart:
        // Step ends at 30 and Task begins at 34. Widening one column means moving those after it.
        columns = {{0, 30, QStringLiteral("Step"), QStringLiteral("Step")},
                   grows({34, 170, QStringLiteral("Task"), QStringLiteral("Task")}),
                   {208, 58, QStringLiteral("Task Date"), QStringLiteral("Task_Date")},
                   {270, 36, QStringLiteral("Hours"), QStringLiteral("Hours")},
                   money({310, 70, QStringLiteral("Task Cost"), QStringLiteral("Sub_Total")}),
                   grows({386, 153, QStringLiteral("Employee / Labour"), QStringLiteral("Employee")})};
    } else if (!k.materials) {
        columns = {{0, 28, QStringLiteral("Step"), QStringLiteral("Step")},
                   grows({32, 160, QStringLiteral("Task"), QStringLiteral("Task")}),
                   {196, 60, QStringLiteral("Task Date"), QStringLiteral("Task_Date")},
                   right({260, 40, QStringLiteral("Hours"), QStringLiteral("Hours")}),
                   grows({306, 177, QStringLiteral("Employee / Labour"), QStringLiteral("Employee")})};
        // These must repeat data column names from the list just above. Step and Task get no box,
        // as they only identify the row.
        writeIn = {QStringLiteral("Task_Date"), QStringLiteral("Hours"), QStringLiteral("Employee")};
    } else if (!k.worksheet) {
        columns = {{0, 70, QStringLiteral("Part No."), QStringLiteral("MaterialCode")},
                   grows({74, 180, QStringLiteral("Material Description"), QStringLiteral("MaterialDesc")}),
                   centred({258, 62, QStringLiteral("No. Required"), QStringLiteral("Number")}),
                   money({324, 70, QStringLiteral("Cost"), QStringLiteral("SubCost")}),
                   grows({398, 68, QStringLiteral("Location"), QStringLiteral("Location")}),
                   grows({470, 69, QStringLiteral("Supplier"), QStringLiteral("Supplier")})};
    } else {
        columns = {{0, 66, QStringLiteral("Part No."), QStringLiteral("MaterialCode")},
                   grows({70, 170, QStringLiteral("Material Description"), QStringLiteral("MaterialDesc")}),
                   centred({244, 62, QStringLiteral("No. Required"), QStringLiteral("Number")}),
                   grows({310, 85, QStringLiteral("Location"), QStringLiteral("Location")}),
                   grows({399, 84, QStringLiteral("Supplier"), QStringLiteral("Supplier")})};
        writeIn = {QStringLiteral("Number")};
    }

    ReportGroup project;
    project.rowSet = QStringLiteral("Job");
    // Takes the unmoved columns together with the offset, as worksheetRow does below. Adding the
    // offset to the list here as well would move everything twice.
    project.header = detailsBlock(k, columns, worksheetX);
    project.footer = k.worksheet ? worksheetEnding() : cardTotals();
    r.groups << project;
    if (k.worksheet) {
        r.detail = worksheetRow(columns, writeIn, worksheetX);
    } else {
        // The cells need no offset, because worksheetX is 0 for a card and the headings were
        // therefore not moved either.
        r.detail = section(QStringLiteral("Detail"), kRow);
        addAll(r.detail, cellsOf(columns, 1));
    }
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// The two flags at the end are materials, then worksheet. These four constants last as long as the
// program, which the registration below depends on.
const CardKind kTasksCard{"dataRepProTask", "Project Card - Estimate (Tasks)", "DataEnvironment10", "Job_Task",
                          "PROJECT CARD - ESTIMATES (TASKS)", "TASK ESTIMATES", false, false};
const CardKind kMaterialsCard{"dataRepProMat", "Project Card - Estimate (Materials)", "DataEnvironment3", "Mat",
                              "PROJECT CARD - ESTIMATES (MATERIALS)", "MATERIAL ESTIMATES", true, false};
const CardKind kTasksWorksheet{"dataRpProTaskNC", "Worksheet for Task Completions", "DataEnvironment10", "Job_Task",
                               "WORKSHEET FOR TASK COMPLETIONS", "TASKS", false, true};
const CardKind kMaterialsWorksheet{"dataRpProMatNC", "Worksheet for Material Requirements", "DataEnvironment3", "Mat",
                                   "WORKSHEET FOR MATERIAL USAGE", "MATERIALS", true, true};

} // namespace

void registerProjectCardReports()
{
    // Each layout function keeps only the pointer k and follows it when the report is built, long
    // after this loop has ended. A kind held in a local variable would be gone by then. ProjectKey
    // marks the one request value these reports read.
    for (const CardKind *k : {&kTasksCard, &kMaterialsCard, &kTasksWorksheet, &kMaterialsWorksheet})
        ReportDefinitions::add({QString::fromLatin1(k->name), [k] { return cardLayout(*k); }, prepareProject, {}},
                               ReportOption::ProjectKey);
}
