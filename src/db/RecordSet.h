#pragma once

#include "db/Database.h"
#include "db/BoundControls.h"
#include "db/DbError.h"
#include "db/RecordSource.h"
#include "db/Schema.h"
#include "db/StoredOrder.h"
#include "db/StoredRows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;

// A screen-owned live query on the master file with a current row and bound
// controls: the one way screens read and write the database.
//
// The record source is a table name or SQL text whose values are bound
// parameters.  Rows are read in chunks as they are needed (grids ask for more
// as they scroll), and no statement stays open between calls, so a large
// table opens as fast as a small one and other users can write meanwhile.
// Rows are held as stored (StoredRows) and converted to program values when
// a value is asked for.
//
// A record source over a single table without DISTINCT, grouping or sums is
// updatable: rows can be added, edited and deleted, each write addressed by
// the row's key.  A scalar subquery in its column list or condition (a figure
// worked out beside each row) does not count against that.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    static constexpr int ChunkSize = 256;       // rows of the first read
    static constexpr int LaterChunkSize = 512;  // rows of the second read in index order; later reads double
    static constexpr int LargestChunkSize = 8192;
    // A read to the end of a source of at least this many rows returns the
    // memory the engine used for it once it is done.
    static constexpr int LargeRead = 8192;

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    void setDatabase(std::shared_ptr<Database> db);
    std::shared_ptr<Database> database() const { return m_db; }

    // Takes effect at the next refresh().
    void setRecordSource(const QString &tableOrSql, const QVariantList &params = {});
    QString recordSource() const { return m_source; }
    QVariantList recordSourceParameters() const { return m_params; }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    bool isUpdatable() const { return !m_readOnly && !m_src.baseTable().isEmpty() && m_src.isKeyed(); }
    // The table a source of plain rows reads, as the source names it; empty
    // for any other source.
    QString baseTable() const { return m_src.baseTable(); }
    // Declares the logical type of a computed column, e.g. an aggregate.
    void setColumnType(const QString &column, LogicalType type);

    // Runs the record source again; the first row becomes current (none when
    // empty).  A pending add or edit is given up.  When the read fails the
    // rows read before stay, with their current row, as if the source had
    // not been set (the next refresh() tries it again).
    bool refresh();

    // ---- rows --------------------------------------------------------------
    int loadedRowCount() const { return int(m_rows.size()); }
    bool isComplete() const { return m_complete; }
    // How many bytes of row values a keyed source holds at most (0, the
    // default: every row read stays held).  Beyond it the values of the rows
    // used longest ago are given up and read again by their keys when they
    // are asked for, as they are stored then (a row deleted meanwhile has no
    // values).  The current row is always held.  Grids set it
    // (GridBinding), so that a grid scrolled through a large source holds
    // its keys rather than all its rows; a source whose column list takes
    // parameters keeps every row.  Takes effect at the next refresh().
    void setHeldRowData(qsizetype bytes) { m_heldRowData = qMax<qsizetype>(0, bytes); }
    qsizetype heldRowData() const { return m_heldRowData; }
    static constexpr qsizetype GridRowData = 8 * 1024 * 1024;
    // Whether the row's values are held now (they are read again when asked for).
    bool isRowHeld(int row) const;

    // Rows of the first read of a keyed source (ChunkSize unless set; a
    // source the engine sorts is read to at least ChunkSize rows); a
    // grid sets what it shows, with room to scroll.
    void setFirstReadSize(int rows) { m_firstReadSize = qMax(1, rows); }
    bool fetchMore();       // reads the next chunk; false when none was read
    void fetchAll();
    int rowCount();         // reads every row first

    int columnCount() const { return int(m_columns.size()); }
    QStringList columnNames() const { return m_columns; }
    int columnIndex(const QString &column) const;  // case-insensitive; -1 if absent
    std::optional<LogicalType> columnType(int column) const;
    QVariant valueAt(int row, int column) const;   // program value (Money, QDate, bool, ...)

    // ---- current row -------------------------------------------------------
    int currentRow() const { return m_current; }
    bool hasCurrent() const { return m_current >= 0 && m_current < m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // After the last row (or no rows at all).
    bool isEnd() const { return !hasCurrent(); }
    QVariant value(const QString &column) const;  // of the current row (or of the row being added)
    qint64 currentKey() const;                    // the row's key in its table; -1 if none

    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool moveTo(int row);

    // ---- writing -----------------------------------------------------------
    enum class EditMode { None, Editing, Adding };
    EditMode editMode() const { return m_editMode; }
    bool addNew();
    bool edit();
    // Gives a column of the row being added or edited a value.  A QString is
    // converted by the column's logical type with the regional conventions;
    // when it cannot be, InvalidData is reported and the pending row is given
    // up, so nothing of it is stored (bound controls keep the typed text).
    bool setColumn(const QString &column, const QVariant &value);
    // Writes the row being added or edited together with changed bound
    // controls.  After an add, lastInsertKey() holds the new row's key.
    //
    // An edited row is written column by column: only the columns whose
    // value differs from the row as read, and only while they still hold the
    // values read (optimistic concurrency).  When another user changed one of
    // them meanwhile, nothing is stored, the row is read again and the error
    // is ChangedByAnotherUser; a row deleted meanwhile is Failed.  After any
    // failed edit the pending values are given up, while changes typed into
    // bound controls stay on screen and are written by the next update.
    bool update();
    void cancelUpdate();

    // Column / value pairs of one row, values as typed or as program values.
    using ColumnValues = QList<QPair<QString, QVariant>>;
    // Sets each column of the row being added or edited; stops at the first
    // value that cannot be stored (lastError() tells which kind).
    bool setColumns(const ColumnValues &values);
    // Starts a new row, sets its columns and writes it.  On any failure the
    // row is given up and nothing of it is stored.
    bool addRow(const ColumnValues &values);
    bool deleteCurrent();
    qint64 lastInsertKey() const { return m_lastInsertKey; }
    // Reads the current row again from its table (a pending edit is given
    // up); bound controls show the stored values except where the user has
    // typed a change that is not yet written.
    bool rereadCurrentRow();

    // Makes the first row whose column equals value current (text compared
    // without regard to letter case).  Returns false, leaving no current row,
    // when none matches.
    bool findFirst(const QString &column, const QVariant &value);

    // Runs a statement that changes many rows (parameters bound).
    bool execute(const QString &sql, const QVariantList &params = {});

    // ---- bound controls ----------------------------------------------------
    // QLineEdit, QLabel, QCheckBox, QDateEdit, QComboBox, QPlainTextEdit and
    // QTextEdit can show a column of the current row; edits of all but labels
    // are saved with the row.
    void bindControl(QWidget *control, const QString &column);
    void unbindControl(QWidget *control);
    void unbindAll();
    bool hasBoundChanges() const;

    DbError lastError() const { return m_lastError; }

    // Every read that fails after the record set is connected (the read of
    // refresh(), a later chunk a grid or a search asks for) goes to this
    // handler as well as to lastError(), so that a failed read is never
    // taken for an empty or short list.  The program installs one that tells
    // the user; without one the failure is only in lastError().
    using ReadFailureHandler = std::function<void(RecordSet *, const DbError &)>;
    static void setReadFailureHandler(ReadFailureHandler handler);

signals:
    void aboutToReset();
    void reset();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void rowChanged(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved();
    void currentChanged(int row);
    void errorOccurred(const DbError &error);

private:
    struct Row {
        qint64 key = -1;
        StoredRows::Handle stored = 0;
    };
    // How the rows after the first read are read.
    enum class Continuation {
        Pages,  // the source reads in index order: each read continues after the last row read
        Rest,   // the source sorts: one read of all the remaining rows
    };

    bool fail(const DbError &error);
    void reportReadFailure();
    auto readState();
    bool clearError();
    // ordered: with the source's ORDER BY (and the key after it).
    QString selectSql(bool withOrderValues, bool ordered = true) const;
    bool readFirst(int limit, QVector<Row> *rows);
    // A read to the end of a source (ReadRest) may give up the engine's
    // cached pages once it is large; see releasePageCache().
    enum ReadKind { ReadPart, ReadRest };
    // unsortedStop: the most rows read from a statement the engine did not sort (-1: all).
    // order, when given, receives each row's order values with its key.
    bool readRows(Statement &st, int lastWanted, QVector<Row> *rows, int *stepped = nullptr, ReadKind kind = ReadPart,
                  int unsortedStop = -1, StoredOrder *order = nullptr);
    void releasePageCache();
    // The row with its values held, read again if they were given up.
    const Row &heldRow(int row) const;
    bool readAgain(int row);
    // keep: a row that must stay held besides the current one.
    void keepWithinHeldRowData(int keep = -1);
    static void returnFreedMemory();
    QString continuationSql(bool paged, QVariantList *params) const;
    bool readNextPage(QVector<Row> *rows);
    bool readRest(QVector<Row> *rows);
    std::optional<QVector<StoredOrder::Term>> orderHere() const;
    void readColumnInfo(Statement &st, int first);
    QVariant programValue(const Row &row, int column) const;
    QVector<QVariant> programValues(const Row &row) const;
    QVector<QVariant> storedValues(const Row &row) const;
    bool reloadRow(qint64 key, const QVector<QVariant> &baseStored, Row *row);
    bool refuseValue(int column);
    bool writeEditedRow();
    bool giveUpEdit(const DbError &error);
    std::optional<LogicalType> typeFor(const QString &name, const QString &originTable, const QString &originColumn) const;
    bool convert(int column, const QVariant &input, QVariant *output);
    void fillBoundControls(bool keepTyped = false);
    bool saveBoundChanges();

    std::shared_ptr<Database> m_db;
    QString m_source;
    QVariantList m_params;
    QVariantList m_readParams;  // the parameters of the rows held (m_params once read)
    bool m_readOnly = false;
    QHash<QString, LogicalType> m_typeOverrides;

    // The record source taken apart at the last refresh().
    RecordSource m_src;

    // Where the next read continues.
    Continuation m_continuation = Continuation::Rest;
    int m_firstReadSize = ChunkSize;
    int m_pageSize = LaterChunkSize;
    bool m_engineSorts = false;      // the file engine sorted the first read
    qint64 m_lastQueriedKey = -1;    // last row read from the source (not added here)
    QVariantList m_lastOrderValues;  // its order terms' values as stored
    // Rows a later read may meet again: those of the first read and those
    // added or changed here.
    QSet<qint64> m_shownKeys;

    qsizetype m_heldRowData = 0;
    bool m_mayGiveUpRows = false;  // whether this read's rows may be given up and read again

    QStringList m_columns;
    QStringList m_originColumns;  // column of m_baseTable each result column shows, or empty
    QVector<std::optional<LogicalType>> m_types;
    StoredRows m_store;
    QVector<Row> m_rows;
    bool m_complete = true;
    int m_current = -1;

    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_buffer;
    QSet<int> m_changedColumns;
    qint64 m_lastInsertKey = -1;

    BoundControls *m_controls;

    DbError m_lastError;
};
