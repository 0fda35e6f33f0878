#include "app/LocationCheck.h"

#include "app/Messages.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace LocationCheck {

// A location that cannot even be looked at (a name too long for the file
// system, a folder we may not search, a link loop) is a bad file name rather
// than a missing file.
Result test(const QString &location)
{
    if (location.isEmpty())
        return Result::NoFile;
    // A server is not looked at here: connecting may take a while, and each
    // screen's availability check reports a server it cannot reach.
    if (Database::isServerLocation(location))
        return Result::FileThere;
    if (location.contains(QChar(0)))
        return Result::BadName;
    const QByteArray native = QFile::encodeName(location);
    struct stat info;
    if (::stat(native.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? Result::NoFile : Result::FileThere;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return Result::NoFile;
    default:
        return Result::BadName;
    }
}

Result warnIfMissing(QWidget *parent)
{
    const Result result = test(Settings::location());
    switch (result) {
    case Result::NoFile:
        Messages::inform(parent, Availability::mainWindowMissingFileText(),
                         Availability::missingFileTitle() + QLatin1Char('.'));
        break;
    case Result::BadName:
        Messages::inform(parent, Availability::mainWindowMissingFileText(), Availability::missingFileTitle());
        break;
    case Result::FileThere:
        break;
    }
    return result;
}

} // namespace LocationCheck
