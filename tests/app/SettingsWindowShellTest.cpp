// The settings window in the running composition: opened by the settings command, handed to
// the settings service, and every control's change kept in the stored settings file of a
// real (temporary) home, where the next start finds it.
#include "AppTestSupport.hpp"

#include "app/shell/AppDelegate.hpp"
#include "reminders/views/CalendarAccessDialog.hpp"
#include "settings/GeneralSettingsRules.hpp"
#include "settings/views/GeneralSettingsView.hpp"
#include "settings/views/MenuBarSettingsView.hpp"
#include "settings/views/OtherSettingsView.hpp"
#include "settings/views/SettingsContainerView.hpp"
#include "toolkit/OpenSettingsAction.hpp"

#include <QCheckBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace tidemark {
namespace {

class SettingsWindowShellTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // Open at login writes into the autostart folder of this home, not the user's.
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        test::ShellFixture::TearDown();
    }

    QString configHome() const { return m_home.path() + QStringLiteral("/.config"); }

    AppModelEnvironment environment()
    {
        AppModelEnvironment result;
        result.appService = std::make_shared<MockAppService>(false);
        result.places = XdgPlaces([this](std::string_view name) -> std::optional<std::string> {
            if (name == "HOME")
                return m_home.path().toStdString();
            return std::nullopt;
        });
        result.clock = std::make_shared<ManualClock>(dateFromTimeIntervalSince1970(1709652600));
        result.calendar = Calendar("UTC");
        result.inMemory = false;
        result.windows = m_windows;
        result.commands = AppCommandsEnvironment { [] {},
            [](const std::string&) { return rx::Empty<std::optional<Error>>(); }, "" };
        result.reportProblem = [](const std::string&) {};
        return result;
    }

    // Runs what is queued now; what a step brings about later is waited for by its
    // condition (test::settleUntil).
    static void settle() { ASSERT_TRUE(test::settleUntilIdle("the settings window's updates")); }

    nlohmann::json storedSettings() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(configHome().toStdString()) / "tidemark")) {
            if (entry.path().filename().string().find(".settings") != std::string::npos) {
                std::ifstream in(entry.path());
                // Read while a write may be under way: no JSON yet is no settings yet.
                const auto file = nlohmann::json::parse(in, nullptr, false);
                if (!file.is_object())
                    return {};
                // The domain file keeps the settings under their key.
                for (const auto& [key, value] : file.items())
                    if (key.ends_with(".settings"))
                        return value;
                return file;
            }
        }
        return {};
    }

    // The window's content (a plain widget class: looked for by its C++ type).
    static SettingsContainerView* contentOf(const WindowRef& window)
    {
        for (QWidget* child : window->findChildren<QWidget*>())
            if (auto* content = dynamic_cast<SettingsContainerView*>(child))
                return content;
        return nullptr;
    }

    QTemporaryDir m_home;
    QByteArray m_savedConfig;
};

