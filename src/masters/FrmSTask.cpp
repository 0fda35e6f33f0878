/*
 * Runs the standard tasks screen, a list with a single entry field, by describing its table and
 * controls to MasterListScreen and passing the button clicks to the shared steps there. Add is
 * enabled while the entry field holds text.
 */
#include "masters/FrmSTask.h"

#include "ui_FrmSTask.h"

FrmSTask::FrmSTask(QWidget *parent) : MasterListScreen(parent), m_ui(new Ui::FrmSTask)
{
    m_ui->setupUi(this);

    Setup setup;
    setup.listSql = QStringLiteral("SELECT * FROM Standard_Task ORDER BY Standard_Task");
    // Rows are identified by ST_ID, although the grid and the delete question show the task name.
    setup.keyColumn = QStringLiteral("ST_ID");
    setup.deleteQuestion = QStringLiteral("Are you sure you want to delete this Standard Task?");
    setup.deleteItem = {QString(), QStringLiteral("Standard_Task"), QString()};
    setup.importList = QStringLiteral("Standard_Task");
    setup.columns = {{QStringLiteral("Standard Task"), QStringLiteral("Standard_Task"), QString()}};
    // No save or edit-close control is given, which fits editBindings returning an empty list:
    // rows here are not edited.
    Controls controls;
    controls.banner = m_ui->Label12;
    controls.frame = m_ui->Frame1;
    controls.grid = m_ui->dbgST;
    controls.hiddenKey = m_ui->txtCemp;
    controls.add = m_ui->cmdSTAdd;
    controls.close = m_ui->cmdClose;
    controls.del = m_ui->cmdSTDel;
    controls.firstField = m_ui->txtST;
    configure(setup, controls);

    connect(m_ui->txtST, &QLineEdit::textChanged, this, &FrmSTask::txtSTChanged);
    connect(m_ui->cmdSTAdd, &QPushButton::clicked, this, &FrmSTask::cmdSTAddClicked);
    connect(m_ui->cmdSTDel, &QPushButton::clicked, this, &FrmSTask::cmdSTDelClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmSTask::cmdCloseClicked);
}

FrmSTask::~FrmSTask()
{
    delete m_ui;
}

FrmSTask *FrmSTask::create(QWidget *parent)
{
    auto *screen = new FrmSTask(parent);
    // A screen that fails to open is deleted at once, so the caller never holds one that is half
    // ready.
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

void FrmSTask::txtSTChanged(const QString &text)
{
    // Clearing the field, by hand or through clearEntryFields, fires this too and disables Add.
    m_ui->cmdSTAdd->setEnabled(!text.isEmpty());
}

RecordSet::ColumnValues FrmSTask::valuesToAdd() const
{
    return {{QStringLiteral("Standard_Task"), m_ui->txtST->text()}};
}

void FrmSTask::clearEntryFields()
{
    m_ui->txtST->clear();
}

void FrmSTask::cmdSTAddClicked()
{
    addRow();
}

void FrmSTask::cmdSTDelClicked()
{
    deleteRow();
}

void FrmSTask::cmdCloseClicked()
{
    closeThisScreen();
}
