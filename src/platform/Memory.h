#pragma once
// The memory the program has freed but the allocator still holds.
namespace memory {

// Gives the pages of freed memory back to the system, in every allocator
// arena (worker threads have their own). Costs about a millisecond: call it
// when the program has settled, not on every frame.
void releaseFreedPages();

}  // namespace memory
