/*
 * Enters amounts at and beyond the largest one on the project card and the task entry screen, then
 * checks the message shown and the rows stored. init() seeds employees and materials at ordinary
 * prices and at the very largest, so a single extra unit or hour is enough to leave the range.
 * Each test creates its own screen and deletes it at its end, before cleanup() drops the database.
 * Amounts in the tables are in ten-thousandths, so 250000 is $25.00.
 */
#include "ScreenTest.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "logging/FrmLEntry.h"
#include "projects/FrmJobCard.h"
#include "ui_FrmJobCard.h"
#include "ui_FrmLEntry.h"

#include <QtTest>

// Where screens multiply or add money: an amount the file cannot hold is
// refused with the Invalid Data message and nothing of it is stored; an
// amount within range is exact.
class TestMoneyLimits : public ScreenTest
{
    Q_OBJECT


    QVariant scalar(const QString &sql) { return db->scalar(sql); }
    // Reads the first value of a query as an int, for the count(*) checks.
    int count(const QString &sql) { return scalar(sql).toInt(); }

    // Picks an entry as a user would: press on the box, then choose from the list. The press comes
    // before the search, so a screen that fills its list on a click has done so by then. A failing
    // check returns only from this helper, and the calling test goes on.
    static void choose(QComboBox *box, const QString &text)
    {
        // In an editable box the line edit lies over the box and receives the click, so the press
        // is sent there.
        QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // The press may have opened the popup, which would otherwise stay open and take the events
        // that follow.
        box->hidePopup();
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text + QStringLiteral(" is not listed")));
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt sends only for a choice by
        // the user, so it is emitted by hand.
        emit box->activated(index);
    }

    void verifyInvalidData()
    {
        // Comes first so that last() is not asked for a message when none was shown.
        QVERIFY(!user->shown.isEmpty());
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(user->last().text, QStringLiteral("Incorrect data type entered in a field, please correct."));
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("limits.mdb")));
        // Ann costs $25.00 an hour. Max is at the largest amount, $99,999,999,999.99, so one hour
        // just fits and a second does not.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann', 'Employee', 250000), "
                                        "('Max', 'Employee', 999999999999900)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('AC', 'Acme')")));
        // Pipe sells at $12.50 and Gold at the largest amount.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price) VALUES "
                                        "('P1', 'Pipe', 125000), ('G1', 'Gold', 999999999999900)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client, Job_Complete) VALUES (1, 1, 'Kitchen', 'Acme', 0)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Task_ID, Job_ID, Step, Task, Task_Completed) VALUES (10, 1, 1, 'Install', 0)")));
        // SubCost is number times unit cost: 10 x 125000 = 1250000.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialCode, MaterialDesc, Number, UnitCost, SubCost) "
                                        "VALUES (1, 'P1', 'Pipe', 10, 125000, 1250000)")));
    }
    void cleanup()
    {
        db.reset();
        user.reset();
        env.reset();
    }

    // Each row adds one estimate line after an optional first line.
    void projectCardEstimate_data()
    {
        QTest::addColumn<QString>("first");   // "" or "task RATE HOURS" / "material NAME NUMBER"
        QTest::addColumn<QString>("second");
        QTest::addColumn<qlonglong>("stored");  // the second line's amount; -1 = refused
        // $0.105 x 0.7919 hours is 831.495 units, stored as 831. Rounding in two steps would give
        // 832.
        QTest::newRow("rate times hours rounded once") << "" << "task 0.105 0.7919" << 831LL;
        QTest::newRow("hours beyond any amount") << "" << "task 25 99999999999999" << -1LL;
        QTest::newRow("largest amount") << "" << "task 99999999999.99 1" << 999999999999900LL;
        // Each line fits on its own, but one cent on top of the first takes the labour total over
        // the limit.
        QTest::newRow("labour total beyond") << "task 99999999999.99 1" << "task 0.01 1" << -1LL;
        QTest::newRow("units beyond any amount") << "" << "material Pipe 99999999999999" << -1LL;
        // Labour and materials are each within range here; only their sum, the project total, is
        // $12.50 too large.
        QTest::newRow("project total beyond") << "task 99999999999.99 1" << "material Pipe 1" << -1LL;
        QTest::newRow("materials total beyond") << "material Gold 1" << "material Pipe 1" << -1LL;
    }
    void projectCardEstimate()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(qlonglong, stored);
        QPointer<FrmJobCard> card = FrmJobCard::create();
        QVERIFY(card);
        card->show();
        auto *ui = card->ui();
        ui->txtJob->setText(QStringLiteral("Vault"));
        ui->txtJCode->setText(QStringLiteral("V-1"));
        ui->dbcClient->setEditText(QStringLiteral("Acme"));
        ui->dbcProLead->setEditText(QStringLiteral("Ann"));
        // The kind of the second line decides where its amount is looked up: Sub_Total in Job_Task
        // for labour, SubCost in Job_Materials for materials.
        const QString secondTable = second.startsWith(QLatin1String("task")) ? QStringLiteral("Job_Task") : QStringLiteral("Job_Materials");
        const QString secondColumn = secondTable == QLatin1String("Job_Task") ? QStringLiteral("Sub_Total") : QStringLiteral("SubCost");
        // Splits the line at single spaces, so a material name in these rows has to be one word.
        // The rate is set after the employee, so the row's own rate is in the box whatever
        // choosing the employee may fill in.
        auto add = [&](const QString &line, int step) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("task")) {
                ui->dbcTask->setEditText(QStringLiteral("Guard"));
                ui->txtEStep->setText(QString::number(step));
                ui->dbcEEmp->setCurrentText(QStringLiteral("Ann"));
                ui->txtERate->setText(parts[1]);
                ui->txtEHours->setText(parts[2]);
                QTest::mouseClick(ui->cmdTAdd, Qt::LeftButton);
            } else {
                ui->dbcMat->setCurrentText(parts[1]);
                ui->txtMatNo->setText(parts[2]);
                QTest::mouseClick(ui->cmdAdd, Qt::LeftButton);
            }
        };
        if (!first.isEmpty()) {
            add(first, 1);
            // The first line has to be accepted, or a refusal of the second would prove nothing
            // about the totals.
            QVERIFY(user->shown.isEmpty());
        }
        // The lines of the new card are found by their negative Job_ID, which leaves out the
        // seeded rows of job 1.
        const int before = count(QStringLiteral("SELECT count(*) FROM %1 WHERE Job_ID < 0").arg(secondTable));
        add(second, 2);
        if (stored < 0) {
            verifyInvalidData();
            // Nothing of the refused line, and no negative or made-up amount.
            QVERIFY(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Job_ID < 0").arg(secondTable)) <= before);
            // Looks at the whole table, since an amount that overflowed could have been stored as
            // a negative number.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < 0").arg(secondTable, secondColumn)), 0);
        } else {
            QVERIFY(user->shown.isEmpty());
            // Both accepted rows have no first line, so the single value read is that of the line
            // just added.
            QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Job_ID < 0").arg(secondColumn, secondTable)).toLongLong(), stored);
        }
        delete card.data();
    }

    // Task entry: hours at the labourer's rate, and materials used.
    void taskEntry_data()
    {
        QTest::addColumn<QString>("labour");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("material");  // "" = none; else "NAME NUMBER" from the master list
        QTest::addColumn<bool>("refused");
        // 250000 x 7.5 = 1875000, the amount compared at the end of taskEntry().
        QTest::newRow("hours at a rate") << "Ann" << "7.5" << "" << false;
        QTest::newRow("hours beyond any amount") << "Ann" << "99999999999999" << "" << true;
        QTest::newRow("a second hour at the largest rate") << "Max" << "2" << "" << true;
        QTest::newRow("units beyond any amount") << "Ann" << "1" << "Pipe 99999999999999" << true;
        QTest::newRow("units at the largest price") << "Ann" << "1" << "Gold 1" << false;
    }
    // A row with a material checks only the adding of that material; a row without one saves the
    // task itself. In both cases a refusal must leave the table empty.
    void taskEntry()
    {
        QFETCH(QString, labour);
        QFETCH(QString, hours);
        QFETCH(QString, material);
        QFETCH(bool, refused);
        QPointer<FrmLEntry> screen = FrmLEntry::create();
        QVERIFY(screen);
        screen->show();
        auto *ui = screen->ui();
        choose(ui->dbcPJob, QStringLiteral("Kitchen"));
        choose(ui->dbcPEmp, labour);
        ui->txtPJHrs->setText(hours);
        if (!material.isEmpty()) {
            const QStringList parts = material.split(QLatin1Char(' '));
            // Clicked only when it is off, since a click on a ticked box would turn it off again.
            if (!ui->chkMat->isChecked())
                QTest::mouseClick(ui->chkMat, Qt::LeftButton);
            ui->txtMatNum->setText(parts[1]);
            choose(ui->dbcMat, parts[0]);
            QTest::mouseClick(ui->cmdAddMat, Qt::LeftButton);
            if (refused) {
                verifyInvalidData();
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")), 0);
            } else {
                QVERIFY(user->shown.isEmpty());
                // One unit of Gold is exactly the largest amount. It is the only accepted row with
                // a material, so the expected value is written here; another such row would need a
                // column of its own.
                QCOMPARE(scalar(QStringLiteral("SELECT SubCost FROM Job_Log_Mat")).toLongLong(), 999999999999900LL);
            }
        } else {
            // The button is enabled even for hours that are too many, so the refusal comes from
            // the attempt to save and not from a disabled button.
            QVERIFY(ui->cmdPJob->isEnabled());
            QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
            if (refused) {
                verifyInvalidData();
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Job_Log")), 0);
            } else {
                QVERIFY(user->shown.isEmpty());
                QCOMPARE(scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log")).toLongLong(), 1875000LL);
            }
        }
        delete screen.data();
    }
};

QTEST_MAIN(TestMoneyLimits)
#include "tst_moneylimits.moc"
