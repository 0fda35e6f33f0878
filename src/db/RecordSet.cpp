#include "db/RecordSet.h"

#include "db/ServerPrivileges.h"

#include "db/Formatting.h"
#include "db/Money.h"
#include "db/RowReread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <cmath>
#include <tuple>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sqlcipher/sqlite3.h>

namespace {

const QString kKeyColumn = QStringLiteral("_tv_key");

QString stripTrailingSemicolons(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql.trimmed();
}

bool isPlainIdentifier(const QString &text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(text).hasMatch();
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

bool isBlankText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

bool isNumeric(std::optional<LogicalType> type)
{
    return type == LogicalType::Money || type == LogicalType::Number || type == LogicalType::WholeNumber
        || type == LogicalType::Counter;
}

// Whether two program values would be stored alike (text compared exactly,
// so that a change of letter case counts as a change).  An empty text and
// no value look the same in a text box, so neither is a change of the other.
bool storedAlike(const QVariant &a, const QVariant &b)
{
    const QVariant sa = Database::toStorage(a);
    const QVariant sb = Database::toStorage(b);
    auto empty = [](const QVariant &v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    if (empty(sa) || empty(sb))
        return empty(sa) == empty(sb);
    if (sa.typeId() == QMetaType::QString || sb.typeId() == QMetaType::QString)
        return sa.typeId() == sb.typeId() && sa.toString() == sb.toString();
    if (sa.typeId() == QMetaType::QByteArray || sb.typeId() == QMetaType::QByteArray)
        return sa.toByteArray() == sb.toByteArray();
    if (sa.typeId() == QMetaType::Double || sb.typeId() == QMetaType::Double)
        return sa.toDouble() == sb.toDouble();
    return sa.toLongLong() == sb.toLongLong();
}

} // namespace

RecordSet::RecordSet(QObject *parent) : QObject(parent) {}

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

// The statement's own text: what stands inside parentheses (a scalar
// subquery, a function's arguments) and inside text literals is blanked
// out, so that its keywords, tables and aggregates are not taken for the
// statement's; quoted names are kept.  Positions are kept, so a part found
// here is the same part of the original text.
static QString topLevelOnly(const QString &sql)
{
    QString shape = sql;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (depth > 0 || quote == QLatin1Char('\''))
                shape[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth > 0) {
            shape[i] = QLatin1Char(' ');
        }
    }
    return shape;
}

// Where the statement's own ORDER BY starts, or -1.
static qsizetype topLevelOrderBy(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    for (const QRegularExpressionMatch &m : orderBy.globalMatch(topLevelOnly(sql)))
        found = m.capturedStart();
    return found;
}

// Splits an ORDER BY list into its terms; empty when a term cannot be
// compared as a value (a result column number, NULLS FIRST/LAST, a
// parameter).
static QVector<QString> splitTerms(const QString &list)
{
    QVector<QString> terms;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        const QChar c = i < list.size() ? list[i] : QLatin1Char(',');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('['))
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            terms << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    static const QRegularExpression unusable(QStringLiteral("^\\d+$|\\bNULLS\\b|\\?|^$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &t : std::as_const(terms)) {
        if (unusable.match(t).hasMatch())
            return {};
    }
    return terms;
}

// Works out whether the source reads plain rows of one table (so each row
// can carry its key and be written back, and be read in chunks) and takes it
// apart into its column list, condition and order.
void RecordSet::analyseSource()
{
    const QString source = stripTrailingSemicolons(m_source);
    m_baseTable.clear();
    m_keyed = false;
    m_selectList.clear();
    m_where.clear();
    m_orderBy.clear();
    m_orderTerms.clear();
    m_hidden = 0;
    if (isPlainIdentifier(source)) {
        m_baseTable = source;
        m_keyed = true;
        m_selectList = QStringLiteral("*");
        m_hidden = 1;
        return;
    }
    static const QRegularExpression simpleSelect(
        QStringLiteral("^\\s*SELECT\\s+(.*?)\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(\\s+(WHERE|ORDER)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression notPlain(
        QStringLiteral("\\bDISTINCT\\b|\\bJOIN\\b|\\bGROUP\\s+BY\\b|\\bUNION\\b|\\bLIMIT\\b|\\(\\s*SELECT\\b|"
                       "\\b(SUM|COUNT|MIN|MAX|AVG|TOTAL)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // A scalar subquery in the column list or the condition (a project's
    // sums, say) leaves the rows plain rows of the one table.
    const QString shape = topLevelOnly(source);
    const auto match = simpleSelect.match(shape);
    if (!match.hasMatch() || notPlain.match(shape).hasMatch())
        return;
    auto part = [&](int n) {
        return match.capturedStart(n) < 0 ? QString() : source.mid(match.capturedStart(n), match.capturedLength(n));
    };
    m_baseTable = part(2);
    m_keyed = true;
    m_hidden = 1;
    m_selectList = part(1);
    QString rest = part(3).trimmed();
    const qsizetype orderAt = topLevelOrderBy(rest);
    if (orderAt >= 0) {
        static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\s+"), QRegularExpression::CaseInsensitiveOption);
        m_orderBy = rest.mid(orderAt).remove(orderBy).trimmed();
        rest = rest.left(orderAt).trimmed();
    }
    static const QRegularExpression where(QStringLiteral("^WHERE\\s+"), QRegularExpression::CaseInsensitiveOption);
    m_where = rest.remove(where).trimmed();
    static const QRegularExpression direction(QStringLiteral("^(.*?)\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString &term : splitTerms(m_orderBy)) {
        const auto d = direction.match(term);
        m_orderTerms.append(d.hasMatch() ? OrderTerm{d.captured(1).trimmed(), d.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0}
                                         : OrderTerm{term, false});
    }
    m_hidden = 1 + int(m_orderTerms.size());
}

namespace {

// "*" of a table as the login's role may read it: every column, or the
// columns it may read where some are hidden from it, so that rows are read
// without them (and the grids leave them out) rather than refused.
QString readableColumns(const Database *db, const QString &baseTable)
{
    const LoginRole role = db ? db->loginRole() : LoginRole::Manager;
    const TableDef *table = Schema::table(baseTable);
    if (role == LoginRole::Manager || !table || !ServerPrivileges::mayReadTable(role, baseTable)
        || ServerPrivileges::hiddenColumns(role, baseTable).isEmpty())
        return QStringLiteral("*");
    QStringList readable;
    for (const ColumnDef &c : table->columns) {
        if (ServerPrivileges::mayReadColumn(role, table->name, c.name))
            readable << quoted(c.name);
    }
    return readable.join(QStringLiteral(", "));
}

} // namespace

QString RecordSet::readableSelectList() const
{
    if (m_selectList.trimmed() != QLatin1String("*"))
        return m_selectList;
    return readableColumns(m_db.get(), m_baseTable);
}

// The source as run: with the key first (and the order terms' values after
// it, so that a later read can continue after the last row), ordered by
// the key last so that rows that tie on the source's own order come in the
// same order every time.
QString RecordSet::selectSql(bool withOrderValues, bool ordered) const
{
    if (!m_keyed)
        return stripTrailingSemicolons(m_source);
    QString sql = QStringLiteral("SELECT %1.rowid AS %2").arg(quoted(m_baseTable), kKeyColumn);
    if (withOrderValues) {
        for (int i = 0; i < m_orderTerms.size(); ++i)
            sql += QStringLiteral(", (%1) AS _tv_o%2").arg(m_orderTerms[i].expression).arg(i);
    }
    sql += QStringLiteral(", %1 FROM %2").arg(readableSelectList(), quoted(m_baseTable));
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    if (ordered)
        sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? kKeyColumn : m_orderBy + QStringLiteral(", ") + kKeyColumn);
    return sql;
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

namespace {

// Whether a stored value reads as its logical type without building it:
// the common cases decided here, the rest by Database::fromStorage.
bool plainlyReadable(const StoredRows::Cell &cell, std::optional<LogicalType> type)
{
    using S = Statement::StorageClass;
    if (!type || cell.kind == S::Null)
        return true;
    switch (*type) {
    case LogicalType::Text:
    case LogicalType::Memo:
        return true;
    case LogicalType::Counter:
    case LogicalType::WholeNumber:
    case LogicalType::YesNo:
        return cell.kind == S::Integer;
    case LogicalType::Number:
        return cell.kind == S::Integer || (cell.kind == S::Real && std::isfinite(cell.real));
    case LogicalType::Money:
        return cell.kind == S::Integer && Money::inRange(cell.integer);
    case LogicalType::Date: {
        // yyyy-MM-dd of a real day
        const QByteArrayView t = cell.bytes;
        if (cell.kind != S::Text || t.size() != 10 || t[4] != '-' || t[7] != '-')
            return false;
        int digits[8];
        int n = 0;
        for (qsizetype k = 0; k < 10; ++k) {
            if (k == 4 || k == 7)
                continue;
            if (t[k] < '0' || t[k] > '9')
                return false;
            digits[n++] = t[k] - '0';
        }
        const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
        return QDate::isValid(year, digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
    }
    }
    return false;
}

} // namespace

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
    const int count = std::max(0, st.columnCount() - m_hidden);
    QVector<StoredRows::Cell> cells(count);
    QVector<StoredRows::Cell> orderValues(order ? order->termCount() : 0);
    int n = 0;
    while ((unsortedStop < 0 || n < unsortedStop || st.sorted()) && st.next(&error)) {
        const qint64 key = m_keyed ? st.integer(0) : -1;
        if (m_keyed) {
            m_lastQueriedKey = key;
            if (n == lastWanted) {
                m_lastOrderValues.clear();
                for (int i = 1; i < m_hidden; ++i)
                    m_lastOrderValues << st.raw(i);
            }
        }
        ++n;
        if (kind == ReadRest && n == LargeRead && st.sorted())
            releasePageCache();
        if (m_keyed && m_shownKeys.contains(key))
            continue;
        if (order) {
            for (int t = 0; t < orderValues.size(); ++t)
                StoredRows::readCell(st, 1 + t, &orderValues[t]);
            order->append(key, orderValues.constData());
        }
        for (int c = 0; c < count; ++c) {
            const int i = m_hidden + c;
            StoredRows::Cell &cell = cells[c];
            StoredRows::readCell(st, i, &cell);
            if (!plainlyReadable(cell, m_types.value(c)))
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
    const bool paged = m_keyed && limit > 0;
    auto prepare = [&](bool withOrderValues) {
        return std::make_unique<Statement>(*m_db, selectSql(withOrderValues) + (paged ? QStringLiteral(" LIMIT ?") : QString()),
                                           &error);
    };
    auto st = prepare(true);
    if (!st->isValid() && !m_orderTerms.isEmpty()) {
        // An order term the engine cannot read as a value (a result column's
        // name): the rest is then read in one pass.
        m_orderTerms.clear();
        m_hidden = 1;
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
    readColumnInfo(*st, m_hidden);
    int stepped = 0;
    if (!readRows(*st, limit - 1, rows, &stepped, ReadPart, paged ? limit : -1))
        return false;
    m_complete = !paged || stepped < (st->sorted() ? sortedLimit : limit);
    // A source the engine reads in the order of an index is read on in
    // pages, each continuing after the last row read (so it costs only the
    // rows it reads, wherever it starts).  A source the engine must sort is
    // read to its end in one pass: continuing it would sort again for every
    // page.
    const bool continuable = m_orderBy.isEmpty() || !m_orderTerms.isEmpty();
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
        m_originColumns << (table.compare(m_baseTable, Qt::CaseInsensitive) == 0 ? origin : QString());
        m_types << typeFor(name, table, origin);
    }
}

// The source limited to the rows after the last row read: in its order,
// after that row's order values, then after its key.
QString RecordSet::continuationSql(bool paged, QVariantList *params) const
{
    const QString key = quoted(m_baseTable) + QStringLiteral(".rowid");
    QString after = key + QStringLiteral(" > ?");
    QVariantList afterParams{m_lastQueriedKey};
    for (qsizetype i = m_orderTerms.size() - 1; i >= 0; --i) {
        const QString e = QLatin1Char('(') + m_orderTerms[i].expression + QLatin1Char(')');
        const QVariant v = m_lastOrderValues.value(i);
        const bool isNull = !v.isValid() || v.isNull();
        // Null comes first in ascending order, last in descending.
        QString beyond;
        QVariantList beyondParams;
        if (!m_orderTerms[i].descending) {
            beyond = isNull ? e + QStringLiteral(" IS NOT NULL") : e + QStringLiteral(" > ?");
        } else if (!isNull) {
            beyond = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(e);
        }
        if (!isNull)
            beyondParams << v;
        const QString same = isNull ? e + QStringLiteral(" IS NULL") : e + QStringLiteral(" = ?");
        QVariantList sameParams = isNull ? QVariantList() : QVariantList{v};
        QString next = QStringLiteral("(%1 AND %2)").arg(same, after);
        QVariantList nextParams = sameParams + afterParams;
        if (!beyond.isEmpty()) {
            next = QStringLiteral("(%1 OR %2)").arg(beyond, next);
            nextParams = beyondParams + nextParams;
        }
        after = next;
        afterParams = nextParams;
    }
    // Lets the engine start its index walk at the last row read.
    if (!m_orderTerms.isEmpty() && !m_orderTerms[0].descending && m_lastOrderValues.value(0).isValid()
        && !m_lastOrderValues.value(0).isNull()) {
        after = QStringLiteral("(%1) >= ? AND ").arg(m_orderTerms[0].expression) + after;
        afterParams.prepend(m_lastOrderValues.value(0));
    }
    QString sql = QStringLiteral("SELECT %1 AS %2").arg(key, kKeyColumn);
    for (int i = 0; i < m_orderTerms.size(); ++i)
        sql += QStringLiteral(", (%1) AS _tv_o%2").arg(m_orderTerms[i].expression).arg(i);
    sql += QStringLiteral(", %1 FROM %2 WHERE ").arg(m_selectList, quoted(m_baseTable));
    if (!m_where.isEmpty())
        sql += QStringLiteral("(%1) AND ").arg(m_where);
    sql += after;
    sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? kKeyColumn : m_orderBy + QStringLiteral(", ") + kKeyColumn);
    *params = m_readParams + afterParams;
    if (paged) {
        sql += QStringLiteral(" LIMIT ?");
        *params << m_pageSize;
    }
    return sql;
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
            Statement st(*m_db, selectSql(m_hidden > 1, !order), &error);
            if (!st.isValid() || !st.bind(m_readParams, &error))
                return fail(error);
            m_complete = true;
            ok = readRows(st, -1, &read, &stepped, ReadRest, -1, order ? &*order : nullptr);
        }
        if (ok && order) {
            const std::vector<int> positions = order->sortedPositions();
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
    if (!m_engineSorts || m_orderTerms.isEmpty() || m_hidden != 1 + m_orderTerms.size())
        return std::nullopt;
    sqlite3 *connection = m_db ? m_db->handle() : nullptr;
    if (!connection)
        return std::nullopt;
    const QByteArray table = m_baseTable.toUtf8();
    QVector<StoredOrder::Term> terms;
    for (const OrderTerm &term : m_orderTerms) {
        if (!isPlainIdentifier(term.expression))
            return std::nullopt;
        const char *collationName = nullptr;
        if (sqlite3_table_column_metadata(connection, nullptr, table.constData(), term.expression.toUtf8().constData(), nullptr,
                                          &collationName, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return std::nullopt;
        const std::optional<StoredOrder::Collation> collation = StoredOrder::collationNamed(collationName);
        if (!collation)
            return std::nullopt;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].compare(term.expression, Qt::CaseInsensitive) == 0
                && m_originColumns.value(c).compare(term.expression, Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        terms << StoredOrder::Term{term.descending, *collation};
    }
    return terms;
}

// Everything a read of the source sets: the rows shown, what was learnt of
// the source, and where the next read continues.
auto RecordSet::readState()
{
    return std::tie(m_readParams, m_baseTable, m_keyed, m_selectList, m_where, m_orderBy, m_orderTerms, m_hidden,
                    m_continuation, m_pageSize, m_engineSorts, m_lastQueriedKey, m_lastOrderValues, m_shownKeys,
                    m_mayGiveUpRows, m_columns,
                    m_originColumns, m_types, m_store, m_rows, m_complete, m_current);
}

bool RecordSet::refresh()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_changedColumns.clear();
    m_dirtyBindings.clear();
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
    analyseSource();
    m_mayGiveUpRows = m_heldRowData > 0 && m_keyed && !m_selectList.contains(QLatin1Char('?'));
    m_readParams = m_params;
    QVector<Row> rows;
    const bool ok = readFirst(m_keyed ? m_firstReadSize : -1, &rows);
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
    if (!m_db || !RowReread::read(*m_db, m_baseTable, m_selectList, keys, &m_store, &found, &error)) {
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

// ---- writing ----------------------------------------------------------------

bool RecordSet::addNew()
{
    if (!isUpdatable())
        return fail(DbError(DbError::Failed, QStringLiteral("this list cannot be changed")));
    if (m_editMode != EditMode::None)
        cancelUpdate();
    m_editMode = EditMode::Adding;
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changedColumns.clear();
    m_dirtyBindings.clear();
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
    const std::optional<LogicalType> type = m_types.value(column);
    if (!type) {
        *output = input;
        return true;
    }
    const bool isNull = !input.isValid() || input.isNull();
    if (input.typeId() == QMetaType::QString) {
        const QString text = input.toString();
        const bool blank = text.trimmed().isEmpty();
        switch (*type) {
        case LogicalType::Text:
        case LogicalType::Memo:
            *output = text;
            return true;
        case LogicalType::Money: {
            if (blank) { *output = QVariant(); return true; }
            const auto m = Formatting::parseMoney(text);
            if (!m) return false;
            *output = QVariant::fromValue(*m);
            return true;
        }
        case LogicalType::Number: {
            if (blank) { *output = QVariant(); return true; }
            const auto n = Formatting::parseNumber(text);
            if (!n) return false;
            *output = *n;
            return true;
        }
        case LogicalType::Counter:
        case LogicalType::WholeNumber: {
            if (blank) { *output = QVariant(); return true; }
            const auto n = Formatting::parseNumber(text);
            if (!n || std::fabs(*n) > 9.0e15) return false;
            *output = qlonglong(Formatting::roundHalfEven(*n));
            return true;
        }
        case LogicalType::Date: {
            if (blank) { *output = QVariant(); return true; }
            const auto d = Formatting::parseDate(text);
            if (!d) return false;
            *output = *d;
            return true;
        }
        case LogicalType::YesNo: {
            const auto b = Formatting::parseYesNo(text);
            if (!b) return false;
            *output = *b;
            return true;
        }
        }
        return false;
    }
    if (isNull) {
        *output = *type == LogicalType::YesNo ? QVariant(false) : QVariant();
        return true;
    }
    const bool isMoney = input.metaType() == QMetaType::fromType<Money>();
    switch (*type) {
    case LogicalType::Text:
    case LogicalType::Memo:
        *output = isMoney ? input.value<Money>().toPlainString() : input.toString();
        return true;
    case LogicalType::Money: {
        // Only an amount within range is stored; a product or sum that left
        // it is refused like typed text that is no amount.
        const auto m = isMoney ? Money::fromUnitsChecked(input.value<Money>().units()) : Money::fromDouble(input.toDouble());
        if (!m)
            return false;
        *output = QVariant::fromValue(*m);
        return true;
    }
    case LogicalType::Number:
        *output = isMoney ? input.value<Money>().toDouble() : input.toDouble();
        return true;
    case LogicalType::Counter:
    case LogicalType::WholeNumber: {
        const double n = Formatting::roundHalfEven(isMoney ? input.value<Money>().toDouble() : input.toDouble());
        if (!(std::fabs(n) <= 9.0e15))
            return false;
        *output = qlonglong(n);
        return true;
    }
    case LogicalType::Date:
        if (!input.toDate().isValid())
            return false;
        *output = input.toDate();
        return true;
    case LogicalType::YesNo:
        *output = isMoney ? input.value<Money>().units() != 0 : input.toBool();
        return true;
    }
    return false;
}

bool RecordSet::setColumn(const QString &column, const QVariant &value)
{
    if (m_editMode == EditMode::None)
        return fail(DbError(DbError::Failed, QStringLiteral("no row is being added or edited")));
    const int c = columnIndex(column);
    // A value the server works out for the login's role (a labourer's log
    // cost) is the server's to write: the program's is let go.
    if (m_db && ServerPrivileges::filledByServer(m_db->loginRole(), m_baseTable, column))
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
        m_dirtyBindings.clear();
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
                 QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(readableColumns(m_db.get(), m_baseTable), quoted(m_baseTable)),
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
            if (ServerPrivileges::filledByServer(role, m_baseTable, m_originColumns[c]))
                continue;
            names << quoted(m_originColumns[c]);
            params << m_buffer[c];
        }
        DbError error;
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_baseTable))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_baseTable), names.join(QStringLiteral(", ")),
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
    m_dirtyBindings.clear();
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
        if (storedAlike(m_buffer[c], readRow.value(c)) || ServerPrivileges::filledByServer(role, m_baseTable, m_originColumns[c]))
            continue;
        sets << quoted(m_originColumns[c]) + QStringLiteral(" = ?");
        checks << quoted(m_originColumns[c]) + QStringLiteral(" IS ?");
        newValues << m_buffer[c];
        readValues << readRow.value(c);
    }
    if (!sets.isEmpty()) {
        DbError error;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND %3")
                                .arg(quoted(m_baseTable), sets.join(QStringLiteral(", ")), checks.join(QStringLiteral(" AND ")));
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
    if (!m_db || !hasCurrent() || !m_keyed)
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
    m_dirtyBindings.clear();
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
    if (!m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_baseTable)), {m_rows[at].key}, &error))
        return fail(error);
    emit rowAboutToBeRemoved(at);
    m_shownKeys.remove(m_rows[at].key);
    m_rows.remove(at);
    emit rowRemoved();
    m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    m_dirtyBindings.clear();
    fillBoundControls();
    emit currentChanged(m_current);
    return clearError();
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
    if (!control)
        return;
    unbindControl(control);
    m_bindings.append({control, column});
    auto dirty = [this, control] { markBindingDirty(control); };
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, dirty);
    else if (auto *cb = qobject_cast<QComboBox *>(control))
        connect(cb, &QComboBox::currentTextChanged, this, dirty);
    else if (auto *ck = qobject_cast<QCheckBox *>(control))
        connect(ck, &QCheckBox::toggled, this, dirty);
    else if (auto *de = qobject_cast<QDateEdit *>(control))
        connect(de, &QDateEdit::dateChanged, this, dirty);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(control))
        connect(pe, &QPlainTextEdit::textChanged, this, dirty);
    else if (auto *te = qobject_cast<QTextEdit *>(control))
        connect(te, &QTextEdit::textChanged, this, dirty);
    connect(control, &QObject::destroyed, this, [this, control] {
        m_dirtyBindings.remove(control);
        m_bindings.removeIf([control](const Binding &b) { return b.control.isNull() || b.control == control; });
    });
    const int c = columnIndex(column);
    QVariant v;
    if (c >= 0)
        v = m_editMode != EditMode::None ? m_buffer.value(c) : (hasCurrent() ? programValue(heldRow(m_current), c) : QVariant());
    m_fillingControls = true;
    setBoundControl(control, v);
    m_fillingControls = false;
}

