#include "platform/ui/Window.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/X11Compositing.hpp"

#include "support/SettleUntil.hpp"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QDeadlineTimer>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/ui/ApplicationDelegate.hpp"
#include "support/X11Case.hpp"

#ifdef TIDEMARK_HAVE_XCB
#include "support/StandInCompositor.hpp"
#endif

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef TIDEMARK_HAVE_XCB_SHAPE
#include <xcb/shape.h>
#endif

namespace tidemark {
namespace {

using test::settleUntil;
using test::settleUntilIdle;

TEST(WindowTraits, MapToTheWindowFlagsOfEachKind)
{
    struct Case {
        const char* name;
        WindowTraits traits;
        Qt::WindowFlags expected;
    };
    const Qt::WindowFlags frameless = Qt::Tool | Qt::FramelessWindowHint;
    const Case cases[] = {
        { "normal window", { WindowKind::normal, WindowLevel::normal, false, true, true },
            Qt::Window },
        { "tool panel", { WindowKind::panel, WindowLevel::floating, false, true, true },
            frameless | Qt::WindowStaysOnTopHint },
        { "overlay that ignores the mouse",
            { WindowKind::overlay, WindowLevel::status, true, false, false },
            frameless | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint },
        { "overlay that takes the keyboard",
            { WindowKind::overlay, WindowLevel::status, false, true, false },
            frameless | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint },
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtWindowFlags(c.traits), c.expected) << c.name;
}

TEST(Window, OverlayIsTranslucentAndNeverActivatesByDefault)
{
    Window overlay(WindowKind::overlay);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(overlay.appearsInTaskbar());
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_QuitOnClose));
}

TEST(Window, ChangingInputTransparencyOfAShownWindowKeepsItShownInPlace)
{
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(40, 30, 200, 100));
    overlay.orderFrontRegardless();
    ASSERT_TRUE(overlay.isVisible());

    overlay.setIgnoresMouseEvents(true);
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    ASSERT_NE(overlay.windowHandle(), nullptr);
    EXPECT_TRUE(overlay.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.frame(), Rect(40, 30, 200, 100));

    overlay.setIgnoresMouseEvents(false);
    EXPECT_FALSE(overlay.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(overlay.isVisible());

    overlay.setCanBecomeKey(true);
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_ShowWithoutActivating));
}

