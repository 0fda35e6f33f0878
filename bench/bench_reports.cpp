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
#include <optional>
#include <cstdio>

namespace {

QString g_file;
QTemporaryDir *g_scratch = nullptr;

// What one benchmark times of a report.
enum class Part {
    Read,        // open the file and read the rows
    LayOutOnly,  // lay out rows already read
    LayOut,      // open, read and lay out
    Pdf,         // open, read, lay out and write the PDF
    StraightPdf, // the floor: the laid-out text lines written straight
};

// The floor: the text lines of the same pages drawn straight onto a
// QPdfWriter at their places, each in its own font (a heading in bold is
// embedded as the report embeds it), without reading or laying anything
// out.
void writeStraight(const ReportDocument &document, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const qreal scale = writer.resolution() / 72.0;
    std::optional<ReportFont> current;
    const auto same = [](const ReportFont &a, const ReportFont &b) {
        return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
               && a.family == b.family;
    };
    for (int p = 0; p < document.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PageItem &item : document.pages[p].items) {
            if (item.lines.isEmpty())
                continue;
            if (!current || !same(*current, item.font)) {
                QFont font(item.font.family);
                font.setPointSizeF(item.font.size);
                font.setBold(item.font.bold);
                font.setItalic(item.font.italic);
                font.setUnderline(item.font.underline);
                painter.setFont(font);
                current = item.font;
            }
            for (int l = 0; l < item.lines.size(); ++l)
                painter.drawText(QPointF(item.rect.x() * scale, (item.rect.y() + (l + 1) * item.lineHeight) * scale),
                                 item.lines[l]);
        }
    }
    painter.end();
}

// Runs one part of one report.  Every timed run of the parts that read
// starts from unloaded data sources, so it opens the file and reads afresh;
// the parts that start from rows or pages get them once, untimed.
void run(benchmark::State &state, const QString &report, Part part)
{
    ReportRequest request;
    request.report = report;
    const auto fail = [&state](const QString &error) { state.SkipWithError(error.toUtf8().constData()); };

    Reports::Prepared prepared;
    ReportDocument laidOut;
    if (part == Part::LayOutOnly) {
        DbError error;
        if (!Reports::prepare(request, &prepared, &error))
            return fail(error.detail);
    } else if (part == Part::StraightPdf) {
        QString error;
        if (!Reports::build(request, &laidOut, &error))
            return fail(error);
    }
    const QString pdf = g_scratch->filePath(report + (part == Part::StraightPdf ? QStringLiteral("-straight.pdf")
                                                                                : QStringLiteral(".pdf")));
    int pages = 0;
    for (auto _ : state) {
        switch (part) {
        case Part::Read: {
            ReportData::unloadAll();
            Reports::Prepared read;
            DbError error;
            if (!Reports::prepare(request, &read, &error))
                return fail(error.detail);
            benchmark::DoNotOptimize(read.rows);
            break;
        }
        case Part::LayOutOnly:
            pages = ReportEngine::layOut(prepared.layout, prepared.rows.get()).pageCount();
            break;
        case Part::LayOut:
        case Part::Pdf: {
            ReportData::unloadAll();
            ReportDocument document;
            QString error;
            if (!Reports::build(request, &document, &error))
                return fail(error);
            if (part == Part::Pdf && !ReportEngine::writePdf(document, pdf, &error))
                return fail(error);
            pages = document.pageCount();
            break;
        }
        case Part::StraightPdf:
            writeStraight(laidOut, pdf);
            pages = laidOut.pageCount();
            break;
        }
        benchmark::DoNotOptimize(pages);
    }
    if (part == Part::Read)
        return;
    state.counters["pages"] = pages;
    if (part != Part::LayOutOnly)
        state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}

struct ReportBench {
    const char *name;
    const char *report;
    QList<Part> parts;
    bool large;  // timed once, in seconds
};

// The list of projects (2,000 projects), the labour listing (500 people) and
// the completed tasks by labour over every employee and date (all 200,000
// log entries, 8,488 pages).
const QList<ReportBench> kReports = {
    {"ProjectList", "DataRepProList", {Part::Read, Part::LayOutOnly, Part::LayOut, Part::Pdf, Part::StraightPdf}, false},
    {"LabourListing", "dataRepEmp", {Part::Read, Part::LayOutOnly, Part::LayOut, Part::Pdf, Part::StraightPdf}, false},
    {"ByLabour", "dataRepEmpProj", {Part::Read, Part::LayOut, Part::Pdf, Part::StraightPdf}, true},
};

const char *partName(Part part)
{
    switch (part) {
    case Part::Read: return "Read";
    case Part::LayOutOnly: return "LayOutOnly";
    case Part::LayOut: return "LayOut";
    case Part::Pdf: return "Pdf";
    case Part::StraightPdf: return "StraightPdf";
    }
    return "";
}

// Registers BM_<report>_<part> for every report and part.  The floors come
// first: writing a report's PDF changes how the C library keeps freed memory
// for the rest of the process, and the floor is measured as a straight
// program starts.
void registerBenchmarks()
{
    for (const bool floors : {true, false}) {
        for (const ReportBench &r : kReports) {
            for (const Part part : r.parts) {
                if ((part == Part::StraightPdf) != floors)
                    continue;
                const std::string name = std::string("BM_") + r.name + "_" + partName(part);
                const QString report = QString::fromLatin1(r.report);
                auto *b = benchmark::RegisterBenchmark(name.c_str(), [report, part](benchmark::State &state) {
                    run(state, report, part);
                });
                if (r.large)
                    b->Unit(benchmark::kSecond)->Iterations(1);
                else
                    b->Unit(benchmark::kMillisecond);
            }
        }
    }
}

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
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
