#pragma once

#include "reports/ReportEngine.h"

#include <QPageLayout>
#include <QWidget>

class QDate;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QAction;

// The preview window of one laid-out report: a window of its own, not
// modal, from which the user pages through the report, zooms, prints (with
// the printer dialog) and exports it to PDF.  Pages are drawn when shown, so
// a report of hundreds of pages opens as fast as a short one.
class ReportPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreview(ReportDocument document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument &document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; }  // 0-based
    qreal zoom() const { return m_zoom; }        // 1.0 = actual size

public slots:
    void setCurrentPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void setZoom(qreal zoom);
    void fitWidth();
    void fitPage();
    // Asks for a printer through the printer dialog and prints; true when printed.
    bool printReport();
    // Writes the report to a PDF file, with its progress and Cancel once the
    // writing has taken a second; false when cancelled (no file is written)
    // or when the file cannot be written (a message says why).
    bool exportPdf(const QString &path);
    // Asks for a file (starting in the folder of the last export) and writes
    // the PDF there; the preview and the main window then say where.
    void exportPdfAs();
    // Paper and orientation the next print uses; true when changed.
    bool pageSetup();

public:
    // Where the last export went (the documents folder before any).
    static QString pdfFolder();
    // What "Export to PDF" proposes: "<title> <date>.pdf" in pdfFolder().
    QString suggestedPdfPath(const QDate &date) const;
    // "PDF written to …" after an export; empty before.
    QString statusText() const;
    QPageLayout printLayout() const { return m_printLayout; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPage();
    void updateControls();
    qreal screenScale() const;

    ReportDocument m_document;
    int m_page = 0;
    qreal m_zoom = 1.0;

    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageOf = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_status = nullptr;
    QPageLayout m_printLayout;
    bool m_placed = false;
    QAction *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
};
