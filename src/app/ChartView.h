#pragma once

#include <QChartView>
#include <QStringList>

// A chart as the program shows it: drawn in the colours of the application's
// palette (a dark desktop gets a dark chart), antialiased, and with a
// context menu "Export Chart…" that writes it as a PNG picture, an SVG
// drawing or a PDF page.
class ChartView : public QChartView
{
    Q_OBJECT

public:
    explicit ChartView(QChart *chart, QWidget *parent = nullptr);

    enum class Format { Png, Svg, Pdf };
    // The file kinds the export offers, in the order of Format.
    static QStringList exportFilters();
    // Writes the chart at its current size; false with a reason on failure.
    bool save(const QString &path, Format format, QString *error);
    // Asks for the file and kind (through the Dialogs seam) and writes it.
    void exportWithDialog();

    // Colours a chart after a palette.
    static void followPalette(QChart *chart, const QPalette &palette);

protected:
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
