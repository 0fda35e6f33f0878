#pragma once

#include <QList>
#include <QRect>
#include <QUrl>
#include <memory>
#include <QWidget>

class HelpBrowser;
class ManualSearch;
class QAction;
class QHelpEngine;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolBar;

// The help viewer: a window of its own, owned by the main window, showing
// the user manual from the help collection shipped in the program's folder,
// with its contents, its index and a full-text search beside the page, and
// Back, Forward and Home above it.  Links between pages are followed inside
// the window.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Opens the manual (from the current folder, which the caller has made
    // the program's folder) at its start page.
    void showDefaultTopic();
    // Opens the manual at the page of a screen ("frmEmp"); the start page
    // when the manual has none for it.
    void showTopic(const QString &screen);

    // Moves the window beside a screen it describes (an MDI child or a
    // window of its own), on the side of that screen's display with more
    // room, within the display's available area.  An open help window that
    // hides nothing of the screen stays where it is.
    void showBeside(const QWidget *screen);
    // A screen's place on the desktop, its frame included.
    static QRect areaOf(const QWidget *screen);
    // Where a window of the wanted size goes beside the screen rectangle:
    // next to it on the side with more room when at least a useful width
    // fits there (narrowed to that room), else at the far edge of that side;
    // level with its top; always inside available.
    static QRect placeBeside(const QRect &screen, const QRect &available, const QSize &wanted);
    static constexpr QSize kPreferredSize{1000, 700};

    static QString collectionFileName();  // "Tallyvane.qhc"
    // The page of the manual that describes a screen, and the start page.
    static QUrl pageUrl(const QString &page);
    static QUrl startPage();

    // The collection in use, or empty when it could not be found.
    QString shownFile() const { return m_file; }
    QUrl currentPage() const;
    QHelpEngine *engine() const { return m_engine; }

    // Runs a full-text search, as typed into the search tab; the pages
    // found, best first.
    QList<QUrl> search(const QString &words);

private:
    bool openCollection();
    void showMissing();
    void showPage(const QUrl &url);
    void followInContents(const QUrl &url);
    QToolBar *makeToolBar();

    QHelpEngine *m_engine = nullptr;
    QString m_file;
    QTabWidget *m_tabs = nullptr;
    HelpBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QLineEdit *m_searchText = nullptr;
    QListWidget *m_results = nullptr;
    std::unique_ptr<ManualSearch> m_search;
};
