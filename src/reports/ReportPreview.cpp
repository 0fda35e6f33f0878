/*
 * Shows one laid-out report a page at a time: the current page is painted into an image sized by
 * the zoom, and that image fills a label inside a scroll area. Page changes go through
 * setCurrentPage and zoom changes through setZoom; both end in showPage, which redraws and then
 * brings the toolbar up to date. The constructor draws the first page at 100%, and the first
 * showEvent places the window and refits the page. Printing uses m_printLayout, which page setup
 * can change without touching the document or the preview.
 */
#include "reports/ReportPreview.h"

#include "app/DefaultFolders.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/StatusNote.h"
#include "reports/ReportProgress.h"
#include "db/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScreen>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QList<QPair<QString, qreal>> kZooms = {
    {QStringLiteral("50%"), 0.5},   {QStringLiteral("75%"), 0.75},  {QStringLiteral("100%"), 1.0},
    {QStringLiteral("125%"), 1.25}, {QStringLiteral("150%"), 1.5},  {QStringLiteral("200%"), 2.0},
};
// Negative so that they cannot equal a real zoom factor when they share the zoom box's item data.
constexpr int kFitWidth = -1;
constexpr int kFitPage = -2;

} // namespace

ReportPreview::ReportPreview(ReportDocument document, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_document.title);
    setObjectName(QStringLiteral("preview_") + m_document.name);

    auto *bar = new QToolBar(this);
    m_first = bar->addAction(tr("First"), this, &ReportPreview::firstPage);
    m_previous = bar->addAction(tr("Previous"), this, &ReportPreview::previousPage);
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_pageBox = new QSpinBox(bar);
    // An empty report still gets the valid range 1 to 1.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setAccessibleName(tr("Page"));
    bar->addWidget(m_pageBox);
    m_pageOf = new QLabel(bar);
    bar->addWidget(m_pageOf);
    m_next = bar->addAction(tr("Next"), this, &ReportPreview::nextPage);
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last = bar->addAction(tr("Last"), this, &ReportPreview::lastPage);
    bar->addSeparator();
    m_zoomBox = new QComboBox(bar);
    for (const auto &[text, zoom] : kZooms)
        m_zoomBox->addItem(text, zoom);
    m_zoomBox->addItem(tr("Page Width"), kFitWidth);
    m_zoomBox->addItem(tr("Whole Page"), kFitPage);
    // Index 2 is the 100% entry and must agree with m_zoom's starting value of 1.0.
    m_zoomBox->setCurrentIndex(2);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    QAction *print = bar->addAction(tr("&Print..."), this, [this] { printReport(); });
    print->setShortcut(QKeySequence::Print);
    bar->addAction(tr("Page Set&up..."), this, &ReportPreview::pageSetup)->setObjectName(QStringLiteral("actPageSetup"));
    bar->addAction(tr("&Export PDF..."), this, &ReportPreview::exportPdfAs);
    bar->addSeparator();
    bar->addAction(tr("&Close"), this, &QWidget::close)->setShortcut(QKeySequence(Qt::Key_Escape));

    m_pageView = new QLabel;
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageView);
    // Lets the label grow to fill the viewport, so a page smaller than the window is centred
    // instead of sitting in the corner.
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblPreviewStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setContentsMargins(6, 2, 6, 2);
    m_status->hide();
    layout->addWidget(m_status);
    m_printLayout = QPageLayout(m_document.pageSize, m_document.orientation, QMarginsF(0, 0, 0, 0));

    // The box counts from 1 and pages from 0: typing 5 shows page 4.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    // Sent only when the user picks an entry, so setCurrentIndex in showEvent does not start a
    // zoom of its own.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const qreal z = m_zoomBox->itemData(index).toReal();
        // Cutting to int leaves the real factors clear of both markers: 0.5 becomes 0 and 1.25
        // becomes 1.
        if (int(z) == kFitWidth)
            fitWidth();
        else if (int(z) == kFitPage)
            fitPage();
        else
            setZoom(z);
    });

    resize(980, 720);
    showPage();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event can come again, for instance after hiding; the position and zoom the user has
    // since chosen are then kept.
    if (m_placed)
        return;
    m_placed = true;
    // Centred over the window that opened it, no larger than the screen
    // holds, and at the zoom that shows the page's whole width.
    QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 980, 720);
    // With 1024 x 768 available, 980 x 720 shrinks to 922 x 691.
    resize(size().boundedTo(room.size() * 0.9));
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect frame = frameGeometry();
    frame.moveCenter(owner ? owner->frameGeometry().center() : room.center());
    if (room.isValid()) {
        // With a room from 0 to 1919 and a frame 980 wide, the left edge stays between 0 and 939.
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // does not allow; a frame too wide for the room starts at its left edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    move(frame.topLeft());
    // Applies the new size to the scroll area now, since fitWidth reads the viewport's width just
    // below.
    if (layout())
        layout()->activate();
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(kFitWidth));
    fitWidth();
}

ReportPreview::~ReportPreview() = default;

qreal ReportPreview::screenScale() const
{
    // Screen pixels per point, the unit of the document's sizes: 96 dpi gives 1.333.
    return logicalDpiX() / 72.0;
}

void ReportPreview::setCurrentPage(int page)
{
    // Without pages the upper bound below would be -1, under the lower bound of 0.
    if (pageCount() == 0)
        return;
    // The navigation slots rely on this and check nothing themselves: in a report of 10 pages,
    // asking for page 10 gives 9.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page && !m_pageView->pixmap().isNull())
        return;
    m_page = page;
    showPage();
}

