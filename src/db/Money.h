#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// An exact currency amount: a whole count of ten-thousandths of the currency
// unit, the precision the master file keeps.  Money never passes through
// binary floating point: a product with a decimal quantity (hours, units,
// a rate) is worked out on the quantity's exact decimal digits in 128-bit
// integers and rounded half to even to four decimals once.
//
// Every amount the program computes, reads or stores lies within
// [-MaxUnits, MaxUnits]: up to 99,999,999,999.99, a whole number of cents so
// that the largest amount shows exactly in the two-decimal currency format
// and reads back.  The master file's 64-bit integers hold about 92,000 times
// more; that headroom keeps the file's SUM() of thousands of amounts from
// overflowing, so a total too large arrives as a number to check, not as an
// error of the engine.  Arithmetic that would leave the range gives nullopt.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr std::int64_t MaxUnits = 999'999'999'999'900;  // 99,999,999,999.99

    constexpr Money() = default;
    // For amounts known to be in range (constants, values already checked).
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    static constexpr Money fromWhole(std::int64_t whole) { return fromUnits(whole * Scale); }
    static constexpr bool inRange(std::int64_t tenThousandths) { return tenThousandths >= -MaxUnits && tenThousandths <= MaxUnits; }
    static std::optional<Money> fromUnitsChecked(std::int64_t tenThousandths);
    static constexpr Money max() { return fromUnits(MaxUnits); }
    static constexpr Money min() { return fromUnits(-MaxUnits); }
    // The decimal the double stands for (its shortest round-trip digits, so
    // 2.675 is 2.675), rounded half to even to the nearest ten-thousandth;
    // nullopt for NaN, infinities and amounts out of range.
    static std::optional<Money> fromDouble(double amount);

    constexpr std::int64_t units() const { return m_units; }
    constexpr bool isInRange() const { return inRange(m_units); }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain decimal text with at least two decimals and at most four
    // ("27.50", "1234.5678", "-3.00"); no grouping, no symbol.
    QString toPlainString() const;

    std::optional<Money> plus(Money o) const;
    std::optional<Money> minus(Money o) const;
    // Amount times a decimal quantity, rounded half to even once.  The
    // quantity counts as the decimal of its shortest round-trip digits, which
    // is the text it was read from for any quantity typed with up to 15
    // significant digits.  nullopt when the quantity is not finite or the
    // product is out of range.
    std::optional<Money> times(double quantity) const;

    constexpr auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
