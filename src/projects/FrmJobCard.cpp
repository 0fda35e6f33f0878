/*
 * Runs the project card, which has two modes on one form. A new card stores its task and material
 * rows at once under a provisional key, and cmdJAdd later moves them to the new project's Job_ID.
 * setUpForEdit() turns the card to a stored project, which cmdSave updates. Adding or deleting a
 * row re-reads the sums into the total fields, whose change signals work out the quote. dtaClient,
 * dtaEmp2 and dtaEmp each serve both a list and the row chosen from it, so their record source
 * depends on what ran last. A new card that ends unsaved tries to delete its rows.
 */
#include "projects/FrmJobCard.h"

#include "app/DeleteQuestion.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/RoleGate.h"
#include "db/ServerPrivileges.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/Money.h"
#include "invoices/ProjectInvoicesView.h"
#include "projects/CardMaterials.h"
#include "db/RecordSetModel.h"
#include "projects/ProvisionalKey.h"
#include "ui_FrmJobCard.h"

#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <utility>

namespace {

const QString kTasksOfCard = QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = ? ORDER BY Step");
const QString kTaskSums = QStringLiteral("SELECT Sum(Hours) AS TotHrs, Sum(Sub_Total) AS SubT FROM Job_Task WHERE Job_ID = ?");
const QString kClientNames = QStringLiteral("SELECT Client FROM Client ORDER BY Client");
// Reads whole rows, because the rate is needed; setLabourType() reads just the names for the list.
const QString kLabourOfType = QStringLiteral("SELECT * FROM Employee WHERE Type = ? ORDER by Emp_Name");

// A date picker that can show "no date": the minimum date stands for empty.
void allowEmptyDate(QDateEdit *picker)
{
    picker->setMinimumDate(QDate(1900, 1, 1));
    picker->setSpecialValueText(QStringLiteral(" "));
}

// Gives a null date for an empty picker, so that the column is stored without a date. A picker set
// up by allowEmptyDate() and standing at 1 January 1900 counts as empty; one without the special
// text gives its date even at its minimum.
QVariant pickerDate(const QDateEdit *picker)
{
    if (!picker->specialValueText().isEmpty() && picker->date() == picker->minimumDate())
        return QVariant(QMetaType::fromType<QDate>());
    return picker->date();
}

} // namespace

// Builds the form and its connections without a database. The signals are live from here on,
// before open() has set m_db, which is why the slots that read the database on a text change test
// m_db first.
FrmJobCard::FrmJobCard(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmJobCard)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    ProjectInvoicesView::setUp(m_ui->dbgProjInvoices);
    QPalette blue = m_ui->Frame4->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_ui->lblJQuote->setPalette(blue);
    m_ui->txtJQuote->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(0,0,192); }"));
    QFont bold = m_ui->Frame4->font();
    bold.setBold(true);
    m_ui->Frame4->setFont(bold);
    // The bold font set on the frame passes down to the controls inside it, so they are set back
    // one by one. The quote, its label and the two save buttons are left out of the loop and stay
    // bold.
    for (QWidget *w : m_ui->Frame4->findChildren<QWidget *>()) {
        if (w != m_ui->txtJQuote && w != m_ui->lblJQuote && w != m_ui->cmdJAdd && w != m_ui->cmdSave) {
            QFont f = w->font();
            f.setBold(false);
            w->setFont(f);
        }
    }
    m_ui->fmInv->setVisible(false);
    for (QDateEdit *picker : {m_ui->DTIDate, m_ui->DTIPDate})
        allowEmptyDate(picker);

    // dtaJob and dtaJobTask are the sets this card writes through; the others made here are
    // lookups and sums and are read-only.
    auto makeSet = [this](bool readOnly = false) {
        auto *rs = new RecordSet(this);
        rs->setReadOnly(readOnly);
        return rs;
    };
    dtaJob = makeSet();
    dtaClient = makeSet(true);
    dtaEmp2 = makeSet(true);
    dtaST = makeSet(true);
    dtaEmp = makeSet(true);
    dtaJobTask = makeSet();
    dtaJobTask2 = makeSet(true);
    // The functions read the card's state when they are called, so a switch to edit mode reaches
    // the materials without telling them. The false puts the amount on the materials side of
    // cardTotalsCanTake().
    m_materials = new CardMaterials(
        this, m_ui,
        {[this] { return cardKey(); }, [this] { return m_editMode; },
         [this](Money amount) { return cardTotalsCanTake(amount, false); },
         [this](const DbError &error, const QString &title, const QString &otherText) { reportRefusal(error, title, otherText); }});

    m_taskGrid = new GridBinding(m_ui->dbgTasks, dtaJobTask,
                                 {{QStringLiteral("Step"), QStringLiteral("Step"), QString()},
                                  {QStringLiteral("Task"), QStringLiteral("Task"), QString()},
                                  {QStringLiteral("Task Date"), QStringLiteral("Task_Date"), QStringLiteral("Short Date")},
                                  {QStringLiteral("Employee"), QStringLiteral("Employee"), QString()},
                                  {QStringLiteral("Hours"), QStringLiteral("Hours"), QString()},
                                  {QStringLiteral("Hourly Rate"), QStringLiteral("Hour_Rate"), QStringLiteral("Currency")},
                                  {QStringLiteral("Sub Total"), QStringLiteral("Sub_Total"), QStringLiteral("Currency")}},
                                 this);
    // Clicks on the client and leader lists re-read them.
    for (QComboBox *list : {m_ui->dbcClient, m_ui->dbcProLead}) {
        // In an editable combo box a click on the text goes to the inner line edit, not to the
        // box, so both need the filter.
        list->installEventFilter(this);
        if (list->lineEdit())
            list->lineEdit()->installEventFilter(this);
    }
    m_ui->txtJCode->installEventFilter(this);

    connect(m_ui->txtJob, &QLineEdit::textChanged, this, &FrmJobCard::headerChanged);
    connect(m_ui->txtJCode, &QLineEdit::textChanged, this, &FrmJobCard::headerChanged);
    connect(m_ui->dbcClient, &QComboBox::currentTextChanged, this, &FrmJobCard::dbcClientTextChanged);
    connect(m_ui->dbcProLead, &QComboBox::currentTextChanged, this, &FrmJobCard::dbcProLeadTextChanged);
    connect(m_ui->opEmp, &QRadioButton::clicked, this, &FrmJobCard::opEmpClicked);
    connect(m_ui->opCon, &QRadioButton::clicked, this, &FrmJobCard::opConClicked);
    connect(m_ui->dbcEEmp, &QComboBox::currentTextChanged, this, &FrmJobCard::dbcEEmpTextChanged);
    connect(m_ui->dbcTask, &QComboBox::currentTextChanged, this, &FrmJobCard::taskEntryChanged);
    connect(m_ui->txtEStep, &QLineEdit::textChanged, this, &FrmJobCard::taskEntryChanged);
    connect(m_ui->txtERate, &QLineEdit::textChanged, this, &FrmJobCard::taskEntryChanged);
    connect(m_ui->txtEHours, &QLineEdit::textChanged, this, &FrmJobCard::taskEntryChanged);
    connect(m_ui->cmdTAdd, &QPushButton::clicked, this, &FrmJobCard::cmdTAddClicked);
    connect(m_ui->cmdTAdd2, &QPushButton::clicked, this, &FrmJobCard::cmdTAdd2Clicked);
    connect(m_ui->cmdDelTask, &QPushButton::clicked, this, &FrmJobCard::cmdDelTaskClicked);
    connect(m_ui->cmdDelTask2, &QPushButton::clicked, this, &FrmJobCard::cmdDelTask2Clicked);
    connect(dtaJobTask, &RecordSet::currentChanged, this, &FrmJobCard::taskRowChanged);
    // The quote hangs on the text of the two totals, so it follows a sum that was read again as
    // well as a value bound from the project.
    connect(m_ui->txtLabTotal, &QLineEdit::textChanged, this, &FrmJobCard::totalsChanged);
    connect(m_ui->txtMatTotal, &QLineEdit::textChanged, this, &FrmJobCard::totalsChanged);
    connect(m_ui->chkComp, &QCheckBox::clicked, this, &FrmJobCard::chkCompClicked);
    connect(m_ui->cmdNewClnt, &QPushButton::clicked, this, &FrmJobCard::cmdNewClntClicked);
    connect(m_ui->cmdNewMat, &QPushButton::clicked, this, &FrmJobCard::cmdNewMatClicked);
    connect(m_ui->cmdJAdd, &QPushButton::clicked, this, &FrmJobCard::cmdJAddClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmJobCard::cmdSaveClicked);
    connect(m_ui->cmdJLCls, &QPushButton::clicked, this, &FrmJobCard::cmdJLClsClicked);
}

