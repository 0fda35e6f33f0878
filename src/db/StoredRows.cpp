/*
 * Stores many rows back to back in large blocks and gives out a handle for each. append() measures
 * a row, reserve() finds its place, and write() fills it; value() and values() go from the handle
 * through rowAt() to the bytes. Each block records when it was last written or read, and
 * dropLeastUsed() frees the stalest one to save memory. A dropped block keeps its place in the
 * list as an empty entry, so the handles of other rows stay good.
 */
#include "db/StoredRows.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

enum Kind : char { Null, Int8, Int32, Int64, Real, ShortText, Text, Blob };

template<typename T>
void put(char *&at, T value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

template<typename T>
T get(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Used to pick the narrowest integer kind: 127 fits one byte, 128 needs four, 3000000000 needs
// eight.
template<typename T>
bool fits(qint64 v)
{
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

using Cell = StoredRows::Cell;
using S = Statement::StorageClass;

// Must agree with write() to the byte, because reserve() sets aside exactly this sum. A text of
// 255 bytes takes 1 + 1 + 255 = 257, one of 256 bytes takes 1 + 4 + 256 = 261. Blobs have no short
// form.
qsizetype sizeOf(const Cell &c)
{
    switch (c.kind) {
    case S::Null: return 1;
    case S::Integer: return 1 + (fits<qint8>(c.integer) ? 1 : fits<qint32>(c.integer) ? 4 : 8);
    case S::Real: return 1 + 8;
    case S::Text: return (c.bytes.size() < 256 ? 2 : 5) + c.bytes.size();
    case S::Blob: return 5 + c.bytes.size();
    }
    return 1;
}

// Moves the position to where the next cell starts.
void write(char *&at, const Cell &c)
{
    switch (c.kind) {
    case S::Null:
        *at++ = Null;
        return;
    case S::Integer:
        if (fits<qint8>(c.integer)) {
            *at++ = Int8;
            put(at, qint8(c.integer));
        } else if (fits<qint32>(c.integer)) {
            *at++ = Int32;
            put(at, qint32(c.integer));
        } else {
            *at++ = Int64;
            put(at, c.integer);
        }
        return;
    case S::Real:
        *at++ = Real;
        put(at, c.real);
        return;
    case S::Text:
    case S::Blob:
        if (c.kind == S::Text && c.bytes.size() < 256) {
            *at++ = ShortText;
            put(at, quint8(c.bytes.size()));
        } else {
            *at++ = c.kind == S::Text ? Text : Blob;
            put(at, quint32(c.bytes.size()));
        }
        if (!c.bytes.isEmpty())
            std::memcpy(at, c.bytes.data(), size_t(c.bytes.size()));
        at += c.bytes.size();
        return;
    }
}

void skip(const char *&at)
{
    switch (Kind(*at++)) {
    case Null: return;
    case Int8: at += 1; return;
    case Int32: at += 4; return;
    case Int64:
    case Real: at += 8; return;
    case ShortText: {
        const quint8 n = get<quint8>(at);
        at += n;
        return;
    }
    case Text:
    case Blob: {
        const quint32 n = get<quint32>(at);
        at += n;
        return;
    }
    }
}

// Takes the position by value, so the caller's stays on the kind byte; values() calls skip()
// afterwards to move on.
QVariant read(const char *at)
{
    switch (Kind(*at++)) {
    case Null: return QVariant();
    case Int8: return QVariant::fromValue<qlonglong>(get<qint8>(at));
    case Int32: return QVariant::fromValue<qlonglong>(get<qint32>(at));
    case Int64: return QVariant::fromValue<qlonglong>(get<qint64>(at));
    case Real: return get<double>(at);
    case ShortText: {
        const quint8 n = get<quint8>(at);
        return QString::fromUtf8(at, n);
    }
    case Text: {
        const quint32 n = get<quint32>(at);
        return QString::fromUtf8(at, qsizetype(n));
    }
    case Blob: {
        const quint32 n = get<quint32>(at);
        return QByteArray(at, qsizetype(n));
    }
    }
    return QVariant();
}

} // namespace

// Fills only the member that belongs to the kind. A text or blob cell points at the statement's
// own bytes, so it has to be used before the statement moves to another row.
void StoredRows::readCell(const Statement &st, int i, Cell *cell)
{
    cell->kind = st.storageClass(i);
    switch (cell->kind) {
    case S::Null: break;
    case S::Integer: cell->integer = st.integer(i); break;
    case S::Real: cell->real = st.real(i); break;
    case S::Text:
    case S::Blob: cell->bytes = st.bytes(i); break;
    }
}

// Room for one row: in the last block, or in a new one.  A row never spans
// blocks; one larger than a block gets a block of its own.
char *StoredRows::reserve(qsizetype size, Handle *handle)
{
    // Only the last block is ever filled. When a row does not fit, the rest of that block stays
    // unused and the offset starts again at 0.
    if (m_blocks.isEmpty() || m_used + size > m_blocks.last().size()) {
        m_blocks.append(QByteArray(qMax(size, BlockSize), Qt::Uninitialized));
        m_heldBytes += m_blocks.last().size();
        // Keeps one entry per block, at the same index as in m_blocks.
        m_lastUse.push_back(0);
        m_used = 0;
    }
    m_lastUse.back() = ++m_clock;
    m_appendedBytes += size;
    ++m_appendedRows;
    *handle = (Handle(m_blocks.size() - 1) << 32) | Handle(m_used);
    char *at = m_blocks.last().data() + m_used;
    m_used += size;
    return at;
}

StoredRows::Handle StoredRows::append(const Cell *cells, int count)
{
    // Starts with the two bytes of the value count, which lets a reader tell a column past the end
    // from the start of the next row.
    qsizetype size = sizeof(quint16);
    for (int i = 0; i < count; ++i)
        size += sizeOf(cells[i]);
    Handle handle = 0;
    char *at = reserve(size, &handle);
    put(at, quint16(count));
    for (int i = 0; i < count; ++i)
        write(at, cells[i]);
    return handle;
}

StoredRows::Handle StoredRows::append(const QVector<QVariant> &stored)
{
    QVector<Cell> cells(stored.size());
    QVector<QByteArray> texts(stored.size());  // keeps the bytes the cells point at
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QVariant &v = stored[i];
        Cell &c = cells[i];
        if (!v.isValid() || v.isNull()) {
            c.kind = S::Null;
        } else if (v.typeId() == QMetaType::Double) {
            c.kind = S::Real;
            c.real = v.toDouble();
        } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            c.kind = v.typeId() == QMetaType::QString ? S::Text : S::Blob;
            texts[i] = c.kind == S::Text ? v.toString().toUtf8() : v.toByteArray();
            c.bytes = texts[i];
        } else {
            c.kind = S::Integer;
            c.integer = v.toLongLong();
        }
    }
    return append(cells.constData(), int(cells.size()));
}

