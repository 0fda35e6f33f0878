/*
 * Fits the shared list screen of MasterListScreen to the Employee table, which holds employees and
 * contractors alike. The type chosen in cmbType steers the entry frame: it decides the captions,
 * whether the frame can be used and whether the cost rate and percentage are shown. Typing in
 * either of those two recomputes the charge rate, which in turn decides with the name whether Add
 * and Save are enabled. The button slots pass on to the base class, and the overrides supply it
 * with the values, bindings and refusals particular to this table.
 */
#include "masters/FrmEmp.h"

#include "app/Messages.h"
#include "reports/Reports.h"
#include "masters/RateComputation.h"
#include "field/FieldAccessDialog.h"
#include "ui_FrmEmp.h"

namespace {
// Descending order puts "Employee" rows ahead of "Contractor" rows.
const QString kListSql = QStringLiteral("SELECT * FROM Employee ORDER BY Type DESC");
}

FrmEmp::FrmEmp(QWidget *parent) : MasterListScreen(parent), m_ui(new Ui::FrmEmp)
{
    m_ui->setupUi(this);
    // No type is chosen at first. The signal is not connected yet, so cmbTypeChanged() does not
    // run for this.
    m_ui->cmbType->setCurrentIndex(-1);

    Setup setup;
    setup.listSql = kListSql;
    setup.sortPrefix = QStringLiteral("SELECT * FROM Employee ORDER by ");
    setup.keyColumn = QStringLiteral("ID");
    setup.deleteQuestion = QStringLiteral("Are you sure you want to delete this Item?");
    setup.deleteItem = {QString(), QStringLiteral("Emp_Name"), QStringLiteral("Type")};
    setup.editFrameCaption = QStringLiteral("Edit");
    // The grid is locked during an edit, so the row being edited cannot be changed by a click in
    // the list.
    setup.gridDisabledWhileEditing = true;
    setup.importList = QStringLiteral("Labour");
    // Heading, column and display format of each grid column; an empty format leaves the value as
    // it is.
    setup.columns = {{QStringLiteral("Labour Type"), QStringLiteral("Type"), QString()},
                     {QStringLiteral("Name"), QStringLiteral("Emp_Name"), QString()},
                     {QStringLiteral("Cost Rate"), QStringLiteral("Emp_CRate"), QStringLiteral("Currency")},
                     {QStringLiteral("Charge Rate"), QStringLiteral("Emp_SRate"), QStringLiteral("Currency")}};
    Controls controls;
    controls.banner = m_ui->Label12;
    controls.frame = m_ui->Frame1;
    controls.grid = m_ui->dbgEmp;
    controls.hiddenKey = m_ui->txtCemp;
    controls.add = m_ui->cmdEAdd;
    controls.save = m_ui->cmdSave;
    controls.close = m_ui->cmdClose;
    controls.editClose = m_ui->cmdEClose;
    controls.edit = m_ui->cmdEdit;
    controls.del = m_ui->cmdEDel;
    controls.firstField = m_ui->txtEmp;
    configure(setup, controls);

    connect(m_ui->cmbType, &QComboBox::currentTextChanged, this, &FrmEmp::cmbTypeChanged);
    // textEdited fires for typing alone. With textChanged, loading a stored row would recompute
    // the charge rate and replace one that had been set by hand.
    connect(m_ui->txtCRate, &QLineEdit::textEdited, this, &FrmEmp::txtCRateEdited);
    connect(m_ui->txtIncr, &QLineEdit::textEdited, this, &FrmEmp::txtIncrEdited);
    connect(m_ui->txtEmp, &QLineEdit::textChanged, this, &FrmEmp::entryTextChanged);
    // textChanged is needed here, because the charge rate is often set by computeChargeRate() and
    // the buttons must follow that too.
    connect(m_ui->txtSRate, &QLineEdit::textChanged, this, &FrmEmp::entryTextChanged);
    connect(m_ui->cmdEAdd, &QPushButton::clicked, this, &FrmEmp::cmdEAddClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmEmp::cmdSaveClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmEmp::cmdEditClicked);
    connect(m_ui->cmdEDel, &QPushButton::clicked, this, &FrmEmp::cmdEDelClicked);
    connect(m_ui->cmdPnt, &QPushButton::clicked, this, &FrmEmp::cmdPntClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmEmp::cmdCloseClicked);
    connect(m_ui->cmdField, &QPushButton::clicked, this, &FrmEmp::cmdFieldClicked);
    connect(m_ui->cmdEClose, &QPushButton::clicked, this, &FrmEmp::cmdECloseClicked);
}

