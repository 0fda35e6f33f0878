/*
 * Checks how work beyond a task's estimate or a project's quote is worked out and shown, from the
 * bare calculation through the indicator beside the entry fields to the marker and filter in the
 * project list. One database is opened for the whole class, so tests that store projects first
 * delete the rows that could disturb them. Amounts are whole ten-thousandths, so 455000 is 45.50
 * and 100 is one cent. In the two tables for the bare calculations a negative number says that no
 * value is stored, which differs from a stored zero.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Settings.h"
#include "logging/FrmLEntry.h"
#include "logging/OverrunIndicator.h"
#include "projects/FrmJobList.h"
#include "projects/ProgressStatistics.h"
#include "projects/ProjectBudgets.h"
#include "ui_FrmJobList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Turns the table's -1 into an empty QVariant, as a NULL column would give. Zero passes through as
// a real value, which the zero estimate row depends on.
QVariant hoursValue(double h)
{
    return h < 0 ? QVariant() : QVariant(h);
}

// The same rule for amounts: -1 becomes empty, and 455000 becomes a Money of 45.50, not a bare
// integer.
QVariant money(qint64 units)
{
    return units < 0 ? QVariant() : QVariant::fromValue(Money::fromUnits(units));
}

} // namespace

class TestOverrun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void taskFigures_data();
    void taskFigures();
    void projectFigures_data();
    void projectFigures();
    void indicatorReadsTheStoredFigures();
    void taskEntryShowsTheIndicator();
    void projectListMarksAndFilters();
    void listMarkerAgreesWithTheComparison_data();
    void listMarkerAgreesWithTheComparison();

private:
    void addProject(qint64 id, const QString &name, bool complete, qint64 quotedUnits, qint64 labourUnits,
                    qint64 materialsUnits);

    // Declared before the database, so it is destroyed after it and this class lets go of the
    // connection first.
    std::unique_ptr<TestEnvironment> m_env;
    // Shared, because the indicator and ProjectBudgets are handed the same connection.
    std::shared_ptr<Database> m_db;
};

void TestOverrun::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    DbError error;
    // This also makes the file the one in use, which is how FrmJobList::create finds the projects
    // stored here without being given a database.
    m_db = Database::open(m_env->useMasterFile(QStringLiteral("overrun.mdb")), Settings::databasePassword(), &error);
    QVERIFY(m_db);
}

// Stores one project with a single step estimated at 10 hours, one log entry of 4 hours that
// carries the labour amount, and one attached materials row. The id serves as the project number
// too, and a negative quote is stored as NULL.
void TestOverrun::addProject(qint64 id, const QString &name, bool complete, qint64 quotedUnits, qint64 labourUnits,
                             qint64 materialsUnits)
{
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Job_Complete, Quoted_Amount) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {id, id, name, complete, quotedUnits < 0 ? QVariant() : QVariant(quotedUnits)}));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Hours) VALUES (?, 1, 'Build', 10)"),
                       {id}));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Task, Hours, Est_JobCost) VALUES (?, ?, 'Build', 4, ?)"),
                       {id, name, labourUnits}));
    // A positive Task_ID marks materials as attached, and 7 is just such a number. The row after
    // it has a negative one and 9999.00, enough to put any quote used with this helper over budget
    // if it were counted.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost) VALUES (?, 7, ?)"),
                       {id, materialsUnits}));
    // Materials not yet attached to an entry are not counted.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost) VALUES (?, -5, 99990000)"),
                       {id}));
}

// The figures follow one rule: logged plus entry is the total, what exceeds the estimate is over,
// and that excess times the rate is the cost.
void TestOverrun::taskFigures_data()
{
    QTest::addColumn<double>("estimate");   // < 0: none stored
    QTest::addColumn<double>("logged");     // < 0: nothing logged
    QTest::addColumn<double>("entry");
    QTest::addColumn<qint64>("rateUnits");  // < 0: no rate
    QTest::addColumn<bool>("hasEstimate");
    QTest::addColumn<bool>("over");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("overHours");
    QTest::addColumn<qint64>("overCostUnits");  // < 0: none
    // 1.5 h over at 45.50 an hour is 68.25; 0.75 h at 33.33 is 24.9975.
    QTest::newRow("under") << 10.0 << 4.0 << 3.0 << qint64(455000) << true << false << 7.0 << 0.0 << qint64(-1);
    QTest::newRow("exactly on") << 8.0 << 5.0 << 3.0 << qint64(455000) << true << false << 8.0 << 0.0 << qint64(-1);
    // In doubles 0.1 + 0.2 comes out slightly above 0.3, so a plain greater-than would report this
    // task as over. The comparison has to absorb such rounding.
    QTest::newRow("exactly on in tenths") << 0.3 << 0.1 << 0.2 << qint64(455000) << true << false << 0.3 << 0.0
                                          << qint64(-1);
    // 6.5 + 3.0 is 9.5, which is 1.5 past the estimate. The cost is 455000 * 15 / 10 = 682500
    // units.
    QTest::newRow("over") << 8.0 << 6.5 << 3.0 << qint64(455000) << true << true << 9.5 << 1.5
                          << qint64(455000 * 15 / 10);
    QTest::newRow("over, rate with cents") << 2.0 << 2.0 << 0.75 << qint64(333300) << true << true << 2.75 << 0.75
                                           << qint64(333300 * 75 / 100);
    // The entry adds nothing, yet the task is over: 5 logged against 3 leaves 2 hours at 10.00, so
    // 20.00.
    QTest::newRow("over by logged work alone") << 3.0 << 5.0 << 0.0 << qint64(100000) << true << true << 5.0 << 2.0
                                               << qint64(200000);
    QTest::newRow("no estimate") << -1.0 << 5.0 << 3.0 << qint64(455000) << false << false << 8.0 << 0.0 << qint64(-1);
    // A stored zero is treated like a missing estimate: nothing is over, though the total of 8 is
    // still given.
    QTest::newRow("zero estimate") << 0.0 << 5.0 << 3.0 << qint64(455000) << false << false << 8.0 << 0.0 << qint64(-1);
    // The hours over are known without a rate, but the cost stays absent instead of becoming zero.
    QTest::newRow("no rate") << 2.0 << 2.0 << 1.0 << qint64(-1) << true << true << 3.0 << 1.0 << qint64(-1);
    // Missing logged hours count as zero: 2.5 against 2.0 is 0.5 over, and at 10.00 an hour that
    // costs 5.00.
    QTest::newRow("nothing logged yet") << 2.0 << -1.0 << 2.5 << qint64(100000) << true << true << 2.5 << 0.5
                                        << qint64(50000);
}

void TestOverrun::taskFigures()
{
    QFETCH(double, estimate);
    QFETCH(double, logged);
    QFETCH(double, entry);
    QFETCH(qint64, rateUnits);
    QFETCH(bool, hasEstimate);
    QFETCH(bool, over);
    QFETCH(double, total);
    QFETCH(double, overHours);
    QFETCH(qint64, overCostUnits);
    // An empty optional keeps a missing rate apart from a rate of zero.
    const std::optional<Money> rate = rateUnits < 0 ? std::nullopt : std::optional<Money>(Money::fromUnits(rateUnits));
    const TaskOverrun o = ProgressStatistics::taskOverrun(hoursValue(estimate), hoursValue(logged), entry, rate);
    QCOMPARE(o.hasEstimate, hasEstimate);
    QCOMPARE(o.over, over);
    QCOMPARE(o.totalHours, total);
    // QCOMPARE allows doubles a tiny relative difference, but against 0.0 only an exact zero
    // passes. A task that is not over must therefore give exactly 0 hours.
    QCOMPARE(o.overHours, overHours);
    // Presence is compared first, since the amount can be read only when there is one.
    QCOMPARE(o.overCost.has_value(), overCostUnits >= 0);
    if (o.overCost)
        QCOMPARE(o.overCost->units(), overCostUnits);
}

void TestOverrun::projectFigures_data()
{
    QTest::addColumn<qint64>("quoted");  // units; < 0: none stored
    QTest::addColumn<qint64>("labour");
    QTest::addColumn<qint64>("materials");
    QTest::addColumn<qint64>("entry");
    QTest::addColumn<bool>("hasQuote");
    QTest::addColumn<bool>("over");
    QTest::addColumn<qint64>("overBy");
    QTest::newRow("under") << qint64(10000000) << qint64(4000000) << qint64(2500000) << qint64(0) << true << false
                           << qint64(0);
    // 750.00 + 200.00 + 50.00 is exactly the quote of 1000.00, and reaching the quote is not going
    // over it.
    QTest::newRow("exactly on") << qint64(10000000) << qint64(7500000) << qint64(2000000) << qint64(500000) << true
                                << false << qint64(0);
    // The same figures with an entry of 50.01, so the excess is 100 units, one cent.
    QTest::newRow("over by a cent with the entry") << qint64(10000000) << qint64(7500000) << qint64(2000000)
                                                   << qint64(500100) << true << true << qint64(100);
    // One unit, a hundredth of a cent, is enough. The amounts are compared without rounding to
    // cents.
    QTest::newRow("over by materials") << qint64(10000000) << qint64(3000000) << qint64(7000001) << qint64(0) << true
                                       << true << qint64(1);
    QTest::newRow("no quote") << qint64(-1) << qint64(3000000) << qint64(7000000) << qint64(0) << false << false
                              << qint64(0);
    QTest::newRow("zero quote") << qint64(0) << qint64(3000000) << qint64(0) << qint64(0) << false << false
                                << qint64(0);
    QTest::newRow("nothing logged") << qint64(10000000) << qint64(-1) << qint64(-1) << qint64(0) << true << false
                                    << qint64(0);
    constexpr qint64 max = Money::MaxUnits;
    // Three amounts of MaxUnits against a quote of MaxUnits leave 2 * MaxUnits over. The sum
    // passes the largest single amount and must be neither cut off nor overflow.
    QTest::newRow("largest amounts") << max << max << max << max << true << true << qint64(2 * max);
}

void TestOverrun::projectFigures()
{
    QFETCH(qint64, quoted);
    QFETCH(qint64, labour);
    QFETCH(qint64, materials);
    QFETCH(qint64, entry);
    QFETCH(bool, hasQuote);
    QFETCH(bool, over);
    QFETCH(qint64, overBy);
    const ProjectOverrun o =
        ProgressStatistics::projectOverrun(money(quoted), money(labour), money(materials), Money::fromUnits(entry));
    QCOMPARE(o.hasQuote, hasQuote);
    QCOMPARE(o.over, over);
    QCOMPARE(o.overBy.units(), overBy);
    // Missing labour or materials count as zero, so the actual cost is checked in the rows without
    // a quote as well.
    QCOMPARE(o.actual.units(), qMax<qint64>(labour, 0) + qMax<qint64>(materials, 0) + entry);
}

void TestOverrun::indicatorReadsTheStoredFigures()
{
    m_db->exec(QStringLiteral("DELETE FROM Job"));
    m_db->exec(QStringLiteral("DELETE FROM Job_Task"));
    m_db->exec(QStringLiteral("DELETE FROM Job_Log"));
    m_db->exec(QStringLiteral("DELETE FROM Job_Log_Mat"));
    // Quoted 100.00; 40.00 labour and 50.00 materials logged; the task's
    // estimate 10 h with 4 h logged.
    addProject(5, QStringLiteral("Roof"), false, 1000000, 400000, 500000);
    // The database hands out Task_ID, so it is read back. Project 5 has only the one step that
    // addProject stored.
    const qint64 taskId = m_db->scalar(QStringLiteral("SELECT Task_ID FROM Job_Task WHERE Job_ID = 5")).toLongLong();

    // Declared before the indicator, so it outlives it. The layout gives the four fields to this
    // widget, which deletes them.
    QWidget screen;
    auto *grid = new QGridLayout(&screen);
    auto *project = new QLineEdit;
    auto *task = new QLineEdit;
    auto *hours = new QLineEdit;
    auto *rate = new QLineEdit;
    grid->addWidget(hours, 0, 1);
    grid->addWidget(rate, 0, 2);
    grid->addWidget(project, 1, 1);
    grid->addWidget(task, 1, 2);
    bool correcting = false;
    // The last argument is asked whether a stored entry is being corrected. It captures the flag
    // by reference, so changing the variable later changes the answer.
    OverrunIndicator indicator(&screen, m_db, {project, task, hours, rate, [&]() { return correcting; }});
    project->setText(QStringLiteral("5"));
    task->setText(QString::number(taskId));
    // The rate goes in as currency text, as the field would show it, so the indicator has to read
    // the amount back from that form.
    rate->setText(Formatting::currency(Money::fromWhole(2)));

    // 4 logged + 6 entered meets the estimate of 10 exactly. At 2.00 an hour the entry costs
    // 12.00, and 40.00 + 50.00 + 12.00 is 102.00, so only the project is over, by 2.00.
    hours->setText(QStringLiteral("6"));
    QCOMPARE(indicator.taskFigures().totalHours, 10.0);
    QVERIFY(!indicator.taskFigures().over);
    QCOMPARE(indicator.projectFigures().actual, Money::fromWhole(102));
    QVERIFY(indicator.projectFigures().over);
    QCOMPARE(indicator.projectFigures().overBy, Money::fromWhole(2));
    QVERIFY(indicator.label()->text().contains(QStringLiteral("over by ") + Formatting::currency(Money::fromWhole(2))));

    // Now the total is 11.5 hours, 1.5 past the estimate, which costs 3.00 at this rate. The
    // checks follow directly, with no event loop in between, so the label must be up to date when
    // setText returns.
    hours->setText(QStringLiteral("7.5"));
    QVERIFY(indicator.taskFigures().over);
    QCOMPARE(indicator.taskFigures().overHours, 1.5);
    QCOMPARE(*indicator.taskFigures().overCost, Money::fromWhole(3));
    QVERIFY(indicator.label()->text().contains(QStringLiteral("color:")));
    QVERIFY(indicator.label()->text().contains(QStringLiteral("over by 1.5 h (") + Formatting::currency(Money::fromWhole(3))));

    // Correcting a stored entry compares nothing.
    correcting = true;
    // Changing the flag sends no signal. The new text in the field is what makes the indicator ask
    // again and clear its label.
    hours->setText(QStringLiteral("8"));
    QVERIFY(indicator.label()->text().isEmpty());
}

void TestOverrun::taskEntryShowsTheIndicator()
{
    // Takes the messages for as long as it lives without being passed to the screen, so it has to
    // exist before the screen does.
    ScriptedMessages messages;
    std::unique_ptr<FrmLEntry> screen(FrmLEntry::create());
    QVERIFY(screen);
    // Only the presence of the label is checked here; its figures are covered by
    // indicatorReadsTheStoredFigures.
    QVERIFY(screen->findChild<QLabel *>(QStringLiteral("lblOverrun")));
}

void TestOverrun::projectListMarksAndFilters()
{
    m_db->exec(QStringLiteral("DELETE FROM Job"));
    m_db->exec(QStringLiteral("DELETE FROM Job_Log"));
    m_db->exec(QStringLiteral("DELETE FROM Job_Log_Mat"));
    addProject(1, QStringLiteral("Attic"), false, 1000000, 600000, 400000);    // exactly on
    // 60.00 + 40.0001 against 100.00 is over by a single unit. The project is also complete, which
    // the filter checks below use.
    addProject(2, QStringLiteral("Bathroom"), true, 1000000, 600000, 400001);  // over
    addProject(3, QStringLiteral("Cellar"), false, 1000000, 1200000, 0);       // over
    addProject(4, QStringLiteral("Deck"), false, -1, 1200000, 0);              // no quote

    DbError error;
    const QList<ProjectBudget> budgets = ProjectBudgets::read(m_db, &error);
    QVERIFY(!error.isError());
    // Bathroom is in the set although it is complete, and Deck is not, because without a quote
    // there is nothing to exceed.
    QCOMPARE(ProjectBudgets::overBudget(budgets), (QSet<qint64>{2, 3}));

    ScriptedMessages messages;
    std::unique_ptr<FrmJobList> list(FrmJobList::create());
    QVERIFY(list);
    QTableView *grid = list->ui()->dbgJList;
    QAbstractItemModel *model = grid->model();
    // The marker is taken to be the last column; the heading check confirms it.
    const int marker = model->columnCount() - 1;
    QCOMPARE(model->headerData(marker, Qt::Horizontal).toString(), QStringLiteral("Budget"));
    // Reads the rows anew at each call, so it follows the filters. Column 1 holds the project's
    // description, and a row without a marker ends in a bare colon.
    auto rows = [&]() {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 1).data().toString() + QLatin1Char(':') + model->index(r, marker).data().toString();
        return out;
    };
    QCOMPARE(rows(), (QStringList{"Attic:", "Bathroom:Over budget", "Cellar:Over budget", "Deck:"}));

    // The check box sits outside the option group and narrows whichever option is chosen.
    QCheckBox *overBudget = list->findChild<QCheckBox *>(QStringLiteral("chkOverBudget"));
    QVERIFY(overBudget);
    QVERIFY(!list->ui()->Frame2->isAncestorOf(overBudget));
    QCOMPARE(overBudget->text(), QStringLiteral("Over budget"));
    // The filter has to act at once, since the rows are read straight after.
    overBudget->setChecked(true);
    QCOMPARE(rows(), (QStringList{"Bathroom:Over budget", "Cellar:Over budget"}));
    // Both conditions apply together: Bathroom is over budget but complete, so only Cellar is
    // left.
    list->ui()->optIncomp->click();
    QCOMPARE(rows(), (QStringList{"Cellar:Over budget"}));
    // Lifting the one filter must leave the other in force, so Bathroom stays hidden while Attic
    // and Deck return.
    overBudget->setChecked(false);
    QCOMPARE(rows(), (QStringList{"Attic:", "Cellar:Over budget", "Deck:"}));
    QVERIFY(list->ui()->optIncomp->isChecked());
}

// The list's marker is worked out by the engine, the comparison everywhere
// else by projectOverrun: both must mark the same projects, whatever is
// stored.  Amounts in ten-thousandths; a quote below zero is taken as given.
void TestOverrun::listMarkerAgreesWithTheComparison_data()
{
    QTest::addColumn<QVariant>("quoted");
    QTest::addColumn<QVariantList>("labour");     // one entry per value
    QTest::addColumn<QVariantList>("materials");  // Task_ID > 0
    QTest::addColumn<QVariantList>("unattached"); // Task_ID 0: not yet used
    QTest::addColumn<bool>("over");

    // An empty QVariant, stored as NULL.
    const QVariant none;
    QTest::newRow("no quote, work logged") << none << QVariantList{500000} << QVariantList{} << QVariantList{} << false;
    QTest::newRow("zero quote, work logged") << QVariant(0) << QVariantList{500000} << QVariantList{} << QVariantList{} << false;
    QTest::newRow("nothing logged") << QVariant(100) << QVariantList{} << QVariantList{} << QVariantList{} << false;
    QTest::newRow("exactly on") << QVariant(1000000) << QVariantList{600000} << QVariantList{400000} << QVariantList{} << false;
    // 600000 + 1 + 400000 is 1000001, one unit past the quote. The labour is split over two
    // entries, so they have to be added up first.
    QTest::newRow("over by one unit") << QVariant(1000000) << QVariantList{600000, 1} << QVariantList{400000}
                                      << QVariantList{} << true;
    QTest::newRow("labour alone over") << QVariant(100) << QVariantList{101} << QVariantList{} << QVariantList{} << true;
    QTest::newRow("materials alone over") << QVariant(100) << QVariantList{} << QVariantList{60, 41} << QVariantList{}
                                          << true;
    // Counting the 900 would give 950 against a quote of 100; without it the work stays at 50.
    QTest::newRow("materials not yet used do not count")
        << QVariant(100) << QVariantList{50} << QVariantList{} << QVariantList{900} << false;
    // NULL among the amounts must not make the whole sum NULL. Here 100 remains, exactly the
    // quote.
    QTest::newRow("empty amounts count as nothing")
        << QVariant(100) << QVariantList{none, 100} << QVariantList{none} << QVariantList{} << false;
    // 150 alone would be over, but the credit of 60 brings the total to 90.
    QTest::newRow("credits bring it back") << QVariant(100) << QVariantList{150, -60} << QVariantList{} << QVariantList{}
                                           << false;
    // Only a missing or zero quote means that there is none. With nothing logged the actual cost
    // is 0, and 0 is more than -5.
    QTest::newRow("quote below zero") << QVariant(-5) << QVariantList{} << QVariantList{} << QVariantList{} << true;
    // The sum is exactly 9000000000000, far beyond 32 bits, so a narrower or rounded sum would
    // give the wrong answer.
    QTest::newRow("large amounts") << QVariant(Q_INT64_C(9000000000000)) << QVariantList{Q_INT64_C(8999999999999)}
                                   << QVariantList{1} << QVariantList{} << false;
}

void TestOverrun::listMarkerAgreesWithTheComparison()
{
    QFETCH(QVariant, quoted);
    QFETCH(QVariantList, labour);
    QFETCH(QVariantList, materials);
    QFETCH(QVariantList, unattached);
    QFETCH(bool, over);

    // The database is shared, so the rows of the previous case are cleared first. A table name
    // cannot be bound as a parameter, hence the text substitution.
    for (const char *table : {"Job", "Job_Task", "Job_Log", "Job_Log_Mat"})
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    const QString project = QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Job_Complete, Quoted_Amount) "
                                           "VALUES (?, ?, ?, ?, ?)");
    QVERIFY(m_db->exec(project, {1, 1, QStringLiteral("Attic"), false, quoted}));
    // Another project's work must not count.
    QVERIFY(m_db->exec(project, {2, 2, QStringLiteral("Barn"), false, 1}));
    // Barn is quoted one unit and has 900000 logged. If its work leaked into Attic, most of
    // Attic's rows expected to stay within budget would turn over.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Task, Hours, Est_JobCost) VALUES (2, 'Barn', 'Build', 1, 900000)")));
    for (const QVariant &amount : labour)
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Task, Hours, Est_JobCost) VALUES (1, 'Attic', 'Build', 1, ?)"),
                           {amount}));
    for (const QVariant &amount : materials)
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost) VALUES (1, 7, ?)"), {amount}));
    for (const QVariant &amount : unattached)
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost) VALUES (1, 0, ?)"), {amount}));

    DbError error;
    const QList<ProjectBudget> budgets = ProjectBudgets::read(m_db, &error);
    QVERIFY(!error.isError());
    QCOMPARE(budgets.size(), 2);
    // Attic has the lower id and is expected first, here and in the list. This checks the
    // calculated result, and the marker cell below checks the list's own.
    QCOMPARE(budgets[0].overrun.over, over);

    ScriptedMessages messages;
    std::unique_ptr<FrmJobList> list(FrmJobList::create());
    QVERIFY(list);
    QAbstractItemModel *model = list->ui()->dbgJList->model();
    const int marker = model->columnCount() - 1;
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, marker).data().toString(), over ? QStringLiteral("Over budget") : QString());
    // Ticking the box must leave just the marked rows, so the count tests the filter against the
    // same expectation as the marker.
    list->findChild<QCheckBox *>(QStringLiteral("chkOverBudget"))->setChecked(true);
    QCOMPARE(model->rowCount(), over ? 2 : 1);  // Barn is over on its own
}

QTEST_MAIN(TestOverrun)
#include "tst_overrun.moc"
