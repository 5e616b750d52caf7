#pragma once

#include "core/Error.hpp"

#include <filesystem>
#include <string>

namespace tidemark {

// Why a place the program keeps its own files in can't be written, as a person reads it: one
// or two sentences that name the place (as typed, "~/.config/tidemark") and say, where the
// system's error tells it, what is in the way and what to do (not allowed, a file system
// mounted read-only, a full disk, a file where the folder must be, a link that isn't followed;
// any other error as the system words it).
std::string placeProblemText(const std::filesystem::path& place, int systemErrno);

// A failure to keep something in `place` with the system's error `systemErrno`: the detail
// for the log, and as the message the "Settings" table's `leadKey` (a phrase whose last
// value is the cause; a first of two is the program's name) with the place's problem.
Error placeError(const std::string& detail, const std::string& leadKey,
    const std::filesystem::path& place, int systemErrno);

} // namespace tidemark
