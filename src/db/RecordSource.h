#pragma once

#include "db/StoredOrder.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class Database;

// A record set's source taken apart, and the statements built from it.
//
// A source is a table name or a SELECT.  One that reads plain rows of one
// table (no DISTINCT, joins, grouping, sums or LIMIT at its own level; a
// scalar subquery in its column list or condition does not count) is keyed:
// each row is read with its table key first, and the values of its ORDER BY
// terms after it, so that a later read can continue after the last row read
// and a row can be written back by its key.
class RecordSource
{
public:
    // One term of the source's ORDER BY.
    struct OrderTerm {
        QString expression;
        bool descending = false;
    };

    // The name of the key column a keyed source's rows carry first.
    static const QString &keyColumn();
    // A name in double quotes.
    static QString quoted(const QString &identifier);
    // Whether text is a plain name (letters, digits and underscores).
    static bool isPlainIdentifier(const QString &text);
    // "*" of a table as the login's role may read it: every column, or the
    // columns it may read where some are hidden from it.
    static QString readableColumns(const Database *db, const QString &table);

    RecordSource() = default;
    explicit RecordSource(const QString &source);

    bool isKeyed() const { return m_keyed; }
    // The table a source of plain rows reads, as the source names it; empty
    // for any other source.
    const QString &baseTable() const { return m_baseTable; }
    const QString &selectList() const { return m_selectList; }
    // The column list as run: "*" stands for the columns the login's role
    // may read (db decides), anything else as the source gives it.
    QString columnList(const Database *db) const;
    const QString &orderBy() const { return m_orderBy; }
    const QVector<OrderTerm> &orderTerms() const { return m_orderTerms; }
    // Leading result columns not shown: the key and the order terms' values.
    int hiddenColumns() const { return m_hidden; }
    // Whether a read in the source's order can continue after a row by value.
    bool isContinuable() const { return m_orderBy.isEmpty() || !m_orderTerms.isEmpty(); }
    // Gives up continuing by value (an order term the engine cannot read as
    // a value, such as a result column's name).
    void dropOrderTerms();

    // The source as run: a keyed source with its key first (and its order
    // terms' values after it when asked), ordered by its key last so that
    // rows that tie on the source's own order come in the same order every
    // time (no ORDER BY at all when not ordered).  db decides the columns of
    // "*" the login may read.
    QString selectSql(const Database *db, bool withOrderValues, bool ordered = true) const;
    // The keyed source limited to the rows after a row read: in its order,
    // after that row's order values (as stored), then after its key.  The
    // parameters are the source's, then the row's; pageSize > 0 adds a
    // LIMIT of that many rows.  db decides the columns of "*", as above.
    QString continuationSql(const Database *db, qint64 lastKey, const QVariantList &lastOrderValues, const QVariantList &sourceParams,
                            int pageSize, QVariantList *params) const;

    // Whether the rest of a source the file engine sorts can be read in
    // table order and put in order here (StoredOrder): every order term is a
    // column of the base table with a collation StoredOrder follows, and no
    // result column of that name (columns, with the base-table column each
    // shows in originColumns) shows something else.  The terms, else none.
    std::optional<QVector<StoredOrder::Term>> orderHere(Database &db, const QStringList &columns,
                                                        const QStringList &originColumns) const;

private:
    QString m_source;
    QString m_baseTable;
    bool m_keyed = false;
    QString m_selectList;  // the source's column list
    QString m_where;       // the source's condition, or empty
    QString m_orderBy;     // the source's ORDER BY terms as written, or empty
    QVector<OrderTerm> m_orderTerms;  // empty when the order cannot be continued by value
    int m_hidden = 0;
};
