/*
 * Keeps login sessions and recent failed logins in memory, all under one mutex. A login asks
 * loginWait first, then reports to loginFailed or loginSucceeded; open() then issues the token
 * that find() and close() take. Nothing is written to disk, so a restart ends all sessions and
 * clears the waits.
 */
#include "field/FieldSessions.h"

#include <sodium.h>

namespace {

// Rows of the failure tables are kept for names and addresses seen; past
// this many the oldest quiet ones are forgotten.
constexpr int kMaxTracked = 10000;

} // namespace

FieldSessions::FieldSessions(Limits limits) : m_limits(limits) {}

QString FieldSessions::randomToken()
{
    // libsodium must be initialised before use; the static does it once, even with several threads
    // arriving together. The 32 random bytes become 64 hex digits, which need no escaping in a
    // cookie.
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

// sodium_memcmp takes the same time wherever the texts differ, but needs equal lengths, so these
// are compared first. Two empty texts do not match.
bool FieldSessions::sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && !x.isEmpty() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// Times are appended as they happen, so the oldest stand in front and the loop can stop at the
// first one still inside the window. Like waitFor, it relies on the caller holding m_mutex.
void FieldSessions::forget(std::deque<Clock::time_point> &times, Clock::time_point now, int windowSeconds)
{
    while (!times.empty() && now - times.front() > std::chrono::seconds(windowSeconds))
        times.pop_front();
}

int FieldSessions::waitFor(std::deque<Clock::time_point> &times, int limit, Clock::time_point now)
{
    forget(times, now, m_limits.windowSeconds);
    if (int(times.size()) < limit)
        return 0;
    const auto until = times.front() + std::chrono::seconds(m_limits.windowSeconds);
    // The added second makes up for the fraction cut off: with 0.4 seconds left the cast gives 0
    // and the result is 1, as 0 would mean no wait.
    return int(std::chrono::duration_cast<std::chrono::seconds>(until - now).count()) + 1;
}

int FieldSessions::loginWait(const QString &name, const QString &address)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // " Ann" and "ANN" share one row, so spelling a name differently earns no fresh attempts.
    const QString key = name.trimmed().toCaseFolded();
    int wait = 0;
    if (auto it = m_byName.find(key); it != m_byName.end())
        wait = qMax(wait, waitFor(*it, m_limits.labourerFailures, now));
    if (auto it = m_byAddress.find(address); it != m_byAddress.end())
        wait = qMax(wait, waitFor(*it, m_limits.addressFailures, now));
    return wait;
}

void FieldSessions::loginFailed(const QString &name, const QString &address)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    ++m_failed;
    for (auto *table : {&m_byName, &m_byAddress}) {
        // Only rows with no failure left in the window are dropped, so clearing up never shortens
        // a wait.
        if (table->size() > kMaxTracked) {
            for (auto it = table->begin(); it != table->end();) {
                forget(*it, now, m_limits.windowSeconds);
                it = it->empty() ? table->erase(it) : std::next(it);
            }
        }
    }
    m_byName[name.trimmed().toCaseFolded()].push_back(now);
    m_byAddress[address].push_back(now);
}

void FieldSessions::loginSucceeded(const QString &name)
{
    std::lock_guard lock(m_mutex);
    // Only the name's failures are cleared; those of the address run on until they age out.
    m_byName.remove(name.trimmed().toCaseFolded());
}

qint64 FieldSessions::failedLogins() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

FieldSessions::Session FieldSessions::open(const FieldAccess::Login &login)
{
    Session s{randomToken(), randomToken(), login, Clock::now() + std::chrono::seconds(m_limits.sessionSeconds)};
    std::lock_guard lock(m_mutex);
    // Expired sessions are cleared only when the table is full; until then find() removes one when
    // its token is used.
    if (m_sessions.size() >= m_limits.maxSessions) {
        const auto now = Clock::now();
        for (auto it = m_sessions.begin(); it != m_sessions.end();)
            it = it->expires < now ? m_sessions.erase(it) : std::next(it);
        // Still full: the session nearest its end gives way.
        if (m_sessions.size() >= m_limits.maxSessions) {
            auto oldest = m_sessions.begin();
            for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
                if (it->expires < oldest->expires)
                    oldest = it;
            m_sessions.erase(oldest);
        }
    }
    m_sessions.insert(s.token, s);
    return s;
}

std::optional<FieldSessions::Session> FieldSessions::find(const QString &token)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    // The end is fixed when the session opens; using it does not extend it.
    if (it->expires < Clock::now()) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    return *it;
}

void FieldSessions::close(const QString &token)
{
    std::lock_guard lock(m_mutex);
    m_sessions.remove(token);
}
