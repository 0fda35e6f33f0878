#pragma once

#include "db/Database.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

// The rows of a query kept as the engine stored them, packed one after the
// other into large blocks: per value a kind byte, then the number (1, 4 or 8
// bytes) or the length and UTF-8 bytes of a text.  A large result then costs
// about what it holds in the file, and a value becomes a program value only
// when it is read.  A row is addressed by the handle append() returns.
class StoredRows
{
public:
    // One value of a statement's current row, as the engine holds it.
    struct Cell {
        Statement::StorageClass kind = Statement::StorageClass::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;  // text (UTF-8) or blob
    };
    using Handle = quint64;

    Handle append(const Cell *cells, int count);
    // Values in storage form (Database::toStorage).
    Handle append(const QVector<QVariant> &stored);
    void clear();

    // One value in storage form (null past the row's last).
    QVariant value(Handle row, int column) const;
    QVector<QVariant> values(Handle row) const;

private:
    static constexpr qsizetype BlockSize = 256 * 1024;
    char *reserve(qsizetype size, Handle *handle);

    QVector<QByteArray> m_blocks;
    qsizetype m_used = 0;  // of the last block
};
