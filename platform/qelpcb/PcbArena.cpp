#include "PcbArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace qelpcb::arena {

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kLargest = 512;
constexpr size_t kClasses = kLargest / kGrain + 1;
// Small enough to come from the heap itself rather than from a mapping of
// its own: mappings would take the address ranges that a library unloaded
// and loaded again is given.
constexpr size_t kSlabSize = size_t{64} << 10;

struct Pool {
    void* free[kClasses] = {};
    char* next = nullptr;  // the rest of the newest slab
    char* end = nullptr;
    std::vector<void*> slabs;  // kept reachable for leak checkers
    std::vector<uintptr_t> starts;  // the slabs' first bytes, in address order
    uintptr_t lowest = UINTPTR_MAX, highest = 0;  // all slabs lie within
    uintptr_t lastFound = 0;  // the slab of the last address found in one
};

// Made on first use and never freed: blocks may go after other statics.
Pool* pool = nullptr;

size_t ClassOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

// A new slab is filled from its start within moments: its pages are made
// present in one call rather than each at its first touch (a fault a page,
// which costs more than the page itself on a virtual machine). Nothing
// changes where the system cannot.
void Prefault(void* slab, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(slab) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(slab) + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)slab;
    (void)bytes;
#endif
}

}  // namespace

void* Allocate(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) return ::operator new(bytes);
    if (!pool) pool = new Pool;
    const size_t c = ClassOf(bytes);
    if (void* block = pool->free[c]) {
        pool->free[c] = *static_cast<void**>(block);
        return block;
    }
    const size_t size = c * kGrain;
    if (static_cast<size_t>(pool->end - pool->next) < size) {
        // What is left of the slab (less than a block) stays unused.
        pool->slabs.reserve(pool->slabs.size() + 1);
        pool->starts.reserve(pool->starts.size() + 1);
        void* slab = std::malloc(kSlabSize);
        if (!slab) throw std::bad_alloc();
        Prefault(slab, kSlabSize);
        pool->slabs.push_back(slab);
        const uintptr_t start = reinterpret_cast<uintptr_t>(slab);
        pool->starts.insert(std::upper_bound(pool->starts.begin(), pool->starts.end(), start), start);
        pool->lowest = std::min(pool->lowest, start);
        pool->highest = std::max(pool->highest, start + kSlabSize);
        pool->next = static_cast<char*>(slab);
        pool->end = pool->next + kSlabSize;
    }
    void* block = pool->next;
    pool->next += size;
    return block;
}

void Free(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    // A block made before this library was last loaded (a document that
    // outlived it) belongs to no list of this load: it is left as it is.
    if (!pool) return;
    const size_t c = ClassOf(bytes);
    *static_cast<void**>(block) = pool->free[c];
    pool->free[c] = block;
}

bool HoldsBytes(const void* p, size_t bytes) noexcept {
    if (!pool || bytes > kSlabSize) return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at < pool->lowest || at >= pool->highest) return false;
    // Addresses asked for in a row mostly lie in one slab.
    if (pool->lastFound && at >= pool->lastFound && at - pool->lastFound <= kSlabSize - bytes) return true;
    // The last slab starting at or before the address.
    auto it = std::upper_bound(pool->starts.begin(), pool->starts.end(), at);
    if (it == pool->starts.begin()) return false;
    const uintptr_t start = *(it - 1);
    if (at - start > kSlabSize - bytes) return false;
    pool->lastFound = start;
    return true;
}

}  // namespace qelpcb::arena
