#pragma once

#include "reports/ReportEngine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;
class WaitCursor;

// What a long step of a report (laying it out, writing its PDF) shows while
// it runs in the interface thread: the busy pointer and, once the step has
// taken a second, its progress with Cancel in a window-modal dialog, the
// application kept responsive.  callback() is handed to the engine;
// cancelled() says whether the user pressed Cancel.  Everything shown goes
// when the object does.
class ReportProgress
{
public:
    ReportProgress(QWidget *parent, const QString &title, const QString &label);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    ReportEngine::Progress callback();
    bool cancelled() const { return m_cancelled; }

    // How long a step runs before its progress shows (a second); tests
    // shorten it.
    static int showAfterMs();
    static void setShowAfterMs(int ms);

private:
    bool report(int done, int total);

    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_label;
    QElapsedTimer m_clock;
    std::unique_ptr<WaitCursor> m_busy;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};
