#include "entry/views/AnimatedBlob.hpp"

#include "core/SharedValues.hpp"
#include "entry/YoyoLayout.hpp"
#include "platform/ui/CoverageFill.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "toolkit/Style.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

namespace {

// The upper end's own spring when the card comes and goes.
const Animation& smallnessSpring()
{
    static const Animation spring = Animation::spring(0.45, 0.4, 0);
    return spring;
}

// A fade that comes without an animation of its own.
const Animation& fadeAnimation()
{
    static const Animation fade = Animation::easeOut(0.25);
    return fade;
}

// How far the shadow reaches beyond the fill.
constexpr double shadowReach = 3;

// The blob's look, for both ways of drawing it (through a painter, and filled straight into a
// frame's image). The shadow: the outline stroked twice, wide and faint, then narrower, under
// the fill.
struct ShadowStroke {
    double width;
    QColor colour;
};
std::array<ShadowStroke, 2> shadowStrokes()
{
    const auto shade = [](double alpha) {
        QColor colour(0, 0, 0, int(255 * translucentBlack.alpha));
        colour.setAlphaF(float(colour.alphaF() * alpha));
        return colour;
    };
    return { { { 4.0, shade(0.18) }, { 2.0, shade(0.3) } } };
}

// The fill: the secondary text colour at the top of the window, the accent colour where the
// pull ends.
std::pair<QColor, QColor> fillColours(const QPalette& palette)
{
    return { secondaryTextColor(palette.color(QPalette::Active, QPalette::WindowText)),
        palette.color(QPalette::Active, QPalette::Highlight) };
}

constexpr double degrees = 180.0 / std::numbers::pi;

} // namespace

Rect BlobFrame::paintedBounds() const
{
    Rect all = model.startFrame.standardized().united(upperEnd).united(lowerEnd);
    if (const std::optional<Rect> line = outlineBounds(bridge))
        all = all.united(*line);
    return all.insetBy(-shadowReach - 1, -shadowReach - 1);
}

namespace {

// The fill's pieces: the ends and the bridge, each a closed outline of its own.
std::vector<QPainterPath> blobParts(const BlobFrame& frame)
{
    std::vector<QPainterPath> parts;
    for (const Rect& end : { frame.upperEnd, frame.lowerEnd }) {
        if (!end.isEmpty()) {
            QPainterPath ellipse;
            ellipse.addEllipse(toQRectF(end));
            parts.push_back(std::move(ellipse));
        }
    }
    if (!frame.bridge.empty()) {
        QPainterPath line;
        for (std::size_t i = 0; i < frame.bridge.size(); ++i) {
            const BlobArc& arc = frame.bridge[i];
            const QRectF circle(arc.center.x - arc.radius, arc.center.y - arc.radius,
                2 * arc.radius, 2 * arc.radius);
            const Point start = arc.startPoint();
            if (i == 0)
                line.moveTo(start.x, start.y);
            else
                line.lineTo(start.x, start.y);
            // Qt counts angles anticlockwise on screen; the outline counts them clockwise.
            line.arcTo(circle, -arc.startAngle * degrees, -arc.sweep * degrees);
        }
        line.closeSubpath();
        parts.push_back(std::move(line));
    }
    return parts;
}

} // namespace

QPainterPath BlobFrame::path() const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPainterPath& part : blobParts(*this))
        path.addPath(part);
    return path;
}

AnimatedBlob::AnimatedBlob(FrameClock* clock)
    : m_startFrame({}, clock)
    , m_translation({}, clock)
    , m_smallness(0.0, clock)
    , m_opacity(1.0, clock)
{
    m_tokens.push_back(m_startFrame.onFrame([this](const Rect&) { moved(); }));
    m_tokens.push_back(m_translation.onFrame([this](const Size&) { moved(); }));
    m_tokens.push_back(m_smallness.onFrame([this](double) { moved(); }));
    m_tokens.push_back(m_opacity.onFrame([this](double) { moved(); }));
}

void AnimatedBlob::set(const YoyoBlobView::State& state)
{
    const std::optional<Animation>& animation = currentTransaction().animation;
    m_startFrame.setTarget(state.startFrame, animation);
    m_translation.setTarget(state.translation, animation);
    m_smallness.setTarget(state.isSmall ? 1.0 : 0.0, smallnessSpring());
    const double opacity = std::clamp(state.blobOpacity, 0.0, 1.0);
    if (!animation && opacity == 0 && m_opacity.target() > 0)
        m_opacity.setTarget(opacity, fadeAnimation());
    else
        m_opacity.setTarget(opacity, animation);
}

void AnimatedBlob::jump(const YoyoBlobView::State& state)
{
    m_startFrame.jump(state.startFrame);
    m_translation.jump(state.translation);
    m_smallness.jump(state.isSmall ? 1.0 : 0.0);
    m_opacity.jump(std::clamp(state.blobOpacity, 0.0, 1.0));
}

bool AnimatedBlob::isAnimating() const
{
    return m_startFrame.isAnimating() || m_translation.isAnimating() || m_smallness.isAnimating()
        || m_opacity.isAnimating();
}

