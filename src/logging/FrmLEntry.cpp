#include "logging/FrmLEntry.h"

#include "app/ListEntryWatcher.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/RoleGate.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "app/StatusNote.h"
#include "logging/EntryMaterials.h"
#include "logging/OverrunIndicator.h"
#include "logging/TaskEntryRules.h"
#include "ui_FrmLEntry.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalBlocker>

namespace {

const QString kOpenProjects = QStringLiteral("SELECT *  FROM Job WHERE Job_Complete = 0 ORDER BY Job_Desc");
const QString kProjectOfEntry = QStringLiteral("SELECT * FROM Job WHERE Job_Num = ?");
const QString kEmployees = QStringLiteral("SELECT * FROM Employee WHERE Type = 'Employee' ORDER by Emp_Name");
const QString kContractors = QStringLiteral("SELECT * FROM Employee WHERE Type = 'Contractor' ORDER by Emp_Name");
const QString kOpenTasks = QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = ? AND Task_Completed = 0 ORDER BY Step");
const QString kAllTasks = QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = ? ORDER BY Step");
const QString kAllEntries = QStringLiteral("Job_Log");
const QString kOneEntry = QStringLiteral("SELECT * FROM Job_Log WHERE Task_ID = ?");

// The window's size at opening: 8925 by 8460 twips at 15 twips a pixel.
constexpr QSize kOpeningSize(595, 564);

} // namespace

FrmLEntry::FrmLEntry(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmLEntry)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    // The read-only task of edit mode lies over the task boxes.
    m_ui->txtTask->raise();

    auto makeSet = [this](bool readOnly = false) {
        auto *rs = new RecordSet(this);
        rs->setReadOnly(readOnly);
        return rs;
    };
    dtaJob = makeSet();
    dtaEmp = makeSet(true);
    dtaJTask = makeSet(true);
    dtaJTask2 = makeSet();
    dtaJLog = makeSet();
    m_materials = new EntryMaterials(this, m_ui, [this] { return projectNumber(); });

    // A click in a list box (opening its list) re-reads the list first; the
    // same handler runs when an item is chosen.
    auto *lists = new ListEntryWatcher(this);
    for (QComboBox *box : {m_ui->dbcPJob, m_ui->dbcPEmp, m_ui->dbcPEmpE, m_ui->dbcTask})
        lists->watch(box);
    connect(lists, &ListEntryWatcher::clicked, this, [this](QComboBox *box) {
        if (box == m_ui->dbcPJob)
            dbcPJobClicked();
        else if (box == m_ui->dbcPEmp)
            dbcPEmpClicked();
        else if (box == m_ui->dbcPEmpE)
            dbcPEmpEClicked();
        else
            dbcTaskClicked();
    });
    connect(m_ui->dbcPJob, &QComboBox::activated, this, &FrmLEntry::dbcPJobClicked);
    connect(m_ui->dbcPJob, &QComboBox::currentTextChanged, this, &FrmLEntry::dbcPJobTextChanged);
    connect(m_ui->opEmp, &QRadioButton::clicked, this, &FrmLEntry::opEmpClicked);
    connect(m_ui->opCon, &QRadioButton::clicked, this, &FrmLEntry::opConClicked);
    connect(m_ui->dbcPEmp, &QComboBox::activated, this, &FrmLEntry::dbcPEmpClicked);
    connect(m_ui->dbcPEmp, &QComboBox::currentTextChanged, this, &FrmLEntry::dbcPEmpTextChanged);
    connect(m_ui->dbcPEmpE, &QComboBox::activated, this, &FrmLEntry::dbcPEmpEClicked);
    connect(m_ui->dbcTask, &QComboBox::activated, this, &FrmLEntry::dbcTaskClicked);
    connect(m_ui->dbcTask, &QComboBox::currentTextChanged, this, &FrmLEntry::dbcTaskTextChanged);
    connect(m_ui->txtPJHrs, &QLineEdit::textChanged, this, &FrmLEntry::txtPJHrsTextChanged);
    connect(m_ui->txtEmpRate, &QLineEdit::textChanged, this, &FrmLEntry::txtEmpRateTextChanged);
    connect(m_ui->ckbJPE, &QCheckBox::clicked, this, &FrmLEntry::ckbJPEClicked);
    connect(m_ui->cmdPJob, &QPushButton::clicked, this, &FrmLEntry::cmdPJobClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmLEntry::cmdSaveClicked);
    connect(m_ui->cmdNewPro, &QPushButton::clicked, this, &FrmLEntry::cmdNewProClicked);
    connect(m_ui->cmdNewEmp, &QPushButton::clicked, this, &FrmLEntry::cmdNewEmpClicked);
    connect(m_ui->cmdPro, &QPushButton::clicked, this, &FrmLEntry::cmdProClicked);
    connect(m_ui->cmdJobLog, &QPushButton::clicked, this, &FrmLEntry::cmdJobLogClicked);
    connect(m_ui->cmdJCls, &QPushButton::clicked, this, &FrmLEntry::cmdJClsClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmLEntry::cmdCloseClicked);
}

