/*
 * Shows the manual in a window of its own, with contents, index and search tabs beside the page.
 * showTopic is the way in: it opens the collection on first use, which also fills the tabs, and
 * then shows a page or the missing-file text. The tabs, the search results and Home all lead to
 * showPage; the browser's sourceChanged signal then brings the contents tree into step. Until a
 * collection is open m_engine is null, and Home and search do nothing. showBeside sets the
 * position alone and does not show the window.
 */
#include "app/HelpWindow.h"

#include "app/HelpBrowser.h"
#include "app/ManualSearch.h"
#include "app/ProgramFolder.h"

#include <QAction>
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
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Has to match the namespace the collection was built with, since it is the host part of the page
// addresses.
const QString kNamespace = QStringLiteral("com.tallyvane.manual");

// The narrowest the window is made to fit beside a screen; with less room
// there it goes to the far edge of the screen instead.
constexpr int kNarrowest = 420;

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ProgramFolder::loadResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tallyvane Help"));
    // Closing, by Escape too, deletes the window, so a pointer kept elsewhere must be cleared or
    // guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kPreferredSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("tabHelp"));
    m_browser = new HelpBrowser(split);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // The browser has to exist by now: makeToolBar connects to its history signals.
    layout->addWidget(makeToolBar());
    layout->addWidget(split);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::followInContents);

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
    // A failed attempt leaves m_engine null, so the next showTopic tries the file again.
    if (m_engine)
        return true;
    const QFileInfo shipped(QDir::current().filePath(collectionFileName()));
    if (!shipped.isFile())
        return false;
    auto *engine = new QHelpEngine(shipped.absoluteFilePath(), this);
    // Only read: the program's folder may be a system folder.
    engine->setReadOnly(true);
    // A collection that opens but registers no documentation counts as missing. The engine is
    // deleted at once, not left to its parent, so repeated attempts do not pile up engines.
    if (!engine->setupData() || engine->registeredDocumentations().isEmpty()) {
        delete engine;
        return false;
    }
    m_engine = engine;
    m_file = shipped.absoluteFilePath();
    m_browser->setEngine(engine);
    m_home->setEnabled(true);

    // search() picks its tab by position 2, so the order of the three addTab calls below matters.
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
    // Sent when a keyword has several pages; the first is shown without asking.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink> &links, const QString &) {
        if (!links.isEmpty())
            showPage(links.first().url);
    });

    // Works on the engine by reference. As a member it is destroyed before the base class deletes
    // the engine, a child of this window.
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
    // Covers the Enter key, while itemClicked below covers a single click; on desktops that
    // activate on one click both fire for the same page.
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
}

// The contents show where the page is, however it was reached.
void HelpWindow::followInContents(const QUrl &url)
{
    QHelpContentWidget *contents = m_engine ? m_engine->contentWidget() : nullptr;
    if (!contents)
        return;
    const QModelIndex item = contents->indexOf(url);
    // A page the contents do not list leaves the old selection in place. Setting the current item
    // does not activate it, so this does not loop back into showPage.
    if (item.isValid())
        contents->setCurrentIndex(item);
}

// Back, Forward and Home above the page, with the keys of a web browser.
QToolBar *HelpWindow::makeToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbHelp"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto add = [this, bar](const char *name, const QString &text, QStyle::StandardPixmap icon,
                           const QList<QKeySequence> &keys, auto slot) {
        QAction *action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_back = add("actHelpBack", tr("&Back"), QStyle::SP_ArrowBack, QKeySequence::keyBindings(QKeySequence::Back),
                 [this] { m_browser->backward(); });
    m_forward = add("actHelpForward", tr("&Forward"), QStyle::SP_ArrowForward,
                    QKeySequence::keyBindings(QKeySequence::Forward), [this] { m_browser->forward(); });
    m_home = add("actHelpHome", tr("&Home"), QStyle::SP_DirHomeIcon, {QKeySequence(Qt::ALT | Qt::Key_Home)},
                 [this] { if (m_engine) showPage(startPage()); });
    // The browser reports changes in its history, so both start disabled to match an empty one.
    // Home waits for openCollection.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    m_home->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    return bar;
}

