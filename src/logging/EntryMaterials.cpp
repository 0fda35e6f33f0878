#include "logging/EntryMaterials.h"

#include "app/DeleteQuestion.h"
#include "app/ListEntryWatcher.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/RoleGate.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Database.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "db/ServerPrivileges.h"
#include "logging/TaskEntryRules.h"
#include "projects/ProvisionalKey.h"
#include "ui_FrmLEntry.h"

#include <QLineEdit>

namespace {

const QString kNoMaterialsUsed = QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Job_ID = 0");
// The day's materials on the project: those of logged entries and this
// screen's own pending rows, never another screen's (or a crashed one's).
const QString kMaterialsOfTheDay = QStringLiteral(
    "SELECT * FROM Job_Log_Mat WHERE DateUsed = ? AND Job_ID = ? AND (Task_ID > 0 OR Task_ID = ?) ORDER BY ID DESC");
const QString kMaterialsOfEntry = QStringLiteral("SELECT * FROM Job_Log_Mat WHERE Task_ID = ?");
const QString kAssignedMaterials = QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ?");
const QString kMasterMaterials = QStringLiteral("Materials");

} // namespace

EntryMaterials::EntryMaterials(QWidget *screen, Ui::FrmLEntry *ui, std::function<QVariant()> project)
    : QObject(screen), m_screen(screen), m_ui(ui), m_project(std::move(project))
{
    m_used = new RecordSet(screen);
    m_assigned = new RecordSet(screen);
    m_assigned->setReadOnly(true);
    m_master = new RecordSet(screen);
    m_master->setReadOnly(true);
    m_grid = new GridBinding(m_ui->dbgMats, m_used,
                             {{QStringLiteral("Part No."), QStringLiteral("MaterialCode"), QString()},
                              {QStringLiteral("No. Used"), QStringLiteral("Number"), QString()},
                              {QStringLiteral("Description"), QStringLiteral("MaterialDesc"), QString()},
                              {QStringLiteral("Date"), QStringLiteral("DateUsed"), QStringLiteral("Short Date")}},
                             screen);

    // A click in a list box (opening its list) re-reads the list first.
    auto *lists = new ListEntryWatcher(this);
    lists->watch(m_ui->dbcJobMat);
    lists->watch(m_ui->dbcMat);
    connect(lists, &ListEntryWatcher::clicked, this, [this](QComboBox *box) {
        if (box == m_ui->dbcJobMat)
            assignedListClicked();
        else
            updateAddEnabled();
    });
    connect(m_ui->chkMat, &QCheckBox::clicked, this, [this] { chooseList(m_ui->chkMat->isChecked()); });
    connect(m_ui->chkEmat, &QCheckBox::clicked, this, [this] { chooseList(m_ui->chkEmat->isChecked()); });
    connect(m_ui->dbcJobMat, &QComboBox::activated, this, &EntryMaterials::assignedListClicked);
    connect(m_ui->dbcMat, &QComboBox::activated, this, &EntryMaterials::updateAddEnabled);
    connect(m_ui->txtMatNum, &QLineEdit::textChanged, this, &EntryMaterials::updateAddEnabled);
    for (QPushButton *assigned : {m_ui->cmdAddJobMat, m_ui->cmdEJmat})
        connect(assigned, &QPushButton::clicked, this, [this] { add(false); });
    for (QPushButton *master : {m_ui->cmdAddMat, m_ui->cmdEmat})
        connect(master, &QPushButton::clicked, this, [this] { add(true); });
    connect(m_ui->txtMat, &QLineEdit::textChanged, this,
            [this] { m_ui->cmdRemove->setEnabled(m_used->hasCurrent() && !m_ui->txtMat->text().isEmpty()); });
    connect(m_ui->cmdRemove, &QPushButton::clicked, this, &EntryMaterials::remove);
}

EntryMaterials::~EntryMaterials() = default;

QList<RecordSet *> EntryMaterials::recordSets() const
{
    return {m_used, m_assigned, m_master};
}

void EntryMaterials::open(const Database &db)
{
    m_connected = true;
    removeOrphaned(db);
    m_pendingKey = ProvisionalKey::make();
    m_used->setRecordSource(kNoMaterialsUsed);
    m_used->refresh();
    m_used->bindControl(m_ui->txtMat, QStringLiteral("MaterialDesc"));
    // What the login's role may not do stays disabled, saying why.
    RoleGate::gate(db.loginRole(), RoleGate::Use::LogMaterials,
                   {m_ui->cmdAddJobMat, m_ui->cmdAddMat, m_ui->cmdEJmat, m_ui->cmdEmat, m_ui->cmdRemove});
}

QPushButton *EntryMaterials::assignedAddButton() const { return editMode() ? m_ui->cmdEJmat : m_ui->cmdAddJobMat; }
QPushButton *EntryMaterials::masterAddButton() const { return editMode() ? m_ui->cmdEmat : m_ui->cmdAddMat; }

void EntryMaterials::updateAddEnabled()
{
    // Each Add needs a number and a material from the list it serves; the
    // twins of both modes follow the same rule.
    const bool number = !m_ui->txtMatNum->text().isEmpty();
    const bool assigned = number && !m_ui->dbcJobMat->currentText().isEmpty();
    const bool master = number && !m_ui->dbcMat->currentText().isEmpty();
    m_ui->cmdAddJobMat->setEnabled(assigned);
    m_ui->cmdEJmat->setEnabled(assigned);
    m_ui->cmdAddMat->setEnabled(master);
    m_ui->cmdEmat->setEnabled(master);
}

