#pragma once

#include <QString>

// The rule both the Labour and Materials screens use to work out a price
// from a cost and a percentage increase: cost + cost x percent / 100, the
// percentage rounded half to even to a whole number, unreadable text counting
// as 0, the result in the regional currency format.  A price too large for
// the money range shows as it is, a text that saving refuses as invalid data.
namespace RateComputation {

QString increasedPrice(const QString &costText, const QString &percentText);

} // namespace RateComputation