// A titled window fits the work area it is shown in: a content larger than the room there is
// bounded by it, and a window shown or moved outside the area comes back inside whenever the
// window is fitted again (its frame known, the area changed, the content's wish changed). A
// content that fits keeps its own size.
TEST(Window, ATitledWindowFitsTheWorkAreaItIsShownIn)
{
    Window window(WindowKind::normal);
    const std::optional<QRect> area = window.workArea();
    ASSERT_TRUE(area && !area->isEmpty());
    const struct {
        const char* name;
        QSize wanted;
        QSize expected;
    } cases[] = {
        { "larger than the area both ways", area->size() * 2, area->size() },
        { "taller only", QSize(200, area->height() + 300), QSize(200, area->height()) },
        { "smaller", QSize(200, 150), QSize(200, 150) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.setContentFit(Window::fixedContentFit(&window, c.wanted));
        EXPECT_EQ(window.size(), c.expected);
        EXPECT_EQ(window.contentRoom(), area->size()) << "no frame drawn around it here";
    }
    window.setContentFit(Window::fixedContentFit(&window, area->size() * 2));
    window.move(area->right() + 300, area->bottom() + 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(area->right() - 20, area->bottom() - 20);
    ASSERT_TRUE(test::settleUntil(
        [&] { return window.pos() == QPoint(area->right() - 20, area->bottom() - 20); },
        "the window moved off the area"));
    window.refitToWorkArea();
    ASSERT_TRUE(test::settleUntil(
        [&] { return area->contains(window.frameGeometry()); }, "the window back inside the area"));
    // Shown, with the frame the platform draws around it taken off the room.
    const QMargins frame = window.windowHandle()->frameMargins();
    EXPECT_EQ(window.size(), area->size().shrunkBy(frame));
    EXPECT_EQ(window.contentRoom(), area->size().shrunkBy(frame));
}

TEST(Window, InputRegionLimitsWhereTheWindowIsHit)
{
    Window front(WindowKind::overlay);
    front.setFrame(Rect(0, 0, 400, 300));
    front.setInputRegion(Rect(100, 50, 120, 80));
    EXPECT_EQ(front.mask(), QRegion(QRect(100, 50, 120, 80)));
    EXPECT_EQ(front.inputRegion(), std::optional<Rect>(Rect(100, 50, 120, 80)));

    front.setInputRegion(std::nullopt);
    EXPECT_TRUE(front.mask().isEmpty());

    // Set together, the input and painted regions land as when set one by one.
    const QRegion painted(QRect(90, 40, 140, 100));
    front.setRegions(Rect(100, 50, 120, 80), painted);
    EXPECT_EQ(front.mask(), QRegion(QRect(100, 50, 120, 80)));
    EXPECT_EQ(front.inputRegion(), std::optional<Rect>(Rect(100, 50, 120, 80)));
    EXPECT_EQ(front.paintedRegion(), std::optional<QRegion>(painted));
    front.setRegions(Rect(0, 0, 10, 10), painted);
    EXPECT_EQ(front.mask(), QRegion(QRect(0, 0, 10, 10))) << "only the input moved";
    front.setRegions(std::nullopt, std::nullopt);
    EXPECT_TRUE(front.mask().isEmpty());
    EXPECT_EQ(front.paintedRegion(), std::nullopt);
}

#ifdef TIDEMARK_HAVE_XCB
// The requests this program sent the X server while `change` ran, between two of the test's
// own.
unsigned requestsDuring(xcb_connection_t* c, const std::function<void()>& change)
{
    const unsigned before = xcb_get_input_focus(c).sequence;
    change();
    const unsigned after = xcb_get_input_focus(c).sequence;
    xcb_discard_reply(c, before);
    xcb_discard_reply(c, after);
    return after - before - 1;
}

// Needs an X server (without one, it runs on a virtual one of its own). An overlay moving by
// fractions of a pixel asks for the shapes it has: the server hears of them only when their pixels
// change, and again when the window shows again.
TEST(WindowX11, ShapesGoToTheServerOnlyWhenTheirPixelsChange)
{
    TIDEMARK_ON_X11();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    Window front(WindowKind::overlay);
    front.setFrame(Rect(0, 0, 400, 300));
    front.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));

    const QRegion painted(QRect(90, 40, 140, 100));
    EXPECT_GT(
        requestsDuring(c, [&] { front.setRegions(Rect(100.2, 50.1, 120, 80), painted); }), 0U);
    EXPECT_EQ(requestsDuring(c, [&] { front.setRegions(Rect(100.3, 49.9, 120, 80), painted); }), 0U)
        << "the same pixels";
    EXPECT_EQ(front.inputRegion(), std::optional<Rect>(Rect(100.3, 49.9, 120, 80)));
    EXPECT_GT(requestsDuring(c, [&] { front.setRegions(Rect(101, 50, 120, 80), painted); }), 0U);
    EXPECT_GT(requestsDuring(c,
                  [&] { front.setRegions(Rect(101, 50, 120, 80), painted + QRect(0, 0, 5, 5)); }),
        0U)
        << "the painted region grew";

    front.hide();
    EXPECT_GT(requestsDuring(c, [&] { front.show(); }), 0U);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    EXPECT_EQ(requestsDuring(c,
                  [&] { front.setRegions(Rect(101.2, 50, 120, 80), painted + QRect(0, 0, 5, 5)); }),
        0U);
}

// The window that has the keyboard asks for it only when it does not have it: a window that
// became key is often told to come to the front again (the settings report that they are
// shown, and showing them makes them key), and by the time it hears of it another window may
// have taken the keyboard (a question shown over it, whose focus the server already moved,
// while Qt still counts the settings active). Asking again would take the keyboard back, and
// the question's keys would go to the window behind. So fronting a key window, or activating
// the application that has it, sends the server no more than raising it does.
TEST(WindowX11, AKeyWindowFrontedAgainDoesNotAskForTheKeyboard)
{
    TIDEMARK_ON_X11();
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    Application application(qApp);
    Window settings(WindowKind::normal);
    settings.setFrame(Rect(100, 100, 300, 200));
    settings.makeKeyAndOrderFront();
    ASSERT_TRUE(settleUntil([&] { return settings.isKeyWindow(); }, "the settings key"));
    ASSERT_TRUE(settleUntilIdle("the settings shown"));

    const unsigned raising = requestsDuring(c, [&] {
        settings.raise();
        ASSERT_TRUE(settleUntilIdle("the settings raised"));
    });
    EXPECT_EQ(requestsDuring(c,
                  [&] {
                      settings.makeKeyAndOrderFront();
                      ASSERT_TRUE(settleUntilIdle("the settings fronted"));
                  }),
        raising)
        << "fronting the key window";
    EXPECT_EQ(requestsDuring(c,
                  [&] {
                      application.activate(true);
                      ASSERT_TRUE(settleUntilIdle("the application activated"));
                  }),
        raising)
        << "activating the application whose window is key";
    EXPECT_TRUE(settings.isKeyWindow());
}
#endif

#ifdef TIDEMARK_HAVE_XCB_SHAPE
// The rectangles of one of a shown window's shapes, as the X server holds them.
std::vector<QRect> serverShape(QWidget& window, xcb_shape_kind_t kind)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window.winId()), kind), nullptr);
    std::vector<QRect> rects;
    if (!reply)
        return rects;
    const xcb_rectangle_t* at = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        rects.emplace_back(at[i].x, at[i].y, at[i].width, at[i].height);
    std::free(reply);
    return rects;
}

