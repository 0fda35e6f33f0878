#include "masters/MasterListScreen.h"

#include "app/DefaultFolders.h"
#include "app/RoleGate.h"
#include "app/DeleteQuestion.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Database.h"
#include "masters/ListImport.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace {

// A write that may wait for another user's lock shows the busy pointer while
// it runs (on the file the engine's wait shows it too); a message about its
// outcome comes after, under the ordinary pointer.
template <typename Write>
bool writeUnderBusyPointer(Write write)
{
    WaitCursor busy;
    return write();
}

// A failure of the database in words for a message: a lock as every screen
// words it, anything else by the engine's own text.
QString failureText(const DbError &error)
{
    if (error.kind == DbError::Locked)
        return Refusals::lockedText();
    return error.detail.isEmpty() ? DbError::kindName(error.kind) : error.detail;
}

} // namespace

MasterListScreen::MasterListScreen(QWidget *parent) : QWidget(parent)
{
    m_list = new RecordSet(this);
}

void MasterListScreen::configure(const Setup &setup, const Controls &controls)
{
    m_setup = setup;
    m_controls = controls;
    if (controls.banner)
        BannerLabel::attach(controls.banner);
    if (controls.frame)
        m_addModeFrameCaption = controls.frame->title();
    m_gridBinding = new GridBinding(controls.grid, m_list, setup.columns, this);
    if (!setup.sortPrefix.isEmpty())
        connect(m_gridBinding, &GridBinding::headingClicked, this, &MasterListScreen::sortBy);
    // Choosing another row while editing writes the row being left first.
    connect(m_gridBinding, &GridBinding::moveRefused, this, &MasterListScreen::reportRefusedEdit);
    if (controls.hiddenKey) {
        m_list->bindControl(controls.hiddenKey, setup.keyColumn);
        connect(controls.hiddenKey, &QLineEdit::textChanged, this, &MasterListScreen::updateDeleteEnabled);
    }
    addImportButton();
    // Edit needs a row to edit.
    if (controls.edit)
        connect(m_list, &RecordSet::currentChanged, this, [this] {
            if (!m_editing)
                m_controls.edit->setEnabled(m_list->hasCurrent());
        });
}

// Import... stands just before Close in the row of buttons.
void MasterListScreen::addImportButton()
{
    if (m_setup.importList.isEmpty() || !ImportLists::find(m_setup.importList) || !m_controls.close)
        return;
    QWidget *row = m_controls.close->parentWidget();
    // The layout that holds Close, which may lie inside the widget's own.
    QBoxLayout *holder = nullptr;
    int at = -1;
    const std::function<void(QLayout *)> find = [&](QLayout *layout) {
        for (int i = 0; layout && i < layout->count() && !holder; ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == m_controls.close) {
                holder = qobject_cast<QBoxLayout *>(layout);
                at = i;
            } else if (item->layout()) {
                find(item->layout());
            }
        }
    };
    find(row ? row->layout() : nullptr);
    m_import = new QPushButton(tr("&Import..."), row);
    m_import->setObjectName(QStringLiteral("cmdImport"));
    m_import->setToolTip(tr("Import rows from a CSV file, with a preview before anything is stored"));
    if (holder)
        holder->insertWidget(at, m_import);
    connect(m_import, &QPushButton::clicked, this, &MasterListScreen::importFromFile);
}

bool MasterListScreen::open()
{
    QList<RecordSet *> sets{m_list};
    sets += otherRecordSets();
    m_db = openScreenDatabase(this, sets);
    if (!m_db)
        return false;
    WaitCursor busy;
    m_list->setRecordSource(m_setup.listSql);
    m_list->refresh();
    afterOpen();
    updateDeleteEnabled();
    if (m_controls.edit)
        m_controls.edit->setEnabled(m_list->hasCurrent());
    // What the login's role may not change stays disabled, saying why.
    RoleGate::forbidWrites(m_db->loginRole(), m_list->baseTable(),
                           {m_controls.add, {m_controls.edit, m_controls.save}, m_controls.del});
    RoleGate::forbidWrites(m_db->loginRole(), m_list->baseTable(), {m_import, {}, nullptr});
    return true;
}

void MasterListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeNearTopCentre(this);
    }
}

void MasterListScreen::updateDeleteEnabled()
{
    if (m_controls.del && m_controls.hiddenKey)
        m_controls.del->setEnabled(!m_controls.hiddenKey->text().isEmpty());
}

bool MasterListScreen::reportRefusedRow(const DbError &error)
{
    Q_UNUSED(error);
    return false;
}

