#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QPalette;
class QTableView;

// The Project List's over-budget marker and filter.  Which projects are over
// budget is decided by ProjectBudgets (the comparison Project Progress and
// task entry use), as a condition of the list's own query: the engine works
// it out only for the rows the grid reads, so the list opens as fast with a
// long log as with a short one.  The grid gains a column "Budget" at its
// end, "Over budget" in red for those projects, and the check box "Over
// budget" beside the list's own options narrows the list to them.
class OverBudgetFilter : public QObject
{
    Q_OBJECT

public:
    // Puts the check box into layout at index and the column into the grid.
    OverBudgetFilter(QTableView *grid, QBoxLayout *layout, int index, QObject *parent);

    QCheckBox *checkBox() const { return m_check; }
    bool isOn() const;

    // The marker column for the select list, and the condition (empty when
    // the filter is off); neither takes values.  Both empty once withheld.
    QString markerColumn() const;
    QString condition() const;

    // For a login whose role may not read the costs and quotes it compares:
    // the column is left out of the grid and the check box disabled, saying
    // why.
    void withhold(const QString &why);

    static QString markerText() { return QStringLiteral("Over budget"); }
    // The marker's red as drawn in a cell of the grid under palette: a shade
    // that reads on the row's background (alternate rows and selected rows
    // have their own).
    static QColor markerColour(const QPalette &palette, bool alternateRow, bool selected);

signals:
    void toggled();

private:
    QCheckBox *m_check;
    QTableView *m_grid;
    bool m_withheld = false;
};
