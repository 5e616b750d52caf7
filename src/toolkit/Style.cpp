#include "toolkit/Style.hpp"

#include <QFontInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tidemark {

QColor primaryTextColor(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondaryTextColor(const QColor& text)
{
    QColor colour = text;
    colour.setAlphaF(float(secondaryTextOpacity));
    return colour;
}

QColor secondaryTextColor(const QPalette& palette)
{
    return secondaryTextColor(palette.color(QPalette::WindowText));
}

QColor accentColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor destructiveColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor destructiveColor(const QPalette& palette)
{
    return destructiveColor(colorScheme(palette));
}

bool showsKeyboardFocus(const QWidget* widget)
{
    // The window is marked when Tab moves the focus in it, as QStyleOption::initFrom reads it.
    return widget && widget->hasFocus()
        && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QColor blendedColor(const QColor& from, const QColor& to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t),
        float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QFont scaledFont(const QFont& body, double scale, QFont::Weight weight)
{
    QFont font = body;
    const int bodyPixels = QFontInfo(body).pixelSize();
    font.setPixelSize(std::max(1, int(std::lround(bodyPixels * scale))));
    font.setWeight(weight);
    return font;
}

QFont timeFont(const QFont& body)
{
    return scaledFont(body, textScale::title2, QFont::Light);
}

} // namespace tidemark
