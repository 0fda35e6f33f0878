/*
 * Checks money arithmetic, currency text, plain numbers, dates and marked-up prices with tables of
 * rows. Each _data() method fills the rows and the method of the same name runs once for each. An
 * amount is a whole number of ten-thousandths, so 10000 is $1.00, and the range runs from -Max to
 * Max, where Max is $99,999,999,999.99. Results that may be refused pass through unitsOr(), which
 * turns a refusal into NoValue, so that one comparison covers both outcomes.
 */
#include "db/Formatting.h"
#include "db/Money.h"
#include "masters/RateComputation.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Money arithmetic at its bounds, and the promise every box keeps: what it
// shows reads back as the same value.  Runs under the en-US conventions.
class TestMoney : public QObject
{
    Q_OBJECT

    static constexpr qlonglong Max = Money::MaxUnits;
    // Lies far below -Max, so it cannot be mistaken for an amount within the range.
    static constexpr qlonglong NoValue = std::numeric_limits<qlonglong>::min();  // expected: refused

    static qlonglong unitsOr(const std::optional<Money> &m) { return m ? m->units() : NoValue; }

private slots:
    // Runs once before the first test, which is enough because no test here changes the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Amount times quantity, rounded half to even once, refused out of range.
    void times_data()
    {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qlonglong>("expected");
        // 1050 x 0.7919 is 831.495, which rounds to 831. Rounding first to 831.5 and then again
        // would give 832.
        QTest::newRow("rounded once") << 1050LL << 0.7919 << 831LL;  // 0.105 x 0.7919 = 0.0831495
        QTest::newRow("hours at a rate") << 250000LL << 7.5 << 1875000LL;
        // Exactly half a unit goes to the even neighbour: 0.5 becomes 0, while 1.5 in the next row
        // becomes 2 and -1.5 becomes -2.
        QTest::newRow("half to even, down") << 1LL << 0.5 << 0LL;
        QTest::newRow("half to even, up") << 3LL << 0.5 << 2LL;
        QTest::newRow("negative half to even") << -3LL << 0.5 << -2LL;
        QTest::newRow("negative quantity") << 10000LL << -2.5 << -25000LL;
        // The slightest excess over half must still count, so the product is not cut short before
        // it is rounded.
        QTest::newRow("beyond half") << 1LL << 0.5000000001 << 1LL;
        QTest::newRow("decimal quantity exact") << 100LL << 0.1 << 10LL;
        QTest::newRow("tiny quantity") << Max << 1e-300 << 0LL;
        QTest::newRow("largest times one") << Max << 1.0 << Max;
        QTest::newRow("smallest times one") << -Max << 1.0 << -Max;
        // The product is about 2.5e19 units, more than 64 bits can hold, so the range has to be
        // checked before the result is turned into an integer.
        QTest::newRow("task entry hours") << 250000LL << 99999999999999.0 << NoValue;
        // The quantity adds about one unit to the largest amount, and the rounded result, Max + 1,
        // is already refused.
        QTest::newRow("a unit beyond") << Max << 1.000000000000001 << NoValue;
        QTest::newRow("huge quantity") << 1LL << 1e300 << NoValue;
        // The starting amount is itself beyond Max. fromUnits() takes it, and times() refuses the
        // result even though the quantity is 1.
        QTest::newRow("largest 64-bit") << std::numeric_limits<qlonglong>::max() << 1.0 << NoValue;
        QTest::newRow("not a number") << 10000LL << std::nan("") << NoValue;
        QTest::newRow("infinite") << 10000LL << std::numeric_limits<double>::infinity() << NoValue;
        // A quantity that is not finite is refused whatever the amount, even zero.
        QTest::newRow("zero times infinite") << 0LL << std::numeric_limits<double>::infinity() << NoValue;
    }
    void times()
    {
        QFETCH(qlonglong, units);
        QFETCH(double, quantity);
        QFETCH(qlonglong, expected);
        QCOMPARE(unitsOr(Money::fromUnits(units).times(quantity)), expected);
    }

