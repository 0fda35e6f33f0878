#pragma once

#include "db/Money.h"

#include <QString>
#include <optional>

// The rule both the Labour and Materials screens use to work out a price
// from a cost and a percentage increase: cost + cost x percent / 100, the
// percentage rounded half to even to a whole number, unreadable text counting
// as 0, the result in the regional currency format.  A price too large for
// the money range shows as it is, a text that saving refuses as invalid data.
namespace RateComputation {

QString increasedPrice(const QString &costText, const QString &percentText);

// The same rule on values already read: cost + cost x percent / 100, exact,
// rounded half to even to the ten-thousandth; nullopt when the price lies
// beyond the money range.
std::optional<Money> increasedAmount(Money cost, int percent);
// The whole percentage the rule uses for a typed one (rounded half to even);
// 0 for text that is no number or out of the 16-bit range.
int percentageUsed(const QString &percentText);
// The same for a percentage already read as a number.
int percentageUsed(double percent);

// Whether a typed percentage is a number the rule cannot use: one that does
// not round to a 16-bit whole number (99999999999999, 1e20).  Such a number
// is refused as invalid data before anything is stored, like any number out
// of its range.  Text that is no number at all is left to the column's own
// check.
bool percentageOutOfRange(const QString &percentText);
bool percentageOutOfRange(double percent);

} // namespace RateComputation
