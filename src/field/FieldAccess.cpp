/*
 * Makes, stores and checks the access codes. issue() draws a random code, hashes it and stores
 * only the hash in Field_Access; a login goes through lookup(), which reads the labourer and the
 * hash, and then check(), which does the slow hashing. The resulting Login carries the stored
 * hash, and stillValid() later compares that with the table, so replacing or deleting the row ends
 * the login. hashOf() and matches() both pass the code through normalised(), so a change there can
 * stop hashes already stored from matching.
 */
#include "field/FieldAccess.h"

#include "db/Database.h"
#include "field/FieldTables.h"

#include <QDateTime>
#include <sodium.h>

namespace FieldAccess {

namespace {

// 32 symbols, so each is 5 random bits: no 0/O, 1/I.
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// 12 symbols of 5 bits each give 60 random bits.
constexpr int kCodeLength = 12;
// Argon2id with 2 passes over 19 MiB: slow enough to make guessing from a
// stolen master project costly, light enough that a busy office machine
// checks several logins at once.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

bool sodiumReady()
{
    // The static runs sodium_init() once, even with several threads; it returns 1 when the library
    // was already started, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString hashOf(const QString &code)
{
    const QByteArray utf8 = normalised(code).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady()
        || crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool matches(const QString &hash, const QString &code)
{
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = normalised(code).toUtf8();
    // The salt and cost settings are read from the stored hash itself, so changing kOpsLimit or
    // kMemLimit affects new codes only.
    return sodiumReady() && crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

// A hash of a code nobody has, checked when the name is unknown so that a
// wrong name costs as long as a wrong code.
const QString &decoyHash()
{
    static const QString hash = hashOf(QStringLiteral("decoy-code-never-issued"));
    return hash;
}

QString storedHash(Database &db, qint64 employeeId, DbError *error)
{
    return db.scalar(QStringLiteral("SELECT Code_Hash FROM Field_Access WHERE Employee_ID = ?"), {employeeId}, error)
        .toString();
}

} // namespace

QString normalised(const QString &code)
{
    QString out;
    for (const QChar c : code) {
        if (c.isLetterOrNumber())
            out += c.toUpper();
    }
    return out;
}

std::optional<Labourer> findLabourer(Database &db, const QString &name, DbError *error)
{
    Statement st(db, QStringLiteral("SELECT ID, Emp_Name FROM Employee WHERE Emp_Name = ?"), error);
    if (!st.isValid() || !st.bind({name.trimmed()}, error))
        return std::nullopt;
    DbError stepError;
    std::optional<Labourer> found;
    if (st.next(&stepError))
        found = Labourer{st.raw(0).toLongLong(), st.raw(1).toString()};
    // The first row is kept and the rest are stepped through, so that an error on a later step
    // still turns the result into a failure.
    while (st.next(&stepError)) {
    }
    if (stepError && error)
        *error = stepError;
    return stepError ? std::nullopt : found;
}

QString issue(Database &db, const Labourer &labourer, DbError *error)
{
    if (!FieldTables::ensure(db, error))
        return QString();
    if (!sodiumReady()) {
        *error = DbError(DbError::Failed, QStringLiteral("the cryptography library could not start"));
        return QString();
    }
    QString code;
    for (int i = 0; i < kCodeLength; ++i) {
        // sizeof counts the closing null character, so 1 is taken off and the index runs from 0 to
        // 31.
        code += QLatin1Char(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
        // Dashes follow the symbols at i = 3 and i = 7; at i = 11 the second test fails, so none
        // trails the code.
        if (i % 4 == 3 && i + 1 < kCodeLength)
            code += QLatin1Char('-');
    }
    // The slow hash is worked out before the transaction begins, so the database is not held
    // meanwhile.
    const QString hash = hashOf(code);
    if (hash.isEmpty()) {
        *error = DbError(DbError::Failed, QStringLiteral("the code could not be hashed"));
        return QString();
    }
    Transaction tx(db, error);
    if (!tx.isActive())
        return QString();
    if (!db.exec(QStringLiteral("DELETE FROM Field_Access WHERE Employee_ID = ?"), {labourer.id}, error)
        || !db.exec(QStringLiteral("INSERT INTO Field_Access (Employee_ID, Code_Hash, Made) VALUES (?, ?, ?)"),
                    {labourer.id, hash, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}, error)
        || !tx.commit(error))
        return QString();
    return code;
}

bool revoke(Database &db, const Labourer &labourer, DbError *error)
{
    if (!FieldTables::ensure(db, error))
        return false;
    return db.exec(QStringLiteral("DELETE FROM Field_Access WHERE Employee_ID = ?"), {labourer.id}, error);
}

bool hasCode(Database &db, const Labourer &labourer)
{
    if (!FieldTables::present(db))
        return false;
    // A failed read counts as having no code.
    DbError error;
    return !storedHash(db, labourer.id, &error).isEmpty() && !error;
}

Stored lookup(Database &db, const QString &name, DbError *error)
{
    Stored stored;
    stored.labourer = findLabourer(db, name, error);
    if (stored.labourer && !(error && *error))
        stored.codeHash = storedHash(db, stored.labourer->id, error);
    return stored;
}

std::optional<Login> check(const Stored &stored, const QString &code)
{
    if (!stored.labourer || stored.codeHash.isEmpty()) {
        // The result is thrown away; only the time spent matters.
        matches(decoyHash(), code);
        return std::nullopt;
    }
    if (!matches(stored.codeHash, code))
        return std::nullopt;
    return Login{*stored.labourer, stored.codeHash};
}

std::optional<Login> verify(Database &db, const QString &name, const QString &code, DbError *error)
{
    return check(lookup(db, name, error), code);
}

bool stillValid(Database &db, const Login &login)
{
    DbError error;
    const QString hash = storedHash(db, login.labourer.id, &error);
    // Hashing a code again draws a new salt, so even the same code issued anew would give another
    // hash and end the older login. A read error also counts as no longer valid.
    return !error && !hash.isEmpty() && hash == login.codeHash;
}

} // namespace FieldAccess