FrmJobCard::~FrmJobCard()
{
    // A new card that ends without Save (closed, failed, application ended)
    // leaves none of its estimate rows behind.
    discardProvisionalRows();
    delete m_ui;
}

// open() hands this list to openScreenDatabase(), so a record set added to the card has to be
// added here too.
QList<RecordSet *> FrmJobCard::recordSets() const
{
    return QList<RecordSet *>{dtaJob, dtaClient, dtaEmp2, dtaST, dtaEmp, dtaJobTask, dtaJobTask2} + m_materials->recordSets();
}

// Returns null when the card could not open. The delete is harmless to the tables: open() fails
// only without a database, and then the destructor's discardProvisionalRows() returns at once.
FrmJobCard *FrmJobCard::create(QWidget *parent)
{
    auto *card = new FrmJobCard(parent);
    if (!card->open()) {
        delete card;
        return nullptr;
    }
    return card;
}

void FrmJobCard::removeOrphanedProvisionalRows(Database &db)
{
    // Negative keys are provisional, and those above this limit count as left behind. If the limit
    // were -1000, rows under -900 would go, while rows under -1000 or -1500 would stay, as their
    // card may still be open.
    const qint64 above = ProvisionalKey::orphanedAbove();
    Transaction tx(db);
    // Clearing up is not needed for opening a card, so when the transaction cannot start the old
    // rows wait for the next card.
    if (!tx.isActive())
        return;
    db.exec(QStringLiteral("DELETE FROM Job_Materials WHERE Job_ID < 0 AND Job_ID > ?"), {above});
    db.exec(QStringLiteral("DELETE FROM Job_Task WHERE Job_ID < 0 AND Job_ID > ?"), {above});
    tx.commit();
}