void RecordSet::unbindControl(QWidget *control)
{
    for (int i = int(m_bindings.size()) - 1; i >= 0; --i) {
        if (m_bindings[i].control == control) {
            if (control)
                disconnect(control, nullptr, this, nullptr);
            m_bindings.remove(i);
        }
    }
    m_dirtyBindings.remove(control);
}

void RecordSet::unbindAll()
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.control)
            disconnect(b.control, nullptr, this, nullptr);
    }
    m_bindings.clear();
    m_dirtyBindings.clear();
}

void RecordSet::markBindingDirty(QWidget *control)
{
    if (!m_fillingControls && !qobject_cast<QLabel *>(control))
        m_dirtyBindings.insert(control);
}

void RecordSet::fillBoundControls(bool keepTyped)
{
    m_fillingControls = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.control || (keepTyped && m_dirtyBindings.contains(b.control)))
            continue;
        const int c = columnIndex(b.column);
        QVariant v;
        if (c >= 0) {
            if (m_editMode != EditMode::None)
                v = m_buffer.value(c);
            else if (hasCurrent())
                v = programValue(heldRow(m_current), c);
        }
        setBoundControl(b.control, v);
    }
    m_fillingControls = false;
}

void RecordSet::setBoundControl(QWidget *control, const QVariant &value)
{
    const QString text = Formatting::displayText(value);
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(control)) {
        l->setText(text);
    } else if (auto *cb = qobject_cast<QComboBox *>(control)) {
        if (cb->isEditable()) {
            cb->setEditText(text);
        } else {
            cb->setCurrentIndex(cb->findText(text, Qt::MatchFixedString));
        }
    } else if (auto *ck = qobject_cast<QCheckBox *>(control)) {
        ck->setChecked(value.toBool());
    } else if (auto *de = qobject_cast<QDateEdit *>(control)) {
        // An empty date shows as the picker's "no date" state when it has
        // one (a special value text at its minimum date).
        de->setDate(value.toDate().isValid() ? value.toDate() : de->minimumDate());
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(control)) {
        pe->setPlainText(text);
    } else if (auto *te = qobject_cast<QTextEdit *>(control)) {
        te->setPlainText(text);
    }
}

QVariant RecordSet::boundControlValue(QWidget *control) const
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    if (auto *cb = qobject_cast<QComboBox *>(control))
        return cb->currentText();
    if (auto *ck = qobject_cast<QCheckBox *>(control))
        return ck->isChecked();
    if (auto *de = qobject_cast<QDateEdit *>(control)) {
        if (de->date() == de->minimumDate() && !de->specialValueText().isEmpty())
            return QVariant(QMetaType::fromType<QDate>());
        return de->date();
    }
    if (auto *pe = qobject_cast<QPlainTextEdit *>(control))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(control))
        return te->toPlainText();
    return QVariant();
}

bool RecordSet::saveBoundChanges()
{
    if (m_dirtyBindings.isEmpty())
        return true;
    if (m_editMode == EditMode::None) {
        if (!hasCurrent()) {
            m_dirtyBindings.clear();
            return true;
        }
        if (!edit())
            return false;
    }
    const auto bindings = m_bindings;
    for (const Binding &b : bindings) {
        if (!b.control || !m_dirtyBindings.contains(b.control))
            continue;
        if (!setColumn(b.column, boundControlValue(b.control)))
            return false;
    }
    // The controls stay pending until the row is written (update clears them).
    return true;
}
