// The reader's own memory functions (DecoderMemory.h). One thread only: the
// reader and each decoding process have a single thread.
//
// Blocks come in size classes (steps of 16 bytes up to 256, then four to
// each doubling) from regions mapped from the system, each block with a head
// of 16 bytes before it (a mark, its class and the way back to its start);
// a freed block goes on the free list of its class and serves the next block
// of that class. A region is used from its start, never given back.
#include "picturereader/DecoderMemory.h"

#include <sys/mman.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kAlign = 16;
constexpr uint32_t kMark = 0x4B4C4254u;
struct Head {
    uint32_t Mark;
    uint32_t Class;
    uint64_t Back;  // from the block's start to the memory handed out
};
static_assert(sizeof(Head) == kAlign);

// 16 steps of 16 bytes, then 4 to each doubling up to 2^40 bytes.
constexpr int kClasses = 16 + 4 * 32;
constexpr size_t kReaderRegion = 16u << 20;
constexpr int kRegions = 16;

struct Region {
    char* Base = nullptr;
    size_t Size = 0;
    size_t Used = 0;
};

struct Heap {
    size_t Sizes[kClasses] = {};
    Region Regions[kRegions];
    int Count = 0;
    void* Free[kClasses] = {};
    // The last block came from a region's unused part (cleared).
    bool Fresh = false;
    // A decoding process: no region is added but the two it asks for.
    bool Decoder = false;
    size_t Prepared = 0;
    // The free lists' links are kept mixed with this, and checked when
    // followed: a link a write past a block changed ends the process.
    uintptr_t Key = 0;
};

Heap& TheHeap() {
    static Heap heap;
    if (heap.Sizes[0] == 0) {
        int c = 0;
        for (size_t s = 16; s <= 256; s += 16) heap.Sizes[c++] = s;
        for (size_t base = 256; c < kClasses; base *= 2)
            for (int q = 1; q <= 4 && c < kClasses; ++q) heap.Sizes[c++] = base + base * static_cast<size_t>(q) / 4;
    }
    return heap;
}

// The smallest class of at least n bytes; -1 when none.
int ClassOf(const Heap& h, size_t n) {
    if (n <= 256) return n == 0 ? 0 : static_cast<int>((n + 15) / 16) - 1;
    int lo = 16, hi = kClasses - 1;
    if (h.Sizes[hi] < n) return -1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (h.Sizes[mid] >= n) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

char* RegionMap(size_t bytes) {
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return m == MAP_FAILED ? nullptr : static_cast<char*>(m);
}

bool RegionAdd(Heap& h, char* base, size_t size) {
    if (!base || h.Count == kRegions) return false;
    h.Regions[h.Count++] = Region{base, size, 0};
    return true;
}

char* Bump(Heap& h, size_t size) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < h.Count; ++i) {
            Region& r = h.Regions[i];
            if (r.Size - r.Used >= size) {
                char* start = r.Base + r.Used;
                r.Used += size;
                return start;
            }
        }
        // The reader adds regions as it needs them.
        if (pass > 0 || h.Decoder) break;
        const size_t bytes = size > kReaderRegion ? (size + 4095) / 4096 * 4096 : kReaderRegion;
        if (!RegionAdd(h, RegionMap(bytes), bytes)) break;
    }
    return nullptr;
}

bool Owns(const Heap& h, const char* start, size_t size) {
    for (int i = 0; i < h.Count; ++i) {
        const Region& r = h.Regions[i];
        if (start >= r.Base && start < r.Base + r.Used && size <= static_cast<size_t>(r.Base + r.Used - start)) return true;
    }
    return false;
}

void* Take(size_t n, size_t align) {
    Heap& h = TheHeap();
    if (align < kAlign) align = kAlign;
    if (n > (SIZE_MAX >> 2) || align > (SIZE_MAX >> 4)) return nullptr;
    const int c = ClassOf(h, n + sizeof(Head) + (align - kAlign));
    if (c < 0) return nullptr;
    char* start;
    if (h.Free[c]) {
        start = static_cast<char*>(h.Free[c]);
        uintptr_t link = 0;
        std::memcpy(&link, start, sizeof link);
        link ^= h.Key;
        char* next = reinterpret_cast<char*>(link);
        if (next && ((link & (kAlign - 1)) != 0 || !Owns(h, next, h.Sizes[c]))) __builtin_trap();
        h.Free[c] = next;
        h.Fresh = false;
    } else {
        start = Bump(h, h.Sizes[c]);
        if (!start) return nullptr;
        h.Fresh = true;
    }
    const uintptr_t p = (reinterpret_cast<uintptr_t>(start) + sizeof(Head) + align - 1) & ~(uintptr_t(align) - 1);
    Head* head = reinterpret_cast<Head*>(p - sizeof(Head));
    head->Mark = kMark;
    head->Class = static_cast<uint32_t>(c);
    head->Back = p - reinterpret_cast<uintptr_t>(start);
    return reinterpret_cast<void*>(p);
}