// Without a compositing manager (as on Xvfb) an overlay is shaped to what it paints. The shapes
// must leave a window that ignores the mouse without input anywhere, however what it shows
// changes, and one that takes the mouse with input over its whole frame or its input region.
// The server counts device pixels: at ratio 2 each rectangle is twice as large.
void shapesKeepTheInputOfEachKindOfOverlay(int ratio)
{
    TIDEMARK_ON_X11(ratio);
    const auto device = [ratio](std::vector<QRect> rects) {
        for (QRect& rect : rects)
            rect = QRect(rect.topLeft() * ratio, rect.size() * ratio);
        return rects;
    };
    const QRegion painted = QRegion(QRect(90, 40, 140, 100)) + QRect(10, 10, 20, 20);
    const std::vector<QRect> paintedRects = device({ painted.begin(), painted.end() });
    Window back(WindowKind::overlay);
    back.setIgnoresMouseEvents(true);
    back.setFrame(Rect(0, 0, 400, 300));
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager blends overlays: nothing is shaped";

    back.setPaintedRegion(painted);
    EXPECT_EQ(serverShape(back, XCB_SHAPE_SK_BOUNDING), paintedRects);
    EXPECT_TRUE(serverShape(back, XCB_SHAPE_SK_INPUT).empty()) << "transparent for input";
    back.setPaintedRegion(QRegion(QRect(0, 0, 50, 50)));
    EXPECT_TRUE(serverShape(back, XCB_SHAPE_SK_INPUT).empty()) << "after a change of the shape";
    back.setPaintedRegion(std::nullopt);
    EXPECT_EQ(serverShape(back, XCB_SHAPE_SK_BOUNDING), device({ QRect(0, 0, 400, 300) }));
    EXPECT_TRUE(serverShape(back, XCB_SHAPE_SK_INPUT).empty()) << "with the shapes let go";

    Window front(WindowKind::overlay);
    front.setFrame(Rect(0, 0, 400, 300));
    front.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    front.setPaintedRegion(painted);
    EXPECT_EQ(serverShape(front, XCB_SHAPE_SK_INPUT), device({ QRect(0, 0, 400, 300) }));
    front.setRegions(Rect(100, 50, 120, 80), painted);
    EXPECT_EQ(serverShape(front, XCB_SHAPE_SK_INPUT), device({ QRect(100, 50, 120, 80) }));
    front.setRegions(Rect(100, 50, 120, 80), QRegion(QRect(0, 0, 60, 60)));
    EXPECT_EQ(serverShape(front, XCB_SHAPE_SK_BOUNDING), device({ QRect(0, 0, 60, 60) }));
    EXPECT_EQ(serverShape(front, XCB_SHAPE_SK_INPUT), device({ QRect(100, 50, 120, 80) }))
        << "only what it shows changed";
}

TEST(WindowX11, ShapesKeepTheInputOfEachKindOfOverlay)
{
    shapesKeepTheInputOfEachKindOfOverlay(1);
}

TEST(WindowX11, ShapesKeepTheInputOfEachKindOfOverlayAtRatio2)
{
    shapesKeepTheInputOfEachKindOfOverlay(2);
}
#endif

#ifdef TIDEMARK_HAVE_XCB_SHAPE
namespace {

using test::StandInCompositor;

// The atoms of a window's _NET_WM_STATE, by name.
std::vector<std::string> netWmState(QWidget& window)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto atomNamed = [c](const char* name) { return test::internAtom(c, name); };
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(
            c, 0, xcb_window_t(window.winId()), atomNamed("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    std::vector<std::string> names;
    if (!reply)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
        xcb_get_atom_name_reply_t* name
            = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        names.emplace_back(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
    }
    std::free(reply);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A showing goes by what was known of the compositing manager at the last one, not to wait
// for the server; one that started or stopped in between is caught up with shortly after.
TEST(WindowX11, AShowingCatchesUpWithACompositingManagerThatStartedOrStopped)
{
    TIDEMARK_ON_X11();
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    const QRegion painted(QRect(90, 40, 140, 100));
    const std::vector<QRect> shaped { QRect(90, 40, 140, 100) };
    const std::vector<QRect> whole { QRect(0, 0, 400, 300) };
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 400, 300));
    overlay.setPaintedRegion(painted);
    const auto showAgain = [&] {
        overlay.hide();
        overlay.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    };
    showAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isComposited(); }, 10000));
    EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING), shaped);

    {
        StandInCompositor compositor;
        showAgain();
        EXPECT_FALSE(overlay.isComposited()) << "as known at the last showing";
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.isComposited(); }, 10000));
        EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING), whole)
            << "the compositing manager blends it: no shape";
        EXPECT_TRUE(x11::isCompositing());
    }
    showAgain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isComposited(); }, 10000));
    EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING), shaped)
        << "without one, shaped to what it paints, or the rest shows black";
}

