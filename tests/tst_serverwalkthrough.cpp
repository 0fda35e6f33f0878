#include "ReportOutput.h"
#include "ScreenDriver.h"
#include "ShellFixture.h"

#include "app/MdiMain.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/MasterProjectTransfer.h"
#include "db/Settings.h"
#include "logging/FrmLEntry.h"
#include "projects/FrmJobCard.h"
#include "reports/FrmReport.h"
#include "reports/ReportPreview.h"

#include "ui_FrmJobCard.h"
#include "ui_FrmLEntry.h"
#include "ui_FrmReport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using ReportOutput::pdfText;
using ScreenDriver::choose;

namespace {

// The demo file moved to the location of this run's engine by the admin
// tool's copy: onto a new database of the test cluster, or into another file.
QString moveDemoToItsOffice(TestEnvironment &env)
{
    const QString demo = env.scratchPath(QStringLiteral("demo.mdb"));
    QString error;
    if (!MasterFileBuilder::create(demo, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true, &error))
        qFatal("could not write the demo file: %s", qPrintable(error));
    const QString office = TestEnvironment::onServer() ? env.makeServerDatabase(QStringLiteral("office"))
                                                       : env.scratchPath(QStringLiteral("office.mdb"));
    const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
    if (admin.isEmpty()) {
        const MasterProjectTransfer::Result copied =
            MasterProjectTransfer::copy(demo, office, Settings::databasePassword(), false);
        if (!copied.ok)
            qFatal("the copy failed: %s", qPrintable(copied.detail));
    } else {
        QProcess tool;
        tool.start(admin, {QStringLiteral("copy"), demo, office});
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            qFatal("tallyvane-admin copy failed: %s", tool.readAllStandardError().constData());
    }
    Settings::setLocation(office);
    return office;
}

} // namespace

