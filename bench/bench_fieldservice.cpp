// Fifty phones posting entries at once to the field service on the
// loopback: entries stored per second, the 95th percentile of the time one
// entry takes from request to answer, and the service's peak memory.  The
// service runs as its own process (tallyvane-field) on a demo master project
// of its own, so its memory is its own; each phone is a thread with its own
// TLS connection (kept open between requests, as a browser keeps it) and
// session, logged in before the clock starts.
//
//   BM_FiftyPhones/0      each phone posts its entries back to back, as fast
//                         as the answers come: the most the service stores
//                         per second.  With every phone always waiting for
//                         an answer, an entry's time is bound to be the 50
//                         phones' share of that rate (50 / rate on average).
//   BM_FiftyPhones/250    each phone posts an entry every 250 ms, together
//                         200 entries a second: the time an entry takes
//                         while the office receives the goal's rate.
//
// TALLYVANE_BENCH_FIELD_PROGRAM names another tallyvane-field to measure (an
// earlier build kept aside), so that two builds are compared in one run.
//
// On a file by default; with TALLYVANE_BENCH_SERVER set (a server's socket
// folder or a postgresql:// URI; scripts/bench-server.sh bench_fieldservice
// starts a private cluster) on a database of its own there.
#include "BenchServer.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"
#include "field/FieldAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

constexpr int kPhones = 50;
constexpr int kEntries = 1000;  // in all, 20 a phone

struct Phone {
    std::unique_ptr<httplib::SSLClient> client;
    std::string cookie, csrf;
};

// Peak resident memory of a process, in MB (VmHWM).
double peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// A fresh demo master project: a file in dir, or a database of its own on
// the bench server.
QString makeMaster(const QTemporaryDir &dir, QString *problem)
{
    QString location = dir.filePath(QStringLiteral("field.mdb"));
    if (BenchServer::active()) {
        location = BenchServer::location(QStringLiteral("tv_bench_field"));
        DbError error;
        auto admin = Database::createEmpty(BenchServer::location(QStringLiteral("postgres")), QString(), &error);
        if (!admin) {
            *problem = error.detail;
            return QString();
        }
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS tv_bench_field WITH (FORCE)"));
        if (!admin->execScript(QStringLiteral("CREATE DATABASE tv_bench_field"), &error)) {
            *problem = error.detail;
            return QString();
        }
    }
    if (!MasterFileBuilder::create(location, Settings::defaultDatabasePassword(), MasterFileBuilder::Content::Demo, true, problem))
        return QString();
    return location;
}

