/*
 * Drives invoicing from end to end on a real database. Before each test a new master file is
 * opened, the business details are saved and one project is inserted by plain SQL. The tests then
 * follow one path: InvoiceBuilder turns the project into a draft, InvoiceIssuer stores it under
 * the next number, and payments or a credit note act on the stored invoice, which InvoiceRecords
 * reads back. Expected amounts are written in whole cents and numbers start at INV-1, both of
 * which rest on that fresh start. Later tests take the same invoices through the PDF, CSV, screen,
 * report and copy code.
 */
#include "ReportOutput.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/Refusals.h"
#include "db/Database.h"
#include "db/ExtraTables.h"
#include "db/MasterFileBuilder.h"
#include "db/MasterProjectTransfer.h"
#include "db/Settings.h"
#include "db/Formatting.h"
#include "invoices/BusinessDetails.h"
#include "invoices/FrmInvoice.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceDraft.h"
#include "invoices/InvoiceExport.h"
#include "invoices/InvoiceIssuer.h"
#include "invoices/InvoiceRecords.h"
#include "invoices/InvoiceSchema.h"
#include "reports/DataSources.h"
#include "reports/Reports.h"
#include "ui_FrmInvoice.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>
#include <thread>

// Invoicing on a small project: the three bases checked against totals
// worked out by hand, work billed once, claims net of earlier claims,
// credit notes, payments, the rounding rule, refusals that store nothing,
// and numbers without gaps or duplicates when two workstations issue at
// once.  Runs on the file and on the test cluster.
//
// The project "Kitchen" (10 % tax):
//   estimate: Demolition 10 h x $50.00 = $500.00
//             Cabinets 7.5 h x $66.67 = $500.025 -> $500.03
//             Tiles 12 x $4.995 = $59.94
//             quote $1,059.97
//   log:      Demolition Ann 4 h $200.00, Demolition Bob 3.5 h $175.00,
//             Cabinets Ann 2 h $133.34; Tiles 5 x $4.995 = $24.975 -> $24.98
//             (and two materials still pending, never billed: one not yet
//             attached, one held for an entry still being written)
//             work $533.32
class TestInvoices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Opened by init() for each test and each data row, and closed by cleanup(); tests that need a
    // second file or connection open their own.
    std::shared_ptr<Database> db;
    // The copy in memory of the details that init() saves. Issuing takes no details as an
    // argument, so a test that changes this member must save it before the stored ones change.
    BusinessDetails business;
    qint64 job = 0;

    // Money counts in ten-thousandths of a dollar, so a cent is 100 units: cents(5000) is 500000
    // units, or $50.00. Amounts with a fraction of a cent, such as $4.995, cannot be written this
    // way and use fromUnits.
    static Money cents(qint64 c) { return Money::fromUnits(c * 100); }
    qlonglong count(const QString &sql, const QVariantList &params = {})
    {
        return db->scalar(sql, params).toLongLong();
    }
    // Adds one entry to the log of the current project and returns its row id, which makeProject()
    // uses as the Task_ID of a material. The cost is given and not worked out from hours and a
    // rate, so the caller must keep the two in step: 3.5 h at $50.00 needs 17500.
    qint64 addLog(const QString &date, const QString &employee, const QString &task, double hours, qint64 costCents)
    {
        db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Client, Employee, Task, S_Date, Hours, Est_JobCost, "
                                "Job_Complete) VALUES (?, 'Kitchen', 'Acme', ?, ?, ?, ?, ?, ?)"),
                 {job, employee, task, QDate::fromString(date, Qt::ISODate), hours, QVariant::fromValue(cents(costCents)),
                  false});
        return db->lastInsertRowId();
    }

    // Inserts the project described above the class. The order matters: tasks, log entries and
    // materials carry the id that the database gives the project, and a log material carries the
    // id of its log entry. QVERIFY leaves only this function when it fails, so init() would still
    // finish.
    void makeProject()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Num, Job_Code, Job_Desc, Client, Client_Address, "
                                        "Client_Suburb, Client_State, Client_PostCode, Job_Complete) "
                                        "VALUES (0, 'K1', 'Kitchen', 'Acme', '1 Long St', 'Carlton', 'VIC', '3053', ?)"),
                         {false}));
        job = db->lastInsertRowId();
        // The project's number is its own id, which is known only after the insert; that is why
        // the row starts with 0.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Num = Job_ID")));
        const QString task = QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Employee, Hours, Hour_Rate, "
                                            "Sub_Total, Task_Completed) VALUES (?, ?, ?, 'Ann', ?, ?, ?, ?)");
        QVERIFY(db->exec(task, {job, 1, QStringLiteral("Demolition"), 10.0, QVariant::fromValue(cents(5000)),
                                QVariant::fromValue(cents(50000)), false}));
        // The subtotal is stored unrounded: 7.5 x $66.67 is $500.025, or 5000250 units. Turning it
        // into $500.03 is left to the invoicing code, so the quote test also checks that step.
        QVERIFY(db->exec(task, {job, 2, QStringLiteral("Cabinets"), 7.5, QVariant::fromValue(cents(6667)),
                                QVariant::fromValue(Money::fromUnits(5000250)), false}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialDesc, Number, UnitCost, SubCost) "
                                        "VALUES (?, 'Tiles', 12, ?, ?)"),
                         {job, QVariant::fromValue(Money::fromUnits(49950)), QVariant::fromValue(cents(5994))}));
        const qint64 e1 = addLog(QStringLiteral("2026-03-02"), QStringLiteral("Ann"), QStringLiteral("Demolition"), 4, 20000);
        addLog(QStringLiteral("2026-03-03"), QStringLiteral("Bob"), QStringLiteral("Demolition"), 3.5, 17500);
        addLog(QStringLiteral("2026-03-04"), QStringLiteral("Ann"), QStringLiteral("Cabinets"), 2, 13334);
        const QString mat = QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, Number, UnitCost, "
                                           "SubCost, DateUsed) VALUES (?, ?, 'Tiles', 5, ?, ?, '2026-03-02')");
        // This is the one log material that belongs to an entry. Its cost of 249750 units,
        // $24.975, becomes $24.98 when billed.
        QVERIFY(db->exec(mat, {job, e1, QVariant::fromValue(Money::fromUnits(49950)),
                               QVariant::fromValue(Money::fromUnits(249750))}));
        // This row and the next differ from the billed one only in Task_ID, 0 and -3. If either
        // were billed, work done would have a fifth line and exceed $533.32 by $24.98.
        QVERIFY(db->exec(mat, {job, 0, QVariant::fromValue(Money::fromUnits(49950)),
                               QVariant::fromValue(Money::fromUnits(249750))}));
        QVERIFY(db->exec(mat, {job, -3, QVariant::fromValue(Money::fromUnits(49950)),
                               QVariant::fromValue(Money::fromUnits(249750))}));
    }

    // Builds a draft from what the project has at this moment, so two calls with an issue between
    // them can differ. On a refusal it logs the reason and returns an empty draft; the test then
    // fails on its own line or amount checks, with the reason in the log.
    InvoiceDraft draft(InvoiceBasis basis, bool group = false, double percent = 0)
    {
        InvoiceBuilder::Options options;
        options.groupByTask = group;
        // The percentage becomes a scaled rate. One that cannot be converted turns into 0 here;
        // the bases other than Percent are called with 0.
        options.percent = InvoiceMath::rateFromPercent(percent).value_or(0);
        const auto outcome = InvoiceBuilder::build(*db, business, job, basis, options);
        if (!outcome.draft)
            qWarning() << "no draft:" << outcome.refusal << outcome.error.detail;
        return outcome.draft.value_or(InvoiceDraft());
    }
    // Builds as draft() does but hands back the refusal text, without a warning, for the tests in
    // which being refused is the expected result.
    QString refusalOf(InvoiceBasis basis, double percent = 0)
    {
        InvoiceBuilder::Options options;
        options.percent = InvoiceMath::rateFromPercent(percent).value_or(0);
        return InvoiceBuilder::build(*db, business, job, basis, options).refusal;
    }
    // Issues on the fixed date 10 March 2026, so that due dates and exported rows can be compared
    // literally. A refusal is logged and returned, and it is up to the caller to check ok.
    InvoiceIssuer::Outcome issue(const InvoiceDraft &d)
    {
        const auto o = InvoiceIssuer::issue(*db, d, QDate(2026, 3, 10));
        if (!o.ok)
            qWarning() << "not issued:" << o.refusal << o.error.detail;
        return o;
    }
    // A typed invoice that bills nothing of the log.
    static InvoiceDraft typed(qint64 jobId, qint64 amountCents)
    {
        // The draft names a project and has a single line of quantity 1, so it can be issued any
        // number of times for the same project: there is no log entry that an earlier invoice
        // could already have billed.
        InvoiceDraft d;
        d.jobId = jobId;
        InvoiceLine l;
        l.description = QStringLiteral("Call-out");
        l.quantity = 1;
        l.unitPrice = cents(amountCents);
        l.amount = cents(amountCents);
        d.lines.append(l);
        return d;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
    }

    // Qt Test calls this before each test and each data row. The counter gives every run a new
    // file name, so no invoice or number is left from the run before, and the tests can count on
    // INV-1.
    void init()
    {
        static int n = 0;
        const QString location = env->makeMasterFile(QStringLiteral("inv%1.mdb").arg(++n));
        DbError error;
        db = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY2(db, qPrintable(error.detail));
        // Start again from the defaults, since a test may have changed the member. The tests rely
        // on some of them: numbers beginning INV-, tax at 10 % and 14 days to pay.
        business = BusinessDetails();
        business.name = QStringLiteral("Brightwork Renovations");
        QVERIFY(business.save(*db, &error));
        makeProject();
    }

    void cleanup() { db.reset(); }

    void tablesMadeWhenFirstNeeded()
    {
        // The file from init() will not do here: saving the business details has already made its
        // invoicing tables.
        const QString location = env->makeMasterFile(QStringLiteral("plain.mdb"));
        DbError error;
        auto plain = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(plain);
        QVERIFY(!ExtraTables::present(*plain, QStringLiteral("Invoice"), &error));
        // Loading is the first need that makes the tables. The details come back empty with the
        // next number at 1, and the loop below finds the whole set present, not just the table
        // that was read.
        const auto details = BusinessDetails::load(*plain, &error);
        QVERIFY(details);
        QCOMPARE(details->name, QString());
        QCOMPARE(details->nextNumber, qint64(1));
        for (const TableDef &t : InvoiceSchema::tableSet().tables)
            QVERIFY2(ExtraTables::present(*plain, t.name, &error), qPrintable(t.name));
        QVERIFY(InvoiceSchema::ensure(*plain, &error));  // a second time changes nothing
    }

    // Replacing a master project (new-master --force) leaves nothing of the
    // old one's tables kept beside the nine: no invoices, no phone codes.
    void replacedMasterKeepsNoExtraTables()
    {
        const QString location = env->makeMasterFile(QStringLiteral("replaced.mdb"));
        DbError error;
        auto old = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY2(old, qPrintable(error.detail));
        // Give the old master every optional table there is, so the check after the replacement
        // covers all sets and not invoicing alone.
        for (const ExtraTables::TableSet *set : ExtraTables::all())
            QVERIFY2(ExtraTables::ensure(*old, *set, &error), qPrintable(error.detail));
        // Close the connection before the master is replaced underneath it.
        old.reset();
        QString why;
        QVERIFY2(MasterFileBuilder::create(location, Settings::databasePassword(), MasterFileBuilder::Content::Template,
                                           true, &why),
                 qPrintable(why));
        auto replaced = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY2(replaced, qPrintable(error.detail));
        for (const ExtraTables::TableSet *set : ExtraTables::all()) {
            for (const TableDef &t : set->tables)
                QVERIFY2(!ExtraTables::present(*replaced, t.name, &error), qPrintable(t.name));
        }
        // present() also answers false when the lookup itself fails; an error left here would mean
        // the tables were not really found missing.
        QVERIFY(!error);
    }

    void roundingRule_data()
    {
        QTest::addColumn<qint64>("taxableUnits");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("taxUnits");
        // $0.05 at 10 % is exactly half a cent and becomes one cent, 100 units. The next row is
        // one unit smaller and becomes 0. The negative row mirrors the first, so a credit note
        // takes back exactly the tax that was charged.
        QTest::newRow("half a cent rounds up") << qint64(500) << 10.0 << qint64(100);
        QTest::newRow("just under half a cent") << qint64(499) << 10.0 << qint64(0);
        QTest::newRow("negative rounds away from zero") << qint64(-500) << 10.0 << qint64(-100);
        QTest::newRow("12.5 % of $10.01") << qint64(100100) << 12.5 << qint64(12500);  // 1.25125 -> 1.25
        QTest::newRow("zero rated") << qint64(123456) << 0.0 << qint64(0);
        // At the full rate the largest amount must come back unchanged, so multiplying amount by
        // rate must not overflow before the division.
        QTest::newRow("largest amount at 100 %") << qint64(Money::MaxUnits) << 100.0 << qint64(Money::MaxUnits);
    }
    void roundingRule()
    {
        QFETCH(qint64, taxableUnits);
        QFETCH(double, percent);
        QFETCH(qint64, taxUnits);
        QCOMPARE(InvoiceMath::taxOn(Money::fromUnits(taxableUnits), *InvoiceMath::rateFromPercent(percent)).units(), taxUnits);
    }

    void taxOnTheTotalNotPerLine()
    {
        // Ten lines of $0.05 at 10 %: per line each tax would round to
        // $0.01 ($0.10); on the total it is $0.05.
        QVector<InvoiceMath::Amount> lines(10, {cents(5), 10 * InvoiceMath::RateScale});
        const auto t = InvoiceMath::totals(lines);
        QVERIFY(t);
        QCOMPARE(t->net, cents(50));
        QCOMPARE(t->tax, cents(5));
        QCOMPARE(t->total, cents(55));
        // A line amount is rounded to the cent as well, once, after multiplying: rounding the
        // price of $0.1665 first would give 3 x $0.17 = $0.51.
        QCOMPARE(*InvoiceMath::lineAmount(3, Money::fromUnits(1665)), cents(50));  // 0.4995 -> 0.50
        // Rates have limited precision and a top of 100 %. A percentage with five decimals is
        // refused, not silently rounded, and so is 101.
        QVERIFY(!InvoiceMath::rateFromPercent(10.00001));
        QVERIFY(!InvoiceMath::rateFromPercent(101));
    }

    void bases_data()
    {
        QTest::addColumn<int>("basis");
        QTest::addColumn<bool>("group");
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("total");
        // 533.32 x 10 % = 53.332 -> 53.33
        QTest::newRow("work done") << int(InvoiceBasis::Work) << false << 0.0 << 4 << qint64(53332) << qint64(5333) << qint64(58665);
        // Grouping merges the two Demolition entries into one line of $375.00 and leaves Cabinets
        // and Tiles, hence three lines in place of four. The amounts are the same as without
        // grouping.
        QTest::newRow("work done by task") << int(InvoiceBasis::Work) << true << 0.0 << 3 << qint64(53332) << qint64(5333) << qint64(58665);
        // 1,059.97 x 10 % = 105.997 -> 106.00
        QTest::newRow("quote") << int(InvoiceBasis::Quote) << false << 0.0 << 3 << qint64(105997) << qint64(10600) << qint64(116597);
        // 25 % of 1,059.97 = 264.9925 -> 264.99; tax 26.499 -> 26.50
        QTest::newRow("claim 25 %") << int(InvoiceBasis::Percent) << false << 25.0 << 1 << qint64(26499) << qint64(2650) << qint64(29149);
    }
    void bases()
    {
        QFETCH(int, basis);
        QFETCH(bool, group);
        QFETCH(double, percent);
        QFETCH(int, lines);
        QFETCH(qint64, net);
        QFETCH(qint64, tax);
        QFETCH(qint64, total);
        const InvoiceDraft d = draft(InvoiceBasis(basis), group, percent);
        QCOMPARE(int(d.lines.size()), lines);
        const auto t = d.totals();
        QVERIFY(t);
        QCOMPARE(t->net, cents(net));
        QCOMPARE(t->tax, cents(tax));
        QCOMPARE(t->total, cents(total));
        // The totals were checked on the draft; now the same figures must survive storing and
        // reading back, with the line count unchanged.
        const auto o = issue(d);
        QVERIFY(o.ok);
        QCOMPARE(o.number, QStringLiteral("INV-1"));
        const auto stored = InvoiceRecords::load(*db, o.invoiceId, nullptr);
        QVERIFY(stored);
        QCOMPARE(stored->total, cents(total));
        QCOMPARE(int(stored->lines.size()), lines);
        // 10 March plus the 14 days of the default payment terms.
        QCOMPARE(stored->dueDate, QDate(2026, 3, 24));
        QCOMPARE(stored->client, QStringLiteral("Acme"));
        // The first invoice dates the project's invoice.
        QCOMPARE(db->scalar(QStringLiteral("SELECT Invoice_Date FROM Job WHERE Job_ID = ?"), {job}).toString(),
                 QStringLiteral("2026-03-10"));
    }

    void zeroRatedLines()
    {
        InvoiceDraft d = draft(InvoiceBasis::Work);
        d.lines[0].taxRate = 0;  // $200.00 without tax: 333.32 x 10 % = 33.332 -> 33.33
        const auto t = d.totals();
        QCOMPARE(t->tax, cents(3333));
        // Tax is worked out per rate, on the sum of the lines that share it. The untaxed group
        // comes first and stays in the list with zero tax, because the printed invoice shows a row
        // for it too.
        QCOMPARE(t->byRate.size(), qsizetype(2));
        QCOMPARE(t->byRate[0].taxable, cents(20000));
        QCOMPARE(t->byRate[0].tax, Money());
        QCOMPARE(t->total, cents(56665));
    }

    void workIsBilledOnce()
    {
        QVERIFY(issue(draft(InvoiceBasis::Work)).ok);
        // One row for each log entry and material billed: three entries and the attached Tiles.
        // These rows are what keeps the work from being offered again.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice_Billed")), qlonglong(4));
        QCOMPARE(refusalOf(InvoiceBasis::Work), QStringLiteral("Nothing left to invoice for this project"));
        // The second invoice bills only what was logged after the first.
        addLog(QStringLiteral("2026-03-12"), QStringLiteral("Bob"), QStringLiteral("Cabinets"), 1.5, 7500);
        const InvoiceDraft second = draft(InvoiceBasis::Work);
        QCOMPARE(second.lines.size(), qsizetype(1));
        QCOMPARE(second.lines[0].amount, cents(7500));
        // The log stores a cost and hours but no rate, so the price is worked back: $75.00 / 1.5 h
        // = $50.00.
        QCOMPARE(second.lines[0].unitPrice, cents(5000));
        const auto o = issue(second);
        QCOMPARE(o.number, QStringLiteral("INV-2"));
        // A draft made before the other issue bills nothing twice.
        addLog(QStringLiteral("2026-03-13"), QStringLiteral("Bob"), QStringLiteral("Cabinets"), 1, 5000);
        // Both drafts contain the same new entry. The other one is issued first, so the entry is
        // already billed when the stale draft arrives, and issuing has to look at the database
        // again instead of trusting the draft.
        const InvoiceDraft stale = draft(InvoiceBasis::Work);
        QVERIFY(issue(draft(InvoiceBasis::Work)).ok);
        const auto again = InvoiceIssuer::issue(*db, stale, QDate(2026, 3, 14));
        QVERIFY(!again.ok);
        QCOMPARE(again.refusal, InvoiceTexts::alreadyBilled());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice")), qlonglong(3));
        // Three invoices were stored and the next number is 4: the refused issue used up no
        // number, which would have left a gap.
        QCOMPARE(BusinessDetails::load(*db, nullptr)->nextNumber, qint64(4));
    }

    void claimsNetOfEarlierClaims()
    {
        QVERIFY(issue(draft(InvoiceBasis::Percent, false, 25)).ok);  // 264.99
        // A percentage is taken of the whole quote, not of what is left: half of $1,059.97,
        // although a quarter has been claimed.
        const InvoiceDraft half = draft(InvoiceBasis::Percent, false, 50);
        QCOMPARE(half.lines[0].amount, cents(52999));  // 529.985 -> 529.99
        QVERIFY(issue(half).ok);
        // 794.98 claimed, 264.99 left; 30 % is 317.991 -> 317.99.
        QCOMPARE(refusalOf(InvoiceBasis::Percent, 30), InvoiceTexts::percentOverLeft(30, cents(31799), cents(26499)));
        // The same 25 % as at the start comes to exactly what is left and is allowed. This draft
        // is not issued, so the amount is still free for the quote below.
        QCOMPARE(draft(InvoiceBasis::Percent, false, 25).totals()->net, cents(26499));
        const InvoiceDraft rest = draft(InvoiceBasis::Quote);
        // A quote after claims lists its three lines in full and takes the earlier claims off in a
        // fourth, negative line: 1,059.97 - 794.98 = 264.99.
        QCOMPARE(rest.lines.size(), qsizetype(4));
        QCOMPARE(rest.lines.last().amount, Money::fromUnits(-cents(79498).units()));
        QCOMPARE(rest.totals()->net, cents(26499));
        QVERIFY(issue(rest).ok);
        QCOMPARE(refusalOf(InvoiceBasis::Quote), InvoiceTexts::nothingLeft());
        // With the whole quote claimed, even 1 % is refused, and with the nothing-left text
        // instead of the one about asking too much.
        QCOMPARE(refusalOf(InvoiceBasis::Percent, 1), InvoiceTexts::nothingLeft());
    }

    void creditNoteFreesTheWork()
    {
        const auto first = issue(draft(InvoiceBasis::Work));
        QVERIFY(first.ok);
        const auto credit = InvoiceIssuer::credit(*db, first.invoiceId, QDate(2026, 3, 11));
        QVERIFY2(credit.ok, qPrintable(credit.refusal + credit.error.detail));
        // A credit note is numbered in the same series as invoices, so the next invoice here would
        // be INV-3.
        QCOMPARE(credit.number, QStringLiteral("INV-2"));
        const auto note = InvoiceRecords::load(*db, credit.invoiceId, nullptr);
        QVERIFY(note->creditNote);
        QCOMPARE(note->creditOfNumber, QStringLiteral("INV-1"));
        // Net, tax and total are the stored figures of the original with the sign turned, so the
        // two cancel to the cent.
        QCOMPARE(note->net, Money::fromUnits(-cents(53332).units()));
        QCOMPARE(note->tax, Money::fromUnits(-cents(5333).units()));
        QCOMPARE(note->total, Money::fromUnits(-cents(58665).units()));
        // The link runs both ways: the note names the number it credits, and the original holds
        // the id of its note. A filled creditedBy goes with the refusal of a second credit below.
        QCOMPARE(InvoiceRecords::load(*db, first.invoiceId, nullptr)->creditedBy, credit.invoiceId);
        // Crediting twice is refused; the work can be billed again.
        QCOMPARE(InvoiceIssuer::credit(*db, first.invoiceId, QDate(2026, 3, 11)).refusal, InvoiceTexts::notCreditable());
        QCOMPARE(InvoiceIssuer::credit(*db, credit.invoiceId, QDate(2026, 3, 11)).refusal, InvoiceTexts::notCreditable());
        // The full $586.65 is offered again, so crediting has released all four billed items, not
        // only reversed the money.
        QCOMPARE(draft(InvoiceBasis::Work).totals()->total, cents(58665));
        const auto amounts = InvoiceRecords::projectAmounts(*db, job, nullptr);
        QCOMPARE(amounts->invoiced, Money());
        QCOMPARE(amounts->outstanding, Money());
    }

    void paymentsSetPaid()
    {
        const auto o = issue(draft(InvoiceBasis::Work));  // 586.65
        // One cent more than is owed is refused, and the text names the amount still open.
        QCOMPARE(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(58666)).refusal,
                 InvoiceTexts::paymentOverOutstanding(cents(58665)));
        QCOMPARE(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), Money()).refusal,
                 InvoiceTexts::badPayment());
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(50000)).ok);
        // A part payment leaves the project's paid date empty. The second one closes the gap,
        // 500.00 + 86.65 = 586.65, and its own date, the 25th, becomes the paid date.
        QVERIFY(db->scalar(QStringLiteral("SELECT Invoice_Paid FROM Job WHERE Job_ID = ?"), {job}).isNull());
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 25), cents(8665)).ok);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Invoice_Paid FROM Job WHERE Job_ID = ?"), {job}).toString(),
                 QStringLiteral("2026-03-25"));
        const auto amounts = InvoiceRecords::projectAmounts(*db, job, nullptr);
        QCOMPARE(amounts->invoiced, cents(58665));
        QCOMPARE(amounts->paid, cents(58665));
        QCOMPARE(amounts->outstanding, Money());
    }

    // Each row spoils an otherwise good draft, or the database, in one way. The what column
    // selects the case in the test and message is the exact refusal expected.
    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << "no lines" << InvoiceTexts::noLines();
        QTest::newRow("negative quantity") << "negative" << InvoiceTexts::negativeQuantity();
        QTest::newRow("beyond the limits") << "limits" << InvoiceTexts::beyondLimits();
        QTest::newRow("no business") << "no business" << InvoiceTexts::noBusiness();
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        InvoiceDraft d = draft(InvoiceBasis::Work);
        if (what == QLatin1String("no lines"))
            d.lines.clear();
        else if (what == QLatin1String("negative"))
            d.lines[1].quantity = -1;
        else if (what == QLatin1String("limits")) {
            // Each amount fits on its own, but their sum does not, so adding up the lines must
            // report the overflow and not wrap round.
            d.lines[0].amount = Money::max();
            d.lines[1].amount = Money::max();
        } else
            QVERIFY(db->exec(QStringLiteral("DELETE FROM Business")));
        const auto o = InvoiceIssuer::issue(*db, d, QDate(2026, 3, 10));
        QVERIFY(!o.ok);
        QCOMPARE(o.refusal, message);
        // Invoice, lines and billed rows are counted separately, since a refusal halfway through
        // storing could leave one of them behind. The project's invoice date and the next number
        // must be untouched too.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice")), qlonglong(0));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice_Line")), qlonglong(0));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice_Billed")), qlonglong(0));
        QVERIFY(db->scalar(QStringLiteral("SELECT Invoice_Date FROM Job")).isNull());
        // The next number is kept with the business details, which that case has just deleted, so
        // there is nothing to compare.
        if (what != QLatin1String("no business"))
            QCOMPARE(BusinessDetails::load(*db, nullptr)->nextNumber, qint64(1));
    }

    void businessRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<QString>("field");
        QTest::newRow("no name") << "  " << QByteArray() << "name";
        // The bytes begin like a GIF, so looking at the signature is not enough: the picture has
        // to be decoded to be refused.
        QTest::newRow("logo not an image") << "Brightwork" << QByteArray("GIF89a not really") << "logo";
    }
    void businessRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, logo);
        QFETCH(QString, field);
        BusinessDetails d = business;
        d.name = name;
        d.logo = logo;
        QString at;
        // refusal() returns the text for the user and writes into its argument which field is at
        // fault. A name of blanks counts as missing.
        QVERIFY(!d.refusal(&at).isEmpty());
        QCOMPARE(at, field);
        QVERIFY(!BusinessDetails::scaledLogo(QByteArray("not an image")));
        QImage big(2000, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
        const auto scaled = BusinessDetails::scaledLogo(png);
        QVERIFY(scaled);
        // The picture is made smaller to fit, with its proportions kept: 2000 x 1000 becomes 480 x
        // 240, both sides divided by the same factor.
        QCOMPARE(QImage::fromData(*scaled).size(), QSize(480, 240));
    }

    void businessDetailsRoundTrip()
    {
        BusinessDetails d = business;
        d.address = QStringLiteral("2 Short St\nCarlton VIC 3053");
        d.taxRegLabel = QStringLiteral("VAT No.");
        d.taxRegNumber = QStringLiteral("GB 123 4567 89");
        d.taxRate = *InvoiceMath::rateFromPercent(17.5);
        d.numberPrefix = QStringLiteral("B-");
        d.nextNumber = 1000;
        d.paymentTermsDays = 30;
        DbError error;
        QVERIFY(d.save(*db, &error));
        const auto back = BusinessDetails::load(*db, &error);
        QCOMPARE(back->address, d.address);
        QCOMPARE(back->taxRegLabel, d.taxRegLabel);
        QCOMPARE(back->taxRate, d.taxRate);
        QCOMPARE(back->nextNumber, qint64(1000));
        QCOMPARE(back->paymentTermsDays, 30);
        // The number comes from what was saved, prefix and counter alike: neither the typed draft
        // nor the member business holds B- or 1000.
        QCOMPARE(issue(typed(job, 1000)).number, QStringLiteral("B-1000"));
    }

    // Two workstations issue at once, each on its own connection: every
    // number is given once, with no gaps.
    void concurrentIssuersGetUniqueNumbers()
    {
        constexpr int each = 15;
        const QString location = db->path();
        // One list per thread, made before the threads start, so that a thread appends to its own
        // list and neither touches the other's.
        QVector<QStringList> numbers(2);
        QVector<QStringList> failures(2);
        auto issuer = [&](int which) {
            DbError error;
            // The thread opens its own connection and leaves db alone, so the two issuers meet in
            // the database and not in this process's objects.
            auto mine = Database::open(location, Settings::databasePassword(), &error);
            if (!mine) {
                failures[which] << error.detail;
                return;
            }
            for (int i = 0; i < each; ++i) {
                const auto o = InvoiceIssuer::issue(*mine, typed(job, 100 + i), QDate(2026, 3, 10));
                // Results are only collected here: a QCOMPARE inside the lambda would leave the
                // lambda, not the test. The comparing is done on the main thread after both joins.
                if (o.ok)
                    numbers[which] << o.number;
                else
                    failures[which] << o.refusal + o.error.detail;
            }
        };
        std::thread a(issuer, 0);
        std::thread b(issuer, 1);
        a.join();
        b.join();
        QCOMPARE(failures[0], QStringList());
        QCOMPARE(failures[1], QStringList());
        QStringList all = numbers[0] + numbers[1];
        QStringList expected;
        for (int n = 1; n <= 2 * each; ++n)
            expected << QStringLiteral("INV-%1").arg(n);
        // Which thread got which number is open, so both lists are sorted. The order is by text,
        // INV-10 before INV-2, which does no harm as both sides use it.
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(all, expected);
        // Thirty numbers were given, INV-1 to INV-30, so the counter stands at 31.
        QCOMPARE(BusinessDetails::load(*db, nullptr)->nextNumber, qint64(2 * each + 1));
    }

    // The document a client is sent, read back from the PDF.
    void invoiceDocument()
    {
        business.address = QStringLiteral("2 Short St\nCarlton VIC 3053");
        business.taxRegNumber = QStringLiteral("12 345 678 901");
        business.paymentInstructions = QStringLiteral("BSB 123-456 Account 987654");
        QVERIFY(business.save(*db, nullptr));
        InvoiceDraft d = draft(InvoiceBasis::Work);
        d.lines[0].taxRate = 0;  // 333.32 taxed: 33.33; total 566.65
        const auto o = issue(d);
        // Paying $66.65 of $566.65 leaves a round $500.00, so the amounts paid and due can be told
        // apart in the text.
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(6665)).ok);
        const auto stored = InvoiceRecords::load(*db, o.invoiceId, nullptr);
        const QString pdf = env->scratchPath(QStringLiteral("invoice.pdf"));
        QString error;
        QVERIFY2(InvoiceDocument::writePdf({business, *stored, false}, pdf, &error), qPrintable(error));
        // simplified() turns line breaks and runs of blanks into single blanks, so a label and its
        // amount from neighbouring cells can be searched for as one text.
        const QString text = ReportOutput::pdfText(pdf).simplified();
        for (const QString &expected : {QStringLiteral("Brightwork Renovations"), QStringLiteral("ABN: 12 345 678 901"),
                                        QStringLiteral("INVOICE"), QStringLiteral("INV-1"), QStringLiteral("Acme"),
                                        QStringLiteral("1 Long St"), QStringLiteral("Carlton VIC 3053"),
                                        QStringLiteral("Kitchen (K1)"), QStringLiteral("Demolition"),
                                        QStringLiteral("Subtotal $533.32"), QStringLiteral("GST 0 % on $200.00 $0.00"),
                                        QStringLiteral("GST 10 % on $333.32 $33.33"), QStringLiteral("Total $566.65"),
                                        QStringLiteral("Amount paid $66.65"), QStringLiteral("Amount due $500.00"),
                                        QStringLiteral("BSB 123-456 Account 987654")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
        QVERIFY(!text.contains(QStringLiteral("DRAFT")));
        // A draft: marked, without a number; a credit note names its original.
        const auto draftDoc = InvoiceDocument::build(InvoiceDocument::forDraft(business, draft(InvoiceBasis::Quote),
                                                                               QDate(2026, 3, 10)));
        QVERIFY(draftDoc.text().contains(QStringLiteral("DRAFT")));
        // A draft has no number yet, so even the prefix must be absent.
        QVERIFY(!draftDoc.text().contains(QStringLiteral("INV-")));
        const auto credit = InvoiceIssuer::credit(*db, o.invoiceId, QDate(2026, 3, 21));
        const auto note = InvoiceRecords::load(*db, credit.invoiceId, nullptr);
        const QString noteText = InvoiceDocument::build({business, *note, false}).text();
        QVERIFY(noteText.contains(QStringLiteral("CREDIT NOTE")));
        QVERIFY(noteText.contains(QStringLiteral("INV-1")));
        // The note shows its own number, INV-2, beside the number it credits.
        QVERIFY(noteText.contains(QStringLiteral("INV-2")));
    }

    // Every invoice for the accountant, as CSV.
    void exportForTheAccountant()
    {
        const auto o = issue(draft(InvoiceBasis::Work));
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(100)).ok);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(InvoiceExport::write(*db, &out, CsvOptions(), nullptr));
        // Records end in CR LF. The last one leaves an empty piece after it, which is skipped.
        const QStringList lines = QString::fromUtf8(out.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("Number,Date,Client,Project,Net,Tax,Total,Paid,Outstanding"));
        // Amounts are plain decimals without currency sign or separators, and dates are ISO.
        // Outstanding is 586.65 - 1.00.
        QCOMPARE(lines.value(1), QStringLiteral("INV-1,2026-03-10,Acme,Kitchen,533.32,53.33,586.65,1.00,585.65"));
    }

    // The invoice screen: refusals keep it open with what was typed and
    // store nothing; a line zero-rated and the invoice issued and paid.
    void theInvoiceScreen()
    {
        // The screen is given no database; it finds the master file through the settings, which
        // must point to this test's file before create().
        Settings::setLocation(db->path());
        // Stands in for the message boxes: the clicks return without anyone answering, and last()
        // gives the text that was shown.
        ScriptedMessages user;
        std::unique_ptr<FrmInvoice> screen(FrmInvoice::create());
        QVERIFY(screen);
        QVERIFY(screen->setProject(job));
        Ui::FrmInvoice *ui = screen->ui();
        ui->DTIssue->setDate(QDate(2026, 3, 10));
        ui->cmdIssue->click();
        QCOMPARE(user.last().text, InvoiceTexts::noLines());
        ui->optPercent->setChecked(true);
        ui->txtPercent->setText(QStringLiteral("150"));
        ui->cmdMake->click();
        QCOMPARE(user.last().text, InvoiceTexts::badPercent());
        QCOMPARE(ui->txtPercent->text(), QStringLiteral("150"));
        ui->optWork->setChecked(true);
        ui->cmdMake->click();
        QCOMPARE(ui->dbgLines->rowCount(), 4);
        QCOMPARE(ui->lblTotal->text(), Formatting::currency(cents(58665)));
        // Changing a cell works out the total again at once, with no button pressed. Without tax
        // on the $200.00 line, the tax drops by $20.00.
        ui->dbgLines->item(0, FrmInvoice::ColTaxed)->setCheckState(Qt::Unchecked);
        QCOMPARE(ui->lblTotal->text(), Formatting::currency(cents(56665)));
        ui->dbgLines->item(1, FrmInvoice::ColQuantity)->setText(QStringLiteral("three"));
        ui->cmdIssue->click();
        QCOMPARE(user.last().text, Refusals::invalidDataText());
        // The typed word stays in the cell after the refusal, so the user can correct it.
        QCOMPARE(ui->dbgLines->item(1, FrmInvoice::ColQuantity)->text(), QStringLiteral("three"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice")), qlonglong(0));
        // Bob's entry had 3.5 h, so the line goes from $175.00 to $150.00. That is $25.00 less net
        // and $2.50 less tax: 566.65 - 27.50 = 539.15.
        ui->dbgLines->item(1, FrmInvoice::ColQuantity)->setText(QStringLiteral("3"));  // 3 h x $50.00
        QCOMPARE(ui->lblTotal->text(), Formatting::currency(cents(56665 - 2750)));      // 150.00 less, 15.00 tax less
        ui->cmdIssue->click();
        QCOMPARE(user.last().text, QStringLiteral("Invoice INV-1 has been issued."));
        // After issuing, the grid of lines is emptied, so a second click has nothing to issue, and
        // the new invoice appears in the list below.
        QCOMPARE(ui->dbgLines->rowCount(), 0);
        QCOMPARE(ui->dbgInvoices->rowCount(), 1);
        // The file is new, so its first invoice has the id 1.
        QCOMPARE(InvoiceRecords::load(*db, 1, nullptr)->total, cents(53915));
        ui->dbgInvoices->setCurrentCell(0, 0);
        ui->txtPayAmount->setText(QStringLiteral("539.15"));
        ui->cmdPay->click();
        QCOMPARE(ui->dbgInvoices->item(0, 5)->text(), Formatting::currency(Money()));
        QCOMPARE(InvoiceRecords::projectAmounts(*db, job, nullptr)->paid, cents(53915));
    }

    // The Invoice Status report: each project's amounts and grand totals.
    void invoiceStatusAmounts()
    {
        Settings::setLocation(db->path());
        // Report data is cached across the process. It is dropped here so the report reads this
        // test's file, and again at the end so later reports do not get these rows.
        ReportData::unloadAll();
        const auto o = issue(draft(InvoiceBasis::Work));  // 586.65
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(8665)).ok);
        ReportRequest request;
        request.report = QStringLiteral("dataRepInv");
        const ReportDocument doc = ReportOutput::build(request);
        // column() gives one text per occurrence of the field. A list of exactly one shows that
        // the single project was printed once.
        QCOMPARE(ReportOutput::column(doc, QStringLiteral("lblTotInvoiced")), QStringList{QStringLiteral("$586.65")});
        QCOMPARE(ReportOutput::column(doc, QStringLiteral("lblTotPaid")), QStringList{QStringLiteral("$86.65")});
        QCOMPARE(ReportOutput::column(doc, QStringLiteral("lblTotOutstanding")), QStringList{QStringLiteral("$500.00")});
        const QString text = doc.text();
        QVERIFY2(text.contains(QStringLiteral("$586.65")) && text.contains(QStringLiteral("$500.00")), qPrintable(text));
        ReportData::unloadAll();
    }

    void copiesCarryTheInvoices()
    {
        const auto o = issue(draft(InvoiceBasis::Work));
        QVERIFY(InvoiceIssuer::recordPayment(*db, o.invoiceId, QDate(2026, 3, 20), cents(100)).ok);
        const QString target = env->scratchPath(QStringLiteral("copy%1.mdb").arg(QTest::currentDataTag()));
        // Clear away a copy left from an earlier run, so the copy starts without a file in its
        // place.
        QFile::remove(target);
        const auto copied = MasterProjectTransfer::copy(db->path(), target, Settings::databasePassword(), false);
        QVERIFY2(copied.ok, qPrintable(copied.detail));
        DbError error;
        auto copy = Database::open(target, Settings::databasePassword(), &error);
        QVERIFY(copy);
        const auto back = InvoiceRecords::load(*copy, o.invoiceId, &error);
        QVERIFY(back);
        QCOMPARE(back->number, QStringLiteral("INV-1"));
        QCOMPARE(back->lines.size(), qsizetype(4));
        QCOMPARE(back->paid, cents(100));
        // The counter travels with the invoices: the copy goes on at INV-2 and does not give INV-1
        // a second time.
        QCOMPARE(BusinessDetails::load(*copy, &error)->nextNumber, qint64(2));
        // Billed work stays billed in the copy.
        InvoiceBuilder::Options none;
        QCOMPARE(InvoiceBuilder::build(*copy, business, job, InvoiceBasis::Work, none).refusal, InvoiceTexts::nothingLeft());
        // A master without invoicing tables still copies, without them.
        const QString plain = env->makeMasterFile(QStringLiteral("plainsource.mdb"));
        const QString plainTarget = env->scratchPath(QStringLiteral("plaincopy.mdb"));
        const auto plainCopy = MasterProjectTransfer::copy(plain, plainTarget, Settings::databasePassword(), false);
        QVERIFY2(plainCopy.ok, qPrintable(plainCopy.detail));
        auto opened = Database::open(plainTarget, Settings::databasePassword(), &error);
        QVERIFY(opened);
        // Copying must not make the tables on its own account; their absence in the source is
        // carried over too.
        QVERIFY(!ExtraTables::present(*opened, QStringLiteral("Invoice"), &error));
    }
};

// The screen test needs widgets, so this main creates a full application, not just an event loop.
QTEST_MAIN(TestInvoices)
#include "tst_invoices.moc"
