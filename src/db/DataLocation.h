#pragma once

#include <QString>

// Where the program keeps files of its own for this user (not settings):
// ~/.local/share/Tallyvane, or under $XDG_DATA_HOME when that is set, which
// is also how tests redirect it.
namespace DataLocation {

QString folder();
// The folder of the automatic backups: folder()/backups.
QString backupFolder();

} // namespace DataLocation
