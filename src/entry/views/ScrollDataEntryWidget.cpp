/*
 * An animated card that grows from a capsule into a row with a label, and then into a card with
 * controls at its foot. `setModel` sets the targets of six animated values (size, translation,
 * padding, label presence, controls presence and shadow); each value's frame hook calls
 * `frameMoved`, which gathers one frame's changes into a single callback after the frame. That
 * callback runs `m_onFrame`, then `arrange`, which places the controls, the capsule and the label
 * from the current values, and repaints unless the hook returned true. The widget is the card plus
 * `shadowMargin` on every side, and `paintEvent` draws the surface and the capsule snapped to
 * device pixels.
 */
#include "entry/views/ScrollDataEntryWidget.hpp"

#include "core/SharedValues.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "toolkit/DropShadow.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// The row's vertical padding while the label shows, the gap between the capsule and the
// label, and how far the label travels as it enters.
constexpr double labelVerticalPadding = 4;
constexpr double labelSpacing = 8;
constexpr double labelTravel = 24;
constexpr double openCornerRadius = 16;

// Alpha scales with the shadow value clamped to [0, 1]; the radius stays fixed, so `shadowMargin`
// holds at every value.
Shadow scrollCardShadow(double opacity)
{
    QColor colour(0, 0, 0);
    colour.setAlphaF(float(translucentBlack.alpha * std::clamp(opacity, 0.0, 1.0)));
    return { colour, 2, {} };
}

Animation presenceAnimation()
{
    // The one ease used for the label and the controls whenever the model change is animated.
    return Animation::easeInOut(0.1);
}

void setOpacity(QWidget* widget, QGraphicsOpacityEffect* effect, double presence)
{
    // At presence 0 the widget is hidden, so it is neither drawn nor hit. The effect is on only
    // below full opacity: presence 0.3 shows it at 0.3, and 1 draws it with no effect.
    const bool shown = presence > 0;
    if (shown != widget->isVisible())
        widget->setVisible(shown);
    const double opacity = std::clamp(presence, 0.0, 1.0);
    effect->setEnabled(opacity < 1);
    if (opacity < 1)
        effect->setOpacity(opacity);
}

} // namespace

ScrollDataEntryWidget::ScrollDataEntryWidget(QWidget* parent, FrameClock* clock)
    : QWidget(parent)
    , m_timeView(new TimeViewWidget(this))
    , m_controls(new DataEntryControls(this))
    , m_labelOpacity(new QGraphicsOpacityEffect(this))
    , m_controlsOpacity(new QGraphicsOpacityEffect(this))
    , m_size(Size {}, clock)
    , m_translation(0.0, clock)
    , m_padding(0.0, clock)
    , m_label(0.0, clock)
    , m_controlsShown(0.0, clock)
    , m_shadow(0.0, clock)
{
    // Translucent, so the margin around the card shows nothing but the shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    m_timeView->setExpanded(true);
    // Given an empty timer, the time view never ticks.
    m_timeView->setTimer(rx::Empty<rx::Unit>());
    m_timeView->setGraphicsEffect(m_labelOpacity);
    m_timeView->hide();
    m_controls->setCornerRadius(openCornerRadius);
    m_controls->setGraphicsEffect(m_controlsOpacity);
    m_controls->hide();
    // One frame hook per animated value; keeping the tokens in `m_frames` keeps the hooks alive.
    for (auto* value : { &m_translation, &m_padding, &m_label, &m_controlsShown, &m_shadow })
        m_frames.push_back(value->onFrame([this](const double&) { frameMoved(); }));
    m_frames.push_back(m_size.onFrame([this](const Size&) { frameMoved(); }));
}

ScrollDataEntryWidget::~ScrollDataEntryWidget() = default;

int ScrollDataEntryWidget::shadowMargin()
{
    return int(std::ceil(shadowExtent(scrollCardShadow(1))));
}

void ScrollDataEntryWidget::setModel(const Model& model)
{
    const Model old = m_model;
    m_model = model;
    // With no animation in the current transaction, every target is reached at once.
    const std::optional<Animation> animation = currentTransaction().animation;
    m_size.setTarget(sizeFor(model), animation);
    m_translation.setTarget(model.translation.height, animation);
    m_padding.setTarget(model.iconPadding, animation);
    m_shadow.setTarget(model.labelIsPresented ? 1.0 : 0.0, animation);
    // The label and the controls come and go in their own ease; a change that jumps
    // takes them along at once.
    const std::optional<Animation> presence
        = animation ? std::optional<Animation>(presenceAnimation()) : std::nullopt;
    m_label.setTarget(model.labelIsPresented ? 1.0 : 0.0, presence);
    m_controlsShown.setTarget(model.controlsArePresented ? 1.0 : 0.0, presence);
    // Whenever the controls come or go, the title field takes focus.
    if (model.controlsArePresented != old.controlsArePresented)
        m_timeView->titleField()->setFocus(Qt::OtherFocusReason);
    // Layout and repaint happen only on a real change, but `modelChanged` is emitted on every
    // call.
    if (!(model == old)) {
        arrange();
        update();
    }
    Q_EMIT modelChanged();
}

