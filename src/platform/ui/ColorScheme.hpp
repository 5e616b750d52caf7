#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace tidemark {

// Light or dark appearance. A widget's scheme follows its palette: dark when its window
// colour is darker than its text, so a dark desktop theme, a dark palette set on a subtree
// and the preview program's dark variant all read as dark.
enum class ColorScheme {
    light,
    dark,
};

ColorScheme colorScheme(const QPalette& palette);
ColorScheme colorScheme(const QWidget* widget);

// The program's colours, light and dark: the palettes below are made of them, and the views
// read the rest through toolkit/Style. Each text colour reads at 4.5 : 1 or more on every
// surface it stands on (a test holds them to it), the surfaces the views lay over these
// colours counted.
struct SchemeColors {
    // The windows' background, and text on it, in fields and on buttons.
    QColor window;
    QColor text;
    // Fields and lists, and the rows between them.
    QColor base;
    QColor alternateBase;
    QColor button;
    // The accent: selections, the default button, the progress bar, and text on it.
    QColor accent;
    QColor onAccent;
    // Text in the accent's hue, on the window or a field.
    QColor link;
    // Text of a disabled control: dimmer, yet 3 : 1 on a button.
    QColor disabledText;
    // A field's hint while it is empty.
    QColor placeholderText;
    // What failed, and the action that removes or ends something.
    QColor destructive;
    // What is as it should be (a setting allowed): a mark, not a text.
    QColor positive;
};
const SchemeColors& schemeColors(ColorScheme scheme);

// The palette of a scheme, every role of every group set, so a platform theme's palette (a
// desktop's colour scheme re-read as it changes) adds nothing to it.
QPalette schemePalette(ColorScheme scheme);
// The program's dark palette, as it shows when the desktop asks for dark, and as the preview
// program shows views in Dark Mode; also used by tests that need the dark branch of a view.
QPalette darkPalette();
// The light counterpart, independent of the desktop's theme.
QPalette lightPalette();

// `color` with its alpha multiplied by `opacity` (0…1).
QColor withOpacity(QColor color, double opacity);

} // namespace tidemark
