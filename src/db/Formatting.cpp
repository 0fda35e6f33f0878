#include "db/Formatting.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace Formatting {

QLocale regionalLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

double roundHalfEven(double value)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return r;
}

// The regional short date format with a four-digit year.
static QString fullYearShortFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// ---- display ---------------------------------------------------------------

QString shortDateFormat()
{
    return fullYearShortFormat(regionalLocale());
}

QString currency(Money amount)
{
    // Round the exact amount to cents half to even, then lay the digits out
    // as text: no double is involved, so every amount shows its exact cents.
    const std::int64_t units = amount.units();
    const bool negative = units < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    std::uint64_t cents = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && (cents % 2) != 0))
        ++cents;
    const QLocale locale = regionalLocale();
    const QString digits = locale.toString(qulonglong(cents / 100)) + locale.decimalPoint()
        + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The locale's own currency layout (symbol place, sign or parentheses),
    // taken from a one-digit amount and filled with these digits.
    const bool showNegative = negative && cents != 0;
    const QString layout = locale.toCurrencyString(qlonglong(showNegative ? -7 : 7), locale.currencySymbol());
    const qsizetype at = layout.indexOf(QLatin1Char('7'));
    if (at < 0)
        return (showNegative ? locale.negativeSign() : QString()) + locale.currencySymbol() + digits;
    return layout.left(at) + digits + layout.mid(at + 1);
}

namespace {

// A date format made of day, month and four-digit year numbers and the
// separators between them, as most regions' short dates are; dates in it are
// written here directly rather than by reading the format again each time.
class NumericDateFormat
{
public:
    // Empty (not usable) when the format holds anything else: names of days
    // or months, two-digit years, quoted text, or digits other than 0-9.
    static NumericDateFormat of(const QString &format, const QLocale &locale)
    {
        NumericDateFormat f;
        if (locale.zeroDigit() != QLatin1String("0"))
            return f;
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            Part part{Part::Literal, QString()};
            if (c == QLatin1Char('d') && run <= 2)
                part.kind = run == 1 ? Part::Day : Part::Day2;
            else if (c == QLatin1Char('M') && run <= 2)
                part.kind = run == 1 ? Part::Month : Part::Month2;
            else if (c == QLatin1Char('y') && run == 4)
                part.kind = Part::Year4;
            else if (c.isLetter() || c == QLatin1Char('\'') || c.isDigit())
                return NumericDateFormat();
            else
                part.literal = format.mid(i, run);
            f.m_parts.append(part);
            i += run;
        }
        return f;
    }

    bool usable() const { return !m_parts.isEmpty(); }

    // Years before 1 and after 9999 are left to the locale.
    static bool fits(const QDate &date) { return date.year() >= 1 && date.year() <= 9999; }

    QString toString(const QDate &date) const
    {
        QString text;
        text.reserve(12);
        for (const Part &p : m_parts) {
            switch (p.kind) {
            case Part::Literal: text += p.literal; break;
            case Part::Day: appendPadded(text, date.day(), date.day() < 10 ? 1 : 2); break;
            case Part::Day2: appendPadded(text, date.day(), 2); break;
            case Part::Month: appendPadded(text, date.month(), date.month() < 10 ? 1 : 2); break;
            case Part::Month2: appendPadded(text, date.month(), 2); break;
            case Part::Year4: appendPadded(text, date.year(), 4); break;
            }
        }
        return text;
    }

private:
    struct Part {
        enum Kind { Literal, Day, Day2, Month, Month2, Year4 } kind;
        QString literal;
    };

    static void appendPadded(QString &text, int value, int width)
    {
        char digits[8];
        for (int i = width - 1; i >= 0; --i) {
            digits[i] = char('0' + value % 10);
            value /= 10;
        }
        text += QLatin1StringView(digits, width);
    }

    QList<Part> m_parts;
};

} // namespace

