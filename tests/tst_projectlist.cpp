/*
 * Drives the project list screen against a small database of three projects and checks its filter,
 * sorting, detail tabs, buttons, deletion and step-by-step reading. init() adds the projects and
 * then opens the list, so every test starts with the same rows, and cleanup() takes everything
 * down again. Rows written to the database later are not on screen until the list is reopened or
 * reloaded. Answers for the scripted user have to be queued before the click that asks for them.
 */
#include "ScreenTest.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/ScreenManager.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "invoices/FrmInvoice.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobList.h"
#include "projects/FrmJobProg.h"
#include "reports/ReportPreview.h"
#include "ui_FrmJobList.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QScreen>
#include <QtTest>

// Declared here because none of the headers included above is relied on for it; it has to run
// before screens can be opened by name.
void registerAllScreens();

class TestProjectList : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmJobList> list;

    // Gives each project two tasks, one material and one log entry; the deletion test relies on
    // these counts. The id also serves as Job_Num. A failed QVERIFY marks the test as failed but
    // returns only from this helper, so the caller carries on.
    void addProject(qint64 id, const QString &name, const QString &client, bool complete)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client, Job_Complete, Quoted_Amount) VALUES (?, ?, ?, ?, ?, 10000)"),
                         {id, id, name, client, complete}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Employee) VALUES (?, 1, 'Design', 'Ann'), (?, 2, 'Build', 'Bob')"), {id, id}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Materials (Job_ID, MaterialDesc, SubCost) VALUES (?, 'Pipe', 10000)"), {id}));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Hours) VALUES (?, ?, 2)"), {id, name}));
    }
    // Reads the names from column 1 of the grid's model, in the order shown. Only rows already
    // loaded are counted, so a long list must be fetched to its end first.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < list->ui()->dbgJList->model()->rowCount(); ++r)
            out << list->ui()->dbgJList->model()->index(r, 1).data().toString();
        return out;
    }
    void reopen()
    {
        // The QPointer turns null when its screen is gone, so this also works on the first call
        // and after the list has closed itself.
        delete list;
        list = FrmJobList::create();
        QVERIFY(list);
        list->show();
    }

