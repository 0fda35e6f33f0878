/*
 * Colours a chart after the widget palette, builds its axes with round, readable labels, and
 * exports it to a file. Colours are applied on construction and again at each palette change, both
 * through followPalette(). An export runs from the context menu through exportWithDialog() and
 * save() to renderForExport(), which borrows the chart on screen, lays it out for the export size
 * and puts it back. The axis functions are static and work on axes the caller has made.
 */
#include "app/ChartView.h"

#include "app/DefaultFolders.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/StatusNote.h"
#include "db/Formatting.h"
#include "db/Money.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QContextMenuEvent>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QLegend>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QXYSeries>
#include <cmath>

namespace {

// Key of the dynamic property in which setFixedColour() leaves a bar set's own colour for
// followPalette() to find.
const char *const kFixedColour = "fixedColour";

// Colours that read on a light and on a dark background alike.
const QColor kSeriesColours[] = {QColor(0x2b, 0x7b, 0xd6), QColor(0xf0, 0x8c, 0x1a), QColor(0x3a, 0xa6, 0x5b),
                                 QColor(0x9b, 0x59, 0xd0)};

// A round step (1, 2 or 5 times a power of ten) of about span / parts.
qreal roundStep(qreal span, int parts)
{
    // The span must be above zero for the logarithm. A span of 12 in 5 parts gives raw 2.4 and
    // power 1, so 5 is the first factor that is large enough; a span of 37 gives 7.4, which is
    // beyond 5, and the step becomes 10.
    const qreal raw = span / parts;
    const qreal power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const qreal factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

} // namespace

ChartView::ChartView(QChart *chart, QWidget *parent) : QChartView(chart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    // This colours the series and axes the chart holds by now; those added later need another call
    // to followPalette().
    followPalette(chart, palette());
}

QColor ChartView::seriesColour(int index)
{
    // The colours repeat after the last one, so index 4 gets the first colour again. The index
    // must not be negative.
    return kSeriesColours[index % int(std::size(kSeriesColours))];
}

QColor ChartView::overrunColour()
{
    return QColor(0xd9, 0x2b, 0x2b);
}

void ChartView::setFixedColour(QBarSet *set, const QColor &colour)
{
    // The colour is stored as well as set, because setTheme() in followPalette() recolours the set
    // and the property is what survives.
    set->setProperty(kFixedColour, colour);
    set->setColor(colour);
    set->setBorderColor(colour);
}

void ChartView::followPalette(QChart *chart, const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    // The theme overwrites brushes, label colours and series colours, so it has to be set before
    // everything below.
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundBrush(palette.brush(QPalette::Window));
    chart->setTitleBrush(palette.brush(QPalette::WindowText));
    chart->legend()->setLabelColor(palette.color(QPalette::WindowText));
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsColor(palette.color(QPalette::WindowText));
        axis->setTitleBrush(palette.brush(QPalette::WindowText));
    }
    // The theme recoloured the series: they get their fixed colours back.
    int lines = 0;
    for (QAbstractSeries *series : chart->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            const QList<QBarSet *> sets = bars->barSets();
            for (int i = 0; i < sets.size(); ++i) {
                const QVariant fixed = sets[i]->property(kFixedColour);
                const QColor colour = fixed.isValid() ? fixed.value<QColor>() : seriesColour(i);
                sets[i]->setColor(colour);
                sets[i]->setBorderColor(colour);
            }
        } else if (auto *line = qobject_cast<QXYSeries *>(series)) {
            // Lines are counted across the whole chart, whereas bar sets start again at 0 in each
            // series; the first line and the first bar set therefore share a colour.
            line->setPen(QPen(seriesColour(lines++), 2));
        }
    }
}

QCategoryAxis *ChartView::valueAxis()
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

void ChartView::setValueRange(QCategoryAxis *axis, qreal low, qreal high, const std::function<QString(qreal)> &label)
{
    // Categories left from an earlier range would mix with the new ones, so the axis is emptied
    // first.
    for (const QString &old : axis->categoriesLabels())
        axis->remove(old);
    // An empty or reversed range becomes one unit long, which keeps a zero or negative span out of
    // roundStep().
    if (!(high > low))
        high = low + 1;
    // For -3 to 12 the step is 5, first is -5 and four steps are needed, so the axis runs from -5
    // to 15 with five labels.
    const qreal step = roundStep(high - low, 5);
    const qreal first = std::floor(low / step) * step;
    // The small subtraction keeps a rounding error, such as 3.0000000001 steps instead of 3, from
    // adding an empty step at the top.
    int steps = int(std::ceil((high - first) / step - 1e-9));
    steps = qMax(1, steps);
    axis->setStartValue(first);
    for (int i = 0; i <= steps; ++i) {
        const qreal value = first + i * step;
        // A label is the category's name and must be unique; the start
        // value is labelled by a category ending there.
        axis->append(label(value), value);
    }
    axis->setRange(first, first + steps * step);
}

QString ChartView::moneyLabel(qreal amount)
{
    // When fromDouble() yields no value, the label is that of a default Money.
    return Formatting::currency(Money::fromDouble(amount).value_or(Money()));
}

