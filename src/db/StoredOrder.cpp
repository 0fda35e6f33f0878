#include "db/StoredOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

using S = Statement::StorageClass;

// Empty values, numbers, texts, blobs: the engine's order of storage classes.
int classRank(S kind)
{
    switch (kind) {
    case S::Null: return 0;
    case S::Integer:
    case S::Real: return 1;
    case S::Text: return 2;
    case S::Blob: return 3;
    }
    return 0;
}

// A byte as the engine's NOCASE sees it: the letters A to Z as a to z,
// every other byte (of any script's UTF-8) as it is.
int foldLetter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? int(u) + ('a' - 'A') : int(u);
}

// Texts as the engine's NOCASE compares them.  Like the engine, the
// comparison of the common length ends at a zero byte.
int compareNoCase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] != 0 && foldLetter(a[i]) == foldLetter(b[i]))
        ++i;
    if (i < common) {
        if (const int c = foldLetter(a[i]) - foldLetter(b[i]))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(common)))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

template <typename T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A whole number against a real, exactly (a conversion of either to the
// other's kind could make two different values equal).
int compareIntegerWithReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto whole = static_cast<qint64>(r);
    if (i != whole)
        return i < whole ? -1 : 1;
    // Equal whole parts: the real's fraction decides.
    return compareNumbers(static_cast<double>(i), r);
}

} // namespace

StoredOrder::StoredOrder(QVector<Term> terms) : m_terms(std::move(terms)) {}

std::optional<StoredOrder::Collation> StoredOrder::collationNamed(const char *name)
{
    if (name && qstricmp(name, "BINARY") == 0)
        return Collation::Binary;
    if (name && qstricmp(name, "NOCASE") == 0)
        return Collation::NoCase;
    return std::nullopt;
}

void StoredOrder::append(qint64 key, const StoredRows::Cell *values)
{
    m_keys.push_back(key);
    for (int t = 0; t < termCount(); ++t) {
        const StoredRows::Cell &c = values[t];
        Value v;
        v.kind = c.kind;
        v.length = 0;
        v.integer = 0;
        v.zeroByte = false;
        switch (c.kind) {
        case S::Null: break;
        case S::Integer: v.integer = c.integer; break;
        case S::Real: v.real = c.real; break;
        case S::Text:
        case S::Blob:
            v.offset = m_bytes.size();
            v.length = qint32(c.bytes.size());
            m_bytes.append(c.bytes.data(), c.bytes.size());
            if (c.kind == S::Text && m_terms[t].collation == Collation::NoCase) {
                char *folded = m_bytes.data() + v.offset;
                for (qint32 i = 0; i < v.length; ++i) {
                    folded[i] = char(foldLetter(folded[i]));
                    v.zeroByte = v.zeroByte || folded[i] == 0;
                }
            }
            break;
        }
        m_values.push_back(v);
    }
}

StoredRows::Cell StoredOrder::cell(const Value &value) const
{
    StoredRows::Cell c;
    c.kind = value.kind;
    switch (value.kind) {
    case S::Null: break;
    case S::Integer: c.integer = value.integer; break;
    case S::Real: c.real = value.real; break;
    case S::Text:
    case S::Blob: c.bytes = bytes(value); break;
    }
    return c;
}

int StoredOrder::compare(const StoredRows::Cell &a, const StoredRows::Cell &b, Collation collation)
{
    const int ra = classRank(a.kind);
    const int rb = classRank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (a.kind) {
    case S::Null:
        return 0;
    case S::Integer:
    case S::Real:
        // By value, exactly, whatever the kinds.
        if (a.kind == S::Integer && b.kind == S::Integer)
            return compareNumbers(a.integer, b.integer);
        if (a.kind == S::Real && b.kind == S::Real)
            return compareNumbers(a.real, b.real);
        return a.kind == S::Integer ? compareIntegerWithReal(a.integer, b.real) : -compareIntegerWithReal(b.integer, a.real);
    case S::Text:
        return collation == Collation::NoCase ? compareNoCase(a.bytes, b.bytes) : compareBytes(a.bytes, b.bytes);
    case S::Blob:
        return compareBytes(a.bytes, b.bytes);
    }
    return 0;
}

int StoredOrder::compareTerm(const Value &a, const Value &b, int term) const
{
    if (a.kind == b.kind) {
        switch (a.kind) {
        case S::Null: return 0;
        case S::Integer: return compareNumbers(a.integer, b.integer);
        case S::Real: return compareNumbers(a.real, b.real);
        case S::Text:
            // A NOCASE text is kept folded: byte by byte unless a zero byte
            // ends the comparison early.
            return a.zeroByte || b.zeroByte ? compareNoCase(bytes(a), bytes(b)) : compareBytes(bytes(a), bytes(b));
        case S::Blob: return compareBytes(bytes(a), bytes(b));
        }
    }
    return compare(cell(a), cell(b), m_terms[term].collation);
}

bool StoredOrder::before(int a, int b) const
{
    const int terms = termCount();
    const Value *va = m_values.data() + size_t(a) * size_t(terms);
    const Value *vb = m_values.data() + size_t(b) * size_t(terms);
    for (int t = 0; t < terms; ++t) {
        if (const int c = compareTerm(va[t], vb[t], t))
            return m_terms[t].descending ? c > 0 : c < 0;
    }
    return m_keys[size_t(a)] < m_keys[size_t(b)];
}

std::vector<int> StoredOrder::sortedPositions() const
{
    std::vector<int> positions(m_keys.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::sort(positions.begin(), positions.end(), [this](int a, int b) { return before(a, b); });
    return positions;
}