// A window shown after the compositing manager came or went follows it at once, and so does
// one shown all along: the program hears of the selection changing hands.
TEST(WindowX11, AShownOverlayFollowsTheCompositingManagerAsItComesAndGoes)
{
    TIDEMARK_ON_X11();
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    const QRegion painted(QRect(90, 40, 140, 100));
    const std::vector<QRect> shaped { QRect(90, 40, 140, 100) };
    const std::vector<QRect> whole { QRect(0, 0, 400, 300) };
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 400, 300));
    overlay.setPaintedRegion(painted);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isComposited(); }, 10000));
    {
        StandInCompositor compositor;
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.isComposited(); }, 10000))
            << "a compositing manager that started while the window shows";
        EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING), whole);
        overlay.hide();
        overlay.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
        EXPECT_TRUE(overlay.isComposited()) << "known as the window shows again";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isComposited(); }, 10000))
        << "a compositing manager that stopped (a desktop suspending it)";
    EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING), shaped)
        << "shaped to what it paints at once, or the rest shows black";
}

// Where the X server has a window, in device pixels of the screen.
QRect serverGeometry(QWidget& window)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto w = xcb_window_t(window.winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const xcb_window_t root = geometry->root;
    xcb_translate_coordinates_reply_t* at
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    const QRect result(at->dst_x, at->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(at);
    return result;
}

// An overlay lays its content out over its whole frame (the screen) but its X window covers
// only what it shows, so that no compositor can give the rest of it a click or a key: the
// window, its shapes and the content's place in it move with the shown part, and a window that
// shows nothing is a pixel that takes nothing. The server counts device pixels.
void aWindowCoversOnlyWhatItShows(int ratio)
{
    TIDEMARK_ON_X11(ratio);
    const auto device
        = [ratio](QRect rect) { return QRect(rect.topLeft() * ratio, rect.size() * ratio); };
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(100, 50, 400, 300));
    overlay.setShownRect(QRect(40, 30, 120, 80));
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    EXPECT_EQ(overlay.frame(), Rect(100, 50, 400, 300)) << "the frame its content lays out in";
    EXPECT_EQ(overlay.contentView()->size(), QSize(400, 300));
    EXPECT_EQ(overlay.contentView()->mapTo(&overlay, QPoint(0, 0)), QPoint(-40, -30));
    EXPECT_EQ(overlay.convertRectToScreen(Rect(40, 30, 10, 10)), Rect(140, 80, 10, 10));
    EXPECT_EQ(overlay.convertRectFromScreen(Rect(140, 80, 10, 10)), Rect(40, 30, 10, 10));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return serverGeometry(overlay) == device(QRect(140, 80, 120, 80)); }, 10000))
        << "the X window over the shown part";

    overlay.setRegions(
        Rect(50, 40, 20, 20), QRegion(QRect(45, 35, 100, 60)), QRect(40, 30, 120, 80));
    EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_INPUT),
        std::vector<QRect> { device(QRect(10, 10, 20, 20)) })
        << "the input region, in the X window's own coordinates";
    if (!overlay.isComposited())
        EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_BOUNDING),
            std::vector<QRect> { device(QRect(5, 5, 100, 60)) });

    // A move of what it shows moves the window and the content under it, together.
    overlay.setRegions(
        Rect(250, 200, 20, 20), QRegion(QRect(240, 190, 60, 40)), QRect(230, 180, 80, 60));
    EXPECT_EQ(overlay.contentView()->mapTo(&overlay, QPoint(0, 0)), QPoint(-230, -180));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return serverGeometry(overlay) == device(QRect(330, 230, 80, 60)); }, 10000));
    EXPECT_EQ(serverShape(overlay, XCB_SHAPE_SK_INPUT),
        std::vector<QRect> { device(QRect(20, 20, 20, 20)) });

    overlay.setRegions(Rect(250, 200, 20, 20), QRegion(), QRect());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return serverGeometry(overlay) == device(QRect(-1, -1, 1, 1)); }, 10000))
        << "nothing shown: a single pixel, off every screen";
    EXPECT_TRUE(serverShape(overlay, XCB_SHAPE_SK_INPUT).empty()) << "that takes nothing";
    EXPECT_TRUE(serverShape(overlay, XCB_SHAPE_SK_BOUNDING).empty()) << "and shows nothing";

    overlay.setFrame(Rect(0, 0, 300, 200));
    overlay.setShownRect(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return serverGeometry(overlay) == device(QRect(0, 0, 300, 200)); }, 10000))
        << "all of it shown again";
    EXPECT_EQ(overlay.contentView()->geometry(), QRect(0, 0, 300, 200));
}

TEST(WindowX11, AWindowCoversOnlyWhatItShows)
{
    aWindowCoversOnlyWhatItShows(1);
}

TEST(WindowX11, AWindowCoversOnlyWhatItShowsAtRatio2)
{
    aWindowCoversOnlyWhatItShows(2);
}

