#include "IcsFileChecks.hpp"

#include "FuzzCheck.hpp"

#include "platform/eventstore/IcsQuickRead.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace tidemark::fuzz {

const std::string fuzzedTitle = "Fuzzed title \xE2\x9C\x93, with; commas\\ and a line\nbreak";

namespace {

// The writer reads back every result itself and refuses one that does not read as the
// tasks it expects (`ics::WriteError`), so a result it hands over has read back already.
// Reading a changed title back once more here checks that check, and that the title
// written reads back as given (which the writer's check, being the writer's own idea of
// the title, cannot): done for the first task changed when all of the first tasks are
// (the slower target, which also reads every result back through the event store); the
// fast one checks the title once at start (`checkTitleReadsBack`). A removal is not read
// back again: the writer's check compares the rest with the other tasks as this one would.

// The text with one task's title changed; read back here too when `independently`. Through
// the editor of the text when there is one, else through `ics::write` itself.
void checkTitleChange(std::string_view bytes, const ics::Editor* editor, const ics::File& file,
    const ics::Todo& todo, bool independently)
{
    const bool uidMissing = todo.uid.empty();
    ics::TodoChanges changes;
    // The event store names a task without a UID after its file, and writes that UID.
    changes.uid = uidMissing ? "task" : todo.uid;
    changes.title = fuzzedTitle;
    changes.now = dateFromTimeIntervalSince1970(1'700'000'000);
    std::optional<std::string> written;
    try {
        written
            = editor ? editor->write(changes, uidMissing) : ics::write(bytes, changes, uidMissing);
    } catch (const ics::WriteError& error) {
        checkIcsRefusal(file, "a change of title refused", error.what());
        return;
    }
    FUZZ_CHECK_THAT(written.has_value(), "UID \"" + todo.uid + "\" was read but cannot be written");
    if (!independently)
        return;
    const auto reread = ics::parse(*written);
    FUZZ_CHECK_THAT(reread.readable, excerpt(*written));
    const ics::Todo* found = nullptr;
    for (const auto& candidate : reread.todos) {
        if (candidate.uid == changes.uid)
            found = &candidate;
    }
    FUZZ_CHECK_THAT(found,
        "UID \"" + changes.uid + "\" is gone after a change of title:\n" + excerpt(*written));
    FUZZ_CHECK_THAT(found->title == fuzzedTitle, excerpt(*written));
    FUZZ_CHECK_THAT(
        found->due == todo.due && found->start == todo.start && found->completed == todo.completed,
        excerpt(*written));
}

// The text without one task; every other task stays as it was. An empty text (the writer
// reads it back as nothing) only where no other task was read.
void checkRemoval(
    std::string_view bytes, const ics::Editor* editor, const ics::File& file, const ics::Todo& todo)
{
    std::optional<std::string> rest;
    try {
        rest = editor ? editor->remove(todo.uid, todo.uid.empty())
                      : ics::remove(bytes, todo.uid, todo.uid.empty());
    } catch (const ics::WriteError& error) {
        checkIcsRefusal(file, "a removal refused", error.what());
        return;
    }
    FUZZ_CHECK_THAT(rest.has_value(), "UID \"" + todo.uid + "\" was read but cannot be removed");
    FUZZ_CHECK_THAT(!rest->empty() || file.todos.size() == 1,
        "removing \"" + todo.uid + "\" left nothing of " + std::to_string(file.todos.size())
            + " tasks");
}

} // namespace

void checkTitleReadsBack()
{
    const std::string_view bytes = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\n"
                                   "SUMMARY:Old\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const auto file = ics::parse(bytes);
    FUZZ_CHECK(file.readable && file.problems.empty() && file.todos.size() == 1);
    checkTitleChange(bytes, nullptr, file, file.todos.front(), true);
}

std::string excerpt(std::string_view text)
{
    return std::string(text.substr(0, 2000));
}

void checkIcsRefusal(const ics::File& file, const std::string& what, const std::string& error)
{
    FUZZ_CHECK_THAT(!file.problems.empty(), what + " of a file read without a problem: " + error);
}

namespace {

void checkTasks(
    std::string_view bytes, const ics::Editor* editor, const ics::File& file, IcsTasks which)
{
    FUZZ_CHECK(file.readable || !file.problems.empty());
    if (!file.readable || file.todos.empty())
        return;
    const std::size_t count = std::min(file.todos.size(), icsTasksToChange);
    std::size_t from = 0;
    std::size_t to = count;
    if (which == IcsTasks::one) {
        from = static_cast<unsigned char>(bytes.back()) % count;
        to = from + 1;
    }
    for (std::size_t i = from; i < to; ++i) {
        checkTitleChange(bytes, editor, file, file.todos[i], which == IcsTasks::first && i == from);
        checkRemoval(bytes, editor, file, file.todos[i]);
    }
}

} // namespace

ics::File checkIcsFile(std::string_view bytes, IcsTasks which)
{
    if (which == IcsTasks::first) {
        auto file = ics::parse(bytes);
        checkTasks(bytes, nullptr, file, which);
        return file;
    }
    // The text is read by libical's parser once, for the change and the removal alike; the
    // quick reader, where it reads the text at all, must read it the same.
    const ics::Editor editor(bytes);
    const auto quick = ics::readCommonShape(bytes);
    FUZZ_CHECK_THAT(!quick || *quick == editor.file(), excerpt(bytes));
    checkTasks(bytes, &editor, editor.file(), which);
    return editor.file();
}

} // namespace tidemark::fuzz
