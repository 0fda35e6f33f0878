/*
 * Drives the progress charts, the project screen and the portfolio under Qt Test and compares what
 * the charts hold, draw and export with figures worked out by hand. The first slot opens a
 * database and inserts two projects, which the tests that open a screen then read; other tests
 * feed ProgressCharts made-up figures directly. Helpers above the class turn a chart into plain
 * lists of bar heights, drawn texts or colours that can be compared. Exports run without a user: a
 * test queues a file choice in ScriptedMessages, starts the export, then checks the file, the
 * messages or the status note.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/ChartView.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Settings.h"
#include "projects/FrmJobProg.h"
#include "projects/ProgressCharts.h"
#include "reports/FrmPortfolio.h"
#include "ui_FrmJobProg.h"

#include "app/StatusNote.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

namespace {

// Reads the heights of one bar set. The chart's first series has to be a QBarSeries that has this
// set; in the hours and cost charts set 0 is quoted and set 1 is actual.
QList<qreal> barValues(QChart *chart, int set)
{
    auto *series = qobject_cast<QBarSeries *>(chart->series().constFirst());
    QBarSet *bars = series->barSets().at(set);
    QList<qreal> values;
    for (int i = 0; i < bars->count(); ++i)
        values << bars->at(i);
    return values;
}

qreal amount(const QLineEdit *field)
{
    return Formatting::toMoneyOrZero(field->text()).toDouble();
}

// Text that does not parse gives -1, which none of the hours in the test data equals, so an
// unreadable field cannot match its bar.
qreal number(const QLineEdit *field)
{
    return Formatting::parseNumber(field->text()).value_or(-1);
}

// The texts a shown chart draws (titles, axis labels, legend), as drawn:
// a label cut short ends in "…".
QStringList drawnTexts(QChart *chart)
{
    QStringList texts;
    // The chart must already be in a scene. Scene items are not QObjects in general, hence
    // dynamic_cast rather than qobject_cast; hidden texts are skipped because the user would not
    // see them.
    for (QGraphicsItem *item : chart->scene()->items()) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

// Round figures for tests that need filled charts but no database. The axis label test relies on
// 10 being the largest number of hours and 3000 the largest amount.
ProgressFigures someFigures()
{
    return ProgressFigures::fromValues(10, QVariant::fromValue(Money::fromWhole(3000)), QVariant(),
                                       QVariant::fromValue(Money::fromWhole(3000)), 3, QVariant(), QVariant());
}

// The colours of every bar set and line of a chart, in order.
QList<QColor> seriesColours(QChart *chart)
{
    QList<QColor> colours;
    for (QAbstractSeries *series : chart->series()) {
        // A bar set carries its own colour while a line takes it from its pen. Series of another
        // kind add nothing, so positions in the list count bar sets and lines.
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                colours << set->color();
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            colours << line->pen().color();
        }
    }
    return colours;
}

// The theme test expects this dark window with white text to switch a chart to ChartThemeDark.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    return dark;
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared. The later tests
// insert no rows of their own, so changing a figure in initTestCase also changes the numbers
// expected further down.
class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void progressChartsShowTheProgressFigures();
    void chartsFollowThePalette();
    void exportWritesEachKind_data();
    void exportWritesEachKind();
    void portfolioHighlightsOverruns();
    void overTimeLabelsAreShortDates_data();
    void overTimeLabelsAreShortDates();
    void valueLabelsReadAsTheGrids();
    void everySeriesIsInTheLegend();
    void seriesColoursStayInEveryTheme();
    void exportIsLargeAndNamesTheProject();
    void exportSaysWhatWasWritten();

private:
    // Members are destroyed in reverse order, so the hold on the database is dropped before the
    // environment that supplied its file.
    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<Database> m_db;
};

void TestCharts::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    DbError error;
    m_db = Database::open(m_env->useMasterFile(QStringLiteral("charts.mdb")), Settings::databasePassword(), &error);
    // A failure here in initTestCase makes Qt Test skip the test functions, so they can count on
    // the rows below.
    QVERIFY(m_db);
    // Project 1: quoted 12 h, labour 300.00, materials 150.50, amount 450.50;
    // logged 5 h on two days for 125.25 and 7.5 h for 187.50, materials 60.10 on the second day.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Quoted_Hours, Hours_Cost, "
                                      "Materials_Total, Quoted_Amount) VALUES (1, 1, 'Kitchen', 12, 3000000, 1505000, 4505000)")));
    // Money columns hold ten-thousandths of a unit: 1252500 is 125.25 and 1875000 is 187.50.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours, Est_JobCost, S_Date) VALUES "
                                      "(1, 5, 1252500, '2026-03-02'), (1, 7.5, 1875000, '2026-03-05')")));
    // The row with Task_ID -4 is worth 9999.00 and has to stay out of the totals: the tests expect
    // materials of 60.10, not 10059.10.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost, DateUsed) VALUES "
                                      "(1, 9, 601000, '2026-03-05'), (1, -4, 99990000, '2026-03-05')")));
    // Project 2 over budget: quoted 100.00, logged 100.01.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Quoted_Amount) VALUES (2, 2, 'Attic', 1000000)")));
    // Just 0.01 over the quote, so a comparison that rounded to whole units would miss the
    // overrun.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours, Est_JobCost, S_Date) VALUES (2, 1, 1000100, '2026-03-01')")));
}

void TestCharts::progressChartsShowTheProgressFigures()
{
    ScriptedMessages messages;
    std::unique_ptr<FrmJobProg> screen(FrmJobProg::create());
    QVERIFY(screen);
    QVERIFY(screen->setUpForProject(1));
    const auto *ui = screen->ui();
    ProgressCharts *charts = screen->charts();

    QCOMPARE(barValues(charts->hoursChart(), 0), QList<qreal>{number(ui->txtQHrs)});
    QCOMPARE(barValues(charts->hoursChart(), 1), QList<qreal>{number(ui->txtAHrs)});
    // The three bars of each set run labour, materials, total, and must agree with the text fields
    // on the same screen.
    QCOMPARE(barValues(charts->costChart(), 0),
             (QList<qreal>{amount(ui->txtQLab), amount(ui->txtQMat), amount(ui->txtQTot)}));
    QCOMPARE(barValues(charts->costChart(), 1),
             (QList<qreal>{amount(ui->txtALab), amount(ui->txtAMats), amount(ui->txtATot)}));
    // And those are the stored figures.
    QCOMPARE(barValues(charts->costChart(), 1), (QList<qreal>{312.75, 60.10, 372.85}));

    // The running total has to be the first series of the history chart and the quoted line the
    // second.
    auto *logged = qobject_cast<QLineSeries *>(charts->historyChart()->series().at(0));
    auto *quoted = qobject_cast<QLineSeries *>(charts->historyChart()->series().at(1));
    const QList<QPointF> points = logged->points();
    // Costs of the same day merge into one point: the 187.50 of labour and 60.10 of materials on 5
    // March share the second one.
    QCOMPARE(points.size(), 2);
    // The time axis counts milliseconds since the epoch, and a day is placed at its local
    // midnight.
    QCOMPARE(points[0].x(), qreal(QDate(2026, 3, 2).startOfDay().toMSecsSinceEpoch()));
    QCOMPARE(points[0].y(), 125.25);
    // Points accumulate: 125.25 after the first day, then 125.25 + 187.50 + 60.10 = 372.85, the
    // same as the actual total bar.
    QCOMPARE(points[1].y(), 125.25 + 187.50 + 60.10);
    // The quote is a flat line, at 450.50 for this project.
    for (const QPointF &p : quoted->points())
        QCOMPARE(p.y(), amount(ui->txtQTot));

    // The Part's controls are still the screen's, in their own layout.
    QVERIFY(screen->isAncestorOf(ui->txtQHrs));
    QVERIFY(!charts->isAncestorOf(ui->txtQHrs));
}

void TestCharts::chartsFollowThePalette()
{
    ProgressCharts charts;
    ChartView *view = charts.views().first();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // setPalette delivers the palette change event before it returns, so the colours can be
    // checked at once without showing the view.
    view->setPalette(dark);
    QCOMPARE(view->chart()->backgroundBrush().color(), QColor(30, 30, 30));
    QCOMPARE(view->chart()->titleBrush().color(), QColor(230, 230, 230));
    QPalette light;
    light.setColor(QPalette::Window, QColor(250, 250, 250));
    light.setColor(QPalette::WindowText, QColor(10, 10, 10));
    // Going back to light colours shows that the chart follows each change and not just the first.
    view->setPalette(light);
    QCOMPARE(view->chart()->backgroundBrush().color(), QColor(250, 250, 250));
}

// Each row runs exportWritesEachKind once. The kind is the index of the file filter chosen in the
// dialog, and start holds the bytes that a file of that format begins with.
void TestCharts::exportWritesEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << 0 << "png" << QByteArray("\x89PNG");
    QTest::newRow("svg") << 1 << "svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << 2 << "pdf" << QByteArray("%PDF");
}

void TestCharts::exportWritesEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, start);
    ScriptedMessages messages;
    ProgressCharts charts;
    charts.resize(600, 400);
    charts.showFigures(ProgressFigures::fromValues(10, QVariant::fromValue(Money::fromWhole(5)), QVariant(),
                                                   QVariant::fromValue(Money::fromWhole(9)), 3, QVariant(), QVariant()),
                       {});
    // The name is given without a suffix; the file is looked for below with one, so the export has
    // to add it from the chosen filter.
    const QString base = m_env->scratchPath(QStringLiteral("chart-%1").arg(kind));
    // The choice must be queued before the export starts, since it stands in for the user's answer
    // to the save dialog.
    messages.filesToSave << SaveFileChoice{base, kind};
    charts.views().at(1)->exportWithDialog();
    QCOMPARE(messages.saveRequests.first().filters, ChartView::exportFilters());
    QVERIFY(messages.shown.isEmpty());
    QFile file(base + QLatin1Char('.') + suffix);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(start.size()) == start);
    QVERIFY(file.size() > 100);

    // A file that cannot be written is reported.
    messages.filesToSave << SaveFileChoice{m_env->scratchPath(QStringLiteral("no/such/folder/c.") + suffix), kind};
    charts.views().at(1)->exportWithDialog();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.last().icon, Message::Icon::Critical);
}

void TestCharts::portfolioHighlightsOverruns()
{
    ScriptedMessages messages;
    std::unique_ptr<FrmPortfolio> portfolio(FrmPortfolio::create());
    QVERIFY(portfolio);
    // Projects come in order of name, not of number: Attic is project 2 but takes position 0, and
    // the bar positions below follow that.
    QCOMPARE(portfolio->projectNames(), (QStringList{"Attic", "Kitchen"}));
    QCOMPARE(portfolio->quotedBars()->at(0), 100.0);
    QCOMPARE(portfolio->actualBars()->at(0), 100.01);
    QCOMPARE(portfolio->quotedBars()->at(1), 450.50);
    QCOMPARE(portfolio->actualBars()->at(1), 372.85);
    // Overruns are marked by selecting their bars. Attic's 100.01 exceeds 100.00, while Kitchen's
    // 372.85 stays under 450.50.
    QCOMPARE(portfolio->actualBars()->selectedBars(), QList<int>{0});
}

// The spans run from zero days, where both entries share a date and the axis has no natural width,
// to 364 days, where labels would crowd.
void TestCharts::overTimeLabelsAreShortDates_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("one day") << QDate(2026, 3, 2) << QDate(2026, 3, 2);
    QTest::newRow("four days") << QDate(2026, 3, 2) << QDate(2026, 3, 5);
    QTest::newRow("a year") << QDate(2026, 1, 5) << QDate(2027, 1, 4);
}

void TestCharts::overTimeLabelsAreShortDates()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    ProgressCharts charts;
    // The width the panel has beside Project Progress.
    charts.resize(420, 320);
    charts.setCurrentIndex(2);
    charts.show();
    // Label texts are read from the scene later, so the widget has to be really on screen and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    const Money day = Money::fromWhole(100);
    charts.showFigures(someFigures(), {{first, day, Money()}, {last, day, Money()}});
    // Lets pending layout work finish before the axis and its labels are read.
    QCoreApplication::processEvents();
    auto *axis = qobject_cast<QDateTimeAxis *>(charts.historyChart()->axes(Qt::Horizontal).constFirst());
    QVERIFY(axis);
    QCOMPARE(axis->format(), Formatting::shortDateFormat());
    QVERIFY2(axis->tickCount() >= 2 && axis->tickCount() <= 7, qPrintable(QString::number(axis->tickCount())));
    // Every date label is drawn whole and reads as a short date.
    int dates = 0;
    // The list also holds titles and legend texts. None of them may end in an ellipsis, but those
    // that parse as a date are the ones counted.
    for (const QString &text : drawnTexts(charts.historyChart())) {
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text + " is cut short"));
        if (Formatting::parseDate(text))
            ++dates;
    }
    // Even the one-day row must show two dates.
    QVERIFY2(dates >= 2, qPrintable(drawnTexts(charts.historyChart()).join(" | ")));
}

void TestCharts::valueLabelsReadAsTheGrids()
{
    ProgressCharts charts;
    charts.resize(420, 320);
    charts.showFigures(someFigures(), {{QDate(2026, 3, 2), Money::fromWhole(3000), Money()}});
    for (QChart *chart : {charts.costChart(), charts.historyChart()}) {
        // A QCategoryAxis draws given texts at given values, which is how the labels can carry the
        // application's own money format.
        auto *axis = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).constFirst());
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        QVERIFY(labels.size() >= 2);
        // Money as the grids show it; the top of the axis covers the largest bar.
        for (const QString &label : labels)
            QCOMPARE(label, Formatting::currency(*Formatting::parseMoney(label)));
        // A label must sit exactly on 3000, the largest amount in the figures.
        QVERIFY(labels.contains(Formatting::currency(Money::fromWhole(3000))));
        QVERIFY(axis->max() >= 3000);
    }
    auto *hours = qobject_cast<QCategoryAxis *>(charts.hoursChart()->axes(Qt::Vertical).constFirst());
    QVERIFY(hours);
    QVERIFY(hours->categoriesLabels().contains(QStringLiteral("10")));
}

void TestCharts::everySeriesIsInTheLegend()
{
    ScriptedMessages messages;
    std::unique_ptr<FrmPortfolio> portfolio(FrmPortfolio::create());
    QVERIFY(portfolio);
    QStringList entries;
    QColor overColour;
    // If no marker matches the over-budget label, overColour stays an invalid colour and the
    // comparison below fails.
    for (QLegendMarker *marker : portfolio->view()->chart()->legend()->markers()) {
        entries << marker->label();
        if (marker->label() == portfolio->overBudgetEntry()->label())
            overColour = marker->brush().color();
    }
    QCOMPARE(entries, (QStringList{"Quoted", "Actual", "Actual, over budget"}));
    // The entry is the red the over-budget bars are drawn in, and draws no bar.
    QCOMPARE(overColour, portfolio->actualBars()->selectedColor());
    QCOMPARE(portfolio->overBudgetEntry()->count(), 0);
}

void TestCharts::seriesColoursStayInEveryTheme()
{
    ScriptedMessages messages;
    std::unique_ptr<FrmPortfolio> portfolio(FrmPortfolio::create());
    QVERIFY(portfolio);
    ProgressCharts charts;
    // The portfolio chart is entry 0 and the progress charts follow from entry 1; the colour lists
    // keep the same positions.
    QList<QChart *> all = {portfolio->view()->chart()};
    for (ChartView *view : charts.views())
        all << view->chart();
    // Colours are recorded before the palettes change. Setting a QChart theme overwrites series
    // colours, so the views have to put their own back for the lists to match.
    QList<QList<QColor>> light;
    for (QChart *chart : all)
        light << seriesColours(chart);
    portfolio->view()->setPalette(darkPalette());
    for (ChartView *view : charts.views())
        view->setPalette(darkPalette());
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i]->theme(), QChart::ChartThemeDark);
        QCOMPARE(seriesColours(all[i]), light[i]);
    }
    // Quoted and actual are told apart.
    QVERIFY(light[1].at(0) != light[1].at(1));
    // The selected colour is not part of seriesColours, so it is compared separately.
    QCOMPARE(portfolio->actualBars()->selectedColor(), ChartView::overrunColour());
}

void TestCharts::exportIsLargeAndNamesTheProject()
{
    ScriptedMessages messages;
    std::unique_ptr<FrmJobProg> screen(FrmJobProg::create());
    QVERIFY(screen);
    QVERIFY(screen->setUpForProject(1));
    ChartView *view = screen->charts()->views().at(1);
    // Much smaller than the export, so the saved image size cannot come from the size on screen.
    view->resize(300, 200);
    QVERIFY(view->exportTitle().contains(QStringLiteral("Kitchen")));
    const QString path = m_env->scratchPath(QStringLiteral("kitchen-cost.png"));
    QString error;
    QVERIFY2(view->save(path, ChartView::Format::Png, &error), qPrintable(error));
    // An unreadable file would load as a null image with no size and fail the next check.
    const QImage image(path);
    QCOMPARE(image.size(), ChartView::exportSize());
    QVERIFY(image.width() >= 1200 && image.height() >= 800);
    // The view on screen is as it was, with its own title.
    QCOMPARE(view->size(), QSize(300, 200));
    QCOMPARE(view->chart()->title(), QStringLiteral("Cost"));

    // An SVG names the project in its title too.
    const QString svgPath = m_env->scratchPath(QStringLiteral("kitchen-cost.svg"));
    QVERIFY2(view->save(svgPath, ChartView::Format::Svg, &error), qPrintable(error));
    QFile svg(svgPath);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray drawing = svg.readAll();
    QVERIFY(drawing.contains("Kitchen"));
    QVERIFY(drawing.contains("width=\"1600") || drawing.contains("width=\"1600px") || drawing.contains("viewBox=\"0 0 1600 1000"));
}

void TestCharts::exportSaysWhatWasWritten()
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("mdiMain"));
    // The first call to statusBar() creates the bar, so the window has one before the export runs.
    window.statusBar();
    window.show();
    ScriptedMessages messages;
    ProgressCharts charts;
    charts.showFigures(someFigures(), {}, QStringLiteral("Attic"));
    const QString base = m_env->scratchPath(QStringLiteral("attic-hours"));
    messages.filesToSave << SaveFileChoice{base, 0};
    charts.views().at(0)->exportWithDialog();
    const QString note = StatusNote::current();
    // The note gives the full path with the suffix that was added, written with the platform's
    // separators.
    QVERIFY2(note.contains(QDir::toNativeSeparators(base + QStringLiteral(".png"))), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("Attic")), qPrintable(note));
    QVERIFY(QFile::exists(base + QStringLiteral(".png")));
}

// Widgets and charts need a QApplication, which QTEST_MAIN creates. The moc include that follows
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
