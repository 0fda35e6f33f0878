#pragma once

#include "db/Money.h"

#include <QString>
#include <QVariant>

#include <optional>

// The statistics of the Project Progress screen - quoted against completed
// hours, labour, materials and total, and the differences - computed from
// the texts shown, without a screen.  The progress screen shows them, and
// the project summary and billing reports print them (whoever launches
// those reports, the screen or the admin tool, through this one rule).

// The quoted and completed figures as the screen shows them.
struct ProgressFigures
{
    QString quotedHours = QStringLiteral("0");
    QString quotedLabour;
    QString quotedMaterials;
    QString quotedTotal;
    QString doneHours = QStringLiteral("0");
    QString doneLabour;
    QString doneMaterials;

    // The texts of the stored figures: an empty hours value shows "0", an
    // empty amount 0 as currency.  The done values are the sums over the
    // project's logged entries and the materials used on them.
    static ProgressFigures fromValues(const QVariant &quotedHours, const QVariant &hoursCost,
                                      const QVariant &materialsTotal, const QVariant &quotedAmount,
                                      const QVariant &sumHours, const QVariant &sumLabour,
                                      const QVariant &sumMaterials);
};

// The five texts the screen shows and the reports print, with whether each
// difference is an over-run (shown in red).
struct ProgressTexts
{
    QString hoursDifference;
    QString labourDifference;
    QString materialsDifference;
    QString totalDifference;
    QString completedTotal;
    bool hoursOver = false;
    bool labourOver = false;
    bool materialsOver = false;
    bool totalOver = false;
};

// How a task's logged hours, with the entry being typed, compare with the
// task's estimate.  Hours are compared in ten-thousandths of an hour, so
// 0.1 + 0.2 is exactly 0.3 and an entry that reaches the estimate exactly is
// not an over-run.  An estimate of nothing (empty or 0) is no estimate.
struct TaskOverrun
{
    bool hasEstimate = false;
    double estimatedHours = 0;
    double loggedHours = 0;   // before this entry
    double totalHours = 0;    // with this entry
    double overHours = 0;     // beyond the estimate; 0 when not over
    bool over = false;
    // The over-run hours at the labourer's rate; empty without a rate, or
    // when the product leaves the money range.
    std::optional<Money> overCost;
};

// How a project's logged labour and materials (with the entry being typed)
// compare with its quoted amount.  A quote of nothing (empty or 0) is no
// quote, and such a project is never over budget.
struct ProjectOverrun
{
    bool hasQuote = false;
    Money quoted;
    Money actual;  // labour + materials (+ the entry)
    Money overBy;  // actual - quoted when over, else 0
    bool over = false;
};

namespace ProgressStatistics {

TaskOverrun taskOverrun(const QVariant &estimatedHours, const QVariant &loggedHours, double entryHours,
                        const std::optional<Money> &rate);

// Every value is a stored value (Money or null); entryCost is the cost of
// the entry being typed (0 when none).
ProjectOverrun projectOverrun(const QVariant &quotedAmount, const QVariant &loggedLabour,
                              const QVariant &usedMaterials, Money entryCost = Money());

// Hours are read as whole numbers (halves to the even neighbour), amounts
// as currency; a text that cannot be read counts as 0.  The completed total
// is completed labour plus materials; the total difference is the sum of
// the labour and materials differences.
ProgressTexts compute(const ProgressFigures &figures);

} // namespace ProgressStatistics
