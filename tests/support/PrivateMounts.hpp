#pragma once

#include <filesystem>
#include <string>

namespace tidemark::test {

// Disks that really refuse what is written to them: a small tmpfs that fills, or one mounted
// read-only, each mounted in a private mount namespace (`unshare -m`), where a test may mount
// what it needs without touching the machine's mounts. Making one takes root: elsewhere the
// test is skipped and says so.

// Runs the current test again in a copy of this program inside a private mount namespace, and
// fails here with the copy's output when it fails there. True when the copy ran it (or it was
// skipped): the caller returns. False inside the copy, where the caller goes on with the test.
//
//     if (test::ranInPrivateMounts())
//         return;
//     test::SmallDisk disk("512k");
bool ranInPrivateMounts();

// A small tmpfs of its own, mounted in a fresh folder (inside the private namespace), and
// unmounted with it.
class SmallDisk {
public:
    // `size` as mount(8) takes it ("512k").
    explicit SmallDisk(const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void remount(bool readOnly);

    // Writes a filler file until the disk refuses another byte; returns its path. Removing it
    // makes room again.
    std::filesystem::path fill();

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace tidemark::test
