#pragma once

#include "platform/foundation/Date.hpp"
#include "settings/UserSettings.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

// What the two settings targets (through the files and in memory) compare the same way.
namespace tidemark::fuzz {

// Stored dates go through a number of seconds: they may move by a rounding step.
inline bool nearlyEqual(Date a, Date b)
{
    return std::chrono::abs(a - b) <= std::chrono::microseconds(1);
}

inline bool sameSettings(UserSettings a, const UserSettings& b)
{
    if (nearlyEqual(a.reminders.automaticRemoval.date, b.reminders.automaticRemoval.date))
        a.reminders.automaticRemoval.date = b.reminders.automaticRemoval.date;
    return a == b;
}

// JSON as one line, with text that is not UTF-8 replaced rather than thrown over.
inline std::string describe(const nlohmann::json& json)
{
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tidemark::fuzz
