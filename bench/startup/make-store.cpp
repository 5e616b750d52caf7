// Writes a local store of COUNT reminders (default 10,000) into FOLDER, as the program keeps
// them, for a start with a full store: compare.sh copies it into each run's home when
// TIDEMARK_COMPARE_STORE names the folder.
//
//   bench_startup_store FOLDER [COUNT]

#include "platform/reactive/Scheduler.hpp"
#include "reminders/PersistentRemindersService.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tidemark;

int main(int argc, char** argv)
{
    // An option is no folder: "--help" would otherwise become one.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_startup_store FOLDER [COUNT]\n");
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : 10'000;
    if (count <= 0) {
        std::fprintf(stderr, "bench_startup_store: COUNT must be a positive number\n");
        return 2;
    }
    rx::ManualScheduler queue;
    rx::setMainQueue(&queue);
    PersistenceControllerOptions options;
    options.directory = argv[1];
    std::filesystem::create_directories(options.directory);
    {
        PersistentRemindersService service(PersistenceController(false, false, options));
        std::set<AnyReminder> reminders;
        // A minute apart, half of them before the store is made and half after, each due 25
        // minutes after its start.
        const double now
            = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        const double first = std::floor(now / 60) * 60 - (count / 2) * 60.0;
        for (int i = 0; i < count; ++i) {
            AnyReminder value;
            value.id = "store-" + std::to_string(i);
            value.title = "Reminder " + std::to_string(i);
            const Date start = dateFromTimeIntervalSince1970(first + i * 60.0);
            value.startDateComponents = reminderComponents(start);
            value.dueDateComponents = reminderComponents(dateByAdding(start, 1500));
            reminders.insert(value);
        }
        service.create(reminders);
        queue.drain();
    }
    queue.drain();
    std::printf("%d reminders in %s\n", count, argv[1]);
    return 0;
}