FrmEmp::~FrmEmp()
{
    // The widgets belong to the screen; only the structure pointing to them is freed here.
    delete m_ui;
}

FrmEmp *FrmEmp::create(QWidget *parent)
{
    auto *screen = new FrmEmp(parent);
    // A screen whose list cannot be opened is discarded, and the caller gets nullptr to test for.
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// Choosing a type sets up the entry frame for it; loading a stored type in
// edit mode does the same.
void FrmEmp::cmbTypeChanged(const QString &type)
{
    const bool employee = type == QLatin1String("Employee");
    const bool contractor = type == QLatin1String("Contractor");
    // When adding, the frame stays locked until one of the two known types is chosen. While
    // editing it is unlocked whatever the type, so a row stored with another type can still be
    // changed.
    if (!isEditing())
        m_ui->Frame1->setEnabled(employee || contractor);
    else
        m_ui->Frame1->setEnabled(true);
    // An empty or unknown type leaves captions and fields as the last known type set them.
    if (!employee && !contractor)
        return;
    // During an edit the frame carries the edit caption from the setup, which must not be
    // overwritten.
    if (!isEditing())
        m_ui->Frame1->setTitle(employee ? QStringLiteral("Enter a New Employee") : QStringLiteral("Enter a New Contractor"));
    m_ui->Label1->setText(employee ? QStringLiteral("Employee Name:") : QStringLiteral("Contrators Name:"));
    // For a contractor only the charge rate is entered, so the cost rate, the percentage and their
    // labels are hidden.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Label2), static_cast<QWidget *>(m_ui->txtCRate),
                       static_cast<QWidget *>(m_ui->Label7), static_cast<QWidget *>(m_ui->txtIncr),
                       static_cast<QWidget *>(m_ui->Label8)})
        w->setVisible(employee);
}

void FrmEmp::computeChargeRate()
{
    // Setting the text fires textChanged but not textEdited, so this updates the buttons without
    // starting another computation. A charge rate typed by hand lasts until the cost rate or
    // percentage is next edited.
    m_ui->txtSRate->setText(RateComputation::increasedPrice(m_ui->txtCRate->text(), m_ui->txtIncr->text()));
}

void FrmEmp::txtCRateEdited()
{
    computeChargeRate();
}

void FrmEmp::txtIncrEdited()
{
    computeChargeRate();
}

void FrmEmp::entryTextChanged()
{
    // Cost rate and percentage are not asked for here, as they are hidden for a contractor.
    const bool ready = !m_ui->txtEmp->text().isEmpty() && !m_ui->txtSRate->text().isEmpty();
    m_ui->cmdEAdd->setEnabled(ready);
    m_ui->cmdSave->setEnabled(ready);
}

