/*
 * Streams a table's rows from a query through Csv::rawCell into a CsvWriter, after looking the
 * table up in the schema.
 */
#include "db/CsvExport.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QIODevice>

namespace CsvExport {

bool writeTable(Database &db, const QString &table, QIODevice *device, const CsvOptions &options, DbError *error)
{
    const TableDef *def = Schema::table(table);
    if (!def) {
        *error = DbError(DbError::Failed, QStringLiteral("There is no table %1.").arg(table));
        return false;
    }
    // The table's name as the schema spells it: never text from outside.
    Statement query(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(def->name), error);
    // Checked before the writer exists, so a query that cannot start leaves the device untouched.
    if (!query.isValid())
        return false;
    const int count = query.columnCount();
    QStringList headings;
    QVector<std::optional<LogicalType>> types;
    for (int i = 0; i < count; ++i) {
        headings << query.columnName(i);
        types << Schema::columnType(def->name, query.columnName(i));
    }
    CsvWriter writer(device, options);
    writer.writeHeadings(headings);
    QList<CsvCell> cells(count);
    while (query.next(error)) {
        for (int i = 0; i < count; ++i)
            cells[i] = Csv::rawCell(query.value(i, types[i], error));
        // A value that fails to convert ends the export. Rows written before it remain, and the
        // writer's destructor still flushes its buffer, so a false return can leave partial output
        // on the device.
        if (error->isError())
            return false;
        writer.writeRecord(cells);
    }
    // The loop ends both after the last row and on a failed read; error tells them apart.
    if (error->isError())
        return false;
    if (!writer.flush()) {
        *error = DbError(DbError::Failed, device->errorString());
        return false;
    }
    return true;
}

} // namespace CsvExport
