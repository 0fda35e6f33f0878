#include "db/PgErrors.h"

#include "db/Schema.h"

#include <QRegularExpression>
#include <QString>
#include <libpq-fe.h>

namespace PgErrors {

namespace {

// The first line of a message, as one line: libpq adds hints on lines of
// their own ("\n\tIs the server running...").
QString trimmedMessage(const char *text)
{
    const QString message = QString::fromUtf8(text ? text : "").trimmed();
    return message.section(QLatin1Char('\n'), 0, 0).simplified();
}

} // namespace

DbError classify(pg_conn *conn, const PGresult *result)
{
    // The server's main message alone ("refused", "duplicate key value ..."),
    // as the file engine gives it: the full text adds the severity and the
    // server's context lines, which are no use in a message to the user.
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? trimmedMessage(primary)
                            : result ? trimmedMessage(PQresultErrorMessage(result))
                                     : trimmedMessage(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD)
        return DbError(DbError::FileNotFound, message);
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    if (code == "23505")
        return DbError(DbError::DuplicateValue, message);
    if (code == "23502" || code == "23514" || code.startsWith("22"))
        return DbError(DbError::InvalidData, message);
    // Another connection's lock that did not clear within lock_timeout, a
    // statement cancelled by statement_timeout, a deadlock or a
    // serialization failure: the write did not happen and may be retried.
    if (code == "55P03" || code == "57014" || code == "40P01" || code == "40001")
        return DbError(DbError::Locked, message);
    if (code == "28P01" || code == "28000")
        return DbError(DbError::WrongPassword, message);
    if (code == "42P01")
        return DbError(DbError::NotMasterFile, message);
    // The login's role does not allow it: a table or column privilege, or a
    // labourer's row-level security.
    if (code == "42501") {
        DbError refused(DbError::NotPermitted, message);
        static const QRegularExpression named(QStringLiteral("(?:table|relation) \"?([A-Za-z0-9_]+)\"?"));
        if (const QRegularExpressionMatch m = named.match(message); m.hasMatch()) {
            const TableDef *t = Schema::table(m.captured(1));
            refused.table = t ? t->name : m.captured(1);
        }
        return refused;
    }
    if (code.startsWith("08"))
        return DbError(DbError::FileNotFound, message);
    return DbError(DbError::Failed, message);
}

// Connection failures carry no SQL state: they are told apart by libpq's text.
DbError classifyConnectFailure(pg_conn *conn)
{
    const QString message = trimmedMessage(PQerrorMessage(conn));
    if (message.contains(QLatin1String("password authentication failed"))
        || message.contains(QLatin1String("no password supplied"))
        || message.contains(QLatin1String("authentication failed")))
        return DbError(DbError::WrongPassword, QStringLiteral("the server refused the user name or password"));
    return DbError(DbError::FileNotFound, message);
}

} // namespace PgErrors