// The taskbar hints are written as the window is shown, and Qt's own states (above others,
// for a window at the status level) join them rather than replace them, showing after
// showing.
TEST(WindowX11, AShownOverlayKeepsOutOfTheTaskbarAndAboveOthers)
{
    TIDEMARK_ON_X11();
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 200, 100));
    for (int showing = 0; showing < 2; ++showing) {
        overlay.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
        const std::vector<std::string> state = netWmState(overlay);
        for (const char* wanted :
            { "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE" })
            EXPECT_NE(std::find(state.begin(), state.end(), wanted), state.end())
                << wanted << ", showing " << showing;
        EXPECT_EQ(std::set<std::string>(state.begin(), state.end()).size(), state.size())
            << "no state twice";
        overlay.hide();
        ASSERT_TRUE(settleUntilIdle("the overlay hidden"));
    }
}

// What the server holds of a window's request for blur behind it, as one region of its device
// pixels; none without the property.
std::optional<QRegion> blurRequest(QWidget& window)
{
    const std::optional<std::vector<QRect>> rects = blur::region(&window);
    if (!rects)
        return std::nullopt;
    QRegion region;
    for (const QRect& rect : *rects)
        region += rect;
    return region;
}

// The blur behind a window is asked for exactly while a compositing manager runs and offers
// it (KWin with its blur effect loaded), over the window's material alone, and taken back (the
// property gone: an empty list would blur the whole window) when either goes; the window's
// views are told each time, so that its material is translucent only over a blur. The request
// counts the native window's device pixels.
void blurIsAskedForExactlyWhereTheCompositorBlurs(int ratio)
{
    TIDEMARK_ON_X11(ratio);
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    const auto device
        = [ratio](QRect rect) { return QRect(rect.topLeft() * ratio, rect.size() * ratio); };
    Window panel(WindowKind::panel);
    panel.setFrame(Rect(100, 80, 200, 160));
    QPainterPath material;
    material.addRoundedRect(QRectF(10, 10, 180, 140), 12, 12);
    panel.setBlurBehindShape(material);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const auto blurred = [&] { return panel.isBlurredBehind(); };
    const auto told = [&] { return environmentValue(panel.contentView(), blurredBehindKey); };
    EXPECT_FALSE(blurred()) << "nothing composes it";
    EXPECT_FALSE(blurRequest(panel));

    test::StandInCompositor compositor(false, true);
    ASSERT_TRUE(settleUntil([] { return blur::isSupported(); }, "the announcement heard"));
    EXPECT_FALSE(blurred()) << "a blur effect announced, but nothing composites";
    EXPECT_FALSE(blurRequest(panel));

    compositor.setCompositing(true);
    ASSERT_TRUE(settleUntil(blurred, "the window blurred once the compositor runs"));
    EXPECT_TRUE(told()) << "its views are told";
    const std::optional<QRegion> asked = blurRequest(panel);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->boundingRect(), device(QRect(10, 10, 180, 140))) << "over the material";
    EXPECT_TRUE(asked->contains(device(QRect(10, 70, 180, 20)))) << "its straight edges";
    EXPECT_FALSE(asked->contains(QPoint(10 * ratio, 10 * ratio))) << "without its round corner";
    EXPECT_FALSE(asked->contains(QPoint(189 * ratio, 149 * ratio))) << "nor the opposite one";

    // A shape of nothing asks for nothing, and a new one is asked for at once.
    panel.setBlurBehindShape(QPainterPath());
    EXPECT_FALSE(blurRequest(panel)) << "no empty list, which would blur the whole window";
    QPainterPath smaller;
    smaller.addRect(QRectF(20, 30, 40, 50));
    panel.setBlurBehindShape(smaller);
    EXPECT_EQ(blurRequest(panel), QRegion(device(QRect(20, 30, 40, 50))));

    compositor.setBlurs(false);
    ASSERT_TRUE(settleUntil([&] { return !blurred(); }, "the blur effect switched off"));
    EXPECT_FALSE(told());
    EXPECT_FALSE(blurRequest(panel));
    compositor.setBlurs(true);
    ASSERT_TRUE(settleUntil(blurred, "the blur effect back"));
    EXPECT_EQ(blurRequest(panel), QRegion(device(QRect(20, 30, 40, 50))));

    // Hidden and shown again, it asks as before.
    panel.hide();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(blurred());
    EXPECT_EQ(blurRequest(panel), QRegion(device(QRect(20, 30, 40, 50))));

    // An overlay that shows part of its content asks in its native window's coordinates, and a
    // move of what it shows moves the blur with it.
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 400, 300));
    overlay.setShownRect(QRect(40, 30, 120, 80));
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    ASSERT_TRUE(settleUntil([&] { return overlay.isBlurredBehind(); }, "the overlay blurred"));
    QPainterPath card;
    card.addRect(QRectF(50, 40, 100, 60));
    overlay.setRegions(Rect(50, 40, 100, 60), QRegion(), QRect(40, 30, 120, 80), card);
    EXPECT_EQ(blurRequest(overlay), QRegion(device(QRect(10, 10, 100, 60))));
    overlay.setRegions(
        Rect(250, 200, 100, 60), QRegion(), QRect(240, 190, 120, 80), card.translated(200, 160));
    EXPECT_EQ(blurRequest(overlay), QRegion(device(QRect(10, 10, 100, 60))));
    overlay.setRegions(Rect(), QRegion(), QRect(), QPainterPath());
    EXPECT_FALSE(blurRequest(overlay)) << "nothing shown, nothing asked";

    // A window that is not translucent shows nothing behind it: it never asks.
    Window titled(WindowKind::normal);
    titled.setFrame(Rect(500, 80, 200, 160));
    titled.setBlurBehindShape(material);
    titled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&titled));
    EXPECT_FALSE(titled.isBlurredBehind());
    EXPECT_FALSE(blurRequest(titled));

    compositor.setCompositing(false);
    ASSERT_TRUE(settleUntil([&] { return !blurred(); }, "compositing suspended"));
    EXPECT_FALSE(told());
    EXPECT_FALSE(blurRequest(panel)) << "the effect still announced, but nothing composites";
}

