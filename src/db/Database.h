#pragma once

#include "db/DbError.h"
#include "db/LoginRole.h"
#include "db/Schema.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

struct sqlite3;
class StatementEngine;

// One open connection to a master project: an encrypted file (the embedded
// default) or a database on a PostgreSQL server, chosen by the location.  A
// screen opens one and shares it between its record sets: opening is slow
// (key derivation, or a network round trip and authentication), so
// connections are not opened per query.
//
// The rest of the program sees only this interface, Statement, Transaction
// and SQL text; each engine translates what its dialect needs.
//
// Nothing here holds a statement or a transaction open between calls: on a
// shared file a pending read would keep other users from writing.
class Database
{
public:
    enum class Engine { File, Server };

    struct Options {
        // How long one statement waits for another user's lock before the
        // write is reported as Locked.
        int busyTimeoutMs = Database::defaultBusyTimeoutMs();
        // Server only: how long connecting may take, and how long any one
        // statement may run before it is cancelled.
        int connectTimeoutSeconds = 10;
        int statementTimeoutMs = 30000;
    };
    // The wait every connection opened without options uses (5 s); tests
    // shorten it so that a held lock is reported quickly.
    static int defaultBusyTimeoutMs();
    static void setDefaultBusyTimeoutMs(int ms);

    // Called on the statement's thread when a statement starts waiting for
    // another user's lock (true) and when that wait ends (false), so that
    // the program can show that it is busy.  One hook serves every
    // connection; none is set by default.  The file engine calls it; on a
    // server the wait happens inside the client library, unseen.
    using WaitingHook = void (*)(bool waiting);
    static void setWaitingHook(WaitingHook hook);
    static WaitingHook waitingHook();

    // A location naming a server ("postgresql://user@host:port/dbname?...")
    // rather than a file path.
    static bool isServerLocation(const QString &location);
    // The location as it may be shown or logged: a server URI without any
    // password it carries.
    static QString displayLocation(const QString &location);

    virtual ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing master project, shared and writable.  On failure
    // returns null and sets error to FileNotFound (also a server that cannot
    // be reached), WrongPassword, NotMasterFile, DamagedFile or Locked.
    static std::shared_ptr<Database> open(const QString &location, const QString &password, DbError *error,
                                          Options options);
    static std::shared_ptr<Database> open(const QString &location, const QString &password, DbError *error);
    // A new, empty encrypted file, or a connection to an existing server
    // database whatever it holds (the admin tool only; the program itself
    // never creates tables).
    static std::shared_ptr<Database> createEmpty(const QString &location, const QString &password, DbError *error);

    virtual Engine engine() const = 0;
    // The location, never with a password.
    QString path() const { return m_path; }
    // The file engine's connection (null on a server).
    virtual sqlite3 *handle() const { return nullptr; }

    // Runs one statement with bound parameters.  Parameters may be QString,
    // numbers, bool, QDate, Money or null; see toStorage().
    bool exec(const QString &sql, const QVariantList &params = {}, DbError *error = nullptr);
    // Runs several statements without parameters (schema scripts).
    virtual bool execScript(const QString &sql, DbError *error = nullptr) = 0;
    // First column of the first row, in storage form; null when no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}, DbError *error = nullptr);

    // The key (rowid) of the row the last INSERT wrote, and the number of
    // rows the last INSERT, UPDATE or DELETE changed.
    virtual qint64 lastInsertRowId() const = 0;
    virtual int changes() const = 0;

    // A unit of writes that waits for no other writer once begun.
    virtual bool begin(DbError *error = nullptr) = 0;
    virtual bool commit(DbError *error = nullptr) = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // ---- What differs between the engines' dialects ----------------------
    // CREATE statements of the nine tables and their indexes.  Every table
    // has a stable row key named rowid: the file's own, or on a server the
    // counter column (or a column of its own for the tables without one).
    virtual QStringList createStatements() const = 0;
    // The statements that create one more table declared like the nine
    // (kept beside them, made when first needed), in this engine's dialect.
    virtual QStringList createTableStatements(const TableDef &table) const = 0;
    // Whether all nine tables and their columns are present / any of them.
    virtual bool hasMasterSchema(DbError *error) = 0;
    virtual bool holdsAnyMasterTable(DbError *error) = 0;
    // The last counter value (or row key, for tables without a counter) the
    // table has handed out, 0 when none; and setting it, so that a copy
    // never hands out a key the source had already used.
    virtual std::optional<qint64> counterHighWater(const TableDef &table, DbError *error) = 0;
    virtual bool setCounterHighWater(const TableDef &table, qint64 value, DbError *error) = 0;

