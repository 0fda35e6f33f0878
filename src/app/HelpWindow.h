#pragma once

#include <QList>
#include <QUrl>
#include <memory>
#include <QWidget>

class QHelpEngine;
class QLabel;
class QLineEdit;
class QListWidget;
class ManualSearch;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;

// The help viewer: a window of its own, owned by the main window, showing
// the user manual from the help collection shipped in the program's folder,
// with its contents, its index and a full-text search beside the page.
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

    QHelpEngine *m_engine = nullptr;
    QString m_file;
    QTabWidget *m_tabs = nullptr;
    QTextBrowser *m_browser = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QLineEdit *m_searchText = nullptr;
    QListWidget *m_results = nullptr;
    std::unique_ptr<ManualSearch> m_search;
};
