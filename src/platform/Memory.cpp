#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace memory {

void releaseFreedPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool populate(const void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (!begin || bytes == 0) return false;
    // Populating changes no byte, so the pages at the edges can be whole.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes + page - 1) / page * page;
    // Linux 5.14 and later; older kernels answer EINVAL and nothing changes.
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

}  // namespace memory
