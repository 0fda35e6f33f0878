#include "LayoutCheck.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

#include "app/FieldWidths.h"
#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QtTest>

// Every screen, opened as a user opens it in a main window of 1280×800
// physical pixels (run once at scale 1 and once with QT_SCALE_FACTOR=1.5):
// nothing cut off or lying over another control, no grid heading cut short,
// every grid column in view, fields wide enough for their values and growing
// with the screen, drop-down lists as wide as their items, the screen inside
// the area, and a screen larger than the area reachable by scrolling.
class TestScreenLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    TestEnvironment *env = nullptr;
    ScriptedMessages *user = nullptr;
    MdiMain *main = nullptr;

private slots:
    void initTestCase()
    {
        const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
            : 1.0;
        shell = std::make_unique<ShellFixture>(QSize(1280, 800) / scale);
        env = &shell->env;
        user = &shell->user;
        main = shell->main;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void cleanupTestCase()
    {
        shell.reset();
    }

    void screenFits_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : everyScreen())
            QTest::newRow(qPrintable(name)) << name;
    }

    void screenFits()
    {
        QFETCH(QString, name);
        QWidget *screen = open(name);
        QVERIFY2(screen, "the screen did not open");
        QCoreApplication::processEvents();
        QStringList faults;
        faults << LayoutCheck::undersized(screen) << LayoutCheck::clipped(screen) << LayoutCheck::overlapping(screen)
               << LayoutCheck::elidedHeadings(screen);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget())) {
            // Larger than the area: the area scrolls to every part of it.
            const QMdiArea *area = main->mdiArea();
            const QSize room = area->viewport()->size();
            if (!sub->isMaximized() && (sub->width() > room.width() || sub->height() > room.height())) {
                QCoreApplication::processEvents();
                const bool scrolls = (sub->width() <= room.width() || area->horizontalScrollBar()->maximum() > 0)
                    && (sub->height() <= room.height() || area->verticalScrollBar()->maximum() > 0);
                if (!scrolls)
                    faults << QStringLiteral("%1x%2 in an area of %3x%4 that does not scroll")
                                  .arg(sub->width()).arg(sub->height()).arg(room.width()).arg(room.height());
            }
        }
        // Every column of every grid in view at the opening size (the area
        // allowing).
        QWidget *frame = screen->isWindow() ? screen : screen->parentWidget();
        if (frame->width() < main->mdiArea()->viewport()->width())
            faults << LayoutCheck::hiddenColumns(screen);
        // Text fields and list boxes show a typical value; lists drop down as
        // wide as their longest item.
        faults << LayoutCheck::narrowFields(screen, FieldWidths::kTypicalChars) << LayoutCheck::narrowPopups(screen);
        // Widened by 600 px, text fields and list boxes grow with it; date
        // pickers and number boxes keep their width.
        QMap<QWidget *, int> opening, around;
        for (QWidget *field : oneLineFields(screen)) {
            opening.insert(field, field->width());
            around.insert(field, field->parentWidget()->width());
        }
        frame->resize(frame->width() + 600, frame->height());
        QCoreApplication::processEvents();
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
            // A field grows where the part of the screen holding it grows.
            const bool grows = !qobject_cast<QAbstractSpinBox *>(it.key())
                && it.key()->parentWidget()->width() > around.value(it.key());
            if (grows && it.key()->width() <= it.value())
                faults << QStringLiteral("%1 stayed %2 px wide").arg(it.key()->objectName()).arg(it.value());
            if (qobject_cast<QAbstractSpinBox *>(it.key()) && it.key()->width() != it.value())
                faults << QStringLiteral("%1 widened from %2 to %3 px").arg(it.key()->objectName()).arg(it.value()).arg(it.key()->width());
        }
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // Opened at its own size, every screen lies inside the area when its
    // controls allow; maximised, it is no wider than the area.
    void screenOpensInsideTheArea_data()
    {
        screenFits_data();
    }
    void screenOpensInsideTheArea()
    {
        QFETCH(QString, name);
        QWidget *screen = open(name);
        QVERIFY2(screen, "the screen did not open");
        QCoreApplication::processEvents();
        QStringList faults;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget())) {
            const QRect room = main->mdiArea()->viewport()->rect();
            const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            if (sub->isMaximized()) {
                QVERIFY2(sub->width() <= room.width(),
                         qPrintable(QStringLiteral("maximised %1 px wide in an area of %2").arg(sub->width()).arg(room.width())));
            } else {
                if (least.width() <= room.width() && (sub->x() < 0 || sub->geometry().right() > room.right()))
                    faults << QStringLiteral("columns %1..%2 in an area %3 wide").arg(sub->x()).arg(sub->geometry().right()).arg(room.width());
                if (least.height() <= room.height() && (sub->y() < 0 || sub->geometry().bottom() > room.bottom()))
                    faults << QStringLiteral("rows %1..%2 in an area %3 high").arg(sub->y()).arg(sub->geometry().bottom()).arg(room.height());
            }
        }
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

private:
    // Every screen a user can open: the registered ones and those only a
    // menu item opens.
    static QStringList everyScreen()
    {
        QStringList names = ScreenRegistry::names();
        for (const ShellFixture::ScreenMenuItem &item : ShellFixture::screenMenuItems()) {
            if (!names.contains(QLatin1String(item.screen)))
                names << QLatin1String(item.screen);
        }
        return names;
    }

    QWidget *open(const QString &name)
    {
        for (const ShellFixture::ScreenMenuItem &item : ShellFixture::screenMenuItems()) {
            if (name == QLatin1String(item.screen) && !ScreenRegistry::names().contains(name))
                return ShellFixture::openFromMenu(*main, QLatin1String(item.item), name);
        }
        return main->screens()->show(name);
    }

    // The text fields, list boxes and date pickers shown on a screen.
    static QList<QWidget *> oneLineFields(QWidget *screen)
    {
        QList<QWidget *> out;
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                || (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())
                    && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
                out << w;
        }
        return out;
    }
};

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
