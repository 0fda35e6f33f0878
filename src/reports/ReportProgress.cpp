/*
 * Follows one long step: construction starts the clock and the busy pointer, and each call through
 * callback() opens the dialog when due, updates it and answers whether to go on.
 */
#include "reports/ReportProgress.h"

#include "app/ScreenSupport.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_showAfterMs{1000};
}

ReportProgress::ReportProgress(QWidget *parent, const QString &title, const QString &label)
    : m_parent(parent), m_title(title), m_label(label), m_busy(std::make_unique<WaitCursor>())
{
    m_clock.start();
}

// Defined here, where the types held by the unique_ptr members are complete.
ReportProgress::~ReportProgress() = default;

int ReportProgress::showAfterMs()
{
    return g_showAfterMs.load();
}

void ReportProgress::setShowAfterMs(int ms)
{
    g_showAfterMs.store(ms);
}

ReportEngine::Progress ReportProgress::callback()
{
    return [this](int done, int total) { return report(done, total); };
}

bool ReportProgress::report(int done, int total)
{
    if (!m_dialog && total > 0 && m_clock.elapsed() >= showAfterMs()) {
        m_busy.reset();  // the ordinary pointer over Cancel
        m_dialog = std::make_unique<QProgressDialog>(m_label, QObject::tr("Cancel"), 0, total, m_parent.data());
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
    }
    if (!m_dialog)
        return true;
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(total);  // the next stage of the step
    m_dialog->setValue(std::min(done, total));
    // Lets a click on Cancel arrive although the step occupies this thread.
    QCoreApplication::processEvents();
    // Once set it stays set, so later calls also answer false.
    m_cancelled = m_cancelled || m_dialog->wasCanceled();
    return !m_cancelled;
}
