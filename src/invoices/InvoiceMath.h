#pragma once

#include "db/Money.h"

#include <QVector>
#include <optional>

// The arithmetic of an invoice, exact throughout (Money).
//
// The rounding rule:
// - a line's amount is its quantity times its unit price (the program's
//   exact money product), rounded half-up to the cent;
// - tax is worked out once per rate, on the invoice's taxable total at that
//   rate (the sum of those lines' amounts), rounded half-up to the cent;
//   never line by line, so the tax on ten lines of $0.05 is the tax on
//   $0.50;
// - the total is the net (sum of the lines) plus the taxes.
// "Half-up" rounds a half cent away from zero, so a credit note's figures
// are exactly its original's with the sign turned.
namespace InvoiceMath {

// A tax rate in ten-thousandths of a percent: 10 % is 100000.  Rates have
// at most four decimals and lie between 0 % and 100 %.
using Rate = qint64;
constexpr Rate RateScale = 10000;
std::optional<Rate> rateFromPercent(double percent);
double percentOf(Rate rate);

// To the cent, half away from zero.
Money roundToCent(Money amount);
// Quantity times unit price, to the cent; nullopt beyond the money limits.
std::optional<Money> lineAmount(double quantity, Money unitPrice);
// Tax at rate on taxable, to the cent.
Money taxOn(Money taxable, Rate rate);
// part percent of whole (percent with up to four decimals), to the cent.
std::optional<Money> percentOfAmount(Money whole, Rate percent);

struct RateTotal {
    Rate rate = 0;
    Money taxable;
    Money tax;
};
struct Totals {
    Money net;
    Money tax;
    Money total;
    QVector<RateTotal> byRate;  // ascending rate, one per rate used
};
struct Amount {
    Money amount;
    Rate rate = 0;
};
// nullopt when a sum leaves the money limits.
std::optional<Totals> totals(const QVector<Amount> &lines);

} // namespace InvoiceMath