void ReportPreview::firstPage() { setCurrentPage(0); }
void ReportPreview::previousPage() { setCurrentPage(m_page - 1); }
void ReportPreview::nextPage() { setCurrentPage(m_page + 1); }
void ReportPreview::lastPage() { setCurrentPage(pageCount() - 1); }

void ReportPreview::setZoom(qreal zoom)
{
    // Bounds the size of the image showPage makes, and turns the negative result of a viewport
    // narrower than the fit margin into 0.1.
    m_zoom = std::clamp<qreal>(zoom, 0.1, 8.0);
    showPage();
}

void ReportPreview::fitWidth()
{
    // The 24 pixels leave a border around the page. A viewport of 976 leaves 952, and a page 595
    // points wide takes about 793 pixels at 96 dpi, so the zoom is 1.2. The fit is worked out once
    // and does not follow later resizing.
    const qreal available = m_scroll->viewport()->width() - 24;
    setZoom(available / (m_document.size.width() * screenScale()));
}

void ReportPreview::fitPage()
{
    const qreal w = m_scroll->viewport()->width() - 24, h = m_scroll->viewport()->height() - 24;
    // The smaller ratio wins, so neither side runs past the viewport.
    setZoom(std::min(w / (m_document.size.width() * screenScale()), h / (m_document.size.height() * screenScale())));
}

void ReportPreview::showPage()
{
    const qreal scale = m_zoom * screenScale();
    // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off.
    const QSize pixels(int(std::ceil(m_document.size.width() * scale)), int(std::ceil(m_document.size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // renderPage scales positions itself but leaves fonts in points, which the painter sizes by
    // the image's resolution. The two must agree or text would not grow with the page: at 96 dpi
    // and 150% the scale is 2, which is 144 dpi or 5669 dots per metre.
    const int dpm = int(std::lround(scale * 72.0 / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter painter(&image);
        // Draws nothing when the page is out of range, so an empty report shows as a blank sheet.
        ReportEngine::renderPage(painter, m_document, m_page, scale);
    }
    m_pageView->setPixmap(QPixmap::fromImage(image));
    updateControls();
}

void ReportPreview::updateControls()
{
    // Keeps setValue from calling setCurrentPage again for the page just drawn.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_pageOf->setText(tr(" of %1 ").arg(pageCount()));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    // With 5 pages this turns off at m_page 4; an empty report has all four actions off.
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
}

bool ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printLayout);
    // Puts the origin at the paper's corner instead of the printable area's, to match
    // ReportEngine::print, which fits pages to the whole paper.
    printer.setFullPage(true);
    printer.setDocName(m_document.title);
    printer.setFromTo(1, std::max(1, pageCount()));
    if (!Dialogs::choosePrinter(this, &printer))
        return false;
    if (!ReportEngine::print(m_document, &printer)) {
        Messages::inform(this, tr("The report could not be sent to the printer."), QStringLiteral(" Print"));
        return false;
    }
    StatusNote::tell(tr("%1 sent to the printer").arg(m_document.title));
    return true;
}

bool ReportPreview::exportPdf(const QString &path)
{
    QString error;
    bool written;
    bool cancelled;
    {
        // A report of thousands of pages takes a while: its progress, with Cancel.
        ReportProgress progress(this, m_document.title, tr("Writing %1...").arg(m_document.title));
        // The callback points at progress, which must therefore outlive this call. The block then
        // ends it, so the dialog and busy pointer are gone before a message shows.
        written = ReportEngine::writePdf(m_document, path, &error, progress.callback());
        cancelled = progress.cancelled();
    }
    // Tested before written, because a cancelled export also returns false, with an empty error
    // that would make a blank message.
    if (cancelled) {
        StatusNote::tell(tr("Export to PDF cancelled; no file written"));
        return false;
    }
    if (!written) {
        Messages::inform(this, error, QStringLiteral(" Export to PDF"));
        return false;
    }
    return true;
}

bool ReportPreview::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printLayout);
    if (!Dialogs::pageSetup(this, &printer))
        return false;
    // The pages are not laid out again for the new paper; print scales them down if it is smaller
    // and never enlarges them.
    m_printLayout = printer.pageLayout();
    return true;
}

QString ReportPreview::pdfFolder()
{
    const QString stored = Settings::layoutValue(QStringLiteral("preview/pdfFolder")).toString();
    return DefaultFolders::existingOrDocuments(stored);
}

QString ReportPreview::suggestedPdfPath(const QDate &date) const
{
    return DefaultFolders::datedPath(pdfFolder(), m_document.title, date, QStringLiteral("pdf"));
}

void ReportPreview::exportPdfAs()
{
    SaveFileRequest request;
    request.title = tr("Export to PDF");
    request.suggestedPath = suggestedPdfPath(QDate::currentDate());
    request.filters = {tr("PDF files (*.pdf)")};
    QString path = Dialogs::saveFile(this, request).path;
    if (path.isEmpty())
        return;
    path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // exportPdf has already told the user about a failure or a cancel, and the remembered folder
    // changes only after a success.
    if (!exportPdf(path))
        return;
    Settings::setLayoutValue(QStringLiteral("preview/pdfFolder"), QFileInfo(path).absolutePath());
    const QString note = tr("PDF written to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    m_status->setText(note);
    m_status->show();
    StatusNote::tell(note);
}

QString ReportPreview::statusText() const
{
    // isVisibleTo asks whether the label was shown within this window, so the text is found even
    // while the window itself is hidden.
    return m_status->isVisibleTo(this) ? m_status->text() : QString();
}
