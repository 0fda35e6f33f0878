#pragma once

#include <QString>

// The rule both the Labour and Materials screens use to work out a price
// from a cost and a percentage increase: cost + cost x percent / 100, the
// percentage rounded half to even to a whole number, unreadable text counting
// as 0, the result in the regional currency format.  A price too large for
// the money range shows as it is, a text that saving refuses as invalid data.
namespace RateComputation {

QString increasedPrice(const QString &costText, const QString &percentText);

// Whether a typed percentage is a number the rule cannot use: one that does
// not round to a 16-bit whole number (99999999999999, 1e20).  Such a number
// is refused as invalid data before anything is stored, like any number out
// of its range.  Text that is no number at all is left to the column's own
// check.
bool percentageOutOfRange(const QString &percentText);

} // namespace RateComputation
