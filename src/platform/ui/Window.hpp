#pragma once

#include "platform/foundation/Animation.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/Screen.hpp"

#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tidemark {

template <class T> class Animated;

// What a window is for; decides its frame, taskbar presence and background.
enum class WindowKind {
    // A titled window of its own (onboarding, what's new, settings). It has a taskbar entry
    // while the application's activation policy is regular.
    normal,
    // A frameless tool panel with a translucent background (the popover). Never in the taskbar.
    panel,
    // A frameless, translucent, borderless window over everything (the drag and scroll
    // overlays). Never in the taskbar; by default it neither takes focus nor activates.
    overlay,
};

// How high a window stands. Above `normal` the window stays on top of ordinary windows.
enum class WindowLevel {
    normal,
    floating,
    status,
};

// The Qt window flags for a window of this kind with these properties: a pure rule, so the
// mapping can be checked without showing anything.
struct WindowTraits {
    WindowKind kind = WindowKind::normal;
    WindowLevel level = WindowLevel::normal;
    bool ignoresMouseEvents = false;
    bool canBecomeKey = true;
    bool hasShadow = true;
    // Placed and stacked by the program alone (X11: override-redirect), never by a window
    // manager: for windows that never take the keyboard and must stand exactly where they
    // are put, frame after frame.
    bool bypassesWindowManager = false;

    bool operator==(const WindowTraits&) const = default;
};
Qt::WindowFlags qtWindowFlags(const WindowTraits& traits);

