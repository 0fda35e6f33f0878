// The record set's writing: adding, editing and deleting rows, each
// write addressed by the row's key (see RecordSet.h).
#include "db/RecordSet.h"

#include "db/ServerPrivileges.h"
#include "db/TypedValues.h"

using TypedValues::isBlankText;
using TypedValues::isNumeric;
using TypedValues::storedAlike;

namespace {

QString quoted(const QString &identifier)
{
    return RecordSource::quoted(identifier);
}

} // namespace

bool RecordSet::addNew()
{
    if (!isUpdatable())
        return fail(DbError(DbError::Failed, QStringLiteral("this list cannot be changed")));
    if (m_editMode != EditMode::None)
        cancelUpdate();
    m_editMode = EditMode::Adding;
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changedColumns.clear();
    m_controls->forgetChanges();
    fillBoundControls();
    return clearError();
}

bool RecordSet::edit()
{
    if (!isUpdatable())
        return fail(DbError(DbError::Failed, QStringLiteral("this list cannot be changed")));
    if (!hasCurrent())
        return fail(DbError(DbError::Failed, QStringLiteral("there is no current row")));
    if (m_editMode == EditMode::Editing)
        return clearError();
    m_editMode = EditMode::Editing;
    m_buffer = programValues(heldRow(m_current));
    m_changedColumns.clear();
    return clearError();
}

bool RecordSet::convert(int column, const QVariant &input, QVariant *output)
{
    return TypedValues::convert(m_types.value(column), input, output);
}

bool RecordSet::setColumn(const QString &column, const QVariant &value)
{
    if (m_editMode == EditMode::None)
        return fail(DbError(DbError::Failed, QStringLiteral("no row is being added or edited")));
    const int c = columnIndex(column);
    // A value the server works out for the login's role (a labourer's log
    // cost) is the server's to write: the program's is let go.
    if (m_db && ServerPrivileges::filledByServer(m_db->loginRole(), m_src.baseTable(), column))
        return clearError();
    if (c < 0 || m_originColumns.value(c).isEmpty())
        return fail(DbError(DbError::Failed, QStringLiteral("no column %1 to set").arg(column)));
    if (m_types.value(c) == LogicalType::Counter)
        return fail(DbError(DbError::Failed, QStringLiteral("%1 is assigned by the database").arg(column)));
    // An emptied number is refused like letters: clearing a price must not
    // store "no price".  A number that was empty and is left empty is no
    // change.
    if (isBlankText(value) && isNumeric(m_types.value(c))) {
        const bool leftEmpty = m_editMode == EditMode::Editing && hasCurrent() && programValue(heldRow(m_current), c).isNull();
        if (!leftEmpty)
            return refuseValue(c);
    }
    QVariant converted;
    if (!convert(c, value, &converted))
        return refuseValue(c);
    m_buffer[c] = converted;
    m_changedColumns.insert(c);
    return clearError();
}

bool RecordSet::refuseValue(int column)
{
    // Give up the pending row so that nothing of it can be stored, but leave
    // bound controls showing what was typed, for correction.  A new row's
    // typed values must never be written into an existing row by a later
    // save, so they no longer count as changes; an edited row's do, and are
    // written by the next update.
    if (m_editMode == EditMode::Adding)
        m_controls->forgetChanges();
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    DbError error(DbError::InvalidData,
                  QStringLiteral("%1 cannot hold %2").arg(m_columns.value(column), Schema::typeName(*m_types.value(column))));
    error.column = m_originColumns.value(column);
    return fail(error);
}

bool RecordSet::reloadRow(qint64 key, const QVector<QVariant> &baseStored, Row *row)
{
    DbError error;
    Statement st(*m_db,
                 QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(RecordSource::readableColumns(m_db.get(), m_src.baseTable()), quoted(m_src.baseTable())),
                 &error);
    if (!st.isValid() || !st.bind({key}, &error))
        return fail(error);
    if (!st.next(&error))
        return error ? fail(error) : fail(DbError(DbError::Failed, QStringLiteral("the row is gone")));
    row->key = key;
    QVector<QVariant> stored = baseStored;
    stored.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString origin = m_originColumns.value(c);
        if (origin.isEmpty())
            continue;
        for (int i = 0; i < st.columnCount(); ++i) {
            if (st.columnName(i).compare(origin, Qt::CaseInsensitive) == 0) {
                stored[c] = st.raw(i);
                break;
            }
        }
    }
    row->stored = m_store.append(stored);
    return true;
}

bool RecordSet::update()
{
    if (!saveBoundChanges())
        return false;
    if (m_editMode == EditMode::None)
        return fail(DbError(DbError::Failed, QStringLiteral("no row is being added or edited")));
    if (!m_db)
        return fail(DbError(DbError::FileNotFound));

    if (m_editMode == EditMode::Adding) {
        QStringList names;
        QVariantList params;
        const LoginRole role = m_db->loginRole();
        for (int c : std::as_const(m_changedColumns)) {
            if (ServerPrivileges::filledByServer(role, m_src.baseTable(), m_originColumns[c]))
                continue;
            names << quoted(m_originColumns[c]);
            params << m_buffer[c];
        }
        DbError error;
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_src.baseTable()))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_src.baseTable()), names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        if (!m_db->exec(sql, params, &error))
            return fail(error);
        m_lastInsertKey = m_db->lastInsertRowId();
        Row row;
        QVector<QVariant> stored;
        for (const QVariant &v : std::as_const(m_buffer))
            stored << Database::toStorage(v);
        if (!reloadRow(m_lastInsertKey, stored, &row))
            return false;
        m_editMode = EditMode::None;
        m_buffer.clear();
        m_changedColumns.clear();
        const int at = int(m_rows.size());
        emit rowsAboutToBeAppended(at, at);
        m_shownKeys.insert(row.key);
        m_rows.append(row);
        emit rowsAppended();
        if (!hasCurrent()) {
            m_current = at;
            emit currentChanged(m_current);
        }
    } else if (!writeEditedRow()) {
        return false;
    }
    m_controls->forgetChanges();
    fillBoundControls();
    return clearError();
}

