#pragma once

#include "db/Database.h"

#include <QHash>
#include <QMap>

struct pg_conn;
struct pg_result;

// A master project in a PostgreSQL database.  The SQL text of the program is
// written for the file; this engine translates what differs (parameters,
// quoted names, null-safe comparison, transactions) and keeps the file's
// behaviour: case-insensitive text (citext), exact money (bigint
// ten-thousandths), counters that are never reused (identity columns), and a
// stable row key named rowid in every table.
class PgDatabase : public Database
{
public:
    ~PgDatabase() override;

    // Connects; with requireSchema the database must hold the nine tables
    // (otherwise NotMasterFile).
    static std::shared_ptr<Database> open(const QString &uri, const QString &password, DbError *error,
                                          const Options &options, bool requireSchema);

    Engine engine() const override { return Engine::Server; }

    bool execScript(const QString &sql, DbError *error = nullptr) override;
    qint64 lastInsertRowId() const override;
    int changes() const override { return m_changes; }
    bool begin(DbError *error = nullptr) override;
    bool commit(DbError *error = nullptr) override;
    void rollback() override;
    bool inTransaction() const override;

    QStringList createStatements() const override;
    QStringList createTableStatements(const TableDef &table) const override;
    bool hasMasterSchema(DbError *error) override;
    bool holdsAnyMasterTable(DbError *error) override;
    std::optional<qint64> counterHighWater(const TableDef &table, DbError *error) override;
    bool setCounterHighWater(const TableDef &table, qint64 value, DbError *error) override;

    std::unique_ptr<StatementEngine> prepare(const QString &sql, DbError *error) override;
    // The program's SQL text as this engine sends it to the server ($n
    // parameters, folded names, null-safe IS), for tools that send a
    // query to the server themselves and must send the same text.
    static QByteArray serverSql(const QString &sql);

    // For the statements: the connection, the outcome of the last command,
    // and the names of the master tables' columns by table oid.
    pg_conn *connection() const { return m_conn; }
    void setChanges(int n) { m_changes = n; }
    // The key the last INSERT returned; none when the last INSERT returned
    // none (then the key is asked of the server).
    void setLastInsertKey(std::optional<qint64> key) { m_lastInsertKey = key; }
    // Whether the text is an INSERT into one of the program's tables, which
    // all have a rowid to return.
    static bool insertsIntoKeyedTable(const QByteArray &sql);
    struct TableColumns {
        QString table;
        QMap<int, QString> columns;  // attribute number -> name as the schema spells it
    };
    const TableColumns *tableByOid(unsigned oid);
    void releaseStatementName(const QByteArray &name);
    // Takes the server's prepared statement of a text (false and error set
    // when the server refuses the text); preparedName() is its name.  Texts
    // are prepared once and kept while in use and among the KeptPrepared
    // used last, so a text run again is only bound and run.  Each use ends
    // with doneWithPrepared().
    static constexpr int KeptPrepared = 64;
    bool usePrepared(const QByteArray &sql, int parameters, DbError *error);
    QByteArray preparedName(const QByteArray &sql) const;
    void doneWithPrepared(const QByteArray &sql);
    // Prepares a text in use again under a new name (its tables changed).
    bool prepareAgain(const QByteArray &sql, int parameters, DbError *error);
    // A command through the simple protocol.
    pg_result *simpleQuery(const QByteArray &sql) const;

    // ---- A connection the server ended --------------------------------------
    // A server restarted, a session ended by an administrator or a network
    // that dropped leave the connection dead; the next command outside a
    // transaction connects afresh (the texts kept prepared are prepared
    // again as they are used).  Inside a transaction nothing is connected
    // afresh: the rest of the unit would run outside it, so the unit fails.
    //
    // Makes a dead connection usable again before a command; false and
    // error set when the server cannot be reached or a transaction was lost.
    bool ensureConnection(DbError *error);
    // Whether the last command failed because the connection is gone.
    bool connectionLost() const;
    // Whether a command that failed with that result never ran: the server
    // ended the session before or while running it (its transaction, if it
    // ran at all, was rolled back), or the command could not be sent.
    bool neverRan(const pg_result *result) const;
    // Whether a script only begins a transaction (and may run again).
    static bool startsTransaction(const QByteArray &script);
    // A transaction that the connection took with it: nothing of it stored.
    static DbError lostTransactionError();
    // Runs commands through the simple protocol (a script, BEGIN).
    bool runScript(const QByteArray &script, DbError *error);
    // A transaction begun here and not yet ended, as last known.
    bool transactionOpen() const { return m_transactionOpen; }
    // Notes the transaction state the server reported after a command.
    void noteTransactionState();
    // The failure of a command that met a dead connection: a command that
    // never ran, one whose outcome is unknown, or a lost transaction.
    DbError lostConnectionError(const pg_result *result, bool wasInTransaction, bool isQuery) const;

private:
    PgDatabase(pg_conn *conn, QString displayUri);
    bool loadCatalog(DbError *error);

    bool reconnect(DbError *error);

    pg_conn *m_conn = nullptr;
    bool m_transactionOpen = false;
    int m_changes = 0;
    std::optional<qint64> m_lastInsertKey;
    qint64 m_statementCount = 0;
    QHash<unsigned, TableColumns> m_tables;
    bool m_catalogLoaded = false;
    struct Prepared {
        QByteArray name;
        int users = 0;          // statements using it now
        quint64 lastUse = 0;
    };
    QByteArray prepareNamed(const QByteArray &sql, int parameters, DbError *error);
    void dropUnusedPrepared();
    QHash<QByteArray, Prepared> m_prepared;  // by the text the server took
    quint64 m_useClock = 0;
    QList<QByteArray> m_unreleased;  // prepared statements to deallocate once the transaction ends
    friend class PgStatement;
public:
    QByteArray nextStatementName() { return "tv_" + QByteArray::number(++m_statementCount); }
};
