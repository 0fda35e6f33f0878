#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

// An exact currency amount: a whole count of ten-thousandths of the currency
// unit, the precision the master file keeps.  Money never passes through
// binary floating point except when multiplied by a decimal quantity (hours,
// units), where the product is rounded half to even to four decimals.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    static constexpr Money fromWhole(std::int64_t whole) { return fromUnits(whole * Scale); }
    // Rounds half to even to the nearest ten-thousandth.
    static Money fromDouble(double amount);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain decimal text with at least two decimals and at most four
    // ("27.50", "1234.5678", "-3.00"); no grouping, no symbol.
    QString toPlainString() const;

    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Amount times a decimal quantity, rounded half to even.
    Money times(double quantity) const;

    constexpr auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
