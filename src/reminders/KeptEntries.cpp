/*
 * Keeps reminder changes that failed to save in a JSON file and reads them back on the next run.
 * `keptEntriesText` writes every entry except deletes into a versioned document.
 * `keptEntriesFromText` reads the entries one by one and reports each bad one as a problem rather
 * than rejecting the file. `KeptEntriesFile` guards the file with `m_fileMutex`. `keep` writes at
 * once and drops any background write not yet begun. `keepSoon` hands only the newest text to a
 * lazily started background thread, so a burst of calls collapses into few writes. If `load` finds
 * content it cannot read, it moves the file aside; when that fails, every later write is refused.
 */
#include "reminders/KeptEntries.hpp"

#include "platform/foundation/PrivateFiles.hpp"
#include "platform/logging/LogCategories.hpp"
#include "reminders/ReminderMerge.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tidemark {

namespace {

using json = nlohmann::json;
using Operation = FailedReminderChange::Operation;

// Written into each document. `keptEntriesFromText` reads the entries without looking at it.
constexpr int fileVersion = 2;

const char* operationName(Operation operation)
{
    // Each case returns or breaks to the final return, so every value, delete_ included, gets a
    // name.
    switch (operation) {
    case Operation::create:
        return "create";
    case Operation::update:
        return "update";
    case Operation::delete_:
        break;
    }
    return "delete";
}

// Only create and update are read back. "delete" yields none, and `entryFrom` rejects it;
// `keptEntriesText` never writes deletes.
std::optional<Operation> operationNamed(const std::string& name)
{
    if (name == "create")
        return Operation::create;
    if (name == "update")
        return Operation::update;
    return std::nullopt;
}

const char* actName(ReminderChangeAct act)
{
    switch (act) {
    case ReminderChangeAct::save:
        return "save";
    case ReminderChangeAct::edit:
        return "edit";
    case ReminderChangeAct::removal:
        return "removal";
    case ReminderChangeAct::snooze:
        break;
    }
    return "snooze";
}

// Only save and edit are read back. An entry that carries another act is reported as a problem and
// left out.
std::optional<ReminderChangeAct> actNamed(const std::string& name)
{
    if (name == "save")
        return ReminderChangeAct::save;
    if (name == "edit")
        return ReminderChangeAct::edit;
    return std::nullopt;
}

json componentsJson(const DateComponents& components)
{
    json out = json::object();
    // Any calendar that is set is written as "gregorian", the only name `componentsFrom` accepts.
    if (components.calendar)
        out["calendar"] = "gregorian";
    if (components.timeZone)
        out["timeZone"] = *components.timeZone;
    const std::pair<const char*, const std::optional<int>*> fields[] = {
        { "year", &components.year },
        { "month", &components.month },
        { "day", &components.day },
        { "hour", &components.hour },
        { "minute", &components.minute },
        { "second", &components.second },
    };
    // Only components that are set are written, so after a round trip the unset ones are still
    // unset.
    for (const auto& [name, value] : fields) {
        if (*value)
            out[name] = **value;
    }
    return out;
}

DateComponents componentsFrom(const json& in)
{
    DateComponents components;
    // Unknown keys are ignored. A value of the wrong type throws nlohmann's type_error from `get`.
    if (in.contains("calendar")) {
        if (in.at("calendar").get<std::string>() != "gregorian")
            throw std::invalid_argument("a calendar other than the gregorian one");
        components.calendar = CalendarIdentifier::gregorian;
    }
    if (in.contains("timeZone"))
        components.timeZone = in.at("timeZone").get<std::string>();
    const std::pair<const char*, std::optional<int>*> fields[] = {
        { "year", &components.year },
        { "month", &components.month },
        { "day", &components.day },
        { "hour", &components.hour },
        { "minute", &components.minute },
        { "second", &components.second },
    };
    for (const auto& [name, value] : fields) {
        if (in.contains(name))
            *value = in.at(name).get<int>();
    }
    return components;
}

// The name of a field in an entry, and in its "before".
const char* fieldName(ReminderField field)
{
    switch (field) {
    case ReminderField::start:
        return "start";
    case ReminderField::due:
        return "due";
    case ReminderField::title:
        return "title";
    case ReminderField::list:
        // The list field is stored under "listID", both at the top level of an entry and inside
        // "before".
        return "listID";
    case ReminderField::completion:
        break;
    }
    return "completionDate";
}

// What `reminder` holds in `field`; null for none.
json fieldJson(const AnyReminder& reminder, ReminderField field)
{
    switch (field) {
    case ReminderField::start:
        return reminder.startDateComponents ? componentsJson(*reminder.startDateComponents)
                                            : json(nullptr);
    case ReminderField::due:
        return reminder.dueDateComponents ? componentsJson(*reminder.dueDateComponents)
                                          : json(nullptr);
    case ReminderField::title:
        return reminder.title;
    case ReminderField::list:
        return reminder.listID ? json(*reminder.listID) : json(nullptr);
    case ReminderField::completion:
        break;
    }
    // The completion date is stored as seconds since 1970, as a double.
    return reminder.completionDate ? json(timeIntervalSince1970(*reminder.completionDate))
                                   : json(nullptr);
}

// Sets `field` of `reminder` from `in` (null: none); throws for a value that can't be read.
void readField(AnyReminder& reminder, ReminderField field, const json& in)
{
    switch (field) {
    case ReminderField::start:
        reminder.startDateComponents
            = in.is_null() ? std::nullopt : std::optional(componentsFrom(in));
        return;
    case ReminderField::due:
        reminder.dueDateComponents
            = in.is_null() ? std::nullopt : std::optional(componentsFrom(in));
        return;
    case ReminderField::title:
        // A title cannot be null: `get<std::string>` throws on null, so a "before" with a null
        // title makes the entry unreadable.
        reminder.title = in.get<std::string>();
        return;
    case ReminderField::list:
        reminder.listID = in.is_null() ? std::nullopt : std::optional(in.get<std::string>());
        return;
    case ReminderField::completion:
        if (in.is_null()) {
            reminder.completionDate.reset();
            return;
        }
        // The checked conversion gives none for a number outside the Date range, and the throw
        // turns that into a problem for this entry only.
        reminder.completionDate = checkedDateFromTimeIntervalSince1970(in.get<double>());
        if (!reminder.completionDate)
            throw std::invalid_argument("a completion date out of range");
        return;
    }
}

json entryJson(const FailedReminderChange& change)
{
    const AnyReminder& reminder = change.reminder;
    // The operation, id and error are always written; act and fields only when present. A field
    // that is null is left out, so the reader leaves it unset.
    json out = {
        { "operation", operationName(change.operation) },
        { "id", reminder.id },
        { "error",
            { { "description", change.error.description }, { "message", change.error.message } } },
    };
    if (change.act)
        out["act"] = actName(*change.act);
    for (const ReminderField field : reminderFields()) {
        json value = fieldJson(reminder, field);
        if (!value.is_null())
            out[fieldName(field)] = std::move(value);
    }
    // An update keeps what the person changed: each field and what it held before.
    if (change.operation == Operation::update && change.changedFrom) {
        // "before" holds only the fields that differ, each with its earlier value or null when it
        // was empty.
        json before = json::object();
        for (const ReminderField field : changedFields(*change.changedFrom, reminder))
            before[fieldName(field)] = fieldJson(*change.changedFrom, field);
        out["before"] = std::move(before);
    }
    return out;
}

// One entry; throws for one that can't be read (nlohmann's exceptions and invalid_argument).
FailedReminderChange entryFrom(const json& in)
{
    FailedReminderChange change;
    const auto operation = operationNamed(in.at("operation").get<std::string>());
    // Entries without a create or update operation are dropped as problems.
    if (!operation)
        throw std::invalid_argument("an operation that keeps nothing typed");
    change.operation = *operation;
    if (in.contains("act")) {
        change.act = actNamed(in.at("act").get<std::string>());
        if (!change.act)
            throw std::invalid_argument("an act that keeps nothing typed");
    }
    AnyReminder& reminder = change.reminder;
    reminder.id = in.at("id").get<std::string>();
    // An entry needs a non-empty id.
    if (reminder.id.empty())
        throw std::invalid_argument("an empty id");
    // The title is required, unlike every other field. The loop below skips it so it is not read
    // twice.
    reminder.title = in.at("title").get<std::string>();
    for (const ReminderField field : reminderFields()) {
        if (field != ReminderField::title && in.contains(fieldName(field)))
            readField(reminder, field, in.at(fieldName(field)));
    }
    if (change.operation == Operation::update && in.contains("before")) {
        const json& before = in.at("before");
        if (!before.is_object())
            throw std::invalid_argument("a \"before\" that is no object");
        // "before" starts from a copy of the entry's current state, so a field absent from
        // "before" counts as unchanged. This matches `entryJson`, which writes only changed
        // fields.
        AnyReminder from = reminder;
        for (const ReminderField field : reminderFields()) {
            if (before.contains(fieldName(field)))
                readField(from, field, before.at(fieldName(field)));
        }
        change.changedFrom = std::move(from);
    }
    // The error is optional, and each missing part becomes an empty string.
    if (in.contains("error")) {
        const json& error = in.at("error");
        change.error.description = error.value("description", std::string());
        change.error.message = error.value("message", std::string());
    }
    return change;
}

std::string utcStamp()
{
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    // The stamp is a compact UTC time to the second, year first and ending in Z, so the names set
    // aside sort by time.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

// Moves `path` aside under a name no file has; the new path, or none (`problem` says why).
std::optional<std::filesystem::path> moveAside(
    const std::filesystem::path& path, std::string& problem)
{
    const std::string stamp = utcStamp();
    // Tries "<path>.<stamp>.unreadable", then "<path>.<stamp>-1.unreadable" and so on. Attempt 2,
    // for example, adds "-2". There are 100 names in all.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path aside = path;
        aside += "." + stamp + (attempt > 0 ? "-" + std::to_string(attempt) : "") + ".unreadable";
        // RENAME_NOREPLACE fails with EEXIST instead of replacing a file already under that name,
        // which moves the loop on to the next name.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EINVAL) {
            // A file system without that kind of rename: a second name, which never replaces
            // a file either, then the first name goes.
            if (::link(path.c_str(), aside.c_str()) == 0) {
                ::unlink(path.c_str());
                return aside;
            }
        }
        // Any failure other than a taken name ends the search. errno comes from the rename, or
        // from the link after EINVAL.
        if (errno != EEXIST) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
    }
    problem = "every name beside it is taken";
    return std::nullopt;
}

