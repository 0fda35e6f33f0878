/*
 * Reads a project's logged cost per day and draws three chart tabs: hours, cost, and cost over
 * time against the quote. ProjectCostHistory::read() gives the days in date order, and
 * showFigures() turns them and the figure texts into lines and bars. The constructor builds series
 * and axes once; later calls replace only data, ranges and export titles. They find series by
 * position and cast axes without a check, so the build order and axis types must match what
 * showFigures() and setBars() expect.
 */
#include "projects/ProgressCharts.h"

#include "app/ChartView.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMap>

namespace ProjectCostHistory {

QList<CostOnDay> read(const std::shared_ptr<Database> &db, qint64 jobId)
{
    RecordSet labour, materials;
    for (RecordSet *rs : {&labour, &materials}) {
        rs->setReadOnly(true);
        rs->setDatabase(db);
    }
    labour.setRecordSource(QStringLiteral("SELECT S_Date, Sum(Est_JobCost) AS SumLab FROM Job_Log "
                                          "WHERE Job_ID = ? AND S_Date IS NOT NULL GROUP BY S_Date ORDER BY S_Date"),
                           {jobId});
    materials.setRecordSource(QStringLiteral("SELECT DateUsed, Sum(SubCost) AS SumMat FROM Job_Log_Mat "
                                             "WHERE Job_ID = ? AND Task_ID > 0 AND DateUsed IS NOT NULL "
                                             "GROUP BY DateUsed ORDER BY DateUsed"),
                              {jobId});
    // Merges the two queries by day: labour of 100 and materials of 40 on one date become a single
    // entry with both. QMap keeps its keys sorted, which gives showFigures() the date order its
    // running total needs. A query that fails adds no days.
    QMap<QDate, CostOnDay> days;
    if (labour.refresh()) {
        labour.fetchAll();
        for (int r = 0; r < labour.loadedRowCount(); ++r) {
            const QDate day = labour.valueAt(r, 0).toDate();
            days[day].day = day;
            days[day].labour = Formatting::moneyOrZero(labour.valueAt(r, 1));
        }
    }
    if (materials.refresh()) {
        materials.fetchAll();
        for (int r = 0; r < materials.loadedRowCount(); ++r) {
            const QDate day = materials.valueAt(r, 0).toDate();
            days[day].day = day;
            days[day].materials = Formatting::moneyOrZero(materials.valueAt(r, 1));
        }
    }
    return days.values();
}

} // namespace ProjectCostHistory

namespace {

QChart *barChart(const QString &title, const QStringList &categories)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    auto *series = new QBarSeries;
    // Quoted has to stay first and Actual second, because setBars() picks them by position.
    series->append(new QBarSet(QStringLiteral("Quoted")));
    series->append(new QBarSet(QStringLiteral("Actual")));
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = ChartView::valueAxis();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QString hoursLabel(qreal hours)
{
    return Formatting::generalNumber(hours);
}

// Replaces the values of both bar sets and fits the axis to them. The range always includes 0: 5
// quoted and 8 done give 0 to 8, and a value of -2 among them gives -2 to 8. Each list needs one
// value per category, so one for Hours and three for Cost.
void setBars(QChart *chart, const QList<qreal> &quoted, const QList<qreal> &actual,
             const std::function<QString(qreal)> &label)
{
    auto *series = static_cast<QBarSeries *>(chart->series().constFirst());
    QBarSet *q = series->barSets().at(0);
    QBarSet *a = series->barSets().at(1);
    q->remove(0, q->count());
    a->remove(0, a->count());
    q->append(quoted);
    a->append(actual);
    qreal top = 0;
    for (qreal v : quoted + actual)
        top = qMax(top, v);
    qreal bottom = 0;
    for (qreal v : quoted + actual)
        bottom = qMin(bottom, v);
    auto *y = static_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).constFirst());
    ChartView::setValueRange(y, bottom, top, label);
}

// Text that is not a number counts as 0, so an empty box draws a bar of no height.
qreal hours(const QString &text)
{
    return Formatting::parseNumber(text).value_or(0);
}

qreal amount(const QString &text)
{
    return Formatting::toMoneyOrZero(text).toDouble();
}

} // namespace

