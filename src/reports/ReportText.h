#pragma once

#include "reports/ReportEngine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

class QImage;

// How the report engine measures and breaks text: in points, at a fine
// resolution, so that a laid-out page does not depend on the screen or
// printer it is drawn on.  Shared by laying out and drawing pages.
namespace ReportText {

// The resolution text is measured at (and PDF files written at).
constexpr qreal kMeasureDpi = 1200;

QFont makeFont(const ReportFont &f);
bool sameFont(const ReportFont &a, const ReportFont &b);
// The paint device measurements are made on.
const QImage &measureDevice();

struct Measurer {
    QFont font;
    QFontMetricsF metrics;
    qreal lineHeight;  // points

    explicit Measurer(const ReportFont &f);

    // The width of a printed text in points.  Reports print the same texts
    // (names, dates, amounts) again and again, and shaping a text costs far
    // more than looking it up, so the widths are remembered (up to a bound).
    qreal width(const QString &text) const;
    // The same, not remembered: for the trial cuts of a text too long.
    qreal measuredWidth(const QString &text) const { return metrics.horizontalAdvance(text) * 72.0 / kMeasureDpi; }

    static constexpr qsizetype kMostRememberedWidths = 65536;
    mutable QHash<QString, qreal> widths;
};

// The measurer of a font, kept while the application lives.
const Measurer &measurer(const ReportFont &f);

// The longest start of the text that fits the width (a field that does not
// grow is cut, not shortened with an ellipsis); *printedWidth is the width of
// what is printed.
QString cutToWidth(const Measurer &m, QString text, qreal width, qreal *printedWidth);
// Breaks text into lines of the width: at word boundaries, or inside a word
// longer than the width; explicit line breaks are kept.  *printedWidth is the
// width of a text printed as one line, or -1 when it took more.
QStringList wrapToWidth(const Measurer &m, const QString &input, qreal width, qreal *printedWidth);
// Where each line of a text item starts from the item's left edge under its
// alignment, so that pages are drawn line by line at points.  oneLineWidth,
// when not negative, is the width of the item's only line, measured already.
void placeLines(PageItem &item, const Measurer &m, qreal oneLineWidth = -1);

} // namespace ReportText
