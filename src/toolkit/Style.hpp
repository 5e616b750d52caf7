#pragma once

#include "platform/ui/ColorScheme.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace tidemark {

// The look the views share: their text colours, text sizes and the font of a reminder's time.
// Each is written here once and taken from here, so a view can't drift from the others.

// The text colour of the palette in force (WindowText).
QColor primaryTextColor(const QPalette& palette);
// The dimmer text of captions, placeholders and the words around a time's value: `text` at
// secondaryTextOpacity. Its own alpha is replaced, not multiplied, so a colour that is
// already dimmed gives the same. As dim as it can be and still read at 4.5 : 1 on every
// surface it stands on, a selected row's tint included.
inline constexpr double secondaryTextOpacity = 0.7;
QColor secondaryTextColor(const QColor& text);
// The palette's text colour so dimmed.
QColor secondaryTextColor(const QPalette& palette);
// The captions under the rows of the settings forms are a little darker than that. Kept
// apart: they are the longest dim texts, read as sentences.
inline constexpr double settingsCaptionTextOpacity = 0.75;
QColor captionTextColor(const QPalette& palette);
// The accent (the palette's active Highlight).
QColor accentColor(const QPalette& palette);
// The red of what failed and of a destructive action (SchemeColors::destructive), for light
// and dark schemes: one red wherever a failure is told.
QColor destructiveColor(ColorScheme scheme);
QColor destructiveColor(const QPalette& palette);
// The green of what is as it should be (SchemeColors::positive), a mark beside a text.
QColor positiveColor(const QPalette& palette);

// Where the keyboard is, on the controls the toolkit draws itself: a ring of this width in
// the accent colour (in the label's colour on a plate filled with the accent), shown only
// while the control has the focus and the keyboard brought it there (Tab, Shift+Tab or a
// shortcut), as Qt's own styles show theirs. The focus a window gives by itself as it opens,
// or a click, shows nothing.
inline constexpr double focusRingWidth = 2;
bool showsKeyboardFocus(const QWidget* widget);
// Makes Tab show the focus on `widget` also where it stays there: Qt marks the window only
// when Tab moves the focus, and a window whose one control has it from the start (the
// welcome's first page, what's new's first) would otherwise show nothing however often Tab
// is pressed.
void showKeyboardFocusOnTab(QWidget* widget);

// `from` moved towards `to` by `t` (clamped to 0…1), each channel and the alpha alike.
QColor blendedColor(const QColor& from, const QColor& to, double t);

// Text sizes as fractions of the body text, the sizes of the text styles of the platform the
// design comes from over its 13-point body.
namespace textScale {
inline constexpr double largeTitle = 26.0 / 13;
inline constexpr double title = 22.0 / 13;
inline constexpr double title2 = 17.0 / 13;
inline constexpr double title3 = 15.0 / 13;
inline constexpr double callout = 12.0 / 13;
inline constexpr double subheadline = 11.0 / 13;
inline constexpr double footnote = 10.0 / 13;
} // namespace textScale

// `body` at `scale` times its size, rounded to whole pixels, in `weight`.
QFont scaledFont(const QFont& body, double scale, QFont::Weight weight);

// The font of a reminder's time lines, in the card, beside the pulled blob and in the
// popover's rows alike: the second-level title size (textScale::title2 of `body`, on whole
// pixels), light.
QFont timeFont(const QFont& body);

} // namespace tidemark
