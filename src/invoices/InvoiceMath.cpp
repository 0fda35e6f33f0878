/*
 * Turns quantities, prices and percentages into cent-exact money. Percentages become integer rates
 * first, products are rounded by one shared division, and totals() groups line amounts by rate
 * before taxing them. Functions that can leave the money limits return nullopt instead of a
 * clipped figure.
 */
#include "invoices/InvoiceMath.h"

#include <cmath>
#include <map>

namespace InvoiceMath {

namespace {

using Wide = __int128;

// numerator / denominator rounded half away from zero (denominator > 0).
Wide divideHalfUp(Wide numerator, Wide denominator)
{
    // Works on the magnitude and restores the sign last, so both signs round alike: 5/2 gives (10
    // + 2) / 4 = 3, and -5/2 gives -3.
    const Wide magnitude = numerator < 0 ? -numerator : numerator;
    const Wide q = (magnitude * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -q : q;
}

constexpr std::int64_t UnitsPerCent = Money::Scale / 100;

} // namespace

std::optional<Rate> rateFromPercent(double percent)
{
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return std::nullopt;
    const double scaled = percent * double(RateScale);
    const double whole = std::round(scaled);
    // The tolerance absorbs binary floating-point error. 12.5 scales to 125000 and passes; 0.00005
    // scales to 0.5, half a step from a whole number, and is refused.
    if (std::fabs(scaled - whole) > 1e-6)
        return std::nullopt;  // more than four decimals
    return Rate(whole);
}

double percentOf(Rate rate)
{
    return double(rate) / double(RateScale);
}

Money roundToCent(Money amount)
{
    return Money::fromUnits(std::int64_t(divideHalfUp(amount.units(), UnitsPerCent) * UnitsPerCent));
}

std::optional<Money> lineAmount(double quantity, Money unitPrice)
{
    const std::optional<Money> product = unitPrice.times(quantity);
    if (!product)
        return std::nullopt;
    const Money rounded = roundToCent(*product);
    // Checked again because rounding up to a cent can carry a product past the limit.
    if (!rounded.isInRange())
        return std::nullopt;
    return rounded;
}

// Widened before multiplying, since units times rate can exceed 64 bits. All divisors are combined
// so that the tax is rounded once.
Money taxOn(Money taxable, Rate rate)
{
    // units * rate / (100 % * RateScale) is the exact tax in units; to cents.
    const Wide cents = divideHalfUp(Wide(taxable.units()) * rate, Wide(100) * RateScale * UnitsPerCent);
    return Money::fromUnits(std::int64_t(cents * UnitsPerCent));
}

std::optional<Money> percentOfAmount(Money whole, Rate percent)
{
    const Money part = taxOn(whole, percent);
    if (!part.isInRange())
        return std::nullopt;
    return part;
}

std::optional<Totals> totals(const QVector<Amount> &lines)
{
    // The map's key order makes byRate ascending. Two lines of 10.03 at 10 % are taxed as 20.06,
    // giving 2.01, where taxing each would give 2.00.
    std::map<Rate, Money> taxable;
    Totals t;
    for (const Amount &line : lines) {
        const auto net = t.net.plus(line.amount);
        const auto atRate = taxable[line.rate].plus(line.amount);
        if (!net || !atRate)
            return std::nullopt;
        t.net = *net;
        taxable[line.rate] = *atRate;
    }
    for (const auto &[rate, amount] : taxable) {
        const Money tax = taxOn(amount, rate);
        const auto sum = t.tax.plus(tax);
        if (!tax.isInRange() || !sum)
            return std::nullopt;
        t.tax = *sum;
        t.byRate.append({rate, amount, tax});
    }
    const auto total = t.net.plus(t.tax);
    if (!total)
        return std::nullopt;
    t.total = *total;
    return t;
}

} // namespace InvoiceMath
