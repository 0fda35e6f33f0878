#include "LayoutCheck.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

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

// Every registered screen, opened as a user opens it in a main window of
// 1280×800 physical pixels (run once at scale 1 and once with
// QT_SCALE_FACTOR=1.5): nothing cut off or lying over another control, no
// grid heading cut short, and a screen larger than the area reachable by
// scrolling.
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
        for (const QString &name : ScreenRegistry::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void screenFits()
    {
        QFETCH(QString, name);
        QWidget *screen = main->screens()->show(name);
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
        // Widened to a full-HD screen, one-line fields keep their width.
        QWidget *frame = screen->isWindow() ? screen : screen->parentWidget();
        QMap<QWidget *, int> opening;
        for (QWidget *field : oneLineFields(screen))
            opening.insert(field, field->width());
        frame->resize(1900, frame->height());
        QCoreApplication::processEvents();
        for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
            if (it.key()->width() > it.value())
                faults << QStringLiteral("%1 widened from %2 to %3 px").arg(it.key()->objectName()).arg(it.value()).arg(it.key()->width());
        }
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

private:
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
