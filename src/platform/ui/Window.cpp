#include "platform/ui/Window.hpp"

#include "platform/ui/Animated.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/X11Compositing.hpp"
#include "platform/ui/X11Connection.hpp"
#include "platform/ui/X11WindowHints.hpp"
#include "platform/ui/X11WindowShapes.hpp"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tidemark {

namespace {

std::vector<Window*>& registry()
{
    static std::vector<Window*> windows;
    return windows;
}

QPointer<QWidget>& panelOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

WindowTraits defaultTraits(WindowKind kind)
{
    switch (kind) {
    case WindowKind::normal:
        return { kind, WindowLevel::normal, false, true, true };
    case WindowKind::panel:
        return { kind, WindowLevel::normal, false, true, true };
    case WindowKind::overlay:
        return { kind, WindowLevel::status, false, false, false };
    }
    return {};
}

} // namespace

Qt::WindowFlags qtWindowFlags(const WindowTraits& traits)
{
    Qt::WindowFlags flags;
    switch (traits.kind) {
    case WindowKind::normal:
        flags = Qt::Window;
        break;
    case WindowKind::panel:
    case WindowKind::overlay:
        // A tool window has no taskbar entry of its own.
        flags = Qt::Tool | Qt::FramelessWindowHint;
        break;
    }
    if (traits.level != WindowLevel::normal)
        flags |= Qt::WindowStaysOnTopHint;
    if (traits.ignoresMouseEvents)
        flags |= Qt::WindowTransparentForInput;
    if (!traits.canBecomeKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (!traits.hasShadow)
        flags |= Qt::NoDropShadowWindowHint;
    if (traits.bypassesWindowManager)
        flags |= Qt::BypassWindowManagerHint;
    return flags;
}

Window::Window(WindowKind kind)
    : QWidget(nullptr)
    , m_traits(defaultTraits(kind))
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (kind != WindowKind::normal) {
        // Must precede the native window: it chooses a visual with an alpha channel.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    setWindowFlags(qtWindowFlags(m_traits));
    setAttribute(Qt::WA_ShowWithoutActivating, !m_traits.canBecomeKey);

    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    addPinnedSubview(this, m_contentView);
    registry().push_back(this);
}

Window::~Window()
{
    m_slide.cancel();
    std::erase(registry(), this);
    for (const QPointer<Window>& child : m_children) {
        if (child)
            child->m_parentWindow = nullptr;
    }
    if (m_parentWindow)
        m_parentWindow->removeChildWindow(this);
}

std::vector<Window*> Window::allWindows()
{
    return registry();
}

Rect Window::frame() const
{
    if (m_shownRect)
        return fromQt(m_contentFrame);
    return fromQt(frameGeometry());
}

void Window::setFrame(const Rect& frame, bool animate)
{
    if (m_shownRect) {
        // Frameless, and only part of it shown: the frame is where the content lays out.
        const QRect target = toQRect(frame);
        if (target != m_contentFrame) {
            m_contentFrame = target;
            fitShownRect();
            Q_EMIT didMove();
            Q_EMIT didResize();
        }
        return;
    }
    // Qt places a top-level window by its frame but sizes it by its content.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QRect target = toQRect(frame);
    const QRect content(target.topLeft() + (inner.topLeft() - outer.topLeft()),
        QSize(std::max(0, target.width() - (outer.width() - inner.width())),
            std::max(0, target.height() - (outer.height() - inner.height()))));
    if (animate && isVisible()) {
        if (!m_animatedGeometry) {
            m_animatedGeometry = std::make_unique<Animated<Rect>>(fromQt(inner));
            m_slide = m_animatedGeometry->onFrame([this](const Rect& r) {
                const QRect geometry = toQRect(r);
                if (geometry != this->geometry())
                    setGeometry(geometry);
            });
        } else if (!m_animatedGeometry->isAnimating()
            && toQRect(m_animatedGeometry->value()) != inner) {
            // Moved by other means since the last slide: start from where it stands.
            m_animatedGeometry->jump(fromQt(inner));
        }
        m_animatedGeometry->setTarget(
            fromQt(content), currentTransaction().animation.value_or(frameAnimation()));
        return;
    }
    // Without animation the new frame wins over a slide under way.
    if (m_animatedGeometry)
        m_animatedGeometry->jump(fromQt(content));
    setGeometry(content);
}

Animation Window::frameAnimation()
{
    // Brisk and decelerating, like a cubic ease-out.
    return Animation::timingCurve({ 0.33, 1, 0.68, 1 }, 0.15);
}

Rect Window::contentRect() const
{
    if (m_shownRect)
        return fromQt(m_contentFrame);
    return fromQt(geometry());
}

Rect Window::convertRectToScreen(const Rect& rect) const
{
    if (m_shownRect)
        return rect.offsetBy(m_contentFrame.x(), m_contentFrame.y());
    const QPointF origin = mapToGlobal(toQPointF(rect.origin));
    return { fromQt(origin), rect.size };
}

Rect Window::convertRectFromScreen(const Rect& rect) const
{
    if (m_shownRect)
        return rect.offsetBy(-m_contentFrame.x(), -m_contentFrame.y());
    const QPointF origin = mapFromGlobal(toQPointF(rect.origin));
    return { fromQt(origin), rect.size };
}

void Window::setShownRect(std::optional<QRect> rect)
{
    if (rect)
        *rect = rect->normalized();
    if (rect == m_shownRect)
        return;
    const bool began = rect && !m_shownRect;
    const bool ended = !rect && m_shownRect;
    if (began) {
        // The content keeps the frame's size and moves under the native window itself.
        m_contentFrame = geometry();
        if (auto* pinned = layout())
            pinned->removeWidget(m_contentView);
    }
    m_shownRect = rect;
    if (ended) {
        m_fitting = true;
        setGeometry(m_contentFrame);
        m_fitting = false;
        addPinnedSubview(this, m_contentView);
        m_contentView->setGeometry(this->rect());
        m_appliedShapes.reset();
        applyShapes();
        applyBlurBehind();
        return;
    }
    fitShownRect();
}

void Window::refitLater()
{
    if (m_refitPending)
        return;
    m_refitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refitPending = false;
        if (!m_shownRect)
            return;
        // Asked again once for each place: a window manager that insists on its own (one
        // that keeps managed windows on the screen) has the last word.
        const QRect wanted = nativeRect().translated(m_contentFrame.topLeft());
        if (geometry() == wanted || wanted == m_insistedOn)
            return;
        m_insistedOn = wanted;
        fitShownRect();
    });
}

