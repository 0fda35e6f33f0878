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

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QtTest>

namespace {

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

qreal number(const QLineEdit *field)
{
    return Formatting::parseNumber(field->text()).value_or(-1);
}

} // namespace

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

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<Database> m_db;
};

void TestCharts::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    DbError error;
    m_db = Database::open(m_env->useMasterFile(QStringLiteral("charts.mdb")), Settings::databasePassword(), &error);
    QVERIFY(m_db);
    // Project 1: quoted 12 h, labour 300.00, materials 150.50, amount 450.50;
    // logged 5 h on two days for 125.25 and 7.5 h for 187.50, materials 60.10 on the second day.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Quoted_Hours, Hours_Cost, "
                                      "Materials_Total, Quoted_Amount) VALUES (1, 1, 'Kitchen', 12, 3000000, 1505000, 4505000)")));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours, Est_JobCost, S_Date) VALUES "
                                      "(1, 5, 1252500, '2026-03-02'), (1, 7.5, 1875000, '2026-03-05')")));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost, DateUsed) VALUES "
                                      "(1, 9, 601000, '2026-03-05'), (1, -4, 99990000, '2026-03-05')")));
    // Project 2 over budget: quoted 100.00, logged 100.01.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Quoted_Amount) VALUES (2, 2, 'Attic', 1000000)")));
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
    QCOMPARE(barValues(charts->costChart(), 0),
             (QList<qreal>{amount(ui->txtQLab), amount(ui->txtQMat), amount(ui->txtQTot)}));
    QCOMPARE(barValues(charts->costChart(), 1),
             (QList<qreal>{amount(ui->txtALab), amount(ui->txtAMats), amount(ui->txtATot)}));
    // And those are the stored figures.
    QCOMPARE(barValues(charts->costChart(), 1), (QList<qreal>{312.75, 60.10, 372.85}));

    auto *logged = qobject_cast<QLineSeries *>(charts->historyChart()->series().at(0));
    auto *quoted = qobject_cast<QLineSeries *>(charts->historyChart()->series().at(1));
    const QList<QPointF> points = logged->points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].x(), qreal(QDate(2026, 3, 2).startOfDay().toMSecsSinceEpoch()));
    QCOMPARE(points[0].y(), 125.25);
    QCOMPARE(points[1].y(), 125.25 + 187.50 + 60.10);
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
    view->setPalette(dark);
    QCOMPARE(view->chart()->backgroundBrush().color(), QColor(30, 30, 30));
    QCOMPARE(view->chart()->titleBrush().color(), QColor(230, 230, 230));
    QPalette light;
    light.setColor(QPalette::Window, QColor(250, 250, 250));
    light.setColor(QPalette::WindowText, QColor(10, 10, 10));
    view->setPalette(light);
    QCOMPARE(view->chart()->backgroundBrush().color(), QColor(250, 250, 250));
}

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
    const QString base = m_env->scratchPath(QStringLiteral("chart-%1").arg(kind));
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
    QCOMPARE(portfolio->projectNames(), (QStringList{"Attic", "Kitchen"}));
    QCOMPARE(portfolio->quotedBars()->at(0), 100.0);
    QCOMPARE(portfolio->actualBars()->at(0), 100.01);
    QCOMPARE(portfolio->quotedBars()->at(1), 450.50);
    QCOMPARE(portfolio->actualBars()->at(1), 372.85);
    QCOMPARE(portfolio->actualBars()->selectedBars(), QList<int>{0});
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
