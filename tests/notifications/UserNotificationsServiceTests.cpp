/*
 * Tests for the user notifications service, run against the fixture's notification centre and,
 * where a test starts one, its notification server. The tests cover several areas: registering the
 * reminders category, syncing a set of reminders into pending requests, snoozed occurrences and
 * notices that syncs keep, syncs that overlap, permissions, how a due request is shown, and the
 * response publisher. Time moves only through advance. Asynchronous results are awaited with pump
 * and pumpUntil, so each test triggers an action and then pumps before it asserts.
 */
#include "NotificationFixture.hpp"

#include "notifications/NotificationsSlice.hpp"
#include "notifications/SnoozedOccurrence.hpp"
#include "notifications/UserNotificationReminderActionIdentifier.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace tidemark {
namespace {

using test::NotificationFixture;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Id = UserNotificationReminderActionIdentifier;

// Identifier and title pairs in case order. The raw-value test, the category test and the test of
// the server's action list all check against this one table.
const std::vector<std::pair<std::string, std::string>> expectedSnoozeActions {
    { "snooze1Min", "Snooze 1 Minute" },
    { "snooze5Min", "Snooze 5 Minutes" },
    { "snooze15Min", "Snooze 15 Minutes" },
    { "snooze30Min", "Snooze 30 Minutes" },
    { "snooze1Hour", "Snooze 1 Hour" },
    { "snooze2Hour", "Snooze 2 Hours" },
    { "snooze4Hour", "Snooze 4 Hours" },
    { "snooze12Hour", "Snooze 12 Hours" },
};

TEST(ReminderActionIdentifier, CasesInOrderWithTheirLengthsAndRawValues)
{
    // Snooze lengths in seconds, matching the titles index by index: for example, index 4 is
    // snooze1Hour and its length is 3600, which is 60 × 60.
    const std::vector<TimeInterval> lengths { 60, 300, 900, 1800, 3600, 7200, 14400, 43200 };
    // Checking the count first keeps the indexing below within both tables.
    ASSERT_EQ(allReminderActionIdentifiers().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto identifier = allReminderActionIdentifiers()[i];
        SCOPED_TRACE(std::string(rawValue(identifier)));
        EXPECT_EQ(rawValue(identifier), expectedSnoozeActions[i].first);
        EXPECT_EQ(timeInterval(identifier), lengths[i]);
        // The first four cases count minutes and the rest count hours, so i < 4 picks the minute
        // label; %lld takes the count.
        EXPECT_EQ(titleKey(identifier),
            i < 4 ? "snooze_minute_button_label %lld" : "snooze_hour_button_label %lld");
        // Each raw value must parse back to the same case.
        EXPECT_EQ(reminderActionIdentifierFromRaw(rawValue(identifier)), identifier);
    }
    // Parsing is exact. The empty string, a different case, a trailing space, a length with no
    // case and the system's default and dismiss identifiers all give nullopt.
    for (const std::string_view other :
        std::vector<std::string_view> { "", "snooze1min", "Snooze1Min", "snooze1Min ",
            "snooze10Min", UNNotificationResponse::defaultActionIdentifier,
            UNNotificationResponse::dismissActionIdentifier }) {
        EXPECT_EQ(reminderActionIdentifierFromRaw(other), std::nullopt) << other;
    }
}

class ServiceTest : public NotificationFixture {
protected:
    // The default title formatter of a fresh NotificationsState. It is passed to every sync and
    // reused to work out the expected body of an untitled reminder.
    std::shared_ptr<const DateComponentsFormatter> formatter
        = NotificationsState().defaultTitleFormatter;

