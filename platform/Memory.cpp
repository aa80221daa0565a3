#include "platform/Memory.h"

#include <csignal>

#include <malloc.h>

namespace tme {

void PlatformMemorySetup() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tme
