#pragma once

#include "db/DbError.h"
#include "db/Schema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

class Database;
struct RowSet;

// One row of a report row set: its values (program values: Money, QDate,
// bool, double, text) and, per child row set of its level, the related rows.
struct Row
{
    QVector<QVariant> values;
    QVector<std::shared_ptr<RowSet>> children;  // parallel to RowSet::childNames
};

// A client-side snapshot of a query, possibly hierarchical: every row of a
// level carries the row sets of the level below it.  Reports only read these.
struct RowSet
{
    QString name;
    QStringList columns;
    QVector<std::optional<LogicalType>> types;
    QStringList childNames;
    QVector<Row> rows;

    int columnIndex(const QString &column) const;  // case-insensitive; -1 if absent
    int childIndex(const QString &childName) const;
    QVariant value(int row, const QString &column) const;
    // The child row set of one row; an empty set (never null) when the row
    // has no such child.
    std::shared_ptr<const RowSet> child(int row, const QString &childName) const;

    // Orders the rows by one column, ascending, without running the query
    // again.  Text compares without regard to letter case; empty values first.
    void sortBy(const QString &column);
};

// How a hierarchical command is built from plain queries related in memory.
//
// A Query level runs one SELECT.  At the top it takes the command's
// parameters; below, its rows are related to the parent row on the columns
// of relateChild/relateParent (child rows whose relateChild columns equal the
// parent's relateParent columns).  When a parent level has few rows the
// level runs perParentSql once per parent row (the same query narrowed to the
// related columns, their values bound); otherwise it runs sql once and shares
// the rows out.
//
// A Group level has exactly one Query child: it runs that child (related to
// the group's own parent) and gives one group row per distinct value of the
// groupBy columns, in the order of first appearance; each group row carries
// those columns and, as its child, the rows of the group.
//
// Aggregates add computed columns to the rows of a level: the sum, minimum
// or maximum of a column over a child row set.  Over no rows the value is
// empty (null), not zero.
struct Aggregate
{
    enum Function { Sum, Min, Max };
    QString name;
    Function function = Sum;
    QString childName;
    QString column;
};

struct Shape
{
    enum Kind { Query, Group };
    QString name;
    Kind kind = Query;
    QString sql;
    QString perParentSql;
    QStringList relateParent;
    QStringList relateChild;
    QStringList groupBy;
    QList<Aggregate> aggregates;
    QList<Shape> children;

    static Shape query(const QString &name, const QString &sql) { Shape s; s.name = name; s.sql = sql; return s; }
    Shape &relatedOn(const QStringList &parentColumns, const QStringList &childColumns, const QString &narrowedSql)
    {
        relateParent = parentColumns;
        relateChild = childColumns;
        perParentSql = narrowedSql;
        return *this;
    }
    Shape &child(const Shape &c) { children << c; return *this; }
    Shape &aggregate(const QString &n, Aggregate::Function f, const QString &childName, const QString &column)
    {
        aggregates << Aggregate{n, f, childName, column};
        return *this;
    }
    static Shape group(const QString &name, const QStringList &by, const Shape &rows)
    {
        Shape s;
        s.name = name;
        s.kind = Group;
        s.groupBy = by;
        s.children << rows;
        return s;
    }
};

namespace RowSets {

// Runs one plain SELECT with bound parameters and returns its rows, typed by
// the columns they come from (or by the known names of computed values).
std::shared_ptr<RowSet> runQuery(Database &db, const QString &name, const QString &sql, const QVariantList &params,
                                 DbError *error);

// Builds a hierarchical result.
std::shared_ptr<RowSet> runShape(Database &db, const Shape &shape, const QVariantList &params, DbError *error);

} // namespace RowSets
