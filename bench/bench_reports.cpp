// Reports over the benchmark master file: the list of projects (2,000
// projects) and the labour listing (500 people), each read through its data
// source, laid out and written to PDF.
//
// Make the file first:  tallyvane-admin new-master --bench FILE
// then run:             bench_reports FILE   (or TALLYVANE_BENCH_FILE=FILE)
#include "db/Settings.h"
#include "reports/DataSources.h"
#include "reports/Reports.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString g_file;
QTemporaryDir *g_scratch = nullptr;

void runReport(benchmark::State &state, const QString &report, bool writePdf)
{
    ReportRequest request;
    request.report = report;
    int pages = 0;
    for (auto _ : state) {
        ReportData::unloadAll();  // every run opens the file and reads the rows afresh
        ReportDocument document;
        QString error;
        if (!Reports::build(request, &document, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        if (writePdf && !ReportEngine::writePdf(document, g_scratch->filePath(report + QStringLiteral(".pdf")), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        pages = document.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProjectList_LayOut(benchmark::State &state) { runReport(state, QStringLiteral("DataRepProList"), false); }
void BM_ProjectList_Pdf(benchmark::State &state) { runReport(state, QStringLiteral("DataRepProList"), true); }
void BM_LabourListing_LayOut(benchmark::State &state) { runReport(state, QStringLiteral("dataRepEmp"), false); }
void BM_LabourListing_Pdf(benchmark::State &state) { runReport(state, QStringLiteral("dataRepEmp"), true); }

BENCHMARK(BM_ProjectList_LayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectList_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_LayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_Pdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("TALLYVANE_BENCH_FILE");
    if (g_file.isEmpty() || !QFileInfo::exists(g_file)) {
        std::fprintf(stderr, "usage: bench_reports BENCH_FILE (made by tallyvane-admin new-master --bench)\n");
        return 2;
    }
    QTemporaryDir scratch;
    g_scratch = &scratch;
    ReportData::setMasterFileOverride(QFileInfo(g_file).absoluteFilePath());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
