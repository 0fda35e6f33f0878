#pragma once

#include "db/Database.h"
#include "db/PgTranslation.h"

#include <memory>

class PgDatabase;

// The server engine's statements.
namespace PgStatements {

// A statement of one text, run through the server's prepared statement of
// that text (PgDatabase::usePrepared, which the caller has taken).  With
// returnsKey the text is an INSERT ending in RETURNING rowid, whose last key
// becomes the connection's last inserted key.
std::unique_ptr<StatementEngine> prepared(PgDatabase &db, PgTranslation::Translated text, bool returnsKey);
// Several statements without parameters, run through the simple protocol
// when stepped.
std::unique_ptr<StatementEngine> script(PgDatabase &db, QByteArray script);

} // namespace PgStatements
