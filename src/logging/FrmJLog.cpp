#include "logging/FrmJLog.h"

#include "app/DeleteQuestion.h"
#include "app/RoleGate.h"
#include "app/Messages.h"
#include "invoices/InvoiceMarks.h"
#include "field/FieldTables.h"
#include "app/ListEntryWatcher.h"
#include "app/Refusals.h"
#include "app/ScreenManager.h"
#include "app/StatusNote.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/RecordSetModel.h"
#include "ui_FrmJLog.h"

#include <QDateTime>
#include <QLocale>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>

const QString FrmJLog::AllProjects = QStringLiteral("<All Projects>");
const QString FrmJLog::AllEmployees = QStringLiteral("<All Employees>");
const QString FrmJLog::AllClients = QStringLiteral("<All Clients>");

namespace {

const QString kAllEntries = QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date ASC");
const QString kProjects = QStringLiteral("SELECT DISTINCT Job FROM Job_Log ORDER BY Job ASC");
const QString kEmployees = QStringLiteral("SELECT DISTINCT Employee FROM Job_Log ORDER BY Employee ASC");
const QString kClients = QStringLiteral("SELECT DISTINCT Client FROM Job_Log ORDER BY Client ASC");
const QString kMaterialsOfEntry = QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Task_ID = ?");
// Materials logged on the task entry screen whose entry is not written yet
// carry no entry's key: 0, or the negative key of the screen logging them.
const QString kPendingMaterials = QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Task_ID <= 0");
const QString kByDate = QStringLiteral("S_Date");
// The date range at opening, standing for no limit.
const QDate kWideStart(1960, 1, 1);
const QDate kWideEnd(2099, 1, 1);

const QVector<GridColumn> kEntryColumns = {
    {QStringLiteral("Date"), QStringLiteral("S_Date"), QStringLiteral("Short Date")},
    {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
    {QStringLiteral("Client"), QStringLiteral("Client"), QString()},
    {QStringLiteral("Project"), QStringLiteral("Job"), QString()},
    {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
    {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
    {QStringLiteral("Cost"), QStringLiteral("Est_JobCost"), QStringLiteral("Currency")},
    {QStringLiteral("Notes"), QStringLiteral("Notes"), QString()},
    {QStringLiteral("Project Completed"), QStringLiteral("Job_Completed"), QString()},
};

const QVector<GridColumn> kMaterialColumns = {
    {QStringLiteral("Part No. / Code"), QStringLiteral("MaterialCode"), QString()},
    {QStringLiteral("Description"), QStringLiteral("MaterialDesc"), QString()},
    {QStringLiteral("No. Used"), QStringLiteral("Number"), QString()},
    {QStringLiteral("Date Used"), QStringLiteral("DateUsed"), QStringLiteral("Short Date")},
};

bool isEntryField(const QString &field)
{
    for (const GridColumn &c : kEntryColumns) {
        if (c.field == field)
            return true;
    }
    return false;
}

} // namespace

FrmJLog::FrmJLog(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmJLog)
{
    m_ui->setupUi(this);
    // A window of its own: the screen manager shows it apart from the main
    // window's child windows, maximised.
    setWindowFlag(Qt::Window, true);
    setProperty("standalone", true);
    setWindowState(windowState() | Qt::WindowMaximized);
    BannerLabel::attach(m_ui->Label12);

    dtaJLog = new RecordSet(this);
    dtaJLogMat = new RecordSet(this);
    dtaJLJob = new RecordSet(this);
    dtaJLEmp = new RecordSet(this);
    dtaJLClnt = new RecordSet(this);
    dtaOrigin = new RecordSet(this);
    dtaOrigin->setReadOnly(true);
    // The log is only read here; Delete runs its own statements.
    for (RecordSet *rs : {dtaJLog, dtaJLogMat, dtaJLJob, dtaJLEmp, dtaJLClnt})
        rs->setReadOnly(true);

    m_entriesGrid = new GridBinding(m_ui->dbgJLog, dtaJLog, kEntryColumns, this);
    new GridBinding(m_ui->dbgMats, dtaJLogMat, kMaterialColumns, this);
    QHeaderView *header = m_ui->dbgJLog->horizontalHeader();
    header->resizeSection(1, 140);
    header->resizeSection(2, 160);
    header->resizeSection(3, 200);
    header->resizeSection(4, 200);
    header->resizeSection(7, 280);
    header->resizeSection(8, 130);
    m_ui->dbgMats->horizontalHeader()->resizeSection(1, 320);

    dtaJLog->bindControl(m_ui->txtJNum, QStringLiteral("Task_ID"));
    dtaJLog->bindControl(m_ui->txtJob, QStringLiteral("Job_ID"));
    dtaJLog->bindControl(m_ui->txtTask, QStringLiteral("Task"));
    dtaJLog->bindControl(m_ui->txtDate, QStringLiteral("S_Date"));

    m_ui->DTStart->setDate(kWideStart);
    m_ui->DTEnd->setDate(kWideEnd);

    // A click in a filter box, or entering it from the keyboard (so that
    // typing completes from the list), reads its list.
    auto *lists = new ListEntryWatcher(this);
    for (QComboBox *box : {m_ui->dbcJLJob, m_ui->dbcJLEmp, m_ui->dbcJLClnt})
        lists->watch(box);
    auto entered = [this](QComboBox *box) {
        if (box == m_ui->dbcJLJob)
            dbcJLJobClicked();
        else if (box == m_ui->dbcJLEmp)
            dbcJLEmpClicked();
        else
            dbcJLClntClicked();
    };
    connect(lists, &ListEntryWatcher::clicked, this, entered);
    connect(lists, &ListEntryWatcher::enteredByKeyboard, this, entered);

    // Esc closes the window as Close does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, m_ui->cmdCls, &QPushButton::click);

    connect(m_entriesGrid, &GridBinding::headingClicked, this, &FrmJLog::headingClicked);
    connect(dtaJLog, &RecordSet::currentChanged, this, &FrmJLog::selectedEntryChanged);
    connect(m_ui->cmdSJob, &QPushButton::clicked, this, &FrmJLog::cmdSJobClicked);
    connect(m_ui->cmdSEmp, &QPushButton::clicked, this, &FrmJLog::cmdSEmpClicked);
    connect(m_ui->cmdSClnt, &QPushButton::clicked, this, &FrmJLog::cmdSClntClicked);
    connect(m_ui->chkbx1, &QCheckBox::clicked, this, &FrmJLog::chkbx1Clicked);
    connect(m_ui->cmdFilt, &QPushButton::clicked, this, &FrmJLog::cmdFiltClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmJLog::cmdEditClicked);
    connect(m_ui->cmdDel, &QPushButton::clicked, this, &FrmJLog::cmdDelClicked);
    connect(m_ui->cmdUTasks, &QPushButton::clicked, this, &FrmJLog::cmdUTasksClicked);
    connect(m_ui->cmdCls, &QPushButton::clicked, this, &FrmJLog::cmdClsClicked);
}

FrmJLog::~FrmJLog()
{
    delete m_ui;
}

FrmJLog *FrmJLog::create()
{
    auto *log = new FrmJLog;
    if (!log->open()) {
        delete log;
        return nullptr;
    }
    return log;
}

bool FrmJLog::open()
{
    m_db = openScreenDatabase(this, {dtaJLog, dtaJLogMat, dtaJLJob, dtaJLEmp, dtaJLClnt});
    if (!m_db)
        return false;
    WaitCursor busy;
    // Where entries came from is known once field logging has been used.
    if (FieldTables::present(*m_db))
        dtaOrigin->setDatabase(m_db);
    m_ui->dbcJLEmp->setEditText(AllEmployees);
    m_ui->dbcJLClnt->setEditText(AllClients);
    m_ui->dbcJLJob->setEditText(AllProjects);
    m_ui->DTStart->setDate(kWideStart);
    m_ui->DTEnd->setDate(kWideEnd);

    // Every entry, the undated ones first; no filter until Filter is pressed.
    dtaJLog->setRecordSource(kAllEntries);
    dtaJLog->refresh();
    // The name lists are read when the user enters a box (every click reads
    // its list again), not here: over a large log the three lists cost
    // several times the first screenful of entries.
    dtaJLJob->setRecordSource(kProjects);
    dtaJLEmp->setRecordSource(kEmployees);
    dtaJLClnt->setRecordSource(kClients);
    // What the login's role may not do stays disabled, saying why.
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::ChangeLog, {m_ui->cmdEdit});
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::DeleteLog, {m_ui->cmdDel});
    return true;
}

// ---- filter lists ------------------------------------------------------------------

// Re-reads a box's list so that names logged since the window opened are
// offered; the text in the box stays as it is.
void FrmJLog::readList(QComboBox *box, RecordSet *source, const QString &column)
{
    if (!m_db)
        return;
    source->refresh();
    fillListFromColumn(box, *source, column);
}

void FrmJLog::dbcJLJobClicked()
{
    readList(m_ui->dbcJLJob, dtaJLJob, QStringLiteral("Job"));
}

void FrmJLog::dbcJLEmpClicked()
{
    readList(m_ui->dbcJLEmp, dtaJLEmp, QStringLiteral("Employee"));
}

void FrmJLog::dbcJLClntClicked()
{
    readList(m_ui->dbcJLClnt, dtaJLClnt, QStringLiteral("Client"));
}

// ---- filter and sort ---------------------------------------------------------------

FrmJLog::Query FrmJLog::filterQuery(const QString &orderField) const
{
    QStringList conditions;
    QVariantList params;
    // A box filters whenever its text is not exactly its all-text, so
    // "<all clients>" is a client name like any other.
    auto byName = [&](const QComboBox *box, const QString &allText, const QString &column) {
        const QString text = box->currentText();
        if (text != allText) {
            conditions << column + QStringLiteral(" = ?");
            params << text;
        }
    };
    byName(m_ui->dbcJLEmp, AllEmployees, QStringLiteral("Employee"));
    byName(m_ui->dbcJLClnt, AllClients, QStringLiteral("Client"));
    byName(m_ui->dbcJLJob, AllProjects, QStringLiteral("Job"));
    // Dates are stored as ISO text, so the range compares as text; an
    // undated entry is never inside it.  The wide range that stands for no
    // limit holds nearly every entry: the unary plus keeps the engine from
    // looking it up by the date index (one lookup per entry) and lets it
    // read the entries in the order of the sort column's index instead.
    const QDate from = m_ui->DTStart->date();
    const QDate to = m_ui->DTEnd->date();
    const bool noLimit = from <= kWideStart && to >= kWideEnd;
    conditions << (noLimit ? QStringLiteral("+S_Date BETWEEN ? AND ?") : QStringLiteral("S_Date BETWEEN ? AND ?"));
    params << from << to;

    // The order is a field of the grid's own column list, never typed text.
    const QString order = isEntryField(orderField) ? orderField : kByDate;
    return {QStringLiteral("SELECT * FROM Job_Log WHERE ") + conditions.join(QStringLiteral(" AND "))
                + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" ASC"),
            params};
}

