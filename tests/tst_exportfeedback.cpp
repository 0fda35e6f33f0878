#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/GridExport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"
#include "reports/ReportProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// What exports tell the user: writing a PDF shows its progress with Cancel
// (as laying a report out does), and Cancel leaves no file behind, nor a
// part of one; a CSV export says in the status bar where it went.
class TestExportFeedback : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    QString folder;

    static ReportDocument pages(int count)
    {
        ReportDocument document;
        document.name = QStringLiteral("dataRepTest");
        document.title = QStringLiteral("Client Listing");
        document.pageSize = QPageSize(QPageSize::A4);
        document.size = document.pageSize.size(QPageSize::Point);
        for (int i = 0; i < count; ++i)
            document.pages << ReportPage();
        return document;
    }
    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        // The progress shows at the first page rather than after a second.
        ReportProgress::setShowAfterMs(0);
    }
    void init()
    {
        static int n = 0;
        folder = env->scratchPath(QStringLiteral("out%1").arg(++n));
        QVERIFY(QDir().mkpath(folder));
        user->shown.clear();
    }

    // The preview's Export PDF: its progress names the report and counts
    // its pages; Cancel writes nothing and keeps an earlier file as it was.
    void pdfExportShowsProgressWithCancel_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("written") << false << false;
        QTest::newRow("written over an earlier file") << false << true;
        QTest::newRow("cancelled") << true << false;
        QTest::newRow("cancelled, earlier file kept") << true << true;
    }
    void pdfExportShowsProgressWithCancel()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, earlierFile);
        const QString path = QDir(folder).filePath(QStringLiteral("listing.pdf"));
        const QByteArray earlier("an earlier listing");
        if (earlierFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        const QStringList before = filesInFolder();
        StatusBarStandIn statusBar;
        ReportPreview preview(pages(6));
        user->filesToSave = {SaveFileChoice{path, 0}};

        // Looks at the progress as the writing lets events through.
        QPointer<QProgressDialog> seen;
        int maximum = -1;
        QString label, title;
        bool busyPointerOverCancel = true;
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *dialog = preview.findChild<QProgressDialog *>();
            if (!dialog || !dialog->isVisible())
                return;
            watcher.stop();
            seen = dialog;
            maximum = dialog->maximum();
            label = dialog->labelText();
            title = dialog->windowTitle();
            busyPointerOverCancel = QGuiApplication::overrideCursor() != nullptr;
            if (cancel)
                dialog->cancel();
        });
        watcher.start();
        preview.exportPdfAs();
        watcher.stop();

        QVERIFY2(!label.isEmpty(), "no progress was shown while the PDF was written");
        QCOMPARE(title, QStringLiteral("Client Listing"));
        QCOMPARE(label, QStringLiteral("Writing Client Listing..."));
        QCOMPARE(maximum, 6);
        QVERIFY(!busyPointerOverCancel);
        QVERIFY(!seen);  // gone with the writing
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(user->shown.isEmpty());
        if (cancel) {
            QCOMPARE(filesInFolder(), before);  // no partial file, no temporary one
            QCOMPARE(QFileInfo::exists(path), earlierFile);
            if (earlierFile)
                QCOMPARE(contents(path), earlier);
            QCOMPARE(statusBar.text(), QStringLiteral("Export to PDF cancelled; no file written"));
            QCOMPARE(preview.statusText(), QString());
        } else {
            QCOMPARE(filesInFolder(), QStringList{QStringLiteral("listing.pdf")});
            QVERIFY(contents(path).startsWith("%PDF"));
            QCOMPARE(statusBar.text(), QStringLiteral("PDF written to %1").arg(QDir::toNativeSeparators(path)));
        }
    }

    // The engine hands the writing's progress page by page; a false answer
    // stops it with nothing written and no error to show.
    void writePdfReportsPagesAndStopsWhenCancelled_data()
    {
        QTest::addColumn<int>("cancelAt");  // -1: never
        QTest::newRow("all pages") << -1;
        QTest::newRow("cancelled before the first page") << 0;
        QTest::newRow("cancelled part-way") << 3;
    }
    void writePdfReportsPagesAndStopsWhenCancelled()
    {
        QFETCH(int, cancelAt);
        const QString path = QDir(folder).filePath(QStringLiteral("engine.pdf"));
        QList<QPair<int, int>> calls;
        QString error = QStringLiteral("unchanged");
        const bool written = ReportEngine::writePdf(pages(5), path, &error, [&](int done, int total) {
            calls << qMakePair(done, total);
            return done != cancelAt;
        });
        QCOMPARE(written, cancelAt < 0);
        const int reported = cancelAt < 0 ? 5 : cancelAt + 1;
        QCOMPARE(calls.size(), reported);
        for (int i = 0; i < reported; ++i)
            QCOMPARE(calls[i], qMakePair(i, 5));
        if (written) {
            QVERIFY(contents(path).startsWith("%PDF"));
        } else {
            QVERIFY(error.isEmpty());
            QVERIFY(filesInFolder().isEmpty());
        }
    }

    // Export to CSV says in the status bar which file it wrote; a failed
    // write says nothing there (its message tells why).
    void csvExportTellsTheStatusBar_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("not written") << false;
    }
    void csvExportTellsTheStatusBar()
    {
        QFETCH(bool, writable);
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Code")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Acme")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("Beta")));
        QTableView view;
        view.setModel(&model);
        const QString path = QDir(folder).filePath(QStringLiteral("clients.csv"));
        if (!writable)
            QVERIFY(QDir(folder).mkdir(QStringLiteral("clients.csv")));  // a folder stands where the file would go
        user->filesToSave = {SaveFileChoice{path, 0}};
        StatusBarStandIn statusBar;
        GridExport::exportWithDialog(&view);
        QCOMPARE(QFileInfo(path).isFile(), writable);
        QCOMPARE(user->shown.isEmpty(), writable);
        QCOMPARE(statusBar.text(), writable ? QStringLiteral("CSV written to %1").arg(QDir::toNativeSeparators(path)) : QString());
    }
};

QTEST_MAIN(TestExportFeedback)
#include "tst_exportfeedback.moc"
