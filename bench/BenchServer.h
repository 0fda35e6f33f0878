#pragma once

// The benchmarks on a PostgreSQL server instead of the bench files: with
// TALLYVANE_BENCH_SERVER set to the server's socket folder or to a
// postgresql:// URI of any database on it, the bench files are copied into
// two databases there (once; later runs reuse them) and the benchmarks open
// those instead.
#include "BenchFiles.h"
#include "db/Database.h"
#include "db/MasterProjectTransfer.h"
#include "db/PgDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace BenchServer {

inline QString server()
{
    return qEnvironmentVariable("TALLYVANE_BENCH_SERVER");
}

inline bool active()
{
    return !server().isEmpty();
}

// The location of one database on the server.
inline QString location(const QString &database)
{
    const QString s = server();
    if (Database::isServerLocation(s)) {
        static const QRegularExpression path(QStringLiteral("^([a-z]+://[^/?]*)(/[^?]*)?(\\?.*)?$"));
        const auto m = path.match(s);
        if (!m.hasMatch())
            qFatal("TALLYVANE_BENCH_SERVER is not a server location");
        return m.captured(1) + QLatin1Char('/') + database + m.captured(3);
    }
    return QStringLiteral("postgresql://postgres@/%1?host=%2")
        .arg(database, QString::fromLatin1(QUrl::toPercentEncoding(s)));
}

// The bench file copied into the database, unless it holds the tables
// already (a copy commits whole, so then it holds all of it).
inline QString prepare(const QString &database, const QString &file)
{
    const QString target = location(database);
    DbError error;
    if (Database::open(target, BenchFiles::password(), &error))
        return target;
    if (error.kind == DbError::FileNotFound) {
        auto admin = Database::createEmpty(location(QStringLiteral("postgres")), QString(), &error);
        if (!admin || !admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(database), &error))
            qFatal("cannot create the database %s: %s", qPrintable(database), qPrintable(error.detail));
    }
    const MasterProjectTransfer::Result copied = MasterProjectTransfer::copy(file, target, BenchFiles::password(), true);
    if (!copied.ok)
        qFatal("cannot copy %s to the server: %s", qPrintable(file), qPrintable(copied.detail));
    // The planner's statistics now, rather than when the server next gets
    // round to them.
    auto db = Database::open(target, BenchFiles::password(), &error);
    if (!db || !db->execScript(QStringLiteral("ANALYZE"), &error))
        qFatal("cannot analyse %s: %s", qPrintable(database), qPrintable(error.detail));
    return target;
}

inline QString big()
{
    return prepare(QStringLiteral("tallyvane_bench"), BenchFiles::big());
}

inline QString small()
{
    return prepare(QStringLiteral("tallyvane_bench_small"), BenchFiles::small());
}

// A process's parent and CPU time from /proc: what it ran itself (from
// schedstat, in nanoseconds) and what its ended children ran (from stat).
struct ProcessTimes {
    long parent = -1;
    double ownNs = 0;
    double childrenNs = 0;
};

inline ProcessTimes processTimes(long pid)
{
    ProcessTimes t;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return t;
    const QByteArray text = stat.readAll();
    // The fields after the name, which is in parentheses: state is field 3.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 15)
        return t;
    const double tickNs = 1e9 / double(sysconf(_SC_CLK_TCK));
    t.parent = f[1].toLong();
    t.childrenNs = (f[13].toDouble() + f[14].toDouble()) * tickNs;  // cutime, cstime
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (schedstat.open(QIODevice::ReadOnly))
        t.ownNs = schedstat.readAll().split(' ').value(0).toDouble();
    return t;
}

// The CPU time of the whole server on this machine so far: its processes
// (the connections' backends, parallel workers, the rest) and those ended.
// Negative when the server is not on this machine.
inline double serverCpuNs(const Database &db)
{
    const auto *server = dynamic_cast<const PgDatabase *>(&db);
    if (!server)
        return -1;
    const long postmaster = processTimes(PQbackendPID(server->connection())).parent;
    if (postmaster <= 0)
        return -1;
    double total = processTimes(postmaster).childrenNs;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const long pid = entry.toLong(&isPid);
        if (!isPid)
            continue;
        const ProcessTimes t = processTimes(pid);
        if (t.parent == postmaster)
            total += t.ownNs;
    }
    return total;
}

// Sets the counter server_cpu_ms: the server's CPU time per iteration of a
// benchmark on a server (which the benchmark's own CPU time leaves out).
class ServerCpu
{
public:
    ServerCpu(benchmark::State &state, const Database &db) : m_state(state), m_db(db), m_start(serverCpuNs(db)) {}
    ~ServerCpu()
    {
        if (m_start < 0)
            return;
        m_state.counters["server_cpu_ms"] =
            benchmark::Counter((serverCpuNs(m_db) - m_start) / 1e6, benchmark::Counter::kAvgIterations);
    }
    ServerCpu(const ServerCpu &) = delete;
    ServerCpu &operator=(const ServerCpu &) = delete;

private:
    benchmark::State &m_state;
    const Database &m_db;
    double m_start;
};

} // namespace BenchServer
