#pragma once

#include <QProxyStyle>

class QAbstractButton;

namespace tidemark {

// A check box (or switch) that shows where the keyboard is as the toolkit's own controls do:
// a ring of `focusRingWidth` in the accent colour at the edge of its box, while it has the
// focus and the keyboard brought it there, in place of the desktop style's faint frame around
// its text or tinted border.
class KeyboardFocusRingStyle final : public QProxyStyle {
public:
    // Gives `box` the style (one instance for all, made on first use) and lets Tab show its
    // ring even where the focus stays on it.
    static void apply(QAbstractButton* box);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

    // Whether `option` says the keyboard brought the focus to the control it paints.
    static bool showsRing(const QStyleOption* option);

private:
    KeyboardFocusRingStyle() = default;
};

} // namespace tidemark
