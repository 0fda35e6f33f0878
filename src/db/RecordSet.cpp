#include "db/RecordSet.h"

#include "db/Money.h"
#include "db/RowReread.h"
#include "db/ServerPrivileges.h"
#include "db/TypedValues.h"

#include <tuple>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sqlcipher/sqlite3.h>

RecordSet::RecordSet(QObject *parent) : QObject(parent), m_controls(new BoundControls(this)) {}

RecordSet::~RecordSet()
{
    unbindAll();
}

void RecordSet::setDatabase(std::shared_ptr<Database> db)
{
    m_db = std::move(db);
}

void RecordSet::setRecordSource(const QString &tableOrSql, const QVariantList &params)
{
    m_source = tableOrSql;
    m_params = params;
}

void RecordSet::setColumnType(const QString &column, LogicalType type)
{
    m_typeOverrides.insert(column.toLower(), type);
}

bool RecordSet::fail(const DbError &error)
{
    m_lastError = error;
    emit errorOccurred(error);
    return false;
}

namespace {
RecordSet::ReadFailureHandler &readFailureHandler()
{
    static RecordSet::ReadFailureHandler handler;
    return handler;
}
} // namespace

void RecordSet::setReadFailureHandler(ReadFailureHandler handler)
{
    readFailureHandler() = std::move(handler);
}

void RecordSet::reportReadFailure()
{
    if (m_db && m_lastError && readFailureHandler())
        readFailureHandler()(this, m_lastError);
}

bool RecordSet::clearError()
{
    m_lastError = DbError();
    return true;
}

// The source as run (RecordSource::selectSql), with the columns of "*" the
// login may read.
QString RecordSet::selectSql(bool withOrderValues, bool ordered) const
{
    return m_src.selectSql(m_db.get(), withOrderValues, ordered);
}

std::optional<LogicalType> RecordSet::typeFor(const QString &name, const QString &originTable,
                                              const QString &originColumn) const
{
    const auto override = m_typeOverrides.constFind(name.toLower());
    if (override != m_typeOverrides.constEnd())
        return *override;
    if (!originTable.isEmpty())
        return Schema::columnType(originTable, originColumn);
    return Schema::aliasType(name);
}

// Once the engine returns the first row of a sorted read, it has read every
// row it needs and holds them in its sort: the pages it decrypted on the way
// are not read again by this statement.  A large sorted read therefore gives
// them up while its rows are copied, so that the engine's sort, the cached
// pages and the rows kept here are never all held at once.  (A server holds
// its pages itself.)
void RecordSet::releasePageCache()
{
    if (sqlite3 *connection = m_db ? m_db->handle() : nullptr)
        sqlite3_db_release_memory(connection);
}

// Returns heap memory freed by a large read to the system.
void RecordSet::returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Reads the statement's rows after the hidden columns.  Every value is
// checked as it arrives, so a value that cannot be read is reported by the
// read that meets it; the rows are kept as stored.  Row number lastWanted
// (counting from 0) leaves its order values behind for the next read.
bool RecordSet::readRows(Statement &st, int lastWanted, QVector<Row> *rows, int *stepped, ReadKind kind, int unsortedStop,
                         StoredOrder *order)
{
    DbError error;
    DbError unreadable;
    // A statement that failed to run has no columns; next() then reports
    // its error.
    const int count = std::max(0, st.columnCount() - m_src.hiddenColumns());
    QVector<StoredRows::Cell> cells(count);
    QVector<StoredRows::Cell> orderValues(order ? order->termCount() : 0);
    int n = 0;
    while ((unsortedStop < 0 || n < unsortedStop || st.sorted()) && st.next(&error)) {
        const qint64 key = m_src.isKeyed() ? st.integer(0) : -1;
        if (m_src.isKeyed()) {
            m_lastQueriedKey = key;
            if (n == lastWanted) {
                m_lastOrderValues.clear();
                for (int i = 1; i < m_src.hiddenColumns(); ++i)
                    m_lastOrderValues << st.raw(i);
            }
        }
        ++n;
        if (kind == ReadRest && n == LargeRead && st.sorted())
            releasePageCache();
        if (m_src.isKeyed() && m_shownKeys.contains(key))
            continue;
        if (order) {
            for (int t = 0; t < orderValues.size(); ++t)
                StoredRows::readCell(st, 1 + t, &orderValues[t]);
            order->append(key, orderValues.constData());
        }
        for (int c = 0; c < count; ++c) {
            const int i = m_src.hiddenColumns() + c;
            StoredRows::Cell &cell = cells[c];
            StoredRows::readCell(st, i, &cell);
            if (!TypedValues::plainlyReadable(cell, m_types.value(c)))
                st.value(i, m_types.value(c), &unreadable);
        }
        rows->append(Row{key, m_store.append(cells.constData(), count)});
        if (m_mayGiveUpRows && m_store.heldBytes() > m_heldRowData)
            keepWithinHeldRowData();
    }
    if (stepped)
        *stepped = n;
    if (error)
        return fail(error);
    if (unreadable)
        return fail(unreadable);
    return true;
}

