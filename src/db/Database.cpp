#include "db/Database.h"

#include "db/Money.h"

#include <QDate>
#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <sqlcipher/sqlite3.h>

namespace {

QString engineMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

bool looksLikePlainSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// An encrypted file is a whole number of pages; anything else that the key
// cannot open is not one of ours.
bool couldBeEncryptedDatabase(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    return size > 0 && size % 1024 == 0;
}

bool applyKey(sqlite3 *db, const QString &password)
{
    const QByteArray key = password.toUtf8();
    return sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK;
}

// Every table and column of the schema must be present for the file to be a
// master project file; extra columns (Job.Hour_Rate of older files) are fine.
bool hasMasterSchema(Database &db, DbError *error)
{
    for (const TableDef &t : Schema::tables()) {
        Statement st(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name), error);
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

} // namespace

namespace {
std::atomic<int> g_defaultBusyTimeoutMs{5000};
}

int Database::defaultBusyTimeoutMs()
{
    return g_defaultBusyTimeoutMs.load();
}

void Database::setDefaultBusyTimeoutMs(int ms)
{
    g_defaultBusyTimeoutMs.store(ms);
}

Database::Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

Database::~Database()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::open(const QString &path, const QString &password, DbError *error)
{
    return open(path, password, error, Options());
}

std::shared_ptr<Database> Database::open(const QString &path, const QString &password, DbError *error,
                                         Options options)
{
    auto fail = [&](DbError::Kind kind, const QString &detail) {
        if (error)
            *error = DbError(kind, detail);
        return std::shared_ptr<Database>();
    };
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile())
        return fail(DbError::FileNotFound, path.isEmpty() ? QStringLiteral("no location set") : path);

