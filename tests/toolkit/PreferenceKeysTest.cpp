/*
 * Checks how values that views publish under a preference key reach a reader registered on an
 * ancestor with onPreferenceChange. Each test builds a Tree and adds publishing children to its
 * container. It then turns the event loop with settleUntil until the expected value is heard, and
 * with settleUntilIdle so that any further delivery would land before the recorded values are
 * counted. The tests cover the defaults with no publisher, which of several frames wins, what
 * moving and resizing change, and that a reader hears only changes.
 */
#include "toolkit/PreferenceKeys.hpp"

#include "ToolkitTesting.hpp"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace tidemark {

// Lets gtest show a Size in a failed expectation as, say, "30 x 20" rather than as raw bytes.
static void PrintTo(const Size& s, std::ostream* os)
{
    *os << s.width << " x " << s.height;
}

namespace {

using test::settleUntil;
using test::settleUntilIdle;

// A window with a container whose children publish, and what the container reads.
struct Tree {
    QWidget window;
    QWidget* container = new QWidget(&window);
    // Every value the container's readers are handed, in order of arrival; the tests compare whole
    // sequences so that extra deliveries show.
    std::vector<FramePreferenceKey::Value> frames;
    std::vector<Size> sizes;

    Tree()
    {
        window.resize(300, 300);
        // The container sits at (10, 20) in the window, so a child at (30, 40) has the window
        // frame (40, 60).
        container->setGeometry(10, 20, 200, 200);
        // Shown without appearing on screen, so geometry and events are live while nothing is
        // drawn to the display.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        // The readers are installed after the window is shown; the tests wait for the first
        // delivery rather than assuming one already arrived.
        onPreferenceChange<FramePreferenceKey>(
            container, [this](const FramePreferenceKey::Value& v) { frames.push_back(v); });
        onPreferenceChange<SizePreferenceKey>(
            container, [this](const Size& s) { sizes.push_back(s); });
    }
    QWidget* child(QRect geometry)
    {
        // Parented to the container, which deletes it with the tree; shown so that it takes part
        // in layout and publishing.
        auto* w = new QWidget(container);
        w->setGeometry(geometry);
        w->show();
        return w;
    }
};

TEST(PreferenceKeys, WithoutPublishersTheReaderHearsTheDefaults)
{
    Tree tree;
    ASSERT_TRUE(settleUntil([&] { return !tree.frames.empty() && !tree.sizes.empty(); },
        "the reader hearing the defaults"));
    // Turning the loop until idle lets a second, redundant delivery show up in the vectors below.
    ASSERT_TRUE(settleUntilIdle("a second hearing, if any"));
    EXPECT_EQ(tree.frames, (std::vector<FramePreferenceKey::Value> { std::nullopt }));
    EXPECT_EQ(tree.sizes, (std::vector<Size> { Size {} }));
}

TEST(PreferenceKeys, TheLastPresentFrameInTreeOrderWins)
{
    Tree tree;
    QWidget* first = tree.child({ 5, 5, 10, 10 });
    QWidget* second = tree.child({ 30, 40, 20, 10 });
    // Both publish their window frame; the second comes later in tree order and so wins.
    applyGlobalFrameModifier(first);
    applyGlobalFrameModifier(second);
    // A third publishes an absent frame after them: it erases nothing.
    setPreference<FramePreferenceKey>(tree.child({ 0, 0, 1, 1 }), std::nullopt);
    ASSERT_TRUE(settleUntil([&] { return !tree.frames.empty(); }, "the frames gathered"));
    ASSERT_TRUE(settleUntilIdle("a second gathering, if any"));
    EXPECT_EQ(tree.frames.back(), Rect(40, 60, 20, 10)) << "the second, in window coordinates";
    EXPECT_EQ(tree.frames.size(), 1u) << "gathered once for the whole turn";
}

TEST(PreferenceKeys, MovingChangesTheGlobalFrameResizingChangesEverything)
{
    Tree tree;
    QWidget* global = tree.child({ 5, 5, 10, 10 });
    // A child of the global publisher, so its local frame stays relative to it and the container's
    // move below leaves it alone.
    QWidget* local = new QWidget(global);
    local->setGeometry(0, 0, 10, 10);
    local->show();
    std::vector<FramePreferenceKey::Value> globalFrames;
    std::vector<FramePreferenceKey::Value> localFrames;
    applyGlobalFrameModifier(global);
    applyLocalFrameModifier(local);
    applySizeModifier(local);
    // Readers on the publishers themselves; the one on global hears what global and its content
    // gather together.
    onPreferenceChange<FramePreferenceKey>(
        global, [&](const FramePreferenceKey::Value& v) { globalFrames.push_back(v); });
    onPreferenceChange<FramePreferenceKey>(
        local, [&](const FramePreferenceKey::Value& v) { localFrames.push_back(v); });
    ASSERT_TRUE(settleUntil([&] { return !localFrames.empty() && !tree.sizes.empty(); },
        "the local frame and the size heard"));
    ASSERT_TRUE(settleUntilIdle("the first frames gathered"));
    EXPECT_EQ(localFrames.back(), Rect(0, 0, 10, 10));
    EXPECT_EQ(tree.sizes.back(), (Size { 10, 10 }));

    // The container moves inside the window: only the window frame changes.
    tree.container->move(50, 50);
    // Global sits at (5, 5) in the container, which is now at (50, 50), so its window frame
    // becomes (55, 55, 10, 10).
    ASSERT_TRUE(settleUntil(
        [&] { return !tree.frames.empty() && tree.frames.back() == Rect(55, 55, 10, 10); },
        "the moved window frame heard"));
    ASSERT_TRUE(settleUntilIdle("a local frame after the move, if any"));
    EXPECT_EQ(tree.frames.back(), Rect(55, 55, 10, 10)) << "reported by the global publisher";
    EXPECT_EQ(localFrames.size(), 1u) << "the local frame did not change";

    // Both are resized so that every key changes: the local frame, the size and both window
    // frames.
    local->resize(30, 20);
    global->resize(30, 20);
    ASSERT_TRUE(settleUntil(
        [&] { return !globalFrames.empty() && globalFrames.back() == Rect(55, 55, 30, 20); },
        "the resized frames heard"));
    ASSERT_TRUE(settleUntilIdle("the resized frames gathered"));
    EXPECT_EQ(localFrames.back(), Rect(0, 0, 30, 20));
    EXPECT_EQ(tree.sizes.back(), (Size { 30, 20 }));
    EXPECT_EQ(tree.frames.back(), Rect(55, 55, 30, 20));
    EXPECT_EQ(globalFrames.back(), Rect(55, 55, 30, 20))
        << "a view's own frame comes after its content's local frame";
}

TEST(PreferenceKeys, TheReaderHearsOnlyChanges)
{
    Tree tree;
    QWidget* view = tree.child({ 5, 5, 10, 10 });
    // The returned writer is the handle to this published value; deleting it below withdraws the
    // value.
    PreferenceWriter* size = setPreference<SizePreferenceKey>(view, Size { 1, 2 });
    ASSERT_TRUE(settleUntil(
        [&] {
            return !tree.sizes.empty() && tree.sizes.back() == Size { 1, 2 };
        },
        "the published size heard"));
    // Publishing an equal value again must not produce a second delivery.
    setPreference<SizePreferenceKey>(view, Size { 1, 2 });
    ASSERT_TRUE(settleUntilIdle("the same size published again"));
    EXPECT_EQ(tree.sizes, (std::vector<Size> { Size { 1, 2 } }));
    delete size;
    // With its only publisher gone, the reader falls back to the default Size.
    ASSERT_TRUE(settleUntil(
        [&] { return tree.sizes.back() == Size {}; }, "the size gone with its publisher"));
    EXPECT_EQ(tree.sizes.back(), Size {}) << "a publisher that goes takes its value with it";
}

} // namespace
} // namespace tidemark
