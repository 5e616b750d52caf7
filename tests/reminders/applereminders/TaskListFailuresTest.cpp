// What a failed request to the task lists tells a person, and what it keeps for the log: the
// event store's words (paths, list identifiers, the file system's reason) go to the log, and
// each kind of failure says what can be done.
#include "TaskListsFixture.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/applereminders/TaskListFailures.hpp"

#include <gmock/gmock.h>

#include <cerrno>

namespace tidemark::test {
namespace {

using Code = EventStoreError::Code;

TEST(TaskListFailuresTest, EachKindOfFailureSaysWhatCanBeDone)
{
    struct Case {
        const char* name;
        EventStoreError error;
        std::string message;
    };
    const Case cases[] = {
        { "refused", EventStoreError(Code::accessDenied, "access was not granted"),
            reminderFailure::accessRefused() },
        { "nobody to ask", EventStoreError(Code::noAccessPrompt, "cannot be asked for here"),
            reminderFailure::accessRefused() },
        { "no list", EventStoreError(Code::noCalendar, "there is no task list"),
            reminderFailure::noList() },
        { "the list gone",
            EventStoreError(Code::calendarNotFound,
                "the list 6f1c0a1e-0d5b-4c55-9d3e-1f2a3b4c5d6e does not exist"),
            reminderFailure::listGone() },
        { "the account gone", EventStoreError(Code::sourceNotFound, "the source of x is gone"),
            reminderFailure::listGone() },
        { "changed by another program",
            EventStoreError(Code::changedElsewhere,
                "personal/home/seed.ics no longer holds the task as it was read"),
            reminderFailure::taskChanged() },
        { "not written back exactly",
            EventStoreError(Code::notWritable, "/home/a/x.ics: the file would not read back"),
            reminderFailure::taskKept() },
        { "a full disk",
            EventStoreError(Code::writeFailed, "cannot write /home/a/x.ics: No space", ENOSPC),
            reminderFailure::diskFull() },
        { "a folder it can't write",
            EventStoreError(Code::writeFailed, "cannot write /home/a/x.ics: Permission", EACCES),
            reminderFailure::taskFileNotWritable() },
        // The folder named as Settings names a place: the home shortened.
        { "a folder it can't write, named",
            EventStoreError(Code::writeFailed, "cannot create x.ics.tmp: Permission", EACCES,
                XdgPlaces().home() / ".local/share/calendars/tidemark/x.ics.tmp"),
            "The task file couldn't be written. Check the permissions of its folder "
            "“~/.local/share/calendars/tidemark”." },
        { "a folder outside the home, named",
            EventStoreError(Code::writeFailed, "cannot rename", EROFS, "/srv/lists/personal/x.ics"),
            "The task file couldn't be written. Check the permissions of its folder "
            "“/srv/lists/personal”." },
        { "the file system's refusal without a reason",
            EventStoreError(Code::writeFailed, "filesystem error"),
            reminderFailure::taskFileNotWritable() },
        { "no iCalendar module",
            EventStoreError(
                Code::moduleMissing, "the task lists' iCalendar module could not be loaded"),
            reminderFailure::taskListsNotInstalled() },
        { "a series changed on another device",
            EventStoreError(Code::seriesChangedElsewhere,
                "/home/a/x.ics: single occurrences of it were changed elsewhere"),
            reminderFailure::seriesChangedElsewhere() },
        { "a series whose rule can't be followed",
            EventStoreError(Code::seriesRuleKept,
                "/home/a/x.ics: its RRULE \"FREQ=SOMETIMES\" cannot be expanded"),
            reminderFailure::seriesRuleKept() },
        { "a series moved on by another device",
            EventStoreError(Code::seriesMovedOn,
                "personal/work/pills.ics has gone on to another occurrence elsewhere"),
            reminderFailure::seriesMovedOn() },
        { "an event", EventStoreError(Code::invalidEntityType, "only task lists are kept here"),
            "" },
    };
    for (const Case& c : cases) {
        const Error error = taskListsError(c.error);
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.description, c.error.what()) << c.name;
        // Thrown through the service's requests, it arrives as it is.
        try {
            explainingTaskListFailures([&]() -> int { throw c.error; });
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const ErrorException& carried) {
            EXPECT_EQ(carried.error(), error) << c.name;
        }
    }
    // Other failures pass as they are.
    EXPECT_THROW(
        explainingTaskListFailures([]() -> int { throw std::bad_alloc(); }), std::bad_alloc);

