#include "platform/ui/StatusBar.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/QtGeometry.hpp"

#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"
#include "platform/ui/X11Compositing.hpp"
#include "platform/ui/X11WindowManagerWatch.hpp"
#include "support/SettleUntil.hpp"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "support/X11Case.hpp"

#ifdef TIDEMARK_HAVE_XCB
#include "support/StandInCompositor.hpp"
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tidemark {

void PrintTo(const Rect& r, std::ostream* os);

namespace {

using test::settleUntil;
using test::settleUntilIdle;

// A hosted view that records what reaches it and wants the width it is told.
class RecordingView final : public QWidget {
public:
    struct Received {
        QEvent::Type type;
        QPointF position;
        Qt::MouseButtons buttons;
        QPoint angleDelta;
    };

    explicit RecordingView(int width = 30)
        : m_width(width)
    {
    }

    void setPreferredWidth(int width)
    {
        m_width = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return { m_width, 22 }; }

    std::vector<QEvent::Type> types() const
    {
        std::vector<QEvent::Type> result;
        for (const Received& r : received)
            result.push_back(r.type);
        return result;
    }

    std::vector<Received> received;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            received.push_back({ event->type(), mouse->position(), mouse->buttons(), {} });
            break;
        }
        case QEvent::Enter:
            received.push_back(
                { event->type(), static_cast<QEnterEvent*>(event)->position(), {}, {} });
            break;
        case QEvent::Leave:
            received.push_back({ event->type(), {}, {}, {} });
            break;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            received.push_back({ event->type(), wheel->position(), {}, wheel->angleDelta() });
            break;
        }
        default:
            break;
        }
        return QWidget::event(event);
    }

private:
    int m_width;
};

Rect usableArea()
{
    return fromQt(QGuiApplication::primaryScreen()->availableGeometry());
}

TEST(StatusBar, StripIsAsWideAsItsItemsAtTheTopRightAndHiddenWhenEmpty)
{
    StatusBar bar;
    EXPECT_EQ(bar.window()->windowTitle(), QStringLiteral("Tidemark: Status Icon"));
    EXPECT_FALSE(bar.window()->isVisible());
    const Qt::WindowFlags flags = bar.window()->windowFlags();
    // A dock, above ordinary windows by its type, and below an active fullscreen one.
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window) << "no tool window: no transient";
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));

    StatusItemRef first = bar.statusItem(40);
    StatusItemRef second = bar.statusItem(StatusItem::squareLength);
    const Rect area = usableArea();
    EXPECT_TRUE(bar.window()->isVisible());
    EXPECT_EQ(bar.frame(), Rect(area.maxX() - 64, area.minY(), 64, 24));
    // The first item made stands rightmost.
    EXPECT_EQ(first->frame(), Rect(area.maxX() - 40, area.minY(), 40, 24));
    EXPECT_EQ(second->frame(), Rect(area.maxX() - 64, area.minY(), 24, 24));

    second->setVisible(false);
    EXPECT_EQ(bar.frame().width(), 40);
    second->setVisible(true);

    first.reset();
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(bar.frame(), Rect(area.maxX() - 24, area.minY(), 24, 24));
    EXPECT_EQ(second->frame(), bar.frame());

    second.reset();
    EXPECT_TRUE(bar.items().empty());
    EXPECT_FALSE(bar.window()->isVisible());
}

