#pragma once

#include "field/FieldAccess.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

// The field service's logged-in phones and its guard against guessing:
// sessions by a random token (the cookie), each with its own token against
// cross-site requests; failed logins counted per labourer name and per
// address, and refused for a while once either has too many.
class FieldSessions
{
public:
    struct Limits {
        int labourerFailures = 5;   // failed logins for one name within the window
        int addressFailures = 20;   // failed logins from one address within the window
        int windowSeconds = 15 * 60;
        int sessionSeconds = 12 * 3600;
        int maxSessions = 5000;
    };
    struct Session {
        QString token;
        QString csrf;
        FieldAccess::Login login;
        std::chrono::steady_clock::time_point expires;
    };

    explicit FieldSessions(Limits limits);

    // Seconds until a login for name from address may be tried again, or 0
    // when it may be tried now.
    int loginWait(const QString &name, const QString &address);
    void loginFailed(const QString &name, const QString &address);
    // A login that succeeded clears the name's failures.
    void loginSucceeded(const QString &name);
    qint64 failedLogins() const;

    Session open(const FieldAccess::Login &login);
    std::optional<Session> find(const QString &token);
    void close(const QString &token);

    static QString randomToken();
    // Compares two secrets in a time that does not depend on where they differ.
    static bool sameSecret(const QString &a, const QString &b);

private:
    using Clock = std::chrono::steady_clock;
    static void forget(std::deque<Clock::time_point> &times, Clock::time_point now, int windowSeconds);
    int waitFor(std::deque<Clock::time_point> &times, int limit, Clock::time_point now);

    Limits m_limits;
    mutable std::mutex m_mutex;
    QHash<QString, Session> m_sessions;
    QHash<QString, std::deque<Clock::time_point>> m_byName, m_byAddress;
    qint64 m_failed = 0;
};
