/*
 * Adds a check box and a marker column to a project grid and supplies the SQL behind them. The
 * constructor puts both in place; markerColumn() and condition() then give the pieces for the
 * list's query, and toggled() reports each change of the box. Both pieces use the same
 * ProjectBudgets condition, so marked rows and filtered rows agree. After withhold() sets
 * m_withheld, both pieces are empty.
 */
#include "projects/OverBudgetFilter.h"

#include "app/Contrast.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"
#include "app/RoleGate.h"
#include "projects/ProjectBudgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The marker's text in red, whatever the palette.
class MarkerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Runs first because it applies the model's own font and colours, which would otherwise
        // overwrite the red and the bold set below.
        QStyledItemDelegate::initStyleOption(option, index);
        const bool alternate = option->features.testFlag(QStyleOptionViewItem::Alternate);
        option->palette.setColor(QPalette::Text, OverBudgetFilter::markerColour(option->palette, alternate, false));
        option->palette.setColor(QPalette::HighlightedText, OverBudgetFilter::markerColour(option->palette, alternate, true));
        option->font.setBold(true);
    }
};

const QString kField = QStringLiteral("Budget");

} // namespace

OverBudgetFilter::OverBudgetFilter(QTableView *grid, QBoxLayout *layout, int index, QObject *parent)
    : QObject(parent), m_check(new QCheckBox(QStringLiteral("Over budget"))), m_grid(grid)
{
    m_check->setObjectName(QStringLiteral("chkOverBudget"));
    m_check->setToolTip(QStringLiteral("Show only the projects whose logged labour and materials exceed the quoted amount"));
    layout->insertWidget(index, m_check);
    connect(m_check, &QCheckBox::toggled, this, &OverBudgetFilter::toggled);
    if (auto *model = qobject_cast<RecordSetModel *>(grid->model())) {
        QVector<GridColumn> columns = model->columns();
        columns.append(GridColumn{kField, kField, QString()});
        model->setColumns(columns);
        grid->setItemDelegateForColumn(int(columns.size()) - 1, new MarkerDelegate(grid));
    }
}

QColor OverBudgetFilter::markerColour(const QPalette &palette, bool alternateRow, bool selected)
{
    if (selected)
        return Contrast::readableOn(QColor(0xff, 0xd0, 0xd0), palette.color(QPalette::Highlight));
    return Contrast::readableOn(QColor(0xc0, 0, 0), palette.color(alternateRow ? QPalette::AlternateBase : QPalette::Base));
}

bool OverBudgetFilter::isOn() const
{
    return m_check->isChecked();
}

void OverBudgetFilter::withhold(const QString &why)
{
    m_withheld = true;
    RoleGate::forbid(m_check, why);
    if (auto *model = qobject_cast<RecordSetModel *>(m_grid->model())) {
        QVector<GridColumn> columns = model->columns();
        columns.removeIf([](const GridColumn &c) { return c.field == kField; });
        // With Budget as the last column, the size after removal is its old index: of six columns
        // it was number 5, and five remain. Clearing that index keeps the red delegate off any
        // column put there later.
        m_grid->setItemDelegateForColumn(int(columns.size()), nullptr);
        model->setColumns(columns);
    }
}

QString OverBudgetFilter::markerColumn() const
{
    if (m_withheld)
        return QString();
    // Gives CASE WHEN condition THEN 'Over budget' ELSE '' END AS Budget. The alias has to equal
    // the grid column's field, and markerText() must not contain an apostrophe, since it stands
    // inside SQL quotes.
    return QStringLiteral("CASE WHEN %1 THEN '%2' ELSE '' END AS %3")
        .arg(ProjectBudgets::overBudgetCondition(), markerText(), kField);
}

QString OverBudgetFilter::condition() const
{
    return isOn() && !m_withheld ? ProjectBudgets::overBudgetCondition() : QString();
}
