#pragma once

class QWidget;

// Keeps a screen's one-line entry fields (text fields, list boxes, date
// pickers) at the width its layout gives them at the screen's opening size,
// to the left of their cell, so that a maximised or widened screen does not
// stretch them across the screen.  Grids and multi-line texts still grow.
namespace FieldWidths {

// Call before the screen is first shown.
void capIn(QWidget *screen);

} // namespace FieldWidths
