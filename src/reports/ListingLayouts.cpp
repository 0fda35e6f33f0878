// The listing reports: the three master lists, the out-of-office log sheet,
// the incomplete tasks, the list of projects and the invoice status report,
// each with the preparation of its command.
//
// Positions are in points inside the margins.  Portrait pages leave at least
// 539 points across (A4), landscape pages at least 736 (US Letter); every
// layout here fits both papers.
#include "reports/DataSources.h"
#include "invoices/InvoiceStatusAmounts.h"
#include "reports/LayoutKit.h"
#include "reports/ReportDefinition.h"
#include "reports/Reports.h"

using namespace Controls;
using namespace LayoutKit;

namespace {

// ---- labour listing --------------------------------------------------------

ReportLayout labourListing()
{
    // Two row sets are nested here: Emp_Grouping makes the groups, headed by their Type, and Emp
    // supplies the detail lines under each. The last column ends at 465 + 70 = 535 points, which
    // keeps within the 539 a portrait page leaves at least.
    ReportLayout r;
    r.name = QStringLiteral("dataRepEmp");
    r.title = QStringLiteral("Labour Listing");
    r.dataSource = QStringLiteral("DataEnvironment9");
    r.command = QStringLiteral("Emp_Grouping");
    r.orientation = QPageLayout::Portrait;

    r.pageHeader.name = QStringLiteral("PageHeader");
    r.pageHeader.height = 28;
    r.pageHeader.add(title(QStringLiteral("LABOUR  LIST"), true));

    ReportGroup type;
    type.rowSet = QStringLiteral("Emp_Grouping");
    type.header.name = QStringLiteral("GroupHeader");
    type.header.height = 48;
    type.header.add(field(0, 4, 250, 14, QStringLiteral("Type")).size(11).bold());
    // The three rate columns have headings of two separate labels, such as "Hourly" over "Cost
    // Rate". Both labels name the same field through speaksFor, so that neither line is left
    // standing if that column is left out. A new line of heading over a rate needs the same call.
    const QString cost = QStringLiteral("Emp_CRate"), markUp = QStringLiteral("Emp_Incr"), charge = QStringLiteral("Emp_SRate");
    type.header.add(label(330, 22, 70, 10, QStringLiteral("Hourly")).size(7).right().columned().speaksFor({cost}));
    type.header.add(label(405, 22, 55, 10, QStringLiteral("%")).size(7).centred().columned().speaksFor({markUp}));
    type.header.add(label(465, 22, 70, 10, QStringLiteral("Hourly")).size(7).right().columned().speaksFor({charge}));
    // The column headings belong to the group header, not the page header, so they are repeated
    // under each Type. They start at 32 and are 11 high, ending at 43; the rule at 45 and the
    // section height of 48 follow from that and move with them.
    type.header.add(heading(0, 32, 150, QStringLiteral("Name")));
    type.header.add(heading(155, 32, 170, QStringLiteral("Contact")));
    type.header.add(heading(330, 32, 70, QStringLiteral("Cost Rate")).right().speaksFor({cost}));
    type.header.add(heading(405, 32, 55, QStringLiteral("Mark up")).centred().speaksFor({markUp}));
    type.header.add(heading(465, 32, 70, QStringLiteral("Charge Rate")).right().speaksFor({charge}));
    type.header.add(hrule(0, 45, 535));
    // An empty footer of 10 points, there for the gap it leaves before the next Type.
    type.footer.name = QStringLiteral("GroupFooter");
    type.footer.height = 10;
    r.groups << type;

    r.detailRowSet = QStringLiteral("Emp");
    // The x and width of each cell repeat those of its heading in the group header above. Nothing
    // ties the two together, so a column that is moved or resized has to be changed in both
    // places.
    r.detail = detailOf({
        cell(0, 150, QStringLiteral("Emp_Name")),
        cell(155, 170, QStringLiteral("Contact")),
        cell(330, 70, QStringLiteral("Emp_CRate")).formatted(kMoney).right(),
        cell(405, 55, QStringLiteral("Emp_Incr")).formatted(QStringLiteral("0.0")).centred(),
        cell(465, 70, QStringLiteral("Emp_SRate")).formatted(kMoney).right(),
    });
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- client listing --------------------------------------------------------

ReportLayout clientListing()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepClients");
    r.title = QStringLiteral("Client Listing");
    r.dataSource = QStringLiteral("DataEnvironment8");
    r.command = QStringLiteral("Clients");
    r.orientation = QPageLayout::Landscape;

    // A local type that hides LayoutKit::Column inside this function. One table gives both heading
    // and cell, so they cannot drift apart. Columns are 3 points apart: the first ends at 55 and
    // the second starts at 58. The last ends at 666 + 68 = 734, so only 2 of the 736 points of a
    // landscape page are left for widening.
    struct Column { qreal x, w; const char *heading; const char *column; bool grows; };
    const Column columns[] = {
        {0, 55, "Client Code", "Code", false},
        {58, 110, "Client Name", "Client", true},
        {171, 85, "Contact Name", "Client_Contact", true},
        {259, 110, "Address", "Client_Address", true},
        {372, 70, "Suburb", "Client_Suburb", true},
        {445, 35, "State", "Client_State", true},
        {483, 38, "P/code", "Client_PostCode", true},
        {524, 68, "Phone", "Client_Phone", true},
        {595, 68, "Mobile", "Client_Mob_Phone", true},
        {666, 68, "Fax", "Client_Fax", false},
    };
    QList<ReportControl> headings, fields;
    for (const Column &c : columns) {
        // The y of 0 is a placeholder, since titledHeader moves each heading to its own row at 26.
        // The texts are read as Latin-1, so a heading with characters beyond that set would need
        // another conversion.
        headings << heading(c.x, 0, c.w, QString::fromLatin1(c.heading));
        ReportControl f = cell(c.x, c.w, QString::fromLatin1(c.column));
        // Code and Fax keep their one-line height; the other columns may take more height for a
        // long value.
        if (c.grows)
            f.grows();
        fields << f;
    }
    // With one row of headings, titledHeader puts the rule at 26 + 11 + 3 = 40 and makes the
    // section 44 high.
    r.pageHeader = titledHeader(QStringLiteral("CLIENT LISTING"), true, headings);
    r.detailRowSet = QStringLiteral("Clients");
    r.detail = detailOf(fields);
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- materials master list -------------------------------------------------

ReportLayout materialsList()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepMat");
    r.title = QStringLiteral("Materials Master List");
    r.dataSource = QStringLiteral("DataEnvironment1");
    r.command = QStringLiteral("Materials");
    r.orientation = QPageLayout::Landscape;

    // Both prices name their field with speaksFor, which ties each heading to its cell in the
    // detail below. Positions are written twice, here and in the detail, and must agree. The last
    // column ends at 630 + 100 = 730 of the 736 points available.
    r.pageHeader = titledHeader(QStringLiteral("Materials Master List"), true,
                                {heading(0, 0, 90, QStringLiteral("Part No / Code")),
                                 heading(95, 0, 230, QStringLiteral("Material Description")),
                                 heading(330, 0, 75, QStringLiteral("Unit Price")).right()
                                     .speaksFor({QStringLiteral("Unit_Purchase_Price")}),
                                 heading(410, 0, 75, QStringLiteral("Sell Price")).right()
                                     .speaksFor({QStringLiteral("Unit_Sale_Price")}),
                                 heading(495, 0, 130, QStringLiteral("Supplier")),
                                 heading(630, 0, 100, QStringLiteral("Location"))});
    r.detailRowSet = QStringLiteral("Materials");
    r.detail = detailOf({
        cell(0, 90, QStringLiteral("Code")),
        cell(95, 230, QStringLiteral("Material")).grows(),
        cell(330, 75, QStringLiteral("Unit_Purchase_Price")).formatted(kMoney).right(),
        cell(410, 75, QStringLiteral("Unit_Sale_Price")).formatted(kMoney).right(),
        cell(495, 130, QStringLiteral("Supplier")).grows(),
        cell(630, 100, QStringLiteral("Location")).grows(),
    });
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- out-of-office log sheet -----------------------------------------------

ReportLayout outOfOfficeLogSheet()
{
    ReportLayout r;
    r.name = QStringLiteral("dataRepOOLog");
    r.title = QStringLiteral("Out of Office Log Sheet");
    r.dataSource = QStringLiteral("DataEnvironment4");
    r.command = QStringLiteral("job");
    r.orientation = QPageLayout::Landscape;

    // The whole form, title and empty table, is drawn in the report header with labels and rules.
    // The reference writes straight into the layout, so nothing has to be copied back at the end.
    ReportSection &h = r.reportHeader;
    h.name = QStringLiteral("ReportHeader");
    h.add(title(QStringLiteral("Project Log Sheet for Out-Of-Office Entry"), true));
    h.add(label(-300, 28, 300, 14, QStringLiteral("Employee / Labour:________________________")).size(10).right());

    // Only widths are given here; the left edge of a column is the running sum of the widths
    // before it. They add up to 731, so the table fits the 736 points of a landscape page with 5
    // to spare. Each entry in the heading list is one printed line.
    struct Column { qreal w; QStringList heading; bool centred; };
    const QList<Column> columns = {
        {55, {QStringLiteral("Date")}, false},
        {100, {QStringLiteral("Project")}, false},
        {88, {QStringLiteral("Client")}, false},
        {100, {QStringLiteral("Task")}, false},
        {48, {QStringLiteral("No. Hours")}, true},
        {100, {QStringLiteral("Materials Used")}, false},
        {44, {QStringLiteral("No. Used")}, true},
        {86, {QStringLiteral("Notes or Comments")}, false},
        {55, {QStringLiteral("Project Date"), QStringLiteral("Completed")}, true},
        {55, {QStringLiteral("Entered into"), QStringLiteral("Computer")}, true},
    };
    // The frame is worked out from these numbers: 52 + 26 + 12 * 30 puts the bottom at 438.
    // Changing the number or height of the rows moves the rules, the column lines and the section
    // height together.
    const qreal top = 52, headingHeight = 26, rowHeight = 30;
    const int writingRows = 12;
    const qreal bottom = top + headingHeight + writingRows * rowHeight;
    qreal x = 0;
    for (const Column &c : columns) {
        for (int line = 0; line < c.heading.size(); ++line) {
            // A heading of one line is lowered by 6 points to sit about midway in the 26-point
            // band: it starts at 60, while a pair of lines starts at 54 and 65. The 2 points taken
            // off each side keep the text clear of the column rules.
            ReportControl l = heading(x + 2, top + 2 + line * 11 + (c.heading.size() == 1 ? 6 : 0), c.w - 4,
                                      c.heading[line]).size(7.5);
            if (c.centred)
                l.centred();
            h.add(l);
        }
        // Draws the left edge of this column before x moves on to the next one.
        h.add(vrule(x, top, bottom - top));
        x += c.w;
    }
    // After the loop x stands at the right edge of the last column, so this rule closes the table,
    // and the same value serves as the width of the horizontal rules.
    h.add(vrule(x, top, bottom - top));
    const qreal tableWidth = x;
    h.add(hrule(0, top, tableWidth));
    // Runs to writingRows inclusive, because 12 rows need 13 rules: the first lies under the
    // headings at 78 and the last at 78 + 360 = 438, exactly where the vertical rules end.
    for (int row = 0; row <= writingRows; ++row)
        h.add(hrule(0, top + headingHeight + row * rowHeight, tableWidth));
    h.height = bottom + 8;

    // Bound to every project, but the detail has no height: nothing of the
    // data is printed.
    r.detailRowSet = QStringLiteral("job");
    r.detail.name = QStringLiteral("Detail");
    r.detail.height = 0;

    // Unlike the other layouts here, this one sets no standard page footer and closes with a
    // report footer instead.
    r.reportFooter.name = QStringLiteral("ReportFooter");
    r.reportFooter.height = 16;
    r.reportFooter.add(label(0, 2, 250, 12, QStringLiteral("%D")).grows().named(QStringLiteral("lblDate")));
    return r;
}

// ---- incomplete tasks ------------------------------------------------------

ReportLayout incompleteTasks()
{
    ReportLayout r;
    r.name = QStringLiteral("dtaRepUTasks");
    r.title = QStringLiteral("Incomplete Tasks");
    r.dataSource = QStringLiteral("DataEnvironment11");
    r.command = QStringLiteral("Tasks");
    r.orientation = QPageLayout::Portrait;

    // The trailing 2 asks for headings two lines high, which gives "Due Date for Task" room in a
    // column 60 points wide. It puts the rule at 26 + 22 + 3 = 51 and the detail starts after 55.
    // The order promised in the title comes from incompleteTasksQuery, not from this layout.
    r.pageHeader = titledHeader(QStringLiteral("INCOMPLETE TASKS (Ordered by Task Date)"), false,
                                {heading(0, 0, 130, QStringLiteral("Project")),
                                 heading(135, 0, 30, QStringLiteral("Step")),
                                 heading(170, 0, 130, QStringLiteral("Task")),
                                 heading(305, 0, 40, QStringLiteral("Hours")).centred(),
                                 heading(350, 0, 60, QStringLiteral("Due Date for Task")).grows(),
                                 heading(415, 0, 120, QStringLiteral("Employee / Labour"))},
                                2);
    r.detailRowSet = QStringLiteral("Tasks");
    // Project, Task and Employee may grow, so a long name does not have to fit 13 points of
    // height. The date is written day first with a two-digit year: 5 March 2024 gives 5/03/24.
    r.detail = detailOf({
        cell(0, 130, QStringLiteral("Project")).grows(),
        cell(135, 30, QStringLiteral("Step")),
        cell(170, 130, QStringLiteral("Task")).grows(),
        cell(305, 40, QStringLiteral("Hours")).centred(),
        cell(350, 60, QStringLiteral("Task_Date")).formatted(QStringLiteral("d/MM/yy")),
        cell(415, 120, QStringLiteral("Employee")).grows(),
    });
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- list of projects ------------------------------------------------------

ReportLayout projectList()
{
    ReportLayout r;
    r.name = QStringLiteral("DataRepProList");
    r.title = QStringLiteral("List of Projects in Master File");
    r.dataSource = QStringLiteral("DataEnvironment2");
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Landscape;

    ReportSection &h = r.pageHeader;
    h.name = QStringLiteral("PageHeader");
    h.add(title(QStringLiteral("LIST OF PROJECTS IN MASTER FILE"), true));
    // This header is built by hand because titledHeader has no place for the extra line under the
    // headings. The headings take 26 to 48, "Estimates" starts at 49, the rule lies at 62 and the
    // section ends at 66.
    const qreal y = 26, two = 2 * kLine;
    h.add(label(0, y, 50, two, QStringLiteral("Project Code")).size(8).bold().grows());
    h.add(label(53, y, 145, two, QStringLiteral("Project  Description")).size(8).bold());
    h.add(label(201, y, 105, two, QStringLiteral("Client")).size(8).bold());
    h.add(label(309, y, 48, two, QStringLiteral("Start Date")).size(8).bold().right().grows());
    h.add(label(360, y, 48, two, QStringLiteral("Finish Date")).size(8).bold().right().grows());
    h.add(label(411, y, 40, two, QStringLiteral("Est Hours")).size(8).bold().centred().grows());
    // Each amount heading is tied to its field by name, and the names must match the columns used
    // in the detail cells below.
    const QString hoursCost = QStringLiteral("Hours_Cost"), materials = QStringLiteral("Materials_Total"),
                  amount = QStringLiteral("Quoted_Amount");
    h.add(label(454, y, 66, two, QStringLiteral("Hours Cost")).size(8).bold().right().grows().columned().speaksFor({hoursCost}));
    h.add(label(523, y, 66, two, QStringLiteral("Materials Total")).size(8).bold().right().grows().columned()
              .speaksFor({materials}));
    h.add(label(592, y, 66, two, QStringLiteral("Total Amount")).size(8).bold().right().grows().columned().speaksFor({amount}));
    // This heading is columned although it names no field, so it counts as one of the row of
    // columns and can close up with them when an amount to its left is left out.
    h.add(label(661, y, 50, two, QStringLiteral("Job Complete")).size(8).bold().centred().grows().columned());
    // Spans the columns from Start Date to Total Amount: 309 + 349 = 658, which is also 592 + 66.
    // It has to be resized when one of those columns changes.
    h.add(label(309, y + two + 1, 349, kLine, QStringLiteral("Estimates")).size(8).italic().centred().columned());
    h.add(hrule(0, y + two + kLine + 3, 0));
    h.height = y + two + kLine + 7;

    r.detailRowSet = QStringLiteral("Job");
    // The three amounts use the finer money format, with at least two and at most four decimals:
    // 12.5 prints as $12.50 and 12.3456 as $12.3456.
    r.detail = detailOf({
        cell(0, 50, QStringLiteral("Job_Code")),
        cell(53, 145, QStringLiteral("Job_Desc")).grows(),
        cell(201, 105, QStringLiteral("Client")).grows(),
        cell(309, 48, QStringLiteral("Start_Date")).right(),
        cell(360, 48, QStringLiteral("Exp_Finish_Date")).right(),
        cell(411, 40, QStringLiteral("Quoted_Hours")).centred(),
        cell(454, 66, QStringLiteral("Hours_Cost")).formatted(kMoneyFine).right(),
        cell(523, 66, QStringLiteral("Materials_Total")).formatted(kMoneyFine).right(),
        cell(592, 66, QStringLiteral("Quoted_Amount")).formatted(kMoneyFine).right(),
        cell(661, 50, QStringLiteral("Job_Complete")).yesNo(QStringLiteral("Yes"), QStringLiteral("No"), QString()).centred(),
    });
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- invoice status --------------------------------------------------------

ReportLayout invoiceStatus()
{
    // The columns fill the landscape width completely, since the notes end at 624 + 112 = 736.
    // Widening one means taking the space from another.
    ReportLayout r;
    r.name = QStringLiteral("dataRepInv");
    r.title = QStringLiteral("Invoice Status Report");
    r.dataSource = QStringLiteral("DataEnvironment2");
    r.command = QStringLiteral("Job");
    r.orientation = QPageLayout::Landscape;

    // Each project's invoiced, paid and outstanding amounts (from the
    // issued invoices) and their grand totals at the end.
    r.pageHeader = titledHeader(QStringLiteral("INVOICE STATUS REPORT"), false,
                                {heading(0, 0, 40, QStringLiteral("Complete")),
                                 heading(44, 0, 46, QStringLiteral("Code")),
                                 heading(94, 0, 120, QStringLiteral("Project Description")),
                                 heading(218, 0, 90, QStringLiteral("Client")),
                                 heading(312, 0, 52, QStringLiteral("Invoice Date")),
                                 heading(368, 0, 52, QStringLiteral("Invoice Paid")),
                                 heading(424, 0, 62, QStringLiteral("Invoiced")).right(),
                                 heading(490, 0, 62, QStringLiteral("Paid")).right(),
                                 heading(556, 0, 62, QStringLiteral("Outstanding")).right(),
                                 heading(624, 0, 112, QStringLiteral("Invoice Notes"))});
    r.detailRowSet = QStringLiteral("Job");
    // At least two lines a row, so that notes have room.
    r.detail = detailOf({cell(0, 40, QStringLiteral("Job_Complete"))
                             .yesNo(QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("-")),
                         cell(44, 46, QStringLiteral("Job_Code")).grows(),
                         cell(94, 120, QStringLiteral("Job_Desc")).grows(),
                         cell(218, 90, QStringLiteral("Client")).grows(),
                         cell(312, 52, QStringLiteral("Invoice_Date")),
                         cell(368, 52, QStringLiteral("Invoice_Paid")),
                         cell(424, 62, QStringLiteral("Invoiced")).formatted(kMoney).right(),
                         cell(490, 62, QStringLiteral("Amount_Paid")).formatted(kMoney).right(),
                         cell(556, 62, QStringLiteral("Outstanding")).formatted(kMoney).right(),
                         cell(624, 112, QStringLiteral("Invoice_Notes")).grows()},
                        2 * kLine + 4);
    // cell() makes a field one line high, 11 points, so the taller section alone would not give
    // the text a second line. Here every field becomes 24 high; starting at 1, it ends at 25
    // within the 26 points of the row. The loop has to come after the detail is filled.
    for (ReportControl &c : r.detail.controls)
        c.rect.setHeight(2 * kLine + 2);
    r.reportFooter.name = QStringLiteral("ReportFooter");
    // The rule covers exactly the three amount columns, from 424 to 618, and the totals below
    // repeat their positions and widths so that they line up with the figures.
    r.reportFooter.add(hrule(424, 2, 194));
    r.reportFooter.add(label(312, 6, 108, kLine, QStringLiteral("Grand totals")).size(8).bold());
    // The three total labels are laid out without text; the layout fixes only their place and
    // their names. The names identify them to whatever fills them in, so they should not be
    // changed on their own.
    r.reportFooter.add(label(424, 6, 62, kLine, QString()).size(8).bold().right().named(QStringLiteral("lblTotInvoiced")));
    r.reportFooter.add(label(490, 6, 62, kLine, QString()).size(8).bold().right().named(QStringLiteral("lblTotPaid")));
    r.reportFooter.add(label(556, 6, 62, kLine, QString()).size(8).bold().right().named(QStringLiteral("lblTotOutstanding")));
    r.reportFooter.height = 6 + kLine + 4;
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// ---- preparations ----------------------------------------------------------

QString projectText(ReportRequest::ProjectStatus status)
{
    // Gives the table name with its condition, as one piece of text for runText. The switch has no
    // default, so a compiler can warn when a new status is added; until it is handled, such a
    // status would list every project.
    switch (status) {
    case ReportRequest::ProjectStatus::Completed: return QStringLiteral("Job WHERE Job_Complete = True");
    case ReportRequest::ProjectStatus::Incomplete: return QStringLiteral("Job WHERE Job_Complete = False");
    case ReportRequest::ProjectStatus::All: break;
    }
    return QStringLiteral("Job");
}

// A project without an invoice date is in neither list. One with an invoice date and no paid date
// is in both, and one with both dates appears only when the status is something other than
// SentNotPaid.
QString invoiceText(ReportRequest::InvoiceStatus status)
{
    return status == ReportRequest::InvoiceStatus::SentNotPaid
        ? QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null) AND ((Job.Invoice_Paid) Is Null))")
        : QStringLiteral("Job WHERE (((Job.Invoice_Date) Is Not Null))");
}

// The rows must have been read before they can be sorted, and a failed read ends the preparation
// there, leaving nothing to sort. The order by Code is set on the rows, not in the query text.
bool prepareClients(ReportPreparation &p)
{
    if (!p.runText(QStringLiteral("Client")))
        return false;
    p.source.sortBy(p.command(), QStringLiteral("Code"));
    return true;
}

// The incomplete tasks serve two items of the Reporting Module, one for a
// project and one for a labourer; each keeps that item's name.
QString incompleteTasksTitle(const ReportRequest &r)
{
    // A client or a start date makes the request more than one of the two plain items, so it gets
    // the general title. A project alone gives "Incomplete Tasks for a Project"; a project
    // together with an employee falls through both tests to "Incomplete Tasks".
    const bool others = !r.client.isEmpty() || r.from.isValid();
    if (!others && !r.project.isEmpty() && r.employee.isEmpty())
        return QStringLiteral("Incomplete Tasks for a Project");
    if (!others && r.project.isEmpty() && !r.employee.isEmpty())
        return QStringLiteral("Incomplete Tasks by Labour");
    return QStringLiteral("Incomplete Tasks");
}

// Takes its query from the same function as the grid of the tasks screen, so paper and screen
// follow one rule for what is incomplete. The values travel beside the text, in the order of its
// placeholders.
bool prepareIncompleteTasks(ReportPreparation &p)
{
    QVariantList parameters;
    const QString sql = Reports::incompleteTasksQuery(p.request, &parameters);
    return p.setText(sql, parameters);
}

} // namespace

// Starts from a fixed condition and adds one more for each filter that is set, with a ? in the
// text and its value in the list. For employee "Ann" and project "Shed" the text gains "AND
// Employee = ? AND Project = ?" and the list holds Ann, Shed. Because values are bound and not
// pasted in, a name with an apostrophe does not break the statement. The parameters pointer is
// used without a test and must not be null.
QString Reports::incompleteTasksQuery(const ReportRequest &request, QVariantList *parameters)
{
    // Tasks of saved projects only: a project card that never saved leaves
    // estimate rows under a provisional (negative) key.
    QString sql = QStringLiteral("SELECT * FROM Job_Task WHERE Task_Completed = 0 AND Job_ID > 0");
    // Placeholders are matched by position, so values left in a list the caller used before would
    // shift every filter.
    parameters->clear();
    // An empty text means no filter, not a search for blank names. Each addition can begin with
    // AND because the base query already has its WHERE. Text and value must be added together and
    // in the same order.
    if (!request.employee.isEmpty()) {
        sql += QStringLiteral(" AND Employee = ?");
        *parameters << request.employee;
    }
    if (!request.client.isEmpty()) {
        sql += QStringLiteral(" AND Client = ?");
        *parameters << request.client;
    }
    if (!request.project.isEmpty()) {
        sql += QStringLiteral(" AND Project = ?");
        *parameters << request.project;
    }
    // The range counts only when both dates are valid. BETWEEN includes both ends, so 1 to 8 March
    // takes in tasks due on either day. A task without a due date matches no range and drops out
    // as soon as one is set.
    if (request.from.isValid() && request.to.isValid()) {
        sql += QStringLiteral(" AND Task_Date BETWEEN ? AND ?");
        *parameters << request.from << request.to;
    }
    // Tasks due on the same day come in the order they were estimated, the
    // same in every grid and report that runs this query.
    sql += QStringLiteral(" ORDER BY Task_Date ASC, Task_ID ASC");
    return sql;
}

// Ties each report name to the function that builds its layout and, where there is one, to the
// preparation of its command. The name is the key a request carries and is repeated in the layout,
// so the spelling, including odd capitals such as DataRepProList, has to agree in each place.
void registerListingReports()
{
    using P = ReportPreparation;
    // The labour listing runs its command as it is shown.
    ReportDefinitions::add({QStringLiteral("dataRepEmp"), labourListing, {}, {}});
    // A list of clients is all clients; the invoice status all invoices.
    ReportDefinition clients{QStringLiteral("dataRepClients"), clientListing, prepareClients, {}};
    // The role needed for this report is set on the definition before it is handed to add.
    clients.needs = {RoleGate::Use::SeeClients};
    ReportDefinitions::add(clients);
    ReportDefinitions::add({QStringLiteral("dataRepMat"), materialsList,
                            [](P &p) { return p.runText(QStringLiteral("Materials")); }, {}});
    // No preparation is given here. The last flag marks the log sheet as the one report of this
    // group that prints directly.
    ReportDefinitions::add({QStringLiteral("dataRepOOLog"), outOfOfficeLogSheet, {}, {}, /*printsDirectly*/ true});
    using O = ReportOption;
    // The options listed are the request fields that incompleteTasksQuery reads. A filter added to
    // the query needs its option here as well. The last argument picks the title from the request,
    // in place of one fixed text.
    ReportDefinitions::add({QStringLiteral("dtaRepUTasks"), incompleteTasks, prepareIncompleteTasks, {}},
                           O::Employee | O::Client | O::ProjectName | O::DateRange, incompleteTasksTitle);
    // The status in the request is turned into the table text when the report is prepared, so one
    // layout serves completed, incomplete and all projects.
    ReportDefinitions::add({QStringLiteral("DataRepProList"), projectList,
                            [](P &p) { return p.runText(projectText(p.request.projectStatus)); }, {}},
                           O::ProjectStatus);
    ReportDefinition invoices{QStringLiteral("dataRepInv"), invoiceStatus,
                              [](P &p) { return p.runText(invoiceText(p.request.invoiceStatus)); }, {}};
    // The amend step goes with the amounts of this report: the command text selects plain Job
    // rows, while the layout also prints invoiced, paid and outstanding figures with their totals.
    // Both this and the role are set before the definition is added.
    invoices.amend = InvoiceStatusAmounts::amend;
    invoices.needs = {RoleGate::Use::SeeInvoices};
    ReportDefinitions::add(invoices, O::InvoiceStatus);
}