// A top-level window of the application. Its content view fills it; coordinates of the
// content count from its top-left corner. Close hides the window and keeps the object, so it
// can be shown again; only releasing the last reference (see makeWindow) destroys it.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(WindowKind kind = WindowKind::normal);
    ~Window() override;

    WindowKind kind() const { return m_traits.kind; }
    const WindowTraits& traits() const { return m_traits; }

    // The view that fills the window; add views to it with addPinnedSubview.
    QWidget* contentView() const { return m_contentView; }

    // Every window that exists, in the order made.
    static std::vector<Window*> allWindows();

    // Geometry, in screen coordinates.
    Rect frame() const;
    // Moves and resizes the window. `animate` slides a visible window to the new frame on the
    // frame clock, with the current transaction's animation or else `frameAnimation`; a new
    // frame in mid-slide turns it from where it stands, and a frame set without animation
    // stops it there.
    void setFrame(const Rect& frame, bool animate = false);
    // How a window slides when no transaction names an animation.
    static Animation frameAnimation();
    Rect contentRect() const;
    // A rectangle of the content view (top-left origin) in screen coordinates, and back.
    Rect convertRectToScreen(const Rect& rect) const;
    Rect convertRectFromScreen(const Rect& rect) const;
    // The screen the window is on; none before it has one.
    std::optional<Screen> currentScreen() const;
    // Where the window is to be shown: its own screen while it shows, else the one under
    // the pointer.
    std::optional<Screen> presentationScreen() const;

    // Shows the window above the others and gives it the keyboard when it can take it.
    void makeKeyAndOrderFront();
    // Shows the window above the others without giving it the keyboard or activating.
    void orderFrontRegardless();
    // Hides the window without the close notification.
    void orderOut();
    // Centres the window on its screen, or the screen under the pointer before it has one.
    void center();

    // A titled window fits the work area of the screen it is shown on (the screen less the
    // desktop's panels and the strip's band): `fit` is handed the room there is for the
    // content (the work area less the frame the window manager draws around the window; none
    // where no screen is known) and sizes the content to it; then the frame is kept inside the
    // work area. Fitted as the window is shown, as the window manager's frame becomes known or
    // changes, as the work area changes and at refitToWorkArea (what the content wants
    // changed); a window the person moved stays where they put it until one of those comes.
    // The content lays out at the size it gets: what may not fit scrolls.
    using ContentFit = std::function<void(std::optional<QSize> room)>;
    void setContentFit(ContentFit fit);
    void refitToWorkArea();
    // The room for the content on the work area the window is (to be) shown in.
    std::optional<QSize> contentRoom() const;
    // A fit that fixes the content at `wanted`, bounded by the room.
    static ContentFit fixedContentFit(Window* window, QSize wanted);
    // The work area the window is (to be) shown in, in screen coordinates.
    std::optional<QRect> workArea() const;
    bool isKeyWindow() const;

    WindowLevel level() const { return m_traits.level; }
    void setLevel(WindowLevel level);
    // A window that ignores the mouse lets every press and movement through to what lies
    // beneath it.
    bool ignoresMouseEvents() const { return m_traits.ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);
    bool canBecomeKey() const { return m_traits.canBecomeKey; }
    void setCanBecomeKey(bool canBecomeKey);
    bool hasShadow() const { return m_traits.hasShadow; }
    void setHasShadow(bool hasShadow);
    bool bypassesWindowManager() const { return m_traits.bypassesWindowManager; }
    void setBypassesWindowManager(bool bypasses);
    // Shows the window on every virtual desktop. Takes effect when the window is next shown.
    bool joinsAllSpaces() const { return m_joinsAllSpaces; }
    void setJoinsAllSpaces(bool joins);
    // Where the window takes the mouse, in content coordinates; none means everywhere, an
    // empty rectangle nowhere. Outside the region presses reach what lies beneath. On X11 it
    // is the window's input shape, which leaves the drawing whole; elsewhere a mask, outside
    // which the window is not drawn either.
    std::optional<Rect> inputRegion() const { return m_inputRegion; }
    void setInputRegion(std::optional<Rect> region);

    // Where a translucent window draws anything at all, in content coordinates; none means
    // everywhere. Without a compositing manager translucent pixels show black, so there the
    // window is shaped to this region; with one (or off X11) it changes nothing.
    std::optional<QRegion> paintedRegion() const { return m_paintedRegion; }
    void setPaintedRegion(std::optional<QRegion> region);
    // Both at once: a window whose input and painted regions move together is reshaped once
    // per change, not once for each.
    void setRegions(std::optional<Rect> input, std::optional<QRegion> painted);
    // And the shown rect with them, for a window that shows only what it draws: all three
    // change together, and the window is fitted and reshaped once.
    void setRegions(
        std::optional<Rect> input, std::optional<QRegion> painted, std::optional<QRect> shown);
    // And the blur behind its material with them, for an overlay whose material moves with
    // what it shows: the window moves and asks for its blur once, never over a place between.
    void setRegions(std::optional<Rect> input, std::optional<QRegion> painted,
        std::optional<QRect> shown, const QPainterPath& blurBehind);
    // The part of the content the window shows, in content coordinates; none (the default)
    // means all of it. With a rect, the content still lays out over the whole frame (an
    // overlay's views count from the screen's corner), but the native window covers only
    // that rect, so nothing outside what the window draws can take a click or a key, or cost
    // the compositor: desktops that compose through Xwayland send the pointer to a window's
    // whole surface, whatever its input shape says. An empty rect leaves a single pixel that
    // shows nothing and takes nothing. The rect is cut to the frame and set on whole pixels.
    std::optional<QRect> shownRect() const { return m_shownRect; }
    void setShownRect(std::optional<QRect> rect);
    // Where the native window stands in the content (content coordinates): all of the content,
    // the shown rect, or the single pixel of an empty one.
    QRect nativeRect() const;

    // Whether translucent pixels show what lies beneath (a compositing manager runs, or the
    // platform composes windows itself). Looked at each time the window is shown, and followed
    // while it shows (compositedChanged).
    bool isComposited() const { return m_composited; }

    // Whether the compositor blurs what lies behind the window: a translucent window that is
    // composited, where the compositor offers blur behind windows (KWin's blur effect, see
    // BlurBehind.hpp). Followed as the compositing manager and its blur come and go (an effect
    // switched off, compositing suspended). The window hands it to its views as
    // blurredBehindKey: a material is translucent where it is blurred, opaque where not.
    bool isBlurredBehind() const { return m_blurredBehind; }
    // Where the window's translucent material lies, in content coordinates: the compositor is
    // asked to blur behind it there, and only there (a panel's rounded shape, not its shadow),
    // while the window is blurred behind; elsewhere nothing is asked. An empty shape asks for
    // nothing. Sent only when what the server would hold changes, so callers may set it every
    // frame.
    const QPainterPath& blurBehindShape() const { return m_blurShape; }
    void setBlurBehindShape(const QPainterPath& shape);

    // Lets the backing store (an image of the whole window) go each time the window is
    // hidden, so a large window that is seldom shown costs nothing while it is not. An
    // unmapped native window without one costs next to nothing: it is made at once and kept
    // ready, so a show only maps it.
    void setReleasesBackingStoreWhenHidden(bool releases);

    // The window's views send their frames straight to the screen (DirectPresenter), so Qt
    // paints none of it: Qt's first paint of a shown window makes, clears and sends an image
    // of all of it, which for a screen-sized overlay costs more than all the frames of a
    // pull. A translucent window also takes no paint from Qt while it paints nothing at all
    // (its painted region set and empty). Either way the X server clears what it exposes of
    // the window to transparent. Where that can't be had (no X11, no translucent window) Qt
    // paints the window as usual; so it does again, the whole window, once neither holds.
    void setDrawsItself(bool drawsItself);
    bool drawsItself() const { return m_drawsItself; }
    // Whether Qt paints the window now.
    bool paintedByQt() const { return updatesEnabled(); }

    // Whether the window currently has a taskbar entry (normal windows under the regular
    // activation policy).
    bool appearsInTaskbar() const;

    // Child windows follow this window's moves and stay in front of it.
    void addChildWindow(Window* child);
    void removeChildWindow(Window* child);
    std::vector<Window*> childWindows() const;
    Window* parentWindow() const { return m_parentWindow; }

    // Applies the application's activation policy; called by the application.
    void updateTaskbarPresence();

    // The window that panels and overlays belong to (the status strip, which is always shown):
    // the window manager is told they are its transients. Without one they would be transients
    // of the whole application, and kwin minimises a transient none of whose main windows
    // shows. Null: none.
    static void setPanelOwner(QWidget* owner);

