/*
 * Builds the paths of the program's data folder and the backups folder inside it, creating neither
 * on disk.
 */
#include "db/DataLocation.h"

#include <QDir>
#include <QStandardPaths>

namespace DataLocation {

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tallyvane"));
}

QString backupFolder()
{
    return QDir(folder()).filePath(QStringLiteral("backups"));
}

} // namespace DataLocation
