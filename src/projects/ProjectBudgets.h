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

} // namespace ProjectBudgets
