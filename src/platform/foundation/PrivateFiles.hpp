#pragma once

#include <filesystem>
#include <system_error>

namespace tidemark {

// What the program keeps is the person's own: its files are readable and writable by their
// owner alone (0600), its own folders usable by their owner alone (0700), whatever the umask.
// The process's umask is never changed for it, since the programs it starts (browsers, mail)
// inherit that; every file and folder is made with its mode instead.

// Makes `folder` and every missing folder above it with mode 0700 (set again after the
// umask), and takes the group's and others' rights off `folder` itself where it exists with
// them and the process may change it. The owner's own rights on a folder that exists stay as
// they are: a folder its owner made read-only stays so. The error of the first folder that
// could not be made.
std::error_code makePrivateFolder(const std::filesystem::path& folder);

// Takes the group's and others' rights off `path` (a file or folder) where it has any and the
// process may change its mode; a missing file is no error. Links are not followed.
std::error_code narrowToOwner(const std::filesystem::path& path);

// Opens `path` for writing, made with mode 0600 where missing (set again after the umask),
// else with the group's and others' rights taken off; `flags` adds to O_WRONLY | O_CREAT |
// O_CLOEXEC (O_EXCL, O_APPEND, O_NOFOLLOW, O_TRUNC, …). The descriptor, or -1 with errno set.
int openPrivateFile(const std::filesystem::path& path, int flags);

} // namespace tidemark