TEST(StatusBar, VariableLengthItemsFollowTheirContentAndReportMoves)
{
    StatusBar bar;
    StatusItemRef icon = bar.statusItem(StatusItem::variableLength);
    StatusItemRef other = bar.statusItem(20);
    auto* view = new RecordingView(30);
    addPinnedSubview(icon->button(), view);
    ASSERT_TRUE(settleUntil([&] { return icon->frame().width() == 30; }, "the icon laid out"));

    const Rect area = usableArea();
    EXPECT_EQ(icon->frame(), Rect(area.maxX() - 30, area.minY(), 30, 24));
    EXPECT_EQ(fromQt(view->geometry()), Rect(0, 0, 30, 24));

    QSignalSpy iconMoved(icon.get(), &StatusItem::moved);
    QSignalSpy otherMoved(other.get(), &StatusItem::moved);
    view->setPreferredWidth(70);
    ASSERT_TRUE(settleUntil(
        [&] { return icon->frame().width() == 70 && iconMoved.count() > 0; }, "the icon widened"));
    ASSERT_TRUE(settleUntilIdle("a second move, if any"));
    EXPECT_EQ(icon->frame(), Rect(area.maxX() - 70, area.minY(), 70, 24));
    EXPECT_EQ(other->frame(), Rect(area.maxX() - 90, area.minY(), 20, 24));
    EXPECT_EQ(bar.frame().width(), 90);
    EXPECT_EQ(iconMoved.count(), 1);
    EXPECT_EQ(otherMoved.count(), 1);

    // A change to the left of an item leaves it where it is.
    other->setLength(50);
    EXPECT_EQ(iconMoved.count(), 1);
    EXPECT_EQ(otherMoved.count(), 2);
}

TEST(StatusBar, DeliversPressDragReleaseToTheHostedViewEvenOutsideTheStrip)
{
    StatusBar bar;
    StatusItemRef item = bar.statusItem(StatusItem::variableLength);
    auto* view = new RecordingView(40);
    addPinnedSubview(item->button(), view);
    ASSERT_TRUE(settleUntil([&] { return item->frame().width() == 40; }, "the item laid out"));
    QWindow* strip = bar.window()->windowHandle();
    ASSERT_NE(strip, nullptr);

    const QPoint inItem = item->button()->geometry().topLeft() + QPoint(20, 12);
    QTest::mousePress(strip, Qt::LeftButton, {}, inItem);
    // Pulled down and out of the strip: the pressed view keeps the pointer.
    QTest::mouseMove(strip, inItem + QPoint(-5, 60));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, inItem + QPoint(-5, 60));

    std::vector<RecordingView::Received> mouse;
    for (const auto& r : view->received) {
        if (r.type != QEvent::Enter && r.type != QEvent::Leave)
            mouse.push_back(r);
    }
    // QTest moves the pointer onto the press position first.
    if (!mouse.empty() && mouse.front().type == QEvent::MouseMove)
        mouse.erase(mouse.begin());
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].type, QEvent::MouseButtonPress);
    EXPECT_EQ(mouse[0].position, QPointF(20, 12));
    EXPECT_EQ(mouse[1].type, QEvent::MouseMove);
    EXPECT_EQ(mouse[1].position, QPointF(15, 72));
    EXPECT_EQ(mouse[1].buttons, Qt::MouseButtons(Qt::LeftButton));
    EXPECT_EQ(mouse[2].type, QEvent::MouseButtonRelease);
    EXPECT_EQ(mouse[2].position, QPointF(15, 72));
}

