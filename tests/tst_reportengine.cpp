// The banded report engine on rows made in memory: display formats, growth
// and cutting, page breaks and the page count, groups and totals, hidden and
// new-page sections, captions set at run time, and the PDF it writes.
#include "ReportOutput.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "reports/RowSet.h"

#include <QtTest>

using namespace Controls;
using ReportOutput::pdfText;

namespace {

// Builds a row set in memory, so the layout tests need no database. Each inner list is one row,
// its values in the same order as columns. The tests reach the set by its name, which a layout's
// detailRowSet or a group's rowSet must repeat.
std::shared_ptr<RowSet> table(const QString &name, const QStringList &columns, const QList<QVariantList> &rows)
{
    auto set = std::make_shared<RowSet>();
    set->name = name;
    set->columns = columns;
    // Gives types one default entry per column, so the two lists have the same length although no
    // type is stated.
    set->types.resize(columns.size());
    for (const QVariantList &values : rows) {
        Row r;
        r.values = QVector<QVariant>(values.begin(), values.end());
        set->rows << r;
    }
    return set;
}

// A one-level listing: a title, a detail row of Name (grows) and Fax (cut).
ReportLayout listing()
{
    ReportLayout r;
    r.name = QStringLiteral("test");
    r.title = QStringLiteral("Test Listing");
    r.pageHeader.name = QStringLiteral("PageHeader");
    r.pageHeader.height = 24;
    r.pageHeader.add(label(0, 0, 0, 20, QStringLiteral("TEST TITLE")).centred().named(QStringLiteral("lblTitle")));
    r.detailRowSet = QStringLiteral("Items");
    r.detail.name = QStringLiteral("Detail");
    r.detail.height = 13;
    // Name takes 1 to 12 of the 13 unit high row, and grows() lets it wrap past that. Fax below
    // has the same height without grows(), so the two show both behaviours side by side.
    r.detail.add(field(0, 1, 80, 11, QStringLiteral("Name")).grows());
    r.detail.add(field(100, 1, 60, 11, QStringLiteral("Fax")));
    // The standard footer brings the controls lblPage and lblDate that the tests look up by name.
    r.pageFooter = ReportLayouts::standardPageFooter();
    return r;
}

// Returns the first item printed by the named control whose text has the given start, or null when
// there is none, so callers check before use. The pointer is into page.items and holds only while
// that page lives unchanged.
const PageItem *itemAt(const ReportPage &page, const QString &control, const QString &startsWith)
{
    for (const PageItem &i : page.items) {
        if (i.control == control && i.text().startsWith(startsWith))
            return &i;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. initTestCase comes before them
// all, and fieldFormats_data feeds its rows to fieldFormats, one run per row.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void fieldFormats_data();
    void fieldFormats();
    void pageCountOnFirstPage();
    void growingFieldPushesRowAndCutFieldIsCut();
    void emptyRowsPrintHeaderAndFooterOnly();
    void groupsTotalsAndNewPageBefore();
    void hiddenSectionTakesNoRoom();
    void controlsBelowAGrownControlMoveDown();
    void captionSetAtRunTime();
    void shapeAggregatesAreEmptyOverNoRows();
    void sortKeepsTiesInOrder();
    void pdfCarriesTheText();

private:
    // Made once in initTestCase and shared, so files made through it need different names from
    // test to test. Only the database and PDF tests use it.
    std::unique_ptr<TestEnvironment> m_env;
};

// Each row gives a value, a display format, the texts of a yes/no list and the printed result.
void TestReportEngine::fieldFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("yesNo");
    QTest::addColumn<QString>("expected");
    // An empty list means the field has no yes/no texts at all, which differs from a list whose
    // third text is empty.
    const QStringList none;
    // The order is the text for true, for false and for an empty value.
    const QStringList list = {QStringLiteral("Yes"), QStringLiteral("No"), QString()};
    const QStringList invoice = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("-")};
    const QStringList status = {QStringLiteral("Project COMPLETED"), QStringLiteral("Project NOT Completed"), QString()};
    // Money counts in ten-thousandths: 12345000 units are 1234.50 and 125000 units are 12.50.
    auto money = [](qint64 units) { return QVariant::fromValue(Money::fromUnits(units)); };

