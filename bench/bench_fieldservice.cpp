// Fifty phones posting entries at once to the field service on the
// loopback: entries stored per second, the 95th percentile of the time one
// entry takes from request to answer, and the service's peak memory.  The
// service runs as its own process (tallyvane-field) on a demo master file,
// so its memory is its own; each phone is a thread with its own TLS
// connection and session, logged in before the clock starts.
#include "BenchFiles.h"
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
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

constexpr int kPhones = 50;
constexpr int kEntriesPerPhone = 20;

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

void BM_FiftyPhones(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString master = dir.filePath(QStringLiteral("field.mdb"));
    QString problem;
    if (!MasterFileBuilder::create(master, Settings::defaultDatabasePassword(), MasterFileBuilder::Content::Demo, true, &problem)) {
        state.SkipWithError(qPrintable(problem));
        return;
    }
    DbError error;
    auto db = Database::open(master, Settings::defaultDatabasePassword(), &error);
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
    const int port = 30000 + int(QCoreApplication::applicationPid() % 20000);
    service.start(QStringLiteral(TALLYVANE_FIELD_PROGRAM),
                  {QStringLiteral("--master"), master, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!service.waitForReadyRead(30000)) {
        state.SkipWithError("the service did not start");
        return;
    }

    std::vector<Phone> phones(kPhones);
    for (int i = 0; i < kPhones; ++i) {
        phones[i].client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        phones[i].client->enable_server_certificate_verification(false);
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
                for (int n = 0; n < kEntriesPerPhone; ++n) {
                    const QJsonObject entry{
                        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {QStringLiteral("project"), project}, {QStringLiteral("task"), QStringLiteral("Bench work")},
                        {QStringLiteral("date"), QStringLiteral("2026-11-20")}, {QStringLiteral("hours"), 1.5},
                        {QStringLiteral("note"), QStringLiteral("phone %1 entry %2").arg(i).arg(n)},
                        {QStringLiteral("materials"), QJsonArray{QJsonObject{{QStringLiteral("code"), material}, {QStringLiteral("count"), 2}}}}};
                    const std::string body = QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString();
                    const auto t0 = std::chrono::steady_clock::now();
                    auto res = p.client->Post("/api/entries", headers, body, "application/json");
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
    state.counters["entries_per_s"] = double(kPhones * kEntriesPerPhone) / seconds;
    state.counters["p95_ms"] = p95;
    state.counters["p50_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    state.counters["peak_MB"] = peakMegabytes(service.processId());
    state.counters["failures"] = failures.load();
    service.terminate();
    service.waitForFinished(30000);
}

} // namespace

BENCHMARK(BM_FiftyPhones)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