bool FrmJobCard::open()
{
    // From here on the slots may query, because m_db is set and the record sets have been given
    // their database.
    m_db = openScreenDatabase(this, recordSets());
    const QDate today = QDate::currentDate();
    m_ui->DTStart->setDate(today);
    m_ui->DTEnd->setDate(today);
    m_ui->DTTask->setDate(today);
    if (!m_db)
        return false;
    WaitCursor busy;
    removeOrphanedProvisionalRows(*m_db);
    // The key under which this card's rows are stored until the project has a Job_ID. Both halves
    // of the estimate, tasks and materials, use the same one, so saving and discarding can find
    // them by it.
    m_provisionalKey = ProvisionalKey::make();

    // A new card shows no project row; Save reads the project table again
    // before it adds one.  The lists read only the column they show.
    dtaJob->setRecordSource(QStringLiteral("SELECT * FROM Job WHERE Job_ID = 0"));
    dtaJob->refresh();
    reloadClients();
    dtaEmp2->setRecordSource(QStringLiteral("SELECT Emp_Name FROM Employee"));
    dtaEmp2->refresh();
    fillListBox(m_ui->dbcProLead, columnTexts(*dtaEmp2));
    dtaST->setRecordSource(QStringLiteral("SELECT Standard_Task FROM Standard_Task"));
    dtaST->refresh();
    fillListBox(m_ui->dbcTask, columnTexts(*dtaST));
    m_materials->open();
    dtaJobTask->setRecordSource(QStringLiteral("SELECT * FROM Job_Task WHERE Job_ID = 0"));
    dtaJobTask->refresh();
    // Also fills the labour list, so the type and the names offered agree from the start.
    setLabourType(QStringLiteral("Employee"));
    m_ui->fmInv->setVisible(false);
    // The entries are emptied after the lists are filled, so the card starts with no client,
    // leader or task chosen.
    m_ui->dbcClient->setEditText(QString());
    m_ui->dbcProLead->setEditText(QString());
    m_ui->dbcTask->setEditText(QString());
    // Comes after the entries are emptied, since their change signals can run headerChanged(),
    // which disables the tabs while the header is incomplete.
    m_ui->SSTab1->setEnabled(true);
    m_ui->SSTab1->setCurrentIndex(0);
    // What the login's role may not do stays disabled, saying why.
    const LoginRole role = m_db->loginRole();
    // Both twins of each button are named, because setUpForEdit() swaps their visibility later
    // without applying the role again.
    RoleGate::gate(role, RoleGate::Use::ChangeEstimate, {m_ui->cmdTAdd, m_ui->cmdTAdd2, m_ui->cmdDelTask, m_ui->cmdDelTask2,
                                                         m_ui->cmdAdd, m_ui->cmdAdd2, m_ui->cmdDel, m_ui->cmdDelMat2});
    RoleGate::gate(role, RoleGate::Use::ChangeProject, {m_ui->cmdJAdd, m_ui->cmdSave});
    RoleGate::gate(role, RoleGate::Use::InvoiceProject, {m_ui->cmdISave});
    RoleGate::gate(role, RoleGate::Use::SeeInvoices, {m_ui->dbgProjInvoices});
    RoleGate::gate(role, RoleGate::Use::AddClient, {m_ui->cmdNewClnt});
    RoleGate::gate(role, RoleGate::Use::AddMaterial, {m_ui->cmdNewMat});
    return true;
}

void FrmJobCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed at the first showing only; a card that is hidden and shown again stays where the user
    // moved it.
    if (!m_placed) {
        m_placed = true;
        placeNearTopCentre(this);
    }
}

