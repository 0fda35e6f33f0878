#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Page keys of encrypted master files, derived from their passwords.
//
// The engine turns a password into the file's page key with tens of thousands
// of hashing rounds, on purpose, so that guessing passwords is slow. The
// program opens several connections to one file (each screen and each report
// reads on its own), and each would pay for those rounds again. Once a
// password has opened a file, its derived key is kept in this process's
// memory, under the file's salt and a digest of the password, so that later
// connections hand the engine the key itself. Nothing is written anywhere.
namespace CipherKeys {

// The file's salt: its first 16 bytes. None when the file cannot be read,
// is too short to be an encrypted database, or is a plain one.
std::optional<QByteArray> saltOf(const QString &path);

// The key the engine derives from `password` and `salt` with its default
// settings, in the engine's raw key form x'<key><salt>' (hex).
QByteArray derive(const QString &password, const QByteArray &salt, int iterations);

// The key kept for this salt and password, or an empty array.
QByteArray remembered(const QByteArray &salt, const QString &password);

// Keeps a key that has just opened a file with this salt and password.
void remember(const QByteArray &salt, const QString &password, const QByteArray &rawKey);

// Forgets the key kept for this salt and password.
void forget(const QByteArray &salt, const QString &password);

// Forgets every kept key.
void forgetAll();

// How many keys this process has derived itself (for tests).
int derivations();

} // namespace CipherKeys