QRect Window::nativeRect() const
{
    if (!m_shownRect)
        return QRect(QPoint(0, 0), size());
    const QRect content(QPoint(0, 0), m_contentFrame.size());
    const QRect shown = *m_shownRect & content;
    // X has no window of no size: an empty one is a pixel off every screen (above and left of
    // the root window's corner), shaped to nothing, where no compositor can give it a click.
    return shown.isEmpty() ? QRect(QPoint(-1, -1) - m_contentFrame.topLeft(), QSize(1, 1)) : shown;
}

void Window::fitShownRect()
{
    if (!m_shownRect)
        return;
    const QRect native = nativeRect();
    const QRect geometry = native.translated(m_contentFrame.topLeft());
    const QRect content(-native.topLeft(), m_contentFrame.size());
    m_fitting = true;
    if (m_contentView->geometry() != content)
        m_contentView->setGeometry(content);
    if (this->geometry() != geometry)
        setGeometry(geometry);
    m_fitting = false;
    applyShapes();
    applyBlurBehind();
}

std::optional<Screen> Window::currentScreen() const
{
    if (QScreen* s = screen())
        return Screen(s);
    return std::nullopt;
}

std::optional<Screen> Window::presentationScreen() const
{
    return isVisible() ? currentScreen() : Screen::underMouse();
}

