#include "toolkit/SymbolArtwork.hpp"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace tidemark {

namespace {

// Each symbol is laid out in a box `symbolAspectRatio` wide and 1 high, and every piece is
// scaled by `s` before it is cut or joined with another.
class Outline {
public:
    explicit Outline(double scale)
        : m_scale(scale)
    {
    }

    QPainterPath scaled(const QPainterPath& unit) const
    {
        return QTransform::fromScale(m_scale, m_scale).map(unit);
    }

    QPainterPath circle(QPointF centre, double radius) const
    {
        QPainterPath path;
        path.addEllipse(centre * m_scale, radius * m_scale, radius * m_scale);
        return path;
    }

    QPainterPath stroked(const QPainterPath& unit, double width) const
    {
        QPainterPathStroker stroker;
        stroker.setWidth(width * m_scale);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(scaled(unit));
    }

private:
    double m_scale;
};

QPainterPath bellBadge(const Outline& o)
{
    const double cx = 0.44;
    QPainterPath body;
    body.moveTo(0.10, 0.71);
    body.quadTo(0.18, 0.62, 0.18, 0.50);
    body.lineTo(0.18, 0.38);
    body.cubicTo(0.18, 0.22, 0.29, 0.13, cx, 0.13);
    body.cubicTo(0.59, 0.13, 0.70, 0.22, 0.70, 0.38);
    body.lineTo(0.70, 0.50);
    body.quadTo(0.70, 0.62, 0.78, 0.71);
    body.closeSubpath();
    QPainterPath rim;
    rim.addRoundedRect(QRectF(0.05, 0.69, 0.78, 0.09), 0.045, 0.045);
    QPainterPath clapper;
    clapper.moveTo(cx - 0.10, 0.80);
    clapper.arcTo(QRectF(cx - 0.10, 0.70, 0.20, 0.20), 180, 180);
    clapper.closeSubpath();
    QPainterPath bell = o.scaled(body).united(o.scaled(rim));
    bell = bell.united(o.circle({ cx, 0.11 }, 0.055));
    bell = bell.united(o.scaled(clapper));
    // The badge sits in a gap cut around it.
    const QPointF badge(0.79, 0.19);
    bell = bell.subtracted(o.circle(badge, 0.235));
    return bell.united(o.circle(badge, 0.165));
}

QPainterPath arrowHead(QPointF tip, double angle, double size)
{
    // A triangle pointing along `angle` (radians, y downwards) with its tip at `tip`.
    const QPointF along(std::cos(angle), std::sin(angle));
    const QPointF across(-along.y(), along.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - along * size + across * size * 0.75);
    head.lineTo(tip - along * size - across * size * 0.75);
    head.closeSubpath();
    return head;
}

QPainterPath syncCircle(const Outline& o)
{
    const QPointF centre(0.5, 0.5);
    const double radius = 0.25;
    const QRectF arcBox(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arrows;
    // Two arcs, each turning clockwise on screen, ending in a head.
    for (const double start : { 160.0, -20.0 }) {
        const double sweep = -125;
        QPainterPath arc;
        arc.arcMoveTo(arcBox, start);
        arc.arcTo(arcBox, start, sweep);
        arrows = arrows.united(o.stroked(arc, 0.085));
        const double end = (start + sweep) * std::numbers::pi / 180;
        const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
        // Tangent of a clockwise turn on screen at that point.
        const double heading = std::atan2(std::cos(end), std::sin(end));
        arrows = arrows.united(o.scaled(
            arrowHead(tip + QPointF(std::cos(heading), std::sin(heading)) * 0.07, heading, 0.11)));
    }
    return o.circle(centre, 0.5).subtracted(arrows);
}

QPainterPath personCircle(const Outline& o)
{
    const QPointF centre(0.5, 0.5);
    QPainterPath shoulders;
    shoulders.addEllipse(QRectF(0.17, 0.66, 0.66, 0.52));
    QPainterPath person = o.circle({ 0.5, 0.39 }, 0.165);
    person = person.united(o.scaled(shoulders).intersected(o.circle(centre, 0.5)));
    // A rim of the disc stays round the shoulders, as on a badge.
    return o.circle(centre, 0.5).subtracted(person.intersected(o.circle(centre, 0.44)));
}

QPainterPath checkmark(const Outline& o)
{
    QPainterPath tick;
    tick.moveTo(0.12, 0.56);
    tick.lineTo(0.42, 0.86);
    tick.lineTo(0.98, 0.14);
    return o.stroked(tick, 0.14);
}

QPainterPath chevron(const Outline& o, bool left)
{
    const double w = 0.36;
    QPainterPath path;
    const double outer = left ? w - 0.06 : 0.06;
    const double inner = left ? 0.06 : w - 0.06;
    path.moveTo(outer, 0.06);
    path.lineTo(inner, 0.5);
    path.lineTo(outer, 0.94);
    return o.stroked(path, 0.09);
}

// Outlines are made at a size rounded up to a step of this many device pixels, so a view that
// is repainted at one size reuses its outline, and one drawn a little smaller than it was made
// only shrinks it.
constexpr int sizeStep = 16;
// The smallest size an outline is made at: below it, the straight pieces are already finer
// than a pixel.
constexpr int smallestSize = 64;

const QPainterPath& cachedOutline(Symbol symbol, int height)
{
    static std::map<std::pair<Symbol, int>, QPainterPath> made;
    const auto key = std::pair { symbol, height };
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    // Sizes come and go with windows and screens; a handful are in use at any one time.
    if (made.size() > 64)
        made.clear();
    return made.emplace(key, symbolOutline(symbol, height)).first->second;
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(Symbol symbol, QColor color)
        : m_symbol(symbol)
        , m_color(color)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.45f);
        paintSymbol(*painter, m_symbol, rect, color);
    }

