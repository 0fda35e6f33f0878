#include "reports/FrmReport.h"

#include "app/ListEntryWatcher.h"
#include "app/RoleGate.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "invoices/OpenInvoice.h"
#include "reports/Reports.h"
#include "ui_FrmReport.h"

#include <QMdiSubWindow>
#include <QSignalBlocker>

const QString FrmReport::SelectProject = QStringLiteral("<Select a Project>");
const QString FrmReport::SelectLabour = QStringLiteral("<Select Labour>");
const QString FrmReport::AllLabour = QStringLiteral("<All Labour>");
const QString FrmReport::AllClients = QStringLiteral("<All Clients>");

namespace {

// Every project in stored order, or the completed ones by name (the billing
// report).
const QString kAllProjects = QStringLiteral("Job");
const QString kCompletedProjects = QStringLiteral("SELECT * FROM Job WHERE Job_Complete = 1 ORDER BY Job_Desc ASC");
// Open tasks of saved projects only: a card never saved keeps its rows
// under a provisional, negative Job_ID.
const QString kOpenTaskProjects = QStringLiteral(
    "SELECT DISTINCT Project FROM Job_Task WHERE Task_Completed = 0 AND Job_ID > 0 ORDER BY Project ASC");
const QString kOpenTaskEmployees = QStringLiteral(
    "SELECT DISTINCT Employee FROM Job_Task WHERE Task_Completed = 0 AND Job_ID > 0 ORDER BY Employee ASC");
const QString kLabour = QStringLiteral("SELECT * FROM Employee ORDER BY Emp_Name");
const QString kLoggedClients = QStringLiteral("SELECT DISTINCT Client FROM Job_Log ORDER BY Client ASC");

} // namespace

FrmReport::FrmReport(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmReport)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    // The frame's caption is bold; the reports listed in it are not.
    for (QWidget *child : m_ui->Frame1->findChildren<QWidget *>()) {
        QFont plain = child->font();
        plain.setBold(false);
        child->setFont(plain);
    }

    dtaJob = new RecordSet(this);
    dtaJobTask = new RecordSet(this);
    dtaEmp = new RecordSet(this);
    dtaJLClnt = new RecordSet(this);
    for (RecordSet *rs : {dtaJob, dtaJobTask, dtaEmp, dtaJLClnt})
        rs->setReadOnly(true);
    // The chosen project's key, from which every project report takes it.
    dtaJob->bindControl(m_ui->txtJNum, QStringLiteral("Job_ID"));

    Ui::FrmReport &u = *m_ui;
    const QList<QWidget *> project{u.lblPro, u.dbcJLJob, u.cmdCreateInv};
    m_options = {
        {u.otpOut, QStringLiteral("List of Projects in Master File - Options"), {u.Frame2}, u.cmdProList},
        {u.optProETask, QStringLiteral("Project Selection"), project, u.cmdPTasks},
        {u.optProCard, QStringLiteral("Project Selection"), project, u.cmdProCard},
        {u.optPTwoC, QStringLiteral("Worksheet for Task Completions"), project, u.cmdPTNV},
        {u.ootPMwoC, QStringLiteral("Worksheet for Material Requirements"), project, u.cmdPENV},
        {u.optITP, QStringLiteral("Project Selection"), {u.lblPro, u.dbcTP}, u.cmdIPT},
        {u.optTE, QStringLiteral("Labour Selection"), {u.lblEmp, u.dbcTE}, u.cmdIET},
        {u.optEmp, QStringLiteral("Labour Report Options"), {u.chbDate, u.lblEmp, u.dbcEmp, u.cmdSEmp}, u.cmdEmpR},
        {u.otpCln, QStringLiteral("Client Report Options"), {u.chbDate, u.lblClnt, u.dbcJLClnt, u.cmdSClnt}, u.cmdClntR},
        {u.optComp, QStringLiteral("Project Summary Report Selection"), project, u.cmdPro},
        {u.optChg, QStringLiteral("Project Billing Report Options"), project, u.cmdChrg, true, true},
        {u.optInv, QStringLiteral("Invoice Status Report Options"), {u.Frame3}, u.cmdInv, false},
    };
    for (const Option &option : std::as_const(m_options)) {
        QRadioButton *button = option.button;
        connect(button, &QRadioButton::clicked, this, [this, button] {
            for (const Option &o : std::as_const(m_options)) {
                if (o.button == button)
                    choose(o);
            }
        });
    }

    auto *lists = new ListEntryWatcher(this);
    for (QComboBox *box : {u.dbcTP, u.dbcTE, u.dbcJLClnt})
        lists->watch(box);
    connect(lists, &ListEntryWatcher::clicked, this, [this](QComboBox *box) {
        if (box == m_ui->dbcTP)
            dbcTPClicked();
        else if (box == m_ui->dbcTE)
            dbcTEClicked();
        else
            dbcJLClntClicked();
    });

    connect(u.dbcJLJob, &QComboBox::editTextChanged, this, &FrmReport::dbcJLJobChanged);
    connect(u.chbDate, &QCheckBox::clicked, this, &FrmReport::chbDateClicked);
    connect(u.cmdSEmp, &QPushButton::clicked, this, &FrmReport::cmdSEmpClicked);
    connect(u.cmdSClnt, &QPushButton::clicked, this, &FrmReport::cmdSClntClicked);
    connect(u.cmdProList, &QPushButton::clicked, this, &FrmReport::cmdProListClicked);
    connect(u.cmdPTasks, &QPushButton::clicked, this, &FrmReport::cmdPTasksClicked);
    connect(u.cmdProCard, &QPushButton::clicked, this, &FrmReport::cmdProCardClicked);
    connect(u.cmdPTNV, &QPushButton::clicked, this, &FrmReport::cmdPTNVClicked);
    connect(u.cmdPENV, &QPushButton::clicked, this, &FrmReport::cmdPENVClicked);
    connect(u.cmdIPT, &QPushButton::clicked, this, &FrmReport::cmdIPTClicked);
    connect(u.cmdIET, &QPushButton::clicked, this, &FrmReport::cmdIETClicked);
    connect(u.cmdEmpR, &QPushButton::clicked, this, &FrmReport::cmdEmpRClicked);
    connect(u.cmdClntR, &QPushButton::clicked, this, &FrmReport::cmdClntRClicked);
    connect(u.cmdPro, &QPushButton::clicked, this, &FrmReport::cmdProClicked);
    connect(u.cmdChrg, &QPushButton::clicked, this, &FrmReport::cmdChrgClicked);
    connect(u.cmdInv, &QPushButton::clicked, this, &FrmReport::cmdInvClicked);
    connect(u.cmdCls, &QPushButton::clicked, this, &FrmReport::cmdClsClicked);
    connect(u.cmdCreateInv, &QPushButton::clicked, this, [this] {
        if (const auto key = ReportDefinitions::projectKey(chosenProject()); !key.isNull())
            InvoiceScreens::openFor(key.toLongLong());
    });
}

