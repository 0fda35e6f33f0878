/*
 * Runs the materials screen by describing its table, grid columns and controls to
 * MasterListScreen, whose shared add, edit, save, delete and close steps the button slots then
 * call. The overrides here supply what those steps need for materials: the values to store, the
 * fields bound to columns and the fields to clear. Typing a purchase price or a percentage
 * rewrites the sale price, and text changes decide which buttons are enabled. A second, read-only
 * record set feeds the supplier drop-down and is read again when the drop-down is pressed. A
 * screen has to be opened after it is built, which create does.
 */
#include "masters/FrmMat.h"

#include "reports/Reports.h"
#include "masters/RateComputation.h"
#include "ui_FrmMat.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace {
const QString kListSql = QStringLiteral("SELECT * FROM Materials ORDER BY Material");
const QString kSuppliersSql = QStringLiteral("SELECT DISTINCT Supplier FROM Materials ORDER BY Supplier DESC");
}

FrmMat::FrmMat(QWidget *parent) : MasterListScreen(parent), m_ui(new Ui::FrmMat), m_suppliers(new RecordSet(this))
{
    // The widgets must exist before the controls are handed over below, since those are plain
    // pointers taken from m_ui.
    m_ui->setupUi(this);
    m_suppliers->setReadOnly(true);

    Setup setup;
    setup.listSql = kListSql;
    // Left open at the end so that a sort column can follow; the trailing blank is part of it.
    setup.sortPrefix = QStringLiteral("SELECT * FROM Materials ORDER by ");
    setup.keyColumn = QStringLiteral("Material");
    setup.deleteQuestion = QStringLiteral("Are you sure you want to delete this Material?");
    setup.deleteItem = {QStringLiteral("Code"), QStringLiteral("Material"), QString()};
    setup.editFrameCaption = QStringLiteral("Edit This Material");
    setup.gridDisabledWhileEditing = true;
    setup.importList = QStringLiteral("Materials");
    // Each entry pairs the heading shown with the table column behind it, and the third value
    // names a display format, empty for plain text.
    setup.columns = {{QStringLiteral("Code / Part No"), QStringLiteral("Code"), QString()},
                     {QStringLiteral("Material Description"), QStringLiteral("Material"), QString()},
                     {QStringLiteral("Purchase Price"), QStringLiteral("Unit_Purchase_Price"), QStringLiteral("Currency")},
                     {QStringLiteral("Sell Price"), QStringLiteral("Unit_Sale_Price"), QStringLiteral("Currency")},
                     {QStringLiteral("Location"), QStringLiteral("Location"), QString()},
                     {QStringLiteral("Supplier"), QStringLiteral("Supplier"), QString()}};
    Controls controls;
    controls.banner = m_ui->Label12;
    controls.frame = m_ui->Frame1;
    controls.grid = m_ui->dbgMat;
    controls.hiddenKey = m_ui->txtMat2;
    controls.add = m_ui->cmdAdd;
    controls.save = m_ui->cmdSave;
    controls.close = m_ui->cmdClose;
    controls.editClose = m_ui->cmdClsE;
    controls.del = m_ui->cmdDel;
    controls.firstField = m_ui->txtMatCode;
    configure(setup, controls);

    // A click anywhere on the supplier drop-down re-reads the suppliers.
    m_ui->dbcSupplier->installEventFilter(this);
    // The line edit inside an editable combo box is a widget of its own and receives its own mouse
    // presses, so a filter on the combo box alone would miss clicks in the text. A combo box that
    // is not editable has no line edit.
    if (m_ui->dbcSupplier->lineEdit())
        m_ui->dbcSupplier->lineEdit()->installEventFilter(this);

    connect(m_ui->txtMat2, &QLineEdit::textChanged, this, &FrmMat::txtMat2Changed);
    connect(m_ui->txtMatCode, &QLineEdit::textChanged, this, &FrmMat::entryTextChanged);
    connect(m_ui->txtMat, &QLineEdit::textChanged, this, &FrmMat::entryTextChanged);
    connect(m_ui->txtMatSale, &QLineEdit::textChanged, this, &FrmMat::entryTextChanged);
    // The two price inputs use textEdited, which fires for typing but not for setText. Loading a
    // stored row into the fields therefore keeps its stored sale price instead of working it out
    // again.
    connect(m_ui->txtMatPurchase, &QLineEdit::textEdited, this, &FrmMat::txtMatPurchaseEdited);
    connect(m_ui->txtMatPercent, &QLineEdit::textEdited, this, &FrmMat::txtMatPercentEdited);
    connect(m_ui->dbcSupplier, &QComboBox::editTextChanged, this, &FrmMat::dbcSupplierTextChanged);
    connect(m_ui->cmdAdd, &QPushButton::clicked, this, &FrmMat::cmdAddClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmMat::cmdSaveClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmMat::cmdEditClicked);
    connect(m_ui->cmdDel, &QPushButton::clicked, this, &FrmMat::cmdDelClicked);
    connect(m_ui->cmdPnt, &QPushButton::clicked, this, &FrmMat::cmdPntClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmMat::cmdCloseClicked);
    connect(m_ui->cmdClsE, &QPushButton::clicked, this, &FrmMat::cmdClsEClicked);
}

