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

// ---- display ---------------------------------------------------------------

QString currency(Money amount)
{
    // Round the exact amount to cents half to even first; a double such as
    // 0.075 would otherwise round by its binary value.
    const std::int64_t units = amount.units();
    std::int64_t cents = units / 100;
    const std::int64_t rest = units % 100;
    if (rest > 50 || (rest == 50 && (cents % 2) != 0))
        ++cents;
    else if (rest < -50 || (rest == -50 && (cents % 2) != 0))
        --cents;
    const QLocale locale = regionalLocale();
    return locale.toCurrencyString(double(cents) / 100.0, locale.currencySymbol(), 2);
}

QString shortDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return regionalLocale().toString(date, QLocale::ShortFormat);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString generalNumber(double value)
{
    return regionalLocale().toString(value, 'g', 15);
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

// A numeric picture such as "$#,##0.00##" or "0.0": literal prefix, grouping
// when a comma appears, required and optional decimals.
QString numericPicture(const QVariant &value, const QString &picture)
{
    int firstDigit = 0;
    while (firstDigit < picture.size() && picture[firstDigit] != QLatin1Char('#')
           && picture[firstDigit] != QLatin1Char('0'))
        ++firstDigit;
    int end = firstDigit;
    while (end < picture.size() && QStringLiteral("#0,.").contains(picture[end]))
        ++end;
    const QString prefix = picture.left(firstDigit);
    const QString suffix = picture.mid(end);
    const QString body = picture.mid(firstDigit, end - firstDigit);
    const bool grouping = body.contains(QLatin1Char(','));
    const int point = body.indexOf(QLatin1Char('.'));
    int required = 0, optional = 0;
    if (point >= 0) {
        for (QChar c : body.mid(point + 1)) {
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
    QString digits;
    bool negative = false;
    if (isMoney && maxDecimals <= 4) {
        const Money m = value.value<Money>();
        negative = m.units() < 0;
        std::int64_t abs = negative ? -m.units() : m.units();
        std::int64_t divisor = 1;
        for (int i = maxDecimals; i < 4; ++i)
            divisor *= 10;
        std::int64_t q = abs / divisor, r = abs % divisor;
        if (r * 2 > divisor || (r * 2 == divisor && (q % 2) == 1))
            ++q;
        std::int64_t scale = 1;
        for (int i = 0; i < maxDecimals; ++i)
            scale *= 10;
        digits = QString::number(q / scale);
        if (maxDecimals > 0)
            digits += QLatin1Char('.') + QStringLiteral("%1").arg(q % scale, maxDecimals, 10, QLatin1Char('0'));
    } else {
        const double v = numericValue(value);
        negative = v < 0;
        digits = QString::number(std::fabs(v), 'f', maxDecimals);
    }
    QString whole = digits, frac;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
        while (frac.size() > required && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
    }
    if (grouping) {
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    // A value that rounds to zero shows without a minus sign.
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    if (!whole.contains(nonZeroDigit) && !frac.contains(nonZeroDigit))
        negative = false;
    QString text = prefix + whole + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac) + suffix;
    return negative ? QLatin1Char('-') + text : text;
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
        return currency(Money::fromDouble(numericValue(value)));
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
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            (seenPoint ? d.fraction : d.whole).append(c);
        } else if (!seenPoint && QStringView(text).mid(i).startsWith(point)) {
            seenPoint = true;
            i += int(point.size()) - 1;
        } else if (!seenPoint && !group.isEmpty() && QStringView(text).mid(i).startsWith(group)) {
            i += int(group.size()) - 1;
        } else {
            return std::nullopt;
        }
    }
    if (d.whole.isEmpty() && d.fraction.isEmpty())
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
    if (whole.size() > 14)  // beyond any currency amount the file can hold
        return std::nullopt;
    std::int64_t units = (whole.isEmpty() ? 0 : whole.toLongLong()) * Money::Scale;
    const QString frac = d->fraction;
    std::int64_t fracUnits = 0;
    for (int i = 0; i < 4; ++i)
        fracUnits = fracUnits * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
    // Round half to even on the digits beyond four decimals.
    if (frac.size() > 4) {
        const QString rest = frac.mid(4);
        const int first = rest[0].digitValue();
        const bool beyondHalf = first > 5 || (first == 5 && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
        const bool exactlyHalf = first == 5 && !beyondHalf;
        if (beyondHalf || (exactlyHalf && (fracUnits % 2) == 1))
            ++fracUnits;
    }
    units += fracUnits;
    return Money::fromUnits(d->negative ? -units : units);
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
            if (!f.contains(QLatin1String("yyyy")) && date.year() < 1930)
                date = date.addYears(100);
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

Money toMoneyOrZero(const QString &text)
{
    return parseMoney(text).value_or(Money());
}

} // namespace Formatting
