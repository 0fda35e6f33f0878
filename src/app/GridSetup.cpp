#include "app/GridSetup.h"

#include "db/Settings.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QPointer>
#include <QTableView>
#include <QVariantMap>

namespace {

// Widest a column becomes by its contents, in average characters; the user
// can widen it further.
constexpr int kMaxContentChars = 45;

// The grid's caption of a column: what its remembered width is keyed by, so
// a grid that changes its columns keeps each one's width.
QString captionOf(const QTableView *grid, int column)
{
    return grid->model() ? grid->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

class GridSizer : public QObject
{
public:
    explicit GridSizer(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("gridSizer"));
        QHeaderView *header = grid->horizontalHeader();
        // A grid's children go in the order they were made: the header before
        // a QTableWidget's own model, whose clearing on the way out reports a
        // reset.  From the moment the header goes the grid is being torn down
        // and nothing of it may be touched again.
        connect(header, &QObject::destroyed, this, [this] { letGo(); });
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(true);
        header->setTextElideMode(Qt::ElideNone);
        grid->setWordWrap(false);
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_userWidths = Settings::layoutValue(GridSetup::widthsKey(grid)).toMap();

        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (m_sizing || !m_grid)
                return;
            const QHeaderView *h = m_grid->horizontalHeader();
            // The stretched last column follows the grid's width, not the user.
            if (h->stretchLastSection() && column == h->count() - 1)
                return;
            const QString caption = captionOf(m_grid, column);
            if (!caption.isEmpty())
                m_userWidths.insert(caption, width);
            if (column < m_columns.size())
                m_columns[column].chosen = width;
        });
        connect(header, &QHeaderView::sectionPressed, this, [this] { m_resetsAtPress = m_resets; });
        connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
            // The screen re-read the grid in answer to the click: it is now in
            // that column's order.
            if (!m_grid)
                return;
            if (m_resets != m_resetsAtPress)
                m_grid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
            else
                m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        });
        header->setSortIndicatorShown(true);
        header->setSortIndicator(-1, Qt::AscendingOrder);
        grid->viewport()->installEventFilter(this);
        watchModel();
        fit();
    }

    void save() const
    {
        if (m_grid && !m_userWidths.isEmpty())
            Settings::setLayoutValue(GridSetup::widthsKey(m_grid), m_userWidths);
    }

private:
    void letGo()
    {
        // The grid's other parts may already be gone: only our own links
        // are cut; every handler checks m_grid first.
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_grid = nullptr;
    }

    void watchModel()
    {
        QAbstractItemModel *model = m_grid->model();
        if (!model || model == m_model)
            return;
        m_model = model;
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (!m_grid)
                return;
            ++m_resets;
            // A re-read may be in any order; a heading click that caused it
            // sets the indicator again once the click is reported.
            m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            fit();
        });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { fit(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { fit(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            if (!m_filledOnce)
                fit();
        });
        if (QItemSelectionModel *selection = m_grid->selectionModel()) {
            connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
                if (m_grid && current.isValid())
                    m_grid->scrollTo(current);
            });
        }
    }

    // Sizes the columns: to captions while the grid is empty, to contents the
    // first time it holds rows, and always to the widths the user left.
    void fit()
    {
        if (!m_grid || !m_grid->model())
            return;
        QAbstractItemModel *model = m_grid->model();
        const int columns = model->columnCount();
        QStringList captions;
        for (int c = 0; c < columns; ++c)
            captions << captionOf(m_grid, c);
        const bool hasRows = model->rowCount() > 0;
        if (captions == m_fittedCaptions && (m_filledOnce || !hasRows))
            return;
        if (captions != m_fittedCaptions)
            m_filledOnce = false;
        m_fittedCaptions = captions;
        m_filledOnce = hasRows;

        m_sizing = true;
        m_columns = QVector<Column>(columns);
        QHeaderView *header = m_grid->horizontalHeader();
        const int maxWidth = m_grid->fontMetrics().averageCharWidth() * kMaxContentChars;
        for (int c = 0; c < columns; ++c) {
            const int captionWidth = header->sectionSizeHint(c);
            int contentWidth = 0;
            if (hasRows && !m_grid->isColumnHidden(c)) {
                m_grid->resizeColumnToContents(c);
                contentWidth = header->sectionSize(c);
            }
            Column &column = m_columns[c];
            column.least = captionWidth;
            column.fitted = qMax(captionWidth, qMin(contentWidth, maxWidth));
            const auto remembered = m_userWidths.constFind(captions.at(c));
            column.chosen = remembered != m_userWidths.constEnd() && remembered->toInt() > 0 ? remembered->toInt() : 0;
        }
        m_sizing = false;
        share();
    }

