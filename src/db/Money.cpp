#include "db/Money.h"

#include <cfenv>
#include <cmath>

namespace {
// nearbyint rounds with the current rounding mode; force half to even.
double roundHalfEven(double x)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    std::fesetround(saved);
    return r;
}
} // namespace

Money Money::fromDouble(double amount)
{
    // Decimal fractions like 0.1 are not exact in binary; round the scaled
    // value to 6 places first so 2.675 * 10000 = 26749.999.. still counts as
    // 26750 before the half-even step.
    const double scaled = amount * double(Scale);
    const double cleaned = std::round(scaled * 100.0) / 100.0;
    return fromUnits(std::int64_t(roundHalfEven(cleaned)));
}

Money Money::times(double quantity) const
{
    return fromDouble(toDouble() * quantity);
}

QString Money::toPlainString() const
{
    const bool negative = m_units < 0;
    const std::uint64_t abs = negative ? std::uint64_t(-(m_units + 1)) + 1 : std::uint64_t(m_units);
    const std::uint64_t whole = abs / Scale;
    std::uint64_t frac = abs % Scale;
    QString fracText = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (fracText.size() > 2 && fracText.endsWith(QLatin1Char('0')))
        fracText.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') + fracText;
}
