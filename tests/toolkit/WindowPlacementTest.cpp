/*
 * Checks where a window is placed against an anchor and how frames move between windows. The table
 * test drives placedFrame directly, with WindowValet's spacing and an optional screen to keep
 * inside. The widget tests show real panel windows and build a ViewToWindowConverter from a view.
 * They then let WindowValet position one window against another and attach it as a child. The
 * fixture flushes deferred deletions after each test.
 */
#include "toolkit/WindowPlacement.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "toolkit/ViewToWindowConverter.hpp"
#include "toolkit/WindowValet.hpp"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace tidemark {

// Prints a Rect in gtest failure messages. It is declared in the shared test header so other
// toolkit tests can use it.
void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// placed supplies the size to keep, anchor is the rectangle placed against, and screen, when set,
// is the area the result is kept inside.
struct PlacementCase {
    const char* name;
    Rect placed;
    Rect anchor;
    RectEdge edge;
    std::optional<Rect> screen;
    Rect expected;
};

// y grows downwards: `maxY` is below the anchor, `minY` above it.
const Rect fullHd { 0, 0, 1920, 1080 };

TEST(WindowPlacement, PlacesAgainstTheAnchorAndKeepsOnScreen)
{
    // Each expected frame centres on the anchor and steps 6 points past the chosen edge. In the
    // first case the anchor's centre is 1000 + 12 = 1012, so x is 1012 − 150 = 862 and y is 180 +
    // 30 + 6 = 216. At the right end, x 1752 would reach 2052, past 1920, so x moves to 1620.
    const PlacementCase cases[] = {
        { "popover below an icon: centred, 6 points under it", { 0, 0, 300, 200 },
            { 1000, 180, 24, 30 }, RectEdge::maxY, fullHd, { 862, 216, 300, 200 } },
        { "icon at the right end: shifted left to the screen edge, y kept", { 0, 0, 300, 200 },
            { 1890, 180, 24, 30 }, RectEdge::maxY, fullHd, { 1620, 216, 300, 200 } },
        { "icon at the left end: shifted right to the screen edge", { 0, 0, 300, 200 },
            { 0, 0, 24, 24 }, RectEdge::maxY, fullHd, { 0, 30, 300, 200 } },
        { "above the anchor", { 0, 0, 100, 50 }, { 500, 500, 20, 20 }, RectEdge::minY, fullHd,
            { 460, 444, 100, 50 } },
        { "left of the anchor", { 0, 0, 100, 50 }, { 500, 500, 20, 20 }, RectEdge::minX, fullHd,
            { 394, 485, 100, 50 } },
        { "right of the anchor", { 0, 0, 100, 50 }, { 500, 500, 20, 20 }, RectEdge::maxX, fullHd,
            { 526, 485, 100, 50 } },
        { "below the bottom of the screen: lifted onto it", { 0, 0, 300, 200 },
            { 800, 1000, 24, 30 }, RectEdge::maxY, fullHd, { 662, 880, 300, 200 } },
        { "no screen under the pointer: not kept inside anything", { 0, 0, 300, 200 },
            { 1890, 180, 24, 30 }, RectEdge::maxY, std::nullopt, { 1752, 216, 300, 200 } },
        { "wider than the screen: both corrections, each on the unshifted frame", { 0, 0, 200, 50 },
            { 40, 0, 20, 20 }, RectEdge::maxY, Rect { 0, 0, 100, 1080 }, { -50, 26, 200, 50 } },
        { "the given size wins over the old origin", { 700, 700, 300, 200 }, { 1000, 180, 24, 30 },
            RectEdge::maxY, fullHd, { 862, 216, 300, 200 } },
    };
    // On the 100-point screen the centred x is −50, and the expected frame keeps it, while y is 0
    // + 20 + 6 = 26. The last case's origin of (700, 700) is ignored.
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            placedFrame(c.placed, c.anchor, c.edge, WindowValet::spacing, c.screen), c.expected);
    }
}

TEST(WindowPlacement, AFrameAlreadyOnScreenComesBackUnchanged)
{
    // Fractional coordinates show that keptInside does not round a frame that needs no move.
    const Rect inside { 10.25, 20.5, 300, 200 };
    EXPECT_EQ(inside.keptInside(fullHd), inside);
}

