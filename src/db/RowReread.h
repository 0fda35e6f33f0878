#pragma once

#include "db/Database.h"
#include "db/DbError.h"
#include "db/StoredRows.h"

#include <QHash>
#include <QString>
#include <QVector>

// Reads rows of one table again by their keys, into a StoredRows: for a
// record set that gave up the values of rows it read long ago and is asked
// for them again.  The rows come as the record source's column list shows
// them now (another user's change included); a key whose row is gone is not
// found.
class RowReread
{
public:
    // Keys bound in one statement: well under either engine's limit.
    static constexpr int KeysPerStatement = 500;

    // columns: the source's column list, holding no parameters.
    static bool read(Database &db, const QString &table, const QString &columns, const QVector<qint64> &keys,
                     StoredRows *store, QHash<qint64, StoredRows::Handle> *found, DbError *error);
};
