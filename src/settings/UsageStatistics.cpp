/*
 * Keeps the usage record. It codes the record to and from JSON, advances it after each reminder
 * creation, decides with the review settings whether the review prompt is due, and stores it in
 * the user defaults under a key made from the bundle identifier. Counts are read and incremented
 * so that they stay at the largest signed 64-bit value instead of failing or wrapping. The store
 * is loaded once, in either constructor. Until something is saved or loaded, data() falls back to
 * that initial record, which is the all-zero record when loading failed.
 */
#include "settings/UsageStatistics.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/workspace/WebAddress.hpp"
#include "settings/PageOpening.hpp"
#include "settings/UserSettings.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace tidemark {

namespace {

constexpr std::int64_t largestCount = std::numeric_limits<std::int64_t>::max();

// A count; one past the largest signed 64-bit number is read as the largest.
std::int64_t requiredInteger(const nlohmann::json& json, const char* key)
{
    const auto& value = json.at(key);
    // A float such as 3.0 or any non-number is refused with nlohmann's own type_error, so the
    // whole decode fails rather than coercing.
    if (!value.is_number_integer())
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not an integer", &json);
    // nlohmann holds a non-negative integer above the int64 range as unsigned, and get<int64_t>
    // could not represent it, so any value from 2^63 up reads as the largest count.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(largestCount))
        return largestCount;
    return value.get<std::int64_t>();
}

// One more, staying at the largest count instead of overflowing.
std::int64_t incremented(std::int64_t count)
{
    return count < largestCount ? count + 1 : largestCount;
}

} // namespace

void to_json(nlohmann::json& json, const UsageStatistics& value)
{
    nlohmann::json date = { { "differentDaysCount", value.date.differentDaysCount } };
    // lastUsed is written only when present; from_json reads an absent or null key as none, so a
    // record without a last use round-trips.
    if (value.date.lastUsed)
        date["lastUsed"] = secondsSinceReferenceDate(*value.date.lastUsed);
    json = { { "date", date },
        { "reminders", { { "createdCount", value.reminders.createdCount } } } };
}

void from_json(const nlohmann::json& json, UsageStatistics& value)
{
    const auto& date = json.at("date");
    value.date.differentDaysCount = requiredInteger(date, "differentDaysCount");
    auto lastUsed = date.find("lastUsed");
    if (lastUsed == date.end() || lastUsed->is_null()) {
        value.date.lastUsed.reset();
    } else {
        // A non-numeric value, or a number outside the dates a Date holds, gives no moment and
        // makes the decode throw instead of storing a wrong date.
        auto moment = lastUsed->is_number()
            ? checkedDateFromSecondsSinceReferenceDate(lastUsed->get<double>())
            : std::nullopt;
        if (!moment)
            throw nlohmann::json::type_error::create(
                302, "\"lastUsed\" is not a date between 1678 and 2261", &date);
        value.date.lastUsed = moment;
    }
    value.reminders.createdCount = requiredInteger(json.at("reminders"), "createdCount");
}

UsageStatistics recordingCreation(UsageStatistics statistics, Date now, const Calendar& calendar)
{
    const auto& lastUsed = statistics.date.lastUsed;
    // lastUsed moves only when a new day starts, so it keeps the first creation of its day. For
    // example, lastUsed yesterday at 23:00 and now at 01:00 count a new day and set lastUsed to
    // 01:00; a second creation at 02:00 only raises createdCount.
    if (!lastUsed || !calendar.isDate(*lastUsed, now)) {
        statistics.date.lastUsed = now;
        statistics.date.differentDaysCount = incremented(statistics.date.differentDaysCount);
    }
    statistics.reminders.createdCount = incremented(statistics.reminders.createdCount);
    return statistics;
}

bool shouldPromptForReview(
    const UsageStatistics& statistics, const std::optional<std::string>& lastVersionPrompted)
{
    // Any stored prompted version stops the prompt for good; otherwise both thresholds must be
    // met, so 40 creations on 6 days is not enough.
    if (lastVersionPrompted)
        return false;
    return statistics.reminders.createdCount >= reviewPromptMinimumCreatedCount
        && statistics.date.differentDaysCount >= reviewPromptMinimumDifferentDays;
}

std::optional<std::string> writeReviewUrl()
{
    // The built-in review address goes through webAddress, so a malformed one gives no URL and a
    // default ReviewPageService has no address.
    return writeReviewUrl(AppInfo::reviewUrl());
}

std::optional<std::string> writeReviewUrl(const std::string& address)
{
    return webAddress(address);
}

ReviewPageService::ReviewPageService(
    std::shared_ptr<Workspace> workspace, std::optional<std::string> address)
    : m_workspace(std::move(workspace))
    , m_address(std::move(address))
{
}

rx::Publisher<std::optional<Error>> ReviewPageService::open(const std::string& address)
{
    // Opening is delegated to openPage with the shared workspace, marked as the review page, and
    // any failure is logged under the settings category.
    return openPage(m_workspace, address, OpenedPage::reviewPage, logcategory::settings);
}

std::string usageStatisticsKey()
{
    return AppInfo::bundleIdentifier() + ".usageStatistics";
}

UsageStatisticsService::UsageStatisticsService(std::shared_ptr<UserDefaults> defaults)
    : m_store(usageStatisticsKey(), UsageStatistics {}, std::move(defaults))
{
    loadInitial();
}

UsageStatisticsService::UsageStatisticsService(bool inMemory)
    : m_store(usageStatisticsKey(), UsageStatistics {}, inMemory)
{
    loadInitial();
}

void UsageStatisticsService::loadInitial()
{
    // A failed load is only logged: m_initial keeps the zero record, so the service still works
    // and starts counting afresh.
    auto loaded = m_store.load();
    if (loaded.isSuccess())
        m_initial = loaded.value();
    else
        appLogger(logcategory::settings).error(loaded.error().description);
}

UsageStatistics UsageStatisticsService::data() const
{
    return m_store.data().value_or(m_initial);
}

rx::Result<rx::Unit, Error> UsageStatisticsService::save(const UsageStatistics& statistics)
{
    return m_store.save(statistics);
}

} // namespace tidemark
