#pragma once

#include <QByteArray>
#include <QHash>

#include <cstddef>
#include <list>
#include <mutex>

struct sqlite3_stmt;

// The file engine's prepared statements kept for their SQL text, so that a
// text run again (a record set refreshed, the same check for every entry) is
// only reset and bound rather than compiled afresh.
//
// A statement is taken out while it is used and handed back after: a text
// asked for while its kept statement is out (a statement run again inside
// the loop reading it) finds none and is prepared afresh, and of the two
// handed back one is kept.  A statement handed back is reset (letting go of
// any read lock) and its bindings cleared, so nothing of one use reaches the
// next.  At most `capacity` statements are kept: the one used longest ago
// is finalized to make room.  clear() finalizes every statement kept, and
// those out at the time as they are handed back: after a change of schema,
// and before the connection closes.  Safe to use from several threads.
class SqliteStatementCache
{
public:
    static constexpr std::size_t DefaultCapacity = 100;

    explicit SqliteStatementCache(std::size_t capacity = DefaultCapacity);
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache &) = delete;
    SqliteStatementCache &operator=(const SqliteStatementCache &) = delete;

    // A kept statement of the text, now out of the cache, with the
    // generation it was taken under; null when none is kept (the caller
    // prepares one and hands it back as well).
    sqlite3_stmt *take(const QByteArray &sql, quint64 *generation);
    // The generation a newly prepared statement is handed back under.
    quint64 generation() const;
    // Hands back a statement of the text taken or prepared under the given
    // generation: reset, its bindings cleared, and kept unless the cache was
    // cleared since or already keeps one of the text; finalized otherwise.
    void giveBack(const QByteArray &sql, sqlite3_stmt *stmt, quint64 generation);
    // Finalizes every statement kept; those out now are finalized as they
    // come back.  With closing, nothing is kept from then on.
    void clear(bool closing = false);

    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }

private:
    struct Kept {
        QByteArray sql;
        sqlite3_stmt *stmt;
    };
    using Order = std::list<Kept>;  // used last at the front

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    Order m_order;
    QHash<QByteArray, Order::iterator> m_bySql;
    quint64 m_generation = 0;
    bool m_closed = false;
};
