#pragma once

class MdiMain;

// The program's start-up.
namespace Module1 {

// The start-up sequence: the About window as a splash at its short height,
// the main window loaded (its load may show a message while the splash is
// up) and shown maximised, the tip of the day when the setting asks for it,
// and the splash closed.  Returns the main window; the caller owns it.
MdiMain *startUp();

// The program's entry point: application set-up, the start-up sequence and
// the event loop until the program ends.
int main(int argc, char **argv);

} // namespace Module1
