// The settings files' format alone, in memory: the bytes are the text of the settings
// domain's file and of the usage statistics' file. Reading never throws or crashes, always
// gives settings (the unreadable parts replaced by defaults), and the text then written
// holds a JSON object that reads back as the same settings, even after a key and a value
// that are not UTF-8 were stored beside them; the usage statistics read back as saved.
// The fast first line; `settings` then goes through files on disk.

#include "FuzzCheck.hpp"
#include "QuietLogs.hpp"
#include "SettingsFileChecks.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/logging/LogSystem.hpp"
#include "settings/PersistentSettingsService.hpp"
#include "settings/UsageStatistics.hpp"
#include "settings/UserSettings.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

using namespace tidemark;
using fuzz::describe;
using fuzz::nearlyEqual;
using fuzz::sameSettings;

namespace {

const Date now = dateFromTimeIntervalSince1970(1'700'000'000);

bool sameStatistics(UsageStatistics a, const UsageStatistics& b)
{
    if (a.date.lastUsed && b.date.lastUsed && nearlyEqual(*a.date.lastUsed, *b.date.lastUsed))
        a.date.lastUsed = b.date.lastUsed;
    return a == b;
}

// What a file of this text holds: nothing when it holds no JSON object.
std::optional<nlohmann::json> fileValues(const std::string& text)
{
    bool tooDeep = false;
    return UserDefaults::parseFileText(text, tooDeep);
}

// A domain in memory holding what a file holds (a domain over a file without a JSON object
// starts afresh).
std::shared_ptr<UserDefaults> domainHolding(
    const std::string& name, const std::optional<nlohmann::json>& values)
{
    auto defaults = UserDefaults::inMemory(name);
    defaults->removePersistentDomain();
    if (values) {
        for (const auto& [key, value] : values->items())
            FUZZ_CHECK_THAT(defaults->set(value, key), key);
    }
    return defaults;
}

// What a domain's file holds after it was written, read back: the same values. (The file
// written is read back once, for this check and for the next domain alike.)
nlohmann::json writtenValues(const UserDefaults& defaults)
{
    const auto values = defaults.persistentDomain();
    const auto text = UserDefaults::fileText(values);
    bool tooDeep = false;
    auto reread = UserDefaults::parseFileText(text, tooDeep);
    FUZZ_CHECK_THAT(reread && !tooDeep, text.substr(0, 2000));
    FUZZ_CHECK_THAT(*reread == values, text.substr(0, 2000));
    return std::move(*reread);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    const std::string text(input);
    const auto defaultSettings = UserSettings::makeDefault(Calendar("UTC"), now);

    // The settings and the usage statistics, each a file of its own in the application and
    // each the input's text here, share one domain: neither service reads or writes the
    // other's keys, both start from the values of the input, and the text written for both
    // is read back once.
    std::optional<UserSettings> saved;
    UsageStatistics recorded;
    nlohmann::json written;
    {
        auto defaults = domainHolding("fuzz.settings", fileValues(text));
        {
            PersistentSettingsService<UserSettings> service(defaultSettings, defaults);
            // Loaded again after the service's own load at its start: a part that cannot be
            // read is still reported once.
            const auto loaded = service.load();
            FUZZ_CHECK_THAT(
                loaded.isSuccess(), loaded.isSuccess() ? "" : loaded.error().description);
            // Text that is not UTF-8, from the input, stored beside the settings.
            const auto cut = std::min<std::size_t>(input.size(), 16);
            defaults->set(nlohmann::json(std::string(input.substr(0, cut))),
                "fuzz." + std::string(input.substr(cut, 16)));
            if (service.save(loaded.value()).isSuccess())
                saved = loaded.value();
        }
        UsageStatisticsService statistics(defaults);
        recorded = recordingCreation(statistics.data(), now, Calendar("UTC"));
        FUZZ_CHECK(statistics.save(recorded).isSuccess());
        written = writtenValues(*defaults);
    }
    auto defaults = domainHolding("fuzz.settings", written);
    if (saved) {
        // What the service loaded at its start.
        PersistentSettingsService<UserSettings> service(defaultSettings, defaults);
        const auto loaded = service.store().data();
        FUZZ_CHECK(loaded.has_value());
        FUZZ_CHECK_THAT(sameSettings(*loaded, *saved),
            describe(*loaded) + " read back after saving " + describe(*saved));
    }
    UsageStatisticsService statistics(defaults);
    FUZZ_CHECK_THAT(sameStatistics(statistics.data(), recorded),
        describe(nlohmann::json(statistics.data())) + " read back after saving "
            + describe(nlohmann::json(recorded)));
    return 0;
}
