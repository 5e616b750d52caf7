// The local store on disks that really refuse it: a small tmpfs that fills while the store is
// open (its WAL and the mapped shared-memory index on it too), and one mounted read-only, at
// start and while the store is open. Each case runs in a copy of this program in a private
// mount namespace (`unshare -m`), where it may mount what it needs without touching the
// machine's mounts; where no such namespace can be made (not root, or no unshare), it is
// skipped and says so.
#include "LocalStoreFixture.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/ReminderFailures.hpp"
#include "support/PrivateMounts.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tidemark::test {
namespace {

PersistenceControllerOptions storeIn(
    const std::filesystem::path& folder, std::vector<LocalStoreUnavailable>& failures)
{
    PersistenceControllerOptions options;
    options.directory = folder;
    options.loadFailed
        = [&failures](const LocalStoreUnavailable& failure) { failures.push_back(failure); };
    return options;
}

std::string integrityOf(const std::filesystem::path& file)
{
    SQLite::Database database(file.string(), SQLite::OPEN_READONLY);
    return database.execAndGet("PRAGMA integrity_check").getString();
}

std::set<std::string> titlesIn(PersistentRemindersService& service)
{
    std::set<std::string> titles;
    for (const AnyReminder& reminder : service.read())
        titles.insert(reminder.title);
    return titles;
}

// What a request to the store failed with, as the person is told it.
template <class Request> std::optional<Error> failureOf(Request request)
{
    try {
        request();
    } catch (const std::exception& error) {
        return localStoreError(error);
    }
    return std::nullopt;
}

// The store fills its disk while it is open: every save is refused as a full disk, nothing saved
// before is lost, the file stays sound, and once there is room again it saves as before. The
// shared-memory index is mapped; a page of it the disk could not give would end the process
// with SIGBUS, which the outer run sees as a crash.
TEST(RealDisksTest, AStoreWhoseDiskFillsRefusesSavesAndLosesNothing)
{
    if (ranInPrivateMounts())
        return;
    drainMainQueue();
    SmallDisk disk("512k");
    const auto folder = disk.path() / "tidemark";
    const auto file = folder / "Tidemark.sqlite";
    std::vector<LocalStoreUnavailable> failures;
    {
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(folder, failures)));
        ASSERT_TRUE(failures.empty()) << failures.front().what();
        service.create({ localReminder("a", "Tea"), localReminder("b", "Bread") });
        const auto filler = disk.fill();

        // Enough to need new pages of the WAL and of its index.
        std::set<AnyReminder> many;
        for (int i = 0; i < 400; ++i)
            many.insert(localReminder("n" + std::to_string(i), std::string(200, 'n')));
        const auto full = failureOf([&] { service.create(many); });
        ASSERT_TRUE(full) << "saved on a full disk";
        EXPECT_EQ(full->message, reminderFailure::diskFull()) << full->description;
        auto tea = localReminder("a", "Green tea");
        const auto edit = failureOf([&] { service.update({ tea }, {}); });
        ASSERT_TRUE(edit) << "changed on a full disk";
        EXPECT_EQ(edit->message, reminderFailure::diskFull()) << edit->description;

        EXPECT_EQ(titlesIn(service), (std::set<std::string> { "Tea", "Bread" }));
        EXPECT_EQ(integrityOf(file), "ok");

        std::filesystem::remove(filler);
        service.create({ localReminder("c", "Cheese") });
        EXPECT_EQ(titlesIn(service), (std::set<std::string> { "Tea", "Bread", "Cheese" }));
    }
    // Started again on the full disk: the store is sound, but there may be no room for its
    // index. Either way nothing is moved aside or lost.
    const auto filler = disk.fill();
    {
        PersistentRemindersService again(
            PersistenceController(false, false, storeIn(folder, failures)));
        if (!failures.empty()) {
            EXPECT_EQ(localStoreProblem(failures.front().error()), LocalStoreProblem::diskFull)
                << failures.front().what();
        }
    }
    std::filesystem::remove(filler);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << entry.path() << ": a sound store moved aside";
    std::vector<LocalStoreUnavailable> none;
    PersistentRemindersService after(PersistenceController(false, false, storeIn(folder, none)));
    ASSERT_TRUE(none.empty()) << none.front().what();
    EXPECT_EQ(titlesIn(after), (std::set<std::string> { "Tea", "Bread", "Cheese" }));
    EXPECT_EQ(integrityOf(file), "ok");
}

// A store on a file system mounted read-only is reported at start as such (the folder, the
// kind, what to do), with the store left in place, also where its folder cannot even be made.
// (The kernel refuses to remount a file system read-only under a file open for writing: a
// store that is open meets a read-only disk only through the injected failures elsewhere.)
TEST(RealDisksTest, AStartOnAReadOnlyDiskSaysWhyAndLeavesTheStoreAsItIs)
{
    if (ranInPrivateMounts())
        return;
    drainMainQueue();
    SmallDisk disk("512k");
    const auto folder = disk.path() / "tidemark";
    const auto file = folder / "Tidemark.sqlite";
    std::vector<LocalStoreUnavailable> failures;
    {
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(folder, failures)));
        service.create({ localReminder("a", "Tea") });
    }
    disk.remount(true);

    // At start, with the store there and with no folder for it yet.
    for (const auto& place : { folder, disk.path() / "elsewhere" / "tidemark" }) {
        SCOPED_TRACE(place.string());
        failures.clear();
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(place, failures)));
        ASSERT_EQ(failures.size(), 1u) << "loaded a store it cannot write";
        EXPECT_EQ(failures[0].folder(), place);
        EXPECT_EQ(localStoreProblem(failures[0].error()), LocalStoreProblem::readOnly)
            << failures[0].what();
        // Shown whole: no home folder to write as "~".
        const XdgPlaces places([](std::string_view variable) {
            return variable == "HOME" ? std::optional<std::string>("/") : std::nullopt;
        });
        const auto text = localStoreUnavailableText(failures[0], places);
        EXPECT_EQ(text.folder, place.string());
        EXPECT_THAT(text.explanation, testing::HasSubstr("read-only"));
        EXPECT_TRUE(text.detail.empty()) << "a known kind needs none of the store's words";
    }

    disk.remount(false);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << entry.path() << ": a sound store moved aside";
    std::vector<LocalStoreUnavailable> none;
    PersistentRemindersService after(PersistenceController(false, false, storeIn(folder, none)));
    ASSERT_TRUE(none.empty()) << none.front().what();
    EXPECT_EQ(titlesIn(after), (std::set<std::string> { "Tea" }));
    EXPECT_EQ(integrityOf(file), "ok");
}

} // namespace
} // namespace tidemark::test
