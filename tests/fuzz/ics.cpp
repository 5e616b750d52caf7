// A task file of the user's calendar folders, as another program may have written it:
// parsing never throws or crashes, and each task that is read can have its title changed
// and can be removed, the result reading back under the same UIDs with the new title (or
// without the task). The writer may refuse a change it cannot make safely, with a clear
// error and the file left as it was, but only for a file the reader found something wrong
// in. First in the file format alone (as ics_format checks it, in memory), then through
// the event store over a folder tree holding the file: the slower second line.

#include "FuzzCheck.hpp"
#include "IcsFileChecks.hpp"
#include "QuietLogs.hpp"

#include "platform/eventstore/EventStore.hpp"
#include "platform/logging/LogSystem.hpp"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace tidemark;

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The event store over a folder tree with the file as the one task file of a list.
void checkThroughTheStore(std::string_view bytes, const ics::File& file)
{
    const std::filesystem::path folder = fuzz::scratchFolder();
    const auto list = folder / "calendars" / "source" / "list";
    const auto taskFile = list / "task.ics";
    std::filesystem::create_directories(list);
    std::filesystem::create_directories(folder / "state");
    writeFile(taskFile, bytes);
    writeFile(folder / "state" / "eventstore-access", "reminders=fullAccess\n");
    {
        EventStoreOptions options;
        options.rootPath = QString::fromStdString((folder / "calendars").string());
        options.stateDirectory = QString::fromStdString((folder / "state").string());
        EventStore store(options);
        const auto predicate = store.predicateForReminders(std::nullopt);
        auto reminders = store.fetchReminders(predicate);
        if (reminders.size() > fuzz::icsTasksToChange)
            reminders.resize(fuzz::icsTasksToChange);
        for (auto& reminder : reminders) {
            const auto identifier = reminder.calendarItemIdentifier();
            const auto before = contentsOf(taskFile);
            const auto title = reminder.title();
            reminder.setTitle(fuzz::fuzzedTitle);
            try {
                store.saveReminder(reminder, true);
            } catch (const EventStoreError& error) {
                fuzz::checkIcsRefusal(file, "saving \"" + identifier + "\" refused", error.what());
                FUZZ_CHECK_THAT(contentsOf(taskFile) == before,
                    "a refused save of \"" + identifier + "\" changed the file");
                const auto kept = store.calendarItemWithIdentifier(identifier);
                FUZZ_CHECK_THAT(kept && kept->title() == title,
                    "\"" + identifier + "\" is not as it was after a refused save");
                continue;
            }
            const auto reread = store.calendarItemWithIdentifier(identifier);
            FUZZ_CHECK_THAT(reread.has_value(), "\"" + identifier + "\" is gone after saving");
            FUZZ_CHECK_THAT(reread->title() == fuzz::fuzzedTitle, "\"" + identifier + "\"");
        }
        // Then each goes.
        for (const auto& reminder : reminders) {
            const auto identifier = reminder.calendarItemIdentifier();
            const auto before = contentsOf(taskFile);
            try {
                store.removeReminder(reminder, true);
            } catch (const EventStoreError& error) {
                fuzz::checkIcsRefusal(
                    file, "removing \"" + identifier + "\" refused", error.what());
                FUZZ_CHECK_THAT(contentsOf(taskFile) == before,
                    "a refused removal of \"" + identifier + "\" changed the file");
                continue;
            }
            FUZZ_CHECK_THAT(!store.calendarItemWithIdentifier(identifier).has_value(),
                "\"" + identifier + "\" is still there after its removal");
        }
    }
    fuzz::clearScratch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_ics";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = fuzz::text(data, size);
    const auto file = fuzz::checkIcsFile(bytes);
    if (file.readable && !file.todos.empty())
        checkThroughTheStore(bytes, file);
    return 0;
}
