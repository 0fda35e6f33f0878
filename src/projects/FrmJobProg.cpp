/*
 * Fills the progress window of one project: what was quoted beside what was logged, the coloured
 * differences, the grids and a chart panel. create() builds the window and open() connects its
 * record sets; setUpForProject() then runs the queries and showFigures() fills the boxes. The
 * boxes are the working state: applyStatisticsRule() reads them back to get the differences, and
 * progressTexts() passes the shown results to the printed reports. setUpForProject() also sets
 * m_jobId, which the heading sorts, printing, edit and invoice buttons use later.
 */
#include "projects/FrmJobProg.h"

#include "app/Messages.h"
#include "app/RoleGate.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/RecordSetModel.h"
#include "invoices/OpenInvoice.h"
#include "projects/ProgressCharts.h"
#include "ui_FrmJobProg.h"

#include <QSplitter>

#include <QMdiSubWindow>

namespace {

const QString kGreen = QStringLiteral("color: rgb(0,128,0);");
const QString kRed = QStringLiteral("color: rgb(255,0,0);");

// The project's logged materials.  Rows still waiting for their task entry
// (a pending key, left behind by a task entry screen that never finished)
// are not materials used.
const QString kMaterialsUsed = QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = ? AND Task_ID > 0 ORDER BY ");
// Must keep the same WHERE as kMaterialsUsed, otherwise the total would count rows the used
// materials grid leaves out. With no matching rows, Sum still gives one row, holding null rather
// than 0.
const QString kMaterialsUsedSum = QStringLiteral("SELECT Sum(SubCost) AS SumMat FROM Job_Log_Mat WHERE Job_ID = ? AND Task_ID > 0");

// Colours the box by the flag and not by the sign of the text: over gives QLineEdit { color:
// rgb(255,0,0); }, otherwise the green. Each call replaces the whole style sheet, so a red box
// turns green once over is false.
void showDifference(QLineEdit *box, const QString &text, bool over)
{
    box->setText(text);
    box->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(over ? kRed : kGreen));
}

} // namespace

