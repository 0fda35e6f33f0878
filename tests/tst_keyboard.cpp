/*
 * Presses keys on the program's own windows and checks what follows, reading any message from a
 * scripted user instead of a real box. One shell is built for the whole run and shared by all
 * tests, so a row that runs to its end leaves its window closed and flushes pending deletions
 * before the next one starts. The data functions name a control as window/control; the tests split
 * that at the slash, open the window through the shell and look the control up by its object name.
 */
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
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
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The keyboard rules of the screens, as a table of key and effect.
class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Borrowed from the shell: env and user are addresses of its members, so none of these
    // pointers may be used after cleanupTestCase() has reset it.
    TestEnvironment *env = nullptr;
    ScriptedMessages *user = nullptr;
    MdiMain *main = nullptr;

private slots:
    void initTestCase()
    {
        shell = std::make_unique<ShellFixture>();
        env = &shell->env;
        user = &shell->user;
        main = shell->main;
    }

    void cleanupTestCase()
    {
        shell.reset();
    }

    // The effect must be one of the four words that keys() compares with; a row with another word
    // would press its key and check nothing.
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
        // Key_Enter is the key of the number pad and Key_Return the main one; Qt reports them as
        // different keys, so both are covered on Delete buttons.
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
        // A window may delete itself when the key closes it; the QPointer then turns null instead
        // of dangling.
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
            // A disabled control takes neither focus nor keys, so it is enabled by force: the row
            // is about the key, not about when the screen offers the control.
            target->setEnabled(true);
        }
        int pressed = 0;
        // It is the context object of the connections below, which capture pressed by reference.
        // Being declared after pressed it is destroyed first, and that cuts the connections before
        // the counter goes, even if the window lives longer.
        QObject counting;  // the counting ends with this row
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->isDefault())
                connect(button, &QPushButton::pressed, &counting, [&pressed] { ++pressed; });
        }
        window->activateWindow();
        target->setFocus();
        // Lets the activation and the focus change arrive before the key is sent.
        QCoreApplication::processEvents();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();

        if (effect == QLatin1String("closed")) {
            // Both outcomes count as closed: the window is already deleted, or it is only hidden.
            QVERIFY(!window || !window->isVisible());
        } else if (effect == QLatin1String("nothing asked")) {
            // The list was emptied at the start of the row, so any entry comes from opening the
            // screen or from this key.
            QVERIFY2(user->shown.isEmpty(), "Enter pressed Delete");
            closeScreen(window);
        } else if (effect == QLatin1String("default pressed")) {
            QCOMPARE(pressed, 1);
            closeScreen(window);
        } else if (effect == QLatin1String("list open")) {
            auto *list = qobject_cast<QComboBox *>(target);
            QVERIFY(list && list->view()->isVisible());
            // An open popup holds the input, so it goes before its screen does.
            list->hidePopup();
            closeScreen(window);
        }
        // processEvents() leaves deleteLater() requests waiting; sending them here destroys the
        // closed window before the next row opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Typing the first letters of an entry of an editable list, in any
    // letter case, completes it; a text the list does not hold stays as typed.
    void typeAheadInEditableLists_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("listed");
        QTest::newRow("project card's client, listed") << "frmJobCard/dbcClient" << true;
        QTest::newRow("project card's leader, listed") << "frmJobCard/dbcProLead" << true;
        QTest::newRow("project card's task, listed") << "frmJobCard/dbcTask" << true;
        QTest::newRow("project card's client, new name") << "frmJobCard/dbcClient" << false;
    }
    void typeAheadInEditableLists()
    {
        QFETCH(QString, where);
        QFETCH(bool, listed);
        const QStringList parts = where.split(QLatin1Char('/'));
        QPointer<QWidget> window = main->screens()->show(parts.at(0));
        QVERIFY(window);
        auto *box = window->findChild<QComboBox *>(parts.at(1));
        QVERIFY(box && box->isEditable());
        box->setEnabled(true);
        window->activateWindow();
        box->setFocus();
        QCoreApplication::processEvents();
        QString entry;
        // Stops at the first entry of two letters or more, passing over blank or one-letter ones;
        // a list without such an entry fails the check below.
        for (int i = 0; i < box->count() && entry.size() < 2; ++i)
            entry = box->itemText(i);
        QVERIFY2(entry.size() >= 2, "the demo file fills the list");
        box->lineEdit()->clear();
        // The first two letters in the other letter case.
        QString typed = entry.left(2);
        // "Acme" gives "Ac", typed as "aC". Characters without case, such as digits, stay as they
        // are.
        for (QChar &c : typed)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (!listed)
            typed = QStringLiteral("Zqx");
        QTest::keyClicks(box->lineEdit(), typed);
        if (listed) {
            // Another entry may share the two letters, so only the prefix is compared; the next
            // check asks that the whole text is an entry of the list.
            QVERIFY2(box->currentText().startsWith(entry.left(2), Qt::CaseInsensitive), qPrintable(box->currentText()));
            QCOMPARE(box->findText(box->currentText(), Qt::MatchFixedString) >= 0, true);
            // The completed tail stays selected, so the next letter typed replaces it: "aC" typed
            // for "Acme" leaves "me" selected.
            QCOMPARE(box->lineEdit()->selectedText(), box->currentText().mid(2));
        } else {
            QCOMPARE(box->currentText(), typed);
        }
        closeScreen(window);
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
                // Popups such as a calendar are windows of their own and lie outside the screen's
                // tab order.
                if (part->isWindow())
                    continue;
                // A part is a stop of its own if Tab can reach it, it is visible and it hands its
                // focus to no other widget. Such a part passes only when the picker itself passes
                // its focus on to it, so that the two are still one stop.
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
