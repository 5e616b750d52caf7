#pragma once

// Hand-overs ThreadSanitizer cannot see. It sees the locks and atomics of code built with it
// only; where an object of ours reaches another thread through a library that is not (Qt's
// D-Bus thread letting go of a sent message, say), the giving thread calls handedOver(object)
// after its last write to it and the taking thread takenOver(object) before its first access.
// Use them only for a hand-over that library really makes, and prefer a lock of our own where
// one fits. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define TIDEMARK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TIDEMARK_THREAD_SANITIZER 1
#endif
#endif

#ifdef TIDEMARK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace tidemark::tsan {

inline void handedOver([[maybe_unused]] const void* object)
{
#ifdef TIDEMARK_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(object));
#endif
}

inline void takenOver([[maybe_unused]] const void* object)
{
#ifdef TIDEMARK_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(object));
#endif
}

} // namespace tidemark::tsan
