#pragma once

#include <QChartView>
#include <QSize>
#include <QStringList>
#include <functional>

class QBarSet;
class QCategoryAxis;
class QDateTimeAxis;

// A chart as the program shows it: drawn on the application's palette (a
// dark desktop gets a dark chart) with series colours that stay the same in
// every theme, antialiased, and with a context menu "Export Chart…" that
// writes it as a PNG picture, an SVG drawing or a PDF page at a fixed size,
// titled with what it shows.
class ChartView : public QChartView
{
    Q_OBJECT

public:
    explicit ChartView(QChart *chart, QWidget *parent = nullptr);

    enum class Format { Png, Svg, Pdf };
    // The file kinds the export offers, in the order of Format.
    static QStringList exportFilters();
    // The size of an exported chart (pixels of a picture, points of a page),
    // whatever the size on screen.
    static QSize exportSize() { return QSize(1600, 1000); }

    // The title an exported chart carries (the chart's own when not set),
    // e.g. naming the project it shows.
    void setExportTitle(const QString &title) { m_exportTitle = title; }
    QString exportTitle() const;

    // Writes the chart at exportSize() under its export title; false with a
    // reason on failure.
    bool save(const QString &path, Format format, QString *error);
    // Asks for the file and kind (through the Dialogs seam), writes it and
    // says in the status bar what was written.
    void exportWithDialog();

    // Colours a chart after a palette; the series keep their fixed colours.
    static void followPalette(QChart *chart, const QPalette &palette);

    // The fixed colours: the first, second... bar set or line of a chart, and
    // the red of an over-run.
    static QColor seriesColour(int index);
    static QColor overrunColour();
    // Gives a bar set a colour of its own instead of its place's.
    static void setFixedColour(QBarSet *set, const QColor &colour);

    // A value axis whose labels read as the grids show values: set its range
    // with setValueRange().
    static QCategoryAxis *valueAxis();
    // From low to at least high in a few round steps, each labelled by label
    // (Formatting::currency for money, generalNumber for hours).
    static void setValueRange(QCategoryAxis *axis, qreal low, qreal high, const std::function<QString(qreal)> &label);
    // Money as the grids show it.
    static QString moneyLabel(qreal amount);
    // A date axis over first..last labelled in the grids' short date, with
    // a tick a day for a short range and a few ticks for a long one.
    static void setDateRange(QDateTimeAxis *axis, const QDate &first, const QDate &last);

protected:
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Draws the chart, laid out at half the export size and titled for
    // export, onto painter's device of exportSize().
    bool renderForExport(QPaintDevice *device);

    QString m_exportTitle;
};