TEST(WindowX11, BlurIsAskedForExactlyWhereTheCompositorBlurs)
{
    blurIsAskedForExactlyWhereTheCompositorBlurs(1);
}

TEST(WindowX11, BlurIsAskedForExactlyWhereTheCompositorBlursAtRatio2)
{
    blurIsAskedForExactlyWhereTheCompositorBlurs(2);
}
#endif

TEST(Window, ConvertsContentRectanglesThroughTheScreen)
{
    Window source(WindowKind::overlay);
    source.setFrame(Rect(600, 0, 100, 24));
    Window target(WindowKind::overlay);
    target.setFrame(Rect(0, 0, 800, 600));
    source.orderFrontRegardless();
    target.orderFrontRegardless();

    const Rect icon(10, 2, 20, 20);
    const Rect onScreen = source.convertRectToScreen(icon);
    EXPECT_EQ(onScreen, Rect(610, 2, 20, 20));
    EXPECT_EQ(target.convertRectFromScreen(onScreen), Rect(610, 2, 20, 20));

    target.setFrame(Rect(100, 50, 600, 500));
    EXPECT_EQ(target.convertRectFromScreen(onScreen), Rect(510, -48, 20, 20));
}

TEST(Window, CloseTellsObserversAndKeepsTheWindowForReuse)
{
    Window window(WindowKind::panel);
    QSignalSpy willClose(&window, &Window::willClose);
    QSignalSpy disappeared(&window, &Window::didDisappear);
    window.setFrame(Rect(10, 10, 120, 80));
    window.orderFrontRegardless();

    EXPECT_TRUE(window.close());
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_EQ(disappeared.count(), 1);
    EXPECT_FALSE(window.isVisible());

    window.orderFrontRegardless();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.frame(), Rect(10, 10, 120, 80));

    // Ordering out is not closing.
    window.orderOut();
    EXPECT_EQ(willClose.count(), 1);
}

TEST(Window, CenterPutsTheWindowInTheMiddleOfItsScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QCursor::setPos(screen->geometry().center());
    Window window(WindowKind::panel);
    window.setFrame(Rect(0, 0, 200, 100));
    window.center();
    const Rect bounds = fromQt(screen->availableGeometry());
    EXPECT_EQ(window.frame(), Rect(0, 0, 200, 100).centered(bounds));
}

