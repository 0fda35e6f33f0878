#pragma once

#include <QColor>

class QWidget;

// Keeps text readable in light and dark themes.  Text follows the palette
// unless a screen fixes its colour; a fixed colour that the theme's
// background would make unreadable gets a light background behind it.
namespace Contrast {

// The contrast ratio of two colours (1 to 21) by relative luminance.
double ratio(const QColor &a, const QColor &b);

// The colour a control's text is drawn in, and the background it is drawn
// on (its own when it fills it, else the nearest filled ancestor's).
QColor textOf(const QWidget *w);
QColor backgroundOf(const QWidget *w);

// What a screen's text needs at least against its background.
constexpr double kReadable = 4.5;

// The colours of a white panel whatever the theme: white window, black text,
// blue links.  For the windows and panels that are white by design.
void makeWhitePanel(QWidget *panel);

// Gives every control of screen whose text colour the screen fixed (its own
// palette or style sheet) a white background where the theme's background
// leaves the text less readable than on white and below kReadable.
void keepFixedColoursReadable(QWidget *screen);

} // namespace Contrast
