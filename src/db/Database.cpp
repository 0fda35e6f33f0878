/*
 * Gives the program one way to run SQL on either an encrypted file or a PostgreSQL server. The
 * location text picks the engine, and calls then pass through Statement, which turns parameters
 * into storage form, hands the work to the engine's own prepared statement, and turns columns back
 * into program values on request. Transaction wraps the engine's begin, commit and rollback so
 * that leaving a scope early undoes the writes. The default wait and the waiting hook are shared
 * by the whole process, while the login role is cached per connection.
 */
#include "db/Database.h"

#include "db/Money.h"
#include "db/PgDatabase.h"
#include "db/ServerRoles.h"
#include "db/SqliteDatabase.h"

#include <QDate>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <cmath>

namespace {
// Atomic, since one thread may set these while a statement on another thread reads them.
std::atomic<int> g_defaultBusyTimeoutMs{5000};
std::atomic<Database::WaitingHook> g_waitingHook{nullptr};
}

void Database::setWaitingHook(WaitingHook hook)
{
    g_waitingHook.store(hook);
}

Database::WaitingHook Database::waitingHook()
{
    return g_waitingHook.load();
}

int Database::defaultBusyTimeoutMs()
{
    return g_defaultBusyTimeoutMs.load();
}

// Options reads this value when it is constructed, so a change reaches only connections opened
// with Options made afterwards.
void Database::setDefaultBusyTimeoutMs(int ms)
{
    g_defaultBusyTimeoutMs.store(ms);
}

