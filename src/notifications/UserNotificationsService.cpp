#include "notifications/UserNotificationsService.hpp"

#include "notifications/DayNotification.hpp"
#include "notifications/ReminderDateResolver.hpp"
#include "notifications/SnoozedOccurrence.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/usernotifications/UNUserNotificationCenter.hpp"
#include "platform/usernotifications/UNUserNotificationCenterGuard.hpp"

#include <algorithm>
#include <cassert>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace tidemark {

namespace {

constexpr std::string_view titleTable = "Localizable";
constexpr std::string_view notificationTitleKey = "reminder_notification_title";

std::string notificationTitle()
{
    return hasLocalizedString(titleTable, notificationTitleKey)
        ? localized(titleTable, notificationTitleKey)
        : std::string();
}

UNNotificationRequest makeRequestTitled(const std::string& identifier, const std::string& body,
    TimeInterval timeInterval, const UNNotificationSound& sound, const std::string& title)
{
    UNNotificationRequest request;
    request.identifier = identifier;
    request.content.title = title;
    request.content.body = body;
    request.content.sound = sound;
    request.content.interruptionLevel = UNNotificationInterruptionLevel::timeSensitive;
    request.content.categoryIdentifier = std::string(UserNotificationsService::categoryIdentifier);
    request.trigger = UNTimeIntervalNotificationTrigger { timeInterval, false };
    return request;
}

// The program's own notices belong to no reminder: no sync removes them.
bool isNotice(const UNNotificationRequest& request)
{
    return request.content.categoryIdentifier == UserNotificationsService::noticeCategoryIdentifier;
}

// Writes the bodies of one sync. Untitled reminders read as their span; a formatter that
// counts nothing larger than days (whose lengths are fixed) gives the same text for the
// same length of span, so each length is formatted once.
class BodyWriter {
public:
    explicit BodyWriter(const DateComponentsFormatter* formatter)
        : m_formatter(formatter)
    {
        if (!formatter)
            return;
        const auto units = formatter->allowedUnits();
        using Unit = DateComponentsFormatter::Unit;
        m_byLength
            = !units.isEmpty() && !units.contains(Unit::year) && !units.contains(Unit::month);
    }

    // As `notificationBody` says of a reminder with a time (a task due on a day alone has its
    // own road), each length of span formatted once.
    std::string body(
        const AnyReminder& reminder, std::optional<Date> due, ReminderDateResolver& dates)
    {
        if (!reminder.title.empty())
            return reminder.title;
        if (!m_formatter || !due)
            return {};
        const auto start = dates.date(reminder.startDateComponents);
        if (!start)
            return {};
        if (!m_byLength)
            return m_formatter->string(*start, *due).value_or(std::string());
        const auto length = (*due - *start).count();
        auto found = m_texts.find(length);
        if (found == m_texts.end())
            found
                = m_texts.emplace(length, m_formatter->string(*start, *due).value_or(std::string()))
                      .first;
        return found->second;
    }

private:
    const DateComponentsFormatter* m_formatter;
    bool m_byLength = false;
    std::unordered_map<Date::rep, std::string> m_texts;
};

} // namespace

struct UserNotificationsService::Impl : std::enable_shared_from_this<Impl> {
    struct Job {
        ReminderSet reminders;
        std::shared_ptr<const DateComponentsFormatter> formatter;
        bool prune = true;
        SyncCompletion completion;
    };
    // One job's progress while its requests are being added.
    struct Progress {
        Job job;
        NotificationSyncReport report;
        std::size_t outstanding = 1; // held by the loop until every request is handed over
        // The reminders whose due date has passed, with it.
        std::unordered_map<std::string, Date> passed;
        // What the centre showed lately, by request identifier.
        std::unordered_map<std::string, Date> delivered;
    };

    UNUserNotificationCenterGuard center;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<UserNotificationDelegateService> delegate
        = std::make_shared<UserNotificationDelegateService>();

