/*
 * Maps the blob icon's view-model looks onto nine animated doubles and paints a look with
 * QPainter. `play` sets every value's target from each step; `jump` sets the values to the model's
 * state at once; `shown` rebuilds a `BlobIcon::State` from the model with the animated numbers in
 * place. Each value's frame callback goes through `moved` to the owner's handler, so the owner can
 * repaint on every change.
 */
#include "menubar/views/AnimatedBlobIcon.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Infinity cannot be animated towards; any radius past half the icon draws a capsule.
constexpr double capsuleRadius = 1000;

double radiusValue(double radius)
{
    // Finite radii pass through unchanged.
    return std::isinf(radius) ? capsuleRadius : radius;
}

} // namespace

void paintBlobIcon(
    QPainter& painter, const QRectF& area, const BlobIcon::State& state, const QColor& tint)
{
    // The shapes are laid out in the area's own coordinates; `at` shifts each one by the area's
    // origin.
    const BlobIcon::Shapes shapes = BlobIcon::shapes(state, Size { area.width(), area.height() });
    auto at = [&](const Rect& r) {
        return QRectF(area.x() + r.x(), area.y() + r.y(), r.width(), r.height());
    };
    // `save` and `restore` keep the antialiasing, pen and brush set here from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRect(at(shapes.bar));
    painter.drawEllipse(at(shapes.topCircle));
    painter.drawEllipse(at(shapes.bottomCircle));
    const QRectF centre = at(shapes.centerCircle);
    // No shadow is drawn when the opacity is zero or the centre dot has no width.
    if (state.shadowOpacity > 0 && centre.width() > 0) {
        // The centre dot's shadow: a few soft rings of black around it (radius 4).
        for (int ring = 4; ring >= 1; --ring) {
            QColor shade(0, 0, 0);
            // Each ring uses the same alpha, the clamped opacity times 0.12. Rings go from 4 px
            // out down to 1 px, so near the dot all four overlap and the shade is darkest there.
            shade.setAlphaF(float(std::clamp(state.shadowOpacity, 0.0, 1.0) * 0.12));
            painter.setBrush(shade);
            painter.drawEllipse(centre.adjusted(-ring, -ring, ring, ring));
        }
        // The tint is set again so the centre dot is drawn over its shadow in the icon's colour.
        painter.setBrush(tint);
    }
    painter.drawEllipse(centre);
    painter.restore();
}

AnimatedBlobIcon::AnimatedBlobIcon(FrameClock* clock)
    : m_barWidth(0.0, clock)
    , m_diameter(0.0, clock)
    , m_mergedOffset(0.0, clock)
    , m_centerCircle(0.0, clock)
    , m_cornerRadius(0.0, clock)
    , m_padding(0.0, clock)
    , m_shadowOpacity(0.0, clock)
    , m_background(0.0, clock)
    , m_accent(0.0, clock)
{
    // The tokens from `onFrame` are kept in `m_tokens` for as long as the icon lives.
    for (Animated<double>* value : { &m_barWidth, &m_diameter, &m_mergedOffset, &m_centerCircle,
             &m_cornerRadius, &m_padding, &m_shadowOpacity, &m_background, &m_accent })
        m_tokens.push_back(value->onFrame([this](double) { moved(); }));
    // Starts the values at the model's current look instead of the 0 they were built with.
    jump();
}

void AnimatedBlobIcon::moved()
{
    // Without a handler, frames are ignored.
    if (m_onFrame)
        m_onFrame();
}

void AnimatedBlobIcon::play(const std::vector<BlobIconViewModel::Step>& steps)
{
    // Each step sets the targets of all nine values with that step's animation, one step after
    // another.
    for (const BlobIconViewModel::Step& step : steps) {
        const BlobIcon::State& s = step.state;
        const Animation& a = step.animation;
        m_barWidth.setTarget(s.bridge.width, a);
        m_diameter.setTarget(s.circle.diameter, a);
        // A vertical offset of 0 means the dots are merged, so the target is 1.
        m_mergedOffset.setTarget(s.circle.yOffset == 0.0 ? 1.0 : 0.0, a);
        m_centerCircle.setTarget(s.centerCircleLength, a);
        m_cornerRadius.setTarget(radiusValue(s.cornerRadius), a);
        m_padding.setTarget(s.padding, a);
        m_shadowOpacity.setTarget(s.shadowOpacity, a);
        m_background.setTarget(s.backgroundIsPresented ? 1.0 : 0.0, a);
        m_accent.setTarget(s.tintColor ? 1.0 : 0.0, a);
    }
}

void AnimatedBlobIcon::jump()
{
    // The same field-to-value mapping as `play`, applied without animation.
    const BlobIcon::State& s = m_model.state();
    m_barWidth.jump(s.bridge.width);
    m_diameter.jump(s.circle.diameter);
    m_mergedOffset.jump(s.circle.yOffset == 0.0 ? 1.0 : 0.0);
    m_centerCircle.jump(s.centerCircleLength);
    m_cornerRadius.jump(radiusValue(s.cornerRadius));
    m_padding.jump(s.padding);
    m_shadowOpacity.jump(s.shadowOpacity);
    m_background.jump(s.backgroundIsPresented ? 1.0 : 0.0);
    m_accent.jump(s.tintColor ? 1.0 : 0.0);
}

bool AnimatedBlobIcon::isAnimating() const
{
    for (const Animated<double>* value :
        { &m_barWidth, &m_diameter, &m_mergedOffset, &m_centerCircle, &m_cornerRadius, &m_padding,
            &m_shadowOpacity, &m_background, &m_accent }) {
        if (value->isAnimating())
            return true;
    }
    return false;
}

BlobIcon::State AnimatedBlobIcon::shown(double height) const
{
    BlobIcon::State s = m_model.state();
    s.bridge.width = m_barWidth.value();
    s.circle.diameter = m_diameter.value();
    // The offset of the dots at rest. For example, height 16, diameter 6 and padding 1 give (16 −
    // 6) / 2 − 1 = 4; a merged value of 1 gives an offset of 0, and 0.5 gives 2.
    const double atRest = (height - s.circle.diameter) * 0.5 - s.circle.padding;
    s.circle.yOffset = (1 - m_mergedOffset.value()) * atRest;
    // A negative animated value is floored at 0 for the centre length and padding, and the shadow
    // opacity is clamped to 0…1.
    s.centerCircleLength = std::max(0.0, m_centerCircle.value());
    s.cornerRadius = m_cornerRadius.value();
    s.padding = std::max(0.0, m_padding.value());
    s.shadowOpacity = std::clamp(m_shadowOpacity.value(), 0.0, 1.0);
    // The background shows once its value passes the midpoint.
    s.backgroundIsPresented = m_background.value() > 0.5;
    return s;
}

} // namespace tidemark