QWidget *MasterListScreen::fieldFor(const QString &column) const
{
    for (const auto &[control, bound] : editBindings()) {
        if (!column.isEmpty() && bound.compare(column, Qt::CaseInsensitive) == 0)
            return control;
    }
    return m_controls.firstField;
}

DbError MasterListScreen::refusalBeforeWriting() const
{
    const QString column = columnRefusedBeforeWriting();
    if (column.isEmpty())
        return DbError();
    DbError error(DbError::InvalidData, QStringLiteral("%1 is out of range").arg(column));
    error.column = column;
    return error;
}

void MasterListScreen::addRow()
{
    // A list that cannot be read has told the user why; the typed values
    // stay for the next press.  The row chosen stays chosen, so that a
    // refused Add leaves the list, Edit and Delete as they were.
    const QVariant chosen = currentKey();
    if (!m_list->refresh())
        return;
    selectRowByKey(chosen);
    DbError error = refusalBeforeWriting();
    if (!error && !writeUnderBusyPointer([this] { return m_list->addRow(valuesToAdd()); }))
        error = m_list->lastError();
    if (error) {
        // Nothing of the row is stored; the typed values stay for correction.
        if (!reportRefusedRow(error))
            Refusals::report(this, error, QStringLiteral(" Unable to Add"),
                             QStringLiteral("The database refused this entry (%1). Please correct it and try again."));
        Refusals::focusField(fieldFor(error.column));
        return;
    }
    const RecordSet::ColumnValues added = valuesToAdd();
    clearEntryFields();
    m_list->refresh();
    if (m_controls.firstField)
        m_controls.firstField->setFocus();
    m_list->setRecordSource(m_setup.listSql);
    m_list->refresh();
    // The new row is the one chosen in the list, scrolled into view.
    QVariant key = QVariant::fromValue(m_list->lastInsertKey());
    for (const auto &[column, value] : added) {
        if (column.compare(m_setup.keyColumn, Qt::CaseInsensitive) == 0)
            key = value;
    }
    selectRowByKey(key);
    StatusNote::tell(tr("Entry added"));
}

QVariant MasterListScreen::currentKey() const
{
    const int keyColumn = m_list->columnIndex(m_setup.keyColumn);
    return keyColumn >= 0 && m_list->hasCurrent() ? m_list->valueAt(m_list->currentRow(), keyColumn) : QVariant();
}

void MasterListScreen::selectRowByKey(const QVariant &key)
{
    if (m_setup.keyColumn.isEmpty() || !key.isValid())
        return;
    if (!m_list->findFirst(m_setup.keyColumn, key) && m_list->loadedRowCount() > 0)
        m_list->moveTo(0);
    updateDeleteEnabled();
}

void MasterListScreen::reportRefusedEdit(const DbError &error)
{
    Refusals::report(this, error, QStringLiteral(" Unable to Save"), QStringLiteral("The database refused these changes (%1)."));
    Refusals::focusField(fieldFor(error.column));
}

void MasterListScreen::beginEdit()
{
    if (!m_list->hasCurrent())
        return;
    for (const auto &[control, column] : editBindings())
        m_list->bindControl(control, column);
    setEditMode(true);
}

void MasterListScreen::setEditMode(bool editing)
{
    m_editing = editing;
    if (m_controls.add)
        m_controls.add->setVisible(!editing);
    if (m_controls.save)
        m_controls.save->setVisible(editing);
    if (m_controls.close)
        m_controls.close->setVisible(!editing);
    if (m_controls.editClose)
        m_controls.editClose->setVisible(editing);
    if (m_setup.gridDisabledWhileEditing)
        m_controls.grid->setEnabled(!editing);
    if (m_import)
        m_import->setEnabled(!editing);
    if (m_controls.frame)
        m_controls.frame->setTitle(editing ? m_setup.editFrameCaption : m_addModeFrameCaption);
}

bool MasterListScreen::writeEditedValues()
{
    // Save also when nothing was typed since the last row change: the row is
    // then written as it stands.
    if (m_list->editMode() == RecordSet::EditMode::None && m_list->hasCurrent())
        return m_list->edit();
    return true;
}

void MasterListScreen::saveEdit()
{
    if (const DbError refused = refusalBeforeWriting()) {
        reportRefusedEdit(refused);
        return;
    }
    if (!writeEditedValues() || !writeUnderBusyPointer([this] { return m_list->update(); })) {
        // Stay in edit mode with the typed values, so nothing is lost.
        reportRefusedEdit(m_list->lastError());
        return;
    }
    const QVariant key = currentKey();
    startAfresh();
    // The changed row stays the one chosen, wherever the list now puts it.
    selectRowByKey(key);
    StatusNote::tell(tr("Changes saved"));
}