Logger logger()
{
    return appLogger(logcategory::reminders);
}

} // namespace

// Deletes are never written. The replace handler turns bytes that are not UTF-8 into replacement
// characters, so dump does not throw. Output is tab-indented and ends in a newline.
std::string keptEntriesText(const std::vector<FailedReminderChange>& changes)
{
    json entries = json::array();
    for (const FailedReminderChange& change : changes) {
        if (change.operation != Operation::delete_)
            entries.push_back(entryJson(change));
    }
    const json document = { { "version", fileVersion }, { "entries", std::move(entries) } };
    return document.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<FailedReminderChange>> keptEntriesFromText(
    const std::string& text, std::vector<std::string>& problems)
{
    // Parsing with exceptions off gives a discarded value on a syntax error. None is returned only
    // when the whole document is unusable.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("entries")
        || !document.at("entries").is_array())
        return std::nullopt;
    std::vector<FailedReminderChange> changes;
    std::size_t index = 0;
    for (const json& entry : document.at("entries")) {
        try {
            changes.push_back(entryFrom(entry));
        } catch (const std::exception& error) {
            problems.push_back("entry " + std::to_string(index) + ": " + error.what());
        }
        // `index` counts every entry, including failed ones, so "entry 3" names the fourth entry
        // in the file.
        ++index;
    }
    return changes;
}

