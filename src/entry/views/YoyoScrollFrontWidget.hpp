#pragma once

#include "core/Store.hpp"
#include "entry/CardSave.hpp"
#include "entry/ScrollEntry.hpp"
#include "entry/views/OverlayRegionReporter.hpp"
#include "platform/ui/Animated.hpp"
#include "platform/ui/DirectPresenter.hpp"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tidemark {

class FrameClock;
class ScrollDataEntryWidget;
class ScrollGestureView;

// The content of the scroll entry's window: the card under the scroll item. Every scroll
// delta (each one, equal ones included) feeds the card's model in an interactive spring; a
// card that left its rest presents the entry and its data entry, one scrolled back to rest
// ends both. Save (the save control, Return) and Cancel go to the cards' save rule (CardSave,
// reading the main store's state as it is at that moment), which decides what is created,
// when the card goes and what it keeps on a refusal; an entry dismissed from outside while
// its data entry is presented is saved, and the card closes, also while it waited for an
// answer. The card goes by collapsing in four staggered steps, and when it is back at rest
// the model's sum starts again from zero and the entry is no longer presented. While the
// state says why nothing can be saved, or why the last save failed, the controls say it.
class YoyoScrollFrontWidget final : public QWidget {
    Q_OBJECT
public:
    using State = YoyoScrollFrontView::State;
    using Action = YoyoScrollFrontView::Action;
    using ViewStore = Store<State, Action>;
    using Model = ScrollDataEntryView::AnimationViewModel;

    // `currentState`: the state as it stands in the main store now (the view's own store
    // follows a turn later); without it, the view's store. `minTranslationHeight`: see
    // YoyoScrollFrontView::minTranslationHeight. `clock`: the frame clock the card moves to.
    YoyoScrollFrontWidget(std::shared_ptr<ViewStore> store, std::function<State()> currentState,
        double minTranslationHeight, QWidget* parent = nullptr, FrameClock* clock = nullptr);
    ~YoyoScrollFrontWidget() override;

    ScrollDataEntryWidget* card() const { return m_card; }
    const Model& model() const { return m_model; }
    // The card's frame (without its shadow) as it stands in this frame.
    Rect cardFrame() const;
    // How far the card reaches from the item, for the window's frame.
    YoyoScrollFrontView::Reach reach() const;
    bool isCollapsing() const { return m_collapse.isCollapsing(); }
    // Frames sent straight to the window so far.
    int presentedFrames() const { return m_presenter.frames(); }

    // Where the window should take the pointer: over the card while it is away from its
    // rest, nowhere otherwise. And what the view paints.
    Rect inputRegion() const;
    QRegion paintedRegion() const;
    // The rectangle all the view draws lies in: the card with its shadow.
    QRect drawnBounds() const;
    // Called whenever either changes.
    // Where its material lies: the card's own shape, without its shadow, while it shows.
    QPainterPath materialShape() const;
    void setOnRegionsChanged(std::function<void(const OverlayRegions&)> callback);
    // Called when the card shows its title field, so the window takes the keyboard.
    void setOnWantsKeyboard(std::function<void()> callback);

    void save();
    // The card hidden by anything else: creates the entry's reminder once, whatever the state
    // says of saving, and collapses.
    void saveHeld();
    void cancel();
    void collapse();
    // Whether the card saved its entry and waits for the data source's answer.
    bool awaitsAnswer() const { return m_save.awaitsAnswer(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    OverlayRegions regions() const;
    State current() const;
    // Ends the data entry and collapses the card.
    void close();
    void showReasons(const State& state);
    void stateChanged(const State& state);
    void display(const State& state);
    void scrolled(Size delta);
    void measure();
    void place();
    void advanceCollapse(double time, bool animated);
    void finishCollapse();
    void collapseMoved();
    void endCollapse();
    void wantKeyboard();
    bool beginPresentedFrame();
    void endPresentedFrame();
    bool presentDirectly(const QRegion& region);
    void returnToQt();

    std::shared_ptr<ViewStore> m_store;
    std::function<State()> m_current;
    State m_shown;
    Model m_model;
    ScrollDataEntryWidget* m_card;
    ScrollDataEntryWidget* m_measuringCard;
    ScrollGestureView* m_reader;
    // The collapse: its steps as its time passes, the time running on the frame clock.
    ScrollCardCollapse m_collapse;
    Animated<double> m_collapseTime;
    rx::Cancellable m_collapseToken;
    // The save rule; it outlives the subscription to the states it follows.
    CardSave m_save;
    rx::Cancellable m_stateToken;
    OverlayRegionReporter m_regions;
    std::function<void()> m_onWantsKeyboard;
    // While the card moves, its frames go straight to the window, and Qt, which would wait
    // for the display server before painting over its last frame, paints nothing; once the
    // card is at rest Qt paints the window again.
    DirectPresenter m_presenter { this };
    bool m_presenting = false;
    bool m_qtPaintHeldBack = false;
    bool m_framePresented = false;
    QRect m_cardBefore;
};

} // namespace tidemark