BlobFrame AnimatedBlob::frame() const
{
    BlobFrame frame;
    frame.model = { m_startFrame.value(), m_translation.value(), false };
    BlobViewModel small = frame.model;
    small.isSmall = true;
    const double smallness = m_smallness.value();
    frame.upperEnd = interpolate(frame.model.upperEnd(), small.upperEnd(), smallness);
    frame.lowerEnd = frame.model.lowerEnd();
    // The bridge leaves the upper end as it stands.
    const double length = frame.model.length();
    BlobLineViewModel line(frame.upperEnd, length == 0 ? Size {} : frame.model.translation,
        std::min(length, MenuBar::iconSize.height) / 2);
    frame.bridge = blobOutline(line);
    const double angle = blobRotation(frame.model.translation);
    if (angle != 0) {
        const Point pivot = frame.upperEnd.center();
        for (BlobArc& arc : frame.bridge) {
            arc.center = rotated(arc.center, pivot, angle);
            arc.startAngle += angle;
        }
    }
    frame.opacity = std::clamp(m_opacity.value(), 0.0, 1.0);
    return frame;
}

void AnimatedBlob::publish(MatchedGeometryNamespace space)
{
    m_space = std::move(space);
    moved();
}

void AnimatedBlob::moved()
{
    if (m_space) {
        const BlobFrame f = frame();
        const Point leading { f.lowerEnd.minX(), f.lowerEnd.midY() };
        m_space->publish(std::string(YoyoConstants::TopBlob::size), f.upperEnd, std::nullopt);
        m_space->publish(
            std::string(YoyoConstants::TopBlob::bottomPosition), f.model.startFrame, std::nullopt);
        m_space->publish(std::string(YoyoConstants::BottomBlob::frame), f.lowerEnd, std::nullopt);
        m_space->publish(std::string(YoyoConstants::BottomBlob::leadingPosition), Rect(leading, {}),
            std::nullopt);
    }
    if (m_onFrame)
        m_onFrame();
}

void paintBlob(QPainter& painter, const BlobFrame& frame, const QPalette& palette)
{
    if (frame.opacity <= 0)
        return;
    const QPainterPath path = frame.path();
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * frame.opacity);
    painter.setBrush(Qt::NoBrush);
    for (const ShadowStroke& stroke : shadowStrokes()) {
        painter.setPen(
            QPen(stroke.colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    const auto [secondary, accent] = fillColours(palette);
    const double end = std::max(1.0, frame.model.gradientEnd());
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, end));
    gradient.setColorAt(0, secondary);
    gradient.setColorAt(1, accent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(path);
    painter.restore();
}

void fillBlob(QImage& target, const QPoint& origin, const QRegion& clip, const BlobFrame& frame,
    const QPalette& palette)
{
    if (frame.opacity <= 0)
        return;
    const QPainterPath path = frame.path();
    const QRect bounds = clip.boundingRect() & target.rect();
    if (path.isEmpty() || bounds.isEmpty())
        return;
    // Curves are flattened at four times the size: at the target's own size the chords of a
    // small end cut its rim by up to a tenth of a pixel, which shows in its antialiased edge.
    // The target's pixels are the blob's, scaled by its device pixel ratio.
    const double ratio = target.devicePixelRatio();
    constexpr double fine = 4;
    const QTransform enlarged = QTransform::fromTranslate(-origin.x(), -origin.y())
        * QTransform::fromScale(fine * ratio, fine * ratio);
    const auto outlines = [&enlarged](const QPainterPath& shape) {
        std::vector<QPolygonF> polygons;
        for (QPolygonF& polygon : shape.toSubpathPolygons(enlarged)) {
            for (QPointF& point : polygon)
                point /= fine;
            polygons.push_back(std::move(polygon));
        }
        return polygons;
    };
    CoverageFill fill(bounds);
    for (const ShadowStroke& stroke : shadowStrokes()) {
        const QRgb colour = qPremultiply(stroke.colour.rgba());
        QPainterPathStroker stroker(
            QPen(Qt::black, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The stroke's outline is flattened before it is scaled: as finely in device pixels
        // as a scaled painter flattens it.
        stroker.setCurveThreshold(stroker.curveThreshold() / ratio);
        fill.add(outlines(stroker.createStroke(path)));
        fill.blend(
            target, clip, [colour](int) { return colour; }, frame.opacity);
    }
    // The fill's gradient runs down the rows, colours mixed premultiplied as Qt mixes them.
    const auto [secondary, accent] = fillColours(palette);
    const QRgb top = qPremultiply(secondary.rgba());
    const QRgb bottom = qPremultiply(accent.rgba());
    const double end = std::max(1.0, frame.model.gradientEnd());
    const auto rowColour = [&](int y) {
        const double t = std::clamp(((y + 0.5) / ratio + origin.y()) / end, 0.0, 1.0);
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        return qRgba(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)),
            mix(qBlue(top), qBlue(bottom)), mix(qAlpha(top), qAlpha(bottom)));
    };
    fill.add(outlines(path));
    fill.blend(target, clip, rowColour, frame.opacity);
}

QRegion blobRegion(const BlobFrame& frame)
{
    if (frame.opacity <= 0)
        return {};
    // Each piece and a band around it where its edge is antialiased. Without a compositing
    // manager a translucent window shows what it holds unblended: a band of 4 px reaches
    // pixels nothing paints (a dark halo), one of 2 px, once the outline is flattened and
    // rounded to whole pixels, cuts edge pixels of the fill off. Regions of the pieces,
    // united, come to a boolean union of their paths at a fraction of the cost, every frame.
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    QRegion region;
    for (const QPainterPath& part : blobParts(frame)) {
        region += QRegion(part.toFillPolygon().toPolygon(), Qt::WindingFill);
        region += QRegion(stroker.createStroke(part).toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    return region;
}

} // namespace tidemark
