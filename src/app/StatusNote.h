#pragma once

#include <QString>
#include <QStringList>

// Tells the user in the main window's status bar what the last action did
// ("PDF written to …"), for a few seconds.  Does nothing while no main
// window is open.
namespace StatusNote {

void tell(const QString &text);
// The text the status bar shows now (empty when none).
QString current();

// "1 task" or "3 tasks".
QString count(int n, const QString &one, const QString &many);
// What a deletion removed, as "1 entry and 2 materials deleted"; parts
// counting nothing are left out (all of them nothing: "Nothing deleted").
QString deleted(const QStringList &counts);

} // namespace StatusNote
