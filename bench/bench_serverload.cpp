// A workstation's screens on a busy server against the same on an idle one:
// opening the Clients screen until its list is read, and adding a client
// through it (its refresh, the INSERT and the list read again), while
// nothing else runs (writers/0) and while ten other workstations each save
// an entry and change a client every 100 ms (writers/10: a busy office,
// about 100 saves a second).  Each writer is a connection of its own, as a
// workstation is.
//
// Needs a server: run it with scripts/bench-server.sh bench_serverload
// (a private cluster), or with TALLYVANE_BENCH_SERVER set to a server's
// socket folder or a postgresql:// URI.
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"
#include "masters/FrmClnt.h"
#include "BenchServer.h"
#include "ui_FrmClnt.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

QString g_location;

// Ten workstations saving work: each saves a log entry and changes a
// client's phone in one transaction, then waits 100 ms.
class BusyOffice
{
public:
    explicit BusyOffice(int writers)
    {
        for (int i = 0; i < writers; ++i)
            m_threads.emplace_back([this, i] { write(i); });
    }
    ~BusyOffice()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    long saves() const { return m_saves; }

private:
    void write(int seed)
    {
        DbError error;
        const std::shared_ptr<Database> db = Database::open(g_location, BenchFiles::password(), &error);
        if (!db)
            return;
        std::mt19937 random(seed);
        while (!m_stop) {
            {
                Transaction tx(*db);
                db->exec(QStringLiteral("INSERT INTO Job_Log (Job_ID, Job, Employee, Task, S_Date, Hours, Est_JobCost) "
                                        "VALUES (1, 'Busy', 'Writer', 'Work', ?, 1, 450000)"),
                         {QDate::currentDate()});
                db->exec(QStringLiteral("UPDATE Client SET Client_Phone = ? WHERE Client_ID = ?"),
                         {QString::number(random()), qint64(1 + random() % 5)});
                if (tx.commit())
                    ++m_saves;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long> m_saves{0};
    std::vector<std::thread> m_threads;
};

void BM_OpenClients(benchmark::State &state)
{
    BusyOffice office(int(state.range(0)));
    for (auto _ : state) {
        FrmClnt *screen = FrmClnt::create();
        if (!screen) {
            state.SkipWithError("the Clients screen did not open");
            return;
        }
        delete screen;
    }
    state.counters["office_saves"] = double(office.saves());
}

void BM_AddClient(benchmark::State &state)
{
    BusyOffice office(int(state.range(0)));
    FrmClnt *screen = FrmClnt::create();
    if (!screen) {
        state.SkipWithError("the Clients screen did not open");
        return;
    }
    long n = 0;
    for (auto _ : state) {
        screen->ui()->txtClient->setText(QStringLiteral("Bench %1-%2").arg(state.range(0)).arg(++n));
        screen->ui()->txtCCode->setText(QStringLiteral("B%1").arg(n));
        screen->ui()->cmdCAdd->click();
    }
    delete screen;
    state.counters["office_saves"] = double(office.saves());
}

} // namespace

BENCHMARK(BM_OpenClients)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_AddClient)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    QApplication app(argc, argv);
    if (!BenchServer::active()) {
        fprintf(stderr, "bench_serverload needs a server: run scripts/bench-server.sh bench_serverload\n");
        return 2;
    }
    Settings::setDatabasePassword(BenchFiles::password());
    // A fresh demo master project of its own on the server.
    g_location = BenchServer::location(QStringLiteral("tv_bench_load"));
    DbError error;
    auto admin = Database::createEmpty(BenchServer::location(QStringLiteral("postgres")), QString(), &error);
    if (!admin)
        qFatal("the server cannot be reached: %s", qPrintable(error.detail));
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS tv_bench_load WITH (FORCE)"));
    if (!admin->execScript(QStringLiteral("CREATE DATABASE tv_bench_load"), &error))
        qFatal("cannot create the database: %s", qPrintable(error.detail));
    QString why;
    if (!MasterFileBuilder::create(g_location, BenchFiles::password(), MasterFileBuilder::Content::Demo, true, &why))
        qFatal("cannot make the master project: %s", qPrintable(why));
    Settings::setLocation(g_location);    return BenchFiles::run(argc, argv);
}