bool RecordSet::readFirst(int limit, QVector<Row> *rows)
{
    if (!m_db)
        return fail(DbError(DbError::FileNotFound, QStringLiteral("the record set is not connected to a master file")));
    DbError error;
    const bool paged = m_src.isKeyed() && limit > 0;
    auto prepare = [&](bool withOrderValues) {
        return std::make_unique<Statement>(*m_db, selectSql(withOrderValues) + (paged ? QStringLiteral(" LIMIT ?") : QString()),
                                           &error);
    };
    auto st = prepare(true);
    if (!st->isValid() && !m_src.orderTerms().isEmpty()) {
        // An order term the engine cannot read as a value (a result column's
        // name): the rest is then read in one pass.
        m_src.dropOrderTerms();
        error = DbError();
        st = prepare(false);
    }
    if (!st->isValid())
        return fail(error);
    // A source the engine sorts has been read whole by the time its first
    // row arrives, and a later read would sort it again: the first read then
    // takes up to ChunkSize rows, so that a small sorted result is read in
    // one go.  One read in index order stops at the rows asked for.
    // Only the file tells a sort from an index walk; the server says sorted
    // for every read, so there the first read stays at the rows asked for.
    const bool fileEngine = m_db->engine() == Database::Engine::File;
    const int sortedLimit = fileEngine ? qMax(limit, int(ChunkSize)) : limit;
    QVariantList params = m_params;
    if (paged)
        params << sortedLimit;
    if (!st->bind(params, &error))
        return fail(error);
    readColumnInfo(*st, m_src.hiddenColumns());
    int stepped = 0;
    if (!readRows(*st, limit - 1, rows, &stepped, ReadPart, paged ? limit : -1))
        return false;
    m_complete = !paged || stepped < (st->sorted() ? sortedLimit : limit);
    // A source the engine reads in the order of an index is read on in
    // pages, each continuing after the last row read (so it costs only the
    // rows it reads, wherever it starts).  A source the engine must sort is
    // read to its end in one pass: continuing it would sort again for every
    // page.
    const bool continuable = m_src.isContinuable();
    m_continuation = continuable && !st->sorted() ? Continuation::Pages : Continuation::Rest;
    m_engineSorts = fileEngine && st->sorted();
    return true;
}

void RecordSet::readColumnInfo(Statement &st, int first)
{
    m_columns.clear();
    m_originColumns.clear();
    m_types.clear();
    for (int i = first; i < st.columnCount(); ++i) {
        const QString name = st.columnName(i);
        const QString table = st.originTable(i);
        const QString origin = st.originColumn(i);
        m_columns << name;
        m_originColumns << (table.compare(m_src.baseTable(), Qt::CaseInsensitive) == 0 ? origin : QString());
        m_types << typeFor(name, table, origin);
    }
}

// The source limited to the rows after the last row read
// (RecordSource::continuationSql).
QString RecordSet::continuationSql(bool paged, QVariantList *params) const
{
    return m_src.continuationSql(m_db.get(), m_lastQueriedKey, m_lastOrderValues, m_readParams, paged ? m_pageSize : 0, params);
}

bool RecordSet::readNextPage(QVector<Row> *rows)
{
    QVariantList params;
    DbError error;
    Statement st(*m_db, continuationSql(true, &params), &error);
    if (!st.isValid() || !st.bind(params, &error))
        return fail(error);
    int stepped = 0;
    if (!readRows(st, m_pageSize - 1, rows, &stepped))
        return false;
    // Fewer rows than asked for (counting any shown already): the end.
    m_complete = stepped < m_pageSize;
    m_pageSize = qMin(m_pageSize * 2, LargestChunkSize);
    return true;
}

