// Counts the physics library's live allocations, so a check can tell whether everything that was
// built has been released again. Start counting before the library allocates anything.
#pragma once

#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace bulletAllocations {

inline long live = 0;

inline void* allocate(size_t size) {
    ++live;
    return std::malloc(size);
}

inline void release(void* block) {
    --live;
    std::free(block);
}

inline void countFromNowOn() {
    btAlignedAllocSetCustom(allocate, release);
}

}  // namespace bulletAllocations