TEST_F(SettingsWindowShellTest, TheSettingsCommandOpensOneWindowThatIsReused)
{
    AppDelegate delegate(environment());
    AppModel& model = delegate.model();
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    settle();
    EXPECT_FALSE(model.windowsStore->state().settings) << "made at the first request only";
    EXPECT_FALSE(model.settingsService->window());

    // The popover's command opens the window through the shared settings action.
    ASSERT_TRUE(OpenSettingsAction::shared()());
    ASSERT_TRUE(test::settleUntil(
        [&] {
            const auto& made = model.windowsStore->state().settings;
            return made && made->isVisible() && model.settingsService->window();
        },
        "the settings window shown and handed to the settings service"));
    const WindowRef window = model.windowsStore->state().settings;
    EXPECT_TRUE(model.settingsService->window()->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tidemark 1.2.5 (125)"));

    window->close();
    ASSERT_TRUE(test::settleUntil([&] { return !model.store->state().settings.isPresented; },
        "the window's close reaching the store (settings.isPresented false)"));
    model.store->dispatch(test::settingsPresented(true));
    ASSERT_TRUE(OpenSettingsAction::shared()());
    ASSERT_TRUE(
        test::settleUntil([&] { return window->isVisible(); }, "the settings window shown again"));
    EXPECT_EQ(model.windowsStore->state().settings, window) << "the same window again";

    delegate.applicationWillTerminate();
    EXPECT_FALSE(model.windowsStore->state().settings);
    EXPECT_FALSE(OpenSettingsAction::shared()()) << "nothing left to open";
}

// The window says it is presented whenever it becomes key, and that can come late: a click on
// "Ask Again" in the Sync pane asks the window's activation on the press, and the task lists'
// question comes up on the release. On a loaded machine the activation arrived after the
// question was shown; presented again, the settings window rose over the question and took the
// keyboard back, leaving the question hidden behind it.
TEST_F(SettingsWindowShellTest, BecomingKeyLateLeavesTheQuestionShownSinceWithTheKeyboard)
{
    AppDelegate delegate(environment());
    AppModel& model = delegate.model();
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    settle();
    ASSERT_TRUE(OpenSettingsAction::shared()());
    ASSERT_TRUE(test::settleUntil(
        [&] {
            const auto& made = model.windowsStore->state().settings;
            return made && made->isVisible() && made->isActiveWindow();
        },
        "the settings window shown with the keyboard"));
    const WindowRef window = model.windowsStore->state().settings;

    // The keyboard is elsewhere first (the popover, closed since).
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(test::settleUntil(
        [&] { return elsewhere.isActiveWindow(); }, "another window taking the keyboard"));

    // The press asks for the settings window's activation; before it is delivered, the
    // release puts the question.
    window->activateWindow();
    calendarAccessDialogPrompt([] { return QStringLiteral("/tmp/lists"); })(
        EntityType::reminder, [](bool) {});
    QWidget* question = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("CalendarAccessDialog") && top->isVisible())
            question = top;
    ASSERT_NE(question, nullptr);

    // Once everything queued has run, the question has the keyboard.
    ASSERT_TRUE(test::settleUntilIdle("the activations of both windows"));
    EXPECT_TRUE(question->isActiveWindow()) << "the settings window took the keyboard back";
    EXPECT_FALSE(window->isActiveWindow());
    EXPECT_TRUE(model.store->state().settings.isPresented);

    question->close();
    delegate.applicationWillTerminate();
}

