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

// Parses the bytes (never throwing), then changes the title of each of the first tasks
// and removes each, every result reading back as it must. The file as read.
ics::File checkIcsFile(std::string_view bytes);

} // namespace tidemark::fuzz
