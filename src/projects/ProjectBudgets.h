#pragma once

#include "db/DbError.h"
#include "projects/ProgressStatistics.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class Database;

// Every saved project's quoted amount against its logged labour and the
// materials used on it, compared by ProgressStatistics::projectOverrun: what
// the Project List marks as over budget and the portfolio chart draws.
struct ProjectBudget
{
    qint64 jobId = 0;
    QString name;
    ProjectOverrun overrun;
};

namespace ProjectBudgets {

// All saved projects in name order; empty with error set when the file
// could not be read.
QList<ProjectBudget> read(const std::shared_ptr<Database> &db, DbError *error);

// The keys of the projects over budget.
QSet<qint64> overBudget(const QList<ProjectBudget> &budgets);

// For a query over Job: the select-list entries SumLab (the project's logged
// labour) and SumMat (the materials used on it), each NULL when there is
// none.  Each is a sum over the project's own rows, read from an index that
// holds the amounts, so a query that steps through a few projects reads only
// their entries however long the log grows.
QString sumColumns();

// For a query over Job: a condition true for exactly the projects that
// projectOverrun marks as over budget (a quote that is not zero, exceeded by
// the labour and materials together).  Amounts are stored as whole counts of
// ten-thousandths, so the comparison in the engine is exact.
QString overBudgetCondition();

} // namespace ProjectBudgets
