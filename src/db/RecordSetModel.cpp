/*
 * Shows a record set in a table view and keeps the two in step. The model turns the record set's
 * signals into the begin and end calls Qt requires, and finds each cell through m_sourceColumns,
 * which is rebuilt inside a model reset so that it always matches m_columns. The binding above it
 * sizes the first read and carries the current row both ways: a selection in the grid goes to
 * moveTo, and a change in the record set comes back through selectCurrent, with m_syncing stopping
 * the echo. A separate helper fills a combo box from one column.
 */
#include "db/RecordSetModel.h"

#include "db/ServerPrivileges.h"

#include "db/Formatting.h"
#include "db/Money.h"
#include "db/RecordSet.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QScreen>
#include <QTableView>

RecordSetModel::RecordSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordSetModel::setRecordSet(RecordSet *recordSet)
{
    beginResetModel();
    // Otherwise the previous record set would go on resetting and inserting rows here, and setting
    // the same one twice would double each connection.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = recordSet;
    if (m_rs) {
        // One model reset spans two signals, so aboutToReset and reset must come in pairs. The
        // columns are looked up in between, before views ask for cells again.
        connect(m_rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(m_rs, &RecordSet::reset, this, [this] {
            findSourceColumns();
            endResetModel();
        });
        // Both ends are inclusive: one row appended to a set of 5 arrives as 5, 5.
        connect(m_rs, &RecordSet::rowsAboutToBeAppended, this,
                [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(m_rs, &RecordSet::rowsAppended, this, [this] { endInsertRows(); });
        connect(m_rs, &RecordSet::rowAboutToBeRemoved, this,
                [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
        connect(m_rs, &RecordSet::rowRemoved, this, [this] { endRemoveRows(); });
        connect(m_rs, &RecordSet::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    findSourceColumns();
    endResetModel();
}

void RecordSetModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    findSourceColumns();
    endResetModel();
}

// Each grid column's place among the record set's columns, looked up once per
// read rather than for every cell painted.
void RecordSetModel::findSourceColumns()
{
    m_sourceColumns.clear();
    m_rightAligned.clear();
    // A column the login's role may not read is left out of the grid, not
    // shown empty as if it held nothing.
    if (m_rs && m_rs->database() && !m_rs->baseTable().isEmpty()) {
        const LoginRole role = m_rs->database()->loginRole();
        const QString table = m_rs->baseTable();
        // This shortens m_columns itself, so a removed column returns only through another
        // setColumns. It must come before the loop below, which keeps the three lists at the same
        // indexes, and inside a reset, because columnCount changes.
        m_columns.removeIf([&](const GridColumn &c) { return !ServerPrivileges::mayReadColumn(role, table, c.field); });
    }
    for (const GridColumn &c : std::as_const(m_columns)) {
        const int at = m_rs ? m_rs->columnIndex(c.field) : -1;
        const std::optional<LogicalType> type = m_rs ? m_rs->columnType(at) : std::nullopt;
        m_sourceColumns << at;
        // Three states: true aligns right, false aligns left, and empty leaves data() to decide
        // from each value.
        m_rightAligned << (type ? std::optional<bool>(type == LogicalType::Money || type == LogicalType::Number
                                                      || type == LogicalType::WholeNumber || type == LogicalType::Counter)
                                : std::nullopt);
    }
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    // Counts only the rows loaded so far. A valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_rs ? 0 : m_rs->loadedRowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RecordSetModel::text(int row, int column) const
{
    if (!m_rs || column < 0 || column >= m_columns.size())
        return QString();
    return Formatting::format(m_rs->valueAt(row, m_sourceColumns.value(column, -1)), m_columns[column].format);
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_rs)
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers to the right: by the column's logical type, or by the
        // value where the column has none.
        std::optional<bool> numeric = m_rightAligned.value(index.column());
        // Decided cell by cell, so within one such column a double sits right and a text left.
        if (!numeric) {
            const QVariant v = m_rs->valueAt(index.row(), m_sourceColumns.value(index.column(), -1));
            numeric = v.metaType() == QMetaType::fromType<Money>() || v.typeId() == QMetaType::Double
                || v.typeId() == QMetaType::LongLong;
        }
        return QVariant::fromValue(Qt::AlignVCenter | (*numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    return QVariant();
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rs && !m_rs->isComplete();
}

void RecordSetModel::fetchMore(const QModelIndex &parent)
{
    // No insertion is announced here; that is left to the append signals connected in
    // setRecordSet.
    if (!parent.isValid() && m_rs)
        m_rs->fetchMore();
}

// ---- GridBinding -------------------------------------------------------------

GridBinding::GridBinding(QTableView *view, RecordSet *recordSet, const QVector<GridColumn> &columns, QObject *parent)
    : QObject(parent ? parent : view), m_view(view), m_rs(recordSet)
{
    m_model = new RecordSetModel(this);
    m_model->setColumns(columns);
    m_model->setRecordSet(recordSet);
    view->setModel(m_model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSectionsClickable(true);

    // The first read fills the grid twice over; the grid reads on as it is
    // scrolled, holding the values of the rows it showed last and the keys
    // of the rest.
    if (recordSet) {
        recordSet->setHeldRowData(RecordSet::GridRowData);
        // Worked out before each reset rather than once, so a grid resized since the last read
        // gets a matching size.
        connect(recordSet, &RecordSet::aboutToReset, this, [this] {
            if (m_view && m_rs)
                m_rs->setFirstReadSize(firstReadSize());
        });
    }

    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->columns().size())
            emit headingClicked(m_model->columns()[section].field);
    });
    // Must follow setModel, which gives the view a new selection model. Another setModel on the
    // view would leave this connected to the old one.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !m_rs || !current.isValid())
                    return;
                if (!m_rs->moveTo(current.row())) {
                    // Copied first, so that receivers of moveRefused get this error whatever is
                    // called on the record set in between.
                    const DbError error = m_rs->lastError();
                    selectCurrent();  // the move was refused; show where the record set stayed
                    emit moveRefused(error);
                }
            });
    connect(recordSet, &RecordSet::currentChanged, this, [this] { selectCurrent(); });
    // A model reset clears the view's selection, so it is put back from the record set.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { selectCurrent(); });
    selectCurrent();
}

int GridBinding::firstReadSize() const
{
    if (!m_view)
        return RecordSet::ChunkSize;
    // At least 1, since it is a divisor below.
    const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
    const int shown = m_view->viewport()->height() / rowHeight + 1;
    // At 20 pixels a row, a 900-pixel viewport shows 46 rows and asks for 92; a 300-pixel one
    // shows 16, and its 32 is raised to 64. ChunkSize caps both.
    if (!m_costlyRows)
        return qBound(MinimumFirstRead, 2 * shown, int(RecordSet::ChunkSize));
    // A grid is never taller than its screen; before the grid is laid out
    // (a screen's first read, before it shows) only the screen says how many
    // rows it may show.
    const QScreen *screen = m_view->screen();
    const int screenRows = screen ? screen->availableGeometry().height() / rowHeight + 1 : MinimumFirstRead;
    // Neither doubled nor raised to 64: with 30-pixel rows and 1080 pixels of screen, a grid not
    // yet laid out asks for 37.
    return qBound(1, qMax(shown, screenRows), int(RecordSet::ChunkSize));
}

void GridBinding::selectCurrent()
{
    if (!m_view || !m_rs)
        return;
    // setCurrentIndex emits currentRowChanged before it returns, which would call moveTo again.
    // Each path from here must reach the line that clears the flag, or the grid's selection would
    // no longer move the record set.
    m_syncing = true;
    const int row = m_rs->currentRow();
    if (m_rs->hasCurrent()) {
        const QModelIndex idx = m_model->index(row, 0);
        m_view->selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        m_view->selectionModel()->clearSelection();
        // clearSelection leaves the current index in place. If it stayed, clicking that same row
        // again would not count as a row change and moveTo would not be called.
        m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

void fillListFromColumn(QComboBox *list, RecordSet &recordSet, const QString &column)
{
    // Saved first, because clear() also empties the edit text.
    const QString typed = list->currentText();
    // Clearing and adding items change the current index; blocked until return, the list's own
    // signals tell nobody of the refill.
    const QSignalBlocker blocker(list);
    list->clear();
    const int c = recordSet.columnIndex(column);
    if (c >= 0) {
        // loadedRowCount covers only what has been read, so the rest is fetched first. A missing
        // column skips the read and leaves the list empty. Repeated values are added once per row.
        recordSet.fetchAll();
        for (int r = 0; r < recordSet.loadedRowCount(); ++r)
            list->addItem(Formatting::displayText(recordSet.valueAt(r, c)));
    }
    if (list->isEditable())
        list->setEditText(typed);
    else
        list->setCurrentIndex(-1);
}
