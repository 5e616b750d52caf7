/*
 * Builds the actions that shell tests dispatch and provides a fixture that the tests run on. The
 * small functions wrap onboarding, What's New, settings and status-item actions, plus the
 * notification-settings read, in the nesting the store expects. The fixture holds the application
 * object over qApp, a spy on its activation requests, a status bar of its own and a windows
 * environment whose three window factories count their calls. Every store the fixture makes shares
 * one manual clock. Teardown drains the main queue before handling Qt events.
 */
#pragma once

#include "app/shell/AppModel.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/StatusBar.hpp"
#include "support/AppTestStore.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace tidemark::test {

inline void processEvents()
{
    QCoreApplication::processEvents();
    // processEvents does not deliver DeferredDelete events, so objects scheduled with deleteLater
    // are destroyed here, before the test goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline AppAction onboardingPresented(bool value)
{
    return actions::viewAction(ViewAction::Onboarding { OnboardingAction::IsPresented { value } });
}
// The read the onboarding's notification pane sends whenever it is shown, and its change.
inline AppAction readNotificationSettings()
{
    return AppAction::Notifications { NotificationsAction { UserNotificationsAction::Settings {
        NotificationSettingsAction { NotificationSettingsReadAction::submit({}) } } } };
}
inline void readingNotificationSettings(AppState& state)
{
    // Only the submit status changes, to loading, which is what a test expects while this read is
    // in flight.
    state.notifications.user.settings.submit.status = Status::loading;
}
inline AppAction whatsNewPresented(bool value)
{
    return actions::viewAction(ViewAction::WhatsNew { WhatsNewAction { value } });
}
inline AppAction settingsPresented(bool value)
{
    return AppAction::Settings { SettingsAction::IsPresented { value } };
}
inline AppAction statusItem(StatusItemAction action)
{
    return actions::viewAction(ViewAction::StatusItem { action });
}

// The application object, a status bar of the test's own, and windows that count how often
// each was made.
class ShellFixture : public testing::Test {
public:
    static AppState initialState()
    {
        // A fixed epoch date and the UTC calendar keep the initial state independent of the
        // machine's clock and time zone.
        return AppState::initial(dateFromTimeIntervalSince1970(0), Calendar("UTC"));
    }

protected:
    ShellFixture()
    {
        m_windows = AppWindowsEnvironment::standard();
        m_windows.statusBar = &m_bar;
        // The wrapper keeps a copy of the original factory, taken before the assignment below
        // replaces it, so it delegates instead of calling itself. It refers to the counter, so the
        // counter must be a member that lives as long as m_windows.
        auto counted = [](int& counter, auto make) {
            return [&counter, make](auto&&... arguments) {
                ++counter;
                return make(arguments...);
            };
        };
        m_windows.makeOnboardingWindow = counted(m_madeOnboarding, m_windows.makeOnboardingWindow);
        m_windows.makeWhatsNewWindow = counted(m_madeWhatsNew, m_windows.makeWhatsNewWindow);
        m_windows.makePopoverWindow = counted(m_madePopover, m_windows.makePopoverWindow);
    }

    void TearDown() override
    {
        // Queued main-queue work runs first, so anything it posts or schedules for deletion is
        // then handled by processEvents.
        mainQueue().drain();
        processEvents();
    }

    // A main store over the root reducer and the given middlewares.
    AppStoreRef makeStore(
        std::vector<AppStore::Middleware> middlewares, AppState state = initialState())
    {
        return AppStore::make(std::move(state), test::rootReducer(m_clock), std::move(middlewares));
    }

    // A test store over the root reducer (its clock standing at the start of 1970) and the
    // given middlewares.
    test::AppTestStore makeTestStore(std::vector<AppStore::Middleware> middlewares,
        AppState state = initialState(),
        tidemark::test::SourceLocation where = tidemark::test::SourceLocation::current())
    {
        return test::AppTestStore(
            std::move(state), test::rootReducer(m_clock), std::move(middlewares), where);
    }

    // This clock is handed to the root reducer of each store the fixture makes, so advancing it
    // moves time for all of them.
    std::shared_ptr<ManualClock> m_clock
        = std::make_shared<ManualClock>(dateFromTimeIntervalSince1970(0));
    // It is declared before the spy because members are built in declaration order, and the spy
    // needs a live application to connect to.
    Application m_application { qApp };
    QSignalSpy m_activations { &m_application, &Application::activationRequested };
    StatusBar m_bar;
    AppWindowsEnvironment m_windows;
    int m_madeOnboarding = 0;
    int m_madeWhatsNew = 0;
    int m_madePopover = 0;
};

} // namespace tidemark::test
