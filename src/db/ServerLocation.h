#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a server location ("postgresql://user@host:port/dbname?...") says, read
// the way libpq itself reads it, so that the program and the connection
// never disagree about which server, user or password a location names.
namespace ServerLocation {

// The connection settings the location gives (libpq's keywords: host, port,
// user, dbname, password, sslmode, ...), only those given, decoded.  Empty
// for a file path or a location libpq cannot read.
QMap<QString, QString> settings(const QString &location);

// Which database as which user on which server: "user@host:port/dbname",
// the same for every spelling of one location (host in the authority or as
// a parameter, port written or left at 5432, any sslmode).  Passwords are
// kept by it.  Empty for a file path.
QString identity(const QString &location);

// The password written into the location itself, empty when none.
QString passwordIn(const QString &location);

// The local machine: an empty host (the default socket), a socket folder
// (an absolute path, or an abstract socket "@name"), localhost, 127.0.0.1
// or ::1.
bool isLocalHost(const QString &host);

// The hosts of the location that are reached over the network (not the
// local machine) while its sslmode lets the connection go unencrypted
// (disable, allow, prefer, or none given).  Empty for a file path or a
// connection that must be encrypted.
QStringList hostsReachedWithoutEncryption(const QString &location);

// The sslmode the location gives; libpq's default "prefer" when none.
QString sslMode(const QString &location);

} // namespace ServerLocation