    // Prepares one statement; null and error set when the engine refuses it.
    virtual std::unique_ptr<StatementEngine> prepare(const QString &sql, DbError *error) = 0;

    // What the login of this connection may do (ServerRoles::current), read
    // once per connection: the manager on a file; on a server the role its
    // login was granted, and a labourer's labour name.  A role that cannot
    // be read is None, so that nothing is offered that the server would
    // refuse.
    LoginRole loginRole() const;
    QString labourName() const;

    // Encrypts the master project afresh under a new password (the file
    // engine, all or nothing); a server's logins are the server's own, so
    // there it fails.
    virtual bool changePassword(const QString &newPassword, DbError *error);

    // Conversion between the engine's storage and program values.
    static QVariant toStorage(const QVariant &value);
    // A stored value of the wrong kind or out of range (text or 1e300 in a
    // money column, as another program may write) reads as null and sets
    // error to UnreadableData with a short description of the value.
    static QVariant fromStorage(const QVariant &stored, std::optional<LogicalType> type, DbError *error = nullptr);

protected:
    explicit Database(QString path);

private:
    void readLoginRole() const;

    QString m_path;
    mutable std::optional<LoginRole> m_loginRole;
    mutable QString m_labourName;
};

// How a column of the current row is stored, for readers that keep many
// rows in storage form.
enum class StorageClass { Null, Integer, Real, Text, Blob };

// An engine's prepared statement; Statement is its owner.
class StatementEngine
{
public:
    virtual ~StatementEngine() = default;
    // Parameters in storage form (toStorage), as many as the SQL has.
    virtual bool bind(const QVariantList &params, DbError *error) = 0;
    virtual bool next(DbError *error) = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual QString originTable(int i) const = 0;
    virtual QString originColumn(int i) const = 0;
    virtual QVariant raw(int i) const = 0;
    // Column i as stored, without building a QVariant where the engine can;
    // the defaults go through raw().  bytes() is the text (UTF-8) or blob,
    // valid until the next step or the next bytes() of the same column.
    virtual StorageClass storageClass(int i) const;
    virtual qint64 integer(int i) const;
    virtual double real(int i) const;
    virtual QByteArrayView bytes(int i) const;
    // Whether the engine sorted the rows in the runs so far, rather than
    // reading them in an index's order.  An engine that cannot tell says
    // sorted, so that readers take the path that is right for any order.
    virtual bool sorted() const { return true; }

private:
    mutable QVector<QByteArray> m_bytes;  // the defaults' copies for bytes()
};

// A prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    Statement(Database &db, const QString &sql, DbError *error);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_engine != nullptr; }
    bool bind(const QVariantList &params, DbError *error);
    // A row -> true; false at the end or on error (check error).  At the end
    // the statement lets go of its read lock and may be bound again.
    bool next(DbError *error);
    int columnCount() const;
    QString columnName(int i) const;
    QString originTable(int i) const;
    QString originColumn(int i) const;
    QVariant raw(int i) const;  // in storage form
    // Column i as stored, without building a QVariant, for readers that
    // keep many rows in storage form.  bytes() is the text (UTF-8) or blob,
    // valid until the next step.
    using StorageClass = ::StorageClass;
    StorageClass storageClass(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    QByteArrayView bytes(int i) const;
    // Whether the engine sorted the rows (rather than reading them in the
    // order of an index) in the runs so far.
    bool sorted() const;
    // The program value of column i by its logical type (fromStorage).  A
    // value that cannot be read is null, and the first such value of a read
    // is reported in error (UnreadableData), naming its table and column.
    QVariant value(int i, std::optional<LogicalType> type, DbError *error) const;

private:
    std::unique_ptr<StatementEngine> m_engine;
};

// All-or-nothing writes: rolls back unless commit() succeeded.
class Transaction
{
public:
    explicit Transaction(Database &db, DbError *error = nullptr);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit(DbError *error = nullptr);

private:
    Database &m_db;
    bool m_active = false;
};
