/*
 * Supplies starting folders, file names and titles for saving what a screen shows. The folder
 * functions fall back step by step until they reach a folder that exists, ending at the root. A
 * title is cleaned by fileName() before datedPath() builds a path from it, and screenTitle() reads
 * the title of the widget that screenOf() finds.
 */
#include "app/DefaultFolders.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

namespace DefaultFolders {

namespace {

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString firstExisting(QStandardPaths::StandardLocation kind)
{
    const QString preferred = QStandardPaths::writableLocation(kind);
    if (isFolder(preferred))
        return QFileInfo(preferred).absoluteFilePath();
    const QString home = QDir::homePath();
    if (isFolder(home))
        return QFileInfo(home).absoluteFilePath();
    return QDir::rootPath();
}

} // namespace

QString documents()
{
    return firstExisting(QStandardPaths::DocumentsLocation);
}

QString pictures()
{
    return firstExisting(QStandardPaths::PicturesLocation);
}

QString existingOrDocuments(const QString &folder)
{
    return isFolder(folder) ? QFileInfo(folder).absoluteFilePath() : documents();
}

QString fileName(const QString &title, const QString &fallback)
{
    static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = title;
    name.replace(refused, QStringLiteral("-"));
    // Trimming comes before the loop below, as a leading space would hide a dot from it: " .Costs:
    // A/B" ends as "Costs- A-B".
    name = name.simplified();
    // A leading dot would hide the file; a leading dash reads as an option.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    // A title such as "?" turns into a dash, loses it in the loop and so ends up as the fallback.
    return name.isEmpty() ? fallback : name;
}

QString datedPath(const QString &folder, const QString &title, const QDate &date, const QString &suffix)
{
    const QString name = QStringLiteral("%1 %2.%3")
                             .arg(fileName(title, QStringLiteral("export")), date.toString(Qt::ISODate), suffix);
    return QDir(folder).filePath(name);
}

QWidget *screenOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // Within an MDI area the climb stops at the widget directly inside the subwindow, not at
        // the main window.
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()) || w->isWindow())
            return w;
    }
    return nullptr;
}

QString screenTitle(QWidget *widget)
{
    QWidget *screen = screenOf(widget);
    if (!screen)
        return QString();
    QString title = screen->windowTitle();
    // Qt uses this placeholder in window titles to mark where the sign for unsaved changes goes.
    title.remove(QStringLiteral("[*]"));
    return title.trimmed();
}

} // namespace DefaultFolders
