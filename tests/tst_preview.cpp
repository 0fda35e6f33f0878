/*
 * Checks the report preview with a small document built by hand, so no report has to be run
 * against a database. The environment and the scripted user are created once and shared by all the
 * tests, so the recorded requests add up over the whole run. A test that asks for a further page
 * set-up or file name would change the counts expected here.
 */
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Settings.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// The report preview as a window of the desktop: where it opens, its zoom,
// its page set-up and where its PDF goes.
class TestPreview : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Answers the dialogs of the preview and records them.
    std::unique_ptr<ScriptedMessages> user;

    static ReportDocument twoPages()
    {
        ReportDocument document;
        document.name = QStringLiteral("dataRepTest");
        document.title = QStringLiteral("Client Listing");
        document.pageSize = QPageSize(QPageSize::A4);
        // Taken from the page size in points, so the two cannot disagree; A4 is 595 by 842 points.
        document.size = document.pageSize.size(QPageSize::Point);
        document.pages << ReportPage() << ReportPage();
        return document;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
    }

    void opensCentredAtPageWidth()
    {
        QMainWindow owner;
        owner.setGeometry(100, 60, 1100, 700);  // on a 1280×800 screen
        owner.show();
        auto *preview = new ReportPreview(twoPages(), &owner);
        preview->show();
        // The position and the fitted zoom can be relied on only once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(preview->windowTitle(), QStringLiteral("Client Listing"));
        const QPoint offset = preview->frameGeometry().center() - owner.frameGeometry().center();
        // The two offsets are added, so 2 across and 2 down still passes and 3 and 2 does not.
        // This leaves room for rounding and uneven frames.
        QVERIFY2(offset.manhattanLength() <= 4, "the preview is not centred over its window");
        // The whole width of the page shows, without a horizontal scroll bar.
        auto *scroll = preview->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // A maximum of 0 means there is nothing to scroll sideways.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(preview->zoom() > 0.5 && preview->zoom() != 1.0);
        QCOMPARE(preview->findChild<QComboBox *>()->currentText(), QStringLiteral("Page Width"));
        delete preview;
    }

    void pageSetupChangesOnlyWhenAccepted()
    {
        ReportPreview preview(twoPages());
        QVERIFY(preview.findChild<QAction *>(QStringLiteral("actPageSetup")));
        const QPageLayout before = preview.printLayout();
        QVERIFY(!preview.pageSetup());  // the scripted user cancels
        QCOMPARE(user->pageSetupRequests, 1);
        QVERIFY(preview.printLayout().isEquivalentTo(before));
        QCOMPARE(before.pageSize().id(), QPageSize::A4);
    }

    void pdfFolderIsRememberedAndTold()
    {
        // The folder must exist before the export writes into it.
        QDir().mkpath(env->scratchPath(QStringLiteral("pdfs")));
        const QString first = env->scratchPath(QStringLiteral("pdfs/listing.pdf"));
        ReportPreview preview(twoPages());
        // Queued before the export, which asks for the file name during the call.
        user->filesToSave = {SaveFileChoice{first, 0}};
        preview.exportPdfAs();
        QVERIFY(QFileInfo(first).isFile());
        QVERIFY(preview.statusText().contains(QDir::toNativeSeparators(first)));
        QCOMPARE(ReportPreview::pdfFolder(), QFileInfo(first).absolutePath());

        // The next export starts in that folder, proposing the report's title.
        user->filesToSave = {SaveFileChoice()};
        preview.exportPdfAs();
        QCOMPARE(user->saveRequests.size(), 2);
        // The proposed name is the title followed by today's date as yyyy-MM-dd.
        QCOMPARE(user->saveRequests.last().suggestedPath,
                 QDir(QFileInfo(first).absolutePath())
                     .filePath(QStringLiteral("Client Listing %1.pdf").arg(QDate::currentDate().toString(Qt::ISODate))));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
