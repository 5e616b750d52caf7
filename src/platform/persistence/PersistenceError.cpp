/*
 * Builds the reminder store's errors: the constructor adds nonzero SQLite and system codes to the
 * details, the system one with its `strerror` text, and `userInfoDescription` renders the details
 * as one line.
 */
#include "platform/persistence/PersistenceError.hpp"

#include <cstring>

namespace tidemark {

PersistenceError::PersistenceError(Code code, const std::string& description,
    std::map<std::string, std::string> userInfo, int sqliteCode, int systemErrno)
    : std::runtime_error(description)
    , m_code(code)
    , m_userInfo(std::move(userInfo))
    , m_sqliteCode(sqliteCode)
    , m_systemErrno(systemErrno)
{
    if (m_sqliteCode != 0)
        m_userInfo.emplace("sqliteCode", std::to_string(m_sqliteCode));
    if (m_systemErrno != 0)
        m_userInfo.emplace(
            "errno", std::to_string(m_systemErrno) + " (" + std::strerror(m_systemErrno) + ")");
}

std::string PersistenceError::userInfoDescription() const
{
    std::string text = "{";
    bool first = true;
    // The details are a `std::map`, so keys come out in alphabetical order; with no details the
    // result is "{}".
    for (const auto& [key, value] : m_userInfo) {
        if (!first)
            text += "; ";
        first = false;
        text += key + " = " + value;
    }
    return text + "}";
}

} // namespace tidemark