TEST(Window, MakeKeyAndOrderFrontGivesTheKeyboardOnlyToWindowsThatTakeIt)
{
    Window card(WindowKind::overlay);
    card.setCanBecomeKey(true);
    card.setFrame(Rect(0, 0, 200, 100));
    QSignalSpy becameKey(&card, &Window::didBecomeKey);
    QSignalSpy resignedKey(&card, &Window::didResignKey);
    card.makeKeyAndOrderFront();
    ASSERT_TRUE(settleUntil([&] { return card.isKeyWindow() && becameKey.count() > 0; },
        "the card becoming key and saying so"));
    ASSERT_TRUE(settleUntilIdle("a second did-become-key, if any"));
    EXPECT_TRUE(card.isKeyWindow());
    EXPECT_EQ(becameKey.count(), 1);

    card.orderOut();
    ASSERT_TRUE(settleUntil([&] { return !card.isKeyWindow() && resignedKey.count() > 0; },
        "the card ordered out resigning key"));
    ASSERT_TRUE(settleUntilIdle("a second did-resign-key, if any"));
    EXPECT_FALSE(card.isKeyWindow());
    EXPECT_EQ(resignedKey.count(), 1);

    // A window that cannot take the keyboard is only ordered front, and tells the window
    // system so (the offscreen platform activates every window it shows regardless).
    Window back(WindowKind::overlay);
    back.setFrame(Rect(0, 0, 800, 600));
    back.makeKeyAndOrderFront();
    EXPECT_TRUE(back.isVisible());
    EXPECT_TRUE(back.testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_NE(back.windowHandle(), nullptr);
    EXPECT_TRUE(back.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(Window, ChildWindowsFollowTheirParent)
{
    Window parent(WindowKind::panel);
    Window child(WindowKind::panel);
    parent.setFrame(Rect(100, 100, 50, 50));
    child.setFrame(Rect(100, 160, 50, 50));
    parent.orderFrontRegardless();
    child.orderFrontRegardless();
    parent.addChildWindow(&child);
    EXPECT_EQ(child.parentWindow(), &parent);

    parent.setFrame(Rect(130, 90, 50, 50));
    EXPECT_EQ(child.frame(), Rect(130, 150, 50, 50));

    parent.removeChildWindow(&child);
    EXPECT_EQ(child.parentWindow(), nullptr);
    parent.setFrame(Rect(0, 0, 50, 50));
    EXPECT_EQ(child.frame(), Rect(130, 150, 50, 50));
}

TEST(Window, ReleasingTheLastReferenceHidesAtOnceAndDestroysLater)
{
    WindowRef window = makeWindow(WindowKind::overlay);
    QPointer<Window> watch = window.get();
    WindowRef copy = window;
    EXPECT_EQ(copy, window);
    window->orderFrontRegardless();

    // Released from inside its own signal, as a reducer reacting to a close may do.
    QObject::connect(window.get(), &Window::willClose, [&] {
        window.reset();
        copy.reset();
    });
    watch->close();
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->isVisible());
    ASSERT_TRUE(settleUntil([&] { return !watch; }, "the closed window deleted"));
    EXPECT_FALSE(watch);
}

bool holdsAnImage(const Window& window)
{
    const QBackingStore* store = window.backingStore();
    return store && !store->size().isEmpty();
}

// A close takes the native window down by another road than a hide: both must let the
// backing store (an image of the whole window) go and leave a bare native window ready.
TEST(Window, ReleasesItsBackingStoreWhenClosedOrOrderedOut)
{
    const std::pair<const char*, void (*)(Window&)> leavings[] = {
        { "close", [](Window& w) { w.close(); } },
        { "orderOut", [](Window& w) { w.orderOut(); } },
    };
    for (const auto& [name, leave] : leavings) {
        SCOPED_TRACE(name);
        Window window(WindowKind::overlay);
        window.setReleasesBackingStoreWhenHidden(true);
        window.setFrame(Rect(0, 0, 400, 300));
        EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Created));
        EXPECT_FALSE(holdsAnImage(window));
        for (int round = 0; round < 2; ++round) {
            window.orderFrontRegardless();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.repaint();
            ASSERT_TRUE(holdsAnImage(window));
            leave(window);
            ASSERT_TRUE(settleUntil(
                [&] { return !holdsAnImage(window); }, "the window's image let go once it left"));
            EXPECT_FALSE(holdsAnImage(window));
            EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Created));
            EXPECT_FALSE(window.isVisible());
        }
        // Shown again at once, before the event loop ran: nothing is taken from under it.
        window.orderFrontRegardless();
        leave(window);
        window.orderFrontRegardless();
        ASSERT_TRUE(settleUntilIdle("the window shown again"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(holdsAnImage(window));
        EXPECT_EQ(window.frame(), Rect(0, 0, 400, 300));
    }
}

// An overlay whose views draw it themselves, or that paints nothing, gets no image of the
// whole window from Qt (what made a screen-sized overlay's first frame slow), and keeps its
// native window between showings; once Qt has to paint it, Qt paints it whole. Where the
// server clears what it exposes, what a window that Qt does not paint shows is transparent.
TEST(WindowX11, AnOverlayQtNeedNotPaintGetsNoImageAndKeepsItsNativeWindow)
{
    TIDEMARK_ON_X11();
    const QRegion blob(QRect(40, 40, 60, 120));
    struct Case {
        const char* name;
        bool drawsItself;
        std::optional<QRegion> painted;
        bool qtPaints;
    };
    const Case cases[] = {
        { "draws itself", true, blob, false },
        { "paints nothing", false, QRegion(), false },
        { "draws itself, paints nothing", true, QRegion(), false },
        { "paints what Qt paints", false, blob, true },
        { "paints everywhere", false, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(WindowKind::overlay);
        window.setIgnoresMouseEvents(true);
        window.setReleasesBackingStoreWhenHidden(true);
        window.setFrame(Rect(0, 0, 400, 300));
        window.setPaintedRegion(c.painted);
        window.setDrawsItself(c.drawsItself);
        const WId native = window.winId();
        // Shaped to nothing (as on Xvfb, where nothing composes), a window is never exposed.
        const bool shows = !c.painted || !c.painted->isEmpty() || x11::isCompositing();
        for (int round = 0; round < 2; ++round) {
            window.orderFrontRegardless();
            if (shows) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            }
            ASSERT_TRUE(settleUntilIdle("the overlay shown"));
            EXPECT_EQ(window.paintedByQt(), c.qtPaints);
            // Qt's paint comes at its update request, on a timer of the platform window's, so
            // idle queues don't mean painted yet on a loaded machine: what Qt paints is awaited.
            if (c.qtPaints)
                EXPECT_TRUE(settleUntil(
                    [&] { return holdsAnImage(window); }, "the image Qt paints the overlay into"));
            else
                EXPECT_FALSE(holdsAnImage(window));
            window.orderOut();
            ASSERT_TRUE(settleUntilIdle("the overlay hidden"));
            EXPECT_FALSE(holdsAnImage(window));
            EXPECT_FALSE(window.isVisible());
            if (!c.qtPaints)
                EXPECT_EQ(window.winId(), native) << "the same native window, kept ready";
        }
        // Qt has to paint it after all: it paints all of it.
        window.orderFrontRegardless();
        window.setDrawsItself(false);
        window.setPaintedRegion(blob);
        ASSERT_TRUE(settleUntil([&] { return holdsAnImage(window); }, "Qt's image of the overlay"));
        EXPECT_TRUE(window.paintedByQt());
        EXPECT_EQ(window.backingStore()->size(), QSize(400, 300));
        window.orderOut();
        ASSERT_TRUE(settleUntilIdle("the overlay hidden"));
    }
}