    // Runs one sync and pumps until its completion arrives. If the completion never comes, the
    // EXPECT fails and an empty report is returned, so the test goes on to its later checks.
    NotificationSyncReport sync(std::set<AnyReminder> reminders)
    {
        std::optional<NotificationSyncReport> report;
        m_service->syncNotifications(
            std::move(reminders), formatter, [&](NotificationSyncReport r) { report = r; });
        EXPECT_TRUE(pumpUntil([&] { return report.has_value(); }));
        return report.value_or(NotificationSyncReport {});
    }
};

TEST_F(ServiceTest, RegistersTheRemindersCategoryWithEightSnoozeActionsInOrder)
{
    makeService();
    std::vector<UNNotificationCategory> categories;
    // No pump follows this call, so the check below counts on the callback having run before the
    // call returns.
    m_center->getNotificationCategories([&](auto found) { categories = found; });
    ASSERT_EQ(categories.size(), 1u);
    const auto& category = categories.front();
    EXPECT_EQ(category.identifier, "reminders");
    EXPECT_EQ(rawValue(category.options), 13u);
    std::vector<std::pair<std::string, std::string>> actions;
    // Each action must be registered with no options, and the pairs must match the table in order.
    for (const auto& action : category.actions) {
        actions.emplace_back(action.identifier, action.title);
        EXPECT_EQ(action.options, UNNotificationActionOptions::none);
    }
    EXPECT_EQ(actions, expectedSnoozeActions);
}

TEST_F(ServiceTest, SchedulesOneRequestPerReminderDueInTheFuture)
{
    makeService();
    // Four requests are scheduled and three skipped. A due offset of 0 is skipped, as are -60 and
    // a missing due date, while 1 second is scheduled: only a due time strictly in the future gets
    // a request.
    const auto report = sync({
        reminder("titled", 3600, "Water the plants"),
        reminder("untitled", 600),
        [&] {
            // With its start components removed, the reminder has no span to put into words, so
            // its body comes out empty.
            auto r = reminder("no-start", 120);
            r.startDateComponents.reset();
            return r;
        }(),
        reminder("in-one-second", 1, "Soon"),
        reminder("due-now", 0, "Now"),
        reminder("past", -60, "Late"),
        reminder("no-due-date", std::nullopt, "Someday"),
    });
    EXPECT_EQ(report, (NotificationSyncReport { .scheduled = 4, .refused = 0, .skipped = 3 }));

    std::map<std::string, UNNotificationRequest> byId;
    for (const auto& request : pending())
        byId[request.identifier] = request;
    ASSERT_THAT(pendingIdentifiers(),
        UnorderedElementsAre("titled", "untitled", "no-start", "in-one-second"));

    const auto& titled = byId["titled"];
    EXPECT_EQ(titled.content.title, "Reminder");
    EXPECT_EQ(titled.content.body, "Water the plants");
    EXPECT_EQ(titled.content.categoryIdentifier, "reminders");
    EXPECT_EQ(titled.content.interruptionLevel, UNNotificationInterruptionLevel::timeSensitive);
    EXPECT_EQ(titled.content.sound, UNNotificationSound::defaultSound());
    // The trigger's interval is the due offset itself, 3600 seconds, and it does not repeat.
    EXPECT_EQ(titled.trigger, (UNTimeIntervalNotificationTrigger { 3600, false }));
    EXPECT_EQ(byId["in-one-second"].trigger->timeInterval, 1);

    // Untitled: the span from start to due (an hour and a half) in the formatter's words.
    EXPECT_EQ(byId["untitled"].content.body, formatter->string(5400.0).value());
    // Keeps the comparison above from passing with both sides empty.
    EXPECT_FALSE(byId["untitled"].content.body.empty());
    EXPECT_EQ(byId["no-start"].content.body, "");
}

TEST_F(ServiceTest, SyncRemovesStalePendingAndDeliveredNotifications)
{
    startServer();
    makeService();
    sync(
        { reminder("old", 7200, "Old"), reminder("gone", 30, "Gone"), reminder("now", 30, "Now") });
    m_service->addNotification("3F2504E0-4F89-41D3-9A0C-0305E82C3301", "Preview", 0.4,
        UNNotificationSound::defaultSound());
    advance(31);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 3; }));
    ASSERT_THAT(deliveredIdentifiers(),
        UnorderedElementsAre("gone", "now", "3F2504E0-4F89-41D3-9A0C-0305E82C3301"));

    // "now" is due in the past: not scheduled again, but its notification stays.
    auto due = reminder("now", -1, "Now");
    // removed is 3: the pending "old" and the delivered "gone" and preview. "keep" is the one new
    // request.
    const auto report = sync({ reminder("keep", 600, "Keep"), due });
    EXPECT_EQ(report.scheduled, 1u);
    EXPECT_EQ(report.removed, 3u);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("keep"));
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("now"));
    // Only the two delivered notifications that were removed are closed on the server.
    EXPECT_THAT(
        m_server->closeCalls(), UnorderedElementsAre(*serverId("Gone"), *serverId("Preview")));

    // An empty set leaves nothing of the application's.
    EXPECT_EQ(sync({}).removed, 2u);
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
}

