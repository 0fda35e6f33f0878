/*
 * Checks what the grid export and the clipboard copy produce by reading the text back and
 * comparing it with known employee rows. initTestCase() fills the Employee table from kNames once,
 * and init() binds a new record set, view and grid before each test, so columns moved or hidden in
 * one do not reach the next. parseCsv() undoes the quoting, while neutralised() supplies the
 * apostrophe expected before formula-like names. The last test runs the admin tool on the same
 * master file.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/GridContextMenu.h"
#include "app/GridExport.h"
#include "db/Csv.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "db/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QtTest>

namespace {

// RFC 4180 records as a spreadsheet reads them.
QList<QStringList> parseCsv(const QString &text, QChar separator = QLatin1Char(','))
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character, so the second is
            // skipped. This has to be tested before the closing quote, or "say ""x""" would end
            // its quoted part at the first inner quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            // A record ends at CR LF. A lone CR or LF falls through to the last branch and stays
            // in the field, so an export that ended its lines with LF alone would fail the size
            // checks.
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Picks up a last record that has no CR LF after it. When the text ends with CR LF both are
    // empty here, so no blank record is added.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

// One hazard per name, looked up by index in the tests: 0 has quotes, 1 a comma, 2 a line feed, 3
// characters outside ASCII, 4 to 7 begin with = + - and @, and 8 needs no treatment. Add new names
// at the end, or the fixed indexes 1 and 3 and the hidden row 2 will mean something else.
const QStringList kNames = {
    QStringLiteral("He said \"hi\""), QStringLiteral("Smith, John"), QStringLiteral("Line one\nLine two"),
    QStringLiteral("Zoë Ωmega 日本"), QStringLiteral("=SUM(A1:A9)"),  QStringLiteral("+61 400"),
    QStringLiteral("-dash"),          QStringLiteral("@cmd"),         QStringLiteral("Plain"),
};

// The text expected in a file for a name: =SUM(A1:A9) becomes '=SUM(A1:A9), and Plain stays as it
// is. The empty check comes first because front() needs at least one character.
QString neutralised(const QString &text)
{
    static const QString leading = QStringLiteral("=+-@");
    return !text.isEmpty() && leading.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fieldQuotingAndNeutralising_data();
    void fieldQuotingAndNeutralising();
    void roundTripOfAGrid_data();
    void roundTripOfAGrid();
    void shownOrderAndHiddenColumnsAndRows();
    void exportThroughTheMenuWithByteOrderMark();
    void exportFailureIsReported();
    void copyIsTabSeparated();
    void adminToolExportsATableAndAQuery();

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_master;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<QTableView> m_view;
    std::unique_ptr<GridBinding> m_grid;
};

void TestCsvExport::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_master = m_env->useMasterFile(QStringLiteral("Csv.mdb"));
    DbError error;
    m_db = Database::open(m_master, Settings::databasePassword(), &error);
    QVERIFY(m_db);
    m_db->exec(QStringLiteral("DELETE FROM Employee"));
    // Rates step by 100001 units from -125000, at 10000 units to the whole: -12.5, -2.4999, 7.5002
    // and so on. This gives negative amounts, which must not get an apostrophe, and digits beyond
    // the cents. Steps run 0, 1.5, 3 up to 12.
    for (int i = 0; i < kNames.size(); ++i)
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_CRate, Emp_Incr) VALUES (?, ?, ?, ?)"),
                           {kNames[i], QStringLiteral("Staff"), Database::toStorage(QVariant::fromValue(Money::fromUnits(-125000 + i * 100001))),
                            1.5 * i}));
}

void TestCsvExport::init()
{
    m_rs = std::make_unique<RecordSet>();
    m_rs->setDatabase(m_db);
    m_rs->setRecordSource(QStringLiteral("SELECT * FROM Employee ORDER BY ID"));
    QVERIFY(m_rs->refresh());
    m_view = std::make_unique<QTableView>();
    m_view->setObjectName(QStringLiteral("dbgEmp"));
    // These positions are the logical columns the tests use: 0 Name, 1 Rate, 2 Step. The last
    // string of each entry is the display format, which a raw export passes over.
    m_grid = std::make_unique<GridBinding>(m_view.get(), m_rs.get(),
                                           QVector<GridColumn>{{QStringLiteral("Name"), QStringLiteral("Emp_Name"), QString()},
                                                               {QStringLiteral("Rate"), QStringLiteral("Emp_CRate"), QStringLiteral("Currency")},
                                                               {QStringLiteral("Step"), QStringLiteral("Emp_Incr"), QStringLiteral("General Number")}});
    GridContextMenu::attach(m_view.get());
}

void TestCsvExport::cleanup()
{
    // The binding was given raw pointers to the view and the record set, so it goes before either
    // of them.
    m_grid.reset();
    m_view.reset();
    m_rs.reset();
}

void TestCsvExport::fieldQuotingAndNeutralising_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "abc" << true << "abc";
    QTest::newRow("comma") << "a,b" << true << "\"a,b\"";
    QTest::newRow("quote") << "say \"x\"" << true << "\"say \"\"x\"\"\"";
    QTest::newRow("line feed") << "a\nb" << true << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << true << "\"a\rb\"";
    QTest::newRow("formula") << "=1+1" << true << "'=1+1";
    QTest::newRow("plus") << "+1" << true << "'+1";
    QTest::newRow("minus") << "-1" << true << "'-1";
    QTest::newRow("at") << "@x" << true << "'@x";
    QTest::newRow("tab first") << "\t=1" << true << "'\t=1";
    // The apostrophe is added before the quoting, so it stands inside the quotes.
    QTest::newRow("formula with comma") << "=A1,B1" << true << "\"'=A1,B1\"";
    // The same leading minus as above, but the cell is not text: a real negative number must stay
    // a number.
    QTest::newRow("negative amount stays") << "-12.50" << false << "-12.50";
    QTest::newRow("empty") << "" << true << "";
}

void TestCsvExport::fieldQuotingAndNeutralising()
{
    QFETCH(QString, text);
    QFETCH(bool, isText);
    QFETCH(QString, field);
    QCOMPARE(Csv::field(CsvCell{text, isText}), field);
}

void TestCsvExport::roundTripOfAGrid_data()
{
    QTest::addColumn<bool>("raw");
    QTest::newRow("as shown") << false;
    QTest::newRow("raw values") << true;
}

void TestCsvExport::roundTripOfAGrid()
{
    QFETCH(bool, raw);
    const QString path = m_env->scratchPath(QStringLiteral("grid.csv"));
    QString error;
    QVERIFY2(GridExport::writeCsv(m_view.get(), path, raw ? GridExport::Values::Raw : GridExport::Values::AsShown, false,
                                  &error),
             qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes));
    // Nine names and the heading line make ten records. The line feed inside name 2 must not add
    // one.
    QCOMPARE(records.size(), kNames.size() + 1);
    QCOMPARE(records[0], (QStringList{QStringLiteral("Name"), QStringLiteral("Rate"), QStringLiteral("Step")}));
    for (int i = 0; i < kNames.size(); ++i) {
        const Money rate = Money::fromUnits(-125000 + i * 100001);
        const QString rateText = raw ? rate.toPlainString() : Formatting::currency(rate);
        const QString stepText = raw ? QString::number(1.5 * i, 'g', QLocale::FloatingPointShortest)
                                     : Formatting::generalNumber(1.5 * i);
        QCOMPARE(records[i + 1], (QStringList{neutralised(kNames[i]), rateText, stepText}));
    }
}

void TestCsvExport::shownOrderAndHiddenColumnsAndRows()
{
    // The user dragged Step to the front and the grid hides Rate and row 2.
    m_view->horizontalHeader()->moveSection(2, 0);
    // Hiding goes by logical column, so 1 is still Rate after the move, and the visible order is
    // Step, Name.
    m_view->setColumnHidden(1, true);
    m_view->setRowHidden(2, true);
    const GridExport::Table table = GridExport::collect(m_view.get(), GridExport::Values::AsShown);
    QCOMPARE(table.headings, (QStringList{QStringLiteral("Step"), QStringLiteral("Name")}));
    QCOMPARE(table.rows.size(), kNames.size() - 1);
    // With row 2 left out, the third exported row is grid row 3, and column 1 is now Name.
    QCOMPARE(table.rows[2][1].text, kNames[3]);
    QCOMPARE(table.rows[0][0].isText, false);
}

void TestCsvExport::exportThroughTheMenuWithByteOrderMark()
{
    ScriptedMessages messages;
    const QString path = m_env->scratchPath(QStringLiteral("menu"));
    messages.filesToSave << SaveFileChoice{path, 3};  // with byte-order mark, raw values
    QMenu menu;
    GridContextMenu::of(m_view.get())->populate(&menu);
    QCOMPARE(menu.actions().size(), 2);
    QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("Copy"));
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Export to CSV\u2026"));
    menu.actions().at(1)->trigger();
    QCOMPARE(messages.saveRequests.size(), 1);
    QCOMPARE(messages.saveRequests.first().filters, GridExport::exportFilters());
    QVERIFY(messages.shown.isEmpty());
    // The chosen path had no extension, so the export has to add .csv itself.
    QFile file(path + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark. Record 0 is the headings, so record 1 is name 0 and
    // record 4 is name 3.
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(records.at(1).at(1), Money::fromUnits(-125000).toPlainString());
    QCOMPARE(records.at(4).at(0), kNames[3]);
}

void TestCsvExport::exportFailureIsReported()
{
    ScriptedMessages messages;
    messages.filesToSave << SaveFileChoice{m_env->scratchPath(QStringLiteral("no/such/folder/out.csv")), 0};
    GridExport::exportWithDialog(m_view.get());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.last().icon, Message::Icon::Critical);
    QCOMPARE(messages.last().title, QStringLiteral("Export to CSV"));
}

void TestCsvExport::copyIsTabSeparated()
{
    m_view->selectRow(1);
    QMenu menu;
    GridContextMenu::of(m_view.get())->populate(&menu);
    menu.actions().at(0)->trigger();
    const QList<QStringList> records = parseCsv(QApplication::clipboard()->text(), QLatin1Char('\t'));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0], (QStringList{QStringLiteral("Name"), QStringLiteral("Rate"), QStringLiteral("Step")}));
    QCOMPARE(records[1].at(0), kNames[1]);
    // Copy uses the shown form: row 1 holds -24999 units and is compared as currency text, not as
    // a plain number.
    QCOMPARE(records[1].at(1), Formatting::currency(Money::fromUnits(-125000 + 100001)));
}

void TestCsvExport::adminToolExportsATableAndAQuery()
{
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString out = m_env->scratchPath(QStringLiteral("employees.csv"));
    QProcess tool;
    tool.start(admin, {QStringLiteral("export"), QStringLiteral("Employee"), QStringLiteral("--master"), m_master,
                       QStringLiteral("--csv"), out});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll()));
    QCOMPARE(records.size(), kNames.size() + 1);
    // A table export is headed by the field names and not by the grid's captions, so the columns
    // are looked up by name.
    const int name = int(records[0].indexOf(QStringLiteral("Emp_Name")));
    const int rate = int(records[0].indexOf(QStringLiteral("Emp_CRate")));
    QVERIFY(name >= 0 && rate >= 0);
    for (int i = 0; i < kNames.size(); ++i) {
        QCOMPARE(records[i + 1][name], neutralised(kNames[i]));
        QCOMPARE(records[i + 1][rate], Money::fromUnits(-125000 + i * 100001).toPlainString());
    }

    const QString tasks = m_env->scratchPath(QStringLiteral("tasks.csv"));
    // The same process object can be started again because the earlier run has finished.
    tool.start(admin, {QStringLiteral("export"), QStringLiteral("Tasks"), QStringLiteral("--master"), m_master,
                       QStringLiteral("--csv"), tasks});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QVERIFY(QFile::exists(tasks));

    tool.start(admin, {QStringLiteral("export"), QStringLiteral("NoSuchThing"), QStringLiteral("--master"), m_master,
                       QStringLiteral("--csv"), m_env->scratchPath(QStringLiteral("none.csv"))});
    QVERIFY(tool.waitForFinished(60000));
    // An unknown name must fail with exit code 1 and leave no file behind.
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!QFile::exists(m_env->scratchPath(QStringLiteral("none.csv"))));
}

// Creates a QApplication, which the views, menus and clipboard used here need.
QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