ProgressCharts::ProgressCharts(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabCharts"));
    m_hours = new ChartView(barChart(QStringLiteral("Hours"), {QStringLiteral("Hours")}));
    m_cost = new ChartView(barChart(QStringLiteral("Cost"),
                                    {QStringLiteral("Labour"), QStringLiteral("Materials"), QStringLiteral("Total")}));
    auto *history = new QChart;
    history->setTitle(QStringLiteral("Logged cost over time"));
    auto *logged = new QLineSeries;
    logged->setName(QStringLiteral("Logged cost"));
    auto *quoted = new QLineSeries;
    quoted->setName(QStringLiteral("Quoted amount"));
    // The logged line goes in before the quoted one, since showFigures() takes them as series 0
    // and 1.
    history->addSeries(logged);
    history->addSeries(quoted);
    auto *x = new QDateTimeAxis;
    history->addAxis(x, Qt::AlignBottom);
    auto *y = ChartView::valueAxis();
    history->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {logged, quoted}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    m_history = new ChartView(history);
    addTab(m_hours, QStringLiteral("Hours"));
    addTab(m_cost, QStringLiteral("Cost"));
    addTab(m_history, QStringLiteral("Over Time"));
    for (ChartView *v : views())
        ChartView::followPalette(v->chart(), v->palette());
}

QChart *ProgressCharts::hoursChart() const { return m_hours->chart(); }
QChart *ProgressCharts::costChart() const { return m_cost->chart(); }
QChart *ProgressCharts::historyChart() const { return m_history->chart(); }

void ProgressCharts::showFigures(const ProgressFigures &f, const QList<CostOnDay> &history, const QString &project)
{
    // An exported chart names the project it belongs to.
    for (ChartView *view : views())
        view->setExportTitle(project.isEmpty() ? view->chart()->title()
                                               : QStringLiteral("%1 \u2014 %2").arg(project, view->chart()->title()));
    setBars(hoursChart(), {hours(f.quotedHours)}, {hours(f.doneHours)}, hoursLabel);
    // Adds in whole units of a ten-thousandth before going to floating point: 12.50 and 0.25 are
    // 125000 and 2500, together 127500 or 12.75.
    const qreal doneTotal =
        Money::fromUnits(Formatting::toMoneyOrZero(f.doneLabour).units() + Formatting::toMoneyOrZero(f.doneMaterials).units())
            .toDouble();
    setBars(costChart(), {amount(f.quotedLabour), amount(f.quotedMaterials), amount(f.quotedTotal)},
            {amount(f.doneLabour), amount(f.doneMaterials), doneTotal}, ChartView::moneyLabel);

    QChart *chart = historyChart();
    auto *logged = static_cast<QLineSeries *>(chart->series().at(0));
    auto *quoted = static_cast<QLineSeries *>(chart->series().at(1));
    QList<QPointF> points;
    // Each point is the cost up to and including that day, so days of 100 and 40 plot as 100 and
    // 140.
    qint64 running = 0;  // ten-thousandths, exact
    for (const CostOnDay &d : history) {
        running += d.labour.units() + d.materials.units();
        points.append(QPointF(qreal(d.day.startOfDay().toMSecsSinceEpoch()), Money::fromUnits(running).toDouble()));
    }
    logged->replace(points);
    const qreal quote = amount(f.quotedTotal);
    QDate first = history.isEmpty() ? QDate::currentDate() : history.constFirst().day;
    QDate last = history.isEmpty() ? QDate::currentDate() : history.constLast().day;
    // A single day would leave the axis and the quoted line without width, so a day is added on
    // each side: the 10th alone runs from the 9th to the 11th. An empty history starts from today
    // and is widened the same way.
    if (first == last) {
        first = first.addDays(-1);
        last = last.addDays(1);
    }
    quoted->replace({QPointF(qreal(first.startOfDay().toMSecsSinceEpoch()), quote),
                     QPointF(qreal(last.startOfDay().toMSecsSinceEpoch()), quote)});
    ChartView::setDateRange(static_cast<QDateTimeAxis *>(chart->axes(Qt::Horizontal).constFirst()), first, last);
    // Starting from the quote keeps its line in view even when little or nothing has been logged.
    qreal top = quote;
    for (const QPointF &p : points)
        top = qMax(top, p.y());
    ChartView::setValueRange(static_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).constFirst()), 0, top,
                             ChartView::moneyLabel);
}