    sqlite3 *raw = nullptr;
    const QByteArray nativePath = QFile::encodeName(info.absoluteFilePath());
    const int rc = sqlite3_open_v2(nativePath.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::shared_ptr<Database> db(new Database(raw, info.absoluteFilePath()));
    if (rc != SQLITE_OK)
        return fail(DbError::FileNotFound, engineMessage(raw));
    sqlite3_extended_result_codes(raw, 1);
    if (!applyKey(raw, password))
        return fail(DbError::Failed, QStringLiteral("the encryption key could not be set"));
    sqlite3_busy_timeout(raw, options.busyTimeoutMs);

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
        if (looksLikePlainSqlite(path) || !couldBeEncryptedDatabase(path))
            return fail(DbError::NotMasterFile, readError.detail);
        return fail(DbError::WrongPassword, QStringLiteral("the file could not be decrypted"));
    }
    DbError schemaError;
    if (!hasMasterSchema(*db, &schemaError)) {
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

std::shared_ptr<Database> Database::createEmpty(const QString &path, const QString &password, DbError *error)
{
    sqlite3 *raw = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(nativePath.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::shared_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK) {
        if (error)
            *error = DbError(DbError::Failed, engineMessage(raw));
        return {};
    }
    sqlite3_extended_result_codes(raw, 1);
    if (!applyKey(raw, password)) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("the encryption key could not be set"));
        return {};
    }
    sqlite3_busy_timeout(raw, 5000);
    if (!db->execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"), error))
        return {};
    return db;
}

DbError Database::lastEngineError(int resultCode) const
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

bool Database::exec(const QString &sql, const QVariantList &params, DbError *error)
{
    Statement st(*this, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return false;
    DbError stepError;
    while (st.next(&stepError)) {
    }
    if (error)
        *error = stepError;
    return !stepError;
}

bool Database::execScript(const QString &sql, DbError *error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    const DbError e = lastEngineError(rc);
    if (error)
        *error = e;
    return !e;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params, DbError *error)
{
    Statement st(*this, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return {};
    DbError stepError;
    QVariant value;
    if (st.next(&stepError))
        value = st.raw(0);
    if (error)
        *error = stepError;
    return value;
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::begin(DbError *error)
{
    // IMMEDIATE takes the write lock at once, so a conflicting writer is seen
    // before any row of this unit is written.
    return exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
}

bool Database::commit(DbError *error)
{
    return exec(QStringLiteral("COMMIT"), {}, error);
}

void Database::rollback()
{
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

QVariant Database::toStorage(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.metaType() == QMetaType::fromType<Money>())
        return QVariant::fromValue<qlonglong>(value.value<Money>().units());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(Qt::ISODate);
    default:
        return value;
    }
}

namespace {

// How an unreadable stored value is named in a message: short, and never a
// whole memo or blob.
QString describeStored(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QByteArray)
        return QStringLiteral("binary data");
    QString text = stored.typeId() == QMetaType::Double ? QString::number(stored.toDouble(), 'g', 17) : stored.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return stored.typeId() == QMetaType::QString ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

DbError unreadable(const QVariant &stored, const QString &what)
{
    return DbError(DbError::UnreadableData, QStringLiteral("%1 is not %2").arg(describeStored(stored), what));
}

// A stored whole number: an integer, or a real with no fraction that a
// 64-bit integer holds exactly.
std::optional<qint64> storedInteger(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::LongLong)
        return stored.toLongLong();
    if (stored.typeId() == QMetaType::Double) {
        const double d = stored.toDouble();
        // 2^63 is the first double a 64-bit integer cannot hold.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace

QVariant Database::fromStorage(const QVariant &stored, std::optional<LogicalType> type, DbError *error)
{
    if (!stored.isValid() || stored.isNull() || !type)
        return stored;
    auto fail = [&](const QString &what) {
        if (error)
            *error = unreadable(stored, what);
        return QVariant();
    };
    switch (*type) {
    case LogicalType::Money: {
        // Ten-thousandths as an integer within the program's range; anything
        // else (text, a fraction of a unit, 1e300, a sum out of range) was not
        // written by this program and has no exact amount.
        const auto units = storedInteger(stored);
        if (!units || !Money::inRange(*units))
            return fail(QStringLiteral("a currency amount within the program's range"));
        return QVariant::fromValue(Money::fromUnits(*units));
    }
    case LogicalType::Number:
        if (stored.typeId() == QMetaType::LongLong)
            return double(stored.toLongLong());
        if (stored.typeId() != QMetaType::Double || !std::isfinite(stored.toDouble()))
            return fail(QStringLiteral("a number"));
        return stored.toDouble();
    case LogicalType::Date: {
        const QDate d = QDate::fromString(stored.toString(), Qt::ISODate);
        if (stored.typeId() != QMetaType::QString || !d.isValid())
            return fail(QStringLiteral("a date"));
        return d;
    }
    case LogicalType::YesNo: {
        const auto flag = storedInteger(stored);
        if (!flag)
            return fail(QStringLiteral("a yes/no value"));
        return *flag != 0;
    }
    case LogicalType::Counter:
    case LogicalType::WholeNumber: {
        const auto whole = storedInteger(stored);
        if (!whole)
            return fail(QStringLiteral("a whole number"));
        return *whole;
    }
    case LogicalType::Text:
    case LogicalType::Memo:
        return stored.toString();
    }
    return stored;
}

// ---- Statement -------------------------------------------------------------

Statement::Statement(Database &db, const QString &sql, DbError *error) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (m_stmt) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        if (error)
            *error = db.lastEngineError(rc);
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool Statement::bind(const QVariantList &params, DbError *error)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size()) {
        if (error)
            *error = DbError(DbError::Failed, QStringLiteral("statement expects %1 parameters, %2 given")
                                                  .arg(expected).arg(params.size()));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = Database::toStorage(params[i]);
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.typeId()) {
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

bool Statement::next(DbError *error)
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE && error)
        *error = m_db.lastEngineError(sqlite3_extended_errcode(m_db.handle()));
    // Let go of the read lock at once.
    sqlite3_reset(m_stmt);
    return false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::originTable(int i) const
{
    const char *t = sqlite3_column_table_name(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::originColumn(int i) const
{
    const char *c = sqlite3_column_origin_name(m_stmt, i);
    return c ? QString::fromUtf8(c) : QString();
}

QVariant Statement::raw(int i) const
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

Statement::StorageClass Statement::storageClass(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Real;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Blob;
    default: return StorageClass::Null;
    }
}

qint64 Statement::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::real(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

QByteArrayView Statement::bytes(int i) const
{
    // A text's bytes as stored (UTF-8), without the copy that
    // sqlite3_column_text may make; the pointer first, then the size.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, i));
}

bool Statement::sorted() const
{
    return sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_SORT, 0) > 0;
}

QVariant Statement::value(int i, std::optional<LogicalType> type, DbError *error) const
{
    DbError unreadable;
    const QVariant v = Database::fromStorage(raw(i), type, &unreadable);
    if (unreadable && error && !*error) {
        const QString table = originTable(i);
        const QString column = table.isEmpty() ? columnName(i) : table + QLatin1Char('.') + originColumn(i);
        *error = DbError(unreadable.kind, QStringLiteral("%1: %2").arg(column, unreadable.detail));
    }
    return v;
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database &db, DbError *error) : m_db(db)
{
    m_active = db.begin(error);
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit(DbError *error)
{
    if (!m_active)
        return false;
    if (!m_db.commit(error)) {
        m_db.rollback();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}
