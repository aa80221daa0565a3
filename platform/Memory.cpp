#include "platform/Memory.h"

#include <cstdlib>
#include <csignal>
#include <cstring>

#include <malloc.h>

namespace tme {

void PlatformMemorySetup() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    std::signal(SIGXFSZ, SIG_IGN);
}

void PlatformHeapWarm(size_t bytes) {
#if defined(__GLIBC__)
    // One block from the heap, every page written once, given back: the
    // pages stay with the process (below the trim threshold) for the
    // pictures that come next.
    if (bytes == 0 || bytes >= 64u * 1024u * 1024u) return;
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return;
    for (size_t i = 0; i < bytes; i += 4096) block[i] = 0;
    std::free(const_cast<unsigned char*>(block));
#else
    (void)bytes;
#endif
}

} // namespace tme