QString shortDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // Always with the full year: a two-digit year could not be read back in
    // the right century for every date a box can hold.  Grids and reports
    // show thousands of dates, so the format is worked out once per locale.
    struct Remembered {
        QLocale locale;
        QString format;
        NumericDateFormat numeric;
    };
    thread_local Remembered remembered{QLocale::c(), QString(), NumericDateFormat()};
    const QLocale locale = regionalLocale();
    if (remembered.format.isEmpty() || remembered.locale != locale) {
        const QString format = fullYearShortFormat(locale);
        remembered = Remembered{locale, format, NumericDateFormat::of(format, locale)};
    }
    if (remembered.numeric.usable() && NumericDateFormat::fits(date))
        return remembered.numeric.toString(date);
    return locale.toString(date, remembered.format);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString generalNumber(double value)
{
    // Fifteen significant digits in plain positional notation: never an
    // exponent, so the text reads back as the same number.
    const QLocale locale = regionalLocale();
    if (!std::isfinite(value))
        return locale.toString(value);
    if (value == 0.0)
        return locale.toString(0);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = qMax(0, 14 - magnitude);
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A value that rounds to zero at this precision shows no minus sign.
    if (text == locale.negativeSign() + locale.toString(0))
        return locale.toString(0);
    return text;
}

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return currency(value.value<Money>());
    switch (value.typeId()) {
    case QMetaType::QDate:
        return shortDate(value.toDate());
    case QMetaType::Double:
        return generalNumber(value.toDouble());
    case QMetaType::Bool:
        return yesNo(value.toBool());
    default:
        return value.toString();
    }
}

namespace {

double numericValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDouble();
    if (value.typeId() == QMetaType::QString)
        return toDoubleOrZero(value.toString());
    return value.toDouble();
}

bool hasNonZeroDigit(QStringView digits)
{
    for (QChar c : digits) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

// A numeric picture such as "$#,##0.00##" or "0.0": literal prefix, grouping
// when a comma appears, required and optional decimals.  Reports print one
// for every amount of every row, so the picture is read in place and the text
// is put together without intermediate strings.
QString numericPicture(const QVariant &value, const QString &picture)
{
    const QStringView pic(picture);
    const auto isBody = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
    };
    qsizetype firstDigit = 0;
    while (firstDigit < pic.size() && pic[firstDigit] != QLatin1Char('#') && pic[firstDigit] != QLatin1Char('0'))
        ++firstDigit;
    qsizetype end = firstDigit;
    while (end < pic.size() && isBody(pic[end]))
        ++end;
    const QStringView prefix = pic.first(firstDigit);
    const QStringView suffix = pic.sliced(end);
    const QStringView body = pic.sliced(firstDigit, end - firstDigit);
    const bool grouping = body.contains(QLatin1Char(','));
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    int required = 0, optional = 0;
    if (point >= 0) {
        for (QChar c : body.sliced(point + 1)) {
            if (c == QLatin1Char('0'))
                ++required;
            else if (c == QLatin1Char('#'))
                ++optional;
        }
    }

    // Work from an exact count of ten-thousandths when the value is money, so
    // "$#,##0.00##" shows 1234.5678 exactly.
    const bool isMoney = value.metaType() == QMetaType::fromType<Money>();
    const int maxDecimals = required + optional;
    QString whole, frac;
    bool negative = false;
    if (isMoney && maxDecimals <= 4) {
        const Money m = value.value<Money>();
        negative = m.units() < 0;
        const std::uint64_t abs = negative ? std::uint64_t(-(m.units() + 1)) + 1 : std::uint64_t(m.units());
        std::uint64_t divisor = 1;
        for (int i = maxDecimals; i < 4; ++i)
            divisor *= 10;
        std::uint64_t q = abs / divisor;
        const std::uint64_t r = abs % divisor;
        if (r * 2 > divisor || (r * 2 == divisor && (q % 2) == 1))
            ++q;
        std::uint64_t scale = 1;
        for (int i = 0; i < maxDecimals; ++i)
            scale *= 10;
        whole = QString::number(q / scale);
        if (maxDecimals > 0)
            frac = QString::number(q % scale).rightJustified(maxDecimals, QLatin1Char('0'));
    } else {
        const double v = numericValue(value);
        negative = v < 0;
        whole = QString::number(std::fabs(v), 'f', maxDecimals);
        const qsizetype dot = whole.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            frac = whole.sliced(dot + 1);
            whole.truncate(dot);
        }
    }
    while (frac.size() > required && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    // A value that rounds to zero shows without a minus sign.
    if (!hasNonZeroDigit(whole) && !hasNonZeroDigit(frac))
        negative = false;
    QString text;
    text.reserve(1 + prefix.size() + whole.size() + 1 + frac.size() + suffix.size());
    if (negative)
        text += QLatin1Char('-');
    text += prefix;
    text += whole;
    if (!frac.isEmpty()) {
        text += QLatin1Char('.');
        text += frac;
    }
    text += suffix;
    return text;
}

