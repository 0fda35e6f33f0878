#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

class Database;
class QBoxLayout;
class QCheckBox;
class QPalette;
class QTableView;

// The Project List's over-budget marker and filter.  Which projects are over
// budget is decided by ProjectBudgets (the comparison Project Progress and
// task entry use); the list's query only asks whether a project's key is
// among them, given as a bound parameter.  The grid gains a column "Budget"
// at its end, "Over budget" in red for those projects, and the check box
// "Over budget" beside the list's own options narrows the list to them.
class OverBudgetFilter : public QObject
{
    Q_OBJECT

public:
    // Puts the check box into layout at index and the column into the grid.
    OverBudgetFilter(QTableView *grid, QBoxLayout *layout, int index, QObject *parent);

    QCheckBox *checkBox() const { return m_check; }
    bool isOn() const;

    // Reads which projects are over budget now; false when that failed (then
    // none is marked).
    bool refresh(const std::shared_ptr<Database> &db);

    // The marker column for the select list, and the condition (empty when
    // the filter is off); parameters() are their values, in that order.
    QString markerColumn() const;
    QString condition() const;
    QVariantList parameters() const;

    static QString markerText() { return QStringLiteral("Over budget"); }
    // The marker's red as drawn in a cell of the grid under palette: a shade
    // that reads on the row's background (alternate rows and selected rows
    // have their own).
    static QColor markerColour(const QPalette &palette, bool alternateRow, bool selected);

signals:
    void toggled();

private:
    QCheckBox *m_check;
    QString m_keys;  // ",1,5,9," - the keys of the projects over budget
};
