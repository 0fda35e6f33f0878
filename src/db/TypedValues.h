#pragma once

#include "db/Schema.h"
#include "db/StoredRows.h"

#include <QVariant>
#include <optional>

// How values meet a column's logical type in a record set: a typed or
// program value converted for the column, two values compared as they would
// be stored, and a stored value checked as it is read.
namespace TypedValues {

// Converts a value given for a column of that type (none: any value).  A
// QString is read by the type with the regional conventions; a program value
// is converted.  False when it cannot be (text that is no amount, an amount
// beyond the money range, a number too large for a whole number, no date).
bool convert(std::optional<LogicalType> type, const QVariant &input, QVariant *output);

// Whether two program values would be stored alike (text compared exactly,
// so that a change of letter case counts as a change).  An empty text and
// no value look the same in a text box, so neither is a change of the other.
bool storedAlike(const QVariant &a, const QVariant &b);

// A text of nothing but blanks.
bool isBlankText(const QVariant &value);
bool isNumeric(std::optional<LogicalType> type);

// Whether a stored value reads as its logical type without building it:
// the common cases decided here, the rest by Database::fromStorage.
bool plainlyReadable(const StoredRows::Cell &cell, std::optional<LogicalType> type);

} // namespace TypedValues
