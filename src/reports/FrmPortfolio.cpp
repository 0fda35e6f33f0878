#include "reports/FrmPortfolio.h"

#include "app/ChartView.h"
#include "app/ScreenSupport.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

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
    auto *names = new QBarCategoryAxis;
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto *amounts = new QValueAxis;
    chart->addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    m_view = new ChartView(chart, this);
    m_actual->setSelectedColor(QColor(0xc0, 0, 0));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    resize(800, 600);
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
    if (error.isError())
        return false;
    QStringList names;
    QList<qreal> quoted, actual;
    qreal top = 0;
    for (const ProjectBudget &b : budgets) {
        // Two projects of one name stay two bars.
        QString name = b.name.isEmpty() ? QStringLiteral("(%1)").arg(b.jobId) : b.name;
        if (names.contains(name))
            name += QStringLiteral(" (%1)").arg(b.jobId);
        names << name;
        quoted << b.overrun.quoted.toDouble();
        actual << b.overrun.actual.toDouble();
        top = qMax(top, qMax(quoted.last(), actual.last()));
    }
    m_quoted->remove(0, m_quoted->count());
    m_actual->remove(0, m_actual->count());
    m_quoted->append(quoted);
    m_actual->append(actual);
    m_actual->deselectAllBars();
    for (int i = 0; i < budgets.size(); ++i) {
        if (budgets[i].overrun.over)
            m_actual->selectBar(i);
    }
    QChart *chart = m_view->chart();
    auto *axis = static_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).constFirst());
    axis->clear();
    axis->append(names);
    auto *amounts = static_cast<QValueAxis *>(chart->axes(Qt::Horizontal).constFirst());
    amounts->setRange(0, top > 0 ? top * 1.1 : 1);
    amounts->applyNiceNumbers();
    ChartView::followPalette(chart, m_view->palette());
    return true;
}

QStringList FrmPortfolio::projectNames() const
{
    return static_cast<QBarCategoryAxis *>(m_view->chart()->axes(Qt::Vertical).constFirst())->categories();
}
