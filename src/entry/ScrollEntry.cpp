/*
 * Turns wheel events into point deltas and keeps the scroll card's shape as a plain value. Each
 * update sums a delta, keeps the card's offset within the threshold and passes the sum to layout,
 * which grows the card and decides when the label and the controls show. ScrollCardCollapse hands
 * out the four collapse steps by elapsed time, and the model's collapse applies each one.
 * actionsAfterDelta reads the model after an update to choose what the view sends, and windowFrame
 * sizes a window that holds the card with room for its overshoot.
 */
#include "entry/ScrollEntry.hpp"

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// One notch of the wheel: 120 eighths of a degree, scrolled as three lines of 8 points.
constexpr double anglePerNotch = 120;
constexpr double pointsPerNotch = 24;

} // namespace

// A nonzero pixel delta is used as it is; only without one is the angle converted. Both are
// negated, so turning towards the user gives a positive height. Example: angle height -240, two
// notches towards the user, gives 240 / 120 × 24 = 48 points.
Size scrollDeltaTranslation(const WheelDeltas& deltas)
{
    if (deltas.pixel.width != 0 || deltas.pixel.height != 0)
        return { -deltas.pixel.width, -deltas.pixel.height };
    return { -deltas.angle.width / anglePerNotch * pointsPerNotch,
        -deltas.angle.height / anglePerNotch * pointsPerNotch };
}

using Model = ScrollDataEntryView::AnimationViewModel;

Model::AnimationViewModel(Size initial, double minTranslation)
    : maxSize(initial)
    , height(initial.height)
    , initialSize(initial)
    , minTranslationHeight(minTranslation)
{
}

Model Model::expanded(double amount)
{
    // A zero size and a zero minimum give threshold 0, so the whole push becomes growth. The sum
    // is ten times the amount while the controls are hidden: 23 gives 230, the full width, and the
    // controls show.
    Model model(Size { 0, 0 }, 0);
    model.update(Size { 0, amount });
    return model;
}

void Model::update(Size delta)
{
    // The weight is read before this delta is added, so the delta that makes the controls show
    // still counts ten times.
    const double weight = controlsArePresented ? 1 : 10;
    additiveTranslation.width += delta.width;
    additiveTranslation.height += delta.height * weight;
    // The offset follows the sum but stays within 0…threshold; whatever lies past the threshold
    // becomes growth in layout. Example: height 100 and minimum 15 give T = 65, and a sum of 80
    // sets the offset to 65 and grows the card by 15.
    translation.height = std::max(0.0, std::min(additiveTranslation.height, threshold()));
    layout(additiveTranslation.height);
}

void Model::layout(double additiveHeight)
{
    // The card grows one point in width and height for each point of the sum beyond the threshold,
    // and not at all below it.
    const double grown = std::max(0.0, additiveHeight - threshold());
    const double width = initialSize.width + grown;
    maxSize = Size { std::min(width, maxWidth), initialSize.height + grown };
    // The controls show at the full width of 230, and the label from width + iconMaxLength ≥ 230,
    // which is 171 with the default 59. The width is compared before it is capped, so growth past
    // 230 keeps both shown.
    controlsArePresented = width >= maxWidth;
    labelIsPresented = width + iconMaxLength >= maxWidth;
    iconMaxWidth = labelIsPresented ? std::optional<double>(iconMaxLength) : std::nullopt;
    cornerRadius = labelIsPresented ? 16 : infinity;
    iconPadding = labelIsPresented ? maxIconPadding : 0;
}

void Model::hideControls()
{
    controlsArePresented = false;
}

void Model::hideLabel()
{
    // Undoes layout's labelled settings without touching the size or the offset, so the card keeps
    // its extent while it turns back into a capsule.
    labelIsPresented = false;
    iconMaxWidth.reset();
    cornerRadius = infinity;
    iconPadding = 0;
}

void Model::shrinkToIcon()
{
    maxSize = Size { iconMaxLength, iconMaxLength };
    // The offset goes to the threshold, floored at 0, so the icon-sized card stands where the
    // follow ends.
    translation.height = std::max(0.0, threshold());
}