    QTest::newRow("money two decimals") << money(12345000) << QStringLiteral("$#,##0.00") << none << QStringLiteral("$1,234.50");
    QTest::newRow("money quoted dollar") << money(125000) << QStringLiteral("\"$\"#,##0.00") << none << QStringLiteral("$12.50");
    // The two # places print only when they hold digits: 12345678 units keep all four decimals,
    // while the 1234.5000 of the next row ends at the two fixed ones.
    QTest::newRow("money four decimals") << money(12345678) << QStringLiteral("$#,##0.00##") << none << QStringLiteral("$1,234.5678");
    QTest::newRow("money optional decimals dropped") << money(12345000) << QStringLiteral("$#,##0.00##") << none << QStringLiteral("$1,234.50");
    // Zero is a value like any other and prints as 0.0, not as a blank.
    QTest::newRow("zero mark up") << QVariant(0.0) << QStringLiteral("0.0") << none << QStringLiteral("0.0");
    QTest::newRow("mark up") << QVariant(12.34) << QStringLiteral("0.0") << none << QStringLiteral("12.3");
    // A single d prints the day without a leading zero while MM pads the month, so 5 March 2024
    // becomes 5/03/24.
    QTest::newRow("short date") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("d/MM/yy") << none << QStringLiteral("5/03/24");
    // An invalid QVariant plays the part of a null column value, and a format must turn it into
    // empty text, not into a default date.
    QTest::newRow("empty date") << QVariant() << QStringLiteral("d/MM/yy") << none << QString();
    QTest::newRow("general number") << QVariant(7.5) << QString() << none << QStringLiteral("7.5");
    QTest::newRow("list true") << QVariant(true) << QString() << list << QStringLiteral("Yes");
    QTest::newRow("list false") << QVariant(false) << QString() << list << QStringLiteral("No");
    QTest::newRow("list empty") << QVariant() << QString() << list << QString();
    // An empty value is not taken as false: it picks the third text, here a dash.
    QTest::newRow("invoice empty") << QVariant() << QString() << invoice << QStringLiteral("-");
    QTest::newRow("invoice true") << QVariant(true) << QString() << invoice << QStringLiteral("Yes");
    QTest::newRow("status false") << QVariant(false) << QString() << status << QStringLiteral("Project NOT Completed");
    // A yes/no value may also arrive as an integer, and 1 must choose the same text as true.
    QTest::newRow("status true as number") << QVariant(qlonglong(1)) << QString() << status << QStringLiteral("Project COMPLETED");
}

void TestReportEngine::fieldFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QStringList, yesNo);
    QFETCH(QString, expected);
    ReportControl c = field(0, 0, 100, 12, QStringLiteral("X")).formatted(format);
    // The list is indexed up to 2, so a data row must give either no texts or all three.
    if (!yesNo.isEmpty())
        c.yesNo(yesNo[0], yesNo[1], yesNo[2]);
    // Asks for the text of one control directly, with no layout or page involved.
    QCOMPARE(ReportEngine::fieldText(c, value), expected);
}

// The footer of page 1 already names the total, which depends on where the last row lands, so this
// checks that the count is right on every page and not just on the last.
void TestReportEngine::pageCountOnFirstPage()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 150; ++i)
        rows << QVariantList{QStringLiteral("Row %1").arg(i), QString()};
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")}, rows);
    const ReportDocument doc = ReportEngine::layOut(listing(), set.get(), QPageSize(QPageSize::A4));
    // Three pages or more give at least one middle page, with a break both before and after it.
    // The 150 rows of height 13 ask for 1950 units.
    QVERIFY(doc.pageCount() >= 3);
    const QString total = QString::number(doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const auto footer = doc.pages[p].itemsOf(QStringLiteral("lblPage"));
        QCOMPARE(footer.size(), 1);
        QCOMPARE(footer.first().text(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(total));
        QCOMPARE(doc.pages[p].itemsOf(QStringLiteral("lblTitle")).size(), 1);  // page header on every page
    }
    // Every row printed exactly once, in order, and none under the footer.
    QStringList printed;
    for (const ReportPage &page : doc.pages) {
        // Takes the footer section to begin 4 units above its page label. If the label moves
        // within the standard footer, this 4 has to move with it.
        const qreal footerTop = page.itemsOf(QStringLiteral("lblPage")).first().rect.top() - 4;
        for (const PageItem &i : page.itemsOf(QStringLiteral("Name"))) {
            printed << i.text();
            QVERIFY(i.rect.bottom() <= footerTop);
        }
    }
    // The count catches a row lost or printed twice at a page break; the two ends then show the
    // direction of the order.
    QCOMPARE(printed.size(), 150);
    QCOMPARE(printed.first(), QStringLiteral("Row 0"));
    QCOMPARE(printed.last(), QStringLiteral("Row 149"));
}

