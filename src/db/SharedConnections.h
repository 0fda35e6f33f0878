#pragma once

#include "db/Database.h"

#include <QString>
#include <memory>

// The connections the screens of one workstation share.  On a server every
// screen of a master project uses one connection (a server allows a fixed
// number in all, and each costs it a process), kept while any screen holds
// it; a file keeps a connection per screen.
//
// Sharing is safe because nothing holds a statement or a transaction open
// between user events, and all screens run on the one thread: a unit of
// writes begins and ends inside one call.  Work on other threads (the daily
// backup) opens its own connection.
namespace SharedConnections {

// A connection to the location: the one already open for the same
// location, password and options, or a new one (see Database::open).
std::shared_ptr<Database> open(const QString &location, const QString &password, DbError *error,
                               const Database::Options &options);

// How many server connections are held now (for tests and benchmarks).
int openServerConnections();

} // namespace SharedConnections