// Writes only the columns whose value differs from the row as it was read,
// and only if none of them has been changed by another user meanwhile: the
// UPDATE also compares each of those columns with the value read.  Two users
// changing different columns of one row therefore both keep their change,
// and a user who would overwrite another's change is told so instead.
bool RecordSet::writeEditedRow()
{
    const int at = m_current;
    if (at < 0 || at >= m_rows.size())
        return fail(DbError(DbError::Failed, QStringLiteral("there is no current row")));
    const Row &read = heldRow(at);
    const QVector<QVariant> readRow = programValues(read);
    QStringList sets;
    QStringList checks;
    QVariantList newValues;
    QVariantList readValues;
    const LoginRole role = m_db->loginRole();
    for (int c : std::as_const(m_changedColumns)) {
        if (storedAlike(m_buffer[c], readRow.value(c)) || ServerPrivileges::filledByServer(role, m_src.baseTable(), m_originColumns[c]))
            continue;
        sets << quoted(m_originColumns[c]) + QStringLiteral(" = ?");
        checks << quoted(m_originColumns[c]) + QStringLiteral(" IS ?");
        newValues << m_buffer[c];
        readValues << readRow.value(c);
    }
    if (!sets.isEmpty()) {
        DbError error;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND %3")
                                .arg(quoted(m_src.baseTable()), sets.join(QStringLiteral(", ")), checks.join(QStringLiteral(" AND ")));
        if (!m_db->exec(sql, newValues + QVariantList{read.key} + readValues, &error)) {
            if (error.kind == DbError::OutcomeUnknown) {
                // The server connection went while the write was on its way:
                // it is never sent again blindly.  The row as stored now is
                // read on the new connection, while what was typed stays in
                // the bound controls for the user to check and save again.
                Row row;
                if (reloadRow(read.key, storedValues(read), &row)) {
                    m_rows[at] = row;
                    m_shownKeys.insert(row.key);
                    emit rowChanged(at);
                }
                giveUpEdit(error);
                fillBoundControls(true);
                return false;
            }
            return giveUpEdit(error);
        }
    }
    const bool written = sets.isEmpty() || m_db->changes() > 0;
    // Another user may have deleted the row meanwhile: then nothing was
    // written, and saying so is better than pretending it was saved.
    Row row;
    if (!reloadRow(read.key, storedValues(read), &row))
        return giveUpEdit(DbError(DbError::Failed, QStringLiteral("the row has been deleted by another user")));
    m_rows[at] = row;
    m_shownKeys.insert(row.key);  // it may have moved where a later read meets it
    emit rowChanged(at);
    if (!written) {
        // The row now shows what the other user stored; what was typed stays
        // in the bound controls and is written by the next update.
        giveUpEdit(DbError(DbError::ChangedByAnotherUser,
                           QStringLiteral("the row has been changed by another user since it was read")));
        fillBoundControls(true);
        return false;
    }
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    return true;
}

// Nothing of the edit is stored: the pending values are dropped, and changes
// typed into bound controls stay on screen and pending.
bool RecordSet::giveUpEdit(const DbError &error)
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    return fail(error);
}

bool RecordSet::rereadCurrentRow()
{
    if (!m_db || !hasCurrent() || !m_src.isKeyed())
        return fail(DbError(DbError::Failed, QStringLiteral("there is no current row")));
    if (m_editMode != EditMode::None) {
        m_editMode = EditMode::None;
        m_buffer.clear();
        m_changedColumns.clear();
    }
    Row row;
    if (!reloadRow(m_rows[m_current].key, storedValues(heldRow(m_current)), &row))
        return false;
    m_rows[m_current] = row;
    emit rowChanged(m_current);
    fillBoundControls(true);
    return clearError();
}

bool RecordSet::setColumns(const ColumnValues &values)
{
    for (const auto &[column, value] : values) {
        if (!setColumn(column, value))
            return false;
    }
    return true;
}

bool RecordSet::addRow(const ColumnValues &values)
{
    if (addNew() && setColumns(values) && update())
        return true;
    const DbError error = m_lastError;
    cancelUpdate();
    m_lastError = error;
    return false;
}

void RecordSet::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    m_controls->forgetChanges();
    fillBoundControls();
}

bool RecordSet::deleteCurrent()
{
    if (!isUpdatable())
        return fail(DbError(DbError::Failed, QStringLiteral("this list cannot be changed")));
    if (!hasCurrent())
        return fail(DbError(DbError::Failed, QStringLiteral("there is no current row")));
    if (m_editMode != EditMode::None)
        cancelUpdate();
    DbError error;
    const int at = m_current;
    if (!m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_src.baseTable())), {m_rows[at].key}, &error))
        return fail(error);
    emit rowAboutToBeRemoved(at);
    m_shownKeys.remove(m_rows[at].key);
    m_rows.remove(at);
    emit rowRemoved();
    m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    m_controls->forgetChanges();
    fillBoundControls();
    emit currentChanged(m_current);
    return clearError();
}

