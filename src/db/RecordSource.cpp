/*
 * Takes a table name or a SELECT apart and builds from the parts the statements that read it page
 * by page. The constructor matches regular expressions against a masked copy of the text and cuts
 * the parts from the original at the same positions. selectSql then builds the first read and
 * continuationSql a later one, from the same key, order values and column list, so a row has one
 * layout in both. A source that does not match stays unkeyed, and selectSql returns it as given;
 * continuationSql does not test for this and needs a keyed source.
 */
#include "db/RecordSource.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/ServerPrivileges.h"

#include <QRegularExpression>
#include <sqlcipher/sqlite3.h>

namespace {

QString stripTrailingSemicolons(QString sql)
{
    // The text is trimmed first so that the loop sees the semicolons, and again afterwards for the
    // space before them: "SELECT 1 ;; " becomes "SELECT 1". Clauses can then be appended to the
    // result.
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql.trimmed();
}

// The statement's own text: what stands inside parentheses (a scalar
// subquery, a function's arguments) and inside text literals is blanked
// out, so that its keywords, tables and aggregates are not taken for the
// statement's; quoted names are kept.  Positions are kept, so a part found
// here is the same part of the original text.
QString topLevelOnly(const QString &sql)
{
    // A copy is overwritten character by character and never shortened; the constructor and
    // topLevelOrderBy rely on equal offsets in both texts.
    QString shape = sql;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it here and opens it again at the next
            // character, so the state is right after it without a special case.
            if (c == quote)
                quote = QChar();
            else if (depth > 0 || quote == QLatin1Char('\''))
                shape[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char('(')) {
            // The parentheses themselves stay, and so does a function's name before them:
            // SUM(Hours) turns into SUM( ) with blanks inside, which is how the constructor still
            // recognises an aggregate at this level.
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
qsizetype topLevelOrderBy(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    // The last match wins. Its offset comes from the masked copy but is valid in sql, as both have
    // the same length.
    for (const QRegularExpressionMatch &m : orderBy.globalMatch(topLevelOnly(sql)))
        found = m.capturedStart();
    return found;
}

// Splits an ORDER BY list into its terms; empty when a term cannot be
// compared as a value (a result column number, NULLS FIRST/LAST, a
// parameter).
QVector<QString> splitTerms(const QString &list)
{
    QVector<QString> terms;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    // The loop runs one step past the end, where a comma is made up to close the last term. "Step,
    // coalesce(a, b) DESC" gives two terms, because the comma inside the parentheses is met at
    // depth 1. An empty list gives one empty term, which is refused below.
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
        // One unusable term empties the whole list, since a row's place can only be compared when
        // all its terms can. A parameter is unusable because continuationSql repeats a term's text
        // several times, while the source's parameters are bound once.
        if (unusable.match(t).hasMatch())
            return {};
    }
    return terms;
}

} // namespace

const QString &RecordSource::keyColumn()
{
    static const QString key = QStringLiteral("_tv_key");
    return key;
}

QString RecordSource::quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

bool RecordSource::isPlainIdentifier(const QString &text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(text).hasMatch();
}

// Hidden columns are left out rather than refused, so that rows are read
// without them (and the grids leave them out).
QString RecordSource::readableColumns(const Database *db, const QString &table)
{
    // Without a database the role counts as Manager, so the result is "*".
    const LoginRole role = db ? db->loginRole() : LoginRole::Manager;
    const TableDef *def = Schema::table(table);
    // A list is written out only when the role may read the table but has columns hidden in it. A
    // table the schema does not know also gets "*".
    if (role == LoginRole::Manager || !def || !ServerPrivileges::mayReadTable(role, table)
        || ServerPrivileges::hiddenColumns(role, table).isEmpty())
        return QStringLiteral("*");
    QStringList readable;
    for (const ColumnDef &c : def->columns) {
        if (ServerPrivileges::mayReadColumn(role, def->name, c.name))
            readable << quoted(c.name);
    }
    return readable.join(QStringLiteral(", "));
}

RecordSource::RecordSource(const QString &tableOrSql) : m_source(stripTrailingSemicolons(tableOrSql))
{
    const QString &source = m_source;
    // A bare table name has no condition and no order, so m_where and m_orderBy stay empty and the
    // key is the one hidden column.
    if (isPlainIdentifier(source)) {
        m_baseTable = source;
        m_keyed = true;
        m_selectList = QStringLiteral("*");
        m_hidden = 1;
        return;
    }
    // The column list runs to the first FROM outside parentheses, and after the table name only
    // WHERE, ORDER or the end may follow. An alias or a second table after a comma therefore fails
    // the match and leaves the source unkeyed.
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
    // Both tests look at the masked text. "SELECT Job_ID, (SELECT SUM(Hours) FROM Job_Log) FROM
    // Job" passes with Job as its table, while "SELECT SUM(Hours) FROM Job_Log" is refused.
    if (!match.hasMatch() || notPlain.match(shape).hasMatch())
        return;
    auto part = [&](int n) {
        // The optional third group has start -1 when nothing follows the table name, which must
        // give an empty part.
        return match.capturedStart(n) < 0 ? QString() : source.mid(match.capturedStart(n), match.capturedLength(n));
    };
    m_baseTable = part(2);
    m_keyed = true;
    m_hidden = 1;
    m_selectList = part(1);
    QString rest = part(3).trimmed();
    const qsizetype orderAt = topLevelOrderBy(rest);
    // The order is cut off before the condition is read, so what remains is the WHERE clause alone
    // or nothing.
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
        // A term without a direction is ascending: "Hours DESC" gives Hours and true, "Step" gives
        // Step and false. A COLLATE clause stays part of the expression.
        const auto d = direction.match(term);
        m_orderTerms.append(d.hasMatch() ? OrderTerm{d.captured(1).trimmed(), d.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0}
                                         : OrderTerm{term, false});
    }
    // Two order terms make three hidden columns. When splitTerms refused the list this is 1, while
    // m_orderBy keeps the text, and isContinuable() is then false.
    m_hidden = 1 + int(m_orderTerms.size());
}