// An office moves its master project (the demo) with the admin tool's copy
// and starts the program on it: every screen opens from its menu item, a
// project card and a task entry are saved, and the project list is printed.
// On the file engine the same walk runs on a copied file.
class TestServerWalkthrough : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<Database> db;

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        shell = std::make_unique<ShellFixture>(QSize(1280, 800), [](TestEnvironment &env) { moveDemoToItsOffice(env); });
        DbError error;
        db = Database::open(Settings::location(), Settings::databasePassword(), &error);
        QVERIFY2(db, qPrintable(error.detail));
        QCOMPARE(db->engine(), TestEnvironment::onServer() ? Database::Engine::Server : Database::Engine::File);
    }

    void cleanupTestCase()
    {
        db.reset();
        shell.reset();
    }

    void startsOnTheLocation()
    {
        QVERIFY(shell->user.shown.isEmpty());
        QCOMPARE(shell->main->windowTitle(), MdiMain::titleForLocation(Settings::location()));
        QVERIFY(scalar(QStringLiteral("SELECT count(*) FROM Job")).toInt() > 0);
    }

    void everyScreenOpensFromItsMenuItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("screen");
        for (const ShellFixture::ScreenMenuItem &i : ShellFixture::screenMenuItems())
            QTest::newRow(i.row) << QString::fromLatin1(i.item) << QString::fromLatin1(i.screen);
    }
    void everyScreenOpensFromItsMenuItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, screen);
        shell->user.clear();
        QWidget *opened = shell->screenFromMenu<QWidget>(item, screen);
        QVERIFY2(opened, qPrintable(screen));
        QVERIFY(opened->isVisible());
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().title + shell->user.last().text));
    }

    void projectCardSaves()
    {
        auto *card = shell->screenFromMenu<FrmJobCard>(QStringLiteral("mnuFileNewPro"), QStringLiteral("frmJobCard"));
        QVERIFY(card);
        QVERIFY(!card->isEditMode());
        const QString labour = scalar(QStringLiteral("SELECT min(Emp_Name) FROM Employee WHERE Emp_SRate > 0")).toString();
        const QString client = scalar(QStringLiteral("SELECT min(Client) FROM Client")).toString();
        QVERIFY(!labour.isEmpty() && !client.isEmpty());
        const qint64 before = scalar(QStringLiteral("SELECT max(Job_ID) FROM Job")).toLongLong();

        auto *ui = card->ui();
        ui->txtJob->setText(QStringLiteral("Walkthrough office fit-out"));
        ui->txtJCode->setText(QStringLiteral("WALK-1"));
        ui->dbcClient->setEditText(client);
        ui->dbcProLead->setEditText(labour);
        ui->dbcTask->setEditText(QStringLiteral("Survey the site"));
        ui->txtEStep->setText(QStringLiteral("1"));
        ui->dbcEEmp->setCurrentText(labour);
        ui->txtEHours->setText(QStringLiteral("4"));
        QVERIFY(ui->cmdTAdd->isEnabled());
        QTest::mouseClick(ui->cmdTAdd, Qt::LeftButton);
        QTest::mouseClick(ui->cmdJAdd, Qt::LeftButton);
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().title + shell->user.last().text));

        const qint64 id = scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Code = 'WALK-1'")).toLongLong();
        QVERIFY(id > before);  // a new counter, never one used before
        QCOMPARE(scalar(QStringLiteral("SELECT Job_Desc FROM Job WHERE Job_ID = ?"), {id}).toString(),
                 QStringLiteral("Walkthrough office fit-out"));
        QCOMPARE(scalar(QStringLiteral("SELECT Quoted_Hours FROM Job WHERE Job_ID = ?"), {id}).toDouble(), 4.0);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Job_Task WHERE Job_ID = ? AND Task = 'Survey the site'"), {id})
                     .toInt(),
                 1);
    }

    void taskEntrySaves()
    {
        auto *entry = shell->screenFromMenu<FrmLEntry>(QStringLiteral("mnuLogEnt"), QStringLiteral("frmLEntry"));
        QVERIFY(entry);
        const QString labour = scalar(QStringLiteral("SELECT min(Emp_Name) FROM Employee WHERE Type = 'Employee' AND Emp_SRate > 0"))
                                   .toString();
        const int before = scalar(QStringLiteral("SELECT count(*) FROM Job_Log")).toInt();

        auto *ui = entry->ui();
        QVERIFY(choose(ui->dbcPJob, QStringLiteral("Walkthrough office fit-out")));  // the card saved above
        QVERIFY(choose(ui->dbcPEmp, labour));
        ui->txtPJHrs->setText(QStringLiteral("2.5"));
        QVERIFY(ui->cmdPJob->isEnabled());
        QTest::mouseClick(ui->cmdPJob, Qt::LeftButton);
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().title + shell->user.last().text));

        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Job_Log")).toInt(), before + 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Employee FROM Job_Log WHERE Job = 'Walkthrough office fit-out'")).toString(),
                 labour);
        QCOMPARE(scalar(QStringLiteral("SELECT Hours FROM Job_Log WHERE Job = 'Walkthrough office fit-out'")).toDouble(), 2.5);
    }

    void projectListPrints()
    {
        auto *reports = shell->screenFromMenu<FrmReport>(QStringLiteral("mnuRepMod"), QStringLiteral("frmReport"));
        QVERIFY(reports);
        QTest::mouseClick(reports->ui()->otpOut, Qt::LeftButton);
        QVERIFY(reports->ui()->cmdProList->isVisible());
        QTest::mouseClick(reports->ui()->cmdProList, Qt::LeftButton);
        QVERIFY2(shell->user.shown.isEmpty(), qPrintable(shell->user.last().title + shell->user.last().text));

        ReportPreview *preview = ScreenDriver::openReportPreview();
        QVERIFY(preview);
        QVERIFY(preview->pageCount() > 0);

        const QString pdf = shell->env.scratchPath(QStringLiteral("project-list.pdf"));
        shell->user.printerAnswers = {true};
        shell->user.printToPdf = pdf;
        QVERIFY(preview->printReport());
        QCOMPARE(shell->user.printerRequests, 1);
        const QString text = pdfText(pdf);
        QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), preview->pageCount());
        QVERIFY(text.contains(QStringLiteral("WALK-1")));
        const QString firstCode = scalar(QStringLiteral("SELECT min(Job_Code) FROM Job WHERE Job_Code <> 'WALK-1'")).toString();
        QVERIFY(text.contains(firstCode));
    }
};

QTEST_MAIN(TestServerWalkthrough)
#include "tst_serverwalkthrough.moc"
