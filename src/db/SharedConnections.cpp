#include "db/SharedConnections.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace SharedConnections {

namespace {

QMutex &guard()
{
    static QMutex mutex;
    return mutex;
}

QHash<QByteArray, std::weak_ptr<Database>> &kept()
{
    static QHash<QByteArray, std::weak_ptr<Database>> connections;
    return connections;
}

// Keyed by a digest, so that the password is not kept here in the clear.
QByteArray keyOf(const QString &location, const QString &password, const Database::Options &options)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(location.trimmed().toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(password.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(options.busyTimeoutMs) + ',' + QByteArray::number(options.connectTimeoutSeconds) + ','
                 + QByteArray::number(options.statementTimeoutMs));
    return hash.result();
}

} // namespace

std::shared_ptr<Database> open(const QString &location, const QString &password, DbError *error,
                               const Database::Options &options)
{
    if (!Database::isServerLocation(location))
        return Database::open(location, password, error, options);
    const QByteArray key = keyOf(location, password, options);
    QMutexLocker lock(&guard());
    if (std::shared_ptr<Database> db = kept().value(key).lock()) {
        // A screen still opens only where the server answers: one round
        // trip, which also connects afresh where the server ended the
        // session since.
        DbError e;
        db->scalar(QStringLiteral("SELECT 1"), {}, &e);
        if (error)
            *error = e;
        return e ? nullptr : db;
    }
    std::shared_ptr<Database> db = Database::open(location, password, error, options);
    if (db)
        kept().insert(key, db);
    return db;
}

int openServerConnections()
{
    QMutexLocker lock(&guard());
    int n = 0;
    for (auto it = kept().begin(); it != kept().end();) {
        if (it->expired()) {
            it = kept().erase(it);
        } else {
            ++n;
            ++it;
        }
    }
    return n;
}

} // namespace SharedConnections
