/*
 * Shows the stored projects in a grid, with the selected project's tasks and materials in two
 * further grids, and offers printing, editing, progress, invoicing and deletion for the selection.
 * The option buttons, the grid headings and the over-budget filter change what is listed or its
 * order, and reloadProjects() then runs the SQL that projectQuery() builds from that state. When
 * dtaJob reports a new current row, projectChanged() refills the two detail record sets and
 * switches the buttons. open() must succeed before the list is used, since it fills m_db; create()
 * does both steps.
 */
#include "projects/FrmJobList.h"

#include "app/DeleteQuestion.h"
#include "app/RoleGate.h"
#include "app/Refusals.h"
#include "app/ScreenManager.h"
#include "invoices/OpenInvoice.h"
#include "app/StatusNote.h"
#include "app/ScreenSupport.h"
#include "db/Database.h"
#include "db/RecordSetModel.h"
#include "projects/OverBudgetFilter.h"
#include "projects/ProjectPrinting.h"
#include "ui_FrmJobList.h"

#include <QMdiSubWindow>

// Only builds the grids and connections. No query runs here, because m_db stays empty until
// open().
FrmJobList::FrmJobList(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmJobList)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    dtaJob = new RecordSet(this);
    dtaJTask = new RecordSet(this);
    dtaJobMat = new RecordSet(this);

    // Each entry gives a heading, a field and a display format. A heading click sends a field to
    // headingClicked(), which puts it into ORDER by as it stands, so the field names here must be
    // ones the project query can sort by.
    auto *projectGrid = new GridBinding(m_ui->dbgJList, dtaJob,
        {{QStringLiteral("Completed"), QStringLiteral("Job_Complete"), QStringLiteral("Yes/No")},
         {QStringLiteral("Project"), QStringLiteral("Job_Desc"), QString()},
         {QStringLiteral("Project Code"), QStringLiteral("Job_Code"), QString()},
         {QStringLiteral("Client"), QStringLiteral("Client"), QString()},
         {QStringLiteral("Project Leader"), QStringLiteral("Job_Lead"), QString()},
         {QStringLiteral("Start Date"), QStringLiteral("Start_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("End Date"), QStringLiteral("Exp_Finish_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("Quoted Hours"), QStringLiteral("Quoted_Hours"), QString()},
         {QStringLiteral("Hours Cost"), QStringLiteral("Hours_Cost"), QStringLiteral("Currency")},
         {QStringLiteral("Materials Cost"), QStringLiteral("Materials_Total"), QStringLiteral("Currency")},
         {QStringLiteral("Quoted Amount"), QStringLiteral("Quoted_Amount"), QStringLiteral("Currency")},
         {QStringLiteral("Date Invoiced"), QStringLiteral("Invoice_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("Invoice Paid"), QStringLiteral("Invoice_Paid"), QStringLiteral("Short Date")}},
        this);
    new GridBinding(m_ui->dbgTasks, dtaJTask,
        {{QStringLiteral("Step"), QStringLiteral("Step"), QString()},
         {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
         {QStringLiteral("Task Date"), QStringLiteral("Task_Date"), QStringLiteral("Short Date")},
         {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
         {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
         {QStringLiteral("Hourly Rate"), QStringLiteral("Hour_Rate"), QStringLiteral("Currency")},
         {QStringLiteral("Sub Total"), QStringLiteral("Sub_Total"), QStringLiteral("Currency")}},
        this);
    new GridBinding(m_ui->dbgMat, dtaJobMat,
        {{QStringLiteral("Part No."), QStringLiteral("MaterialCode"), QString()},
         {QStringLiteral("Material"), QStringLiteral("MaterialDesc"), QString()},
         {QStringLiteral("Number"), QStringLiteral("Number"), QString()},
         {QStringLiteral("Price"), QStringLiteral("SubCost"), QStringLiteral("Currency")},
         {QStringLiteral("Location"), QStringLiteral("Location"), QString()},
         {QStringLiteral("Supplier"), QStringLiteral("Supplier"), QString()}},
        this);

    // projectChanged() reads txtJNum and txtPro back, so it relies on these bindings to show the
    // current row.
    dtaJob->bindControl(m_ui->txtJNum, QStringLiteral("Job_ID"));
    dtaJob->bindControl(m_ui->txtPro, QStringLiteral("Job_Desc"));
    dtaJob->bindControl(m_ui->lblComp, QStringLiteral("Job_Complete"));

    // Each project's row carries its Budget mark, worked out from its logged
    // labour and materials as the row is read.
    projectGrid->setCostlyRows(true);
    connect(projectGrid, &GridBinding::headingClicked, this, &FrmJobList::headingClicked);
    connect(dtaJob, &RecordSet::currentChanged, this, &FrmJobList::projectChanged);
    connect(m_ui->optComp, &QRadioButton::clicked, this, &FrmJobList::optCompClicked);
    connect(m_ui->optIncomp, &QRadioButton::clicked, this, &FrmJobList::optIncompClicked);
    connect(m_ui->optBoth, &QRadioButton::clicked, this, &FrmJobList::optBothClicked);
    connect(m_ui->cmdPrntL, &QPushButton::clicked, this, &FrmJobList::cmdPrntLClicked);
    connect(m_ui->cmdPrnPro, &QPushButton::clicked, this, &FrmJobList::cmdPrnProClicked);
    connect(m_ui->cmdJCard, &QPushButton::clicked, this, &FrmJobList::cmdJCardClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmJobList::cmdEditClicked);
    connect(m_ui->cmdJLDel, &QPushButton::clicked, this, &FrmJobList::cmdJLDelClicked);
    connect(m_ui->cmdProg, &QPushButton::clicked, this, &FrmJobList::cmdProgClicked);
    // The lambda asks for the selection at the moment of the click, not when the connection is
    // made.
    connect(m_ui->cmdInvoice, &QPushButton::clicked, this, [this] { InvoiceScreens::openFor(selectedJobId()); });
    connect(m_ui->cmdJLCls, &QPushButton::clicked, this, &FrmJobList::cmdJLClsClicked);

    // Beside the list's options, outside their group.
    m_overBudget = new OverBudgetFilter(m_ui->dbgJList, m_ui->buttonLayout,
                                        m_ui->buttonLayout->indexOf(m_ui->Frame2) + 1, this);
    // Goes straight to reloadProjects(), so m_filter and m_order are kept; the option buttons go
    // through applyFilter(), which resets the order.
    connect(m_overBudget, &OverBudgetFilter::toggled, this, &FrmJobList::reloadProjects);
}

// The Ui object is not a QObject, so it has no parent to delete it. The record sets have this form
// as parent and go with it.
FrmJobList::~FrmJobList()
{
    delete m_ui;
}

// A form that fails to open is deleted here, so the caller gets either a working list or null.
FrmJobList *FrmJobList::create(QWidget *parent)
{
    auto *list = new FrmJobList(parent);
    if (!list->open()) {
        delete list;
        return nullptr;
    }
    return list;
}

bool FrmJobList::open()
{
    m_db = openScreenDatabase(this, {dtaJob, dtaJTask, dtaJobMat});
    if (!m_db)
        return false;
    // The over-budget filter is settled for the login's role before the first load, because
    // projectQuery() takes its condition and marker column from it.
    WaitCursor busy;
    // The over-budget marker compares costs with the quote.
    if (const QString why = RoleGate::whyNot(m_db->loginRole(), {RoleGate::Use::SeeCosts, RoleGate::Use::SeeQuotes});
        !why.isEmpty())
        m_overBudget->withhold(why);
    // Checking a radio button from code does not emit clicked, so the filter has to be applied by
    // hand on the next line.
    m_ui->optBoth->setChecked(true);
    applyFilter(Filter::Both);
    // What the login's role may not do stays disabled, saying why.
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::DeleteProject, {m_ui->cmdJLDel});
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::SeeInvoices, {m_ui->cmdInvoice});
    // Project Progress compares what was quoted with what the work cost.
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::SeeCosts, {m_ui->cmdProg});
    return true;
}

// Maximises on the first show only, so a size the user chooses later survives hiding and showing.
// The flag is set before showMaximized() so that a show event caused by it cannot start this
// again.
void FrmJobList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_maximised) {
        m_maximised = true;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->showMaximized();
    }
}

// Builds the list's SQL from the filter, the over-budget filter and the order. With Completed
// chosen and nothing from the over-budget filter it gives SELECT * FROM Job WHERE Job_Complete = 1
// ORDER by Job_Desc; with Both there is no WHERE at all.
QString FrmJobList::projectQuery() const
{
    // The order field comes from the grid's own column list, never from typing.
    QStringList conditions;
    switch (m_filter) {
    case Filter::Completed:
        conditions << QStringLiteral("Job_Complete = 1");
        break;
    case Filter::Incomplete:
        conditions << QStringLiteral("Job_Complete = 0");
        break;
    case Filter::Both:
        break;
    }
    if (!m_overBudget->condition().isEmpty())
        conditions << m_overBudget->condition();
    // The marker column may be empty, and then its comma must be left out too, or the SELECT would
    // not parse.
    const QString marker = m_overBudget->markerColumn();
    QString sql = QStringLiteral("SELECT *") + (marker.isEmpty() ? QString() : QStringLiteral(", ") + marker)
        + QStringLiteral(" FROM Job");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER by ") + m_order;
}

// Choosing an option also returns the sort to Job_Desc, dropping any order picked from a heading.
void FrmJobList::applyFilter(Filter filter)
{
    m_filter = filter;
    m_order = QStringLiteral("Job_Desc");
    reloadProjects();
}

// The over-budget filter and showProject() can call this at any time, so without a database it
// does nothing.
void FrmJobList::reloadProjects()
{
    if (!m_db)
        return;
    dtaJob->setRecordSource(projectQuery());
    dtaJob->refresh();
}

// Reloads first so that a project stored since the last load can be found. The filter is not
// widened: a completed project looked for under Incomplete gives false, as does a list with no
// database.
bool FrmJobList::showProject(qint64 jobId)
{
    reloadProjects();
    return m_db && dtaJob->findFirst(QStringLiteral("Job_ID"), jobId);
}

void FrmJobList::optCompClicked() { applyFilter(Filter::Completed); }
void FrmJobList::optIncompClicked() { applyFilter(Filter::Incomplete); }
void FrmJobList::optBothClicked() { applyFilter(Filter::Both); }

// No direction is added, so the sort is ascending and a second click on the same heading gives the
// same order.
void FrmJobList::headingClicked(const QString &field)
{
    m_order = field;
    reloadProjects();
}

// Gives 0 when no row is current; callers that must not act on 0 check hasCurrent() themselves or
// rely on their button being disabled.
qint64 FrmJobList::selectedJobId() const
{
    return dtaJob->hasCurrent() ? dtaJob->value(QStringLiteral("Job_ID")).toLongLong() : 0;
}

void FrmJobList::projectChanged()
{
    if (m_ui->txtJNum->text().isEmpty())
        m_ui->txtJNum->setText(QStringLiteral("0"));
    // Taken from the record set, not from txtJNum. With no current row it is 0, and both detail
    // queries then ask for Job_ID = 0 instead of keeping the previous project's rows.
    const qint64 jobId = selectedJobId();
    dtaJobMat->setRecordSource(QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ?"), {jobId});
    dtaJobMat->refresh();
    dtaJTask->setRecordSource(QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = ? ORDER BY Step"), {jobId});
    dtaJTask->refresh();
    // A current row alone is not enough: a project whose description is empty leaves these buttons
    // disabled.
    const bool selected = !m_ui->txtPro->text().isEmpty() && dtaJob->hasCurrent();
    for (QPushButton *b : {m_ui->cmdPrntL, m_ui->cmdJCard, m_ui->cmdEdit, m_ui->cmdJLDel, m_ui->cmdProg, m_ui->cmdInvoice})
        b->setEnabled(selected);
    m_ui->cmdPrnPro->setEnabled(true);
}

// The project's materials and tasks go with it, all together or not at all;
// its logged work stays.
bool FrmJobList::deleteProject(qint64 jobId)
{
    DbError error;
    // If the transaction does not start, ok begins as false, the three deletes are skipped and the
    // error it gave is reported.
    Transaction tx(*m_db, &error);
    bool ok = tx.isActive();
    // The statement that fails says why; nothing after it is tried.
    const auto remove = [&](RecordSet *rows, const QString &sql) {
        if (ok && !rows->execute(sql, {jobId})) {
            ok = false;
            error = rows->lastError();
        }
    };
    // Detail rows go before their Job row, the order a foreign key to Job would need. If the
    // Job_Task delete fails, for example, the Job delete and the commit are both skipped and
    // dtaJTask's error is the one reported.
    remove(dtaJobMat, QStringLiteral("DELETE FROM Job_Materials WHERE Job_ID = ?"));
    remove(dtaJTask, QStringLiteral("DELETE FROM Job_Task WHERE Job_ID = ?"));
    remove(dtaJob, QStringLiteral("DELETE FROM Job WHERE Job_ID = ?"));
    // Commit is tried only after all three deletes worked, and a failed commit counts as a failed
    // delete.
    ok = ok && tx.commit(&error);
    if (!ok)
        Refusals::reportDelete(this, error, QStringLiteral("project"));
    return ok;
}

void FrmJobList::cmdJLDelClicked()
{
    if (!dtaJob->hasCurrent())
        return;
    using DeleteQuestion::shown;
    const QString project = DeleteQuestion::item(shown(dtaJob, QStringLiteral("Job_Code")), shown(dtaJob, QStringLiteral("Job_Desc")),
                                                 shown(dtaJob, QStringLiteral("Client")));
    // An unfinished project gets two questions, this one and the general one below; a completed
    // project gets only the second. A No to either leaves everything as it was.
    if (!dtaJob->value(QStringLiteral("Job_Complete")).toBool()
        && !DeleteQuestion::confirm(this, QStringLiteral("This Project is not complete, do you really want to Delete it?"), project,
                                    QStringLiteral("Project Not Completed")))
        return;
    if (!DeleteQuestion::confirm(this, QStringLiteral("Are you sure you want to delete this Project and all of its Tasks and Materials ?"),
                                 project))
        return;
    // The project's rows shown below the list are the ones that go with it.
    const QStringList counts = {StatusNote::count(1, tr("project"), tr("projects")),
                                StatusNote::count(dtaJTask->rowCount(), tr("task"), tr("tasks")),
                                StatusNote::count(dtaJobMat->rowCount(), tr("material"), tr("materials"))};
    // The counts are gathered before this call because the reload can move the list to another
    // project and refill the detail sets. The reload runs even after a failed delete, so the list
    // shows what is stored, but the note appears only on success.
    const bool deleted = deleteProject(selectedJobId());
    reloadProjects();
    if (deleted)
        StatusNote::tell(StatusNote::deleted(counts));
}

void FrmJobList::cmdEditClicked()
{
    const qint64 jobId = selectedJobId();
    ScreenManager *screens = ScreenManager::instance();
    if (!screens || !dtaJob->hasCurrent())
        return;
    // The list closes only when ask() returns true, so a refused edit leaves the user where they
    // were. The method is named as text, so renaming FrmJobCard::setUpForEdit() would not be
    // caught by the compiler here.
    if (screens->ask(QStringLiteral("frmJobCard"), "setUpForEdit", jobId, ScreenManager::Open::IfClosed))
        closeScreen(this);
}

void FrmJobList::cmdProgClicked()
{
    ScreenManager *screens = ScreenManager::instance();
    if (!screens || !dtaJob->hasCurrent())
        return;
    // Unlike editing, this leaves the list open whatever the answer.
    screens->ask(QStringLiteral("frmJobProg"), "setUpForProject", selectedJobId(), ScreenManager::Open::IfClosed);
}

void FrmJobList::cmdPrntLClicked()
{
    ProjectPrinting::printProjectList(this);
}

// Its button is enabled without a selection as well, so the id passed on can be 0.
void FrmJobList::cmdPrnProClicked()
{
    ProjectPrinting::printProjectWithTasks(this, selectedJobId());
}

// Despite the button's name this prints the project with its materials; cmdEditClicked() is what
// opens the project card.
void FrmJobList::cmdJCardClicked()
{
    ProjectPrinting::printProjectWithMaterials(this, selectedJobId());
}

void FrmJobList::cmdJLClsClicked()
{
    closeScreen(this);
}
