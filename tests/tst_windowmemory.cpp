#include "ScreenDriver.h"
#include "ScriptedMessages.h"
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
#include <QtTest>

// Where the user leaves windows and grid columns is where they come back,
// and grids keep the chosen row in view.
class TestWindowMemory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    MdiMain *main = nullptr;

    QWidget *open(const QString &name)
    {
        QWidget *screen = main->screens()->show(name);
        QCoreApplication::processEvents();
        return screen;
    }
    static QMdiSubWindow *frameOf(QWidget *screen)
    {
        return screen ? qobject_cast<QMdiSubWindow *>(screen->parentWidget()) : nullptr;
    }
    static void close(QWidget *screen)
    {
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        env->useMasterFile(QStringLiteral("demo.mdb"), true);
        registerAllScreens();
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
        MdiMain::setEndProgramHandler(nullptr);
    }

    void screenComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("clients") << "frmClnt";
        QTest::newRow("task entry") << "frmLEntry";
        QTest::newRow("standard tasks") << "frmSTask";
    }
    void screenComesBackWhereItWasLeft()
    {
        QFETCH(QString, name);
        QMdiSubWindow *frame = frameOf(open(name));
        QVERIFY(frame);
        // Grown and moved, but still inside the area (a screen is kept inside it).
        const QSize room = main->mdiArea()->viewport()->size() - QSize(37, 21);
        const QRect left(QPoint(37, 21), (frame->size() + QSize(40, 30)).boundedTo(room));
        frame->setGeometry(left);
        close(frame->widget());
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
        QVERIFY2(room.contains(frame->geometry().topLeft()), "the title bar is out of reach");
        QVERIFY2(frame->width() >= frame->minimumSizeHint().width(), qPrintable(QStringLiteral("%1 < %2").arg(frame->width()).arg(frame->minimumSizeHint().width())));
        QVERIFY(frame->height() >= frame->minimumSizeHint().height());
        close(frame->widget());
    }

    void screenBesideAMaximisedOneKeepsItsSize()
    {
        QMdiSubWindow *list = frameOf(open(QStringLiteral("frmJobList")));
        QVERIFY(list && list->isMaximized());
        QMdiSubWindow *entry = frameOf(open(QStringLiteral("frmLEntry")));
        QVERIFY(entry);
        QVERIFY(!entry->isMaximized());
        close(entry->widget());
        close(list->widget());
    }

    void areaScrollsToALargeScreen()
    {
        QCOMPARE(main->mdiArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(main->mdiArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void columnWidthsComeBack()
    {
        QWidget *screen = open(QStringLiteral("frmClnt"));
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        QVERIFY(grid && grid->model()->columnCount() > 2);
        grid->horizontalHeader()->resizeSection(1, 211);
        close(screen);

        screen = open(QStringLiteral("frmClnt"));
        grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 211);
        QVERIFY(Settings::layoutValue(GridSetup::widthsKey(grid)).isValid());
        close(screen);
    }

    void gridsFitCaptionsAndStretch()
    {
        QWidget *screen = open(QStringLiteral("frmMat"));
        for (QTableView *grid : screen->findChildren<QTableView *>()) {
            const QHeaderView *header = grid->horizontalHeader();
            QVERIFY(header->stretchLastSection());
            for (int c = 0; c < header->count(); ++c) {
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
        const QPoint middle(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 2);
        close(screen);
    }

    void mainWindowGeometryComesBack()
    {
        QMainWindow window;
        window.setGeometry(60, 70, 900, 600);
        WindowMemory::saveMainWindow(&window);
        QMainWindow again;
        QVERIFY(WindowMemory::restoreMainWindow(&again));
        QCOMPARE(again.geometry().size(), QSize(900, 600));

        // Closing the main window stores its geometry.
        Settings::setLayoutValue(QStringLiteral("mdiMain/geometry"), QVariant());
        MdiMain other;
        other.resize(1000, 700);
        other.show();
        other.close();
        QMainWindow third;
        QVERIFY(WindowMemory::restoreMainWindow(&third));
        QCOMPARE(third.geometry().size(), QSize(1000, 700));
    }

    void addedRowIsChosenAndInView()
    {
        QWidget *screen = open(QStringLiteral("frmClnt"));
        auto *grid = screen->findChild<QTableView *>(QStringLiteral("dbgClients"));
        screen->findChild<QLineEdit *>(QStringLiteral("txtClient"))->setText(QStringLiteral("Zz Last Client"));
        screen->findChild<QLineEdit *>(QStringLiteral("txtCCode"))->setText(QStringLiteral("ZZL"));
        screen->findChild<QPushButton *>(QStringLiteral("cmdCAdd"))->click();
        QCoreApplication::processEvents();
        const QModelIndex current = grid->currentIndex();
        QVERIFY(current.isValid());
        const int clientColumn = [&] {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(current.row(), c).data().toString() == QLatin1String("Zz Last Client"))
                    return c;
            return -1;
        }();
        QVERIFY2(clientColumn >= 0, "the added client is not the chosen row");
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(current.row(), 0))));
        QCOMPARE(StatusNote::current(), QStringLiteral("Entry added"));
        close(screen);
    }
};

QTEST_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