void ChartView::setDateRange(QDateTimeAxis *axis, const QDate &first, const QDate &last)
{
    axis->setFormat(Formatting::shortDateFormat());
    axis->setRange(first.startOfDay(), last.startOfDay());
    // A tick on each day of a short range; five over a longer one.
    const qint64 days = first.daysTo(last);
    // Ticks are spread evenly, so one more tick than days puts each on a day: 6 days get 7 ticks.
    // A single day still gets 2, one for each end of the axis, and 7 days already fall under the
    // fixed 5.
    axis->setTickCount(days <= 6 ? int(qMax<qint64>(2, days + 1)) : 5);
    axis->setLabelsAngle(-30);
}

void ChartView::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && chart())
        followPalette(chart(), palette());
}

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Export Chart\u2026"), this, &ChartView::exportWithDialog);
    menu.exec(event->globalPos());
}

QStringList ChartView::exportFilters()
{
    return {QStringLiteral("PNG picture (*.png)"), QStringLiteral("SVG drawing (*.svg)"),
            QStringLiteral("PDF document (*.pdf)")};
}

QString ChartView::exportTitle() const
{
    return !m_exportTitle.isEmpty() ? m_exportTitle : chart() ? chart()->title() : QString();
}

bool ChartView::renderForExport(QPaintDevice *device)
{
    QChart *shown = chart();
    QPainter painter;
    if (!shown || !painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = exportSize();
    // The fill covers the whole target; the image made for a PNG starts with uninitialised pixels.
    painter.fillRect(QRect(QPoint(), size), palette().color(QPalette::Window));
    // Laid out at half the size and drawn twice as large, so that its text
    // is as legible as on screen.
    const QString title = shown->title();
    const QRectF geometry = shown->geometry();
    // From here to the end the chart on screen itself is altered, so its title and geometry must
    // be restored before returning.
    shown->setTitle(exportTitle());
    shown->setGeometry(QRectF(geometry.topLeft(), QSizeF(size) / 2));
    // A new geometry is otherwise laid out only when the event loop runs, and the render below
    // would draw the old arrangement.
    if (shown->layout())
        shown->layout()->activate();
    // The source is the chart's 800 by 500 rectangle and the target 1600 by 1000, which gives the
    // doubling without distortion.
    scene()->render(&painter, QRectF(QPointF(), size), shown->geometry());
    // Ending the painter makes the SVG and PDF devices complete their document, which must happen
    // before save() commits the file.
    painter.end();
    shown->setTitle(title);
    shown->setGeometry(geometry);
    return true;
}

bool ChartView::save(const QString &path, Format format, QString *error)
{
    const QSize size = exportSize();
    // QSaveFile writes to a temporary file and replaces the one at path only in commit(), so a
    // failure leaves an earlier export intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool painted;
    if (format == Format::Png) {
        QImage image(size, QImage::Format_ARGB32);
        painted = renderForExport(&image) && image.save(&file, "PNG");
    } else if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(exportTitle());
        painted = renderForExport(&svg);
    } else {
        QPdfWriter pdf(&file);
        pdf.setTitle(exportTitle());
        // At 96 dots per inch 1600 by 1000 pixels make a page of about 423 by 265 mm. With the
        // resolution set to 96 too and no margins, one device unit equals one pixel of
        // exportSize().
        pdf.setPageSize(QPageSize(QSizeF(size) * 25.4 / 96.0, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(96);
        painted = renderForExport(&pdf);
    }
    if (!painted || !file.commit()) {
        *error = painted ? file.errorString() : QStringLiteral("the chart could not be drawn");
        return false;
    }
    return true;
}

void ChartView::exportWithDialog()
{
    SaveFileRequest request;
    request.title = QStringLiteral("Export Chart");
    QString name = exportTitle().isEmpty() ? QStringLiteral("chart") : exportTitle();
    // Not every character a title may hold is welcome in a file name.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    request.suggestedPath =
        QDir(DefaultFolders::pictures()).filePath(name + QStringLiteral(".png"));
    request.filters = exportFilters();
    const SaveFileChoice choice = Dialogs::saveFile(this, request);
    if (choice.cancelled())
        return;
    static const char *const suffixes[] = {"png", "svg", "pdf"};
    static const char *const kinds[] = {"picture", "drawing", "PDF"};
    // One number picks the suffix, the kind and the Format, so both arrays, exportFilters() and
    // the enum must keep the same order. An index outside 0 to 2 is moved to the nearest end.
    const int kind = qBound(0, choice.filterIndex, 2);
    QString path = choice.path;
    // The chosen filter alone decides the format. A suffix the user typed stays, and "costs" with
    // the second filter becomes "costs.svg".
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(suffixes[kind]);
    QString error;
    if (!save(path, Format(kind), &error)) {
        Message m;
        m.title = request.title;
        m.text = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), error);
        m.icon = Message::Icon::Critical;
        Messages::show(this, m);
        return;
    }
    StatusNote::tell(QStringLiteral("Chart \u201c%1\u201d written as a %2 to %3")
                         .arg(exportTitle(), QLatin1String(kinds[kind]), QDir::toNativeSeparators(path)));
}
