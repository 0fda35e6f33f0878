/*
 * Builds the tip window over tips files that the tests write themselves and compares its list,
 * label and check box with what those files and the settings hold. Each test starts with a new
 * TestEnvironment and a folder that ProgramFolder is pointed at. The tips file has to be written
 * before FrmTip is constructed, because its list and label are read straight after construction.
 * Check box results are read back through Settings, while the choice of a tip number is tested
 * apart from the window, with fixed numbers.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/FrmTip.h"
#include "app/ProgramFolder.h"
#include "db/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSet>
#include <QtTest>

class TestTips : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString folder;

    void writeTips(const QByteArray &content)
    {
        // The file is opened without QIODevice::Text, so the CR LF and LF breaks of the test rows
        // reach the disk unchanged. QFile closes as it leaves scope, which puts the content on
        // disk before the caller builds the window.
        QFile file(folder + QStringLiteral("/TIPOFDAY.TXT"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QString shownTip(FrmTip &tip)
    {
        return tip.findChild<QLabel *>(QStringLiteral("lblTipText"))->text();
    }

    static QCheckBox *box(FrmTip &tip) { return tip.findChild<QCheckBox *>(QStringLiteral("chkLoadTipsAtStartup")); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // absolutePath() cuts off the last part of the path, so x only fills the place of a file
        // name and is not created here.
        folder = QFileInfo(env->scratchPath(QStringLiteral("program/x"))).absolutePath();
        QDir().mkpath(folder);
        ProgramFolder::setPath(folder);
    }

    void cleanup()
    {
        // The path is set through a static call and would outlast the test, so it is replaced
        // before the environment is destroyed.
        ProgramFolder::setPath(QString());
        env.reset();
    }

    void windowAndControls()
    {
        writeTips("One tip\n");
        FrmTip tip;
        QCOMPARE(tip.objectName(), QStringLiteral("frmTip"));
        QCOMPARE(tip.windowTitle(), QStringLiteral("Tip of the Day"));
        QCOMPARE(tip.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Important..."));
        QCOMPARE(box(tip)->text(), QStringLiteral("&Show Tip at Startup"));
        QVERIFY(box(tip)->isChecked());
        auto *ok = tip.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QVERIFY(!tip.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!tip.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(tip.findChild<QWidget *>(QStringLiteral("Picture1")));
    }

    void threeLineFileShowsEachTipAtRandom()
    {
        writeTips("First tip\nSecond tip\nThird tip\n");
        const QStringList all = {"First tip", "Second tip", "Third tip"};
        QSet<QString> seen;
        // The tip is picked as the window is built, so each round needs a new window. With even
        // draws one given tip stays away with a chance of (2/3)^200, about 6e-36, or about 2e-35
        // for the three together.
        for (int i = 0; i < 200; ++i) {
            FrmTip tip;
            QCOMPARE(tip.tips(), all);
            const QString shown = shownTip(tip);
            QVERIFY2(all.contains(shown), qPrintable(shown));
            seen.insert(shown);
        }
        // 200 openings miss one of three tips with a chance below 1e-34.
        QCOMPARE(seen.size(), 3);
    }

    void tipNumber_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Tip numbers start at 1 and the rows follow the whole part of r * count, plus 1: 0.5 * 12
        // is 6 and gives 7, while 0.999999 * 3 stays below 3 and gives 3.
        QTest::newRow("lowest") << 0.0 << 3 << 1;
        QTest::newRow("just under a third") << 0.3333 << 3 << 1;
        // In double arithmetic the product with 3 rounds to exactly 1.0, so this is the lowest
        // step to the second tip.
        QTest::newRow("a third") << 1.0 / 3.0 << 3 << 2;
        QTest::newRow("middle") << 0.5 << 3 << 2;
        QTest::newRow("highest") << 0.999999 << 3 << 3;
        QTest::newRow("one tip") << 0.75 << 1 << 1;
        QTest::newRow("twelve tips") << 0.5 << 12 << 7;
    }

    void tipNumber()
    {
        QFETCH(double, r);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(FrmTip::tipNumber(r, count), expected);
    }

    void linesOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("tips");
        // A line break ends a tip and does not begin another: "a\nb" and "a\nb\n" both hold two
        // tips, while an empty line between two others is a tip of its own.
        QTest::newRow("no final line break") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines count") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("CR LF line breaks") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("one line") << QByteArray("only\n") << QStringList{"only"};
        QTest::newRow("mark-up shown as written") << QByteArray("<b>bold</b>\n") << QStringList{"<b>bold</b>"};
    }

    void linesOfTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, tips);
        writeTips(content);
        FrmTip tip;
        QCOMPARE(tip.tips(), tips);
        QVERIFY(tips.contains(shownTip(tip)));
        // text() returns the same string in either format, so the format needs its own check:
        // under QLabel's default, AutoText, the mark-up row would be drawn in bold without its
        // tags.
        QCOMPARE(tip.findChild<QLabel *>(QStringLiteral("lblTipText"))->textFormat(), Qt::PlainText);
    }

    void emptyFileLeavesTheLabelEmpty()
    {
        writeTips("");
        FrmTip tip;
        // A file of no bytes gives no tips at all, not one empty tip, so there is nothing to pick
        // from.
        QVERIFY(tip.tips().isEmpty());
        QCOMPARE(shownTip(tip), QString());
    }

    void missingFileExplainsHowToMakeOne()
    {
        QVERIFY(!QFile::exists(folder + QStringLiteral("/TIPOFDAY.TXT")));
        // Set up before the window so that it is in place while the window opens. Its list staying
        // empty shows that the explanation comes in the label alone.
        ScriptedMessages user;
        FrmTip tip;
        QCOMPARE(shownTip(tip), QStringLiteral("That the TIPOFDAY.TXT file was not found? \n\n"
                                               "Create a text file named TIPOFDAY.TXT using NotePad with 1 tip per "
                                               "line. Then place it in the same directory as the application. "));
        QVERIFY(user.shown.isEmpty());
    }

    void openingStoresNothing_data()
    {
        QTest::addColumn<QString>("stored");  // empty: absent
        QTest::newRow("absent") << QString();
        QTest::newRow("0") << "0";
        QTest::newRow("1") << "1";
    }

    // Opening checks an already checked box: the setting is not written.
    void openingStoresNothing()
    {
        QFETCH(QString, stored);
        if (!stored.isEmpty())
            Settings::setShowTipsAtStartup(stored == "1");
        writeTips("tip\n");
        FrmTip tip;
        QVERIFY(box(tip)->isChecked());
        // Read from the INI file directly, so a missing key can be told from a default: it reads
        // as an empty string, which is what the absent row expects.
        QSettings options(Settings::optionsStorePath(), QSettings::IniFormat);
        QCOMPARE(options.value(QStringLiteral("Options/Show Tips at Startup")).toString(), stored);
    }

    void checkBoxStoresItsState()
    {
        writeTips("tip\n");
        FrmTip tip;
        tip.show();
        QTest::mouseClick(box(tip), Qt::LeftButton);
        QVERIFY(!box(tip)->isChecked());
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));
        QVERIFY(!Settings::showTipsAtStartup());
        QTest::mouseClick(box(tip), Qt::LeftButton);
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("1"));
        // The second click left "1" in the store, so the "0" that follows can only come from this
        // call.
        tip.setShowAtStartup(false);
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("0"));
    }

    // The tips file shipped beside the program: a dozen tips, one a line.
    void shippedTipsFile()
    {
        const QString shipped = QFINDTESTDATA("../src/resources/shipped/TIPOFDAY.TXT");
        QVERIFY(!shipped.isEmpty());
        // Takes the place of the folder that init() chose; cleanup() resets it as after the other
        // tests.
        ProgramFolder::setPath(QFileInfo(shipped).absolutePath());
        FrmTip tip;
        QCOMPARE(tip.tips().size(), 12);
        for (const QString &line : tip.tips())
            QVERIFY(!line.trimmed().isEmpty());
        QVERIFY(tip.tips().contains(shownTip(tip)));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Escape") << "escape";
    }

    // OK, Enter and Escape close the window, and the tips go with it.
    void closing()
    {
        QFETCH(QString, how);
        writeTips("tip\n");
        // The window deletes itself once closed, so it lives on the heap, and the QPointer turns
        // null when it goes.
        QPointer<FrmTip> tip = new FrmTip;
        tip->show();
        if (how == "ok")
            QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        else
            QTest::keyClick(tip.data(), how == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!tip || !tip->isVisible());
        // A deferred delete waits for the event loop, which does not run here, so it is delivered
        // by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tip);
        QCOMPARE(Settings::showTipsAtStartupText(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestTips)
#include "tst_tips.moc"
