// A map from 32-bit keys (layer values) to pointer-sized values.
//
// TCustomPointerBucketList keeps its entries in a power-of-two number of
// buckets (8 to 4096); each bucket is an array of key/value pairs scanned
// linearly, in insertion order. A missing key reads as the default value,
// and entries whose value equals the default are not stored, so the map
// works as a sparse table over a large key space.
//
// The walk order (bucket 0 upward, each bucket in insertion order) is part
// of the contract: the string form of layer sets depends on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SysUtils.h"

// Raised by an iterator asked to change the value of no entry.
QUORIN_EXCEPTION_CLASS(EEOFException, Exception);

using THashKey = uint32_t;
// Values are pointer-sized so that a value can also hold an object.
using THashData = intptr_t;

struct TBucketItem {
    THashKey Key;
    THashData Data;
};
// Its size is the allocated length; a bucket's Count says how many are live.
using TBucketItemArray = std::vector<TBucketItem>;

struct TBucket {
    int32_t Count = 0;
    TBucketItemArray Items;
};
using TBucketArray = std::vector<TBucket>;

class THashTableIterator {
public:
    THashTableIterator() = default;
    virtual ~THashTableIterator() = default;
    THashTableIterator(const THashTableIterator&) = delete;
    THashTableIterator& operator=(const THashTableIterator&) = delete;

    virtual THashData Data() = 0;
    virtual void SetData(THashData value) = 0;
    virtual THashKey Key() = 0;
    virtual bool Next() = 0;

    // The next Next goes to the first entry.
    void Rewind() { Restart = true; }
    bool First() { Rewind(); return Next(); }

    bool Restart = true;
};

class THashTableBase {
public:
    THashTableBase() = default;
    virtual ~THashTableBase() = default;
    THashTableBase(const THashTableBase&) = delete;
    THashTableBase& operator=(const THashTableBase&) = delete;

    virtual bool KeysEqual(THashKey a, THashKey b) { return a == b; }
    virtual void ReleaseKey(THashKey /*key*/) {}
    virtual THashData GetValue(THashKey key) = 0;
    virtual void SetValue(THashKey key, THashData data) = 0;
    virtual void Clear() = 0;
    virtual bool Add(THashKey key, THashData data) = 0;
    virtual THashData Remove(THashKey key) = 0;
    virtual bool Find(THashKey key, THashData& data) = 0;
    virtual std::unique_ptr<THashTableIterator> CreateIterator() = 0;

    int32_t Count() const { return FCount; }

protected:
    int32_t FCount = 0;
};

// The ForEach callback: info as given to ForEach, the entry's key, its value
// (a changed value is written back) and whether to go on (preset to true).
using TBucketProc = std::function<void(void*& info, THashKey key, THashData& data, bool& continueWalk)>;

class TCustomPointerBucketList : public THashTableBase {
public:
    static constexpr int32_t MinBuckets = 8;
    static constexpr int32_t MaxBuckets = 4096;

    explicit TCustomPointerBucketList(int32_t capacity);
    ~TCustomPointerBucketList() override;

    // THashTableBase
    THashData GetValue(THashKey key) override;
    void SetValue(THashKey key, THashData data) override;
    void Clear() override;
    bool Add(THashKey key, THashData data) override;
    THashData Remove(THashKey key) override;
    bool Find(THashKey key, THashData& data) override;
    std::unique_ptr<THashTableIterator> CreateIterator() override;

    // Like Find, but a missing key gives GetDefault(key).
    bool TryGetValue(THashKey key, THashData& data);
    bool Exists(THashKey key);
    // Walks every entry in iteration order; the map is locked meanwhile
    // (SetValue, Add, Remove and Clear raise). Answers the last continue.
    bool ForEach(const TBucketProc& proc, void* info = nullptr);

    // Sizes the buckets for max(capacity, Count) entries; never shrinks.
    void Rehash(int32_t capacity);

    int32_t BucketCount() const { return FBucketCount; }
    // Live entries of one bucket, for tests and walks (empty outside).
    int32_t BucketItemCount(int32_t bucket) const;
    THashData DefaultValue() const { return FDefault; }
    bool UsesDefault() const { return FUseDefault; }

    virtual THashData GetDefault(THashKey /*key*/) { return FDefault; }
    virtual int32_t Hash(THashKey key) { return static_cast<int32_t>((key >> 8) & static_cast<uint32_t>(FBucketCount - 1)); }
    virtual void ReleaseData(THashData /*data*/) {}
    virtual int32_t BucketFor(THashKey key);
    virtual bool FindItem(THashKey key, int32_t& bucket, int32_t& index);
    virtual THashData AddItem(int32_t bucket, THashKey key, THashData data);
    virtual THashData DeleteItem(int32_t bucket, int32_t index);
    virtual bool RemovesDefaults() { return true; }

protected:
    friend class TBucketListIterator;

    bool NeedsRehash() const;
    void CheckNotLocked() const;

    TBucketArray FBuckets;
    int32_t FBucketCount = 0;
    bool FLocked = false;
    bool FClearing = false;
    THashData FDefault = 0;
    bool FUseDefault = true;
};

class TBucketListIterator : public THashTableIterator {
public:
    explicit TBucketListIterator(TCustomPointerBucketList& map);

    THashData Data() override;
    void SetData(THashData value) override;
    THashKey Key() override;
    bool Next() override;

private:
    TBucketItem* Current();

    TCustomPointerBucketList& map_;
    int32_t bucket_ = -1;
    int32_t item_ = -1;
    bool hasCurrent_ = false;
};