void BM_FiftyPhones(benchmark::State &state)
{
    const int pacingMs = int(state.range(0));
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    QString problem;
    const QString master = makeMaster(dir, &problem);
    if (master.isEmpty()) {
        state.SkipWithError(qPrintable(problem));
        return;
    }
    const QString password = BenchServer::active() ? QString() : Settings::defaultDatabasePassword();
    DbError error;
    auto db = Database::open(master, password, &error);
    QStringList codes, names;
    for (const QString &name : {QStringLiteral("Alice Morgan"), QStringLiteral("Ben Carter"), QStringLiteral("Chloe Davis"),
                                QStringLiteral("Dan Evans"), QStringLiteral("Sparks Electrical")}) {
        names << name;
        codes << FieldAccess::issue(*db, *FieldAccess::findLabourer(*db, name, &error), &error);
    }
    const qint64 project = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Complete = 0 ORDER BY Job_ID")).toLongLong();
    const QString material = db->scalar(QStringLiteral("SELECT Code FROM Materials ORDER BY Code")).toString();
    db.reset();

    // The service, with settings of its own (so the file's password is the
    // default one it was written with).
    const QString config = dir.filePath(QStringLiteral("config"));
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    service.setProcessEnvironment(env);
    const int port = 30000 + int((QCoreApplication::applicationPid() + pacingMs) % 20000);
    const QString program = qEnvironmentVariableIsEmpty("TALLYVANE_BENCH_FIELD_PROGRAM")
        ? QStringLiteral(TALLYVANE_FIELD_PROGRAM)
        : qEnvironmentVariable("TALLYVANE_BENCH_FIELD_PROGRAM");
    service.start(program,
                  {QStringLiteral("--master"), master, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!service.waitForReadyRead(30000)) {
        state.SkipWithError("the service did not start");
        return;
    }

    std::vector<Phone> phones(kPhones);
    for (int i = 0; i < kPhones; ++i) {
        phones[i].client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        phones[i].client->enable_server_certificate_verification(false);
        phones[i].client->set_keep_alive(true);
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), names[i % names.size()]},
                                                          {QStringLiteral("code"), codes[i % codes.size()]}}).toJson();
        auto res = phones[i].client->Post("/api/login", body.toStdString(), "application/json");
        if (!res || res->status != 200) {
            state.SkipWithError("a phone could not log in");
            return;
        }
        phones[i].cookie = res->get_header_value("Set-Cookie").substr(0, res->get_header_value("Set-Cookie").find(';'));
        phones[i].csrf = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value(QLatin1String("csrf")).toString().toStdString();
    }

    // Each connection used once more just before the clock starts, so that
    // none has been closed for idling while the others logged in (one that
    // was is opened afresh by the second try).
    for (Phone &p : phones) {
        if (!p.client->Get("/api/choices", {{"Cookie", p.cookie}}) && !p.client->Get("/api/choices", {{"Cookie", p.cookie}})) {
            state.SkipWithError("a phone lost its connection");
            return;
        }
    }

    std::vector<double> latencies;
    std::atomic<int> failures{0};
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> perPhone(kPhones);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < kPhones; ++i) {
            threads.emplace_back([&, i] {
                Phone &p = phones[i];
                const httplib::Headers headers = {{"Cookie", p.cookie}, {"X-CSRF-Token", p.csrf}};
                // Paced phones start spread over one interval, as people
                // do not all press Send in the same millisecond.
                auto due = start + std::chrono::microseconds(pacingMs * 1000 * i / kPhones);
                for (int n = 0; n < kEntries / kPhones; ++n) {
                    if (pacingMs > 0) {
                        std::this_thread::sleep_until(due);
                        due += std::chrono::milliseconds(pacingMs);
                    }
                    const QJsonObject entry{
                        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {QStringLiteral("project"), project}, {QStringLiteral("task"), QStringLiteral("Bench work")},
                        {QStringLiteral("date"), QStringLiteral("2026-11-20")}, {QStringLiteral("hours"), 1.5},
                        {QStringLiteral("note"), QStringLiteral("phone %1 entry %2").arg(i).arg(n)},
                        {QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), material}, {QStringLiteral("count"), 2}}}}};
                    const std::string body = QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString();
                    const auto t0 = std::chrono::steady_clock::now();
                    auto res = p.client->Post("/api/entries", headers, body, "application/json");
                    if (!res)  // sent again on a new connection, as the page does; the id keeps it once
                        res = p.client->Post("/api/entries", headers, body, "application/json");
                    const auto t1 = std::chrono::steady_clock::now();
                    if (!res || res->status != 201)
                        ++failures;
                    perPhone[i].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
            });
        }
        for (auto &t : threads)
            t.join();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto &l : perPhone)
            latencies.insert(latencies.end(), l.begin(), l.end());
        state.SetIterationTime(seconds);
    }
    std::sort(latencies.begin(), latencies.end());
    const double p95 = latencies.empty() ? 0 : latencies[size_t(latencies.size() * 0.95)];
    state.counters["entries_per_s"] = double(kEntries) / seconds;
    state.counters["p95_ms"] = p95;
    state.counters["p50_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    state.counters["peak_MB"] = peakMegabytes(service.processId());
    state.counters["failures"] = failures.load();
    service.terminate();
    service.waitForFinished(30000);
}

} // namespace

BENCHMARK(BM_FiftyPhones)->Arg(0)->Arg(250)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    BenchFiles::OwnSettings settings;
    // A connection the service has closed is written to as a failed write,
    // not as a signal that ends the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    return BenchFiles::run(argc, argv);
}
