/*
 * Stores key and value pairs in buckets chosen by Hash and scanned in order. Lookups and changes
 * go through FindItem, and AddItem and DeleteItem keep the bucket counts and FCount in step. When
 * the average bucket grows too full, AddItem has Rehash spread the entries over more buckets,
 * which makes earlier bucket and index pairs invalid. ForEach therefore sets FLocked, and the
 * changing methods check it first. The iterator remembers a position, not a pointer, and reads
 * through the table at each call.
 */
#include "RT_HashTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// With 8 buckets the limit is 1843.2, so the 1844th entry makes the table grow to 16.
constexpr double cGrowthRatio = 230.4;  // entries per bucket before doubling

void HashAssert(bool condition, int line) {
    if (!condition) throw EAssertionFailed("Assertion failure (RT_HashTable, line " + std::to_string(line) + ")");
}

[[noreturn]] void RaiseLocked() { throw EListError("List is locked during an active ForEach"); }

// Sets a flag for the length of a scope and puts back its earlier value
// when the scope ends, also on exceptions (a nested walk does not unlock
// the outer one).
struct FlagScope {
    bool& flag;
    bool saved;
    explicit FlagScope(bool& f) : flag(f), saved(f) { flag = true; }
    ~FlagScope() { flag = saved; }
};

}  // namespace

// The table is still empty, so Rehash just allocates and reaches no virtual method. It leaves at
// least 8 buckets, which Hash and NeedsRehash rely on.
TCustomPointerBucketList::TCustomPointerBucketList(int32_t capacity) { Rehash(capacity); }

TCustomPointerBucketList::~TCustomPointerBucketList() {
    // Clear raises on a locked table, so the lock is lifted first, and no exception may leave a
    // destructor. Virtual calls made from here reach this class's versions, not overrides in a
    // derived class, whose part is already destroyed.
    try {
        FLocked = false;
        Clear();
    } catch (...) {
    }
}

int32_t TCustomPointerBucketList::BucketItemCount(int32_t bucket) const {
    if (bucket < 0 || bucket >= FBucketCount) return 0;
    return FBuckets[static_cast<size_t>(bucket)].Count;
}

void TCustomPointerBucketList::CheckNotLocked() const {
    if (FLocked) RaiseLocked();
}

void TCustomPointerBucketList::Rehash(int32_t capacity) {
    // Callers pass -1 to size the table for the entries it already holds.
    const int32_t n = capacity > FCount ? capacity : FCount;
    // Aims at about 128 entries per bucket; 896 is 7 * 128, the first count for which the formula
    // gives 8.
    int32_t c = n >= 896 ? n / 128 + 1 : MinBuckets;
    if (c > MaxBuckets) c = MaxBuckets;
    // Hash masks with the bucket count minus one, so the count must be a power of two. It is
    // rounded down, then doubled when that falls below 0.7 of the wanted number: capacity 1500
    // wants 12, and 8 / 12 is 0.67, so it gets 16; capacity 1300 wants 11 and stays at 8.
    int32_t b = static_cast<int32_t>(std::lround(std::pow(2.0, std::floor(std::log2(static_cast<double>(c))))));
    if (static_cast<double>(b) / c < 0.7) b *= 2;
    if (b > MaxBuckets) b = MaxBuckets;
    if (FBucketCount >= b) return;

    const int32_t oldCount = FCount;
    TBucketArray old;
    old.swap(FBuckets);
    FBuckets.resize(static_cast<size_t>(b));
    // Must be set before entries are added again, because Hash uses it. FCount restarts at 0 since
    // AddItem counts each entry anew.
    FBucketCount = b;
    FCount = 0;
    // Walking the old buckets in order keeps the insertion order: with the default Hash, a new
    // bucket draws its entries from a single old one.
    for (const TBucket& bucket : old)
        for (int32_t i = 0; i < bucket.Count; ++i) {
            const TBucketItem& item = bucket.Items[static_cast<size_t>(i)];
            AddItem(BucketFor(item.Key), item.Key, item.Data);
        }
    HashAssert(FCount == oldCount, __LINE__);
}

bool TCustomPointerBucketList::NeedsRehash() const {
    // At MaxBuckets this stays false, so the buckets simply get longer from there on.
    return FBucketCount < MaxBuckets && static_cast<double>(FCount) / FBucketCount > cGrowthRatio;
}

