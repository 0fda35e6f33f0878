#pragma once

#include <QString>

class QDate;
class QWidget;

// Where save dialogs start, and the names they propose.  Every folder given
// back exists and is absolute: the user's XDG folder of the kind when it
// exists (a fresh account may have no ~/Documents or ~/Pictures), else the
// home folder, else the root folder - never the process's current folder,
// which the user cannot see.
namespace DefaultFolders {

QString documents();
QString pictures();
// folder when it is an existing folder, otherwise documents().
QString existingOrDocuments(const QString &folder);

// A file name made of a title: the characters file systems refuse or
// shells trip over become "-", and the name is never empty.
QString fileName(const QString &title, const QString &fallback);
// "<title> <yyyy-MM-dd>.<suffix>" in folder: the name a save dialog
// proposes for what a window shows on a date.
QString datedPath(const QString &folder, const QString &title, const QDate &date, const QString &suffix);

// The screen a widget belongs to: the child window of the main window (or
// the top-level window) that holds it.
QWidget *screenOf(QWidget *widget);
// A screen's window title as the user reads it ("[*]" marks left out).
QString screenTitle(QWidget *widget);

} // namespace DefaultFolders