    std::mutex mutex;
    bool running = false;
    std::optional<Job> waiting;
    // Snoozes of occurrences a sync took away while their series stood at a later one (an
    // occurrence completed), by identifier, with when each falls due: should the series come
    // back to that occurrence (the completion undone), its snooze comes back with it.
    std::map<std::string, std::pair<UNNotificationRequest, Date>> setAside;
    static constexpr std::size_t setAsideKept = 100;

    void request(Job job)
    {
        std::optional<Job> superseded;
        bool start = false;
        {
            std::lock_guard lock(mutex);
            if (running) {
                superseded = std::exchange(waiting, std::move(job));
            } else {
                running = true;
                start = true;
            }
        }
        if (superseded && superseded->completion)
            superseded->completion(NotificationSyncReport { .superseded = true });
        if (start)
            run(std::move(job));
    }

    // Asks the centre what it showed lately first: a task due on a day alone is notified
    // once that day, also across restarts.
    void run(Job job)
    {
        auto progress = std::make_shared<Progress>();
        progress->job = std::move(job);
        if (!center) {
            schedule(progress);
            return;
        }
        std::weak_ptr<Impl> weak = weak_from_this();
        center->getRecentDeliveries(
            [weak, progress](std::unordered_map<std::string, Date> delivered) {
                progress->delivered = std::move(delivered);
                if (auto self = weak.lock())
                    self->schedule(progress);
            });
    }

    void schedule(const std::shared_ptr<Progress>& progress)
    {
        std::weak_ptr<Impl> weak = weak_from_this();
        const auto start = clock->now();
        ReminderDateResolver dates;
        BodyWriter bodies(progress->job.formatter.get());
        const auto title = notificationTitle();
        const auto sound = UNNotificationSound::defaultSound();
        for (const auto& reminder : progress->job.reminders) {
            if (hasDayOnlyDue(reminder)) {
                if (!scheduleOnItsDay(reminder, progress, start, dates, title, sound))
                    break;
                continue;
            }
            const auto due = dates.date(reminder.dueDateComponents);
            if (!due) {
                // A debug line about a reminder left out: in the log file, not on the terminal.
                appLogger(logcategory::notifications)
                    .debug("item.id: " + reminder.id + "\ndueDate: nil");
                ++progress->report.skipped;
                continue;
            }
            if (!(*due > start)) {
                progress->passed.emplace(reminder.id, *due);
                ++progress->report.skipped;
                continue;
            }
            auto text = bodies.body(reminder, due, dates);
            // Taken now rather than at the comparison above, so that a long sync does not
            // push its last requests late.
            const auto interval = timeIntervalBetween(clock->now(), *due);
            if (!(interval > 0)) {
                progress->passed.emplace(reminder.id, *due);
                ++progress->report.skipped;
                continue;
            }
            if (!center)
                break;
            ++progress->outstanding;
            auto request = makeRequestTitled(reminder.id, {}, interval, sound, title);
            request.content.body = std::move(text);
            center->addNotificationRequest(
                std::move(request), [weak, progress](std::optional<UNError> error) {
                    ++(error ? progress->report.refused : progress->report.scheduled);
                    if (auto self = weak.lock())
                        self->requestDone(progress);
                });
        }
        requestDone(progress);
    }

    // A task due on a day alone: one request on its day, at the day's hour or at once, unless
    // the centre showed that day's notification already. False once the centre is gone.
    bool scheduleOnItsDay(const AnyReminder& reminder, const std::shared_ptr<Progress>& progress,
        Date start, ReminderDateResolver& dates, const std::string& title,
        const UNNotificationSound& sound)
    {
        const auto times = dayNotificationTimes(reminder.dueDateComponents, dates);
        const auto identifier = snoozedOccurrenceIdentifier(reminder);
        if (!times || !identifier) {
            appLogger(logcategory::notifications)
                .debug("item.id: " + reminder.id + "\ndueDate: a day that can't be placed");
            ++progress->report.skipped;
            return true;
        }
        if (!(times->dayEnd > start)) {
            ++progress->report.skipped; // its day is over
            return true;
        }
        if (progress->delivered.contains(*identifier)) {
            ++progress->report.notifiedBefore;
            return true;
        }
        if (!center)
            return false;
        const auto interval = timeIntervalBetween(clock->now(), times->notifyAt);
        auto request = makeRequestTitled(*identifier, {}, interval, sound, title);
        if (!(interval > 0))
            request.trigger.reset(); // the day's hour has passed: at once
        request.content.body = notificationBody(reminder, progress->job.formatter.get());
        ++progress->outstanding;
        std::weak_ptr<Impl> weak = weak_from_this();
        center->addNotificationRequest(
            std::move(request), [weak, progress](std::optional<UNError> error) {
                ++(error ? progress->report.refused : progress->report.scheduled);
                if (auto self = weak.lock())
                    self->requestDone(progress);
            });
        return true;
    }

