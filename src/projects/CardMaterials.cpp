/*
 * Adds, lists and deletes the material rows of one project card and keeps their total on show.
 * m_list reads the Materials table, m_rows holds the card's Job_Materials rows behind the grid,
 * and m_total sums their SubCost. What depends on the card, such as the key of its rows and the
 * room left in its totals, comes through the callbacks in m_owner. After a row is added or
 * deleted, the rows and their sum are read again, and the new text of txtMatTotal makes the card
 * work out its quote. The record sets need their database before open() runs.
 */
#include "projects/CardMaterials.h"

#include "app/DeleteQuestion.h"
#include "app/ListEntryWatcher.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "ui_FrmJobCard.h"


namespace {

const QString kMaterialsOfCard = QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = ?");
const QString kMaterialSum = QStringLiteral("SELECT Sum(SubCost) AS Mat_Total FROM Job_Materials WHERE Job_ID = ?");
const QString kMaterialNames = QStringLiteral("SELECT Material FROM Materials ORDER BY Material");
const QString kMaterials = QStringLiteral("SELECT * FROM Materials ORDER BY Material");

} // namespace

// The callbacks in owner are kept and called when a value is needed, so the same object serves a
// new card and, once the card's key changes, a stored project.
CardMaterials::CardMaterials(QWidget *card, Ui::FrmJobCard *ui, Card owner)
    : QObject(card), m_card(card), m_ui(ui), m_owner(std::move(owner))
{
    m_list = new RecordSet(card);
    m_list->setReadOnly(true);
    m_rows = new RecordSet(card);
    m_total = new RecordSet(card);
    m_total->setReadOnly(true);
    m_grid = new GridBinding(m_ui->dbgMats, m_rows,
                             {{QStringLiteral("Part No."), QStringLiteral("MaterialCode"), QString()},
                              {QStringLiteral("Material"), QStringLiteral("MaterialDesc"), QString()},
                              {QStringLiteral("Number"), QStringLiteral("Number"), QStringLiteral("General Number")},
                              {QStringLiteral("Price"), QStringLiteral("SubCost"), QStringLiteral("Currency")},
                              {QStringLiteral("Location"), QStringLiteral("Location"), QString()},
                              {QStringLiteral("Supplier"), QStringLiteral("Supplier"), QString()}},
                             card);

    // A click on the material list reads it again.
    auto *lists = new ListEntryWatcher(this);
    lists->watch(m_ui->dbcMat);
    connect(lists, &ListEntryWatcher::clicked, this, &CardMaterials::reloadList);
    // The text can change before the card has a database, hence the check before the refresh.
    connect(m_ui->dbcMat, &QComboBox::currentTextChanged, this, [this] {
        entryChanged();
        if (m_list->database())
            m_list->refresh();
    });
    connect(m_ui->txtMatNo, &QLineEdit::textChanged, this, &CardMaterials::entryChanged);
    // The twin buttons share one slot, so add() asks m_owner for the mode instead of looking at
    // the button.
    for (QPushButton *button : {m_ui->cmdAdd, m_ui->cmdAdd2})
        connect(button, &QPushButton::clicked, this, &CardMaterials::add);
    for (QPushButton *button : {m_ui->cmdDel, m_ui->cmdDelMat2})
        connect(button, &QPushButton::clicked, this, &CardMaterials::remove);
    connect(m_rows, &RecordSet::currentChanged, this, &CardMaterials::rowChanged);
    connect(m_grid, &GridBinding::headingClicked, this, [this](const QString &field) {
        // Only this card's rows, in the order of the column clicked.
        m_order = field;
        show();
    });
}

QList<RecordSet *> CardMaterials::recordSets() const
{
    return {m_list, m_rows, m_total};
}

void CardMaterials::open()
{
    // Key 0 matches no card's rows: provisional keys lie below 0, and the card uses 0 for "no key
    // held".
    m_rows->setRecordSource(QStringLiteral("SELECT * FROM Job_Materials WHERE Job_ID = 0"));
    m_rows->refresh();
    reloadList();
}

void CardMaterials::showProject()
{
    // The card must already give the project's Job_ID as its key here, because show() asks for it
    // at once.
    m_order.clear();
    show();
    m_rows->moveFirst();
}

void CardMaterials::reloadList()
{
    // Goes back to the names alone, since add() leaves m_list on the query for whole rows.
    m_list->setRecordSource(kMaterialNames);
    m_list->refresh();
    fillListBox(m_ui->dbcMat, columnTexts(*m_list));
}

void CardMaterials::entryChanged()
{
    // Tests for text, not for a number: "abc" enables the buttons and is refused by add().
    const bool ready = !m_ui->dbcMat->currentText().isEmpty() && !m_ui->txtMatNo->text().isEmpty();
    m_ui->cmdAdd->setEnabled(ready);
    m_ui->cmdAdd2->setEnabled(ready);
}

