#include "ShellFixture.h"

#include "app/ChartView.h"
#include "app/DefaultFolders.h"
#include "app/GridExport.h"
#include "app/MdiMain.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"

#include <QAbstractButton>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Where save dialogs start and what they propose: on an account without
// ~/Documents or ~/Pictures every dialog still starts in a folder that
// exists, files are named after what the window shows and the day, and a
// write that fails says where and why.
class TestSaveLocations : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<QTemporaryDir> home;
    QByteArray savedHome;

    QString homePath() const { return QFileInfo(home->path()).absoluteFilePath(); }
    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }

    // The XDG user folders of the account, written as xdg-user-dirs does.
    void writeUserDirs(const QString &documents, const QString &pictures)
    {
        QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1\"\nXDG_PICTURES_DIR=\"$HOME/%2\"\n")
                       .arg(documents, pictures)
                       .toUtf8());
    }

    QTableView *clientsGrid()
    {
        QWidget *screen = ShellFixture::openFromMenu(*shell->main, QStringLiteral("mnuMaintClnt"), QStringLiteral("frmClnt"));
        return screen ? screen->findChild<QTableView *>(QStringLiteral("dbgClients")) : nullptr;
    }

private slots:
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        // A fresh account: a home folder with nothing in it.
        home = std::make_unique<QTemporaryDir>();
        savedHome = qgetenv("HOME");
        qputenv("HOME", home->path().toLocal8Bit());
        QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
        QDir::setCurrent(shell->env.scratchPath(QString()));
    }

    void cleanup()
    {
        shell.reset();
        qputenv("HOME", savedHome);
        home.reset();
    }

    void defaultFolderExistsAndIsAbsolute_data()
    {
        QTest::addColumn<QString>("made");      // folder made under home; empty: none
        QTest::addColumn<QString>("userDirs");  // the XDG folder named; empty: no user-dirs file
        QTest::addColumn<QString>("expected");  // under home; empty: home itself
        QTest::newRow("fresh account: no Documents") << "" << "" << "";
        QTest::newRow("Documents there") << "Documents" << "" << "Documents";
        QTest::newRow("XDG folder named but missing") << "Documents" << "Papers" << "";
        QTest::newRow("XDG folder named and there") << "Papers" << "Papers" << "Papers";
    }

    void defaultFolderExistsAndIsAbsolute()
    {
        QFETCH(QString, made);
        QFETCH(QString, userDirs);
        QFETCH(QString, expected);
        if (!made.isEmpty())
            QVERIFY(QDir(homePath()).mkpath(made));
        if (!userDirs.isEmpty())
            writeUserDirs(userDirs, userDirs);
        const QString want = expected.isEmpty() ? homePath() : QDir(homePath()).filePath(expected);
        QCOMPARE(DefaultFolders::documents(), want);
        if (userDirs.isEmpty())
            QCOMPARE(DefaultFolders::pictures(), homePath());  // no ~/Pictures made
        else
            QCOMPARE(DefaultFolders::pictures(), want);
        QCOMPARE(DefaultFolders::existingOrDocuments(homePath() + QStringLiteral("/gone")), want);
    }

    // Export to CSV on a fresh account proposes "<title> <date>.csv" in the
    // home folder; taking it writes the file.
    void csvExportProposesTitleAndDateInAFolderThatExists()
    {
        QTableView *grid = clientsGrid();
        QVERIFY(grid);
        const QString proposed = QDir(homePath()).filePath(QStringLiteral("Clients %1.csv").arg(today()));
        shell->user.filesToSave = {SaveFileChoice{proposed, 0}};
        GridExport::exportWithDialog(grid);
        QCOMPARE(shell->user.saveRequests.size(), 1);
        QCOMPARE(shell->user.saveRequests.first().suggestedPath, proposed);
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().text));
        QFile written(proposed);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readLine().startsWith("Client"));
    }

    // A screen with several grids names the grid exported by its caption.
    void csvNameOfAScreenWithSeveralGrids()
    {
        QWidget *list = ShellFixture::openFromMenu(*shell->main, QStringLiteral("mnuMaintPro"), QStringLiteral("frmJobList"));
        QVERIFY(list);
        const QString title = list->windowTitle();
        QCOMPARE(GridExport::suggestedName(list->findChild<QTableView *>(QStringLiteral("dbgMat")), QDate(2026, 12, 17)),
                 title + QStringLiteral(" - Materials - Estimated 2026-12-17.csv"));
        QCOMPARE(GridExport::suggestedName(list->findChild<QTableView *>(QStringLiteral("dbgJList")), QDate(2026, 12, 17)),
                 title + QStringLiteral(" - Project Listing - Estimated Details 2026-12-17.csv"));
    }

    // A write that fails says which file, in full, and the system's reason.
    void csvFailureNamesThePathAndTheReason()
    {
        QTableView *grid = clientsGrid();
        QVERIFY(grid);
        QDir::setCurrent(homePath());
        shell->user.filesToSave = {SaveFileChoice{QStringLiteral("Documents/out.csv"), 0}};
        GridExport::exportWithDialog(grid);
        QCOMPARE(shell->user.shown.size(), 1);
        const QString text = shell->user.last().text;
        QVERIFY2(text.contains(QDir(homePath()).filePath(QStringLiteral("Documents/out.csv"))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("No such file or directory")), qPrintable(text));
    }

    void pdfExportStartsInAFolderThatExists()
    {
        ReportPreview *preview = Reports::printListing(shell->main, QStringLiteral("dataRepClients"));
        QVERIFY(preview);
        const QString proposed = preview->suggestedPdfPath(QDate(2026, 12, 17));
        QCOMPARE(proposed, QDir(homePath()).filePath(QStringLiteral("Client Listing 2026-12-17.pdf")));
        shell->user.filesToSave = {SaveFileChoice{proposed, 0}};
        preview->exportPdfAs();
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().text));
        QVERIFY(QFileInfo(proposed).size() > 0);
    }

    // The PDF writer says where and why, and leaves no partial file.
    void pdfFailureNamesThePathAndTheReason_data()
    {
        QTest::addColumn<QString>("target");  // under home
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "Documents/report.pdf" << "No such file or directory";
        QTest::newRow("a folder of that name") << "report.pdf" << "";
    }

    void pdfFailureNamesThePathAndTheReason()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString path = QDir(homePath()).filePath(target);
        if (reason.isEmpty())
            QVERIFY(QDir().mkpath(path));
        ReportPreview *preview = Reports::printListing(shell->main, QStringLiteral("dataRepClients"));
        QVERIFY(preview);
        QVERIFY(!preview->exportPdf(path));
        QCOMPARE(shell->user.shown.size(), 1);
        const QString text = shell->user.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Could not write %1: ").arg(path)), qPrintable(text));
        QVERIFY2(text.size() > QStringLiteral("Could not write %1: ").arg(path).size() + 3, qPrintable(text));
        if (!reason.isEmpty())
            QVERIFY2(text.contains(reason), qPrintable(text));
        QCOMPARE(QDir(homePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Export Chart on an account without ~/Pictures starts in the home
    // folder, and the chart is written there.
    void chartExportStartsInAFolderThatExists()
    {
        auto *chart = new QChart;
        auto *series = new QBarSeries;
        auto *set = new QBarSet(QStringLiteral("Hours"));
        *set << 3 << 5;
        series->append(set);
        chart->addSeries(series);
        ChartView view(chart);
        view.setExportTitle(QStringLiteral("Hours"));
        view.resize(400, 300);
        view.show();
        const QString proposed = QDir(homePath()).filePath(QStringLiteral("Hours.png"));
        shell->user.filesToSave = {SaveFileChoice{proposed, 0}};
        view.exportWithDialog();
        QCOMPARE(shell->user.saveRequests.size(), 1);
        QCOMPARE(shell->user.saveRequests.first().suggestedPath, proposed);
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().text));
        QVERIFY(QFileInfo(proposed).size() > 0);
    }

    // A report has one name: the Reporting Module's item, the preview's
    // title and the PDF file proposed; no two items propose the same file.
    void reportNameIsTheSameEverywhere_data()
    {
        QTest::addColumn<QString>("item");  // the Reporting Module's option button
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("employee");
        QTest::newRow("project list") << "otpOut" << "DataRepProList" << "" << "";
        QTest::newRow("card with tasks") << "optProETask" << "dataRepProTask" << "1" << "";
        QTest::newRow("card with materials") << "optProCard" << "dataRepProMat" << "1" << "";
        QTest::newRow("task worksheet") << "optPTwoC" << "dataRpProTaskNC" << "1" << "";
        QTest::newRow("material worksheet") << "ootPMwoC" << "dataRpProMatNC" << "1" << "";
        QTest::newRow("incomplete tasks of a project") << "optITP" << "dtaRepUTasks" << "Kitchen" << "";
        QTest::newRow("incomplete tasks of a labourer") << "optTE" << "dtaRepUTasks" << "" << "Ann";
        QTest::newRow("completed by labour") << "optEmp" << "dataRepEmpProj" << "" << "";
        QTest::newRow("completed by client") << "otpCln" << "dataRepClntProj" << "" << "";
        QTest::newRow("summary") << "optComp" << "dataRepProgress" << "1" << "";
        QTest::newRow("billing") << "optChg" << "dataRepProInv" << "1" << "";
        QTest::newRow("invoice status") << "optInv" << "dataRepInv" << "" << "";
    }

    void reportNameIsTheSameEverywhere()
    {
        QFETCH(QString, item);
        QFETCH(QString, report);
        QFETCH(QString, project);
        QFETCH(QString, employee);
        QWidget *module = ShellFixture::openFromMenu(*shell->main, QStringLiteral("mnuRepMod"), QStringLiteral("frmReport"));
        QVERIFY(module);
        auto *option = module->findChild<QAbstractButton *>(item);
        QVERIFY(option);

        ReportRequest request;
        request.report = report;
        request.projectId = project;
        request.project = project;
        request.employee = employee;
        ReportDocument document;
        QString error;
        QVERIFY2(Reports::build(request, &document, &error), qPrintable(error));
        QCOMPARE(document.title, option->text().remove(QLatin1Char('&')));
        ReportPreview preview(document);
        QCOMPARE(preview.windowTitle(), document.title);
        const QString file = QFileInfo(preview.suggestedPdfPath(QDate(2026, 12, 17))).fileName();
        QCOMPARE(file, document.title + QStringLiteral(" 2026-12-17.pdf"));
        static QSet<QString> proposed;
        QVERIFY2(!proposed.contains(file), qPrintable(file));
        proposed.insert(file);
    }
};

QTEST_MAIN(TestSaveLocations)
#include "tst_savelocations.moc"
