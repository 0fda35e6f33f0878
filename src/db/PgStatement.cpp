#include "db/PgStatement.h"

#include "db/PgDatabase.h"
#include "db/PgErrors.h"

#include <libpq-fe.h>

#include <limits>
#include <optional>

using PgTranslation::Translated;

// A statement uses the server's prepared statement of its text, which the
// connection keeps (PgDatabase::usePrepared), so a text run again (the same
// filter, the next entry's materials) costs one round trip: bind and run.
//
// A query that is bound is run when its columns are first asked for, so the
// result brings them (rather than a round trip to describe them first).
class PgStatement : public StatementEngine
{
public:
    // With returnsKey the text is an INSERT that returns the key of each
    // row it wrote (RETURNING rowid): the last is kept as the connection's
    // last inserted key, and the rows are not shown, as no INSERT shows any.
    PgStatement(PgDatabase &db, Translated translated, bool returnsKey)
        : m_db(db), m_text(std::move(translated)), m_returnsKey(returnsKey)
    {
        const QByteArray start = m_text.sql.trimmed().left(6).toUpper();
        m_query = start == "SELECT" || start.startsWith("WITH");
        m_inserts = start == "INSERT";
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
        if (!m_returnsKey && ++m_row < PQntuples(m_result))
            return true;
        reset();
        return false;
    }

    int columnCount() const override { return m_returnsKey ? 0 : PQnfields(shape()); }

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
                                               : PgErrors::classify(m_db.connection(), m_result);
            PQclear(m_result);
            m_result = nullptr;
            return false;
        }
        const char *affected = PQcmdTuples(m_result);
        m_db.setChanges(affected && *affected ? atoi(affected) : 0);
        if (m_returnsKey) {
            const int rows = PQntuples(m_result);
            if (rows > 0)
                m_db.setLastInsertKey(QByteArray(PQgetvalue(m_result, rows - 1, 0)).toLongLong());
        } else if (m_inserts) {
            m_db.setLastInsertKey(std::nullopt);
        }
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
    bool m_inserts = false;   // an INSERT
    bool m_returnsKey = false;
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

namespace PgStatements {

std::unique_ptr<StatementEngine> prepared(PgDatabase &db, PgTranslation::Translated text, bool returnsKey)
{
    return std::make_unique<PgStatement>(db, std::move(text), returnsKey);
}

std::unique_ptr<StatementEngine> script(PgDatabase &db, QByteArray script)
{
    return std::make_unique<PgScriptStatement>(db, std::move(script));
}

} // namespace PgStatements
