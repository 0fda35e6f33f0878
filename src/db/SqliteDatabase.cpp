#include "db/SqliteDatabase.h"

#include "db/CipherKeys.h"
#include "db/SqliteStatementCache.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iterator>

namespace {

QString engineMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// An encrypted file is a whole number of pages; anything else that the key
// cannot open is not one of ours, nor is a plain database (CipherKeys::saltOf
// finds its format's name where the salt would be).
bool couldBeEncryptedDatabase(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    return size > 0 && size % 1024 == 0;
}

bool applyKey(sqlite3 *db, const QByteArray &key)
{
    return sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK;
}

// The rounds the engine spends deriving a page key from a password, as it
// was built; asked once, without a key, which derives nothing.
int engineKeyRounds()
{
    static const int rounds = [] {
        int value = 64000;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0)
                value = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return value;
    }();
    return rounds;
}

// Counts the opens where a key derived here failed and the engine's own
// derivation from the same password succeeded. Twice means an engine built
// with other settings (once may be a passing read error): from then on the
// engine derives every key itself.
std::atomic<int> ownKeyMismatches{0};
constexpr int kMismatchesBeforeGivingUp = 2;

} // namespace


namespace {

// A prepared SQLite statement; one taken from the connection's cache goes
// back to it when done with.
class SqliteStatement : public StatementEngine
{
public:
    struct Kept {
        std::shared_ptr<SqliteStatementCache> cache;  // null: finalized when done with
        QByteArray sql;
        quint64 generation = 0;
    };
    SqliteStatement(SqliteDatabase &db, sqlite3_stmt *stmt, Kept kept, bool changesSchema)
        : m_db(db), m_stmt(stmt), m_kept(std::move(kept)), m_changesSchema(changesSchema)
    {
    }
    ~SqliteStatement() override
    {
        if (m_kept.cache)
            m_kept.cache->giveBack(m_kept.sql, m_stmt, m_kept.generation);
        else
            sqlite3_finalize(m_stmt);
    }

    bool bind(const QVariantList &params, DbError *error) override
    {
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (expected != params.size()) {
            if (error)
                *error = DbError(DbError::Failed, QStringLiteral("statement expects %1 parameters, %2 given")
                                                      .arg(expected).arg(params.size()));
            return false;
        }
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, i + 1);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:  // yes/no columns hold 0 or 1
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                    rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                    break;
                default: {
                    const QByteArray utf8 = v.toString().toUtf8();
                    rc = sqlite3_bind_text(m_stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK) {
                if (error)
                    *error = m_db.lastEngineError(rc);
                return false;
            }
        }
        return true;
    }

    bool next(DbError *error) override
    {
        const int rc = sqlite3_step(m_stmt);
        m_db.endLockWait();
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE && error)
            *error = m_db.lastEngineError(sqlite3_extended_errcode(m_db.handle()));
        // Let go of the read lock at once.
        sqlite3_reset(m_stmt);
        if (rc == SQLITE_DONE && m_changesSchema)
            m_db.schemaChanged();
        return false;
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }

    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

    QString originTable(int i) const override
    {
        const char *t = sqlite3_column_table_name(m_stmt, i);
        return t ? QString::fromUtf8(t) : QString();
    }

    QString originColumn(int i) const override
    {
        const char *c = sqlite3_column_origin_name(m_stmt, i);
        return c ? QString::fromUtf8(c) : QString();
    }

    StorageClass storageClass(int i) const override
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER: return StorageClass::Integer;
        case SQLITE_FLOAT: return StorageClass::Real;
        case SQLITE_TEXT: return StorageClass::Text;
        case SQLITE_BLOB: return StorageClass::Blob;
        default: return StorageClass::Null;
        }
    }

    qint64 integer(int i) const override { return sqlite3_column_int64(m_stmt, i); }
    double real(int i) const override { return sqlite3_column_double(m_stmt, i); }

    QByteArrayView bytes(int i) const override
    {
        // A text's bytes as stored (UTF-8), without the copy that
        // sqlite3_column_text may make; the pointer first, then the size.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, i));
    }

    bool sorted() const override { return sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_SORT, 0) > 0; }

    QVariant raw(int i) const override
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, i);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                     sqlite3_column_bytes(m_stmt, i));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i));
        default:
            return QVariant();
        }
    }

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    Kept m_kept;
    bool m_changesSchema = false;
};

// What a statement does, by its first word: whether it may be kept
// prepared for its text, and whether it changes the schema (after which
// the kept statements are given up).  PRAGMAs are never kept, as some take
// effect as they are prepared rather than as they run.
enum class StatementKind { Keep, ChangesSchema, Other };

