/*
 * Finds files in the program's folder, or in a folder set in its place, and registers the
 * compiled-in resources once.
 */
#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initTallyvaneResources()
{
    Q_INIT_RESOURCE(tallyvane);
}

namespace ProgramFolder {

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    return QCoreApplication::applicationDirPath();
}

QString file(const QString &name)
{
    return QDir(path()).filePath(name);
}

void setPath(const QString &folder)
{
    // Made absolute now, so a later change of current folder does not move it.
    g_override = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

void loadResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initTallyvaneResources();
}

} // namespace ProgramFolder
