#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The two informational options, answered before any window or display is
// needed: --version and --help print to standard output and end the
// program.  Every other argument is left to the toolkit.
namespace CommandLine {

// The exit code when the arguments asked for one of them; nothing otherwise.
std::optional<int> answerWithoutWindows(int argc, char **argv);

// The master project named on the command line (the first argument that is
// not an option: a file, made absolute, or a server location), or empty.  The toolkit has taken its own
// options out of arguments already.
QString masterFile(const QStringList &arguments);

} // namespace CommandLine
