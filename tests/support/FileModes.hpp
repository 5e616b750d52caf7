#pragma once

#include <filesystem>

#include <sys/stat.h>
#include <sys/types.h>

// Files on disk and their modes, for the tests that hold what the program keeps private.
namespace tidemark::test {

// The most permissive umask (000) while it lives: what a file is made with then is its own
// mode, not what the umask left of it. The test's own umask comes back after.
class PermissiveUmask {
public:
    PermissiveUmask()
        : m_saved(::umask(0))
    {
    }
    ~PermissiveUmask() { ::umask(m_saved); }
    PermissiveUmask(const PermissiveUmask&) = delete;
    PermissiveUmask& operator=(const PermissiveUmask&) = delete;

private:
    mode_t m_saved;
};

// The permission bits of `path` (links not followed), or -1 when it is missing.
inline int fileMode(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace tidemark::test