    void fromDouble_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qlonglong>("expected");
        // Doubles are taken as the decimal they stand for: 2.675 has no exact binary form but must
        // give exactly 26750 units.
        QTest::newRow("decimal not exact in binary") << 2.675 << 26750LL;
        // 0.00005 is half a unit and goes to 0; 0.00015 is one and a half and goes to 2.
        QTest::newRow("fifth decimal half to even") << 0.00005 << 0LL;
        QTest::newRow("fifth decimal half to even, up") << 0.00015 << 2LL;
        QTest::newRow("largest") << 99999999999.99 << Max;
        // This is 1000000000000000 units, 100 more than Max, so one cent over the largest amount
        // is refused.
        QTest::newRow("a cent beyond") << 100000000000.0 << NoValue;
        QTest::newRow("far beyond") << 1e300 << NoValue;
        QTest::newRow("far below") << -1e300 << NoValue;
        // 1e15 dollars would be 1e19 units, past the 64-bit limit of about 9.22e18, so a
        // conversion without a check would overflow.
        QTest::newRow("beyond 64 bits") << 1e15 << NoValue;
        QTest::newRow("not a number") << std::nan("") << NoValue;
    }
    void fromDouble()
    {
        QFETCH(double, amount);
        QFETCH(qlonglong, expected);
        QCOMPARE(unitsOr(Money::fromDouble(amount)), expected);
    }

    void plusAndMinus_data()
    {
        QTest::addColumn<qlonglong>("a");
        QTest::addColumn<qlonglong>("b");
        QTest::addColumn<qlonglong>("sum");
        QTest::addColumn<qlonglong>("difference");
        QTest::newRow("small") << 275000LL << 25000LL << 300000LL << 250000LL;
        // The sum cancels to zero, but the difference is twice Max and is refused.
        QTest::newRow("largest and smallest") << Max << -Max << 0LL << NoValue;
        QTest::newRow("one beyond") << Max << 1LL << NoValue << Max - 1;
        QTest::newRow("one below") << -Max << -1LL << NoValue << -Max + 1;
        // Adding the two would overflow 64 bits and must be refused without wrapping round. Their
        // difference is 0 and is accepted, so it is the result that has to be in range, not the
        // operands.
        QTest::newRow("64-bit ends") << std::numeric_limits<qlonglong>::max() << std::numeric_limits<qlonglong>::max()
                                     << NoValue << 0LL;
    }
    void plusAndMinus()
    {
        QFETCH(qlonglong, a);
        QFETCH(qlonglong, b);
        QFETCH(qlonglong, sum);
        QFETCH(qlonglong, difference);
        QCOMPARE(unitsOr(Money::fromUnits(a).plus(Money::fromUnits(b))), sum);
        QCOMPARE(unitsOr(Money::fromUnits(a).minus(Money::fromUnits(b))), difference);
    }

    // Every amount a box can show, down to the bounds: the currency text is
    // exact, reads back as the same amount, and so do the grid's and the
    // reports' formats.
    void moneyRoundTrip_data()
    {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0LL << "$0.00";
        QTest::newRow("a cent") << 100LL << "$0.01";
        QTest::newRow("minus a cent") << -100LL << "($0.01)";
        QTest::newRow("grouped") << 12345000LL << "$1,234.50";
        // The amount in whole cents just below 2^46, which is 70368744177664.
        QTest::newRow("2^46 units") << 70368744177600LL << "$7,036,874,417.76";
        QTest::newRow("beyond 2^53 cents' precision") << 999999999999800LL << "$99,999,999,999.98";
        QTest::newRow("odd cents near the top") << 999999999999700LL << "$99,999,999,999.97";
        QTest::newRow("largest") << Max << "$99,999,999,999.99";
        QTest::newRow("smallest") << -Max << "($99,999,999,999.99)";
    }
    void moneyRoundTrip()
    {
        QFETCH(qlonglong, units);
        QFETCH(QString, shown);
        const Money amount = Money::fromUnits(units);
        QCOMPARE(Formatting::currency(amount), shown);
        QCOMPARE(unitsOr(Formatting::parseMoney(shown)), units);
        // For a negative amount these texts differ in form: currency() uses parentheses, while the
        // picture $#,##0.00 puts a minus sign in front. parseMoney() has to read both.
        for (const char *picture : {"Currency", "$#,##0.00", "$#,##0.00##"}) {
            const QString text = Formatting::format(QVariant::fromValue(amount), QString::fromLatin1(picture));
            QCOMPARE(unitsOr(Formatting::parseMoney(text)), units);
        }
        QCOMPARE(unitsOr(Formatting::parseMoney(amount.toPlainString())), units);
    }

    // Ten-thousandths show as cents; the text shown still reads back as the
    // amount it shows.
    void currencyRoundsToCentsHalfToEven_data()
    {
        QTest::addColumn<qlonglong>("units");
        QTest::addColumn<QString>("shown");
        // 250 units are 2.5 cents and show as 2; 350 units are 3.5 cents and show as 4.
        QTest::newRow("half cent to even, down") << 250LL << "$0.02";
        QTest::newRow("half cent to even, up") << 350LL << "$0.04";
        // Minus half a cent rounds to zero and must then lose its sign: $0.00, not ($0.00).
        QTest::newRow("negative half to zero") << -50LL << "$0.00";
        QTest::newRow("just under the top") << Max - 1 << "$99,999,999,999.99";
    }
    void currencyRoundsToCentsHalfToEven()
    {
        QFETCH(qlonglong, units);
        QFETCH(QString, shown);
        QCOMPARE(Formatting::currency(Money::fromUnits(units)), shown);
        QCOMPARE(Formatting::currency(Formatting::parseMoney(shown).value()), shown);
    }

    // A value no box ever receives (the 64-bit ends) still shows as the
    // number it is, never as "-$-,922,...".  (en-US shows negative currency
    // in parentheses.)
    void extremeUnitsShowAsNumbers()
    {
        // The lowest 64-bit number has no positive counterpart in 64 bits, so text built by simply
        // negating it would go wrong.
        const Money lowest = Money::fromUnits(std::numeric_limits<qlonglong>::min());
        QCOMPARE(Formatting::currency(lowest), QStringLiteral("($922,337,203,685,477.58)"));
        QCOMPARE(Formatting::format(QVariant::fromValue(lowest), QStringLiteral("$#,##0.00")),
                 QStringLiteral("-$922,337,203,685,477.58"));
        QCOMPARE(Formatting::currency(Money::fromUnits(std::numeric_limits<qlonglong>::max())),
                 QStringLiteral("$922,337,203,685,477.58"));
        // An amount this far out can be shown but not read back, because parseMoney() keeps to the
        // range.
        QVERIFY(!Formatting::parseMoney(Formatting::currency(lowest)));
    }

    // The values include very small and very large ones, where common number formats switch to an
    // exponent. The text must stay in plain digits and still read back as the value.
    void generalNumberRoundTrip_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("hours") << 7.5;
        QTest::newRow("under 1e-4") << 0.00001;
        QTest::newRow("tiny") << 1.25e-10;
        QTest::newRow("negative tiny") << -0.000123;
        QTest::newRow("fifteen digits") << 123456789012345.0;
        QTest::newRow("from 1e15") << 1.5e15;
        QTest::newRow("1e20") << 1e20;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("fractional fifteen digits") << 0.123456789012345;
    }
    void generalNumberRoundTrip()
    {
        QFETCH(double, value);
        const QString shown = Formatting::generalNumber(value);
        QVERIFY2(!shown.contains(QLatin1Char('e'), Qt::CaseInsensitive), qPrintable(shown));
        const auto read = Formatting::parseNumber(shown);
        QVERIFY2(read.has_value(), qPrintable(shown));
        QCOMPARE(*read, value);
    }

    // A text with only two digits of the year could not bring back 1900 or 1950 together with 2030
    // and 2099, so the short date has to keep the century.
    void shortDateRoundTrip_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("today's century") << QDate(2026, 12, 15);
        QTest::newRow("2030") << QDate(2030, 1, 1);
        QTest::newRow("2099") << QDate(2099, 12, 31);
        QTest::newRow("1950") << QDate(1950, 6, 15);
        QTest::newRow("1900") << QDate(1900, 1, 1);
    }
    void shortDateRoundTrip()
    {
        QFETCH(QDate, date);
        const QString shown = Formatting::shortDate(date);
        QCOMPARE(Formatting::parseDate(shown).value_or(QDate()), date);
        QCOMPARE(Formatting::format(QVariant(date), QStringLiteral("Short Date")), shown);
    }

    // The window runs from 50 years back to 49 years ahead, 100 years in all, so each two-digit
    // year has exactly one meaning. In 2026, for example, 76 means 1976 and 75 means 2075. The
    // rows are worked out from today's date, so the test holds in any year.
    void twoDigitYearsTypedFallWithinFiftyYears()
    {
        const int year = QDate::currentDate().year();
        for (int offset : {-50, -1, 0, 4, 49}) {
            const int wanted = year + offset;
            // The year is padded to two digits, so 2005 is typed as 05.
            const QString typed = QStringLiteral("3/4/%1").arg(wanted % 100, 2, 10, QLatin1Char('0'));
            QCOMPARE(Formatting::parseDate(typed).value_or(QDate()), QDate(wanted, 3, 4));
        }
    }

    // Cost plus a percentage: exact, and a price beyond the range shows as it
    // is, a text that reading as money (and so saving) refuses.
    void increasedPrice_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("storable");
        QTest::newRow("mark up") << "$20.00" << "20" << "$24.00" << true;
        // 0.0125 plus 10 percent is 0.01375, which shows as $0.01.
        QTest::newRow("half to even") << "0.0125" << "10" << "$0.01" << true;
        QTest::newRow("largest cost, no increase") << "99,999,999,999.99" << "0" << "$99,999,999,999.99" << true;
        QTest::newRow("largest cost, doubled") << "99,999,999,999.99" << "100" << "$199,999,999,999.98" << false;
        // The cost times 328.67 is 32866999999996.7133. It is shown to the cent, although it is
        // far beyond what can be stored.
        QTest::newRow("largest cost, largest percentage") << "99,999,999,999.99" << "32767" << "$32,866,999,999,996.71" << false;
    }
    void increasedPrice()
    {
        QFETCH(QString, cost);
        QFETCH(QString, percent);
        QFETCH(QString, price);
        QFETCH(bool, storable);
        const QString shown = RateComputation::increasedPrice(cost, percent);
        QCOMPARE(shown, price);
        // The price is always shown; whether it can be saved depends on parseMoney() accepting the
        // shown text.
        QCOMPARE(Formatting::parseMoney(shown).has_value(), storable);
    }
};

// Nothing here needs a widget, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
