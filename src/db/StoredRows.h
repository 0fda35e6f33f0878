#pragma once

#include "db/Database.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <vector>

// The rows of a query kept as the engine stored them, packed one after the
// other into large blocks: per value a kind byte, then the number (1, 4 or 8
// bytes) or the length and UTF-8 bytes of a text.  A large result then costs
// about what it holds in the file, and a value becomes a program value only
// when it is read.  A row is addressed by the handle append() returns.
//
// Whole blocks can be given up (dropLeastUsed), the one used longest ago
// first: a row in a dropped block is no longer held (isHeld) and reads as
// no values; its owner reads it again and appends it anew.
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

    // The statement's value in column i as the engine holds it (a text or
    // blob stays valid until the statement steps on).
    static void readCell(const Statement &st, int i, Cell *cell);

    Handle append(const Cell *cells, int count);
    // Values in storage form (Database::toStorage).
    Handle append(const QVector<QVariant> &stored);
    void clear();

    // One value in storage form (null past the row's last, and for a row
    // that is not held).
    QVariant value(Handle row, int column) const;
    QVector<QVariant> values(Handle row) const;

    // Whether the row's block is still held.
    bool isHeld(Handle row) const;
    // Bytes of the blocks held.
    qsizetype heldBytes() const { return m_heldBytes; }
    // What a row appended so far takes, on average (at least 1).
    qsizetype averageRowBytes() const { return m_appendedRows ? qMax<qsizetype>(1, m_appendedBytes / m_appendedRows) : 1; }
    // Gives up the block read longest ago, but never the block being filled
    // nor one holding a row of keep.  False when there is none to give up.
    bool dropLeastUsed(const QVector<Handle> &keep);

    static constexpr qsizetype BlockSize = 256 * 1024;

private:
    char *reserve(qsizetype size, Handle *handle);
    const char *rowAt(Handle row) const;

    QVector<QByteArray> m_blocks;
    // When each block was last read or written (m_clock's count).
    mutable std::vector<quint64> m_lastUse;
    mutable quint64 m_clock = 0;
    qsizetype m_used = 0;  // of the last block
    qsizetype m_heldBytes = 0;
    qsizetype m_appendedBytes = 0;
    qsizetype m_appendedRows = 0;
};