void CardMaterials::show()
{
    // The heading "Price" gives the field SubCost, so the query ends in "ORDER BY SubCost". A
    // column name cannot be a bound parameter, so it is joined to the text, while the key is
    // bound.
    if (m_order.isEmpty())
        m_rows->setRecordSource(kMaterialsOfCard, {m_owner.key()});
    else  // m_order is a column name the grid's heading gave, never typed text
        m_rows->setRecordSource(kMaterialsOfCard + QStringLiteral(" ORDER BY ") + m_order, {m_owner.key()});
    m_rows->refresh();
}

void CardMaterials::rereadTotal()
{
    m_total->setRecordSource(kMaterialSum, {m_owner.key()});
    m_total->refresh();
    // Sum over no rows is NULL, which moneyOrZero() turns into a zero amount, so deleting the last
    // material brings the total back to zero.
    m_ui->txtMatTotal->setText(Formatting::currency(Formatting::moneyOrZero(m_total->value(QStringLiteral("Mat_Total")))));
}

// A refused value stores nothing and closes nothing: the card keeps every
// row and everything typed, and the field is focused for correcting.
void CardMaterials::refuse(QWidget *field)
{
    Refusals::report(m_card, DbError(DbError::InvalidData), QString(), QString());
    Refusals::focusField(field);
}

void CardMaterials::add()
{
    // The checks run before the write, and each one that fails returns with the typed values still
    // in their fields.
    const auto number = Formatting::parseNumber(m_ui->txtMatNo->text());
    if (!number) {
        refuse(m_ui->txtMatNo);
        return;
    }
    // The chosen material's whole row, for its price, code and supplier.
    m_list->setRecordSource(kMaterials);
    if (!m_list->refresh())
        return;  // the failed read has told the user
    if (!m_list->findFirst(QStringLiteral("Material"), m_ui->dbcMat->currentText())) {
        if (m_list->lastError())
            return;
        Messages::inform(m_card, QStringLiteral("This material is no longer in the materials list."),
                         QStringLiteral(" Material Not Found"));
        return;
    }
    // A unit price of 12.50 and a number of 3 give a SubCost of 37.50. The amount must fit by
    // itself and also within the card's totals.
    const Money unit = Formatting::moneyOrZero(m_list->value(QStringLiteral("Unit_Sale_Price")));
    const auto subCost = unit.times(*number);
    if (!subCost || !m_owner.totalsCanTake(*subCost)) {
        refuse(m_ui->txtMatNo);
        return;
    }
    // The row takes its own copies of the material's code, supplier, location and price, so it can
    // be shown and summed without the Materials table.
    const RecordSet::ColumnValues values = {
        {QStringLiteral("Job_ID"), m_owner.key()},
        {QStringLiteral("MaterialCode"), m_list->value(QStringLiteral("Code"))},
        {QStringLiteral("MaterialDesc"), m_ui->dbcMat->currentText()},
        {QStringLiteral("Supplier"), m_list->value(QStringLiteral("Supplier"))},
        {QStringLiteral("Location"), m_list->value(QStringLiteral("Location"))},
        {QStringLiteral("Number"), m_ui->txtMatNo->text()},
        {QStringLiteral("SubCost"), QVariant::fromValue(*subCost)},
        {QStringLiteral("UnitCost"), QVariant::fromValue(unit)}};
    m_rows->refresh();
    if (!m_rows->addRow(values)) {
        m_owner.reportRefusal(m_rows->lastError(), QStringLiteral(" Unable to Add"),
                              QStringLiteral("The material could not be added (%1)."));
        return;
    }
    // Under a heading's sort the new row could fall anywhere and moveLast() would select another
    // one, so the sort is dropped first.
    m_order.clear();
    show();
    m_rows->moveLast();
    rereadTotal();
    if (m_owner.editMode())
        m_ui->txtLabTotal->setText(Formatting::currency(Formatting::toMoneyOrZero(m_ui->txtLabTotal->text())));
    m_ui->dbcMat->setCurrentIndex(-1);
    m_ui->txtMatNo->clear();
    // As after a task's Add: back to the first field, never on to Delete.
    m_ui->dbcMat->setFocus();
    StatusNote::tell(tr("Material added"));
}

void CardMaterials::remove()
{
    if (!m_rows->hasCurrent())
        return;
    if (!DeleteQuestion::confirmMaterialRemoval(m_card, m_rows))
        return;
    const bool deleted = m_rows->deleteCurrent();
    // The error is copied before show() reads m_rows again, as a later operation on the set may
    // replace it.
    const DbError error = m_rows->lastError();
    show();
    rereadTotal();
    if (deleted)
        StatusNote::tell(StatusNote::deleted({StatusNote::count(1, tr("material"), tr("materials"))}));
    else
        Refusals::reportDelete(m_card, error, QStringLiteral("material"));  // the material stays on the card
}

void CardMaterials::rowChanged()
{
    // A row without a MaterialDesc leaves both Delete buttons disabled, just as having no current
    // row does.
    const bool selected = m_rows->hasCurrent() && !m_rows->value(QStringLiteral("MaterialDesc")).toString().isEmpty();
    m_ui->cmdDel->setEnabled(selected);
    m_ui->cmdDelMat2->setEnabled(selected);
}
