#pragma once

#include <QString>
#include <QVariantList>

class Database;

namespace QueryText {

// Every row of a query as one text a test compares: a row's values joined
// by '|', the rows by ','; a number in its shortest form (3, 2.5) whichever
// engine stored it, an empty value as nothing.  A query that fails makes the
// running test fail and gives "failed: " and the engine's reason.
QString rows(Database &db, const QString &sql, const QVariantList &params = {});

} // namespace QueryText