void EntryMaterials::chooseList(bool masterList)
{
    if (!m_connected)
        return;
    m_ui->dbcJobMat->setVisible(!masterList);
    m_ui->dbcMat->setVisible(masterList);
    assignedAddButton()->setVisible(!masterList);
    masterAddButton()->setVisible(masterList);
    if (masterList) {
        m_ui->dbcMat->setCurrentIndex(-1);
        m_ui->Label3->setText(QStringLiteral("Select from the Materials Master List"));
        m_master->setRecordSource(kMasterMaterials);
        m_master->refresh();
        refillListBox(m_ui->dbcMat, *m_master, QStringLiteral("Material"), false);
    } else {
        m_ui->dbcJobMat->setCurrentIndex(-1);
        m_ui->Label3->setText(QStringLiteral("Select From Assigned Materials"));
        readAssigned();
    }
    updateAddEnabled();
}

void EntryMaterials::readAssigned()
{
    m_assigned->setRecordSource(kAssignedMaterials, {m_project()});
    m_assigned->refresh();
    refillListBox(m_ui->dbcJobMat, *m_assigned, QStringLiteral("MaterialDesc"), false);
}

void EntryMaterials::assignedListClicked()
{
    if (!m_connected)
        return;
    readAssigned();
    updateAddEnabled();
    m_ui->dbcJobMat->setEnabled(true);
}

void EntryMaterials::showMaterialsOfTheDay(bool reread)
{
    m_used->setRecordSource(kMaterialsOfTheDay, {m_ui->DTTask->date(), m_project(), m_pendingKey});
    if (reread)
        m_used->refresh();
}

void EntryMaterials::startNextEntry()
{
    m_ui->dbcMat->setCurrentIndex(-1);
    m_ui->txtMatNum->setText(QStringLiteral("1"));
    m_used->setRecordSource(kNoMaterialsUsed);
    m_used->refresh();
    m_pendingKey = ProvisionalKey::make();
    updateAddEnabled();
}

void EntryMaterials::showEntry(qint64 logTaskId)
{
    m_entryKey = logTaskId;
    m_used->setRecordSource(kMaterialsOfEntry, {logTaskId});
    m_used->refresh();
}

// Writes one material used, priced from the project's assigned materials or
// from the master list.  A refusal stores nothing and keeps what was typed.
void EntryMaterials::add(bool fromMasterList)
{
    if (!m_connected)
        return;
    QComboBox *box = fromMasterList ? m_ui->dbcMat : m_ui->dbcJobMat;
    RecordSet *source = fromMasterList ? m_master : m_assigned;
    if (!TaskEntryRules::numberOf(m_ui->txtMatNum->text())) {
        Refusals::report(m_screen, DbError(DbError::InvalidData), QString(), QString());
        Refusals::focusField(m_ui->txtMatNum);
        return;
    }
    if (!selectListedRow(box, *source, fromMasterList ? QStringLiteral("Material") : QStringLiteral("MaterialDesc"))) {
        if (source->lastError())
            return;  // a failed read, which has told the user: not a missing material
        const TaskEntryRules::Refusal refusal = TaskEntryRules::materialNotFound();
        Messages::inform(m_screen, refusal.text, refusal.title);
        return;
    }
    TaskEntryRules::MaterialUse use;
    use.taskKey = editMode() ? m_entryKey : m_pendingKey;
    use.jobNum = m_project();
    use.code = source->value(fromMasterList ? QStringLiteral("Code") : QStringLiteral("MaterialCode"));
    use.description = box->currentText();
    use.count = m_ui->txtMatNum->text();
    use.unit = Formatting::moneyOrZero(source->value(fromMasterList ? QStringLiteral("Unit_Sale_Price") : QStringLiteral("UnitCost")));
    use.date = m_ui->DTTask->date();
    DbError error;
    if (!TaskEntryRules::addMaterial(*m_used, use, &error)) {
        m_used->cancelUpdate();
        Refusals::report(m_screen, error, QStringLiteral(" Unable to Save"), QStringLiteral("The material could not be added (%1)."));
        Refusals::focusField(m_ui->txtMatNum);
        return;
    }
    // New-entry mode lists the day's materials of the project afresh; edit
    // mode keeps the entry's rows in view with the new one at the end.
    showMaterialsOfTheDay(!editMode());
    box->setCurrentIndex(-1);
    m_ui->txtMatNum->setText(QStringLiteral("1"));
    updateAddEnabled();
    StatusNote::tell(tr("Material added"));
}

void EntryMaterials::remove()
{
    if (!m_used->hasCurrent())
        return;
    if (!DeleteQuestion::confirmMaterialRemoval(m_screen, m_used))
        return;
    const bool deleted = m_used->deleteCurrent();
    const DbError error = m_used->lastError();
    showMaterialsOfTheDay(true);
    if (deleted)
        StatusNote::tell(StatusNote::deleted({StatusNote::count(1, tr("material"), tr("materials"))}));
    else
        Refusals::reportDelete(m_screen, error, QStringLiteral("material"));  // the material stays listed
}

void EntryMaterials::removePending()
{
    if (!m_connected || m_pendingKey == 0)
        return;
    m_used->execute(QStringLiteral("DELETE FROM Job_Log_Mat WHERE Task_ID = ?"), {m_pendingKey});
}

void EntryMaterials::removeOrphaned(const Database &db)
{
    // Pending rows of screens that opened more than ProvisionalKey::kOrphanAgeDays
    // days ago and never cleaned up (a crash, a lost connection).  Screens still
    // open are younger and keep theirs; rows of any other kind are never
    // touched.  A login whose role may not delete them leaves them to the office.
    if (!ServerPrivileges::mayWrite(db.loginRole(), QStringLiteral("Job_Log_Mat"), ServerPrivileges::Delete))
        return;
    m_used->execute(QStringLiteral("DELETE FROM Job_Log_Mat WHERE Task_ID < 0 AND Task_ID > ?"), {ProvisionalKey::orphanedAbove()});
}
