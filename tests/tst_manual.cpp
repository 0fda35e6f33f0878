/*
 * Checks the built user manual and the window that shows it. Some tests read the collection
 * straight from where it was built and examine its pages, links and pictures. The others copy it
 * into a scratch program folder and drive a HelpWindow, alone or through the main window and F1.
 * That folder, the current directory and the ProgramFolder path are process-wide or shared state,
 * so they are set up anew before each test and reset after it. HelpWindow finds the collection
 * through the current directory, which is why tests that create one directly change directory
 * first.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/HelpWindow.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTextBrowser>
#include <QtTest>


namespace {

// QStringLiteral needs a literal, so both macros must expand to quoted strings at compile time.
const QString kCollection = QStringLiteral(TALLYVANE_HELP_COLLECTION);
const QString kSources = QStringLiteral(TALLYVANE_MANUAL_SOURCE);
const QString kNamespace = QStringLiteral("com.tallyvane.manual");

// Copies the built help collection into a folder, as installing does.
bool installCollection(const QString &folder)
{
    // Only the folder of the built .qhc is used, so the .qch must have been built beside it.
    const QFileInfo built(kCollection);
    // Both files are needed: the .qhc is the collection that gets opened, while the pages and
    // pictures are in the .qch registered with it. QFile::copy() does not overwrite, so a second
    // install into the same folder returns false.
    for (const QString &name : {QStringLiteral("Tallyvane.qhc"), QStringLiteral("Tallyvane.qch")}) {
        if (!QFile::copy(built.dir().filePath(name), QDir(folder).filePath(name)))
            return false;
    }
    return true;
}

// The href and src values of a page.
QStringList linksOf(const QString &html)
{
    // Matches double-quoted values only, so a page with single-quoted attributes would escape the
    // link check. Group 1 is the bare value: href="charts.html#export" gives charts.html#export.
    static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    QStringList found;
    for (auto it = link.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// Stands in for the desktop: records the addresses handed to it.
class DesktopLinks : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices calls the handler by its name, so open() has to stay a slot and the string
    // here must match it.
    explicit DesktopLinks(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are global to the process and point at this object, so they must go when it
    // does, or a later link would reach a destroyed object.
    ~DesktopLinks() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }

private:
    QStringList m_schemes;
};

} // namespace

// Qt Test runs the private slots as tests, except initTestCase(), init() and cleanup(), which it
// calls around them. A slot ending in _data fills the table for the slot of the same name without
// that ending, which then runs once per row.
class TestManual : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    QString programFolder;

    // Opens the collection where it was built, without installing it. A failure to read it only
    // prints a warning; the caller notices because fileData() then returns nothing and its checks
    // fail.
    std::unique_ptr<QHelpEngineCore> openBuilt()
    {
        auto engine = std::make_unique<QHelpEngineCore>(kCollection);
        if (!engine->setupData())
            qWarning("cannot read %s", qPrintable(kCollection));
        return engine;
    }

private slots:
    // Runs once before all tests. Without it the registry would have no screens for the page check
    // or for opening by name.
    void initTestCase() { registerAllScreens(); }

    // Runs before every test and every data row, so each one starts with an empty program folder.
    // The environment comes first because it supplies the scratch path.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        programFolder = env->scratchPath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(programFolder));
        ProgramFolder::setPath(programFolder);
    }

    // Runs after a failed test as well. The path is cleared and the current directory moved away
    // before the environment that supplied the folder is destroyed.
    void cleanup()
    {
        ProgramFolder::setPath(QString());
        QDir::setCurrent(QDir::tempPath());
        user.reset();
        env.reset();
    }

    // Every screen the program can open has its page, with its picture.
    void everyScreenHasAPage()
    {
        const QStringList screens = ScreenRegistry::names();
        // Keeps the loop below from passing with an empty or nearly empty registry.
        QVERIFY(screens.size() >= 11);
        auto engine = openBuilt();
        for (const QString &screen : screens) {
            // The source page is checked apart from the built one, so a failure tells whether the
            // page was never written or was left out of the collection.
            QVERIFY2(QFile::exists(kSources + QLatin1Char('/') + screen + QStringLiteral(".html")), qPrintable(screen));
            const QUrl page = HelpWindow::pageUrl(screen);
            const QString html = QString::fromUtf8(engine->fileData(page));
            QVERIFY2(!html.isEmpty(), qPrintable(screen));
            const QString picture = QStringLiteral("images/%1.png").arg(screen);
            QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(picture)), qPrintable(screen + " has no picture"));
            // Naming the picture is not enough, it must be in the collection too. Resolving
            // against the page gives the address a browser would ask for: images/frmEmp.png beside
            // frmEmp.html.
            QVERIFY2(!engine->fileData(page.resolved(QUrl(picture))).isEmpty(), qPrintable(picture));
        }
    }

    // Every link and picture of every page leads to something in the
    // manual, anchors included; pages and the contents agree.
    void everyInternalLinkResolves()
    {
        auto engine = openBuilt();
        const QList<QUrl> pages = engine->files(kNamespace, QString(), QStringLiteral("html"));
        QVERIFY(pages.size() >= 18);
        int checked = 0;
        for (const QUrl &page : pages) {
            const QString html = QString::fromUtf8(engine->fileData(page));
            for (const QString &target : linksOf(html)) {
                const QUrl url(target);
                // Relative links have an empty scheme and are checked together with absolute
                // qthelp ones.
                if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("qthelp"))
                    continue;  // a web or mail address
                // A link that is only an anchor, such as #export, resolves to the page it stands
                // on, so it needs no case of its own.
                const QUrl resolved = page.resolved(url);
                QUrl file = resolved;
                // The file is looked up without its anchor; the anchor is then searched for in the
                // data found.
                file.setFragment(QString());
                const QByteArray data = engine->fileData(file);
                QVERIFY2(!data.isEmpty(), qPrintable(page.fileName() + " -> " + target));
                if (resolved.hasFragment()) {
                    // Only id attributes in double quotes count as anchors here, so a heading
                    // marked in another way fails.
                    QVERIFY2(data.contains(QStringLiteral("id=\"%1\"").arg(resolved.fragment()).toUtf8()),
                             qPrintable(page.fileName() + " -> " + target));
                }
                ++checked;
            }
        }
        // Guards against a pattern in linksOf() that matches nothing, which would let the loops
        // pass without checking a link.
        QVERIFY(checked > 100);
        // The start page and the pages of the contents exist.
        QVERIFY(!engine->fileData(HelpWindow::startPage()).isEmpty());
        for (const char *name : {"getting-started", "reports", "master-file", "glossary", "mdiMain"})
            QVERIFY2(!engine->fileData(HelpWindow::pageUrl(QLatin1String(name))).isEmpty(), name);
    }

    // The page column holds names without .html, the form HelpWindow::pageUrl() takes.
    void f1OpensThePageOfTheActiveScreen_data()
    {
        QTest::addColumn<QString>("screen");  // empty: none open
        QTest::addColumn<QString>("page");
        QTest::newRow("no screen") << "" << "index";
        QTest::newRow("Labour") << "frmEmp" << "frmEmp";
        QTest::newRow("Overview") << "frmOview" << "frmOview";
        QTest::newRow("New Master Project File") << "frmNewMast" << "frmNewMast";
        QTest::newRow("Completed Tasks Log, a window of its own") << "frmJLog" << "frmJLog";
    }

    void f1OpensThePageOfTheActiveScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, page);
        QVERIFY(installCollection(programFolder));
        env->useMasterFile(QStringLiteral("Jobs.mdb"), true);
        MdiMain w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // With no screen open the key goes to the main window itself, which must lead to the start
        // page.
        QWidget *target = &w;
        if (!screen.isEmpty()) {
            target = w.screens()->show(screen);
            QVERIFY(target);
            target->activateWindow();
            // window() gives the main window for a screen inside it and the screen's own window
            // for one that stands alone, so the wait suits both kinds.
            QVERIFY(QTest::qWaitForWindowActive(target->window()));
        }
        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY(w.helpWindow());
        QVERIFY(w.helpWindow()->isVisible());
        QCOMPARE(w.helpWindow()->currentPage(), HelpWindow::pageUrl(page));
        // The test never sets the current directory itself, so this checks that it has become the
        // program folder by the time help is open. Comparing as QFileInfo accepts two spellings of
        // the same folder.
        QCOMPARE(QFileInfo(QDir::currentPath()), QFileInfo(programFolder));

        // The menu item opens the start page whatever screen is active.
        w.findChild<QAction *>(QStringLiteral("mnuHelpTop"))->trigger();
        QCOMPARE(w.helpWindow()->currentPage(), HelpWindow::startPage());
        QVERIFY(user->shown.isEmpty());
    }

    // The help window shows the contents, an index and the search.
    void contentsIndexAndSearch()
    {
        QVERIFY(installCollection(programFolder));
        QDir::setCurrent(programFolder);
        HelpWindow help;
        help.showDefaultTopic();
        QCOMPARE(QFileInfo(help.shownFile()), QFileInfo(programFolder + QStringLiteral("/Tallyvane.qhc")));
        QCOMPARE(help.currentPage(), HelpWindow::startPage());
        QVERIFY(help.findChild<QTextBrowser *>(QStringLiteral("txtHelp"))->toPlainText().contains(
            QStringLiteral("Tallyvane User Manual")));
        QVERIFY(help.findChild<QWidget *>(QStringLiteral("treeContents")));
        QVERIFY(help.findChild<QWidget *>(QStringLiteral("lstIndex")));
        // The contents and index models are filled in the background, so the checks retry until
        // the rows arrive.
        QTRY_VERIFY(help.engine()->contentModel()->rowCount() > 0);
        QTRY_VERIFY(help.engine()->indexModel()->rowCount() > 20);

        // Index: a keyword leads to its page.
        QHelpEngine *engine = help.engine();
        const QList<QHelpLink> links = engine->documentsForKeyword(QStringLiteral("charge rate"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().url, HelpWindow::pageUrl(QStringLiteral("frmEmp")));

        // Full-text search: words found on some pages, in any letter case,
        // all words of the query on the page.
        QStringList found;
        for (const QUrl &url : help.search(QStringLiteral("RECONNECT")))
            found << url.fileName();
        QVERIFY2(found.contains(QStringLiteral("frmEmp.html")), qPrintable(found.join(' ')));
        // A word missing from the glossary must not list it, which rules out a search that returns
        // every page.
        QVERIFY2(!found.contains(QStringLiteral("glossary.html")), qPrintable(found.join(' ')));
        found.clear();
        for (const QUrl &url : help.search(QStringLiteral("duplicate name")))
            found << url.fileName();
        // Compared as a whole list: a search that accepted either word instead of both could bring
        // in further pages.
        QCOMPARE(found, QStringList{"frmEmp.html"});
        QVERIFY(help.search(QStringLiteral("reconnect zebra")).isEmpty());
        // The result list shows the pages by title and opens them.
        auto *results = help.findChild<QListWidget *>(QStringLiteral("lstResults"));
        // The call is made for its effect on the result list, which search() refills; its return
        // value is not needed here.
        help.search(QStringLiteral("duplicate name"));
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QStringLiteral("Labour"));
        // Sends the signal a double click or Enter would cause, so the test does not depend on
        // where the row is drawn.
        emit results->itemActivated(results->item(0));
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("frmEmp")));
    }

    // Each topic a user looks for is found by the search and listed in the
    // index, leading to the page about it.
    void everyTopicIsFoundAndIndexed_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("page");
        QTest::newRow("backup") << "backup" << "backups.html";
        QTest::newRow("CSV") << "CSV" << "csv-export.html";
        QTest::newRow("PDF") << "PDF" << "reports.html";
        QTest::newRow("server") << "server" << "server.html";
        QTest::newRow("chart") << "chart" << "charts.html";
        QTest::newRow("budget") << "budget" << "over-runs.html";
        QTest::newRow("first run") << "first run" << "firstRunChoices.html";
        QTest::newRow("command line") << "command line" << "command-line.html";
        QTest::newRow("over-run") << "over-run" << "over-runs.html";
        QTest::newRow("password") << "password" << "server.html";
        QTest::newRow("restore") << "restore" << "backups.html";
    }

    void everyTopicIsFoundAndIndexed()
    {
        QFETCH(QString, words);
        QFETCH(QString, page);
        QVERIFY(installCollection(programFolder));
        QDir::setCurrent(programFolder);
        HelpWindow help;
        help.showDefaultTopic();
        // Cuts off the five characters of ".html", as pageUrl() takes the bare name: backups.html
        // becomes backups.
        const QUrl expected = HelpWindow::pageUrl(page.chopped(5));

        QStringList found;
        for (const QUrl &url : help.search(words))
            found << url.fileName();
        QVERIFY2(found.contains(page), qPrintable(words + ": " + found.join(' ')));
        QVERIFY2(help.search(words.toUpper()).contains(expected), qPrintable(words));

        QList<QUrl> indexed;
        for (const QHelpLink &link : help.engine()->documentsForKeyword(words))
            indexed << link.url;
        // Asks only that the page is among the targets, since a keyword may lead to several pages.
        QVERIFY2(indexed.contains(expected), qPrintable(words));
        // The Index tab lists the keyword.
        auto *index = qobject_cast<QStringListModel *>(help.engine()->indexModel());
        QVERIFY(index);
        // The entry must match exactly, letter case included, so "CSV" is not satisfied by "csv".
        // The model fills in the background, hence the retry.
        QTRY_VERIFY2(index->stringList().contains(words), qPrintable(words));
    }

    // The first-run page describes the three buttons of the first start, and
    // Getting started no longer sends a new user to the admin tool.
    void gettingStartedDescribesTheFirstRun()
    {
        auto engine = openBuilt();
        const QString firstRun = QString::fromUtf8(engine->fileData(HelpWindow::pageUrl(QStringLiteral("firstRunChoices"))));
        // The labels are looked for in the raw HTML, so markup inside a label, or an ellipsis
        // character in place of the three dots, makes this fail.
        for (const char *button : {"Open the Demo File", "Create a New Master File...", "Open an Existing File..."})
            QVERIFY2(firstRun.contains(QLatin1String(button)), button);
        QVERIFY(firstRun.contains(QStringLiteral("src=\"images/firstRunChoices.png\"")));
        const QString start = QString::fromUtf8(engine->fileData(HelpWindow::pageUrl(QStringLiteral("getting-started"))));
        QVERIFY(start.contains(QStringLiteral("href=\"firstRunChoices.html\"")));
        // Both words are barred from the whole page source, link targets included, not just from
        // the visible text.
        QVERIFY(!start.contains(QStringLiteral("new-master")));
        QVERIFY(!start.contains(QStringLiteral("run.sh")));
    }

    // A link on a page is followed inside the help window, however it is
    // written; only web and mail addresses go to the desktop.
    void linksAreFollowedInTheWindow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<QString>("shown");    // empty: the page stays
        QTest::addColumn<QString>("desktop");  // what the desktop gets
        QTest::newRow("relative page") << "getting-started" << QUrl("frmJobCard.html") << "frmJobCard.html" << "";
        QTest::newRow("page and anchor") << "frmPortfolio" << QUrl("charts.html#export") << "charts.html#export" << "";
        QTest::newRow("anchor on the page") << "charts" << QUrl("#export") << "charts.html#export" << "";
        QTest::newRow("absolute qthelp") << "index"
                                         << QUrl("qthelp://com.tallyvane.manual/doc/backups.html") << "backups.html"
                                         << "";
        QTest::newRow("web address") << "index" << QUrl("https://example.org/tallyvane") << ""
                                     << "https://example.org/tallyvane";
        QTest::newRow("mail address") << "index" << QUrl("mailto:office@example.org") << ""
                                      << "mailto:office@example.org";
        QTest::newRow("file, never opened") << "index" << QUrl("file:///etc/passwd") << "" << "";
    }

    void linksAreFollowedInTheWindow()
    {
        QFETCH(QString, from);
        QFETCH(QUrl, link);
        QFETCH(QString, shown);
        QFETCH(QString, desktop);
        // qthelp is caught as well, because QTextBrowser can pass addresses it does not open
        // itself to the desktop. A manual page sent there would appear in desk.opened and fail the
        // comparison.
        DesktopLinks desk({QStringLiteral("qthelp"), QStringLiteral("https"), QStringLiteral("http"),
                           QStringLiteral("mailto")});
        QVERIFY(installCollection(programFolder));
        QDir::setCurrent(programFolder);
        HelpWindow help;
        help.showTopic(from);
        auto *browser = help.findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
        // Read before the click, as it is the expected page for rows where the window must stay
        // put.
        const QUrl before = help.currentPage();
        emit browser->anchorClicked(link);
        const QUrl expected = shown.isEmpty() ? before : HelpWindow::pageUrl(QString()).resolved(QUrl(shown));
        QCOMPARE(help.currentPage(), expected);
        QCOMPARE(desk.opened, desktop.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(desktop)});
        // The address alone would also match if the window showed its "not found" text under it,
        // so the text is checked too.
        if (!shown.isEmpty())
            QVERIFY(!browser->toPlainText().contains(QStringLiteral("could not be found")));
    }

    // A link chosen from the keyboard, as QTextBrowser hands it over, opens
    // the page in the window and its pictures load from the collection.
    void keyboardLinkOpensThePage()
    {
        DesktopLinks desk({QStringLiteral("qthelp")});
        QVERIFY(installCollection(programFolder));
        QDir::setCurrent(programFolder);
        HelpWindow help;
        help.showTopic(QStringLiteral("frmPortfolio"));
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        auto *browser = help.findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Tab);  // the first link: Contents
        // QTextBrowser selects the link that Tab reaches, so a selection shows there is one for
        // Return to follow.
        QVERIFY(browser->textCursor().hasSelection());
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(help.currentPage(), HelpWindow::startPage());
        QVERIFY(desk.opened.isEmpty());

        // Return has led to the start page, so the topic is opened again before asking for its
        // picture.
        help.showTopic(QStringLiteral("frmPortfolio"));
        // The program folder holds only the two collection files, so a relative image address
        // cannot be met from the current directory; the bytes must come from the collection.
        const QVariant picture = browser->loadResource(QTextDocument::ImageResource, QUrl("images/frmPortfolio.png"));
        QVERIFY(!picture.toByteArray().isEmpty());
    }

    // Back, Forward and Home move through the pages seen.
    void backForwardAndHome()
    {
        QVERIFY(installCollection(programFolder));
        QDir::setCurrent(programFolder);
        HelpWindow help;
        auto action = [&help](const char *name) { return help.findChild<QAction *>(QLatin1String(name)); };
        QAction *back = action("actHelpBack");
        QAction *forward = action("actHelpForward");
        QAction *home = action("actHelpHome");
        QVERIFY(back && forward && home);
        QCOMPARE(back->shortcut(), QKeySequence(QKeySequence::Back));
        help.showTopic(QStringLiteral("frmEmp"));
        // The contents must be loaded before the tree can be asked which entry belongs to a page.
        QTRY_VERIFY(help.engine()->contentModel()->rowCount() > 0);
        // The first page shown leaves nothing to go back to, so opening a topic must not record an
        // empty page before it.
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());
        QVERIFY(home->isEnabled());
        auto *browser = help.findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
        emit browser->anchorClicked(QUrl(QStringLiteral("glossary.html")));
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("glossary")));
        QVERIFY(back->isEnabled());

        // The history is now frmEmp, glossary. Going back to its first entry disables Back and
        // enables Forward.
        back->trigger();
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("frmEmp")));
        QVERIFY(!back->isEnabled());
        QVERIFY(forward->isEnabled());
        // The contents follow the page shown.
        QCOMPARE(help.engine()->contentWidget()->currentIndex(),
                 help.engine()->contentWidget()->indexOf(HelpWindow::pageUrl(QStringLiteral("frmEmp"))));
        forward->trigger();
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("glossary")));
        QVERIFY(!forward->isEnabled());
        home->trigger();
        QCOMPARE(help.currentPage(), HelpWindow::startPage());
        // Home counts as a visit like any other, so Back returns to the glossary that was shown
        // before it.
        back->trigger();
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("glossary")));
    }

    // Rectangles are x, y, width, height, and the help asks for 1000 by 700 in every row. The rows
    // pin down the side chosen, when the width shrinks, and how the result is kept on the
    // available area.
    void placeBesideTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect desk(0, 0, 1600, 1000);
        // The screen ends at 500, leaving 1600 - 500 = 1100 on the right, enough for the full
        // width of 1000.
        QTest::newRow("room on the right") << QRect(0, 0, 500, 400) << desk << QRect(500, 0, 1000, 700);
        // Only 100 is free on the right but 1000 on the left, so the help fills the left and keeps
        // the screen's top of 100.
        QTest::newRow("more room on the left") << QRect(1000, 100, 500, 400) << desk << QRect(0, 100, 1000, 700);
        // The right has 600 and the left none. 600 is still wide enough to be used, so the width
        // shrinks from 1000 to 600.
        QTest::newRow("narrowed to the room") << QRect(0, 50, 1000, 400) << desk << QRect(1000, 50, 600, 700);
        // Only 200 is free on either side, too little to shrink into. The full width is kept and
        // ends at the right edge: 1600 - 1000 = 600.
        QTest::newRow("no room: far edge, least overlap")
            << QRect(200, 0, 1200, 600) << desk << QRect(600, 0, 1000, 700);
        // Starting at the screen's top of 500 the help would end at 1200, past 1000, so it moves
        // up to 1000 - 700 = 300.
        QTest::newRow("low screen: kept on the area") << QRect(0, 500, 400, 300) << desk << QRect(400, 300, 1000, 700);
        // The area runs from 1600 to 2880 and from 30 to 800. Right of the screen 2880 - 2100 =
        // 780 is left, and 100 + 700 just meets the bottom edge.
        QTest::newRow("second display under a panel")
            << QRect(1700, 100, 400, 300) << QRect(1600, 30, 1280, 770) << QRect(2100, 100, 780, 700);
        // The right edge is what counts: -200 + 600 = 400, with 1200 free beyond it.
        QTest::newRow("screen partly off the area") << QRect(-200, 0, 600, 400) << desk << QRect(400, 0, 1000, 700);
        // The wanted size exceeds the display in both directions, so it is cut to 800 by 600 and
        // covers the screen.
        QTest::newRow("small display") << QRect(0, 0, 700, 500) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    }

    void placeBesideTheScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect place = HelpWindow::placeBeside(screen, available, QSize(1000, 700));
        QCOMPARE(place, expected);
        QVERIFY(available.contains(place));
    }

    // F1 on a screen opens the help beside it, on the side with room, and
    // within the display.
    void f1OpensHelpBesideTheScreen_data()
    {
        QTest::addColumn<bool>("atLeft");
        QTest::newRow("screen at the left: help to its right") << true;
        QTest::newRow("screen at the right: help to its left") << false;
    }

    void f1OpensHelpBesideTheScreen()
    {
        QFETCH(bool, atLeft);
        QVERIFY(installCollection(programFolder));
        env->useMasterFile(QStringLiteral("Jobs.mdb"), true);
        MdiMain w;
        const QRect available = w.screen()->availableGeometry();
        w.setGeometry(available);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *screen = w.screens()->show(QStringLiteral("frmSTask"));
        QVERIFY(screen);
        // Inside the main window a screen sits in an MDI frame, and it is the frame that has to be
        // moved, in coordinates of the MDI area.
        auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        QVERIFY(frame);
        const int areaWidth = w.findChild<QMdiArea *>()->viewport()->width();
        frame->move(atLeft ? 0 : areaWidth - frame->width(), 0);
        // Taken after the move, since the help is placed by where the screen is when F1 is
        // pressed.
        const QRect described = HelpWindow::areaOf(screen);
        // A display with less than 420 beside the screen could not show the two apart, so the test
        // stops with a clear message instead of a puzzling overlap.
        QVERIFY2(available.width() - described.width() >= 420, "the screen is too wide for this display");
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(screen, Qt::Key_F1);
        HelpWindow *help = w.helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentPage(), HelpWindow::pageUrl(QStringLiteral("frmSTask")));
        // The frame geometry includes the title bar and borders, which must not cover the screen
        // either.
        const QRect placed = help->frameGeometry();
        QVERIFY2(!placed.intersects(described), qPrintable(QStringLiteral("help %1,%2 %3x%4 over the screen")
                                                                .arg(placed.x()).arg(placed.y())
                                                                .arg(placed.width()).arg(placed.height())));
        QVERIFY(available.contains(placed));
        // QRect::right() is the last column inside the rectangle: a screen from 0 with width 500
        // has right() 499, and help starting at 500 passes.
        QVERIFY(atLeft ? placed.left() > described.right() : placed.right() < described.left());

        // Once moved off the screen by the user, F1 there leaves it alone.
        help->move(placed.topLeft() + QPoint(atLeft ? 10 : -10, 5));
        // The shift of 10 goes away from the screen on either side, so the moved window still does
        // not cover it and F1 has no reason to place it again.
        const QRect moved = help->frameGeometry();
        // Another page is shown first, so the return to frmSTask proves that F1 was handled and
        // did not merely leave everything as it was.
        help->showTopic(QStringLiteral("glossary"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(screen, Qt::Key_F1);
        QCOMPARE(help->currentPage(), HelpWindow::pageUrl(QStringLiteral("frmSTask")));
        QCOMPARE(help->frameGeometry(), moved);
    }

    // The manual is only read: an installed program's folder stays as it
    // was (nothing is written beside the collection).
    void programFolderIsOnlyRead()
    {
        QVERIFY(installCollection(programFolder));
        // Hidden entries are listed too, so a dot file left behind would also be noticed.
        const QStringList before = QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QDir::setCurrent(programFolder);
        {
            // The inner block destroys the window before the folder is listed again, so files
            // written on closing are caught as well. A search is run too, since it might want to
            // store an index.
            HelpWindow help;
            help.showTopic(QStringLiteral("frmClnt"));
            QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("frmClnt")));
            QVERIFY(!help.search(QStringLiteral("client")).isEmpty());
        }
        QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // The collection is deliberately not installed here. The window must still open, report no
    // file as shown, and name the missing file in its text.
    void missingCollectionSaysSo()
    {
        QDir::setCurrent(programFolder);
        HelpWindow help;
        help.showTopic(QStringLiteral("frmEmp"));
        QVERIFY(help.isVisible());
        QVERIFY(help.shownFile().isEmpty());
        const QString text = help.findChild<QTextBrowser *>(QStringLiteral("txtHelp"))->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("The help file Tallyvane.qhc could not be found")), qPrintable(text));
    }
};

// Written out instead of using QTEST_MAIN because the platform setting is read when QApplication
// is created and so must be changed before that. Only the exact value "offscreen" is replaced;
// another platform or an offscreen setting with its own options is left alone.
int main(int argc, char **argv)
{
    // A display of an office screen's size (1280 by 800), wide enough for
    // help beside a screen, instead of the offscreen platform's 800 by 600.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TALLYVANE_TEST_DISPLAY);
    QApplication app(argc, argv);
    TestManual test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_manual.moc"
