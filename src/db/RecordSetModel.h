#pragma once

#include "db/DbError.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QVector>
#include <optional>

class QComboBox;
class RecordSet;

// One grid column: its heading, the record-set column it shows and its
// display format ("Currency", "Short Date", "Yes/No", "General Number", a
// picture such as "0.0", or empty for the value as stored).
struct GridColumn
{
    QString caption;
    QString field;
    QString format;
};

// A table model over a record set.  Rows arrive in chunks as the view
// scrolls (canFetchMore/fetchMore), so a grid over a large table shows its
// first screenful at once.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordSetModel(QObject *parent = nullptr);

    void setRecordSet(RecordSet *recordSet);
    RecordSet *recordSet() const { return m_rs; }
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The text a cell shows, as the grid displays it.
    QString text(int row, int column) const;

private:
    void findSourceColumns();

    QPointer<RecordSet> m_rs;
    QVector<GridColumn> m_columns;
    QVector<int> m_sourceColumns;                 // per grid column: the record set's column, or -1
    QVector<std::optional<bool>> m_rightAligned;  // per grid column, when its logical type decides
};

// Ties a QTableView to a record set: the grid shows the record set through a
// RecordSetModel, the record set's current row follows the grid's selection
// (and the selection follows the current row), and a click on a column
// heading is reported with that column's field.
class GridBinding : public QObject
{
    Q_OBJECT

public:
    GridBinding(QTableView *view, RecordSet *recordSet, const QVector<GridColumn> &columns, QObject *parent = nullptr);

    RecordSetModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // The grid's rows carry figures worked out for each row as it is read
    // (sums over another table, say), so every row read costs.  Its first
    // read then takes the rows the screen can show at once rather than twice
    // the grid's rows (at least 64): never fewer than can be seen, even
    // before the grid is laid out, and no more.
    void setCostlyRows(bool costly) { m_costlyRows = costly; }
    // The rows the grid's record set reads first at its next refresh.
    int firstReadSize() const;

signals:
    void headingClicked(const QString &field);
    // Choosing another row was refused because the changes of the row being
    // left could not be written (the grid stays on that row).
    void moveRefused(const DbError &error);

private:
    static constexpr int MinimumFirstRead = 64;
    void selectCurrent();

    QPointer<QTableView> m_view;
    QPointer<RecordSet> m_rs;
    RecordSetModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_costlyRows = false;
};

// Fills a drop-down list with the values of one column of a record set (all
// rows).  An editable list keeps the text the user has typed.
void fillListFromColumn(QComboBox *list, RecordSet &recordSet, const QString &column);