FrmLEntry::~FrmLEntry()
{
    // Materials this screen logged for an entry it never added can belong to
    // no other entry: they go with the screen, however it ends.
    m_materials->removePending();
    delete m_ui;
}

qint64 FrmLEntry::pendingKey() const
{
    return m_materials->pendingKey();
}

QList<RecordSet *> FrmLEntry::recordSets() const
{
    return QList<RecordSet *>{dtaJob, dtaEmp, dtaJTask, dtaJTask2, dtaJLog} + m_materials->recordSets();
}

FrmLEntry *FrmLEntry::create(QWidget *parent)
{
    auto *screen = new FrmLEntry(parent);
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

QSize FrmLEntry::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(kOpeningSize);
}

bool FrmLEntry::open()
{
    m_ui->DTTask->setDate(QDate::currentDate());
    m_db = openScreenDatabase(this, recordSets());
    if (!m_db)
        return false;
    WaitCursor busy;
    m_materials->open(*m_db);

    // The current project shows in the hidden fields and the client labels.
    dtaJob->bindControl(m_ui->txtProj, QStringLiteral("Job_Num"));
    dtaJob->bindControl(m_ui->txtJRate, QStringLiteral("Hour_Rate"));
    dtaJob->bindControl(m_ui->lblClnt, QStringLiteral("Client"));
    dtaJob->bindControl(m_ui->lblClntE, QStringLiteral("Client"));
    dtaJob->bindControl(m_ui->ckbJC, QStringLiteral("Job_Complete"));
    dtaJob->setRecordSource(kOpenProjects);
    dtaJob->refresh();
    dtaJob->moveTo(-1);  // no project is chosen yet
    refillListBox(m_ui->dbcPJob, *dtaJob, QStringLiteral("Job_Desc"), false);

    dtaJLog->setRecordSource(kAllEntries);
    m_ui->DTTask->setDate(QDate::currentDate());
    m_ui->lblClntE->setText(QStringLiteral(" "));
    opEmpClicked();
    // Beside the hours: how the entry compares with the task's and project's estimates.
    new OverrunIndicator(this, m_db,
                         {m_ui->txtProj, m_ui->txtTaskID, m_ui->txtPJHrs, m_ui->txtEmpRate, [this]() { return m_editMode; }});
    // What the login's role may not do stays disabled, saying why.
    const LoginRole role = m_db->loginRole();
    RoleGate::gate(role, RoleGate::Use::LogWork, {m_ui->cmdPJob, m_ui->cmdSave});
    RoleGate::gate(role, RoleGate::Use::AddProject, {m_ui->cmdNewPro});
    RoleGate::gate(role, RoleGate::Use::AddLabour, {m_ui->cmdNewEmp});
    return true;
}

void FrmLEntry::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Centred across the area that holds the window, at its top edge.
    placeNearTopCentre(this, 0);
}

// ---- the two modes ---------------------------------------------------------------

