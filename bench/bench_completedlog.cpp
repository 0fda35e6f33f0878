// The completed tasks log over the large benchmark master file: opening the
// window, Filter with each kind of box and date range, and heading sorts,
// each to its first screenful, against the same queries stepped bare in the
// engine.  With TALLYVANE_BENCH_SERVER set the same benchmarks run on a
// PostgreSQL server (BenchServer.h), the bare side through libpq itself.
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "logging/FrmJLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include "BareQuery.h"
#include "BenchFiles.h"
#include "BenchServer.h"
#include "ScreenBench.h"

#include <QAbstractTableModel>
#include <QFile>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

const QString kPassword = BenchFiles::password();
QString g_bigFile;
QString g_smallFile;


using ScreenBench::control;

std::unique_ptr<FrmJLog> openLog(const QString &path)
{
    return ScreenBench::open<FrmJLog>(path);
}

// What the entries grid formats to show its first screenful.
void formatScreenful(FrmJLog *log)
{
    ScreenBench::formatScreenful(log, "dbgJLog");
}

// The filter boxes and range of one benchmark.
struct Filter {
    QString project = FrmJLog::AllProjects;
    QString employee = FrmJLog::AllEmployees;
    QString client = FrmJLog::AllClients;
    QDate from = QDate(1960, 1, 1);
    QDate to = QDate(2099, 1, 1);
    int headingColumn = -1;  // a heading clicked after Filter; -1 for none
    bool smallLog = false;   // over the 200 entries rather than the 200,000
    qint64 entries = 0;      // over a file of this many entries (BenchFiles::withEntries) rather than the 200,000
};

QString locationOf(const Filter &f)
{
    if (f.entries > 0 && !BenchServer::active())
        return BenchFiles::withEntries(f.entries);
    return f.smallLog ? g_smallFile : g_bigFile;
}

void setBoxes(FrmJLog *log, const Filter &f)
{
    control<QComboBox>(log, "dbcJLJob")->setEditText(f.project);
    control<QComboBox>(log, "dbcJLEmp")->setEditText(f.employee);
    control<QComboBox>(log, "dbcJLClnt")->setEditText(f.client);
    control<QDateEdit>(log, "DTStart")->setDate(f.from);
    control<QDateEdit>(log, "DTEnd")->setDate(f.to);
}

const QStringList kFields = {QStringLiteral("S_Date"), QStringLiteral("Employee"), QStringLiteral("Client"),
                             QStringLiteral("Job"), QStringLiteral("Task"), QStringLiteral("Hours"),
                             QStringLiteral("Est_JobCost"), QStringLiteral("Notes"), QStringLiteral("Job_Completed")};

Filter wide() { return Filter(); }
Filter byEmployee() { Filter f; f.employee = QStringLiteral("Worker 0042"); return f; }
Filter byProject() { Filter f; f.project = QStringLiteral("Project 00042"); return f; }
Filter byClient() { Filter f; f.client = QStringLiteral("Client 42"); return f; }
Filter byAllThree() { Filter f = byProject(); f.client = QStringLiteral("Client 42"); f.employee = QStringLiteral("Worker 0042"); return f; }
Filter lastMonth() { Filter f; f.from = QDate(2024, 3, 1); f.to = QDate(2024, 3, 31); return f; }
Filter employeeInRange() { Filter f = byEmployee(); f.from = QDate(2022, 1, 1); f.to = QDate(2022, 12, 31); return f; }
Filter sortedBy(Filter f, int column) { f.headingColumn = column; return f; }
Filter smallLog() { Filter f; f.smallLog = true; return f; }
Filter withEntries(Filter f, qint64 entries) { f.entries = entries; return f; }
Filter millionEntries(Filter f) { return withEntries(f, 1000000); }

// Filter, or a heading clicked after Filter, and the query the window ran
// for it with a LIMIT of the rows its first read took.
FrmJLog::Query firstReadQuery(FrmJLog *log, const Filter &filter)
{
    setBoxes(log, filter);
    control<QPushButton>(log, "cmdFilt")->click();
    const QString order = filter.headingColumn >= 0 ? kFields[filter.headingColumn] : kFields[0];
    if (filter.headingColumn >= 0)
        emit control<QTableView>(log, "dbgJLog")->horizontalHeader()->sectionClicked(filter.headingColumn);
    FrmJLog::Query q = log->filterQuery(order);
    q.sql += QStringLiteral(" LIMIT %1").arg(log->entries()->loadedRowCount());
    return q;
}

// Every row of a bare query stepped with every column read.
int stepBare(BareStatement &st)
{
    int rows = 0;
    while (st.next()) {
        for (int c = 0; c < st.columnCount(); ++c)
            benchmark::DoNotOptimize(st.raw(c));
        ++rows;
    }
    return rows;
}

