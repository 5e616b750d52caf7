/*
 * Provides the shared colours and fonts, all derived from a palette or a body font. It also
 * handles keyboard focus display. showsKeyboardFocus reads the window's WA_KeyboardFocusChange
 * attribute. showKeyboardFocusOnTab installs one shared filter that sets that attribute when Tab
 * is pressed.
 */
#include "toolkit/Style.hpp"

#include <QCoreApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPointer>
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
    // setAlphaF replaces the alpha, so a text colour with alpha 0.5 comes out at 0.7.
    colour.setAlphaF(float(secondaryTextOpacity));
    return colour;
}

QColor secondaryTextColor(const QPalette& palette)
{
    return secondaryTextColor(palette.color(QPalette::WindowText));
}

QColor captionTextColor(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), settingsCaptionTextOpacity);
}

QColor accentColor(const QPalette& palette)
{
    // The Active group is read explicitly, so the accent is the same in inactive windows.
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor destructiveColor(ColorScheme scheme)
{
    return schemeColors(scheme).destructive;
}

QColor positiveColor(const QPalette& palette)
{
    return schemeColors(colorScheme(palette)).positive;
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

namespace {

// Marks the window of a control that Tab is pressed on: if the focus moves, Qt would mark it
// all the same; if it stays, the control now shows it.
class TabShowsFocus final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Tab with Control or Alt held is not treated as a focus move and leaves the window
        // unmarked.
        if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            // The repaint lets the ring appear even when the focus stays on this widget.
            widget->update();
        }
        // The event is never consumed, so Qt still handles the key and moves the focus.
        return false;
    }
};

} // namespace

void showKeyboardFocusOnTab(QWidget* widget)
{
    // One for every such control, living with the application.
    static QPointer<TabShowsFocus> filter;
    // The QPointer becomes null if the application deletes the filter, and a new one is made.
    if (!filter) {
        filter = new TabShowsFocus;
        filter->setParent(QCoreApplication::instance());
    }
    widget->installEventFilter(filter);
}

QColor blendedColor(const QColor& from, const QColor& to, double t)
{
    // With t = 0.25, black towards white gives each channel 0.25.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t),
        float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QFont scaledFont(const QFont& body, double scale, QFont::Weight weight)
{
    QFont font = body;
    // QFontInfo gives the resolved pixel size even when the body font was set in points.
    const int bodyPixels = QFontInfo(body).pixelSize();
    // A 13-pixel body at title2 (17/13) gives 17 pixels; the max keeps at least 1 pixel.
    font.setPixelSize(std::max(1, int(std::lround(bodyPixels * scale))));
    font.setWeight(weight);
    return font;
}

QFont timeFont(const QFont& body)
{
    return scaledFont(body, textScale::title2, QFont::Light);
}

} // namespace tidemark
