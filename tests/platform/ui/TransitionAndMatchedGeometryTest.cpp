/*
 * Drives animated views on a ManualFrameClock, so the test steps every frame itself. The fixture
 * installs the clock before each test and clears it afterwards. A change wrapped in withAnimation
 * starts a motion that moves only when the test calls runFrames, advance or runUntilIdle, while
 * the same change made outside it lands at once. The tests cover a TransitionPresenter showing and
 * hiding a widget through its TransitionEffect, how that effect paints, frames published and
 * followed through a MatchedGeometryNamespace (also across two windows), and a Window sliding to a
 * new frame.
 */
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/MatchedGeometryEffect.hpp"
#include "platform/ui/MatchedGeometryNamespace.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/TransitionEffect.hpp"
#include "platform/ui/TransitionPresenter.hpp"
#include "platform/ui/Window.hpp"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

class AnimatedViews : public testing::Test {
protected:
    // Installed before any widget animates, so motions started in the test run on this clock and
    // their in-between values come out the same on every run.
    void SetUp() override { setFrameClock(&clock); }
    void TearDown() override
    {
        // Cleared before the fixture's clock member is destroyed, so the frame clock is not left
        // pointing at it; the deferred deletes are then flushed so objects queued with deleteLater
        // in this test are gone before the next one starts.
        setFrameClock(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualFrameClock clock;
};

TEST_F(AnimatedViews, InsertionFadesAndSlidesInAndRemovalHidesOnlyWhenItHasFinished)
{
    QWidget container;
    container.resize(300, 200);
    auto* card = new QWidget(&container);
    card->setGeometry(10, 10, 100, 50);
    // Hidden first, so the presenter starts out not presented, as the assertion below checks.
    card->hide();
    container.show();

    TransitionPresenter presenter(
        card, Transition::fade().combined(Transition::move(RectEdge::minY)));
    ASSERT_FALSE(presenter.isPresented());
    auto* effect = dynamic_cast<TransitionEffect*>(card->graphicsEffect());
    ASSERT_NE(effect, nullptr);

    withAnimation(Animation::easeOut(0.2), [&] { presenter.setPresented(true); });
    EXPECT_TRUE(card->isVisible()) << "shown at once, from its removed look";
    EXPECT_EQ(effect->appearance().opacity, 0);
    // Three frames of 1/60 s are 0.05 s of the 0.2 s ease-out, so the card is neither clear nor
    // fully shown yet.
    clock.runFrames(3);
    const TransitionAppearance midway = effect->appearance();
    EXPECT_GT(midway.opacity, 0);
    EXPECT_LT(midway.opacity, 1);
    // The move from minY gives a negative offset, above the card's place, and the test bounds it
    // by -50, the card's height.
    EXPECT_LT(midway.offset.height, 0) << "still above its place";
    EXPECT_GT(midway.offset.height, -50);
    clock.runUntilIdle();
    EXPECT_TRUE(effect->appearance().isIdentity());

    withAnimation(Animation::easeIn(0.2), [&] { presenter.setPresented(false); });
    clock.runFrames(3);
    EXPECT_TRUE(card->isVisible()) << "stays while it fades out";
    // Turned round in mid-removal: it comes back from where it stood and is never hidden.
    withAnimation(Animation::spring(), [&] { presenter.setPresented(true); });
    clock.runUntilIdle();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(effect->appearance().isIdentity());

    withAnimation(Animation::easeIn(0.2), [&] { presenter.setPresented(false); });
    clock.runUntilIdle();
    // Only when the removal has run to its end is the card hidden, and its effect then rests at
    // opacity 0.
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(effect->appearance().opacity, 0);

    presenter.setPresented(true);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(effect->appearance().isIdentity()) << "outside a transaction it jumps";
    presenter.setPresented(false);
    EXPECT_FALSE(card->isVisible());
}

// Given whether it is presented, a presenter shows and hides the widget alike whatever it does
// with the effect at rest; only where the effect is taken off at rest does a resting widget,
// in place or away, draw itself plainly, and then it takes an effect again for each motion.
TEST_F(AnimatedViews, APresenterTakesTheEffectOffAtRestOnlyWhenAskedAndShowsAndHidesAlike)
{
    using EffectAtRest = TransitionPresenter::EffectAtRest;
    struct Case {
        const char* name;
        EffectAtRest atRest;
        bool presented;
    };
    // Each of the two resting policies is tried once starting presented and once starting away.
    for (const Case& c : { Case { "kept, presented", EffectAtRest::kept, true },
             Case { "kept, away", EffectAtRest::kept, false },
             Case { "removed, presented", EffectAtRest::removed, true },
             Case { "removed, away", EffectAtRest::removed, false } }) {
        SCOPED_TRACE(c.name);
        const bool kept = c.atRest == EffectAtRest::kept;
        QWidget container;
        container.resize(300, 200);
        auto* card = new QWidget(&container);
        card->setGeometry(10, 10, 100, 50);
        container.show();
        // Read afresh each time: with EffectAtRest::removed the widget's effect comes and goes
        // between steps, so a pointer taken once could be stale.
        const auto effect
            = [card] { return dynamic_cast<TransitionEffect*>(card->graphicsEffect()); };

        // Told, not taken from the widget, which is shown either way.
        TransitionPresenter presenter(card, Transition::fade(), c.presented, c.atRest);
        EXPECT_EQ(presenter.isPresented(), c.presented);
        EXPECT_EQ(card->isVisible(), c.presented) << "a widget not presented is hidden at once";
        EXPECT_EQ(effect() != nullptr, kept) << "at rest";

        // Goes away from the starting state and then back, so every case runs one insertion and
        // one removal.
        for (const bool presented : { !c.presented, c.presented }) {
            SCOPED_TRACE(presented ? "inserted" : "removed");
            withAnimation(Animation::easeOut(0.2), [&] { presenter.setPresented(presented); });
            ASSERT_NE(effect(), nullptr) << "in motion from its first frame";
            // On its first frame an insertion starts clear and a removal starts fully shown.
            EXPECT_EQ(effect()->appearance().opacity, presented ? 0 : 1);
            EXPECT_TRUE(card->isVisible());
            clock.runFrames(3);
            ASSERT_NE(effect(), nullptr);
            EXPECT_GT(effect()->appearance().opacity, 0);
            EXPECT_LT(effect()->appearance().opacity, 1);
            clock.runUntilIdle();
            EXPECT_EQ(card->isVisible(), presented);
            if (presented) {
                // Once an insertion has come to rest, only a kept effect is still attached.
                EXPECT_EQ(effect() != nullptr, kept) << "in place";
                if (kept)
                    EXPECT_TRUE(effect()->appearance().isIdentity());
            } else if (kept) {
                ASSERT_NE(effect(), nullptr);
                EXPECT_EQ(effect()->appearance().opacity, 0);
            }
        }

        // Outside a transaction it jumps, to the same resting look.
        presenter.setPresented(!c.presented, std::nullopt);
        EXPECT_EQ(card->isVisible(), !c.presented);
        if (!c.presented)
            EXPECT_EQ(effect() != nullptr, kept) << "in place after a jump";
    }
}

TEST_F(AnimatedViews, TransitionEffectDrawsTheWidgetFadedAndScaled)
{
    QWidget container;
    container.resize(100, 100);
    container.setAutoFillBackground(true);
    container.setPalette(QPalette(Qt::white));
    auto* square = new QWidget(&container);
    square->setGeometry(0, 0, 100, 100);
    square->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    square->setPalette(palette);
    auto* effect = new TransitionEffect(square);
    square->setGraphicsEffect(effect);
    // At progress 0.5, fade plus scaled(0) gives half opacity and half size: the black 100×100
    // square is drawn 50×50 around the centre, over the white container.
    effect->setAppearance(Transition::fade().combined(Transition::scaled(0)).appearance(0.5, {}));

    const QImage image = container.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white))
        << "the corner lies outside the half-size square";
    const QColor centre = image.pixelColor(50, 50);
    // Black at half opacity over white gives red near 127; the test allows 100 to 155.
    EXPECT_GT(centre.red(), 100) << "half transparent over white";
    EXPECT_LT(centre.red(), 155);
}

