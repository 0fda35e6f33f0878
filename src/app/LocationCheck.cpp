#include "app/LocationCheck.h"

#include "app/Messages.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace LocationCheck {

namespace {

// What stat() and access() found at a location, errno kept for the reason.
struct Finding
{
    Result result = Result::FileThere;
    bool folder = false;
    int error = 0;
};

Finding look(const QString &location)
{
    if (location.isEmpty())
        return {Result::NoFile};
    // A server is not looked at here: connecting may take a while, and each
    // screen's availability check reports a server it cannot reach.
    if (Database::isServerLocation(location))
        return {Result::FileThere};
    if (location.contains(QChar(0)))
        return {Result::BadName, false, EINVAL};
    const QByteArray native = QFile::encodeName(location);
    struct stat info;
    if (::stat(native.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return {Result::NoFile, true};
        if (::access(native.constData(), R_OK) != 0)
            return {Result::Unreadable, false, errno};
        return {Result::FileThere};
    }
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return {Result::NoFile, false, error};
    default:
        return {Result::BadName, false, error};
    }
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// A location that cannot even be looked at (a name too long for the file
// system, a folder we may not search, a link loop) is a bad file name rather
// than a missing file.
Result test(const QString &location)
{
    return look(location).result;
}

QString describe(const QString &location)
{
    const Finding found = look(location);
    const QString name = QDir::toNativeSeparators(location);
    // A file named when the program was started is this run's location.
    const QString given = !location.isEmpty() && Settings::sessionLocation() == location
        ? QStringLiteral(" (named on the command line)")
        : QString();
    switch (found.result) {
    case Result::FileThere:
        return QString();
    case Result::NoFile:
        if (location.isEmpty())
            return QString();
        if (found.folder)
            return QStringLiteral("%1%2 is a folder, not a master project file.").arg(name, given);
        return QStringLiteral("The file %1%2 does not exist.").arg(name, given);
    case Result::Unreadable:
        return QStringLiteral("The file %1%2 is there but cannot be read: %3.").arg(name, given, reason(found.error));
    case Result::BadName:
        return QStringLiteral("The location %1%2 cannot be looked at: %3.")
            .arg(name.left(200) + (name.size() > 200 ? QStringLiteral("\u2026") : QString()), given,
                 reason(found.error));
    }
    return QString();
}

Result warnIfMissing(QWidget *parent)
{
    const QString location = Settings::location();
    const Result result = test(location);
    if (result == Result::FileThere)
        return result;
    QString text = Availability::mainWindowMissingFileText();
    if (const QString detail = describe(location); !detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    const QString title = result == Result::BadName ? Availability::missingFileTitle()
                                                    : Availability::missingFileTitle() + QLatin1Char('.');
    Messages::inform(parent, text, title);
    return result;
}

} // namespace LocationCheck
