/*
 * Copies a grid's visible contents into a table of CSV cells and writes it as tab-separated text
 * or as a CSV file. collect() settles the columns and rows first, then reads cell by cell; both
 * outputs pass its table through writeTable to a CsvWriter. exportWithDialog runs the whole path
 * from proposed name to written file, and decodes the chosen filter by its position in
 * exportFilters(), so those two must change together.
 */
#include "app/GridExport.h"

#include "app/DefaultFolders.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ScreenSupport.h"
#include "app/StatusNote.h"
#include "db/RecordSet.h"
#include "db/RecordSetModel.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSaveFile>
#include <QSet>
#include <QTableView>

#include <algorithm>

namespace GridExport {

namespace {

// Walks the header by position on screen but returns model columns. With columns 0, 1 and 2, where
// 2 was dragged to the front and 1 is hidden, the result is 2, 0.
QList<int> shownColumns(QTableView *view)
{
    QList<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QList<int> shownRows(QTableView *view, bool selectedOnly)
{
    QAbstractItemModel *model = view->model();
    // A model that reads rows on demand counts just those read so far, so it is read to the end
    // before rows are listed.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QList<int> rows;
    if (selectedOnly && view->selectionModel()) {
        // The selection lists cells, not rows: a row with five selected cells turns up five times
        // and must be kept once.
        QSet<int> seen;
        for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
            if (!seen.contains(index.row())) {
                seen.insert(index.row());
                rows.append(index.row());
            }
        }
        std::sort(rows.begin(), rows.end(), [view](int a, int b) {
            return view->verticalHeader()->visualIndex(a) < view->verticalHeader()->visualIndex(b);
        });
    }
    if (rows.isEmpty()) {
        const QHeaderView *header = view->verticalHeader();
        for (int visual = 0; visual < model->rowCount(); ++visual)
            rows.append(header->logicalIndex(visual));
    }
    // Hidden rows go last, after the fall-back to all rows: a selection made up of hidden rows
    // gives an empty result, not the whole grid.
    rows.removeIf([view](int row) { return view->isRowHidden(row); });
    return rows;
}

// The values behind a grid's cells: the record set's own values for a grid
// over one, otherwise what the model edits.
class ValuesBehind
{
public:
    // Looks up the field of each grid column once, so that at() can index m_fields by column.
    // Another kind of model leaves m_rs null and m_fields empty.
    explicit ValuesBehind(QTableView *view) : m_view(view)
    {
        auto *model = qobject_cast<RecordSetModel *>(view->model());
        m_rs = model ? model->recordSet() : nullptr;
        if (m_rs) {
            for (const GridColumn &column : model->columns())
                m_fields.append(m_rs->columnIndex(column.field));
        }
    }

    QVariant at(int row, int column) const
    {
        // Rows are passed on unchanged, so the model's row numbers have to be the record set's
        // own.
        if (m_rs && column < m_fields.size())
            return m_rs->valueAt(row, m_fields[column]);
        return m_view->model()->index(row, column).data(Qt::EditRole);
    }

private:
    QTableView *m_view;
    RecordSet *m_rs = nullptr;
    QList<int> m_fields;
};

} // namespace

Table collect(QTableView *view, Values values, bool selectedOnly)
{
    Table table;
    if (!view->model())
        return table;
    QAbstractItemModel *model = view->model();
    const QList<int> columns = shownColumns(view);
    for (int column : columns)
        table.headings.append(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    const QList<int> rows = shownRows(view, selectedOnly);
    const ValuesBehind behind(view);
    table.rows.reserve(rows.size());
    for (int row : rows) {
        QList<CsvCell> cells;
        cells.reserve(columns.size());
        for (int column : columns) {
            // The value behind is needed even for shown texts: the display text is a string
            // whatever it came from, so whether the cell counts as text is judged by the value.
            const QVariant value = behind.at(row, column);
            if (values == Values::Raw)
                cells.append(Csv::rawCell(value));
            else
                cells.append(CsvCell{model->index(row, column).data(Qt::DisplayRole).toString(),
                                     Csv::isTextValue(value)});
        }
        table.rows.append(cells);
    }
    return table;
}

namespace {

void writeTable(const Table &table, CsvWriter &writer)
{
    writer.writeHeadings(table.headings);
    for (const QList<CsvCell> &row : table.rows)
        writer.writeRecord(row);
}

} // namespace

QString tabSeparated(QTableView *view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CsvWriter writer(&buffer, CsvOptions{QLatin1Char('\t'), false});
        writeTable(collect(view, Values::AsShown, true), writer);
    }
    return QString::fromUtf8(bytes);
}

bool writeCsv(QTableView *view, const QString &path, Values values, bool byteOrderMark, QString *error)
{
    const Table table = collect(view, values);
    // QSaveFile replaces the target at commit(), so a failure before that leaves an existing file
    // as it was. error must not be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    CsvWriter writer(&file, CsvOptions{QLatin1Char(','), byteOrderMark});
    writeTable(table, writer);
    // Flushing comes first so that commit() includes the writer's last output; if it fails,
    // commit() is skipped.
    if (!writer.flush() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QStringList exportFilters()
{
    return {QStringLiteral("CSV, values as shown (*.csv)"), QStringLiteral("CSV, raw values (*.csv)"),
            QStringLiteral("CSV with byte-order mark, values as shown (*.csv)"),
            QStringLiteral("CSV with byte-order mark, raw values (*.csv)")};
}

QString suggestedName(QTableView *view, const QDate &date)
{
    QString title = DefaultFolders::screenTitle(view);
    // A screen with several grids adds the caption of the one exported.
    QWidget *screen = DefaultFolders::screenOf(view);
    if (screen && screen->findChildren<QTableView *>().size() > 1) {
        // The label is found by name: a grid called lstItems needs one called lstItemsCaption,
        // else the title stands alone.
        if (auto *caption = screen->findChild<QLabel *>(view->objectName() + QStringLiteral("Caption"));
            caption && !caption->text().isEmpty())
            title = title.isEmpty() ? caption->text() : title + QStringLiteral(" - ") + caption->text();
    }
    return QFileInfo(DefaultFolders::datedPath(QString(), title, date, QStringLiteral("csv"))).fileName();
}

void exportWithDialog(QTableView *view)
{
    SaveFileRequest request;
    request.title = QStringLiteral("Export to CSV");
    request.suggestedPath = QDir(DefaultFolders::documents()).filePath(suggestedName(view, QDate::currentDate()));
    request.filters = exportFilters();
    const SaveFileChoice choice = Dialogs::saveFile(view, request);
    if (choice.cancelled())
        return;
    QString path = QFileInfo(choice.path).absoluteFilePath();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Odd filters are raw, and those from 2 on carry the mark: index 3 gives 3 % 2 == 1, Raw, and
    // 3 >= 2, a byte-order mark.
    const Values values = choice.filterIndex % 2 == 1 ? Values::Raw : Values::AsShown;
    const bool byteOrderMark = choice.filterIndex >= 2;
    QString error;
    bool written;
    {
        // The wait cursor ends with this block, before a failure message waits for the user.
        WaitCursor wait;
        written = writeCsv(view, path, values, byteOrderMark, &error);
    }
    if (!written) {
        Message m;
        m.title = request.title;
        m.text = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), error);
        m.icon = Message::Icon::Critical;
        Messages::show(view, m);
        return;
    }
    StatusNote::tell(QObject::tr("CSV written to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

} // namespace GridExport
