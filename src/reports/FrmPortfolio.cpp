/*
 * Draws one pair of horizontal bars per project from the budget figures read out of the database.
 * The constructor builds an empty chart, and create() opens the database and hands the screen out
 * only after a first successful reload(). Each reload() refills the same bar sets and category
 * axis, so a project's position in the list ties together its name, its two bars and its red mark.
 */
#include "reports/FrmPortfolio.h"

#include "app/ChartView.h"
#include "app/ScreenSupport.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QCategoryAxis>
#include <QVBoxLayout>

namespace {

// Room for the names of a dozen projects and amounts in the millions.
const QSize kOpeningSize(900, 600);
const QSize kLeast(420, 300);

} // namespace

FrmPortfolio::FrmPortfolio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPortfolio"));
    setWindowTitle(QStringLiteral("Portfolio Chart"));
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Quoted against actual cost"));
    auto *series = new QHorizontalBarSeries;
    m_quoted = new QBarSet(QStringLiteral("Quoted"));
    m_actual = new QBarSet(QStringLiteral("Actual"));
    series->append(m_quoted);
    series->append(m_actual);
    chart->addSeries(series);
    // The red of an actual bar over budget has its own entry in the legend:
    // a series of its own that draws no bar.
    auto *legendOnly = new QHorizontalBarSeries;
    m_overBudget = new QBarSet(QStringLiteral("Actual, over budget"));
    ChartView::setFixedColour(m_overBudget, ChartView::overrunColour());
    legendOnly->append(m_overBudget);
    chart->addSeries(legendOnly);
    auto *names = new QBarCategoryAxis;
    chart->addAxis(names, Qt::AlignLeft);
    // An axis has to be added to the chart before a series can attach to it.
    series->attachAxis(names);
    auto *amounts = ChartView::valueAxis();
    chart->addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    legendOnly->attachAxis(names);
    legendOnly->attachAxis(amounts);
    m_view = new ChartView(chart, this);
    m_view->setMinimumSize(kLeast);
    // Red is the selection colour of this set, so reload() marks a bar over budget by selecting
    // it.
    m_actual->setSelectedColor(ChartView::overrunColour());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
}

QSize FrmPortfolio::sizeHint() const
{
    return kOpeningSize;
}

FrmPortfolio *FrmPortfolio::create(QWidget *parent)
{
    auto *screen = new FrmPortfolio(parent);
    screen->m_db = openScreenDatabase(screen, {});
    if (!screen->m_db || !screen->reload()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

bool FrmPortfolio::reload()
{
    WaitCursor busy;
    DbError error;
    const QList<ProjectBudget> budgets = ProjectBudgets::read(m_db, &error);
    // Leaving before the chart is touched keeps the previous bars when the read fails.
    if (error.isError())
        return false;
    QStringList names;
    QList<qreal> quoted, actual;
    qreal top = 0;
    for (const ProjectBudget &b : budgets) {
        // Two projects of one name stay two bars.
        QString name = b.name.isEmpty() ? QStringLiteral("(%1)").arg(b.jobId) : b.name;
        // The category axis drops repeated labels, which would shift later names off their bars.
        // With jobs 4 and 9 both named Deck, the labels become "Deck" and "Deck (9)".
        if (names.contains(name))
            name += QStringLiteral(" (%1)").arg(b.jobId);
        names << name;
        quoted << b.overrun.quoted.toDouble();
        actual << b.overrun.actual.toDouble();
        // The larger of both amounts sets the scale: 1200 quoted and 1500 actual give 1500. With
        // no projects it stays 0.
        top = qMax(top, qMax(quoted.last(), actual.last()));
    }
    m_quoted->remove(0, m_quoted->count());
    m_actual->remove(0, m_actual->count());
    m_quoted->append(quoted);
    m_actual->append(actual);
    m_actual->deselectAllBars();
    // Bar i belongs to budgets[i] because the loop above appended exactly one value per project.
    for (int i = 0; i < budgets.size(); ++i) {
        if (budgets[i].overrun.over)
            m_actual->selectBar(i);
    }
    QChart *chart = m_view->chart();
    // The unchecked casts here and below rely on the constructor adding one axis per orientation.
    auto *axis = static_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).constFirst());
    axis->clear();
    axis->append(names);
    ChartView::setValueRange(static_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).constFirst()), 0, top,
                             ChartView::moneyLabel);
    ChartView::followPalette(chart, m_view->palette());
    return true;
}

QStringList FrmPortfolio::projectNames() const
{
    // Returns the labels as drawn, including any job number added by reload().
    return static_cast<QBarCategoryAxis *>(m_view->chart()->axes(Qt::Vertical).constFirst())->categories();
}