    void requestDone(const std::shared_ptr<Progress>& progress)
    {
        if (--progress->outstanding > 0)
            return;
        if (!progress->job.prune) {
            finish(progress);
            return;
        }
        std::weak_ptr<Impl> weak = weak_from_this();
        removeStale(
            progress->job.reminders, progress->passed, [weak, progress](std::size_t removed) {
                progress->report.removed = removed;
                if (auto self = weak.lock())
                    self->finish(progress);
            });
    }

    void finish(const std::shared_ptr<Progress>& progress)
    {
        if (progress->job.completion)
            progress->job.completion(progress->report);
        std::optional<Job> next;
        {
            std::lock_guard lock(mutex);
            next = std::exchange(waiting, std::nullopt);
            running = next.has_value();
        }
        if (next)
            run(std::move(*next));
    }

    // `keeping` must outlive the completion (the running job holds it). A request still
    // pending for a reminder whose due date has passed (`passed`) falls due at another time
    // than the reminder now: it was made for a later occurrence its series has come back from
    // (a completion undone), and would ring at the wrong time.
    void removeStale(const ReminderSet& keeping, std::unordered_map<std::string, Date> passed,
        std::function<void(std::size_t)> done)
    {
        if (!center) {
            if (done)
                done(0);
            return;
        }
        auto kept = std::make_shared<std::unordered_set<std::string_view>>();
        kept->reserve(keeping.size());
        // A snoozed occurrence stays while its reminder stands at it, and so does the
        // notification of a task due on a day alone, named by its day.
        auto occurrences = std::make_shared<std::unordered_set<std::string>>();
        // Such a task's request under its own id rings at the day's first moment, as an
        // earlier version made them: withdrawn.
        auto onTheirDay = std::make_shared<std::unordered_set<std::string_view>>();
        for (const auto& reminder : keeping) {
            kept->insert(reminder.id);
            const bool dayOnly = hasDayOnlyDue(reminder);
            if (dayOnly)
                onTheirDay->insert(reminder.id);
            if (reminder.repetition == ReminderRepetition::none && !dayOnly)
                continue;
            if (auto occurrence = snoozedOccurrenceIdentifier(reminder))
                occurrences->insert(std::move(*occurrence));
        }
        for (const std::string& occurrence : *occurrences)
            kept->insert(occurrence);
        UNUserNotificationCenterGuard centre = center;
        std::weak_ptr<Impl> weak = weak_from_this();
        centre->getPendingNotificationRequestsWithDueDates(
            [weak, centre, kept, occurrences, onTheirDay, passed = std::move(passed), done](
                std::vector<std::pair<UNNotificationRequest, Date>> pending) {
                auto stale = std::make_shared<std::unordered_set<std::string>>();
                std::unordered_set<std::string> pendingIdentifiers;
                std::vector<std::string> mistimed;
                for (const auto& [request, due] : pending) {
                    pendingIdentifiers.insert(request.identifier);
                    const auto reminderDue = passed.find(request.identifier);
                    if (!kept->contains(request.identifier) && !isNotice(request))
                        stale->insert(request.identifier);
                    else if ((reminderDue != passed.end() && due > reminderDue->second)
                        || onTheirDay->contains(request.identifier))
                        mistimed.push_back(request.identifier);
                }
                if (!centre) {
                    if (done)
                        done(0);
                    return;
                }
                // Its notification shown at its due date, if any, stays.
                if (!mistimed.empty())
                    centre->removePendingNotificationRequests(mistimed);
                if (auto self = weak.lock())
                    self->keepSnoozesAside(
                        *centre, pending, pendingIdentifiers, *kept, *occurrences, *stale);
                centre->getDeliveredNotifications([centre, kept, occurrences, stale, done](
                                                      std::vector<UNNotification> delivered) {
                    for (const auto& notification : delivered) {
                        if (!kept->contains(notification.request.identifier)
                            && !isNotice(notification.request))
                            stale->insert(notification.request.identifier);
                    }
                    const std::vector<std::string> identifiers(stale->begin(), stale->end());
                    if (centre && !identifiers.empty()) {
                        centre->removePendingNotificationRequests(identifiers);
                        centre->removeDeliveredNotifications(identifiers);
                    }
                    if (done)
                        done(identifiers.size());
                });
            });
    }

