/*
 * Opens screens in a real main window, moves, closes and reopens them, and checks that stored
 * places, column widths and the main window's size come back in a usable form. Other tests cover
 * the arithmetic of fitting and tiling without screens, and the headings and chosen row of the
 * grids. One environment, one main window and one settings store serve the whole run, so a stored
 * place or a resized main window carries over into later tests unless it is put back. The usual
 * path is open(), then frameOf() for the surrounding subwindow, a change, close(), and a second
 * open() by the same name.
 */
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

#include "app/GridSetup.h"
#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "app/StatusNote.h"
#include "app/WindowMemory.h"
#include "db/Settings.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QAction>
#include <QGuiApplication>
#include <QMap>
#include <QScrollBar>
#include <QScreen>
#include <QtTest>

// Where the user leaves windows and grid columns is where they come back,
// and grids keep the chosen row in view.
class TestWindowMemory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    // Owned here: made in initTestCase() and deleted in cleanupTestCase(), while env and user
    // still exist.
    MdiMain *main = nullptr;

    QWidget *open(const QString &name)
    {
        // The portfolio chart opens from its menu item alone.
        QWidget *screen = name == QLatin1String("frmPortfolio")
            ? ShellFixture::openFromMenu(*main, QStringLiteral("mnuRepPortfolio"), name)
            : main->screens()->show(name);
        // Lets posted layout and resize events run, so that callers read the settled geometry.
        QCoreApplication::processEvents();
        return screen;
    }
    static QMdiSubWindow *frameOf(QWidget *screen)
    {
        // Null both when the screen did not open and when its parent is not a subwindow, so one
        // QVERIFY(frame) in the caller covers the two cases.
        return screen ? qobject_cast<QMdiSubWindow *>(screen->parentWidget()) : nullptr;
    }
    static void close(QWidget *screen)
    {
        closeScreen(screen);
        // Objects handed to deleteLater() would otherwise live on, as processEvents() alone does
        // not delete them here. After this call the caller's pointers to the screen and its frame
        // must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        env->useMasterFile(QStringLiteral("demo.mdb"), true);
        registerAllScreens();
        // Set before the first main window is built. mainWindowGeometryComesBack() closes a main
        // window in the middle of the run, and the tests after it still have to run.
        MdiMain::setEndProgramHandler([] {});
        main = new MdiMain;
        main->resize(1280, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void cleanupTestCase()
    {
        ScreenDriver::closeReportPreviews();
        delete main;
        // The handler is static and outlasts the window, so it is taken back only once the window
        // is gone.
        MdiMain::setEndProgramHandler(nullptr);
    }

    void screenComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("clients") << "frmClnt";
        QTest::newRow("task entry") << "frmLEntry";
        QTest::newRow("standard tasks") << "frmSTask";
        QTest::newRow("portfolio chart") << "frmPortfolio";
    }
    void screenComesBackWhereItWasLeft()
    {
        QFETCH(QString, name);
        QMdiSubWindow *frame = frameOf(open(name));
        QVERIFY(frame);
        // Grown and moved, but still inside the area (a screen is kept inside it).
        const QSize room = main->mdiArea()->viewport()->size() - QSize(37, 21);
        // The offset was taken off the room, so the far edges cannot pass the area. With a
        // viewport 1200 wide the room is 1163: a frame of 1150 would grow to 1190, is cut to 1163
        // and ends at 37 + 1163 = 1200.
        const QRect left(QPoint(37, 21), (frame->size() + QSize(40, 30)).boundedTo(room));
        frame->setGeometry(left);
        close(frame->widget());
        // Shows that the next open() builds a new screen, so the geometry compared below comes
        // from the store and not from a window that was still there.
        QVERIFY(!main->screens()->find(name));

        frame = frameOf(open(name));
        QVERIFY(frame);
        QCOMPARE(frame->geometry(), left);
        close(frame->widget());
    }

    void storedPlaceNeverHidesTheScreen()
    {
        // Stored by a larger main window, or by hand: the screen still opens
        // inside the area and no smaller than its controls need.
        Settings::setLayoutValue(QStringLiteral("frmSTask/geometry"), QRect(5000, 4000, 20, 10));
        QMdiSubWindow *frame = frameOf(open(QStringLiteral("frmSTask")));
        QVERIFY(frame);
        const QRect room = main->mdiArea()->viewport()->rect();
        // Only the top left corner is required to lie inside, because a screen whose least size
        // exceeds the area cannot fit whole.
        QVERIFY2(room.contains(frame->geometry().topLeft()), "the title bar is out of reach");
        QVERIFY2(frame->width() >= frame->minimumSizeHint().width(), qPrintable(QStringLiteral("%1 < %2").arg(frame->width()).arg(frame->minimumSizeHint().width())));
        QVERIFY(frame->height() >= frame->minimumSizeHint().height());
        close(frame->widget());
    }

    void fitInsideKeepsAWindowInTheRoom_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("fitted");
        const QRect room(0, 0, 800, 500);
        Q_UNUSED(room);
        QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QSize(100, 100) << QRect(10, 20, 300, 200);
        // The right edge would be at 700 + 300 = 1000, which is 200 past the room, so the left
        // edge moves from 700 to 500 and the size is kept.
        QTest::newRow("off the right moves in") << QRect(700, 20, 300, 200) << QSize(100, 100) << QRect(500, 20, 300, 200);
        QTest::newRow("off the top left moves in") << QRect(-50, -40, 300, 200) << QSize(100, 100) << QRect(0, 0, 300, 200);
        // Each direction is fitted by itself: the width is cut from 1200 to 800, which leaves only
        // 0 for the left edge, while top and height stay as wanted.
        QTest::newRow("wider than the room shrinks") << QRect(100, 50, 1200, 300) << QSize(100, 100) << QRect(0, 50, 800, 300);
        QTest::newRow("taller than the room shrinks") << QRect(100, 50, 300, 900) << QSize(100, 100) << QRect(100, 0, 300, 500);
        QTest::newRow("never below its least") << QRect(100, 50, 20, 10) << QSize(250, 150) << QRect(100, 50, 250, 150);
        // The least size wins over the room. The window then sticks out at the right and bottom,
        // and its top left corner goes to the room's own.
        QTest::newRow("least larger than the room") << QRect(300, 300, 900, 900) << QSize(1000, 600) << QRect(0, 0, 1000, 600);
    }
    void fitInsideKeepsAWindowInTheRoom()
    {
        QFETCH(QRect, wanted);
        QFETCH(QSize, least);
        QFETCH(QRect, fitted);
        // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the greatest size plays no part in
        // these rows.
        QCOMPARE(WindowMemory::fitInside(wanted, QRect(0, 0, 800, 500), least, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)), fitted);
    }

    // Stored by a larger main window (a larger screen, a smaller scale): each
    // screen comes back wholly inside the area, or at its top left no
    // larger than the area where its controls allow.
    void storedGeometryIsClampedToTheArea_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"frmJobCard", "frmReport", "frmMat", "frmClnt", "frmPortfolio"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void storedGeometryIsClampedToTheArea()
    {
        QFETCH(QString, name);
        const QRect room = main->mdiArea()->viewport()->rect();
        // Too large and too far out whatever the size of the area: half the width plus one and a
        // half widths ends at twice the area's width. In an area of 1200 by 600 this is 1800 by
        // 1200 at 600, 200.
        Settings::setLayoutValue(name + QStringLiteral("/geometry"),
                                 QRect(room.width() / 2, room.height() / 3, room.width() * 3 / 2, room.height() * 2));
        QMdiSubWindow *frame = frameOf(open(name));
        QVERIFY(frame);
        // The larger of the layout's hint and the explicitly set minimum, taken separately for
        // width and height.
        const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
        const QRect at = frame->geometry();
        QVERIFY(at.width() >= least.width() && at.height() >= least.height());
        if (least.width() <= room.width()) {
            // QRect::right() is left + width - 1, and both sides use it, so a screen that fills
            // the area exactly still passes.
            QVERIFY2(at.left() >= 0 && at.right() <= room.right(), qPrintable(QStringLiteral("%1..%2 in %3").arg(at.left()).arg(at.right()).arg(room.width())));
        } else {
            QCOMPARE(at.left(), 0);
        }
        if (least.height() <= room.height()) {
            QVERIFY2(at.top() >= 0 && at.bottom() <= room.bottom(), qPrintable(QStringLiteral("%1..%2 in %3").arg(at.top()).arg(at.bottom()).arg(room.height())));
        } else {
            QCOMPARE(at.top(), 0);
        }
        close(frame->widget());
        // Replaces the oversized place so that later tests opening the same screen do not start
        // from it. It comes after close(), since closing a screen stores its place.
        Settings::setLayoutValue(name + QStringLiteral("/geometry"), QVariant());
    }

    // In an area lower than a screen needs, the area's scroll bar comes in
    // and takes some of the width: the screen is fitted beside it, wholly in
    // view across, however wide it was left.
    void screenTallerThanTheAreaFitsBesideItsScrollBar_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"frmClnt", "frmEmp", "frmMat", "frmSTask"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screenTallerThanTheAreaFitsBesideItsScrollBar()
    {
        QFETCH(QString, name);
        const QString key = name + QStringLiteral("/geometry");
        // Opened once only to learn the least size of the screen, which the size of the main
        // window is then worked out from.
        QMdiSubWindow *probe = frameOf(open(name));
        QVERIFY(probe);
        const QSize least = probe->minimumSizeHint().expandedTo(probe->minimumSize());
        close(probe->widget());
        const QSize mainBefore = main->size();
        QWidget *viewport = main->mdiArea()->viewport();
        // Taking the viewport off the main window's size leaves what surrounds it, and adding the
        // wanted viewport gives the new outer size. With 1280 by 800 around a viewport of 1270 by
        // 700, and a least size of 500 by 400, the viewport should become 510 by 340 and the main
        // window 520 by 440.
        main->resize(main->size() - viewport->size() + QSize(least.width() + 10, least.height() - 60));
        QCoreApplication::processEvents();
        const QRect room = viewport->rect();
        // As wide as the area is without a scroll bar, so the screen has to give up width once the
        // bar appears.
        Settings::setLayoutValue(key, QRect(QPoint(0, 0), QSize(room.width(), least.height())));
        QMdiSubWindow *frame = frameOf(open(name));
        QVERIFY(frame);
        QCoreApplication::processEvents();
        const bool barShown = main->mdiArea()->verticalScrollBar()->isVisible();
        // The viewport is measured again because the scroll bar has narrowed it since room was
        // taken.
        const QRect at = frame->geometry(), shown = viewport->rect();
        // Everything is put back before the checks: a failing QVERIFY returns at once and would
        // leave the later tests with a small main window and this stored place.
        close(frame->widget());
        Settings::setLayoutValue(key, QVariant());
        main->resize(mainBefore);
        QCoreApplication::processEvents();
        QVERIFY(barShown);
        QVERIFY2(at.left() >= 0 && at.right() <= shown.right(),
                 qPrintable(QStringLiteral("%1..%2 beside a scroll bar, %3 wide").arg(at.left()).arg(at.right()).arg(shown.width())));
        QVERIFY(at.width() >= least.width());
    }

    void portfolioOpensReadable()
    {
        // With no usable place in the store, the screen has to choose its opening size itself.
        Settings::setLayoutValue(QStringLiteral("frmPortfolio/geometry"), QVariant());
        QMdiSubWindow *frame = frameOf(open(QStringLiteral("frmPortfolio")));
        QVERIFY(frame);
        QVERIFY2(frame->width() >= 600 && frame->height() >= 400,
                 qPrintable(QStringLiteral("%1x%2").arg(frame->width()).arg(frame->height())));
        QVERIFY(main->mdiArea()->viewport()->rect().contains(frame->geometry()));
        close(frame->widget());
    }

    void tileCellsAreEven_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        // One row for one or two windows, two rows for three to six, three rows for seven to nine.
        for (int n = 1; n <= 9; ++n)
            QTest::addRow("%d windows", n) << n << (n <= 1 ? 1 : n <= 2 ? 1 : n <= 6 ? 2 : 3);
    }
    void tileCellsAreEven()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        // Neither side divides evenly by 2 or 3, so the spare pixels have to go somewhere. Three
        // rows of 703 come to 234 or 235 each, which is why the checks below allow a difference of
        // one.
        const QRect room(0, 0, 1277, 703);
        const QList<QRect> cells = ScreenManager::tileCells(room, count);
        QCOMPARE(cells.size(), count);
        QMap<int, QList<QRect>> byRow;
        int area = 0;
        for (int i = 0; i < cells.size(); ++i) {
            QVERIFY(room.contains(cells[i]));
            // Cells that lie inside the room, do not overlap and add up to its area must cover it
            // without a gap; the three checks work only together.
            area += cells[i].width() * cells[i].height();
            // Keyed by the top edge, so cells of one row must share it exactly. QMap sorts its
            // keys, which makes first() the top row and last() the bottom one.
            byRow[cells[i].top()] << cells[i];
            for (int j = i + 1; j < cells.size(); ++j)
                QVERIFY2(!cells[i].intersects(cells[j]), "two cells overlap");
        }
        // Together they cover the room; rows as high as one another, the
        // windows of a row as wide as one another.
        QCOMPARE(area, room.width() * room.height());
        QCOMPARE(byRow.size(), rows);
        for (const QList<QRect> &row : std::as_const(byRow)) {
            for (const QRect &cell : row) {
                QVERIFY(qAbs(cell.width() - row.first().width()) <= 1);
                QVERIFY(qAbs(cell.height() - room.height() / rows) <= 1);
            }
        }
        // Every row is full but the first, which holds the windows opened
        // first: no later window is wider than a column.
        const qsizetype columns = byRow.last().size();
        // The bottom row gives the number of columns. Seven windows in three rows must be 1, 3 and
        // 3; with a single row this compares the row with itself and the loop below does not run.
        QVERIFY(byRow.first().size() <= columns);
        for (auto row = std::next(byRow.cbegin()); row != byRow.cend(); ++row)
            QCOMPARE(row->size(), columns);
        QCOMPARE(byRow.first().first(), cells.first());
    }

    void windowTileSharesTheAreaEvenly()
    {
        QStringList names = {QStringLiteral("frmSTask"), QStringLiteral("frmClnt"), QStringLiteral("frmEmp")};
        QList<QMdiSubWindow *> frames;
        for (const QString &name : names)
            frames << frameOf(open(name));
        for (QMdiSubWindow *frame : frames)
            QVERIFY(frame);
        // One of them maximised: tiling restores it.
        frames.first()->showMaximized();
        auto *tile = main->findChild<QAction *>(QStringLiteral("mnuWindTile"));
        QVERIFY(tile);
        tile->trigger();
        QCoreApplication::processEvents();
        // Measured from the area's contents rather than its viewport, which shrinks when scroll
        // bars show. The rectangle starts at 0, 0 because subwindow positions count from the
        // viewport's corner.
        const QList<QRect> cells =
            ScreenManager::tileCells(QRect(QPoint(), main->mdiArea()->contentsRect().size()), int(frames.size()));
        for (int i = 0; i < frames.size(); ++i) {
            QMdiSubWindow *frame = frames[i];
            QVERIFY(!frame->isMaximized());
            const QSize least = frame->minimumSizeHint();
            QCOMPARE(frame->geometry().topLeft(), cells[i].topLeft());
            // A screen that needs more than its cell keeps its least size and reaches over its
            // neighbour: a cell of 640 and a least width of 700 give 700. The top left corner
            // still matches the cell.
            QCOMPARE(frame->width(), qMax(cells[i].width(), least.width()));
            QCOMPARE(frame->height(), qMax(cells[i].height(), least.height()));
            // No window takes much more than its share of the width (the one
            // restored from maximised is checked by its cell above).
            if (i > 0)
                QVERIFY2(frame->width() <= qMax(least.width(), main->mdiArea()->contentsRect().width() / 2 + 1),
                     qPrintable(QString::number(frame->width())));
        }
        for (QMdiSubWindow *frame : frames)
            close(frame->widget());
    }

    void screenBesideAMaximisedOneKeepsItsSize()
    {
        QMdiSubWindow *list = frameOf(open(QStringLiteral("frmJobList")));
        // By default QMdiArea maximises the next window activated while the active one is
        // maximised, so the list has to be maximised for the check on the second screen to mean
        // anything.
        QVERIFY(list && list->isMaximized());
        QMdiSubWindow *entry = frameOf(open(QStringLiteral("frmLEntry")));
        QVERIFY(entry);
        QVERIFY(!entry->isMaximized());
        close(entry->widget());
        close(list->widget());
    }

    void areaScrollsToALargeScreen()
    {
        // QMdiArea starts with both scroll bars always off, which would leave parts of a screen
        // larger than the area out of reach.
        QCOMPARE(main->mdiArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(main->mdiArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void columnWidthsComeBack()
    {
        QWidget *screen = open(QStringLiteral("frmClnt"));
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        QVERIFY(grid && grid->model()->columnCount() > 2);
        // Column 1 is never the last one, as more than two columns were required above. The last
        // column is stretched to fill the grid, so its width would say nothing about what was
        // stored.
        grid->horizontalHeader()->resizeSection(1, 211);
        close(screen);

        screen = open(QStringLiteral("frmClnt"));
        grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 211);
        // The key is made from the reopened grid, so it must come out the same for each new
        // instance of the screen.
        QVERIFY(Settings::layoutValue(GridSetup::widthsKey(grid)).isValid());
        close(screen);
    }

    // A grid that owns its model (a QTableWidget) loses its header before
    // the model, which reports a reset as it clears on the way out.
    void screenWithOwnModelGridClosesCleanly()
    {
        auto screen = std::make_unique<QWidget>();
        screen->setObjectName(QStringLiteral("frmGridOwner"));
        auto *grid = new QTableWidget(3, 2, screen.get());
        grid->setObjectName(QStringLiteral("dbgOwned"));
        grid->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Note")});
        for (int r = 0; r < 3; ++r)
            grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("row %1").arg(r)));
        GridSetup::applyTo(screen.get());
        screen->show();
        grid->setCurrentCell(2, 1);
        // Column 0 is checked because the last column may be wide from stretching alone, whatever
        // its caption needs.
        QVERIFY(grid->horizontalHeader()->sectionSize(0) >= grid->horizontalHeader()->sectionSizeHint(0));
        // Destroying the screen is the step under test: it takes the grid, its header and its
        // model along, and the test passes if nothing crashes on the way.
        screen.reset();
    }

    void gridsFitCaptionsAndStretch()
    {
        QWidget *screen = open(QStringLiteral("frmMat"));
        for (QTableView *grid : screen->findChildren<QTableView *>()) {
            const QHeaderView *header = grid->horizontalHeader();
            QVERIFY(header->stretchLastSection());
            for (int c = 0; c < header->count(); ++c) {
                // Stretching the last section is a separate flag of the header and leaves its
                // resize mode alone, so the last column reports Interactive too.
                QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
                QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
            }
        }
        close(screen);
    }

    void headingClickShowsTheOrder()
    {
        QWidget *screen = open(QStringLiteral("frmClnt"));
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        QHeaderView *header = grid->horizontalHeader();
        // The middle of the heading keeps clear of its edges, where a press would start a resize
        // instead of a sort. A section at 200 that is 80 wide is clicked at 240; the position
        // already allows for sideways scrolling.
        const QPoint middle(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        // The click goes to the viewport because the header is a scroll area and receives its
        // mouse events there.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 2);
        close(screen);
    }

    void mainWindowGeometryComesBack()
    {
        // Sizes that fit the screen the test runs on.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Small enough to need no fitting: at an offset of 20, 30 it leaves 80 pixels free at the
        // right and 50 at the bottom, so the size must come back unchanged.
        const QSize left = available.size() - QSize(100, 80);
        QMainWindow window;
        window.setGeometry(QRect(available.topLeft() + QPoint(20, 30), left));
        WindowMemory::saveMainWindow(&window);
        QMainWindow again;
        QVERIFY(WindowMemory::restoreMainWindow(&again));
        QCOMPARE(again.geometry().size(), left);

        // Closing the main window stores its geometry.
        Settings::setLayoutValue(QStringLiteral("mdiMain/geometry"), QVariant());
        // Built after the stored geometry is cleared, so the size that third gets below must come
        // from closing this window.
        MdiMain other;
        other.resize(left - QSize(30, 20));
        other.show();
        // Read back from the window instead of reusing the requested size, since its minimum size
        // may have made it larger.
        const QSize closedAt = other.size();
        other.close();
        QMainWindow third;
        // With the same least size as the closed window, the restored size is not held to
        // different limits.
        third.setMinimumSize(other.minimumSize());
        QVERIFY(WindowMemory::restoreMainWindow(&third));
        QCOMPARE(third.geometry().size(), closedAt);
    }

    // Stored on a larger screen: the main window comes back inside this one.
    void mainWindowStaysOnTheScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QMainWindow window;
        // Larger than the screen as well as moved. On an available area of 1920 by 1080 it is 2620
        // by 1580 at 300, 200, so restoring has to correct both size and position.
        window.setGeometry(QRect(available.topLeft() + QPoint(300, 200), available.size() + QSize(700, 500)));
        WindowMemory::saveMainWindow(&window);
        QMainWindow again;
        QVERIFY(WindowMemory::restoreMainWindow(&again));
        QVERIFY2(available.contains(again.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(again.x()).arg(again.y()).arg(again.width()).arg(again.height())));
    }

    void addedRowIsChosenAndInView()
    {
        QWidget *screen = open(QStringLiteral("frmClnt"));
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        // The name sorts after ordinary ones, so in a list ordered by name the new row comes near
        // the end, where the grid may have to scroll to show it.
        screen->findChild<QLineEdit *>(QStringLiteral("txtClient"))->setText(QStringLiteral("Zz Last Client"));
        screen->findChild<QLineEdit *>(QStringLiteral("txtCCode"))->setText(QStringLiteral("ZZL"));
        screen->findChild<QPushButton *>(QStringLiteral("cmdCAdd"))->click();
        QCoreApplication::processEvents();
        const QModelIndex current = grid->currentIndex();
        QVERIFY(current.isValid());
        // Looks for the name in the chosen row only and in whichever column holds it. The result
        // -1 means that some other row is chosen.
        const int clientColumn = [&] {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(current.row(), c).data().toString() == QLatin1String("Zz Last Client"))
                    return c;
            return -1;
        }();
        QVERIFY2(clientColumn >= 0, "the added client is not the chosen row");
        // visualRect() is in viewport coordinates, so a row scrolled out of view lies outside the
        // viewport's rectangle. A partly visible row passes.
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(current.row(), 0))));
        QCOMPARE(StatusNote::current(), QStringLiteral("Entry added"));
        close(screen);
    }
};

QTEST_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