int32_t TCustomPointerBucketList::BucketFor(THashKey key) {
    // Hash can be overridden, so its result is checked before it is used as an index. The default
    // ignores the low 8 bits: with 8 buckets, 0x1200 to 0x12FF all land in bucket 2.
    const int32_t b = Hash(key);
    HashAssert(b >= 0 && b < FBucketCount, __LINE__);
    return b;
}

bool TCustomPointerBucketList::FindItem(THashKey key, int32_t& bucket, int32_t& index) {
    // Set on a miss as well, so the caller can pass it straight to AddItem; index is set on a hit
    // only.
    bucket = BucketFor(key);
    const TBucket& bk = FBuckets[static_cast<size_t>(bucket)];
    for (int32_t i = 0; i < bk.Count; ++i)
        if (bk.Items[static_cast<size_t>(i)].Key == key) {
            index = i;
            return true;
        }
    return false;
}

THashData TCustomPointerBucketList::AddItem(int32_t bucket, THashKey key, THashData data) {
    TBucket& bk = FBuckets[static_cast<size_t>(bucket)];
    const size_t length = bk.Items.size();
    if (length == static_cast<size_t>(bk.Count)) {
        // The allocated length goes 0, 4, 8, 12, 28, 44, 60, 76, 95 and then on by a quarter.
        size_t delta = length <= 8 ? 4 : length <= 64 ? 16 : length / 4;
        bk.Items.resize(length + delta, TBucketItem{0, 0});
    }
    bk.Items[static_cast<size_t>(bk.Count)] = TBucketItem{key, data};
    ++bk.Count;
    ++FCount;
    // The entry is stored and counted by now, so Rehash moves it with the others. Do not use bk,
    // or a position found earlier, after this point.
    if (NeedsRehash()) {
        const int32_t before = FBucketCount;
        Rehash(-1);
        HashAssert(FBucketCount != before, __LINE__);
    }
    return data;
}

THashData TCustomPointerBucketList::DeleteItem(int32_t bucket, int32_t index) {
    TBucket& bk = FBuckets[static_cast<size_t>(bucket)];
    // Copied first, because closing the gap overwrites the slot and the value is still to be
    // returned.
    const TBucketItem item = bk.Items[static_cast<size_t>(index)];
    ReleaseKey(item.Key);
    // While Clear runs, bucket counts and arrays stay as they are, which spares the shifting;
    // Clear resets them after its inner loop.
    if (!FClearing) {
        --bk.Count;
        // Swapping with an empty array gives the memory back, which clear() would not do.
        if (bk.Count == 0)
            TBucketItemArray().swap(bk.Items);
        else
            // The entries behind move down one place; the allocated length stays.
            std::move(bk.Items.begin() + index + 1, bk.Items.begin() + bk.Count + 1, bk.Items.begin() + index);
    }
    --FCount;
    if (NeedsRehash()) Rehash(-1);
    return item.Data;
}

THashData TCustomPointerBucketList::GetValue(THashKey key) {
    int32_t bucket, index;
    if (FindItem(key, bucket, index)) return FBuckets[static_cast<size_t>(bucket)].Items[static_cast<size_t>(index)].Data;
    if (!FUseDefault) throw EListError("GetValue for missing Key");
    return GetDefault(key);
}

void TCustomPointerBucketList::SetValue(THashKey key, THashData data) {
    CheckNotLocked();
    // Storing the default means removing the entry: with a default of 0, setting a key to 0
    // deletes it.
    const bool isDefault = RemovesDefaults() && FUseDefault && data == GetDefault(key);
    int32_t bucket, index;
    if (FindItem(key, bucket, index)) {
        if (isDefault) {
            // Remove releases both the stored key and the one passed in, and hands back the old
            // value for release.
            ReleaseData(Remove(key));
        } else {
            TBucketItem& item = FBuckets[static_cast<size_t>(bucket)].Items[static_cast<size_t>(index)];
            ReleaseData(item.Data);
            item.Data = data;
            // The entry keeps the key it was stored with, so the passed one is no longer needed.
            ReleaseKey(key);
        }
    } else if (isDefault) {
        // Nothing is stored in this case, so neither the key nor the value has an owner left.
        ReleaseKey(key);
        ReleaseData(data);
    } else {
        AddItem(bucket, key, data);
    }
}

bool TCustomPointerBucketList::Add(THashKey key, THashData data) {
    CheckNotLocked();
    int32_t bucket, index;
    // An existing entry keeps its value and the caller keeps the key. Unlike SetValue, Add also
    // stores a value equal to the default.
    if (FindItem(key, bucket, index)) return false;
    AddItem(bucket, key, data);
    return true;
}

