#include "projects/ProvisionalKey.h"

#include <QRandomGenerator>
#include <QTimeZone>

namespace ProvisionalKey {

qint64 make(const QDateTime &now)
{
    // -(seconds since 1970 x 1,000,000 + a random part): negative, ordered by
    // age, and unique between cards opened in the same second.
    const qint64 seconds = now.toSecsSinceEpoch();
    const qint64 random = qint64(QRandomGenerator::system()->bounded(1000000));
    return -(seconds * 1000000 + random);
}

bool isProvisional(qint64 key)
{
    return key < 0;
}

QDateTime createdAt(qint64 key)
{
    return QDateTime::fromSecsSinceEpoch(-key / 1000000, Qt::UTC);
}

qint64 orphanedAbove(const QDateTime &now)
{
    return -(now.addDays(-kOrphanAgeDays).toSecsSinceEpoch() * 1000000);
}

} // namespace ProvisionalKey