void TestReportEngine::growingFieldPushesRowAndCutFieldIsCut()
{
    const QString longName = QStringLiteral("Northern Districts Regional Hospital Maintenance Division");
    const QString longFax = QStringLiteral("(02) 9999 8888 extension 12345");
    // The second, short row is there to show where the engine starts the row after a grown one.
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")},
                     {{longName, longFax}, {QStringLiteral("Next"), QStringLiteral("1")}});
    const ReportDocument doc = ReportEngine::layOut(listing(), set.get(), QPageSize(QPageSize::A4));
    QCOMPARE(doc.pageCount(), 1);
    const ReportPage &page = doc.pages.first();
    const PageItem *name = itemAt(page, QStringLiteral("Name"), QStringLiteral("Northern"));
    const PageItem *next = itemAt(page, QStringLiteral("Name"), QStringLiteral("Next"));
    const PageItem *fax = itemAt(page, QStringLiteral("Fax"), QStringLiteral("(02)"));
    QVERIFY(name && next && fax);
    QVERIFY2(name->lines.size() >= 3, qPrintable(name->text()));
    // Lines are joined with a space because wrapping breaks between words, and simplified()
    // removes the double space left if a line kept its own.
    QCOMPARE(name->lines.join(QLatin1Char(' ')).simplified(), longName);  // wrapped, nothing lost
    // The 0.01 here and below allows for rounding in floating-point positions.
    QVERIFY(name->rect.height() >= name->lines.size() * name->lineHeight - 0.01);
    // The next row starts below the grown name.
    QVERIFY(next->rect.top() >= name->rect.bottom() - 0.01);
    // The fax keeps one line and loses its end.
    QCOMPARE(fax->lines.size(), 1);
    // The cut text must be a plain prefix of the value, so an added ellipsis would fail here.
    QVERIFY(longFax.startsWith(fax->text()));
    QVERIFY(fax->text().size() < longFax.size());
    QVERIFY(fax->text().size() > 3);
}

void TestReportEngine::emptyRowsPrintHeaderAndFooterOnly()
{
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")}, {});
    // A set without rows and no set at all must give the same page. The casts give both entries
    // one type, which the braced list needs to be deduced.
    for (const RowSet *rows : {static_cast<const RowSet *>(set.get()), static_cast<const RowSet *>(nullptr)}) {
        const ReportDocument doc = ReportEngine::layOut(listing(), rows, QPageSize(QPageSize::A4));
        QCOMPARE(doc.pageCount(), 1);
        const ReportPage &page = doc.pages.first();
        QCOMPARE(page.itemsOf(QStringLiteral("lblTitle")).size(), 1);
        // With nothing to print the report still has one page, so the footer never reads "of 0".
        QCOMPARE(page.itemsOf(QStringLiteral("lblPage")).first().text(), QStringLiteral("Page 1 of 1"));
        QCOMPARE(page.itemsOf(QStringLiteral("lblDate")).size(), 1);
        QVERIFY(page.itemsOf(QStringLiteral("Name")).isEmpty());
        // Goes over all items, so a stray Fax or any other detail control fails too, not only
        // Name.
        for (const PageItem &i : page.items)
            QVERIFY(i.section == QLatin1String("PageHeader") || i.section == QLatin1String("PageFooter"));
    }
}

