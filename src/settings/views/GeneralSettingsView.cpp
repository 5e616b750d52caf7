/*
 * Builds the general settings pane from one store: open at login with its failure line, the
 * drag-sensitivity slider, the automatic-removal toggle and time, and a menu-bar section fed by a
 * slice of the same store. Each user edit becomes an action dispatched to the store. render copies
 * each published state back into the controls with their signals blocked, so showing a state
 * writes nothing back. The calendar given at construction converts between the stored removal Date
 * and the hour and minute the time edit shows, in both directions.
 */
#include "settings/views/GeneralSettingsView.hpp"

#include "platform/foundation/LocaleDateText.hpp"
#include "platform/foundation/TimeOfDayText.hpp"
#include "settings/GeneralSettingsRules.hpp"
#include "settings/views/MenuBarSettingsView.hpp"
#include "settings/views/Mnemonics.hpp"
#include "settings/views/SettingsControls.hpp"
#include "settings/views/SettingsForm.hpp"
#include "toolkit/LabeledContent.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tidemark {

namespace {

using GeneralAction = GeneralSettingsConnectingView::Action;

} // namespace

GeneralSettingsView::GeneralSettingsView(std::shared_ptr<GeneralSettingsStore> store,
    std::optional<FormStyle> style, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_calendar(std::move(calendar))
{
    setAccessibleName(settingsText("Settings", "general_settings_label"));
    // This Mnemonics object is passed to every labelled control built here, the menu-bar section
    // included.
    Mnemonics mnemonics;
    auto* form = new SettingsForm(style, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // The stretch after the form keeps the sections at the top when the pane is taller than they
    // are.
    layout->addStretch(1);

    // Open at login, and why the desktop refused it.
    QWidget* login = form->addSection();
    m_openAtLogin
        = mnemonicToggle(settingsText("Settings", "open_at_login_settings_label"), mnemonics);
    m_openAtLoginFailure = failureLabel();
    SettingsForm::addRow(login, m_openAtLogin);
    SettingsForm::addRow(login, m_openAtLoginFailure);

    // The drag sensitivity, in fine steps.
    QWidget* drag = form->addSection();
    const QString sensitivityName = settingsText("Settings", "drag_sensitivity_settings_label");
    m_sensitivity = horizontalSlider(sensitivityName);
    m_sensitivity->setRange(0, SensitivitySlider::maximumPosition());
    // Integer division: an arrow key moves a tenth of a unit and a page key a whole unit, so with
    // a stepsPerUnit of 100 that is 10 and 100 positions.
    m_sensitivity->setSingleStep(SensitivitySlider::stepsPerUnit / 10);
    m_sensitivity->setPageStep(SensitivitySlider::stepsPerUnit);
    SettingsForm::addRow(drag,
        labeledRow(sliderWithEnds(m_sensitivity,
                       settingsText("Settings", "drag_sensitivity_less_sensitive_label"),
                       settingsText("Settings", "drag_sensitivity_more_sensitive_label")),
            m_sensitivity, sensitivityName, mnemonics));

    // The automatic removal and its time of day.
    QWidget* removal = form->addSection();
    m_removal
        = mnemonicToggle(settingsText("Reminders", "automatic_removal_settings_label"), mnemonics);
    SettingsForm::addRow(removal, m_removal);
    const QString timeName = settingsText("Reminders", "automatic_removal_time_settings_label");
    m_removalTime = new QTimeEdit;
    // The time of day as the rest of the program writes it: the user's locale's time style.
    m_removalTime->setLocale(QLocale(QString::fromStdString(timeOfDayLocale())));
    m_removalTime->setDisplayFormat(QString::fromStdString(qtTimeEditFormat(timeOfDayPattern())));
    m_removalTime->setAccessibleName(timeName);
    // The Maximum horizontal policy keeps the time edit at its own width instead of stretching it
    // across the row.
    m_removalTime->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    SettingsForm::addRow(removal, labeledRow(m_removalTime, m_removalTime, timeName, mnemonics));

    // The menu bar.
    QWidget* menuBar = form->addSection(settingsText("Settings", "menu_bar_settings_title"));
    // The menu-bar section gets a derived store. It sees only state.menuBarSettings, and each of
    // its actions comes back wrapped in MenuBarSettings for this store.
    m_menuBar = new MenuBarSettingsView(
        m_store
            ->derived<MenuBarSettingsConnectingView::State, MenuBarSettingsConnectingView::Action>(
                [](const GeneralSettingsConnectingView::State& s) { return s.menuBarSettings; },
                [](const MenuBarSettingsConnectingView::Action& a) -> GeneralAction {
                    return GeneralAction::MenuBarSettings { a };
                }),
        mnemonics);
    SettingsForm::addRow(menuBar, m_menuBar);

    // The toggle and slider handlers capture this copy of the store pointer rather than this.
    auto shared = m_store;
    sendToggles(
        m_openAtLogin, this, shared,
        [](bool on) -> GeneralAction { return GeneralAction::OpenAtLogin { on }; },
        [shared] { return shared->state().openAtLogin; });
    sendToggles(
        m_removal, this, shared,
        [](bool on) -> GeneralAction {
            return GeneralAction::RemindersAutomaticRemoval { AutomaticRemovalAction::IsEnabled {
                on } };
        },
        [shared] { return shared->state().remindersAutomaticRemoval.isEnabled; });
    connect(m_sensitivity, &QSlider::valueChanged, this, [shared](int position) {
        shared->dispatch(GeneralAction::DragSensitivity { SensitivitySlider::value(position) });
    });
    // The time edit gives only an hour and a minute; removalDate builds the full Date from them,
    // the stored date and the calendar.
    connect(m_removalTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        const Date stored = m_store->state().remindersAutomaticRemoval.date;
        const Date picked = removalDate({ time.hour(), time.minute() }, stored, m_calendar);
        m_store->dispatch(
            GeneralAction::RemindersAutomaticRemoval { AutomaticRemovalAction::Date { picked } });
    });

    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const GeneralSettingsConnectingView::State& state) { render(state); });
}

void GeneralSettingsView::render(const GeneralSettingsConnectingView::State& state)
{
    // The blockers last until render returns, so setting the checks, slider and time here emits no
    // signals and dispatches no actions back to the store.
    const QSignalBlocker login(m_openAtLogin);
    const QSignalBlocker sensitivity(m_sensitivity);
    const QSignalBlocker removal(m_removal);
    const QSignalBlocker time(m_removalTime);
    m_openAtLogin->setChecked(state.openAtLogin);
    showFailure(m_openAtLoginFailure,
        state.openAtLoginFailure
            ? std::optional<QString>(QString::fromStdString(*state.openAtLoginFailure))
            : std::nullopt);
    const int position = SensitivitySlider::position(state.dragSensitivity);
    // Moves the slider only when the stored sensitivity maps to a different position.
    if (m_sensitivity->value() != position)
        m_sensitivity->setValue(position);
    m_removal->setChecked(state.remindersAutomaticRemoval.isEnabled);
    const TimeOfDay shown = removalTimeOfDay(state.remindersAutomaticRemoval.date, m_calendar);
    const QTime wanted(shown.hour, shown.minute);
    if (m_removalTime->time() != wanted)
        m_removalTime->setTime(wanted);
    // Enabling is worked out from the removal and menu-bar settings together; this view uses only
    // the time edit's part.
    const auto enabling
        = generalSettingsEnabling(state.remindersAutomaticRemoval, state.menuBarSettings);
    setEnabledIfChanged(m_removalTime, enabling.removalTime);
}

} // namespace tidemark
