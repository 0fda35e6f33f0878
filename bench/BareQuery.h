#pragma once

// The bare side of the benchmarks' pairs: a query's text and parameters run
// without the record-set layer, its rows received and their columns read.
// On the file that is the engine's own statement; on a server it is libpq
// itself, the text the server takes sent once with its parameters and the
// result received whole, as psql does.
#include "db/Database.h"
#include "db/PgDatabase.h"

#include <QByteArrayList>
#include <libpq-fe.h>
#include <memory>

// Where bare queries go: the file's connection, or a server connection of
// their own to the same database.
class BareConnection
{
public:
    explicit BareConnection(std::shared_ptr<Database> db) : m_db(std::move(db))
    {
        if (m_db->engine() != Database::Engine::Server)
            return;
        m_server = PQconnectdb(m_db->path().toUtf8().constData());
        if (PQstatus(m_server) != CONNECTION_OK)
            qFatal("bare connection: %s", PQerrorMessage(m_server));
    }
    ~BareConnection() { PQfinish(m_server); }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    Database &database() const { return *m_db; }
    PGconn *server() const { return m_server; }

private:
    std::shared_ptr<Database> m_db;
    PGconn *m_server = nullptr;
};

// One run of a query; rows as stored (text from a server).
class BareStatement
{
public:
    BareStatement(const BareConnection &connection, const QString &sql, const QVariantList &params)
    {
        if (!connection.server()) {
            m_statement = std::make_unique<Statement>(connection.database(), sql, nullptr);
            if (!m_statement->isValid() || !m_statement->bind(params, nullptr))
                qFatal("bare statement refused: %s", qPrintable(sql));
            return;
        }
        QByteArrayList values;
        QVector<const char *> pointers;
        for (const QVariant &p : params) {
            const QVariant stored = Database::toStorage(p);
            values << (stored.isNull() ? QByteArray() : stored.toString().toUtf8());
            pointers << (stored.isNull() ? nullptr : values.last().constData());
        }
        m_result = PQexecParams(connection.server(), PgDatabase::serverSql(sql).constData(), int(pointers.size()),
                                nullptr, pointers.constData(), nullptr, nullptr, 0);
        if (PQresultStatus(m_result) != PGRES_TUPLES_OK)
            qFatal("bare query refused: %s", PQresultErrorMessage(m_result));
    }
    ~BareStatement() { PQclear(m_result); }
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    bool next() { return m_statement ? m_statement->next(nullptr) : ++m_row < PQntuples(m_result); }
    int columnCount() const { return m_statement ? m_statement->columnCount() : PQnfields(m_result); }
    QString columnName(int i) const
    {
        return m_statement ? m_statement->columnName(i) : QString::fromUtf8(PQfname(m_result, i));
    }
    QVariant raw(int i) const
    {
        if (m_statement)
            return m_statement->raw(i);
        if (PQgetisnull(m_result, m_row, i))
            return QVariant();
        return QString::fromUtf8(PQgetvalue(m_result, m_row, i), PQgetlength(m_result, m_row, i));
    }

private:
    std::unique_ptr<Statement> m_statement;
    PGresult *m_result = nullptr;
    int m_row = -1;
};