    // What an undo or redo left as another device has it says so; what kept it from writing
    // says what it says of any write.
    for (const Case& c : cases) {
        const bool changedSince
            = c.error.code() == Code::changedElsewhere || c.error.code() == Code::seriesMovedOn;
        EXPECT_EQ(
            undoError(c.error).message, changedSince ? reminderFailure::changedSince() : c.message)
            << c.name;
        EXPECT_EQ(undoError(c.error).description, c.error.what()) << c.name;
    }
}

// A task list that could not be made says why in a person's words: the folder read-only, its
// permissions, a full disk; anything else is a failure to report. The log keeps the rest.
TEST(TaskListFailuresTest, AListThatCouldNotBeMadeSaysWhy)
{
    struct Case {
        const char* name;
        EventStoreError error;
        std::string message;
    };
    const auto refusal = [](int systemError) {
        return EventStoreError(Code::writeFailed,
            "cannot create /home/a/.local/share/calendars/tidemark", systemError);
    };
    const Case cases[] = {
        { "a read-only file system", refusal(EROFS), reminderFailure::listFolderReadOnly() },
        { "no permission", refusal(EACCES), reminderFailure::listFolderNotPermitted() },
        { "not permitted", refusal(EPERM), reminderFailure::listFolderNotPermitted() },
        { "a full disk", refusal(ENOSPC), reminderFailure::diskFull() },
        { "a full quota", refusal(EDQUOT), reminderFailure::diskFull() },
        { "a file in the way", refusal(ENOTDIR), reminderFailure::unexpected() },
        { "refused", EventStoreError(Code::accessDenied, "access was not granted"),
            reminderFailure::accessRefused() },
    };
    for (const Case& c : cases) {
        const Error error = listMakingError(c.error);
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.description, c.error.what()) << c.name;
    }
    // The card's words around a reason: what failed, why, and where to try again.
    EXPECT_EQ(reminderFailure::listNotMade(reminderFailure::listFolderReadOnly()),
        "No task list could be made. The task lists' folder is read-only. Settings → Sync can "
        "try again.");
}

class TaskListFailuresServiceTest : public TaskListsFixture { };

// On a real tree: a save with no list to put it in, and one after access was refused, fail
// with what to do; the log keeps the event store's words.
TEST_F(TaskListFailuresServiceTest, ASaveThatCannotBeMadeSaysWhatToDo)
{
    const auto failureOf = [](auto&& request) -> std::optional<Error> {
        try {
            request();
        } catch (const ErrorException& error) {
            return error.error();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not explained: " << error.what();
        }
        return std::nullopt;
    };

    auto refused = makeService(AuthorizationStatus::denied);
    const auto notAllowed
        = failureOf([&] { refused->create({ reminder("Tea", at(9, 0), 5) }, nullptr); });
    ASSERT_TRUE(notAllowed);
    EXPECT_EQ(notAllowed->message, reminderFailure::accessRefused());
    EXPECT_FALSE(notAllowed->description.empty());

    QDir(pathOf("personal")).removeRecursively();
    auto service = makeService();
    const auto nowhere
        = failureOf([&] { service->create({ reminder("Lost", at(9, 0), 5) }, nullptr); });
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->message, reminderFailure::noList());
    EXPECT_THAT(nowhere->description, testing::HasSubstr("no task list"));
}

} // namespace
} // namespace tidemark::test
