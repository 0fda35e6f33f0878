#pragma once

#include "db/Database.h"
#include "db/Money.h"

#include <QDate>

// Reading the columns of a row of the invoicing queries by their type.
namespace InvoiceRead {

inline Money money(const Statement &st, int i, DbError *error)
{
    return st.value(i, LogicalType::Money, error).value<Money>();
}
inline QDate date(const Statement &st, int i, DbError *error)
{
    return st.value(i, LogicalType::Date, error).toDate();
}
inline double number(const Statement &st, int i, DbError *error)
{
    return st.value(i, LogicalType::Number, error).toDouble();
}
inline qint64 whole(const Statement &st, int i)
{
    return st.raw(i).toLongLong();
}
inline QString text(const Statement &st, int i)
{
    return st.raw(i).toString();
}

// Runs sql with params and calls row(st) for each row; false on any error.
template <typename RowFn>
bool each(Database &db, const QString &sql, const QVariantList &params, DbError *error, RowFn row)
{
    Statement st(db, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return false;
    DbError e;
    while (st.next(&e)) {
        row(st, &e);
        if (e)
            break;
    }
    if (e) {
        if (error)
            *error = e;
        return false;
    }
    return true;
}

} // namespace InvoiceRead
