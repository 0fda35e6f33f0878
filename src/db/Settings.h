#pragma once

#include <QString>

// The per-user settings store.  On Linux these are the INI files
// ~/.config/Workbrim.conf ([Startup] Locn, DbPassword) and
// ~/.config/tallyvane.conf ([Options] "Show Tips at Startup").  Every value
// is read afresh on each call; nothing is cached.
namespace Settings {

// Full path of the master project file; empty when never set.
QString location();
void setLocation(const QString &path);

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

// File paths of the two stores (for tests and the admin tool's messages).
QString startupStorePath();
QString optionsStorePath();

} // namespace Settings
