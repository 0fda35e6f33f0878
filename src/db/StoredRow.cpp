/*
 * Packs a row of values into one byte array and reads them back as variants. Both builders write
 * the same layout: a kind byte, then a fixed-size number or a four-byte length with its bytes, one
 * value after another. No count or column offsets are stored, so a reader starts at the first byte
 * and walks forward, and the end of the array marks the end of the row. A change to the layout has
 * to be made in both builders and in skip() and read() alike.
 */
#include "db/StoredRow.h"

#include "db/Database.h"

#include <cstring>
#include <limits>

namespace {

enum Kind : char { Null, Int32, Int64, Real, Text, Blob };

// Copies byte by byte because a value follows a kind byte or a text and so may lie at an unaligned
// address. Moves the position past what it wrote; the caller provides the room.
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

// Decides between four and eight bytes: 2147483647 still takes four, 2147483648 takes eight.
bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Skips one value; returns its kind.
Kind skip(const char *&at)
{
    const Kind kind = Kind(*at++);
    switch (kind) {
    case Null: break;
    case Int32: at += sizeof(qint32); break;
    case Int64:
    case Real: at += sizeof(qint64); break;
    case Text:
    case Blob: {
        const quint32 n = get<quint32>(at);
        at += n;
        break;
    }
    }
    return kind;
}

// Leaves the position at the next value's kind byte, as skip() does. Both integer widths come back
// as qlonglong, so the packing does not show in the variant's type.
QVariant read(const char *&at)
{
    switch (Kind(*at++)) {
    case Null: return QVariant();
    case Int32: return QVariant::fromValue<qlonglong>(get<qint32>(at));
    case Int64: return QVariant::fromValue<qlonglong>(get<qint64>(at));
    case Real: return get<double>(at);
    case Text: {
        const quint32 n = get<quint32>(at);
        const QString text = QString::fromUtf8(at, qsizetype(n));
        at += n;
        return text;
    }
    case Blob: {
        const quint32 n = get<quint32>(at);
        const QByteArray blob(at, qsizetype(n));
        at += n;
        return blob;
    }
    }
    return QVariant();
}

} // namespace

// Runs over the columns twice, first adding up sizes and then writing. Both passes must choose the
// same width for a value, since the array is allocated uninitialized and written without bounds
// checks. The values 7, "ab" and null take 3 kind bytes, 4 for the number and 4 + 2 for the text:
// 13 in all.
StoredRow StoredRow::fromStatement(const Statement &st, int first, int count)
{
    using S = Statement::StorageClass;
    // Measure first, so that each row is one exact allocation.
    qsizetype size = count;
    for (int i = first; i < first + count; ++i) {
        switch (st.storageClass(i)) {
        case S::Null: break;
        case S::Integer: size += fitsInt32(st.integer(i)) ? sizeof(qint32) : sizeof(qint64); break;
        case S::Real: size += sizeof(double); break;
        case S::Text:
        case S::Blob: size += sizeof(quint32) + st.bytes(i).size(); break;
        }
    }
    StoredRow row;
    row.m_data = QByteArray(size, Qt::Uninitialized);
    char *at = row.m_data.data();
    for (int i = first; i < first + count; ++i) {
        switch (st.storageClass(i)) {
        case S::Null:
            *at++ = Null;
            break;
        case S::Integer: {
            const qint64 v = st.integer(i);
            if (fitsInt32(v)) {
                *at++ = Int32;
                put(at, qint32(v));
            } else {
                *at++ = Int64;
                put(at, v);
            }
            break;
        }
        case S::Real:
            *at++ = Real;
            put(at, st.real(i));
            break;
        case S::Text:
        case S::Blob: {
            const QByteArrayView bytes = st.bytes(i);
            *at++ = st.storageClass(i) == S::Text ? Text : Blob;
            put(at, quint32(bytes.size()));
            if (!bytes.isEmpty())
                std::memcpy(at, bytes.data(), size_t(bytes.size()));
            at += bytes.size();
            break;
        }
        }
    }
    return row;
}

// Builds the same layout by appending, since no size is measured beforehand. A variant that is not
// null, a double, a string or a byte array is stored as a whole number through toLongLong().
StoredRow StoredRow::fromValues(const QVector<QVariant> &stored)
{
    StoredRow row;
    for (const QVariant &v : stored) {
        QByteArray item;
        char kind = Null;
        if (!v.isValid() || v.isNull()) {
            kind = Null;
        } else if (v.typeId() == QMetaType::Double) {
            kind = Real;
            item.resize(sizeof(double));
            char *at = item.data();
            put(at, v.toDouble());
        } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            const bool text = v.typeId() == QMetaType::QString;
            kind = text ? Text : Blob;
            const QByteArray bytes = text ? v.toString().toUtf8() : v.toByteArray();
            item.resize(sizeof(quint32));
            char *at = item.data();
            put(at, quint32(bytes.size()));
            item += bytes;
        } else {
            const qint64 n = v.toLongLong();
            kind = fitsInt32(n) ? Int32 : Int64;
            item.resize(kind == Int32 ? sizeof(qint32) : sizeof(qint64));
            char *at = item.data();
            if (kind == Int32)
                put(at, qint32(n));
            else
                put(at, n);
        }
        row.m_data += kind;
        row.m_data += item;
    }
    // Appending may have left spare capacity, which a kept row would go on holding.
    row.m_data.squeeze();
    return row;
}

QVariant StoredRow::value(int column) const
{
    if (column < 0)
        return QVariant();
    const char *at = m_data.constData();
    const char *end = at + m_data.size();
    // Values differ in length, so a column is found only by passing those before it; the cost
    // grows with its number. Reaching the end early means the row has fewer columns.
    for (int c = 0; c < column && at < end; ++c)
        skip(at);
    return at < end ? read(at) : QVariant();
}

QVector<QVariant> StoredRow::values() const
{
    QVector<QVariant> out;
    const char *at = m_data.constData();
    const char *end = at + m_data.size();
    while (at < end)
        out << read(at);
    return out;
}