// Filter, or a heading clicked after Filter, to the first screenful.
void BM_Filter(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    setBoxes(log.get(), filter);
    auto *filterButton = control<QPushButton>(log.get(), "cmdFilt");
    QHeaderView *headings = control<QTableView>(log.get(), "dbgJLog")->horizontalHeader();
    // A sort is a heading clicked over entries already filtered.
    if (filter.headingColumn >= 0)
        filterButton->click();
    const BenchServer::ServerCpu serverCpu(state, *log->entries()->database());
    for (auto _ : state) {
        if (filter.headingColumn >= 0)
            emit headings->sectionClicked(filter.headingColumn);
        else
            filterButton->click();
        formatScreenful(log.get());
    }
    state.counters["first_chunk_rows"] = log->entries()->loadedRowCount();
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

// The same query as the window runs, every row stepped bare with every
// column read: the engine's own cost.
void BM_Bare(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    setBoxes(log.get(), filter);
    const FrmJLog::Query q = log->filterQuery(filter.headingColumn >= 0 ? kFields[filter.headingColumn] : kFields[0]);
    const BareConnection bare(log->entries()->database());
    const BenchServer::ServerCpu serverCpu(state, bare.database());
    for (auto _ : state) {
        BareStatement st(bare, q.sql, q.params);
        state.counters["rows"] = stepBare(st);
    }
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

// The same query for the rows the window's first read takes (BM_Filter's
// first_chunk_rows), stepped bare: the first screenful's own cost.
void BM_BareFirst(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    const FrmJLog::Query q = firstReadQuery(log.get(), filter);
    const BareConnection bare(log->entries()->database());
    const BenchServer::ServerCpu serverCpu(state, bare.database());
    for (auto _ : state) {
        BareStatement st(bare, q.sql, q.params);
        state.counters["rows"] = stepBare(st);
    }
}

// Filter, or a heading clicked, then every row fetched as the grid does
// while it is scrolled to its end, and the last screenful formatted.
void BM_ScrollToEnd(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    setBoxes(log.get(), filter);
    auto *filterButton = control<QPushButton>(log.get(), "cmdFilt");
    auto *grid = control<QTableView>(log.get(), "dbgJLog");
    QAbstractItemModel *model = grid->model();
    for (auto _ : state) {
        if (filter.headingColumn >= 0)
            emit grid->horizontalHeader()->sectionClicked(filter.headingColumn);
        else
            filterButton->click();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        ScreenBench::formatRows(model, model->rowCount() - ScreenBench::Screenful);
    }
    state.counters["rows"] = model->rowCount();
    state.counters["rss_MB"] = double(BenchFiles::currentRssMb());
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

// Filter, or a heading clicked, through to the entries grid painted.
void BM_FirstPaint(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    log->show();
    setBoxes(log.get(), filter);
    auto *filterButton = control<QPushButton>(log.get(), "cmdFilt");
    auto *grid = control<QTableView>(log.get(), "dbgJLog");
    if (filter.headingColumn >= 0)
        filterButton->click();
    const BenchServer::ServerCpu serverCpu(state, *log->entries()->database());
    for (auto _ : state) {
        if (filter.headingColumn >= 0)
            emit grid->horizontalHeader()->sectionClicked(filter.headingColumn);
        else
            filterButton->click();
        benchmark::DoNotOptimize(grid->grab());
    }
    state.counters["first_read_rows"] = log->entries()->loadedRowCount();
    state.counters["rss_MB"] = double(BenchFiles::currentRssMb());
}

// The rows of a bare query as a plain grid shows them: stored values as text.
class BareModel : public QAbstractTableModel
{
public:
    QVector<QVector<QVariant>> rows;
    QStringList headings;
    void setRows(QVector<QVector<QVariant>> &&read)
    {
        beginResetModel();
        rows = std::move(read);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(headings.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? rows[index.row()][index.column()].toString() : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headings.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
};

// The same query as the window runs, read bare into a plain QTableView of
// the grid's size and painted.  It reads as many rows as the window's first
// read takes, so both sides fetch the same rows.
void BM_BarePaint(benchmark::State &state, Filter filter)
{
    auto log = openLog(locationOf(filter));
    log->show();
    const FrmJLog::Query q = firstReadQuery(log.get(), filter);
    const int firstRead = log->entries()->loadedRowCount();
    const BareConnection bare(log->entries()->database());
    const QSize size = control<QTableView>(log.get(), "dbgJLog")->size();

    // The plain grid shows the same cells as the window's: its column widths,
    // alternating rows and first row selected.
    const QTableView *grid = control<QTableView>(log.get(), "dbgJLog");
    QTableView view;
    view.resize(size);
    BareModel model;
    model.headings = kFields;
    view.setModel(&model);
    view.setAlternatingRowColors(grid->alternatingRowColors());
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < kFields.size(); ++c)
        view.horizontalHeader()->resizeSection(c, grid->horizontalHeader()->sectionSize(c));
    view.horizontalHeader()->setStretchLastSection(grid->horizontalHeader()->stretchLastSection());
    view.show();
    const BenchServer::ServerCpu serverCpu(state, bare.database());
    for (auto _ : state) {
        BareStatement st(bare, q.sql, q.params);
        QVector<int> columns;
        for (const QString &f : kFields) {
            for (int c = 0; c < st.columnCount(); ++c) {
                if (st.columnName(c).compare(f, Qt::CaseInsensitive) == 0)
                    columns << c;
            }
        }
        QVector<QVector<QVariant>> rows;
        while (st.next()) {
            QVector<QVariant> row;
            for (int c : std::as_const(columns))
                row << st.raw(c);
            rows << row;
        }
        model.setRows(std::move(rows));
        view.selectRow(0);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["rows"] = firstRead;
}

// The window's whole opening: the availability check (which derives the
// file's key), every entry by date, the three name lists, the first
// screenful.
void BM_Open(benchmark::State &state, const QString *path)
{
    for (auto _ : state) {
        auto log = openLog(*path);
        formatScreenful(log.get());
    }
    state.counters["rss_MB"] = double(BenchFiles::currentRssMb());
    state.counters["peak_rss_MB"] = double(BenchFiles::peakRssMb());
}

void BM_KeyDerivation(benchmark::State &state)
{
    for (auto _ : state) {
        DbError error;
        benchmark::DoNotOptimize(Database::open(g_bigFile, kPassword, &error));
    }
}

// One of the three name lists read bare (the part of opening that grows
// with the log).
void BM_NameList(benchmark::State &state, QString sql)
{
    DbError error;
    auto db = Database::open(g_bigFile, kPassword, &error);
    for (auto _ : state) {
        Statement st(*db, sql, nullptr);
        int rows = 0;
        while (st.next(nullptr)) {
            benchmark::DoNotOptimize(st.raw(0));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

// A click in a filter box reads its list again.
void BM_ClickEmployeeBox(benchmark::State &state)
{
    auto log = openLog(g_bigFile);
    QComboBox *box = control<QComboBox>(log.get(), "dbcJLEmp");
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    state.counters["items"] = box->count();
}

void BM_Delete(benchmark::State &state)
{
    // On a copy, so the bench file keeps its 200,000 entries.
    const QString copy = g_bigFile + QStringLiteral(".delete-copy");
    QFile::remove(copy);
    QFile::copy(g_bigFile, copy);
    {
        auto log = openLog(copy);
        control<QComboBox>(log.get(), "dbcJLEmp")->setEditText(QStringLiteral("Worker 0042"));
        control<QPushButton>(log.get(), "cmdFilt")->click();
        for (auto _ : state) {
            control<QPushButton>(log.get(), "cmdDel")->click();
            formatScreenful(log.get());
        }
    }
    QFile::remove(copy);
}

const QString kProjects = QStringLiteral("SELECT DISTINCT Job FROM Job_Log ORDER BY Job ASC");
const QString kEmployees = QStringLiteral("SELECT DISTINCT Employee FROM Job_Log ORDER BY Employee ASC");
const QString kClients = QStringLiteral("SELECT DISTINCT Client FROM Job_Log ORDER BY Client ASC");

BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, 200_entries, &g_smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, 200000_entries, &g_bigFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameList, projects, kProjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameList, employees, kEmployees)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameList, clients, kClients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickEmployeeBox)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Filter, date_only, wide())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, date_only, wide())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, all_three, byAllThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, all_three, byAllThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, one_month, lastMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, one_month, lastMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, employee_one_year, employeeInRange())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, employee_one_year, employeeInRange())->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Filter, sort_hours, sortedBy(wide(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, sort_hours, sortedBy(wide(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, sort_cost, sortedBy(wide(), 6))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, sort_cost, sortedBy(wide(), 6))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, sort_employee, sortedBy(wide(), 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, sort_employee, sortedBy(wide(), 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, sort_notes, sortedBy(wide(), 7))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, sort_notes, sortedBy(wide(), 7))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, sort_completed, sortedBy(wide(), 8))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, sort_completed, sortedBy(wide(), 8))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, project_sort_hours, sortedBy(byProject(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, project_sort_hours, sortedBy(byProject(), 5))->Unit(benchmark::kMillisecond);

// Scrolled to the end, against BM_Bare of the same filter (every row read).
BENCHMARK_CAPTURE(BM_ScrollToEnd, date_only, wide())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_hours, sortedBy(wide(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_employee, sortedBy(wide(), 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_notes, sortedBy(wide(), 7))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_cost, sortedBy(wide(), 6))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_completed, sortedBy(wide(), 8))->Unit(benchmark::kMillisecond);
// The peak memory of a scroll to the end must not grow with the log.
BENCHMARK_CAPTURE(BM_ScrollToEnd, date_only_1000000_entries, millionEntries(wide()))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, date_only_1000000_entries, millionEntries(wide()))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, sort_notes_1000000_entries, millionEntries(sortedBy(wide(), 7)))->Unit(benchmark::kMillisecond);
// Small filters read whole, against BM_Bare of the same filter.
BENCHMARK_CAPTURE(BM_ScrollToEnd, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, project, byProject())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, client, byClient())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, one_month, lastMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, employee_one_year, employeeInRange())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollToEnd, project_sort_hours, sortedBy(byProject(), 5))->Unit(benchmark::kMillisecond);

