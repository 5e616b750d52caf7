#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingView.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "toolkit/PageView.hpp"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>

namespace tidemark {

class OnboardingControlsWidget;
class OnboardingLastView;

using OnboardingViewStore = Store<OnboardingView::State, OnboardingView::Action>;

// The onboarding's content: the pages (turned only by the controls, never by swiping), a
// divider, and the controls padded 10. The pages are made once, each bound to its own part
// of the state, so a change of state never rebuilds one under the user's focus.
class OnboardingViewWidget final : public QWidget {
public:
    explicit OnboardingViewWidget(
        std::shared_ptr<OnboardingViewStore> store, QWidget* parent = nullptr);

    PageView<OnboardingPage>* pageView() const { return m_pageView; }
    OnboardingControlsWidget* controls() const { return m_controls; }
    // The view made for a page; null for a page it has none of.
    QWidget* page(OnboardingPage page) const;

protected:
    // Tab passes over the controls of the pages beside the one shown.
    bool focusNextPrevChild(bool next) override;
    // Shown, the page gives the keyboard to what it offers first (a hidden widget takes none).
    void showEvent(QShowEvent* event) override;

private:
    void render(const OnboardingView::State& state);
    // Gives the keyboard to what a page that has just opened offers first, once the buttons
    // show that page's state (they follow a turn or two later).
    void placeFocus();
    Binding<OnboardingPage> selectionBinding();

    std::shared_ptr<OnboardingViewStore> m_store;
    std::map<OnboardingPage, QWidget*> m_pages;
    PageView<OnboardingPage>* m_pageView;
    OnboardingLastView* m_lastView = nullptr;
    OnboardingControlsWidget* m_controls;
    std::optional<OnboardingPage> m_shownPage;
    // The page whose first focus is still to be given.
    std::optional<OnboardingPage> m_focusPending;
    rx::Cancellable m_subscription;
};

} // namespace tidemark
