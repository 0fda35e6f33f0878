/*
 * Checks CommandArguments with a table of argument lists. For each row, parse is given the same
 * three groups of known options, and its verdict is compared first; the plain words, option values
 * and flags are compared just for the lists it accepts.
 */
#include "db/CommandArguments.h"

#include <QtTest>

// The command-line tools read their words through CommandArguments: what
// each command accepts, and what is refused as wrong arguments.
class TestCommandArguments : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

// Rows that are refused leave the last four columns empty or false, since parses returns before
// reading them.
void TestCommandArguments::parses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("plain");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<bool>("update");

    const QString m = QStringLiteral("--master"), map = QStringLiteral("--map"), up = QStringLiteral("--update");
    const QString a = QStringLiteral("a.tvm"), b = QStringLiteral("b.tvm");
    QTest::newRow("nothing") << QStringList{} << true << QStringList{} << QString() << QStringList{} << false;
    // Plain words keep their order even with options between them, and the word after --master
    // goes to the option.
    QTest::newRow("words and options in any order")
        << QStringList{QStringLiteral("Client"), m, a, up, QStringLiteral("more")} << true
        << QStringList{QStringLiteral("Client"), QStringLiteral("more")} << a << QStringList{} << true;
    QTest::newRow("a repeatable option keeps every value in order")
        << QStringList{map, QStringLiteral("x=1"), map, QStringLiteral("y=2")} << true << QStringList{} << QString()
        << QStringList{QStringLiteral("x=1"), QStringLiteral("y=2")} << false;
    // Whatever follows an option that takes a value belongs to it, here a would-be plain word and
    // in the next row one with dashes.
    QTest::newRow("an option's value may look like a word") << QStringList{m, QStringLiteral("Client")} << true << QStringList{}
                                                            << QStringLiteral("Client") << QStringList{} << false;
    QTest::newRow("an option's value may start with dashes")
        << QStringList{m, QStringLiteral("--odd")} << true << QStringList{} << QStringLiteral("--odd") << QStringList{} << false;
    QTest::newRow("a flag twice counts once") << QStringList{up, up} << true << QStringList{} << QString() << QStringList{} << true;
    // Unlike --map, --master may be given once; a second value is refused rather than replacing
    // the first.
    QTest::newRow("an option twice is refused") << QStringList{m, a, m, b} << false << QStringList{} << QString() << QStringList{}
                                                << false;
    QTest::newRow("an option without its value is refused") << QStringList{QStringLiteral("Client"), m} << false << QStringList{}
                                                            << QString() << QStringList{} << false;
    QTest::newRow("an unknown option is refused") << QStringList{QStringLiteral("--force")} << false << QStringList{} << QString()
                                                  << QStringList{} << false;
    // A flag takes nothing from the list, so the word behind it stays plain.
    QTest::newRow("a flag given a value leaves the value a word")
        << QStringList{up, QStringLiteral("yes")} << true << QStringList{QStringLiteral("yes")} << QString() << QStringList{} << true;
}

void TestCommandArguments::parses()
{
    QFETCH(QStringList, args);
    QFETCH(bool, accepted);
    CommandArguments parsed;
    // The groups are, in order, options with one value, flags without a value, and options that
    // may repeat.
    const bool ok = parsed.parse(args, {{QStringLiteral("--master")}, {QStringLiteral("--update")}, {QStringLiteral("--map")}});
    QCOMPARE(ok, accepted);
    if (!ok)
        return;
    // QTEST compares with the column of that name in the current row.
    QTEST(parsed.plain(), "plain");
    QTEST(parsed.value(QStringLiteral("--master")), "master");
    QTEST(parsed.values(QStringLiteral("--map")), "maps");
    QTEST(parsed.has(QStringLiteral("--update")), "update");
    // --csv is in none of the groups and never given, so value must return the caller's fallback.
    QCOMPARE(parsed.value(QStringLiteral("--csv"), QStringLiteral("fallback")), QStringLiteral("fallback"));
}

// Parsing needs no widgets, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestCommandArguments)
#include "tst_commandarguments.moc"