// The state of a freshly opened screen: add mode, full list, fields empty.
void MasterListScreen::startAfresh()
{
    for (const auto &binding : editBindings())
        m_list->unbindControl(binding.first);
    clearEntryFields();
    setEditMode(false);
    resetToAddMode();
    m_list->setRecordSource(m_setup.listSql);
    m_list->refresh();
    afterOpen();
    if (m_controls.edit)
        m_controls.edit->setEnabled(m_list->hasCurrent());
}

void MasterListScreen::closeEdit()
{
    m_list->cancelUpdate();
    for (const auto &binding : editBindings())
        m_list->unbindControl(binding.first);
    closeThisScreen();
}

QString MasterListScreen::itemToDelete() const
{
    const auto text = [this](const QString &column) { return column.isEmpty() ? QString() : DeleteQuestion::shown(m_list, column); };
    const ItemColumns &columns = m_setup.deleteItem;
    return columns.name.isEmpty() ? QString() : DeleteQuestion::item(text(columns.lead), text(columns.name), text(columns.detail));
}

void MasterListScreen::deleteRow()
{
    if (!m_list->hasCurrent())
        return;
    if (!DeleteQuestion::confirm(this, m_setup.deleteQuestion, itemToDelete()))
        return;
    if (!writeUnderBusyPointer([this] { return m_list->deleteCurrent(); })) {
        // The row stays listed and chosen.
        Refusals::reportDelete(this, m_list->lastError(), QStringLiteral("item"));
        return;
    }
    m_list->refresh();
    StatusNote::tell(tr("Entry deleted"));
}

void MasterListScreen::sortBy(const QString &field)
{
    if (m_editing && m_setup.gridDisabledWhileEditing)
        return;
    // Edits typed into bound fields are kept, as when another row is chosen.
    if (m_list->hasBoundChanges() && !m_list->update()) {
        reportRefusedEdit(m_list->lastError());
        return;
    }
    m_list->setRecordSource(m_setup.sortPrefix + field);
    m_list->refresh();
}

void MasterListScreen::closeThisScreen()
{
    m_list->unbindAll();
    closeScreen(this);
}

void MasterListScreen::importFromFile()
{
    const ImportList *list = ImportLists::find(m_setup.importList);
    if (!list || m_editing)
        return;
    const QString path = Dialogs::openFile(this, OpenFileRequest{tr("Import %1").arg(list->title), DefaultFolders::documents(),
                                                                 tr("CSV files (*.csv *.txt);;All files (*)")});
    if (path.isEmpty())
        return;
    const QString title = QStringLiteral(" Import");
    ListImport import(*list);
    QString error;
    if (!import.loadFile(path, &error)) {
        Messages::show(this, Message{tr("The file could not be read as CSV, so nothing was imported.\n\n%1").arg(error), title,
                                     Message::Icon::Warning, Message::Buttons::Ok});
        return;
    }
    const ImportPlanner planner = [this, &import](const ImportOptions &options) {
        DbError error;
        ImportPlan plan = import.plan(*m_db, options, &error);
        if (error)
            plan.problem = tr("The list could not be read (%1).").arg(failureText(error));
        return plan;
    };
    ImportOptions options;
    if (!Dialogs::previewImport(this, import, planner, &options))
        return;
    ImportPlan done;
    DbError failure;
    const bool written = writeUnderBusyPointer([&] { return import.apply(*m_db, options, &done, &failure); });
    if (!written) {
        // The transaction was rolled back: the list is as it was.
        const QString why = failure ? tr("The database refused it (%1).").arg(failureText(failure))
                            : !done.problem.isEmpty() ? done.problem
                                                      : tr("Rows of the file are refused (%1).").arg(done.summary());
        Messages::show(this, Message{tr("Nothing was imported. %1").arg(why), title, Message::Icon::Warning, Message::Buttons::Ok});
        return;
    }
    m_list->refresh();
    afterOpen();
    if (m_controls.edit)
        m_controls.edit->setEnabled(m_list->hasCurrent());
    updateDeleteEnabled();
    Messages::inform(this, tr("Imported %1: %2.").arg(QFileInfo(path).fileName(), done.summary()), title);
    StatusNote::tell(tr("Imported: %1").arg(done.summary()));
}
