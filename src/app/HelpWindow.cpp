#include "app/HelpWindow.h"

#include "app/ManualSearch.h"
#include "app/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kNamespace = QStringLiteral("com.tallyvane.manual");

// Shows the manual's pages, which live inside the help collection.
class HelpBrowser : public QTextBrowser
{
public:
    explicit HelpBrowser(QWidget *parent) : QTextBrowser(parent) {}
    QHelpEngine *engine = nullptr;

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (engine && name.scheme() == QLatin1String("qthelp"))
            return engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }
};

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ProgramFolder::loadResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tallyvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);
    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("tabHelp"));
    auto *browser = new HelpBrowser(split);
    browser->setObjectName(QStringLiteral("txtHelp"));
    browser->setOpenExternalLinks(true);
    m_browser = browser;
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    auto *closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

HelpWindow::~HelpWindow() = default;

QString HelpWindow::collectionFileName()
{
    return QStringLiteral("Tallyvane.qhc");
}

QUrl HelpWindow::pageUrl(const QString &page)
{
    return QUrl(QStringLiteral("qthelp://%1/doc/%2.html").arg(kNamespace, page));
}

QUrl HelpWindow::startPage()
{
    return pageUrl(QStringLiteral("index"));
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

// The collection of the current folder, opened once; its contents, index
// and search fill the tabs.
bool HelpWindow::openCollection()
{
    if (m_engine)
        return true;
    const QFileInfo shipped(QDir::current().filePath(collectionFileName()));
    if (!shipped.isFile())
        return false;
    auto *engine = new QHelpEngine(shipped.absoluteFilePath(), this);
    // Only read: the program's folder may be a system folder.
    engine->setReadOnly(true);
    if (!engine->setupData() || engine->registeredDocumentations().isEmpty()) {
        delete engine;
        return false;
    }
    m_engine = engine;
    m_file = shipped.absoluteFilePath();
    static_cast<HelpBrowser *>(m_browser)->engine = engine;

    m_tabs->clear();
    QHelpContentWidget *contents = engine->contentWidget();
    contents->setObjectName(QStringLiteral("treeContents"));
    m_tabs->addTab(contents, tr("&Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);

    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("txtIndex"));
    m_indexFilter->setPlaceholderText(tr("Type a word to find"));
    QHelpIndexWidget *index = engine->indexWidget();
    index->setObjectName(QStringLiteral("lstIndex"));
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(index);
    m_tabs->addTab(indexPage, tr("&Index"));
    connect(m_indexFilter, &QLineEdit::textChanged, index, [index](const QString &text) { index->filterIndices(text); });
    connect(m_indexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { showPage(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink> &links, const QString &) {
        if (!links.isEmpty())
            showPage(links.first().url);
    });

    m_search = std::make_unique<ManualSearch>(*engine, kNamespace);
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    m_searchText = new QLineEdit(searchPage);
    m_searchText->setObjectName(QStringLiteral("txtSearch"));
    m_searchText->setPlaceholderText(tr("Words to find"));
    auto *searchButton = new QPushButton(tr("&Search"), searchPage);
    searchButton->setObjectName(QStringLiteral("cmdSearch"));
    searchRow->addWidget(m_searchText, 1);
    searchRow->addWidget(searchButton);
    searchLayout->addLayout(searchRow);
    m_results = new QListWidget(searchPage);
    m_results->setObjectName(QStringLiteral("lstResults"));
    searchLayout->addWidget(m_results, 1);
    m_tabs->addTab(searchPage, tr("&Search"));
    connect(searchButton, &QPushButton::clicked, this, [this] { search(m_searchText->text()); });
    connect(m_searchText, &QLineEdit::returnPressed, this, [this] { search(m_searchText->text()); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { showPage(item->data(Qt::UserRole).toUrl()); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showPage(item->data(Qt::UserRole).toUrl()); });
    return true;
}

void HelpWindow::showMissing()
{
    m_file.clear();
    m_browser->setPlainText(tr("The help file %1 could not be found in %2. Reinstall Tallyvane to restore the "
                               "user manual.")
                                .arg(collectionFileName(), QDir::toNativeSeparators(QDir::currentPath())));
}

void HelpWindow::showPage(const QUrl &url)
{
    m_browser->setSource(url);
    if (QHelpContentWidget *contents = m_engine ? m_engine->contentWidget() : nullptr) {
        const QModelIndex item = contents->indexOf(url);
        if (item.isValid())
            contents->setCurrentIndex(item);
    }
}

void HelpWindow::showDefaultTopic()
{
    showTopic(QString());
}

void HelpWindow::showTopic(const QString &screen)
{
    if (openCollection()) {
        QUrl page = screen.isEmpty() ? startPage() : pageUrl(screen);
        if (!m_engine->findFile(page).isValid())
            page = startPage();
        showPage(page);
    } else {
        showMissing();
    }
    show();
    raise();
    activateWindow();
}

QList<QUrl> HelpWindow::search(const QString &words)
{
    QList<QUrl> found;
    if (!m_search)
        return found;
    m_tabs->setCurrentIndex(2);
    if (m_searchText->text() != words)
        m_searchText->setText(words);
    m_results->clear();
    for (const ManualSearch::Hit &hit : m_search->find(words)) {
        auto *item = new QListWidgetItem(hit.title, m_results);
        item->setData(Qt::UserRole, hit.url);
        found << hit.url;
    }
    if (found.isEmpty())
        new QListWidgetItem(tr("No page contains %1.").arg(words), m_results);
    return found;
}