FrmMat::~FrmMat()
{
    delete m_ui;
}

FrmMat *FrmMat::create(QWidget *parent)
{
    // Building and opening are separate because a constructor cannot report failure. A screen that
    // does not open is deleted here, so the caller gets either an opened screen or null.
    auto *screen = new FrmMat(parent);
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

void FrmMat::afterOpen()
{
    // Called by hand because textChanged fires only when the text differs: if the key field is
    // still empty after opening, no signal would come and the row buttons would keep their
    // designed state.
    txtMat2Changed(m_ui->txtMat2->text());
    reloadSuppliers();
}

void FrmMat::reloadSuppliers()
{
    // The source is set before the refresh so that the drop-down is filled from a fresh reading,
    // which includes suppliers stored since the last one.
    m_suppliers->setRecordSource(kSuppliersSql);
    m_suppliers->refresh();
    fillListFromColumn(m_ui->dbcSupplier, *m_suppliers, QStringLiteral("Supplier"));
}

bool FrmMat::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the watched widget handles the press, so the list is already refilled
    // when the drop-down opens.
    if (event->type() == QEvent::MouseButtonPress
        && (watched == m_ui->dbcSupplier || watched == m_ui->dbcSupplier->lineEdit()))
        dbcSupplierClicked();
    // The press is passed on, not consumed, so the combo box still reacts to it; the base class
    // also gets the events this screen has no interest in.
    return MasterListScreen::eventFilter(watched, event);
}

void FrmMat::dbcSupplierClicked()
{
    reloadSuppliers();
}

// Typing a supplier makes the first supplier of that name current in the
// supplier list; a name not in the list stays as typed (a new supplier).
void FrmMat::dbcSupplierTextChanged(const QString &text)
{
    // The text can change before the supplier list has a database, for instance while the form is
    // being set up; there is nothing to search then.
    if (!m_suppliers->database())
        return;
    m_suppliers->refresh();
    m_suppliers->findFirst(QStringLiteral("Supplier"), text);
}

void FrmMat::txtMat2Changed(const QString &text)
{
    // The hidden key field holds a value while a row is current, so an empty text switches off the
    // buttons that need a row.
    const bool hasRow = !text.isEmpty();
    m_ui->cmdDel->setEnabled(hasRow);
    m_ui->cmdEdit->setEnabled(hasRow);
    m_ui->cmdPnt->setEnabled(hasRow);
}

void FrmMat::entryTextChanged()
{
    // Add needs code, description and sale price together. The purchase price may stay empty,
    // because valuesToAdd supplies a 0 for it.
    m_ui->cmdAdd->setEnabled(!m_ui->txtMatCode->text().isEmpty() && !m_ui->txtMat->text().isEmpty()
                             && !m_ui->txtMatSale->text().isEmpty());
}

void FrmMat::computeSalePrice()
{
    // Setting the sale price fires its textChanged signal, which runs entryTextChanged, so a
    // worked-out price can enable Add just as a typed one does.
    m_ui->txtMatSale->setText(RateComputation::increasedPrice(m_ui->txtMatPurchase->text(), m_ui->txtMatPercent->text()));
}

