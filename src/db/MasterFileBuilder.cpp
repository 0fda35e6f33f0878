/*
 * Builds a new master project by creating the tables, adding the standard tasks and, on request,
 * demo or benchmark rows. A file path is written through a PartialFile that replaces the target at
 * the end, while a server location is handled by createOnServer in one transaction. Both routes
 * call writeContent inside an open transaction, and it runs the row writers in turn. The writers
 * insert through Inserter objects that report into the caller's DbError, and the first failure
 * stops the rest, so the text given back describes the step that failed.
 */
#include "db/MasterFileBuilder.h"

#include "invoices/InvoiceSchema.h"

#include "db/Database.h"
#include "db/ExtraTables.h"
#include "db/Money.h"
#include "db/PartialFile.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <random>

namespace MasterFileBuilder {

namespace {

// Turns a plain figure into Money. The result is unwrapped without a check, so an amount added to
// the demo lists must stay within what Money can hold.
Money dollars(double amount)
{
    return Money::fromDouble(amount).value();  // sample figures, always in range
}

// Inserts rows into one table through one prepared statement.
class Inserter
{
public:
    // The statement text is put together once, with one placeholder for each column, so two
    // columns give "?, ?". The table name is quoted but the column names are not, so these must be
    // names SQL accepts bare. m_statement is declared before m_error and so is initialised first,
    // which is why it takes the error parameter and not the member.
    Inserter(Database &db, const QString &table, const QStringList &columns, DbError *error)
        : m_statement(db,
                      QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      error),
          m_error(error)
    {
    }
    // Binds one row to the statement and runs it; the values must have the number and order of the
    // constructor's columns. A statement that could not be prepared is caught here at the first
    // row, so callers need no test after making an Inserter.
    bool operator()(const QVariantList &values)
    {
        if (!m_statement.isValid() || !m_statement.bind(values, m_error))
            return false;
        // Success is judged by stepError and not by what next() returns, since an INSERT produces
        // no result row. The local object also lets a failure be seen when the caller gave no
        // error pointer.
        DbError stepError;
        m_statement.next(&stepError);
        if (stepError && m_error)
            *m_error = stepError;
        return !stepError;
    }

private:
    Statement m_statement;
    // Borrowed from the caller, so the DbError must outlive the Inserter.
    DbError *m_error;
};

// writeStandardTasks stores these entries as rows, and writeBench takes task names from them by
// index, so the list must not be empty. writeDemo spells the same names out again in its plans, so
// a name changed here has to be changed there too.
const QStringList kStandardTasks = {
    QStringLiteral("Site inspection"), QStringLiteral("Design"), QStringLiteral("Quotation"),
    QStringLiteral("Installation"), QStringLiteral("Testing"), QStringLiteral("Commissioning"),
    QStringLiteral("Clean up"), QStringLiteral("Documentation"),
};

// Runs for each kind of content, Template included. It stops at the first row that fails and
// leaves undoing the earlier rows to the caller's transaction.
bool writeStandardTasks(Database &db, DbError *error)
{
    Inserter insert(db, QStringLiteral("Standard_Task"), {QStringLiteral("Standard_Task")}, error);
    for (const QString &task : kStandardTasks) {
        if (!insert({task}))
            return false;
    }
    return true;
}

// incr is a percentage on top of cost and counts for employees alone. The type is compared with
// the exact text "Employee", so any other spelling is charged like a contractor.
struct Person { QString name; QString type; QString contact; double cost; double incr; };
// pcent is the markup on buy, so 40 means a sale price of 1.4 times the purchase price.
struct Material { QString code; QString name; double buy; double pcent; QString supplier; QString location; };

// An employee with cost 25 and incr 10 is charged at 25 + 25 * 10 / 100 = 27.50; a contractor with
// cost 85 is charged at 85 as it stands. writeDemo uses this for the employee rows, the quotes,
// the tasks and the logged work, so their rates agree.
Money chargeRate(const Person &p)
{
    return p.type == QLatin1String("Employee") ? dollars(p.cost + p.cost * p.incr / 100.0) : dollars(p.cost);
}

// A purchase price of 1.20 with 40 percent gives 1.20 + 0.48 = 1.68. The price list and the
// material rows of the projects both come from here, so they cannot drift apart.
Money salePrice(const Material &m)
{
    return dollars(m.buy + m.buy * m.pcent / 100.0);
}

// Clients, people and materials are written first, then each project with its tasks, log entries
// and materials. The lists refer to one another by position: a project holds the index of its
// client and its lead, a plan the index of a person or material. New entries can be appended, but
// inserting or reordering shifts these indexes and ties projects to the wrong rows.
bool writeDemo(Database &db, DbError *error)
{
    const QList<QStringList> clients = {
        {QStringLiteral("ACME"), QStringLiteral("Acme Engineering"), QStringLiteral("Jane Porter"), QStringLiteral("12 Foundry Rd"), QStringLiteral("Northgate"), QStringLiteral("NSW"), QStringLiteral("2150")},
        {QStringLiteral("BAYV"), QStringLiteral("Bayview Medical Centre"), QStringLiteral("Dr Ian Holt"), QStringLiteral("3 Harbour St"), QStringLiteral("Bayview"), QStringLiteral("NSW"), QStringLiteral("2104")},
        {QStringLiteral("CITY"), QStringLiteral("City Council Works"), QStringLiteral("Maria Chen"), QStringLiteral("1 Civic Plaza"), QStringLiteral("Central"), QStringLiteral("VIC"), QStringLiteral("3000")},
        {QStringLiteral("DUNE"), QStringLiteral("Dune Surf Club"), QStringLiteral("Tom Reid"), QStringLiteral("88 Beach Pde"), QStringLiteral("Dune Point"), QStringLiteral("QLD"), QStringLiteral("4217")},
        {QStringLiteral("ELMS"), QStringLiteral("Elms Retirement Village"), QStringLiteral("Ruth Abbott"), QStringLiteral("40 Elm Ave"), QStringLiteral("Greenhill"), QStringLiteral("SA"), QStringLiteral("5034")},
        {QStringLiteral("FERN"), QStringLiteral("Fernleigh Primary School"), QStringLiteral("Peter Walsh"), QStringLiteral("5 School Ln"), QStringLiteral("Fernleigh"), QStringLiteral("NSW"), QStringLiteral("2480")},
        {QStringLiteral("GRAN"), QStringLiteral("Granite Quarry Pty Ltd"), QStringLiteral("Sam O'Neill"), QStringLiteral("Lot 7 Quarry Rd"), QStringLiteral("Stonybrook"), QStringLiteral("WA"), QStringLiteral("6056")},
        {QStringLiteral("HARB"), QStringLiteral("Harbour Hotel"), QStringLiteral("Lucy Grant"), QStringLiteral("200 Wharf St"), QStringLiteral("Sydney"), QStringLiteral("NSW"), QStringLiteral("2000")},
        {QStringLiteral("IRIS"), QStringLiteral("Iris Florists"), QStringLiteral("Anna Kowalski"), QStringLiteral("9 Market Sq"), QStringLiteral("Bloomfield"), QStringLiteral("TAS"), QStringLiteral("7000")},
        {QStringLiteral("JETT"), QStringLiteral("Jetty Seafoods"), QStringLiteral("Ken Watanabe"), QStringLiteral("2 Pier Rd"), QStringLiteral("Port Lincoln"), QStringLiteral("SA"), QStringLiteral("5606")},
        {QStringLiteral("KING"), QStringLiteral("Kingsway Motors"), QStringLiteral("Dave Murphy"), QStringLiteral("150 Kingsway"), QStringLiteral("Kingston"), QStringLiteral("ACT"), QStringLiteral("2604")},
        {QStringLiteral("LAKE"), QStringLiteral("Lakeside Apartments"), QStringLiteral("Olivia Brown"), QStringLiteral("21 Shore Dr"), QStringLiteral("Lakeside"), QStringLiteral("VIC"), QStringLiteral("3340")},
    };
    // The first seven columns take the seven strings of a client entry in their order; the last
    // four are made up in the loop.
    Inserter client(db, QStringLiteral("Client"),
                    {QStringLiteral("Code"), QStringLiteral("Client"), QStringLiteral("Client_Contact"),
                     QStringLiteral("Client_Address"), QStringLiteral("Client_Suburb"), QStringLiteral("Client_State"),
                     QStringLiteral("Client_PostCode"), QStringLiteral("Client_Phone"), QStringLiteral("Client_Mob_Phone"),
                     QStringLiteral("Client_Fax"), QStringLiteral("Client_Email")},
                    error);
    int n = 0;
    for (const QStringList &c : clients) {
        // Counted up before use, so the first client has n = 1 and gets the phone groups 9107 and
        // 1037, with 2037 in the fax number. The group built from 100 + n * 7 keeps its length up
        // to n = 128.
        ++n;
        const QString phone = QStringLiteral("(02) 9%1 %2").arg(100 + n * 7).arg(1000 + n * 37);
        // The first word of the client's name in lower case becomes the mailbox, so "Acme
        // Engineering" gives acme. Two clients starting with the same word would get the same one.
        const QString email = c[1].toLower().split(QLatin1Char(' ')).first() + QStringLiteral("@example.com");
        if (!client({c[0], c[1], c[2], c[3], c[4], c[5], c[6], phone, QStringLiteral("04%1 %2 %3").arg(10 + n).arg(200 + n).arg(300 + n),
                     QStringLiteral("(02) 9%1 %2").arg(100 + n * 7).arg(2000 + n * 37), email}))
            return false;
    }

    // Positions 0 to 3 are employees and 4 to 6 contractors; the projects and task plans below
    // point at these numbers.
    const QList<Person> people = {
        {QStringLiteral("Alice Morgan"), QStringLiteral("Employee"), QStringLiteral("0411 222 333"), 25.0, 10},
        {QStringLiteral("Ben Carter"), QStringLiteral("Employee"), QStringLiteral("0411 444 555"), 32.0, 25},
        {QStringLiteral("Chloe Davis"), QStringLiteral("Employee"), QStringLiteral("0422 111 000"), 28.5, 20},
        {QStringLiteral("Dan Evans"), QStringLiteral("Employee"), QStringLiteral("0433 987 654"), 40.0, 15},
        {QStringLiteral("Sparks Electrical"), QStringLiteral("Contractor"), QStringLiteral("Bob Sparks 0400 100 200"), 85.0, 0},
        {QStringLiteral("Pipeline Plumbing"), QStringLiteral("Contractor"), QStringLiteral("Lee Hunt 0400 300 400"), 78.0, 0},
        {QStringLiteral("Frame & Form Carpentry"), QStringLiteral("Contractor"), QStringLiteral("Gus Ward 0400 500 600"), 70.0, 0},
    };
    Inserter employee(db, QStringLiteral("Employee"),
                      {QStringLiteral("Emp_Name"), QStringLiteral("Type"), QStringLiteral("Contact"),
                       QStringLiteral("Emp_CRate"), QStringLiteral("Emp_Incr"), QStringLiteral("Emp_SRate")},
                      error);
    for (const Person &p : people) {
        const bool isEmployee = p.type == QLatin1String("Employee");
        // A contractor's figure is stored as the charge rate alone, with an empty Money as cost
        // and an increase of 0. An employee gets all three values, for example 32, 25 and the
        // resulting 40.
        if (!employee({p.name, p.type, p.contact, QVariant::fromValue(isEmployee ? dollars(p.cost) : Money()),
                       isEmployee ? p.incr : 0.0, QVariant::fromValue(chargeRate(p))}))
            return false;
    }

    const QList<Material> materials = {
        {QStringLiteral("CB-25"), QStringLiteral("Cable 2.5mm twin & earth (m)"), 1.20, 40, QStringLiteral("Electro Wholesale"), QStringLiteral("Shelf A1")},
        {QStringLiteral("GPO-2"), QStringLiteral("Double power point"), 6.80, 50, QStringLiteral("Electro Wholesale"), QStringLiteral("Shelf A2")},
        {QStringLiteral("LED-10"), QStringLiteral("LED downlight 10W"), 12.50, 60, QStringLiteral("Electro Wholesale"), QStringLiteral("Shelf A3")},
        {QStringLiteral("PVC-20"), QStringLiteral("PVC pipe 20mm (m)"), 2.10, 45, QStringLiteral("Plumb Supplies"), QStringLiteral("Rack B1")},
        {QStringLiteral("TAP-M"), QStringLiteral("Mixer tap"), 64.00, 35, QStringLiteral("Plumb Supplies"), QStringLiteral("Rack B2")},
        {QStringLiteral("VAL-15"), QStringLiteral("Ball valve 15mm"), 9.40, 40, QStringLiteral("Plumb Supplies"), QStringLiteral("Rack B3")},
        {QStringLiteral("PINE-90"), QStringLiteral("Pine 90x45 (m)"), 4.75, 30, QStringLiteral("Timber Yard Co"), QStringLiteral("Yard")},
        {QStringLiteral("PLY-12"), QStringLiteral("Plywood sheet 12mm"), 38.00, 30, QStringLiteral("Timber Yard Co"), QStringLiteral("Yard")},
        {QStringLiteral("SCR-100"), QStringLiteral("Screws 8g x 40 (box of 100)"), 7.90, 50, QStringLiteral("Hardware Direct"), QStringLiteral("Bin C1")},
        {QStringLiteral("PNT-4L"), QStringLiteral("Acrylic paint 4L"), 42.00, 35, QStringLiteral("Hardware Direct"), QStringLiteral("Bin C2")},
    };
    Inserter material(db, QStringLiteral("Materials"),
                      {QStringLiteral("Code"), QStringLiteral("Material"), QStringLiteral("Unit_Purchase_Price"),
                       QStringLiteral("Pcent"), QStringLiteral("Unit_Sale_Price"), QStringLiteral("Supplier"),
                       QStringLiteral("Location")},
                      error);
    for (const Material &m : materials) {
        if (!material({m.code, m.name, QVariant::fromValue(dollars(m.buy)), m.pcent, QVariant::fromValue(salePrice(m)),
                       m.supplier, m.location}))
            return false;
    }

    // Projects: estimate, then logged work.  Project 1 is complete, invoiced
    // and paid; project 2 complete and invoiced but unpaid; the rest are under
    // way or not started.
    struct Project { QString code; QString name; int client; int lead; QDate start; int days; bool complete; QDate invoiced; QDate paid; };
    // client and lead are positions in the lists above, days runs from the start to the expected
    // finish, and an invalid QDate means not invoiced or not paid. projects, plans, materialPlans
    // and tasksDone run in parallel: entry p of each belongs to the same project, so a new project
    // needs an entry in all four.
    const QList<Project> projects = {
        {QStringLiteral("ACM-001"), QStringLiteral("Workshop lighting upgrade"), 0, 3, QDate(2026, 3, 2), 20, true, QDate(2026, 4, 3), QDate(2026, 4, 24)},
        {QStringLiteral("BAY-014"), QStringLiteral("Consulting rooms fit-out"), 1, 1, QDate(2026, 5, 11), 30, true, QDate(2026, 6, 19), QDate()},
        {QStringLiteral("CIT-207"), QStringLiteral("Depot amenities renovation"), 2, 3, QDate(2026, 9, 7), 45, false, QDate(), QDate()},
        {QStringLiteral("DUN-003"), QStringLiteral("Clubhouse kitchen plumbing"), 3, 1, QDate(2026, 10, 12), 21, false, QDate(), QDate()},
        {QStringLiteral("HAR-031"), QStringLiteral("Foyer feature lighting"), 7, 0, QDate(2026, 11, 2), 14, false, QDate(), QDate()},
        {QStringLiteral("LAK-008"), QStringLiteral("Common room refurbishment"), 11, 2, QDate(2027, 1, 18), 28, false, QDate(), QDate()},
    };
    struct TaskPlan { QString task; int person; double hours; };
    // The place of a task in its list becomes its step number, counted from 1. A task may appear
    // twice with different people, as Installation does in the second project.
    const QList<QList<TaskPlan>> plans = {
        {{QStringLiteral("Site inspection"), 3, 2}, {QStringLiteral("Installation"), 4, 16}, {QStringLiteral("Testing"), 0, 4}},
        {{QStringLiteral("Design"), 1, 6}, {QStringLiteral("Installation"), 6, 24}, {QStringLiteral("Installation"), 5, 10}, {QStringLiteral("Clean up"), 2, 4}},
        {{QStringLiteral("Site inspection"), 3, 3}, {QStringLiteral("Quotation"), 3, 2.5}, {QStringLiteral("Installation"), 5, 30}, {QStringLiteral("Installation"), 6, 20}, {QStringLiteral("Commissioning"), 1, 6}},
        {{QStringLiteral("Site inspection"), 1, 1.5}, {QStringLiteral("Installation"), 5, 12}, {QStringLiteral("Testing"), 1, 2}},
        {{QStringLiteral("Design"), 0, 5}, {QStringLiteral("Installation"), 4, 10}, {QStringLiteral("Testing"), 0, 2}},
        {{QStringLiteral("Site inspection"), 2, 2}, {QStringLiteral("Quotation"), 2, 1.5}, {QStringLiteral("Installation"), 6, 18}},
    };
    // Each pair is a position in materials and a quantity, so {2, 12} stands for twelve LED
    // downlights.
    const QList<QList<QPair<int, double>>> materialPlans = {
        {{2, 12}, {0, 40}}, {{4, 2}, {5, 4}, {7, 6}}, {{3, 30}, {4, 3}, {9, 4}, {6, 24}}, {{3, 15}, {5, 2}}, {{2, 8}, {1, 4}}, {{7, 5}, {9, 6}, {8, 3}},
    };
    // How far work has gone: number of estimated tasks logged as done.
    const QList<int> tasksDone = {3, 4, 3, 1, 0, 0};

    // The five inserters are prepared before the loop and used in alternation inside it, so each
    // statement is prepared once for all projects. The value lists in the loop must keep the
    // column order given here. Job_Num and the client's phone, fax and mail columns are missing on
    // purpose: updates fill them after the insert.
    Inserter job(db, QStringLiteral("Job"),
                 {QStringLiteral("Job_Code"), QStringLiteral("Job_Desc"), QStringLiteral("Job_Lead"),
                  QStringLiteral("Job_Lead_Con"), QStringLiteral("Client"), QStringLiteral("Client_Contact"),
                  QStringLiteral("Client_Address"), QStringLiteral("Client_Suburb"), QStringLiteral("Client_State"),
                  QStringLiteral("Client_PostCode"), QStringLiteral("Start_Date"), QStringLiteral("Exp_Finish_Date"),
                  QStringLiteral("Quoted_Hours"), QStringLiteral("Hours_Cost"), QStringLiteral("Materials_Total"),
                  QStringLiteral("Quoted_Amount"), QStringLiteral("Job_Complete"), QStringLiteral("Invoice_Date"),
                  QStringLiteral("Invoice_Paid"), QStringLiteral("Invoice_Notes")},
                 error);
    Inserter task(db, QStringLiteral("Job_Task"),
                  {QStringLiteral("Job_ID"), QStringLiteral("Step"), QStringLiteral("Task"), QStringLiteral("Task_Date"),
                   QStringLiteral("Employee"), QStringLiteral("Hours"), QStringLiteral("Hour_Rate"),
                   QStringLiteral("Sub_Total"), QStringLiteral("Task_Completed"), QStringLiteral("Project"),
                   QStringLiteral("Client")},
                  error);
    Inserter jobMaterial(db, QStringLiteral("Job_Materials"),
                         {QStringLiteral("Job_ID"), QStringLiteral("MaterialCode"), QStringLiteral("MaterialDesc"),
                          QStringLiteral("Supplier"), QStringLiteral("Location"), QStringLiteral("Number"),
                          QStringLiteral("UnitCost"), QStringLiteral("SubCost")},
                         error);
    Inserter log(db, QStringLiteral("Job_Log"),
                 {QStringLiteral("Job_ID"), QStringLiteral("Job"), QStringLiteral("Client"), QStringLiteral("Employee"),
                  QStringLiteral("Task"), QStringLiteral("S_Date"), QStringLiteral("Hours"), QStringLiteral("Est_JobCost"),
                  QStringLiteral("Notes"), QStringLiteral("Job_Complete"), QStringLiteral("Job_Completed")},
                 error);
    Inserter logMaterial(db, QStringLiteral("Job_Log_Mat"),
                         {QStringLiteral("Job_ID"), QStringLiteral("Task_ID"), QStringLiteral("MaterialCode"),
                          QStringLiteral("MaterialDesc"), QStringLiteral("Number"), QStringLiteral("UnitCost"),
                          QStringLiteral("SubCost"), QStringLiteral("DateUsed")},
                         error);

    // The totals come first because the Job row stores them, and the Job row comes before its
    // tasks, log entries and materials because they carry its ID.
    for (int p = 0; p < projects.size(); ++p) {
        const Project &pr = projects[p];
        const QStringList &c = clients[pr.client];
        double hours = 0;
        Money labour, materialsTotal;
        // For the first project, 2 hours at 46, 16 at 85 and 4 at 27.50 make 22 hours and 92 +
        // 1360 + 110 = 1562 of labour.
        for (const TaskPlan &t : plans[p]) {
            hours += t.hours;
            labour = labour.plus(chargeRate(people[t.person]).times(t.hours).value()).value();
        }
        // The first project takes 12 pieces at 20.00 and 40 metres at 1.68, which is 240 + 67.20 =
        // 307.20. Together with the labour this gives a quoted amount of 1869.20.
        for (const auto &[mi, count] : materialPlans[p])
            materialsTotal = materialsTotal.plus(salePrice(materials[mi]).times(count).value()).value();
        // The note follows from the two dates, and a paid date has no effect on it unless there is
        // an invoice date too.
        const QString notes = pr.invoiced.isValid()
            ? (pr.paid.isValid() ? QStringLiteral("Paid in full by EFT.") : QStringLiteral("Invoice sent; payment due in 30 days."))
            : QString();
        if (!job({pr.code, pr.name, people[pr.lead].name, people[pr.lead].contact, c[1], c[2], c[3], c[4], c[5], c[6],
                  pr.start, pr.start.addDays(pr.days), hours, QVariant::fromValue(labour), QVariant::fromValue(materialsTotal),
                  QVariant::fromValue(labour.plus(materialsTotal).value()), pr.complete, pr.invoiced, pr.paid, notes}))
            return false;
        // Must be read straight after the Job insert, since the inserts that follow on this
        // connection change the value.
        const qint64 jobId = db.lastInsertRowId();
        // The job number equals the row's own ID, which is not known until the row exists; hence a
        // second statement.
        if (!db.exec(QStringLiteral("UPDATE Job SET Job_Num = Job_ID WHERE Job_ID = ?"), {jobId}, error))
            return false;
        // Job holds the client's name and not the code, so the lookup goes by name. It gives the
        // right row only while client names are unique, and the clients must already be in their
        // table.
        db.exec(QStringLiteral("UPDATE Job SET Client_Phone = (SELECT Client_Phone FROM Client WHERE Client.Client = Job.Client), "
                               "Client_Mob_Phone = (SELECT Client_Mob_Phone FROM Client WHERE Client.Client = Job.Client), "
                               "Client_Fax = (SELECT Client_Fax FROM Client WHERE Client.Client = Job.Client), "
                               "Client_Email = (SELECT Client_Email FROM Client WHERE Client.Client = Job.Client) WHERE Job_ID = ?"),
                {jobId});

        // Two calendars run side by side: planned dates lie 3 days apart, counted from the start,
        // while day moves on by 2 for each logged task. The second task is thus planned 6 days
        // after the start and logged 4 days after it.
        int step = 0;
        QDate day = pr.start;
        for (const TaskPlan &t : plans[p]) {
            ++step;
            const Person &who = people[t.person];
            // Work is done in step order from the first task. With five tasks planned and
            // tasksDone at 3, steps 1 to 3 are done and 4 and 5 stay open; open tasks get a
            // Job_Task row but no log entry.
            const bool done = step <= tasksDone[p];
            if (!task({jobId, step, t.task, pr.start.addDays(step * 3), who.name, t.hours,
                       QVariant::fromValue(chargeRate(who)), QVariant::fromValue(chargeRate(who).times(t.hours).value()), done,
                       pr.name, c[1]}))
                return false;
            if (!done)
                continue;
            // Logged work: the hours actually taken differ a little from the estimate.
            const double actual = t.hours + ((step % 3) - 1) * 0.5;
            day = day.addDays(2);
            // The last done task of a completed project closes it, and that entry alone carries
            // the completion flag and date. This works because a completed project has tasksDone
            // equal to its number of planned tasks; with a higher figure no entry would close it.
            const bool last = pr.complete && step == tasksDone[p];
            // The hours differ from the plan by 0, +0.5 and -0.5 in turn. In the first project, 16
            // planned hours in step 2 become 16.5, so the log shows 16.5 * 85 = 1402.50 against
            // 1360 in the task row.
            if (!log({jobId, pr.name, c[1], who.name, t.task, day, actual,
                      QVariant::fromValue(chargeRate(who).times(actual).value()),
                      step == 1 ? QStringLiteral("Met client on site.") : QStringLiteral("Work completed as planned."),
                      last, last ? QVariant(day) : QVariant()}))
                return false;
            // Read before logMaterial adds a row of its own. The Task_ID of a used material is the
            // ID of this log entry, not that of the Job_Task row.
            const qint64 logId = db.lastInsertRowId();
            // The material at the same position as the task is booked in full on this entry. With
            // two materials and three tasks the third entry gets none; the third project has four
            // materials but three logged tasks, so its fourth is not booked as used.
            if (step <= materialPlans[p].size()) {
                const auto &[mi, count] = materialPlans[p][step - 1];
                const Money unit = salePrice(materials[mi]);
                if (!logMaterial({jobId, logId, materials[mi].code, materials[mi].name, count,
                                  QVariant::fromValue(unit), QVariant::fromValue(unit.times(count).value()), day}))
                    return false;
            }
        }
        // Planned materials are written whatever the progress, so their SubCost values add up to
        // the Materials_Total of the Job row.
        for (const auto &[mi, count] : materialPlans[p]) {
            const Material &m = materials[mi];
            const Money unit = salePrice(m);
            if (!jobMaterial({jobId, m.code, m.name, m.supplier, m.location, count, QVariant::fromValue(unit),
                              QVariant::fromValue(unit.times(count).value())}))
                return false;
        }
    }
    return true;
}

// Builds rows by formula. Rows refer to each other by names made from numbers, such as "Worker
// 0007", so the padding must be the same wherever a name is built. Sizes also serve as divisors:
// clients and labour must be above zero once there are projects, as must projects, logEntries and
// materials once rows draw on them.
bool writeBench(Database &db, const BenchSize &size, DbError *error)
{
    // The seed is fixed and std::mt19937 has a standardised sequence, so equal sizes give equal
    // rows and runs can be compared. An added or moved call of pick changes the values drawn after
    // it.
    std::mt19937 random(20261215);
    // Gives 0 to n - 1, and n must be above zero. Calls inside the braced row lists are evaluated
    // from left to right, which keeps the order of the draws fixed.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QDate base(2020, 1, 1);

    Inserter client(db, QStringLiteral("Client"), {QStringLiteral("Code"), QStringLiteral("Client"), QStringLiteral("Client_Contact"), QStringLiteral("Client_Suburb")}, error);
    for (int i = 0; i < size.clients; ++i) {
        // The code is padded, as in C0007, but the name is plain "Client 7"; the project and log
        // rows rely on that unpadded form.
        if (!client({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(i),
                     QStringLiteral("Contact %1").arg(i), QStringLiteral("Suburb %1").arg(i % 50)}))
            return false;
    }
    Inserter employee(db, QStringLiteral("Employee"), {QStringLiteral("Emp_Name"), QStringLiteral("Type"), QStringLiteral("Contact"), QStringLiteral("Emp_CRate"), QStringLiteral("Emp_Incr"), QStringLiteral("Emp_SRate")}, error);
    for (int i = 0; i < size.labour; ++i) {
        // Workers 0, 4, 8 and so on are contractors, the others employees.
        const bool isEmployee = i % 4 != 0;
        const Money cost = Money::fromUnits(200000 + (i % 40) * 5000);
        // The factor 1.2 matches the increase of 20 stored beside it: worker 1 costs 205000 units
        // and is charged at 246000. For a contractor the cost stays empty and the rate is twice
        // the base figure, 400000 units for worker 0.
        if (!employee({QStringLiteral("Worker %1").arg(i, 4, 10, QLatin1Char('0')),
                       isEmployee ? QStringLiteral("Employee") : QStringLiteral("Contractor"),
                       QStringLiteral("04%1").arg(10000000 + i), QVariant::fromValue(isEmployee ? cost : Money()),
                       isEmployee ? 20.0 : 0.0, QVariant::fromValue(isEmployee ? cost.times(1.2).value() : cost.times(2.0).value())}))
            return false;
    }
    Inserter material(db, QStringLiteral("Materials"), {QStringLiteral("Code"), QStringLiteral("Material"), QStringLiteral("Unit_Purchase_Price"), QStringLiteral("Pcent"), QStringLiteral("Unit_Sale_Price"), QStringLiteral("Supplier"), QStringLiteral("Location")}, error);
    for (int i = 0; i < size.materials; ++i) {
        // Material 1 costs 6250 units and sells at 8750, in line with the 40 percent stored. The
        // loop for used materials works the price out again with the same formula instead of
        // reading it back, so change both together.
        const Money buy = Money::fromUnits(5000 + (i % 500) * 1250);
        if (!material({QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Material %1").arg(i),
                       QVariant::fromValue(buy), 40.0, QVariant::fromValue(buy.times(1.4).value()),
                       QStringLiteral("Supplier %1").arg(i % 25), QStringLiteral("Bin %1").arg(i % 100)}))
            return false;
    }
    Inserter job(db, QStringLiteral("Job"), {QStringLiteral("Job_Num"), QStringLiteral("Job_Code"), QStringLiteral("Job_Desc"), QStringLiteral("Job_Lead"), QStringLiteral("Client"), QStringLiteral("Start_Date"), QStringLiteral("Exp_Finish_Date"), QStringLiteral("Quoted_Hours"), QStringLiteral("Hours_Cost"), QStringLiteral("Materials_Total"), QStringLiteral("Quoted_Amount"), QStringLiteral("Job_Complete"), QStringLiteral("Invoice_Date"), QStringLiteral("Invoice_Paid")}, error);
    Inserter task(db, QStringLiteral("Job_Task"), {QStringLiteral("Job_ID"), QStringLiteral("Step"), QStringLiteral("Task"), QStringLiteral("Task_Date"), QStringLiteral("Employee"), QStringLiteral("Hours"), QStringLiteral("Hour_Rate"), QStringLiteral("Sub_Total"), QStringLiteral("Task_Completed"), QStringLiteral("Project"), QStringLiteral("Client")}, error);
    // Counts from 1 because j also serves as the Job_ID of the task and log rows. The Job insert
    // does not set Job_ID, so this relies on a new, empty table numbering its rows from 1 without
    // gaps.
    for (int j = 1; j <= size.projects; ++j) {
        const QString name = QStringLiteral("Project %1").arg(j, 5, 10, QLatin1Char('0'));
        const QString clientName = QStringLiteral("Client %1").arg(j % size.clients);
        const QDate start = base.addDays(j % 1800);
        const Money rate = Money::fromUnits(450000);
        // Each task has 8 hours, so 20 tasks make 160, and the quoted labour equals the sum of the
        // tasks' Sub_Total values.
        const double hours = 8.0 * size.tasksPerProject;
        const Money labour = rate.times(hours).value();
        // Completed projects are also invoiced, and those with an odd number are paid: project 3
        // is paid, project 6 invoiced but unpaid, project 4 neither.
        const bool complete = j % 3 == 0;
        if (!job({j, QStringLiteral("P%1").arg(j), name, QStringLiteral("Worker %1").arg(j % size.labour, 4, 10, QLatin1Char('0')),
                  clientName, start, start.addDays(60), hours, QVariant::fromValue(labour), QVariant::fromValue(Money::fromWhole(500)),
                  QVariant::fromValue(labour.plus(Money::fromWhole(500)).value()), complete,
                  complete ? QVariant(start.addDays(70)) : QVariant(), complete && j % 2 ? QVariant(start.addDays(90)) : QVariant()}))
            return false;
        for (int s = 1; s <= size.tasksPerProject; ++s) {
            // s starts at 1, so the first task takes the second name in the list, and s = 8 wraps
            // round to the first. In an unfinished project the first four tasks count as done.
            if (!task({j, s, kStandardTasks[s % kStandardTasks.size()], start.addDays(s), QStringLiteral("Worker %1").arg(pick(size.labour), 4, 10, QLatin1Char('0')),
                       8.0, QVariant::fromValue(rate), QVariant::fromValue(rate.times(8.0).value()), complete || s < 5, name, clientName}))
                return false;
        }
    }
    Inserter log(db, QStringLiteral("Job_Log"), {QStringLiteral("Job_ID"), QStringLiteral("Job"), QStringLiteral("Client"), QStringLiteral("Employee"), QStringLiteral("Task"), QStringLiteral("S_Date"), QStringLiteral("Hours"), QStringLiteral("Est_JobCost"), QStringLiteral("Notes"), QStringLiteral("Job_Complete")}, error);
    for (int i = 0; i < size.logEntries; ++i) {
        // The draw is shifted to start at 1, like the project numbers. The client comes from the
        // same remainder as in the project loop, so an entry names its project's client.
        const int j = 1 + pick(size.projects);
        // Gives 0.5 to 8 hours in steps of half an hour.
        const double hours = 0.5 * (1 + pick(16));
        if (!log({j, QStringLiteral("Project %1").arg(j, 5, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(j % size.clients),
                  QStringLiteral("Worker %1").arg(pick(size.labour), 4, 10, QLatin1Char('0')), kStandardTasks[pick(int(kStandardTasks.size()))],
                  base.addDays(pick(2500)), hours, QVariant::fromValue(Money::fromUnits(450000).times(hours).value()),
                  QStringLiteral("Entry %1").arg(i), false}))
            return false;
    }
    Inserter logMaterial(db, QStringLiteral("Job_Log_Mat"), {QStringLiteral("Job_ID"), QStringLiteral("Task_ID"), QStringLiteral("MaterialCode"), QStringLiteral("MaterialDesc"), QStringLiteral("Number"), QStringLiteral("UnitCost"), QStringLiteral("SubCost"), QStringLiteral("DateUsed")}, error);
    for (int i = 0; i < size.materialsUsed; ++i) {
        // Stands for the row ID of a log entry, on the same footing as j above: the new Job_Log
        // table has to number its rows from 1.
        const int entry = 1 + pick(size.logEntries);
        const int m = pick(size.materials);
        const Money unit = Money::fromUnits(5000 + (m % 500) * 1250).times(1.4).value();
        const double count = 1 + pick(10);
        if (!logMaterial({1 + (entry % size.projects), entry, QStringLiteral("M%1").arg(m, 5, 10, QLatin1Char('0')),
                          QStringLiteral("Material %1").arg(m), count, QVariant::fromValue(unit),
                          QVariant::fromValue(unit.times(count).value()), base.addDays(pick(2500))}))
            return false;
    }
    return true;
}

// The nine tables and the chosen rows, in the open transaction of db.
bool writeContent(Database &db, Content content, const BenchSize &benchSize, DbError *error)
{
    // Each step runs only if those before it succeeded, so error keeps the first failure. The
    // tables have to come before any rows.
    bool ok = true;
    for (const QString &statement : db.createStatements()) {
        if (ok)
            ok = db.exec(statement, {}, error);
    }
    if (ok)
        ok = writeStandardTasks(db, error);
    // The invoice side of the demo is added after the projects and clients are in place.
    if (ok && content == Content::Demo)
        ok = writeDemo(db, error) && InvoiceSchema::writeDemoBusiness(db, error);
    if (ok && content == Content::Bench)
        ok = writeBench(db, benchSize, error);
    return ok;
}

// Falls back to the name of the kind, so a failure that came without detail still gives a message.
QString describe(const DbError &error)
{
    return error.detail.isEmpty() ? DbError::kindName(error.kind) : error.detail;
}

// A master project in an existing server database: all in one transaction,
// so a failure leaves the database as it was.
bool createOnServer(const QString &location, const QString &password, Content content, bool overwrite,
                    QString *errorText, const BenchSize &benchSize)
{
    auto failWith = [&](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    DbError error;
    std::shared_ptr<Database> db = Database::createEmpty(location, password, &error);
    if (!db)
        return failWith(describe(error));
    // A false answer may also come from a failed query, so the error is tested before the answer
    // is used; otherwise a failed lookup would pass for an empty database.
    const bool occupied = db->holdsAnyMasterTable(&error);
    if (error)
        return failWith(describe(error));
    if (occupied && !overwrite)
        return failWith(QStringLiteral("%1 already holds master project tables (use --force to replace them)")
                            .arg(Database::displayLocation(location)));
    // Spans the drops, the new tables, the rows and the roles. Every return before the commit
    // leaves them all undone.
    Transaction tx(*db, &error);
    bool ok = tx.isActive();
    if (occupied) {
        // The tables kept beside the nine go too: a replaced master project
        // keeps none of the old one's invoices or phone access codes.
        for (const ExtraTables::TableSet *set : ExtraTables::all()) {
            // IF EXISTS passes over tables the old project never had.
            for (auto t = set->tables.rbegin(); t != set->tables.rend(); ++t) {
                if (ok)
                    ok = db->exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t->name), {}, &error);
            }
        }
        // Last table first: the row-level security of materials used reads
        // the log, so it goes before the log does.
        const std::vector<TableDef> &tables = Schema::tables();
        for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
            if (ok)
                ok = db->exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t->name), {}, &error);
        }
    }
    // The roles of an office and their rights come with the tables.
    ok = ok && writeContent(*db, content, benchSize, &error) && ServerRoles::apply(*db, &error) && tx.commit(&error);
    // failWith returns false itself, so a failure both sets the text and becomes the result.
    return ok || failWith(describe(error));
}

} // namespace

