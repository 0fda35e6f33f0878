#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store.  On Linux these are the INI files
// ~/.config/Workbrim.conf ([Startup] Locn, DbPassword) and
// ~/.config/tallyvane.conf ([Options] "Show Tips at Startup").  Every value
// is read afresh on each call; nothing is cached.
namespace Settings {

// Full path of the master project file, or a server location; empty when
// never set.  While a session location is set (one named on the command
// line) this is that one.  A location never holds a password here: one
// written into the stored location by hand is moved to that server's
// password (below) the first time the location is read.
QString location();
// Stores the location (File > Open); it also ends any session location.  A
// password written into a server location is kept as that server's password
// and left out of the stored location.
void setLocation(const QString &path);

// A master project used for this run of the program only: location()
// answers it, and the stored location stays as it was.  A password written
// into it is that server's password for this run only.  Empty ends it.
void setSessionLocation(const QString &path);
QString sessionLocation();

// The encryption password of every master file.  Never shown or logged; the
// file that holds it is kept readable by its owner only.  It is never sent
// to a server.
QString databasePassword();
void setDatabasePassword(const QString &password);
// The password master files carry when none was ever set.
QString defaultDatabasePassword();

// The login password of one server location (user, host, port and database;
// its other parameters do not matter), kept in the same owner-only file as
// the database password under [ServerPasswords].  Empty when none is kept:
// libpq then looks in ~/.pgpass (or the file PGPASSFILE names).  Setting an
// empty password forgets the kept one.
QString serverPassword(const QString &location);
void setServerPassword(const QString &location, const QString &password);

// A password given for this run only, as when it was asked for and not to
// be remembered: the file password (databasePassword() answers it) for a
// file, that server's login password for a server location.  Empty ends it.
void setPasswordForThisRun(const QString &location, const QString &password);

// The password to open a location with: the database password for a file;
// for a server, the password written in the location itself, else the one
// given for this run, else the kept one, else empty.
QString passwordFor(const QString &location);

// Raw "Show Tips at Startup" value ("1" when absent).
QString showTipsAtStartupText();
// True unless the stored value is a number equal to 0; a value that is not a
// number counts as the default.
bool showTipsAtStartup();
void setShowTipsAtStartup(bool show);

// How many automatic backups of each master file are kept ([Options]
// "Backups To Keep", default 14); a value that is not a whole number of at
// least 1 counts as the default.
int backupsToKeep();
void setBackupsToKeep(int count);
// How the user left the windows and grids: sizes, positions, column widths
// and the last export folder, stored under [Layout] in the options store by
// a key such as "frmClnt/geometry".  An absent key reads as an invalid
// value.
QVariant layoutValue(const QString &key);
void setLayoutValue(const QString &key, const QVariant &value);

// File paths of the two stores (for tests and the admin tool's messages).
QString startupStorePath();
QString optionsStorePath();

} // namespace Settings
