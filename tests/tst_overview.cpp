/*
 * Tests the Overview form in two settings. Constructed alone, it is checked for captions, colours,
 * the hint labels that pointer moves show or hide, and its layout at several font sizes. Opened
 * through the main window's menu action, it is checked for what each button click closes and
 * opens. Plain widgets registered under the target names take the place of the screens, so a click
 * can be followed without building them. The screen registry is filled once for the whole run,
 * while the environment and the message recorder are renewed around each test row.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/FrmOview.h"
#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Settings.h"
#include "masters/FrmEmp.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// These ten names have to cover every screen named in click_data(), whose eleven rows use
// "frmJobList" twice. A target left out here would have no widget registered by this test.
const QStringList kTargets = {"frmNewMast", "frmJobCard", "frmJobList", "frmReport", "frmLEntry",
                              "frmJLog",    "frmEmp",     "frmSTask",   "frmMat",    "frmClnt"};

// Stand-ins for the screens the Overview opens.
void registerStandIns()
{
    for (const QString &name : kTargets) {
        // The name is captured by copy, so each factory keeps its own and does not depend on the
        // loop variable.
        ScreenRegistry::add(name, [name] {
            auto *screen = new QWidget;
            screen->setObjectName(name);
            screen->setWindowTitle(name);
            // A plain QWidget has the policy Qt::NoFocus, and click() expects the opened screen to
            // end up with the keyboard focus.
            screen->setFocusPolicy(Qt::StrongFocus);
            return screen;
        });
    }
    // The Overview itself is the real form, because openOverview() casts what it finds to
    // FrmOview.
    ScreenRegistry::add(QStringLiteral("frmOview"), [] { return FrmOview::create(); });
}

// Moves the pointer over a widget the way the windowing system reports it.
void pointerOver(QWidget *w)
{
    // Both button arguments are Qt::NoButton, which makes this a hover and not a drag. Qt delivers
    // such a move only to a widget that has mouse tracking on.
    QMouseEvent move(QEvent::MouseMove, QPointF(w->rect().center()), w->mapToGlobal(QPointF(w->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() returns after the event has been handled, so the caller can read the hints at
    // once without running the event loop.
    QApplication::sendEvent(w, &move);
}

} // namespace

// QtTest calls init() and cleanup() around every data row, so a row cannot rely on windows or
// messages left by an earlier one. What does persist between rows is process-wide: the screen
// registry and the application font. A test that changes either has to put it back.
class TestOverview : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Records the messages shown and counts the printer requests, which lets the tests check them
    // without a person answering.
    std::unique_ptr<ScriptedMessages> user;

    // Opens the Overview by the same menu action a user would choose and then looks it up by name.
    // The result is null if no such screen is open or if it is of another class. Clicking one of
    // its buttons closes the form, so call this again before the next click and do not keep the
    // old pointer.
    FrmOview *openOverview(MdiMain &w)
    {
        w.findChild<QAction *>(QStringLiteral("mnuFileOv"))->trigger();
        return qobject_cast<FrmOview *>(w.screens()->find(QStringLiteral("frmOview")));
    }

private slots:
    void initTestCase() { registerStandIns(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        env->useMasterFile(QStringLiteral("Jobs.mdb"));
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), so the recorder never outlives the
        // environment it was created in.
        user.reset();
        env.reset();
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("1") << "fbtnMPro" << "New Master Project File" << "Make a New Master Project File";
        QTest::newRow("2") << "fbtnJobs" << "New Project Card" << "New Project Card";
        QTest::newRow("3") << "fbtnJobList" << "Project List" << "View a List of Projects";
        QTest::newRow("4") << "FlatBttn2" << "View  Progress" << "View a Projects Progress";
        QTest::newRow("5") << "fbtnReports" << "Reporting" << "Reports Module";
        QTest::newRow("6") << "FlatBttn1" << "Task Entry" << "Enter a Project Task";
        QTest::newRow("7") << "fbtnMLog" << "Mobile Log" << "Print an Out-of-Office Log Sheet";
        QTest::newRow("8") << "fbtnJLog" << "View Task Log" << "View Project Task Log";
        QTest::newRow("9") << "fbtnEmp" << "Maintain Labour" << "Maintain Labour List";
        QTest::newRow("10") << "fbtnSTask" << "Maintain Standard Tasks" << "Maintain Standard Tasks";
        QTest::newRow("11") << "FlatMat" << "Maintain Materials" << "Maintain Materials Master List";
        QTest::newRow("12") << "fbtnClients" << "Maintain Clients" << "Maintain Client Master List";
    }

    // Each row builds its own form without a main window, which shows that captions and colours do
    // not depend on one.
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        FrmOview overview;
        // Twelve is also the number of rows in buttons_data(). A button added to the form
        // therefore fails here until it gets a row of its own.
        QCOMPARE(overview.findChildren<QToolButton *>().size(), 12);
        auto *b = overview.findChild<QToolButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), toolTip);
        QVERIFY(b->autoRaise());
        // The Project List button is the exception: its text takes the form's tooltip text colour,
        // while the other eleven take the normal button text colour. In both cases it is the
        // button's own ButtonText role that is compared.
        const QPalette::ColorRole role = button == "fbtnJobList" ? QPalette::ToolTipText : QPalette::ButtonText;
        QCOMPARE(b->palette().color(QPalette::ButtonText), overview.palette().color(role));
    }

    void textsAndHiddenHints()
    {
        FrmOview overview;
        // Children of a window that is not shown are never visible, so without this call the
        // hidden-hint checks below would pass whatever the form did.
        overview.show();
        QCOMPARE(overview.objectName(), QStringLiteral("frmOview"));
        QCOMPARE(overview.windowTitle(), QStringLiteral("Tallyvane Overview"));
        QStringList labels;
        for (QLabel *l : overview.findChildren<QLabel *>())
            labels << l->text();
        for (const char *text : {"PROJECT ADMIN", "PROJECT TRACKING", "MASTER  LIST  MAINTAINANCE", "Complete Project"})
            QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

        // Texts are compared exactly, including the trailing blank in "Project List " and the one
        // at the end of Label22.
        const QList<QPair<QString, QString>> hints = {
            {"Label17", "View Project List"}, {"Label18", "View Task Log"},
            {"Label4", "Filter Tasks"},       {"Label11", "Delete Tasks"},
            {"Label3", "View Completed Tasks"}, {"Label13", "View Tasks Not Completed"},
            {"Label9", "Print a Project Card"}, {"Label5", "Print a Project List"},
            {"Label8", "Edit a Project Card"},  {"Label10", "Delete a Project"},
            {"Label19", "Project List "},       {"Label20", "Employee Report"},
            {"Label21", "Client Report"},
            {"Label22", "Go to Reports module for a list of all reports available. "},
            {"Label7", "Print Progress"}};
        for (const auto &[name, text] : hints) {
            auto *label = overview.findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), text);
            QVERIFY(label->font().bold());
            QVERIFY(!label->isVisible());
        }
        QVERIFY(overview.findChild<QLabel *>("Label22")->font().underline());
        QVERIFY(overview.visibleHints().isEmpty());
    }

    void pointerOver_data()
    {
        QTest::addColumn<QStringList>("path");      // buttons passed, in order ("-" = the chart's background)
        QTest::addColumn<QStringList>("visible");   // hint labels shown afterwards

        // The order within these lists does not matter, since pointerOver() sorts both sides
        // before comparing.
        const QStringList listHints{"Label9", "Label5", "Label8", "Label10"};
        const QStringList reportHints{"Label19", "Label20", "Label21", "Label22"};
        QTest::newRow("Task Entry") << QStringList{"FlatBttn1"} << QStringList{"Label17", "Label18"};
        QTest::newRow("View Task Log") << QStringList{"fbtnJLog"}
                                       << QStringList{"Label4", "Label11", "Label3", "Label13"};
        QTest::newRow("Project List") << QStringList{"fbtnJobList"} << listHints;
        QTest::newRow("Reporting") << QStringList{"fbtnReports"} << reportHints;
        QTest::newRow("View Progress") << QStringList{"FlatBttn2"} << QStringList{"Label7"};
        QTest::newRow("Project List then Reporting") << QStringList{"fbtnJobList", "fbtnReports"} << reportHints;
        QTest::newRow("leaving keeps the hints") << QStringList{"fbtnJobList", "-"} << listHints;
        // Each path passes Project List first, so that there are four hints on show for the second
        // button to hide. Starting from a fresh form, an empty result would prove nothing.
        for (const char *hider : {"fbtnJobs", "fbtnMLog", "fbtnMPro", "fbtnEmp", "FlatMat", "fbtnClients"})
            QTest::newRow(qPrintable(QStringLiteral("%1 hides all").arg(hider)))
                << QStringList{"fbtnJobList", QString::fromLatin1(hider)} << QStringList{};
        // This row and the next belong together: the Standard Tasks button neither clears hints
        // that are showing nor brings up any of its own.
        QTest::newRow("Standard Tasks changes nothing") << QStringList{"fbtnReports", "fbtnSTask"} << reportHints;
        QTest::newRow("Standard Tasks alone") << QStringList{"fbtnSTask"} << QStringList{};
    }

    void pointerOver()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, visible);
        FrmOview overview;
        overview.show();
        // The leading :: picks the free function, because the test method of the same name would
        // otherwise hide it. The cast gives both branches of the conditional the common type
        // QWidget *.
        for (const QString &step : path)
            ::pointerOver(step == "-" ? static_cast<QWidget *>(&overview) : overview.button(step));
        // Visibility is read from the labels themselves and not from visibleHints(), which keeps
        // this check independent of that method.
        QStringList shown;
        for (QLabel *l : overview.findChildren<QLabel *>()) {
            // The headings are labels too and stay visible, so the name prefix is what separates
            // the hints from them.
            if (l->objectName().startsWith("Label") && l->isVisible())
                shown << l->objectName();
        }
        // Sorting is by text, not by number: the Project List hints become Label10, Label5,
        // Label8, Label9 on both sides.
        shown.sort();
        visible.sort();
        QCOMPARE(shown, visible);
    }

    // A real pointer move over the shown window does the same.
    void pointerMoveFromTheWindowSystem()
    {
        FrmOview overview;
        overview.show();
        // A move aimed at a window that is not yet on screen might not reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&overview));
        QToolButton *reports = overview.button(QStringLiteral("fbtnReports"));
        QTest::mouseMove(reports, reports->rect().center());
        // The move may be handled only later, hence the retrying comparison. Nothing is sorted
        // here, so visibleHints() has to return the names in just this order.
        QTRY_COMPARE(overview.visibleHints(), QStringList({"Label19", "Label20", "Label21", "Label22"}));
    }

    void click_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::newRow("New Master Project File") << "fbtnMPro" << "frmNewMast";
        QTest::newRow("New Project Card") << "fbtnJobs" << "frmJobCard";
        QTest::newRow("Project List") << "fbtnJobList" << "frmJobList";
        QTest::newRow("View  Progress opens the list") << "FlatBttn2" << "frmJobList";
        QTest::newRow("Reporting") << "fbtnReports" << "frmReport";
        QTest::newRow("Task Entry") << "FlatBttn1" << "frmLEntry";
        QTest::newRow("View Task Log") << "fbtnJLog" << "frmJLog";
        QTest::newRow("Maintain Labour") << "fbtnEmp" << "frmEmp";
        QTest::newRow("Maintain Standard Tasks") << "fbtnSTask" << "frmSTask";
        QTest::newRow("Maintain Materials") << "FlatMat" << "frmMat";
        QTest::newRow("Maintain Clients") << "fbtnClients" << "frmClnt";
    }

    // The Overview closes and the screen opens (the one instance, brought
    // forward when already open) with the focus.
    void click()
    {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        MdiMain w;
        w.show();
        w.activateWindow();
        // A widget can have the keyboard focus only in the active window, so the focus check below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        FrmOview *overview = openOverview(w);
        QVERIFY(overview);
        QTest::mouseClick(overview->button(button), Qt::LeftButton);
        QVERIFY(!w.screens()->find(QStringLiteral("frmOview")));
        QWidget *opened = w.screens()->find(screen);
        QVERIFY(opened);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget(), opened);
        // Focus may settle only after further events have run, so this check retries while the
        // ones before it do not.
        QTRY_VERIFY(opened->hasFocus());

        // Again, with the screen already open behind another one.
        QVERIFY(w.screens()->show(screen == "frmEmp" ? QStringLiteral("frmMat") : QStringLiteral("frmEmp")));
        // The first Overview went away with its click, so a new one is fetched. Another screen now
        // lies in front of the target: frmEmp, or frmMat in the row where frmEmp is itself the
        // target.
        overview = openOverview(w);
        QTest::mouseClick(overview->button(button), Qt::LeftButton);
        // The same pointer as before means that the open screen was reused and no second one was
        // made.
        QCOMPARE(w.screens()->find(screen), opened);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget(), opened);
        QVERIFY(user->shown.isEmpty());
    }

    // "Mobile Log" is the main window's own log-sheet action.
    void mobileLogPrintsTheLogSheet()
    {
        MdiMain w;
        w.show();
        // The spy has to be connected before the click, or the trigger would go uncounted.
        QSignalSpy printed(w.logSheetAction(), &QAction::triggered);
        FrmOview *overview = openOverview(w);
        QTest::mouseClick(overview->button(QStringLiteral("fbtnMLog")), Qt::LeftButton);
        QCOMPARE(printed.count(), 1);
        QCOMPARE(user->printerRequests, 1);  // the printer dialog first (answered Cancel)
        QVERIFY(!w.screens()->find(QStringLiteral("frmOview")));
        // The subwindow may still be listed after closing, so an empty list and a hidden first
        // entry both count as closed. The empty case is tested first because first() needs an
        // entry.
        QVERIFY(w.mdiArea()->subWindowList().isEmpty() || !w.mdiArea()->subWindowList().first()->isVisible());
    }

    // With the master file gone, Labour reports it and does not open; the
    // Overview has closed all the same.
    void missingMasterFile()
    {
        // The real form is needed here, since a plain widget would open without looking for the
        // master file.
        ScreenRegistry::add(QStringLiteral("frmEmp"), [] { return FrmEmp::create(); });
        MdiMain w;
        w.show();
        // The file is removed only after the main window is up, so that its absence is met when
        // Labour opens and not at startup.
        QVERIFY(QFile::remove(Settings::location()));
        // Drops whatever was recorded during startup, so the count of one below belongs to the
        // click alone.
        user->clear();
        FrmOview *overview = openOverview(w);
        QTest::mouseClick(overview->button(QStringLiteral("fbtnEmp")), Qt::LeftButton);
        QVERIFY(!w.screens()->find(QStringLiteral("frmOview")));
        QVERIFY(!w.screens()->find(QStringLiteral("frmEmp")));
        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
        // The registry outlives this test, so the plain widget for frmEmp is put back for whatever
        // runs next.
        registerStandIns();
    }

    void largeFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("small") << 7;
        QTest::newRow("normal") << 10;
        QTest::newRow("large") << 20;
    }

    // At any font size, with every hint shown, nothing overlaps and no
    // button is squeezed below what its caption needs.
    void largeFont()
    {
        QFETCH(int, pointSize);
        // The application font is shared by the whole process, so it is kept here and restored at
        // the end. The inner block destroys the form before that happens.
        const QFont before = QApplication::font();
        QFont f = before;
        f.setPointSize(pointSize);
        QApplication::setFont(f);
        {
            FrmOview overview;
            overview.show();
            // Hidden labels normally take no room in a layout, so every hint is shown before the
            // size hint is asked for. The resize and the event processing then let the layout
            // settle before anything is measured.
            for (QLabel *l : overview.findChildren<QLabel *>())
                l->setVisible(true);
            overview.resize(overview.sizeHint());
            QApplication::processEvents();
            QList<QWidget *> parts;
            for (QToolButton *b : overview.findChildren<QToolButton *>()) {
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
                QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(b->objectName()));
                parts << b;
            }
            for (QLabel *l : overview.findChildren<QLabel *>()) {
                // Only a label that wraps its words has to be as tall as its text needs at the
                // current width; others pass through the second condition.
                QVERIFY2(l->height() >= l->heightForWidth(l->width()) || !l->wordWrap(), qPrintable(l->objectName()));
                parts << l;
            }
            // Positions are mapped to the form, so that widgets with different parents can be
            // compared.
            auto area = [&overview](QWidget *w) { return QRect(w->mapTo(&overview, QPoint(0, 0)), w->size()); };
            for (int i = 0; i < parts.size(); ++i) {
                // Starting at i + 1 tests each pair once and never a widget against itself.
                // Neighbours may touch: a part at x 0 with width 10 covers pixels 0 to 9 and does
                // not intersect one starting at 10.
                for (int j = i + 1; j < parts.size(); ++j) {
                    QVERIFY2(!area(parts[i]).intersects(area(parts[j])),
                             qPrintable(parts[i]->objectName() + " / " + parts[j]->objectName()));
                }
            }
        }
        QApplication::setFont(before);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
