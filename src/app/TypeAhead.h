#pragma once

class QWidget;

// Type-ahead in a screen's editable drop-down lists: typing the first
// letters of an entry (in any letter case) completes the entry in the box,
// the rest selected so that typing on replaces it.  The list itself, and
// what a screen does with a text that is not in it, stay as they are.
namespace TypeAhead {

// Gives each editable list of screen the completion; calling it again for
// the same screen does nothing more.
void applyTo(QWidget *screen);

} // namespace TypeAhead