// A snoozed occurrence of a repeating reminder is a request of the centre's own: the syncs keep
// it, also after a restart, while the reminder stands at that occurrence, and drop it once the
// series has gone on.
TEST_F(ServiceTest, ASnoozedOccurrenceOutlastsSyncsAndARestartWhileItsSeriesStandsThere)
{
    startServer();
    makeService();
    // Due 60 seconds ago, the series gets no request of its own time. Only the snooze added for it
    // is pending.
    AnyReminder series = reminder("pills", -60, "Take the pills");
    series.repetition = ReminderRepetition::series;
    // The snooze's identifier is derived from the series as it stands, which ties the request to
    // this occurrence.
    const std::string occurrence = *snoozedOccurrenceIdentifier(series);
    m_service->addNotification(
        occurrence, "Take the pills", 300, UNNotificationSound::defaultSound());
    pump();
    // The sync keeps the snooze because the series it was derived from is unchanged.
    EXPECT_EQ(sync({ series }).removed, 0u);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre(occurrence));

    makeService(); // a restart: the centre reads its kept requests
    EXPECT_THAT(pendingIdentifiers(), ElementsAre(occurrence));
    EXPECT_EQ(sync({ series }).removed, 0u);

    // Completed, the series stands at its next occurrence: the snooze has had its day.
    AnyReminder next = reminder("pills", 86400 - 60, "Take the pills");
    next.repetition = ReminderRepetition::series;
    EXPECT_EQ(sync({ next }).removed, 1u);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("pills"));
}

// A completion undone gives the occurrence back, and the snooze the completion's sync took
// with it, due when it was; the sync does not schedule the occurrence's own time again.
TEST_F(ServiceTest, ASnoozeTakenByACompletionComesBackWithItsUndo)
{
    startServer();
    makeService();
    AnyReminder series = reminder("pills", -60, "Take the pills");
    series.repetition = ReminderRepetition::series;
    AnyReminder next = reminder("pills", 86400 - 60, "Take the pills");
    next.repetition = ReminderRepetition::series;
    const std::string occurrence = *snoozedOccurrenceIdentifier(series);
    m_service->addNotification(
        occurrence, "Take the pills", 300, UNNotificationSound::defaultSound());
    // The snooze was added at time 0 with 300 seconds to run.
    pump();

    // The completion's sync takes the snooze; the future "pills" becomes the only pending request.
    EXPECT_EQ(sync({ next }).removed, 1u); // completed
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("pills"));
    advance(100);
    // After 100 seconds, giving back the older series restores the snooze, and "pills" is not
    // scheduled again since its due time is past.
    sync({ series }); // undone
    ASSERT_THAT(pendingIdentifiers(), ElementsAre(occurrence));
    EXPECT_EQ(pending().front().content.body, "Take the pills");
    // 100 + 199 = 299 seconds with no call, then 301 seconds with one. The restored snooze keeps
    // its due time of 300 and does not start a new 300 seconds from the undo.
    advance(199);
    EXPECT_THAT(m_server->notifyCalls(), IsEmpty());
    advance(2);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    EXPECT_EQ(m_server->notifyCalls().front().body, "Take the pills");

    // Gone on for good (completed again, or the series gone), nothing comes back.
    m_service->addNotification(
        occurrence, "Take the pills", 300, UNNotificationSound::defaultSound());
    pump();
    // The completion takes the new snooze, and the empty sync leaves no series. So the later undo
    // finds nothing to give back, and nothing is pending.
    EXPECT_EQ(sync({ next }).removed, 1u);
    sync({});
    sync({ series });
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
}

