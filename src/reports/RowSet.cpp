/*
 * Reads SQL statements into row sets and nests them as a Shape describes. In buildLevel() a Query
 * level fetches the rows for its parents, then completeRows() builds each child shape through
 * buildLevel() again; a Group level builds its member rows first and gathers them under group
 * rows. Computed columns come last at each level, since they are worked out over child rows
 * already in place. A failing statement ends the whole run: the error is passed up and the caller
 * gets no set.
 */
#include "reports/RowSet.h"

#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <algorithm>

// Case is ignored and the first of two equal names wins. The -1 for an unknown name may be handed
// on to values.value(), which gives an empty value for an index out of range.
int RowSet::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RowSet::childIndex(const QString &childName) const
{
    for (int i = 0; i < childNames.size(); ++i) {
        if (childNames[i].compare(childName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RowSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size())
        return QVariant();
    return rows[row].values.value(c);
}

// Never null: an unknown name, a row out of range or a missing child gives an empty set that bears
// the name asked for but has no columns.
std::shared_ptr<const RowSet> RowSet::child(int row, const QString &childName) const
{
    const int c = childIndex(childName);
    if (c >= 0 && row >= 0 && row < rows.size() && c < rows[row].children.size() && rows[row].children[c])
        return rows[row].children[c];
    auto empty = std::make_shared<RowSet>();
    empty->name = childName;
    return empty;
}

namespace {

// Orders two program values of one column: empty first, then by value.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Invalid and null count alike as empty, and two empties are equal, which keeps the order
    // consistent for sorting.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.metaType() == QMetaType::fromType<Money>() && b.metaType() == QMetaType::fromType<Money>()) {
        const auto x = a.value<Money>().units(), y = b.value<Money>().units();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    // One text value is enough for both to be compared as text, so "10" comes before "9" here,
    // while two numbers go on to the numeric comparison below.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void RowSet::sortBy(const QString &column)
{
    const int c = columnIndex(column);
    if (c < 0)
        return;
    // Stable, so rows equal in this column keep their earlier order: sorting by name and then by
    // date leaves each date's rows in name order. Child sets move with their rows.
    std::stable_sort(rows.begin(), rows.end(),
                     [c](const Row &a, const Row &b) { return compareValues(a.values.value(c), b.values.value(c)) < 0; });
}

namespace RowSets {

namespace {

// A statement's result as a flat row set (no children yet).
bool readStatement(Statement &st, RowSet *set, bool withColumns, DbError *error)
{
    // Without this the caller must have filled columns and types already, because the number of
    // values read per row is taken from set->columns.
    if (withColumns) {
        set->columns.clear();
        set->types.clear();
        for (int i = 0; i < st.columnCount(); ++i) {
            const QString name = st.columnName(i);
            std::optional<LogicalType> type;
            const QString table = st.originTable(i), column = st.originColumn(i);
            // A result column that comes straight from a table takes its type from the schema; one
            // without an origin, or unknown there, is looked up by its name in the result. It may
            // still end up without a type.
            if (!table.isEmpty() && !column.isEmpty())
                type = Schema::columnType(table, column);
            if (!type)
                type = Schema::aliasType(name);
            set->columns << name;
            set->types << type;
        }
    }
    const int n = int(set->columns.size());
    // A failed step ends the loop, while an unreadable value lets it run on and fails the read
    // afterwards. If both happen, the step error is the one reported. Rows read by then stay in
    // the set, so callers drop it.
    DbError stepError, unreadable;
    while (st.next(&stepError)) {
        Row row;
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = st.value(i, set->types[i], &unreadable);
        set->rows.append(std::move(row));
    }
    if (stepError || unreadable) {
        if (error)
            *error = stepError ? stepError : unreadable;
        return false;
    }
    return true;
}

// Values are joined in their storage form, each followed by a separator, so that "ab", "c" and
// "a", "bc" give different keys.
QString relationKey(const Row &row, const QVector<int> &columns)
{
    QString key;
    for (int c : columns) {
        key += Database::toStorage(row.values.value(c)).toString();
        key += QChar(0x1f);
    }
    return key;
}

QVector<int> indexesOf(const RowSet &set, const QStringList &columns)
{
    QVector<int> result;
    for (const QString &c : columns)
        result << set.columnIndex(c);
    return result;
}

// Above this many parent rows a related level reads its query once and shares
// the rows out rather than running the narrowed query per parent.
constexpr int kPerParentLimit = 8;

// The sets stand in the order of the parents handed to buildLevel(), and completeRows() pairs them
// by index. The top level has no parents and holds a single set.
struct Level {
    QVector<std::shared_ptr<RowSet>> perParent;  // one set per parent row
};

bool buildLevel(Database &db, const Shape &shape, const RowSet *parentSet, const QVector<const Row *> &parents,
                const QVariantList &params, Level *out, DbError *error);

// The rows of a Query level for each parent, before their own children.
bool fetchQueryRows(Database &db, const Shape &shape, const RowSet *parentSet, const QVector<const Row *> &parents,
                    const QVariantList &params, Level *out, DbError *error)
{
    out->perParent.clear();
    auto makeSet = [&shape]() {
        auto s = std::make_shared<RowSet>();
        s->name = shape.name;
        return s;
    };
    if (!parentSet || shape.relateParent.isEmpty()) {
        // Top level (or an unrelated child): one run, the same rows for all.
        Statement st(db, shape.sql, error);
        // The command's values belong to the top statement alone; an unrelated child runs with
        // none.
        if (!st.isValid() || !st.bind(parentSet ? QVariantList() : params, error))
            return false;
        auto set = makeSet();
        if (!readStatement(st, set.get(), true, error))
            return false;
        // Each further parent gets a copy, because completeRows() adds children and computed
        // columns to every set: one set shared by two parents would get each computed column
        // twice.
        for (int i = 0; i < std::max<qsizetype>(1, parents.size()); ++i)
            out->perParent << (i == 0 ? set : std::make_shared<RowSet>(*set));
        return true;
    }

    const QVector<int> parentColumns = indexesOf(*parentSet, shape.relateParent);
    // With 8 parents the narrowed statement runs 8 times; with 9 the full one runs once and its
    // rows are shared out by key.
    if (!shape.perParentSql.isEmpty() && parents.size() <= kPerParentLimit) {
        Statement st(db, shape.perParentSql, error);
        if (!st.isValid())
            return false;
        bool first = true;
        QStringList columns;
        QVector<std::optional<LogicalType>> types;
        for (const Row *parent : parents) {
            QVariantList keys;
            for (int c : parentColumns)
                keys << parent->values.value(c);
            if (!st.bind(keys, error))
                return false;
            auto set = makeSet();
            // Only the first run reads the column names and types; the later sets take them over,
            // as they come from the same statement.
            if (!first) {
                set->columns = columns;
                set->types = types;
            }
            if (!readStatement(st, set.get(), first, error))
                return false;
            if (first) {
                columns = set->columns;
                types = set->types;
                first = false;
            }
            out->perParent << set;
        }
        return true;
    }

    Statement st(db, shape.sql, error);
    if (!st.isValid() || !st.bind({}, error))
        return false;
    RowSet all;
    if (!readStatement(st, &all, true, error))
        return false;
    const QVector<int> childColumns = indexesOf(all, shape.relateChild);
    // Holds row indexes in the order the query gave them, so each parent's rows keep that order.
    // relateParent and relateChild must list their columns in matching order, or the keys never
    // meet.
    QHash<QString, QVector<int>> byKey;
    for (int i = 0; i < all.rows.size(); ++i)
        byKey[relationKey(all.rows[i], childColumns)].append(i);
    for (const Row *parent : parents) {
        auto set = makeSet();
        set->columns = all.columns;
        set->types = all.types;
        const auto it = byKey.constFind(relationKey(*parent, parentColumns));
        if (it != byKey.cend()) {
            set->rows.reserve(it->size());
            for (int i : *it)
                set->rows.append(all.rows[i]);
        }
        out->perParent << set;
    }
    return true;
}

// Empty values are skipped, and a column with nothing but empties gives an empty result, not 0: 2,
// empty and 3 sum to 5, but two empties sum to empty.
QVariant aggregateOver(const RowSet *set, const Aggregate &a)
{
    if (!set)
        return QVariant();
    const int c = set->columnIndex(a.column);
    if (c < 0)
        return QVariant();
    const bool money = set->types.value(c) == LogicalType::Money;
    QVariant result;
    Money moneySum;
    double sum = 0;
    bool beyondMoney = false;
    bool any = false;
    for (const Row &r : set->rows) {
        const QVariant v = r.values.value(c);
        if (!v.isValid() || v.isNull())
            continue;
        if (a.function == Aggregate::Sum) {
            // Amounts are summed exactly while the total stays in range, and
            // the rest approximately, so a total too large still shows.
            std::optional<Money> exact;
            // When plus() gives no result, that amount goes to the approximate sum and moneySum
            // keeps its last exact total. Later amounts that fit are still added exactly; at the
            // end both parts are added as a double.
            if (money && (exact = moneySum.plus(v.value<Money>()))) {
                moneySum = *exact;
            } else {
                beyondMoney = money;
                sum += money ? v.value<Money>().toDouble() : v.toDouble();
            }
        } else if (!any || (a.function == Aggregate::Min ? compareValues(v, result) < 0 : compareValues(v, result) > 0)) {
            result = v;
        }
        any = true;
    }
    if (!any)
        return QVariant();
    if (a.function == Aggregate::Sum)
        return money && !beyondMoney ? QVariant::fromValue(moneySum) : QVariant(money ? moneySum.toDouble() + sum : sum);
    return result;
}

std::optional<LogicalType> aggregateType(const RowSet *set, const Aggregate &a)
{
    if (auto t = Schema::aliasType(a.name))
        return t;
    const int c = set ? set->columnIndex(a.column) : -1;
    return c >= 0 ? set->types.value(c) : std::nullopt;
}

// Gives every row of the sets its child row sets and computed columns.
bool completeRows(Database &db, const Shape &shape, QVector<std::shared_ptr<RowSet>> &sets, const QVariantList &params,
                  DbError *error)
{
    // These pointers go into the rows of the sets themselves, so no set may gain or lose rows
    // until the children are attached.
    QVector<const Row *> all;
    const RowSet *proto = sets.isEmpty() ? nullptr : sets.first().get();
    for (auto &s : sets) {
        s->childNames.clear();
        for (const Shape &c : shape.children)
            s->childNames << c.name;
        for (Row &r : s->rows) {
            r.children.resize(shape.children.size());
            all << &r;
        }
    }
    // No rows at this level: nothing to relate children to (and a child
    // must not run as if it were the top level, with the command's values).
    for (int ci = 0; ci < shape.children.size() && !all.isEmpty(); ++ci) {
        Level level;
        if (!buildLevel(db, shape.children[ci], proto, all, params, &level, error))
            return false;
        // The rows belong to the sets passed in, which may be changed; they are const only because
        // buildLevel() takes its parents so.
        for (int i = 0; i < all.size(); ++i)
            const_cast<Row *>(all[i])->children[ci] = level.perParent.value(i);
    }
    if (!shape.aggregates.isEmpty()) {
        for (auto &s : sets) {
            for (const Aggregate &a : shape.aggregates) {
                const int childIdx = s->childIndex(a.childName);
                // Serves only to find the type of the computed column: the first child set that
                // has columns will do.
                const RowSet *sample = nullptr;
                for (const Row &r : s->rows) {
                    if (childIdx >= 0 && r.children.value(childIdx) && !r.children[childIdx]->columns.isEmpty()) {
                        sample = r.children[childIdx].get();
                        break;
                    }
                }
                s->columns << a.name;
                s->types << aggregateType(sample, a);
                // Every row gets a value, even an empty one where the child is missing, so that
                // values stay in step with columns.
                for (Row &r : s->rows)
                    r.values << aggregateOver(childIdx >= 0 ? r.children.value(childIdx).get() : nullptr, a);
            }
        }
    }
    return true;
}

bool buildLevel(Database &db, const Shape &shape, const RowSet *parentSet, const QVector<const Row *> &parents,
                const QVariantList &params, Level *out, DbError *error)
{
    if (shape.kind == Shape::Query) {
        if (!fetchQueryRows(db, shape, parentSet, parents, params, out, error))
            return false;
        return completeRows(db, shape, out->perParent, params, error);
    }

    // Group: build the member level, then gather its rows under group rows.
    if (shape.children.size() != 1) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("a grouping needs exactly one row set"));
        return false;
    }
    const Shape &members = shape.children.first();
    Level inner;
    // The parents are passed straight through, so the member rows are related to the parent of the
    // group, not to the group rows, which do not exist yet.
    if (!buildLevel(db, members, parentSet, parents, params, &inner, error))
        return false;
    out->perParent.clear();
    for (const auto &memberSet : inner.perParent) {
        auto groups = std::make_shared<RowSet>();
        groups->name = shape.name;
        const QVector<int> byColumns = indexesOf(*memberSet, shape.groupBy);
        for (int i = 0; i < shape.groupBy.size(); ++i) {
            groups->columns << shape.groupBy[i];
            groups->types << (byColumns[i] >= 0 ? memberSet->types.value(byColumns[i]) : std::nullopt);
        }
        groups->childNames << members.name;
        QHash<QString, int> groupOf;
        for (const Row &r : memberSet->rows) {
            // Lower case makes "Paint" and "PAINT" one group, which shows the spelling of its
            // first row. Groups stand in the order they first appear, and their rows need not be
            // adjacent.
            const QString key = relationKey(r, byColumns).toLower();
            auto it = groupOf.find(key);
            if (it == groupOf.end()) {
                Row g;
                for (int c : byColumns)
                    g.values << r.values.value(c);
                auto set = std::make_shared<RowSet>();
                set->name = members.name;
                set->columns = memberSet->columns;
                set->types = memberSet->types;
                set->childNames = memberSet->childNames;
                g.children << set;
                // The size before the append is the index the new group row will have: 0 for the
                // first, 1 for the second.
                it = groupOf.insert(key, int(groups->rows.size()));
                groups->rows << g;
            }
            groups->rows[*it].children[0]->rows << r;
        }
        out->perParent << groups;
    }
    // Computed columns of the group rows.
    if (!shape.aggregates.isEmpty()) {
        for (auto &s : out->perParent) {
            for (const Aggregate &a : shape.aggregates) {
                // Any group will do as the sample, as all of them carry the member set's columns.
                // The aggregate's childName is not looked at here: a group has just one child set.
                const RowSet *sample = s->rows.isEmpty() ? nullptr : s->rows.first().children.value(0).get();
                s->columns << a.name;
                s->types << aggregateType(sample, a);
                for (Row &r : s->rows)
                    r.values << aggregateOver(r.children.value(0).get(), a);
            }
        }
    }
    return true;
}

} // namespace

std::shared_ptr<RowSet> runQuery(Database &db, const QString &name, const QString &sql, const QVariantList &params,
                                 DbError *error)
{
    Statement st(db, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return nullptr;
    auto set = std::make_shared<RowSet>();
    set->name = name;
    if (!readStatement(st, set.get(), true, error))
        return nullptr;
    return set;
}

// Without a parent set the first statement reached takes params. The result is the one top set,
// and null means failure; a query that finds nothing gives a set without rows.
std::shared_ptr<RowSet> runShape(Database &db, const Shape &shape, const QVariantList &params, DbError *error)
{
    Level level;
    if (!buildLevel(db, shape, nullptr, {}, params, &level, error))
        return nullptr;
    return level.perParent.value(0);
}

} // namespace RowSets
