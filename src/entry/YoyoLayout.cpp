/*
 * Computes the frames and looks of the drag entry's pieces from a presentation or progress value.
 * Each frame is a collapsed rect and a presented rect blended by `interpolate`, and each look is a
 * set of lengths and opacities scaled by that value. The `BlobViewModel` overloads only read the
 * blob's geometry and forward it to the overloads that take plain values, so both paths give the
 * same frame.
 */
#include "entry/YoyoLayout.hpp"

#include "core/SharedValues.hpp"

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

double unit(double value)
{
    // NaN is mapped to 0 first because `std::clamp` returns NaN unchanged (every comparison with
    // it is false), and it would spread into every opacity.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

const SpringAnimation& dragDataEntrySpring()
{
    static const SpringAnimation spring { 0.45, 0.775, 0 };
    return spring;
}

double interpolate(double from, double to, double t)
{
    // From 10 to 20, t = 0.5 gives 15 and t = 1.2 gives 22, past `to`.
    return from + (to - from) * t;
}

Rect interpolate(const Rect& from, const Rect& to, double t)
{
    return { interpolate(from.x(), to.x(), t), interpolate(from.y(), to.y(), t),
        interpolate(from.width(), to.width(), t), interpolate(from.height(), to.height(), t) };
}

YoyoTimeLabelLook YoyoTimeLabelLook::of(bool isPresented, double blobOpacity)
{
    return between(isPresented ? 1.0 : 0.0, blobOpacity);
}

YoyoTimeLabelLook YoyoTimeLabelLook::between(double presentation, double blobOpacity)
{
    const double p = unit(presentation);
    const double q = 1 - p;
    YoyoTimeLabelLook look;
    look.padding = 14.5 * p;
    look.materialOpacity = p;
    look.contentOpacity = p;
    // The cover fades out as the label comes in. At presentation 0.25 and blob opacity 1, q is
    // 0.75 and the cover is 0.75; a blob faded to 0.4 caps the cover at 0.4.
    look.accentOpacity = std::min(unit(blobOpacity), q);
    look.borderOpacity = p;
    look.shadowOpacity = p;
    look.trailingPadding = 4 * p;
    return look;
}

Rect yoyoTimeLabelFrame(
    Size contentSize, double presentation, const BlobViewModel& blob, const Rect& screen)
{
    return yoyoTimeLabelFrame(contentSize, presentation, blob.bottomBlobFrame(),
        blob.bottomBlobLeadingPosition(), screen);
}

namespace {

// `at` moved so that [at, at + length] lies within [low, high]; the low side wins when the
// room is too small.
double keptWithin(double at, double length, double low, double high)
{
    // At 95 with length 20 in [0, 100], min(95, 80) gives 80. With a room of [0, 10], min gives
    // -10 and max lifts it to 0, so the far end overflows.
    return std::max(low, std::min(at, high - length));
}

} // namespace

Rect yoyoTimeLabelFrame(Size contentSize, double presentation, const Rect& bottomBlobFrame,
    Point bottomBlobLeadingPosition, const Rect& screen)
{
    const Rect& collapsed = bottomBlobFrame;
    const Point leading = bottomBlobLeadingPosition;
    const double gap = 4;
    // Leading point (200, 10) and content 60×24 give origin (136, -2). A screen starting at y 0
    // has its room from y 8, so y is moved to 8.
    Rect presented(leading.x - gap - contentSize.width, leading.y - contentSize.height / 2,
        contentSize.width, contentSize.height);
    if (!screen.isEmpty()) {
        const Rect room = screen.insetBy(yoyoTimeLabelScreenMargin, yoyoTimeLabelScreenMargin);
        presented.origin.x
            = keptWithin(presented.origin.x, contentSize.width, room.minX(), room.maxX());
        presented.origin.y
            = keptWithin(presented.origin.y, contentSize.height, room.minY(), room.maxY());
    }
    // Only the presented frame is kept inside the margin. Frames between the two, and a spring's
    // overshoot past 1, can still cross it.
    return interpolate(collapsed, presented, presentation);
}

DataEntryControlsMetrics DataEntryControlsMetrics::of(double progress, double textScale)
{
    // NaN and negative progress become 0, but values above 1 pass through, so the row's height
    // overshoots with the spring.
    const double p = std::max(0.0, std::isnan(progress) ? 0.0 : progress);
    return { baseHeight * textScale * p, 11 * p, 4 * p };
}

DragDataEntryCardLook DragDataEntryCardLook::of(double progress)
{
    const double p = std::max(0.0, std::isnan(progress) ? 0.0 : progress);
    // The insets follow progress without a cap. Shadow and cover are clamped and always sum to 1:
    // progress 0.3 gives shadow 0.3 and cover 0.7.
    return { editableInset * p, editableVerticalInset * p, unit(p), 1 - unit(p) };
}

Rect dragDataEntryCardFrame(Size cardSize, double presentation, DataEntryPosition position,
    const BlobViewModel& blob, const Rect& window)
{
    return dragDataEntryCardFrame(cardSize, presentation, position, blob.topBlobSize(),
        blob.topBlobBottomPosition(), blob.bottomBlobFrame(), window);
}

Rect dragDataEntryCardFrame(Size cardSize, double presentation, DataEntryPosition position,
    Size topBlobSize, Point topBlobBottomPosition, const Rect& bottomBlobFrame, const Rect& window)
{
    // The collapsed card has the upper end's size but is centred on the lower end, so it grows out
    // of where the pull ended.
    Rect collapsed({}, topBlobSize);
    setCenter(collapsed, bottomBlobFrame.center());
    Rect presented({}, { DragDataEntryCardLook::width, cardSize.height });
    if (position == DataEntryPosition::belowMenubar) {
        const Point top = topBlobBottomPosition;
        presented.origin = { top.x - presented.width() / 2, top.y + NotificationLength::padding };
        // An icon near the screen's edge would push the card (and its save button) off the
        // screen: it stays the padding inside either edge.
        const double right = window.maxX() - NotificationLength::padding - presented.width();
        const double left = window.minX() + NotificationLength::padding;
        // If the window is narrower than the card plus both paddings, `right` lies below `left`,
        // and the left bound, checked second, wins.
        if (presented.origin.x > right)
            presented.origin.x = right;
        if (presented.origin.x < left)
            presented.origin.x = left;
    } else {
        // Only the window's size is used, so this centre ignores the window's own origin.
        setCenter(presented, { window.width() / 2, window.height() / 2 });
    }
    return interpolate(collapsed, presented, presentation);
}

} // namespace tidemark