FrmReport::~FrmReport()
{
    delete m_ui;
}

FrmReport *FrmReport::create()
{
    auto *screen = new FrmReport;
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

bool FrmReport::open()
{
    setFixedSize(sizeHint().expandedTo(size()));
    if (!runOpening())
        return false;
    // The project list is read once; choosing a report keeps it and its
    // chosen project (the billing report alone narrows it).
    listProjects(false);
    // A report whose point is figures the login's role may not read is not
    // offered, saying why; the rest print without what it may not read.
    Ui::FrmReport &u = *m_ui;
    const LoginRole role = m_db->loginRole();
    const QList<std::pair<QRadioButton *, const char *>> reports = {
        {u.otpOut, "DataRepProList"}, {u.optProETask, "dataRepProTask"}, {u.optProCard, "dataRepProMat"},
        {u.optPTwoC, "dataRpProTaskNC"}, {u.ootPMwoC, "dataRpProMatNC"}, {u.optITP, "dtaRepUTasks"},
        {u.optTE, "dtaRepUTasks"}, {u.optEmp, "dataRepEmpProj"}, {u.otpCln, "dataRepClntProj"},
        {u.optComp, "dataRepProgress"}, {u.optChg, "dataRepProInv"}, {u.optInv, "dataRepInv"},
    };
    for (const auto &[button, report] : reports) {
        const QString why = ReportDefinitions::whyNot(role, QString::fromLatin1(report));
        if (why.isEmpty())
            continue;
        for (const Option &o : std::as_const(m_options)) {
            if (o.button == button) {
                RoleGate::forbid(o.button, why);
                RoleGate::forbid(o.print, why);
            }
        }
    }
    RoleGate::gate(role, RoleGate::Use::SeeInvoices, {u.cmdCreateInv});
    return true;
}

// The window has a fixed size, no minimise or maximise button, and sits
// centred near the top of the main window.
void FrmReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint);
        sub->adjustSize();
        sub->setFixedSize(sub->size());
        sub->show();
    }
    placeNearTopCentre(this);
}

QString FrmReport::chosenProject() const
{
    return m_ui->txtJNum->text();
}

