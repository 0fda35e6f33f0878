/*
 * Measures report text and fits it to widths given in points. measurer() supplies the shared
 * Measurer of a font; cutToWidth uses it to keep one line, wrapToWidth to break text into several,
 * and placeLines to find where right-aligned and centred lines start. Fonts are measured against
 * one small image of fixed resolution, so line breaks do not depend on the screen. The caches take
 * no lock, so calls must come from one thread.
 */
#include "reports/ReportText.h"

#include <QCoreApplication>
#include <QImage>
#include <QTextLayout>
#include <cmath>
#include <map>

namespace ReportText {

namespace {

// One measurer per font, kept while the application lives.  The fonts are
// let go when the application ends (a font must not outlive the font system
// it came from), and the map owns its measurers, so nothing is left over.
std::map<QString, Measurer> &measurers()
{
    static std::map<QString, Measurer> cache;
    return cache;
}

void forgetMeasurers()
{
    measurers().clear();
}

} // namespace

QFont makeFont(const ReportFont &f)
{
    QFont font(f.family);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStyleStrategy(QFont::PreferOutline);
    // A touch of letter spacing keeps the shaper from forming ligatures, so
    // "fi" stays two letters in the PDF's text and searches find it.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

bool sameFont(const ReportFont &a, const ReportFont &b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
        && a.family == b.family;
}

const QImage &measureDevice()
{
    // Only the resolution matters, as nothing is drawn on it.
    static QImage image = [] {
        QImage i(4, 4, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// Members are initialised in the order they are declared, so font must come before metrics and
// metrics before lineHeight.
Measurer::Measurer(const ReportFont &f)
    : font(makeFont(f)), metrics(font, &measureDevice()), lineHeight(metrics.height() * 72.0 / kMeasureDpi)
{
}

qreal Measurer::width(const QString &text) const
{
    const auto it = widths.constFind(text);
    if (it != widths.cend())
        return *it;
    // Emptying the whole cache bounds its memory without tracking which widths are old.
    if (widths.size() >= kMostRememberedWidths)
        widths.clear();
    const qreal w = measuredWidth(text);
    widths.insert(text, w);
    return w;
}

const Measurer &measurer(const ReportFont &f)
{
    auto &cache = measurers();
    // Holds the same five fields sameFont compares; bold 10 point Serif gives "Serif|10|100". A
    // field added to one belongs in the other.
    const QString key = QStringLiteral("%1|%2|%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // The clean-up runs once per application object; a later one registers it again.
    if (cache.empty())
        qAddPostRoutine(forgetMeasurers);
    // A std::map does not move its entries, so returned references stay valid as fonts are added,
    // until forgetMeasurers clears it.
    return cache.try_emplace(key, f).first->second;
}

QString cutToWidth(const Measurer &m, QString text, qreal width, qreal *printedWidth)
{
    const int newline = text.indexOf(QLatin1Char('\n'));
    if (newline >= 0)
        text = text.left(newline);
    text.remove(QLatin1Char('\r'));
    const qreal whole = m.width(text);
    if (whole <= width + 0.01) {
        *printedWidth = whole;
        return text;
    }
    // Searches for the longest start of the text that fits; lo is always a length known to fit.
    int lo = 0, hi = int(text.size());
    qreal loWidth = 0;
    while (lo < hi) {
        // Rounded up so that the search ends: with lo 4 and hi 5 it tries 5, where rounding down
        // would try 4 forever.
        const int mid = (lo + hi + 1) / 2;
        // Bypasses the cache, which trial pieces would otherwise fill.
        const qreal w = m.measuredWidth(text.left(mid));
        if (w <= width + 0.01) {
            lo = mid;
            loWidth = w;
        } else {
            hi = mid - 1;
        }
    }
    *printedWidth = loWidth;
    return text.left(lo);
}

QStringList wrapToWidth(const Measurer &m, const QString &input, qreal width, qreal *printedWidth)
{
    *printedWidth = -1;
    // Most texts are one line that fits.
    if (!input.contains(QLatin1Char('\n')) && !input.contains(QLatin1Char('\r'))) {
        const qreal w = m.width(input);
        // Only here does the caller get a width; otherwise it stays -1, which makes placeLines
        // measure for itself.
        if (w <= width + 0.01) {
            *printedWidth = w;
            return QStringList{input};
        }
    }
    QString text = input;
    text.remove(QLatin1Char('\r'));
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (m.width(para) <= width + 0.01) {
            lines << para;
            continue;
        }
        QTextLayout layout(para, m.font, &measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // The layout works in the measuring image's pixels, not points.
        const qreal deviceWidth = width * kMeasureDpi / 72.0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(deviceWidth);
            // Drops the spaces left at a break, which would shift aligned lines.
            lines << para.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

void placeLines(PageItem &item, const Measurer &m, qreal oneLineWidth)
{
    item.lineOffsets.clear();
    const Qt::Alignment horizontal = item.alignment & Qt::AlignHorizontal_Mask;
    const bool right = horizontal.testFlag(Qt::AlignRight);
    const bool centred = horizontal.testFlag(Qt::AlignHCenter);
    if (!right && !centred)
        return;
    item.lineOffsets.reserve(item.lines.size());
    for (const QString &line : std::as_const(item.lines)) {
        // The known width serves only a single line; several lines each need their own.
        const qreal w = oneLineWidth >= 0 && item.lines.size() == 1 ? oneLineWidth : m.width(line);
        const qreal room = item.rect.width() - w;
        item.lineOffsets << (right ? room : room / 2);
    }
}

} // namespace ReportText
