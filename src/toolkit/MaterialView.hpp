#pragma once

#include "platform/ui/ColorScheme.hpp"

#include <QWidget>

namespace tidemark {

// The translucent backgrounds of floating surfaces. The numbers are those the views name
// their materials by.
enum class Material {
    popover = 6,
    fullScreenUI = 15,
    underWindowBackground = 21,
};

// Whether a material shows what lies behind the window (blurred where the compositor can)
// or only what lies behind it in the same window.
enum class BlendingMode {
    behindWindow = 0,
    withinWindow = 1,
};

// How much of what lies behind a material covers: translucent where the compositor blurs what
// lies behind the window (the blur keeps it from reading as anything), opaque where nothing
// does, so that no icon or text of another window reads as part of the panel.
double materialOpacity(Material material, bool blurred);
// A material is a tint of the palette's window colour (a little darker than the windows in a
// dark scheme, lighter in a light one) at materialOpacity.
QColor materialTint(Material material, ColorScheme scheme, const QPalette& palette, bool blurred);

// A material behind a view. With behind-window blending in a window whose compositor blurs
// what lies behind it (blurredBehindKey, which a Window sets), it is translucent and asks the
// window for the blur behind its shape (Window::setBlurBehindShape); elsewhere it is opaque.
// It follows the window as blur comes and goes. It always looks active, whether or not its
// window has the keyboard. Changing the material or blending mode updates it in place.
class MaterialView final : public QWidget {
    Q_OBJECT
public:
    MaterialView(Material material, BlendingMode blendingMode, QWidget* parent = nullptr);

    Material material() const { return m_material; }
    void setMaterial(Material material);
    BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(BlendingMode mode);
    // The material fills a continuous rounded rectangle of this radius; 0 fills the view.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // Whether the compositor blurs what lies behind this view's window under it: its blending
    // is behind the window, and the window says it is blurred.
    bool isBlurredBehind() const;
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void blurRegionChanged();

    Material m_material;
    BlendingMode m_blendingMode;
    double m_cornerRadius = 0;
};

// Lays a MaterialView behind `view`'s content, filling the view and following its size;
// returns it. The view owns it.
MaterialView* visualEffectBackground(QWidget* view, Material material, BlendingMode blendingMode);

} // namespace tidemark
