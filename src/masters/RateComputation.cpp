#include "masters/RateComputation.h"

#include "db/Formatting.h"
#include "db/Money.h"

namespace RateComputation {

QString increasedPrice(const QString &costText, const QString &percentText)
{
    const Money cost = Formatting::toMoneyOrZero(costText);
    const int percent = Formatting::toInt16HalfEven(percentText);
    // cost x percent / 100 exactly, in ten-thousandths, rounded half to even.
    const std::int64_t product = cost.units() * percent;
    std::int64_t increase = product / 100;
    const std::int64_t rest = product % 100;
    if (rest * 2 > 100 || (rest * 2 == 100 && (increase % 2) != 0))
        ++increase;
    else if (rest * 2 < -100 || (rest * 2 == -100 && (increase % 2) != 0))
        --increase;
    return Formatting::currency(cost + Money::fromUnits(increase));
}

} // namespace RateComputation
