#include "entry/views/YoyoScrollFrontWidget.hpp"

#include "core/SharedValues.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/ScrollDataEntryWidget.hpp"
#include "entry/views/ScrollGestureView.hpp"
#include "entry/views/YoyoDragWindows.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "toolkit/ContinuousCorners.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tidemark {

namespace {

using A = YoyoScrollFrontViewActionCases;
using Collapse = ScrollCardCollapse;

Animation scrollCardSpring()
{
    return Animation::spring(YoyoScrollFrontView::response, YoyoScrollFrontView::dampingFraction,
        YoyoScrollFrontView::blendDuration);
}

// The animation each step of the collapse runs in.
Animation collapseAnimation(Collapse::Step step)
{
    return step == Collapse::Step::shrinkToIcon ? Animation::easeInOut(0.2) : scrollCardSpring();
}

// The times the measuring card is laid out with: both time lines showing.
constexpr TimeInterval measuredInterval = 3600;

} // namespace

YoyoScrollFrontWidget::YoyoScrollFrontWidget(std::shared_ptr<ViewStore> store,
    std::function<State()> currentState, double minTranslationHeight, QWidget* parent,
    FrameClock* clock)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_current(std::move(currentState))
    , m_model(MenuBar::iconSize, minTranslationHeight)
    , m_card(new ScrollDataEntryWidget(this, clock))
    , m_measuringCard(new ScrollDataEntryWidget(this, clock))
    , m_collapseTime(0.0, clock)
    , m_save(
          {
              .current =
                  [this] {
                      const State state = current();
                      CardEntry entry = cardEntry(state);
                      entry.entryOpen = state.dataEntryIsPresented;
                      return entry;
                  },
              .markHandled = [this](const std::string& id) { m_store->dispatch(A::SaveID { id }); },
              .create
              = [this](const AnyReminder& reminder) { m_store->dispatch(A::Save { reminder }); },
              .close = [this] { close(); },
          },
          CardSave::WhenHidden::closes)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Laid out, never shown: it only says how high the open card is.
    m_measuringCard->hide();

    m_card->setPrimaryAction([this] { save(); });
    m_card->setSecondaryAction([this] { cancel(); });
    m_card->setOnTitleEdited([this](const std::string& title) {
        std::optional<AnyReminder> reminder = current().reminder;
        if (reminder)
            reminder->title = title;
        m_store->dispatch(A::Reminder { reminder });
    });
    connect(m_card, &ScrollDataEntryWidget::modelChanged, this, [this] { place(); });
    m_card->setOnFrame([this] { return beginPresentedFrame(); });
    connect(m_card, &ScrollDataEntryWidget::shownChanged, this, [this] {
        place();
        endPresentedFrame();
        if (m_collapse.awaitsRest() && !m_card->isAnimating())
            endCollapse();
    });
    const auto presentAgain = [this](const QRegion& region) {
        if (!presentDirectly(region)) {
            returnToQt();
            update(region);
        }
    };
    m_presenter.setOnLost(presentAgain);
    m_presenter.setOnHeldBack(presentAgain);
    m_reader = new ScrollGestureView(
        [this](Size delta) { m_store->dispatch(A::DeltaTranslation { delta }); }, this);
    m_reader->raise();
    m_collapseToken = m_collapseTime.onFrame([this](const double& time) {
        if (m_collapse.isCollapsing())
            advanceCollapse(time, true);
    });

    m_shown = m_store->state();
    display(m_shown);
    showReasons(m_shown);
    measure();
    m_stateToken
        = m_store->statePublisher().sink([this](const State& state) { stateChanged(state); });
    place();
}

YoyoScrollFrontWidget::~YoyoScrollFrontWidget() = default;

YoyoScrollFrontWidget::State YoyoScrollFrontWidget::current() const
{
    return m_current ? m_current() : m_store->state();
}

void YoyoScrollFrontWidget::measure()
{
    Model open = Model::expanded(Model::infinity);
    m_measuringCard->setFormatter(m_shown.formatter);
    m_measuringCard->setTimes(m_shown.startDate, measuredInterval);
    m_model.height = m_measuringCard->sizeFor(open).height;
    m_card->setModel(m_model);
}

void YoyoScrollFrontWidget::display(const State& state)
{
    // Between entries "now" moves with every change of the state: the card at rest shows no
    // time, so it is left alone.
    if (!state.reminder)
        return;
    m_card->setFormatter(state.formatter);
    m_card->setTimes(state.startDate, state.timeInterval);
    // The title as it stands now: a state that arrives after a burst of typed keys must not
    // take back what the field shows.
    const State live = current();
    m_card->setTitle(live.reminder ? live.reminder->title : state.reminder->title);
}