// The head of a block handed out, null for memory that is none.
Head* HeadOf(void* p) {
    Head* head = reinterpret_cast<Head*>(static_cast<char*>(p) - sizeof(Head));
    if (head->Mark != kMark || head->Class >= kClasses) return nullptr;
    return head;
}

size_t Usable(const Heap& h, const Head& head) {
    return h.Sizes[head.Class] - head.Back;
}

void Give(void* p) {
    if (!p) return;
    Heap& h = TheHeap();
    Head* head = HeadOf(p);
    if (!head) return;
    char* start = static_cast<char*>(p) - head->Back;
    // A block of the reader's, freed in a decoding process, is left alone.
    if (!Owns(h, start, h.Sizes[head->Class])) return;
    const uint32_t c = head->Class;
    head->Mark = 0;
    const uintptr_t link = reinterpret_cast<uintptr_t>(h.Free[c]) ^ h.Key;
    std::memcpy(start, &link, sizeof link);
    h.Free[c] = start;
}

bool PowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

} // namespace

namespace tme::picturereader {

bool DecoderMemoryOwn(size_t bytes) {
    Heap& h = TheHeap();
    char* base = RegionMap(bytes);
    if (!base) return false;
    ::madvise(base, bytes, MADV_HUGEPAGE);
    h.Count = 0;
    for (void*& f : h.Free) f = nullptr;
    if (::getrandom(&h.Key, sizeof h.Key, GRND_NONBLOCK) != sizeof h.Key)
        h.Key = reinterpret_cast<uintptr_t>(base) * 0x9E3779B97F4A7C15ull;
    h.Decoder = true;
    h.Prepared = 0;
    return RegionAdd(h, base, bytes);
}

bool DecoderMemoryPrepare(size_t bytes) {
    Heap& h = TheHeap();
    if (!h.Decoder || h.Count == 0 || h.Prepared >= h.Regions[0].Size) return false;
    const size_t to = std::min(h.Regions[0].Size, h.Prepared + bytes);
    volatile char* base = h.Regions[0].Base;
    for (size_t at = h.Prepared; at < to; at += 4096) base[at] = 0;
    h.Prepared = to;
    return true;
}

void DecoderMemoryGrow(size_t bytes) {
    Heap& h = TheHeap();
    for (bytes &= ~size_t(4095); bytes >= (1u << 20); bytes /= 2)
        if (char* base = RegionMap(bytes)) {
            RegionAdd(h, base, bytes);
            return;
        }
}

} // namespace tme::picturereader

extern "C" {

void* malloc(size_t n) {
    void* p = Take(n, kAlign);
    if (!p) errno = ENOMEM;
    return p;
}

void free(void* p) { Give(p); }

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t n = count * size;
    void* p = Take(n, kAlign);
    if (!p) {
        errno = ENOMEM;
        return nullptr;
    }
    if (!TheHeap().Fresh) std::memset(p, 0, n);
    return p;
}

void* realloc(void* p, size_t n) {
    if (!p) return malloc(n);
    if (n == 0) {
        free(p);
        return nullptr;
    }
    Heap& h = TheHeap();
    Head* head = HeadOf(p);
    if (!head) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t usable = Usable(h, *head);
    if (n <= usable) return p;
    void* q = Take(n, kAlign);
    if (!q) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(q, p, usable);
    Give(p);
    return q;
}

void* reallocarray(void* p, size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, count * size);
}

int posix_memalign(void** out, size_t align, size_t n) {
    if (!PowerOfTwo(align) || align % sizeof(void*) != 0) return EINVAL;
    void* p = Take(n, align);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc(size_t align, size_t n) {
    if (!PowerOfTwo(align)) {
        errno = EINVAL;
        return nullptr;
    }
    void* p = Take(n, align);
    if (!p) errno = ENOMEM;
    return p;
}

void* memalign(size_t align, size_t n) { return aligned_alloc(align, n); }

void* valloc(size_t n) { return aligned_alloc(4096, n); }

void* pvalloc(size_t n) { return aligned_alloc(4096, (n + 4095) / 4096 * 4096); }

size_t malloc_usable_size(void* p) {
    if (!p) return 0;
    Head* head = HeadOf(p);
    return head ? Usable(TheHeap(), *head) : 0;
}

} // extern "C"