bool FrmJobCard::eventFilter(QObject *watched, QEvent *event)
{
    // The list is read on the press and the event is then passed on, so the click still does its
    // usual work, now with fresh entries.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_ui->dbcClient || watched == m_ui->dbcClient->lineEdit())
            reloadClients();
        else if (watched == m_ui->dbcProLead || watched == m_ui->dbcProLead->lineEdit())
            reloadLeaders();
    } else if (event->type() == QEvent::FocusIn && watched == m_ui->txtJCode) {
        // Show the totals in the regional currency format again.
        for (QLineEdit *total : {m_ui->txtLabTotal, m_ui->txtMatTotal}) {
            // Text that cannot be read as money is left as it stands.
            if (const auto m = Formatting::parseMoney(total->text()))
                total->setText(Formatting::currency(*m));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- header -------------------------------------------------------------------

void FrmJobCard::headerChanged()
{
    // These four entries are what a project needs before it can be saved or estimated. Emptying
    // one of them again disables both the button and the tabs.
    const bool complete = !m_ui->txtJob->text().isEmpty() && !m_ui->txtJCode->text().isEmpty()
        && !m_ui->dbcClient->currentText().isEmpty() && !m_ui->dbcProLead->currentText().isEmpty();
    m_ui->cmdJAdd->setEnabled(complete);
    m_ui->SSTab1->setEnabled(complete);
}

void FrmJobCard::reloadClients()
{
    // A login whose role may not read the clients keeps the project's own.
    if (m_db && !ServerPrivileges::mayReadTable(m_db->loginRole(), QStringLiteral("Client")))
        return;
    // Replaces the single row that dbcClientTextChanged() may have loaded, so code that needs the
    // client's details has to query for them again, as saveNewProject() does.
    dtaClient->setRecordSource(kClientNames);
    dtaClient->refresh();
    fillListBox(m_ui->dbcClient, columnTexts(*dtaClient));
}

void FrmJobCard::reloadLeaders()
{
    // Like the client list, this leaves dtaEmp2 with names alone; both save methods read the
    // leader's whole row again before they use it.
    dtaEmp2->setRecordSource(QStringLiteral("SELECT Emp_Name FROM Employee ORDER BY Emp_Name"));
    dtaEmp2->refresh();
    fillListBox(m_ui->dbcProLead, columnTexts(*dtaEmp2));
}

void FrmJobCard::dbcClientTextChanged(const QString &text)
{
    headerChanged();
    if (!m_db)
        return;
    // The chosen client's row becomes current: Save copies its details.
    dtaClient->setRecordSource(QStringLiteral("SELECT * FROM Client WHERE Client = ?"), {text});
    dtaClient->refresh();
}

void FrmJobCard::dbcProLeadTextChanged(const QString &text)
{
    headerChanged();
    if (!m_db)
        return;
    // Makes the chosen leader's row the one dtaEmp2 holds. A text that matches nobody leaves the
    // set without a row.
    dtaEmp2->setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Emp_Name = ?"), {text});
    dtaEmp2->refresh();
}

// ---- tasks ----------------------------------------------------------------------

void FrmJobCard::setLabourType(const QString &type)
{
    // Remembered so that dbcEEmpTextChanged() looks for the chosen name among the same type that
    // the list offers.
    m_labourType = type;
    dtaEmp->setRecordSource(QStringLiteral("SELECT Emp_Name FROM Employee WHERE Type = ? ORDER by Emp_Name"), {type});
    dtaEmp->refresh();
    fillListBox(m_ui->dbcEEmp, columnTexts(*dtaEmp));
}

void FrmJobCard::opEmpClicked()
{
    setLabourType(QStringLiteral("Employee"));
}

void FrmJobCard::opConClicked()
{
    setLabourType(QStringLiteral("Contractor"));
}

void FrmJobCard::dbcEEmpTextChanged(const QString &text)
{
    taskEntryChanged();
    // Returning on an empty text matters when addTask() clears the entry: no rate is looked up
    // then.
    if (!m_db || text.isEmpty())
        return;
    // The chosen labourer's whole row, for the rate.
    dtaEmp->setRecordSource(kLabourOfType, {m_labourType});
    dtaEmp->refresh();
    // A match fills in the labourer's rate as a plain number, which the user may still change. A
    // null rate empties the field, and that keeps Add disabled until a rate is typed. Without a
    // match the rate already there stays.
    if (dtaEmp->findFirst(QStringLiteral("Emp_Name"), text)) {
        const QVariant rate = dtaEmp->value(QStringLiteral("Emp_SRate"));
        m_ui->txtERate->setText(rate.isNull() ? QString() : Formatting::moneyOrZero(rate).toPlainString());
    }
}

void FrmJobCard::taskEntryChanged()
{
    // Tests that the five entries are filled, not that they are valid; addTask() checks step, rate
    // and hours as numbers.
    const bool ready = !m_ui->dbcTask->currentText().isEmpty() && !m_ui->dbcEEmp->currentText().isEmpty()
        && !m_ui->txtEStep->text().isEmpty() && !m_ui->txtERate->text().isEmpty()
        && !m_ui->txtEHours->text().isEmpty();
    m_ui->cmdTAdd->setEnabled(ready);
    m_ui->cmdTAdd2->setEnabled(ready);
}

// Reads the card's tasks in step order and leaves the last one current; addTask() then moves on to
// the row it has just added.
void FrmJobCard::showTasks()
{
    dtaJobTask->setRecordSource(kTasksOfCard, {cardKey()});
    dtaJobTask->refresh();
    dtaJobTask->moveLast();
}

// Takes the sums from the stored rows instead of adding to the shown total, so the figures match
// the table after an add and after a delete. Tasks of 2 hours at 50.00 and 3 hours at 40.00 give 5
// hours and 220.00.
void FrmJobCard::rereadTaskSums()
{
    dtaJobTask2->setRecordSource(kTaskSums, {cardKey()});
    dtaJobTask2->refresh();
    const QVariant hours = dtaJobTask2->value(QStringLiteral("TotHrs"));
    // Sum over no rows is NULL, kept here as no value; the save methods turn it into 0 hours.
    m_quotedHours = hours.isNull() ? std::nullopt : std::optional<double>(hours.toDouble());
    m_ui->txtLabTotal->setText(Formatting::currency(Formatting::moneyOrZero(dtaJobTask2->value(QStringLiteral("SubT")))));
}

// A refused write stores nothing and closes nothing: the card keeps every
// estimate row and everything typed, and the offending field is focused so
// that the user can correct it and press the button again.
void FrmJobCard::reportRefusal(const DbError &error, const QString &title, const QString &otherText)
{
    // Meant for errors from a write, where the error itself names the column; refuseTypedValue()
    // is for values turned down before a write, where the caller knows the field.
    Refusals::report(this, error, title, otherText);
    Refusals::focusField(fieldFor(error.column));
}

void FrmJobCard::refuseTypedValue(QWidget *field)
{
    Refusals::report(this, DbError(DbError::InvalidData), QString(), QString());
    Refusals::focusField(field);
}

// The control whose value went into a column of the card's rows.
QWidget *FrmJobCard::fieldFor(const QString &column) const
{
    // Sub_Total and SubCost are worked out and have no entry of their own, so they lead to the
    // hours and the number, the factors the user typed.
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("Step"), m_ui->txtEStep},          {QStringLiteral("Task"), m_ui->dbcTask},
        {QStringLiteral("Employee"), m_ui->dbcEEmp},       {QStringLiteral("Hour_Rate"), m_ui->txtERate},
        {QStringLiteral("Hours"), m_ui->txtEHours},        {QStringLiteral("Sub_Total"), m_ui->txtEHours},
        {QStringLiteral("Task_Date"), m_ui->DTTask},       {QStringLiteral("Number"), m_ui->txtMatNo},
        {QStringLiteral("SubCost"), m_ui->txtMatNo},       {QStringLiteral("MaterialDesc"), m_ui->dbcMat},
        {QStringLiteral("Job_Code"), m_ui->txtJCode},      {QStringLiteral("Job_Desc"), m_ui->txtJob},
        {QStringLiteral("Job_Lead"), m_ui->dbcProLead},    {QStringLiteral("Client"), m_ui->dbcClient},
        {QStringLiteral("Start_Date"), m_ui->DTStart},     {QStringLiteral("Exp_Finish_Date"), m_ui->DTEnd},
        {QStringLiteral("Invoice_Date"), m_ui->DTIDate},   {QStringLiteral("Invoice_Paid"), m_ui->DTIPDate},
        {QStringLiteral("Invoice_Notes"), m_ui->txtInvNote}};
    for (const auto &[name, field] : fields) {
        // Case is ignored, so the match does not depend on how the error spells the column.
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    // Columns without an entry here, such as Job_ID or Quoted_Amount, have no field to correct.
    return nullptr;
}

void FrmJobCard::addTask()
{
    // Step, rate and hours must be numbers the file can hold.
    const auto step = Formatting::parseNumber(m_ui->txtEStep->text());
    const auto rate = Formatting::parseMoney(m_ui->txtERate->text());
    const auto hours = Formatting::parseNumber(m_ui->txtEHours->text());
    // The sub total, and the totals it joins, must be amounts the file can hold.
    const auto subTotal = rate && hours ? rate->times(*hours) : std::nullopt;
    // The sub total is missing when rate or hours cannot be read or when their product does not
    // fit. A rate of 40.00 and 2.5 hours give 100.00, which must then also fit the labour total
    // and the quote.
    if (!step || !subTotal || !cardTotalsCanTake(*subTotal, true)) {
        // The first unreadable entry from left to right gets the focus. Hours is the last choice,
        // so it also takes the focus when the numbers are readable but the amount is too large.
        refuseTypedValue(!step ? m_ui->txtEStep : !rate ? static_cast<QWidget *>(m_ui->txtERate) : m_ui->txtEHours);
        return;
    }
    dtaJobTask->refresh();
    // Step, rate and hours go in as typed, while the sub total is the amount checked above, so
    // what is stored is exactly what was tested against the totals. Client and project are copied
    // from the header into the task.
    const RecordSet::ColumnValues values = {
        {QStringLiteral("Job_ID"), cardKey()},
        {QStringLiteral("Step"), m_ui->txtEStep->text()},
        {QStringLiteral("Task"), m_ui->dbcTask->currentText()},
        {QStringLiteral("Employee"), m_ui->dbcEEmp->currentText()},
        {QStringLiteral("Hour_Rate"), m_ui->txtERate->text()},
        {QStringLiteral("Hours"), m_ui->txtEHours->text()},
        {QStringLiteral("Sub_Total"), QVariant::fromValue(*subTotal)},
        {QStringLiteral("Task_Date"), m_ui->DTTask->date()},
        {QStringLiteral("Client"), m_ui->dbcClient->currentText()},
        {QStringLiteral("Project"), m_ui->txtJob->text()}};
    if (!dtaJobTask->addRow(values)) {
        reportRefusal(dtaJobTask->lastError(), QStringLiteral(" Unable to Add"),
                      QStringLiteral("The task could not be added (%1)."));
        return;
    }
    // Taken straight after the insert, before showTasks() reads the set again.
    const qint64 added = dtaJobTask->lastInsertKey();
    showTasks();
    // The grid is in step order: the new task is selected wherever it falls.
    dtaJobTask->findFirst(QStringLiteral("Task_ID"), added);
    rereadTaskSums();
    // In edit mode the other total came from the stored project through its binding; writing it
    // back through currency() gives both totals the same form.
    if (m_editMode)
        m_ui->txtMatTotal->setText(Formatting::currency(Formatting::toMoneyOrZero(m_ui->txtMatTotal->text())));
    // Each field emptied here runs taskEntryChanged(), so Add is disabled from the first of them
    // on.
    m_ui->dbcTask->setEditText(QString());
    m_ui->txtEStep->clear();
    m_ui->dbcEEmp->setCurrentIndex(-1);
    m_ui->txtERate->clear();
    m_ui->txtEHours->clear();
    m_ui->DTTask->setDate(QDate::currentDate());
    // Add is disabled with the fields empty: the focus goes back to the
    // first field for the next task, never on to Delete.
    m_ui->dbcTask->setFocus();
    StatusNote::tell(tr("Task added"));
}

void FrmJobCard::deleteTask()
{
    if (!dtaJobTask->hasCurrent())
        return;
    using DeleteQuestion::shown;
    // Describes the row in the question while it is still current; after the delete its values
    // could no longer be read.
    const QString task = DeleteQuestion::work(tr("Step %1").arg(shown(dtaJobTask, QStringLiteral("Step"))),
                                              shown(dtaJobTask, QStringLiteral("Task")), shown(dtaJobTask, QStringLiteral("Employee")),
                                              dtaJobTask->value(QStringLiteral("Hours")).toDouble());
    if (!DeleteQuestion::confirm(this, QStringLiteral("Are you sure you want to remove this Task?"), task))
        return;
    const bool deleted = dtaJobTask->deleteCurrent();
    // Copied before the refresh and the new sums, because the message is shown at the end and a
    // later operation on the set may replace its error.
    const DbError error = dtaJobTask->lastError();
    dtaJobTask->refresh();
    rereadTaskSums();
    if (deleted)
        StatusNote::tell(StatusNote::deleted({StatusNote::count(1, tr("task"), tr("tasks"))}));
    else
        Refusals::reportDelete(this, error, QStringLiteral("task"));  // the task stays on the card
}

// The twins do the same work, since the rows they act on are found through the card's key and not
// through the button.
void FrmJobCard::cmdTAddClicked() { addTask(); }
void FrmJobCard::cmdTAdd2Clicked() { addTask(); }
void FrmJobCard::cmdDelTaskClicked() { deleteTask(); }
void FrmJobCard::cmdDelTask2Clicked() { deleteTask(); }

void FrmJobCard::taskRowChanged()
{
    // A task without an employee name cannot be deleted from here: both buttons stay disabled, as
    // they do when no row is current.
    const bool selected = dtaJobTask->hasCurrent() && !dtaJobTask->value(QStringLiteral("Employee")).toString().isEmpty();
    m_ui->cmdDelTask->setEnabled(selected);
    m_ui->cmdDelTask2->setEnabled(selected);
}

// ---- totals, completion, other screens ---------------------------------------------

void FrmJobCard::totalsChanged()
{
    // Both totals are amounts within range, so their sum fits 64 bits; a sum
    // beyond the range shows as it is and Save refuses it as invalid data.
    const Money labour = Formatting::toMoneyOrZero(m_ui->txtLabTotal->text());
    const Money materials = Formatting::toMoneyOrZero(m_ui->txtMatTotal->text());
    // The sum is made in whole units of a ten-thousandth, so no rounding enters. Labour of 220.00
    // and materials of 37.50 are 2200000 and 375000 units, and 2575000 units show as 257.50.
    m_ui->txtJQuote->setText(Formatting::currency(Money::fromUnits(labour.units() + materials.units())));
}

// Whether a new estimate row's amount keeps the card's totals amounts the
// file can hold: the labour or materials total it joins, and the project
// total.
bool FrmJobCard::cardTotalsCanTake(Money amount, bool labour) const
{
    const Money labourTotal = Formatting::toMoneyOrZero(m_ui->txtLabTotal->text());
    const Money materialsTotal = Formatting::toMoneyOrZero(m_ui->txtMatTotal->text());
    // The amount is added first to the total it belongs to and then to the other one, and either
    // step can go out of range. With labour at 220.00 and materials at 37.50, a material of 12.50
    // is tested as 50.00 and then as 270.00.
    const auto joined = (labour ? labourTotal : materialsTotal).plus(amount);
    return joined && joined->plus(labour ? materialsTotal : labourTotal).has_value();
}

void FrmJobCard::chkCompClicked(bool ticked)
{
    // Runs on the user's click alone; setChecked() does not emit clicked, so setUpForEdit() shows
    // or hides the frame itself.
    m_ui->fmInv->setVisible(ticked);
}

void FrmJobCard::cmdNewClntClicked()
{
    // Without a screen manager the button does nothing.
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmClnt"));
}

void FrmJobCard::cmdNewMatClicked()
{
    if (ScreenManager *screens = ScreenManager::instance())
        screens->show(QStringLiteral("frmMat"));
}

// ---- edit set-up --------------------------------------------------------------------

bool FrmJobCard::setUpForEdit(qint64 jobId)
{
    // The tests that can refuse come first, so a false result leaves the card in the mode and with
    // the rows it had.
    if (!m_db)
        return false;
    // A project deleted meanwhile (by another user) leaves the card as it was.
    RecordSet project;
    // A separate set is used for the test, because dtaJob must keep its present record source if
    // the project turns out to be gone.
    project.setDatabase(m_db);
    project.setReadOnly(true);
    project.setRecordSource(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_ID = ?"), {jobId});
    if (!project.refresh() || !project.hasCurrent())
        return false;
    // Rows this card added as a new project are given up, but only when the
    // user agrees.
    if (holdsUnsavedRows()
        && !Messages::ask(this, unsavedRowsQuestion(), QStringLiteral("Unsaved Project Card")))
        return false;
    // Has to run before m_editMode is set: in edit mode it returns at once, and the provisional
    // rows would stay in the tables.
    discardProvisionalRows();
    // Mode and key are set before anything is read, because the sums and the materials below ask
    // the card for its key.
    m_editMode = true;
    m_jobId = jobId;
    dtaJob->setRecordSource(QStringLiteral("SELECT * FROM Job WHERE Job_ID = ?"), {jobId});
    dtaJob->refresh();
    // Needed here for m_quotedHours, which has no field on the card and would otherwise be saved
    // as 0 if no task was added or deleted.
    rereadTaskSums();
    // The quote comes after the two totals, because a change in either of them makes
    // totalsChanged() write a new sum into txtJQuote.
    const QList<QPair<QWidget *, QString>> bindings = {
        {m_ui->txtJCode, QStringLiteral("Job_Code")},          {m_ui->txtJob, QStringLiteral("Job_Desc")},
        {m_ui->dbcProLead, QStringLiteral("Job_Lead")},        {m_ui->dbcClient, QStringLiteral("Client")},
        {m_ui->DTStart, QStringLiteral("Start_Date")},         {m_ui->DTEnd, QStringLiteral("Exp_Finish_Date")},
        {m_ui->txtMatTotal, QStringLiteral("Materials_Total")}, {m_ui->txtLabTotal, QStringLiteral("Hours_Cost")},
        {m_ui->txtJQuote, QStringLiteral("Quoted_Amount")},    {m_ui->DTIDate, QStringLiteral("Invoice_Date")},
        {m_ui->DTIPDate, QStringLiteral("Invoice_Paid")},      {m_ui->txtInvNote, QStringLiteral("Invoice_Notes")}};
    for (const auto &[control, column] : bindings)
        dtaJob->bindControl(control, column);
    ProjectInvoicesView::show(m_ui->dbgProjInvoices, *m_db, jobId, nullptr);
    const bool complete = dtaJob->value(QStringLiteral("Job_Complete")).toBool();
    m_ui->chkComp->setVisible(true);
    m_ui->chkComp->setChecked(complete);
    m_ui->fmInv->setVisible(complete);
    // Relies on the mode and key set above; called earlier, it would ask for rows under the old
    // key.
    m_materials->showProject();
    dtaJobTask->setRecordSource(kTasksOfCard, {jobId});
    dtaJobTask->refresh();

    // Each add, delete and save button gives way to its edit-mode twin. cmdJLCls has no twin; its
    // slot gives up provisional rows, and in edit mode there are none.
    m_ui->cmdJAdd->setVisible(false);
    m_ui->cmdSave->setVisible(true);
    m_ui->cmdTAdd->setVisible(false);
    m_ui->cmdTAdd2->setVisible(true);
    m_ui->cmdDelTask->setVisible(false);
    m_ui->cmdDelTask2->setVisible(true);
    m_ui->cmdAdd->setVisible(false);
    m_ui->cmdAdd2->setVisible(true);
    m_ui->cmdDel->setVisible(false);
    m_ui->cmdDelMat2->setVisible(true);
    m_ui->cmdJLCls->setVisible(false);
    m_ui->Label12->setText(QStringLiteral("EDIT  PROJECT  CARD"));
    // Code, description and client are fixed once the project is stored, and saveEditedProject()
    // accordingly leaves their columns out.
    m_ui->txtJCode->setEnabled(false);
    m_ui->txtJob->setEnabled(false);
    m_ui->dbcClient->setEnabled(false);
    // Set again because filling the header can run headerChanged(), which disables the tabs if,
    // for example, the stored project has no leader.
    m_ui->SSTab1->setEnabled(true);
    // Brings a minimised or maximised card back to its normal size so that the project is seen.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showNormal();
    return true;
}

// ---- save and cancel -------------------------------------------------------------------

// The project row, Job_Num, the copies of the client's and leader's details
// and the hand-over of the estimate rows commit together or not at all.
bool FrmJobCard::saveNewProject(DbError *error)
{
    // Any return before commit() leaves the project unstored and the estimate rows under the
    // provisional key, so the user can correct the entry and save again. The caller must pass a
    // valid error, which is written to on failure.
    Transaction tx(*m_db, error);
    if (!tx.isActive())
        return false;
    // open() left dtaJob on a query without rows; here it is pointed at the whole table for the
    // insert.
    dtaJob->setRecordSource(QStringLiteral("SELECT * FROM Job"));
    dtaJob->refresh();
    RecordSet::ColumnValues values = {
        {QStringLiteral("Job_Code"), m_ui->txtJCode->text()},
        {QStringLiteral("Job_Desc"), m_ui->txtJob->text()},
        {QStringLiteral("Job_Lead"), m_ui->dbcProLead->currentText()},
        {QStringLiteral("Client"), m_ui->dbcClient->currentText()},
        {QStringLiteral("Start_Date"), m_ui->DTStart->date()},
        {QStringLiteral("Exp_Finish_Date"), m_ui->DTEnd->date()},
        // A project without estimated tasks is quoted 0 hours.
        {QStringLiteral("Quoted_Hours"), m_quotedHours.value_or(0.0)},
        {QStringLiteral("Hours_Cost"), m_ui->txtLabTotal->text()},
        {QStringLiteral("Materials_Total"), m_ui->txtMatTotal->text()},
        {QStringLiteral("Quoted_Amount"), m_ui->txtJQuote->text()}};
    // Read again inside the transaction, because a click on the leader list leaves dtaEmp2 with
    // names and no Contact column.
    dtaEmp2->setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Emp_Name = ?"), {m_ui->dbcProLead->currentText()});
    dtaEmp2->refresh();
    // A leader who is not in the Employee table is still accepted; the contact column is then left
    // out of the new row.
    if (dtaEmp2->hasCurrent())
        values.append({QStringLiteral("Job_Lead_Con"), dtaEmp2->value(QStringLiteral("Contact"))});
    dtaClient->setRecordSource(QStringLiteral("SELECT * FROM Client WHERE Client = ?"), {m_ui->dbcClient->currentText()});
    dtaClient->refresh();
    // The client's details are copied into the project, so it keeps them as they were when it was
    // saved. A client that is not in the table adds none of these columns.
    if (dtaClient->hasCurrent()) {
        for (const char *column : {"Client_Contact", "Client_Address", "Client_Suburb", "Client_State", "Client_PostCode",
                                   "Client_Mob_Phone", "Client_Phone", "Client_Fax", "Client_Email"})
            values.append({QString::fromLatin1(column), dtaClient->value(QString::fromLatin1(column))});
    }
    bool ok = dtaJob->addRow(values);
    const qint64 jobId = dtaJob->lastInsertKey();
    // After the first failure the rest of the chain is skipped, so lastError() below still belongs
    // to the step that failed, and jobId is not used unless the insert worked.
    ok = ok && dtaJob->execute(QStringLiteral("UPDATE Job SET Job_Num = Job_ID WHERE Job_ID = ?"), {jobId});
    // Hands the estimate over by changing its key: with a provisional key of -5 and a new Job_ID
    // of 42, the rows under -5 become rows of project 42.
    ok = ok && dtaJob->execute(QStringLiteral("UPDATE Job_Materials SET Job_ID = ? WHERE Job_ID = ?"), {jobId, m_provisionalKey});
    ok = ok && dtaJob->execute(QStringLiteral("UPDATE Job_Task SET Job_ID = ? WHERE Job_ID = ?"), {jobId, m_provisionalKey});
    if (!ok) {
        *error = dtaJob->lastError();
        return false;
    }
    // The commit can fail as well, and its error reaches the caller in the same way.
    return tx.commit(error);
}

bool FrmJobCard::saveEditedProject(DbError *error)
{
    dtaEmp2->setRecordSource(QStringLiteral("SELECT * FROM Employee WHERE Emp_Name = ?"), {m_ui->dbcProLead->currentText()});
    dtaEmp2->refresh();
    // When the leader is not found, a null contact is written, so the project does not keep the
    // contact of the leader it had before.
    const QVariant leaderContact = dtaEmp2->hasCurrent() ? dtaEmp2->value(QStringLiteral("Contact")) : QVariant();
    // Empty invoice dates go in as nulls through pickerDate(). Job_Num is given the Job_ID again,
    // the same rule that saveNewProject() follows.
    const RecordSet::ColumnValues values = {
        {QStringLiteral("Job_Lead"), m_ui->dbcProLead->currentText()},
        {QStringLiteral("Start_Date"), m_ui->DTStart->date()},
        {QStringLiteral("Exp_Finish_Date"), m_ui->DTEnd->date()},
        {QStringLiteral("Quoted_Hours"), m_quotedHours.value_or(0.0)},
        {QStringLiteral("Hours_Cost"), m_ui->txtLabTotal->text()},
        {QStringLiteral("Materials_Total"), m_ui->txtMatTotal->text()},
        {QStringLiteral("Quoted_Amount"), m_ui->txtJQuote->text()},
        {QStringLiteral("Job_Num"), m_jobId},
        {QStringLiteral("Job_Lead_Con"), leaderContact},
        {QStringLiteral("Invoice_Date"), pickerDate(m_ui->DTIDate)},
        {QStringLiteral("Invoice_Paid"), pickerDate(m_ui->DTIPDate)},
        {QStringLiteral("Invoice_Notes"), m_ui->txtInvNote->toPlainText()},
        {QStringLiteral("Job_Complete"), m_ui->chkComp->isChecked()}};
    // Only the columns whose values differ from the project as read are
    // written, so a completion stored meanwhile by task entry on another
    // workstation stays unless this card changed the tick.  A failed save
    // leaves the typed values in the bound fields.
    const bool ok = dtaJob->edit() && dtaJob->setColumns(values) && dtaJob->update();
    // edit(), setColumns() and update() stop at the first that fails, so the error read here is
    // that step's own.
    if (!ok)
        *error = dtaJob->lastError();
    return ok;
}

void FrmJobCard::cmdJAddClicked()
{
    DbError error;
    if (!saveNewProject(&error)) {
        // Nothing of the project is stored; the card stays with its rows.
        reportRefusal(error, QStringLiteral(" Unable to Save"), QStringLiteral("The project could not be saved (%1)."));
        return;
    }
    // From now on the rows belong to the project. Setting this before the card closes keeps
    // discardProvisionalRows() from acting when the card is destroyed.
    m_saved = true;
    StatusNote::tell(tr("Project saved"));
    // Read before closeCard(), which ends the card's use of dtaJob.
    const qint64 jobId = dtaJob->lastInsertKey();
    closeCard();
    // A new project is shown in the list if the list is open, but does not open it.
    showInProjectList(jobId, false);
}

void FrmJobCard::cmdSaveClicked()
{
    DbError error;
    if (!saveEditedProject(&error)) {
        reportRefusal(error, QStringLiteral(" Unable to Save"), QStringLiteral("The project could not be saved (%1)."));
        return;
    }
    StatusNote::tell(tr("Project saved"));
    // Copied first, so that what follows does not depend on the member once the card is closed.
    const qint64 jobId = m_jobId;
    closeCard();
    // The Project List shows the saved project, opened if need be.
    showInProjectList(jobId, true);
}

// Re-reads the Project List (opening it when asked to) and selects the
// project, scrolled into view.
void FrmJobCard::showInProjectList(qint64 jobId, bool openIfClosed)
{
    // The screen and its method are given as text, so a change to either name has to be repeated
    // here; the compiler will not notice a mismatch.
    if (ScreenManager *screens = ScreenManager::instance())
        screens->ask(QStringLiteral("frmJobList"), "showProject", jobId,
                     openIfClosed ? ScreenManager::Open::IfClosed : ScreenManager::Open::OnlyIfOpen);
}

void FrmJobCard::cmdJLClsClicked()
{
    // Done at once instead of waiting for the destructor, whose own call then finds the key at 0
    // and does nothing.
    discardProvisionalRows();
    closeCard();
}

QString FrmJobCard::unsavedRowsQuestion()
{
    return QStringLiteral("This project card holds estimated tasks or materials of a new project that has not been saved. "
                          "Opening another project will discard them. Do you want to open the other project?");
}

// Whether a new card has estimate rows stored under its provisional key.
bool FrmJobCard::holdsUnsavedRows() const
{
    // An edited or saved card has its rows under a real Job_ID, and a key of 0 means there is
    // nothing to look for.
    if (m_editMode || m_saved || !m_db || m_provisionalKey == 0)
        return false;
    RecordSet rows;
    rows.setDatabase(m_db);
    rows.setReadOnly(true);
    // Counts in the tables, not in the grids, so the answer is what is really stored: two tasks
    // and one material give Held = 3.
    rows.setRecordSource(QStringLiteral("SELECT (SELECT count(*) FROM Job_Task WHERE Job_ID = ?) + "
                                        "(SELECT count(*) FROM Job_Materials WHERE Job_ID = ?) AS Held"),
                         {m_provisionalKey, m_provisionalKey});
    // When the rows cannot be counted, ask rather than lose them.
    return !rows.refresh() || rows.value(QStringLiteral("Held")).toLongLong() > 0;
}

// Deletes a new card's estimate rows and gives up its key. Whoever calls this must go on to close
// the card or switch it to edit mode, because a new card has no key left to store rows under.
// Calling it twice does no harm.
void FrmJobCard::discardProvisionalRows()
{
    if (m_editMode || m_saved || !m_db || m_provisionalKey == 0)
        return;
    // When another user's lock keeps the transaction from starting, the
    // rows stay for the clean-up of old provisional rows: one wait, not one
    // per statement.
    // The card tries once: it holds no rows of its own afterwards.
    const qint64 key = std::exchange(m_provisionalKey, 0);
    Transaction tx(*m_db);
    // Returns with the key already at 0, so the destructor does not wait for the same lock a
    // second time.
    if (!tx.isActive())
        return;
    m_db->exec(QStringLiteral("DELETE FROM Job_Materials WHERE Job_ID = ?"), {key});
    m_db->exec(QStringLiteral("DELETE FROM Job_Task WHERE Job_ID = ?"), {key});
    tx.commit();
}

void FrmJobCard::closeCard()
{
    // The controls are released before the screen closes, so dtaJob no longer refers to fields of
    // a form that is going away.
    dtaJob->unbindAll();
    closeScreen(this);
}