void FrmMat::txtMatPurchaseEdited()
{
    computeSalePrice();
}

void FrmMat::txtMatPercentEdited()
{
    computeSalePrice();
}

RecordSet::ColumnValues FrmMat::valuesToAdd() const
{
    // An empty purchase price is stored as 0; the other fields go in as they stand on the form.
    const QString purchase = m_ui->txtMatPurchase->text();
    return {{QStringLiteral("Code"), m_ui->txtMatCode->text()},
            {QStringLiteral("Material"), m_ui->txtMat->text()},
            {QStringLiteral("Unit_Sale_Price"), m_ui->txtMatSale->text()},
            {QStringLiteral("Pcent"), m_ui->txtMatPercent->text()},
            {QStringLiteral("Supplier"), m_ui->dbcSupplier->currentText()},
            {QStringLiteral("Location"), m_ui->txtLoc->text()},
            {QStringLiteral("Unit_Purchase_Price"), purchase.isEmpty() ? QStringLiteral("0") : purchase}};
}

// A percentage the price rule cannot use is refused, not stored.
QString FrmMat::columnRefusedBeforeWriting() const
{
    // The result is the name of the column at fault, or an empty string when the percentage can be
    // used.
    return RateComputation::percentageOutOfRange(m_ui->txtMatPercent->text()) ? QStringLiteral("Pcent") : QString();
}

QList<QPair<QWidget *, QString>> FrmMat::editBindings() const
{
    return {{m_ui->txtMatCode, QStringLiteral("Code")},
            {m_ui->txtMat, QStringLiteral("Material")},
            {m_ui->txtMatPurchase, QStringLiteral("Unit_Purchase_Price")},
            {m_ui->txtMatPercent, QStringLiteral("Pcent")},
            {m_ui->txtMatSale, QStringLiteral("Unit_Sale_Price")},
            {m_ui->txtLoc, QStringLiteral("Location")},
            {m_ui->dbcSupplier, QStringLiteral("Supplier")}};
}

// Save writes every field into the row being edited.
bool FrmMat::writeEditedValues()
{
    // The row has to be in edit mode before its columns are set; if it cannot be, nothing is
    // written and the caller gets false.
    if (!m_list->edit())
        return false;
    return m_list->setColumns({
        {QStringLiteral("Code"), m_ui->txtMatCode->text()},
        {QStringLiteral("Unit_Purchase_Price"), m_ui->txtMatPurchase->text()},
        {QStringLiteral("Unit_Sale_Price"), m_ui->txtMatSale->text()},
        {QStringLiteral("Location"), m_ui->txtLoc->text()},
        {QStringLiteral("Supplier"), m_ui->dbcSupplier->currentText()},
        {QStringLiteral("Material"), m_ui->txtMat->text()},
        {QStringLiteral("Pcent"), m_ui->txtMatPercent->text()}});
}

void FrmMat::clearEntryFields()
{
    // Emptying a filled required field fires textChanged, so Add is disabled again as a side
    // effect of clearing.
    m_ui->txtMatCode->clear();
    m_ui->txtMat->clear();
    m_ui->txtMatPurchase->clear();
    m_ui->txtMatSale->clear();
    m_ui->txtLoc->clear();
    m_ui->dbcSupplier->setEditText(QString());
    // The percentage restarts at 0 rather than empty. As setText does not fire textEdited, this
    // does not work out a price and the sale price stays empty.
    m_ui->txtMatPercent->setText(QStringLiteral("0"));
}

void FrmMat::cmdAddClicked()
{
    addRow();
}

void FrmMat::cmdSaveClicked()
{
    saveEdit();
}

void FrmMat::cmdEditClicked()
{
    beginEdit();
}

void FrmMat::cmdDelClicked()
{
    deleteRow();
}

void FrmMat::cmdPntClicked()
{
    Reports::printListing(this, QStringLiteral("dataRepMat"));
}

void FrmMat::cmdCloseClicked()
{
    closeThisScreen();
}

void FrmMat::cmdClsEClicked()
{
    closeEdit();
}