// First screenful painted, against the bare query painted into a plain grid.
BENCHMARK_CAPTURE(BM_FirstPaint, date_only, wide())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, date_only, wide())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, employee, byEmployee())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, one_month, lastMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, one_month, lastMonth())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_hours, sortedBy(wide(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_hours, sortedBy(wide(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_employee, sortedBy(wide(), 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_employee, sortedBy(wide(), 1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, project_sort_hours, sortedBy(byProject(), 5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, project_sort_hours, sortedBy(byProject(), 5))->Unit(benchmark::kMillisecond);

// The first screenful must not grow with the log: sorted by Notes (text,
// no index), by Task (index) and with all three boxes, at 20,000, 200,000
// and 1,000,000 entries.
BENCHMARK_CAPTURE(BM_FirstPaint, sort_notes, sortedBy(wide(), 7))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_notes, sortedBy(wide(), 7))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_task, sortedBy(wide(), 4))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_task, sortedBy(wide(), 4))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, all_three, byAllThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, all_three, byAllThree())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_notes_20000_entries, withEntries(sortedBy(wide(), 7), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_notes_20000_entries, withEntries(sortedBy(wide(), 7), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_task_20000_entries, withEntries(sortedBy(wide(), 4), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_task_20000_entries, withEntries(sortedBy(wide(), 4), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, all_three_20000_entries, withEntries(byAllThree(), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, all_three_20000_entries, withEntries(byAllThree(), 20000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_notes_1000000_entries, millionEntries(sortedBy(wide(), 7)))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_notes_1000000_entries, millionEntries(sortedBy(wide(), 7)))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, sort_task_1000000_entries, millionEntries(sortedBy(wide(), 4)))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, sort_task_1000000_entries, millionEntries(sortedBy(wide(), 4)))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPaint, all_three_1000000_entries, millionEntries(byAllThree()))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePaint, all_three_1000000_entries, millionEntries(byAllThree()))->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(20);

// On a server: the first screenful of Filter with each kind of box and of
// the sorts, painted and not, each against the same query sent bare for the
// same rows; Filter and opening over 200 entries against 200,000.  Much of
// the time is the server's, which the benchmark's CPU time leaves out, so
// iterations are counted by wall time (server_cpu_ms gives the server's).
void registerServerBenchmarks()
{
    benchmark::ClearRegisteredBenchmarks();
    using Run = void (*)(benchmark::State &, Filter);
    const QList<QPair<const char *, Run>> runs{{"BM_FirstPaint", BM_FirstPaint}, {"BM_BarePaint", BM_BarePaint},
                                               {"BM_Filter", BM_Filter}, {"BM_BareFirst", BM_BareFirst}};
    const QList<QPair<const char *, Filter>> filters{
        {"date_only", wide()},          {"date_only_200_entries", smallLog()},
        {"employee", byEmployee()},     {"project", byProject()},
        {"client", byClient()},         {"one_month", lastMonth()},
        {"sort_hours", sortedBy(wide(), 5)}, {"sort_employee", sortedBy(wide(), 1)}};
    for (const auto &[filterName, filter] : filters) {
        for (const auto &[runName, run] : runs) {
            const std::string name = std::string(runName) + '/' + filterName;
            benchmark::RegisterBenchmark(name.c_str(), run, filter)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("BM_Open/200_entries", BM_Open, &g_smallFile)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Open/200000_entries", BM_Open, &g_bigFile)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QApplication app(argc, argv);
    Settings::setDatabasePassword(kPassword);
    g_bigFile = BenchServer::active() ? BenchServer::big() : BenchFiles::big();
    g_smallFile = BenchServer::active() ? BenchServer::small() : BenchFiles::small();
    if (BenchServer::active())
        registerServerBenchmarks();
    return BenchFiles::run(argc, argv);
}
