#pragma once

class MdiMain;

// The program's start-up.
namespace Module1 {

// The start-up sequence: the About window as a splash at its short height,
// the main window loaded (its load may show a message while the splash is
// up), shown maximised and painted, the tip of the day when the setting asks
// for it, and the splash closed.  Returns the main window; the caller owns it.
MdiMain *startUp();

// The application's own settings, made once the application object exists:
// its name (under which the tips setting is stored), its resources and icon,
// and that closing the last window does not end it (Exit does).
void prepareApplication();

// The program's entry point: application set-up, the start-up sequence and
// the event loop until the program ends.
int main(int argc, char **argv);

} // namespace Module1