    // A snooze of an occurrence its series has gone on from is set aside, not lost; one set
    // aside comes back once its series stands at that occurrence again.
    void keepSnoozesAside(UNUserNotificationCenter& centre,
        const std::vector<std::pair<UNNotificationRequest, Date>>& pending,
        const std::unordered_set<std::string>& pendingIdentifiers,
        const std::unordered_set<std::string_view>& kept,
        const std::unordered_set<std::string>& occurrences,
        const std::unordered_set<std::string>& stale)
    {
        std::vector<std::pair<UNNotificationRequest, Date>> back;
        {
            std::lock_guard lock(mutex);
            for (auto it = setAside.begin(); it != setAside.end();) {
                const auto reminder = reminderOfSnoozedOccurrence(it->first);
                if (occurrences.contains(it->first)) {
                    if (!pendingIdentifiers.contains(it->first))
                        back.push_back(std::move(it->second));
                    it = setAside.erase(it);
                } else if (!reminder || !kept.contains(*reminder)) {
                    it = setAside.erase(it); // its reminder is gone
                } else {
                    ++it;
                }
            }
            for (const auto& [request, due] : pending) {
                const auto reminder = reminderOfSnoozedOccurrence(request.identifier);
                if (!reminder || !stale.contains(request.identifier) || !kept.contains(*reminder))
                    continue;
                // Full, the one that was due first goes: a newer snooze is the likelier undo.
                if (!setAside.contains(request.identifier) && setAside.size() >= setAsideKept)
                    setAside.erase(std::min_element(
                        setAside.begin(), setAside.end(), [](const auto& a, const auto& b) {
                            return a.second.second < b.second.second;
                        }));
                setAside.insert_or_assign(request.identifier, std::make_pair(request, due));
            }
        }
        const Date now = clock->now();
        for (auto& [request, due] : back) {
            // A snooze whose time passed meanwhile rings at once.
            const TimeInterval left = timeIntervalBetween(now, due);
            request.trigger = UNTimeIntervalNotificationTrigger { left > 1.0 ? left : 1.0, false };
            centre.addNotificationRequest(std::move(request));
        }
    }
};

UserNotificationsService::UserNotificationsService(
    UNUserNotificationCenter& center, std::shared_ptr<const Clock> clock)
    : m_impl(std::make_shared<Impl>())
{
    m_impl->center = &center;
    m_impl->clock = clock ? std::move(clock) : Clock::system();
    center.setNotificationCategories({ makeCategory() });
}

UserNotificationsService::UserNotificationsService()
    : UserNotificationsService(UNUserNotificationCenter::current())
{
}

UserNotificationsService::~UserNotificationsService() = default;

UNUserNotificationCenter& UserNotificationsService::center() const
{
    assert(m_impl->center && "the centre is gone");
    return *m_impl->center;
}

const std::shared_ptr<UserNotificationDelegateService>&
UserNotificationsService::userNotificationDelegateService() const
{
    return m_impl->delegate;
}

void UserNotificationsService::attachNotificationDelegate()
{
    if (m_impl->center)
        m_impl->center->setDelegate(m_impl->delegate);
}