TEST_F(AnimatedViews, FollowersTakeThePublishedFrameAtOnceFirstThenAnimateToNewOnes)
{
    MatchedGeometryNamespace space;
    std::vector<Rect> followed;
    auto token = space.follow("blob", [&](const Rect& r) { followed.push_back(r); });
    // Nothing has been published under this name yet, so there is no frame.
    EXPECT_FALSE(space.frame("blob"));

    withAnimation(Animation::spring(), [&] { space.publish("blob", { 10, 10, 20, 20 }); });
    EXPECT_EQ(followed, (std::vector<Rect> { Rect(10, 10, 20, 20) }))
        << "the first frame places at once, animation or not";
    EXPECT_TRUE(space.hasSource("blob"));

    withAnimation(Animation::linear(0.2), [&] { space.publish("blob", { 110, 10, 40, 20 }); });
    // Six frames of 1/60 s are 0.1 s, half of the 0.2 s linear motion: x goes from 10 to 110, so
    // 60 midway, and width from 20 to 40, so 30.
    clock.runFrames(6);
    EXPECT_NEAR(space.frame("blob")->x(), 60, 1e-9);
    EXPECT_NEAR(space.frame("blob")->width(), 30, 1e-9);
    clock.runUntilIdle();
    EXPECT_EQ(followed.back(), Rect(110, 10, 40, 20));

    space.withdraw("blob");
    EXPECT_FALSE(space.hasSource("blob"));
    EXPECT_EQ(space.frame("blob"), Rect(110, 10, 40, 20)) << "followers stay where it was last";

    std::vector<Rect> late;
    auto lateToken = space.follow("blob", [&](const Rect& r) { late.push_back(r); });
    EXPECT_EQ(late, (std::vector<Rect> { Rect(110, 10, 40, 20) }))
        << "a late follower starts there";
}