void FrmJLog::showEntries(const QString &orderField)
{
    if (!m_db)
        return;
    WaitCursor busy;
    const Query q = filterQuery(orderField);
    dtaJLog->setRecordSource(q.sql, q.params);
    dtaJLog->refresh();
}

void FrmJLog::cmdFiltClicked()
{
    showEntries(kByDate);
}

// A heading sorts the filtered entries by its column until the next Filter.
void FrmJLog::headingClicked(const QString &field)
{
    showEntries(field);
}

void FrmJLog::cmdSJobClicked()
{
    m_ui->dbcJLJob->setEditText(AllProjects);
    cmdFiltClicked();
}

void FrmJLog::cmdSEmpClicked()
{
    m_ui->dbcJLEmp->setEditText(AllEmployees);
    cmdFiltClicked();
}

void FrmJLog::cmdSClntClicked()
{
    m_ui->dbcJLClnt->setEditText(AllClients);
    cmdFiltClicked();
}

// With the box clear the range still takes part in Filter, wide enough to
// stand for no limit.
void FrmJLog::chkbx1Clicked()
{
    if (m_ui->chkbx1->isChecked()) {
        m_ui->Frame7->setVisible(true);
        const QDate today = QDate::currentDate();
        m_ui->DTStart->setDate(today.addDays(-30));
        m_ui->DTEnd->setDate(today);
    } else {
        m_ui->Frame7->setVisible(false);
        m_ui->DTStart->setDate(kWideStart);
        m_ui->DTEnd->setDate(dateInUserOrder(1, 12, 2099));
    }
}