THashData TCustomPointerBucketList::Remove(THashKey key) {
    CheckNotLocked();
    int32_t bucket, index;
    THashData result = 0;
    if (FindItem(key, bucket, index)) result = DeleteItem(bucket, index);
    // Releases the key used for the search, found or not; DeleteItem has already released the
    // stored one.
    ReleaseKey(key);
    return result;
}

bool TCustomPointerBucketList::Find(THashKey key, THashData& data) {
    int32_t bucket, index;
    const bool found = FindItem(key, bucket, index);
    // A miss leaves data as the caller had it, whereas TryGetValue fills in the default.
    if (found) data = FBuckets[static_cast<size_t>(bucket)].Items[static_cast<size_t>(index)].Data;
    ReleaseKey(key);
    return found;
}

bool TCustomPointerBucketList::TryGetValue(THashKey key, THashData& data) {
    int32_t bucket, index;
    const bool found = FindItem(key, bucket, index);
    data = found ? FBuckets[static_cast<size_t>(bucket)].Items[static_cast<size_t>(index)].Data : GetDefault(key);
    ReleaseKey(key);
    return found;
}

bool TCustomPointerBucketList::Exists(THashKey key) {
    int32_t bucket, index;
    const bool found = FindItem(key, bucket, index);
    ReleaseKey(key);
    return found;
}

void TCustomPointerBucketList::Clear() {
    CheckNotLocked();
    FlagScope clearing(FClearing);
    for (TBucket& bk : FBuckets) {
        // Goes from the last entry to the first, using the stored count, since DeleteItem does not
        // lower it during a clear. The bucket number comes from the position of bk in the array.
        for (int32_t i = bk.Count - 1; i >= 0; --i) DeleteItem(static_cast<int32_t>(&bk - FBuckets.data()), i);
        TBucketItemArray().swap(bk.Items);
        bk.Count = 0;
    }
}

std::unique_ptr<THashTableIterator> TCustomPointerBucketList::CreateIterator() {
    return std::make_unique<TBucketListIterator>(*this);
}

bool TCustomPointerBucketList::ForEach(const TBucketProc& proc, void* info) {
    FlagScope locked(FLocked);
    TBucketListIterator it(*this);
    bool continueWalk = true;
    while (continueWalk && it.Next()) {
        THashData data = it.Data();
        // The callback works on a copy of the value, which is written back even when it ends the
        // walk. info is passed by reference, so a pointer changed in one call is what the next
        // call sees.
        proc(info, it.Key(), data, continueWalk);
        it.SetData(data);
    }
    // True for an empty table as well; false means that the callback stopped the walk.
    return continueWalk;
}

// ---------------------------------------------------------------------------

TBucketListIterator::TBucketListIterator(TCustomPointerBucketList& map) : map_(map) {}

TBucketItem* TBucketListIterator::Current() {
    if (!hasCurrent_) return nullptr;
    // Looked up anew each time, so a reallocated bucket array does not leave a stale pointer
    // behind.
    return &map_.FBuckets[static_cast<size_t>(bucket_)].Items[static_cast<size_t>(item_)];
}

bool TBucketListIterator::Next() {
    if (Restart) {
        Restart = false;
        bucket_ = -1;
        item_ = -1;
    }
    hasCurrent_ = false;
    // After the end, bucket_ stays at the bucket count, so further calls keep answering false
    // until Rewind.
    if (bucket_ >= map_.FBucketCount) return false;
    for (;;) {
        if (bucket_ < 0) bucket_ = 0;
        ++item_;
        if (item_ < map_.FBuckets[static_cast<size_t>(bucket_)].Count) {
            hasCurrent_ = true;
            return true;
        }
        // Reached when the bucket is empty or used up; the loop then tries the next one from its
        // start.
        ++bucket_;
        item_ = -1;
        if (bucket_ >= map_.FBucketCount) return false;
    }
}

THashData TBucketListIterator::Data() {
    TBucketItem* item = Current();
    // Gives 0 before the first Next and after the end, which looks the same as a stored 0; the
    // result of Next tells them apart.
    return item ? item->Data : 0;
}

THashKey TBucketListIterator::Key() {
    TBucketItem* item = Current();
    return item ? item->Key : 0;
}

void TBucketListIterator::SetData(THashData value) {
    TBucketItem* item = Current();
    if (!item) throw EEOFException("");
    item->Data = value;
}