FrmJobProg::FrmJobProg(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmJobProg)
{
    m_ui->setupUi(this);
    addCharts();
    BannerLabel::attach(m_ui->Label12);
    for (QLabel *heading : {m_ui->Label7, m_ui->Label19, m_ui->lblMat, m_ui->Label17})
        heading->setStyleSheet(QStringLiteral("QLabel { color: rgb(0,0,128); }"));
    auto makeSet = [this] {
        auto *rs = new RecordSet(this);
        rs->setReadOnly(true);
        return rs;
    };
    dtaJob = makeSet();
    dtaJobLog = makeSet();
    dtaJLogMat = makeSet();
    dtaJTask = makeSet();
    dtaJobMat = makeSet();
    dtaJhrs = makeSet();
    dtaAMats = makeSet();

    // Each column gives a heading, a field and a display format. Where a heading click is
    // connected, the field ends up in an ORDER BY, so it must be a real column of the table behind
    // the grid.
    auto *tasks = new GridBinding(m_ui->dbgTasks, dtaJobLog,
        {{QStringLiteral("Date"), QStringLiteral("S_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
         {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
         {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
         {QStringLiteral("Notes or Comments"), QStringLiteral("Notes"), QString()}},
        this);
    new GridBinding(m_ui->dbgETasks, dtaJTask,
        {{QStringLiteral("Step"), QStringLiteral("Step"), QString()},
         {QStringLiteral("Task Date"), QStringLiteral("Task_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
         {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
         {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
         {QStringLiteral("Hourly Rate"), QStringLiteral("Hour_Rate"), QStringLiteral("Currency")},
         {QStringLiteral("Sub Total"), QStringLiteral("Sub_Total"), QStringLiteral("Currency")}},
        this);
    auto *used = new GridBinding(m_ui->dbgMats, dtaJLogMat,
        {{QStringLiteral("Part No. / Code"), QStringLiteral("MaterialCode"), QString()},
         {QStringLiteral("Description"), QStringLiteral("MaterialDesc"), QString()},
         {QStringLiteral("No. Used"), QStringLiteral("Number"), QString()},
         {QStringLiteral("Date Used"), QStringLiteral("DateUsed"), QStringLiteral("Short Date")}},
        this);
    auto *estimated = new GridBinding(m_ui->dbgAssMat, dtaJobMat,
        {{QStringLiteral("Part No. / Code"), QStringLiteral("MaterialCode"), QString()},
         {QStringLiteral("Description"), QStringLiteral("MaterialDesc"), QString()},
         {QStringLiteral("No. to Use"), QStringLiteral("Number"), QString()}},
        this);
    // The estimated tasks grid has no heading sort.
    connect(tasks, &GridBinding::headingClicked, this, &FrmJobProg::tasksHeadingClicked);
    connect(used, &GridBinding::headingClicked, this, &FrmJobProg::materialsHeadingClicked);
    connect(estimated, &GridBinding::headingClicked, this, &FrmJobProg::estimatedMaterialsHeadingClicked);

    // textEdited is sent for typing but not for setText(), so applyStatisticsRule() can rewrite
    // the box without calling this slot again.
    connect(m_ui->txtATot, &QLineEdit::textEdited, this, &FrmJobProg::txtATotEdited);
    connect(m_ui->cmdETask, &QPushButton::clicked, this, &FrmJobProg::cmdETaskClicked);
    connect(m_ui->cmdUTask, &QPushButton::clicked, this, &FrmJobProg::cmdUTaskClicked);
    connect(m_ui->cmdAssMat, &QPushButton::clicked, this, &FrmJobProg::cmdAssMatClicked);
    connect(m_ui->cmdUMat, &QPushButton::clicked, this, &FrmJobProg::cmdUMatClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmJobProg::cmdEditClicked);
    connect(m_ui->cmdPrnProg, &QPushButton::clicked, this, &FrmJobProg::cmdPrnProgClicked);
    connect(m_ui->cmdProBill, &QPushButton::clicked, this, &FrmJobProg::cmdProBillClicked);
    connect(m_ui->cmdInvoice, &QPushButton::clicked, this, [this] { InvoiceScreens::openFor(m_jobId); });
    connect(m_ui->cmdJLCls, &QPushButton::clicked, this, &FrmJobProg::cmdJLClsClicked);
}

FrmJobProg::~FrmJobProg()
{
    delete m_ui;
}

// Gives back a window ready for setUpForProject(), or null when open() fails; the unusable window
// is already deleted then.
FrmJobProg *FrmJobProg::create(QWidget *parent)
{
    auto *screen = new FrmJobProg(parent);
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// The charts sit in a panel beside the screen's own controls, which keep
// their layout; the divider between them can be dragged.
void FrmJobProg::addCharts()
{
    m_charts = new ProgressCharts;
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("chartSplitter"));
    // replaceWidget() hands back the layout item that held body, and the caller owns it. Deleting
    // it frees only that item; body itself lives on and moves into the splitter next.
    delete m_ui->screenLayout->replaceWidget(m_ui->body, splitter);
    splitter->addWidget(m_ui->body);
    splitter->addWidget(m_charts);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setCollapsible(0, false);
}

bool FrmJobProg::open()
{
    // A record set added in the constructor has to join this list too, or it has no database when
    // setUpForProject() refreshes it.
    m_db = openScreenDatabase(this, {dtaJob, dtaJobLog, dtaJLogMat, dtaJTask, dtaJobMat, dtaJhrs, dtaAMats});
    if (!m_db)
        return false;
    // The screen compares what was quoted with what the work cost: a role
    // that may read neither is not shown it empty.
    if (const QString why = RoleGate::whyNot(m_db->loginRole(), {RoleGate::Use::SeeCosts, RoleGate::Use::SeeQuotes});
        !why.isEmpty()) {
        Messages::inform(this, why, QStringLiteral(" Not Permitted"));
        return false;
    }
    return true;
}

void FrmJobProg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Maximises on the first show only, so a window the user has since made smaller is not
    // enlarged again. Outside an MDI subwindow the cast gives null and nothing is resized, but the
    // first show still counts.
    if (!m_maximised) {
        m_maximised = true;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->showMaximized();
    }
}

// Can be called again for another project: every record set gets a new source, which also drops
// any heading sort. The result is false without a database, or when no Job row has this number; in
// the second case the window has been refilled all the same and m_jobId holds the new number.
bool FrmJobProg::setUpForProject(qint64 jobId)
{
    if (!m_db)
        return false;
    WaitCursor busy;
    m_jobId = jobId;
    const QVariantList key{jobId};
    dtaJob->setRecordSource(QStringLiteral("SELECT * FROM Job WHERE Job_ID = ?"), key);
    dtaJob->refresh();
    dtaJobMat->setRecordSource(QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ?"), key);
    dtaJobMat->refresh();
    dtaJTask->setRecordSource(QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = ? ORDER BY Step"), key);
    dtaJTask->refresh();
    // Bound before showFigures() runs, because that takes the project name for the charts from
    // txtProj.
    const QList<QPair<QWidget *, QString>> details = {
        {m_ui->txtProj, QStringLiteral("Job_Desc")},  {m_ui->txtLead, QStringLiteral("Job_Lead")},
        {m_ui->txtStart, QStringLiteral("Start_Date")}, {m_ui->txtFin, QStringLiteral("Exp_Finish_Date")},
        {m_ui->txtCode, QStringLiteral("Job_Code")},  {m_ui->txtClnt, QStringLiteral("Client")},
        {m_ui->txtJNum, QStringLiteral("Job_ID")}};
    for (const auto &[control, column] : details)
        dtaJob->bindControl(control, column);
    // Set before showFigures(), because applyStatisticsRule() takes the completed state from this
    // box and not from the record.
    m_ui->chkComp->setChecked(dtaJob->value(QStringLiteral("Job_Complete")).toBool());
    dtaJobLog->setRecordSource(QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY S_Date"), key);
    dtaJobLog->refresh();
    dtaJLogMat->setRecordSource(kMaterialsUsed + QStringLiteral("DateUsed"), key);
    dtaJLogMat->refresh();
    // Totals the same rows as the completed tasks grid, undated ones included.
    dtaJhrs->setRecordSource(QStringLiteral("SELECT Sum(Hours) AS SumHrs, Sum(Est_JobCost) AS SumLab FROM Job_Log WHERE Job_ID = ?"), key);
    dtaJhrs->refresh();
    dtaAMats->setRecordSource(kMaterialsUsedSum, key);
    dtaAMats->refresh();
    showFigures();
    return dtaJob->hasCurrent();
}

// Converts the field values to texts once and uses that one result for both boxes and charts. The
// quoted and done boxes must be filled before applyStatisticsRule(), which works from their texts.
void FrmJobProg::showFigures()
{
    const ProgressFigures f = ProgressFigures::fromValues(
        dtaJob->value(QStringLiteral("Quoted_Hours")), dtaJob->value(QStringLiteral("Hours_Cost")),
        dtaJob->value(QStringLiteral("Materials_Total")), dtaJob->value(QStringLiteral("Quoted_Amount")),
        dtaJhrs->value(QStringLiteral("SumHrs")), dtaJhrs->value(QStringLiteral("SumLab")),
        dtaAMats->value(QStringLiteral("SumMat")));
    m_ui->txtQHrs->setText(f.quotedHours);
    m_ui->txtQLab->setText(f.quotedLabour);
    m_ui->txtQMat->setText(f.quotedMaterials);
    m_ui->txtQTot->setText(f.quotedTotal);
    m_ui->txtAHrs->setText(f.doneHours);
    m_ui->txtALab->setText(f.doneLabour);
    m_ui->txtAMats->setText(f.doneMaterials);
    applyStatisticsRule();
    m_charts->showFigures(f, ProjectCostHistory::read(m_db, m_jobId), m_ui->txtProj->text());
}

// Collects the seven quoted and done texts, lets ProgressStatistics::compute() work out the rest,
// and writes back the completed total and four differences. txtATot is a result and not an input,
// so anything typed there is replaced at once.
void FrmJobProg::applyStatisticsRule()
{
    ProgressFigures shown;
    shown.quotedHours = m_ui->txtQHrs->text();
    shown.quotedLabour = m_ui->txtQLab->text();
    shown.quotedMaterials = m_ui->txtQMat->text();
    shown.quotedTotal = m_ui->txtQTot->text();
    shown.doneHours = m_ui->txtAHrs->text();
    shown.doneLabour = m_ui->txtALab->text();
    shown.doneMaterials = m_ui->txtAMats->text();
    const ProgressTexts t = ProgressStatistics::compute(shown);
    m_ui->txtATot->setText(t.completedTotal);
    showDifference(m_ui->txtTHr, t.hoursDifference, t.hoursOver);
    showDifference(m_ui->txtTLab, t.labourDifference, t.labourOver);
    showDifference(m_ui->txtTMat, t.materialsDifference, t.materialsOver);
    showDifference(m_ui->txtTTot, t.totalDifference, t.totalOver);

    const bool complete = m_ui->chkComp->isChecked();
    m_ui->lblComp->setText(complete ? QStringLiteral("This Project has been completed")
                                    : QStringLiteral("This Project has NOT been completed"));
    m_ui->lblComp->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(complete ? kGreen : kRed));
}

// Copies the texts from the boxes instead of calculating again, so a report gets the same
// differences the screen shows.
ProgressTexts FrmJobProg::progressTexts() const
{
    ProgressTexts t;
    t.hoursDifference = m_ui->txtTHr->text();
    t.labourDifference = m_ui->txtTLab->text();
    t.materialsDifference = m_ui->txtTMat->text();
    t.totalDifference = m_ui->txtTTot->text();
    t.completedTotal = m_ui->txtATot->text();
    return t;
}

void FrmJobProg::txtATotEdited()
{
    applyStatisticsRule();
}

// Shows one task grid together with the button that leads to the other: completed true gives
// dbgTasks and cmdETask. Both record sets are already filled, so nothing is read again. Until the
// first click the form decides what is visible.
void FrmJobProg::showCompletedTasks(bool completed)
{
    m_ui->dbgTasks->setVisible(completed);
    m_ui->dbgETasks->setVisible(!completed);
    m_ui->cmdETask->setVisible(completed);
    m_ui->cmdUTask->setVisible(!completed);
    m_ui->Label19->setText(completed ? QStringLiteral("Completed Tasks") : QStringLiteral("Estimated Tasks"));
}

void FrmJobProg::showUsedMaterials(bool used)
{
    m_ui->dbgMats->setVisible(used);
    m_ui->dbgAssMat->setVisible(!used);
    m_ui->cmdAssMat->setVisible(used);
    m_ui->cmdUMat->setVisible(!used);
    m_ui->lblMat->setText(used ? QStringLiteral("Used Materials") : QStringLiteral("Estimated Materials"));
}

void FrmJobProg::cmdETaskClicked() { showCompletedTasks(false); }
void FrmJobProg::cmdUTaskClicked() { showCompletedTasks(true); }
void FrmJobProg::cmdAssMatClicked() { showUsedMaterials(false); }
void FrmJobProg::cmdUMatClicked() { showUsedMaterials(true); }

// Heading sorts keep to this project's rows; the field is one of the grid's
// own columns.
void FrmJobProg::tasksHeadingClicked(const QString &field)
{
    // A ? can stand for a value but not for a column name, so the field is joined to the text
    // while the project number stays bound.
    dtaJobLog->setRecordSource(QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY ") + field, {m_jobId});
    dtaJobLog->refresh();
}

void FrmJobProg::materialsHeadingClicked(const QString &field)
{
    // Starting from kMaterialsUsed keeps its Task_ID condition, so sorting cannot bring in rows
    // that the materials total leaves out.
    dtaJLogMat->setRecordSource(kMaterialsUsed + field, {m_jobId});
    dtaJLogMat->refresh();
}

void FrmJobProg::estimatedMaterialsHeadingClicked(const QString &field)
{
    dtaJobMat->setRecordSource(QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ? ORDER BY ") + field, {m_jobId});
    dtaJobMat->refresh();
}

void FrmJobProg::cmdEditClicked()
{
    ScreenManager *screens = ScreenManager::instance();
    if (!screens)
        return;
    // This window closes only when ask() succeeds; otherwise the user stays here. The method is
    // named by a string, so renaming it in the job card gives no compile error here.
    if (screens->ask(QStringLiteral("frmJobCard"), "setUpForEdit", m_jobId, ScreenManager::Open::IfClosed))
        closeScreen(this);
}

void FrmJobProg::cmdPrnProgClicked()
{
    ProjectPrinting::printProgressReport(this, m_jobId, progressTexts());
}

void FrmJobProg::cmdProBillClicked()
{
    ProjectPrinting::printBillingReport(this, m_jobId, progressTexts());
}

void FrmJobProg::cmdJLClsClicked()
{
    closeScreen(this);
}
