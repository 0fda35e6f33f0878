/*
 * Exercises the project progress screen, FrmJobProg, by writing project, work and material rows
 * straight into a test database, loading a project with setUpForProject() and reading the widgets
 * back. init() opens a new screen before each test function or data row, and cleanup() drops it
 * with the database and environment, which is why the tests can keep using project id 1. Rows have
 * to be in place before setUpForProject(), because the checks read what that call put on the
 * screen.
 */
#include "ScreenTest.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "projects/FrmJobProg.h"
#include "projects/ProvisionalKey.h"
#include "ui_FrmJobProg.h"

#include <QtTest>

class TestProjectProgress : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmJobProg> screen;

    // Amounts in whole dollars.
    void addProject(qint64 id, double quotedHours, qint64 labour, qint64 materials, qint64 quoted, bool complete = false)
    {
        // Amounts are bound as integers with four decimal places, so $400 goes in as 4000000. A
        // failed QVERIFY in a helper returns from the helper alone: the failure is recorded, but
        // the calling test runs on.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Job_Code, Client, Quoted_Hours, Hours_Cost, "
                                        "Materials_Total, Quoted_Amount, Job_Complete) VALUES (?, ?, 'P', 'C', 'Cl', ?, ?, ?, ?, ?)"),
                         {id, id, quotedHours, labour * 10000, materials * 10000, quoted * 10000, complete}));
    }
    void logWork(qint64 id, double hours, qint64 cost)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Hours, Est_JobCost, S_Date) VALUES (?, ?, ?, '2026-01-01')"),
                         {id, hours, cost * 10000}));
    }
    void useMaterial(qint64 id, qint64 cost)
    {
        // Task_ID 1 is enough to make the row count as used. No Job_Log row has to carry that
        // number, as pendingMaterialsAreNotUsed() logs no work and still expects this material in
        // the total.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, SubCost) VALUES (?, 1, ?)"), {id, cost * 10000}));
    }
    // Whatever lacks the red value reads as green, including a box with no style sheet at all.
    QString colour(QLineEdit *box) { return box->styleSheet().contains(QLatin1String("255,0,0")) ? QStringLiteral("red") : QStringLiteral("green"); }