void Window::makeKeyAndOrderFront()
{
    if (!m_traits.canBecomeKey) {
        orderFrontRegardless();
        return;
    }
    // A window that has the keyboard does not ask for it again: the request goes to the X
    // server with Qt's last event time, and another window (a question shown over this one)
    // may have taken the keyboard since, before Qt heard of it; asking would take it back.
    if (isVisible() && isActiveWindow()) {
        raise();
        raiseChildren();
        return;
    }
    // Still shown on a workspace the user has left: it comes to the one they are on, rather
    // than taking them away to it (or, under some window managers, staying out of sight).
    if (isVisible() && !m_joinsAllSpaces)
        x11::moveToCurrentDesktop(this);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    activateWindow();
    raiseChildren();
    // X ignores a focus change asked for while the pointer is grabbed (a window made key at
    // the end of a drag, while the button is still held), and without a window manager
    // nobody gives the focus later: ask once more when the event loop is back.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isActiveWindow())
            activateWindow();
    });
}

void Window::orderFrontRegardless()
{
    const bool showWithoutActivating = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, showWithoutActivating);
    raiseChildren();
}

void Window::orderOut()
{
    hide();
}

void Window::center()
{
    std::optional<Screen> target = presentationScreen();
    if (!target)
        target = Screen::primary();
    if (!target)
        return;
    const Rect bounds = target->visibleFrame();
    setFrame(frame().centered(bounds).keptInside(bounds));
}

std::optional<QRect> Window::workArea() const
{
    std::optional<Screen> screen = presentationScreen();
    if (!screen)
        screen = Screen::primary();
    if (!screen)
        return std::nullopt;
    return toQRect(screen->visibleFrame());
}

namespace {

// The frame a window manager drew around the last titled window it framed: the best guess
// for a window it has not framed yet, as every titled window gets the same.
QMargins& lastTitledFrameMargins()
{
    static QMargins margins;
    return margins;
}

} // namespace

QMargins Window::fitFrameMargins() const
{
    if (isVisible() && windowHandle()) {
        const QMargins own = windowHandle()->frameMargins();
        if (!own.isNull()) {
            lastTitledFrameMargins() = own;
            return own;
        }
    }
    return lastTitledFrameMargins();
}

std::optional<QSize> Window::contentRoom() const
{
    const std::optional<QRect> area = workArea();
    if (!area || area->isEmpty())
        return std::nullopt;
    const QMargins frame = fitFrameMargins();
    return QSize(std::max(1, area->width() - frame.left() - frame.right()),
        std::max(1, area->height() - frame.top() - frame.bottom()));
}

Window::ContentFit Window::fixedContentFit(Window* window, QSize wanted)
{
    return [window, wanted](std::optional<QSize> room) {
        const QSize size = room ? wanted.boundedTo(*room) : wanted;
        if (window->size() != size || window->minimumSize() != size
            || window->maximumSize() != size)
            window->setFixedSize(size);
    };
}

void Window::setContentFit(ContentFit fit)
{
    m_contentFit = std::move(fit);
    refitToWorkArea();
}

void Window::refitToWorkArea()
{
    if (!m_contentFit || m_fittingWorkArea)
        return;
    m_fittingWorkArea = true;
    m_fittedMargins = fitFrameMargins();
    m_contentFit(contentRoom());
    if (isVisible())
        keepFrameInWorkArea();
    m_fittingWorkArea = false;
}

void Window::refitToWorkAreaLater()
{
    if (m_workAreaFitPending || !m_contentFit)
        return;
    m_workAreaFitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_workAreaFitPending = false;
        if (isVisible())
            refitToWorkArea();
    });
}

