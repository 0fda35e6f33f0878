#pragma once

#include <QString>

// Tells the user in the main window's status bar what the last action did
// ("PDF written to …"), for a few seconds.  Does nothing while no main
// window is open.
namespace StatusNote {

void tell(const QString &text);
// The text the status bar shows now (empty when none).
QString current();

} // namespace StatusNote
