#include "formats/base/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL
#endif
#endif

namespace memory {

void releaseFreedPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {
// Has the kernel map every whole page of a range, without changing a byte
// (Linux 5.14 and later; older kernels and other systems do nothing).
void prefaultPages(void* begin, std::size_t bytes, std::size_t page) {
#if defined(__linux__)
    // The kernel fills whole pages several times faster than a fault per page
    // does. In slices: each call holds the process's memory map lock, which
    // the other threads' faults wait for.
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    for (auto at = first; at < end; at += 64 * page)
        madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(64 * page, end - at), MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
    (void)page;
#endif
}
}  // namespace

void touchPages(void* begin, std::size_t bytes) {
    if (!begin || bytes == 0) return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    auto* bytesOf = static_cast<volatile unsigned char*>(begin);
    // The writes below then only map the pages.
    prefaultPages(begin, bytes, page);
    for (std::size_t at = 0; at < bytes; at += page) bytesOf[at] = 0;
    bytesOf[bytes - 1] = 0;
}

}  // namespace memory
