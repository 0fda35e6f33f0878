#pragma once

#include "db/DbError.h"
#include "db/Schema.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One open connection to an encrypted master project file.  A screen opens
// one and shares it between its record sets: deriving the key from the
// password is deliberately slow, so connections are not opened per query.
//
// Nothing here holds a statement or a transaction open between calls: on a
// shared file a pending read would keep other users from writing.
class Database
{
public:
    struct Options {
        // How long one statement waits for another user's lock before the
        // write is reported as Locked.
        int busyTimeoutMs = Database::defaultBusyTimeoutMs();
    };
    // The wait every connection opened without options uses (5 s); tests
    // shorten it so that a held lock is reported quickly.
    static int defaultBusyTimeoutMs();
    static void setDefaultBusyTimeoutMs(int ms);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing master file, shared and writable.  On failure returns
    // null and sets error to FileNotFound, WrongPassword, NotMasterFile,
    // DamagedFile or Locked.
    static std::shared_ptr<Database> open(const QString &path, const QString &password, DbError *error,
                                          Options options);
    static std::shared_ptr<Database> open(const QString &path, const QString &password, DbError *error);
    // Creates a new, empty encrypted file (the admin tool only; the program
    // itself never creates tables).
    static std::shared_ptr<Database> createEmpty(const QString &path, const QString &password, DbError *error);

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Runs one statement with bound parameters.  Parameters may be QString,
    // numbers, bool, QDate, Money or null; see toStorage().
    bool exec(const QString &sql, const QVariantList &params = {}, DbError *error = nullptr);
    // Runs several statements without parameters (schema scripts).
    bool execScript(const QString &sql, DbError *error = nullptr);
    // First column of the first row, in storage form; null when no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {}, DbError *error = nullptr);

    qint64 lastInsertRowId() const;
    int changes() const;

    bool begin(DbError *error = nullptr);
    bool commit(DbError *error = nullptr);
    void rollback();
    bool inTransaction() const;

    // Classifies the connection's last engine error.
    DbError lastEngineError(int resultCode) const;

    // Conversion between the engine's storage and program values.
    static QVariant toStorage(const QVariant &value);
    // A stored value of the wrong kind or out of range (text or 1e300 in a
    // money column, as another program may write) reads as null and sets
    // error to UnreadableData with a short description of the value.
    static QVariant fromStorage(const QVariant &stored, std::optional<LogicalType> type, DbError *error = nullptr);

private:
    explicit Database(sqlite3 *db, QString path);

    sqlite3 *m_db = nullptr;
    QString m_path;
};

// A prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    Statement(Database &db, const QString &sql, DbError *error);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    bool bind(const QVariantList &params, DbError *error);
    // SQLITE_ROW -> true with a row; false at the end or on error (check error).
    bool next(DbError *error);
    int columnCount() const;
    QString columnName(int i) const;
    QString originTable(int i) const;
    QString originColumn(int i) const;
    QVariant raw(int i) const;  // in storage form
    // Column i as stored, without building a QVariant, for readers that
    // keep many rows in storage form.  bytes() is the text (UTF-8) or blob,
    // valid until the next step.
    enum class StorageClass { Null, Integer, Real, Text, Blob };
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
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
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
