/*
 * Builds the onboarding's content: one view per page, each on a store derived from its own part of
 * the state, inside a page strip. Below the strip sit a divider and the controls. Each published
 * state is rendered, and then focus is placed. When the selection changes, a pending focus is
 * recorded. It is given to the first tab-reachable control of the new page, or to the primary
 * button once the trailing buttons have rendered that page's face. The trailing items' rendered
 * handler and showEvent both retry that pending focus.
 */
#include "onboarding/views/OnboardingViewWidget.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingAppleRemindersView.hpp"
#include "onboarding/views/OnboardingControlsWidget.hpp"
#include "onboarding/views/OnboardingGeneralWidget.hpp"
#include "onboarding/views/OnboardingLastView.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/OnboardingRootView.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "onboarding/views/OnboardingUserNotificationsView.hpp"
#include "onboarding/views/OnboardingWindow.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/KeyboardFocusRingStyle.hpp"

#include <QCheckBox>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tidemark {

namespace {

// A hairline across its width: the divider between the pages and the controls.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);
    // Width 0 with an expanding policy lets the layout stretch the divider across the full width,
    // at exactly one pixel high.
    QSize sizeHint() const override { return { 0, 1 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is the palette's text colour at 12% opacity, so the line follows the current
    // colour scheme.
    painter.fillRect(rect(), withOpacity(palette().color(QPalette::WindowText), 0.12));
}

} // namespace

OnboardingViewWidget::OnboardingViewWidget(
    std::shared_ptr<OnboardingViewStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    using State = OnboardingView::State;
    using A = OnboardingView::Action;
    const State& state = m_store->state();

    std::vector<std::pair<OnboardingPage, QWidget*>> content;
    // Pages are built in the state's order. A page listed twice is built only once, in its first
    // position.
    for (const OnboardingPage page : state.pages) {
        if (m_pages.contains(page))
            continue;
        QWidget* view = nullptr;
        switch (page) {
        case OnboardingPage::root:
            view = new OnboardingRootView;
            break;
        case OnboardingPage::notifications:
            // Each derived store reads its page's part of the state and wraps the page's actions
            // in the matching OnboardingView action, so the page never sees the whole state.
            view = new OnboardingUserNotificationsView(
                m_store
                    ->derived<OnboardingNotificationsPaneState, OnboardingNotificationsPaneAction>(
                        [](const State& s) { return s.userNotifications; },
                        [](const OnboardingNotificationsPaneAction& a) -> A {
                            return A::UserNotifications { a };
                        }));
            break;
        case OnboardingPage::sync:
            view = new OnboardingAppleRemindersView(
                m_store->derived<AppleRemindersConnectingView::State,
                    AppleRemindersConnectingView::Action>(
                    [](const State& s) { return s.appleReminders; },
                    [](const AppleRemindersConnectingView::Action& a) -> A {
                        return A::AppleReminders { a };
                    }));
            break;
        case OnboardingPage::general:
            view = new OnboardingGeneralWidget(
                m_store->derived<OnboardingGeneralView::State, OnboardingGeneralView::Action>(
                    [](const State& s) { return s.general; },
                    [](const OnboardingGeneralView::Action& a) -> A { return A::General { a }; }));
            break;
        case OnboardingPage::completion:
            // The completion view is kept so that render can tell it when it is in view and when
            // to appear.
            m_lastView = new OnboardingLastView;
            view = m_lastView;
            break;
        }
        m_pages[page] = view;
        content.emplace_back(page, view);
        // The pages' switches show the keyboard as the buttons under them do.
        for (QCheckBox* box : view->findChildren<QCheckBox*>())
            KeyboardFocusRingStyle::apply(box);
    }
    // The strip takes the selection through a binding to the store. The content order is the order
    // in which pages first appear in state.pages.
    m_pageView = new PageView<OnboardingPage>(selectionBinding(), false, state.pages, content);
    m_pageView->setAccessibleName(onboardingTitle());

    auto controlsStore = m_store->derived<OnboardingControls::State, OnboardingControls::Action>(
        [](const State& s) { return s.controls; },
        [](const OnboardingControls::Action& a) -> A { return A::Controls { a }; });
    m_controls = new OnboardingControlsWidget(std::move(controlsStore));
    // Focus for a primary-button page must wait until the trailing buttons show that page's face,
    // so each of their renders retries placing focus.
    m_controls->trailing()->setRenderedHandler([this] { placeFocus(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pageView, 1);
    layout->addWidget(new Divider);
    auto* controlsRow = new QVBoxLayout;
    const int padding = px(OnboardingLayout::controlsPadding);
    controlsRow->setContentsMargins(padding, padding, padding, padding);
    controlsRow->addWidget(m_controls);
    layout->addLayout(controlsRow);

    // Not on screen yet: the strip stands on the selected page at once.
    render(state);
    // A selection missing from the pages leaves the strip on its default index.
    const auto& pages = state.pages;
    if (const auto found = std::find(pages.begin(), pages.end(), state.selection);
        found != pages.end())
        m_pageView->animateToIndex(int(found - pages.begin()));
    // Focus is placed after render, so render has already recorded any new page as pending.
    m_subscription = m_store->statePublisher().sink([this](const State& s) {
        render(s);
        placeFocus();
    });
    // The first render set focus pending because m_shownPage started empty. If the target is not
    // ready yet, showEvent tries again.
    placeFocus();
}

QWidget* OnboardingViewWidget::page(OnboardingPage page) const
{
    const auto found = m_pages.find(page);
    return found == m_pages.end() ? nullptr : found->second;
}

Binding<OnboardingPage> OnboardingViewWidget::selectionBinding()
{
    return m_store->binding<OnboardingPage>(
        [](const OnboardingView::State& s) { return s.selection; },
        [](const OnboardingPage& page) -> OnboardingView::Action {
            return OnboardingView::Action::Selection { page };
        });
}

void OnboardingViewWidget::render(const OnboardingView::State& state)
{
    // Only a change of page marks focus as pending. A repeated state for the same page leaves the
    // user's focus where it is.
    if (m_shownPage != state.selection) {
        m_shownPage = state.selection;
        m_focusPending = state.selection;
    }
    m_pageView->update(selectionBinding(), false, state.pages);
    // m_lastView stays null when the completion page is not among the pages.
    if (!m_lastView)
        return;
    m_lastView->setInView(state.selection == OnboardingPage::completion);
    if (state.selection == OnboardingPage::completion)
        m_lastView->appear(isVisible());
}

namespace {

// The first control of `page` that Tab would reach.
QWidget* firstControl(QWidget* page)
{
    if (!page)
        return nullptr;
    // Walks the focus chain from the page onward until it ends or comes back to the page. It
    // accepts a descendant that is enabled, visible relative to the page (the page itself may be
    // off screen), has no focus proxy and takes Tab.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(page) && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return w;
    }
    return nullptr;
}

} // namespace

void OnboardingViewWidget::placeFocus()
{
    if (!m_focusPending)
        return;
    const OnboardingView::State& state = m_store->state();
    const OnboardingTrailingItems::State& trailing = state.controls.trailing;
    QWidget* target = nullptr;
    // The state names the primary button as the page's focus target. The face is read from the
    // state, not from the widget, which may still show the previous page's face.
    if (onboardingFocus(trailing) == OnboardingFocus::primaryButton) {
        const OnboardingPrimaryButton face = primaryButton(trailing.continue_);
        FadingButton* button = m_controls->trailing()->primaryButton(face);
        // Not yet the page's buttons: they say so when they are.
        if (m_controls->trailing()->shownPrimaryButton() != face || !button->isEnabled())
            return;
        target = button;
    } else {
        target = firstControl(page(*m_focusPending));
    }
    // The pending page is cleared before focus is set, so focus is given only once per page
    // change. It is cleared even when no target exists.
    m_focusPending.reset();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void OnboardingViewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example restoring a minimised window,
    // and does not move focus. A show the application makes gives focus to the shown page again.
    if (event->spontaneous() || !m_shownPage)
        return;
    m_focusPending = m_shownPage;
    placeFocus();
}

bool OnboardingViewWidget::focusNextPrevChild(bool next)
{
    // The helper keeps Tab on the page in view.
    return focusNextPrevChildInView(this, next);
}

} // namespace tidemark