TEST(Application, ActivationPolicyDecidesTheTaskbarPresenceOfNormalWindows)
{
    Application application(qApp);
    Window settings(WindowKind::normal);
    Window popover(WindowKind::panel);
    QSignalSpy changed(&application, &Application::activationPolicyChanged);

    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_FALSE(settings.appearsInTaskbar());

    EXPECT_TRUE(application.setActivationPolicy(ActivationPolicy::regular));
    EXPECT_TRUE(settings.appearsInTaskbar());
    EXPECT_FALSE(popover.appearsInTaskbar());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<ActivationPolicy>(), ActivationPolicy::regular);

    EXPECT_TRUE(application.setActivationPolicy(ActivationPolicy::regular));
    EXPECT_EQ(changed.count(), 1);

    application.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_FALSE(settings.appearsInTaskbar());
    EXPECT_EQ(changed.count(), 2);
}

TEST(Application, ActivateFrontsTheMostRecentWindowThatTakesTheKeyboard)
{
    Application application(qApp);
    QSignalSpy requested(&application, &Application::activationRequested);

    // Nothing to activate: the request is still made and harms nothing.
    application.activate(true);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_TRUE(requested[0][0].toBool());

    Window onboarding(WindowKind::normal);
    onboarding.setFrame(Rect(0, 0, 300, 200));
    onboarding.orderFrontRegardless();
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 100, 100));
    overlay.orderFrontRegardless();
    ASSERT_TRUE(settleUntilIdle("the overlay shown over the onboarding"));
    EXPECT_FALSE(onboarding.isKeyWindow());

    // For a window that takes the keyboard itself next, no other window is asked for it.
    application.activateForKeyWindow(true);
    ASSERT_TRUE(settleUntilIdle("the activation for a key window"));
    EXPECT_EQ(requested.count(), 2);
    EXPECT_FALSE(onboarding.isKeyWindow());

    application.activate(false);
    ASSERT_TRUE(settleUntil(
        [&] { return onboarding.isKeyWindow(); }, "the activated application's onboarding key"));
    EXPECT_TRUE(onboarding.isKeyWindow());
    EXPECT_FALSE(overlay.isKeyWindow());
}

class RecordingDelegate : public ApplicationDelegate {
public:
    void applicationWillFinishLaunching() override { calls.push_back("willFinishLaunching"); }
    void applicationDidFinishLaunching() override { calls.push_back("didFinishLaunching"); }
    bool applicationShouldTerminate() override
    {
        calls.push_back("shouldTerminate");
        return allowTermination;
    }
    void applicationWillTerminate() override { calls.push_back("willTerminate"); }

    std::vector<std::string> calls;
    bool allowTermination = false;
};

TEST(Application, LaunchesOnceAndTerminatesOnlyWhenTheDelegateAgrees)
{
    Application application(qApp);
    RecordingDelegate delegate;
    application.setDelegate(&delegate);
    EXPECT_EQ(Application::shared(), &application);

    application.finishLaunching();
    application.finishLaunching();
    EXPECT_TRUE(application.didFinishLaunching());

    application.terminate();
    EXPECT_FALSE(application.isTerminated());

    delegate.allowTermination = true;
    application.terminate();
    application.terminate();
    EXPECT_TRUE(application.isTerminated());

    const std::vector<std::string> expected { "willFinishLaunching", "didFinishLaunching",
        "shouldTerminate", "shouldTerminate", "willTerminate" };
    EXPECT_EQ(delegate.calls, expected);
}

TEST(Application, SelectsXcbUnlessAPlatformIsNamed)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");

    std::string problem;
    EXPECT_TRUE(Application::selectPlatform(&problem));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), platform);

    qunsetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":99");
    EXPECT_TRUE(Application::selectPlatform(&problem));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");

    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(Application::selectPlatform(&problem));
    EXPECT_NE(problem.find("xvfb-run"), std::string::npos);

    qputenv("QT_QPA_PLATFORM", platform);
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}

} // namespace
} // namespace tidemark