void ScrollDataEntryWidget::setTimes(Date startDate, TimeInterval timeInterval)
{
    m_timeView->setTimes(startDate, timeInterval);
}

void ScrollDataEntryWidget::setTitle(const std::string& title)
{
    m_timeView->setTitle(title);
}

void ScrollDataEntryWidget::setFormatter(std::shared_ptr<DateComponentsFormatter> formatter)
{
    m_timeView->setFormatter(std::move(formatter));
}

void ScrollDataEntryWidget::setPrimaryAction(std::function<void()> action)
{
    m_timeView->setOnSubmit(action);
    m_controls->setPrimaryAction(std::move(action));
}

void ScrollDataEntryWidget::setSecondaryAction(std::function<void()> action)
{
    m_controls->setSecondaryAction(std::move(action));
}

void ScrollDataEntryWidget::setOnTitleEdited(std::function<void(const std::string&)> onTitleEdited)
{
    m_timeView->setOnTitleEdited(std::move(onTitleEdited));
}

Size ScrollDataEntryWidget::sizeFor(const Model& model) const
{
    const double label = model.labelIsPresented ? m_timeView->sizeHint().height() : 0;
    // For example, icon length 20, label 18, padding 6, label shown: max(20, 18) + 12 + 8 = 40.
    const double row = std::max(model.iconMaxLength, label) + 2 * model.iconPadding
        + (model.labelIsPresented ? 2 * labelVerticalPadding : 0);
    // Closed, the row is capped at the maximum height; open, the card takes the row plus the
    // controls, even past it.
    if (!model.controlsArePresented)
        return { model.maxSize.width, std::min(model.maxSize.height, row) };
    // Open, the card holds all it has to say: the scroll that opened it set a height for a
    // plain card, and a larger text or the reason it cannot save may take more.
    return { model.maxSize.width, row + controlsHeight(model.maxSize.width) };
}

int ScrollDataEntryWidget::controlsHeight(double width) const
{
    // As high as the reason wraps at the card's width, whether or not the row has been laid
    // out at that width yet.
    return m_controls->hasHeightForWidth() ? m_controls->heightForWidth(int(width))
                                           : m_controls->sizeHint().height();
}

QSize ScrollDataEntryWidget::sizeHint() const
{
    const Size size = sizeFor(m_model);
    const int margin = shadowMargin();
    // Each side is rounded up, and the shadow margin is added on both sides.
    return { int(std::ceil(size.width)) + 2 * margin, int(std::ceil(size.height)) + 2 * margin };
}

bool ScrollDataEntryWidget::isAnimating() const
{
    return m_size.isAnimating() || m_translation.isAnimating() || m_padding.isAnimating()
        || m_label.isAnimating() || m_controlsShown.isAnimating() || m_shadow.isAnimating();
}

QRect ScrollDataEntryWidget::labelRect() const
{
    // A hidden label or hidden controls report an empty rect.
    return m_timeView->isVisible() ? m_timeView->geometry() : QRect();
}

QRect ScrollDataEntryWidget::controlsRect() const
{
    return m_controls->isVisible() ? m_controls->geometry() : QRect();
}

void ScrollDataEntryWidget::frameMoved()
{
    // Up to six values move in one frame, each with its hook: the card lays itself out, and
    // its window reshapes, once they all have.
    if (m_movePending)
        return;
    m_movePending = true;
    // The pending flag means only one callback is queued per frame; the QPointer lets a card
    // deleted before it runs be skipped.
    m_size.clock().afterFrame([card = QPointer(this)] {
        if (!card)
            return;
        card->m_movePending = false;
        // When `m_onFrame` returns true, no repaint is requested here; layout and `shownChanged`
        // still happen.
        const bool presented = card->m_onFrame && card->m_onFrame();
        card->arrange();
        if (!presented)
            card->update();
        Q_EMIT card->shownChanged();
    });
}

