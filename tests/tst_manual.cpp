#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/HelpWindow.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"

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
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>


namespace {

const QString kCollection = QStringLiteral(TALLYVANE_HELP_COLLECTION);
const QString kSources = QStringLiteral(TALLYVANE_MANUAL_SOURCE);
const QString kNamespace = QStringLiteral("com.tallyvane.manual");

// Copies the built help collection into a folder, as installing does.
bool installCollection(const QString &folder)
{
    const QFileInfo built(kCollection);
    for (const QString &name : {QStringLiteral("Tallyvane.qhc"), QStringLiteral("Tallyvane.qch")}) {
        if (!QFile::copy(built.dir().filePath(name), QDir(folder).filePath(name)))
            return false;
    }
    return true;
}

// The href and src values of a page.
QStringList linksOf(const QString &html)
{
    static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    QStringList found;
    for (auto it = link.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    QString programFolder;

    std::unique_ptr<QHelpEngineCore> openBuilt()
    {
        auto engine = std::make_unique<QHelpEngineCore>(kCollection);
        if (!engine->setupData())
            qWarning("cannot read %s", qPrintable(kCollection));
        return engine;
    }

private slots:
    void initTestCase() { registerAllScreens(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        programFolder = env->scratchPath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(programFolder));
        ProgramFolder::setPath(programFolder);
    }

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
        QVERIFY(screens.size() >= 11);
        auto engine = openBuilt();
        for (const QString &screen : screens) {
            QVERIFY2(QFile::exists(kSources + QLatin1Char('/') + screen + QStringLiteral(".html")), qPrintable(screen));
            const QUrl page = HelpWindow::pageUrl(screen);
            const QString html = QString::fromUtf8(engine->fileData(page));
            QVERIFY2(!html.isEmpty(), qPrintable(screen));
            const QString picture = QStringLiteral("images/%1.png").arg(screen);
            QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(picture)), qPrintable(screen + " has no picture"));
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
                if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("qthelp"))
                    continue;  // a web or mail address
                const QUrl resolved = page.resolved(url);
                QUrl file = resolved;
                file.setFragment(QString());
                const QByteArray data = engine->fileData(file);
                QVERIFY2(!data.isEmpty(), qPrintable(page.fileName() + " -> " + target));
                if (resolved.hasFragment()) {
                    QVERIFY2(data.contains(QStringLiteral("id=\"%1\"").arg(resolved.fragment()).toUtf8()),
                             qPrintable(page.fileName() + " -> " + target));
                }
                ++checked;
            }
        }
        QVERIFY(checked > 100);
        // The start page and the pages of the contents exist.
        QVERIFY(!engine->fileData(HelpWindow::startPage()).isEmpty());
        for (const char *name : {"getting-started", "reports", "master-file", "glossary", "mdiMain"})
            QVERIFY2(!engine->fileData(HelpWindow::pageUrl(QLatin1String(name))).isEmpty(), name);
    }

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
        QWidget *target = &w;
        if (!screen.isEmpty()) {
            target = w.screens()->show(screen);
            QVERIFY(target);
            target->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(target->window()));
        }
        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY(w.helpWindow());
        QVERIFY(w.helpWindow()->isVisible());
        QCOMPARE(w.helpWindow()->currentPage(), HelpWindow::pageUrl(page));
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
        QVERIFY2(!found.contains(QStringLiteral("glossary.html")), qPrintable(found.join(' ')));
        found.clear();
        for (const QUrl &url : help.search(QStringLiteral("duplicate name")))
            found << url.fileName();
        QCOMPARE(found, QStringList{"frmEmp.html"});
        QVERIFY(help.search(QStringLiteral("reconnect zebra")).isEmpty());
        // The result list shows the pages by title and opens them.
        auto *results = help.findChild<QListWidget *>(QStringLiteral("lstResults"));
        help.search(QStringLiteral("duplicate name"));
        QCOMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QStringLiteral("Labour"));
        emit results->itemActivated(results->item(0));
        QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("frmEmp")));
    }

    // The manual is only read: an installed program's folder stays as it
    // was (nothing is written beside the collection).
    void programFolderIsOnlyRead()
    {
        QVERIFY(installCollection(programFolder));
        const QStringList before = QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QDir::setCurrent(programFolder);
        {
            HelpWindow help;
            help.showTopic(QStringLiteral("frmClnt"));
            QCOMPARE(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("frmClnt")));
            QVERIFY(!help.search(QStringLiteral("client")).isEmpty());
        }
        QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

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

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
