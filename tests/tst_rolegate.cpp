/*
 * Data-driven Qt tests that log in to one office database as each role and check what the program
 * then permits. A rule test asks RoleGate directly, and the others drive the real main window,
 * screens and backup with that role's location. The main window takes its location through
 * useMasterFile, while screens opened directly read the one held in Settings, so that must be set
 * before a screen is made. The shell and the office logins are built once and shared, so tests
 * that change the main window or the tables put them back for those that follow.
 */
#include "OfficeLogins.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

#include "app/AutomaticBackup.h"
#include "app/MdiMain.h"
#include "app/RoleGate.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"
#include "db/Settings.h"
#include "logging/FrmLEntry.h"
#include "ui_FrmLEntry.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QPointer>
#include <QtTest>

// Lets both enums travel in a QVariant: the test data columns need it, and so does reading the
// role back out of a recorded roleKnown signal.
Q_DECLARE_METATYPE(LoginRole)
Q_DECLARE_METATYPE(RoleGate::Use)

// What the program offers each role of an office on a server: the menu
// items, toolbar buttons and screen controls a role may not use are
// disabled, with a tooltip that says why.
class TestRoleGate : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Filled by make() in initTestCase. Afterwards locationAs(role) supplies the master project
    // location to log in with, and admin() a connection for looking at the tables from outside the
    // role under test.
    OfficeLogins office;

    // The role's name as used in row labels, in the backup folder names and in the expected backup
    // status text.
    static QString role(LoginRole r) { return LoginRoles::name(r); }

