// The Tasks Not Completed screen: opening it over 40,000 estimated tasks
// against over 400, and each filter to its first screenful against the same
// query stepped bare in the engine to a screenful.
#include "db/Database.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "reports/FrmUTasks.h"
#include "reports/Reports.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include "BenchFiles.h"
#include "ScreenBench.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kScreenful = ScreenBench::Screenful;
QString g_bigFile;    // 2,000 projects of 20 tasks each
QString g_smallFile;  // 20 projects of 20 tasks each

using ScreenBench::control;

std::unique_ptr<FrmUTasks> openScreen(const QString &path)
{
    return ScreenBench::open<FrmUTasks>(path);
}

// What the grid formats to show its first screenful.
void formatScreenful(FrmUTasks *screen)
{
    ScreenBench::formatScreenful(screen, "dbgTasks");
}

struct Filter {
    QString project = FrmUTasks::AllProjects;
    QString employee = FrmUTasks::AllEmployees;
    QString client = FrmUTasks::AllClients;
    QDate from;  // null: the date range box clear
    QDate to;
};

void setControls(FrmUTasks *screen, const Filter &f)
{
    control<QComboBox>(screen, "dbcProject")->setEditText(f.project);
    control<QComboBox>(screen, "dbcEmp")->setEditText(f.employee);
    control<QComboBox>(screen, "dbcClnt")->setEditText(f.client);
    control<QCheckBox>(screen, "chkbx1")->setChecked(f.from.isValid());
    if (f.from.isValid()) {
        control<QDateEdit>(screen, "DTStart")->setDate(f.from);
        control<QDateEdit>(screen, "DTEnd")->setDate(f.to);
    }
}

Filter none() { return Filter(); }
Filter byEmployee() { Filter f; f.employee = QStringLiteral("Worker 0042"); return f; }
Filter byProject() { Filter f; f.project = QStringLiteral("Project 00043"); return f; }
Filter byClient() { Filter f; f.client = QStringLiteral("Client 43"); return f; }
Filter allThree() { Filter f = byProject(); f.client = QStringLiteral("Client 43"); return f; }
Filter oneMonth() { Filter f; f.from = QDate(2022, 3, 1); f.to = QDate(2022, 3, 31); return f; }
Filter employeeInYear() { Filter f = byEmployee(); f.from = QDate(2022, 1, 1); f.to = QDate(2022, 12, 31); return f; }

// The window's whole opening: the availability check (which derives the
// file's key), the open tasks by due date, the first screenful.
void BM_Open(benchmark::State &state, const QString *path)
{
    for (auto _ : state) {
        auto screen = openScreen(*path);
        formatScreenful(screen.get());
    }
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

void BM_KeyDerivation(benchmark::State &state)
{
    for (auto _ : state) {
        DbError error;
        benchmark::DoNotOptimize(Database::open(g_bigFile, BenchFiles::password(), &error));
    }
}

// Filter to the first screenful.
void BM_Filter(benchmark::State &state, Filter filter)
{
    auto screen = openScreen(g_bigFile);
    setControls(screen.get(), filter);
    auto *button = control<QPushButton>(screen.get(), "cmdFilt");
    for (auto _ : state) {
        button->click();
        formatScreenful(screen.get());
    }
    state.counters["first_chunk_rows"] = screen->tasks()->loadedRowCount();
}

// The same query text and parameters stepped bare in the engine, every
// column read: to a screenful of rows, and to as many rows as the grid's
// first read takes (256, or all when fewer match).
void bare(benchmark::State &state, const Filter &filter, int limit)
{
    auto screen = openScreen(g_bigFile);
    setControls(screen.get(), filter);
    QVariantList parameters;
    const QString sql = Reports::incompleteTasksQuery(screen->filterRequest(), &parameters);
    auto db = screen->tasks()->database();
    for (auto _ : state) {
        Statement st(*db, sql, nullptr);
        st.bind(parameters, nullptr);
        int rows = 0;
        while (rows < limit && st.next(nullptr)) {
            for (int c = 0; c < st.columnCount(); ++c)
                benchmark::DoNotOptimize(st.raw(c));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

void BM_Bare(benchmark::State &state, Filter filter)
{
    bare(state, filter, kScreenful);
}

void BM_BareFirstRead(benchmark::State &state, Filter filter)
{
    bare(state, filter, RecordSet::ChunkSize);
}

BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, 400_tasks, &g_smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, 40000_tasks, &g_bigFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, no_filter, none())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, no_filter, none())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, no_filter, none())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, all_three, allThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, all_three, allThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, all_three, allThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, one_month, oneMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, one_month, oneMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, one_month, oneMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, employee_one_year, employeeInYear())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, employee_one_year, employeeInYear())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRead, employee_one_year, employeeInYear())->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QApplication app(argc, argv);
    Settings::setDatabasePassword(BenchFiles::password());
    g_bigFile = BenchFiles::big();
    // The small file's shape with the large file's 20 tasks a project.
    MasterFileBuilder::BenchSize small = BenchFiles::smallSize();
    small.tasksPerProject = MasterFileBuilder::BenchSize().tasksPerProject;
    g_smallFile = BenchFiles::prepare(QStringLiteral("bench-400-tasks.mdb"), small);
    return BenchFiles::run(argc, argv);
}
