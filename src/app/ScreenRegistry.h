#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// How the main window makes each screen by name ("frmEmp", "frmJobCard").
// A factory builds the screen and runs its opening (the availability check
// first); it returns null when the screen must not open.  Each subsystem
// registers its screens once at start-up (see registerAllScreens).
namespace ScreenRegistry {

using Factory = std::function<QWidget *()>;

void add(const QString &name, Factory factory);
Factory find(const QString &name);  // empty when no screen has that name
QStringList names();                // every registered screen, sorted

} // namespace ScreenRegistry

// Registers every subsystem's screens; safe to call more than once.
void registerAllScreens();
