#pragma once

#include "db/Money.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Every conversion between text and the master file's logical types, and
// every display format, in one place.  Screens, the record-set layer and the
// report engine all go through these so that "$1,234.50" means the same
// everywhere.
namespace Formatting {

// The user's regional conventions.  Where the process runs under the C/POSIX
// locale (no regional settings at all) amounts and dates read and show as
// en-US would.
QLocale regionalLocale();

// ---- display ---------------------------------------------------------------
// Every text shown here reads back through the parse functions below as the
// value shown.
QString currency(Money amount);                 // "$27.50" in the regional currency format, exact to the cent
QString shortDate(const QDate &date);           // regional short date with a four-digit year; "" for a null date
QString shortDateFormat();                      // the format shortDate uses ("dd/MM/yyyy"), for date pickers
QString yesNo(bool value);                      // "Yes" / "No"
QString generalNumber(double value);            // "7.5", "12", "0.00001" (15 significant digits, never an exponent)
// Plain text of a stored value as a bound text box shows it: money as a
// regional currency amount, numbers as general numbers, dates short.
QString displayText(const QVariant &value);

// The named grid formats and the report engine's picture formats:
// "Currency", "Short Date", "Yes/No", "General Number", "$#,##0.00",
// "$#,##0.00##", "0.0", "d/MM/yy" and pictures of the same kind.
QString format(const QVariant &value, const QString &picture);

// ---- conversion of typed text ---------------------------------------------
// Each returns nullopt when the text cannot be read as that type.  Empty or
// blank text is not a value and also returns nullopt; callers decide whether
// "empty" means NULL or an error.
// Group separators count only where the locale puts them ("1,234.50", not
// "1,5" or ",,,5").  Money beyond the range Money holds is not an amount.
std::optional<Money> parseMoney(const QString &text);
std::optional<double> parseNumber(const QString &text);
std::optional<QDate> parseDate(const QString &text);
std::optional<bool> parseYesNo(const QString &text);

// The number in text rounded half to even into a 16-bit signed whole number;
// 0 when the text is not a number or the result does not fit.
qint16 toInt16HalfEven(const QString &text);
// The number in text (regional number and currency conventions); 0 when not
// a number.
double toDoubleOrZero(const QString &text);
// Same for money.
Money toMoneyOrZero(const QString &text);
// A stored amount read from a record set; 0 when empty or not an amount.
Money moneyOrZero(const QVariant &value);

// Round half to even to a whole number.
double roundHalfEven(double value);

} // namespace Formatting
