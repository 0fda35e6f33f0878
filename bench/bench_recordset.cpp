// Record-set costs over the large benchmark master file: opening, the first
// screenful of a grid, filters and sorts, against the same queries stepped
// bare in the engine.
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include "BenchFiles.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Each benchmark below passes a query and its parameters to one of three runners: firstScreenful
// goes through the record set and the grid model, allRows through the record set alone, and bare
// steps the statement directly. Running the same query through several of them shows what each
// layer adds. The password is set before main starts, but the two file paths stay empty until main
// fills them, so no runner may be called earlier.
const QString kPassword = BenchFiles::password();
QString g_bigFile;
QString g_smallFile;

// A file that cannot be opened ends the whole program, so the runners use the result without
// checking it.
std::shared_ptr<Database> openFile(const QString &path)
{
    DbError error;
    auto db = Database::open(path, kPassword, &error);
    if (!db)
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error.detail));
    return db;
}


// Each name serves as both the field and the heading of its column in firstScreenful; only
// Est_JobCost also gets the Currency format.
const QStringList kLogGridFields = {QStringLiteral("S_Date"), QStringLiteral("Job"), QStringLiteral("Employee"),
                                    QStringLiteral("Task"), QStringLiteral("Hours"), QStringLiteral("Est_JobCost")};

// What a grid does to show its first screenful: refresh, then format 40 rows.
void firstScreenful(benchmark::State &state, const QString &path, const QString &sql, const QVariantList &params)
{
    // The file is opened and the columns are set once, outside the loop, so neither is part of the
    // measured time.
    auto db = openFile(path);
    RecordSetModel model;
    QVector<GridColumn> columns;
    for (const QString &f : kLogGridFields)
        columns.append({f, f, f == QLatin1String("Est_JobCost") ? QStringLiteral("Currency") : QString()});
    model.setColumns(columns);
    for (auto _ : state) {
        // A new record set each pass, so no rows loaded by the previous pass are reused.
        RecordSet rs;
        rs.setDatabase(db);
        // Attached before the source is set and refreshed, so whatever the model does in response
        // to the refresh is timed too.
        model.setRecordSet(&rs);
        rs.setRecordSource(sql, params);
        rs.refresh();
        // Stops early when the result has fewer than 40 rows.
        for (int r = 0; r < qMin(40, model.rowCount()); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.text(r, c));
        }
        // The model outlives the record set, which is destroyed at the end of this pass, so it
        // must let go of the pointer first.
        model.setRecordSet(nullptr);
    }
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

