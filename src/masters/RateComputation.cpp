#include "masters/RateComputation.h"

#include "db/Formatting.h"
#include "db/Money.h"

namespace RateComputation {

namespace {

// cost x percent / 100 exactly, in ten-thousandths, rounded half to even.
// The cost is within the money range and the percentage a 16-bit number, so
// the price always fits 64 bits, though it may lie beyond the range.
std::int64_t increasedUnits(Money cost, int percent)
{
    const __int128 product = __int128(cost.units()) * percent;
    __int128 increase = product / 100;
    const __int128 rest = product % 100;
    if (rest * 2 > 100 || (rest * 2 == 100 && (increase % 2) != 0))
        ++increase;
    else if (rest * 2 < -100 || (rest * 2 == -100 && (increase % 2) != 0))
        --increase;
    return std::int64_t(cost.units() + increase);
}

} // namespace

QString increasedPrice(const QString &costText, const QString &percentText)
{
    const Money cost = Formatting::toMoneyOrZero(costText);
    // A price beyond the range is shown as it is; the screen's Save then
    // refuses it as invalid data, like any amount that cannot be stored.
    return Formatting::currency(Money::fromUnits(increasedUnits(cost, percentageUsed(percentText))));
}

std::optional<Money> increasedAmount(Money cost, int percent)
{
    return Money::fromUnitsChecked(increasedUnits(cost, percent));
}

int percentageUsed(const QString &percentText)
{
    return Formatting::toInt16HalfEven(percentText);
}

int percentageUsed(double percent)
{
    return percentageOutOfRange(percent) ? 0 : int(Formatting::roundHalfEven(percent));
}

bool percentageOutOfRange(const QString &percentText)
{
    const auto percent = Formatting::parseNumber(percentText);
    return percent && percentageOutOfRange(*percent);
}

bool percentageOutOfRange(double percent)
{
    const double rounded = Formatting::roundHalfEven(percent);
    return !(rounded >= -32768.0 && rounded <= 32767.0);
}

} // namespace RateComputation