private slots:
    void init()
    {
        QVERIFY(begin(QStringLiteral("list.mdb")));
        // The order of entry differs from both sort orders, so a list left unsorted is noticed: by
        // name the ids run 2, 1, 3 and by client 3, 2, 1.
        addProject(1, QStringLiteral("Bathroom"), QStringLiteral("Zeta"), true);
        addProject(2, QStringLiteral("Attic"), QStringLiteral("Mu"), false);
        addProject(3, QStringLiteral("Cellar"), QStringLiteral("Alpha"), true);
        reopen();
    }
    void cleanup()
    {
        // The screen goes first, as it still uses the database, and the environment goes last.
        delete list;
        db.reset();
        user.reset();
        env.reset();
    }

    void filterAndSort_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("headingColumn");  // -1: no heading clicked
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("firstCompleted");
        QTest::newRow("both by name") << "optBoth" << -1 << QStringList({"Attic", "Bathroom", "Cellar"}) << "No";
        QTest::newRow("completed by name") << "optComp" << -1 << QStringList({"Bathroom", "Cellar"}) << "Yes";
        QTest::newRow("incomplete") << "optIncomp" << -1 << QStringList({"Attic"}) << "No";
        // Column 3 holds the client. Cellar belongs to Alpha and Bathroom to Zeta, so the client
        // order reverses the name order of these two.
        QTest::newRow("completed by client") << "optComp" << 3 << QStringList({"Cellar", "Bathroom"}) << "Yes";
        QTest::newRow("both by client") << "optBoth" << 3 << QStringList({"Cellar", "Attic", "Bathroom"}) << "Yes";
    }
    void filterAndSort()
    {
        QFETCH(QString, filter);
        QFETCH(int, headingColumn);
        QFETCH(QStringList, expected);
        QFETCH(QString, firstCompleted);
        // The data row names the radio button by its object name.
        QTest::mouseClick(list->findChild<QRadioButton *>(filter), Qt::LeftButton);
        if (headingColumn >= 0)
            emit list->ui()->dbgJList->horizontalHeader()->sectionClicked(headingColumn);
        QCOMPARE(names(), expected);
        // Column 0 shows whether the project is complete. Attic is the only incomplete one, so
        // "No" is expected just where it leads the list.
        QCOMPARE(list->ui()->dbgJList->model()->index(0, 0).data().toString(), firstCompleted);
    }

    void selectedProjectDrivesTheTabs()
    {
        auto *ui = list->ui();
        // Nothing has been selected by the test yet, so the tabs already follow the first row,
        // Attic, with its two tasks.
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 2);
        QCOMPARE(ui->dbgTasks->model()->index(0, 1).data().toString(), QStringLiteral("Design"));
        // Row 2 is Cellar in name order. The tabs are read straight afterwards with no events
        // processed, so they must follow the selection at once.
        ui->dbgJList->selectRow(2);
        QCOMPARE(ui->dbgMat->model()->rowCount(), 1);
        QCOMPARE(ui->txtPro->text(), QStringLiteral("Cellar"));
        for (QPushButton *b : {ui->cmdPrntL, ui->cmdPrnPro, ui->cmdJCard, ui->cmdEdit, ui->cmdJLDel, ui->cmdProg})
            QVERIFY(b->isEnabled());
    }

    void deleteAsksOnceOrTwice_data()
    {
        QTest::addColumn<int>("row");        // in name order: Attic (incomplete), Bathroom (complete)
        QTest::addColumn<QList<int>>("answers");  // 1 yes, 0 no
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("complete, yes") << 1 << QList<int>{1} << 1 << true;
        QTest::newRow("complete, no") << 1 << QList<int>{0} << 1 << false;
        QTest::newRow("incomplete, yes yes") << 0 << QList<int>{1, 1} << 2 << true;
        QTest::newRow("incomplete, no") << 0 << QList<int>{0} << 1 << false;
        QTest::newRow("incomplete, yes no") << 0 << QList<int>{1, 0} << 2 << false;
    }
    void deleteAsksOnceOrTwice()
    {
        QFETCH(int, row);
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, deleted);
        list->ui()->dbgJList->selectRow(row);
        // Read before the click, because after a deletion the current row is another project or
        // none.
        const qint64 id = list->projects()->value(QStringLiteral("Job_ID")).toLongLong();
        for (int a : answers)
            user->answers << (a ? Message::Answer::Yes : Message::Answer::No);
        // Has to exist before the click, since the deletion reports its result during that call.
        StatusBarStandIn statusBar;
        QTest::mouseClick(list->ui()->cmdJLDel, Qt::LeftButton);
        QCOMPARE(user->shown.size(), questions);
        QCOMPARE(statusBar.text(), deleted ? QStringLiteral("1 project, 2 tasks and 1 material deleted") : QString());
        // Each question names the project; Enter answers No.
        const QString project = row == 0 ? QStringLiteral("Attic (Mu)") : QStringLiteral("Bathroom (Zeta)");
        // Two questions occur only for the incomplete project, and the warning about that comes
        // first.
        if (questions == 2) {
            QCOMPARE(user->shown[0].title, QStringLiteral("Project Not Completed"));
            QCOMPARE(user->shown[0].text, QStringLiteral("This Project is not complete, do you really want to Delete it?\n\n") + project);
        }
        for (const Message &question : std::as_const(user->shown))
            QCOMPARE(question.defaultAnswer, Message::Answer::No);
        // Only rows that end in a yes check the final question. In "incomplete, no" the last
        // message shown is the warning, so last() would carry a different title.
        if (answers.size() == questions && answers.last() == 1) {
            QCOMPARE(user->last().title, QStringLiteral("Delete Confirmation"));
            QCOMPARE(user->last().text,
                     QStringLiteral("Are you sure you want to delete this Project and all of its Tasks and Materials ?\n\n") + project);
        }
        // The number of Job rows expected to remain. Tasks are twice that and materials the same,
        // so a kept project must still have both its tasks and its material.
        const int left = deleted ? 0 : 1;
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job WHERE Job_ID = ?"), {id}).toInt(), left);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ?"), {id}).toInt(), 2 * left);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Materials WHERE Job_ID = ?"), {id}).toInt(), left);
        // Logged work stays either way.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Job_Log WHERE Job_ID = ?"), {id}).toInt(), 1);
        QCOMPARE(names().size(), deleted ? 2 : 3);
    }

    void emptyListEmptiesTheTabsAndDisablesTheButtons()
    {
        // With every project complete, the filter for incomplete ones finds nothing. The click
        // reads the list again, so the change made behind the screen takes effect.
        QVERIFY(db->exec(QStringLiteral("UPDATE Job SET Job_Complete = ?"), {true}));
        QTest::mouseClick(list->ui()->optIncomp, Qt::LeftButton);
        auto *ui = list->ui();
        QCOMPARE(ui->dbgJList->model()->rowCount(), 0);
        QCOMPARE(ui->dbgTasks->model()->rowCount(), 0);
        QCOMPARE(ui->dbgMat->model()->rowCount(), 0);
        for (QPushButton *b : {ui->cmdPrntL, ui->cmdJCard, ui->cmdEdit, ui->cmdJLDel, ui->cmdProg})
            QVERIFY(!b->isEnabled());
        // The one print button that stays usable, as it does not depend on a selected project.
        QVERIFY(ui->cmdPrnPro->isEnabled());
        QCOMPARE(ui->txtJNum->text(), QStringLiteral("0"));
    }

    void printListIgnoresTheFilter()
    {
        // Leaves only Attic on screen, yet the printed list must name all three projects.
        QTest::mouseClick(list->ui()->optIncomp, Qt::LeftButton);
        QTest::mouseClick(list->ui()->cmdPrntL, Qt::LeftButton);
        ReportPreview *preview = ScreenDriver::openReportPreview();
        QVERIFY2(preview, "no preview window");
        const QString text = preview->document().text();
        for (const char *name : {"Attic", "Bathroom", "Cellar"})
            QVERIFY2(text.contains(QLatin1String(name)), name);
        delete preview;
    }

    // Edit, Progress and Invoice open their screen (through the screen
    // manager, by name) for the project selected here.
    void buttonsHandTheSelectedProjectToTheirScreens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("listCloses");
        QTest::newRow("edit") << "cmdEdit" << "frmJobCard" << true;
        QTest::newRow("progress") << "cmdProg" << "frmJobProg" << false;
        QTest::newRow("invoice") << "cmdInvoice" << "frmInvoice" << false;
    }
    void buttonsHandTheSelectedProjectToTheirScreens()
    {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        QFETCH(bool, listCloses);
        registerAllScreens();
        QMdiArea area;
        // The list is never handed this manager; it is enough that one exists when the button is
        // clicked. That is why it is created before the click.
        ScreenManager screens(&area);
        area.show();
        list->ui()->dbgJList->selectRow(2);  // Cellar
        const qint64 id = list->projects()->value(QStringLiteral("Job_ID")).toLongLong();
        QCOMPARE(id, 3);
        QTest::mouseClick(list->findChild<QPushButton *>(button), Qt::LeftButton);
        QWidget *opened = screens.find(screen);
        QVERIFY2(opened, qPrintable(screen));
        // The type of the opened screen decides which check applies, since each one exposes its
        // project under a different method. Anything that is neither a card nor a progress screen
        // must be an invoice.
        if (auto *card = qobject_cast<FrmJobCard *>(opened)) {
            QVERIFY(card->isEditMode());
            QCOMPARE(card->cardKey(), id);
        } else if (auto *progress = qobject_cast<FrmJobProg *>(opened)) {
            QCOMPARE(progress->jobId(), id);
        } else {
            auto *invoice = qobject_cast<FrmInvoice *>(opened);
            QVERIFY(invoice);
            QCOMPARE(invoice->project(), id);
        }
        // Edit replaces the list, while Progress and Invoice leave it open beside them.
        QCOMPARE(list->isVisible(), !listCloses);
        // Closes what the button opened before the area and the manager go out of scope.
        for (QWidget *w : area.findChildren<QWidget *>(screen))
            w->close();
    }

    // The list's rows carry each project's Budget mark, worked out as they
    // are read: the first read takes no more rows than the screen can show
    // (yet all that the grid shows), and scrolling reads the rest in order
    // with the same marks.
    void aLongListReadsAScreenfulFirstThenTheRestInOrder()
    {
        // These three sort before every "Project ..." name and so lead the list. Their log entries
        // carry no cost, so no mark is expected on them.
        QStringList expected = {QStringLiteral("Attic"), QStringLiteral("Bathroom"), QStringLiteral("Cellar")};
        QSet<QString> over;
        for (int i = 0; i < 300; ++i) {
            // Padding to three digits makes name order equal to number order; without it "Project
            // 10" would come before "Project 2".
            const QString name = QStringLiteral("Project %1").arg(i, 3, 10, QLatin1Char('0'));
            // Every seventh is quoted below the cost logged against it.
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Quoted_Amount) VALUES (?, ?, ?, ?)"),
                             {100 + i, 100 + i, name, i % 7 == 0 ? 10000 : 990000}));
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Hours, Est_JobCost) VALUES (?, ?, 1, 20000)"),
                             {100 + i, name}));
            expected << name;
            // The multiples of seven from 0 to 294 make 43 marked projects: each is quoted at
            // 10000 with 20000 logged, against a quote of 990000 for the others.
            if (i % 7 == 0)
                over << name;
        }
        reopen();
        QTableView *grid = list->ui()->dbgJList;
        // The grid has its real height only once the window is on screen, and the limits below are
        // worked out from it.
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        // The division drops the remainder and the added 1 allows for a row that is partly
        // visible: 800 pixels at 30 a row give 26 + 1 = 27.
        const int screenRows = grid->screen()->availableGeometry().height() / rowHeight + 1;
        // Taken before anything fetches more rows, including the loop below.
        const int firstRead = list->projects()->loadedRowCount();
        QVERIFY2(firstRead <= screenRows && firstRead < expected.size(), qPrintable(QString::number(firstRead)));
        // The lower limit: the first read must at least fill the visible part of the grid, or
        // empty space would show below the rows.
        QVERIFY(firstRead >= grid->viewport()->height() / rowHeight);
        QAbstractItemModel *model = grid->model();
        // Does what scrolling to the end would do, one portion at a time, until the model has no
        // more rows.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QCOMPARE(names(), expected);
        // Budget is the last column, so it is found by counting and checked by its heading.
        const int budget = model->columnCount() - 1;
        QCOMPARE(model->headerData(budget, Qt::Horizontal).toString(), QStringLiteral("Budget"));
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString name = model->index(r, 1).data().toString();
            QCOMPARE(model->index(r, budget).data().toString(), over.contains(name) ? QStringLiteral("Over budget") : QString());
        }
    }

    void reloadShowsProjectsSavedElsewhere()
    {
        QTest::mouseClick(list->ui()->optComp, Qt::LeftButton);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_Desc, Job_Complete) VALUES ('Deck', ?)"), {true}));
        // The new project is in the database but not on screen, because the list does not watch
        // for changes.
        QCOMPARE(names().size(), 2);
        // Reloading keeps the chosen filter and the name order: Deck comes in after Cellar, and
        // the incomplete Attic stays out.
        list->reloadProjects();
        QCOMPARE(names(), QStringList({"Bathroom", "Cellar", "Deck"}));
    }
};

QTEST_MAIN(TestProjectList)
#include "tst_projectlist.moc"
