/*
 * Tests the About window: its name and texts, its short and full forms, its links and its OK
 * button. Each test function builds its own window inside a fresh TestEnvironment and reaches the
 * controls by objectName. For the link test a LinkCatcher is registered as the desktop's URL
 * handler, so an activated link ends up in a list instead of starting a real program.
 */
#include "TestEnvironment.h"

#include "app/FrmAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's e-mail program and web browser.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this slot by its name, so renaming it means changing the string given
    // to setUrlHandler() too.
    void open(const QUrl &url) { opened << url; }
};

class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // Searches nested children as well as direct ones, so a control may move into another
    // container without breaking the tests.
    static QWidget *control(FrmAbout &about, const char *name)
    {
        return about.findChild<QWidget *>(QString::fromLatin1(name));
    }

    static QString href(QLabel *link)
    {
        // Captures what stands between the quotes after href=; without a match the result is
        // empty, which the link test checks for.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(link->text());
        return m.captured(1);
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no settings carry over
    // between them.
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void loadingNamesTheWindow()
    {
        FrmAbout about;
        QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tallyvane"));
        QVERIFY(!about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }

    void texts()
    {
        FrmAbout about;
        auto text = [&](const char *name) { return qobject_cast<QLabel *>(control(about, name))->text(); };
        QCOMPARE(text("Label3"), QStringLiteral("Version 4.5 (2006)"));
        // The comparison is exact, including the two spaces after "Contractors".
        QCOMPARE(text("lblDescription"),
                 QStringLiteral("This Program will assist Project Leaders, Consultants or Contractors  to track work "
                                "performed against an estimate. It can be used as a stand-alone application or "
                                "networked for workgroup environments. It includes powerful reporting features and "
                                "is simple to use."));
        QCOMPARE(text("Label2"), QStringLiteral("Report comments and suggestions to:"));
        QCOMPARE(text("Label4"), QStringLiteral("Visit our Web Site for more info and updates:"));
        QCOMPARE(qobject_cast<QPushButton *>(control(about, "cmdOK"))->text(), QStringLiteral("OK"));
        QVERIFY(!qobject_cast<QLabel *>(control(about, "Picture1"))->pixmap().isNull());
        QVERIFY(text("FreeLink2").contains(QStringLiteral("@example.com")));
        QVERIFY(text("FreeLink1").contains(QStringLiteral("example.com")));
    }

    void shortAndFullHeights()
    {
        FrmAbout about;
        about.showShort();
        QVERIFY(about.isShort());
        // isVisible() is true only when the window itself is shown too, so these checks rely on
        // showShort() having shown it.
        for (const char *name : {"Picture1", "Label3", "lblDescription"})
            QVERIFY2(control(about, name)->isVisible(), name);
        for (const char *name : {"Line1", "Label2", "FreeLink2", "Label4", "FreeLink1", "cmdOK"})
            QVERIFY2(!control(about, name)->isVisible(), name);
        // Kept so that the full form can be shown to be taller than the short one.
        const int shortHeight = about.height();
        // The description must not be cut off.
        QVERIFY(control(about, "lblDescription")->geometry().bottom() < shortHeight);

        about.showFull();
        QVERIFY(!about.isShort());
        for (const char *name : {"Picture1", "Label3", "lblDescription", "Line1", "Label2", "FreeLink2", "Label4",
                                 "FreeLink1", "cmdOK"})
            QVERIFY2(control(about, name)->isVisible(), name);
        QVERIFY(about.height() > shortHeight);
        // mapTo() gives the button's position within the window even when it sits in a nested
        // container; adding its height gives the lower edge, which must lie inside the window.
        QVERIFY(control(about, "cmdOK")->mapTo(&about, QPoint(0, 0)).y() + control(about, "cmdOK")->height()
                <= about.height());
    }

    void linksGoToTheDesktop_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("e-mail") << "FreeLink2" << "mailto";
        QTest::newRow("web") << "FreeLink1" << "https";
    }

    void linksGoToTheDesktop()
    {
        QFETCH(QString, label);
        QFETCH(QString, scheme);
        LinkCatcher desktop;
        // From here on URLs of this scheme go to the catcher; other schemes keep their usual
        // handling.
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
        FrmAbout about;
        about.showFull();
        auto *link = about.findChild<QLabel *>(label);
        // A label that opens external links by itself does not emit linkActivated. As the test
        // emits that signal by hand, this check is what shows that a real click would emit it.
        QVERIFY(!link->openExternalLinks());
        const QString target = href(link);
        QVERIFY(!target.isEmpty());
        emit link->linkActivated(target);
        // The handler is removed before the comparisons below, because a failing one returns at
        // once and would leave a handler pointing at the destroyed catcher.
        QDesktopServices::unsetUrlHandler(scheme);
        // Exactly one URL is expected, so a link connected twice fails just as an unconnected one
        // does.
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().scheme(), scheme);
        QVERIFY(desktop.opened.first().toString().contains(QStringLiteral("example.com")));
    }

    void okCloses()
    {
        // The window is made on the heap because it is expected to delete itself; the QPointer
        // turns null when that happens.
        QPointer<FrmAbout> about = new FrmAbout;
        about->showFull();
        QTest::mouseClick(qobject_cast<QPushButton *>(control(*about, "cmdOK")), Qt::LeftButton);
        // Right after the click the window may be gone already or merely hidden, and both count as
        // closed.
        QVERIFY(!about || !about->isVisible());
        // Deferred deletions wait for an event loop that the test does not run, so they are
        // delivered here before the final check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!about);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included because the
// classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
