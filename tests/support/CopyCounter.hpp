#pragma once

namespace tidemark::test {

// A value that counts the copies made of it, for showing how many times a path copies
// what it passes on. Moves are not counted.
struct CopyCounter {
    inline static int copies = 0;

    CopyCounter() = default;
    CopyCounter(const CopyCounter&) { ++copies; }
    CopyCounter(CopyCounter&&) noexcept = default;
    CopyCounter& operator=(const CopyCounter&)
    {
        ++copies;
        return *this;
    }
    CopyCounter& operator=(CopyCounter&&) noexcept = default;
    bool operator==(const CopyCounter&) const { return true; }
};

} // namespace tidemark::test
