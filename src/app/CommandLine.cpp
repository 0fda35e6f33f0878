#include "app/CommandLine.h"

#include "db/Database.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>

#ifndef TALLYVANE_VERSION
#define TALLYVANE_VERSION "unknown"
#endif

namespace CommandLine {

namespace {

const char kHelp[] =
    "Usage: tallyvane [--help | --version] [FILE.mdb | postgresql://USER@HOST/DATABASE]\n"
    "\n"
    "Tallyvane tracks the work done on projects against an estimate. It opens the\n"
    "master project file named by the location setting ([Startup] Locn in\n"
    "~/.config/Workbrim.conf); File > Open Master Project File changes it.\n"
    "A FILE (or server location) named on the command line is opened instead, for\n"
    "this run only. Do not write a password into a location given here: other\n"
    "users of the machine can read command lines. Leave it to ~/.pgpass.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The toolkit's own options (for example -platform offscreen) are accepted too.\n";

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
