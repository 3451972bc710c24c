/*
 * Adds sorted insertion and binary search to a plain pointer list. AddObject gets its position
 * from Find, so the order holds only while items enter that way and their keys stay unchanged.
 */
#include "RT_AdvancedList.h"

TAdvancedList::TAdvancedList() : TAdvancedList(16) {}

TAdvancedList::TAdvancedList(int capacity) { SetCapacity(capacity); }

TAdvancedList::TAdvancedList(TCompare compare, int capacity, TDuplicates duplicates)
    : duplicates_(duplicates), compare_(compare) {
    SetCapacity(capacity);
}

int32_t TAdvancedList::Compare(void* item1, void* item2) const { return compare_ ? compare_(item1, item2) : 0; }

bool TAdvancedList::Find(void* item, int& index) const {
    if (!compare_) return false;
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        // Added as unsigned, so the sum cannot overflow int.
        const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
        const int32_t c = compare_(items_[static_cast<size_t>(mid)], item);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                // Setting lo to mid ends the loop, as hi is already mid - 1. For 5 in {3, 5, 5, 5,
                // 9}, dupIgnore stops at index 2, while dupAccept goes on to index 1.
                found = true;
                // Under dupAccept the search goes on to the left, to the
                // first of the run of equal items.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TAdvancedList::AddObject(void* item) {
    if (!item) return -1;
    // Stays the append position when there is no compare routine.
    int index = Count();
    if (compare_ && Find(item, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError("Attempt to add duplicate value");
    }
    Insert(index, item);
    return index;
}

void TAdvancedList::ForEach(const std::function<void(void* item)>& proc) const {
    for (int i = 0; i < Count(); ++i) proc(items_[static_cast<size_t>(i)]);
}

void TAdvancedList::FreeItemsAndClear(void (*freeItem)(void* item)) {
    ForEach([freeItem](void* item) {
        if (item) freeItem(item);
    });
    Clear();
}

int TAdvancedList::CompareIntegers(void* a, void* b) {
    const int32_t x = static_cast<int32_t>(reinterpret_cast<intptr_t>(a));
    const int32_t y = static_cast<int32_t>(reinterpret_cast<intptr_t>(b));
    // Compared, not subtracted, because a difference could overflow.
    return x == y ? 0 : (x > y ? 1 : -1);
}