RecordSet::ColumnValues FrmEmp::valuesToAdd() const
{
    // A contractor's cost rate and percentage are hidden: left empty they
    // are stored as 0.  An employee's must be numbers.
    const bool contractor = m_ui->cmbType->currentText() == QLatin1String("Contractor");
    // A contractor's blank field gives "0", and one holding only spaces does too. An employee's
    // blank field is passed on as it is, and text in the field is passed on for both types.
    auto hiddenForContractor = [contractor](const QLineEdit *field) {
        return contractor && field->text().trimmed().isEmpty() ? QStringLiteral("0") : field->text();
    };
    return {{QStringLiteral("Emp_Name"), m_ui->txtEmp->text()},
            {QStringLiteral("Contact"), m_ui->txtCon->text()},
            {QStringLiteral("Emp_CRate"), hiddenForContractor(m_ui->txtCRate)},
            {QStringLiteral("Emp_Incr"), hiddenForContractor(m_ui->txtIncr)},
            {QStringLiteral("Emp_SRate"), m_ui->txtSRate->text()},
            {QStringLiteral("Type"), m_ui->cmbType->currentText()}};
}

// A percentage the price rule cannot use is refused, not stored.
QString FrmEmp::columnRefusedBeforeWriting() const
{
    // The result names the column at fault; an empty string lets the write go ahead.
    return RateComputation::percentageOutOfRange(m_ui->txtIncr->text()) ? QStringLiteral("Emp_Incr") : QString();
}

QList<QPair<QWidget *, QString>> FrmEmp::editBindings() const
{
    // The type is bound like the text fields, so loading a row changes the combo box and
    // cmbTypeChanged() arranges the frame to suit.
    return {{m_ui->txtEmp, QStringLiteral("Emp_Name")},     {m_ui->txtCon, QStringLiteral("Contact")},
            {m_ui->txtCRate, QStringLiteral("Emp_CRate")},  {m_ui->txtIncr, QStringLiteral("Emp_Incr")},
            {m_ui->txtSRate, QStringLiteral("Emp_SRate")},  {m_ui->cmbType, QStringLiteral("Type")}};
}

void FrmEmp::clearEntryFields()
{
    m_ui->txtEmp->clear();
    m_ui->txtCon->clear();
    m_ui->txtSRate->clear();
    // These two start at 0 rather than blank, so an employee's row has numbers in them from the
    // outset. Setting them by code does not fire textEdited, so the charge rate just cleared stays
    // empty.
    m_ui->txtCRate->setText(QStringLiteral("0"));
    m_ui->txtIncr->setText(QStringLiteral("0"));
}

void FrmEmp::resetToAddMode()
{
    // Dropping the type can run cmbTypeChanged(), which enables the frame if an edit is still
    // under way. The frame is therefore disabled last.
    m_ui->cmbType->setCurrentIndex(-1);
    m_ui->Frame1->setTitle(QStringLiteral("Enter a New Employee"));
    m_ui->Frame1->setEnabled(false);
}

bool FrmEmp::reportRefusedRow(const DbError &error)
{
    // Only a duplicate is worded here. False says that nothing was shown and leaves the error to
    // the caller; true says the user has been told.
    if (error.kind != DbError::DuplicateValue)
        return false;
    Messages::inform(this, QStringLiteral("Duplicate Name used, please enter a unique name."),
                     QStringLiteral(" Duplicate Name"));
    return true;
}

void FrmEmp::cmdEAddClicked()
{
    addRow();
}

void FrmEmp::cmdSaveClicked()
{
    saveEdit();
}

void FrmEmp::cmdEditClicked()
{
    beginEdit();
}

void FrmEmp::cmdEDelClicked()
{
    deleteRow();
}

void FrmEmp::cmdPntClicked()
{
    Reports::printListing(this, QStringLiteral("dataRepEmp"));
}

void FrmEmp::cmdFieldClicked()
{
    // With no current row the name is empty, as there is no record to read it from.
    const QString name = list()->hasCurrent() ? list()->value(QStringLiteral("Emp_Name")).toString() : QString();
    FieldAccessDialog::offer(this, list()->database(), name);
}

void FrmEmp::cmdCloseClicked()
{
    // Leaves the screen altogether, whereas cmdEClose ends only the edit.
    closeThisScreen();
}

void FrmEmp::cmdECloseClicked()
{
    closeEdit();
}
