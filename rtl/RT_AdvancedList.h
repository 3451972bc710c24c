// TAdvancedList: the ordered list of object references of the readers and
// data models.
//
// With a compare routine the list keeps its items sorted and finds them by
// binary search, with a rule for equal items (TDuplicates: dupIgnore keeps
// the item already there, dupAccept inserts next to its equals, dupError
// raises); without one it is a plain list that appends. Items are never
// null. The list does not own its items unless its owner frees them with
// FreeItemsAndClear.
#pragma once

#include <cstdint>
#include <functional>

#include "Classes.h"

class TAdvancedList : public TList {
public:
    // The compare routine: the list's item first, the item being placed
    // second; negative when the first orders before the second.
    using TCompare = TListSortCompare;

    // Create: no compare routine, dupAccept, capacity 16.
    TAdvancedList();
    // CreateWithCapacity: no compare routine, dupAccept.
    explicit TAdvancedList(int capacity);
    // CreateSorted.
    TAdvancedList(TCompare compare, int capacity, TDuplicates duplicates);

    // Places the item and answers its index: -1 for a null item; the index
    // of the equal item already there when duplicates are ignored. Raises
    // EListError "Attempt to add duplicate value" under dupError, leaving the
    // list unchanged.
    int AddObject(void* item);
    // Binary search: true and the index of an equal item (under dupAccept
    // the first of a run of equals); false and the insertion point when
    // there is none; false with index untouched without a compare routine.
    bool Find(void* item, int& index) const;
    // The compare routine's answer, 0 without one.
    int32_t Compare(void* item1, void* item2) const;
    // Calls proc for every item from index 0 upward; the count is read again
    // after each call.
    void ForEach(const std::function<void(void* item)>& proc) const;

    // Frees every non-null item as a T, in index order, then empties the list.
    template <class T>
    void FreeItemsAndClear() {
        ForEach([](void* item) {
            if (item) delete static_cast<T*>(item);
        });
        Clear();
    }
    // The same with the owner's own free routine.
    void FreeItemsAndClear(void (*freeItem)(void* item));

    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    TCompare CompareRoutine() const { return compare_; }

    // A compare routine for items that are signed 32-bit numbers.
    static int CompareIntegers(void* a, void* b);

private:
    TDuplicates duplicates_ = dupAccept;
    TCompare compare_ = nullptr;
};
