// Pages taken into the heap ahead of need are there for the next large
// picture: touching a block of that size afterwards costs (almost) no fresh
// pages from the system.
#include <gtest/gtest.h>

#include <cstdlib>

#include <malloc.h>
#include <sys/resource.h>

#include "platform/Memory.h"

namespace {

long HeapWarmFaults() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

// Faults of writing every page of a fresh block of bytes.
long HeapWarmTouch(size_t bytes) {
    const long before = HeapWarmFaults();
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return -1;
    for (size_t i = 0; i < bytes; i += 4096) block[i] = 1;
    const long after = HeapWarmFaults();
    std::free(const_cast<unsigned char*>(block));
    return after - before;
}

} // namespace

TEST(HeapWarm, WarmedPagesServeTheNextLargeBlock) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is not the platform's own";
#else
    constexpr size_t kBlock = 16u * 1024u * 1024u;
    constexpr long kPages = static_cast<long>(kBlock / 4096);
    // Without warming, the block's pages come fresh from the system.
    malloc_trim(0);
    const long cold = HeapWarmTouch(kBlock);
    ASSERT_GT(cold, kPages / 2) << "the heap kept its pages: the test shows nothing here";
    malloc_trim(0);
    tme::PlatformHeapWarm(kBlock + kBlock / 2);
    const long warm = HeapWarmTouch(kBlock);
    EXPECT_LT(warm, kPages / 8) << cold << " faults cold";
    // Nothing is taken for a size the heap does not serve (mapped apart).
    malloc_trim(0);
    tme::PlatformHeapWarm(80u * 1024u * 1024u);
    EXPECT_GT(HeapWarmTouch(kBlock), kPages / 2);
    malloc_trim(0);
#endif
}