StatementKind kindOf(const QByteArray &sql)
{
    qsizetype i = 0;
    for (;;) {
        while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
            ++i;
        if (sql.mid(i, 2) != "--")
            break;
        const qsizetype end = sql.indexOf('\n', i);
        i = end < 0 ? sql.size() : end + 1;
    }
    qsizetype end = i;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])))
        ++end;
    const QByteArray word = sql.mid(i, end - i).toUpper();
    static const QByteArrayList kept{"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "REPLACE", "VALUES",
                                     "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};
    static const QByteArrayList schema{"CREATE", "DROP", "ALTER", "ATTACH", "DETACH"};
    if (kept.contains(word))
        return StatementKind::Keep;
    if (schema.contains(word))
        return StatementKind::ChangesSchema;
    return StatementKind::Other;
}

// Whether a script may change the schema.
bool scriptChangesSchema(const QString &script)
{
    static const QRegularExpression words(QStringLiteral("\\b(CREATE|DROP|ALTER|ATTACH|DETACH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(script).hasMatch();
}

const ColumnDef *counterOf(const TableDef &table)
{
    for (const ColumnDef &c : table.columns) {
        if (c.type == LogicalType::Counter)
            return &c;
    }
    return nullptr;
}

} // namespace

SqliteDatabase::SqliteDatabase(sqlite3 *db, QString path)
    : Database(std::move(path)), m_db(db), m_statements(std::make_shared<SqliteStatementCache>())
{
}

SqliteDatabase::~SqliteDatabase()
{
    endLockWait();
    // The kept statements first: the connection closes only once none is left.
    m_statements->clear(true);
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteDatabase::schemaChanged()
{
    m_statements->clear();
}

std::size_t SqliteDatabase::keptStatements() const
{
    return m_statements->size();
}

std::shared_ptr<Database> SqliteDatabase::open(const QString &path, const QString &password, DbError *error,
                                               const Options &options)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile()) {
        if (error)
            *error = DbError(DbError::FileNotFound, path.isEmpty() ? QStringLiteral("no location set") : path);
        return {};
    }

    // Hand the engine the page key itself when this password has opened a
    // file with this salt before, or derive it here once: the engine would
    // otherwise derive it again for every connection.
    const std::optional<QByteArray> salt = couldBeEncryptedDatabase(path) ? CipherKeys::saltOf(path) : std::nullopt;
    bool derivedHere = false;
    bool triedKey = false;
    if (salt && ownKeyMismatches < kMismatchesBeforeGivingUp) {
        QByteArray rawKey = CipherKeys::remembered(*salt, password);
        if (rawKey.isEmpty()) {
            rawKey = CipherKeys::derive(password, *salt, engineKeyRounds());
            derivedHere = true;
        }
        if (!rawKey.isEmpty()) {
            triedKey = true;
            DbError keyedError;
            if (auto db = openKeyed(info, rawKey, options, &keyedError)) {
                if (derivedHere)
                    CipherKeys::remember(*salt, password, rawKey);
                if (error)
                    *error = DbError();
                return db;
            }
            if (keyedError.kind != DbError::WrongPassword && keyedError.kind != DbError::NotMasterFile) {
                if (error)
                    *error = keyedError;
                return {};
            }
        }
    }

    // The engine derives the key from the password itself: this tells a
    // wrong password apart from a key derived here with the wrong settings.
    auto db = openKeyed(info, password.toUtf8(), options, error);
    if (db && triedKey) {
        if (derivedHere)
            ++ownKeyMismatches;
        else  // the kept key no longer opens the file: derive it afresh next time
            CipherKeys::forget(*salt, password);
    }
    return db;
}