void TestReportEngine::groupsTotalsAndNewPageBefore()
{
    // Two employees, each with entries; the group starts a new page and its
    // footer sums the hours of its own entries.
    auto entries = [](const QList<double> &hours) {
        QList<QVariantList> rows;
        for (double h : hours)
            rows << QVariantList{h};
        return table(QStringLiteral("Entries"), {QStringLiteral("Hours")}, rows);
    };
    auto groups = table(QStringLiteral("People"), {QStringLiteral("Employee")},
                        {{QStringLiteral("Alice")}, {QStringLiteral("Bob")}});
    // Child sets match their names by position: children[0] of each row is the set called Entries.
    // The total and the detail section find their rows through that name.
    groups->childNames = {QStringLiteral("Entries")};
    // Alice's entries add up to 1.5 + 2 = 3.5 and Bob's single entry to 4, so a total carried over
    // from the first group would show as 7.5.
    groups->rows[0].children = {entries({1.5, 2})};
    groups->rows[1].children = {entries({4})};

    ReportLayout r;
    r.pageHeader.name = QStringLiteral("PageHeader");
    r.pageHeader.height = 20;
    r.pageHeader.add(label(0, 0, 200, 12, QStringLiteral("BY LABOUR")));
    ReportGroup g;
    // Ties the group to the outer set: one header and footer per person, with the detail rows of
    // that person's Entries between them.
    g.rowSet = QStringLiteral("People");
    g.header.name = QStringLiteral("GroupHeader");
    g.header.height = 14;
    // Starts each group on a fresh page, yet the first group must not leave an empty page ahead of
    // it: two people give two pages, not three.
    g.header.newPageBefore = true;
    g.header.add(field(0, 0, 200, 12, QStringLiteral("Employee")));
    g.footer.name = QStringLiteral("GroupFooter");
    g.footer.height = 14;
    g.footer.add(total(100, 0, 60, 12, QStringLiteral("Entries"), QStringLiteral("Hours")).named(QStringLiteral("sum")));
    r.groups << g;
    r.detailRowSet = QStringLiteral("Entries");
    r.detail.name = QStringLiteral("Detail");
    r.detail.height = 12;
    r.detail.add(field(100, 0, 60, 12, QStringLiteral("Hours")).named(QStringLiteral("hours")));
    // Entries has only the column Hours, so this field finds a value only if the lookup goes on to
    // the enclosing People row.
    r.detail.add(field(200, 0, 60, 12, QStringLiteral("Employee")).named(QStringLiteral("parentField")));
    r.pageFooter = ReportLayouts::standardPageFooter();

    const ReportDocument doc = ReportEngine::layOut(r, groups.get(), QPageSize(QPageSize::A4));
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("Employee")).first().text(), QStringLiteral("Alice"));
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("sum")).first().text(), QStringLiteral("3.5"));
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("hours")).size(), 2);
    // A detail field may name a column of the group's row.
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("parentField")).first().text(), QStringLiteral("Alice"));
    QCOMPARE(doc.pages[1].itemsOf(QStringLiteral("Employee")).first().text(), QStringLiteral("Bob"));
    // Without a format a whole sum prints with no decimals, although the hours are doubles.
    QCOMPARE(doc.pages[1].itemsOf(QStringLiteral("sum")).first().text(), QStringLiteral("4"));
    QCOMPARE(doc.pages[1].itemsOf(QStringLiteral("lblPage")).first().text(), QStringLiteral("Page 2 of 2"));
}

// Lays out the same rows with the header section hidden, absent and shown, and compares where the
// first Name lands.
void TestReportEngine::hiddenSectionTakesNoRoom()
{
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")},
                     {{QStringLiteral("A"), QString()}, {QStringLiteral("B"), QString()}});
    ReportLayout r = listing();
    r.reportHeader.name = QStringLiteral("ReportHeader");
    r.reportHeader.height = 100;
    r.reportHeader.visible = false;
    r.reportHeader.add(label(0, 0, 100, 12, QStringLiteral("hidden")).named(QStringLiteral("hiddenLabel")));
    const ReportDocument hidden = ReportEngine::layOut(r, set.get(), QPageSize(QPageSize::A4));
    QVERIFY(hidden.pages[0].itemsOf(QStringLiteral("hiddenLabel")).isEmpty());
    const ReportDocument plain = ReportEngine::layOut(listing(), set.get(), QPageSize(QPageSize::A4));
    // Compares the whole rectangle, so a hidden section may shift neither the position nor the
    // size of what follows.
    QCOMPARE(hidden.pages[0].itemsOf(QStringLiteral("Name")).first().rect, plain.pages[0].itemsOf(QStringLiteral("Name")).first().rect);

    r.reportHeader.visible = true;
    const ReportDocument shown = ReportEngine::layOut(r, set.get(), QPageSize(QPageSize::A4));
    QCOMPARE(shown.pages[0].itemsOf(QStringLiteral("hiddenLabel")).size(), 1);
    // The rows move down by the section's full height of 100, not by the 12 its label needs.
    QCOMPARE(shown.pages[0].itemsOf(QStringLiteral("Name")).first().rect.top(),
             plain.pages[0].itemsOf(QStringLiteral("Name")).first().rect.top() + 100);
}

