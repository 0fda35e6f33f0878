/*
 * Fits the shared list screen of MasterListScreen to the Client table. The constructor describes
 * the table and hands over the form's controls through configure(), and the button slots pass
 * clicks on to the base class's add, edit, save and delete. What is particular to clients, the
 * pairing of fields with columns, sits in fields(), from which the overrides for adding, binding
 * and clearing are built. Screens are made through create(), which also opens the list.
 */
#include "masters/FrmClnt.h"

#include "reports/Reports.h"
#include "ui_FrmClnt.h"

FrmClnt::FrmClnt(QWidget *parent) : MasterListScreen(parent), m_ui(new Ui::FrmClnt)
{
    // The controls collected below do not exist until setupUi() has run.
    m_ui->setupUi(this);

    Setup setup;
    setup.listSql = QStringLiteral("SELECT * FROM Client ORDER BY Client");
    // An unfinished statement that a column name completes; the space at its end must stay.
    setup.sortPrefix = QStringLiteral("SELECT * FROM Client ORDER by ");
    setup.keyColumn = QStringLiteral("Client_ID");
    setup.deleteQuestion = QStringLiteral("Are you sure you want to delete this Client?");
    setup.deleteItem = {QStringLiteral("Code"), QStringLiteral("Client"), QString()};
    setup.editFrameCaption = QStringLiteral("Edit This Client");
    // The grid stays live while editing: choosing another row saves the
    // changes made to the row being left and shows the new one.
    setup.gridDisabledWhileEditing = false;
    setup.importList = QStringLiteral("Clients");
    setup.columns = {{QStringLiteral("Client Code"), QStringLiteral("Code"), QString()},
                     {QStringLiteral("Client Name"), QStringLiteral("Client"), QString()},
                     {QStringLiteral("Contact"), QStringLiteral("Client_Contact"), QString()},
                     {QStringLiteral("Phone"), QStringLiteral("Client_Phone"), QString()},
                     {QStringLiteral("Mobile"), QStringLiteral("Client_Mob_Phone"), QString()}};
    Controls controls;
    controls.banner = m_ui->Label12;
    controls.frame = m_ui->Frame3;
    controls.grid = m_ui->dbgClients;
    controls.hiddenKey = m_ui->txtCClnt;
    controls.add = m_ui->cmdCAdd;
    controls.save = m_ui->cmdSave;
    controls.close = m_ui->cmdCCls;
    controls.editClose = m_ui->cmdECls;
    controls.edit = m_ui->cmdEdit;
    controls.del = m_ui->cmdCDel;
    controls.firstField = m_ui->txtClient;
    // Both structures must be complete by now, as they are passed on here.
    configure(setup, controls);

    // Only code and name are watched, being the two fields an entry cannot do without.
    connect(m_ui->txtClient, &QLineEdit::textChanged, this, &FrmClnt::entryTextChanged);
    connect(m_ui->txtCCode, &QLineEdit::textChanged, this, &FrmClnt::entryTextChanged);
    connect(m_ui->cmdCAdd, &QPushButton::clicked, this, &FrmClnt::cmdCAddClicked);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmClnt::cmdSaveClicked);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &FrmClnt::cmdEditClicked);
    connect(m_ui->cmdCDel, &QPushButton::clicked, this, &FrmClnt::cmdCDelClicked);
    connect(m_ui->cmdPnt, &QPushButton::clicked, this, &FrmClnt::cmdPntClicked);
    connect(m_ui->cmdCCls, &QPushButton::clicked, this, &FrmClnt::cmdCClsClicked);
    connect(m_ui->cmdECls, &QPushButton::clicked, this, &FrmClnt::cmdEClsClicked);
}

FrmClnt::~FrmClnt()
{
    // Frees the structure of pointers alone; the widgets are children of the screen and go with
    // it.
    delete m_ui;
}

// Opening can fail, which a constructor could not report by its result, so it is a step of its
// own. The caller must be ready for nullptr; a screen made without a parent is the caller's to
// delete.
FrmClnt *FrmClnt::create(QWidget *parent)
{
    auto *screen = new FrmClnt(parent);
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// The entry fields and their columns, in the order edit mode binds them.
QList<QPair<QLineEdit *, QString>> FrmClnt::fields() const
{
    // Adding, editing and clearing all work from this list, so a field added here takes part in
    // all three, and one left out is neither stored nor cleared.
    return {{m_ui->txtCCode, QStringLiteral("Code")},
            {m_ui->txtClient, QStringLiteral("Client")},
            {m_ui->txtCContact, QStringLiteral("Client_Contact")},
            {m_ui->txtCAddress, QStringLiteral("Client_Address")},
            {m_ui->txtCSuburb, QStringLiteral("Client_Suburb")},
            {m_ui->txtCState, QStringLiteral("Client_State")},
            {m_ui->txtCPC, QStringLiteral("Client_PostCode")},
            {m_ui->txtCMPhone, QStringLiteral("Client_Mob_Phone")},
            {m_ui->txtCPhone, QStringLiteral("Client_Phone")},
            {m_ui->txtCFax, QStringLiteral("Client_Fax")},
            {m_ui->txtCEmail, QStringLiteral("Client_Email")}};
}

void FrmClnt::entryTextChanged()
{
    // Code "A1" with an empty name leaves both buttons disabled. They are set together, so this
    // slot need not know whether a row is being added or edited.
    const bool ready = !m_ui->txtClient->text().isEmpty() && !m_ui->txtCCode->text().isEmpty();
    m_ui->cmdCAdd->setEnabled(ready);
    m_ui->cmdSave->setEnabled(ready);
}

RecordSet::ColumnValues FrmClnt::valuesToAdd() const
{
    RecordSet::ColumnValues values;
    // Empty fields are included too, as empty text.
    for (const auto &[field, column] : fields())
        values.append({column, field->text()});
    return values;
}

// Widens the field pointers to QWidget, the type the base class takes so that other screens can
// bind controls such as a combo box.
QList<QPair<QWidget *, QString>> FrmClnt::editBindings() const
{
    QList<QPair<QWidget *, QString>> bindings;
    for (const auto &[field, column] : fields())
        bindings.append({field, column});
    return bindings;
}

void FrmClnt::clearEntryFields()
{
    // Clearing fires textChanged, so entryTextChanged() disables Add and Save again when code or
    // name had text.
    for (const auto &field : fields())
        field.first->clear();
}

void FrmClnt::cmdCAddClicked()
{
    addRow();
}

void FrmClnt::cmdSaveClicked()
{
    saveEdit();
}

void FrmClnt::cmdEditClicked()
{
    beginEdit();
}

void FrmClnt::cmdCDelClicked()
{
    // The question asked before deleting is the one given in the constructor's setup.
    deleteRow();
}

void FrmClnt::cmdPntClicked()
{
    Reports::printListing(this, QStringLiteral("dataRepClients"));
}

void FrmClnt::cmdCClsClicked()
{
    closeThisScreen();
}

void FrmClnt::cmdEClsClicked()
{
    // Ends editing only; closing the whole screen is the other Close button's task.
    closeEdit();
}