void RecordSource::dropOrderTerms()
{
    // m_orderBy is kept, so the source is still sorted as written. The hidden count changes here,
    // so a statement built earlier with order values no longer agrees with hiddenColumns().
    m_orderTerms.clear();
    if (m_keyed)
        m_hidden = 1;
}

QString RecordSource::selectSql(const Database *db, bool withOrderValues, bool ordered) const
{
    if (!m_keyed)
        return m_source;
    QString sql = QStringLiteral("SELECT %1.rowid AS %2").arg(quoted(m_baseTable), keyColumn());
    if (withOrderValues) {
        for (int i = 0; i < m_orderTerms.size(); ++i)
            sql += QStringLiteral(", (%1) AS _tv_o%2").arg(m_orderTerms[i].expression).arg(i);
    }
    sql += QStringLiteral(", %1 FROM %2").arg(columnList(db), quoted(m_baseTable));
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    // Adding the key makes the order total: "Step" becomes "Step, _tv_key", and rows with equal
    // steps keep one fixed sequence, which continuing after a row depends on.
    if (ordered)
        sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? keyColumn() : m_orderBy + QStringLiteral(", ") + keyColumn());
    return sql;
}

QString RecordSource::columnList(const Database *db) const
{
    return m_selectList.trimmed() != QLatin1String("*") ? m_selectList : readableColumns(db, m_baseTable);
}

