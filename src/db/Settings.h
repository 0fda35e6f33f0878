#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store.  On Linux these are the INI files
// ~/.config/Workbrim.conf ([Startup] Locn, DbPassword) and
// ~/.config/tallyvane.conf ([Options] "Show Tips at Startup").  Every value
// is read afresh on each call; nothing is cached.
namespace Settings {

// Full path of the master project file; empty when never set.  While a
// session file is set (a file named on the command line) this is that file.
QString location();
// Stores the location (File > Open); it also ends any session file.
void setLocation(const QString &path);

// A master file used for this run of the program only: location() answers
// it, and the stored location stays as it was.  Empty ends it.
void setSessionLocation(const QString &path);
QString sessionLocation();

// The database password of every master file.  Never shown or logged; the
// file that holds it is kept readable by its owner only.
QString databasePassword();
void setDatabasePassword(const QString &password);
// The password master files carry when none was ever set.
QString defaultDatabasePassword();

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
