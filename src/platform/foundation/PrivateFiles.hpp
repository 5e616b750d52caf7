#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

namespace tidemark {

class XdgPlaces;

// What the program keeps is the person's own: its files are readable and writable by their
// owner alone (0600), its own folders usable by their owner alone (0700), whatever the umask.
// The process's umask is never changed for it, since the programs it starts (browsers, mail)
// inherit that; every file and folder is made with its mode instead.
//
// Only what is the program's own is narrowed: its three folders (data, settings, state) and
// the files in them. A folder above them, or one of the person's it writes into (autostart,
// documents), keeps the mode it has: a home left open to a group, or ~/.config readable by
// others, is the person's choice. A folder the program must make is made for its owner alone,
// as the XDG base directory rules ask, wherever it is.

// Makes `folder` and every missing folder above it, each new one with mode 0700 (set again
// after a umask that took more, never wider under a umask of 000). A folder that exists keeps
// its mode. The error of the first folder that could not be made.
std::error_code makeFolders(const std::filesystem::path& folder);

// Makes one of the program's own folders as `makeFolders` does, and takes the group's and
// others' rights off `folder` itself where it exists with them and is the process's user's
// (never off the folders above it). The owner's own rights on a folder that exists stay as
// they are: a folder its owner made read-only stays so.
std::error_code makePrivateFolder(const std::filesystem::path& folder);

// Takes the group's and others' rights off `path` (a file or folder) where it has any and the
// process may change its mode; a missing file is no error. Links are not followed.
std::error_code narrowToOwner(const std::filesystem::path& path);

// Takes the group's and others' rights off one of the program's own folders and off every
// file in it, as an earlier version may have left them (0755, 0644), also off those it won't
// write this time. Only where the folder is a folder: a file of the person's standing in its
// place keeps its mode. A folder reached through a link is narrowed where the link leads,
// where that is the person's own.
void narrowOwnFolder(const std::filesystem::path& folder);

// The program's own folders: where it keeps its reminders ($XDG_DATA_HOME/tidemark), its
// settings ($XDG_CONFIG_HOME/tidemark) and its state, the log among it
// ($XDG_STATE_HOME/tidemark).
struct OwnFolders {
    std::filesystem::path data;
    std::filesystem::path settings;
    std::filesystem::path state;

    explicit OwnFolders(const XdgPlaces& places);
    std::array<std::filesystem::path, 3> all() const { return { data, settings, state }; }
};

// Something of the program's own that belongs to another user: what the person's program
// keeps there, that user could read or take away.
struct OwnedByAnother {
    std::filesystem::path path;
    uid_t owner = 0;
    bool operator==(const OwnedByAnother&) const = default;
};

// The first of `folder` and the files in it that belongs to a user other than the process's,
// whether the process may write it or not. A link counts as what it leads to, and is named by
// where it leads. None where the folder is missing, or no folder.
std::optional<OwnedByAnother> findOwnedByAnother(const std::filesystem::path& folder);

// Opens `path` for writing, made with mode 0600 where missing (set again after the umask),
// else with the group's and others' rights taken off; `flags` adds to O_WRONLY | O_CREAT |
// O_CLOEXEC (O_EXCL, O_APPEND, O_NOFOLLOW, O_TRUNC, …). The descriptor, or -1 with errno set.
int openPrivateFile(const std::filesystem::path& path, int flags);

// How `writeFileAtomically` keeps a file: the program's own by default, or one of a place the
// person shares with other programs.
struct AtomicWrite {
    // The mode the file is given, past the umask: readable and writable by its owner alone.
    mode_t mode = S_IRUSR | S_IWUSR;
    // A file that is there keeps its own mode instead: in a shared place the person's choice
    // of it stands.
    bool keepsModeOfFileReplaced = false;
    // The folder is one of the program's own, made and narrowed as such (`makePrivateFolder`);
    // else it is the person's, made where missing (`makeFolders`) and otherwise left as it is.
    bool ownFolder = true;

    // What the program keeps for itself, in its own folders.
    static AtomicWrite own() { return {}; }
    // A file other programs read, in a folder of the person's (the autostart entry): new ones
    // are readable by all as such files are, one that is there keeps its mode.
    static AtomicWrite shared() { return { S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH, true, false }; }
};

// Writes `text` to `path` so that readers see the old file or the new one, never a part of
// either, also after a crash or a power cut: a temporary file made exclusively under a name of
// its own beside the target (so two writers never share one, and no reader of the folder's
// `*.desktop` or `*.json` takes it for one of theirs), given its mode, written and flushed to
// disk, renamed over the target, then the folder flushed, without which the rename itself may
// not outlast a power cut. The folder is made where missing, as `how` says. The new file takes
// the old one's owner where the process may give it. An error message naming the path and the
// system's reason when it fails; the target is then untouched. `systemErrno`, where given,
// takes the system's error of a failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
    std::string_view text, AtomicWrite how = AtomicWrite::own(), int* systemErrno = nullptr);

} // namespace tidemark