QString RecordSource::continuationSql(const Database *db, qint64 lastKey, const QVariantList &lastOrderValues, const QVariantList &sourceParams,
                                      int pageSize, QVariantList *params) const
{
    const QString key = quoted(m_baseTable) + QStringLiteral(".rowid");
    // The condition is built from the inside out, starting with the key, the last tie-breaker. For
    // "Step, Hours DESC" after a row with 5, 7 and key 9 it comes to: Step > 5, or Step = 5 and
    // (Hours < 7 or null, or Hours = 7 and key > 9). The parameters are then 5, 5, 7, 7, 9, in the
    // order of their question marks.
    QString after = key + QStringLiteral(" > ?");
    QVariantList afterParams{lastKey};
    for (qsizetype i = m_orderTerms.size() - 1; i >= 0; --i) {
        const QString e = QLatin1Char('(') + m_orderTerms[i].expression + QLatin1Char(')');
        const QVariant v = lastOrderValues.value(i);
        // A value missing from lastOrderValues is treated as null.
        const bool isNull = !v.isValid() || v.isNull();
        // Null comes first in ascending order, last in descending.
        QString beyond;
        QVariantList beyondParams;
        if (!m_orderTerms[i].descending) {
            // After a null in ascending order come all the non-null values. After a null in
            // descending order nothing lies beyond, so beyond stays empty and only the tie branch
            // is left.
            beyond = isNull ? e + QStringLiteral(" IS NOT NULL") : e + QStringLiteral(" > ?");
        } else if (!isNull) {
            beyond = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(e);
        }
        if (!isNull)
            beyondParams << v;
        // A comparison with null by "=" is never true in SQL, so ties on null need IS NULL, which
        // takes no parameter.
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
    if (!m_orderTerms.isEmpty() && !m_orderTerms[0].descending && lastOrderValues.value(0).isValid()
        && !lastOrderValues.value(0).isNull()) {
        // This bound repeats what the condition already implies. It is left out for a descending
        // first term, where null rows still to come would fail it, and for a null value, which
        // would match nothing. Its question mark comes first, so its value is prepended.
        after = QStringLiteral("(%1) >= ? AND ").arg(m_orderTerms[0].expression) + after;
        afterParams.prepend(lastOrderValues.value(0));
    }
    QString sql = QStringLiteral("SELECT %1 AS %2").arg(key, keyColumn());
    for (int i = 0; i < m_orderTerms.size(); ++i)
        sql += QStringLiteral(", (%1) AS _tv_o%2").arg(m_orderTerms[i].expression).arg(i);
    sql += QStringLiteral(", %1 FROM %2 WHERE ").arg(columnList(db), quoted(m_baseTable));
    // The parentheses keep an OR in the source's condition from escaping the AND. The condition
    // stands before the row's comparison, matching sourceParams before afterParams.
    if (!m_where.isEmpty())
        sql += QStringLiteral("(%1) AND ").arg(m_where);
    sql += after;
    sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? keyColumn() : m_orderBy + QStringLiteral(", ") + keyColumn());
    *params = sourceParams + afterParams;
    // The limit's question mark is the last in the text, so its value is appended last; zero or
    // less means no limit.
    if (pageSize > 0) {
        sql += QStringLiteral(" LIMIT ?");
        *params << pageSize;
    }
    return sql;
}

std::optional<QVector<StoredOrder::Term>> RecordSource::orderHere(Database &db, const QStringList &columns,
                                                                  const QStringList &originColumns) const
{
    if (m_orderTerms.isEmpty() || m_hidden != 1 + m_orderTerms.size())
        return std::nullopt;
    sqlite3 *connection = db.handle();
    if (!connection)
        return std::nullopt;
    const QByteArray table = m_baseTable.toUtf8();
    QVector<StoredOrder::Term> terms;
    for (const OrderTerm &term : m_orderTerms) {
        // An expression, a quoted name or a term with its own COLLATE ends the attempt, as only a
        // bare column name can be looked up below.
        if (!isPlainIdentifier(term.expression))
            return std::nullopt;
        const char *collationName = nullptr;
        // SQLite reports an error when the table has no such column, for instance when the term
        // names a result column's alias.
        if (sqlite3_table_column_metadata(connection, nullptr, table.constData(), term.expression.toUtf8().constData(), nullptr,
                                          &collationName, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return std::nullopt;
        const std::optional<StoredOrder::Collation> collation = StoredOrder::collationNamed(collationName);
        if (!collation)
            return std::nullopt;
        for (int c = 0; c < columns.size(); ++c) {
            // In ORDER BY, SQLite takes a name for a result column before a table column. A result
            // column called Hours that shows another value would thus sort differently from the
            // stored Hours. A missing origin compares as different and also refuses.
            if (columns[c].compare(term.expression, Qt::CaseInsensitive) == 0
                && originColumns.value(c).compare(term.expression, Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        terms << StoredOrder::Term{term.descending, *collation};
    }
    return terms;
}
