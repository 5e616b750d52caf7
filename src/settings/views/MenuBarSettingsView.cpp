/*
 * Builds the menu-bar section: the countdown toggle, the progress-bar toggle and a stepped opacity
 * slider, all bound to a menu-bar settings store. Each user change becomes an action dispatched to
 * the store, and progress-bar changes are wrapped in ProgressBar. render copies each published
 * state back with signals blocked. It then enables the progress-bar toggle and the opacity slider
 * by the shared enabling rules.
 */
#include "settings/views/MenuBarSettingsView.hpp"

#include "settings/GeneralSettingsRules.hpp"
#include "settings/views/SettingsControls.hpp"
#include "settings/views/SettingsForm.hpp"
#include "toolkit/LabeledContent.hpp"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tidemark {

namespace {

using MenuBarAction = MenuBarSettingsConnectingView::Action;

} // namespace

MenuBarSettingsView::MenuBarSettingsView(
    std::shared_ptr<MenuBarSettingsStore> store, Mnemonics& mnemonics, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_countdown(
          mnemonicToggle(settingsText("Settings", "show_countdown_in_menu_bar_label"), mnemonics))
    , m_progressBar(mnemonicToggle(
          settingsText("Settings", "menu_bar_countdown_progress_bar_toggle_label"), mnemonics))
    , m_opacity(horizontalSlider(
          settingsText("Settings", "menu_bar_countdown_progress_bar_opacity_label")))
{
    setAccessibleName(settingsText("Settings", "menu_bar_settings_title"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_countdown);
    layout->addWidget(m_progressBar);
    // Positions run from OpacitySlider's minimum to its maximum, one per step and one per tick,
    // with the 10% and 100% captions at the ends. OpacitySlider::value and OpacitySlider::position
    // convert between slider position and opacity.
    m_opacity->setRange(OpacitySlider::minimumPosition, OpacitySlider::maximumPosition);
    m_opacity->setSingleStep(1);
    m_opacity->setPageStep(1);
    m_opacity->setTickPosition(QSlider::TicksBelow);
    m_opacity->setTickInterval(1);
    layout->addWidget(labeledRow(sliderWithEnds(m_opacity, settingsText("Localizable", "10%"),
                                     settingsText("Localizable", "100%")),
        m_opacity, settingsText("Settings", "menu_bar_countdown_progress_bar_opacity_label"),
        mnemonics));

    // The handlers capture a copy of the store pointer rather than this.
    auto shared = m_store;
    sendToggles(
        m_countdown, this, shared,
        [](bool on) -> MenuBarAction { return MenuBarAction::MenuBarCountdownIsEnabled { on }; },
        [shared] { return shared->state().menuBarCountdownIsEnabled; });
    sendToggles(
        m_progressBar, this, shared,
        [](bool on) -> MenuBarAction {
            return MenuBarAction::ProgressBar { CountdownProgressBarAction::IsEnabled { on } };
        },
        [shared] { return shared->state().progressBar.isEnabled; });
    // Every position change dispatches at once; render's blocker keeps its own setValue from
    // sending one.
    connect(m_opacity, &QSlider::valueChanged, this, [shared](int position) {
        shared->dispatch(MenuBarAction::ProgressBar {
            CountdownProgressBarAction::Opacity { OpacitySlider::value(position) } });
    });
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const MenuBarSettingsConnectingView::State& state) { render(state); });
}

void MenuBarSettingsView::render(const MenuBarSettingsConnectingView::State& state)
{
    const QSignalBlocker countdown(m_countdown);
    const QSignalBlocker progressBar(m_progressBar);
    const QSignalBlocker opacity(m_opacity);
    m_countdown->setChecked(state.menuBarCountdownIsEnabled);
    m_progressBar->setChecked(state.progressBar.isEnabled);
    // Moves the slider only when the stored opacity maps to a different position.
    const int position = OpacitySlider::position(state.progressBar.opacity);
    if (m_opacity->value() != position)
        m_opacity->setValue(position);
    // The removal part is passed empty, so only the menu-bar state decides what is enabled here.
    const auto enabling = generalSettingsEnabling({}, state);
    setEnabledIfChanged(m_progressBar, enabling.progressBarToggle);
    setEnabledIfChanged(m_opacity, enabling.opacitySlider);
}

} // namespace tidemark