// Places the window on the roomier side, right on a tie. Take an available area of 1920 by 1040 at
// 0,0 and a wanted width of 700. A screen spanning x 100 to 899 leaves 1020 on the right, so x is
// 900. One spanning 200 to 1699 leaves 220, less than kNarrowest, so the window goes to the right
// edge at 1920 - 700 = 1220 and overlaps the screen.
QRect HelpWindow::placeBeside(const QRect &screen, const QRect &available, const QSize &wanted)
{
    // Room is measured from the part of the screen in view; with none in view the whole area
    // counts as covered and both sides have no room.
    const QRect shown = screen.intersected(available).isEmpty() ? available : screen.intersected(available);
    const int roomLeft = shown.left() - available.left();
    const int roomRight = available.right() - shown.right();
    const bool right = roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    const int width = qMin(wanted.width(), room >= kNarrowest ? room : available.width());
    int x;
    if (room >= kNarrowest)
        x = right ? shown.right() + 1 : shown.left() - width;
    else  // no room beside it: as little over the screen as may be
        x = right ? available.right() + 1 - width : available.left();
    const int height = qMin(wanted.height(), available.height());
    // The height was capped first, so the upper bound cannot fall below the lower one, as qBound
    // requires.
    const int y = qBound(available.top(), shown.top(), available.bottom() + 1 - height);
    return QRect(x, y, width, height);
}

QRect HelpWindow::areaOf(const QWidget *screen)
{
    // An embedded screen is measured by its parent, which frames it. A parent that is not a window
    // has coordinates relative to its own parent, hence the mapping to global ones.
    const QWidget *frame = screen->isWindow() || !screen->parentWidget() ? screen : screen->parentWidget();
    return frame->isWindow() ? frame->frameGeometry() : QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
}

void HelpWindow::showBeside(const QWidget *screen)
{
    const QRect described = areaOf(screen);
    // A help window already open where it hides nothing stays where the
    // user put it.
    if (isVisible() && !frameGeometry().intersects(described))
        return;
    // The window manager's frame: this window's own once shown, before that
    // the frame of the screen's window, which has the same decorations.
    const QWidget *framed = isVisible() ? static_cast<const QWidget *>(this) : screen->window();
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    // Width of the decorations on each side: an outer left of 92 and an inner left of 100 give 8.
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    const QRect available = screen->screen()->availableGeometry();
    // placeBeside works with the outer frame but setGeometry takes the inside, so the margins are
    // added before and removed after. With a title bar of 30, a frame placed at y 50 puts the
    // contents at y 80.
    setGeometry(placeBeside(described, available, kPreferredSize.grownBy(margins)).marginsRemoved(margins));
}

void HelpWindow::showDefaultTopic()
{
    showTopic(QString());
}

void HelpWindow::showTopic(const QString &screen)
{
    if (openCollection()) {
        QUrl page = screen.isEmpty() ? startPage() : pageUrl(screen);
        // A name without a page in the manual leads to the start page instead of an empty browser.
        if (!m_engine->findFile(page).isValid())
            page = startPage();
        showPage(page);
    } else {
        showMissing();
    }
    show();
    // An open window may be behind others, where show() alone changes nothing.
    raise();
    activateWindow();
}

QList<QUrl> HelpWindow::search(const QString &words)
{
    QList<QUrl> found;
    if (!m_search)
        return found;
    m_tabs->setCurrentIndex(2);
    // Typed searches pass the field's own text; this fills the field when the words come from a
    // direct call.
    if (m_searchText->text() != words)
        m_searchText->setText(words);
    m_results->clear();
    for (const ManualSearch::Hit &hit : m_search->find(words)) {
        auto *item = new QListWidgetItem(hit.title, m_results);
        item->setData(Qt::UserRole, hit.url);
        found << hit.url;
    }
    // The notice is a line in the list alone; the returned list stays empty.
    if (found.isEmpty())
        new QListWidgetItem(tr("No page contains %1.").arg(words), m_results);
    return found;
}
