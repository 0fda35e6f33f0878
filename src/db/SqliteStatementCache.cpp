/*
 * Keeps a list of statements ordered by use and a hash from SQL text to list position, both
 * changed together under one mutex. take() removes the entry, so the caller alone holds the
 * statement until giveBack() puts it at the front. The generation number ties the calls together:
 * clear() raises it, and giveBack() then finalizes a statement taken earlier.
 */
#include "db/SqliteStatementCache.h"

#include <sqlcipher/sqlite3.h>

#include <vector>

SqliteStatementCache::SqliteStatementCache(std::size_t capacity) : m_capacity(capacity) {}

SqliteStatementCache::~SqliteStatementCache()
{
    clear(true);
}

sqlite3_stmt *SqliteStatementCache::take(const QByteArray &sql, quint64 *generation)
{
    std::lock_guard lock(m_mutex);
    *generation = m_generation;
    const auto found = m_bySql.find(sql);
    if (found == m_bySql.end())
        return nullptr;
    // Read before the erase, which frees the list node; the hash entry goes last because it holds
    // the node's position.
    sqlite3_stmt *stmt = found.value()->stmt;
    m_order.erase(found.value());
    m_bySql.erase(found);
    return stmt;
}

quint64 SqliteStatementCache::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void SqliteStatementCache::giveBack(const QByteArray &sql, sqlite3_stmt *stmt, quint64 generation)
{
    if (!stmt)
        return;
    // Ready for its next use whatever this one left: no step under way, no
    // read lock held, no value of this use bound, and the count of sorts
    // (which tells a reader whether the engine sorted) started afresh.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);

    sqlite3_stmt *evicted = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_capacity == 0 || generation != m_generation || m_bySql.contains(sql)) {
            evicted = stmt;
        } else {
            m_order.push_front(Kept{sql, stmt});
            m_bySql.insert(sql, m_order.begin());
            // With a capacity of 100, the 101st statement pushes out the one at the back.
            if (m_order.size() > m_capacity) {
                evicted = m_order.back().stmt;
                m_bySql.remove(m_order.back().sql);
                m_order.pop_back();
            }
        }
    }
    // Finalizing null does nothing, so the kept case needs no branch.
    sqlite3_finalize(evicted);
}

void SqliteStatementCache::clear(bool closing)
{
    std::vector<sqlite3_stmt *> kept;
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_closed = m_closed || closing;
        for (const Kept &k : m_order)
            kept.push_back(k.stmt);
        m_order.clear();
        m_bySql.clear();
    }
    // Finalized after the lock is released, so other threads wait only for the copying of
    // pointers.
    for (sqlite3_stmt *stmt : kept)
        sqlite3_finalize(stmt);
}

std::size_t SqliteStatementCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_order.size();
}