void YoyoScrollFrontWidget::stateChanged(const State& state)
{
    // The view's store repeats its state after each of the view's own actions, before the
    // main store's answer arrives: nothing to show then (least of all the title as it was
    // before the keystroke that sent it).
    if (state == m_shown)
        return;
    const State old = m_shown;
    m_shown = state;
    display(state);
    if (!(state.startFrame == old.startFrame))
        place();
    // Each delta counts once, however like the one before it.
    if (state.deltaCount != old.deltaCount)
        scrolled(state.deltaTranslation);
    if (state.cannotSave != old.cannotSave || state.saveFailure != old.saveFailure) {
        showReasons(state);
        measure();
        place();
    }
    m_save.stateChanged();
}

void YoyoScrollFrontWidget::showReasons(const State& state)
{
    for (ScrollDataEntryWidget* card : { m_card, m_measuringCard }) {
        card->controls()->setCannotSave(state.cannotSave);
        card->controls()->setSaveFailure(state.saveFailure);
    }
}

void YoyoScrollFrontWidget::scrolled(Size delta)
{
    // A delta while the card collapses starts a new entry from a card at rest.
    if (m_collapse.isCollapsing())
        finishCollapse();
    const bool hadLabel = m_model.labelIsPresented;
    withAnimation(Animation::interactiveSpring(YoyoScrollFrontView::response,
                      YoyoScrollFrontView::dampingFraction, YoyoScrollFrontView::blendDuration),
        [&] {
            m_model.update(delta);
            m_card->setModel(m_model);
        });
    for (const Action& action :
        YoyoScrollFrontView::actionsAfterDelta(m_model, current().isPresented))
        m_store->dispatch(action);
    if (m_model.labelIsPresented && !hadLabel)
        wantKeyboard();
}

void YoyoScrollFrontWidget::save()
{
    m_save.save();
}

void YoyoScrollFrontWidget::saveHeld()
{
    m_save.hidden();
}

void YoyoScrollFrontWidget::cancel()
{
    m_save.cancel();
}

void YoyoScrollFrontWidget::close()
{
    m_store->dispatch(A::DataEntryIsPresented { false });
    collapse();
}

void YoyoScrollFrontWidget::collapse()
{
    const std::optional<Collapse::Step> first = m_collapse.begin();
    if (!first)
        return;
    withAnimation(collapseAnimation(*first), [&] {
        m_model.collapse(*first);
        m_card->setModel(m_model);
    });
    m_collapseTime.jump(0);
    m_collapseTime.setTarget(Collapse::resetAt, Animation::linear(Collapse::resetAt));
}

void YoyoScrollFrontWidget::advanceCollapse(double time, bool animated)
{
    for (const Collapse::Step step : m_collapse.advance(time)) {
        withAnimation(animated ? std::optional(collapseAnimation(step)) : std::nullopt, [&] {
            m_model.collapse(step);
            m_card->setModel(m_model);
        });
        // Back at rest with nothing left to move: over now, else once the card settles.
        if (step == Collapse::Step::resetTranslation && !m_card->isAnimating())
            endCollapse();
    }
}

void YoyoScrollFrontWidget::finishCollapse()
{
    if (!m_collapse.isCollapsing())
        return;
    advanceCollapse(Collapse::resetAt, false);
    if (m_collapse.isCollapsing())
        endCollapse();
}

void YoyoScrollFrontWidget::endCollapse()
{
    m_collapse.end();
    m_collapseTime.jump(0);
    m_model.resetSum();
    m_card->setModel(m_model);
    if (current().isPresented)
        m_store->dispatch(A::IsPresented { false });
}

Rect YoyoScrollFrontWidget::cardFrame() const
{
    const Size size = m_card->shownSize();
    const Point centre = m_shown.startFrame.center();
    double left = centre.x - size.width / 2;
    // An item near the screen's edge would push the open card off it: the card stays on
    // the screen, as near under the item as it fits.
    if (width() > 0 && size.width <= width())
        left = std::clamp(left, 0.0, width() - size.width);
    return { left, centre.y + m_card->shownTranslation() - size.height / 2, size.width,
        size.height };
}

YoyoScrollFrontView::Reach YoyoScrollFrontWidget::reach() const
{
    return { m_model.height, m_model.minTranslationHeight,
        double(ScrollDataEntryWidget::shadowMargin()) };
}

Rect YoyoScrollFrontWidget::inputRegion() const
{
    const bool atRest = m_model.translation.height <= 0 && m_card->shownTranslation() <= 0
        && !m_card->isAnimating();
    return atRest ? Rect {} : cardFrame();
}

QRegion YoyoScrollFrontWidget::paintedRegion() const
{
    if (inputRegion().isEmpty())
        return {};
    // The card's own shape and the pixels around it that its antialiased edge reaches: its
    // shadow shows only where something composes translucent pixels, and a window shaped to
    // it elsewhere would show it black.
    const QRectF card = toQRectF(cardFrame()).adjusted(-2, -2, 2, 2);
    return QRegion(
        continuousRoundedRect(card, m_card->shownCornerRadius() + 2).toFillPolygon().toPolygon());
}