// Handles given out before must not be used again: block numbers restart at 0, so an old handle
// could point into a new row.
void StoredRows::clear()
{
    m_blocks.clear();
    m_lastUse.clear();
    m_used = 0;
    m_heldBytes = 0;
    m_appendedBytes = 0;
    m_appendedRows = 0;
}

bool StoredRows::isHeld(Handle row) const
{
    const qsizetype block = qsizetype(row >> 32);
    // A block in use is never empty, as it was made for a row of at least two bytes; emptiness
    // therefore means dropped. Asking here does not count as a use.
    return block < m_blocks.size() && !m_blocks[block].isEmpty();
}

// Frees at most one block per call and returns false when none can go. Blocks holding a row in
// `keep` are passed over. With last uses 5, 2 and 9 followed by the last block, block 1 goes, or
// block 0 if block 1 is kept.
bool StoredRows::dropLeastUsed(const QVector<Handle> &keep)
{
    auto kept = [&](qsizetype block) {
        return std::any_of(keep.begin(), keep.end(), [block](Handle h) { return qsizetype(h >> 32) == block; });
    };
    qsizetype oldest = -1;
    // Stops short of the last block, which reserve() is still filling.
    for (qsizetype b = 0; b + 1 < m_blocks.size(); ++b) {
        if (m_blocks[b].isEmpty() || kept(b))
            continue;
        if (oldest < 0 || m_lastUse[size_t(b)] < m_lastUse[size_t(oldest)])
            oldest = b;
    }
    if (oldest < 0)
        return false;
    m_heldBytes -= m_blocks[oldest].size();
    // Emptied rather than removed, since removal would shift the later blocks and break their
    // handles.
    m_blocks[oldest] = QByteArray();
    return true;
}

// The row's bytes (its value count first), or null when it is not held.
const char *StoredRows::rowAt(Handle row) const
{
    const qsizetype block = qsizetype(row >> 32);
    if (block >= m_blocks.size() || m_blocks[block].isEmpty())
        return nullptr;
    // Reading counts as a use, so even these const calls change the shared clock and the order of
    // dropping. The pointer returned holds only while the block does.
    m_lastUse[size_t(block)] = ++m_clock;
    return m_blocks[block].constData() + (row & 0xffffffffu);
}

// Gives a null variant for a row no longer held or a column out of range, just as for a stored
// null; isHeld() tells a dropped row apart.
QVariant StoredRows::value(Handle row, int column) const
{
    const char *at = rowAt(row);
    if (!at)
        return QVariant();
    const int count = get<quint16>(at);
    if (column < 0 || column >= count)
        return QVariant();
    for (int c = 0; c < column; ++c)
        skip(at);
    return read(at);
}

// An empty list means the row is not held or was stored with no values.
QVector<QVariant> StoredRows::values(Handle row) const
{
    const char *at = rowAt(row);
    if (!at)
        return {};
    const int count = get<quint16>(at);
    QVector<QVariant> out;
    out.reserve(count);
    for (int c = 0; c < count; ++c) {
        out << read(at);
        skip(at);
    }
    return out;
}