// The rest of the source in one statement.  When the file engine sorts it
// and its order can be followed here (orderHere), the rows are read in
// table order with their order values and put in order afterwards.
bool RecordSet::readRest(QVector<Row> *rows)
{
    const std::optional<QVector<StoredOrder::Term>> terms = orderHere();
    bool ok = false;
    int stepped = 0;
    {
        std::optional<StoredOrder> order;
        if (terms)
            order.emplace(*terms);
        QVector<Row> read;
        {
            DbError error;
            Statement st(*m_db, selectSql(m_src.hiddenColumns() > 1, !order), &error);
            if (!st.isValid() || !st.bind(m_readParams, &error))
                return fail(error);
            m_complete = true;
            ok = readRows(st, -1, &read, &stepped, ReadRest, -1, order ? &*order : nullptr);
        }
        if (ok && order) {
            const std::vector<int> positions = order->sortedPositions();
            // The order values (each row's sort texts) are done with: they
            // go before the rows are put in order, so that both are never
            // held at once.
            order.reset();
            rows->reserve(rows->size() + qsizetype(positions.size()));
            for (const int p : positions)
                rows->append(read[p]);
        } else if (ok) {
            *rows += std::move(read);
        }
    }
    // What the read held (the engine's sort or the pages it scanned, the
    // order values here) has been freed: give it back to the system rather
    // than keep it for the next large read.
    if (stepped >= LargeRead)
        returnFreedMemory();
    return ok;
}

// Whether the rest of a source the file engine sorts can be read in table
// order and put in order here (see StoredOrder): every order term is a
// column of the base table (not a view) with a collation StoredOrder
// follows, and no result column of that name shows something else (the
// engine would order by that one).  The terms are returned, else none.
std::optional<QVector<StoredOrder::Term>> RecordSet::orderHere() const
{
    if (!m_engineSorts || !m_db)
        return std::nullopt;
    return m_src.orderHere(*m_db, m_columns, m_originColumns);
}

// Everything a read of the source sets: the rows shown, what was learnt of
// the source, and where the next read continues.
auto RecordSet::readState()
{
    return std::tie(m_readParams, m_src,
                    m_continuation, m_pageSize, m_engineSorts, m_lastQueriedKey, m_lastOrderValues, m_shownKeys,
                    m_mayGiveUpRows, m_columns,
                    m_originColumns, m_types, m_store, m_rows, m_complete, m_current);
}

bool RecordSet::refresh()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    m_controls->forgetChanges();
    emit aboutToReset();
    // What is shown now stays shown should the read fail: a failed read
    // never empties a list or shows part of another.
    auto shown = std::apply([](auto &...member) { return std::make_tuple(std::exchange(member, {})...); }, readState());
    m_rows.clear();
    m_current = -1;
    m_complete = true;
    m_continuation = Continuation::Rest;
    m_pageSize = LaterChunkSize;
    m_engineSorts = false;
    m_lastQueriedKey = -1;
    m_lastOrderValues.clear();
    m_shownKeys.clear();
    m_store.clear();
    m_src = RecordSource(m_source);
    m_mayGiveUpRows = m_heldRowData > 0 && m_src.isKeyed() && !m_src.selectList().contains(QLatin1Char('?'));
    m_readParams = m_params;
    QVector<Row> rows;
    const bool ok = readFirst(m_src.isKeyed() ? m_firstReadSize : -1, &rows);
    if (ok) {
        for (const Row &r : std::as_const(rows))
            m_shownKeys.insert(r.key);
        m_rows = std::move(rows);
        m_current = m_rows.isEmpty() ? -1 : 0;
    } else {
        readState() = std::move(shown);
    }
    emit reset();
    if (ok)
        fillBoundControls();
    emit currentChanged(m_current);
    if (!ok)
        reportReadFailure();
    return ok && clearError();
}

