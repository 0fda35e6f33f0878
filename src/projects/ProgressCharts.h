#pragma once

#include "db/Money.h"
#include "projects/ProgressStatistics.h"

#include <QDate>
#include <QList>
#include <QTabWidget>
#include <memory>

class ChartView;
class Database;
class QBarSet;
class QChart;
class QLineSeries;

// What a project logged on one day: its entries' labour and the materials
// used on them.
struct CostOnDay
{
    QDate day;
    Money labour;
    Money materials;
};

namespace ProjectCostHistory {
// The project's logged cost by day, oldest first; entries without a date are
// left out.
QList<CostOnDay> read(const std::shared_ptr<Database> &db, qint64 jobId);
} // namespace ProjectCostHistory

// The charts of Project Progress, as tabs: quoted against logged hours,
// quoted against logged labour, materials and total cost, and the logged
// cost added up day by day against the quoted amount.  The bars show the
// figures the screen shows (the same ProgressFigures).
class ProgressCharts : public QTabWidget
{
    Q_OBJECT

public:
    explicit ProgressCharts(QWidget *parent = nullptr);

    // Shows the figures of the project named project (the name exported
    // charts carry in their title).
    void showFigures(const ProgressFigures &figures, const QList<CostOnDay> &history, const QString &project = {});

    QChart *hoursChart() const;
    QChart *costChart() const;
    QChart *historyChart() const;
    QList<ChartView *> views() const { return {m_hours, m_cost, m_history}; }

private:
    ChartView *m_hours;
    ChartView *m_cost;
    ChartView *m_history;
};
