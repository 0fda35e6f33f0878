// CSV export of the whole 200,000-entry log against the bare query writing
// the same rows to a file, and a backup of the large file (which the program
// takes on a thread of its own after the main window shows).
#include "BenchFiles.h"

#include "db/CsvExport.h"
#include "db/Database.h"
#include "db/MasterFileBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<Database> openBig()
{
    DbError error;
    auto db = Database::open(BenchFiles::big(), BenchFiles::password(), &error);
    if (!db)
        qFatal("cannot open the benchmark file");
    return db;
}

// The engine's rows as text, joined with commas: the floor any export stands on.
void BM_BareQueryToFile(benchmark::State &state)
{
    const auto db = openBig();
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("bare.csv")));
        file.open(QIODevice::WriteOnly);
        DbError error;
        Statement query(*db, QStringLiteral("SELECT * FROM Job_Log ORDER BY rowid"), &error);
        QByteArray buffer;
        const int columns = query.columnCount();
        while (query.next(&error)) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    buffer.append(',');
                buffer.append(query.raw(i).toString().toUtf8());
            }
            buffer.append("\r\n");
            if (buffer.size() > (1 << 16)) {
                file.write(buffer);
                buffer.clear();
            }
        }
        file.write(buffer);
    }
}
BENCHMARK(BM_BareQueryToFile)->Unit(benchmark::kMillisecond);

void BM_CsvExportOfTheLog(benchmark::State &state)
{
    const auto db = openBig();
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("log.csv")));
        file.open(QIODevice::WriteOnly);
        DbError error;
        if (!CsvExport::writeTable(*db, QStringLiteral("Job_Log"), &file, CsvOptions(), &error))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_CsvExportOfTheLog)->Unit(benchmark::kMillisecond);

void BM_BackupOfTheLargeFile(benchmark::State &state)
{
    const QString master = BenchFiles::big();
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        const auto result = MasterFileBackup::backUp(master, dir.path(), BenchFiles::password(),
                                                     QDateTime(QDate(2026, 1, 1), QTime(0, 0, n++ % 60)), 2);
        if (!result.ok())
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_BackupOfTheLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QCoreApplication app(argc, argv);
    return BenchFiles::run(argc, argv);
}
