#include "reports/FrmUTasks.h"

#include "app/ListEntryWatcher.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "reports/ReportPreview.h"
#include "reports/Reports.h"
#include "ui_FrmUTasks.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QShortcut>

const QString FrmUTasks::AllProjects = QStringLiteral("<All Projects>");
const QString FrmUTasks::AllEmployees = QStringLiteral("<All Employees>");
const QString FrmUTasks::AllClients = QStringLiteral("<All Clients>");

namespace {

const QString kReport = QStringLiteral("dtaRepUTasks");
// Every project with an estimated task until the list is first clicked;
// from then on only those with tasks still open.  The rows of a card never
// saved (a provisional, negative Job_ID) are no project's tasks.
const QString kEveryProject =
    QStringLiteral("SELECT DISTINCT Project FROM Job_Task WHERE Job_ID > 0 ORDER BY Project ASC");
const QString kOpenProjects = QStringLiteral(
    "SELECT DISTINCT Project FROM Job_Task WHERE Task_Completed = 0 AND Job_ID > 0 ORDER BY Project ASC");
const QString kEmployees =
    QStringLiteral("SELECT DISTINCT Employee FROM Job_Task WHERE Job_ID > 0 ORDER BY Employee ASC");
const QString kClients = QStringLiteral("SELECT DISTINCT Client FROM Job_Task WHERE Job_ID > 0 ORDER BY Client ASC");
const QDate kWideStart(1960, 1, 1);
const QDate kWideEnd(2099, 1, 1);

const QVector<GridColumn> kTaskColumns = {
    {QStringLiteral("Project"), QStringLiteral("Project"), QString()},
    {QStringLiteral("Step"), QStringLiteral("Step"), QString()},
    {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
    {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
    {QStringLiteral("Due Date"), QStringLiteral("Task_Date"), QStringLiteral("Short Date")},
    {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
};

// The filter a box holds: its text, unless that is exactly its no-filter
// text (so "<all clients>" is a client name like any other).
QString filterText(const QComboBox *box, const QString &noFilter)
{
    const QString text = box->currentText();
    return text == noFilter ? QString() : text;
}

} // namespace

FrmUTasks::FrmUTasks(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmUTasks)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);

    dtaJTask = new RecordSet(this);
    dtaTProj = new RecordSet(this);
    dtaTEmp = new RecordSet(this);
    dtaTClnt = new RecordSet(this);
    for (RecordSet *rs : {dtaJTask, dtaTProj, dtaTEmp, dtaTClnt})
        rs->setReadOnly(true);

    new GridBinding(m_ui->dbgTasks, dtaJTask, kTaskColumns, this);
    QHeaderView *header = m_ui->dbgTasks->horizontalHeader();
    header->resizeSection(0, 240);
    header->resizeSection(2, 320);
    header->resizeSection(5, 200);
    header->setStretchLastSection(true);

    m_ui->DTStart->setDate(kWideStart);
    m_ui->DTEnd->setDate(kWideEnd);

    auto *lists = new ListEntryWatcher(this);
    for (QComboBox *box : {m_ui->dbcProject, m_ui->dbcEmp, m_ui->dbcClnt})
        lists->watch(box);
    connect(lists, &ListEntryWatcher::clicked, this, [this](QComboBox *box) {
        if (box == m_ui->dbcProject)
            dbcProjectClicked();
        else if (box == m_ui->dbcEmp)
            dbcEmpClicked();
        else
            dbcClntClicked();
    });
    connect(lists, &ListEntryWatcher::enteredByKeyboard, this, &FrmUTasks::listEnteredByKeyboard);

    // Print is the window's cancel button: Esc anywhere in it prints.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_ui->cmdPrnt, &QPushButton::click);

    connect(m_ui->cmdSJob, &QPushButton::clicked, this, &FrmUTasks::cmdSJobClicked);
    connect(m_ui->cmdSEmp, &QPushButton::clicked, this, &FrmUTasks::cmdSEmpClicked);
    connect(m_ui->cmdSClnt, &QPushButton::clicked, this, &FrmUTasks::cmdSClntClicked);
    connect(m_ui->chkbx1, &QCheckBox::clicked, this, &FrmUTasks::chkbx1Clicked);
    connect(m_ui->cmdFilt, &QPushButton::clicked, this, &FrmUTasks::cmdFiltClicked);
    connect(m_ui->cmdPrnt, &QPushButton::clicked, this, &FrmUTasks::cmdPrntClicked);
    connect(m_ui->cmdCls, &QPushButton::clicked, this, &FrmUTasks::cmdClsClicked);
}

FrmUTasks::~FrmUTasks()
{
    delete m_ui;
}

FrmUTasks *FrmUTasks::create()
{
    auto *screen = new FrmUTasks;
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

bool FrmUTasks::open()
{
    m_db = openScreenDatabase(this, {dtaJTask, dtaTProj, dtaTEmp, dtaTClnt});
    if (!m_db)
        return false;
    WaitCursor busy;
    m_ui->dbcEmp->setEditText(AllEmployees);
    m_ui->dbcClnt->setEditText(AllClients);
    m_ui->dbcProject->setEditText(AllProjects);
    m_ui->DTStart->setDate(kWideStart);
    m_ui->DTEnd->setDate(kWideEnd);
    // The three name lists are read when the user enters a box, not here:
    // over a large file they would cost several times the first screenful.
    dtaTProj->setRecordSource(kEveryProject);
    dtaTEmp->setRecordSource(kEmployees);
    dtaTClnt->setRecordSource(kClients);
    // With no filter the filter rule is the opening query.  Should it fail
    // now, the reason is told and the screen opens empty.
    showTasks();
    return true;
}

void FrmUTasks::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_maximised)
        return;
    m_maximised = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    else if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
}

// ---- the filter rule ---------------------------------------------------------------

ReportRequest FrmUTasks::filterRequest() const
{
    ReportRequest request;
    request.report = kReport;
    request.orientation = QPageLayout::Portrait;
    request.employee = filterText(m_ui->dbcEmp, AllEmployees);
    request.client = filterText(m_ui->dbcClnt, AllClients);
    request.project = filterText(m_ui->dbcProject, AllProjects);
    if (m_ui->chkbx1->isChecked()) {
        request.from = m_ui->DTStart->date();
        request.to = m_ui->DTEnd->date();
    }
    return request;
}

// Runs the filter rule into the grid, which then shows the matching tasks
// from the first row.  A failure (the file gone meanwhile) is told and the
// grid is left empty.
bool FrmUTasks::showTasks()
{
    if (!m_db)
        return false;
    WaitCursor busy;
    QVariantList parameters;
    const QString sql = Reports::incompleteTasksQuery(filterRequest(), &parameters);
    dtaJTask->setRecordSource(sql, parameters);
    if (!dtaJTask->refresh())
        return false;  // the failed read has told the user
    m_ui->dbgTasks->scrollToTop();
    return true;
}

void FrmUTasks::cmdFiltClicked()
{
    showTasks();
}

// ---- name lists ----------------------------------------------------------------------

// Reads a list again; the text in the box stays as it is and nothing is
// filtered.  A list that cannot be read keeps what it held.
void FrmUTasks::readList(QComboBox *box, RecordSet *source, const QString &column)
{
    if (!m_db || !source->refresh())
        return;
    fillListFromColumn(box, *source, column);
}

void FrmUTasks::dbcProjectClicked()
{
    dtaTProj->setRecordSource(kOpenProjects);
    readList(m_ui->dbcProject, dtaTProj, QStringLiteral("Project"));
}

void FrmUTasks::dbcEmpClicked()
{
    readList(m_ui->dbcEmp, dtaTEmp, QStringLiteral("Employee"));
}

void FrmUTasks::dbcClntClicked()
{
    readList(m_ui->dbcClnt, dtaTClnt, QStringLiteral("Client"));
}

// Entering a box from the keyboard reads its list as it stands (so that
// typing completes from it) without the change a click makes.
void FrmUTasks::listEnteredByKeyboard(QComboBox *box)
{
    if (box == m_ui->dbcProject)
        readList(box, dtaTProj, QStringLiteral("Project"));
    else if (box == m_ui->dbcEmp)
        readList(box, dtaTEmp, QStringLiteral("Employee"));
    else
        readList(box, dtaTClnt, QStringLiteral("Client"));
}

// ---- buttons ---------------------------------------------------------------------------

void FrmUTasks::cmdSJobClicked()
{
    m_ui->dbcProject->setEditText(AllProjects);
    showTasks();
}

void FrmUTasks::cmdSEmpClicked()
{
    m_ui->dbcEmp->setEditText(AllEmployees);
    showTasks();
}

void FrmUTasks::cmdSClntClicked()
{
    m_ui->dbcClnt->setEditText(AllClients);
    showTasks();
}

// Ticked: the coming week.  Cleared: the wide range, the end read in the
// user's date order; unused while the box is clear.  Nothing is filtered.
void FrmUTasks::chkbx1Clicked()
{
    const bool ranged = m_ui->chkbx1->isChecked();
    m_ui->Frame7->setVisible(ranged);
    if (ranged) {
        const QDate today = QDate::currentDate();
        m_ui->DTStart->setDate(today);
        m_ui->DTEnd->setDate(today.addDays(7));
    } else {
        m_ui->DTStart->setDate(kWideStart);
        m_ui->DTEnd->setDate(dateInUserOrder(1, 12, 2099));
    }
}

// Filters first, so the grid shows what is printed, then shows the report
// for the same request.  A preview of an earlier Print gives way to the new
// one; the preview belongs to the main window, so it outlives this screen.
void FrmUTasks::cmdPrntClicked()
{
    if (!showTasks())
        return;
    ReportPreview *shown = Reports::show(window(), filterRequest());
    if (!shown)
        return;
    if (m_preview)
        m_preview->close();
    m_preview = shown;
}

ReportPreview *FrmUTasks::preview() const
{
    return m_preview;
}

void FrmUTasks::cmdClsClicked()
{
    closeScreen(this);
}