bool isDatePicture(const QString &picture)
{
    return picture.contains(QLatin1Char('d')) || picture.contains(QLatin1Char('y'))
        || picture.contains(QLatin1Char('M'));
}

} // namespace

QString format(const QVariant &value, const QString &picture)
{
    if (picture == QLatin1String("Yes/No")) {
        if (!value.isValid() || value.isNull())
            return QString();
        if (value.typeId() == QMetaType::QString) {
            const auto parsed = parseYesNo(value.toString());
            return parsed ? yesNo(*parsed) : value.toString();
        }
        return yesNo(numericValue(value) != 0.0);
    }
    if (!value.isValid() || value.isNull())
        return QString();
    if (picture.isEmpty())
        return displayText(value);
    if (picture == QLatin1String("Currency")) {
        if (value.metaType() == QMetaType::fromType<Money>())
            return currency(value.value<Money>());
        // A number beyond any amount shows as the number it is.
        const double number = numericValue(value);
        const auto amount = Money::fromDouble(number);
        return amount ? currency(*amount) : generalNumber(number);
    }
    if (picture == QLatin1String("Short Date")) {
        const QDate d = value.typeId() == QMetaType::QString ? parseDate(value.toString()).value_or(QDate())
                                                              : value.toDate();
        return d.isValid() ? shortDate(d) : value.toString();
    }
    if (picture == QLatin1String("General Number"))
        return generalNumber(numericValue(value));
    if (isDatePicture(picture)) {
        const QDate d = value.typeId() == QMetaType::QString ? parseDate(value.toString()).value_or(QDate())
                                                              : value.toDate();
        return d.isValid() ? d.toString(picture) : QString();
    }
    return numericPicture(value, picture);
}

// ---- conversion ------------------------------------------------------------

namespace {

// Reads an exact decimal in the regional conventions: optional currency
// symbol, grouping separators, a sign or parentheses for negatives.  Returns
// the value in ten-thousandths plus any digits beyond that (for rounding).
struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

// Whole digits with the locale's group separators, as the locale shows them
// ("1234567" -> "1,234,567" in en-US).  Digit strings too long for a 64-bit
// number are grouped in threes.
QString groupedDigits(const QString &digits, const QLocale &locale)
{
    if (digits.size() <= 18 && !digits.startsWith(QLatin1Char('0')))
        return locale.toString(digits.toULongLong());
    if (digits.startsWith(QLatin1Char('0')))
        return QString();  // a leading zero is never grouped
    QString text = digits;
    for (qsizetype i = text.size() - 3; i > 0; i -= 3)
        text.insert(i, locale.groupSeparator());
    return text;
}

std::optional<Decimal> readDecimal(QString text, const QLocale &locale)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    Decimal d;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        d.negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    auto stripSign = [&](QString &t) {
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(locale.negativeSign())) {
            d.negative = !d.negative;
            t = t.mid(1).trimmed();
            return true;
        }
        if (t.startsWith(QLatin1Char('+'))) {
            t = t.mid(1).trimmed();
            return true;
        }
        if (t.endsWith(QLatin1Char('-'))) {
            d.negative = !d.negative;
            t.chop(1);
            t = t.trimmed();
            return true;
        }
        return false;
    };
    stripSign(text);
    const QString symbol = locale.currencySymbol();
    for (const QString &s : {symbol, QStringLiteral("$")}) {
        if (s.isEmpty())
            continue;
        if (text.startsWith(s)) {
            text = text.mid(s.size()).trimmed();
            break;
        }
        if (text.endsWith(s)) {
            text.chop(s.size());
            text = text.trimmed();
            break;
        }
    }
    stripSign(text);
    if (text.isEmpty())
        return std::nullopt;

    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    bool seenPoint = false;
    bool grouped = false;
    QString wholeText;  // the whole part as typed, separators included
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            (seenPoint ? d.fraction : d.whole).append(c);
            if (!seenPoint)
                wholeText.append(c);
        } else if (!seenPoint && QStringView(text).mid(i).startsWith(point)) {
            seenPoint = true;
            i += int(point.size()) - 1;
        } else if (!seenPoint && !group.isEmpty() && QStringView(text).mid(i).startsWith(group)) {
            grouped = true;
            wholeText.append(group);
            i += int(group.size()) - 1;
        } else {
            return std::nullopt;
        }
    }
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        return std::nullopt;
    // Group separators only where the locale itself puts them.
    if (grouped && wholeText != groupedDigits(d.whole, locale))
        return std::nullopt;
    return d;
}