void allRows(benchmark::State &state, const QString &sql, const QVariantList &params)
{
    auto db = openFile(g_bigFile);
    for (auto _ : state) {
        RecordSet rs;
        rs.setDatabase(db);
        rs.setRecordSource(sql, params);
        rs.refresh();
        // Loads the rest of the result, so that the count below covers the full query and can be
        // compared with the rows counter of bare.
        rs.fetchAll();
        benchmark::DoNotOptimize(rs.loadedRowCount());
        state.counters["rows"] = rs.loadedRowCount();
        // Read while the record set still holds its rows; after the loop they would already have
        // been released.
        state.counters["rss_MB"] = double(BenchFiles::currentRssMb());
    }
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

// The same query stepped bare, every column read: the engine's own cost.
void bare(benchmark::State &state, const QString &sql, const QVariantList &params, int limit = -1)
{
    auto db = openFile(g_bigFile);
    for (auto _ : state) {
        // A positive limit is appended to the query, so 40 adds LIMIT 40; the default of -1 runs
        // it whole.
        Statement st(*db, limit > 0 ? sql + QStringLiteral(" LIMIT %1").arg(limit) : sql, nullptr);
        st.bind(params, nullptr);
        int rows = 0;
        while (st.next(nullptr)) {
            // Reads each column of the row, so that fetching the values is part of the cost, and
            // keeps the compiler from dropping the unused reads.
            for (int c = 0; c < st.columnCount(); ++c)
                benchmark::DoNotOptimize(st.raw(c));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
    state.counters["rss_MB"] = double(BenchFiles::currentRssMb());
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

const QString kByDate = QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date");
const QString kByHours = QStringLiteral("SELECT * FROM Job_Log ORDER BY Hours");
const QString kByDateAll = QStringLiteral("SELECT * FROM Job_Log ORDER BY S_Date");
// The parameters are bound by position, so the list below must keep this order: the employee
// first, then the earliest date, which is itself included.
const QString kFilter = QStringLiteral("SELECT * FROM Job_Log WHERE Employee = ? AND S_Date >= ? ORDER BY S_Date");
const QVariantList kFilterParams = {QStringLiteral("Worker 0042"), QStringLiteral("2021-01-01")};
// A single condition on Hours, which is also the sort column; entries of exactly 2 hours are left
// out.
const QString kWideFilter = QStringLiteral("SELECT * FROM Job_Log WHERE Hours > ? ORDER BY Hours");
const QVariantList kWideParams = {2};

void BM_OpenMasterFile(benchmark::State &state)
{
    // The returned handle is a temporary dropped on each pass, so letting it go is timed along
    // with opening.
    for (auto _ : state)
        benchmark::DoNotOptimize(openFile(g_bigFile));
}
BENCHMARK(BM_OpenMasterFile)->Unit(benchmark::kMillisecond);

// This and the next benchmark differ only in the file, which shows how the time to the first
// screenful grows with the size of the log.
void BM_FirstScreenful_200Entries(benchmark::State &state) { firstScreenful(state, g_smallFile, kByDate, {}); }
void BM_FirstScreenful_200000Entries(benchmark::State &state) { firstScreenful(state, g_bigFile, kByDate, {}); }
BENCHMARK(BM_FirstScreenful_200Entries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenful_200000Entries)->Unit(benchmark::kMillisecond);

// One sort measured three ways: the first 40 rows through the grid model, all rows through the
// record set, and all rows straight from the engine.
void BM_SortFirstScreenful(benchmark::State &state) { firstScreenful(state, g_bigFile, kByHours, {}); }
void BM_SortAllRows(benchmark::State &state) { allRows(state, kByHours, {}); }
void BM_SortBare(benchmark::State &state) { bare(state, kByHours, {}); }
BENCHMARK(BM_SortFirstScreenful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBare)->Unit(benchmark::kMillisecond);
void BM_ByDateAllRows(benchmark::State &state) { allRows(state, kByDateAll, {}); }
void BM_ByDateBare(benchmark::State &state) { bare(state, kByDateAll, {}); }
BENCHMARK(BM_ByDateAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByDateBare)->Unit(benchmark::kMillisecond);

void BM_FilterFirstScreenful(benchmark::State &state) { firstScreenful(state, g_bigFile, kFilter, kFilterParams); }
void BM_WideFilterFirstScreenful(benchmark::State &state) { firstScreenful(state, g_bigFile, kWideFilter, kWideParams); }
BENCHMARK(BM_FilterFirstScreenful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideFilterFirstScreenful)->Unit(benchmark::kMillisecond);

// Same query and parameters in both, so the difference between them is the cost of the record set.
void BM_FilterAllRows(benchmark::State &state) { allRows(state, kFilter, kFilterParams); }
void BM_FilterBare(benchmark::State &state) { bare(state, kFilter, kFilterParams); }
BENCHMARK(BM_FilterAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterBare)->Unit(benchmark::kMillisecond);

void BM_WideFilterAllRows(benchmark::State &state) { allRows(state, kWideFilter, kWideParams); }
void BM_WideFilterBare(benchmark::State &state) { bare(state, kWideFilter, kWideParams); }
BENCHMARK(BM_WideFilterAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideFilterBare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Declared first, so it is in place before the application object and the benchmark files are
    // created, and is destroyed last.
    BenchFiles::OwnSettings settings;
    QCoreApplication app(argc, argv);
    // Both paths must be set before run, because the runners read them from these globals.
    g_bigFile = BenchFiles::big();
    g_smallFile = BenchFiles::small();
    return BenchFiles::run(argc, argv);
}