void Window::keepFrameInWorkArea()
{
    const std::optional<QRect> area = workArea();
    if (!area || area->isEmpty())
        return;
    const QRect frame = geometry().marginsAdded(fitFrameMargins());
    if (area->contains(frame))
        return;
    // Moved as little as brings it in; where it can't be whole, its top left (the title bar's
    // buttons, the content's beginning) stays in.
    const int x = std::max(area->left(), std::min(frame.left(), area->right() + 1 - frame.width()));
    const int y = std::max(area->top(), std::min(frame.top(), area->bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        setFrame(fromQt(QRect(QPoint(x, y), frame.size())));
}

void Window::followWorkArea()
{
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    const auto followScreen = [this](QScreen* screen) {
        disconnect(m_workAreaChanges);
        if (screen) {
            m_workAreaChanges = connect(screen, &QScreen::availableGeometryChanged, this,
                [this] { refitToWorkAreaLater(); });
        }
    };
    if (!m_screenChanges) {
        m_screenChanges
            = connect(handle, &QWindow::screenChanged, this, [this, followScreen](QScreen* screen) {
                  followScreen(screen);
                  refitToWorkAreaLater();
              });
    }
    followScreen(handle->screen());
}

bool Window::isKeyWindow() const
{
    return isActiveWindow();
}

void Window::setLevel(WindowLevel level)
{
    WindowTraits traits = m_traits;
    traits.level = level;
    applyTraits(traits);
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    WindowTraits traits = m_traits;
    traits.ignoresMouseEvents = ignores;
    applyTraits(traits);
}

void Window::setCanBecomeKey(bool canBecomeKey)
{
    WindowTraits traits = m_traits;
    traits.canBecomeKey = canBecomeKey;
    applyTraits(traits);
}

void Window::setHasShadow(bool hasShadow)
{
    WindowTraits traits = m_traits;
    traits.hasShadow = hasShadow;
    applyTraits(traits);
}

void Window::setBypassesWindowManager(bool bypasses)
{
    WindowTraits traits = m_traits;
    traits.bypassesWindowManager = bypasses;
    applyTraits(traits);
}

void Window::setJoinsAllSpaces(bool joins)
{
    m_joinsAllSpaces = joins;
}

void Window::setReleasesBackingStoreWhenHidden(bool releases)
{
    m_releasesWhenHidden = releases;
    if (releases && !isVisible())
        create();
}

void Window::setDrawsItself(bool drawsItself)
{
    m_drawsItself = drawsItself;
    updateQtPainting();
}

void Window::updateQtPainting()
{
    bool qtPaints = !m_drawsItself
        && !(m_traits.kind != WindowKind::normal && m_paintedRegion && m_paintedRegion->isEmpty());
    if (!qtPaints && testAttribute(Qt::WA_WState_Created)) {
        // Asked once per native window; a new one (after a close) is asked again.
        if (m_transparentWindow != winId())
            m_transparentWindow = x11::setTransparentBackground(this) ? winId() : 0;
        qtPaints = m_transparentWindow == 0;
    }
    if (!testAttribute(Qt::WA_WState_Created))
        qtPaints = true;
    // Turned back on, Qt repaints the whole window.
    if (qtPaints != updatesEnabled())
        setUpdatesEnabled(qtPaints);
}

void Window::setInputRegion(std::optional<Rect> region)
{
    if (region == m_inputRegion)
        return;
    m_inputRegion = region;
    applyShapes();
}

void Window::setPaintedRegion(std::optional<QRegion> region)
{
    if (region == m_paintedRegion)
        return;
    m_paintedRegion = std::move(region);
    if (!m_composited)
        applyShapes();
    updateQtPainting();
}

void Window::setRegions(std::optional<Rect> input, std::optional<QRegion> painted)
{
    const bool inputChanged = input != m_inputRegion;
    const bool paintedChanged = painted != m_paintedRegion;
    if (!inputChanged && !paintedChanged)
        return;
    m_inputRegion = input;
    m_paintedRegion = std::move(painted);
    if (inputChanged || !m_composited)
        applyShapes();
    if (paintedChanged)
        updateQtPainting();
}

void Window::setRegions(
    std::optional<Rect> input, std::optional<QRegion> painted, std::optional<QRect> shown)
{
    if (shown)
        *shown = shown->normalized();
    if (shown == m_shownRect || !shown || !m_shownRect) {
        // Starting or ending a shown rect changes how the content is laid out: done apart.
        setShownRect(shown);
        setRegions(input, std::move(painted));
        return;
    }
    const bool paintedChanged = painted != m_paintedRegion;
    m_inputRegion = input;
    m_paintedRegion = std::move(painted);
    m_shownRect = shown;
    // Fitting reshapes the window for its new place, with the new regions.
    fitShownRect();
    if (paintedChanged)
        updateQtPainting();
}

void Window::setRegions(std::optional<Rect> input, std::optional<QRegion> painted,
    std::optional<QRect> shown, const QPainterPath& blurBehind)
{
    // Taken before the window moves, and asked for once it stands in its new place.
    m_blurShape = blurBehind;
    setRegions(input, std::move(painted), shown);
    applyBlurBehind();
}

void Window::setBlurBehindShape(const QPainterPath& shape)
{
    m_blurShape = shape;
    applyBlurBehind();
}

void Window::updateBlurBehind()
{
    const bool blurred = testAttribute(Qt::WA_TranslucentBackground) && x11::isAvailable()
        && m_composited && blur::isSupported();
    if (blurred != m_blurredBehind) {
        m_blurredBehind = blurred;
        setEnvironmentValue<bool>(this, blurredBehindKey, blurred);
    }
    applyBlurBehind();
}

void Window::applyBlurBehind()
{
    if (!testAttribute(Qt::WA_WState_Created) || !x11::isAvailable())
        return;
    std::optional<std::vector<QRect>> wanted;
    const bool nothingShown = m_shownRect && m_shownRect->isEmpty();
    if (m_blurredBehind && !m_blurShape.isEmpty() && !nothingShown) {
        // The shape in the native window's device pixels, where the server counts: at ratio 2
        // its curves keep their own device pixels rather than doubled ones.
        const QRect native = nativeRect();
        const qreal ratio = devicePixelRatioF();
        const QTransform toDevice = QTransform::fromTranslate(-native.x(), -native.y())
            * QTransform::fromScale(ratio, ratio);
        const QRegion region = QRegion(toDevice.map(m_blurShape).toFillPolygon().toPolygon())
            & QRect(QPoint(0, 0), (QSizeF(native.size()) * ratio).toSize());
        // An empty list would ask for the whole window.
        if (!region.isEmpty())
            wanted = std::vector<QRect>(region.begin(), region.end());
    }
    const WId native = winId();
    if (native != m_blurWindow && !wanted) {
        // A native window made since holds no request.
        m_blurWindow = native;
        m_appliedBlur.reset();
        return;
    }
    if (native == m_blurWindow && wanted == m_appliedBlur)
        return;
    if (blur::setRegion(this, wanted)) {
        m_blurWindow = native;
        m_appliedBlur = std::move(wanted);
    }
}

// A mask set while the native window did not exist yet clips every paint; once the shapes
// can be set it has to go, or the window shows only what exposes redraw.
void Window::dropMaskStandIn()
{
    if (!m_usesMask)
        return;
    clearMask();
    m_usesMask = false;
}

void Window::applyShapes()
{
    const bool created = testAttribute(Qt::WA_WState_Created);
    // A native window kept ready while hidden is shaped as it is shown, once it is known
    // whether anything composes its translucent pixels.
    if (created && !isVisible() && x11::isAvailable())
        return;
    // Regions are in the content's coordinates; the shapes in the native window's.
    const QPoint origin = nativeRect().topLeft();
    const bool nothingShown = m_shownRect && m_shownRect->isEmpty();
    std::vector<QRect> input;
    if (m_inputRegion && !m_inputRegion->isEmpty() && !nothingShown)
        input.push_back(toQRect(*m_inputRegion).translated(-origin));
    // What shows: the painted region where nothing composes translucent pixels.
    std::optional<QRegion> shown;
    if (!m_composited && m_paintedRegion)
        shown = m_paintedRegion->translated(-origin);
    if (nothingShown)
        shown = QRegion();
    if (created && x11::isAvailable()) {
        AppliedShapes wanted;
        if (shown)
            wanted.bounding = std::vector<QRect>(shown->begin(), shown->end());
        if (m_traits.ignoresMouseEvents || nothingShown) {
            // Qt keeps such a window out of the pointer's way with an empty input shape; the
            // shapes set here must not give the pointer back to it.
            wanted.input = std::vector<QRect>();
        } else if (m_inputRegion) {
            wanted.input = input;
        } else if (shown) {
            // The input follows the bounding shape once one is set: take the whole window.
            wanted.input = std::vector<QRect> { rect() };
        }
        // A card moving by fractions of a pixel asks for the shapes it already has, and a blob
        // changes only what the window shows: each shape sent costs a request the server
        // answers by working out the window's exposures again. What is sent goes out with the
        // next write to the server (a frame's, or Qt's before the event loop sleeps), not in a
        // write of its own.
        if (m_appliedShapes == wanted)
            return;
        const std::optional<AppliedShapes> before = std::exchange(m_appliedShapes, std::nullopt);
        bool applied = true;
        if (!before || before->bounding != wanted.bounding)
            applied = x11::setBoundingShape(this, wanted.bounding);
        if (applied && (!before || before->input != wanted.input))
            applied = x11::setInputShape(this, wanted.input);
        if (applied) {
            dropMaskStandIn();
            m_appliedShapes = std::move(wanted);
            return;
        }
    }
    // Without the shape extension a mask stands in: it clips the drawing as well.
    if (m_inputRegion) {
        setMask(QRegion(input.empty() ? QRect() : input.front()));
        m_usesMask = true;
    } else if (m_usesMask) {
        clearMask();
        m_usesMask = false;
    }
}

bool Window::appearsInTaskbar() const
{
    return m_traits.kind == WindowKind::normal
        && Application::currentActivationPolicy() == ActivationPolicy::regular;
}

void Window::updateTaskbarPresence()
{
    if (isVisible())
        x11::setSkipTaskbar(this, !appearsInTaskbar());
}

void Window::setPanelOwner(QWidget* owner)
{
    panelOwner() = owner;
}

void Window::addChildWindow(Window* child)
{
    if (!child || child == this)
        return;
    if (child->m_parentWindow && child->m_parentWindow != this)
        child->m_parentWindow->removeChildWindow(child);
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.emplace_back(child);
    child->m_parentWindow = this;
    if (isVisible() && child->isVisible())
        child->raise();
}

void Window::removeChildWindow(Window* child)
{
    std::erase_if(m_children, [child](const QPointer<Window>& w) { return !w || w == child; });
    if (child && child->m_parentWindow == this)
        child->m_parentWindow = nullptr;
}

std::vector<Window*> Window::childWindows() const
{
    std::vector<Window*> result;
    for (const QPointer<Window>& child : m_children) {
        if (child)
            result.push_back(child);
    }
    return result;
}

void Window::applyTraits(const WindowTraits& traits)
{
    if (traits == m_traits)
        return;
    m_traits = traits;
    const Qt::WindowFlags flags = qtWindowFlags(m_traits);
    setAttribute(Qt::WA_ShowWithoutActivating, !m_traits.canBecomeKey);
    if (flags == windowFlags())
        return;
    // Changing the flags of a shown window recreates it hidden; put it back as it was.
    const bool wasVisible = isVisible();
    const QRect geometryBefore = geometry();
    setWindowFlags(flags);
    setGeometry(geometryBefore);
    if (wasVisible)
        orderFrontRegardless();
}

void Window::raiseChildren()
{
    for (Window* child : childWindows()) {
        if (child->isVisible())
            child->raise();
    }
}

void Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        const bool key = isActiveWindow();
        if (key != m_wasKey) {
            m_wasKey = key;
            if (key)
                Q_EMIT didBecomeKey();
            else
                Q_EMIT didResignKey();
        }
    }
    QWidget::changeEvent(event);
}

