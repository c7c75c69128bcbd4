/*
 * Hands freed heap pages back to the system and backs a range with pages by writing to it.
 */
#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace memory {

void releaseFreedPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void touchPages(void* begin, std::size_t bytes) {
    if (!begin || bytes == 0) return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    auto* bytesOf = static_cast<volatile unsigned char*>(begin);
    for (std::size_t at = 0; at < bytes; at += page) bytesOf[at] = 0;
    // begin need not be page-aligned, so the last byte may lie on a page the loop's strides
    // missed.
    bytesOf[bytes - 1] = 0;
}

}  // namespace memory