class WindowPlacementWidgets : public testing::Test {
protected:
    void TearDown() override
    {
        // Runs any deleteLater posted during the test before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Waits for exposure so the geometry and the mapping to the screen are in effect when the test
    // reads them.
    static WindowRef shownWindow(const QRect& geometry)
    {
        WindowRef window = makeWindow<Window>(WindowKind::panel);
        window->setGeometry(geometry);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
};

TEST_F(WindowPlacementWidgets, AViewOutsideAnyWindowGivesNoConverterAndPlacesNothing)
{
    QWidget loose;
    // A widget with no window of this program above it, or a null view, gives no converter.
    EXPECT_FALSE(ViewToWindowConverter::make(&loose));
    EXPECT_FALSE(ViewToWindowConverter::make(nullptr));

    WindowRef window = shownWindow({ 100, 100, 200, 100 });
    const QRect before = window->geometry();
    WindowValet valet(&loose, window->contentView());
    valet.positionWindow(std::nullopt, RectEdge::maxY);
    // With no converter for its source view, the valet leaves the window's geometry as it was.
    EXPECT_EQ(window->geometry(), before);

    WindowValet reverse(window->contentView(), &loose);
    reverse.setAttachWindows(true);
    // The flag is recorded even though no child window can be attached.
    EXPECT_TRUE(reverse.attachWindows());
    EXPECT_TRUE(window->childWindows().empty());
}

TEST_F(WindowPlacementWidgets, ConvertsAFrameBetweenWindowsThroughTheScreen)
{
    WindowRef source = shownWindow({ 100, 50, 200, 100 });
    WindowRef target = shownWindow({ 20, 10, 400, 300 });
    auto* icon = new QWidget(source->contentView());
    icon->setGeometry(30, 5, 24, 22);

    const auto converter = ViewToWindowConverter::make(icon);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->window, source.get());
    // The converter's frame is the icon's geometry within the source content view.
    EXPECT_EQ(converter->frame, Rect(30, 5, 24, 22));
    // Source content origin (100, 50) on screen, target content origin (20, 10).
    EXPECT_EQ(converter->convertTo(target.get()), Rect(110, 45, 24, 22));
    // The other way: the converter's frame taken as lying in the source.
    const ViewToWindowConverter overlay { { 30, 5, 24, 22 }, target.get() };
    // convertFrom takes the stored frame as lying in the given window and maps it into the
    // converter's window. The result therefore matches convertTo in the opposite direction.
    EXPECT_EQ(overlay.convertFrom(source.get()), Rect(110, 45, 24, 22));
    // Converting back into the source removes the offset of (100 − 20, 50 − 10) = (80, 40).
    EXPECT_EQ((ViewToWindowConverter { { 110, 45, 24, 22 }, target.get() }).convertTo(source.get()),
        Rect(30, 5, 24, 22));
}

TEST_F(WindowPlacementWidgets, ValetPlacesThePlacedWindowAgainstTheAnchorWindow)
{
    WindowRef anchor = shownWindow({ 200, 40, 24, 30 });
    WindowRef placed = makeWindow<Window>(WindowKind::panel);
    // Only the size matters here, since the expectation passes placedFrame an origin of zero.
    placed->resize(120, 80);

    WindowValet valet(anchor->contentView(), placed->contentView());
    ASSERT_EQ(valet.window(), placed.get());
    ASSERT_EQ(valet.sourceWindow(), anchor.get());
    valet.positionWindow(std::nullopt, RectEdge::maxY);

    // The expectation uses the screen under the pointer, or none if no screen is found there.
    std::optional<Rect> screen;
    if (const auto underMouse = Screen::underMouse())
        screen = underMouse->frame();
    EXPECT_EQ(placed->frame(),
        placedFrame({ 0, 0, 120, 80 }, anchor->frame(), RectEdge::maxY, 6, screen));

    valet.setAttachWindows(true);
    // Attaching makes the placed window the anchor's only child, and detaching leaves the anchor
    // with none.
    EXPECT_EQ(anchor->childWindows(), std::vector<Window*> { placed.get() });
    valet.setAttachWindows(false);
    EXPECT_TRUE(anchor->childWindows().empty());
}

} // namespace
} // namespace tidemark