QRect YoyoScrollFrontWidget::drawnBounds() const
{
    if (inputRegion().isEmpty())
        return {};
    const int margin = ScrollDataEntryWidget::shadowMargin();
    return toQRect(cardFrame()).adjusted(-margin, -margin, margin, margin);
}

QPainterPath YoyoScrollFrontWidget::materialShape() const
{
    if (inputRegion().isEmpty())
        return {};
    return continuousRoundedRect(QRectF(toQRect(cardFrame())), m_card->shownCornerRadius());
}

OverlayRegions YoyoScrollFrontWidget::regions() const
{
    return { inputRegion(), paintedRegion(), drawnBounds(), materialShape() };
}

void YoyoScrollFrontWidget::setOnRegionsChanged(std::function<void(const OverlayRegions&)> callback)
{
    m_regions.setCallback(std::move(callback), regions());
}

void YoyoScrollFrontWidget::setOnWantsKeyboard(std::function<void()> callback)
{
    m_onWantsKeyboard = std::move(callback);
}

void YoyoScrollFrontWidget::wantKeyboard()
{
    if (m_onWantsKeyboard)
        m_onWantsKeyboard();
}

void YoyoScrollFrontWidget::place()
{
    // A hidden window lays nothing out: showing it places the card from here.
    if (!hiddenInWindow(this)) {
        const int margin = ScrollDataEntryWidget::shadowMargin();
        const QRect frame = toQRect(cardFrame()).adjusted(-margin, -margin, margin, margin);
        if (m_card->geometry() != frame)
            m_card->setGeometry(frame);
        const QRect reader = toQRect(m_shown.startFrame);
        if (m_reader->geometry() != reader)
            m_reader->setGeometry(reader);
    }
    if (m_regions.isSet())
        m_regions.report(regions());
}

void YoyoScrollFrontWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
    if (m_model.labelIsPresented)
        wantKeyboard();
}

void YoyoScrollFrontWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    returnToQt();
    m_presenter.release();
}

bool YoyoScrollFrontWidget::eventFilter(QObject* watched, QEvent* event)
{
    // While frames go straight to the window, Qt's repaints of it (moving the card and its
    // parts asks for them) are held back: each frame draws the card whole, from the state
    // as it stands. Qt paints what it holds back once the card is at rest.
    if (m_presenting && watched == window() && event->type() == QEvent::UpdateRequest) {
        m_qtPaintHeldBack = true;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool YoyoScrollFrontWidget::beginPresentedFrame()
{
    // Qt paints the window when it maps; the frames after that go straight to it. At a
    // device pixel ratio other than 1 they stay with Qt: rendered whole into a frame of four
    // times the pixels, each notch took longer than Qt's own paint of it (at ratio 2 a
    // notch's median 1.8 ms against 1.0, its p99 48 ms against 5, on a loaded machine).
    const QWindow* handle = window()->windowHandle();
    if (!isVisible() || !handle || !handle->isExposed() || devicePixelRatioF() != 1.0
        || !m_presenter.canPresent())
        return false;
    if (!m_presenting) {
        window()->installEventFilter(this);
        m_presenting = true;
    }
    m_cardBefore = m_card->geometry();
    m_framePresented = true;
    return true;
}

void YoyoScrollFrontWidget::endPresentedFrame()
{
    if (!m_framePresented)
        return;
    m_framePresented = false;
    const QRegion region = QRegion(m_cardBefore) | QRegion(m_card->geometry());
    if (!presentDirectly(region)) {
        returnToQt();
        update(region);
        return;
    }
    // At rest Qt paints the window again: a blinking caret, a keystroke or a hovered button
    // asks it for a repaint, which a frame would otherwise have drawn.
    if (!m_card->isAnimating() && !m_collapse.isCollapsing())
        returnToQt();
}

bool YoyoScrollFrontWidget::presentDirectly(const QRegion& region)
{
    return m_presenter.present(region, [this, &region](QImage& target, const QPoint& origin) {
        render(&target, region.boundingRect().topLeft() - origin, region, DrawChildren);
    });
}

void YoyoScrollFrontWidget::returnToQt()
{
    if (!m_presenting)
        return;
    m_presenting = false;
    window()->removeEventFilter(this);
    // Qt repaints what the frames drew (its copy is behind there) and answers the exposes.
    m_presenter.handBack();
    // Qt asks for no repaint while one it asked for is pending: the one held back is sent
    // now, and paints what Qt was asked to repaint meanwhile (or drops it, the window hidden).
    if (m_qtPaintHeldBack) {
        m_qtPaintHeldBack = false;
        QCoreApplication::postEvent(
            window(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

void YoyoScrollFrontWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void YoyoScrollFrontWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
}

} // namespace tidemark