void Window::closeEvent(QCloseEvent* event)
{
    Q_EMIT willClose();
    event->accept();
}

void Window::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Fitting itself to what it shows moves the native window, not the frame; a window
    // manager that moved it, or the server's word of an earlier fitting, is put right.
    if (m_fitting)
        return;
    if (m_shownRect) {
        refitLater();
        return;
    }
    const QPoint delta = event->pos() - event->oldPos();
    if (!delta.isNull() && event->oldPos() != QPoint(-1, -1)) {
        for (Window* child : childWindows())
            child->move(child->pos() + delta);
    }
    // The window manager framed the window (or framed it anew): the room and the place are
    // counted again with its frame.
    if (m_contentFit && isVisible() && m_fittedMargins != fitFrameMargins())
        refitToWorkAreaLater();
    Q_EMIT didMove();
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fitting)
        return;
    if (m_shownRect) {
        refitLater();
        return;
    }
    if (m_contentFit && isVisible() && m_fittedMargins != fitFrameMargins())
        refitToWorkAreaLater();
    Q_EMIT didResize();
}

void Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && m_contentFit) {
        // Before it is mapped and placed: the size the work area it is to be shown in holds.
        followWorkArea();
        refitToWorkArea();
    }
    if (!event->spontaneous()) {
        if (m_traits.kind != WindowKind::normal) {
            QWidget* owner = panelOwner();
            QWindow* ownerWindow
                = owner && owner != this && owner->isVisible() ? owner->windowHandle() : nullptr;
            if (windowHandle() && windowHandle()->transientParent() != ownerWindow)
                windowHandle()->setTransientParent(ownerWindow);
        }
        // The native window exists but is not mapped yet: the moment for window-manager hints.
        x11::setInitialState(
            this, { .skipTaskbar = !appearsInTaskbar(), .allDesktops = m_joinsAllSpaces });
        if (m_traits.kind == WindowKind::overlay)
            x11::dropSyncRequest(this);
        if (m_traits.kind != WindowKind::normal) {
            // A compositing manager that stops (a desktop suspending it) leaves translucent
            // windows black where they do not paint, and one that starts leaves them cut to
            // their shapes: every translucent window follows it as it comes and goes.
            static QPointer<QCoreApplication> followedIn;
            if (followedIn != QCoreApplication::instance() && x11::isAvailable()) {
                followedIn = QCoreApplication::instance();
                x11::followCompositing([](bool) {
                    for (Window* window : allWindows())
                        window->checkCompositing();
                });
                // So does the compositor's blur behind windows (KWin's effect switched on or
                // off): translucent materials where it blurs, opaque ones where not.
                blur::followSupport([](bool) {
                    for (Window* window : allWindows())
                        window->updateBlurBehind();
                });
            }
            // Without X the platform composes translucent windows itself. With X, the answer
            // asked for at the last showing: asking now would hold up every showing by a
            // round trip. A compositing manager that started or stopped since is seen by the
            // check that follows.
            const bool composited = x11::isAvailable() ? x11::wasCompositing() : true;
            const bool compositedChange = composited != m_composited;
            m_composited = composited;
            // The native window may be new: whatever it had before is not known to it.
            m_appliedShapes.reset();
            if (m_inputRegion || m_paintedRegion)
                applyShapes();
            updateBlurBehind();
            if (compositedChange)
                Q_EMIT compositedChanged(m_composited);
            if (x11::isAvailable())
                QTimer::singleShot(compositingCheckDelay, this, [this] { checkCompositing(); });
        }
        // The native window may be new.
        updateQtPainting();
        // Qt rewrites the state as it maps the window; ask again once it is mapped.
        QTimer::singleShot(0, this, [this] { updateTaskbarPresence(); });
    }
    Q_EMIT didAppear();
}

