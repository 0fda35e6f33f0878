/*
 * Tests the standard task screen by typing names, clicking its buttons and reading back its grid.
 * init() empties the table before the screen is created, so every listed name comes from the test
 * itself. Messages are answered from the queue in user, and cleanup() deletes the screen before
 * the database it works on.
 */
#include "ScreenTest.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmSTask.h"
#include "ui_FrmSTask.h"

#include <QtTest>

class TestStandardTasks : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmSTask> screen;

    // Reads the first column as the grid displays it, from top to bottom, so comparing the result
    // checks the order as well as the names.
    QStringList listed()
    {
        QStringList names;
        auto *model = screen->ui()->dbgST->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }

private slots:
    void init()
    {
        QVERIFY(begin(QStringLiteral("tasks.mdb")));
        // Rows already in the table would turn up in the compared lists and leave Delete enabled
        // at the start.
        QVERIFY(db->exec(QStringLiteral("DELETE FROM Standard_Task")));
        screen = FrmSTask::create();
        QVERIFY(screen);
        screen->show();
    }
    void cleanup()
    {
        delete screen;
        db.reset();
        user.reset();
        env.reset();
    }

    void addListsAlphabeticallyAndAllowsRepeats()
    {
        auto *ui = screen->ui();
        QVERIFY(!ui->cmdSTAdd->isEnabled());
        QVERIFY(!ui->cmdSTDel->isEnabled());
        // Painting is entered twice and before Cleaning, so one run covers both the sorting and
        // the repeated name.
        for (const char *name : {"Painting", "Cleaning", "Painting"}) {
            ui->txtST->setText(QString::fromLatin1(name));
            QVERIFY(ui->cmdSTAdd->isEnabled());
            QTest::mouseClick(ui->cmdSTAdd, Qt::LeftButton);
            QCOMPARE(ui->txtST->text(), QString());
        }
        QCOMPARE(listed(), QStringList({"Cleaning", "Painting", "Painting"}));
        QVERIFY(ui->cmdSTDel->isEnabled());
        QVERIFY(user->shown.isEmpty());
    }

    void deleteAsksAndRemovesTheSelectedName()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Standard_Task (Standard_Task) VALUES ('A'), ('B')")));
        delete screen;
        screen = FrmSTask::create();
        screen->show();
        // Rows count from 0, so this selects B, the name the question must show.
        screen->ui()->dbgST->selectRow(1);
        // The first click takes No and leaves both names listed; the second takes Yes and removes
        // B.
        user->answers << Message::Answer::No << Message::Answer::Yes;
        QTest::mouseClick(screen->ui()->cmdSTDel, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to delete this Standard Task?\n\nB"));
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(listed(), QStringList({"A", "B"}));
        QTest::mouseClick(screen->ui()->cmdSTDel, Qt::LeftButton);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Standard_Task FROM Standard_Task")).toString(), QStringLiteral("A"));
    }
};

QTEST_MAIN(TestStandardTasks)
#include "tst_masters_standardtasks.moc"