// ---- opening and choosing a report -------------------------------------------------

QList<QWidget *> FrmReport::rightHalf() const
{
    const Ui::FrmReport &u = *m_ui;
    QList<QWidget *> all{u.Label1, u.chbDate, u.Label2, u.DTStart, u.Label3, u.DTEnd, u.Frame2, u.Frame3,
                         u.lblPro, u.dbcJLJob, u.dbcTP, u.lblEmp, u.dbcEmp, u.dbcTE, u.cmdSEmp,
                         u.lblClnt, u.dbcJLClnt, u.cmdSClnt};
    for (const Option &o : m_options)
        all << o.print;
    return all;
}

// What the screen does when it opens and again before every choice of a
// report: the availability check, the defaults, the right half emptied, the
// name lists read.  False (the reason shown) when the file is not available.
bool FrmReport::runOpening()
{
    m_db = openScreenDatabase(this, {dtaJob, dtaJobTask, dtaEmp, dtaJLClnt});
    if (!m_db)
        return false;
    WaitCursor busy;
    Ui::FrmReport &u = *m_ui;
    const QDate today = QDate::currentDate();
    u.DTStart->setDate(today.addDays(-30));
    u.DTEnd->setDate(today);
    u.dbcEmp->setEditText(AllLabour);
    u.dbcJLClnt->setEditText(AllClients);
    {
        // Putting the prompt back is not a pick: the chosen project stays.
        const QSignalBlocker blocker(u.dbcJLJob);
        u.dbcJLJob->setEditText(SelectProject);
    }
    u.dbcTP->setEditText(SelectProject);
    u.dbcTE->setEditText(SelectLabour);
    for (QWidget *w : rightHalf()) {
        w->hide();
        w->setEnabled(true);
    }
    u.chbDate->setChecked(false);
    u.Option3->setChecked(true);
    u.optAll->setChecked(true);

    dtaJLClnt->setRecordSource(kLoggedClients);
    readList(u.dbcJLClnt, dtaJLClnt, QStringLiteral("Client"));
    dtaEmp->setRecordSource(kLabour);
    readList(u.dbcEmp, dtaEmp, QStringLiteral("Emp_Name"));
    dtaJobTask->setRecordSource(kOpenTaskProjects);
    readList(u.dbcTP, dtaJobTask, QStringLiteral("Project"));
    return true;
}

void FrmReport::choose(const Option &option)
{
    if (!runOpening()) {
        closeScreen(this);
        return;
    }
    m_ui->Label1->setText(option.heading);
    m_ui->Label1->show();
    for (QWidget *w : option.shows)
        w->show();
    option.print->show();
    if (option.shows.contains(m_ui->dbcJLJob)) {
        if (option.completedProjectsOnly != m_completedProjectsOnly)
            listProjects(option.completedProjectsOnly);
    }
    // A typed text that matched no project leaves none chosen; the next
    // report chosen starts again from the first.
    if (!dtaJob->hasCurrent())
        dtaJob->moveFirst();
    const bool enabled = !option.needsProject || !chosenProject().isEmpty();
    for (QWidget *w : option.shows)
        w->setEnabled(enabled);
    option.print->setEnabled(enabled);
}

// Reads the project list afresh: every project in stored order, or the
// completed ones by name.  The first becomes the chosen project.
void FrmReport::listProjects(bool completedOnly)
{
    m_completedProjectsOnly = completedOnly;
    dtaJob->setRecordSource(completedOnly ? kCompletedProjects : kAllProjects);
    if (!dtaJob->refresh())
        return;  // the failed read has told the user
    fillListFromColumn(m_ui->dbcJLJob, *dtaJob, QStringLiteral("Job_Desc"));
    dtaJob->moveFirst();
}

// ---- lists -------------------------------------------------------------------------------

// A list that cannot be read keeps what it held; the text stays as typed.
void FrmReport::readList(QComboBox *box, RecordSet *source, const QString &column)
{
    if (!m_db || !source->refresh())
        return;
    fillListFromColumn(box, *source, column);
}

// Picking a project makes the first one of that name the chosen project.
void FrmReport::dbcJLJobChanged(const QString &text)
{
    dtaJob->findFirst(QStringLiteral("Job_Desc"), text);
}

void FrmReport::dbcTPClicked()
{
    dtaJobTask->setRecordSource(kOpenTaskProjects);
    readList(m_ui->dbcTP, dtaJobTask, QStringLiteral("Project"));
}