void ScrollDataEntryWidget::arrange()
{
    const double margin = shadowMargin();
    const Size size = m_size.value();
    // A size below zero is clamped to an empty card.
    const QRectF card(margin, margin, std::max(0.0, size.width), std::max(0.0, size.height));
    const double padding = m_padding.value();
    // The label's padding follows the model, not the fading label, so the row does not shift while
    // the label fades.
    const double vertical = padding + (m_model.labelIsPresented ? labelVerticalPadding : 0);

    // The controls stand at the foot, entering from the top.
    const double controlsHeight = this->controlsHeight(card.width());
    const double controlsPresence = m_controlsShown.value();
    // The row's foot follows the model too, so it stays put while the controls slide.
    const double rowBottom = card.bottom() - (m_model.controlsArePresented ? controlsHeight : 0);
    if (controlsPresence > 0) {
        // At presence 1 the controls sit at the foot; below it they are raised by the part still
        // missing. With height 40 and presence 0.5 their top is 60 above the bottom.
        const double y = card.bottom() - controlsHeight - (1 - controlsPresence) * controlsHeight;
        m_controls->setGeometry(
            QRectF(card.left(), y, card.width(), controlsHeight).toAlignedRect());
    }
    // Called even at presence 0, so that the controls get hidden.
    setOpacity(m_controls, m_controlsOpacity, controlsPresence);

    const QRectF row = QRectF(QPointF(card.left(), card.top()), QPointF(card.right(), rowBottom))
                           .adjusted(padding, vertical, -padding, -vertical);
    // The capsule is bounded by `iconMaxWidth` (unbounded when unset) and by the row, and never
    // goes negative.
    const double capsuleWidth = std::max(
        0.0, std::min(m_model.iconMaxWidth.value_or(Model::infinity), double(row.width())));
    const double capsuleHeight
        = std::max(0.0, std::min(m_model.iconMaxLength, double(row.height())));
    // Beside a label the capsule sits at the row's left; alone it is centred.
    const double capsuleLeft
        = m_model.labelIsPresented ? row.left() : row.center().x() - capsuleWidth / 2;
    m_capsule
        = QRectF(capsuleLeft, row.center().y() - capsuleHeight / 2, capsuleWidth, capsuleHeight);

    const double labelPresence = m_label.value();
    if (labelPresence > 0) {
        // While entering, the label starts further right by the part still missing of
        // `labelTravel`: at presence 0.5 it is 12 to the right.
        const double left = m_capsule.right() + labelSpacing;
        const double labelHeight = m_timeView->sizeHint().height();
        // The label fills the rest of the row, down to zero width.
        const double width = std::max(0.0, row.right() - left);
        m_timeView->setGeometry(QRectF(left + (1 - labelPresence) * labelTravel,
            row.center().y() - labelHeight / 2, width, labelHeight)
                                    .toAlignedRect());
    }
    setOpacity(m_timeView, m_labelOpacity, labelPresence);
}

void ScrollDataEntryWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool ScrollDataEntryWidget::event(QEvent* event)
{
    // The window's blur came or went: the card's material changes its opacity.
    if (isEnvironmentChange(event))
        update();
    return QWidget::event(event);
}

void ScrollDataEntryWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the heights of the label and the controls: the size jumps to its new
        // target, and `updateGeometry` tells the layout the size hint has moved.
        m_size.setTarget(sizeFor(m_model), std::nullopt);
        arrange();
        updateGeometry();
    }
}

double ScrollDataEntryWidget::shownCornerRadius() const
{
    const Size size = m_size.value();
    // An infinite radius means a capsule, with half the shorter side as radius; any other radius
    // is capped there. At 300 × 40 the cap is 20, so 16 stays 16 and 30 becomes 20.
    const double capsule = std::min(size.width, size.height) / 2;
    return std::isinf(m_model.cornerRadius) ? capsule : std::min(m_model.cornerRadius, capsule);
}

void ScrollDataEntryWidget::paintEvent(QPaintEvent* event)
{
    const double margin = shadowMargin();
    const Size size = m_size.value();
    // On whole device pixels: the surface is then stretched from a kept one, and the capsule
    // drawn from a kept image.
    const double ratio = devicePixelRatioF();
    // For example, at ratio 2, 10.3 becomes 20.6, rounds to 21 and gives back 10.5.
    const auto snap = [ratio](double value) { return std::round(value * ratio) / ratio; };
    const QRectF card(margin, margin, snap(size.width), snap(size.height));
    // An empty card paints nothing, not even the capsule.
    if (card.isEmpty())
        return;
    const double capsule = std::min(card.width(), card.height()) / 2;
    const double radius
        = std::isinf(m_model.cornerRadius) ? capsule : std::min(m_model.cornerRadius, capsule);
    // Each part is one image blended: nothing here is filled as a path, whose spans the
    // raster engine would split across the thread pool.
    QPainter painter(this);
    m_surface.paint(painter, card,
        dataEntrySurface(this, radius, scrollCardShadow(m_shadow.value())), event->region());
    if (!m_capsule.isEmpty()) {
        const QRectF whole(QPointF(snap(m_capsule.x()), snap(m_capsule.y())),
            QSizeF(snap(m_capsule.width()), snap(m_capsule.height())));
        SurfaceLook look;
        // The capsule's corners are half its shorter side, drawn as circular arcs.
        look.cornerRadius = std::min(whole.width(), whole.height()) / 2;
        look.fill = palette().color(QPalette::Active, QPalette::WindowText);
        look.circularCorners = true;
        paintSurface(painter, whole, look, event->region());
    }
}

void ScrollDataEntryWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden card releases its surface, and the next paint builds it again.
    m_surface.release();
}

} // namespace tidemark
