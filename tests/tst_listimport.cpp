/*
 * Feeds small CSV texts through the import and compares both what it reports and what the tables
 * then hold. Each test function, and each row of a data-driven one, gets a fresh environment,
 * scripted user and master file with emptied lists from init(), and cleanup() takes them down
 * again. A text is loaded into a ListImport, planned against the database, and applied with
 * options that decide whether known rows may change and whether refused rows are passed over. The
 * helper stored() reads the table back as text, so a test can set the plan's account of the import
 * against the rows really written. The later tests go through the materials screen, the preview
 * dialog and the admin tool as a separate process.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Schema.h"
#include "db/Settings.h"
#include "masters/FrmMat.h"
#include "masters/ImportPreview.h"
#include "masters/ListImport.h"
#include "ui_FrmMat.h"
#include "ui_ImportPreview.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// Importing CSV files into the master lists: the reader, the rules of each
// list, all-or-nothing writing and the front ends (the screens' Import... and
// the admin tool), on the master file and on a server.
class TestListImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    // Open on the same file as location, which adminImport() hands to the tool; rows written by
    // the tool are read back through this connection.
    std::shared_ptr<Database> db;
    QString location;

    // The stored rows of a list, one line per row in key order: the columns
    // named, '|' between them; amounts as plain decimals, numbers in their
    // general form.
    QStringList stored(const QString &listName, const QString &columns)
    {
        // The name is not checked for being known: a misspelt list name in a test ends in a null
        // pointer here and in importBytes().
        const ImportList *list = ImportLists::find(listName);
        const QStringList names = columns.split(QLatin1Char(','));
        QStringList quotedNames;
        for (const QString &n : names)
            quotedNames << QLatin1Char('"') + n + QLatin1Char('"');
        DbError error;
        // The two-argument arg() fills both places in one pass, so nothing inside a column name
        // can be taken for a place marker.
        Statement st(*db, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(quotedNames.join(QLatin1Char(',')), list->table),
                     &error);
        QStringList rows;
        while (st.next(&error)) {
            QStringList cells;
            for (int i = 0; i < names.size(); ++i) {
                // The declared type of the column decides how the cell is read and printed. An
                // empty amount or number shows as "null", which keeps it apart from a stored 0.00
                // or 0.
                const auto type = Schema::columnType(list->table, names[i]);
                const QVariant v = st.value(i, type, &error);
                if (type == LogicalType::Money)
                    cells << (v.isNull() ? QStringLiteral("null") : v.value<Money>().toPlainString());
                else if (type == LogicalType::Number)
                    cells << (v.isNull() ? QStringLiteral("null") : Formatting::generalNumber(v.toDouble()));
                else
                    cells << v.toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // An error is only logged; the rows read so far are returned, and it is the caller's
        // comparison that fails.
        if (error)
            qWarning() << error.detail;
        return rows;
    }

    // Loads and applies in one go and returns the plan that was carried out. When the text cannot
    // be read, an empty plan comes back and *written is left as it was, so callers set it
    // beforehand to the value that would fail their check.
    ImportPlan importBytes(const QString &listName, const QByteArray &csv, const ImportOptions &options, bool *written)
    {
        ListImport import(*ImportLists::find(listName));
        QString error;
        if (!import.load(csv, &error)) {
            qWarning() << error;
            return ImportPlan();
        }
        ImportPlan done;
        DbError dbError;
        *written = import.apply(*db, options, &done, &dbError);
        if (dbError)
            qWarning() << dbError.detail;
        return done;
    }

    // Returns the full path of the new file, or an empty string when it could not be opened or
    // written completely.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = env->scratchPath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    // QtTest calls this before each test function and before each data row, and does not run the
    // test if a check in here fails.
    void init()
    {
        // The expected texts hold amounts such as $1,234.50, which depend on the locale, so it is
        // fixed whatever the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        location = env->useMasterFile(QStringLiteral("import.mdb"));
        DbError error;
        db = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(db);
        // The template's standard tasks out of the way: each test starts
        // from empty lists.
        for (const ImportList &list : ImportLists::all())
            QVERIFY(db->exec(QStringLiteral("DELETE FROM \"%1\"").arg(list.table)));
    }
    void cleanup()
    {
        // The connection is let go before the environment that provided its file.
        db.reset();
        user.reset();
        env.reset();
    }

    void reader_data();
    void reader();
    void unclosedQuoteIsRefused();
    void rules_data();
    void rules();
    void headingsMatchCaptionsOrColumnNames();
    void unmatchedHeadingCanBeMapped();
    void fileWithoutMatchColumnWritesNothing();
    void updateReportsOldAndNewPrices();
    void exportedListReadsBackUnchanged();
    void previewOnTheScreen();
    void screenRefusalKeepsTheList();
    void adminImport();
};

// The number in front of a record is the line of the file on which it starts, counted from 1, and
// not the number of the record.
void TestListImport::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("records");  // "line: field|field"

    QTest::newRow("crlf and quotes") << QByteArray("a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\r\n") << "UTF-8"
                                     << QStringList{"1: a|b", "2: x, y|say \"hi\""};
    QTest::newRow("line break in a field") << QByteArray("a,b\n\"one\ntwo\",3\nlast,4") << "UTF-8"
                                           << QStringList{"1: a|b", "2: one\ntwo|3", "4: last|4"};
    QTest::newRow("blank lines and empty fields") << QByteArray("a,b\n\n,\nx,\n") << "UTF-8"
                                                  << QStringList{"1: a|b", "3: |", "4: x|"};
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow, and the C of Code is one.
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF" "Code,Name\nC1,Caf\xC3\xA9\n") << "UTF-8 with byte-order mark"
                         << QStringList{"1: Code|Name", "2: C1|Caf\u00e9"};
    // A byte E9 followed by a space is not valid UTF-8, so the text has to be read as
    // Windows-1252, where 80, 96 and 99 are the euro sign, the en dash and the trade mark sign.
    QTest::newRow("windows-1252") << QByteArray("Code,Name\nC1,Caf\xE9 \x80 \x96 \x99\n") << "Windows-1252"
                                  << QStringList{"1: Code|Name", "2: C1|Caf\u00e9 \u20ac \u2013 \u2122"};
    // The separator is found from the file itself; a semicolon inside quotes still belongs to its
    // field.
    QTest::newRow("semicolons") << QByteArray("Code;Name\nC1;\"a;b\"\n") << "UTF-8" << QStringList{"1: Code|Name", "2: C1|a;b"};
    QTest::newRow("carriage returns only") << QByteArray("a,b\rc,d\r") << "UTF-8" << QStringList{"1: a|b", "2: c|d"};
}

void TestListImport::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, records);
    CsvTable table;
    QString error;
    QVERIFY2(Csv::read(bytes, &table, &error), qPrintable(error));
    QCOMPARE(Csv::encodingName(table.encoding), encoding);
    QStringList read;
    // as_const keeps the loop from detaching, and so copying, the Qt list.
    for (const CsvRecord &r : std::as_const(table.records))
        read << QStringLiteral("%1: %2").arg(r.line).arg(r.fields.join(QLatin1Char('|')));
    QCOMPARE(read, records);
}

void TestListImport::unclosedQuoteIsRefused()
{
    ListImport import(*ImportLists::find(QStringLiteral("Clients")));
    QString error;
    QVERIFY(!import.load("Code,Client\nC1,Acme\nC2,\"Beta\nC3,Gamma\n", &error));
    QVERIFY2(error.contains(QStringLiteral("line 3")), qPrintable(error));
    // An empty file is refused as well, rather than passing as a list with nothing to add.
    QVERIFY(!import.load("", &error));
}

// The summary and details are what the plan reports, whether or not it is written. The rows are
// what the table holds afterwards: nothing when a refused row stops the import of a fresh list, or
// the rows of "before" where those were imported first.
void TestListImport::rules_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("before");  // imported first, when not empty
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");

    const QString clientColumns = QStringLiteral("Code,Client,Client_Contact,Client_Address,Client_Phone");
    QTest::newRow("clients, quoting and line breaks")
        << "Clients" << QByteArray()
        << QByteArray("Client Code,Client Name,Contact,Address,Phone\r\n"
                      "C1,\"Smith, Jones & \"\"Co\"\"\",Jo,\"1 Long St\r\nUnit 4\",+61 400 000\r\n"
                      "C2,Beta,,,\r\n")
        << false << false << "2 to add, 0 to update, 0 unchanged, 0 refused"
        << QStringList{"line 2: add Smith, Jones & \"Co\"", "line 4: add Beta"} << clientColumns
        << QStringList{"C1|Smith, Jones & \"Co\"|Jo|1 Long St\r\nUnit 4|+61 400 000", "C2|Beta|||"};
    QTest::newRow("clients, byte-order mark")
        << "Clients" << QByteArray() << QByteArray("\xEF\xBB\xBF" "Code,Client\nC1,Caf\xC3\xA9 M\xC3\xBCller\n") << false << false
        << "1 to add, 0 to update, 0 unchanged, 0 refused" << QStringList{"line 2: add Caf\u00e9 M\u00fcller"} << QStringLiteral("Code,Client")
        << QStringList{"C1|Caf\u00e9 M\u00fcller"};
    QTest::newRow("clients, windows-1252")
        << "Clients" << QByteArray() << QByteArray("Code,Client\nC1,Caf\xE9 \x80 \x96\n") << false << false
        << "1 to add, 0 to update, 0 unchanged, 0 refused" << QStringList{"line 2: add Caf\u00e9 \u20ac \u2013"} << QStringLiteral("Code,Client")
        << QStringList{"C1|Caf\u00e9 \u20ac \u2013"};
    // Cells that a spreadsheet would calculate are stored as plain text. An apostrophe in front of
    // a formula is dropped, so '=1+2 becomes =1+2, the reverse of what the export does.
    QTest::newRow("clients, formula-like cells are text")
        << "Clients" << QByteArray()
        << QByteArray("Code,Client,Phone\nC1,\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",-1+2\nC2,'=1+2,@SUM(A1)\n")
        << false << false << "2 to add, 0 to update, 0 unchanged, 0 refused"
        << QStringList{"line 2: add =HYPERLINK(\"http://x\",\"y\")", "line 3: add =1+2"} << QStringLiteral("Code,Client,Client_Phone")
        << QStringList{"C1|=HYPERLINK(\"http://x\",\"y\")|-1+2", "C2|=1+2|@SUM(A1)"};
    // Gamma could be added, but two other rows are refused and skipping is off, so the whole file
    // is left unwritten and the table stays empty.
    QTest::newRow("clients, name and code needed")
        << "Clients" << QByteArray() << QByteArray("Code,Client\nC1,\n,Beta\nC3,Gamma\n") << false << false
        << "1 to add, 0 to update, 0 unchanged, 2 refused"
        << QStringList{"line 2: refused: no Client Name", "line 3: refused Beta: no Client Code", "line 4: add Gamma"}
        << QStringLiteral("Code,Client")
        << QStringList{};
    // The same file with skipping on: the report is identical, and only the row that passed is
    // stored.
    QTest::newRow("clients, skipping refused rows")
        << "Clients" << QByteArray() << QByteArray("Code,Client\nC1,\n,Beta\nC3,Gamma\n") << false << true
        << "1 to add, 0 to update, 0 unchanged, 2 refused"
        << QStringList{"line 2: refused: no Client Name", "line 3: refused Beta: no Client Code", "line 4: add Gamma"}
        << QStringLiteral("Code,Client") << QStringList{"C3|Gamma"};
    // Names are compared without surrounding spaces and without regard to case, so " acme "
    // clashes with Acme although the codes differ. The first one keeps its place and the later
    // line is refused.
    QTest::newRow("clients, duplicate names in the file")
        << "Clients" << QByteArray() << QByteArray("Code,Client\nC1,Acme\nC2, acme \n") << false << false
        << "1 to add, 0 to update, 0 unchanged, 1 refused"
        << QStringList{"line 2: add Acme", "line 3: refused acme: the same name as line 2"} << QStringLiteral("Code,Client")
        << QStringList{};

    const QString labourColumns = QStringLiteral("Emp_Name,Type,Emp_CRate,Emp_Incr,Emp_SRate");
    // Ann's 25.00 plus 10% gives 27.50. For the calculation the percentage is rounded to a whole
    // number, halves to the even one: 12.5 counts as 12 and gives 22.40, 13.5 counts as 14 and
    // gives 22.80, while the stored percentage keeps its fraction. Bob's given charge rate stands,
    // and his empty cost and percentage are stored as zero.
    QTest::newRow("labour, charge rate worked out")
        << "Labour" << QByteArray()
        << QByteArray("Name,Labour Type,Cost Rate,Percentage Increase,Charge Rate\n"
                      "Ann,employee,25,10,\nBob,Contractor,,,$40.00\nCy,Employee,20,12.5,\nDi,Employee,20,13.5,\n")
        << false << false << "4 to add, 0 to update, 0 unchanged, 0 refused"
        << QStringList{"line 2: add Ann", "line 3: add Bob", "line 4: add Cy", "line 5: add Di"} << labourColumns
        << QStringList{"Ann|Employee|25.00|10|27.50", "Bob|Contractor|0.00|0|40.00", "Cy|Employee|20.00|12.5|22.40",
                       "Di|Employee|20.00|13.5|22.80"};
    QTest::newRow("labour, bad type, number and duplicate")
        << "Labour" << QByteArray()
        << QByteArray("Name,Type,Cost Rate,Percentage Increase\nAnn,Boss,25,10\nBob,Employee,ten,0\n"
                      "Cy,Employee,20,99999\nAnn,Employee,1,1\n")
        << false << false << "0 to add, 0 to update, 0 unchanged, 4 refused"
        << QStringList{"line 2: refused Ann: Labour Type \"Boss\" is neither Employee nor Contractor",
                       "line 3: refused Bob: Cost Rate \"ten\" is not an amount",
                       "line 4: refused Cy: Percentage Increase 99999 is beyond the percentages a price can be worked out with (-32768 to 32767)",
                       "line 5: refused Ann: the same name as line 2"}
        << labourColumns << QStringList{};
    // ANN finds the stored Ann and counts as unchanged; the spelling in the table stays, and an
    // unchanged row gets no line in the details.
    QTest::newRow("labour, names unique in any case")
        << "Labour" << QByteArray("Name,Type,Charge Rate\nAnn,Employee,50\n")
        << QByteArray("Name,Type,Charge Rate\nANN,Employee,50\nBob,Contractor,45\n") << false << false
        << "1 to add, 0 to update, 1 unchanged, 0 refused" << QStringList{"line 3: add Bob"} << labourColumns
        << QStringList{"Ann|Employee|0.00|0|50.00", "Bob|Contractor|0.00|0|45.00"};

    const QString materialColumns = QStringLiteral("Code,Material,Unit_Purchase_Price,Pcent,Unit_Sale_Price,Supplier");
    // M1 works out 10.00 plus 25% as 12.50. M2 has no percentage, so its sale price equals the
    // purchase price. M3 would come to 12.50 too, but the 99 given in the file wins. M4 needs no
    // purchase price because its sale price is given.
    QTest::newRow("materials, sale price worked out or given")
        << "Materials" << QByteArray()
        << QByteArray("Code / Part No,Material Description,Purchase Price,Percentage,Sell Price,Supplier\n"
                      "M1,Cable,10,25,,Sparks\nM2,Pipe,\"$1,234.50\",,,\nM3,Tap,10,25,99,\nM4,Glue,,,3.5,\n")
        << false << false << "4 to add, 0 to update, 0 unchanged, 0 refused"
        << QStringList{"line 2: add M1", "line 3: add M2", "line 4: add M3", "line 5: add M4"} << materialColumns
        << QStringList{"M1|Cable|10.00|25|12.50|Sparks", "M2|Pipe|1234.50|0|1234.50|", "M3|Tap|10.00|25|99.00|",
                       "M4|Glue|0.00|0|3.50|"};
    // The price of M2 is over the limit as it stands. That of M3 still fits, but with 50% added it
    // would be 149,999,999,998.50, so the worked-out price needs a check of its own. M5 is good
    // and still not written.
    QTest::newRow("materials, bad numbers and money limits write nothing")
        << "Materials" << QByteArray()
        << QByteArray("Code,Material,Purchase Price,Percentage\nM1,Cable,abc,0\nM2,Pipe,100000000000,0\n"
                      "M3,Tap,99999999999,50\nM4,Glue,1,1e3x\nM5,Good,1,0\n")
        << false << false << "1 to add, 0 to update, 0 unchanged, 4 refused"
        << QStringList{"line 2: refused M1: Purchase Price \"abc\" is not an amount",
                       "line 3: refused M2: Purchase Price 100000000000 is beyond the money limits ($99,999,999,999.99 either way)",
                       "line 4: refused M3: the Sell Price worked out from $99,999,999,999.00 and 50% is beyond the money limits",
                       "line 5: refused M4: Percentage \"1e3x\" is not a number", "line 6: add M5"}
        << materialColumns << QStringList{};
    // One refusal names everything that is missing from the row, so the user need not try again
    // for each fault.
    QTest::newRow("materials, missing sale price and description")
        << "Materials" << QByteArray() << QByteArray("Code,Location\nM1,Shed\n") << false << false
        << "0 to add, 0 to update, 0 unchanged, 1 refused" << QStringList{"line 2: refused M1: no Material Description, no Sell Price"}
        << materialColumns << QStringList{};
    // The file gives only a code and a price. The stored 25% is used for the new sale price, 20.00
    // plus 25% being 25.00, and the refusal shows what updating would change. The table keeps the
    // rows of the first import.
    QTest::newRow("materials, changed row needs updating")
        << "Materials" << QByteArray("Code,Material,Purchase Price,Percentage\nM1,Cable,10,25\n")
        << QByteArray("Code,Purchase Price\nM1,20\n") << false << false << "0 to add, 0 to update, 0 unchanged, 1 refused"
        << QStringList{"line 2: refused M1: already in the list with other values; import with updating to change them "
                       "(Purchase Price $10.00 -> $20.00, Sell Price $12.50 -> $25.00)"}
        << materialColumns << QStringList{"M1|Cable|10.00|25|12.50|"};
    // The code m1 finds M1, whose stored spelling stays. M2 already costs 4.00 and is unchanged,
    // M9 is new but has no description, and M3 is not in the file and so is left alone: an import
    // never removes rows that the file does not mention.
    QTest::newRow("materials, supplier's new prices")
        << "Materials"
        << QByteArray("Code,Material,Purchase Price,Percentage,Supplier\nM1,Cable,10,25,Sparks\nM2,Pipe,4,0,Sparks\nM3,Tap,7,10,Aqua\n")
        << QByteArray("Part No,Purchase Price\nm1,20\nM2,4\nM9,1\n") << true << true
        << "0 to add, 1 to update, 1 unchanged, 1 refused"
        << QStringList{"line 2: update m1: Purchase Price $10.00 -> $20.00, Sell Price $12.50 -> $25.00",
                       "line 4: refused M9: no Material Description"}
        << materialColumns << QStringList{"M1|Cable|20.00|25|25.00|Sparks", "M2|Pipe|4.00|0|4.00|Sparks", "M3|Tap|7.00|10|7.70|Aqua"};

    QTest::newRow("standard tasks")
        << "Standard_Task" << QByteArray("Standard Task\nWiring\n") << QByteArray("Task\nwiring\nPlumbing\nPainting\nplumbing\n")
        << false << false << "2 to add, 0 to update, 1 unchanged, 1 refused"
        << QStringList{"line 3: add Plumbing", "line 4: add Painting", "line 5: refused plumbing: the same name as line 3"}
        << QStringLiteral("Standard_Task") << QStringList{"Wiring"};
}

void TestListImport::rules()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, csv);
    QFETCH(bool, update);
    QFETCH(bool, skip);
    QFETCH(QString, summary);
    QFETCH(QStringList, details);
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);

    bool written = false;
    // The earlier contents go in through an import of their own; if that one fails, the row stops
    // here instead of failing later for a misleading reason.
    if (!before.isEmpty()) {
        const ImportPlan first = importBytes(list, before, ImportOptions(), &written);
        QVERIFY2(written, qPrintable(first.summary()));
    }
    ImportOptions options;
    options.update = update;
    options.skipRefused = skip;

    ListImport import(*ImportLists::find(list));
    QString error;
    QVERIFY2(import.load(csv, &error), qPrintable(error));
    DbError dbError;
    // Planned once without writing and then again by apply(): both have to give the same summary,
    // since the first is what a user would be shown before agreeing.
    const ImportPlan preview = import.plan(*db, options, &dbError);
    QVERIFY(!dbError);
    ImportPlan done;
    written = import.apply(*db, options, &done, &dbError);
    QVERIFY2(!dbError, qPrintable(dbError.detail));
    QCOMPARE(done.summary(), summary);
    QCOMPARE(preview.summary(), summary);
    QCOMPARE(done.details(), details);
    QCOMPARE(written, done.canWrite(options));
    // The all-or-nothing rule: a single refused row keeps everything out unless skipping is asked
    // for.
    QCOMPARE(written, skip || !done.hasRefused());
    // The condition covers both parts of the "or": the expected rows apply if this import wrote or
    // an earlier one did, otherwise the table must be empty.
    QCOMPARE(stored(list, columns), written || !before.isEmpty() ? rows : QStringList());

    // The same file again changes nothing.
    if (written) {
        // The loaded file stays in the object, so it can be applied again. Refused rows are
        // refused once more, which is why only additions and updates are counted.
        ImportPlan again;
        import.apply(*db, options, &again, &dbError);
        QVERIFY(!dbError);
        QCOMPARE(again.count(ImportRow::Action::Add), 0);
        QCOMPARE(again.count(ImportRow::Action::Update), 0);
        QCOMPARE(stored(list, columns), rows);
    }
}

void TestListImport::headingsMatchCaptionsOrColumnNames()
{
    // The list itself is found in any letter case too; its name is otherwise written Materials.
    const ImportList *materials = ImportLists::find(QStringLiteral("materials"));
    QVERIFY(materials);
    // The accepted spellings in turn: the column name, the same with spaces for underscores and
    // stray blanks around it, the caption in another case, and the caption with punctuation after
    // it. A heading that fits no column gives an empty string.
    QCOMPARE(materials->columnForHeading(QStringLiteral("Unit_Sale_Price")), QStringLiteral("Unit_Sale_Price"));
    QCOMPARE(materials->columnForHeading(QStringLiteral(" unit sale price ")), QStringLiteral("Unit_Sale_Price"));
    QCOMPARE(materials->columnForHeading(QStringLiteral("SELL PRICE")), QStringLiteral("Unit_Sale_Price"));
    QCOMPARE(materials->columnForHeading(QStringLiteral("Code / Part No.:")), QStringLiteral("Code"));
    QCOMPARE(materials->columnForHeading(QStringLiteral("Colour")), QString());

    // Every heading of every list's grid names its column.
    FrmMat *screen = FrmMat::create();
    QVERIFY(screen);
    // The headings come from the grid's own model, so a caption changed on the screen but not
    // known to the import fails here.
    QAbstractItemModel *model = screen->ui()->dbgMat->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(!materials->columnForHeading(heading).isEmpty(), qPrintable(heading));
    }
    delete screen;
}

void TestListImport::unmatchedHeadingCanBeMapped()
{
    ListImport import(*ImportLists::find(QStringLiteral("Materials")));
    QString error;
    QVERIFY(import.load("Part,Desc,Price,Colour\nM1,Cable,2.5,red\n", &error));
    // Headings are counted from 0 in the order of the file. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(import.unmatchedHeadings(), (QList<int>{0, 1, 2, 3}));
    // A mapping is written heading=column. The heading is matched in any letter case, as desc for
    // Desc below, and the column may be given by its caption or by its name.
    QVERIFY(import.mapHeading(QStringLiteral("Part=Code"), &error));
    QVERIFY(import.mapHeading(QStringLiteral("desc=Material Description"), &error));
    QVERIFY(import.mapHeading(QStringLiteral("Price=Unit_Sale_Price"), &error));
    // There is no column Hue: the mapping is refused with a message that lists the possible
    // columns, and Colour stays unmatched.
    QVERIFY(!import.mapHeading(QStringLiteral("Colour=Hue"), &error));
    QVERIFY(error.contains(QStringLiteral("Unit_Sale_Price")));
    QCOMPARE(import.unmatchedHeadings(), (QList<int>{3}));
    ImportPlan done;
    DbError dbError;
    // A heading without a column does not stop the import; its cells are simply left out.
    QVERIFY(import.apply(*db, ImportOptions(), &done, &dbError));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code,Material,Unit_Sale_Price")), QStringList{"M1|Cable|2.50"});
    // A column is taken by one heading at a time.
    QVERIFY(import.mapHeading(QStringLiteral("Desc=Code"), &error));
    // Code has moved to the second heading, so the first one is left without a column instead of
    // both filling the same one.
    QCOMPARE(import.columnOf(0), QString());
    QCOMPARE(import.columnOf(1), QStringLiteral("Code"));
}

void TestListImport::fileWithoutMatchColumnWritesNothing()
{
    // Starts as true so that the check below passes only if apply() really ran and reported that
    // it wrote nothing.
    bool written = true;
    const ImportPlan plan =
        importBytes(QStringLiteral("Materials"), "Material,Sell Price\nCable,2\n", ImportOptions{false, true}, &written);
    QVERIFY(!written);
    // Without the column that tells rows apart, no row can be judged. The plan carries one problem
    // for the whole file and no rows, and skipping refused rows, which is switched on here, does
    // not get round it.
    QVERIFY(plan.problem.contains(QStringLiteral("Code / Part No")));
    QVERIFY(plan.rows.isEmpty());
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code")), QStringList());
}

void TestListImport::updateReportsOldAndNewPrices()
{
    bool written = false;
    importBytes(QStringLiteral("Labour"), "Name,Type,Cost Rate,Percentage Increase\nAnn,Employee,30,10\n", ImportOptions(), &written);
    QVERIFY(written);
    // A new cost rate works the charge rate out again with the stored
    // percentage; a given charge rate stands.
    const ImportPlan plan = importBytes(QStringLiteral("Labour"), "Name,Cost Rate,Contact\nAnn,40,0400 111 222\n",
                                        ImportOptions{true, false}, &written);
    QVERIFY(written);
    QCOMPARE(plan.rows.size(), 1);
    const QList<ImportChange> changes = plan.rows.front().changes;
    // The new cost rate brings a third change with it: 40.00 plus the stored 10% is 44.00. The
    // changes do not follow the order of the file, where Cost Rate stands before Contact.
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes[0].column, QStringLiteral("Contact"));
    QCOMPARE(changes[1].before, QStringLiteral("$30.00"));
    QCOMPARE(changes[1].after, QStringLiteral("$40.00"));
    QCOMPARE(changes[2].column, QStringLiteral("Charge Rate"));
    QCOMPARE(changes[2].after, QStringLiteral("$44.00"));
    QCOMPARE(stored(QStringLiteral("Labour"), QStringLiteral("Emp_Name,Contact,Emp_CRate,Emp_SRate")),
             QStringList{"Ann|0400 111 222|40.00|44.00"});
}

void TestListImport::exportedListReadsBackUnchanged()
{
    bool written = false;
    importBytes(QStringLiteral("Clients"), "Code,Client,Contact\nC1,=odd,Jo\nC2,Plain,-5\n", ImportOptions(), &written);
    QVERIFY(written);
    // What the export writes (a neutralised formula, the key column) comes
    // back as the same rows.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        // The block ends the writer's life before the buffer is read, so anything it writes at its
        // end is included.
        CsvWriter writer(&out);
        writer.writeHeadings({QStringLiteral("Client_ID"), QStringLiteral("Code"), QStringLiteral("Client"), QStringLiteral("Client_Contact")});
        writer.writeRecord({{QStringLiteral("1"), false}, {QStringLiteral("C1"), true}, {QStringLiteral("=odd"), true}, {QStringLiteral("Jo"), true}});
        writer.writeRecord({{QStringLiteral("2"), false}, {QStringLiteral("C2"), true}, {QStringLiteral("Plain"), true}, {QStringLiteral("-5"), true}});
    }
    // The export puts an apostrophe in front of the formula-like name; reading has to take it off
    // again, or the next import would not recognise the client.
    QVERIFY(out.data().contains("'=odd"));
    const ImportPlan plan = importBytes(QStringLiteral("Clients"), out.data(), ImportOptions(), &written);
    // A value that came back altered would show as an update, an addition or a refusal, so two
    // unchanged rows prove the round trip.
    QCOMPARE(plan.summary(), QStringLiteral("0 to add, 0 to update, 2 unchanged, 0 refused"));
    QCOMPARE(stored(QStringLiteral("Clients"), QStringLiteral("Code,Client,Client_Contact")), (QStringList{"C1|=odd|Jo", "C2|Plain|-5"}));
}

void TestListImport::previewOnTheScreen()
{
    bool written = false;
    importBytes(QStringLiteral("Materials"), "Code,Material,Purchase Price,Percentage\nM1,Cable,10,25\n", ImportOptions(), &written);
    // M1 is already stored with another price, M2 is new and has no description, and Colour
    // belongs to no column: one file that gives different results under the two sets of options
    // below.
    const QString file = writeFile(QStringLiteral("prices.csv"), "Code,Purchase Price,Colour\nM1,20\nM2,5\n");
    QPointer<FrmMat> screen = FrmMat::create();
    QVERIFY(screen);
    QPushButton *import = screen->importButton();
    QVERIFY(import);
    QCOMPARE(import->objectName(), QStringLiteral("cmdImport"));
    QVERIFY(import->isEnabled());

    // Refused without updating: the preview offers no Import, nothing stored.
    user->filesToOpen << file;
    // The file and the answer are queued before the click because the whole exchange runs inside
    // click(). The scripted user agrees to the import, and still nothing may be stored.
    user->importAnswers << ScriptedMessages::ImportAnswer{true, ImportOptions{false, false}, {}};
    import->click();
    QCOMPARE(user->importPreviews.size(), 1);
    // M1 is refused because updating is off, M2 because it has no description.
    QCOMPARE(user->importPreviews.last().summary(), QStringLiteral("0 to add, 0 to update, 0 unchanged, 2 refused"));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code,Unit_Purchase_Price,Unit_Sale_Price")),
             QStringList{"M1|10.00|12.50"});

    // Updating and skipping the new material without a description.
    user->filesToOpen << file;
    user->importAnswers << ScriptedMessages::ImportAnswer{true, ImportOptions{true, true}, {}};
    import->click();
    // With updating on, M1 becomes 20.00 plus 25%, that is 25.00; M2 is still counted as refused
    // but no longer holds up the rest.
    QCOMPARE(user->importPreviews.last().summary(), QStringLiteral("0 to add, 1 to update, 0 unchanged, 1 refused"));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code,Unit_Purchase_Price,Unit_Sale_Price")),
             QStringList{"M1|20.00|25.00"});
    QVERIFY(user->last().text.contains(QStringLiteral("1 to update")));
    // The list shows the new price.
    QVERIFY(screen->list()->findFirst(QStringLiteral("Code"), QStringLiteral("M1")));
    QCOMPARE(Formatting::moneyOrZero(screen->list()->value(QStringLiteral("Unit_Sale_Price"))), Money::fromWhole(25));

    // The dialog itself: its form, the mapping and the options re-plan.
    ListImport listImport(*ImportLists::find(QStringLiteral("Materials")));
    QString error;
    QVERIFY(listImport.load("Part,Description,Sell\nM7,Hinge,2\n", &error));
    int plans = 0;
    // Counts its calls so that the test can see when the dialog plans again. It refers to
    // listImport and plans, which are declared before the dialog and so outlive it.
    const ImportPlanner planner = [&](const ImportOptions &options) {
        ++plans;
        DbError e;
        return listImport.plan(*db, options, &e);
    };
    ImportPreview preview(nullptr, listImport, planner);
    QCOMPARE(preview.objectName(), QStringLiteral("frmImport"));
    // No heading has been matched to the code column yet, so the plan has a problem and Import is
    // not available.
    QVERIFY(!preview.importButton()->isEnabled());
    QVERIFY(!preview.shownPlan().problem.isEmpty());
    // Each heading has its own box, named by its position in the file counted from 0.
    auto *part = preview.findChild<QComboBox *>(QStringLiteral("cboColumn0"));
    auto *description = preview.findChild<QComboBox *>(QStringLiteral("cboColumn1"));
    auto *sell = preview.findChild<QComboBox *>(QStringLiteral("cboColumn2"));
    QVERIFY(part && description && sell);
    // The entries are looked up by their data, which is the column name, and not by the caption
    // shown.
    part->setCurrentIndex(part->findData(QStringLiteral("Code")));
    description->setCurrentIndex(description->findData(QStringLiteral("Material")));
    sell->setCurrentIndex(sell->findData(QStringLiteral("Unit_Sale_Price")));
    // Choosing the columns was enough to plan again: no other step lies between the last box and
    // the new summary.
    QCOMPARE(preview.shownPlan().summary(), QStringLiteral("1 to add, 0 to update, 0 unchanged, 0 refused"));
    QVERIFY(preview.importButton()->isEnabled());
    QCOMPARE(preview.ui()->tblRows->item(0, 1)->text(), QStringLiteral("add"));
    const int before = plans;
    preview.ui()->chkSkip->setChecked(true);
    // One tick of the box must cause exactly one new plan.
    QCOMPARE(plans, before + 1);
    QVERIFY(preview.options().skipRefused);
    delete screen;
}

void TestListImport::screenRefusalKeepsTheList()
{
    const QString bad = writeFile(QStringLiteral("bad.csv"), "Code,Client\nC1,\"open\n");
    const QString good = writeFile(QStringLiteral("good.csv"), "Code,Client\nC1,Acme\n");
    QPointer<FrmMat> screen = FrmMat::create();
    QVERIFY(screen);
    // A file that is no CSV is said so; no preview.
    user->filesToOpen << bad;
    screen->importButton()->click();
    QVERIFY(user->importPreviews.isEmpty());
    QVERIFY(user->last().text.contains(QStringLiteral("could not be read as CSV")));
    // Cancelled at the preview: nothing stored.
    user->filesToOpen << good;
    // No answer was queued for this preview, and the scripted user then leaves it without
    // importing.
    screen->importButton()->click();
    QCOMPARE(user->importPreviews.size(), 1);
    // The client list's file names no material: refused, and cancelled.
    QCOMPARE(user->importPreviews.last().summary(), QStringLiteral("0 to add, 0 to update, 0 unchanged, 1 refused"));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code")), QStringList());
    // Import is not offered while a row is being edited.
    bool written = false;
    importBytes(QStringLiteral("Materials"), "Code,Material,Sell Price\nM1,Cable,2\n", ImportOptions(), &written);
    delete screen;
    // A new screen is created after the import so that it shows M1 and has a row to edit. The
    // QPointer became null with the old one and now follows the new.
    screen = FrmMat::create();
    screen->ui()->cmdEdit->click();
    QVERIFY(screen->isEditing());
    QVERIFY(!screen->importButton()->isEnabled());
    delete screen;
}

void TestListImport::adminImport()
{
    // The tool runs as a separate program whose path comes from the environment, so the test is
    // skipped where it is not set.
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty())
        QSKIP("the admin tool's path is not given");
    const QString file = writeFile(QStringLiteral("materials.csv"),
                                   "Code,Material,Purchase Price,Percentage,Colour\nM1,Cable,10,25,red\nM2,Pipe,x,0,blue\n");
    // Returns the exit status, or -1 if the tool did not start or took longer than 120000 ms, two
    // minutes; no check below expects -1. Both output streams are joined, so a check need not know
    // which one a line went to.
    auto run = [&](const QStringList &args, QString *output) {
        QProcess tool;
        tool.start(admin, args);
        if (!tool.waitForFinished(120000))
            return -1;
        *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    const QStringList base{QStringLiteral("import"), QStringLiteral("Materials"), QStringLiteral("--csv"), file,
                           QStringLiteral("--master"), location};
    QString output;
    // A refused row: listed, nothing written, status 1.
    QCOMPARE(run(base, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("line 3: refused M2: Purchase Price \"x\" is not an amount")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("column \"Colour\" is left out")));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code")), QStringList());
    // A dry run writes nothing either.
    QCOMPARE(run(base + QStringList{QStringLiteral("--dry-run"), QStringLiteral("--skip-refused")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("1 to add, 0 to update, 0 unchanged, 1 refused")), qPrintable(output));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code")), QStringList());
    QCOMPARE(run(base + QStringList{QStringLiteral("--skip-refused")}, &output), 0);
    // The same command without the dry run stores M1, with 10.00 plus 25% as its sale price.
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code,Unit_Sale_Price")), QStringList{"M1|12.50"});
    // A supplier's price list, matched by code, with --update.
    const QString prices = writeFile(QStringLiteral("prices.csv"), "Part,Purchase Price\nM1,20\n");
    // The heading Part is not known by itself and is mapped on the command line. The file has no
    // percentage, so the stored 25% turns the new 20.00 into 25.00.
    QCOMPARE(run({QStringLiteral("import"), QStringLiteral("materials"), QStringLiteral("--csv"), prices, QStringLiteral("--update"),
                  QStringLiteral("--map"), QStringLiteral("Part=Code"), QStringLiteral("--master"), location},
                 &output),
             0);
    QVERIFY2(output.contains(QStringLiteral("line 2: update M1: Purchase Price $10.00 -> $20.00, Sell Price $12.50 -> $25.00")),
             qPrintable(output));
    QCOMPARE(stored(QStringLiteral("Materials"), QStringLiteral("Code,Unit_Sale_Price")), QStringList{"M1|25.00"});
    // An unknown list is refused.
    QCOMPARE(run({QStringLiteral("import"), QStringLiteral("Job"), QStringLiteral("--csv"), prices, QStringLiteral("--master"), location},
                 &output),
             2);
}

QTEST_MAIN(TestListImport)
#include "tst_listimport.moc"