    // `size` is in device pixels: QIcon gives the result the ratio of the screen it is for.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

double symbolAspectRatio(Symbol symbol)
{
    switch (symbol) {
    case Symbol::bellBadge:
    case Symbol::syncCircle:
    case Symbol::personCircle:
        return 1.0;
    case Symbol::checkmark:
        return 1.1;
    case Symbol::chevronCompactLeft:
    case Symbol::chevronCompactRight:
        return 0.36;
    }
    return 1;
}

QPainterPath symbolOutline(Symbol symbol, double height)
{
    const Outline o(height);
    switch (symbol) {
    case Symbol::bellBadge:
        return bellBadge(o);
    case Symbol::syncCircle:
        return syncCircle(o);
    case Symbol::personCircle:
        return personCircle(o);
    case Symbol::checkmark:
        return checkmark(o);
    case Symbol::chevronCompactLeft:
        return chevron(o, true);
    case Symbol::chevronCompactRight:
        return chevron(o, false);
    }
    return {};
}

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color)
{
    const double aspect = symbolAspectRatio(symbol);
    if (rect.isEmpty())
        return;
    const double height = std::min(rect.height(), rect.width() / aspect);
    const QRectF box(rect.center().x() - height * aspect / 2, rect.center().y() - height / 2,
        height * aspect, height);
    // How many device pixels one unit of the painter spans (the larger of the two axes).
    const QTransform device = painter.deviceTransform();
    const double unit
        = std::max(std::hypot(device.m11(), device.m12()), std::hypot(device.m21(), device.m22()));
    const double pixels = height * std::max(unit, 1e-6);
    const int made = std::max(smallestSize, int(std::ceil(pixels / sizeStep)) * sizeStep);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(height / made, height / made);
    painter.fillPath(cachedOutline(symbol, made), color);
    painter.restore();
}

QIcon symbolIcon(Symbol symbol, const QColor& color)
{
    return QIcon(new SymbolIconEngine(symbol, color));
}

} // namespace tidemark
