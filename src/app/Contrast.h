#pragma once

#include <QColor>

class QWidget;

// Keeps text readable in light and dark themes.  Text follows the palette
// unless a screen fixes its colour (red and green figures, blue headings); a
// fixed colour is then drawn in the shade of its hue that reads on the
// background actually behind it: darker on a light background, lighter on a
// dark one.
namespace Contrast {

// The contrast ratio of two colours (1 to 21) by relative luminance.
double ratio(const QColor &a, const QColor &b);

// The colour a control's text is drawn in, and the background it is drawn
// on (its own when it fills it, else the nearest filled ancestor's).
QColor textOf(const QWidget *w);
QColor backgroundOf(const QWidget *w);

// What a screen's text needs at least against its background.
constexpr double kReadable = 4.5;

// wanted itself when it reads at least `least` against background, else the
// nearest shade of its hue that does: darker on a light background, lighter
// on a dark one (black or white when no shade reaches it).
QColor readableOn(const QColor &wanted, const QColor &background, double least = kReadable);

// The colours of a white panel whatever the theme: white window, black text,
// blue links.  For the windows and panels that are white by design.
void makeWhitePanel(QWidget *panel);

// Keeps every text colour that a control of screen fixes (its own palette or
// style sheet) readable on its background: now, whenever the screen sets a
// colour again, and whenever the theme changes.  The screen's own colour is
// remembered and the shade shown is worked out from it each time.
void keepFixedColoursReadable(QWidget *screen);

} // namespace Contrast
