#pragma once
// The memory the program has freed but the allocator still holds.
#include <cstddef>

namespace memory {

// Gives the pages of freed memory back to the system, in every allocator
// arena (worker threads have their own). Costs about a millisecond: call it
// when the program has settled, not on every frame.
void releaseFreedPages();

// Backs a range of fresh memory (heap or shared) with pages now, in one call
// to the kernel instead of a page fault per page at its first use, which a
// virtual machine makes costly. A hint: false where the system cannot.
bool populate(const void* begin, std::size_t bytes);

}  // namespace memory