// ---- selected entry ------------------------------------------------------------------

void FrmJLog::selectedEntryChanged()
{
    if (m_ui->txtJNum->text().isEmpty()) {
        // Not a change of the entry: keep it from counting as an edit.
        const QSignalBlocker blocker(m_ui->txtJNum);
        m_ui->txtJNum->setText(QStringLiteral("0"));
    }
    showMaterialsOf(m_ui->txtJNum->text().toLongLong());
    showOriginOf(m_ui->txtJNum->text().toLongLong());
    const bool dated = !m_ui->txtDate->text().isEmpty();
    m_ui->cmdEdit->setEnabled(dated);
    m_ui->cmdDel->setEnabled(dated);
}

// No entry selected shows the materials still waiting for their entry.
void FrmJLog::showMaterialsOf(qint64 taskId)
{
    if (taskId > 0)
        dtaJLogMat->setRecordSource(kMaterialsOfEntry, {taskId});
    else
        dtaJLogMat->setRecordSource(kPendingMaterials);
    dtaJLogMat->refresh();
}

// Office or field: entries sent from a phone have a Field_Entry row.
void FrmJLog::showOriginOf(qint64 taskId)
{
    if (taskId <= 0 || !dtaOrigin->database()) {
        m_ui->lblOrigin->clear();
        return;
    }
    dtaOrigin->setRecordSource(QStringLiteral("SELECT Received FROM Field_Entry WHERE Task_ID = ?"), {taskId});
    if (!dtaOrigin->refresh() || !dtaOrigin->hasCurrent()) {
        m_ui->lblOrigin->setText(tr("Origin: office"));
        return;
    }
    const QDateTime received = QDateTime::fromString(dtaOrigin->value(QStringLiteral("Received")).toString(), Qt::ISODateWithMs);
    m_ui->lblOrigin->setText(tr("Origin: field (sent from a phone, arrived %1)")
                                 .arg(QLocale().toString(received.toLocalTime(), QLocale::ShortFormat)));
}