void Window::checkCompositing()
{
    if (!isVisible())
        return;
    const bool composited = x11::wasCompositing();
    if (composited == m_composited)
        return;
    m_composited = composited;
    if (m_inputRegion || m_paintedRegion)
        applyShapes();
    updateBlurBehind();
    Q_EMIT compositedChanged(m_composited);
}

void Window::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_wasKey) {
        m_wasKey = false;
        Q_EMIT didResignKey();
    }
    Q_EMIT didDisappear();
    if (m_releasesWhenHidden && !event->spontaneous()) {
        // Once control is back in the event loop, and only if nothing showed it again. A close
        // has destroyed the native window already but kept its QWindow and backing store (the
        // full-window image): all goes, and a bare native window is made ready for the next
        // show.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                return;
            // The native window stays as it is (unless a close took it), with its hints and
            // shapes, and a show only maps it. An image Qt made for it goes: Qt sizes its
            // backing store as the window is resized, painted or not, and sizes it again
            // before it next paints.
            const bool native = windowHandle() && windowHandle()->handle();
            auto* store = const_cast<QBackingStore*>(backingStore());
            if (native) {
                if (store && !store->size().isEmpty())
                    store->resize(QSize(0, 0));
                return;
            }
            destroy(true, true);
            create();
        });
    }
}

namespace detail {

void releaseLater(QObject* object)
{
    if (!object)
        return;
    if (QCoreApplication::instance())
        object->deleteLater();
    else
        delete object;
}

} // namespace detail

} // namespace tidemark
