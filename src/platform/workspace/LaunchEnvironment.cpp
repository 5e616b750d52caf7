/*
 * Keeps one copy of the process environment, taken under a mutex the first time
 * rememberLaunchEnvironment runs. Programs started later get that copy, or the environment as it
 * now stands if no copy was taken, with the startup-notification identifier and activation token
 * entries dropped. Both public functions share the one mutex and optional, so a second call to
 * rememberLaunchEnvironment never replaces the first copy.
 */
#include "platform/workspace/LaunchEnvironment.hpp"

#include <mutex>
#include <optional>
#include <string_view>

#include <unistd.h> // environ, which glibc declares where _GNU_SOURCE is defined (g++ defines it)

namespace tidemark {

namespace {

std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::vector<std::string>>& remembered()
{
    static std::optional<std::vector<std::string>> environment;
    return environment;
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

bool isFor(std::string_view entry, std::string_view name)
{
    // Matches only a whole NAME followed by '=': "DESKTOP_STARTUP_IDX=1" and a bare
    // "DESKTOP_STARTUP_ID" without '=' both fail.
    return entry.size() > name.size() && entry.substr(0, name.size()) == name
        && entry[name.size()] == '=';
}

} // namespace

void rememberLaunchEnvironment()
{
    std::lock_guard lock(guard());
    if (!remembered())
        remembered() = currentEnvironment();
}

std::vector<std::string> launchEnvironment()
{
    std::lock_guard lock(guard());
    return environmentPassedOn(remembered() ? *remembered() : currentEnvironment());
}

std::vector<std::string> environmentPassedOn(const std::vector<std::string>& environment)
{
    std::vector<std::string> passed;
    passed.reserve(environment.size());
    for (const std::string& entry : environment) {
        if (isFor(entry, "DESKTOP_STARTUP_ID") || isFor(entry, "XDG_ACTIVATION_TOKEN"))
            continue;
        passed.push_back(entry);
    }
    return passed;
}

} // namespace tidemark