void FrmLEntry::showModeControls(bool edit)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->dbcPJobE, m_ui->dbcPEmpE, m_ui->dbcJTask, m_ui->txtTask, m_ui->ckbJPE,
                                                      m_ui->lblClntE, m_ui->cmdSave, m_ui->cmdClose, m_ui->cmdEJmat, m_ui->chkEmat})
        w->setVisible(edit);
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->dbcPJob, m_ui->dbcPEmp, m_ui->dbcTask, m_ui->ckbJP, m_ui->lblClnt,
                                                      m_ui->cmdPJob, m_ui->cmdJCls, m_ui->cmdAddJobMat, m_ui->cmdAddMat,
                                                      m_ui->ckbShow, m_ui->chkMat, m_ui->cmdPro, m_ui->cmdJobLog})
        w->setVisible(!edit);
    if (edit) {
        m_ui->cmdEmat->setVisible(false);
        m_ui->txtTask->raise();
    }
}

QComboBox *FrmLEntry::projectBox() const { return m_editMode ? m_ui->dbcPJobE : m_ui->dbcPJob; }
QComboBox *FrmLEntry::labourBox() const { return m_editMode ? m_ui->dbcPEmpE : m_ui->dbcPEmp; }

// ---- lists --------------------------------------------------------------------------

void FrmLEntry::refillLabourLists()
{
    // A labourer chosen before the type changed stays in the box.
    refillListBox(m_ui->dbcPEmp, *dtaEmp, QStringLiteral("Emp_Name"), true);
    refillListBox(m_ui->dbcPEmpE, *dtaEmp, QStringLiteral("Emp_Name"), true);
}

void FrmLEntry::showNoData()
{
    Messages::inform(this,
                     QStringLiteral("No Data exists for this option, please enter data for this selection. "
                                    "Click on the New button to do this."),
                     QStringLiteral("No data exists for this selection."));
}

QVariant FrmLEntry::projectNumber() const
{
    if (const auto n = Formatting::parseNumber(m_ui->txtProj->text()))
        return qlonglong(*n);
    return QVariant();
}

// ---- enabling ----------------------------------------------------------------------

void FrmLEntry::updateAddEnabled()
{
    m_ui->cmdPJob->setEnabled(!projectBox()->currentText().isEmpty() && !labourBox()->currentText().isEmpty()
                              && !m_ui->txtPJHrs->text().isEmpty());
}

void FrmLEntry::updateTaskBoxesEnabled()
{
    if (m_editMode)
        return;  // the task of an entry being corrected stays as it is
    const bool chosen = !m_ui->dbcPJob->currentText().isEmpty() && !m_ui->dbcPEmp->currentText().isEmpty();
    m_ui->dbcTask->setEnabled(chosen);
    m_ui->dbcJTask->setEnabled(chosen);
}

// ---- project --------------------------------------------------------------------------

void FrmLEntry::dbcPJobClicked()
{
    if (!m_db || m_editMode)
        return;
    dtaJob->setRecordSource(kOpenProjects);
    dtaJob->refresh();
    refillListBox(m_ui->dbcPJob, *dtaJob, QStringLiteral("Job_Desc"), false);
    if (dtaJob->isEmpty()) {
        dtaJob->moveTo(-1);
        showNoData();
        return;
    }
    selectListedRow(m_ui->dbcPJob, *dtaJob, QStringLiteral("Job_Desc"));
}

void FrmLEntry::syncProject()
{
    // The current project is the one named in the project box.
    if (!m_db || m_editMode)
        return;
    const QString text = m_ui->dbcPJob->currentText();
    if (dtaJob->hasCurrent() && dtaJob->value(QStringLiteral("Job_Desc")).toString() == text)
        return;
    selectListedRow(m_ui->dbcPJob, *dtaJob, QStringLiteral("Job_Desc"));
}

void FrmLEntry::dbcPJobTextChanged()
{
    syncProject();
    m_ui->DTTask->setDate(QDate::currentDate());
    updateAddEnabled();
    updateTaskBoxesEnabled();
    m_ui->dbcJobMat->setEnabled(true);
    m_ui->lblClnt->setVisible(!m_editMode);
}

// ---- labour ----------------------------------------------------------------------------

