/*
 * Tells light from dark by comparing a palette's window and text lightness, and holds the
 * program's two fixed sets of scheme colours. schemePalette, and the dark and light shorthands
 * over it, build a fresh QPalette from one set on every call; withOpacity scales a colour's alpha.
 */
#include "platform/ui/ColorScheme.hpp"

#include <QWidget>

#include <algorithm>

namespace tidemark {

ColorScheme colorScheme(const QPalette& palette)
{
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    // Dark only when the window is strictly darker than its text; equal lightness reads as light.
    return window < text ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme colorScheme(const QWidget* widget)
{
    // A null widget counts as light.
    return widget ? colorScheme(widget->palette()) : ColorScheme::light;
}

namespace {

// Designated initializers have to follow the struct's member order.
const SchemeColors lightColors {
    .window = QColor(0xec, 0xec, 0xec),
    .text = QColor(0x1d, 0x1d, 0x1f),
    .base = QColor(0xff, 0xff, 0xff),
    .alternateBase = QColor(0xf4, 0xf5, 0xf5),
    .button = QColor(0xfc, 0xfc, 0xfc),
    .accent = QColor(0x00, 0x63, 0xce),
    .onAccent = QColor(0xff, 0xff, 0xff),
    .link = QColor(0x00, 0x63, 0xce),
    .disabledText = QColor(0x85, 0x85, 0x85),
    .placeholderText = QColor(0x6e, 0x6e, 0x6e),
    .destructive = QColor(0xa6, 0x1f, 0x19),
    .positive = QColor(0x1e, 0x8e, 0x3e),
};

const SchemeColors darkColors {
    .window = QColor(0x32, 0x32, 0x32),
    .text = QColor(0xeb, 0xeb, 0xeb),
    .base = QColor(0x1e, 0x1e, 0x1e),
    .alternateBase = QColor(0x2a, 0x2a, 0x2a),
    .button = QColor(0x46, 0x46, 0x46),
    .accent = QColor(0x0a, 0x6c, 0xdb),
    .onAccent = QColor(0xff, 0xff, 0xff),
    .link = QColor(0x5a, 0xaa, 0xff),
    .disabledText = QColor(0x9a, 0x9a, 0x9a),
    .placeholderText = QColor(0xa0, 0xa0, 0xa0),
    .destructive = QColor(0xff, 0xa3, 0x9e),
    .positive = QColor(0x30, 0xd1, 0x58),
};

QPalette makePalette(const SchemeColors& c)
{
    QPalette palette;
    // Every group is set, so an inactive or disabled widget never falls back to some other
    // palette's colour.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled groups dim the text roles; tooltip text keeps the normal colour in every group.
        const QColor text = disabled ? c.disabledText : c.text;
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::AlternateBase, c.alternateBase);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, c.onAccent);
        palette.setColor(group, QPalette::Highlight, c.accent);
        palette.setColor(group, QPalette::HighlightedText, c.onAccent);
        palette.setColor(group, QPalette::ToolTipBase, c.base);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::PlaceholderText, c.placeholderText);
        palette.setColor(group, QPalette::Link, c.link);
        palette.setColor(group, QPalette::LinkVisited, c.link);
        // The bevel shades derive from the button colour: darker(200) halves its value,
        // darker(150) divides it by 1.5, so a button of value 200 gives 100 for Dark and about 133
        // for Mid.
        palette.setColor(group, QPalette::Light, c.button.lighter(150));
        palette.setColor(group, QPalette::Midlight, c.button.lighter(125));
        palette.setColor(group, QPalette::Mid, c.button.darker(150));
        palette.setColor(group, QPalette::Dark, c.button.darker(200));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::NoRole, Qt::transparent);
    }
    return palette;
}

} // namespace

const SchemeColors& schemeColors(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? darkColors : lightColors;
}

QPalette schemePalette(ColorScheme scheme)
{
    return makePalette(schemeColors(scheme));
}

QPalette darkPalette()
{
    return schemePalette(ColorScheme::dark);
}

QPalette lightPalette()
{
    return schemePalette(ColorScheme::light);
}

QColor withOpacity(QColor color, double opacity)
{
    // Alpha is multiplied, not replaced: a colour at 0.8 with opacity 0.5 comes out at 0.4, and an
    // opacity above 1 cannot push an opaque colour past 1.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace tidemark
