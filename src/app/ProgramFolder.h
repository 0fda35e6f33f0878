#pragma once

#include <QString>

// The folder the program runs from, which holds the files shipped beside it
// (the tips file, the help page, the template master file).
namespace ProgramFolder {

QString path();
// The full path of a file in the program's folder.
QString file(const QString &name);
// Points the program's folder elsewhere (tests); an empty path restores the
// folder of the running executable.
void setPath(const QString &folder);

// Makes sure the pictures and icons compiled into the program are available
// (they live in a static library, so they must be pulled in explicitly).
void loadResources();

} // namespace ProgramFolder
