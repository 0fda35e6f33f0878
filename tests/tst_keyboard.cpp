#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/RecordSet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The keyboard rules of the screens, as a table of key and effect.
class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    MdiMain *main = nullptr;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        env->useMasterFile(QStringLiteral("demo.mdb"), true);
        registerAllScreens();
        main = new MdiMain;
        main->resize(1280, 800);
        main->show();
    }

    void cleanupTestCase()
    {
        ScreenDriver::closeReportPreviews();
        delete main;
    }

    void keys_data()
    {
        QTest::addColumn<QString>("where");   // window, and the control holding the focus
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Enter in the tip presses OK") << "tip" << int(Qt::Key_Return) << 0 << "closed";
        QTest::newRow("Esc in the tip presses OK") << "tip" << int(Qt::Key_Escape) << 0 << "closed";
        QTest::newRow("Enter in About presses OK") << "about" << int(Qt::Key_Return) << 0 << "closed";
        QTest::newRow("Enter on Delete deletes nothing") << "frmClnt/cmdCDel" << int(Qt::Key_Return) << 0 << "nothing asked";
        QTest::newRow("Enter on Labour's Delete deletes nothing") << "frmEmp/cmdEDel" << int(Qt::Key_Enter) << 0 << "nothing asked";
        QTest::newRow("Enter in a field presses the default button") << "frmNewMast/txtNew" << int(Qt::Key_Return) << 0 << "default pressed";
        QTest::newRow("Alt+Down opens a list") << "frmLEntry/dbcPEmp" << int(Qt::Key_Down) << int(Qt::AltModifier) << "list open";
    }

    void keys()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        user->clear();
        QPointer<QWidget> window;
        QWidget *target = nullptr;
        if (where == QLatin1String("tip")) {
            window = main->showTipOfTheDay();
            target = window;
        } else if (where == QLatin1String("about")) {
            window = main->showAbout();
            target = window;
        } else {
            const QStringList parts = where.split(QLatin1Char('/'));
            window = main->screens()->show(parts.at(0));
            QVERIFY(window);
            target = window->findChild<QWidget *>(parts.at(1));
            if (!target)
                QSKIP("the screen has no such control");
            target->setEnabled(true);
        }
        int pressed = 0;
        QObject counting;  // the counting ends with this row
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->isDefault())
                connect(button, &QPushButton::pressed, &counting, [&pressed] { ++pressed; });
        }
        window->activateWindow();
        target->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();

        if (effect == QLatin1String("closed")) {
            QVERIFY(!window || !window->isVisible());
        } else if (effect == QLatin1String("nothing asked")) {
            QVERIFY2(user->shown.isEmpty(), "Enter pressed Delete");
            closeScreen(window);
        } else if (effect == QLatin1String("default pressed")) {
            QCOMPARE(pressed, 1);
            closeScreen(window);
        } else if (effect == QLatin1String("list open")) {
            auto *list = qobject_cast<QComboBox *>(target);
            QVERIFY(list && list->view()->isVisible());
            list->hidePopup();
            closeScreen(window);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A date picker is one stop of the Tab key: its parts never take the
    // focus on their own.
    void datePickerIsOneTabStop_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ScreenRegistry::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void datePickerIsOneTabStop()
    {
        QFETCH(QString, name);
        QWidget *screen = main->screens()->show(name);
        QVERIFY(screen);
        for (QDateEdit *picker : screen->findChildren<QDateEdit *>()) {
            for (QWidget *part : picker->findChildren<QWidget *>()) {
                if (part->isWindow())
                    continue;
                const bool ownStop = (part->focusPolicy() & Qt::TabFocus) && part->focusProxy() == nullptr
                    && part->isVisibleTo(picker) && part != picker && !part->parentWidget()->inherits("QCalendarWidget");
                QVERIFY2(!ownStop || part->focusProxy() == picker || picker->focusProxy() == part,
                         qPrintable(picker->objectName() + QLatin1Char('/') + part->objectName()));
            }
        }
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
