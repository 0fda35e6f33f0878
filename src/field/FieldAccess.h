#pragma once

#include "db/DbError.h"

#include <QString>
#include <optional>

class Database;

// Personal access codes with which labourers log in from a phone.  A code is
// shown once, when it is made; the master project keeps only its salted,
// deliberately slow hash (Argon2id), so a copy of the master project gives
// nobody a code.  Making a new code for a labourer replaces the old one;
// revoking removes it, and sessions opened with it end at their next request.
namespace FieldAccess {

// The labourer a name (compared without regard to letter case) belongs to.
struct Labourer {
    qint64 id = 0;
    QString name;  // as stored in Employee
};
std::optional<Labourer> findLabourer(Database &db, const QString &name, DbError *error);

// A new random code for the labourer: 12 letters and digits without the
// ones easily confused, shown in groups of four ("ABCD-EFGH-JKLM").  Empty,
// with error set, when it could not be stored.
QString issue(Database &db, const Labourer &labourer, DbError *error);
// Removes the labourer's code; false with error when nothing could be
// changed.  Revoking a labourer without a code is no error.
bool revoke(Database &db, const Labourer &labourer, DbError *error);
bool hasCode(Database &db, const Labourer &labourer);

// A successful login: who it is and which code hash it was made with.
struct Login {
    Labourer labourer;
    QString codeHash;
};
// Checks name and code.  Takes about as long whether the name is unknown,
// has no code or the code is wrong, so that the answer gives no hint which.
std::optional<Login> verify(Database &db, const QString &name, const QString &code, DbError *error);
// verify() in its two steps, for a caller that reads the master project and
// works out the slow hash at different times: what is stored for the name
// (no labourer, or an empty hash, when there is none), then the check of the
// code against it, which needs no database.
struct Stored {
    std::optional<Labourer> labourer;
    QString codeHash;
};
Stored lookup(Database &db, const QString &name, DbError *error);
std::optional<Login> check(const Stored &stored, const QString &code);
// Whether the code a session logged in with is still the labourer's.
bool stillValid(Database &db, const Login &login);

// The code as a person may type it: letters in any case, with or without
// spaces and dashes.
QString normalised(const QString &code);

} // namespace FieldAccess
