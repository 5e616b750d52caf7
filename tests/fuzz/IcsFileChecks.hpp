#pragma once

#include "platform/eventstore/IcsTodo.hpp"

#include <string>
#include <string_view>

// The rules a task file keeps in the file format alone, shared by the target that runs
// only them and the one that then goes on through the event store.

namespace tidemark::fuzz {

// The title written into the files' tasks.
extern const std::string fuzzedTitle;
// At most this many tasks of one file are changed.
inline constexpr std::size_t icsTasksToChange = 4;

std::string excerpt(std::string_view text);

// A refusal is allowed only where the reader found something wrong: a file it reads
// cleanly must be writable.
void checkIcsRefusal(const ics::File& file, const std::string& what, const std::string& error);

// Which tasks of a file are changed and removed: each of the first `icsTasksToChange`, or
// one of them, chosen by the input's last byte (across inputs the fuzzer reaches every
// place, and an input of many tasks costs no more than one of one task).
enum class IcsTasks { first, one };

// The title written into a small clean file reads back as given: what the target that
// changes one task of each input checks once, at start, instead of for each input.
void checkTitleReadsBack();

// Parses the bytes (never throwing), then changes the title of the tasks `which` says
// and removes each, every result reading back as it must. The file as read. With
// `IcsTasks::one`, the text is read once for every edit (`ics::Editor`), and the quick
// reader is held to libical's reading of it; with `IcsTasks::first`, each edit goes through
// `ics::write` and `ics::remove` as the event store calls them.
ics::File checkIcsFile(std::string_view bytes, IcsTasks which = IcsTasks::first);

} // namespace tidemark::fuzz
