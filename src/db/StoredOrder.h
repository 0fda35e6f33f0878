#pragma once

#include "db/StoredRows.h"

#include <QByteArray>
#include <QVector>
#include <optional>
#include <vector>

// Puts rows in the order the file engine's ORDER BY gives stored values of
// plain columns: empty values first, then numbers by value, then texts by
// the column's collation (byte by byte, or with the letters A to Z taken as
// a to z; a text that begins another comes first), then blobs byte by byte.
// A descending term reverses its own order; rows that tie on every term come
// in the order of their keys, as a source ordered by its terms and then its
// key does.
//
// A large result is read in table order and sorted here: the engine's own
// sort builds a record of every column for each row, which costs more than
// reading the rows.
class StoredOrder
{
public:
    // The engine's collations this class can follow.
    enum class Collation { Binary, NoCase };
    struct Term {
        bool descending = false;
        Collation collation = Collation::Binary;
    };
    // The collation of that name (BINARY or NOCASE, in any letter case).
    static std::optional<Collation> collationNamed(const char *name);

    explicit StoredOrder(QVector<Term> terms);

    int termCount() const { return int(m_terms.size()); }
    // One row's key and its order terms' values (termCount() of them).
    void append(qint64 key, const StoredRows::Cell *values);

    // The positions of the appended rows (from 0, in the order appended),
    // in order.
    std::vector<int> sortedPositions() const;

private:
    // 16 bytes a value: a large result's order values cost little beside
    // its rows.
    struct Value {
        union {
            qint64 integer;
            double real;
            qint64 offset;  // of a text or blob in m_bytes
        };
        qint32 length;  // of a text or blob
        Statement::StorageClass kind : 8;
        bool zeroByte : 1;  // a text holding a zero byte (NOCASE ends there)
    };
    static_assert(sizeof(Value) == 16);
    QByteArrayView bytes(const Value &value) const { return {m_bytes.constData() + value.offset, value.length}; }
    // The engine's order of two values of one term: < 0, 0 or > 0.
    int compareTerm(const Value &a, const Value &b) const;
    bool before(int a, int b) const;

    QVector<Term> m_terms;
    std::vector<qint64> m_keys;
    std::vector<Value> m_values;  // termCount() per row
    // Texts and blobs; a text of a NOCASE term is kept with A to Z as a to z,
    // so that it compares byte by byte.
    QByteArray m_bytes;
};
