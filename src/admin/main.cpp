// tallyvane-admin: makes master project files (and, later, prints reports
// without the program's windows).
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "usage:\n"
             "  tallyvane-admin new-master [--demo | --bench] [--force] FILE\n"
             "\n"
             "new-master writes a new master project file, encrypted with the database\n"
             "password of the settings store: the empty template (a few standard tasks),\n"
             "--demo a small business with projects under way, --bench the large file\n"
             "used by the benchmarks.  An existing FILE is kept unless --force is given.\n";
    err().flush();
    return 2;
}

int newMaster(const QStringList &args)
{
    MasterFileBuilder::Content content = MasterFileBuilder::Content::Template;
    bool force = false;
    QString file;
    for (const QString &a : args) {
        if (a == QLatin1String("--demo"))
            content = MasterFileBuilder::Content::Demo;
        else if (a == QLatin1String("--bench"))
            content = MasterFileBuilder::Content::Bench;
        else if (a == QLatin1String("--force"))
            force = true;
        else if (a.startsWith(QLatin1String("--")) || !file.isEmpty())
            return usage();
        else
            file = a;
    }
    if (file.isEmpty())
        return usage();
    QString error;
    if (!MasterFileBuilder::create(file, Settings::databasePassword(), content, force, &error)) {
        err() << "tallyvane-admin: " << error << "\n";
        err().flush();
        return 1;
    }
    const char *kind = content == MasterFileBuilder::Content::Demo ? "demo"
        : content == MasterFileBuilder::Content::Bench             ? "benchmark"
                                                                   : "empty";
    out() << "Wrote " << kind << " master project file " << QFileInfo(file).absoluteFilePath() << "\n";
    out().flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("new-master"))
        return newMaster(args);
    return usage();
}