TEST(StatusBar, DeliversHoverAndWheelToTheViewUnderThePointer)
{
    StatusBar bar;
    StatusItemRef first = bar.statusItem(StatusItem::variableLength);
    StatusItemRef second = bar.statusItem(StatusItem::variableLength);
    auto* firstView = new RecordingView(40);
    auto* secondView = new RecordingView(40);
    addPinnedSubview(first->button(), firstView);
    addPinnedSubview(second->button(), secondView);
    ASSERT_TRUE(
        settleUntil([&] { return first->frame().width() == 40 && second->frame().width() == 40; },
            "both items laid out"));
    QWindow* strip = bar.window()->windowHandle();
    ASSERT_NE(strip, nullptr);
    const QPoint inFirst = first->button()->geometry().topLeft() + QPoint(20, 12);
    const QPoint inSecond = second->button()->geometry().topLeft() + QPoint(20, 12);

    // The pointer comes onto the strip over the first item, as the window system says.
    QEnterEvent enter { QPointF(inFirst), QPointF(inFirst), QPointF(strip->mapToGlobal(inFirst)) };
    QCoreApplication::sendEvent(strip, &enter);
    QTest::mouseMove(strip, inFirst);
    QTest::mouseMove(strip, inFirst + QPoint(3, 0));
    QTest::mouseMove(strip, inSecond);
    const std::vector<QEvent::Type> hover { QEvent::Enter, QEvent::MouseMove, QEvent::MouseMove,
        QEvent::Leave };
    EXPECT_EQ(firstView->types(), hover);
    ASSERT_FALSE(secondView->received.empty());
    EXPECT_EQ(secondView->received.front().type, QEvent::Enter);
    EXPECT_EQ(firstView->received[2].position, QPointF(23, 12));

    firstView->received.clear();
    secondView->received.clear();
    QWheelEvent wheel(QPointF(inFirst), QPointF(strip->mapToGlobal(inFirst)), QPoint(0, 0),
        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip, &wheel);
    ASSERT_EQ(firstView->types(), std::vector<QEvent::Type> { QEvent::Wheel });
    EXPECT_EQ(firstView->received[0].angleDelta, QPoint(0, -120));
    EXPECT_EQ(firstView->received[0].position, QPointF(20, 12));
    EXPECT_TRUE(secondView->received.empty() || secondView->types().front() != QEvent::Wheel);
}

TEST(StatusBar, ButtonHighlightAndReleaseFromInsideAnEvent)
{
    StatusBar bar;
    StatusItemRef item = bar.statusItem(24);
    item->button()->highlight(true);
    EXPECT_TRUE(item->button()->isHighlighted());
    item->button()->highlight(false);
    EXPECT_FALSE(item->button()->isHighlighted());

    // Releasing the item from a press on its own view (a click that disables the extra)
    // must neither crash nor leave the item on screen.
    auto* view = new RecordingView(24);
    addPinnedSubview(item->button(), view);
    ASSERT_TRUE(settleUntilIdle("the item's view shown"));
    QPointer<QWidget> button = item->button();
    view->installEventFilter(new QObject(view));
    struct Releaser : QObject {
        StatusItemRef* ref;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ref->reset();
            return false;
        }
    } releaser;
    releaser.ref = &item;
    view->installEventFilter(&releaser);
    QTest::mousePress(
        bar.window()->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_FALSE(item);
    EXPECT_TRUE(bar.items().empty());
    EXPECT_FALSE(bar.window()->isVisible());
    ASSERT_TRUE(settleUntil([&] { return !button; }, "the released item's button deleted"));
    EXPECT_FALSE(button);
}

