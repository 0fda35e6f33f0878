/*
 * Reads rows by rowid in batches, appends their cells to the store and maps each key to its new
 * handle, so the order in which rows arrive does not matter.
 */
#include "db/RowReread.h"

bool RowReread::read(Database &db, const QString &table, const QString &columns, const QVector<qint64> &keys,
                     StoredRows *store, QHash<qint64, StoredRows::Handle> *found, DbError *error)
{
    const QString key = QLatin1Char('"') + table + QStringLiteral("\".rowid");
    const QString head = QStringLiteral("SELECT %1, %2 FROM \"%3\" WHERE %1 IN (").arg(key, columns, table);
    QVector<StoredRows::Cell> cells;
    for (qsizetype first = 0; first < keys.size(); first += KeysPerStatement) {
        // 1200 keys make batches of 500, 500 and 200; no keys run no statement and succeed.
        const qsizetype count = qMin<qsizetype>(KeysPerStatement, keys.size() - first);
        QString sql = head;
        QVariantList params;
        params.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            params << keys[first + i];
        }
        sql += QLatin1Char(')');
        Statement st(db, sql, error);
        if (!st.isValid() || !st.bind(params, error))
            return false;
        // Result column 0 is the key, so cell c comes from column 1 + c.
        cells.resize(qMax(0, st.columnCount() - 1));
        while (st.next(error)) {
            for (int c = 0; c < cells.size(); ++c)
                StoredRows::readCell(st, 1 + c, &cells[c]);
            found->insert(st.integer(0), store->append(cells.constData(), int(cells.size())));
        }
        // The loop ends on failure as well as after the last row; only the error tells them apart.
        // Earlier rows stay in store and found.
        if (*error)
            return false;
    }
    return true;
}