std::shared_ptr<Database> SqliteDatabase::openKeyed(const QFileInfo &info, const QByteArray &key, const Options &options,
                                                    DbError *error)
{
    const QString path = info.absoluteFilePath();
    auto fail = [&](DbError::Kind kind, const QString &detail) {
        if (error)
            *error = DbError(kind, detail);
        return std::shared_ptr<Database>();
    };
    sqlite3 *raw = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(nativePath.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(raw, path));
    if (rc != SQLITE_OK)
        return fail(DbError::FileNotFound, engineMessage(raw));
    sqlite3_extended_result_codes(raw, 1);
    if (!applyKey(raw, key))
        return fail(DbError::Failed, QStringLiteral("the encryption key could not be set"));
    db->waitForLocks(options.busyTimeoutMs);

    // The first read decrypts page 1 and reads the schema: a wrong password,
    // a plain SQLite file and random bytes all fail on page 1, while a file
    // whose first page decrypts but whose other pages are cut short or
    // malformed (a copy that stopped half-way, a full disk) fails as damaged.
    // A lock held by another program shows as busy once the timeout has passed.
    DbError readError;
    db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, &readError);
    if (readError) {
        if (readError.kind == DbError::Locked || readError.kind == DbError::DamagedFile)
            return fail(readError.kind, readError.detail);
        if (!couldBeEncryptedDatabase(path) || !CipherKeys::saltOf(path))
            return fail(DbError::NotMasterFile, readError.detail);
        return fail(DbError::WrongPassword, QStringLiteral("the file could not be decrypted"));
    }
    DbError schemaError;
    if (!db->hasMasterSchema(&schemaError)) {
        const bool kept = schemaError.kind == DbError::Locked || schemaError.kind == DbError::DamagedFile;
        return fail(kept ? schemaError.kind : DbError::NotMasterFile, schemaError.detail);
    }
    // A rollback journal, not WAL: WAL needs shared memory that network
    // shares do not provide.
    // Decrypting a page costs far more than reading it; keep up to 16 MB of
    // decrypted pages, so that a list read in index order rarely decrypts a
    // page twice while the memory of a screen scrolled to the end of a large
    // list (with the engine's sort of it) stays under 100 MB.
    db->exec(QStringLiteral("PRAGMA cache_size = -16384"));
    if (error)
        *error = DbError();
    return db;
}

std::shared_ptr<Database> SqliteDatabase::createEmpty(const QString &path, const QString &password, DbError *error)
{
    sqlite3 *raw = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(nativePath.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(raw, path));
    if (rc != SQLITE_OK) {
        if (error)
            *error = DbError(DbError::Failed, engineMessage(raw));
        return {};
    }
    sqlite3_extended_result_codes(raw, 1);
    if (!applyKey(raw, password.toUtf8())) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("the encryption key could not be set"));
        return {};
    }
    db->waitForLocks(5000);
    if (!db->execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"), error))
        return {};
    return db;
}

bool SqliteDatabase::changePassword(const QString &newPassword, DbError *error)
{
    // The engine rewrites every page under the key of the new password
    // (the file keeps its salt) in one write transaction: a failure leaves
    // the file under the old password.
    if (newPassword.isEmpty()) {
        if (error)
            *error = DbError(DbError::InvalidData, QStringLiteral("a master file needs a password"));
        return false;
    }
    const QByteArray key = newPassword.toUtf8();
    m_statements->clear();
    const int rc = sqlite3_rekey(m_db, key.constData(), int(key.size()));
    const DbError e = rc == SQLITE_OK ? DbError() : lastEngineError(rc);
    if (error)
        *error = e;
    return !e;
}

void SqliteDatabase::waitForLocks(int timeoutMs)
{
    m_busyTimeoutMs = timeoutMs;
    sqlite3_busy_handler(m_db, &SqliteDatabase::busyWait, this);
}

// The engine's own busy timeout, step for step (short sleeps first, then
// 100 ms ones, until the timeout has passed), with the waiting hook told
// when a wait starts.  The wait ends as the engine call returns.
int SqliteDatabase::busyWait(void *self, int attempt)
{
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int kSteps = int(std::size(kDelays));
    auto *db = static_cast<SqliteDatabase *>(self);
    int delay = kDelays[std::min(attempt, kSteps - 1)];
    const int prior = attempt < kSteps ? kTotals[attempt] : kTotals[kSteps - 1] + delay * (attempt - (kSteps - 1));
    if (prior + delay > db->m_busyTimeoutMs) {
        delay = db->m_busyTimeoutMs - prior;
        if (delay <= 0) {
            db->endLockWait();  // given up
            return 0;
        }
    }
    if (!db->m_waiting) {
        db->m_waiting = true;
        if (const WaitingHook hook = waitingHook())
            hook(true);
    }
    sqlite3_sleep(delay);
    return 1;
}

void SqliteDatabase::endLockWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (const WaitingHook hook = waitingHook())
        hook(false);
}

