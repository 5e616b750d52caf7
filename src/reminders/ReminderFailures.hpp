#pragma once

#include "core/Error.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace tidemark {

class PersistenceError;

// What a failed request to either data source tells a person, each a text of the "Reminders"
// table that says what happened and what they can do. The popover's failure rows and the
// card put them after what failed ("Not saved.").
namespace reminderFailure {
// The reminders' file is held by another program.
std::string busy();
// There is no room left for the change.
std::string diskFull();
// The program can't write its own reminder file.
std::string storeNotWritable();
// The reminder file's folder is on a file system mounted read-only.
std::string storeReadOnly();
// The reminder is no longer where it was.
std::string gone();
// Nothing more particular is known than that it failed.
std::string unexpected();
// The program ended before it was saved: typed into a card, or waiting for the data source.
std::string endedUnsaved();
// A change tried again after another device changed the same fields of the reminder: it was
// not written over them, and trying it again writes it over them. And whether `error` says so.
std::string changedOnAnotherDevice();
bool isChangedOnAnotherDevice(const Error& error);
// What the popover says when what was typed before the program last ended could not be read
// back: that it was not brought back, and the file its bytes are kept in, as a person types it.
std::string keptNotBroughtBack(const std::string& shownPath);
// The task lists: refused, no list at all, the reminder's list gone, the task changed by
// another program meanwhile, a file that cannot be written back exactly as it is, a file
// or folder the file system refused, and an installation without the part that writes them.
std::string accessRefused();
std::string noList();
std::string listGone();
std::string taskChanged();
std::string taskKept();
std::string taskFileNotWritable();
// The same, naming the folder that refused it as a person types it ("~/.local/share/…").
std::string taskFileNotWritable(const std::filesystem::path& folder);
std::string taskListsNotInstalled();
// A repeating task left as it is: single occurrences of it were changed in another program,
// or its rule or dates are ones the program can't follow.
std::string seriesChangedElsewhere();
std::string seriesRuleKept();
// The occurrence shown was completed elsewhere and the series has gone on.
std::string seriesMovedOn();
// An undo or redo left the reminder as it is: another device changed it since.
std::string changedSince();
// Why no task list could be made where there was none: the folder is read-only, or its
// permissions keep the program out. And the card's text for it, around such a reason.
std::string listFolderReadOnly();
std::string listFolderNotPermitted();
std::string listNotMade(const std::string& reason);
} // namespace reminderFailure

// A failure of the local reminder store as a request's error: the store's own description for
// the log, and what it means to a person.
Error localStoreError(const PersistenceError& error);
// Whatever a request to the local store threw, as its error.
Error localStoreError(const std::exception& error);

class LocalStoreUnavailable;
class XdgPlaces;
struct LockNotTaken;
struct OwnFolderOfAnother;
struct OwnFolders;

// What stands in the way of the local store, as a person would name it: its folder is on a
// file system mounted read-only, the user may not write there, its disk is full, or something
// of the store's own.
enum class LocalStoreProblem {
    readOnly,
    notPermitted,
    diskFull,
    other,
};
LocalStoreProblem localStoreProblem(const PersistenceError& error);

// What the program says when it cannot start because its store cannot be used: in a window of
// its own, and the same on the standard error. A file in the folder's place, a folder of another
// user's and a store of a newer version are each said as what they are, with what stands in the
// way named; the store's own words are shown only where no such kind fits.
struct LocalStoreUnavailableText {
    std::string title;
    // Where the reminders are kept: the label, and the folder as a person types it.
    std::string folderLabel;
    std::string folder;
    // What is wrong and what to do about it.
    std::string explanation;
    // The store's own words, for a failure of no kind the person can do something particular
    // about; empty otherwise.
    std::string detail;

    // The whole text as lines.
    std::string plainText() const;
};
// Paths are shown as `places` shows them (the home folder as "~").
LocalStoreUnavailableText localStoreUnavailableText(
    const LocalStoreUnavailable& failure, const XdgPlaces& places);

// What a start says when the store's folder is held by the same person's program of another
// session: in the same window, which folder, that it runs elsewhere (on the computer
// `otherHost`, where that is not this one) and what to do.
LocalStoreUnavailableText localStoreInUseText(const std::filesystem::path& folder,
    const std::optional<std::string>& otherHost, const XdgPlaces& places);

// What a start says when one of the program's own folders, or a file in it, belongs to another
// user (`OwnFolderOfAnother`): which folder (labelled as what is kept there), whose the
// path is and the command that makes it the person's own.
LocalStoreUnavailableText ownFolderOfAnotherText(
    const OwnFolderOfAnother& found, const OwnFolders& folders, const XdgPlaces& places);

// What a start says when the lock that keeps a second program off the store could not be
// taken (`LockNotTaken`): not opened, with the command that makes it the person's own, or not
// locked.
LocalStoreUnavailableText lockNotTakenText(const LockNotTaken& lock, const XdgPlaces& places);

// `word` as one word of a shell's command line: as it is where nothing in it is special to the
// shell (a "~" only at its start, where the shell makes it the home folder), else quoted.
std::string shellWord(const std::string& word);

} // namespace tidemark
