// The memory of the board store's small blocks: records, their values, texts
// and child lists.
//
// A board holds millions of blocks of a few dozen bytes. They come from
// slabs of 64 KB, in size classes of eight bytes, with no header per block;
// a freed block goes on its class's list and is the next one handed out of
// that size, so that records which grow as they are filled reuse what they
// let go, and a board opened after one was closed reuses its blocks. The
// slabs stay with the process. Larger blocks are the heap's own.
#pragma once

#include <cstddef>

namespace qelpcb::arena {

void* Allocate(size_t bytes);
// bytes: what was asked for when the block was made.
void Free(void* block, size_t bytes) noexcept;

// Whether the bytes from p on, as many as asked, lie within one of this
// load's slabs (so that they can be read whatever p is: a handle from
// outside is looked at so).
bool HoldsBytes(const void* p, size_t bytes) noexcept;

// For containers whose elements live in the store's blocks.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace qelpcb::arena