#ifdef TIDEMARK_HAVE_XCB
// A property of the strip's window as the X server holds it: 32-bit values, empty when absent.
std::vector<uint32_t> stripProperty(QWidget* window, const char* name, xcb_atom_t type)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(
            c, 0, xcb_window_t(window->winId()), test::internAtom(c, name), type, 0, 64),
        nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* at = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(at, at + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_atom_t atomNamed(const char* name)
{
    return test::internAtom(
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(), name);
}

// The strip is a dock that reserves a band at the top, as the desktop's panels do: maximised
// windows then keep their title-bar buttons clear of it, and window managers keep it below an
// active fullscreen window (it is not "above"). It is nobody's transient.
TEST(StatusBarX11, TheStripIsADockReservingItsBand)
{
    TIDEMARK_ON_X11();
    StatusBar bar;
    StatusItemRef item = bar.statusItem(40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
    const QRect strip = toQRect(bar.frame());
    EXPECT_EQ(stripProperty(bar.window(), "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
        std::vector<uint32_t> { atomNamed("_NET_WM_WINDOW_TYPE_DOCK") });
    const std::vector<uint32_t> partial
        = stripProperty(bar.window(), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    // The band across the screen, as a top panel's.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::vector<uint32_t> expected { 0, 0, uint32_t(strip.bottom() + 1), 0, 0, 0, 0, 0,
        uint32_t(screen.left()), uint32_t(screen.right()), 0, 0 };
    EXPECT_EQ(partial, expected);
    EXPECT_EQ(stripProperty(bar.window(), "_NET_WM_STRUT", XCB_ATOM_CARDINAL),
        std::vector<uint32_t>(expected.begin(), expected.begin() + 4));
    const std::vector<uint32_t> state = stripProperty(bar.window(), "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_EQ(std::count(state.begin(), state.end(), atomNamed("_NET_WM_STATE_ABOVE")), 0);
    EXPECT_TRUE(stripProperty(bar.window(), "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW).empty());

    // An empty strip reserves none.
    StatusItemRef second = bar.statusItem(30);
    item.reset();
    second.reset();
    EXPECT_TRUE(stripProperty(bar.window(), "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).empty());
}
// A view of one colour that counts its paints.
class PlainView final : public QWidget {
public:
    QSize sizeHint() const override { return { 40, 22 }; }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(200, 40, 40));
    }
};

// Another client standing in for a window manager that frames the windows it manages
// (xfwm4, kwin_x11, openbox): the window is put into a frame of its size at its place, a child
// of the root window, which is what a compositing manager then redirects. Let go at the end.
class StandInFrame {
public:
    explicit StandInFrame(QWidget* window)
        : m_c(xcb_connect(nullptr, nullptr))
        , m_window(xcb_window_t(window->winId()))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        const QRect at = window->geometry();
        m_frame = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_frame, m_root, int16_t(at.x()),
            int16_t(at.y()), uint16_t(at.width()), uint16_t(at.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_c, m_frame);
        xcb_reparent_window(m_c, m_window, m_frame, 0, 0);
        sync();
    }
    ~StandInFrame()
    {
        xcb_reparent_window(m_c, m_window, m_root, 0, 0);
        xcb_destroy_window(m_c, m_frame);
        sync();
        xcb_disconnect(m_c);
    }
    StandInFrame(const StandInFrame&) = delete;
    StandInFrame& operator=(const StandInFrame&) = delete;

    xcb_window_t frame() const { return m_frame; }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_window;
    xcb_window_t m_root = 0;
    xcb_window_t m_frame = 0;
};

// A compositing manager that takes over (one that starts, KWin resuming its compositing)
// redirects the strip's top-level window (the window manager's frame, where it frames it) into
// a pixmap that the server fills with what the screen showed there (its overlay, black before
// its first frame) and shows what that holds; the window hears nothing of it, and nothing else
// in the strip changes. The strip draws itself again as the selection changes hands and as it
// finds its window redirected, whichever comes later.
TEST(StatusBarX11, ACompositingManagerThatTakesOverShowsTheStripAsDrawn)
{
    TIDEMARK_ON_X11();
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    struct Case {
        const char* name;
        bool redirectsFirst;
        bool framed = false;
    };
    const Case cases[] = {
        { "the windows redirected, then the selection taken", true },
        { "the selection taken, then the windows redirected (KWin once its scene is set up)",
            false },
        { "the strip in a window manager's frame, the selection taken, then the windows "
          "redirected",
            false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusBar bar;
        StatusItemRef item = bar.statusItem(StatusItem::variableLength);
        auto* view = new PlainView;
        addPinnedSubview(item->button(), view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
        ASSERT_TRUE(settleUntil([&] { return view->paints > 0; }, "the strip drawn"));
        ASSERT_TRUE(settleUntilIdle("the strip drawn"));
        const QImage drawn = bar.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::optional<StandInFrame> frame;
        if (c.framed) {
            frame.emplace(bar.window());
            ASSERT_TRUE(settleUntilIdle("the strip framed"));
        }
        // What the compositing manager redirects and shows.
        const auto shownWindow = frame ? frame->frame() : xcb_window_t(bar.window()->winId());
        test::StandInCompositor compositor(false);
        const int paints = view->paints;
        if (c.redirectsFirst) {
            compositor.blackenScreen();
            compositor.redirect();
            ASSERT_TRUE(settleUntilIdle("the redirection"));
            const std::optional<QImage> stale = compositor.windowPixels(shownWindow);
            ASSERT_TRUE(stale) << "the strip redirected";
            EXPECT_NE(*stale, drawn) << "what the screen showed there, black";
            EXPECT_EQ(view->paints, paints) << "nothing else draws the strip again";
            compositor.setCompositing(true);
        } else {
            compositor.setCompositing(true);
            ASSERT_TRUE(settleUntil([&] { return view->paints > paints; },
                "the strip drawn again as the selection changed hands"));
            compositor.blackenScreen();
            compositor.redirect();
        }
        ASSERT_TRUE(settleUntil(
            [&] {
                const std::optional<QImage> shown = compositor.windowPixels(shownWindow);
                return shown && *shown == drawn;
            },
            "the compositing manager shows the strip as drawn"));
    }
}

// Another client standing in for a window manager as it keeps the work area: the screen below
// the lowest band reserved at the top, by a panel and by the strip. A panel of X (xfce4-panel
// beside xfwm4) is a window in the manager's client list that reserves its band as the strip
// does (a dock, whose band is followed however it changes), and the work area is written only
// when it changes; a panel that is not (plasmashell's beside KWin on Wayland) reserves through
// the manager alone, and the work area is written again at each change of a band, changed or
// not. Each change is on the server when the call
// returns; `follow` is the manager's turn.
class StandInWindowManager {
public:
    StandInWindowManager(xcb_window_t strip, bool panelIsWindow)
        : m_c(xcb_connect(nullptr, nullptr))
        , m_strip(strip)
        , m_panelIsWindow(panelIsWindow)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        if (m_panelIsWindow) {
            // Docks, as the desktops' panels are, at the top and at the bottom: they reserve
            // their bands only later.
            const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
            for (xcb_window_t& panel : m_panels) {
                panel = xcb_generate_id(m_c);
                xcb_create_window(m_c, XCB_COPY_FROM_PARENT, panel, m_root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"),
                    XCB_ATOM_ATOM, 32, 1, &dock);
            }
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST"),
                XCB_ATOM_WINDOW, 32, 2, m_panels);
        }
        xcb_flush(m_c);
    }
    ~StandInWindowManager()
    {
        xcb_delete_property(m_c, m_root, atom("_NET_WORKAREA"));
        if (m_panelIsWindow) {
            xcb_delete_property(m_c, m_root, atom("_NET_CLIENT_LIST"));
            for (const xcb_window_t panel : m_panels)
                xcb_destroy_window(m_c, panel);
        }
        sync();
        xcb_disconnect(m_c);
    }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    // The panel at the top, reserving down to `bottom` (none where 0).
    void setPanel(uint32_t bottom)
    {
        m_panelBottom = bottom;
        reserve(m_panels[0], { 0, 0, bottom, 0, 0, 0, 0, 0, 0, uint32_t(m_width) - 1, 0, 0 });
    }
    // The panel at the bottom, `height` high (none where 0).
    void setBottomPanel(uint32_t height)
    {
        m_bottomHeight = height;
        reserve(m_panels[1], { 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, uint32_t(m_width) - 1 });
    }
    // Takes the bands in as they stand, and writes the work area where it is due.
    void follow()
    {
        uint32_t strip = 0;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_c,
            xcb_get_property(
                m_c, 0, m_strip, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 0, 12),
            nullptr);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 12)
            strip = static_cast<const uint32_t*>(xcb_get_property_value(reply))[2];
        std::free(reply);
        const uint32_t top = std::max(m_panelBottom, strip);
        const bool bandChanged = m_panelChanged || strip != m_stripBand;
        m_panelChanged = false;
        m_stripBand = strip;
        if (m_written && top == m_top && m_bottomHeight == m_bottom
            && (m_panelIsWindow || !bandChanged))
            return;
        m_top = top;
        m_bottom = m_bottomHeight;
        m_written = true;
        const uint32_t area[4] = { 0, top, m_width, m_height - top - m_bottom };
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_WORKAREA"),
            XCB_ATOM_CARDINAL, 32, 4, area);
        sync();
    }
    uint32_t workAreaTop() const { return m_top; }

private:
    void reserve(xcb_window_t panel, std::array<uint32_t, 12> strut)
    {
        if (m_panelIsWindow) {
            if (strut == std::array<uint32_t, 12> {})
                xcb_delete_property(m_c, panel, atom("_NET_WM_STRUT_PARTIAL"));
            else
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel,
                    atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut.data());
        }
        m_panelChanged = true;
        sync();
    }

    // On the server once the round trip is back.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_atom_t atom(const char* name) { return test::internAtom(m_c, name); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_strip;
    // The panels at the top and at the bottom.
    xcb_window_t m_panels[2] = {};
    bool m_panelIsWindow;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_panelBottom = 0;
    uint32_t m_stripBand = 0;
    uint32_t m_bottomHeight = 0;
    uint32_t m_top = 0;
    uint32_t m_bottom = 0;
    bool m_written = false;
    bool m_panelChanged = false;
};

// The strip follows a panel at the top as it grows and shrinks under the strip's band, moves
// away and comes back, each change made just after the strip last moved (as soon as a person
// could, or sooner: before the window manager took the strip's new band in), whichever way the
// window manager keeps the work area: it stands just under the panel and the work area starts
// just under it, with no bare band between.
TEST(StatusBarX11, TheStripFollowsThePanelUnderItsOwnBand)
{
    TIDEMARK_ON_X11();
    if (x11::windowManagerRuns())
        GTEST_SKIP() << "a window manager runs already";
    struct Manager {
        const char* name;
        bool panelIsWindow;
        // The next change made as the strip moves, before the manager's next turn.
        bool hurried = false;
    };
    for (const Manager& manager : { Manager { "a panel of X, written when changed", true },
             Manager { "a panel of X, changed before the strip's band was taken in", true, true },
             Manager { "a panel of the manager's own, written at each change", false } }) {
        SCOPED_TRACE(manager.name);
        StatusBar bar;
        StatusItemRef item = bar.statusItem(40);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
        StandInWindowManager wm(xcb_window_t(bar.window()->winId()), manager.panelIsWindow);
        const auto inPlace = [&](uint32_t panel) {
            return bar.frame().minY() == panel && wm.workAreaTop() == panel + 24;
        };
        for (const uint32_t panel : { 27u, 41u, 26u, 0u, 44u, 80u, 44u, 0u }) {
            SCOPED_TRACE("the panel down to " + std::to_string(panel));
            wm.setPanel(panel);
            // The panel's news heard while the work area is as it was.
            if (manager.hurried)
                ASSERT_TRUE(settleUntilIdle("the panel's news heard"));
            ASSERT_TRUE(settleUntil(
                [&] {
                    if (manager.hurried && bar.frame().minY() == panel)
                        return true;
                    wm.follow();
                    return inPlace(panel);
                },
                "the strip under the panel and the work area under the strip"))
                << "the strip at " << bar.frame().minY() << ", the work area from "
                << wm.workAreaTop();
        }
        ASSERT_TRUE(settleUntil(
            [&] {
                wm.follow();
                return inPlace(0);
            },
            "the strip at the top and the work area under it once the panel went"));
    }
}

// A bottom panel grown and shrunk, beside a panel at the top, moves nothing at the top: the
// panels are X windows whose bands tell where they end, and the strip's band is never let go
// (a maximised window's title bar would jump under the strip and back). The panel at the top
// changed after it is followed all the same, from its band alone.
TEST(StatusBarX11, ABottomPanelGrownOrShrunkMovesNothingAtTheTop)
{
    TIDEMARK_ON_X11();
    if (x11::windowManagerRuns())
        GTEST_SKIP() << "a window manager runs already";
    StatusBar bar;
    StatusItemRef item = bar.statusItem(40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
    const auto strip = xcb_window_t(bar.window()->winId());
    StandInWindowManager wm(strip, true);
    const auto inPlace = [&](uint32_t panel) {
        return bar.frame().minY() == panel && wm.workAreaTop() == panel + 24;
    };
    wm.setPanel(27);
    ASSERT_TRUE(settleUntil(
        [&] {
            wm.follow();
            return inPlace(27);
        },
        "the strip under the panel at the top"));
    // Each time the strip lets its band go, its band is deleted.
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(watcher, strip, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t band = test::internAtom(watcher, "_NET_WM_STRUT_PARTIAL");
    for (const uint32_t height : { 30u, 48u, 20u, 0u }) {
        SCOPED_TRACE("the bottom panel " + std::to_string(height) + " high");
        wm.setBottomPanel(height);
        wm.follow();
        ASSERT_TRUE(settleUntilIdle("the bottom panel's change heard"));
        EXPECT_TRUE(inPlace(27));
    }
    // Heard after everything before it.
    wm.setPanel(41);
    ASSERT_TRUE(settleUntil(
        [&] {
            wm.follow();
            return inPlace(41);
        },
        "the strip under the panel at the top grown"));
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    int letGo = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(watcher)) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->atom == band
            && notify->state == XCB_PROPERTY_DELETE)
            ++letGo;
        std::free(event);
    }
    xcb_disconnect(watcher);
    EXPECT_EQ(letGo, 0) << "the strip's band let go";
}

