#include "projects/FrmJobProg.h"

#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "db/RecordSetModel.h"
#include "projects/FrmJobCard.h"
#include "ui_FrmJobProg.h"

#include <QMdiSubWindow>
#include <cmath>

namespace {

const QString kGreen = QStringLiteral("color: rgb(0,128,0);");
const QString kRed = QStringLiteral("color: rgb(255,0,0);");

Money moneyOrZero(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money();
}

// Hours read as a whole number, halves to the even neighbour; unreadable
// text counts as 0.  Totals too large for 16 bits keep their true value
// rather than turning into a wrong one.
qint64 wholeHours(const QString &text)
{
    const auto n = Formatting::parseNumber(text);
    if (!n || std::fabs(*n) > 9.0e15)
        return 0;
    return qint64(Formatting::roundHalfEven(*n));
}

void showDifference(QLineEdit *box, const QString &text, bool over)
{
    box->setText(text);
    box->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(over ? kRed : kGreen));
}

} // namespace

FrmJobProg::FrmJobProg(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmJobProg)
{
    m_ui->setupUi(this);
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

    connect(m_ui->txtATot, &QLineEdit::textEdited, this, &FrmJobProg::txtATotEdited);
    connect(m_ui->cmdETask, &QPushButton::clicked, this, &FrmJobProg::cmdETaskClicked);
    connect(m_ui->cmdUTask, &QPushButton::clicked, this, &FrmJobProg::cmdUTaskClicked);
    connect(m_ui->cmdAssMat, &QPushButton::clicked, this, &FrmJobProg::cmdAssMatClicked);
    connect(m_ui->cmdUMat, &QPushButton::clicked, this, &FrmJobProg::cmdUMatClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmJobProg::cmdEditClicked);
    connect(m_ui->cmdPrnProg, &QPushButton::clicked, this, &FrmJobProg::cmdPrnProgClicked);
    connect(m_ui->cmdProBill, &QPushButton::clicked, this, &FrmJobProg::cmdProBillClicked);
    connect(m_ui->cmdJLCls, &QPushButton::clicked, this, &FrmJobProg::cmdJLClsClicked);
}

FrmJobProg::~FrmJobProg()
{
    delete m_ui;
}

