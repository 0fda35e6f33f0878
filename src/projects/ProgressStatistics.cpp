#include "projects/ProgressStatistics.h"

#include "db/Formatting.h"
#include "db/Money.h"

#include <cmath>

namespace {

QString hoursText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("0") : Formatting::generalNumber(v.toDouble());
}

// Hours read as a whole number, halves to the even neighbour; unreadable
// text counts as 0.  Totals too large for 16 bits keep their true value
// rather than turning into a wrong one.
qint64 wholeHours(const QString &text)
{
    const auto n = Formatting::parseNumber(text);
    if (!n || std::fabs(*n) > 9.0e15)
        return 0;
    return qint64(Formatting::roundHalfEven(*n));
}

} // namespace

ProgressFigures ProgressFigures::fromValues(const QVariant &quotedHours, const QVariant &hoursCost,
                                            const QVariant &materialsTotal, const QVariant &quotedAmount,
                                            const QVariant &sumHours, const QVariant &sumLabour,
                                            const QVariant &sumMaterials)
{
    ProgressFigures f;
    f.quotedHours = hoursText(quotedHours);
    f.quotedLabour = Formatting::currency(Formatting::moneyOrZero(hoursCost));
    f.quotedMaterials = Formatting::currency(Formatting::moneyOrZero(materialsTotal));
    f.quotedTotal = Formatting::currency(Formatting::moneyOrZero(quotedAmount));
    f.doneHours = hoursText(sumHours);
    f.doneLabour = Formatting::currency(Formatting::moneyOrZero(sumLabour));
    f.doneMaterials = Formatting::currency(Formatting::moneyOrZero(sumMaterials));
    return f;
}

namespace ProgressStatistics {

ProgressTexts compute(const ProgressFigures &f)
{
    const qint64 quotedHours = wholeHours(f.quotedHours);
    const qint64 doneHours = wholeHours(f.doneHours);
    const Money quotedLabour = Formatting::toMoneyOrZero(f.quotedLabour);
    const Money doneLabour = Formatting::toMoneyOrZero(f.doneLabour);
    const Money quotedMaterials = Formatting::toMoneyOrZero(f.quotedMaterials);
    const Money doneMaterials = Formatting::toMoneyOrZero(f.doneMaterials);

    // Each figure is an amount within range, so these sums and differences
    // are exact in 64 bits, though they may lie beyond the range; they are
    // only shown.
    const qint64 hoursDifference = doneHours - quotedHours;
    const Money labourDifference = Money::fromUnits(doneLabour.units() - quotedLabour.units());
    const Money materialsDifference = Money::fromUnits(doneMaterials.units() - quotedMaterials.units());
    const Money totalDifference = Money::fromUnits(labourDifference.units() + materialsDifference.units());

    ProgressTexts t;
    t.completedTotal = Formatting::currency(Money::fromUnits(doneLabour.units() + doneMaterials.units()));
    t.hoursDifference = QString::number(hoursDifference);
    t.labourDifference = Formatting::currency(labourDifference);
    t.materialsDifference = Formatting::currency(materialsDifference);
    t.totalDifference = Formatting::currency(totalDifference);
    t.hoursOver = hoursDifference > 0;
    t.labourOver = labourDifference > Money();
    t.materialsOver = materialsDifference > Money();
    t.totalOver = totalDifference > Money();
    return t;
}

} // namespace ProgressStatistics