// The program's own notice (a failed snooze told): shown at once with its title and body, no
// snooze to offer, and kept by the syncs, which remove whatever no reminder has.
TEST_F(ServiceTest, ANoticeShowsAtOnceWithoutSnoozesAndOutlastsTheSyncs)
{
    startServer();
    makeService();
    // The notice goes out straight away without a sync or advance, so pumping alone is enough for
    // the call to reach the server.
    m_service->showNotice("snooze-failure-tea", "“Tea” not snoozed",
        "The disk is full. Make room on it, then try again.");
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    const auto& call = m_server->notifyCalls().front();
    EXPECT_EQ(call.summary, "“Tea” not snoozed");
    EXPECT_EQ(call.body, "The disk is full. Make room on it, then try again.");
    // On failure, the stream prints the actions the server actually received.
    EXPECT_FALSE(call.actions.contains(QStringLiteral("snooze5Min")))
        << call.actions.join(", ").toStdString();

    // The notice belongs to no reminder, yet this sync removes nothing: only the new "keep"
    // request is added.
    EXPECT_EQ(sync({ reminder("keep", 600, "Keep") }).removed, 0u);
    EXPECT_EQ(sync({}).removed, 1u) << "the reminder's request alone";
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("snooze-failure-tea"));
    // The notice is still delivered, and no close call was made for it.
    EXPECT_THAT(m_server->closeCalls(), IsEmpty());
}

TEST_F(ServiceTest, OverlappingSyncsRunOneAfterAnotherAndTheNewestSetWins)
{
    makeService();
    std::vector<std::pair<std::string, NotificationSyncReport>> reports;
    // Each callback copies its name and appends to the shared reports, so the order of reports is
    // the order in which the syncs finished.
    const auto record = [&](std::string name) {
        return
            [&reports, name](NotificationSyncReport report) { reports.emplace_back(name, report); };
    };
    // Started off the centre's thread, the first sync's requests are still on their way
    // when the next two are asked for.
    std::thread([&] {
        m_service->syncNotifications(
            { reminder("a1", 600), reminder("a2", 600) }, formatter, record("a"));
    }).join();
    // b and c are both asked for while a is still in flight.
    m_service->syncNotifications({ reminder("b", 600) }, formatter, record("b"));
    m_service->syncNotifications({ reminder("c", 600) }, formatter, record("c"));
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 3; }));

    EXPECT_THAT(pendingIdentifiers(), ElementsAre("c"));
    ASSERT_EQ(reports.size(), 3u);
    // b is reported first and marked superseded: c, asked for later, takes its place while a
    // finishes. So c's set is the one that stands at the end.
    EXPECT_EQ(reports[0].first, "b");
    EXPECT_TRUE(reports[0].second.superseded);
    EXPECT_EQ(
        reports[1], (std::pair<std::string, NotificationSyncReport> { "a", { .scheduled = 2 } }));
    // c runs after a and removes a's two requests, a1 and a2.
    EXPECT_EQ(reports[2],
        (std::pair<std::string, NotificationSyncReport> { "c", { .scheduled = 1, .removed = 2 } }));
}