void TestReportEngine::controlsBelowAGrownControlMoveDown()
{
    // A two-line detail: the second line stays below the first when it grows.
    ReportLayout r = listing();
    // Makes room for a second line of controls. By design Name ends at 12, the box starts at 15
    // and the label at 16, so both lie below it and have to follow when it grows.
    r.detail.height = 30;
    r.detail.add(label(0, 16, 60, 11, QStringLiteral("Actual:")).named(QStringLiteral("actual")));
    r.detail.add(box(100, 15, 50, 12).named(QStringLiteral("box")));
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")},
                     {{QStringLiteral("A long task name that wraps over several lines of its column"), QString()}});
    const ReportDocument doc = ReportEngine::layOut(r, set.get(), QPageSize(QPageSize::A4));
    const ReportPage &page = doc.pages.first();
    const PageItem name = page.itemsOf(QStringLiteral("Name")).first();
    const PageItem actual = page.itemsOf(QStringLiteral("actual")).first();
    QVERIFY(name.lines.size() > 1);
    QVERIFY(actual.rect.top() >= name.rect.bottom() - 0.01);
    // Starts as false, so the test also fails when no box was printed at all.
    bool boxMoved = false;
    for (const PageItem &i : page.items) {
        // The box is placed one unit higher than the label, 15 against 16, and its tolerance is
        // one unit wider to match.
        if (i.kind == PageItem::Box && i.control == QLatin1String("box"))
            boxMoved = i.rect.top() >= name.rect.bottom() - 1.01;
    }
    QVERIFY(boxMoved);
}

void TestReportEngine::captionSetAtRunTime()
{
    ReportLayout r = listing();
    // The caption is set by section name and label name, so the footer gets a name of its own
    // here.
    r.pageFooter.name = QStringLiteral("Section5");
    r.pageFooter.add(label(300, 6, 80, 12, QString()).named(QStringLiteral("Label34")));
    QVERIFY(r.setLabelCaption(QStringLiteral("Section5"), QStringLiteral("Label34"), QStringLiteral("$1,234.00")));
    // An unknown label or an unknown section makes the call return false, so a caller can notice a
    // misspelt name.
    QVERIFY(!r.setLabelCaption(QStringLiteral("Section5"), QStringLiteral("Label99"), QStringLiteral("x")));
    QVERIFY(!r.setLabelCaption(QStringLiteral("Nowhere"), QStringLiteral("Label34"), QStringLiteral("x")));
    // The caption is written into the layout itself, so it has to be set before layOut. No rows
    // are needed, since the page footer prints without them.
    const ReportDocument doc = ReportEngine::layOut(r, nullptr, QPageSize(QPageSize::A4));
    QCOMPARE(doc.pages[0].itemsOf(QStringLiteral("Label34")).first().text(), QStringLiteral("$1,234.00"));
}

