#include "app/ChartView.h"

#include "app/Dialogs.h"
#include "app/Messages.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLegend>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>

ChartView::ChartView(QChart *chart, QWidget *parent) : QChartView(chart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    followPalette(chart, palette());
}

void ChartView::followPalette(QChart *chart, const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundBrush(palette.brush(QPalette::Window));
    chart->setTitleBrush(palette.brush(QPalette::WindowText));
    chart->legend()->setLabelColor(palette.color(QPalette::WindowText));
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setLabelsColor(palette.color(QPalette::WindowText));
        axis->setTitleBrush(palette.brush(QPalette::WindowText));
    }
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

bool ChartView::save(const QString &path, Format format, QString *error)
{
    const QSize size = this->size().isEmpty() ? QSize(800, 500) : this->size();
    if (format == Format::Png) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(palette().color(QPalette::Window));
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            render(&painter, QRectF(QPointF(), size), QRect(QPoint(), size));
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool painted;
    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(chart() ? chart()->title() : QString());
        QPainter painter;
        painted = painter.begin(&svg);
        if (painted)
            render(&painter, QRectF(QPointF(), size), QRect(QPoint(), size));
    } else {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QSizeF(size) * 25.4 / 96.0, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(96);
        QPainter painter;
        painted = painter.begin(&pdf);
        if (painted)
            render(&painter, QRectF(QPointF(), size), QRect(QPoint(), size));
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
    const QString name = chart() && !chart()->title().isEmpty() ? chart()->title() : QStringLiteral("chart");
    request.suggestedPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(name + QStringLiteral(".png"));
    request.filters = exportFilters();
    const SaveFileChoice choice = Dialogs::saveFile(this, request);
    if (choice.cancelled())
        return;
    static const char *const suffixes[] = {"png", "svg", "pdf"};
    const int kind = qBound(0, choice.filterIndex, 2);
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(suffixes[kind]);
    QString error;
    if (!save(path, Format(kind), &error)) {
        Message m;
        m.title = request.title;
        m.text = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), error);
        m.icon = Message::Icon::Critical;
        Messages::show(this, m);
    }
}
