#pragma once

#include "db/Database.h"

class QFileInfo;
class SqliteStatementCache;

// The embedded engine: an encrypted SQLCipher file, shared on a network
// folder through the file's own locks.
class SqliteDatabase : public Database
{
public:
    ~SqliteDatabase() override;

    static std::shared_ptr<Database> open(const QString &path, const QString &password, DbError *error,
                                          const Options &options);
    static std::shared_ptr<Database> createEmpty(const QString &path, const QString &password, DbError *error);

    Engine engine() const override { return Engine::File; }
    sqlite3 *handle() const override { return m_db; }

    bool execScript(const QString &sql, DbError *error = nullptr) override;
    qint64 lastInsertRowId() const override;
    int changes() const override;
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
    bool changePassword(const QString &newPassword, DbError *error) override;

    // Classifies the connection's last engine error.
    DbError lastEngineError(int resultCode) const;
    // Ends a wait for another user's lock, telling the waiting hook; called
    // as each engine call that may have waited returns.
    void endLockWait();
    // Gives up the statements kept prepared (the schema changed).
    void schemaChanged();
    // The statements kept prepared for their texts now.
    std::size_t keptStatements() const;

private:
    SqliteDatabase(sqlite3 *db, QString path);

    // Opens the file with a password or a raw page key and checks that it
    // is a master file.
    static std::shared_ptr<Database> openKeyed(const QFileInfo &info, const QByteArray &key, const Options &options,
                                               DbError *error);

    // Waits for other users' locks up to the timeout, telling the waiting
    // hook when a wait starts.
    void waitForLocks(int timeoutMs);
    static int busyWait(void *self, int attempt);

    sqlite3 *m_db = nullptr;
    // Statements kept prepared for their texts; shared with the statements
    // taken from it, which hand themselves back when done with.
    std::shared_ptr<SqliteStatementCache> m_statements;
    int m_busyTimeoutMs = 0;
    bool m_waiting = false;
};