bool Database::isServerLocation(const QString &location)
{
    const QString l = location.trimmed();
    return l.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || l.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString Database::displayLocation(const QString &location)
{
    if (!isServerLocation(location))
        return location;
    QUrl url(location.trimmed(), QUrl::TolerantMode);
    QUrlQuery query(url);
    // A password can stand in two places, before the @ or as a query item, and both must be looked
    // at.
    const bool hasPassword = !url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"));
    if (!hasPassword)
        return location.trimmed();
    url.setPassword(QString());
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

Database::Database(QString path) : m_path(std::move(path)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const QString &location, const QString &password, DbError *error)
{
    return open(location, password, error, Options());
}

std::shared_ptr<Database> Database::open(const QString &location, const QString &password, DbError *error,
                                         Options options)
{
    if (isServerLocation(location)) {
        // The role of the login is read as it connects.
        std::shared_ptr<Database> db = PgDatabase::open(location, password, error, options, true);
        // Called for its side effect of filling the cached role. If the read fails the cache stays
        // empty, and the connection is still returned.
        if (db)
            db->loginRole();
        return db;
    }
    return SqliteDatabase::open(location, password, error, options);
}

std::shared_ptr<Database> Database::createEmpty(const QString &location, const QString &password, DbError *error)
{
    if (isServerLocation(location))
        return PgDatabase::open(location, password, error, Options(), false);
    return SqliteDatabase::createEmpty(location, password, error);
}

bool Database::exec(const QString &sql, const QVariantList &params, DbError *error)
{
    Statement st(*this, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return false;
    // Stepping goes on to the end even when the SQL returns rows, so a failure at a later row is
    // still caught. The local error lets success be judged when the caller passed no error
    // pointer.
    DbError stepError;
    while (st.next(&stepError)) {
    }
    if (error)
        *error = stepError;
    return !stepError;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params, DbError *error)
{
    Statement st(*this, sql, error);
    if (!st.isValid() || !st.bind(params, error))
        return {};
    // Only one step is taken. No row, a null column and a failure all return a null value, so a
    // caller that must tell them apart needs the error.
    DbError stepError;
    QVariant value;
    if (st.next(&stepError))
        value = st.raw(0);
    if (error)
        *error = stepError;
    return value;
}

void Database::readLoginRole() const
{
    // An empty optional means "not read yet", which differs from a role that was read and is None.
    if (m_loginRole)
        return;
    if (engine() == Engine::File) {
        m_loginRole = LoginRole::Manager;
        return;
    }
    // Reading the role runs queries but changes nothing.  A failed read
    // (a lost connection) is tried again at the next question.
    DbError error;
    const ServerRoles::Login me = ServerRoles::current(const_cast<Database &>(*this), &error);
    if (error)
        return;
    m_loginRole = me.role;
    m_labourName = me.labourName;
}

LoginRole Database::loginRole() const
{
    readLoginRole();
    return m_loginRole.value_or(LoginRole::None);
}

// Reads the role first, because the name is filled by that same read; it stays empty on a file.
QString Database::labourName() const
{
    readLoginRole();
    return m_labourName;
}

// The base version refuses; an engine that can change its password overrides it.
bool Database::changePassword(const QString &, DbError *error)
{
    if (error)
        *error = DbError(DbError::Failed, QStringLiteral("the password of a server login is changed on the server"));
    return false;
}

QVariant Database::toStorage(const QVariant &value)
{
    // Null values lose their type here, so a null date and a null amount are stored alike.
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Money is the program's own type and has no constant for the switch below, so it is tested
    // first. An amount of 12.50 is stored as the integer 125000.
    if (value.metaType() == QMetaType::fromType<Money>())
        return QVariant::fromValue<qlonglong>(value.value<Money>().units());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant();
    // The time of day is dropped: only the date part is stored.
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
    // Seventeen significant digits are enough to tell any two doubles apart, so the message shows
    // the value really stored.
    QString text = stored.typeId() == QMetaType::Double ? QString::number(stored.toDouble(), 'g', 17) : stored.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    // Quotes mark text, so that a stored "12" is not mistaken in a message for the number 12.
    return stored.typeId() == QMetaType::QString ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

DbError unreadable(const QVariant &stored, const QString &what)
{
    // Both texts go into a single arg() call, so a "%2" inside the stored value is not replaced in
    // its turn.
    return DbError(DbError::UnreadableData, QStringLiteral("%1 is not %2").arg(describeStored(stored), what));
}

// A stored whole number: an integer, or a real with no fraction that a
// 64-bit integer holds exactly.
std::optional<qint64> storedInteger(const QVariant &stored)
{
    // The stored type decides, not what could be converted: 3 and 3.0 give 3, while 3.5 and the
    // text "3" give nothing.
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
    // Null is valid for every type, and without a logical type the value passes through unchecked.
    // The error is not cleared here or on success, so the caller should start with an empty one.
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
        // Integers are accepted too, but beyond 2^53 a double may hold only the nearest value.
        if (stored.typeId() == QMetaType::LongLong)
            return double(stored.toLongLong());
        if (stored.typeId() != QMetaType::Double || !std::isfinite(stored.toDouble()))
            return fail(QStringLiteral("a number"));
        return stored.toDouble();
    case LogicalType::Date: {
        const QDate d = QDate::fromString(stored.toString(), Qt::ISODate);
        // The type is checked as well as the parse, so only stored text can become a date.
        if (stored.typeId() != QMetaType::QString || !d.isValid())
            return fail(QStringLiteral("a date"));
        return d;
    }
    case LogicalType::YesNo: {
        const auto flag = storedInteger(stored);
        if (!flag)
            return fail(QStringLiteral("a yes/no value"));
        // Any integer other than 0 counts as yes, so -1 reads as true just as 1 does.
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
        // Numbers are accepted as well and become their text; this case never reports an error.
        return stored.toString();
    }
    return stored;
}

// ---- Statement -------------------------------------------------------------

Statement::Statement(Database &db, const QString &sql, DbError *error) : m_engine(db.prepare(sql, error)) {}

Statement::~Statement() = default;

bool Statement::bind(const QVariantList &params, DbError *error)
{
    // The error is left alone here, as the constructor already passed it to prepare() when that
    // failed.
    if (!m_engine)
        return false;
    QVariantList stored;
    stored.reserve(params.size());
    // Order is kept, since parameters are matched to the SQL by position.
    for (const QVariant &p : params)
        stored << Database::toStorage(p);
    return m_engine->bind(stored, error);
}

bool Statement::next(DbError *error)
{
    return m_engine && m_engine->next(error);
}

int Statement::columnCount() const
{
    return m_engine ? m_engine->columnCount() : 0;
}

// This and the accessors below use the engine without a check, so they may be called only while
// isValid() is true.
QString Statement::columnName(int i) const
{
    return m_engine->columnName(i);
}

QString Statement::originTable(int i) const
{
    return m_engine->originTable(i);
}

QString Statement::originColumn(int i) const
{
    return m_engine->originColumn(i);
}

QVariant Statement::raw(int i) const
{
    return m_engine->raw(i);
}

Statement::StorageClass Statement::storageClass(int i) const
{
    return m_engine->storageClass(i);
}

qint64 Statement::integer(int i) const
{
    return m_engine->integer(i);
}

double Statement::real(int i) const
{
    return m_engine->real(i);
}

QByteArrayView Statement::bytes(int i) const
{
    return m_engine->bytes(i);
}

bool Statement::sorted() const
{
    return m_engine->sorted();
}

// ---- StatementEngine defaults ------------------------------------------------

StorageClass StatementEngine::storageClass(int i) const
{
    const QVariant v = raw(i);
    // Tested before the type, because a null QVariant can still carry a type such as QString.
    if (!v.isValid() || v.isNull())
        return StorageClass::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return StorageClass::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return StorageClass::Real;
    case QMetaType::QByteArray:
        return StorageClass::Blob;
    default:
        return StorageClass::Text;
    }
}

qint64 StatementEngine::integer(int i) const
{
    return raw(i).toLongLong();
}

double StatementEngine::real(int i) const
{
    return raw(i).toDouble();
}

QByteArrayView StatementEngine::bytes(int i) const
{
    if (i < 0)
        return {};
    // One slot is kept per column, grown on demand: asking for column 3 first makes four slots.
    // Growing moves the QByteArray objects but not their characters, so views of other columns
    // stay valid.
    if (m_bytes.size() <= i)
        m_bytes.resize(i + 1);
    const QVariant v = raw(i);
    // The copy is stored before a view of it is returned; a view of a temporary would dangle at
    // once.
    m_bytes[i] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    return QByteArrayView(m_bytes[i]);
}

QVariant Statement::value(int i, std::optional<LogicalType> type, DbError *error) const
{
    // A local error is used so that an earlier one in the caller's error is kept: later bad values
    // still read as null but do not replace the first report.
    DbError unreadable;
    const QVariant v = Database::fromStorage(raw(i), type, &unreadable);
    if (unreadable && error && !*error) {
        const QString table = originTable(i);
        // A column without an origin table, such as a computed one, is named by its result name
        // alone.
        const QString column = table.isEmpty() ? columnName(i) : table + QLatin1Char('.') + originColumn(i);
        *error = DbError(unreadable.kind, QStringLiteral("%1: %2").arg(column, unreadable.detail));
    }
    return v;
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database &db, DbError *error) : m_db(db)
{
    // If begin() fails the object stays inactive, so neither commit() nor the destructor touches
    // the database.
    m_active = db.begin(error);
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit(DbError *error)
{
    // A second commit(), or one after a failed begin, returns false and leaves the error
    // unchanged.
    if (!m_active)
        return false;
    if (!m_db.commit(error)) {
        // Rolled back at once rather than in the destructor, so the connection is not left inside
        // the failed transaction while this object lives. Clearing the flag then keeps the
        // destructor from rolling back again.
        m_db.rollback();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}
