#pragma once

// What every benchmark program shares: settings of its own, the files it
// measures (written once into $TALLYVANE_BENCH_DIR and reused), their
// password, and the peak memory.
#include "db/MasterFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace BenchFiles {

inline const QString &password()
{
    static const QString pw = QStringLiteral("bench-password");
    return pw;
}

inline QString prepare(const QString &name, const MasterFileBuilder::BenchSize &size)
{
    const QString dir = qEnvironmentVariable("TALLYVANE_BENCH_DIR", QDir::tempPath() + QStringLiteral("/tallyvane-bench"));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!MasterFileBuilder::create(path, password(), MasterFileBuilder::Content::Bench, true, &error, size))
            qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    }
    return path;
}

// The large file: 200,000 log entries and the rest of its size.
inline QString big()
{
    return prepare(QStringLiteral("bench.mdb"), MasterFileBuilder::BenchSize());
}

// The same shape with 200 log entries, to compare against.
inline MasterFileBuilder::BenchSize smallSize()
{
    MasterFileBuilder::BenchSize size;
    size.projects = 20;
    size.tasksPerProject = 5;
    size.logEntries = 200;
    size.materialsUsed = 100;
    size.labour = 50;
    size.materials = 50;
    size.clients = 20;
    return size;
}

inline QString small()
{
    return prepare(QStringLiteral("bench-small.mdb"), smallSize());
}

// The large file's shape with the given number of log entries (and half as
// many materials used); the large file itself for its own count.
inline QString withEntries(qint64 entries)
{
    MasterFileBuilder::BenchSize size;
    if (entries == size.logEntries)
        return big();
    size.logEntries = int(entries);
    size.materialsUsed = int(entries / 2);
    return prepare(QStringLiteral("bench-%1.mdb").arg(entries), size);
}

inline long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// What the process holds now (the peak only ever grows).
inline long currentRssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 / (1024 * 1024) : -1;
}

// Settings of the benchmark's own for as long as it runs, never the user's.
// Made first thing in main(), before the application object, so that nothing
// reads the user's settings on the way in; the platform is offscreen unless
// the caller chose one.
class OwnSettings
{
public:
    OwnSettings()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Runs the benchmarks the command line asks for.
inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchFiles
