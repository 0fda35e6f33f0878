#include "db/PgDatabase.h"

#include "db/Settings.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>

namespace {

// ---- Translation of the program's SQL text ----------------------------------

// The program's SQL as the server takes it: "?" parameters become $1, $2...;
// quoted names are folded to lower case as the server folds unquoted ones
// (the tables are created with unquoted names, so "Job_ID" and Job_ID both
// name job_id); "x IS ?" compares null-safely as on the file.  Every name
// the text spells is remembered, so result columns get the text's spelling.
struct Translated {
    QByteArray sql;
    int parameters = 0;
    bool script = false;  // several statements, without parameters
    QHash<QString, QString> spellings;  // lower case -> as written
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The ORDER BY lists being read, innermost last: the file sorts null first
// in ascending order and last in descending, the server the other way
// round, so each term without its own NULLS gets the file's.
struct OrderList {
    int depth = 0;        // bracket depth of the list
    bool descending = false;
    bool nullsGiven = false;
};

void endOrderTerm(OrderList &list, QString &out)
{
    if (!list.nullsGiven)
        out += list.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    list.descending = false;
    list.nullsGiven = false;
}

// Whether an operator at the end of out would be a prefix operator: at the
// start, after an opening parenthesis, a comma, a comparison or a keyword
// that an operand follows.
bool operandExpected(const QString &out, const QString &lastWord, int lastWordEnd)
{
    qsizetype end = out.size();
    while (end > 0 && out[end - 1].isSpace())
        --end;
    if (end == 0)
        return true;
    const QChar before = out[end - 1];
    if (QStringLiteral("(,=<>+-*/").contains(before))
        return true;
    if (lastWordEnd != int(end))
        return false;
    static const QStringList keywords{QStringLiteral("SELECT"), QStringLiteral("WHERE"), QStringLiteral("AND"),
                                      QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("ON"),
                                      QStringLiteral("BY"),     QStringLiteral("BETWEEN"), QStringLiteral("WHEN"),
                                      QStringLiteral("THEN"),   QStringLiteral("ELSE"),  QStringLiteral("HAVING"),
                                      QStringLiteral("LIKE"),   QStringLiteral("CASE"),
                                      QStringLiteral("IS"),     QStringLiteral("SET")};
    return keywords.contains(lastWord);
}

Translated translate(const QString &sql)
{
    Translated t;
    QString out;
    out.reserve(sql.size() + 16);
    QString lastWord;        // the last keyword or name, upper case
    int lastWordEnd = -1;    // its end in out
    int depth = 0;
    QVector<OrderList> orders;
    auto inOrderList = [&] { return !orders.isEmpty() && orders.last().depth == depth; };
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            lastWord.clear();
        } else if (c == QLatin1Char('"')) {
            const int close = int(sql.indexOf(QLatin1Char('"'), i + 1));
            const QString name = sql.mid(i + 1, (close < 0 ? n : close) - i - 1);
            t.spellings.insert(name.toLower(), name);
            out += QLatin1Char('"') + name.toLower() + QLatin1Char('"');
            i = close < 0 ? n : close + 1;
            lastWord = name.toUpper();
            lastWordEnd = int(out.size());
        } else if (c == QLatin1Char('?')) {
            const bool afterIs = lastWord == QLatin1String("IS") && out.mid(lastWordEnd).trimmed().isEmpty();
            if (afterIs)
                out.insert(lastWordEnd, QStringLiteral(" NOT DISTINCT FROM"));
            out += QLatin1Char('$') + QString::number(++t.parameters);
            ++i;
            lastWord.clear();
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (!t.spellings.contains(word.toLower()))
                t.spellings.insert(word.toLower(), word);
            const QString upper = word.toUpper();
            if (inOrderList()) {
                static const QStringList ends = {QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FOR"),
                                                 QStringLiteral("UNION"), QStringLiteral("EXCEPT"),
                                                 QStringLiteral("INTERSECT"), QStringLiteral("FETCH")};
                if (upper == QLatin1String("DESC"))
                    orders.last().descending = true;
                else if (upper == QLatin1String("NULLS"))
                    orders.last().nullsGiven = true;
                else if (ends.contains(upper)) {
                    while (out.endsWith(QLatin1Char(' ')))
                        out.chop(1);
                    endOrderTerm(orders.last(), out);
                    out += QLatin1Char(' ');
                    orders.removeLast();
                }
            }
            if (upper == QLatin1String("BY") && lastWord == QLatin1String("ORDER"))
                orders.append(OrderList{depth});
            out += word;
            lastWord = upper;
            lastWordEnd = int(out.size());
            i = j;
        } else if (c == QLatin1Char('+') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')
                                                          || sql[i + 1] == QLatin1Char('"'))
                   && operandExpected(out, lastWord, lastWordEnd)) {
            // A unary plus before a name: on the file it only keeps the
            // engine from choosing that column's index; the server has no
            // such operator for dates or text, and its planner needs no hint.
            ++i;
        } else {
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(';')) {
                if (inOrderList()) {
                    endOrderTerm(orders.last(), out);
                    orders.removeLast();
                }
                if (c == QLatin1Char(')'))
                    --depth;
            } else if (c == QLatin1Char(',') && inOrderList()) {
                endOrderTerm(orders.last(), out);
            }
            out += c;
            if (!c.isSpace())
                lastWord.clear();
            ++i;
        }
    }
    if (inOrderList()) {
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        endOrderTerm(orders.last(), out);
    }
    // The file's transactions name their locking.  A deferred one is a plain
    // transaction; one that takes the write lock at once also keeps every
    // other writer out of the master tables until it ends, as on the file.
    static const QRegularExpression begin(QStringLiteral("^\\s*BEGIN\\s+(IMMEDIATE|DEFERRED|EXCLUSIVE)\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = begin.match(out);
    if (match.hasMatch()) {
        out = QStringLiteral("BEGIN");
        if (match.captured(1).compare(QLatin1String("DEFERRED"), Qt::CaseInsensitive) != 0) {
            QStringList tables;
            for (const TableDef &table : Schema::tables())
                tables << table.name.toLower();
            out += QStringLiteral("; LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", ")));
            t.script = true;
        }
    }
    t.sql = out.toUtf8();
    return t;
}

// ---- Errors -----------------------------------------------------------------

// The first line of a message, as one line: libpq adds hints on lines of
// their own ("\n\tIs the server running...").
QString trimmedMessage(const char *text)
{
    const QString message = QString::fromUtf8(text ? text : "").trimmed();
    return message.section(QLatin1Char('\n'), 0, 0).simplified();
}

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

// A result freed when it goes out of scope.
struct Result {
    PGresult *r = nullptr;
    explicit Result(PGresult *result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    bool ok() const
    {
        const ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

void quietNotices(void *, const char *) {}

const ColumnDef *counterOf(const TableDef &table)
{
    for (const ColumnDef &c : table.columns) {
        if (c.type == LogicalType::Counter)
            return &c;
    }
    return nullptr;
}

// The column that hands out a table's keys: its counter, or its own rowid.
QString keyColumnOf(const TableDef &table)
{
    const ColumnDef *counter = counterOf(table);
    return counter ? counter->name.toLower() : QStringLiteral("rowid");
}

QString serverType(const ColumnDef &c)
{
    switch (c.type) {
    case LogicalType::Counter:
        return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case LogicalType::Text:
    case LogicalType::Memo:
        return QStringLiteral("citext");
    case LogicalType::WholeNumber:
    case LogicalType::Money:
        return QStringLiteral("bigint");
    case LogicalType::Number:
        return QStringLiteral("double precision");
    case LogicalType::Date:
        return QStringLiteral("date");
    case LogicalType::YesNo:
        return QStringLiteral("boolean NOT NULL");
    }
    return QStringLiteral("text");
}

QString serverDefault(const ColumnDef &c)
{
    if (c.defaultValue.isEmpty())
        return QString();
    if (c.type == LogicalType::YesNo)
        return c.defaultValue == QLatin1String("0") ? QStringLiteral(" DEFAULT false") : QStringLiteral(" DEFAULT true");
    return QStringLiteral(" DEFAULT ") + c.defaultValue;
}

} // namespace

// ---- Statements ---------------------------------------------------------------

// A statement uses the server's prepared statement of its text, which the
// connection keeps (PgDatabase::usePrepared), so a text run again (the same
// filter, the next entry's materials) costs one round trip: bind and run.
//
// A query that is bound is run when its columns are first asked for, so the
// result brings them (rather than a round trip to describe them first).
class PgStatement : public StatementEngine
{
public:
    PgStatement(PgDatabase &db, Translated translated) : m_db(db), m_text(std::move(translated))
    {
        const QByteArray start = m_text.sql.trimmed().left(6).toUpper();
        m_query = start == "SELECT" || start.startsWith("WITH");
        m_bound = m_text.parameters == 0;
    }

    ~PgStatement() override
    {
        PQclear(m_result);
        PQclear(m_description);
        m_db.doneWithPrepared(m_text.sql);
    }

    bool bind(const QVariantList &params, DbError *error) override
    {
        if (params.size() != m_text.parameters) {
            if (error)
                *error = DbError(DbError::Failed, QStringLiteral("statement expects %1 parameters, %2 given")
                                                      .arg(m_text.parameters).arg(params.size()));
            return false;
        }
        reset();
        m_pendingError.reset();
        m_bound = true;
        m_values.clear();
        m_null.clear();
        for (const QVariant &v : params) {
            const bool null = !v.isValid() || v.isNull();
            m_null << null;
            if (null)
                m_values << QByteArray();
            else if (v.typeId() == QMetaType::Bool)  // as on the file: 1 or 0, which a boolean also takes
                m_values << QByteArray(v.toBool() ? "1" : "0");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                m_values << QByteArray::number(v.toDouble(), 'g', 17);
            else
                m_values << v.toString().toUtf8();
        }
        return true;
    }

    bool next(DbError *error) override
    {
        if (m_pendingError) {
            if (error)
                *error = *m_pendingError;
            m_pendingError.reset();
            return false;
        }
        if (!m_executed) {
            if (!execute(error))
                return false;
        }
        if (++m_row < PQntuples(m_result))
            return true;
        reset();
        return false;
    }

    int columnCount() const override { return PQnfields(shape()); }

    QString columnName(int i) const override
    {
        const QString origin = originColumn(i);
        if (!origin.isEmpty())
            return origin;
        const QString name = QString::fromUtf8(PQfname(shape(), i));
        return m_text.spellings.value(name, name);
    }

    QString originTable(int i) const override
    {
        const PgDatabase::TableColumns *t = m_db.tableByOid(PQftable(shape(), i));
        return t ? t->table : QString();
    }

    QString originColumn(int i) const override
    {
        const PgDatabase::TableColumns *t = m_db.tableByOid(PQftable(shape(), i));
        return t ? t->columns.value(PQftablecol(shape(), i)) : QString();
    }

    QVariant raw(int i) const override
    {
        if (!m_result || m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, i))
            return QVariant();
        const char *text = PQgetvalue(m_result, m_row, i);
        const int length = PQgetlength(m_result, m_row, i);
        switch (PQftype(m_result, i)) {
        case 16:  // boolean: stored as 1 or 0, as on the file
            return QVariant::fromValue<qlonglong>(text[0] == 't' ? 1 : 0);
        case 20:
        case 21:
        case 23:
        case 26:
            return QVariant::fromValue<qlonglong>(QByteArray(text, length).toLongLong());
        case 700:
        case 701: {
            const QByteArray t(text, length);
            if (t == "NaN")
                return std::numeric_limits<double>::quiet_NaN();
            if (t == "Infinity" || t == "-Infinity")
                return t.startsWith('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return t.toDouble();
        }
        case 1700: {  // numeric: sums of bigint columns; whole numbers stay exact
            const QByteArray t(text, length);
            bool whole = false;
            const qlonglong n = t.toLongLong(&whole);
            if (whole)
                return QVariant::fromValue<qlonglong>(n);
            return t.toDouble();
        }
        case 17: {  // bytea
            size_t size = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return value;
        }
        default:  // text, citext, date (ISO), ...
            return QString::fromUtf8(text, length);
        }
    }

private:
    bool execute(DbError *error)
    {
        QVector<const char *> values;
        for (int i = 0; i < m_values.size(); ++i)
            values << (m_null[i] ? nullptr : m_values[i].constData());
        auto run = [&] {
            PQclear(m_result);
            m_result = PQexecPrepared(m_db.connection(), m_db.preparedName(m_text.sql).constData(), int(values.size()),
                                      values.constData(), nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(m_result);
            return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        };
        const bool inTransaction = m_db.transactionOpen();
        bool ok = run();
        if (!ok && m_db.connectionLost() && !inTransaction && (m_query || m_db.neverRan(m_result))) {
            // The server ended the session before the command ran (a
            // restart, an administrator): connect afresh and run it once
            // more.  A write that may have run is never sent again.
            DbError again;
            if (!m_db.reconnect(&again) || !m_db.usePrepared(m_text.sql, m_text.parameters, &again)) {
                if (error)
                    *error = again;
                PQclear(m_result);
                m_result = nullptr;
                return false;
            }
            ok = run();
        }
        const char *state = ok ? nullptr : PQresultErrorField(m_result, PG_DIAG_SQLSTATE);
        if (state && QByteArray(state) == "0A000" && PQtransactionStatus(m_db.connection()) != PQTRANS_INERROR) {
            // A table's columns changed since the text was prepared (a
            // master project made again over the same connection): prepare
            // it afresh, once.
            DbError prepareError;
            if (!m_db.prepareAgain(m_text.sql, m_text.parameters, &prepareError)) {
                if (error)
                    *error = prepareError;
                PQclear(m_result);
                m_result = nullptr;
                return false;
            }
            ok = run();
        }
        m_db.noteTransactionState();
        if (!ok) {
            if (error)
                *error = m_db.connectionLost() ? m_db.lostConnectionError(m_result, inTransaction, m_query)
                                               : classify(m_db.connection(), m_result);
            PQclear(m_result);
            m_result = nullptr;
            return false;
        }
        const char *affected = PQcmdTuples(m_result);
        m_db.setChanges(affected && *affected ? atoi(affected) : 0);
        m_executed = true;
        m_row = -1;
        return true;
    }

    void reset()
    {
        m_executed = false;
        m_row = -1;
    }

    // The columns of the result: of the last run, or described by the server
    // when asked before the first run.
    const PGresult *shape() const
    {
        if (m_result)
            return m_result;
        auto *self = const_cast<PgStatement *>(this);
        if (m_query && m_bound && !m_executed && !m_pendingError) {
            DbError error;
            if (self->execute(&error))
                return m_result;
            // Reported by the next step.
            self->m_pendingError = error;
        }
        if (!m_description)
            m_description = PQdescribePrepared(m_db.connection(), m_db.preparedName(m_text.sql).constData());
        return m_description;
    }

    PgDatabase &m_db;
    Translated m_text;
    QByteArrayList m_values;
    QList<bool> m_null;
    PGresult *m_result = nullptr;
    mutable PGresult *m_description = nullptr;
    bool m_query = false;     // a SELECT, which may run as soon as it is bound
    bool m_bound = false;
    bool m_executed = false;
    std::optional<DbError> m_pendingError;  // of a run started to learn the columns
    int m_row = -1;
};

// Several statements without parameters, run when stepped.
class PgScriptStatement : public StatementEngine
{
public:
    PgScriptStatement(PgDatabase &db, QByteArray script) : m_db(db), m_script(std::move(script)) {}
    bool bind(const QVariantList &params, DbError *error) override
    {
        if (params.isEmpty())
            return true;
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("statement expects 0 parameters"));
        return false;
    }
    bool next(DbError *error) override
    {
        m_db.runScript(m_script, error);
        return false;
    }
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    QString originTable(int) const override { return QString(); }
    QString originColumn(int) const override { return QString(); }
    QVariant raw(int) const override { return QVariant(); }

private:
    PgDatabase &m_db;
    QByteArray m_script;
};

// ---- Connection -------------------------------------------------------------

PgDatabase::PgDatabase(pg_conn *conn, QString displayUri) : Database(std::move(displayUri)), m_conn(conn) {}

PgDatabase::~PgDatabase()
{
    PQfinish(m_conn);
}

std::shared_ptr<Database> PgDatabase::open(const QString &uri, const QString &password, DbError *error,
                                           const Options &options, bool requireSchema)
{
    auto fail = [&](const DbError &e) {
        if (error)
            *error = e;
        return std::shared_ptr<Database>();
    };
    const QUrl url(uri.trimmed(), QUrl::TolerantMode);
    if (url.path().size() < 2)
        return fail(DbError(DbError::FileNotFound, QStringLiteral("the server location names no database")));

    // The URI first; what follows overrides it.  The password is the one
    // the caller chose for this server (Settings::passwordFor), sent as it
    // is; without one libpq reads ~/.pgpass or the file PGPASSFILE names.
    QByteArrayList keys{"dbname", "connect_timeout", "client_encoding", "application_name", "options"};
    QByteArrayList values{uri.trimmed().toUtf8(), QByteArray::number(qMax(1, options.connectTimeoutSeconds)), "UTF8",
                          "tallyvane",
                          // Statements stay prepared for their texts (usePrepared),
                          // but every run is planned for its own values, as a
                          // one-off statement is: a wide date range and a narrow
                          // one want different plans.
                          QStringLiteral("-c statement_timeout=%1 -c lock_timeout=%2 -c DateStyle=ISO,YMD "
                                         "-c plan_cache_mode=force_custom_plan "
                                         "-c extra_float_digits=3 -c client_min_messages=warning")
                              .arg(qMax(1, options.statementTimeoutMs))
                              .arg(qMax(1, options.busyTimeoutMs))
                              .toUtf8()};
    // TLS when the server offers it, unless the location asks for more.
    if (!QUrlQuery(url).hasQueryItem(QStringLiteral("sslmode"))) {
        keys << "sslmode";
        values << "prefer";
    }
    if (!password.isEmpty()) {
        keys << "password";
        values << password.toUtf8();
    }
    QVector<const char *> k, v;
    for (int i = 0; i < keys.size(); ++i) {
        k << keys[i].constData();
        v << values[i].constData();
    }
    k << nullptr;
    v << nullptr;
    pg_conn *conn = PQconnectdbParams(k.constData(), v.constData(), 1);
    std::shared_ptr<PgDatabase> db(new PgDatabase(conn, Database::displayLocation(uri)));
    if (!conn)
        return fail(DbError(DbError::Failed, QStringLiteral("out of memory")));
    if (PQstatus(conn) != CONNECTION_OK)
        return fail(classifyConnectFailure(conn));
    PQsetNoticeProcessor(conn, &quietNotices, nullptr);
    if (requireSchema) {
        DbError schemaError;
        if (!db->hasMasterSchema(&schemaError))
            return fail(schemaError.kind == DbError::Failed ? DbError(DbError::NotMasterFile, schemaError.detail)
                                                             : schemaError);
    }
    if (error)
        *error = DbError();
    return db;
}

std::unique_ptr<StatementEngine> PgDatabase::prepare(const QString &sql, DbError *error)
{
    if (!ensureConnection(error))
        return nullptr;
    Translated translated = translate(sql);
    if (translated.script)
        return std::make_unique<PgScriptStatement>(*this, translated.sql);
    if (!usePrepared(translated.sql, translated.parameters, error))
        return nullptr;
    return std::make_unique<PgStatement>(*this, std::move(translated));
}

PGresult *PgDatabase::simpleQuery(const QByteArray &sql) const
{
    return PQexec(m_conn, sql.constData());
}

// Prepares a text on the server under a new name; empty when refused.
QByteArray PgDatabase::prepareNamed(const QByteArray &sql, int parameters, DbError *error)
{
    const QByteArray name = nextStatementName();
    Result r(PQprepare(m_conn, name.constData(), sql.constData(), parameters, nullptr));
    if (r.ok())
        return name;
    if (error)
        *error = classify(m_conn, r.r);
    return {};
}

bool PgDatabase::usePrepared(const QByteArray &sql, int parameters, DbError *error)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QByteArray name = prepareNamed(sql, parameters, error);
        // Preparing changes nothing, so a connection found dead by it is
        // made afresh and the text prepared there.
        if (name.isEmpty() && connectionLost() && !m_transactionOpen && reconnect(error))
            name = prepareNamed(sql, parameters, error);
        if (name.isEmpty())
            return false;
        dropUnusedPrepared();
        it = m_prepared.insert(sql, Prepared{name, 0, 0});
    }
    ++it->users;
    it->lastUse = ++m_useClock;
    return true;
}

QByteArray PgDatabase::preparedName(const QByteArray &sql) const
{
    return m_prepared.value(sql).name;
}

bool PgDatabase::prepareAgain(const QByteArray &sql, int parameters, DbError *error)
{
    const auto it = m_prepared.find(sql);
    if (it == m_prepared.end())
        return false;
    const QByteArray name = prepareNamed(sql, parameters, error);
    if (name.isEmpty())
        return false;
    releaseStatementName(it->name);
    it->name = name;
    return true;
}

void PgDatabase::doneWithPrepared(const QByteArray &sql)
{
    const auto it = m_prepared.find(sql);
    if (it != m_prepared.end() && it->users > 0)
        --it->users;
}

// Keeps at most KeptPrepared texts prepared: the least recently used one
// that no statement is using goes.
void PgDatabase::dropUnusedPrepared()
{
    while (m_prepared.size() >= KeptPrepared) {
        auto oldest = m_prepared.end();
        for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
            if (it->users == 0 && (oldest == m_prepared.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest == m_prepared.end())
            return;
        releaseStatementName(oldest->name);
        m_prepared.erase(oldest);
    }
}

QByteArray PgDatabase::serverSql(const QString &sql)
{
    return translate(sql).sql;
}

void PgDatabase::releaseStatementName(const QByteArray &name)
{
    // A failed transaction refuses every command until it ends: deallocate
    // then instead.
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        m_unreleased << name;
        return;
    }
    Result r(simpleQuery("DEALLOCATE " + name));
}

bool PgDatabase::execScript(const QString &sql, DbError *error)
{
    return runScript(translate(sql).sql, error);
}

bool PgDatabase::runScript(const QByteArray &script, DbError *error)
{
    if (!ensureConnection(error))
        return false;
    const bool inTransaction = m_transactionOpen;
    auto result = std::make_unique<Result>(simpleQuery(script));
    if (!result->ok() && connectionLost() && !inTransaction && (startsTransaction(script) || neverRan(result->r))) {
        // Ended by the server before it ran: once more on a new connection.
        if (!reconnect(error))
            return false;
        result = std::make_unique<Result>(simpleQuery(script));
    }
    noteTransactionState();
    DbError e;
    if (!result->ok())
        e = connectionLost() ? lostConnectionError(result->r, inTransaction, false) : classify(m_conn, result->r);
    if (error)
        *error = e;
    return !e;
}

DbError PgDatabase::lostTransactionError()
{
    return DbError(DbError::FileNotFound,
                   QStringLiteral("the connection to the server was lost, so nothing of this change was stored"));
}

bool PgDatabase::startsTransaction(const QByteArray &script)
{
    // Whether BEGIN ran on a session that is gone changes nothing.
    return script.trimmed().left(5).toUpper() == "BEGIN";
}

bool PgDatabase::connectionLost() const
{
    return PQstatus(m_conn) != CONNECTION_OK;
}

bool PgDatabase::neverRan(const PGresult *result) const
{
    // 57P01-57P05: the server ended the session (administrator, shutdown,
    // crash, dropped database, idle timeout); whatever the command had
    // begun was rolled back with it.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && QByteArray(state).startsWith("57P"))
        return true;
    const QByteArray message = result ? QByteArray(PQresultErrorMessage(result)) : QByteArray(PQerrorMessage(m_conn));
    return message.contains("could not send data to server") || message.contains("no connection to the server");
}

void PgDatabase::noteTransactionState()
{
    // A dead connection keeps the state last known: a transaction it was in
    // is lost, and that must be told, not forgotten.
    if (PQstatus(m_conn) != CONNECTION_OK)
        return;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    m_transactionOpen = s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

DbError PgDatabase::lostConnectionError(const PGresult *result, bool wasInTransaction, bool isQuery) const
{
    DbError e = classify(m_conn, result);
    e.kind = DbError::FileNotFound;
    if (wasInTransaction)
        e = lostTransactionError();
    else if (!isQuery && !neverRan(result))
        e.kind = DbError::OutcomeUnknown;
    return e;
}

bool PgDatabase::ensureConnection(DbError *error)
{
    // A server that ended an idle session has closed its end (and may have
    // said why): reading what has arrived, without waiting, finds that out
    // before a command is sent into a dead connection.
    if (PQstatus(m_conn) == CONNECTION_OK && !m_transactionOpen)
        PQconsumeInput(m_conn);
    if (PQstatus(m_conn) == CONNECTION_OK)
        return true;
    if (m_transactionOpen) {
        // Its writes went with the connection; the unit must end (rollback)
        // before anything else runs, or the rest would run outside it.
        if (error)
            *error = lostTransactionError();
        return false;
    }
    return reconnect(error);
}

bool PgDatabase::reconnect(DbError *error)
{
    PQreset(m_conn);
    // The new session has none of the old one's prepared statements.
    m_prepared.clear();
    m_unreleased.clear();
    m_catalogLoaded = false;
    m_transactionOpen = false;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (error)
            *error = classifyConnectFailure(m_conn);
        return false;
    }
    PQsetNoticeProcessor(m_conn, &quietNotices, nullptr);
    return true;
}

qint64 PgDatabase::lastInsertRowId() const
{
    // Every table's key comes from its identity column's sequence.
    Result r(simpleQuery("SELECT lastval()"));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1)
        return 0;
    return QByteArray(PQgetvalue(r.r, 0, 0)).toLongLong();
}

bool PgDatabase::begin(DbError *error)
{
    return execScript(QStringLiteral("BEGIN"), error);
}

bool PgDatabase::commit(DbError *error)
{
    // The server ends a failed transaction's COMMIT with a rollback and no
    // error: report it as the failure it is.
    if (connectionLost() || PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        const bool lost = connectionLost();
        rollback();
        if (error)
            *error = lost ? lostTransactionError()
                          : DbError(DbError::Failed, QStringLiteral("the transaction failed and was rolled back"));
        return false;
    }
    Result r(simpleQuery("COMMIT"));
    noteTransactionState();
    bool ok = r.ok();
    if (!ok) {
        DbError e = classify(m_conn, r.r);
        // The connection went with the COMMIT on its way: unless the server
        // said it ended the session first (and rolled the unit back), the
        // outcome is not known and the unit must not be sent again.
        if (connectionLost())
            e = neverRan(r.r) ? lostTransactionError() : DbError(DbError::OutcomeUnknown, e.detail);
        if (error)
            *error = e;
    } else if (error) {
        *error = DbError();
    }
    for (const QByteArray &name : std::exchange(m_unreleased, {}))
        releaseStatementName(name);
    return ok;
}

void PgDatabase::rollback()
{
    if (!connectionLost() && inTransaction())
        execScript(QStringLiteral("ROLLBACK"));
    m_transactionOpen = false;
    for (const QByteArray &name : std::exchange(m_unreleased, {}))
        releaseStatementName(name);
}

bool PgDatabase::inTransaction() const
{
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// ---- Schema -----------------------------------------------------------------

QStringList PgDatabase::createStatements() const
{
    QStringList statements;
    statements << QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext");
    // Yes/no columns are booleans; the program's queries compare them with 1
    // and 0 as on the file.
    statements << QStringLiteral(
        "CREATE OR REPLACE FUNCTION tallyvane_bool_eq_int(boolean, integer) RETURNS boolean "
        "LANGUAGE sql IMMUTABLE STRICT AS 'SELECT $1 = ($2 <> 0)'");
    statements << QStringLiteral(
        "CREATE OR REPLACE FUNCTION tallyvane_bool_ne_int(boolean, integer) RETURNS boolean "
        "LANGUAGE sql IMMUTABLE STRICT AS 'SELECT $1 <> ($2 <> 0)'");
    statements << QStringLiteral(
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '=' AND oprleft = 'boolean'::regtype "
        "AND oprright = 'integer'::regtype) THEN "
        "CREATE OPERATOR = (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = tallyvane_bool_eq_int, "
        "NEGATOR = <>, RESTRICT = eqsel, JOIN = eqjoinsel); "
        "CREATE OPERATOR <> (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = tallyvane_bool_ne_int, "
        "NEGATOR = =, RESTRICT = neqsel, JOIN = neqjoinsel); "
        "END IF; END $$");
    // A key written explicitly (as the file allows) moves the counter past
    // it, so that the next counter is never one already used.
    statements << QStringLiteral(
        "CREATE OR REPLACE FUNCTION tallyvane_keep_counter() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "DECLARE seq text := pg_get_serial_sequence(TG_TABLE_NAME, TG_ARGV[0]); "
        "k bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; "
        "BEGIN "
        "IF k IS NOT NULL AND k > coalesce(pg_sequence_last_value(seq::regclass), 0) THEN "
        "PERFORM setval(seq::regclass, k); END IF; "
        "RETURN NULL; END $$");
    for (const TableDef &t : Schema::tables()) {
        QStringList cols;
        for (const ColumnDef &c : t.columns)
            cols << c.name.toLower() + QLatin1Char(' ') + serverType(c) + serverDefault(c);
        // The stable row key: the counter itself, or a key of its own.
        if (const ColumnDef *counter = counterOf(t))
            cols << QStringLiteral("rowid bigint GENERATED ALWAYS AS (%1) STORED UNIQUE").arg(counter->name.toLower());
        else
            cols << QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        if (t.name == QLatin1String("Employee"))
            cols << QStringLiteral("UNIQUE (emp_name)");
        statements << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name.toLower(), cols.join(QStringLiteral(",\n  ")));
        statements << QStringLiteral("CREATE TRIGGER %1_keep_counter AFTER INSERT ON %1 FOR EACH ROW "
                                     "EXECUTE FUNCTION tallyvane_keep_counter('%2')")
                          .arg(t.name.toLower(), keyColumnOf(t));
    }
    // The same indexes as the file's.  The file's indexes order the rows of
    // one value by their key, empty values first, so a screen's order (the
    // column, then the key) reads straight from the index; here each index
    // sorts empty values first as the file does, and holds the key after
    // its column for the same effect.
    static const QRegularExpression columns(QStringLiteral("\\(([^()]*)\\)"));
    for (QString s : Schema::createStatements()) {
        const bool unique = s.startsWith(QLatin1String("CREATE UNIQUE INDEX"));
        if (s.startsWith(QLatin1String("CREATE INDEX")) || unique) {
            const auto m = columns.match(s);
            QString terms = m.captured(1) + QStringLiteral(" NULLS FIRST");
            if (!unique)
                terms += QStringLiteral(", rowid NULLS FIRST");
            statements << s.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("(%1)").arg(terms));
        }
    }
    return statements;
}

bool PgDatabase::loadCatalog(DbError *error)
{
    QStringList names;
    for (const TableDef &t : Schema::tables())
        names << QLatin1Char('\'') + t.name.toLower() + QLatin1Char('\'');
    const QString sql = QStringLiteral(
        "SELECT c.oid, c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
        "WHERE c.relkind IN ('r', 'p') AND pg_catalog.pg_table_is_visible(c.oid) AND a.attnum > 0 "
        "AND NOT a.attisdropped AND c.relname IN (%1)").arg(names.join(QLatin1Char(',')));
    Result r(simpleQuery(sql.toUtf8()));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        if (error)
            *error = classify(m_conn, r.r);
        return false;
    }
    m_tables.clear();
    for (int row = 0; row < PQntuples(r.r); ++row) {
        const unsigned oid = QByteArray(PQgetvalue(r.r, row, 0)).toUInt();
        const TableDef *def = Schema::table(QString::fromUtf8(PQgetvalue(r.r, row, 1)));
        const QString column = QString::fromUtf8(PQgetvalue(r.r, row, 3));
        const ColumnDef *c = def ? def->column(column) : nullptr;
        TableColumns &entry = m_tables[oid];
        entry.table = def ? def->name : QString();
        entry.columns.insert(QByteArray(PQgetvalue(r.r, row, 2)).toInt(), c ? c->name : column);
    }
    m_catalogLoaded = true;
    return true;
}

const PgDatabase::TableColumns *PgDatabase::tableByOid(unsigned oid)
{
    if (oid == 0)
        return nullptr;
    if (!m_catalogLoaded || !m_tables.contains(oid)) {
        // Tables made after the catalog was read (a new master project).
        if (!m_catalogLoaded && !loadCatalog(nullptr))
            return nullptr;
    }
    const auto it = m_tables.constFind(oid);
    return it == m_tables.constEnd() ? nullptr : &it.value();
}

bool PgDatabase::hasMasterSchema(DbError *error)
{
    if (!loadCatalog(error))
        return false;
    for (const TableDef &t : Schema::tables()) {
        const TableColumns *found = nullptr;
        for (const TableColumns &entry : std::as_const(m_tables)) {
            if (entry.table == t.name)
                found = &entry;
        }
        if (!found) {
            if (error)
                *error = DbError(DbError::NotMasterFile, QStringLiteral("the database has no table %1").arg(t.name));
            return false;
        }
        for (const ColumnDef &c : t.columns) {
            if (!found->columns.values().contains(c.name)) {
                if (error)
                    *error = DbError(DbError::NotMasterFile,
                                     QStringLiteral("table %1 lacks column %2").arg(t.name, c.name));
                return false;
            }
        }
    }
    return true;
}

bool PgDatabase::holdsAnyMasterTable(DbError *error)
{
    return loadCatalog(error) && !m_tables.isEmpty();
}

std::optional<qint64> PgDatabase::counterHighWater(const TableDef &table, DbError *error)
{
    DbError e;
    const QVariant v = scalar(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass)"),
                              {table.name.toLower(), keyColumnOf(table)}, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return v.isNull() ? 0 : v.toLongLong();
}

bool PgDatabase::setCounterHighWater(const TableDef &table, qint64 value, DbError *error)
{
    const QString key = keyColumnOf(table);
    // Never below a key already in the table.
    DbError e;
    const qint64 highest = scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(key, table.name.toLower()), {}, &e)
                               .toLongLong();
    if (e) {
        if (error)
            *error = e;
        return false;
    }
    const qint64 target = qMax(value, highest);
    if (target <= 0)
        return true;
    return exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?)::regclass, ?, true)"),
                {table.name.toLower(), key, target}, error);
}