bool create(const QString &path, const QString &password, Content content, bool overwrite, QString *errorText,
            const BenchSize &benchSize)
{
    // Decided first, because everything below treats the path as a file name.
    if (Database::isServerLocation(path))
        return createOnServer(path, password, content, overwrite, errorText, benchSize);
    auto failWith = [&](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const QFileInfo target(path);
    if (target.exists() && !overwrite)
        return failWith(QStringLiteral("%1 already exists (use --force to replace it)").arg(path));
    if (!target.absoluteDir().exists())
        return failWith(QStringLiteral("the folder %1 does not exist").arg(target.absolutePath()));

    // Written under a temporary name, readable by its owner only, and
    // renamed over the target once whole.
    PartialFile partial(target.absoluteFilePath());
    // create() gives 0 on success and otherwise an error number, which reason() turns into text.
    if (const int e = partial.create())
        return failWith(QStringLiteral("%1: %2").arg(target.absolutePath(), PartialFile::reason(e)));
    {
        // The block closes the new database before the rename below. Inside it tx is declared
        // after db and so is destroyed first, while the connection is still there.
        DbError error;
        std::shared_ptr<Database> db = Database::createEmpty(partial.path(), password, &error);
        if (!db)
            return failWith(error.detail);
        Transaction tx(*db, &error);
        // Returning here skips moveToTarget, so a file already at the path keeps its old content.
        if (!(tx.isActive() && writeContent(*db, content, benchSize, &error) && tx.commit(&error)))
            return failWith(describe(error));
    }
    if (const int e = partial.moveToTarget())
        return failWith(QStringLiteral("%1 could not be written: %2").arg(path, PartialFile::reason(e)));
    return true;
}

} // namespace MasterFileBuilder
