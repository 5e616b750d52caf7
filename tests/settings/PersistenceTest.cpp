/*
 * Tests how user settings are stored as JSON under one key in a domain file and read back. Values
 * survive restarts. Readable values are kept, while unreadable ones are set aside, reported once
 * and kept in the file. Corrupt or oddly built files are copied aside unchanged before anything is
 * rewritten, missing keys are filled from the defaults at every depth, and saves that cannot write
 * leave the file and explain why. Each Launch opens the domain file in a folder through a fresh
 * defaults suite and service. A later Launch in the same folder, after the earlier one's scope
 * ends, stands for a restart.
 */
#include "SettingsTestSupport.hpp"
#include "support/OrdinaryUser.hpp"

#include "platform/foundation/Calendar.hpp"
#include "settings/PersistentSettingsService.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

using nlohmann::json;
using test::TemporaryFolder;

UserSettings defaults()
{
    // A fixed time zone and instant make every call give equal settings, so tests can compare
    // whole values.
    return UserSettings::makeDefault(
        Calendar("Europe/Berlin"), dateFromTimeIntervalSince1970(1'700'000'000));
}

// The settings service of one launch over the domain file in `folder`.
struct Launch {
    // Members initialise in declaration order, defaults before service, so the service gets the
    // opened suite. The member named defaults hides the free function, hence the call to
    // tidemark::defaults().
    explicit Launch(const test::fs::path& folder)
        : defaults(UserDefaults::suite("com.tidemark.Tidemark", folder))
        , service(tidemark::defaults(), defaults)
    {
    }
    // Returns the JSON under the settings key, or a null JSON value when the key is absent.
    json stored() const { return defaults->persistentDomain().value(settingsKey(), json()); }

    std::shared_ptr<UserDefaults> defaults;
    PersistentSettingsService<UserSettings> service;
};

test::fs::path domainFile(const TemporaryFolder& folder)
{
    return folder / "com.tidemark.Tidemark.json";
}

void writeStored(const TemporaryFolder& folder, const json& settings)
{
    // The domain file is replaced by one holding only the settings key, pretty-printed with two
    // spaces.
    test::writeFile(domainFile(folder), json { { settingsKey(), settings } }.dump(2));
}

std::vector<test::fs::path> copiesBeside(const test::fs::path& file)
{
    std::vector<test::fs::path> copies;
    for (const auto& entry : test::fs::directory_iterator(file.parent_path())) {
        const auto name = entry.path().filename().string();
        // A backup is a file in the same folder whose name starts with the domain file's name and
        // a dot and ends in .bak.
        if (name.starts_with(file.filename().string() + ".") && name.ends_with(".bak"))
            copies.push_back(entry.path());
    }
    return copies;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Each search resumes one character past the last match, so overlapping matches count: "aa" in
    // "aaa" counts 2.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(SettingsPersistenceTest, settingsSurviveARestart)
{
    TemporaryFolder folder;
    UserSettings changed = defaults();
    {
        Launch first(folder.path());
        EXPECT_EQ(first.service.data(), defaults());
        // With no file there, the first launch serves the defaults and also writes them.
        EXPECT_EQ(first.stored(), json(defaults())) << "the first launch stores the defaults";
        changed.general.openAtLogin = true;
        changed.menubar.progressBar.opacity = 0.8;
        changed.reminders.selectedList = AnyList { "L1", "Work" };
        changed.reminders.dataSource = RemindersDataSource::appleReminders;
        changed.onboarding.lastPresentedVersion = "1.2.5";
        ASSERT_TRUE(first.service.save(changed).isSuccess());
    }
    Launch second(folder.path());
    // The changed value must come back both as the new launch's data and from an explicit load.
    EXPECT_EQ(second.service.data(), changed);
    auto loaded = second.service.load();
    ASSERT_TRUE(loaded.isSuccess());
    EXPECT_EQ(loaded.value(), changed);
}

TEST(SettingsPersistenceTest, aHandEditedFileLosesNothingAndReadsWhatItCan)
{
    TemporaryFolder folder;
    json stored = defaults();
    stored["general"]["openAtLogin"] = true;
    stored["notifications"]["isEnabled"] = true;
    stored["menubar"]["countdownIsEnabled"] = false;
    stored["menubar"]["progressBar"]["isEnabled"] = false;
    // Three values are unreadable for their kind. The missing logging group and the unknown
    // futureGroup must not disturb reading the rest.
    stored["menubar"]["progressBar"]["opacity"] = "rather high"; // wrong kind
    stored["reminders"]["dataSource"] = "dropbox"; // no such source
    stored["reminders"]["selectedList"] = { { "id", "L1" } }; // no title
    stored["whatsNew"]["lastPresentedVersion"] = "1.2.4";
    stored.erase("logging"); // an older file
    stored["futureGroup"] = { { "x", 1 } };
    writeStored(folder, stored);

    UserSettings expected = defaults();
    expected.general.openAtLogin = true;
    expected.notifications.isEnabled = true;
    expected.menubar.countdownIsEnabled = false;
    expected.menubar.progressBar.isEnabled = false;
    expected.whatsNew.lastPresentedVersion = "1.2.4";
    {
        Launch launch(folder.path());
        EXPECT_EQ(launch.service.data(), expected)
            << "every readable value kept, the rest from the defaults";
        // Unreadable values are set aside by their dotted path, each with its raw JSON.
        EXPECT_EQ(launch.service.store().setAsideValues(),
            (json { { "menubar.progressBar.opacity", "rather high" },
                { "reminders.dataSource", "dropbox" },
                { "reminders.selectedList", { { "id", "L1" } } } }));

        // A change saves the readable value: no stored choice goes back to its default.
        expected.gesture.dragGesturePointPerInterval = 7;
        // Saving a changed value keeps the set-aside values in the file, so the next launch finds
        // all three again.
        ASSERT_TRUE(launch.service.save(expected).isSuccess());
    }
    Launch next(folder.path());
    EXPECT_EQ(next.service.data(), expected);
    EXPECT_EQ(next.service.store().setAsideValues().size(), 3u)
        << "what could not be read is still kept";
}

TEST(SettingsPersistenceTest, aCorruptFileIsKeptAsideAndTheDefaultsServed)
{
    TemporaryFolder folder;
    // Truncated JSON: the launch serves the defaults and leaves exactly one file with .corrupt- in
    // its name, holding the original bytes.
    test::writeFile(domainFile(folder), "{ \"com.tidemark.Tidemark.settings\": { \"general\": ");
    {
        Launch launch(folder.path());
        EXPECT_EQ(launch.service.data(), defaults());
    }
    int asideFiles = 0;
    for (const auto& entry : test::fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            ++asideFiles;
            EXPECT_EQ(test::readFile(entry.path()),
                "{ \"com.tidemark.Tidemark.settings\": { \"general\": ");
        }
    }
    EXPECT_EQ(asideFiles, 1);

    // A value under the key that is no settings object at all is kept aside too, and the
    // file as it was beside it.
    TemporaryFolder other;
    const std::string written = json { { settingsKey(), "not settings" } }.dump();
    test::writeFile(domainFile(other), written);
    Launch launch(other.path());
    EXPECT_EQ(launch.service.data(), defaults());
    // A string under the key is set aside under the path "." for the whole settings value, and one
    // .bak copy holds the file byte for byte.
    EXPECT_EQ(launch.service.store().setAsideValues(), (json { { ".", "not settings" } }));
    const auto copies = copiesBeside(domainFile(other));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(test::readFile(copies[0]), written);
}

TEST(SettingsPersistenceTest, textThatIsNotUtf8IsSavedAsValidUtf8)
{
    TemporaryFolder folder;
    UserSettings changed = defaults();
    // The id and title carry invalid UTF-8 bytes. After a save and a reload, each invalid byte
    // reads back as the same three-byte sequence, so the two bytes of the title give two of them.
    changed.reminders.selectedList = AnyList { "L\xC3", "Work \xFF\xFE" };
    {
        Launch launch(folder.path());
        ASSERT_TRUE(launch.service.save(changed).isSuccess());
    }
    Launch next(folder.path());
    ASSERT_TRUE(next.service.data().reminders.selectedList);
    EXPECT_EQ(*next.service.data().reminders.selectedList,
        (AnyList { "L\xEF\xBF\xBD", "Work \xEF\xBF\xBD\xEF\xBF\xBD" }));
}

// A hand-written settings file with one value of the wrong kind: the file is copied as it
// was before anything of it is moved or dropped, every readable value is read, and the
// unreadable one is reported once, however often the settings are loaded and saved.
TEST(SettingsPersistenceTest, aWrongTypedFileIsCopiedVerbatimReadWhereItCanAndReportedOnce)
{
    const std::string key = settingsKey();
    // Builds a file with fixed general and gesture values around the given logging and reminders
    // texts, so each case has one unreadable spot.
    const auto file = [&](const std::string& logging, const std::string& reminders) {
        return "{\n  \"" + key + "\": {\n    \"general\": {\"openAtLogin\": true},\n"
            + "    \"logging\": " + logging + ",\n    \"reminders\": " + reminders
            + ",\n    \"gesture\": {\"dragGesturePointPerInterval\": 9}\n  }\n}\n";
    };
    const std::string readableLogging = "{\"isEnabled\": true, \"isRedacted\": true}";
    const std::string readableReminders = "{\"dataSource\": \"appleReminders\"}";
    const struct {
        const char* name;
        std::string text;
        std::string unreadable;
    } cases[] {
        { "a Boolean written as text",
            file("{\"isEnabled\": \"yes\", \"isRedacted\": true}", readableReminders),
            "logging.isEnabled" },
        { "a group written as text", file("\"yes\"", readableReminders), "logging" },
        { "an unknown data source", file(readableLogging, "{\"dataSource\": \"dropbox\"}"),
            "reminders.dataSource" },
        { "a removal date no date can hold",
            file(readableLogging,
                "{\"dataSource\": \"appleReminders\", \"automaticRemoval\": "
                "{\"isEnabled\": false, \"date\": 1e300}}"),
            "reminders.automaticRemoval.date" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        test::writeFile(domainFile(folder), c.text);
        // Stderr is captured across a load, a save and a second load. The report and the copy's
        // path must each appear exactly once, however often the settings are read.
        testing::internal::CaptureStderr();
        UserSettings saved;
        {
            Launch launch(folder.path());
            // What the application does: a read at launch, then a save of a changed value.
            auto loaded = launch.service.load();
            ASSERT_TRUE(loaded.isSuccess());
            saved = loaded.value();
            saved.menubar.countdownIsEnabled = false;
            ASSERT_TRUE(launch.service.save(saved).isSuccess());
            ASSERT_TRUE(launch.service.load().isSuccess());
        }
        const std::string printed = testing::internal::GetCapturedStderr();

        const auto copies = copiesBeside(domainFile(folder));
        ASSERT_EQ(copies.size(), 1u) << printed;
        EXPECT_EQ(test::readFile(copies[0]), c.text);
        EXPECT_TRUE(saved.general.openAtLogin);
        EXPECT_EQ(saved.gesture.dragGesturePointPerInterval, 9);
        // The data source falls back only in its own case, and isRedacted is lost only when the
        // whole logging group is unreadable; a wrong field keeps its siblings.
        EXPECT_EQ(saved.reminders.dataSource == RemindersDataSource::appleReminders,
            c.unreadable != "reminders.dataSource");
        EXPECT_EQ(saved.logging.isRedacted, c.unreadable != "logging");
        EXPECT_EQ(occurrences(printed, "at \"" + c.unreadable + "\" could not be read"), 1u)
            << printed;
        EXPECT_EQ(occurrences(printed, copies[0].string()), 1u) << printed;

        // The next start reads what was saved and copies nothing more.
        Launch next(folder.path());
        EXPECT_EQ(next.service.data(), saved);
        EXPECT_EQ(copiesBeside(domainFile(folder)).size(), 1u);
    }
}

// A settings file nested far deeper than any setting starts without crashing and without
// rewriting the nesting: what can be read is read, the file is copied aside as it was.
TEST(SettingsPersistenceTest, aDeeplyNestedFileIsReadAsFarAsSettingsGo)
{
    for (const int depth : { 100'000, 30'000 }) {
        SCOPED_TRACE(depth);
        TemporaryFolder folder;
        json stored = defaults();
        stored["general"]["openAtLogin"] = true;
        std::string text = json { { settingsKey(), stored } }.dump();
        // The nesting goes two characters before the end, inside the settings object before the
        // closing braces; 30,000 and 100,000 levels are both tried.
        text.insert(
            text.size() - 2, ", \"deep\": " + std::string(depth, '[') + std::string(depth, ']'));
        test::writeFile(domainFile(folder), text);
        testing::internal::CaptureStderr();
        {
            Launch launch(folder.path());
            EXPECT_TRUE(launch.service.data().general.openAtLogin);
            UserSettings changed = launch.service.data();
            changed.notifications.isEnabled = true;
            ASSERT_TRUE(launch.service.save(changed).isSuccess());
        }
        testing::internal::GetCapturedStderr();
        // The saved file stays under 16 KiB, so the deep array is not written back, while the
        // single copy keeps the original text.
        EXPECT_LT(test::fs::file_size(domainFile(folder)), 16'384u);
        const auto copies = copiesBeside(domainFile(folder));
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(test::readFile(copies[0]), text);
    }
}

TEST(SettingsPersistenceTest, aGroupOfTheWrongKindFallsBackAloneEvenAtCreation)
{
    TemporaryFolder folder;
    json stored = defaults();
    stored["reminders"] = "text instead of a group";
    stored["general"]["openAtLogin"] = true;
    writeStored(folder, stored);
    Launch launch(folder.path());
    auto loaded = launch.service.load();
    ASSERT_TRUE(loaded.isSuccess());
    EXPECT_TRUE(loaded.value().general.openAtLogin);
    EXPECT_EQ(loaded.value().reminders, defaults().reminders);
    // Reading alone must not rewrite the group: the loaded reminders are the defaults, but the
    // file keeps its text.
    EXPECT_EQ(launch.stored()["reminders"], "text instead of a group")
        << "not overwritten by merely reading";
}

TEST(SettingsPersistenceTest, theStoredValueIsCompletedFromTheDefaultAtEveryDepth)
{
    struct Case {
        const char* name;
        json stored;
        json defaults;
        json merged;
    };
    const Case cases[] = {
        { "a missing group is added", { { "a", 1 } }, { { "a", 2 }, { "g", { { "x", 1 } } } },
            { { "a", 1 }, { "g", { { "x", 1 } } } } },
        { "a missing key two levels down", { { "m", { { "p", { { "on", false } } } } } },
            { { "m", { { "p", { { "on", true }, { "opacity", 0.5 } } } } } },
            { { "m", { { "p", { { "on", false }, { "opacity", 0.5 } } } } } } },
        { "a key the default lacks stays", { { "old", "x" } }, { { "new", 1 } },
            { { "old", "x" }, { "new", 1 } } },
        { "a value of another kind stays", { { "g", "text" } }, { { "g", { { "x", 1 } } } },
            { { "g", "text" } } },
        { "an empty stored object takes all", json::object(), { { "g", { { "x", 1 } } } },
            { { "g", { { "x", 1 } } } } },
    };
    // The stored value wins wherever both have a key. Keys missing from the stored object are
    // taken from the defaults, recursing into objects, and a stored value of another kind is not
    // replaced by a default object.
    for (const auto& c : cases)
        EXPECT_EQ(deepMerging(c.stored, c.defaults), c.merged) << c.name;

    // The same, through a launch: an older file without the menu-bar group and without the
    // progress bar's opacity gains them, its own values kept.
    TemporaryFolder folder;
    json stored = defaults();
    stored.erase("menubar");
    stored["gesture"]["dragGesturePointPerInterval"] = 9;
    writeStored(folder, stored);
    {
        Launch launch(folder.path());
        // Opening the launch writes the completed value: the missing menubar group appears whole,
        // and the file's own gesture value stays.
        EXPECT_EQ(launch.stored()["menubar"], json(defaults().menubar));
        EXPECT_EQ(launch.stored()["gesture"]["dragGesturePointPerInterval"], 9);
    }
    stored = defaults();
    stored["menubar"]["progressBar"].erase("opacity");
    stored["menubar"]["progressBar"]["isEnabled"] = false;
    writeStored(folder, stored);
    Launch launch(folder.path());
    // A missing key two levels down is filled in the same way, while its sibling keeps the stored
    // false.
    EXPECT_EQ(launch.stored()["menubar"]["progressBar"],
        (json { { "isEnabled", false }, { "opacity", 0.5 } }));
}

TEST(SettingsPersistenceTest, savingAnAbsentOptionalRemovesItsKeyAndInMemoryStoresStayApart)
{
    // Two services on the same key, both built with true, keep separate stores, so a save in one
    // does not show in the other.
    PersistentUserDefaultsService<UserSettings> first("k", defaults(), true);
    PersistentUserDefaultsService<UserSettings> second("k", defaults(), true);
    auto value = defaults();
    value.review.lastVersionPrompted = "1.2.5";
    ASSERT_TRUE(first.save(value).isSuccess());
    EXPECT_TRUE(first.defaults()->object("k")->at("review").contains("lastVersionPrompted"));
    EXPECT_EQ(second.load().value(), defaults());
    // Resetting the optional and saving drops its key from the stored group rather than leaving
    // the old value.
    value.review.lastVersionPrompted.reset();
    ASSERT_TRUE(first.save(value).isSuccess());
    EXPECT_FALSE(first.defaults()->object("k")->at("review").contains("lastVersionPrompted"));
}

// A settings folder the person may not write in, or a settings file made read-only (which is
// respected, though its folder would allow replacing it): the file stays as it is, and the
// save's failure says why in words, naming the place.
TEST(SettingsPersistenceTest, aFolderOrFileThatCantBeWrittenKeepsTheFileAndSaysWhy)
{
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        const char* said;
    } cases[] {
        { "folder not writable", 0500, 0600, "You aren't allowed to write in “" },
        { "file read-only", 0700, 0444, "is read-only, and Tidemark leaves it so." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        {
            // The first launch creates the file before its owner and modes are changed.
            Launch first(folder.path());
        }
        const auto file = domainFile(folder);
        const std::string before = test::readFile(file);
        const auto user = test::ordinaryUser();
        // The folder and file go to an ordinary user, and then the case's modes are set.
        ASSERT_EQ(::chown(folder.path().c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(::chown(file.c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.path().c_str(), c.folderMode), 0);
        // As that user, the save must fail with the fixed opening and the case's reason, must name
        // the folder's path, and must leave the file unchanged; an empty result means every check
        // held.
        EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
            Launch launch(folder.path());
            auto changed = launch.service.data();
            changed.menubar.countdownIsEnabled = !changed.menubar.countdownIsEnabled;
            const auto saved = launch.service.save(changed);
            if (saved.isSuccess())
                return "saved";
            const std::string& message = saved.error().message;
            if (!message.starts_with("Your change couldn't be saved, so the setting is back as "
                                     "it was. ")
                || message.find(c.said) == std::string::npos)
                return "told: " + message;
            if (message.find(folder.path().string()) == std::string::npos)
                return "the place is not named: " + message;
            if (test::readFile(file) != before)
                return "the file was replaced";
            return {};
        }),
            "");
        ::chmod(folder.path().c_str(), 0700);
    }
}

} // namespace
} // namespace tidemark