std::optional<Decimal> readDecimalAnyConvention(const QString &text)
{
    const QLocale locale = regionalLocale();
    if (auto d = readDecimal(text, locale))
        return d;
    if (locale.decimalPoint() != QLatin1String("."))
        return readDecimal(text, QLocale(QLocale::English, QLocale::UnitedStates));
    return std::nullopt;
}

} // namespace

std::optional<Money> parseMoney(const QString &text)
{
    const auto d = readDecimalAnyConvention(text);
    if (!d)
        return std::nullopt;
    QString whole = d->whole;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 12)  // far beyond any amount the program holds
        return std::nullopt;
    std::int64_t units = (whole.isEmpty() ? 0 : whole.toLongLong()) * Money::Scale;
    const QString frac = d->fraction;
    std::int64_t fracUnits = 0;
    for (int i = 0; i < 4; ++i)
        fracUnits = fracUnits * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
    // Round half to even on the digits beyond four decimals.
    if (frac.size() > 4) {
        static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
        const QString rest = frac.mid(4);
        const int first = rest[0].digitValue();
        const bool beyondHalf = first > 5 || (first == 5 && rest.mid(1).contains(nonZero));
        const bool exactlyHalf = first == 5 && !beyondHalf;
        if (beyondHalf || (exactlyHalf && (fracUnits % 2) == 1))
            ++fracUnits;
    }
    units += fracUnits;
    return Money::fromUnitsChecked(d->negative ? -units : units);
}

std::optional<double> parseNumber(const QString &text)
{
    const auto d = readDecimalAnyConvention(text);
    if (!d)
        return std::nullopt;
    bool ok = false;
    const QString plain = (d->whole.isEmpty() ? QStringLiteral("0") : d->whole)
        + (d->fraction.isEmpty() ? QString() : QLatin1Char('.') + d->fraction);
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return d->negative ? -v : v;
}

// A typed two-digit year means the year with those last two digits that is
// at most 50 years before or 49 years after this year (in 2026: 1976-2075).
// Dates are shown with four-digit years, so this only serves typing.
static QDate withinTwoDigitYearWindow(const QDate &parsed)
{
    const int first = QDate::currentDate().year() - 50;
    int year = first - ((first % 100) + 100) % 100 + parsed.year() % 100;  // same century as first
    if (year < first)
        year += 100;
    const QDate date(year, parsed.month(), parsed.day());
    return date.isValid() ? date : parsed;  // 29 February of a year that has none: keep as read
}

std::optional<QDate> parseDate(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    const QLocale locale = regionalLocale();
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QString longYear = shortFormat;
    if (!longYear.contains(QLatin1String("yyyy")))
        longYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    for (const QString &f : {longYear, shortFormat, locale.dateFormat(QLocale::LongFormat)}) {
        date = locale.toDate(text, f);
        if (date.isValid()) {
            if (!f.contains(QLatin1String("yyyy")))
                date = withinTwoDigitYearWindow(date);
            return date;
        }
    }
    return std::nullopt;
}

std::optional<bool> parseYesNo(const QString &input)
{
    const QString text = input.trimmed().toLower();
    if (text.isEmpty())
        return false;
    if (text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("no") || text == QLatin1String("false") || text == QLatin1String("off"))
        return false;
    if (const auto n = parseNumber(input))
        return *n != 0.0;
    return std::nullopt;
}

qint16 toInt16HalfEven(const QString &text)
{
    const auto n = parseNumber(text);
    if (!n)
        return 0;
    const double r = roundHalfEven(*n);
    if (r < -32768.0 || r > 32767.0)
        return 0;
    return qint16(r);
}

double toDoubleOrZero(const QString &text)
{
    return parseNumber(text).value_or(0.0);
}

Money moneyOrZero(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money();
}

Money toMoneyOrZero(const QString &text)
{
    return parseMoney(text).value_or(Money());
}

} // namespace Formatting