FrmJobProg *FrmJobProg::create(QWidget *parent)
{
    auto *screen = new FrmJobProg(parent);
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

bool FrmJobProg::open()
{
    m_db = openScreenDatabase(this, {dtaJob, dtaJobLog, dtaJLogMat, dtaJTask, dtaJobMat, dtaJhrs, dtaAMats});
    return m_db != nullptr;
}

void FrmJobProg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_maximised) {
        m_maximised = true;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->showMaximized();
    }
}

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
    const QList<QPair<QWidget *, QString>> details = {
        {m_ui->txtProj, QStringLiteral("Job_Desc")},  {m_ui->txtLead, QStringLiteral("Job_Lead")},
        {m_ui->txtStart, QStringLiteral("Start_Date")}, {m_ui->txtFin, QStringLiteral("Exp_Finish_Date")},
        {m_ui->txtCode, QStringLiteral("Job_Code")},  {m_ui->txtClnt, QStringLiteral("Client")},
        {m_ui->txtJNum, QStringLiteral("Job_ID")}};
    for (const auto &[control, column] : details)
        dtaJob->bindControl(control, column);
    m_ui->chkComp->setChecked(dtaJob->value(QStringLiteral("Job_Complete")).toBool());
    dtaJobLog->setRecordSource(QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY S_Date"), key);
    dtaJobLog->refresh();
    dtaJLogMat->setRecordSource(QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = ? ORDER BY DateUsed"), key);
    dtaJLogMat->refresh();
    dtaJhrs->setRecordSource(QStringLiteral("SELECT Sum(Hours) AS SumHrs, Sum(Est_JobCost) AS SumLab FROM Job_Log WHERE Job_ID = ?"), key);
    dtaJhrs->refresh();
    dtaAMats->setRecordSource(QStringLiteral("SELECT Sum(SubCost) AS SumMat FROM Job_Log_Mat WHERE Job_ID = ?"), key);
    dtaAMats->refresh();
    showFigures();
    return dtaJob->hasCurrent();
}

void FrmJobProg::showFigures()
{
    const QVariant quotedHours = dtaJob->value(QStringLiteral("Quoted_Hours"));
    m_ui->txtQHrs->setText(quotedHours.isNull() ? QStringLiteral("0") : Formatting::generalNumber(quotedHours.toDouble()));
    m_ui->txtQLab->setText(Formatting::currency(moneyOrZero(dtaJob->value(QStringLiteral("Hours_Cost")))));
    m_ui->txtQMat->setText(Formatting::currency(moneyOrZero(dtaJob->value(QStringLiteral("Materials_Total")))));
    m_ui->txtQTot->setText(Formatting::currency(moneyOrZero(dtaJob->value(QStringLiteral("Quoted_Amount")))));
    const QVariant doneHours = dtaJhrs->value(QStringLiteral("SumHrs"));
    m_ui->txtAHrs->setText(doneHours.isNull() ? QStringLiteral("0") : Formatting::generalNumber(doneHours.toDouble()));
    m_ui->txtALab->setText(Formatting::currency(moneyOrZero(dtaJhrs->value(QStringLiteral("SumLab")))));
    m_ui->txtAMats->setText(Formatting::currency(moneyOrZero(dtaAMats->value(QStringLiteral("SumMat")))));
    applyStatisticsRule();
}

void FrmJobProg::applyStatisticsRule()
{
    const qint64 quotedHours = wholeHours(m_ui->txtQHrs->text());
    const qint64 doneHours = wholeHours(m_ui->txtAHrs->text());
    const Money quotedLabour = Formatting::toMoneyOrZero(m_ui->txtQLab->text());
    const Money doneLabour = Formatting::toMoneyOrZero(m_ui->txtALab->text());
    const Money quotedMaterials = Formatting::toMoneyOrZero(m_ui->txtQMat->text());
    const Money doneMaterials = Formatting::toMoneyOrZero(m_ui->txtAMats->text());

    // Each figure is an amount within range, so these sums and differences
    // are exact in 64 bits, though they may lie beyond the range; they are
    // only shown.
    m_ui->txtATot->setText(Formatting::currency(Money::fromUnits(doneLabour.units() + doneMaterials.units())));
    const qint64 hoursDifference = doneHours - quotedHours;
    const Money labourDifference = Money::fromUnits(doneLabour.units() - quotedLabour.units());
    const Money materialsDifference = Money::fromUnits(doneMaterials.units() - quotedMaterials.units());
    const Money totalDifference = Money::fromUnits(labourDifference.units() + materialsDifference.units());
    showDifference(m_ui->txtTHr, QString::number(hoursDifference), hoursDifference > 0);
    showDifference(m_ui->txtTLab, Formatting::currency(labourDifference), labourDifference > Money());
    showDifference(m_ui->txtTMat, Formatting::currency(materialsDifference), materialsDifference > Money());
    showDifference(m_ui->txtTTot, Formatting::currency(totalDifference), totalDifference > Money());

    const bool complete = m_ui->chkComp->isChecked();
    m_ui->lblComp->setText(complete ? QStringLiteral("This Project has been completed")
                                    : QStringLiteral("This Project has NOT been completed"));
    m_ui->lblComp->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(complete ? kGreen : kRed));
}

ProjectPrinting::ProgressTexts FrmJobProg::progressTexts() const
{
    return {m_ui->txtTHr->text(), m_ui->txtTLab->text(), m_ui->txtTMat->text(), m_ui->txtTTot->text(), m_ui->txtATot->text()};
}

void FrmJobProg::txtATotEdited()
{
    applyStatisticsRule();
}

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
    dtaJobLog->setRecordSource(QStringLiteral("SELECT * FROM Job_Log WHERE Job_ID = ? ORDER BY ") + field, {m_jobId});
    dtaJobLog->refresh();
}

void FrmJobProg::materialsHeadingClicked(const QString &field)
{
    dtaJLogMat->setRecordSource(QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = ? ORDER BY ") + field, {m_jobId});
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
    auto *card = qobject_cast<FrmJobCard *>(screens->show(QStringLiteral("frmJobCard")));
    if (card && card->setUpForEdit(m_jobId))
        closeScreen(this);
}

void FrmJobProg::cmdPrnProgClicked()
{
    ProjectPrinting::printProgressReport(this, m_jobId, progressTexts());
}

void FrmJobProg::cmdProBillClicked()
{
    ProjectPrinting::printBillingReport(this, m_jobId, m_ui->txtATot->text());
}

void FrmJobProg::cmdJLClsClicked()
{
    closeScreen(this);
}