TEST_F(SettingsWindowShellTest, EachControlEndsInTheStoredSettingsAndComesBackAfterARestart)
{
    {
        AppDelegate delegate(environment());
        AppModel& model = delegate.model();
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        settle();
        model.windowsStore->dispatch(AppWindowsAction::ShowSettings {});
        ASSERT_TRUE(
            test::settleUntil([&] { return model.windowsStore->state().settings != nullptr; },
                "the settings window made"));
        const WindowRef window = model.windowsStore->state().settings;
        auto* content = contentOf(window);
        ASSERT_NE(content, nullptr);
        auto* general = static_cast<GeneralSettingsView*>(content->pane(SettingsTabs::general));
        auto* other = static_cast<OtherSettingsView*>(content->pane(SettingsTabs::other));

        const AppState& state = model.store->state();
        general->menuBarSettings()->opacitySlider()->setValue(8);
        ASSERT_TRUE(test::settleUntil([&] { return state.countdown.progressBar.opacity == 0.8; },
            "the opacity reaching the store"));
        general->menuBarSettings()->progressBarToggle()->click();
        general->menuBarSettings()->countdownToggle()->click();
        general->openAtLoginToggle()->click();
        general->sensitivitySlider()->setValue(SensitivitySlider::position(12.5));
        general->removalTimeEdit()->setTime(QTime(6, 45));
        ASSERT_TRUE(test::settleUntil(
            [&] {
                return state.settings.general.openAtLogin
                    && state.dragGesture.pointPerInterval == 8.5
                    && removalTimeOfDay(state.reminders.automaticRemoval.date, Calendar("UTC"))
                    == TimeOfDay { 6, 45 };
            },
            "open at login, the sensitivity and the removal time reaching the store"));
        general->removalToggle()->click();
        other->logging()->loggingToggle()->click();
        other->logging()->hideDescriptionsToggle()->click();
        nlohmann::json stored;
        ASSERT_TRUE(test::settleUntil(
            [&] {
                stored = storedSettings();
                return stored.is_object()
                    && stored["reminders"]["automaticRemoval"]["isEnabled"] == false
                    && stored["logging"]["isRedacted"] == true;
            },
            "the last changes in the stored settings file"));
        EXPECT_TRUE(state.settings.general.openAtLogin)
            << "the desktop took it: the autostart folder is this home's";
        EXPECT_FALSE(state.settings.general.openAtLoginFailure);

        EXPECT_EQ(stored["general"]["openAtLogin"], true);
        EXPECT_EQ(stored["gesture"]["dragGesturePointPerInterval"], 8.5);
        EXPECT_EQ(stored["logging"]["isEnabled"], true);
        EXPECT_EQ(stored["logging"]["isRedacted"], true) << "under the same key as ever";
        EXPECT_EQ(stored["menubar"]["countdownIsEnabled"], false);
        EXPECT_EQ(stored["menubar"]["progressBar"]["isEnabled"], false);
        EXPECT_EQ(stored["menubar"]["progressBar"]["opacity"], 0.8);
        EXPECT_EQ(stored["reminders"]["automaticRemoval"]["isEnabled"], false);
        delegate.applicationWillTerminate();
    }

    // The next start reads it all back.
    AppDelegate delegate(environment());
    delegate.applicationWillFinishLaunching();
    const AppState& state = delegate.model().store->state();
    ASSERT_TRUE(test::settleUntil([&] { return state.logger.hideReminderDescriptions; },
        "the stored settings read at the next start"));
    EXPECT_TRUE(state.settings.general.openAtLogin);
    EXPECT_EQ(state.dragGesture.pointPerInterval, 8.5);
    EXPECT_TRUE(state.logger.isEnabled);
    EXPECT_TRUE(state.logger.hideReminderDescriptions);
    EXPECT_FALSE(state.countdown.isEnabled);
    EXPECT_FALSE(state.countdown.progressBar.isEnabled);
    EXPECT_EQ(state.countdown.progressBar.opacity, 0.8);
    EXPECT_FALSE(state.reminders.automaticRemoval.isEnabled);
    EXPECT_EQ(removalTimeOfDay(state.reminders.automaticRemoval.date, Calendar("UTC")),
        (TimeOfDay { 6, 45 }));

    // And the panes show it.
    delegate.applicationDidFinishLaunching();
    delegate.model().windowsStore->dispatch(AppWindowsAction::ShowSettings {});
    GeneralSettingsView* general = nullptr;
    ASSERT_TRUE(test::settleUntil(
        [&] {
            const WindowRef& window = delegate.model().windowsStore->state().settings;
            auto* content = window ? contentOf(window) : nullptr;
            general = content
                ? static_cast<GeneralSettingsView*>(content->pane(SettingsTabs::general))
                : nullptr;
            return general && general->openAtLoginToggle()->isChecked()
                && general->menuBarSettings()->opacitySlider()->value() == 8;
        },
        "the settings window made at the next start, its panes showing the stored settings"));
    EXPECT_TRUE(general->openAtLoginToggle()->isChecked());
    EXPECT_EQ(general->sensitivitySlider()->value(), SensitivitySlider::position(12.5));
    EXPECT_EQ(general->removalTimeEdit()->time(), QTime(6, 45));
    EXPECT_FALSE(general->removalTimeEdit()->isEnabled());
    EXPECT_EQ(general->menuBarSettings()->opacitySlider()->value(), 8);
    // Leave the user's autostart as the test found it.
    general->openAtLoginToggle()->click();
    EXPECT_TRUE(test::settleUntil(
        [&] { return !state.settings.general.openAtLogin; }, "open at login turned off again"));
    delegate.applicationWillTerminate();
}

} // namespace
} // namespace tidemark
