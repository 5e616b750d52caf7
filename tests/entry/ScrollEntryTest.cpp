/*
 * Checks the scroll-wheel entry: how wheel deltas become a translation and how the card's
 * animation model follows the summed scroll through three stages. It also checks how the front
 * view picks its actions and window frame, and the timed four-step collapse. Deltas first pass
 * through scrollDeltaTranslation and then update on the model; actionsAfterDelta reads the model
 * to show or end the entry. ScrollCardCollapse only hands out steps, which the model applies
 * through collapse. The collapse tests show the order the steps take and why the model's sum needs
 * a reset between entries.
 */
#include "entry/ScrollEntry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace tidemark;

namespace {

using Model = ScrollDataEntryView::AnimationViewModel;
using A = YoyoScrollFrontViewActionCases;
// Infinity, expected as the corner radius of a card without its label and as the height of a card
// expanded without limit.
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ScrollDeltaTranslation, PixelDeltaElseTwentyFourPointsPerNotchTowardsTheUser)
{
    // Pixel deltas are used, negated, when either is non-zero; otherwise each 120 units of angle
    // become 24 points, also negated: -120 gives 24 and -60 gives 12.
    const struct {
        const char* name;
        WheelDeltas deltas;
        Size expected;
    } cases[] = {
        { "one notch towards the user (X button 5)", { {}, { 0, -120 } }, { 0, 24 } },
        { "one notch away from the user (X button 4)", { {}, { 0, 120 } }, { 0, -24 } },
        { "half a notch of a fine wheel", { {}, { 0, -60 } }, { 0, 12 } },
        { "horizontal wheel to the right (X button 7)", { {}, { -120, 0 } }, { 24, 0 } },
        { "horizontal wheel to the left (X button 6)", { {}, { 120, 0 } }, { -24, 0 } },
        { "touchpad pixels win over the angle", { { 3, -7 }, { 0, -120 } }, { -3, 7 } },
        { "touchpad pixels upwards", { { 0, 5 }, { 0, 40 } }, { 0, -5 } },
        { "horizontal pixels alone", { { -2, 0 }, {} }, { 2, 0 } },
        { "nothing at all", { {}, {} }, { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrollDeltaTranslation(c.deltas), c.expected) << c.name;
}

TEST(ScrollCardModel, FollowsTheScrollToTheThresholdThenGrowsShowsLabelAndControls)
{
    // Initial 16 × 16 and a measured height of 0 with 25 of minimum: T = 25.
    struct Case {
        const char* name;
        std::vector<double> deltas;
        double translation;
        Size maxSize;
        bool label;
        bool controls;
    };
    // Below T the card follows ten points per point of delta, so 2 gives 20. A sum of 3 asks for
    // 30, so the card rests at 25 and the 5 over grows both sides to 21. A sum of 18 is 155 over,
    // and 16 + 155 = 171 shows the label; 17.9 gives exactly 170, which does not. A sum of 23.9
    // reaches 230, where the controls appear.
    const Case cases[] = {
        { "two points follow twenty below", { 2 }, 20, { 16, 16 }, false, false },
        { "one more rests at T and grows by 5", { 2, 1 }, 25, { 21, 21 }, false, false },
        { "upwards from rest stays at rest", { -3 }, 0, { 16, 16 }, false, false },
        { "the sum goes below zero without limit", { -3, 2 }, 0, { 16, 16 }, false, false },
        { "a width of 171 shows the label", { 18 }, 25, { 171, 171 }, true, false },
        { "170 does not", { 17.9 }, 25, { 170, 170 }, false, false },
        { "230 shows the controls", { 23.9 }, 25, { 230, 230 }, true, true },
        { "then one point per point", { 23.9, 10 }, 25, { 230, 240 }, true, true },
        { "scrolling back hides the controls, tenfold again", { 23.9, -1, -1 }, 25, { 219, 219 },
            true, false },
    };
    // Past the width of 230 only the height grows, one point per point, so a further 10 gives 240;
    // two steps of -1 from 230 bring the card to 219, where the controls go and the label stays.
    for (const Case& c : cases) {
        // Each case starts a fresh model; height is set to 0 so the threshold is 0 × 0.5 + 25 =
        // 25.
        Model model(Size { 16, 16 }, 25);
        model.height = 0;
        for (double d : c.deltas)
            model.update(Size { 0, d });
        EXPECT_DOUBLE_EQ(model.translation.height, c.translation) << c.name;
        EXPECT_NEAR(model.maxSize.width, c.maxSize.width, 1e-9) << c.name;
        EXPECT_NEAR(model.maxSize.height, c.maxSize.height, 1e-9) << c.name;
        EXPECT_EQ(model.labelIsPresented, c.label) << c.name;
        EXPECT_EQ(model.controlsArePresented, c.controls) << c.name;
        // A fresh model holds an icon width of 0, but after any update without the label it holds
        // none.
        EXPECT_EQ(model.iconMaxWidth, c.label ? std::optional<double>(59) : std::nullopt) << c.name;
        EXPECT_EQ(model.cornerRadius, c.label ? 16 : inf) << c.name;
        EXPECT_EQ(model.iconPadding, c.label ? 10 : 0) << c.name;
    }
}

TEST(ScrollCardModel, StartsAsTheInitialSizeAndOpensFullyWhenPushed)
{
    const Model rest(Size { 16, 16 }, 17);
    EXPECT_EQ(rest.maxSize, (Size { 16, 16 }));
    EXPECT_EQ(rest.height, 16);
    EXPECT_EQ(rest.iconMaxLength, 59);
    EXPECT_EQ(rest.iconMaxWidth, std::optional<double>(0));
    EXPECT_EQ(rest.cornerRadius, inf);
    // At rest, height starts as the initial height, so the threshold is 16 × 0.5 + 17 = 25.
    EXPECT_EQ(rest.threshold(), 16 * 0.5 + 17);

    // expanded opens straight to the last stage; the width stops at 230 whatever height is asked
    // for.
    const Model open = Model::expanded(inf);
    EXPECT_TRUE(open.labelIsPresented);
    EXPECT_TRUE(open.controlsArePresented);
    EXPECT_EQ(open.maxSize.width, 230);
    EXPECT_EQ(open.maxSize.height, inf);
    EXPECT_EQ(open.cornerRadius, 16);
    EXPECT_EQ(open.iconPadding, 10);

    const Model pushed = Model::expanded(230);
    EXPECT_TRUE(pushed.labelIsPresented);
    EXPECT_TRUE(pushed.controlsArePresented);
    // With 230 passed, the height becomes 2300.
    EXPECT_EQ(pushed.maxSize, (Size { 230, 2300 }));
}

TEST(ScrollCardModel, CollapsesInFourStepsAndTheNextEntryStartsFromNothing)
{
    Model model(Size { 16, 16 }, 25);
    model.height = 0;
    // Both axes add to the sum: (3, 30) leaves (3, 300), as checked after the steps.
    model.update(Size { 3, 30 }); // fully open
    ASSERT_TRUE(model.controlsArePresented);

    // The steps run in the order the collapse hands them out: controls first, then the label with
    // its icon width, radius and padding, then the size.
    model.hideControls();
    EXPECT_FALSE(model.controlsArePresented);
    EXPECT_TRUE(model.labelIsPresented);
    model.hideLabel();
    EXPECT_FALSE(model.labelIsPresented);
    EXPECT_EQ(model.iconMaxWidth, std::nullopt);
    EXPECT_EQ(model.cornerRadius, inf);
    EXPECT_EQ(model.iconPadding, 0);
    // shrinkToIcon sets the size to the icon's 59 × 59 while the card stays at T = 25.
    model.shrinkToIcon();
    EXPECT_EQ(model.maxSize, (Size { 59, 59 }));
    EXPECT_EQ(model.translation.height, 25);
    // resetTranslation returns to the initial 16 × 16 and zero translation but keeps the sum of
    // (3, 300).
    model.resetTranslation();
    EXPECT_EQ(model.maxSize, (Size { 16, 16 }));
    EXPECT_EQ(model.translation.height, 0);
    EXPECT_EQ(model.additiveTranslation, (Size { 3, 300 })) << "the steps keep the sum";

    // Without the reset the first notch of the next entry would open the card at once.
    Model kept = model;
    // With the sum still at 300, even 0.1 more lands past every stage.
    kept.update(Size { 0, 0.1 });
    EXPECT_TRUE(kept.controlsArePresented);

    // After the sum is cleared, 0.1 moves the card 1 point, ten per point of delta, well below T.
    model.resetSum();
    EXPECT_EQ(model.additiveTranslation, (Size { 0, 0 }));
    model.update(Size { 0, 0.1 });
    EXPECT_EQ(model.translation.height, 1);
    EXPECT_FALSE(model.labelIsPresented);
    EXPECT_EQ(model.maxSize, (Size { 16, 16 }));
}

TEST(ScrollFrontView, ADeltaPresentsOrEndsTheEntryByWhereTheCardStands)
{
    // One model is shared by the cases, so deltas add up: +1, +1, then -5 brings the sum to -3 and
    // the card back to rest.
    Model model(Size { 16, 16 }, 17);
    const struct {
        const char* name;
        double delta;
        bool isPresented;
        std::vector<YoyoScrollFrontView::Action> expected;
    } cases[] = {
        { "away from rest", 1, false,
            { A::IsPresented { true }, A::DataEntryIsPresented { true } } },
        { "away again (the window is fronted again)", 1, true,
            { A::IsPresented { true }, A::DataEntryIsPresented { true } } },
        { "back at rest: the entry ends and its window goes", -5, true,
            { A::DataEntryIsPresented { false }, A::IsPresented { false } } },
        { "upwards at rest, nothing presented", -1, false, { A::DataEntryIsPresented { false } } },
    };
    for (const auto& c : cases) {
        model.update(Size { 0, c.delta });
        // Leaving rest asks to show the window before the entry; coming back ends the entry before
        // the window goes, and with nothing presented only the entry is ended.
        EXPECT_EQ(YoyoScrollFrontView::actionsAfterDelta(model, c.isPresented), c.expected)
            << c.name;
    }
    // minTranslationHeight maps 24 to 17, the minimum these cases use.
    EXPECT_EQ(YoyoScrollFrontView::minTranslationHeight(24), 17);
}

TEST(ScrollFrontView, TheWindowIsTheColumnOfTheScreenTheCardCanReach)
{
    // Open card 120 high, threshold 60 + 17; room for overshoot: width 230 × 1.5 + 2 × 10 =
    // 365, lowest 12 + (77 + 60) × 1.5 + 10 = 227.5 below a top-strip item's centre; the
    // frame in whole points.
    const YoyoScrollFrontView::Reach reach { 120, 17, 10 };
    // For the centred case, the item's middle is 960, and 182.5 to its left gives 777.5, expected
    // as 777; the top is the screen's top, and the height of 227.5 is expected as 228.
    const Rect screen(0, 0, 1920, 1080);
    const Rect second(1920, -200, 1280, 1024);
    // Frames shift to stay on the screen: a middle at 1903 would run past 1920, so x becomes 1920
    // - 365 = 1555. On the second screen x is its right edge of 3200 less 365. A screen narrower
    // than 365, an empty item or an off-screen item gives the whole screen.
    const struct {
        const char* name;
        Rect screen;
        Rect item;
        Rect expected;
    } cases[] = {
        { "centred on the item", screen, Rect(943, 1, 34, 22), Rect(777, 0, 365, 228) },
        { "near the left edge: shifted, not cut", screen, Rect(0, 1, 34, 22),
            Rect(0, 0, 365, 228) },
        { "near the right edge", screen, Rect(1886, 1, 34, 22), Rect(1555, 0, 365, 228) },
        { "a second screen away from the origin", second, Rect(3150, -199, 34, 22),
            Rect(2835, -200, 365, 228) },
        { "a screen smaller than the reach", Rect(0, 0, 300, 200), Rect(100, 0, 20, 20),
            Rect(0, 0, 300, 200) },
        { "item not yet known: the whole screen", screen, Rect(), screen },
        { "item on another screen: the whole screen", screen, Rect(2000, 1, 34, 22), screen },
    };
    for (const auto& c : cases) {
        const Rect frame = YoyoScrollFrontView::windowFrame(c.screen, c.item, reach);
        EXPECT_EQ(frame, c.expected) << c.name;
        // The open card, kept on the screen, stands in the window as on the whole screen.
        const double width = Model::maxWidth;
        const double left
            = std::clamp(c.item.midX() - width / 2, c.screen.minX(), c.screen.maxX() - width);
        if (c.screen.width() >= width) {
            EXPECT_GE(left, frame.minX()) << c.name;
            EXPECT_LE(left + width, frame.maxX()) << c.name;
        }
    }
}

// The collapse's schedule: each step once, in order, when its time has come, however the
// time is sampled; a second begin while one runs starts nothing.
TEST(ScrollCardCollapse, HandsOutEachStepOnceWhenItsTimeHasCome)
{
    using Step = ScrollCardCollapse::Step;
    // The first step, hideControls, comes from begin itself; advance hands out the rest by the
    // times it is given.
    struct Case {
        const char* name;
        std::vector<double> times;
        std::vector<Step> steps; // after the first, which the begin gives
    };
    // Going by the cases, the label goes at 0.1, the icon shrink is due by 0.16 and the reset at
    // resetAt, which lies after 0.2; one late time yields every step due, and an earlier time
    // after a later one yields nothing.
    const Case cases[] = {
        { "nothing before 0.1 s", { 0, 0.05, 0.099 }, {} },
        { "the label at 0.1", { 0.1 }, { Step::hideLabel } },
        { "frame by frame", { 0.05, 0.1, 0.12, 0.15, 0.2, 0.35, 0.4 },
            { Step::hideLabel, Step::shrinkToIcon, Step::resetTranslation } },
        { "a late frame takes every step due, in order", { 0.16 },
            { Step::hideLabel, Step::shrinkToIcon } },
        { "the end at once (a delta cut it short)", { ScrollCardCollapse::resetAt },
            { Step::hideLabel, Step::shrinkToIcon, Step::resetTranslation } },
        { "time going back takes nothing again", { 0.2, 0.1, 0.15 },
            { Step::hideLabel, Step::shrinkToIcon } },
    };
    for (const auto& c : cases) {
        ScrollCardCollapse collapse;
        EXPECT_FALSE(collapse.isCollapsing()) << c.name;
        EXPECT_EQ(collapse.begin(), Step::hideControls) << c.name;
        EXPECT_EQ(collapse.begin(), std::nullopt) << c.name << ": one collapse at a time";
        std::vector<Step> steps;
        for (double time : c.times)
            for (Step step : collapse.advance(time))
                steps.push_back(step);
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_TRUE(collapse.isCollapsing()) << c.name << ": until it is ended";
        // awaitsRest is true once all three timed steps are out.
        EXPECT_EQ(collapse.awaitsRest(), c.steps.size() == 3) << c.name;
        // Only end stops a running collapse; handing out the last step does not.
        collapse.end();
        EXPECT_FALSE(collapse.isCollapsing()) << c.name;
        EXPECT_TRUE(collapse.advance(1).empty()) << c.name << ": nothing once ended";
        EXPECT_EQ(collapse.begin(), Step::hideControls) << c.name << ": the next one starts";
    }
}

// Each step changes the card's model as its own function does.
TEST(ScrollCardCollapse, EachStepIsTheModelsOwn)
{
    using Step = ScrollCardCollapse::Step;
    // The height stays 16 here, so T = 8 + 25 = 33, and a delta of 30, tenfold 300, carries the
    // card past every stage.
    const Model open = [] {
        Model model(Size { 16, 16 }, 25);
        model.update(Size { 0, 30 });
        return model;
    }();
    const std::pair<Step, void (Model::*)()> steps[] = {
        { Step::hideControls, &Model::hideControls },
        { Step::hideLabel, &Model::hideLabel },
        { Step::shrinkToIcon, &Model::shrinkToIcon },
        { Step::resetTranslation, &Model::resetTranslation },
    };
    // Applying a step through collapse must leave the model equal to a copy on which the step's
    // own function ran, and different from the open card.
    for (const auto& [step, own] : steps) {
        Model byStep = open;
        byStep.collapse(step);
        Model byOwn = open;
        (byOwn.*own)();
        EXPECT_EQ(byStep, byOwn) << int(step);
        EXPECT_NE(byStep, open) << int(step) << ": the step changes the open card";
    }
}