void FrmLEntry::setLabourType(const QString &type)
{
    if (!m_db)
        return;
    dtaEmp->setRecordSource(type == QLatin1String("Contractor") ? kContractors : kEmployees);
    dtaEmp->refresh();
    refillLabourLists();
}

void FrmLEntry::opEmpClicked() { setLabourType(QStringLiteral("Employee")); }
void FrmLEntry::opConClicked() { setLabourType(QStringLiteral("Contractor")); }

// Makes the labourer named in the box current and shows that labourer's
// charge rate.  When no listed labourer has that name the rate stays that
// of the last labourer found.
void FrmLEntry::chooseLabourer(QComboBox *box, bool reread)
{
    if (!m_db)
        return;
    if (reread) {
        dtaEmp->refresh();
        refillLabourLists();
        if (dtaEmp->isEmpty()) {
            showNoData();
            return;
        }
    }
    if (!selectListedRow(box, *dtaEmp, QStringLiteral("Emp_Name")))
        return;
    const QString rate = Formatting::displayText(dtaEmp->value(QStringLiteral("Emp_SRate")));
    if (rate != m_ui->txtEmpRate->text())
        m_ui->txtEmpRate->setText(rate);
}

void FrmLEntry::dbcPEmpClicked()
{
    chooseLabourer(m_ui->dbcPEmp, true);
}

void FrmLEntry::dbcPEmpTextChanged()
{
    if (!m_editMode)
        chooseLabourer(m_ui->dbcPEmp, false);
    updateAddEnabled();
    updateTaskBoxesEnabled();
}

void FrmLEntry::dbcPEmpEClicked()
{
    m_ui->cmdSave->setEnabled(!m_ui->dbcPEmpE->currentText().isEmpty() && !m_ui->dbcPJobE->currentText().isEmpty()
                              && !m_ui->txtPJHrs->text().isEmpty());
    chooseLabourer(m_ui->dbcPEmpE, true);
}

// ---- task -------------------------------------------------------------------------------

void FrmLEntry::dbcTaskClicked()
{
    if (!m_db || m_editMode)
        return;
    m_ui->cmdPJob->setEnabled(!m_ui->dbcPEmp->currentText().isEmpty() && !m_ui->dbcPJob->currentText().isEmpty()
                              && !m_ui->txtPJHrs->text().isEmpty() && !m_ui->dbcTask->currentText().isEmpty());
    // "Show all" takes effect here, at the next click in the task box.
    dtaJTask->setRecordSource(m_ui->ckbShow->isChecked() ? kAllTasks : kOpenTasks, {projectNumber()});
    dtaJTask->refresh();
    refillListBox(m_ui->dbcTask, *dtaJTask, QStringLiteral("Task"), false);
    refillListBox(m_ui->dbcJTask, *dtaJTask, QStringLiteral("Task"), false);
    identifyTask();
}

void FrmLEntry::dbcTaskTextChanged()
{
    identifyTask();
}

// The estimated task named in the task box, if any: a typed name that is no
// row of the task list leaves no current task.
void FrmLEntry::identifyTask()
{
    if (m_editMode)
        return;
    if (selectListedRow(m_ui->dbcTask, *dtaJTask, QStringLiteral("Task")))
        m_ui->txtTaskID->setText(QString::number(dtaJTask->value(QStringLiteral("Task_ID")).toLongLong()));
    else
        m_ui->txtTaskID->clear();
}

// ---- hours and cost -------------------------------------------------------------------------

void FrmLEntry::txtPJHrsTextChanged()
{
    updateAddEnabled();
    recomputeCost();
}

void FrmLEntry::txtEmpRateTextChanged()
{
    recomputeCost();
}

void FrmLEntry::recomputeCost()
{
    // Rate times hours in the regional currency format; what cannot be read
    // counts as 0.  Edit mode stores this field as the entry's cost.
    const Money rate = Formatting::toMoneyOrZero(m_ui->txtEmpRate->text());
    const double hours = Formatting::toDoubleOrZero(m_ui->txtPJHrs->text());
    // A cost too large for an amount shows as the plain number it is, a text
    // no amount reads as, so saving it is refused as invalid data.
    const auto cost = rate.times(hours);
    m_ui->txtCost->setText(cost ? Formatting::currency(*cost) : Formatting::generalNumber(rate.toDouble() * hours));
}

