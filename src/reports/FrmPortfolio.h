#pragma once

#include "projects/ProjectBudgets.h"

#include <QWidget>
#include <memory>

class ChartView;
class Database;
class QBarSet;

// Reports > "Portfolio Chart": every saved project's quoted amount against
// its logged labour and materials, side by side, the projects over budget
// drawn in red (an entry of the legend says so).  The figures are ProjectBudgets', the ones the Project List
// marks by.
class FrmPortfolio : public QWidget
{
    Q_OBJECT

public:
    static FrmPortfolio *create(QWidget *parent = nullptr);

    // Reads the projects again and redraws.
    bool reload();

    ChartView *view() const { return m_view; }
    QBarSet *quotedBars() const { return m_quoted; }
    QBarSet *actualBars() const { return m_actual; }
    // The legend's entry for the actual bars drawn red: no bars of its own.
    QBarSet *overBudgetEntry() const { return m_overBudget; }

    // Opens large enough to read a dozen projects' bars.
    QSize sizeHint() const override;
    QStringList projectNames() const;

private:
    explicit FrmPortfolio(QWidget *parent);

    std::shared_ptr<Database> m_db;
    ChartView *m_view = nullptr;
    QBarSet *m_quoted = nullptr;
    QBarSet *m_actual = nullptr;
    QBarSet *m_overBudget = nullptr;
};
