// Reports over the benchmark master file: the list of projects (2,000
// projects), the labour listing (500 people) and the completed tasks by
// labour (all 200,000 log entries), each read through its data source, laid
// out and written to PDF.  Beside each, the same text lines are written
// straight with QPdfWriter: the floor that the report is measured against.
//
// Make the file first:  tallyvane-admin new-master --bench FILE
// then run:             bench_reports FILE   (or TALLYVANE_BENCH_FILE=FILE)
#include "db/Settings.h"
#include "reports/DataSources.h"
#include "reports/Reports.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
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
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// The parts of a report apart: opening the file and reading the rows
// (Read), and laying rows already read out (LayOutOnly).
void runRead(benchmark::State &state, const QString &report)
{
    ReportRequest request;
    request.report = report;
    for (auto _ : state) {
        ReportData::unloadAll();
        Reports::Prepared prepared;
        DbError error;
        if (!Reports::prepare(request, &prepared, &error)) {
            state.SkipWithError(error.detail.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(prepared.rows);
    }
}

void runLayOutOnly(benchmark::State &state, const QString &report)
{
    ReportRequest request;
    request.report = report;
    Reports::Prepared prepared;
    DbError error;
    if (!Reports::prepare(request, &prepared, &error)) {
        state.SkipWithError(error.detail.toUtf8().constData());
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument document = ReportEngine::layOut(prepared.layout, prepared.rows.get());
        pages = document.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void BM_ProjectList_Read(benchmark::State &state) { runRead(state, QStringLiteral("DataRepProList")); }
void BM_ProjectList_LayOutOnly(benchmark::State &state) { runLayOutOnly(state, QStringLiteral("DataRepProList")); }
void BM_LabourListing_Read(benchmark::State &state) { runRead(state, QStringLiteral("dataRepEmp")); }
void BM_LabourListing_LayOutOnly(benchmark::State &state) { runLayOutOnly(state, QStringLiteral("dataRepEmp")); }

void BM_ProjectList_LayOut(benchmark::State &state) { runReport(state, QStringLiteral("DataRepProList"), false); }
void BM_ProjectList_Pdf(benchmark::State &state) { runReport(state, QStringLiteral("DataRepProList"), true); }
void BM_LabourListing_LayOut(benchmark::State &state) { runReport(state, QStringLiteral("dataRepEmp"), false); }
void BM_LabourListing_Pdf(benchmark::State &state) { runReport(state, QStringLiteral("dataRepEmp"), true); }

// Completed tasks by labour, every employee and every date: read, laid out
// and written to PDF.
void BM_ByLabour_Pdf(benchmark::State &state)
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepEmpProj");
    int pages = 0;
    for (auto _ : state) {
        ReportData::unloadAll();
        QString error;
        ReportDocument document;
        if (!Reports::build(request, &document, &error)
            || !ReportEngine::writePdf(document, g_scratch->filePath(QStringLiteral("byLabour.pdf")), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// The parts of it: reading the rows through the data source, and laying
// them out (read included).
void BM_ByLabour_Read(benchmark::State &state)
{
    ReportRequest request;
    request.report = QStringLiteral("dataRepEmpProj");
    for (auto _ : state) {
        ReportData::unloadAll();
        Reports::Prepared prepared;
        DbError error;
        if (!Reports::prepare(request, &prepared, &error)) {
            state.SkipWithError(error.detail.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(prepared.rows);
    }
}

void BM_ByLabour_LayOut(benchmark::State &state) { runReport(state, QStringLiteral("dataRepEmpProj"), false); }

// The floor: the text lines of the same pages drawn straight onto a
// QPdfWriter at their places in one font, without reading or laying anything
// out.
void writeStraight(const ReportDocument &document, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const qreal scale = writer.resolution() / 72.0;
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSizeF(8);
    painter.setFont(font);
    for (int p = 0; p < document.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PageItem &item : document.pages[p].items) {
            for (int l = 0; l < item.lines.size(); ++l)
                painter.drawText(QPointF(item.rect.x() * scale, (item.rect.y() + (l + 1) * item.lineHeight) * scale),
                                 item.lines[l]);
        }
    }
    painter.end();
}

void runStraight(benchmark::State &state, const QString &report)
{
    ReportRequest request;
    request.report = report;
    ReportDocument document;
    QString error;
    if (!Reports::build(request, &document, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state)
        writeStraight(document, g_scratch->filePath(report + QStringLiteral("-straight.pdf")));
    state.counters["pages"] = document.pageCount();
    state.counters["pages_per_s"] = benchmark::Counter(double(document.pageCount()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_ProjectList_StraightPdf(benchmark::State &state) { runStraight(state, QStringLiteral("DataRepProList")); }
void BM_LabourListing_StraightPdf(benchmark::State &state) { runStraight(state, QStringLiteral("dataRepEmp")); }
void BM_ByLabour_StraightPdf(benchmark::State &state) { runStraight(state, QStringLiteral("dataRepEmpProj")); }

BENCHMARK(BM_ProjectList_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectList_LayOutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectList_LayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectList_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectList_StraightPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_LayOutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_LayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabourListing_StraightPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByLabour_Read)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ByLabour_LayOut)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ByLabour_Pdf)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ByLabour_StraightPdf)->Unit(benchmark::kSecond)->Iterations(1);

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
