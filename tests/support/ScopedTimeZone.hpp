#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tidemark::test {

// Sets $TZ (the system's zone as the program reads it, anew at every look) for the life of the
// object, then puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* saved = std::getenv("TZ"))
            m_saved = saved;
        ::setenv("TZ", zone, 1);
    }
    ~ScopedTimeZone()
    {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
    }
    // Another zone, until the next change or the end of the object.
    void set(const char* zone) { ::setenv("TZ", zone, 1); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_saved;
};

} // namespace tidemark::test