private slots:
    void init()
    {
        // The expected texts, such as $500.00 and ($50.00), are US English, so the result must not
        // depend on the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("progress.mdb")));
        screen = FrmJobProg::create();
        QVERIFY(screen);
        screen->show();
    }
    void cleanup()
    {
        // The screen is deleted while the database, messages and environment still exist. The
        // QPointer is null if init() failed before creating it, and deleting null does nothing.
        delete screen;
        db.reset();
        user.reset();
        env.reset();
    }

    void quotedAgainstCompleted()
    {
        addProject(1, 10, 400, 100, 500);
        logWork(1, 5, 200);
        logWork(1, 7, 280);
        useMaterial(1, 50);
        QVERIFY(screen->setUpForProject(1));
        auto *ui = screen->ui();
        QCOMPARE(ui->txtQHrs->text(), QStringLiteral("10"));
        QCOMPARE(ui->txtQTot->text(), QStringLiteral("$500.00"));
        QCOMPARE(ui->txtAHrs->text(), QStringLiteral("12"));
        QCOMPARE(ui->txtALab->text(), QStringLiteral("$480.00"));
        QCOMPARE(ui->txtAMats->text(), QStringLiteral("$50.00"));
        QCOMPARE(ui->txtATot->text(), QStringLiteral("$530.00"));
        // Differences are completed minus quoted: 12 - 10 = 2 hours, 480 - 400 = $80, 50 - 100 =
        // ($50.00), 530 - 500 = $30. Overruns are red and savings green, so this one project shows
        // both colours.
        QCOMPARE(ui->txtTHr->text(), QStringLiteral("2"));
        QCOMPARE(ui->txtTLab->text(), QStringLiteral("$80.00"));
        QCOMPARE(ui->txtTMat->text(), QStringLiteral("($50.00)"));
        QCOMPARE(ui->txtTTot->text(), QStringLiteral("$30.00"));
        QCOMPARE(colour(ui->txtTHr), QStringLiteral("red"));
        QCOMPARE(colour(ui->txtTLab), QStringLiteral("red"));
        QCOMPARE(colour(ui->txtTMat), QStringLiteral("green"));
        QCOMPARE(colour(ui->txtTTot), QStringLiteral("red"));
        QCOMPARE(ui->lblComp->text(), QStringLiteral("This Project has NOT been completed"));
        QVERIFY(ui->lblComp->styleSheet().contains(QLatin1String("255,0,0")));
        QCOMPARE(ui->txtProj->text(), QStringLiteral("P"));
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 2);
        const auto texts = screen->progressTexts();
        QCOMPARE(texts.hoursDifference, QStringLiteral("2"));
        QCOMPARE(texts.completedTotal, QStringLiteral("$530.00"));

        // Another project in the same window: colours and banner follow it.
        addProject(2, 10, 400, 100, 500, true);
        // Nothing is logged for project 2, so each difference is the quoted figure negated. The
        // three boxes that were red must turn green, which fails if a style is set but not taken
        // back.
        QVERIFY(screen->setUpForProject(2));
        QCOMPARE(ui->txtAHrs->text(), QStringLiteral("0"));
        QCOMPARE(ui->txtALab->text(), QStringLiteral("$0.00"));
        QCOMPARE(ui->txtTHr->text(), QStringLiteral("-10"));
        QCOMPARE(ui->txtTTot->text(), QStringLiteral("($500.00)"));
        for (QLineEdit *box : {ui->txtTHr, ui->txtTLab, ui->txtTMat, ui->txtTTot})
            QCOMPARE(colour(box), QStringLiteral("green"));
        QCOMPARE(ui->lblComp->text(), QStringLiteral("This Project has been completed"));
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 0);
    }

    // Materials still waiting for their task entry are not used yet: the
    // pending rows of a task entry screen that is open (or was killed), a
    // crash leftover close to its clean-up age, and a row with the default 0.
    void pendingMaterialsAreNotUsed()
    {
        addProject(1, 1, 10, 100, 110);
        useMaterial(1, 50);
        const qint64 open = ProvisionalKey::make();
        const qint64 killed = ProvisionalKey::make(QDateTime::currentDateTimeUtc().addDays(-29));
        // Each pending row costs $777 (7770000 with four decimals), so a single one slipping in
        // would lift the $50 total to $827.
        for (const qint64 pending : {open, killed, qint64(0)})
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, SubCost, DateUsed) "
                                            "VALUES (1, ?, 'pending', 7770000, '2026-01-01')"),
                             {pending}));
        QVERIFY(screen->setUpForProject(1));
        auto *ui = screen->ui();
        QCOMPARE(ui->txtAMats->text(), QStringLiteral("$50.00"));
        QCOMPARE(ui->txtATot->text(), QStringLiteral("$50.00"));
        QCOMPARE(screen->progressTexts().completedTotal, QStringLiteral("$50.00"));
        QCOMPARE(ui->dbgMats->model()->rowCount(), 1);
        // Sorting the list keeps them out.
        emit ui->dbgMats->horizontalHeader()->sectionClicked(1);
        QCOMPARE(ui->dbgMats->model()->rowCount(), 1);
    }

    void hoursRoundHalfToEven_data()
    {
        QTest::addColumn<double>("quoted");
        QTest::addColumn<double>("done");
        QTest::addColumn<QString>("difference");
        QTest::newRow("7.5 and 7.5") << 7.5 << 7.5 << "0";
        // Each figure is rounded before subtracting: 6.5 becomes 6 and 7.5 becomes 8, giving 2.
        // Rounding halves up would give 8 - 7 = 1, as would subtracting first.
        QTest::newRow("6.5 and 7.5") << 6.5 << 7.5 << "2";
        QTest::newRow("beyond 16 bits") << 40000.0 << 50000.0 << "10000";
    }
    void hoursRoundHalfToEven()
    {
        QFETCH(double, quoted);
        QFETCH(double, done);
        QFETCH(QString, difference);
        addProject(1, quoted, 0, 0, 0);
        logWork(1, done, 0);
        QVERIFY(screen->setUpForProject(1));
        QCOMPARE(screen->ui()->txtTHr->text(), difference);
    }

    void typingTheCompletedTotalIsOverwritten()
    {
        addProject(1, 1, 10, 10, 20);
        logWork(1, 1, 15);
        QVERIFY(screen->setUpForProject(1));
        screen->ui()->txtATot->selectAll();
        QTest::keyClicks(screen->ui()->txtATot, QStringLiteral("999"));
        // Typing over the selected text would leave 999 if the box accepted it; $15.00 is the
        // logged labour with no materials.
        QCOMPARE(screen->ui()->txtATot->text(), QStringLiteral("$15.00"));
    }

    void togglesSwapGridsAndHeadings()
    {
        addProject(1, 1, 1, 1, 2);
        QVERIFY(screen->setUpForProject(1));
        auto *ui = screen->ui();
        QTest::mouseClick(ui->cmdETask, Qt::LeftButton);
        // isHidden() reads the widget's own hidden state, so the check does not depend on whether
        // its parents are on the screen.
        QVERIFY(!ui->dbgETasks->isHidden());
        QVERIFY(ui->dbgTasks->isHidden());
        QCOMPARE(ui->Label19->text(), QStringLiteral("Estimated Tasks"));
        QVERIFY(!ui->cmdUTask->isHidden());
        QTest::mouseClick(ui->cmdUTask, Qt::LeftButton);
        QCOMPARE(ui->Label19->text(), QStringLiteral("Completed Tasks"));
        QVERIFY(!ui->dbgTasks->isHidden());
        QTest::mouseClick(ui->cmdAssMat, Qt::LeftButton);
        QCOMPARE(ui->lblMat->text(), QStringLiteral("Estimated Materials"));
        QVERIFY(!ui->dbgAssMat->isHidden());
        QTest::mouseClick(ui->cmdUMat, Qt::LeftButton);
        QCOMPARE(ui->lblMat->text(), QStringLiteral("Used Materials"));
        QVERIFY(ui->dbgAssMat->isHidden());
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code from there.
QTEST_MAIN(TestProjectProgress)
#include "tst_projectprogress.moc"
