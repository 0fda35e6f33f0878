/*
 * Adds, subtracts and multiplies amounts in 128-bit integers, so an intermediate result can pass
 * the 64-bit range before checked() tests it and narrows it. The one rounding step is in times(),
 * and fromDouble() reuses it by multiplying one whole currency unit by the amount. Text output
 * works on the integer units alone.
 */
#include "db/Money.h"

#include <charconv>
#include <cmath>

namespace {

using Wide = __int128;

Wide powerOfTen(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

Wide magnitude(Wide v)
{
    return v < 0 ? -v : v;
}

// A finite double as the decimal of its shortest round-trip digits:
// value = mantissa x 10^exponent, mantissa below 10^17.
struct ExactDecimal {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int exponent = 0;
};

// Drops the point and counts the digits: 12.5 is written as 1.25e+01, giving mantissa 125, three
// digits and exponent 1 - 2 = -1. The value must be finite, which times() tests first.
ExactDecimal exactDecimal(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    ExactDecimal d;
    const char *p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int digits = 0;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            d.mantissa = d.mantissa * 10 + std::uint64_t(*p - '0');
            ++digits;
        }
    }
    int exponent = 0;
    if (p < result.ptr && *p == 'e') {
        ++p;
        if (p < result.ptr && *p == '+')
            ++p;  // from_chars reads "-07" but not "+07"
        std::from_chars(p, result.ptr, exponent);
    }
    // d.ddd...e±X: the first digit stands before the point.
    d.exponent = exponent - (digits - 1);
    return d;
}

std::optional<Money> checked(Wide units)
{
    if (units < -Money::MaxUnits || units > Money::MaxUnits)
        return std::nullopt;
    return Money::fromUnits(std::int64_t(units));
}

} // namespace

std::optional<Money> Money::fromUnitsChecked(std::int64_t tenThousandths)
{
    return checked(tenThousandths);
}

std::optional<Money> Money::fromDouble(double amount)
{
    return fromUnits(Scale).times(amount);
}

std::optional<Money> Money::plus(Money o) const
{
    return checked(Wide(m_units) + Wide(o.m_units));
}

std::optional<Money> Money::minus(Money o) const
{
    return checked(Wide(m_units) - Wide(o.m_units));
}

std::optional<Money> Money::times(double quantity) const
{
    if (!std::isfinite(quantity))
        return std::nullopt;
    if (quantity == 0.0 || m_units == 0)
        return Money();
    const ExactDecimal q = exactDecimal(quantity);
    // |units| < 2^63 and the mantissa < 10^17: the product fits in 127 bits.
    Wide product = Wide(m_units) * Wide(q.mantissa);
    if (q.negative)
        product = -product;
    if (q.exponent >= 0) {
        for (int i = 0; i < q.exponent; ++i) {
            // Testing before each step keeps the product from overflowing and ends the loop early
            // for a quantity such as 1e300.
            if (magnitude(product) > MaxUnits)
                return std::nullopt;
            product *= 10;
        }
        return checked(product);
    }
    // Below one unit after dividing by 10^39 or more: |product| < 10^37.
    const int places = -q.exponent;
    // 10^38 is the largest power of ten that a signed 128-bit integer holds.
    if (places > 38)
        return Money();
    const Wide divisor = powerOfTen(places);
    Wide quotient = product / divisor;
    const Wide twiceRest = magnitude(product % divisor) * 2;
    // The division truncates toward zero, so rounding moves away from it. On a tie only an odd
    // quotient moves: 3 units times 0.5 is 15 / 10, quotient 1, giving 2; 1 unit times 0.5 stays
    // 0.
    if (twiceRest > divisor || (twiceRest == divisor && (quotient % 2) != 0))
        quotient += product < 0 ? -1 : 1;
    return checked(quotient);
}

QString Money::toPlainString() const
{
    const bool negative = m_units < 0;
    // Adding 1 before negating avoids overflow for the lowest 64-bit value, which has no positive
    // counterpart.
    const std::uint64_t abs = negative ? std::uint64_t(-(m_units + 1)) + 1 : std::uint64_t(m_units);
    const std::uint64_t whole = abs / Scale;
    std::uint64_t frac = abs % Scale;
    // Padding to four digits keeps leading zeros: 5 units give 0.0005, while 275000 units give
    // 27.5000, trimmed to 27.50.
    QString fracText = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (fracText.size() > 2 && fracText.endsWith(QLatin1Char('0')))
        fracText.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') + fracText;
}
