#pragma once

#include "menubar/views/PopoverViewWidget.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "toolkit/MainStore.hpp"

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace tidemark {

class OpenSettingsViewModifier;

// The root of the popover panel's content: binds the application store to the popover view
// (its own store and the list's, both derived from the application store), opens the settings
// window when the settings slice asks for it, shows what stands in the way of the task lists
// once there is something to say (the view is made then), and closes the popover when the panel
// stops being the active window (a menu, a context menu or the title editor of the panel's own do
// not count) and when a press lands outside every window of the program, also where it gives no
// other window the keyboard (a desktop's wallpaper or a panel's empty space). Right after it is
// shown, it takes the keyboard back once from another window of the program that got it
// without a press (a window manager's doing, not the person's).
class PopoverContainerView final : public QWidget {
public:
    explicit PopoverContainerView(const AppStoreRef& store,
        std::shared_ptr<const Clock> clock = Clock::system(), QWidget* parent = nullptr);
    ~PopoverContainerView() override;

    PopoverViewWidget* popoverView() const { return m_view; }

    // A press at `point` (on screen): outside the program's windows, it closes the popover.
    void pressed(QPoint point);

    // How long after the panel is shown it takes the keyboard back, once, from another window
    // of the program that got it without a press.
    static constexpr std::chrono::milliseconds keyboardTakenBackWithin { 1500 };

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void windowResignedKey(QWidget* window);
    void keyboardGivenTo(QWidget* top);
    bool keepsThroughAMove();

    std::weak_ptr<AppStore> m_store;
    std::shared_ptr<const Clock> m_clock;
    std::optional<Date> m_shownAt;
    bool m_pressedSinceShown = false;
    bool m_tookKeyboardBack = false;
    PopoverViewWidget* m_view;
    OpenSettingsViewModifier* m_openSettings;
    rx::Cancellable m_mainState;
    rx::Cancellable m_accessState;
    rx::Cancellable m_pressWatch;
    rx::Cancellable m_focusWatch;
};

} // namespace tidemark
