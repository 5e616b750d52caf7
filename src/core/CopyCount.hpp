#pragma once

#include <atomic>
#include <compare>

namespace tidemark {

// A member that counts the copies made of the values holding it, over the whole process, one
// count for each `Tag`: what a path copies of a large value reads as a number in a test or a
// benchmark, where a time would only hint at it. It takes no room in its holder (declared
// `[[no_unique_address]]`), is equal to every other and so plays no part in comparisons, and
// may be copied on any thread. Moves are not counted.
template <class Tag> class CopyCount {
public:
    static long copies() noexcept { return s_copies.load(std::memory_order_relaxed); }

    CopyCount() = default;
    CopyCount(const CopyCount&) noexcept { count(); }
    CopyCount(CopyCount&&) noexcept = default;
    CopyCount& operator=(const CopyCount&) noexcept
    {
        count();
        return *this;
    }
    CopyCount& operator=(CopyCount&&) noexcept = default;

    friend bool operator==(const CopyCount&, const CopyCount&) noexcept { return true; }
    friend std::strong_ordering operator<=>(const CopyCount&, const CopyCount&) noexcept
    {
        return std::strong_ordering::equal;
    }

private:
    static void count() noexcept { s_copies.fetch_add(1, std::memory_order_relaxed); }
    inline static std::atomic<long> s_copies { 0 };
};

} // namespace tidemark