void FrmLEntry::ckbJPEClicked()
{
    m_ui->ckbJC->setChecked(m_ui->ckbJPE->isChecked());
}

// ---- Add -------------------------------------------------------------------------------------

// The entry, the project's completion, the attachment of this screen's
// pending materials and the mark on the estimated task commit together or
// not at all.
bool FrmLEntry::addEntry(DbError *error)
{
    Transaction tx(*m_db, error);
    if (!tx.isActive())
        return false;
    syncProject();
    if (!dtaJob->hasCurrent()) {
        *error = TaskEntryRules::projectNotOpen();
        return false;
    }
    TaskEntryRules::Entry entry;
    entry.employee = m_ui->dbcPEmp->currentText();
    entry.task = m_ui->dbcTask->currentText();
    entry.date = m_ui->DTTask->date();
    entry.hours = m_ui->txtPJHrs->text();
    entry.notes = m_ui->txtNote->text();
    entry.completesProject = m_ui->ckbJP->isChecked();
    entry.rate = Formatting::toMoneyOrZero(m_ui->txtEmpRate->text());
    entry.jobId = dtaJob->value(QStringLiteral("Job_ID")).toLongLong();
    entry.estimatedTaskId = m_ui->txtTaskID->text().toLongLong();
    qint64 entryId = 0;
    if (!TaskEntryRules::addEntry(m_db, entry, m_materials->pendingKey(), &entryId, error))
        return false;
    if (!tx.commit(error))
        return false;
    m_addedEntry = entryId;
    return true;
}

void FrmLEntry::clearEntry()
{
    m_ui->lblClnt->clear();
    m_ui->dbcPJob->setCurrentIndex(-1);
    m_ui->dbcJTask->setEditText(QString());
    m_ui->dbcTask->setEditText(QString());
    m_ui->txtPJHrs->clear();
    m_ui->txtNote->clear();
    m_ui->ckbJP->setChecked(false);
    dtaJLog->refresh();
    m_ui->dbcPJob->setFocus();
    // A project just completed drops out of the list.
    dtaJob->refresh();
    dtaJob->moveTo(-1);
    refillListBox(m_ui->dbcPJob, *dtaJob, QStringLiteral("Job_Desc"), false);
    m_materials->startNextEntry();
}

void FrmLEntry::cmdPJobClicked()
{
    if (!m_db || m_editMode)
        return;
    // A labourer without a charge rate cannot be costed: say so and write
    // nothing, so that the rate can be entered and the task added again.
    if (const auto refusal = TaskEntryRules::checkChargeRate(m_ui->dbcPEmp->currentText(), m_ui->txtPJHrs->text(),
                                                             Formatting::parseMoney(m_ui->txtEmpRate->text()),
                                                             m_db->loginRole())) {
        Messages::inform(this, refusal->text, refusal->title);
        return;
    }
    WaitCursor busy;
    DbError error;
    if (!addEntry(&error)) {
        // Nothing of the entry was stored; show the rows as they are.
        dtaJLog->refresh();
        dtaJob->refresh();
        dtaJob->moveTo(-1);
        syncProject();
        reportRefusal(error, fieldFor(error.column), QStringLiteral(" Unable to Save"),
                      QStringLiteral("The task could not be added (%1)."));
        return;
    }
    const qint64 added = m_addedEntry;
    clearEntry();
    StatusNote::tell(tr("Entry added"));
    showEntryInLog(added, false);
}

// A refused write stores nothing and closes nothing: the entry and its
// materials stay on screen and the offending field is focused, so that the
// user can correct it and press the button again.
void FrmLEntry::reportRefusal(const DbError &error, QWidget *field, const QString &title, const QString &otherText)
{
    Refusals::report(this, error, title, otherText);
    Refusals::focusField(field);
}