Q_SIGNALS:
    void didBecomeKey();
    void didResignKey();
    // Sent when the window is closed by close() or by the user, before it hides.
    void willClose();
    void didMove();
    void didResize();
    // The window has been shown, or hidden.
    void didAppear();
    void didDisappear();
    // Whether translucent pixels show what lies beneath changed (a compositing manager came or
    // went): a window that draws round corners or a shadow draws them again, or not.
    void compositedChanged(bool composited);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyTraits(const WindowTraits& traits);
    // The frame the window manager draws around this window, as far as it is known: the
    // window's own once framed, else the last one seen around a titled window.
    QMargins fitFrameMargins() const;
    void refitToWorkAreaLater();
    void keepFrameInWorkArea();
    void followWorkArea();
    // Places the native window over the shown part of the content, and the content under it.
    void fitShownRect();
    void refitLater();
    void raiseChildren();
    void applyShapes();
    void dropMaskStandIn();
    // Takes the answer to whether a compositing manager runs, asked at the showing, and
    // reshapes the window if it changed since the showing before.
    void checkCompositing();
    // Lets Qt paint the window, or not, as setDrawsItself says.
    void updateQtPainting();
    // Decides again whether the compositor blurs behind the window, tells the views if that
    // changed, and asks for the blur accordingly.
    void updateBlurBehind();
    // Asks the compositor for the blur behind the shape, or for none, where that changed.
    void applyBlurBehind();

    WindowTraits m_traits;
    QWidget* m_contentView = nullptr;
    bool m_joinsAllSpaces = false;
    std::optional<Rect> m_inputRegion;
    std::optional<QRect> m_shownRect;
    // The frame the content lays out in while a shown rect is set (screen coordinates).
    QRect m_contentFrame;
    // Set while the window moves or resizes itself to its shown rect: not a move of its frame.
    bool m_fitting = false;
    bool m_refitPending = false;
    // The last place asked for again after a window manager moved the window elsewhere.
    QRect m_insistedOn;
    std::optional<QRegion> m_paintedRegion;
    // The shapes last given to the X server for the native window, input and bounding: none
    // is the window's default shape.
    struct AppliedShapes {
        std::optional<std::vector<QRect>> input;
        std::optional<std::vector<QRect>> bounding;
        bool operator==(const AppliedShapes&) const = default;
    };
    std::optional<AppliedShapes> m_appliedShapes;
    bool m_composited = true;
    bool m_blurredBehind = false;
    QPainterPath m_blurShape;
    // What the native window `m_blurWindow` was last asked to blur behind (device pixels of
    // it), none where it holds no request.
    std::optional<std::vector<QRect>> m_appliedBlur;
    WId m_blurWindow = 0;
    // How long after a showing whether anything composes the window is asked again: long
    // enough for the server's answer to have come, so taking it waits for nothing.
    static constexpr std::chrono::milliseconds compositingCheckDelay { 100 };
    bool m_releasesWhenHidden = false;
    bool m_drawsItself = false;
    // The native window whose background the server clears to transparent.
    WId m_transparentWindow = 0;
    bool m_usesMask = false;
    bool m_wasKey = false;
    std::vector<QPointer<Window>> m_children;
    QPointer<Window> m_parentWindow;
    // The content geometry while it slides; made on the first animated move.
    std::unique_ptr<Animated<Rect>> m_animatedGeometry;
    rx::Cancellable m_slide;
    ContentFit m_contentFit;
    // The frame margins the last fit counted with; a fit is pending or under way.
    std::optional<QMargins> m_fittedMargins;
    bool m_workAreaFitPending = false;
    bool m_fittingWorkArea = false;
    QMetaObject::Connection m_workAreaChanges;
    QMetaObject::Connection m_screenChanges;
};

namespace detail {

// Releases a widget-backed object safely: it leaves the screen at once, and is destroyed
// once control is back in the event loop, so releasing it from inside one of its own signals
// or event handlers is harmless.
void releaseLater(QObject* object);

} // namespace detail

// A shared, owning reference to a window: copies name the same window, equality is identity,
// and the window goes away when the last reference does.
template <class W = Window, class... Args> std::shared_ptr<W> makeWindow(Args&&... args)
{
    return std::shared_ptr<W>(new W(std::forward<Args>(args)...), [](W* window) {
        window->hide();
        detail::releaseLater(window);
    });
}

using WindowRef = std::shared_ptr<Window>;

} // namespace tidemark