public:
    // The width the grid needs to show every column at its fitted width.
    int widthForAllColumns() const
    {
        if (!m_grid)
            return 0;
        int width = 0;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_grid->isColumnHidden(c))
                width += m_columns[c].wanted();
        }
        if (m_grid->verticalHeader()->isVisible())
            width += m_grid->verticalHeader()->width();
        if (m_grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            width += m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
        return width + 2 * m_grid->frameWidth();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_grid && watched == m_grid->viewport())
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    // Gives the columns their widths in the grid's width: each its fitted
    // width when all fit; otherwise the columns sized by their contents are
    // narrowed, the widest first and never below their caption, so that
    // every column stays in view (the user's own widths are kept).  Only
    // when the captions alone do not fit does the grid scroll.
    void share()
    {
        if (!m_grid || m_columns.isEmpty())
            return;
        QList<int> shown;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_grid->isColumnHidden(c))
                shown << c;
        }
        if (shown.isEmpty())
            return;
        const int room = m_grid->viewport()->width();
        auto total = [&](int cap) {
            int sum = 0;
            for (int c : shown)
                sum += m_columns[c].within(cap);
            return sum;
        };
        int cap = 0;
        for (int c : shown)
            cap = qMax(cap, m_columns[c].wanted());
        if (total(cap) > room) {
            // The widest cap at which everything fits.
            int low = 0, high = cap;
            while (low < high) {
                const int middle = (low + high + 1) / 2;
                if (total(middle) <= room)
                    low = middle;
                else
                    high = middle - 1;
            }
            cap = low;
        }
        m_sizing = true;
        QHeaderView *header = m_grid->horizontalHeader();
        // The last column stretches over what is left.
        for (int c : shown) {
            if (c != shown.last() || !header->stretchLastSection())
                header->resizeSection(c, m_columns[c].within(cap));
        }
        m_sizing = false;
    }

    // A column's widths: the least its caption needs, what its contents
    // were fitted to, and the user's own (0: none).
    struct Column {
        int least = 0;
        int fitted = 0;
        int chosen = 0;
        int wanted() const { return chosen > 0 ? chosen : fitted; }
        int within(int cap) const { return chosen > 0 ? chosen : qMax(least, qMin(fitted, cap)); }
    };
    QVector<Column> m_columns;

    QPointer<QTableView> m_grid;
    QPointer<QAbstractItemModel> m_model;
    QVariantMap m_userWidths;
    QStringList m_fittedCaptions;
    bool m_filledOnce = false;
    bool m_sizing = false;
    int m_resets = 0;
    int m_resetsAtPress = -1;
};

} // namespace

namespace GridSetup {

QString widthsKey(const QTableView *grid)
{
    const QWidget *screen = grid->window();
    // A child screen's window is the main window: name the grid after the
    // screen it belongs to, the nearest ancestor with a "frm" name.
    for (const QWidget *w = grid->parentWidget(); w; w = w->parentWidget()) {
        if (w->objectName().startsWith(QLatin1String("frm"))) {
            screen = w;
            break;
        }
    }
    return screen->objectName() + QLatin1Char('/') + grid->objectName() + QStringLiteral("/columnWidths");
}

void applyTo(QWidget *screen)
{
    if (!screen)
        return;
    for (QTableView *grid : screen->findChildren<QTableView *>()) {
        if (!grid->findChild<QObject *>(QStringLiteral("gridSizer"), Qt::FindDirectChildrenOnly))
            new GridSizer(grid);
    }
}

int widthToShowAllColumns(QWidget *screen)
{
    int more = 0;
    if (!screen)
        return more;
    for (QTableView *grid : screen->findChildren<QTableView *>()) {
        auto *sizer = static_cast<GridSizer *>(grid->findChild<QObject *>(QStringLiteral("gridSizer"), Qt::FindDirectChildrenOnly));
        if (sizer && grid->isVisibleTo(screen))
            more = qMax(more, sizer->widthForAllColumns() - grid->width());
    }
    return more;
}

void saveWidths(QWidget *screen)
{
    if (!screen)
        return;
    for (QTableView *grid : screen->findChildren<QTableView *>()) {
        if (auto *sizer = static_cast<GridSizer *>(
                grid->findChild<QObject *>(QStringLiteral("gridSizer"), Qt::FindDirectChildrenOnly)))
            sizer->save();
    }
}

} // namespace GridSetup