// The entry field whose value went into a column of Job_Log.
QWidget *FrmLEntry::fieldFor(const QString &column) const
{
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("Hours"), m_ui->txtPJHrs},       {QStringLiteral("Est_JobCost"), m_ui->txtPJHrs},
        {QStringLiteral("Notes"), m_ui->txtNote},        {QStringLiteral("S_Date"), m_ui->DTTask},
        {QStringLiteral("Employee"), labourBox()},       {QStringLiteral("Job"), projectBox()},
        {QStringLiteral("Task"), m_ui->dbcTask}};
    for (const auto &[name, field] : fields) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

// ---- edit mode ---------------------------------------------------------------------------------

bool FrmLEntry::enterEditMode(qint64 logTaskId)
{
    if (!m_db)
        return false;
    dtaJLog->setRecordSource(kOneEntry, {logTaskId});
    dtaJLog->refresh();
    if (!dtaJLog->hasCurrent()) {
        dtaJLog->setRecordSource(kAllEntries);
        return false;
    }
    m_editMode = true;

    // Neither labour type is selected; the list keeps its type.
    for (QRadioButton *option : {m_ui->opEmp, m_ui->opCon}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    const QVariant jobId = dtaJLog->value(QStringLiteral("Job_ID"));
    const QString task = dtaJLog->value(QStringLiteral("Task")).toString();
    dtaJob->setRecordSource(kProjectOfEntry, {jobId});
    dtaJob->refresh();

    m_ui->dbcJTask->setEnabled(false);
    dtaJLog->bindControl(m_ui->dbcPEmpE, QStringLiteral("Employee"));
    dtaJLog->bindControl(m_ui->dbcPJobE, QStringLiteral("Job"));
    m_ui->dbcJTask->setEditText(task);
    m_ui->txtTask->setText(task);
    // The hours are shown before the stored cost, so the cost field holds
    // the stored cost until the hours or the rate change.
    dtaJLog->bindControl(m_ui->DTTask, QStringLiteral("S_Date"));
    dtaJLog->bindControl(m_ui->txtPJHrs, QStringLiteral("Hours"));
    dtaJLog->bindControl(m_ui->txtNote, QStringLiteral("Notes"));
    dtaJLog->bindControl(m_ui->txtCost, QStringLiteral("Est_JobCost"));
    dtaJLog->bindControl(m_ui->ckbJPE, QStringLiteral("Job_Complete"));
    m_ui->ckbJPE->setChecked(dtaJLog->value(QStringLiteral("Job_Complete")).toBool());
    ckbJPEClicked();
    m_ui->txtJNum->setText(QString::number(logTaskId));

    m_materials->showEntry(logTaskId);

    setWindowTitle(QStringLiteral("Project Task Log Edit"));
    m_ui->Label12->setText(QStringLiteral("PROJECT  TASK  LOG   EDIT"));
    m_ui->dbcJobMat->setEnabled(true);
    showModeControls(true);
    m_ui->chkEmat->setChecked(false);
    m_materials->chooseList(false);

    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showNormal();
    show();
    // The project list's query is the open projects again; the entry's
    // project, already read, stays current.
    dtaJob->setRecordSource(kOpenProjects);

    // The labourer's present rate: the cost is worked out again when it
    // differs from the rate shown before.
    chooseLabourer(m_ui->dbcPEmpE, false);

    m_ui->dbcPJobE->setEnabled(false);
    m_ui->dbcPEmpE->setFocus();
    m_ui->cmdSave->setEnabled(true);
    if (ScreenManager *screens = ScreenManager::instance()) {
        if (QWidget *log = screens->find(QStringLiteral("frmJLog")))
            closeScreen(log);
    }
    return true;
}

// ---- Save --------------------------------------------------------------------------------------

// The corrected entry and the project's completion commit together or not
// at all.
bool FrmLEntry::saveEntry(DbError *error)
{
    const bool completed = m_ui->ckbJPE->isChecked();
    Transaction tx(*m_db, error);
    if (!tx.isActive())
        return false;
    auto failWith = [error](RecordSet *rs) {
        *error = rs->lastError();
        if (!error->isError())
            *error = DbError(DbError::Failed, QStringLiteral("the entry could not be written"));
        return false;
    };

    if (!dtaJLog->findFirst(QStringLiteral("Task_ID"), m_ui->txtJNum->text().toLongLong()) || !dtaJLog->edit())
        return failWith(dtaJLog);
    // The client as shown for the entry's project; an entry whose project
    // has since been deleted keeps the client it was logged with.
    const QString client = dtaJob->hasCurrent() ? m_ui->lblClntE->text() : dtaJLog->value(QStringLiteral("Client")).toString();
    // A project deleted since the entry was made has no flag to set.
    if (dtaJob->hasCurrent()) {
        if (!dtaJob->edit() || !dtaJob->setColumn(QStringLiteral("Job_Complete"), completed) || !dtaJob->update())
            return failWith(dtaJob);
    }
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Employee"), m_ui->dbcPEmpE->currentText()},
        {QStringLiteral("Job"), m_ui->dbcPJobE->currentText()},
        {QStringLiteral("Client"), client},
        {QStringLiteral("Task"), m_ui->txtTask->text()},
        {QStringLiteral("S_Date"), m_ui->DTTask->date()},
        {QStringLiteral("Hours"), m_ui->txtPJHrs->text()},
        {QStringLiteral("Notes"), m_ui->txtNote->text()},
        {QStringLiteral("Job_Completed"), completed ? QVariant(m_ui->DTTask->date()) : QVariant(QMetaType::fromType<QDate>())},
        {QStringLiteral("Job_Complete"), completed}};
    bool ok = true;
    for (const auto &[column, value] : values)
        ok = ok && dtaJLog->setColumn(column, value);
    // Saving also stores the bound cost field.
    if (!ok || !dtaJLog->update())
        return failWith(dtaJLog);
    return tx.commit(error);
}

