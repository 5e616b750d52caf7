#include "reminders/KeptEntries.hpp"

#include "platform/foundation/PrivateFiles.hpp"
#include "platform/logging/LogCategories.hpp"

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

constexpr int fileVersion = 1;

const char* operationName(Operation operation)
{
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
    for (const auto& [name, value] : fields) {
        if (*value)
            out[name] = **value;
    }
    return out;
}

DateComponents componentsFrom(const json& in)
{
    DateComponents components;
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

json entryJson(const FailedReminderChange& change)
{
    const AnyReminder& reminder = change.reminder;
    json out = {
        { "operation", operationName(change.operation) },
        { "id", reminder.id },
        { "title", reminder.title },
        { "error",
            { { "description", change.error.description }, { "message", change.error.message } } },
    };
    if (change.act)
        out["act"] = actName(*change.act);
    if (reminder.startDateComponents)
        out["start"] = componentsJson(*reminder.startDateComponents);
    if (reminder.dueDateComponents)
        out["due"] = componentsJson(*reminder.dueDateComponents);
    if (reminder.listID)
        out["listID"] = *reminder.listID;
    if (reminder.completionDate)
        out["completionDate"] = timeIntervalSince1970(*reminder.completionDate);
    return out;
}

// One entry; throws for one that can't be read (nlohmann's exceptions and invalid_argument).
FailedReminderChange entryFrom(const json& in)
{
    FailedReminderChange change;
    const auto operation = operationNamed(in.at("operation").get<std::string>());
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
    if (reminder.id.empty())
        throw std::invalid_argument("an empty id");
    reminder.title = in.at("title").get<std::string>();
    if (in.contains("start"))
        reminder.startDateComponents = componentsFrom(in.at("start"));
    if (in.contains("due"))
        reminder.dueDateComponents = componentsFrom(in.at("due"));
    if (in.contains("listID"))
        reminder.listID = in.at("listID").get<std::string>();
    if (in.contains("completionDate")) {
        reminder.completionDate
            = checkedDateFromTimeIntervalSince1970(in.at("completionDate").get<double>());
        if (!reminder.completionDate)
            throw std::invalid_argument("a completion date out of range");
    }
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
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

// Moves `path` aside under a name no file has; the new path, or none (`problem` says why).
std::optional<std::filesystem::path> moveAside(
    const std::filesystem::path& path, std::string& problem)
{
    const std::string stamp = utcStamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path aside = path;
        aside += "." + stamp + (attempt > 0 ? "-" + std::to_string(attempt) : "") + ".unreadable";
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

std::vector<FailedReminderChange> KeptEntriesFile::load()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        // Set aside all the same, so that the next end's keep does not replace it.
        std::string problem;
        const auto aside = moveAside(m_path, problem);
        m_unreadableInPlace = !aside;
        logger().error("The reminders kept from the last run could not be read from "
            + m_path.string() + ": " + std::strerror(error)
            + (aside ? "; it was set aside as " + aside->string()
                     : "; it could not be set aside: " + problem));
        return {};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::vector<std::string> problems;
    auto changes = keptEntriesFromText(buffer.str(), problems);
    if (!changes) {
        std::string problem;
        const auto aside = moveAside(m_path, problem);
        m_unreadableInPlace = !aside;
        if (aside)
            logger().error("The reminders kept from the last run could not be read: "
                + m_path.string() + " holds no such list; it was set aside as " + aside->string());
        else
            logger().error(
                "The reminders kept from the last run could not be read: " + m_path.string()
                + " holds no such list, and it could not be set aside: " + problem);
        return {};
    }
    for (const std::string& problem : problems)
        logger().error("A reminder kept from the last run was left out of " + m_path.string() + ": "
            + problem);
    if (!problems.empty()) {
        // What could not be read goes when the file is next written: the file as it was is
        // kept beside it first.
        std::string problem;
        const auto aside = moveAside(m_path, problem);
        m_unreadableInPlace = !aside;
        if (aside)
            logger().error("The file they were kept in was set aside as " + aside->string());
        else
            logger().error("The file they were kept in could not be set aside: " + problem);
    }
    return std::move(*changes);
}

std::optional<std::string> KeptEntriesFile::keep(const std::vector<FailedReminderChange>& changes)
{
    if (m_unreadableInPlace)
        return m_path.string()
            + " holds what could not be read and could not be set aside; it "
              "is left as it is";
    if (changes.empty()) {
        std::error_code error;
        std::filesystem::remove(m_path, error);
        if (error)
            return "cannot remove " + m_path.string() + ": " + error.message();
        return std::nullopt;
    }
    return writeFileAtomically(m_path, keptEntriesText(changes));
}

} // namespace tidemark