// The program listens to no other program's window but those whose change can move the strip:
// the docks and the windows that reserve a band among those the window manager lists. An
// ordinary window's title, icon and state change often (a shell's title at every command),
// and would wake the program each time. A window no longer listed is no longer listened to.
TEST(StatusBarX11, TheStripListensOnlyToDocksAndWindowsReservingABand)
{
    TIDEMARK_ON_X11();
    if (x11::windowManagerRuns())
        GTEST_SKIP() << "a window manager runs already";
    StatusBar bar;
    StatusItemRef item = bar.statusItem(40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
    // Another program's windows, listed as a window manager lists them.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto makeWindow = [&] {
        const xcb_window_t w = xcb_generate_id(other);
        xcb_create_window(other, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    };
    const xcb_window_t ordinary = makeWindow();
    const xcb_window_t dock = makeWindow();
    const xcb_window_t reserving = makeWindow();
    const xcb_atom_t dockType = test::internAtom(other, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, dock,
        test::internAtom(other, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dockType);
    const uint32_t strut[4] = { 0, 0, 0, 30 };
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, reserving,
        test::internAtom(other, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    const xcb_atom_t clientList = test::internAtom(other, "_NET_CLIENT_LIST");
    const auto list = [&](std::vector<xcb_window_t> windows) {
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32,
            uint32_t(windows.size()), windows.data());
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    };
    // Whether the program's connection listens to the window's property changes.
    xcb_connection_t* own
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto listened = [&](xcb_window_t w) {
        xcb_get_window_attributes_reply_t* reply
            = xcb_get_window_attributes_reply(own, xcb_get_window_attributes(own, w), nullptr);
        const bool listens = reply && (reply->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE);
        std::free(reply);
        return listens;
    };
    list({ ordinary, dock, reserving });
    ASSERT_TRUE(settleUntil([&] { return listened(dock) && listened(reserving); },
        "the dock and the window reserving a band listened to"));
    EXPECT_FALSE(listened(ordinary)) << "an ordinary window listened to";
    list({ ordinary, reserving });
    EXPECT_TRUE(settleUntil([&] { return !listened(dock); }, "the unlisted dock let go"));
    xcb_delete_property(other, root, clientList);
    for (const xcb_window_t w : { ordinary, dock, reserving })
        xcb_destroy_window(other, w);
    xcb_disconnect(other);
}
#endif

} // namespace
} // namespace tidemark
