#include "db/StoredOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

using S = Statement::StorageClass;

template <typename T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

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

// Two NOCASE texts kept folded, as the engine compares them: like the
// engine, the comparison of the common length ends at a zero byte.
int compareFoldedUpToZero(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] != 0 && a[i] == b[i])
        ++i;
    if (i < common && a[i] != b[i])
        return int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
    return compareNumbers(a.size(), b.size());
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(common)))
            return c;
    }
    return compareNumbers(a.size(), b.size());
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

int StoredOrder::compareTerm(const Value &a, const Value &b) const
{
    if (a.kind != b.kind) {
        const int ra = classRank(a.kind);
        const int rb = classRank(b.kind);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        // A whole number and a real: by value, exactly.
        return a.kind == S::Integer ? compareIntegerWithReal(a.integer, b.real) : -compareIntegerWithReal(b.integer, a.real);
    }
    switch (a.kind) {
    case S::Null: return 0;
    case S::Integer: return compareNumbers(a.integer, b.integer);
    case S::Real: return compareNumbers(a.real, b.real);
    case S::Text:
        // A NOCASE text is kept folded: byte by byte unless a zero byte
        // ends the comparison early.
        return a.zeroByte || b.zeroByte ? compareFoldedUpToZero(bytes(a), bytes(b)) : compareBytes(bytes(a), bytes(b));
    case S::Blob: return compareBytes(bytes(a), bytes(b));
    }
    return 0;
}

bool StoredOrder::before(int a, int b) const
{
    const int terms = termCount();
    const Value *va = m_values.data() + size_t(a) * size_t(terms);
    const Value *vb = m_values.data() + size_t(b) * size_t(terms);
    for (int t = 0; t < terms; ++t) {
        if (const int c = compareTerm(va[t], vb[t]))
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
