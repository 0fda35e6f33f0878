/*
 * Turns stored project figures into the texts a progress screen shows, then works differences and
 * over-runs out from them. fromValues formats the raw values, and compute parses those texts back,
 * so its results agree with what is displayed, rounding included. taskOverrun and projectOverrun
 * skip the texts and compare stored values directly. Hours are compared as whole counts and money
 * as Money units, which keeps floating-point error out of the comparisons. Nothing here holds
 * state between calls.
 */
#include "projects/ProgressStatistics.h"

#include "db/Formatting.h"
#include "db/Money.h"

#include <cmath>
#include <limits>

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
    // Hours are rounded before compute subtracts them: 2.5 quoted reads as 2 and 3.5 done reads as
    // 4, giving a difference of 2 rather than 1.
    const auto n = Formatting::parseNumber(text);
    if (!n || std::fabs(*n) > 9.0e15)
        return 0;
    return qint64(Formatting::roundHalfEven(*n));
}

// Hours in ten-thousandths, the finest step an entry is compared in.
qint64 hourUnits(double hours)
{
    // The bound keeps the product below inside 64 bits: 9.0e14 times 10000 is 9.0e18, just under
    // the qint64 limit of about 9.22e18. Infinite, NaN or larger hours count as 0.
    if (!std::isfinite(hours) || std::fabs(hours) > 9.0e14)
        return 0;
    return std::llround(hours * 10000.0);
}

double hoursOf(qint64 units)
{
    return double(units) / 10000.0;
}

qint64 clampedSum(qint64 a, qint64 b)
{
    qint64 sum;
    // An addition can only overflow when both operands have the same sign, so the sign of a tells
    // which limit to return.
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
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

// With an estimate of 8, 7.5 logged and an entry of 1, the units are 80000, 75000 and 10000; the
// total of 85000 is over by 5000, so overHours is 0.5. The hour fields are filled in even when
// there is no over-run.
TaskOverrun taskOverrun(const QVariant &estimatedHours, const QVariant &loggedHours, double entryHours,
                        const std::optional<Money> &rate)
{
    TaskOverrun o;
    const qint64 estimate = estimatedHours.isNull() ? 0 : hourUnits(estimatedHours.toDouble());
    const qint64 logged = loggedHours.isNull() ? 0 : hourUnits(loggedHours.toDouble());
    const qint64 total = clampedSum(logged, hourUnits(entryHours));
    o.hasEstimate = estimate > 0;
    o.estimatedHours = hoursOf(estimate);
    o.loggedHours = hoursOf(logged);
    o.totalHours = hoursOf(total);
    // Past this return, total is greater than a positive estimate, so the subtraction below cannot
    // overflow.
    if (!o.hasEstimate || total <= estimate)
        return o;
    o.over = true;
    o.overHours = hoursOf(total - estimate);
    if (rate)
        o.overCost = rate->times(o.overHours);
    return o;
}

ProjectOverrun projectOverrun(const QVariant &quotedAmount, const QVariant &loggedLabour,
                              const QVariant &usedMaterials, Money entryCost)
{
    ProjectOverrun o;
    o.quoted = Formatting::moneyOrZero(quotedAmount);
    o.hasQuote = o.quoted != Money();
    // Each part lies within the money range, so the sums are exact in 64 bits.
    o.actual = Money::fromUnits(Formatting::moneyOrZero(loggedLabour).units()
                                + Formatting::moneyOrZero(usedMaterials).units() + entryCost.units());
    // The comparison is strict: reaching the quote exactly is not over. A quote of 1000 with
    // labour 700 and materials 350 gives actual 1050 and overBy 50.
    if (o.hasQuote && o.actual > o.quoted) {
        o.over = true;
        o.overBy = Money::fromUnits(o.actual.units() - o.quoted.units());
    }
    return o;
}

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
    // The total is built from the two differences and does not read quotedTotal, so a quoted
    // amount that differs from quoted labour plus materials has no effect here.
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