private slots:
    // Runs once before the tests. The shell has to exist first because the office is made inside
    // its environment.
    void initTestCase()
    {
        // Kept for the whole run, so the same main window passes from one role to the next.
        shell = std::make_unique<ShellFixture>();
        QString why;
        // With no server socket the failure means there is nothing to test against, so the whole
        // class is skipped. With a socket present the same failure is an error. Either macro
        // returns here, and the test functions are then not run.
        if (!office.make(shell->env, QStringLiteral("rolegate"), &why)) {
            if (TestEnvironment::serverSocket().isEmpty())
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }
    // Ends the shell while office still exists. Left to the destructor the order would be the
    // reverse, since members are destroyed from the last declared to the first.
    void cleanupTestCase() { shell.reset(); }

    // The rule, role by role: what each may not do and the words it is told.
    void whatEachRoleMayUse_data()
    {
        // Column names and types must match the QFETCH calls in the test, and the order must match
        // the values streamed into each row.
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<RoleGate::Use>("use");
        QTest::addColumn<QString>("why");
        using U = RoleGate::Use;
        const LoginRole M = LoginRole::Manager, B = LoginRole::Bookkeeper, L = LoginRole::Labourer, V = LoginRole::Viewer;
        const QString estimates = QStringLiteral("Your login may not change estimates");
        const QString projects = QStringLiteral("Your login may not change projects");
        const QString invoices = QStringLiteral("Your login may not change invoices");
        const QString logWork = QStringLiteral("Your login may not log work");
        const QString backup = QStringLiteral("A backup reads the whole master project, and your login may not read all of it");
        // An empty reason means the role may do it. The table is a selection and not the full grid
        // of roles and uses: the labourer has no AddProject row, for example. A new rule needs its
        // own rows here to be covered.
        const QList<std::tuple<LoginRole, U, QString>> rows = {
            {M, U::ChangeEstimate, {}}, {B, U::ChangeEstimate, estimates}, {L, U::ChangeEstimate, estimates},
            {V, U::ChangeEstimate, estimates},
            {M, U::AddProject, {}}, {B, U::AddProject, projects}, {V, U::AddProject, projects},
            {B, U::ChangeProject, projects}, {L, U::ChangeProject, projects},
            {M, U::InvoiceProject, {}}, {B, U::InvoiceProject, {}},
            {V, U::InvoiceProject, QStringLiteral("Your login may not invoice projects")},
            {M, U::LogWork, {}}, {L, U::LogWork, {}}, {B, U::LogWork, logWork}, {V, U::LogWork, logWork},
            {L, U::LogMaterials, {}}, {V, U::LogMaterials, QStringLiteral("Your login may not change the materials used on this log entry")},
            {L, U::ChangeLog, {}}, {B, U::ChangeLog, QStringLiteral("Your login may not correct log entries")},
            {L, U::DeleteLog, QStringLiteral("Your login may not delete log entries")}, {M, U::DeleteLog, {}},
            {B, U::DeleteProject, projects}, {M, U::DeleteProject, {}},
            {L, U::SeeClients, QStringLiteral("Your login may not read clients")}, {V, U::SeeClients, {}},
            {B, U::AddClient, {}}, {V, U::AddClient, QStringLiteral("Your login may not change clients")},
            {B, U::AddMaterial, QStringLiteral("Your login may not change materials")},
            {B, U::AddLabour, QStringLiteral("Your login may not change labour rates")},
            {B, U::SeeInvoices, {}}, {V, U::SeeInvoices, {}}, {L, U::SeeInvoices, QStringLiteral("Your login may not read invoices")},
            {M, U::IssueInvoices, {}}, {B, U::IssueInvoices, {}}, {V, U::IssueInvoices, invoices}, {L, U::IssueInvoices, invoices},
            {B, U::RecordPayments, {}}, {V, U::RecordPayments, QStringLiteral("Your login may not record payments")},
            {V, U::SeeBusiness, {}}, {L, U::SeeBusiness, QStringLiteral("Your login may not read the business details")},
            {M, U::ChangeBusiness, {}}, {B, U::ChangeBusiness, QStringLiteral("Your login may not change the business details")},
            {M, U::FieldLogging, {}}, {B, U::FieldLogging, QStringLiteral("Your login may not change field access codes")},
            {M, U::BackUp, {}}, {B, U::BackUp, backup}, {V, U::BackUp, backup}, {L, U::BackUp, backup},
        };
        // The use is shown by its enum number, so a failing row is found by role and number. A
        // pair listed twice would give two rows the same name.
        for (const auto &[who, use, why] : rows)
            QTest::addRow("%s %d", qPrintable(role(who)), int(use)) << who << use << why;
    }
    // Needs no connection or screen, because whyNot works from the role and the use alone.
    void whatEachRoleMayUse()
    {
        QFETCH(LoginRole, who);
        QFETCH(RoleGate::Use, use);
        QFETCH(QString, why);
        // The wording is compared exactly, so a changed message must be changed here too. The {}
        // rows hold a null QString, which compares equal to an empty one, so either form from
        // whyNot passes as allowed.
        QCOMPARE(RoleGate::whyNot(who, use), why);
    }

    // The main window's menu and toolbar follow the role a screen's
    // connection announces, and offer everything again for another master
    // project.
    void theMainWindowFollowsTheRole_data()
    {
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("why");
        const LoginRole M = LoginRole::Manager, B = LoginRole::Bookkeeper, L = LoginRole::Labourer, V = LoginRole::Viewer;
        const QString projects = QStringLiteral("Your login may not change projects");
        const QString logWork = QStringLiteral("Your login may not log work");
        const QString backup = QStringLiteral("A backup reads the whole master project, and your login may not read all of it");
        // Menu items and toolbar buttons share one table, told apart only when the test looks them
        // up. Some functions appear as both, such as mnuLogEnt and fbtnEntry, and both must give
        // the bookkeeper the same reason.
        const QList<std::tuple<LoginRole, const char *, QString>> rows = {
            {M, "fbtnJobs", {}}, {M, "mnuLogEnt", {}}, {M, "mnuFileBackup", {}},
            {B, "fbtnJobs", projects}, {B, "mnuLogEnt", logWork}, {B, "fbtnEntry", logWork},
            {B, "mnuMaintBus", {}}, {B, "mnuFileBackup", backup},
            {B, "mnuFileField", QStringLiteral("Your login may not change field access codes")},
            {L, "mnuLogEnt", {}}, {L, "fbtnEntry", {}}, {L, "mnuMaintClnt", QStringLiteral("Your login may not read clients")},
            {L, "fbtnClients", QStringLiteral("Your login may not read clients")},
            {L, "mnuMaintBus", QStringLiteral("Your login may not read the business details")}, {L, "mnuFileBackup", backup},
            {V, "mnuLogEnt", logWork}, {V, "mnuMaintClnt", {}}, {V, "mnuFileBackup", backup}, {V, "fbtnJobs", projects},
            {L, "mnuRepPortfolio", QStringLiteral("Your login may not read costs")}, {V, "mnuRepPortfolio", {}},
            {L, "mnuRepMod", {}},
        };
        for (const auto &[who, item, why] : rows)
            QTest::addRow("%s: %s", qPrintable(role(who)), item) << who << QString::fromLatin1(item) << why;
    }
    // Each row switches the shared main window to the role's location, checks one item, then
    // switches it away again, so no row depends on the row before it.
    void theMainWindowFollowsTheRole()
    {
        QFETCH(LoginRole, who);
        QFETCH(QString, item);
        QFETCH(QString, why);
        // The role is read as the main window connects to the master
        // project, before any screen opens.
        shell->main->useMasterFile(office.locationAs(who));
        // The main window's own menu item or toolbar button (screens may
        // have buttons of the same name).
        QObject *found = ShellFixture::menuItem(*shell->main, item);
        // Only a name that is not a menu item is looked for on the toolbar. The search starts at
        // Toolbar1 so that a button of the same name on a screen is not picked up.
        if (!found)
            found = shell->main->findChild<QWidget *>(QStringLiteral("Toolbar1"))->findChild<QWidget *>(item);
        QVERIFY2(found, qPrintable(item));
        // The item may be a QAction or a QWidget, whose only common base is QObject, so its state
        // is read through the property system, where both have enabled and toolTip.
        const bool enabled = found->property("enabled").toBool();
        // For the bookkeeper's fbtnEntry the reason is filled in, so why.isEmpty() is false and
        // the button must be disabled. For the labourer's it is empty, so the button must be
        // enabled.
        QCOMPARE(enabled, why.isEmpty());
        if (!why.isEmpty())
            QCOMPARE(found->property("toolTip").toString(), why);
        // Another master project: offered again, with the item's own tooltip.
        shell->main->useMasterFile(shell->env.scratchPath(QStringLiteral("other.mdb")));
        // Checked for every row, so a role's refusal must not outlast its master project.
        QVERIFY(found->property("enabled").toBool());
        // Where there was a refusal, its text must be gone from the tooltip. A row without a
        // reason has nothing to remove and passes through the second half.
        QVERIFY(found->property("toolTip").toString() != why || why.isEmpty());
    }

    // Every grid leaves out the columns the role may not read (not shown
    // empty), and its rows are read without a refusal.
    void gridsLeaveOutWhatTheRoleMayNotRead_data()
    {
        // The captions column lists the exact headings expected, from left to right.
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("captions");
        const LoginRole L = LoginRole::Labourer, V = LoginRole::Viewer;
        // Pairs of rows show what a role loses: the viewer's dbgEmp has three columns and the
        // labourer's has two, without Charge Rate. In the same way the labourer's dbgMat on frmMat
        // lacks Sell Price, and its dbgJLog lacks Cost.
        const QList<std::tuple<LoginRole, const char *, const char *, QStringList>> rows = {
            {V, "frmEmp", "dbgEmp", {"Labour Type", "Name", "Charge Rate"}},
            {L, "frmEmp", "dbgEmp", {"Labour Type", "Name"}},
            {V, "frmMat", "dbgMat", {"Code / Part No", "Material Description", "Sell Price", "Location", "Supplier"}},
            {L, "frmMat", "dbgMat", {"Code / Part No", "Material Description", "Location", "Supplier"}},
            {L, "frmJobList", "dbgJList",
             {"Completed", "Project", "Project Code", "Client", "Project Leader", "Start Date", "End Date", "Quoted Hours"}},
            {L, "frmJobList", "dbgTasks", {"Step", "Task", "Task Date", "Employee", "Hours"}},
            {L, "frmJobList", "dbgMat", {"Part No.", "Material", "Number", "Location", "Supplier"}},
            {L, "frmJLog", "dbgJLog", {"Date", "Employee", "Client", "Project", "Task", "Hours", "Notes", "Project Completed"}},
            {V, "frmJLog", "dbgJLog", {"Date", "Employee", "Client", "Project", "Task", "Hours", "Cost", "Notes", "Project Completed"}},
            {L, "frmLEntry", "dbgMats", {"Part No.", "No. Used", "Description", "Date"}},
            {L, "frmJobCard", "dbgTasks", {"Step", "Task", "Task Date", "Employee", "Hours"}},
            {L, "frmJobCard", "dbgMats", {"Part No.", "Material", "Number", "Location", "Supplier"}},
            {V, "frmJobCard", "dbgTasks", {"Step", "Task", "Task Date", "Employee", "Hours", "Hourly Rate", "Sub Total"}},
            {L, "frmUTasks", "dbgTasks", {"Project", "Step", "Task", "Hours", "Due Date", "Employee"}},
        };
        // The grid is part of the row name because one screen can have several rows for the same
        // role, as frmJobList has for the labourer.
        for (const auto &[who, screen, grid, captions] : rows)
            QTest::addRow("%s: %s %s", qPrintable(role(who)), screen, grid)
                << who << QString::fromLatin1(screen) << QString::fromLatin1(grid) << captions;
    }
    void gridsLeaveOutWhatTheRoleMayNotRead()
    {
        QFETCH(LoginRole, who);
        QFETCH(QString, screen);
        QFETCH(QString, grid);
        QFETCH(QStringList, captions);
        // Must come before the screen is made, since the screen connects with the location found
        // in Settings.
        Settings::setLocation(office.locationAs(who));
        // Created before the screen, so that a message raised while it opens is also collected in
        // shown and can be reported if the opening fails.
        ScriptedMessages user;
        QPointer<QWidget> opened = ScreenRegistry::find(screen)();
        QVERIFY2(opened, qPrintable(user.shown.isEmpty() ? screen : user.last().text));
        // Makes the close() at the end of the test delete the screen as well, and the QPointer
        // then turns null by itself.
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->show();
        QCoreApplication::processEvents();  // a failed read is told after the event
        // Looked up by the common base class, so the test does not depend on which kind of view a
        // screen uses for its grid.
        auto *view = opened->findChild<QAbstractItemView *>(grid);
        QVERIFY(view && view->model());
        QStringList shown;
        // Headings are read from the model and not from the view, so a column that is merely
        // hidden on screen would still be counted and fail the comparison.
        for (int i = 0; i < view->model()->columnCount(); ++i)
            shown << view->model()->headerData(i, Qt::Horizontal).toString();
        // Compares count, order and text together, so an extra, missing or moved column fails.
        QCOMPARE(shown, captions);
        // A refused read would show up here as a message. The description can be evaluated even
        // when the check passes, so last() is asked for only when there is a message.
        QVERIFY2(user.shown.isEmpty(), qPrintable(user.shown.isEmpty() ? QString() : user.last().text));
        opened->close();
    }

    // A labourer logs its own work through task entry: the entry and its
    // materials are stored under its labour name, costed by the server;
    // another labourer's name is refused with the message, the screen keeps
    // what was typed, and nothing is stored.
    void aLabourerLogsWorkThroughTaskEntry()
    {
        // A separate connection checks what was really stored, including the costs that the
        // labourer's own login cannot read.
        auto admin = office.admin();
        // The highest entry number before the test, or 0 for an empty table, where max() alone
        // would give NULL. Later a higher number means that a new entry was stored.
        const qint64 before = admin->scalar(QStringLiteral("SELECT coalesce(max(Task_ID), 0) FROM Job_Log")).toLongLong();
        const qint64 materialsBefore = admin->scalar(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")).toLongLong();
        Settings::setLocation(office.locationAs(LoginRole::Labourer));
        ScriptedMessages user;
        // The cast gives null both when no screen was made and when it is of another class. The
        // concrete type is needed to reach the form's controls through ui().
        QPointer<FrmLEntry> screen = qobject_cast<FrmLEntry *>(ScreenRegistry::find(QStringLiteral("frmLEntry"))());
        QVERIFY2(screen, qPrintable(user.shown.isEmpty() ? QStringLiteral("task entry did not open") : user.last().text));
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        QCoreApplication::processEvents();
        auto *ui = screen->ui();
        const QString project = QStringLiteral("Depot amenities renovation");
        // Fills in a whole entry except for materials. The task list is clicked first and must
        // hold something by then, and its first task is taken, so the test does not rely on a
        // particular task name.
        auto startEntry = [&](const QString &labour) {
            QVERIFY(ScreenDriver::choose(ui->dbcPJob, project));
            QVERIFY2(ScreenDriver::choose(ui->dbcPEmp, labour), qPrintable(ScreenDriver::listItems(ui->dbcPEmp).join(", ")));
            ScreenDriver::typeOver(ui->txtPJHrs, QStringLiteral("2.5"));
            ScreenDriver::click(ui->dbcTask);
            QVERIFY(ui->dbcTask->count() > 0);
            QVERIFY(ScreenDriver::choose(ui->dbcTask, ui->dbcTask->itemText(0)));
        };

        // Another labourer's name: refused, kept, nothing stored.
        startEntry(QStringLiteral("Ben Carter"));
        // This button stores the entry, so the refusal is expected from this click and not from
        // choosing the name.
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        // Exactly one message: a second one for the same refusal would fail as well.
        QCOMPARE(user.shown.size(), 1);
        QCOMPARE(user.last().text, QStringLiteral("Your login may not change this log entry"));
        // The QPointer is tested before it is used, because a screen that closed itself would
        // already be deleted or on its way to being so.
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(ui->dbcPJob->currentText(), project);
        QCOMPARE(ui->dbcPEmp->currentText(), QStringLiteral("Ben Carter"));
        QCOMPARE(ui->txtPJHrs->text(), QStringLiteral("2.5"));
        // An unchanged highest number shows that the refused entry left no new row at the end of
        // Job_Log.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT coalesce(max(Task_ID), 0) FROM Job_Log")).toLongLong(), before);

        // Its own name, with a material used from the project's estimate.
        user.shown.clear();
        // Only the name is changed. Project, hours and task are still those of the refused
        // attempt, which also proves that the kept values can be used for a second try.
        QVERIFY(ScreenDriver::choose(ui->dbcPEmp, OfficeLogins::labourName()));
        ScreenDriver::click(ui->dbcJobMat);
        QVERIFY(ui->dbcJobMat->count() > 0);
        // The first material offered is remembered by its text, for choosing it again after the
        // number is typed and for comparing it with the stored row.
        const QString material = ui->dbcJobMat->itemText(0);
        ScreenDriver::typeOver(ui->txtMatNum, QStringLiteral("4"));
        QVERIFY(ScreenDriver::choose(ui->dbcJobMat, material));
        // Checked before the click, because a mouse click on a disabled button does nothing and
        // the failure would only appear later as a missing row.
        QVERIFY(ui->cmdAddJobMat->isEnabled());
        QTest::mouseClick(ui->cmdAddJobMat, Qt::LeftButton);
        // Checked after adding the material and again after storing the entry, so a message is
        // tied to the step that raised it.
        QVERIFY2(user.shown.isEmpty(), qPrintable(user.shown.isEmpty() ? QString() : user.last().text));
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QVERIFY2(user.shown.isEmpty(), qPrintable(user.shown.isEmpty() ? QString() : user.last().text));
        // The entry just stored has the highest number, and that number then selects its row and
        // its materials in the checks below.
        const qint64 entry = admin->scalar(QStringLiteral("SELECT max(Task_ID) FROM Job_Log")).toLongLong();
        QVERIFY(entry > before);
        // Joins three columns into one text to compare them at once, ending in "|Depot amenities
        // renovation|2.5". A NULL in any of them makes the whole result NULL, so a missing value
        // fails too.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT Employee || '|' || Job || '|' || Hours FROM Job_Log WHERE Task_ID = ?"), {entry})
                     .toString(),
                 QStringLiteral("%1|%2|2.5").arg(OfficeLogins::labourName(), project));
        // Costed by the server at the labourer's charge rate, which it cannot read.
        QVERIFY(admin->scalar(QStringLiteral("SELECT Est_JobCost FROM Job_Log WHERE Task_ID = ?"), {entry}).toLongLong() > 0);
        // The row must carry the material chosen on the screen and the 4 typed into txtMatNum.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT MaterialDesc || '|' || Number FROM Job_Log_Mat WHERE Task_ID = ?"), {entry})
                     .toString(),
                 material + QStringLiteral("|4"));
        // One more row in the whole table: the material was stored once, and the refused attempt
        // stored none.
        QCOMPARE(admin->scalar(QStringLiteral("SELECT count(*) FROM Job_Log_Mat")).toLongLong(), materialsBefore + 1);
        // A missing or NULL cost converts to 0, so this fails for an uncosted row as well as for a
        // zero cost.
        QVERIFY(admin->scalar(QStringLiteral("SELECT SubCost FROM Job_Log_Mat WHERE Task_ID = ?"), {entry}).toLongLong() > 0);
        screen->close();
        // The materials go before the entry whose number they carry. Removing both returns the
        // tables to what they held before the test.
        admin->exec(QStringLiteral("DELETE FROM Job_Log_Mat WHERE Task_ID = ?"), {entry});
        admin->exec(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = ?"), {entry});
    }

    // A screen opened first thing, before any other has connected, follows
    // the role from the start; so do the menu items that open screens, and
    // the role a screen reads later is followed too.
    void theRoleIsKnownBeforeTheFirstScreen()
    {
        // Moves the shared window away from whatever role it last followed, so what is seen below
        // comes from the viewer's login.
        shell->main->useMasterFile(shell->env.scratchPath(QStringLiteral("other.mdb")));
        QSignalSpy announced(RoleGate::Announcer::instance(), &RoleGate::Announcer::roleKnown);
        shell->main->useMasterFile(office.locationAs(LoginRole::Viewer));
        // No screen has announced a role yet, so the disabled items below can only come from what
        // the main window found out itself when it was given the location.
        QVERIFY(announced.isEmpty());
        // The pointer is kept and checked again further down, so it is the same item that changes
        // as the role changes.
        QAction *logWork = ShellFixture::menuItem(*shell->main, QStringLiteral("mnuLogEnt"));
        QVERIFY(logWork && !logWork->isEnabled());
        QCOMPARE(logWork->toolTip(), QStringLiteral("Your login may not log work"));
        QVERIFY(!shell->main->findChild<QWidget *>(QStringLiteral("Toolbar1"))->findChild<QWidget *>(QStringLiteral("fbtnJobs"))->isEnabled());
        ScriptedMessages user;
        // Goes through the menu item as a user would, so the screen uses the location the main
        // window was given and the test sets none of its own.
        QPointer<QWidget> projects =
            ShellFixture::openFromMenu(*shell->main, QStringLiteral("mnuMaintPro"), QStringLiteral("frmJobList"));
        QVERIFY2(projects, qPrintable(user.shown.isEmpty() ? QStringLiteral("no project list") : user.last().text));
        auto *remove = projects->findChild<QWidget *>(QStringLiteral("cmdJLDel"));
        // A button can be disabled for other reasons, such as nothing being selected, so
        // isForbidden is needed to show that the role is the cause.
        QVERIFY(remove && !remove->isEnabled() && RoleGate::isForbidden(remove));
        QCOMPARE(remove->toolTip(), QStringLiteral("Your login may not change projects"));
        projects->close();
        // A role granted while the program runs is followed once a screen reads it.
        RoleGate::Announcer::instance()->announce(LoginRole::Labourer);
        // The location is still the viewer's. Only the announcement has changed, and it alone must
        // lift the earlier refusal.
        QVERIFY(logWork->isEnabled());
        // Leaves the main window on a master project without a role's restrictions for the tests
        // that follow. The item was enabled for the labourer and must stay so.
        shell->main->useMasterFile(shell->env.scratchPath(QStringLiteral("other.mdb")));
        QVERIFY(logWork->isEnabled());
    }

    // A backup reads the whole master project: the login of a role that may
    // not read all of it (every role but the manager: the phone codes are
    // the manager's) skips the daily backup and says why.
    void theBackupFollowsTheRole_data()
    {
        // The skipped column selects which half of the test applies to the role.
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("manager") << LoginRole::Manager << false;
        QTest::newRow("bookkeeper") << LoginRole::Bookkeeper << true;  // not the phone codes
        QTest::newRow("viewer") << LoginRole::Viewer << true;
        QTest::newRow("labourer") << LoginRole::Labourer << true;
    }
    void theBackupFollowsTheRole()
    {
        QFETCH(LoginRole, who);
        QFETCH(bool, skipped);
        // Each role has its own folder, so the manager's finished backup cannot be mistaken for a
        // file left by a refused one.
        const QString folder = shell->env.scratchPath(QStringLiteral("backups-") + role(who));
        const QString master = office.locationAs(who);
        // Called directly and not through the daily schedule, so the result is available at once
        // and can also be handed to statusText below.
        const MasterFileBackup::Result result =
            MasterFileBackup::backUp(master, folder, Settings::databasePassword(), QDateTime::currentDateTime(), 3);
        // The manager's backup must succeed and leave a real file. The return then passes over the
        // checks for a refusal.
        if (!skipped) {
            QVERIFY2(result.ok(), qPrintable(MasterFileBackup::failureText(result.copy, folder)));
            QVERIFY(QFileInfo(result.path).isFile());
            return;
        }
        // A refusal has its own outcome, so it can be told to the user as a skipped backup and not
        // as a failed one.
        QCOMPARE(result.copy.outcome, MasterFileCopy::Outcome::NotPermitted);
        QVERIFY(result.path.isEmpty());
        // Nothing may be left behind, not even a partial copy. The listing is also empty if the
        // folder was never created, so either behaviour passes.
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        // The status line is built from the result and the location alone. It names the location
        // in its display form and the role by name, so the expected text is put together from the
        // same two helpers.
        QCOMPARE(AutomaticBackup::statusText(result, master),
                 QStringLiteral("The daily backup of the master project at %1 was skipped: Your login's role (%2) may not "
                                "read the whole master project, so this login does not back it up; a manager's login does.")
                     .arg(Database::displayLocation(master), role(who)));
    }

    // On each screen, the controls the role may not use are disabled with
    // the reason; the others are left to the screen.
    void screenControlsFollowTheRole_data()
    {
        // One row holds several controls that share a single reason, and an empty reason means
        // that the role does not block any of them.
        QTest::addColumn<LoginRole>("who");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QString>("why");
        const LoginRole M = LoginRole::Manager, B = LoginRole::Bookkeeper, L = LoginRole::Labourer, V = LoginRole::Viewer;
        // Groups of controls that stand or fall together are named once and reused for several
        // roles, with extra names appended where a role's answer is the same for those too.
        const QStringList estimate{QStringLiteral("cmdTAdd"), QStringLiteral("cmdDelTask"), QStringLiteral("cmdAdd"),
                                   QStringLiteral("cmdDel")};
        const QString estimates = QStringLiteral("Your login may not change estimates");
        const QString projects = QStringLiteral("Your login may not change projects");
        const QStringList logging{QStringLiteral("cmdPJob"), QStringLiteral("cmdSave")};
        const QString logWork = QStringLiteral("Your login may not log work");
        const QStringList issuing{QStringLiteral("cmdIssue"), QStringLiteral("cmdCredit"), QStringLiteral("cmdAddLine")};
        const QString invoices = QStringLiteral("Your login may not change invoices");
        // A screen whose controls have different reasons takes several rows for one role. The
        // bookkeeper has four for frmJobCard: estimates, projects, the permitted controls and
        // materials.
        const QList<std::tuple<LoginRole, const char *, QStringList, QString>> rows = {
            {M, "frmJobCard", estimate + QStringList{QStringLiteral("cmdJAdd"), QStringLiteral("cmdISave")}, {}},
            {B, "frmJobCard", estimate, estimates},
            {B, "frmJobCard", {QStringLiteral("cmdJAdd")}, projects},
            {B, "frmJobCard", {QStringLiteral("cmdISave"), QStringLiteral("cmdNewClnt")}, {}},
            {B, "frmJobCard", {QStringLiteral("cmdNewMat")}, QStringLiteral("Your login may not change materials")},
            {V, "frmJobCard", estimate, estimates},
            {V, "frmJobCard", {QStringLiteral("cmdISave")}, QStringLiteral("Your login may not invoice projects")},
            {L, "frmJobCard", estimate, estimates},
            {L, "frmJobCard", {QStringLiteral("dbgProjInvoices")}, QStringLiteral("Your login may not read invoices")},
            {M, "frmLEntry", logging, {}},
            {L, "frmLEntry", logging + QStringList{QStringLiteral("cmdAddMat"), QStringLiteral("cmdRemove")}, {}},
            {L, "frmLEntry", {QStringLiteral("cmdNewPro")}, projects},
            {L, "frmLEntry", {QStringLiteral("cmdNewEmp")}, QStringLiteral("Your login may not change labour rates")},
            {B, "frmLEntry", logging, logWork},
            {V, "frmLEntry", logging, logWork},
            {M, "frmJLog", {QStringLiteral("cmdEdit"), QStringLiteral("cmdDel")}, {}},
            {L, "frmJLog", {QStringLiteral("cmdEdit")}, {}},
            {L, "frmJLog", {QStringLiteral("cmdDel")}, QStringLiteral("Your login may not delete log entries")},
            {V, "frmJLog", {QStringLiteral("cmdEdit")}, QStringLiteral("Your login may not correct log entries")},
            {M, "frmJobList", {QStringLiteral("cmdJLDel"), QStringLiteral("cmdInvoice")}, {}},
            {B, "frmJobList", {QStringLiteral("cmdJLDel")}, projects},
            {B, "frmJobList", {QStringLiteral("cmdInvoice")}, {}},
            {L, "frmJobList", {QStringLiteral("cmdInvoice")}, QStringLiteral("Your login may not read invoices")},
            {L, "frmJobList", {QStringLiteral("cmdProg")}, QStringLiteral("Your login may not read costs")},
            {V, "frmJobList", {QStringLiteral("cmdProg")}, {}},
            {M, "frmInvoice", issuing + QStringList{QStringLiteral("cmdPay")}, {}},
            {B, "frmInvoice", issuing + QStringList{QStringLiteral("cmdPay")}, {}},
            {V, "frmInvoice", issuing, invoices},
            {V, "frmInvoice", {QStringLiteral("cmdPay")}, QStringLiteral("Your login may not record payments")},
            {M, "frmBusiness", {QStringLiteral("cmdSave"), QStringLiteral("cmdLogo")}, {}},
            {B, "frmBusiness", {QStringLiteral("cmdSave"), QStringLiteral("cmdLogo"), QStringLiteral("cmdClearLogo")},
             QStringLiteral("Your login may not change the business details")},
            {V, "frmBusiness", {QStringLiteral("cmdSave")}, QStringLiteral("Your login may not change the business details")},
            {V, "frmClnt", {QStringLiteral("cmdImport")}, QStringLiteral("Your login may not change clients")},
            {B, "frmClnt", {QStringLiteral("cmdImport")}, {}},
            // The Reporting Module offers no report that is all figures the
            // role may not read.
            {L, "frmReport", {QStringLiteral("optInv"), QStringLiteral("cmdInv")},
             QStringLiteral("Your login may not read invoices, so it may not print the Invoice Status Report.")},
            {L, "frmReport", {QStringLiteral("optChg"), QStringLiteral("cmdChrg")},
             QStringLiteral("Your login may not read costs, so it may not print the Project Billing Report.")},
            {L, "frmReport", {QStringLiteral("cmdCreateInv")}, QStringLiteral("Your login may not read invoices")},
            {L, "frmReport", {QStringLiteral("optComp"), QStringLiteral("cmdPro"), QStringLiteral("otpOut")}, {}},
            {V, "frmReport", {QStringLiteral("optInv"), QStringLiteral("optChg"), QStringLiteral("cmdCreateInv")}, {}},
        };
        // The control names are part of the row name, because role and screen alone would repeat,
        // as in the bookkeeper's rows for frmJobCard.
        for (const auto &[who, screen, controls, why] : rows)
            QTest::addRow("%s: %s %s", qPrintable(role(who)), screen, qPrintable(controls.join(QLatin1Char(' '))))
                << who << QString::fromLatin1(screen) << controls << why;
    }
    void screenControlsFollowTheRole()
    {
        QFETCH(LoginRole, who);
        QFETCH(QString, screen);
        QFETCH(QStringList, controls);
        QFETCH(QString, why);
        Settings::setLocation(office.locationAs(who));
        ScriptedMessages user;
        const ScreenRegistry::Factory make = ScreenRegistry::find(screen);
        // Checked before it is called, so an unregistered screen name fails here with a clear
        // cause.
        QVERIFY(make);
        // Set up before the screen is made, because the role is announced while the factory runs
        // and an earlier signal would be missed.
        QSignalSpy announced(RoleGate::Announcer::instance(), &RoleGate::Announcer::roleKnown);
        QPointer<QWidget> opened = make();
        // The screen's connection told the main window its role.
        QVERIFY(!announced.isEmpty());
        // The last announcement counts if there were several, and its first argument must be the
        // role whose location was set above.
        QCOMPARE(announced.last().at(0).value<LoginRole>(), who);
        QVERIFY2(opened, qPrintable(user.shown.isEmpty() ? screen : user.last().text));
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->show();
        for (const QString &name : controls) {
            auto *control = opened->findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            // For a permitted control this is the only check: it must not be forbidden, but the
            // screen may still have it disabled for reasons of its own.
            QVERIFY2(RoleGate::isForbidden(control) == !why.isEmpty(), qPrintable(name));
            if (!why.isEmpty()) {
                QVERIFY(!control->isEnabled());
                control->setEnabled(true);  // the screen's own enabling does not lift it
                // No events are processed between the two calls, so the refusal has to be restored
                // within setEnabled itself and not at some later moment.
                QVERIFY(!control->isEnabled());
                // Read after the attempt to enable the control, so the reason must survive that as
                // well.
                QCOMPARE(control->toolTip(), why);
            }
        }
        // Opening a screen with controls the role may not use must stay silent: the tooltips give
        // the reason and no message box does.
        QVERIFY2(user.shown.isEmpty(), qPrintable(user.shown.isEmpty() ? QString() : user.last().text));
        opened->close();
    }
};

// Supplies main() with an application object, which the widgets need, and runs the private slots.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestRoleGate)
#include "tst_rolegate.moc"
