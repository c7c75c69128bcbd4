#pragma once
// The memory the program has freed but the allocator still holds, and
// fresh memory touched ahead of its first use.
#include <cstddef>

namespace memory {

// Gives the pages of freed memory back to the system, in every allocator
// arena (worker threads have their own). Costs about a millisecond: call it
// when the program has settled, not on every frame.
void releaseFreedPages();

// Writes a zero into every page of a range, so that its first use later
// meets no page fault (under some hypervisors a page's first touch costs a
// fault even when the kernel has the page ready). The range's bytes are
// lost: for fresh buffers whose every byte will be written anyway, on a
// worker thread.
void touchPages(void* begin, std::size_t bytes);

}  // namespace memory
