#pragma once

#include <QDateTime>
#include <QtGlobal>

// The key a new project card's estimate rows carry until the card is saved.
// Real projects have positive keys; a provisional key is negative and unique
// to one card, so two cards open at once (on one workstation or on several
// sharing the file) never mix their rows.  It encodes the time the card
// opened, so rows left behind by a crash can be recognised by age.
namespace ProvisionalKey {

qint64 make(const QDateTime &now = QDateTime::currentDateTimeUtc());
bool isProvisional(qint64 key);
QDateTime createdAt(qint64 key);
// Rows of cards long gone carry keys between this value and 0 (older cards
// have keys nearer 0).
qint64 orphanedAbove(const QDateTime &now = QDateTime::currentDateTimeUtc());
// How long an abandoned card's rows are kept.
// Long enough that a workstation whose clock is days out never removes the
// rows of a card still open elsewhere.
constexpr int kOrphanAgeDays = 30;

} // namespace ProvisionalKey
