/*
 * Derives raw page keys from passwords and keeps them in one table shared by the whole process. A
 * caller reads the salt with saltOf, asks remembered for a key, and on an empty answer can use
 * derive and then remember. derive does not store its result. The mutex guards the table, while
 * the derivation counter is atomic because derive runs without the lock.
 */
#include "db/CipherKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
// A handful of files at most are opened in one session; keep the last few.
constexpr int kMaxKept = 8;

struct KeptKeys
{
    std::mutex mutex;
    QHash<QByteArray, QByteArray> byDigest;
};

KeptKeys &kept()
{
    // Built on first use; C++ makes that initialisation safe when several threads arrive together.
    static KeptKeys keys;
    return keys;
}

std::atomic<int> derivationCount{0};

// The lookup key: never the password itself.
QByteArray digestOf(const QByteArray &salt, const QString &password)
{
    // The salt goes into the hash too, so one password used on two files with different salts
    // gives two separate entries.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

} // namespace

namespace CipherKeys {

std::optional<QByteArray> saltOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray salt = file.read(kSaltSize);
    // A plain database starts with its format's name instead.
    if (salt.size() != kSaltSize || salt == QByteArray("SQLite format 3\0", kSaltSize))
        return std::nullopt;
    return salt;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QByteArray secret = password.toUtf8();
    unsigned char key[kKeySize];
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha1(), kKeySize, key);
    // toUtf8 made a separate copy, so wiping it leaves the caller's password intact.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    ++derivationCount;
    if (!ok)
        return {};
    // fromRawData only points at key, so the hex text must be made before key is wiped.
    QByteArray hex = QByteArray::fromRawData(reinterpret_cast<const char *>(key), kKeySize).toHex().toUpper();
    OPENSSL_cleanse(key, sizeof key);
    // 32 key bytes and 16 salt bytes become 64 and 32 hex digits, 99 characters with the x and the
    // quotes.
    QByteArray raw = "x'" + hex + salt.toHex().toUpper() + "'";
    OPENSSL_cleanse(hex.data(), size_t(hex.size()));
    return raw;
}

QByteArray remembered(const QByteArray &salt, const QString &password)
{
    KeptKeys &keys = kept();
    const QByteArray digest = digestOf(salt, password);
    std::lock_guard lock(keys.mutex);
    return keys.byDigest.value(digest);
}

void remember(const QByteArray &salt, const QString &password, const QByteArray &rawKey)
{
    KeptKeys &keys = kept();
    const QByteArray digest = digestOf(salt, password);
    std::lock_guard lock(keys.mutex);
    // Replacing a key already kept needs no room. Otherwise the entry dropped is the first in the
    // hash's order, which says nothing about age.
    if (keys.byDigest.size() >= kMaxKept && !keys.byDigest.contains(digest))
        keys.byDigest.erase(keys.byDigest.begin());
    keys.byDigest.insert(digest, rawKey);
}

void forget(const QByteArray &salt, const QString &password)
{
    KeptKeys &keys = kept();
    const QByteArray digest = digestOf(salt, password);
    std::lock_guard lock(keys.mutex);
    keys.byDigest.remove(digest);
}

void forgetAll()
{
    KeptKeys &keys = kept();
    std::lock_guard lock(keys.mutex);
    keys.byDigest.clear();
}

int derivations()
{
    return derivationCount.load();
}

} // namespace CipherKeys