void FrmLEntry::cmdSaveClicked()
{
    if (!m_db || !m_editMode)
        return;
    DbError error;
    bool saved;
    {
        WaitCursor busy;
        saved = saveEntry(&error);
    }
    if (!saved) {
        // Nothing was stored (the transaction rolled back): the rows show
        // what is stored again, the typed corrections stay, and the screen
        // stays in edit mode so that Save can be pressed again.
        if (dtaJob->hasCurrent())
            dtaJob->rereadCurrentRow();
        if (dtaJLog->hasCurrent())
            dtaJLog->rereadCurrentRow();
        reportRefusal(error, fieldFor(error.column), QStringLiteral(" Unable to Save"),
                      QStringLiteral("The task could not be saved (%1)."));
        return;
    }
    // A saved correction ends the edit: the log shows the entries again,
    // the corrected one selected.
    StatusNote::tell(tr("Entry saved"));
    showEntryInLog(m_ui->txtJNum->text().toLongLong(), true);
    closeForm();
}

void FrmLEntry::cmdCloseClicked()
{
    // Unsaved changes of the entry are given up.
    dtaJLog->cancelUpdate();
    dtaJLog->unbindAll();
    showLog();
    closeForm();
}

// ---- other screens and closing -------------------------------------------------------------------

void FrmLEntry::cmdNewProClicked()
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmJobCard"));
}

void FrmLEntry::cmdNewEmpClicked()
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmEmp"));
}

void FrmLEntry::cmdProClicked()
{
    // The project list comes to the front if it can; this screen carries on
    // whatever happens there.
    try {
        if (ScreenManager *screens = ScreenManager::instance())
            screens->show(QStringLiteral("frmJobList"));
    } catch (...) {
    }
}

void FrmLEntry::cmdJobLogClicked()
{
    showLog();
}

void FrmLEntry::showLog()
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmJLog"));
}

// Selects an entry in the completed tasks log, read afresh, opening the log
// when asked to.
void FrmLEntry::showEntryInLog(qint64 taskId, bool openIfClosed)
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->ask(QStringLiteral("frmJLog"), "showEntry", taskId,
                     openIfClosed ? ScreenManager::Open::IfClosed : ScreenManager::Open::OnlyIfOpen);
}

void FrmLEntry::cmdJClsClicked()
{
    m_materials->removePending();
    closeForm();
}

void FrmLEntry::closeForm()
{
    for (RecordSet *rs : recordSets())
        rs->unbindAll();
    closeScreen(this);
}
