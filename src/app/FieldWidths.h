#pragma once

class QComboBox;
class QWidget;

// The widths of a screen's one-line entry fields:
// - text fields and list boxes are at least wide enough for a typical value
//   (kTypicalChars characters, or the field's maximum length when shorter)
//   and grow with the screen when it is widened or maximised;
// - date pickers and number boxes keep the width they have at the screen's
//   opening size, to the left of their cell (a date never grows);
// - a list box's drop-down list is as wide as its longest item, up to the
//   width of the screen it opens on, however narrow the box.
namespace FieldWidths {

// Characters a text field or list box shows at least.
constexpr int kTypicalChars = 26;

// Call before the screen is first shown.
void applyTo(QWidget *screen);

// The width the drop-down list of box is given now: its longest item's,
// bounded by the available width of the box's screen.
int popupWidth(const QComboBox *box);

} // namespace FieldWidths