bool RecordSet::fetchMore()
{
    if (m_complete)
        return false;
    if (!m_db) {
        m_complete = true;
        return fail(DbError(DbError::FileNotFound));
    }
    clearError();
    QVector<Row> rows;
    const bool ok = m_continuation == Continuation::Pages ? readNextPage(&rows) : readRest(&rows);
    if (!ok) {
        m_complete = true;
        reportReadFailure();
        return false;
    }
    if (rows.isEmpty())
        return !m_complete;
    const int first = int(m_rows.size());
    emit rowsAboutToBeAppended(first, first + int(rows.size()) - 1);
    m_rows += std::move(rows);
    emit rowsAppended();
    return true;
}

void RecordSet::fetchAll()
{
    while (!m_complete)
        fetchMore();
}

int RecordSet::rowCount()
{
    fetchAll();
    return int(m_rows.size());
}

int RecordSet::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<LogicalType> RecordSet::columnType(int column) const
{
    return m_types.value(column);
}

QVariant RecordSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return programValue(heldRow(row), column);
}

bool RecordSet::isRowHeld(int row) const
{
    return row >= 0 && row < m_rows.size() && m_store.isHeld(m_rows[row].stored);
}

// Asking for a row's values reads them again when they were given up: the
// record set's rows do not change by it, only what is held of them.
const RecordSet::Row &RecordSet::heldRow(int row) const
{
    if (!m_store.isHeld(m_rows[row].stored))
        const_cast<RecordSet *>(this)->readAgain(row);
    return m_rows[row];
}

// Reads again the rows near the one asked for whose values were given up:
// a few before it and more after it, as a grid scrolled either way or a
// pass over every row asks for them next.  They take at most a quarter of
// what may be held, so that they stay held while they are asked for.
bool RecordSet::readAgain(int row)
{
    const qsizetype fit = m_heldRowData / (4 * m_store.averageRowBytes());
    const int around = int(qBound(qsizetype(16), fit, qsizetype(2 * RowReread::KeysPerStatement)));
    const int first = qMax(0, row - around / 16);
    const int last = qMin(int(m_rows.size()) - 1, first + around - 1);
    QVector<int> wanted;
    QVector<qint64> keys;
    for (int r = first; r <= last; ++r) {
        if (!m_store.isHeld(m_rows[r].stored)) {
            wanted << r;
            keys << m_rows[r].key;
        }
    }
    QHash<qint64, StoredRows::Handle> found;
    DbError error;
    if (!m_db || !RowReread::read(*m_db, m_src.baseTable(), m_src.columnList(m_db.get()), keys, &m_store, &found, &error)) {
        m_lastError = m_db ? error : DbError(DbError::FileNotFound);
        reportReadFailure();
        return false;
    }
    // A row deleted since it was read has no values.
    std::optional<StoredRows::Handle> gone;
    for (const int r : std::as_const(wanted)) {
        const auto at = found.constFind(m_rows[r].key);
        if (at != found.constEnd()) {
            m_rows[r].stored = *at;
        } else {
            if (!gone)
                gone = m_store.append(nullptr, 0);
            m_rows[r].stored = *gone;
        }
    }
    keepWithinHeldRowData(row);
    return true;
}

// Gives up the rows used longest ago until what is held fits the limit; the
// current row is kept, and so is the block being filled.
void RecordSet::keepWithinHeldRowData(int keep)
{
    QVector<StoredRows::Handle> kept;
    if (hasCurrent())
        kept << m_rows[m_current].stored;
    if (keep >= 0 && keep < m_rows.size())
        kept << m_rows[keep].stored;
    while (m_store.heldBytes() > m_heldRowData && m_store.dropLeastUsed(kept)) {
    }
}

QVariant RecordSet::programValue(const Row &row, int column) const
{
    return Database::fromStorage(m_store.value(row.stored, column), m_types.value(column));
}

QVector<QVariant> RecordSet::programValues(const Row &row) const
{
    QVector<QVariant> values = m_store.values(row.stored);
    values.resize(m_columns.size());
    for (int c = 0; c < values.size(); ++c)
        values[c] = Database::fromStorage(values[c], m_types.value(c));
    return values;
}

QVector<QVariant> RecordSet::storedValues(const Row &row) const
{
    QVector<QVariant> values = m_store.values(row.stored);
    values.resize(m_columns.size());
    return values;
}

QVariant RecordSet::value(const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        return QVariant();
    if (m_editMode != EditMode::None)
        return m_buffer.value(c);
    return hasCurrent() ? programValue(heldRow(m_current), c) : QVariant();
}

