#include "app/CommandLine.h"

#include "db/Database.h"
#include "cli/TallyvaneHelp.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>

#ifndef TALLYVANE_VERSION
#define TALLYVANE_VERSION "unknown"
#endif

namespace CommandLine {

namespace {

// The help text, made by the build from src/resources/cli/tallyvane.usage,
// the source of the manual page too.
const char *const kHelp = kTallyvaneHelp;

} // namespace

std::optional<int> answerWithoutWindows(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("tallyvane " TALLYVANE_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

QString masterFile(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
            continue;
        // A server location is taken as it is (Settings keeps any password
        // in it apart); a file is made absolute.
        return Database::isServerLocation(a) ? a : QFileInfo(a).absoluteFilePath();
    }
    return QString();
}

} // namespace CommandLine
