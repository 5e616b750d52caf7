/*
 * Gives glibc's freed heap pages back to the system; does nothing elsewhere.
 */
#include "platform/foundation/Memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tidemark {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Pad 0 keeps no spare bytes at the heap's top.
    malloc_trim(0);
#endif
}

} // namespace tidemark
