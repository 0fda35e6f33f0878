#include "reports/ReportEngine.h"
#include "reports/ReportText.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// Drawing laid-out pages: on a painter (the preview), into a PDF file, on a
// printer.

namespace ReportEngine {

using namespace ReportText;

void renderPage(QPainter &painter, const ReportDocument &document, int page, qreal scale)
{
    if (page < 0 || page >= document.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Most items of a page share a few fonts: each is made once per page and
    // the painter's font changes only when it differs.
    struct PageFont {
        ReportFont spec;
        QFont font;
        QFontMetricsF metrics;
        qreal ascent = 0;  // device pixels, from a line's top to its baseline
    };
    // The starts of aligned lines were measured at the resolution the PDF is
    // written at; on other devices (the preview, a printer) text is a little
    // wider or narrower, so there they are measured again for that device.
    const bool measuredResolution = painter.device() && painter.device()->logicalDpiX() == int(kMeasureDpi)
        && qFuzzyCompare(scale, kMeasureDpi / 72.0);
    std::vector<PageFont> fonts;
    fonts.reserve(8);
    qsizetype current = -1;  // index of the painter's font in fonts
    auto fontFor = [&](const ReportFont &spec) -> qsizetype {
        if (current >= 0 && sameFont(fonts[current].spec, spec))
            return current;
        for (qsizetype i = 0; i < qsizetype(fonts.size()); ++i) {
            if (sameFont(fonts[i].spec, spec))
                return i;
        }
        QFont font = makeFont(spec);
        QFontMetricsF metrics(font, painter.device());
        const qreal ascent = metrics.ascent();
        fonts.push_back(PageFont{spec, std::move(font), std::move(metrics), ascent});
        return qsizetype(fonts.size()) - 1;
    };
    for (const PageItem &item : document.pages[page].items) {
        const QRectF r(item.rect.x() * scale, item.rect.y() * scale, item.rect.width() * scale,
                       item.rect.height() * scale);
        switch (item.kind) {
        case PageItem::Line:
            painter.setPen(QPen(item.color, std::max<qreal>(item.lineWidth * scale, 1.0)));
            painter.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        case PageItem::Box:
            painter.setPen(QPen(item.color, std::max<qreal>(item.lineWidth * scale, 1.0)));
            painter.setBrush(Qt::NoBrush);
            if (item.softCorners)
                painter.drawRoundedRect(r, 6 * scale, 6 * scale);
            else
                painter.drawRect(r);
            break;
        case PageItem::Image:
            if (!item.image.isNull()) {
                const QSizeF fitted = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), fitted), item.image);
            }
            break;
        case PageItem::Text: {
            painter.setPen(item.color);
            if (const qsizetype font = fontFor(item.font); font != current) {
                current = font;
                painter.setFont(fonts[current].font);
            }
            // Each line at its baseline, where its top-aligned box would put
            // it, and at the start its alignment gave it when laid out.
            const PageFont &font = fonts[current];
            const qreal lh = item.lineHeight * scale;
            for (int i = 0; i < item.lines.size(); ++i) {
                qreal offset = item.lineOffset(i) * scale;
                if (!measuredResolution && !item.lineOffsets.isEmpty()) {
                    const qreal room = r.width() - font.metrics.horizontalAdvance(item.lines[i]);
                    offset = item.alignment.testFlag(Qt::AlignRight) ? room : room / 2;
                }
                painter.drawText(QPointF(r.x() + offset, r.y() + i * lh + font.ascent), item.lines[i]);
            }
            break;
        }
        }
    }
    painter.restore();
}

namespace {

// Each page that Qt's PDF writer finishes is compressed through two buffers of
// 16 MB that it makes and frees again.  The C library maps memory that large
// afresh for every request and hands it back as soon as it is freed, so every
// page paid for mapping and clearing fresh memory, about half the time of
// writing a PDF.  While a file is written, freed memory is kept for the next
// page; when the file is done it is handed back and the library's starting
// limits are set again (from then on it keeps them rather than adjusting them
// itself).
class KeptForPdfPages
{
public:
    KeptForPdfPages()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the most it allows
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~KeptForPdfPages()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
#endif
    }
    KeptForPdfPages(const KeptForPdfPages &) = delete;
    KeptForPdfPages &operator=(const KeptForPdfPages &) = delete;
};

} // namespace

// The file is written under a temporary name beside the target and renamed
// over it at the end, so a failure leaves no partial file; a failure names
// the full path and the system's reason.
bool writePdf(const ReportDocument &document, const QString &path, QString *error, const Progress &progress)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(shown, why);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const KeptForPdfPages keptForPages;
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Tallyvane"));
    writer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return failed(QStringLiteral("the PDF writer could not start"));
    const qreal scale = writer.resolution() / 72.0;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress && !progress(i, document.pageCount())) {
            // The temporary file goes with the save file, unrenamed.
            painter.end();
            file.cancelWriting();
            if (error)
                error->clear();
            return false;
        }
        if (i > 0)
            writer.newPage();
        renderPage(painter, document, i, scale);
    }
    if (!painter.end() || file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

bool print(const ReportDocument &document, QPrinter *printer)
{
    // Printers are driven through the same PDF writer.
    const KeptForPdfPages keptForPages;
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    int from = 0, to = document.pageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = printer->fromPage() - 1;
        to = std::min(to, printer->toPage() - 1);
    }
    const qreal scale = printer->resolution() / 72.0;
    const QRectF paper = printer->paperRect(QPrinter::Point);
    const qreal fit = std::min<qreal>(1.0, std::min(paper.width() / document.size.width(),
                                                    paper.height() / document.size.height()));
    bool first = true;
    for (int i = from; i <= to; ++i) {
        if (!first)
            printer->newPage();
        first = false;
        painter.save();
        painter.scale(fit, fit);
        renderPage(painter, document, i, scale);
        painter.restore();
    }
    painter.end();
    return true;
}

} // namespace ReportEngine