void UserNotificationsService::getNotificationSettings(SettingsCompletion completion)
{
    if (!completion)
        completion = [](UNNotificationSettings) {};
    if (m_impl->center)
        m_impl->center->getNotificationSettings(std::move(completion));
    else
        completion(UNNotificationSettings {});
}

void UserNotificationsService::requestAuthorization(
    UNAuthorizationOptions options, AuthorizationCompletion completion)
{
    if (!completion)
        completion = [](bool, std::optional<UNError>) {};
    if (m_impl->center)
        m_impl->center->requestAuthorization(options, std::move(completion));
    else
        completion(
            false, UNError { UNError::Code::invalidRequest, "the notification centre is gone" });
}

void UserNotificationsService::resetAuthorization()
{
    if (m_impl->center)
        m_impl->center->resetAuthorization();
}

rx::Publisher<UserNotificationResponse> UserNotificationsService::receiveResponsePublisher()
{
    return m_impl->delegate->receiveResponsePublisher();
}

void UserNotificationsService::finishResponsePublisher()
{
    m_impl->delegate->finishResponsePublisher();
}

void UserNotificationsService::syncNotifications(ReminderSet reminders,
    std::shared_ptr<const DateComponentsFormatter> titleFormatter, SyncCompletion completion)
{
    m_impl->request(
        { std::move(reminders), std::move(titleFormatter), true, std::move(completion) });
}

void UserNotificationsService::scheduleNotifications(ReminderSet reminders,
    std::shared_ptr<const DateComponentsFormatter> titleFormatter, SyncCompletion completion)
{
    m_impl->request(
        { std::move(reminders), std::move(titleFormatter), false, std::move(completion) });
}

void UserNotificationsService::addNotification(const std::string& identifier,
    const std::string& body, TimeInterval timeInterval, const UNNotificationSound& sound,
    AddCompletion completion)
{
    if (!m_impl->center) {
        if (completion)
            completion(
                UNError { UNError::Code::invalidRequest, "the notification centre is gone" });
        return;
    }
    m_impl->center->addNotificationRequest(
        makeRequest(identifier, body, timeInterval, sound), std::move(completion));
}

void UserNotificationsService::showNotice(
    const std::string& identifier, const std::string& title, const std::string& body)
{
    if (!m_impl->center)
        return;
    UNNotificationRequest request;
    request.identifier = identifier;
    request.content.title = title;
    request.content.body = body;
    request.content.categoryIdentifier = std::string(noticeCategoryIdentifier);
    m_impl->center->addNotificationRequest(std::move(request), [identifier](auto error) {
        if (error)
            appLogger(logcategory::notifications)
                .error("The notice " + identifier + " was not shown: " + error->message);
    });
}

void UserNotificationsService::removeStaleNotifications(
    const ReminderSet& keeping, std::function<void(std::size_t)> completion)
{
    auto held = std::make_shared<const ReminderSet>(keeping);
    m_impl->removeStale(*held, {}, [held, completion = std::move(completion)](std::size_t removed) {
        if (completion)
            completion(removed);
    });
}

void UserNotificationsService::removePendingNotifications()
{
    if (m_impl->center)
        m_impl->center->removeAllPendingNotificationRequests();
}

UNNotificationRequest UserNotificationsService::makeRequest(const std::string& identifier,
    const std::string& body, TimeInterval timeInterval, const UNNotificationSound& sound)
{
    return makeRequestTitled(identifier, body, timeInterval, sound, notificationTitle());
}

UNNotificationCategory UserNotificationsService::makeCategory()
{
    return UNNotificationCategory {
        std::string(categoryIdentifier),
        makeSnoozeActions(),
        {},
        "",
        "",
        UNNotificationCategoryOptions::customDismissAction
            | UNNotificationCategoryOptions::hiddenPreviewsShowTitle
            | UNNotificationCategoryOptions::hiddenPreviewsShowSubtitle,
    };
}

std::string UserNotificationsService::body(
    const AnyReminder& reminder, const DateComponentsFormatter* titleFormatter)
{
    return notificationBody(reminder, titleFormatter);
}

} // namespace tidemark
