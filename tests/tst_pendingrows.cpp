// Rows that carry a provisional or pending key are not data yet: estimate
// rows of a project card that never saved (negative Job_ID) and materials
// used that wait for their task entry (Task_ID 0 or negative), whether their
// screen is still open elsewhere or was killed and left them for the
// clean-up.  The report commands never count or list them.
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Money.h"
#include "db/Settings.h"
#include "projects/ProvisionalKey.h"
#include "reports/DataSources.h"
#include "reports/Reports.h"
#include "reports/RowSet.h"

#include <QtTest>

class TestPendingRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::shared_ptr<Database> db;

    // Keys of a screen still open, of one killed 29 days ago (not yet
    // cleaned up), and the default 0 of files whose pending rows carry it.
    static QList<qint64> pendingKeys()
    {
        return {ProvisionalKey::make(), ProvisionalKey::make(QDateTime::currentDateTimeUtc().addDays(-29)), 0};
    }

    QStringList texts(const std::shared_ptr<const RowSet> &rows, const QString &column)
    {
        QStringList values;
        for (int r = 0; rows && r < rows->rows.size(); ++r)
            values << rows->value(r, column).toString();
        return values;
    }

private slots:
    void init()
    {
        ReportData::unloadAll();
        env = std::make_unique<TestEnvironment>();
        DbError error;
        db = Database::open(env->useMasterFile(QStringLiteral("pending.mdb")), Settings::databasePassword(), &error);
        QVERIFY(db);
        // One saved project with an open and a completed task, one entry
        // logged with a material used on it.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job (Job_ID, Job_Num, Job_Desc, Client) VALUES (1, 1, 'Kitchen', 'Acme')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Employee, Task_Completed, Project, Client) "
                                        "VALUES (1, 1, 'Tile', 'Ann', 0, 'Kitchen', 'Acme'), "
                                        "(1, 2, 'Plumb', 'Ann', 1, 'Kitchen', 'Acme')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log (Task_ID, Job_ID, Job, Client, Employee, Hours, Est_JobCost, S_Date) "
                                        "VALUES (5, 1, 'Kitchen', 'Acme', 'Ann', 2, 800000, '2026-03-02')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, Number, SubCost, DateUsed) "
                                        "VALUES (1, 5, 'Grout', 1, 120000, '2026-03-02')")));
        // The leftovers: for every pending key, a material used on the
        // project and a project card's open estimate task of the same labourer.
        for (const qint64 key : pendingKeys()) {
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Log_Mat (Job_ID, Task_ID, MaterialDesc, Number, SubCost, DateUsed) "
                                            "VALUES (1, ?, 'Pending', 3, 990000, '2026-03-02')"),
                             {key}));
            if (key < 0)
                QVERIFY(db->exec(QStringLiteral("INSERT INTO Job_Task (Job_ID, Step, Task, Employee, Task_Completed, Project, Client) "
                                                "VALUES (?, 1, 'Unsaved', 'Ann', 0, 'Kitchen', 'Acme')"),
                                 {key}));
        }
    }
    void cleanup()
    {
        ReportData::unloadAll();
        db.reset();
        env.reset();
    }

    // The project summary and billing data: materials used and their total.
    void projectSummaryCountsOnlyMaterialsOfEntries()
    {
        ReportDataSource *source = ReportData::load(QStringLiteral("DataEnvironment5"));
        QVERIFY(source);
        DbError error;
        QVERIFY2(source->run(QStringLiteral("Job"), {QStringLiteral("1")}, &error), qPrintable(error.detail));
        const auto project = source->recordSet(QStringLiteral("Job"));
        QCOMPARE(project->rows.size(), 1);
        QCOMPARE(project->value(0, QStringLiteral("TotMat")).value<Money>(), Money::fromUnits(120000));
        QCOMPARE(texts(project->child(0, QStringLiteral("JLM")), QStringLiteral("MaterialDesc")), QStringList{QStringLiteral("Grout")});
    }

    // Incomplete tasks, with and without filters that the leftovers match.
    void incompleteTasksListOnlySavedProjects_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("project");
        QTest::newRow("no filter") << QString() << QString();
        QTest::newRow("by labour") << "Ann" << QString();
        QTest::newRow("by project") << QString() << "Kitchen";
    }
    void incompleteTasksListOnlySavedProjects()
    {
        QFETCH(QString, employee);
        QFETCH(QString, project);
        ReportRequest request;
        request.report = QStringLiteral("dtaRepUTasks");
        request.employee = employee;
        request.project = project;
        Reports::Prepared prepared;
        DbError error;
        QVERIFY2(Reports::prepare(request, &prepared, &error), qPrintable(error.detail));
        QCOMPARE(texts(prepared.rows, QStringLiteral("Task")), QStringList{QStringLiteral("Tile")});
    }

    // The tasks command as it stands before a launcher replaces its text.
    void tasksCommandListsOnlySavedProjects()
    {
        ReportDataSource *source = ReportData::load(QStringLiteral("DataEnvironment11"));
        QVERIFY(source);
        DbError error;
        QVERIFY2(source->run(QStringLiteral("Tasks"), {}, &error), qPrintable(error.detail));
        QStringList tasks = texts(source->recordSet(QStringLiteral("Tasks")), QStringLiteral("Task"));
        tasks.sort();
        QCOMPARE(tasks, (QStringList{QStringLiteral("Plumb"), QStringLiteral("Tile")}));
    }
};

QTEST_MAIN(TestPendingRows)
#include "tst_pendingrows.moc"
