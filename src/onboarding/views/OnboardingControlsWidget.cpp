#include "onboarding/views/OnboardingControlsWidget.hpp"

#include "onboarding/views/OnboardingLeadingItemsWidget.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "toolkit/Style.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>

namespace tidemark {

OnboardingControlsWidget::OnboardingControlsWidget(
    std::shared_ptr<OnboardingControlsStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    using A = OnboardingControls::Action;
    using State = OnboardingControls::State;
    auto leading = m_store->derived<OnboardingLeadingItems::State, OnboardingLeadingItems::Action>(
        [](const State& s) { return s.leading; },
        [](const OnboardingLeadingItems::Action& a) -> A { return A::Leading { a }; });
    auto trailing
        = m_store->derived<OnboardingTrailingItems::State, OnboardingTrailingItems::Action>(
            [](const State& s) { return s.trailing; },
            [](const OnboardingTrailingItems::Action& a) -> A { return A::Trailing { a }; });
    m_leading = new OnboardingLeadingItemsWidget(std::move(leading), this);
    m_trailing = new OnboardingTrailingItemsWidget(std::move(trailing), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_leading);
    layout->addStretch(1);
    layout->addWidget(m_trailing);

    for (const QKeySequence& key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this] {
            // A button Tab took the keyboard to (it shows its ring) takes Return, as in the
            // desktop's dialogs: Return on Back goes back, never on to Close. The focus the
            // window gave a button as it opened does not count.
            auto* focused = qobject_cast<QAbstractButton*>(window()->focusWidget());
            if (focused && isAncestorOf(focused) && showsKeyboardFocus(focused)
                && focused->isEnabled())
                focused->click();
            else
                m_trailing->pressDefaultButton();
        });
    }
}

} // namespace tidemark
