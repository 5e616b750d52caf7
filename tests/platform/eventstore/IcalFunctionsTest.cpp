// libical comes in through a module loaded on first use: where that module cannot be
// loaded, the error says which file and why, and nothing of it is called.

#include "platform/eventstore/IcalFunctions.hpp"
#include "platform/eventstore/IcsTodo.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace tidemark::ics {
namespace {

struct Unloadable {
    const char* what;
    std::string path;
    const char* reason; // a part of the error's text
};

TEST(IcalFunctions, AModuleThatCannotBeLoadedIsRefusedWithItsPathAndWhy)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tidemark-ical-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string text = (folder / "tidemark-ical.so").string();
    std::ofstream(text) << "not a shared object\n";

    const Unloadable cases[] = {
        { "no such file", (folder / "missing.so").string(), "could not be loaded" },
        { "a file that is no shared object", text, "could not be loaded" },
        // A shared object that hands out no table: libm is on every system.
        { "another library", "libm.so.6", "is not the one this program was built with" },
    };
    for (const Unloadable& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            loadIcalFunctions(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const IcalUnavailable& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(IcalFunctions, TheBuiltModuleHandsOutEveryFunction)
{
    const IcalFunctions& functions = loadIcalFunctions(icalModulePath());
    EXPECT_EQ(&functions, &libical()); // one table, loaded once
#define TIDEMARK_ICAL_PRESENT(name) EXPECT_NE(functions.name, nullptr) << #name;
    TIDEMARK_ICAL_FUNCTIONS(TIDEMARK_ICAL_PRESENT)
#undef TIDEMARK_ICAL_PRESENT
    // And they are libical's: a time made in UTC reads back as UTC.
    const icaltimetype t = functions.icaltime_from_timet_with_zone(
        86'400, 0, functions.icaltimezone_get_utc_timezone());
    EXPECT_TRUE(functions.icaltime_is_utc(t));
    EXPECT_EQ(functions.icaltime_as_timet_with_zone(t, functions.icaltimezone_get_utc_timezone()),
        86'400);
}

// In a process of its own, where the module is not loaded yet and cannot be: a file that
// needs libical is not read, with the reason; a file of the common shape without alarms
// still is; every write and removal is refused, so nothing is written.
void withoutTheModule()
{
    const std::string missing = "/nonexistent/tidemark-ical.so";
    ::setenv(icalModuleVariable, missing.c_str(), 1);
    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::cerr << what << "\n";
        ++failures;
    };
    const std::string plain = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:plain\r\n"
                              "SUMMARY:Plain\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // Two tasks: only libical's reader reads such a file.
    const std::string full = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\n"
                             "END:VTODO\r\nBEGIN:VTODO\r\nUID:b\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const File read = parse(full);
    if (read.readable || read.todos.size() != 0 || read.problems.size() != 1
        || read.problems.front().find(missing) == std::string::npos)
        fail("a file that needs libical was read, or its problem does not name the module");
    const File quick = parse(plain);
    if (!quick.readable || quick.todos.size() != 1 || quick.todos.front().uid != "plain")
        fail("a plain file was not read without libical");
    TodoChanges changes;
    changes.uid = "plain";
    changes.title = "Changed";
    const std::pair<const char*, std::function<void()>> edits[] = {
        { "write", [&] { write(plain, changes); } },
        { "write of a new file", [&] { write("", changes); } },
        { "removal", [&] { remove(plain, "plain"); } },
        { "editor", [&] { Editor editor(plain); } },
    };
    for (const auto& [name, edit] : edits) {
        try {
            edit();
            fail(std::string(name) + ": not refused");
        } catch (const WriteError& error) {
            if (std::string(error.what()).find(missing) == std::string::npos)
                fail(std::string(name) + ": refused without naming the module");
        }
    }
    std::exit(failures);
}

TEST(IcalFunctionsDeathTest, WithoutTheModuleNothingIsReadWronglyAndNothingIsWritten)
{
    // A fresh process: the module may be loaded in this one already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(withoutTheModule(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tidemark::ics