TEST_F(AnimatedViews, WidgetFollowsASourceInAnotherWindowThroughScreenCoordinates)
{
    WindowRef front = makeWindow<Window>(WindowKind::panel);
    WindowRef back = makeWindow<Window>(WindowKind::panel);
    front->setGeometry(100, 100, 300, 200);
    back->setGeometry(50, 40, 400, 300);
    front->show();
    back->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(back.get()));

    MatchedGeometryNamespace space;
    auto* card = new QWidget(front->contentView());
    card->setGeometry(20, 30, 120, 60);
    card->show();
    // The card, passed true, is the source; the blob, passed false, takes the card's frame.
    new MatchedGeometryEffect(card, space, "card", true);
    auto* blob = new QWidget(back->contentView());
    blob->show();
    new MatchedGeometryEffect(blob, space, "card", false);

    const QPoint cardOnScreen = card->mapToGlobal(QPoint(0, 0));
    // The two windows have different screen origins, so the blob matches the card on screen, not
    // in its own window's coordinates.
    EXPECT_EQ(blob->mapToGlobal(QPoint(0, 0)), cardOnScreen);
    EXPECT_EQ(blob->size(), QSize(120, 60));

    withAnimation(Animation::easeInOut(0.2), [&] { card->setGeometry(60, 30, 120, 60); });
    EXPECT_EQ(blob->mapToGlobal(QPoint(0, 0)), cardOnScreen) << "it moves on the clock";
    clock.runUntilIdle();
    EXPECT_EQ(blob->mapToGlobal(QPoint(0, 0)), card->mapToGlobal(QPoint(0, 0)));
}

TEST_F(AnimatedViews, WindowSlidesToTheLastFrameItWasGivenAndAPlainMoveStopsTheSlide)
{
    WindowRef window = makeWindow<Window>(WindowKind::panel);
    window->setFrame({ 100, 100, 200, 100 });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    window->setFrame({ 400, 100, 200, 100 }, true);
    clock.runFrames(3);
    // Three frames into the slide from x 100 to 400, the window stands strictly between the two.
    const double midway = window->frame().x();
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 400);
    // A second move in mid-slide: one motion turns towards it, nothing races.
    window->setFrame({ 300, 300, 250, 120 }, true);
    // One frame after the second target is given, x has moved on from midway towards 300 and has
    // not restarted from 100.
    clock.advance(1.0 / 60);
    EXPECT_LE(window->frame().x(), midway) << "from where it stood, not from the start";
    EXPECT_GE(window->frame().x(), 300);
    clock.runUntilIdle();
    // The slide ends exactly on the last frame given, size included.
    EXPECT_EQ(window->frame(), Rect(300, 300, 250, 120));

    window->setFrame({ 0, 0, 200, 100 }, true);
    clock.runFrames(2);
    // A setFrame without the animate flag places the window at once and leaves the clock idle.
    window->setFrame({ 500, 500, 200, 100 });
    EXPECT_EQ(window->frame(), Rect(500, 500, 200, 100));
    EXPECT_FALSE(clock.isRunning()) << "the plain move ended the slide";
    // Further frames must not resume the slide that was ended.
    clock.runFrames(20);
    EXPECT_EQ(window->frame(), Rect(500, 500, 200, 100));

    // Moved by other means, a window slides from where it really stands.
    window->move(10, 10);
    // The slide starts from x 10, where move put the window, not from 500, the frame last given.
    window->setFrame({ 20, 10, 200, 100 }, true);
    clock.advance(1.0 / 60);
    EXPECT_GE(window->frame().x(), 10);
    EXPECT_LE(window->frame().x(), 20);
    clock.runUntilIdle();

    window->hide();
    window->setFrame({ 700, 20, 200, 100 }, true);
    EXPECT_EQ(window->frame(), Rect(700, 20, 200, 100)) << "a hidden window moves at once";
}

} // namespace
} // namespace tidemark