// Runs a parent query with a child set and four aggregates against a real database, for a job with
// log rows, a job without any and a job that does not exist.
void TestReportEngine::shapeAggregatesAreEmptyOverNoRows()
{
    const QString path = m_env->makeMasterFile(QStringLiteral("shape.mdb"));
    DbError error;
    auto db = Database::open(path, Settings::databasePassword(), &error);
    QVERIFY(db);
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc) VALUES (1, 1, 'One'), (2, 2, 'Two')")));
    // Only job 1 gets log rows, and the later date goes in first, so insertion order alone would
    // give the wrong start and end dates.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours, Est_JobCost, S_Date) VALUES "
                                    "(1, 2.5, 1000000, '2024-05-02'), (1, 1, 500000, '2024-05-01')")));
    // The ? of the parent query takes the value passed to runShape. The child is tied to it by
    // Job_ID on both sides and also carries a query limited to one job; each aggregate names the
    // child set and the column it works on.
    const Shape shape =
        Shape::query(QStringLiteral("Job"), QStringLiteral("SELECT * FROM Job WHERE Job_ID = ?"))
            .child(Shape::query(QStringLiteral("JobLog"), QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date"))
                       .relatedOn({QStringLiteral("Job_ID")}, {QStringLiteral("Job_ID")},
                                  QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY S_Date")))
            .aggregate(QStringLiteral("TotHrs"), Aggregate::Sum, QStringLiteral("JobLog"), QStringLiteral("Hours"))
            .aggregate(QStringLiteral("TotLab"), Aggregate::Sum, QStringLiteral("JobLog"), QStringLiteral("Est_JobCost"))
            .aggregate(QStringLiteral("DateStarted"), Aggregate::Min, QStringLiteral("JobLog"), QStringLiteral("S_Date"))
            .aggregate(QStringLiteral("LastDate"), Aggregate::Max, QStringLiteral("JobLog"), QStringLiteral("S_Date"));
    auto one = RowSets::runShape(*db, shape, {1}, &error);
    QVERIFY(one);
    QCOMPARE(one->rows.size(), 1);
    QCOMPARE(one->value(0, QStringLiteral("TotHrs")).toDouble(), 3.5);
    // The sum of a money column stays Money: 1000000 + 500000 units, or 100.00 + 50.00, make
    // 150.00.
    QCOMPARE(one->value(0, QStringLiteral("TotLab")).value<Money>(), Money::fromUnits(1500000));
    QCOMPARE(one->value(0, QStringLiteral("DateStarted")).toDate(), QDate(2024, 5, 1));
    QCOMPARE(one->value(0, QStringLiteral("LastDate")).toDate(), QDate(2024, 5, 2));
    QCOMPARE(one->child(0, QStringLiteral("JobLog"))->rows.size(), 2);

    auto two = RowSets::runShape(*db, shape, {2}, &error);
    QVERIFY(two);
    // Job 2 exists but has no log rows, so its sums are null like its dates, not 0. The column
    // name is passed as the message to tell which one failed.
    for (const char *column : {"TotHrs", "TotLab", "DateStarted", "LastDate"})
        QVERIFY2(two->value(0, QString::fromLatin1(column)).isNull(), column);

    // A job that is not there gives a set with no rows, not a null pointer.
    auto none = RowSets::runShape(*db, shape, {99}, &error);
    QVERIFY(none);
    QVERIFY(none->rows.isEmpty());
}

void TestReportEngine::sortKeepsTiesInOrder()
{
    // Client numbers the rows in their starting order, so the result shows how each one moved.
    auto set = table(QStringLiteral("Clients"), {QStringLiteral("Code"), QStringLiteral("Client")},
                     {{QStringLiteral("b"), QStringLiteral("1")},
                      {QStringLiteral("A"), QStringLiteral("2")},
                      {QVariant(), QStringLiteral("3")},
                      {QStringLiteral("B"), QStringLiteral("4")}});
    set->sortBy(QStringLiteral("Code"));
    QStringList order;
    for (int i = 0; i < set->rows.size(); ++i)
        order << set->value(i, QStringLiteral("Client")).toString();
    // The null code comes first, then A. The codes b and B tie because case is ignored, so rows 1
    // and 4 keep their order, giving 3, 2, 1, 4. The extra parentheses stop the macro from
    // splitting the braced list at its commas.
    QCOMPARE(order, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("4")}));
}

// Writes a laid out document to a file and reads its text back, so the pages of the PDF can be
// compared with those of the layout.
void TestReportEngine::pdfCarriesTheText()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 120; ++i)
        rows << QVariantList{QStringLiteral("Item %1").arg(i), QStringLiteral("fax%1").arg(i)};
    auto set = table(QStringLiteral("Items"), {QStringLiteral("Name"), QStringLiteral("Fax")}, rows);
    const ReportDocument doc = ReportEngine::layOut(listing(), set.get(), QPageSize(QPageSize::A4));
    const QString path = m_env->scratchPath(QStringLiteral("engine.pdf"));
    QString error;
    QVERIFY2(ReportEngine::writePdf(doc, path, &error), qPrintable(error));
    const QString text = pdfText(path);
    // The extracted text has a form feed between pages; skipping empty parts keeps one after the
    // last page from counting as a page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), doc.pageCount());
    QVERIFY(pages.first().contains(QStringLiteral("Page 1 of %1").arg(doc.pageCount())));
    QVERIFY(pages.first().contains(QStringLiteral("TEST TITLE")));
    // Item 119 is the last row, so finding it shows the text reaches the end of the document.
    QVERIFY(text.contains(QStringLiteral("Item 119")));
    // A folder that does not exist must make writePdf return false.
    QVERIFY(!ReportEngine::writePdf(doc, m_env->scratchPath(QStringLiteral("no/such/folder/x.pdf")), &error));
}

// Supplies main() for the test program. The moc file is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