void Model::resetTranslation()
{
    // layout(0) restores the unscrolled size and flags but leaves the sum alone, which resetSum
    // clears. The clamp below always gives 0.
    layout(0);
    translation.height = std::max(0.0, std::min(threshold(), 0.0));
}

void Model::collapse(ScrollCardCollapse::Step step)
{
    using Step = ScrollCardCollapse::Step;
    switch (step) {
    case Step::hideControls:
        hideControls();
        return;
    case Step::hideLabel:
        hideLabel();
        return;
    case Step::shrinkToIcon:
        shrinkToIcon();
        return;
    case Step::resetTranslation:
        resetTranslation();
        return;
    }
}

std::optional<ScrollCardCollapse::Step> ScrollCardCollapse::begin()
{
    // A second begin during a collapse is refused, so its steps are neither restarted nor
    // repeated.
    if (isCollapsing())
        return std::nullopt;
    m_taken = 1;
    return Step::hideControls;
}

std::vector<ScrollCardCollapse::Step> ScrollCardCollapse::advance(double time)
{
    static constexpr struct {
        double at;
        Step step;
    } later[] = {
        { hideLabelAt, Step::hideLabel },
        { shrinkAt, Step::shrinkToIcon },
        { resetAt, Step::resetTranslation },
    };
    std::vector<Step> due;
    if (!isCollapsing())
        return due;
    // m_taken − 1 indexes the next untaken entry of later, and a jump in time hands out several
    // steps at once. Example: after begin, advance(0.2) returns hideLabel and shrinkToIcon;
    // advance(0.4) then returns resetTranslation and m_taken reaches 4.
    while (m_taken < 4 && time >= later[m_taken - 1].at) {
        due.push_back(later[m_taken - 1].step);
        ++m_taken;
    }
    return due;
}

std::vector<YoyoScrollFrontView::Action> YoyoScrollFrontView::actionsAfterDelta(
    const ScrollDataEntryView::AnimationViewModel& model, bool isPresented)
{
    using A = YoyoScrollFrontViewActionCases;
    const double height = model.translation.height;
    if (height > 0)
        return { A::IsPresented { true }, A::DataEntryIsPresented { true } };
    std::vector<Action> actions { A::DataEntryIsPresented { false } };
    // IsPresented false is sent only while the entry is presented, so a card at rest does not keep
    // ending an entry that is not there.
    if (isPresented)
        actions.push_back(A::IsPresented { false });
    return actions;
}

Rect YoyoScrollFrontView::windowFrame(const Rect& screen, const Rect& itemFrame, const Reach& reach)
{
    if (itemFrame.isEmpty() || screen.isEmpty() || !screen.contains(itemFrame.center()))
        return screen;
    // A spring of this damping overshoots a step by about an eighth; half again is room to
    // spare for steps that follow each other.
    constexpr double overshoot = 1.5;
    // In whole points: the window stands on whole pixels, and its frame is what the item is
    // measured against.
    const double width = std::min(
        std::ceil(
            std::max(Model::maxWidth * overshoot + 2 * reach.shadowMargin, itemFrame.width())),
        screen.width());
    // The width never exceeds the screen's, so maxX − width ≥ minX and clamp's bounds stay
    // ordered; near an edge the column is moved inward. Example: a shadow of 10 gives a width of
    // max(345 + 20, item width) = 365.
    const double left = std::clamp(
        std::floor(itemFrame.midX() - width / 2), screen.minX(), screen.maxX() - width);
    // The card's centre goes down to the threshold below the item's centre.
    const double threshold = reach.openHeight * 0.5 + reach.minTranslationHeight;
    // The lowest reach of the card's lower edge, with overshoot and the shadow. Example: open
    // height 100, minimum 15, shadow 10 and item centre 12 give threshold 65, then (65 + 50) × 1.5
    // = 172.5, so 194.5.
    const double lowest
        = itemFrame.midY() + (threshold + reach.openHeight / 2) * overshoot + reach.shadowMargin;
    // Rounded up, as 194.5 becomes 195; the item's bottom is the least it can be and the screen's
    // bottom the most.
    const double bottom = std::min(std::ceil(std::max(lowest, itemFrame.maxY())), screen.maxY());
    return { left, screen.minY(), width, bottom - screen.minY() };
}

} // namespace tidemark
