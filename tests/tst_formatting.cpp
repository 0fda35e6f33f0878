/*
 * Feeds texts and values to the Formatting functions and to Money, and compares the results with
 * tables of expected answers. A slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row, which fetches the columns by name. Parsers that can refuse a text
 * return an optional, so their tests check first whether there is a value and then what it is. The
 * default locale is shared by the whole process: it is set before the first test, and the tests
 * that change it put en-US back at their end.
 */
#include "db/Formatting.h"
#include "db/Money.h"

#include <QtTest>

// Conversions between typed text and the master file's types, and the
// display formats of grids and reports.  Runs under the en-US conventions.
class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Money counts in ten-thousandths of a dollar, so $1,234.50 is 12345000 units and one cent is
    // 100. In rows where valid is false the units are a filler that the test does not look at.
    void money_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qlonglong>("units");
        QTest::newRow("currency text") << "$1,234.50" << true << 12345000LL;
        QTest::newRow("plain") << "27.5" << true << 275000LL;
        QTest::newRow("whole") << "40" << true << 400000LL;
        QTest::newRow("four decimals") << "1234.5678" << true << 12345678LL;
        // The fifth decimal is half a unit or more and is rounded half to even: 0.00005 is 0.5
        // units and becomes 0, 0.00015 is 1.5 units and becomes 2.
        QTest::newRow("fifth decimal half to even, down") << "0.00005" << true << 0LL;
        QTest::newRow("fifth decimal half to even, up") << "0.00015" << true << 2LL;
        QTest::newRow("negative sign") << "-$3.25" << true << -32500LL;
        QTest::newRow("parentheses") << "($3.25)" << true << -32500LL;
        QTest::newRow("blanks around") << "  12.00 " << true << 120000LL;
        QTest::newRow("letters") << "abc" << false << 0LL;
        QTest::newRow("digits and letters") << "12a" << false << 0LL;
        QTest::newRow("two points") << "1.2.3" << false << 0LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("symbol only") << "$" << false << 0LL;
        // Once a separator appears, grouping is strict: one to three digits first, then groups of
        // exactly three. So 1234,567 fails on its first group, and 12,34 on its last.
        QTest::newRow("groups of three") << "1,234,567.25" << true << 12345672500LL;
        QTest::newRow("separators only before") << ",,,5" << false << 0LL;
        QTest::newRow("separator inside a group") << "1,5" << false << 0LL;
        QTest::newRow("group of two") << "12,34" << false << 0LL;
        QTest::newRow("missing separator") << "1234,567" << false << 0LL;
        QTest::newRow("trailing separator") << "5," << false << 0LL;
        QTest::newRow("grouped leading zero") << "0,123" << false << 0LL;
        QTest::newRow("separator after the point") << "1.234,5" << false << 0LL;
        QTest::newRow("largest amount") << "$99,999,999,999.99" << true << 999999999999900LL;
        QTest::newRow("smallest amount") << "-$99,999,999,999.99" << true << -999999999999900LL;
        QTest::newRow("a cent beyond the largest") << "100,000,000,000.00" << false << 0LL;
        // Rounding carries this text past the limit: it is 999999999999999.5 units, which goes to
        // the even 1000000000000000, a hundred billion dollars.
        QTest::newRow("rounds beyond the largest") << "99999999999.99995" << false << 0LL;
        QTest::newRow("fourteen digits") << "99999999999999" << false << 0LL;
    }
    void money()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qlonglong, units);
        const auto m = Formatting::parseMoney(text);
        // QCOMPARE leaves the function when it fails, so below this line valid also tells that m
        // holds a value.
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(m->units(), units);
    }

    void number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "7.5" << true << 7.5;
        QTest::newRow("grouped") << "1,234.25" << true << 1234.25;
        QTest::newRow("negative") << "-2" << true << -2.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("currency") << "$27.50" << true << 27.5;
        QTest::newRow("letters") << "seven" << false << 0.0;
        QTest::newRow("empty") << " " << false << 0.0;
        QTest::newRow("separators only before") << ",,,5" << false << 0.0;
        QTest::newRow("separator inside a group") << "1,5" << false << 0.0;
        // 1e21 does not fit a 64-bit integer, so the digits must not pass through one on their way
        // to the double.
        QTest::newRow("long grouped") << "1,000,000,000,000,000,000,000" << true << 1e21;
    }
    void number()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto n = Formatting::parseNumber(text);
        QCOMPARE(n.has_value(), valid);
        if (valid)
            QCOMPARE(*n, value);
    }

    void date_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");  // invalid = not a date
        QTest::newRow("iso") << "2026-12-15" << QDate(2026, 12, 15);
        // The two-digit year must be read as 2026, not 1926. The month comes first under en-US, so
        // 3/4/2026 in the next row is 4 March.
        QTest::newRow("regional short") << "12/15/26" << QDate(2026, 12, 15);
        QTest::newRow("regional long year") << "3/4/2026" << QDate(2026, 3, 4);
        // February has no 30th: the text is refused, not carried over into March.
        QTest::newRow("no such day") << "2026-02-30" << QDate();
        QTest::newRow("words") << "yesterday" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void date()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto d = Formatting::parseDate(text);
        QCOMPARE(d.has_value(), expected.isValid());
        if (d)
            QCOMPARE(*d, expected);
    }

    void yesNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");  // 1 yes, 0 no, -1 not a yes/no
        QTest::newRow("Yes") << "Yes" << 1;
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("-1") << "-1" << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("No") << "no" << 0;
        QTest::newRow("0") << "0" << 0;
        // Empty text counts as no here, while the money, number and date parsers refuse it.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("maybe") << "maybe" << -1;
    }
    void yesNo()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto b = Formatting::parseYesNo(text);
        QCOMPARE(b.has_value(), expected >= 0);
        if (b)
            QCOMPARE(int(*b), expected);
    }

    // toInt16HalfEven has no way to report a failure: letters, empty text and a number outside the
    // 16-bit range, such as 40000 above 32767, give 0. A caller cannot tell these from a typed 0.
    void int16HalfEven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("12.5 to even below") << "12.5" << 12;
        QTest::newRow("13.5 to even above") << "13.5" << 14;
        QTest::newRow("-2.5") << "-2.5" << -2;
        QTest::newRow("10") << "10" << 10;
        QTest::newRow("letters") << "ten" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("out of range") << "40000" << 0;
        QTest::newRow("top of range") << "32767" << 32767;
    }
    void int16HalfEven()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(Formatting::toInt16HalfEven(text)), expected);
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("expected");
        // Money goes into the variant as its own type, so the formatter receives the exact units
        // and not a double.
        const auto money = [](qlonglong units) { return QVariant::fromValue(Money::fromUnits(units)); };
        QTest::newRow("report currency") << money(12345000) << "$#,##0.00" << "$1,234.50";
        QTest::newRow("report currency rounds") << money(12345678) << "$#,##0.00" << "$1,234.57";
        QTest::newRow("four places shown") << money(12345678) << "$#,##0.00##" << "$1,234.5678";
        QTest::newRow("optional places dropped") << money(12345000) << "$#,##0.00##" << "$1,234.50";
        QTest::newRow("negative") << money(-32500) << "$#,##0.00" << "-$3.25";
        QTest::newRow("zero") << money(0) << "$#,##0.00" << "$0.00";
        // Display rounds a half away from zero, unlike the parsers above: 7.25 is exact in binary,
        // and half to even would show 7.2.
        QTest::newRow("one decimal") << QVariant(7.25) << "0.0" << "7.3";
        QTest::newRow("one decimal whole") << QVariant(12.0) << "0.0" << "12.0";
        QTest::newRow("report date") << QVariant(QDate(2026, 3, 4)) << "d/MM/yy" << "4/03/26";
        QTest::newRow("grid currency") << money(275000) << "Currency" << "$27.50";
        QTest::newRow("grid date") << QVariant(QDate(2026, 12, 15)) << "Short Date" << "12/15/2026";
        QTest::newRow("grid yes") << QVariant(true) << "Yes/No" << "Yes";
        QTest::newRow("grid no") << QVariant(false) << "Yes/No" << "No";
        // An empty value shows as nothing, not as No, although parseYesNo reads empty text as no.
        QTest::newRow("yes/no of empty") << QVariant() << "Yes/No" << "";
        QTest::newRow("general number") << QVariant(7.5) << "General Number" << "7.5";
        QTest::newRow("empty money") << QVariant() << "Currency" << "";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, picture);
        QFETCH(QString, expected);
        QCOMPARE(Formatting::format(value, picture), expected);
    }

    void moneyArithmeticIsExact()
    {
        // Ten cents added a thousand times is exactly a hundred dollars.
        Money total;
        // 0.10 is 1000 units, so a thousand additions must reach exactly 1000000; adding 0.1 as a
        // double would drift.
        for (int i = 0; i < 1000; ++i)
            total = total.plus(Formatting::parseMoney(QStringLiteral("0.10")).value()).value();
        QCOMPARE(total, Money::fromWhole(100));
        QCOMPARE(Money::fromWhole(40).times(7.5).value(), Money::fromWhole(300));
        QCOMPARE(Formatting::parseMoney(QStringLiteral("12.50"))->times(3).value(), Money::fromUnits(375000));
        // The plain text keeps at least two decimals and shows up to four, without currency sign
        // or separators.
        QCOMPARE(Money::fromUnits(275000).toPlainString(), QStringLiteral("27.50"));
        QCOMPARE(Money::fromUnits(-12345678).toPlainString(), QStringLiteral("-1234.5678"));
    }

    // Short dates are written without asking the locale each time; they must
    // read exactly as the locale writes them in the short format with the
    // full year, in each region and after the region changes.
    void shortDateReadsAsTheLocaleWritesIt_data()
    {
        QTest::addColumn<QString>("region");
        for (const char *name : {"en_US", "en_GB", "de_DE", "fr_FR", "hu_HU", "ja_JP", "ko_KR", "zh_CN", "nl_NL",
                                 "bg_BG", "ar_EG", "fa_IR", "hi_IN"})
            QTest::newRow(name) << QString::fromLatin1(name);
        // Back to the first region after the others.
        QTest::newRow("en_US again") << QStringLiteral("en_US");
    }
    void shortDateReadsAsTheLocaleWritesIt()
    {
        QFETCH(QString, region);
        QLocale::setDefault(QLocale(region));
        const QString format = Formatting::shortDateFormat();
        QVERIFY(format.contains(QLatin1String("yyyy")));
        // These dates mix one-digit and two-digit days and months with years that are short,
        // longer than four digits or negative, where padding and sign could differ from what the
        // locale writes.
        for (const QDate &date : {QDate(2024, 3, 7), QDate(2024, 12, 31), QDate(1999, 1, 10), QDate(1, 1, 1),
                                  QDate(999, 10, 5), QDate(9999, 12, 31), QDate(10000, 1, 2), QDate(-44, 3, 15)})
            QCOMPARE(Formatting::shortDate(date), QLocale().toString(date, format));
        QCOMPARE(Formatting::shortDate(QDate()), QString());
        // The tests that run after this one expect en-US text again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void currencyUnderPosixLocaleShowsAsEnUs()
    {
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Formatting::currency(Money::fromUnits(275000)), QStringLiteral("$27.50"));
        QCOMPARE(Formatting::parseMoney(QStringLiteral("$1,234.50"))->units(), 12345000LL);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// The guiless main creates no GUI application, so nothing tested here may need widgets or fonts.
QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
