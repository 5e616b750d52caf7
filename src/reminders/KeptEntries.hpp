#pragma once

#include "reminders/RemindersStore.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

// Where the program keeps, from one run to the next, what the person typed and never let go:
// reminders whose save failed, creations the data source had not answered, and the title an
// open card held as the program ended.
class KeptEntriesStorable {
public:
    virtual ~KeptEntriesStorable() = default;

    // What the last run kept, in the order it kept it; empty when it kept nothing. What cannot
    // be read is said in the log and set aside, never in the way of the start.
    virtual std::vector<FailedReminderChange> load() = 0;
    // Keeps `changes` in place of what was kept (none: nothing is kept); what went wrong, or
    // none.
    virtual std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) = 0;
};

// The entries as the kept file's text, and back. A file that holds no such document is none;
// an entry of it that can't be read is left out and said in `problems`.
std::string keptEntriesText(const std::vector<FailedReminderChange>& changes);
std::optional<std::vector<FailedReminderChange>> keptEntriesFromText(
    const std::string& text, std::vector<std::string>& problems);

// The kept entries in one file of the state folder, the person's alone (0600 in a folder that
// is theirs alone), written atomically and removed when nothing is kept. A file that can't be
// read, or of which an entry can't be read, is moved aside ("<file>.<UTC time>.unreadable"),
// so that what it holds is not lost; one that can't be moved aside is left as it is.
class KeptEntriesFile final : public KeptEntriesStorable {
public:
    explicit KeptEntriesFile(std::filesystem::path path);

    // The file in the state folder `folder`.
    static std::filesystem::path in(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_path; }

    std::vector<FailedReminderChange> load() override;
    std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) override;

private:
    std::filesystem::path m_path;
    // The file holds what could not be read and could not be moved aside: it is never
    // written over.
    bool m_unreadableInPlace = false;
};

} // namespace tidemark
