#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

class Statement;

// One row of a query kept as the engine stored it, packed into one byte
// array: per value a kind byte, then the number (4 or 8 bytes) or the length
// and UTF-8 bytes of a text.  A large result then costs about what it holds
// in the file, and values become program values only when they are read.
class StoredRow
{
public:
    StoredRow() = default;
    // Columns first .. first + count - 1 of the statement's current row.
    static StoredRow fromStatement(const Statement &st, int first, int count);
    // Values in storage form (Database::toStorage).
    static StoredRow fromValues(const QVector<QVariant> &stored);

    // The value of one column in storage form (null past the last).
    QVariant value(int column) const;
    QVector<QVariant> values() const;
    qsizetype byteSize() const { return m_data.size(); }

private:
    QByteArray m_data;
};