// What the middleware asks through the service's interface reaches the centre: the
// settings, the quiet and the full permission, and the withdrawal of pending requests.
TEST_F(ServiceTest, PermissionSettingsAndWithdrawalReachTheCentre)
{
    startServer();
    makeService(false);
    UserNotificationsServicable& service = *m_service;
    // Reads the settings and pumps until they arrive. A default-constructed value comes back if
    // they never do.
    const auto settings = [&] {
        std::optional<UNNotificationSettings> read;
        service.getNotificationSettings([&](UNNotificationSettings s) { read = std::move(s); });
        EXPECT_TRUE(pumpUntil([&] { return read.has_value(); }));
        return read.value_or(UNNotificationSettings {});
    };
    // Asks for permission and pumps until the answer comes, giving false and no error if it never
    // does.
    const auto request = [&](UNAuthorizationOptions options) {
        std::optional<std::pair<bool, std::optional<UNError>>> answer;
        service.requestAuthorization(options,
            [&](bool granted, std::optional<UNError> error) { answer.emplace(granted, error); });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair { false, std::optional<UNError>() });
    };
    EXPECT_EQ(settings().authorizationStatus, UNAuthorizationStatus::notDetermined);
    EXPECT_TRUE(settings().isServerAvailable);

    const auto quiet = UNAuthorizationOptions::alert | UNAuthorizationOptions::sound
        | UNAuthorizationOptions::provisional;
    // Asking for provisional permission is granted without a prompt, as the empty m_prompts shows,
    // and the status becomes provisional.
    EXPECT_EQ(request(quiet), (std::pair { true, std::optional<UNError>() }));
    EXPECT_THAT(m_prompts, IsEmpty()) << "quiet permission needs no question";
    EXPECT_EQ(settings().authorizationStatus, UNAuthorizationStatus::provisional);
    const auto full = UNAuthorizationOptions::alert | UNAuthorizationOptions::sound;
    // Full permission records one prompt with exactly the options asked for, and the status
    // becomes authorized.
    EXPECT_EQ(request(full), (std::pair { true, std::optional<UNError>() }));
    EXPECT_THAT(m_prompts, ElementsAre(full));
    EXPECT_EQ(settings().authorizationStatus, UNAuthorizationStatus::authorized);

    // Only "a", due at 30 seconds, is delivered before the withdrawal, and "b" is still pending.
    sync({ reminder("a", 30, "A"), reminder("b", 600, "B") });
    advance(30);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    service.removePendingNotifications();
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("a")) << "what is on screen stays";
    // Even past b's due time, the withdrawn request never fires.
    advance(600);
    EXPECT_EQ(m_server->notifyCalls().size(), 1u) << "nothing more is shown";

    // Without its centre the service allows nothing and says why a request fails.
    m_center.reset();
    // With the centre gone, settings equal the default value and permission is refused along with
    // an error.
    EXPECT_EQ(settings(), UNNotificationSettings {});
    const auto [granted, error] = request(full);
    EXPECT_FALSE(granted);
    EXPECT_TRUE(error.has_value());
}

TEST_F(ServiceTest, ADueRequestIsShownWithTheEightSnoozeActionsInOrder)
{
    startServer();
    makeService();
    sync({ reminder("stretch", 60, "Stretch") });
    // At 59 seconds nothing fires; one more second reaches the due time exactly.
    advance(59);
    EXPECT_THAT(m_server->notifyCalls(), IsEmpty());
    advance(1);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));

    const auto& call = m_server->notifyCalls().front();
    EXPECT_EQ(call.summary, "Reminder");
    EXPECT_EQ(call.body, "Stretch");
    // The server receives actions as alternating key and label, as the Desktop Notifications list
    // does. The eight snoozes come in table order, followed by the default action labelled "Open".
    QStringList expected;
    for (const auto& [identifier, title] : expectedSnoozeActions)
        expected << QString::fromStdString(identifier) << QString::fromStdString(title);
    expected << QStringLiteral("default") << QStringLiteral("Open");
    EXPECT_EQ(call.actions, expected);
    // Shown fully (banner, list and sound) and kept on screen as time-sensitive.
    EXPECT_EQ(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-name")).toString(), "message-new-instant");
    EXPECT_EQ(call.expireTimeout, 0);
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("stretch"));
}

