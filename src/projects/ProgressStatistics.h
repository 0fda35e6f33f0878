#pragma once

#include <QString>
#include <QVariant>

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

namespace ProgressStatistics {

// Hours are read as whole numbers (halves to the even neighbour), amounts
// as currency; a text that cannot be read counts as 0.  The completed total
// is completed labour plus materials; the total difference is the sum of
// the labour and materials differences.
ProgressTexts compute(const ProgressFigures &figures);

} // namespace ProgressStatistics
