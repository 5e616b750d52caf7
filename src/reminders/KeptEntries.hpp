#pragma once

#include "reminders/RemindersStore.hpp"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tidemark {

// What a start found kept: the entries it could read, and where the bytes of what it could not
// read are now (the file set aside, or the file itself where it could not be set aside); none
// when everything was read.
struct KeptEntriesRead {
    std::vector<FailedReminderChange> changes;
    std::optional<std::string> unreadableAt = std::nullopt;

    bool operator==(const KeptEntriesRead&) const = default;
};

// Where the program keeps, while it runs and from one run to the next, what the person typed
// and has not let go: reminders whose save failed, creations and edits the data source has not
// answered, the title an open card holds and an edit typed into a row of the list.
class KeptEntriesStorable {
public:
    virtual ~KeptEntriesStorable() = default;

    // What was kept, in the order it was kept; empty when nothing was. What cannot be read is
    // said in the log and set aside, never in the way of the start.
    virtual KeptEntriesRead load() = 0;
    // Keeps `changes` in place of what was kept (none: nothing is kept), before it returns;
    // what went wrong, or none.
    virtual std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) = 0;
    // The same without waiting for the disk, for what is kept while the program runs: the
    // latest given is what ends up kept, and one given before it and not written yet is passed
    // over. A failure is said in the log. By default it keeps them at once.
    virtual void keepSoon(const std::vector<FailedReminderChange>& changes) { keep(changes); }
};

// The entries as the kept file's text, and back. A file that holds no such document is none;
// an entry of it that can't be read is left out and said in `problems`. An update keeps, beside
// the reminder as the person left it, the fields they changed and what those held before
// ("before"); files written before that was kept (version 1) are read as they are.
std::string keptEntriesText(const std::vector<FailedReminderChange>& changes);
std::optional<std::vector<FailedReminderChange>> keptEntriesFromText(
    const std::string& text, std::vector<std::string>& problems);

// The kept entries in one file of the state folder, the person's alone (0600 in a folder that
// is theirs alone), written atomically and removed when nothing is kept. A file that can't be
// read, or of which an entry can't be read, is moved aside ("<file>.<UTC time>.unreadable"),
// so that what it holds is not lost; one that can't be moved aside is left as it is. What is
// kept soon is written by a thread of the file's own, so that the disk never holds up the
// person's typing; `keep` waits for a write under way, and replaces one not begun.
class KeptEntriesFile final : public KeptEntriesStorable {
public:
    explicit KeptEntriesFile(std::filesystem::path path);
    // Waits for the write under way, if any.
    ~KeptEntriesFile() override;

    KeptEntriesFile(const KeptEntriesFile&) = delete;
    KeptEntriesFile& operator=(const KeptEntriesFile&) = delete;

    // The file in the state folder `folder`.
    static std::filesystem::path in(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_path; }

    KeptEntriesRead load() override;
    std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) override;
    void keepSoon(const std::vector<FailedReminderChange>& changes) override;
    // Returns once every write asked for so far is done (for tests).
    void waitForWrites();

private:
    // The file's text, or none to remove it.
    using Text = std::optional<std::string>;
    std::optional<std::string> write(const Text& text);
    void writeInBackground(std::stop_token stop);

    const std::filesystem::path m_path;
    // One write of the file at a time, and what it knows of the file.
    std::mutex m_fileMutex;
    // The file holds what could not be read and could not be moved aside: it is never
    // written over.
    bool m_unreadableInPlace = false;
    // The last failure said in the log by the writer, so that a disk that stays full is said
    // once, not at every write.
    std::optional<std::string> m_lastProblem;
    // What the writer is to write next, and whether it is writing.
    std::mutex m_pendingMutex;
    std::condition_variable_any m_pendingChanged;
    std::optional<Text> m_pending;
    bool m_writing = false;
    std::jthread m_writer;
};

} // namespace tidemark
