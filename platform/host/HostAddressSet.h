// A set of object addresses for the stand-ins' stores: an open table of one
// word a slot, so that a handle or an interface from outside is checked
// before it is used (an import makes and frees objects by the hundred
// thousand). The table grows when live and removed slots together pass
// FillNum/FillDen of it, to RoomFactor times the live addresses; removed
// slots are dropped then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

template <size_t FillNum, size_t FillDen, size_t RoomFactor>
class AddressSet {
public:
    bool Contains(const void* p) const {
        if (slots_.empty()) return false;
        const uintptr_t key = reinterpret_cast<uintptr_t>(p);
        for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == key) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }
    void Insert(const void* p) {
        if ((used_ + 1) * FillDen > slots_.size() * FillNum) Grow();
        const uintptr_t key = reinterpret_cast<uintptr_t>(p);
        size_t gone = SIZE_MAX;
        for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == key) return;
            if (slots_[i] == kGone && gone == SIZE_MAX) gone = i;
            if (slots_[i] == kEmpty) {
                if (gone != SIZE_MAX) {
                    slots_[gone] = key;
                } else {
                    slots_[i] = key;
                    ++used_;
                }
                return;
            }
        }
    }
    void Erase(const void* p) {
        if (slots_.empty()) return;
        const uintptr_t key = reinterpret_cast<uintptr_t>(p);
        for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == key) {
                slots_[i] = kGone;
                return;
            }
            if (slots_[i] == kEmpty) return;
        }
    }

private:
    static constexpr uintptr_t kEmpty = 0, kGone = 1;
    size_t Slot(uintptr_t key) const {
        const uint64_t h = (static_cast<uint64_t>(key) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 20) & (slots_.size() - 1);
    }
    void Grow() {
        std::vector<uintptr_t> old;
        old.swap(slots_);
        size_t live = 0;
        for (uintptr_t k : old) live += k > kGone;
        size_t size = 64;
        while (size < (live + 1) * RoomFactor) size *= 2;
        slots_.assign(size, kEmpty);
        used_ = 0;
        for (uintptr_t k : old)
            if (k > kGone) Insert(reinterpret_cast<const void*>(k));
    }
    std::vector<uintptr_t> slots_;
    size_t used_ = 0;  // live and removed slots
};

}  // namespace host