KeptEntriesFile::KeptEntriesFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

std::filesystem::path KeptEntriesFile::in(const std::filesystem::path& folder)
{
    return folder / "reminders-unsaved.json";
}

KeptEntriesFile::~KeptEntriesFile()
{
    // Requesting stop wakes the stop-aware wait in `writeInBackground`. A text still pending is
    // written before the thread returns, because the wait checks its predicate before giving up.
    if (m_writer.joinable()) {
        m_writer.request_stop();
        m_writer.join();
    }
}

KeptEntriesRead KeptEntriesFile::load()
{
    // Holding the file mutex keeps any write from running during the read or the set-aside.
    std::lock_guard fileLock(m_fileMutex);
    // What could not be read is set aside, so that the next keep does not replace it; where
    // it can't be, the file is left as it is and never written over.
    auto setAside = [this]() -> std::pair<std::string, std::string> {
        std::string problem;
        const auto aside = moveAside(m_path, problem);
        // Set on each set-aside. While it is true, `write` refuses every text.
        m_unreadableInPlace = !aside;
        if (aside)
            return { aside->string(), "it was set aside as " + aside->string() };
        return { m_path.string(), "it could not be set aside: " + problem };
    };
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        // errno is saved at once, before logging or renaming can change it.
        const int error = errno;
        // A missing file means nothing was kept: no changes and no problem.
        if (error == ENOENT)
            return {};
        const auto [where, said] = setAside();
        logger().error("The reminders kept from the last run could not be read from "
            + m_path.string() + ": " + std::strerror(error) + "; " + said);
        // No changes, plus where the unreadable content now lies.
        return { {}, where };
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    std::vector<std::string> problems;
    auto changes = keptEntriesFromText(buffer.str(), problems);
    if (!changes) {
        const auto [where, said] = setAside();
        logger().error("The reminders kept from the last run could not be read: " + m_path.string()
            + " holds no such list; " + said);
        return { {}, where };
    }
    for (const std::string& problem : problems)
        logger().error("A reminder kept from the last run was left out of " + m_path.string() + ": "
            + problem);
    // A clean read leaves the file in place.
    if (problems.empty())
        return { std::move(*changes), std::nullopt };
    // What could not be read goes when the file is next written: the file as it was is kept
    // beside it first.
    const auto [where, said] = setAside();
    logger().error("The file they were kept in: " + said);
    return { std::move(*changes), where };
}