DbError SqliteDatabase::lastEngineError(int resultCode) const
{
    const QString message = engineMessage(m_db);
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DbError();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(DbError::Locked, message);
    case SQLITE_NOTADB:
        return DbError(DbError::NotMasterFile, message);
    case SQLITE_CORRUPT:
        return DbError(DbError::DamagedFile, message);
    case SQLITE_CANTOPEN:
        return DbError(DbError::FileNotFound, message);
    case SQLITE_MISMATCH:
        return DbError(DbError::InvalidData, message);
    case SQLITE_CONSTRAINT:
        if (resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY)
            return DbError(DbError::DuplicateValue, message);
        if (resultCode == SQLITE_CONSTRAINT_CHECK || resultCode == SQLITE_CONSTRAINT_NOTNULL)
            return DbError(DbError::InvalidData, message);
        return DbError(DbError::Failed, message);
    default:
        return DbError(DbError::Failed, message);
    }
}

bool SqliteDatabase::execScript(const QString &sql, DbError *error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    endLockWait();
    if (scriptChangesSchema(sql))
        schemaChanged();
    if (message)
        sqlite3_free(message);
    const DbError e = lastEngineError(rc);
    if (error)
        *error = e;
    return !e;
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteDatabase::begin(DbError *error)
{
    // IMMEDIATE takes the write lock at once, so a conflicting writer is seen
    // before any row of this unit is written.
    return exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
}

bool SqliteDatabase::commit(DbError *error)
{
    return exec(QStringLiteral("COMMIT"), {}, error);
}

void SqliteDatabase::rollback()
{
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}

bool SqliteDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}


// A text run before is taken from the cache, already compiled; one being
// used now (run again inside the loop that reads it) is prepared afresh.
std::unique_ptr<StatementEngine> SqliteDatabase::prepare(const QString &sql, DbError *error)
{
    const QByteArray text = sql.toUtf8();
    const StatementKind kind = kindOf(text);
    SqliteStatement::Kept kept;
    sqlite3_stmt *stmt = nullptr;
    if (kind == StatementKind::Keep) {
        kept.cache = m_statements;
        kept.sql = text;
        stmt = m_statements->take(text, &kept.generation);
    }
    if (!stmt) {
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
        endLockWait();
        if (rc != SQLITE_OK) {
            if (stmt)
                sqlite3_finalize(stmt);
            if (error)
                *error = lastEngineError(rc);
            return nullptr;
        }
    }
    return std::make_unique<SqliteStatement>(*this, stmt, std::move(kept), kind == StatementKind::ChangesSchema);
}

QStringList SqliteDatabase::createStatements() const
{
    return Schema::createStatements();
}

QStringList SqliteDatabase::createTableStatements(const TableDef &table) const
{
    return {Schema::createTableStatement(table)};
}

// Every table and column of the schema must be present for the file to be a
// master project file; extra columns (Job.Hour_Rate of older files) are fine.
bool SqliteDatabase::hasMasterSchema(DbError *error)
{
    for (const TableDef &t : Schema::tables()) {
        Statement st(*this, QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name), error);
        if (!st.isValid())
            return false;
        QStringList present;
        DbError stepError;
        while (st.next(&stepError))
            present << st.raw(1).toString();
        if (stepError) {
            if (error)
                *error = stepError;
            return false;
        }
        for (const ColumnDef &c : t.columns) {
            if (!present.contains(c.name, Qt::CaseInsensitive)) {
                if (error)
                    *error = DbError(DbError::NotMasterFile,
                                     QStringLiteral("table %1 lacks column %2").arg(t.name, c.name));
                return false;
            }
        }
    }
    return true;
}

bool SqliteDatabase::holdsAnyMasterTable(DbError *error)
{
    QStringList names;
    QVariantList params;
    for (const TableDef &t : Schema::tables()) {
        names << QStringLiteral("?");
        params << t.name;
    }
    const QVariant n = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                             "AND name COLLATE NOCASE IN (%1)").arg(names.join(QLatin1Char(','))),
                              params, error);
    return n.toLongLong() > 0;
}

// Counters are AUTOINCREMENT: the file remembers the largest one handed out
// in sqlite_sequence.  Tables without a counter hand out max(rowid) + 1.
std::optional<qint64> SqliteDatabase::counterHighWater(const TableDef &table, DbError *error)
{
    DbError e;
    const QVariant v = counterOf(table)
        ? scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name}, &e)
        : scalar(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table.name), {}, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return v.isNull() ? 0 : v.toLongLong();
}

bool SqliteDatabase::setCounterHighWater(const TableDef &table, qint64 value, DbError *error)
{
    if (!counterOf(table) || value <= 0)
        return true;
    if (!exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), {value, table.name}, error))
        return false;
    if (changes() > 0)
        return true;
    return exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table.name, value}, error);
}