qint64 RecordSet::currentKey() const
{
    return hasCurrent() ? m_rows[m_current].key : -1;
}

bool RecordSet::moveTo(int row)
{
    if (row < -1)
        row = -1;
    while (row >= m_rows.size() && !m_complete)
        fetchMore();
    if (row > m_rows.size())
        row = int(m_rows.size());
    if (row == m_current)
        return true;
    // Leaving a row writes what was changed in its bound controls first.
    if (hasCurrent() || m_editMode == EditMode::Adding) {
        if (hasBoundChanges() || m_editMode != EditMode::None) {
            if (!update())
                return false;
        }
    }
    m_current = row;
    fillBoundControls();
    emit currentChanged(m_current);
    return clearError();
}

bool RecordSet::moveFirst()
{
    return moveTo(m_rows.isEmpty() ? -1 : 0);
}

bool RecordSet::moveLast()
{
    fetchAll();
    return moveTo(int(m_rows.size()) - 1);
}

bool RecordSet::moveNext()
{
    return moveTo(m_current + 1);
}

bool RecordSet::movePrevious()
{
    return moveTo(m_current - 1);
}

bool RecordSet::findFirst(const QString &column, const QVariant &wanted)
{
    const int c = columnIndex(column);
    if (c < 0)
        return fail(DbError(DbError::Failed, QStringLiteral("no column %1").arg(column)));
    QVariant target;
    const bool comparable = convert(c, wanted, &target);
    const bool isText = m_types.value(c) == LogicalType::Text || m_types.value(c) == LogicalType::Memo
        || !m_types.value(c);
    auto matches = [&](const QVariant &v) {
        if (!comparable)
            return false;
        if (isText)
            return v.toString().compare(target.toString(), Qt::CaseInsensitive) == 0 && !v.isNull() == !target.isNull();
        if (v.metaType() == QMetaType::fromType<Money>() && target.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>() == target.value<Money>();
        return v == target;
    };
    for (int r = 0;; ++r) {
        if (r >= m_rows.size()) {
            if (m_complete)
                break;
            if (!fetchMore()) {
                // A read that failed is not "no such row": lastError() says why.
                if (m_lastError) {
                    const DbError error = m_lastError;
                    moveTo(int(m_rows.size()));
                    m_lastError = error;
                    return false;
                }
                break;
            }
        }
        if (r < m_rows.size() && matches(programValue(heldRow(r), c)))
            return moveTo(r);
    }
    moveTo(int(m_rows.size()));
    return false;
}

bool RecordSet::execute(const QString &sql, const QVariantList &params)
{
    if (!m_db)
        return fail(DbError(DbError::FileNotFound));
    DbError error;
    if (!m_db->exec(sql, params, &error))
        return fail(error);
    return clearError();
}

// ---- bound controls -----------------------------------------------------------

void RecordSet::bindControl(QWidget *control, const QString &column)
{
    const int c = columnIndex(column);
    QVariant v;
    if (c >= 0)
        v = m_editMode != EditMode::None ? m_buffer.value(c) : (hasCurrent() ? programValue(heldRow(m_current), c) : QVariant());
    m_controls->bind(control, column, v);
}

void RecordSet::unbindControl(QWidget *control)
{
    m_controls->unbind(control);
}

void RecordSet::unbindAll()
{
    m_controls->unbindAll();
}

bool RecordSet::hasBoundChanges() const
{
    return m_controls->hasChanges();
}

void RecordSet::fillBoundControls(bool keepTyped)
{
    m_controls->fill(
        [this](const QString &column) {
            const int c = columnIndex(column);
            if (c < 0)
                return QVariant();
            if (m_editMode != EditMode::None)
                return m_buffer.value(c);
            return hasCurrent() ? programValue(heldRow(m_current), c) : QVariant();
        },
        keepTyped);
}

bool RecordSet::saveBoundChanges()
{
    if (!m_controls->hasChanges())
        return true;
    if (m_editMode == EditMode::None) {
        if (!hasCurrent()) {
            m_controls->forgetChanges();
            return true;
        }
        if (!edit())
            return false;
    }
    for (const auto &[column, value] : m_controls->changes()) {
        if (!setColumn(column, value))
            return false;
    }
    // The controls stay pending until the row is written (update clears them).
    return true;
}
