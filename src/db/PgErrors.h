#pragma once

#include "db/DbError.h"

struct pg_conn;
struct pg_result;

// What a failure on a server means to the program: the server's SQL state
// (or libpq's text, for a connection that failed) read as the kind of
// failure the file engine reports for the same fault.
namespace PgErrors {

// The failure of a command (result may be null: the connection's message).
DbError classify(pg_conn *conn, const pg_result *result);
// A connection that could not be made.
DbError classifyConnectFailure(pg_conn *conn);

} // namespace PgErrors