TEST_F(ServiceTest, AServerWithoutActionsStillShowsTheNotification)
{
    // Started with a list holding only "body", this server offers no actions, and the notification
    // is still sent, with an empty action list.
    startServer({ QStringLiteral("body") });
    makeService();
    sync({ reminder("stretch", 60, "Stretch") });
    advance(60);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    EXPECT_EQ(m_server->notifyCalls().front().body, "Stretch");
    EXPECT_THAT(m_server->notifyCalls().front().actions, IsEmpty());
}

TEST_F(ServiceTest, WithoutAServerRequestsWaitQuietlyUntilOneAppears)
{
    makeService();
    // The request is scheduled even though no server is running.
    EXPECT_EQ(sync({ reminder("stretch", 60, "Stretch") }).scheduled, 1u);
    advance(120);
    // Two minutes after its due time, the request is still pending and has not been delivered.
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("stretch"));
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());

    startServer();
    // Once the server appears, the overdue request fires with no further advance.
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    EXPECT_EQ(m_server->notifyCalls().front().body, "Stretch");
}

TEST_F(ServiceTest, ARequestDueDuringASuspendFiresAtOnceOnResume)
{
    startServer();
    makeService();
    sync({ reminder("meeting", 600, "Meeting") });
    advance(30);
    EXPECT_THAT(m_server->notifyCalls(), IsEmpty());
    // The machine sleeps for three hours: the wall clock jumps past the due time at once.
    advance(3 * 3600);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 1; }));
    EXPECT_EQ(m_server->notifyCalls().front().body, "Meeting");
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
}

TEST_F(ServiceTest, ResponsesReachSubscribersUntilThePublisherIsFinished)
{
    startServer();
    makeService();
    sync({ reminder("a", 60, "A"), reminder("b", 60, "B"), reminder("c", 60, "C"),
        reminder("d", 60, "D") });
    advance(60);
    ASSERT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() == 4; }));

    std::vector<UserNotificationResponse> received;
    std::vector<UserNotificationResponse> late;
    bool finished = false;
    // The first subscriber gets each response and also a completion, which sets finished.
    auto first = m_service->receiveResponsePublisher().sink(
        [&](const UserNotificationResponse& r) { received.push_back(r); },
        [&](const auto&) { finished = true; });
    // Invoking a snooze key yields that key with the request's identifier, "a", not with the
    // server's own id.
    m_server->invokeAction(*serverId("A"), QStringLiteral("snooze5Min"));
    // The server's "default" key maps to the system's default action identifier.
    m_server->invokeAction(*serverId("B"), QStringLiteral("default"));
    // A close with reason 2 maps to the dismiss identifier.
    m_server->close(*serverId("C"), 2); // closed by the user
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 3; }));
    EXPECT_THAT(received,
        ElementsAre(UserNotificationResponse { "snooze5Min", "a" },
            UserNotificationResponse {
                std::string(UNNotificationResponse::defaultActionIdentifier), "b" },
            UserNotificationResponse {
                std::string(UNNotificationResponse::dismissActionIdentifier), "c" }));

    // Finishing the publisher completes the first subscriber at once.
    m_service->finishResponsePublisher();
    EXPECT_TRUE(finished);
    // A response while nobody listens is lost, also for a later subscriber.
    m_server->invokeAction(*serverId("D"), QStringLiteral("snooze1Min"));
    pump();
    auto second = m_service->receiveResponsePublisher().sink(
        [&](const UserNotificationResponse& r) { late.push_back(r); });
    pump();
    EXPECT_EQ(received.size(), 3u);
    EXPECT_THAT(late, IsEmpty());
}

} // namespace
} // namespace tidemark
