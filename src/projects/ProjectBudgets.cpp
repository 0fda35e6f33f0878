/*
 * Compares each saved project's quote with its logged labour and used materials in one query. The
 * same two correlated subqueries feed both the columns that read fetches and the condition other
 * queries can use, so the two ways of finding over-budget projects add up the same rows.
 * overBudget then only picks keys out of a list already read.
 */
#include "projects/ProjectBudgets.h"

#include "db/RecordSet.h"

namespace ProjectBudgets {

namespace {

// Estimate rows of cards not yet saved and materials not yet attached to an
// entry are not data: Job_ID > 0 and Task_ID > 0.
const QString kLabourSum = QStringLiteral("(SELECT Sum(Est_JobCost) FROM Job_Log WHERE Job_Log.Job_ID = Job.Job_ID)");
const QString kMaterialsSum = QStringLiteral(
    "(SELECT Sum(SubCost) FROM Job_Log_Mat WHERE Job_Log_Mat.Job_ID = Job.Job_ID AND Job_Log_Mat.Task_ID > 0)");

} // namespace

// The subqueries refer to Job.Job_ID, so the outer query must use Job under its own name. read
// looks the sums up by these two aliases.
QString sumColumns()
{
    return kLabourSum + QStringLiteral(" AS SumLab, ") + kMaterialsSum + QStringLiteral(" AS SumMat");
}

QString overBudgetCondition()
{
    // Without Coalesce a project with labour but no materials would add NULL, and the comparison
    // would not be true however high the labour.
    return QStringLiteral("(Coalesce(Quoted_Amount, 0) <> 0 AND Coalesce(%1, 0) + Coalesce(%2, 0) > Coalesce(Quoted_Amount, 0))")
        .arg(kLabourSum, kMaterialsSum);
}

// error must point to a DbError, and it is written only on failure, so pass in a clear one.
QList<ProjectBudget> read(const std::shared_ptr<Database> &db, DbError *error)
{
    RecordSet rs;
    rs.setReadOnly(true);
    rs.setDatabase(db);
    rs.setRecordSource(QStringLiteral("SELECT Job_ID, Job_Desc, Quoted_Amount, %1 FROM Job WHERE Job_ID > 0 "
                                      "ORDER BY Job_Desc, Job_ID")
                           .arg(sumColumns()));
    if (!rs.refresh()) {
        *error = rs.lastError();
        return {};
    }
    // The loop below covers loaded rows only, so the fetch has to come first.
    rs.fetchAll();
    const int id = rs.columnIndex(QStringLiteral("Job_ID"));
    const int name = rs.columnIndex(QStringLiteral("Job_Desc"));
    const int quoted = rs.columnIndex(QStringLiteral("Quoted_Amount"));
    const int labour = rs.columnIndex(QStringLiteral("SumLab"));
    const int materials = rs.columnIndex(QStringLiteral("SumMat"));
    QList<ProjectBudget> budgets;
    budgets.reserve(rs.loadedRowCount());
    for (int row = 0; row < rs.loadedRowCount(); ++row) {
        ProjectBudget b;
        b.jobId = rs.valueAt(row, id).toLongLong();
        b.name = rs.valueAt(row, name).toString();
        b.overrun = ProgressStatistics::projectOverrun(rs.valueAt(row, quoted), rs.valueAt(row, labour),
                                                       rs.valueAt(row, materials));
        budgets.append(b);
    }
    // A failure while fetching still returns the rows that were loaded, so check error rather than
    // an empty list.
    if (rs.lastError().isError())
        *error = rs.lastError();
    return budgets;
}

QSet<qint64> overBudget(const QList<ProjectBudget> &budgets)
{
    QSet<qint64> keys;
    for (const ProjectBudget &b : budgets) {
        if (b.overrun.over)
            keys.insert(b.jobId);
    }
    return keys;
}

} // namespace ProjectBudgets