std::optional<std::string> KeptEntriesFile::keep(const std::vector<FailedReminderChange>& changes)
{
    {
        // A write not begun yet is older than this one: it never comes.
        std::lock_guard lock(m_pendingMutex);
        // Any text the background thread has not taken yet is dropped, so it cannot land after
        // this write. The notify lets `waitForWrites` recheck.
        m_pending.reset();
        m_pendingChanged.notify_all();
    }
    // One under way ends first.
    std::lock_guard fileLock(m_fileMutex);
    // An empty list removes the file instead of writing an empty document.
    return write(changes.empty() ? Text() : Text(keptEntriesText(changes)));
}

void KeptEntriesFile::keepSoon(const std::vector<FailedReminderChange>& changes)
{
    // Serialising happens before locking, so the pending mutex is held only briefly.
    Text text = changes.empty() ? Text() : Text(keptEntriesText(changes));
    std::lock_guard lock(m_pendingMutex);
    // Replaces any text not yet taken, so only the latest is ever written.
    m_pending = std::move(text);
    // The thread starts on the first call and runs until destruction.
    if (!m_writer.joinable())
        m_writer = std::jthread([this](std::stop_token stop) { writeInBackground(stop); });
    m_pendingChanged.notify_all();
}

void KeptEntriesFile::waitForWrites()
{
    std::unique_lock lock(m_pendingMutex);
    // Returns only once nothing waits and no write is in progress.
    m_pendingChanged.wait(lock, [this] { return !m_pending && !m_writing; });
}

void KeptEntriesFile::writeInBackground(std::stop_token stop)
{
    std::unique_lock lock(m_pendingMutex);
    while (true) {
        m_pendingChanged.wait(lock, stop, [this] { return m_pending.has_value(); });
        if (!m_pending)
            return; // stopped with nothing left to write
        // The thread takes the text and releases the pending mutex while writing, so `keepSoon`
        // never waits on the disk.
        Text text = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        {
            std::lock_guard fileLock(m_fileMutex);
            const auto problem = write(text);
            // A problem is logged only when it differs from the last one, and a recovery is logged
            // once.
            if (problem && problem != m_lastProblem)
                logger().error(
                    "What was typed and not saved yet could not be kept on disk: " + *problem);
            else if (!problem && m_lastProblem)
                logger().notice("What was typed and not saved yet is kept on disk again.");
            m_lastProblem = problem;
        }
        lock.lock();
        // Clearing the flag and notifying lets `waitForWrites` return.
        m_writing = false;
        m_pendingChanged.notify_all();
    }
}

std::optional<std::string> KeptEntriesFile::write(const Text& text)
{
    // Once an unreadable file could not be moved aside, nothing is written over it.
    if (m_unreadableInPlace)
        return m_path.string()
            + " holds what could not be read and could not be set aside; it "
              "is left as it is";
    if (!text) {
        std::error_code error;
        // With an error_code, removing a file that does not exist returns false without an error,
        // so an empty list with no file succeeds.
        std::filesystem::remove(m_path, error);
        if (error)
            return "cannot remove " + m_path.string() + ": " + error.message();
        return std::nullopt;
    }
    // Gives the problem that `writeFileAtomically` reports, or none.
    return writeFileAtomically(m_path, *text);
}

} // namespace tidemark
