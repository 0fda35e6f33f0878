/*
 * Converts typed or computed values to what a column's logical type takes, and judges values
 * already stored. convert() is the way in for new values: a text goes on to convertText(), which
 * reads it with the Formatting parsers, while other values are converted in place. storedAlike()
 * compares two values after both are brought to storage form, and plainlyReadable() looks at a raw
 * cell without building a value from it. No state is kept, and a refusal is a plain false with the
 * output left untouched.
 */
#include "db/TypedValues.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"

#include <QDate>
#include <cmath>

namespace TypedValues {

namespace {

// Typed text for a column of that type.
bool convertText(LogicalType type, const QString &text, QVariant *output)
{
    // Blank text means no value for amounts, numbers and dates. The text types keep the blanks as
    // typed, and YesNo leaves them to its parser.
    const bool blank = text.trimmed().isEmpty();
    switch (type) {
    case LogicalType::Text:
    case LogicalType::Memo:
        *output = text;
        return true;
    case LogicalType::Money: {
        if (blank) { *output = QVariant(); return true; }
        const auto m = Formatting::parseMoney(text);
        if (!m) return false;
        *output = QVariant::fromValue(*m);
        return true;
    }
    case LogicalType::Number: {
        if (blank) { *output = QVariant(); return true; }
        const auto n = Formatting::parseNumber(text);
        if (!n) return false;
        *output = *n;
        return true;
    }
    case LogicalType::Counter:
    case LogicalType::WholeNumber: {
        if (blank) { *output = QVariant(); return true; }
        const auto n = Formatting::parseNumber(text);
        // The limit lies just under 2^53 (about 9.007e15), up to which a double holds whole
        // numbers exactly, so the cast to qlonglong loses nothing.
        if (!n || std::fabs(*n) > 9.0e15) return false;
        *output = qlonglong(Formatting::roundHalfEven(*n));
        return true;
    }
    case LogicalType::Date: {
        if (blank) { *output = QVariant(); return true; }
        const auto d = Formatting::parseDate(text);
        if (!d) return false;
        *output = *d;
        return true;
    }
    case LogicalType::YesNo: {
        const auto b = Formatting::parseYesNo(text);
        if (!b) return false;
        *output = *b;
        return true;
    }
    }
    return false;
}

} // namespace

bool convert(std::optional<LogicalType> type, const QVariant &input, QVariant *output)
{
    if (!type) {
        *output = input;
        return true;
    }
    // Texts branch off before the null test: an empty text stays a text in a Memo column but
    // becomes no value in a Date column.
    if (input.typeId() == QMetaType::QString)
        return convertText(*type, input.toString(), output);
    // A YesNo column has no third state here, so a missing value becomes false.
    if (!input.isValid() || input.isNull()) {
        *output = *type == LogicalType::YesNo ? QVariant(false) : QVariant();
        return true;
    }
    const bool isMoney = input.metaType() == QMetaType::fromType<Money>();
    switch (*type) {
    case LogicalType::Text:
    case LogicalType::Memo:
        *output = isMoney ? input.value<Money>().toPlainString() : input.toString();
        return true;
    case LogicalType::Money: {
        // Only an amount within range is stored; a product or sum that left
        // it is refused like typed text that is no amount.
        const auto m = isMoney ? Money::fromUnitsChecked(input.value<Money>().units()) : Money::fromDouble(input.toDouble());
        if (!m)
            return false;
        *output = QVariant::fromValue(*m);
        return true;
    }
    case LogicalType::Number:
        *output = isMoney ? input.value<Money>().toDouble() : input.toDouble();
        return true;
    case LogicalType::Counter:
    case LogicalType::WholeNumber: {
        const double n = Formatting::roundHalfEven(isMoney ? input.value<Money>().toDouble() : input.toDouble());
        // Written as a negated <= so that NaN, which fails every comparison, is refused too.
        if (!(std::fabs(n) <= 9.0e15))
            return false;
        *output = qlonglong(n);
        return true;
    }
    case LogicalType::Date:
        if (!input.toDate().isValid())
            return false;
        *output = input.toDate();
        return true;
    case LogicalType::YesNo:
        *output = isMoney ? input.value<Money>().units() != 0 : input.toBool();
        return true;
    }
    return false;
}

bool storedAlike(const QVariant &a, const QVariant &b)
{
    const QVariant sa = Database::toStorage(a);
    const QVariant sb = Database::toStorage(b);
    auto empty = [](const QVariant &v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // Null and an empty text count as equal, but null and 0 do not, because 0 is not empty.
    if (empty(sa) || empty(sb))
        return empty(sa) == empty(sb);
    // A text equals only another text: the text 5 and the integer 5 differ.
    if (sa.typeId() == QMetaType::QString || sb.typeId() == QMetaType::QString)
        return sa.typeId() == sb.typeId() && sa.toString() == sb.toString();
    if (sa.typeId() == QMetaType::QByteArray || sb.typeId() == QMetaType::QByteArray)
        return sa.toByteArray() == sb.toByteArray();
    if (sa.typeId() == QMetaType::Double || sb.typeId() == QMetaType::Double)
        return sa.toDouble() == sb.toDouble();
    // Integers are compared as 64-bit values because a double would merge large neighbours:
    // 9007199254740993 would turn into 9007199254740992.
    return sa.toLongLong() == sb.toLongLong();
}

bool isBlankText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

bool isNumeric(std::optional<LogicalType> type)
{
    // An absent type compares unequal to each of these, so it is not numeric.
    return type == LogicalType::Money || type == LogicalType::Number || type == LogicalType::WholeNumber
        || type == LogicalType::Counter;
}

bool plainlyReadable(const StoredRows::Cell &cell, std::optional<LogicalType> type)
{
    using S = Statement::StorageClass;
    if (!type || cell.kind == S::Null)
        return true;
    switch (*type) {
    case LogicalType::Text:
    case LogicalType::Memo:
        return true;
    case LogicalType::Counter:
    case LogicalType::WholeNumber:
    case LogicalType::YesNo:
        return cell.kind == S::Integer;
    case LogicalType::Number:
        return cell.kind == S::Integer || (cell.kind == S::Real && std::isfinite(cell.real));
    case LogicalType::Money:
        return cell.kind == S::Integer && Money::inRange(cell.integer);
    case LogicalType::Date: {
        // yyyy-MM-dd of a real day
        const QByteArrayView t = cell.bytes;
        // The length is tested first, which makes the fixed positions below valid to index.
        if (cell.kind != S::Text || t.size() != 10 || t[4] != '-' || t[7] != '-')
            return false;
        int digits[8];
        int n = 0;
        for (qsizetype k = 0; k < 10; ++k) {
            if (k == 4 || k == 7)
                continue;
            if (t[k] < '0' || t[k] > '9')
                return false;
            digits[n++] = t[k] - '0';
        }
        // For 2024-02-30 the digits give year 2024, month 2 and day 30; the shape is right, but
        // QDate refuses the day.
        const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
        return QDate::isValid(year, digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
    }
    }
    return false;
}

} // namespace TypedValues