void FrmReport::dbcTEClicked()
{
    dtaJobTask->setRecordSource(kOpenTaskEmployees);
    readList(m_ui->dbcTE, dtaJobTask, QStringLiteral("Employee"));
}

void FrmReport::dbcJLClntClicked()
{
    readList(m_ui->dbcJLClnt, dtaJLClnt, QStringLiteral("Client"));
}

void FrmReport::chbDateClicked()
{
    const bool ranged = m_ui->chbDate->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Label2), static_cast<QWidget *>(m_ui->DTStart),
                       static_cast<QWidget *>(m_ui->Label3), static_cast<QWidget *>(m_ui->DTEnd)})
        w->setVisible(ranged);
}

void FrmReport::cmdSEmpClicked()
{
    m_ui->dbcEmp->setEditText(AllLabour);
}

void FrmReport::cmdSClntClicked()
{
    m_ui->dbcJLClnt->setEditText(AllClients);
}

// ---- print buttons -------------------------------------------------------------------

// The report's preview belongs to the main window, so it outlives this screen.
void FrmReport::print(ReportRequest request)
{
    Reports::show(window(), request);
}

ReportRequest FrmReport::projectRequest(const QString &report) const
{
    ReportRequest request;
    request.report = report;
    request.projectId = chosenProject();
    return request;
}

// The incomplete tasks of the project or the labourer typed or picked, the
// text compared whole (no prompt text is special here: it matches nothing).
ReportRequest FrmReport::incompleteTasksRequest() const
{
    ReportRequest request;
    request.report = QStringLiteral("dtaRepUTasks");
    request.orientation = QPageLayout::Portrait;
    return request;
}

// Completed tasks by labour or by client: the name chosen (empty for all)
// and, when the box is ticked, the range shown.
ReportRequest FrmReport::workDoneRequest(const QString &report) const
{
    ReportRequest request;
    request.report = report;
    if (m_ui->chbDate->isChecked()) {
        request.from = m_ui->DTStart->date();
        request.to = m_ui->DTEnd->date();
    }
    return request;
}

void FrmReport::cmdProListClicked()
{
    ReportRequest request;
    request.report = QStringLiteral("DataRepProList");
    request.projectStatus = m_ui->Option1->isChecked()   ? ReportRequest::ProjectStatus::Completed
                            : m_ui->Option2->isChecked() ? ReportRequest::ProjectStatus::Incomplete
                                                         : ReportRequest::ProjectStatus::All;
    print(request);
}

void FrmReport::cmdPTasksClicked()
{
    print(projectRequest(QStringLiteral("dataRepProTask")));
}

void FrmReport::cmdProCardClicked()
{
    print(projectRequest(QStringLiteral("dataRepProMat")));
}

void FrmReport::cmdPTNVClicked()
{
    print(projectRequest(QStringLiteral("dataRpProTaskNC")));
}

void FrmReport::cmdPENVClicked()
{
    print(projectRequest(QStringLiteral("dataRpProMatNC")));
}

void FrmReport::cmdIPTClicked()
{
    ReportRequest request = incompleteTasksRequest();
    request.project = m_ui->dbcTP->currentText();
    print(request);
}

void FrmReport::cmdIETClicked()
{
    ReportRequest request = incompleteTasksRequest();
    request.employee = m_ui->dbcTE->currentText();
    print(request);
}

void FrmReport::cmdEmpRClicked()
{
    ReportRequest request = workDoneRequest(QStringLiteral("dataRepEmpProj"));
    const QString name = m_ui->dbcEmp->currentText();
    request.employee = name == AllLabour ? QString() : name;
    print(request);
}

void FrmReport::cmdClntRClicked()
{
    ReportRequest request = workDoneRequest(QStringLiteral("dataRepClntProj"));
    const QString name = m_ui->dbcJLClnt->currentText();
    request.client = name == AllClients ? QString() : name;
    print(request);
}

// The summary and billing reports print the progress statistics of the
// chosen project, computed by the same rule the progress screen shows them
// with (the report's own preparation does so from the project's figures).
void FrmReport::cmdProClicked()
{
    print(projectRequest(QStringLiteral("dataRepProgress")));
}

void FrmReport::cmdChrgClicked()
{
    print(projectRequest(QStringLiteral("dataRepProInv")));
}

void FrmReport::cmdInvClicked()
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepInv");
    request.invoiceStatus = m_ui->optSent->isChecked() ? ReportRequest::InvoiceStatus::SentNotPaid
                                                       : ReportRequest::InvoiceStatus::Sent;
    print(request);
}

void FrmReport::cmdClsClicked()
{
    closeScreen(this);
}
