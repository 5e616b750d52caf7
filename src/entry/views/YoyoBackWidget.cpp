#include "entry/views/YoyoBackWidget.hpp"

#include "core/SharedValues.hpp"
#include "entry/YoyoAnimation.hpp"
#include "entry/YoyoLayout.hpp"
#include "entry/views/YoyoDragWindows.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/PaintThread.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/DropShadow.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/Style.hpp"
#include "toolkit/VisualEffectBorder.hpp"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tidemark {

namespace {

using Phase = DragGesturePhase;
using AnimationAction = YoyoAnimation::Action;
using CardAction = DragDataEntryConnectingView::Action;

Animation cardSpring()
{
    return dragDataEntrySpring();
}

Animation yoyo()
{
    return yoyoSpring();
}

QEvent::Type frameEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QRect outward(const Rect& r)
{
    return QRectF(r.x(), r.y(), r.width(), r.height()).toAlignedRect();
}

Shadow labelShadow(double opacity)
{
    QColor colour(0, 0, 0);
    colour.setAlphaF(float(translucentBlack.alpha * std::clamp(opacity, 0.0, 1.0)));
    return { colour, YoyoTimeLabelLook::shadowRadius, {} };
}

} // namespace

YoyoBackWidget::YoyoBackWidget(std::shared_ptr<ViewStore> store,
    std::function<State()> currentState, QWidget* parent, std::shared_ptr<const Clock> clock)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_current(std::move(currentState))
    , m_clock(std::move(clock))
    , m_labelPresentation(0.0)
    , m_translationProgress(0.0)
    , m_continuation(m_translationProgress,
          Binding<double> {
              [this] { return m_maxValue; }, [this](const double& value) { m_maxValue = value; } },
          [this] { springContinued(); })
    , m_completion(m_translationProgress, [this] { returnCompleted(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // What the window lost outside what it shows needs nothing drawn.
    m_presenter.setOnLost([this](const QRegion& lost) {
        const QRegion shown = lost & paintedRegion();
        if (!shown.isEmpty())
            requestFrame(shown);
    });
    // A frame held back while the server was behind goes out whole, clearing included.
    m_presenter.setOnHeldBack([this](const QRegion& region) { requestFrame(region); });

    // The label follows the lower end: beside its leading point, or over its frame.
    m_followFrame = m_namespace.follow(std::string(YoyoConstants::BottomBlob::frame),
        [this](const Rect& frame) { m_bottomBlobFrame = frame; });
    m_followLeading = m_namespace.follow(std::string(YoyoConstants::BottomBlob::leadingPosition),
        [this](const Rect& point) { m_bottomBlobLeading = point.origin; });
    m_blob.publish(m_namespace);
    m_blob.setOnFrame([this] {
        m_blobChanged = true;
        moved();
    });
    m_labelToken = m_labelPresentation.onFrame([this](double) { moved(); });

    m_shown = m_store->state();
    m_blob.jump(m_shown.blobView);
    m_labelPresentation.jump(m_shown.timeView.isPresented ? 1.0 : 0.0);
    updateLabelText(m_shown.timeView);
    m_stateToken
        = m_store->statePublisher().sink([this](const State& state) { stateChanged(state); });
}

YoyoBackWidget::~YoyoBackWidget() = default;

YoyoBackWidget::State YoyoBackWidget::current() const
{
    return m_current ? m_current() : m_store->state();
}

void YoyoBackWidget::send(YoyoAnimation::Action action)
{
    m_store->dispatch(YoyoOverlayActionCases::Animation { std::move(action) });
}

void YoyoBackWidget::sendCard(DragDataEntryConnectingView::Action action)
{
    m_store->dispatch(YoyoOverlayActionCases::DataEntry { std::move(action) });
}

void YoyoBackWidget::appeared()
{
    resetTranslation();
    moved();
}

void YoyoBackWidget::setStandingBy(bool standingBy)
{
    if (standingBy == m_standingBy)
        return;
    m_standingBy = standingBy;
    // Nothing was drawn while standing by: the first frame after it draws all there is.
    m_blobBounds = {};
    m_labelBounds = {};
    if (standingBy) {
        m_pendingFrame = QRegion();
        reportPaintedRegion();
    } else {
        moved();
    }
}

bool YoyoBackWidget::drawsNothing() const
{
    return m_standingBy || hiddenInWindow(this);
}

void YoyoBackWidget::resetTranslation()
{
    withAnimation(std::nullopt, [&] { m_translationProgress.jump(0.0); });
    m_maxValue = 0;
    m_springDidComplete = false;
}

void YoyoBackWidget::stateChanged(const State& state)
{
    const State old = m_shown;
    m_shown = state;
    m_blob.set(state.blobView);
    if (state.timeView.isPresented != old.timeView.isPresented)
        m_labelPresentation.setTarget(
            state.timeView.isPresented ? 1.0 : 0.0, Animation::easeInOut());
    if (state.timeView.startDate != old.timeView.startDate
        || state.timeView.timeInterval != old.timeView.timeInterval
        || state.timeView.formatter != old.timeView.formatter) {
        updateLabelText(state.timeView);
    }
    if (state.animation.phase != old.animation.phase)
        phaseChanged(state);
}

void YoyoBackWidget::phaseChanged(const State& state)
{
    if (!state.animation.phase)
        return;
    switch (*state.animation.phase) {
    case Phase::begin:
        // The store has ended the last release's animate-out if it still ran.
        resetTranslation();
        return;
    case Phase::changed:
        if (!current().dataEntry.isPresented)
            return;
        // A new pull dismisses the card an earlier one left.
        resetTranslation();
        withAnimation(cardSpring(), [&] { sendCard(CardAction::IsPresented { false }); });
        return;
    case Phase::ended: {
        // A pull without change showed nothing: nothing to animate out.
        if (state.release != YoyoRelease::animatingOut)
            return;
        const Size translation = current().animation.translation.value_or(Size {});
        withAnimation(cardSpring(), [&] {
            send(AnimationAction::AnimateTranslationToStart { translation });
            m_translationProgress.set(1.0);
        });
        if (current().timeView.translationDistanceIsGreaterThanMinimum)
            return;
        withAnimation(
            yoyo(), [&] { send(AnimationAction::ZevovozoStatus { ZevovozoStatus::longHold }); });
        send(AnimationAction::BlobOpacity { 0.0 });
        return;
    }
    }
}

void YoyoBackWidget::springContinued()
{
    if (!current().timeView.translationDistanceIsGreaterThanMinimum)
        return;
    if (m_springDidComplete)
        return;
    m_springDidComplete = true;
    // The card takes the animate-out over from here (the store's release ends with it).
    withAnimation(cardSpring(), [&] { sendCard(CardAction::IsPresented { true }); });
}

void YoyoBackWidget::returnCompleted()
{
    if (m_translationProgress.value() < 1.0)
        return;
    if (current().timeView.translationDistanceIsGreaterThanMinimum) {
        // Frames far apart (a busy machine) can miss the moment past the peak, or bring the
        // spring to rest in one: the card still takes over, once.
        springContinued();
        return;
    }
    // Only a release that still animates out is finished, once: a new pull may have ended
    // it already.
    if (current().release != YoyoRelease::animatingOut)
        return;
    send(AnimationAction::ReleaseAnimationDidFinish {});
    withAnimation(yoyo(), [&] { send(AnimationAction::ZevovozoStatus { ZevovozoStatus::idle }); });
}

void YoyoBackWidget::updateLabelText(const YoyoTimeView::State& timeView)
{
    if (!timeView.formatter) {
        m_labelText.reset();
        m_labelLayout.reset();
        moved();
        return;
    }
    TimeLinesText text = TimeLinesText::of(timeView.startDate, timeView.timeInterval,
        m_clock->now(), std::nullopt, *timeView.formatter);
    // Most moves of a pull leave the time as it reads: its text is shaped only when it changes.
    if (text != m_labelText || !m_labelLayout) {
        m_labelText = std::move(text);
        m_labelLayout.emplace(*m_labelText, timeFont(font()), TimeView::lineSpacing(false));
    }
    moved();
}

Size YoyoBackWidget::labelContentSize() const
{
    if (!m_labelLayout)
        return {};
    const QSizeF lines = m_labelLayout->size();
    const double padding = YoyoTimeLabelLook::of(true, 1).padding;
    return { lines.width() + 2 * padding, lines.height() + 2 * padding };
}

Rect YoyoBackWidget::labelFrame() const
{
    // On whole pixels: the label's surface is one image drawn there, and the window's shape
    // is cut to the same edges.
    // The window covers the screen the pull is on, so its bounds are the screen's.
    const Rect frame = yoyoTimeLabelFrame(labelContentSize(), m_labelPresentation.value(),
        m_bottomBlobFrame, m_bottomBlobLeading, Rect(0, 0, width(), height()));
    return { std::round(frame.x()), std::round(frame.y()), std::round(frame.width()),
        std::round(frame.height()) };
}

QRegion YoyoBackWidget::paintedRegion() const
{
    if (m_standingBy)
        return {};
    QRegion region = blobRegion(m_blob.frame());
    const double presentation = m_labelPresentation.value();
    const auto look = YoyoTimeLabelLook::between(presentation, m_blob.frame().opacity);
    if (look.materialOpacity > 0 || look.accentOpacity > 0) {
        const Rect frame = labelFrame();
        if (!frame.isEmpty())
            region
                += QRegion(continuousRoundedRect(toQRectF(frame), YoyoTimeLabelLook::cornerRadius)
                               .toFillPolygon()
                               .toPolygon());
    }
    return region;
}

void YoyoBackWidget::moved()
{
    // A hidden window lays nothing out and paints nothing; showing it starts from here. So
    // does one standing by, until the pull presents it.
    if (drawsNothing())
        return;
    const QRegion dirty = relayout();
    // The window is reshaped once per frame, just before it: a move and the animation frames
    // that come with it change the region together, and each reshape costs the X server a new
    // clip of the window.
    m_regionReportPending = true;
    if (!dirty.isEmpty())
        requestFrame(dirty);
    else
        reportPaintedRegion();
}

QRegion YoyoBackWidget::relayout()
{
    const BlobFrame blob = m_blob.frame();
    const QRect blobBounds = blob.opacity > 0 ? outward(blob.paintedBounds()) : QRect();
    const Rect label = labelFrame();
    const double reach = shadowExtent(labelShadow(1)) + 1;
    const QRect labelBounds = label.isEmpty() ? QRect() : outward(label.insetBy(-reach, -reach));
    // A frame of the label's fade alone leaves the blob as it stands: its bounds stay out of
    // the repaint, which then covers a small label instead of the whole length of the pull.
    const bool blobChanged = m_blobChanged || blobBounds != m_blobBounds;
    m_blobChanged = false;
    QRegion dirty;
    for (const QRect& r : { m_labelBounds, labelBounds }) {
        if (!r.isEmpty())
            dirty += r;
    }
    if (blobChanged) {
        for (const QRect& r : { m_blobBounds, blobBounds }) {
            if (!r.isEmpty())
                dirty += r;
        }
    }
    m_blobBounds = blobBounds;
    m_labelBounds = labelBounds;
    return dirty;
}

void YoyoBackWidget::requestFrame(const QRegion& dirty)
{
    // Like update(), one frame a turn however many changes come in it.
    m_pendingFrame += dirty;
    if (m_frameRequested)
        return;
    m_frameRequested = true;
    // After the turn's other posted events, as Qt posts its own repaints: the changes they
    // bring (the label following the blob) go out in the same frame.
    QCoreApplication::postEvent(this, new QEvent(frameEvent()), Qt::LowEventPriority);
}

bool YoyoBackWidget::event(QEvent* event)
{
    if (event->type() == frameEvent()) {
        sendFrame();
        return true;
    }
    return QWidget::event(event);
}

void YoyoBackWidget::sendFrame()
{
    m_frameRequested = false;
    if (drawsNothing()) {
        m_pendingFrame = QRegion();
        return;
    }
    // The label follows the blob's lower end as the blob publishes it, which may come after
    // the change that asked for this frame: the frame takes where it stands now.
    QRegion dirty = std::exchange(m_pendingFrame, QRegion()) + relayout();
    const QRegion shown = m_lastPainted;
    const QPoint placed = mapTo(window(), QPoint(0, 0));
    if (m_regionReportPending)
        reportPaintedRegion();
    // Where the window's new shape shows it for the first time, the server holds nothing yet:
    // this frame draws it, which also answers the exposes the reshape brings.
    dirty += m_lastPainted - shown;
    // A window fitted to what it draws and moved for this frame holds what it showed at its
    // old place: all of it is drawn again.
    if (mapTo(window(), QPoint(0, 0)) != placed)
        dirty += drawnBounds();
    const bool sent = m_presenter.present(
        dirty, [&](QImage& target, const QPoint& origin) { drawFrame(target, origin, dirty); });
    if (!sent)
        paintThroughQt(dirty);
}

void YoyoBackWidget::drawFrame(QImage& target, const QPoint& origin, const QRegion& region)
{
    // All on this thread: a frame that waits for another thread waits, now and then, for
    // milliseconds until that thread runs. The target holds device pixels: the blob's clip is
    // in them, and the painter scales the label's drawing to them.
    if (region.intersects(m_blobBounds)) {
        const int ratio = int(std::lround(target.devicePixelRatio()));
        QRegion clip;
        for (const QRect& rect : (region & m_blobBounds).translated(-origin))
            clip += QRect(rect.topLeft() * ratio, rect.size() * ratio);
        fillBlob(target, origin, clip, m_blob.frame(), palette());
    }
    const Rect label = labelFrame();
    if (!label.isEmpty() && region.intersects(m_labelBounds)) {
        QPainter painter(&target);
        // What a painter on the widget starts with.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setClipRegion(region.translated(-origin));
        painter.translate(-origin);
        paintLabel(painter, label, region);
    }
}

void YoyoBackWidget::reportPaintedRegion()
{
    m_regionReportPending = false;
    if (!m_onPaintedRegionChanged)
        return;
    const QRegion painted = paintedRegion();
    const QRect drawn = m_standingBy ? QRect() : drawnBounds();
    if (painted != m_lastPainted || drawn != m_lastDrawnBounds) {
        m_lastPainted = painted;
        m_lastDrawnBounds = drawn;
        m_onPaintedRegionChanged(painted, drawn);
    }
}

void YoyoBackWidget::paintLabel(QPainter& painter, const Rect& frame, const QRegion& region) const
{
    const double presentation = std::clamp(m_labelPresentation.value(), 0.0, 1.0);
    // The cover shows the blob's colour as the blob fades, not as the state jumps.
    const auto look = YoyoTimeLabelLook::between(presentation, m_blob.frame().opacity);
    const QRectF rect = toQRectF(frame);
    const double radius = YoyoTimeLabelLook::cornerRadius;
    const ColorScheme scheme = colorScheme(this);
    // Shadow, plate and border are images kept between frames, drawn at the look's opacities
    // (which all follow the presentation): a pull moves the label each frame and changes its
    // size only with the width of the time, and its fading in and out draws the same images
    // more or less opaque. The cover, shown only while the label turns into the blob's end,
    // goes over the time and under the border.
    const bool covered = look.accentOpacity > 0;
    SurfaceLook plate;
    plate.cornerRadius = radius;
    plate.shadow = labelShadow(1);
    plate.fill = materialTint(Material::popover, scheme, palette(), false);
    if (!covered) {
        plate.border = visualEffectBorderColor(scheme, 1);
        plate.borderWidth = 1;
    }
    const double opacity = painter.opacity();
    painter.save();
    if (look.materialOpacity > 0) {
        painter.setOpacity(opacity * look.materialOpacity);
        m_labelSurface.paint(painter, rect, plate, region);
        painter.setOpacity(opacity);
    }
    // Fully presented, the time lies well inside the plate's corners; on its way between the
    // two looks it may not.
    if (m_labelLayout && look.contentOpacity > 0) {
        if (presentation < 1) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(continuousRoundedRect(rect, radius), Qt::IntersectClip);
        }
        const double padding = YoyoTimeLabelLook::of(true, 1).padding;
        m_labelLayout->paint(painter, rect.topLeft() + QPointF(padding, padding), palette(),
            look.contentOpacity * TimeView::labelsOpacity(presentation));
    }
    painter.restore();
    if (covered) {
        SurfaceLook cover;
        cover.cornerRadius = radius;
        cover.fill = palette().color(QPalette::Active, QPalette::Highlight);
        cover.fill.setAlpha(255);
        painter.save();
        painter.setOpacity(opacity * look.accentOpacity);
        paintSurface(painter, rect, cover, region);
        if (look.borderOpacity > 0) {
            SurfaceLook border;
            border.cornerRadius = radius;
            border.border = visualEffectBorderColor(scheme, 1);
            border.borderWidth = 1;
            painter.setOpacity(opacity * look.borderOpacity);
            paintSurface(painter, rect, border, region);
        }
        painter.restore();
    }
}

void YoyoBackWidget::paintEvent(QPaintEvent* event)
{
    if (m_standingBy)
        return;
    ++m_paints;
    const QRegion& region = event->region();
    if (region.intersects(m_blobBounds)) {
        // Filled as a frame fills it, on this thread into an image of its own at the window's
        // ratio, and only where it lies: the window is cleared beneath every paint, and its
        // first paint covers the whole screen. The painter's fill would hand its long
        // antialiased shapes to the thread pool and wait for it.
        const QRegion blobPart = region & m_blobBounds;
        const QRect bounds = blobPart.boundingRect();
        const double ratio = devicePixelRatioF();
        const int width = int(std::ceil(bounds.width() * ratio));
        const int height = int(std::ceil(bounds.height() * ratio));
        // The image only grows (a pull grows frame by frame), in steps of 64 pixels; a hidden
        // window lets it go.
        if (m_blobImage.width() < width || m_blobImage.height() < height
            || m_blobImage.devicePixelRatio() != ratio) {
            const bool same = m_blobImage.devicePixelRatio() == ratio;
            const auto step = [](int pixels) { return (pixels + 63) / 64 * 64; };
            m_blobImage = QImage(step(same ? std::max(width, m_blobImage.width()) : width),
                step(same ? std::max(height, m_blobImage.height()) : height),
                QImage::Format_ARGB32_Premultiplied);
            m_blobImage.setDevicePixelRatio(ratio);
        }
        QRegion clip;
        for (const QRect& rect : blobPart.translated(-bounds.topLeft())) {
            const QRect device = QRectF(
                rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                                     .toAlignedRect();
            clip += device;
            for (int y = device.top(); y <= device.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(m_blobImage.scanLine(y)) + device.x(),
                    device.width(), 0);
        }
        fillBlob(m_blobImage, bounds.topLeft(), clip, m_blob.frame(), palette());
        QPainter painter(this);
        drawImageByRects(painter, bounds.topLeft(), m_blobImage, blobPart);
    }
    const Rect label = labelFrame();
    if (!label.isEmpty() && region.intersects(m_labelBounds)) {
        QPainter painter(this);
        painter.setClipRegion(region);
        paintLabel(painter, label, region);
    }
}

void YoyoBackWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_blobImage = QImage();
    m_labelSurface.release();
    m_presenter.release();
}

// Frames can't go straight to the window (any more): Qt paints it, all of it where it had
// left the window to the frames.
void YoyoBackWidget::paintThroughQt(const QRegion& dirty)
{
    auto* top = qobject_cast<Window*>(window());
    if (top && top->drawsItself())
        top->setDrawsItself(false);
    else
        update(dirty);
}

void YoyoBackWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the window maps: where the frames go straight to it, Qt paints none of it.
    if (auto* top = qobject_cast<Window*>(window()))
        top->setDrawsItself(m_presenter.canPresent());
    m_blobBounds = {};
    m_labelBounds = {};
    moved();
    // The window maps shaped to its first frame.
    reportPaintedRegion();
}

void YoyoBackWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && m_shown.timeView.formatter) {
        m_labelLayout.reset(); // the same text, shaped in the new font
        updateLabelText(m_shown.timeView);
    }
    QWidget::changeEvent(event);
}

} // namespace tidemark