// ---- buttons -------------------------------------------------------------------------------

void FrmJLog::cmdEditClicked()
{
    const qint64 taskId = m_ui->txtJNum->text().toLongLong();
    ScreenManager *screens = ScreenManager::instance();
    if (!screens || !dtaJLog->hasCurrent() || taskId <= 0)
        return;
    if (const QString invoice = InvoiceMarks::invoiceOfLogEntry(*m_db, taskId);
        !invoice.isEmpty() && !Messages::confirm(this, InvoiceMarks::editQuestion(invoice), InvoiceMarks::title()))
        return;
    // The task entry screen closes this window once it shows the entry;
    // its Save and Close open the log afresh.
    if (screens->ask(QStringLiteral("frmLEntry"), "enterEditMode", taskId, ScreenManager::Open::IfClosed) && isVisible())
        closeScreen(this);
}

// The selected entry as the delete question and the status bar name it:
// date, task, labourer and hours.
QString FrmJLog::describeEntry() const
{
    using DeleteQuestion::shown;
    return DeleteQuestion::work(shown(dtaJLog, QStringLiteral("S_Date")), shown(dtaJLog, QStringLiteral("Task")),
                                shown(dtaJLog, QStringLiteral("Employee")), dtaJLog->value(QStringLiteral("Hours")).toDouble());
}

// The entry and its materials go together or not at all.  The task the
// entry completed, and a project it completed, stay completed.
bool FrmJLog::deleteEntry(qint64 taskId)
{
    DbError error;
    bool ok = false;
    {
        WaitCursor busy;  // also while a server makes the delete wait for a lock
        Transaction tx(*m_db, &error);
        ok = tx.isActive();
        ok = ok && dtaJLogMat->execute(QStringLiteral("DELETE FROM Job_Log_Mat WHERE Task_ID = ?"), {taskId});
        ok = ok && dtaJLog->execute(QStringLiteral("DELETE FROM Job_Log WHERE Task_ID = ?"), {taskId});
        ok = ok && tx.commit(&error);
        if (!ok && !error)
            error = dtaJLog->lastError() ? dtaJLog->lastError() : dtaJLogMat->lastError();
    }
    if (!ok)
        Refusals::reportDelete(this, error, QStringLiteral("task"));
    return ok;
}

void FrmJLog::cmdDelClicked()
{
    const qint64 taskId = m_ui->txtJNum->text().toLongLong();
    if (!m_db || !dtaJLog->hasCurrent() || taskId <= 0)
        return;
    // Logged work is not deleted unasked: the entry is named, No is the default.
    const QString entry = describeEntry();
    QString question = QStringLiteral("Are you sure you want to delete this Entry and the Materials used on it?");
    if (const QString invoice = InvoiceMarks::invoiceOfLogEntry(*m_db, taskId); !invoice.isEmpty())
        question = InvoiceMarks::deleteQuestion(invoice, question);
    if (!DeleteQuestion::confirm(this, question, entry))
        return;
    // The entry's materials go with it.
    const int materials = dtaJLogMat->rowCount();
    const bool deleted = deleteEntry(taskId);
    dtaJLogMat->refresh();
    // The same filter and order as before.
    dtaJLog->refresh();
    if (deleted)
        StatusNote::tell(StatusNote::deleted({StatusNote::count(1, tr("entry"), tr("entries")),
                                              StatusNote::count(materials, tr("material"), tr("materials"))})
                         + QStringLiteral(": ") + entry);
}

bool FrmJLog::showEntry(qint64 taskId)
{
    if (!m_db)
        return false;
    dtaJLog->refresh();
    return dtaJLog->findFirst(QStringLiteral("Task_ID"), taskId);
}

void FrmJLog::cmdUTasksClicked()
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmUTasks"));
}

void FrmJLog::cmdClsClicked()
{
    closeScreen(this);
}
