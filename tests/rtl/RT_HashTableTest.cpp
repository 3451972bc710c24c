/*
 * Exercises a map from integer keys to pointer-wide values that is split into buckets. The tests
 * follow an entry from the choice of its bucket through growth, lookup, replacement and removal to
 * the walks by iterator and by ForEach. Small subclasses set the default value or override hooks
 * to reach behaviour that the plain map does not show. Each test builds its own map, so the order
 * in which they run does not matter, but within a test later checks rely on the entries stored
 * before.
 */
#include "RT_HashTable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<THashKey, THashData>>;

// The iterator starts before the first entry, so Next has to succeed before Key and Data are read.
// The result keeps the walk order, which lets tests compare order as well as content.
Entries Walk(TCustomPointerBucketList& map) {
    Entries out;
    auto it = map.CreateIterator();
    while (it->Next()) out.emplace_back(it->Key(), it->Data());
    return out;
}

// A map whose missing keys read as a default other than 0.
class DefaultMap : public TCustomPointerBucketList {
public:
    // The two fields are set after the base constructor has run, while the map is still empty, so
    // no entry has been judged by another default. With useDefault false, GetValue raises for a
    // missing key.
    DefaultMap(THashData def, bool useDefault) : TCustomPointerBucketList(0) {
        FDefault = def;
        FUseDefault = useDefault;
    }
};

// Keeps entries equal to the default, as the layer hash with fallback does.
class KeepDefaultsMap : public TCustomPointerBucketList {
public:
    KeepDefaultsMap() : TCustomPointerBucketList(0) {}
    // With false, SetValue stores a value equal to the default as an ordinary entry instead of
    // dropping it.
    bool RemovesDefaults() override { return false; }
};

struct CapacityCase {
    int32_t capacity;
    int32_t buckets;
};

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, GivesTheBucketCount) {
    TCustomPointerBucketList map(GetParam().capacity);
    EXPECT_EQ(map.BucketCount(), GetParam().buckets);
}

// The counts are powers of two from 8 to 4096, and the rows fit 176 entries per bucket: 1407 still
// gets 8, while 1408 = 8 * 176 moves to 16. Negative and zero capacities get the minimum, and huge
// ones stop at 4096.
INSTANTIATE_TEST_SUITE_P(Capacities, CapacityTest,
                         ::testing::Values(CapacityCase{-1, 8}, CapacityCase{0, 8}, CapacityCase{895, 8},
                                           CapacityCase{896, 8}, CapacityCase{1400, 8}, CapacityCase{1407, 8},
                                           CapacityCase{1408, 16}, CapacityCase{1900, 16}, CapacityCase{3000, 32},
                                           CapacityCase{100000, 1024}, CapacityCase{1000000, 4096},
                                           CapacityCase{2000000000, 4096}));

TEST(HashTable, GrowsAtTheThresholdAndKeepsEveryEntry) {
    TCustomPointerBucketList map(0);
    for (THashKey k = 1; k <= 1843; ++k) map.SetValue(k << 4, static_cast<THashData>(k));
    EXPECT_EQ(map.BucketCount(), 8);
    map.SetValue(1844u << 4, 1844);
    EXPECT_EQ(map.BucketCount(), 16);
    EXPECT_EQ(map.Count(), 1844);
    // Doubling sends entries to other buckets, so every key is looked up again to prove that none
    // was lost or left where the new hash does not search.
    for (THashKey k = 1; k <= 1844; ++k) ASSERT_EQ(map.GetValue(k << 4), static_cast<THashData>(k)) << k;
    for (THashKey k = 1845; k <= 3686; ++k) map.SetValue(k << 4, 1);
    EXPECT_EQ(map.BucketCount(), 16);
    map.SetValue(3687u << 4, 1);
    EXPECT_EQ(map.BucketCount(), 32);
}

TEST(HashTable, StopsGrowingAt4096Buckets) {
    TCustomPointerBucketList map(1000000);
    ASSERT_EQ(map.BucketCount(), 4096);
    // This makes 240 entries per bucket, above the load that caused growth in the smaller maps, so
    // only the upper limit can keep the count at 4096.
    for (THashKey k = 0; k < 4096u * 240; ++k) map.Add(k, 1);
    EXPECT_EQ(map.BucketCount(), 4096);
    EXPECT_EQ(map.Count(), 4096 * 240);
}

TEST(HashTable, RehashNeverShrinks) {
    TCustomPointerBucketList map(3000);
    // A capacity of 0 would mean 8 buckets for a new map, but an existing map keeps its 32.
    map.Rehash(0);
    EXPECT_EQ(map.BucketCount(), 32);
}

// The default here is 0, so storing 0 means having no entry: nothing is added for a missing key,
// and an existing entry is removed. The second key shows that its neighbours stay.
TEST(HashTable, StoringTheDefaultStoresNothingOrRemoves) {
    TCustomPointerBucketList map(0);
    map.SetValue(0x100, 0);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_FALSE(map.Exists(0x100));
    map.SetValue(0x100, 5);
    map.SetValue(0x200, 6);
    EXPECT_EQ(map.Count(), 2);
    map.SetValue(0x100, 0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_FALSE(map.Exists(0x100));
    EXPECT_EQ(map.GetValue(0x200), 6);
}

TEST(HashTable, KeepsDefaultsWhenTheSubclassAsks) {
    KeepDefaultsMap map;
    map.SetValue(0x100, 0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(map.Exists(0x100));
}

TEST(HashTable, MissingKeysReadAsTheDefault) {
    TCustomPointerBucketList map(0);
    EXPECT_EQ(map.GetValue(0x1234), 0);
    DefaultMap seven(7, true);
    EXPECT_EQ(seven.GetValue(0x1234), 7);
    seven.SetValue(1, 7);  // the default itself is not stored
    EXPECT_EQ(seven.Count(), 0);
    // TryGetValue writes the default into the output even when it answers false, whereas Find
    // leaves the output untouched.
    THashData d = 0;
    EXPECT_FALSE(seven.TryGetValue(9, d));
    EXPECT_EQ(d, 7);
}

// The exception is caught by hand because its text is compared too; FAIL covers the case where
// GetValue returns normally.
TEST(HashTable, MissingKeyWithoutDefaultRaises) {
    DefaultMap map(0, false);
    try {
        map.GetValue(0x1234);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "GetValue for missing Key");
    }
    map.SetValue(0x1234, 0);  // without UseDefault even 0 is an ordinary value
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.GetValue(0x1234), 0);
}

// Add never replaces: the second call answers false and the first value stays, where SetValue
// would overwrite it. Remove returns the data it took out, and 0 here for a key that is not in the
// map.
TEST(HashTable, AddFindRemove) {
    TCustomPointerBucketList map(0);
    EXPECT_TRUE(map.Add(0x500, 1));
    EXPECT_FALSE(map.Add(0x500, 2));
    EXPECT_EQ(map.GetValue(0x500), 1);
    THashData d = -9;
    EXPECT_FALSE(map.Find(0x600, d));
    EXPECT_EQ(d, -9);  // untouched
    EXPECT_TRUE(map.Find(0x500, d));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(map.Remove(0x600), 0);
    EXPECT_EQ(map.Remove(0x500), 1);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_FALSE(map.Exists(0x500));
}

TEST(HashTable, ValuesAreWideEnoughForAPointer) {
    TCustomPointerBucketList map(0);
    int object = 42;
    // The map holds only the address as a number, so the object must still exist when the value is
    // cast back and read.
    map.SetValue(3, reinterpret_cast<THashData>(&object));
    EXPECT_EQ(*reinterpret_cast<int*>(map.GetValue(3)), 42);
}

// With 32 buckets the index is (key >> 8) & 31. 0x1000 and 0x10FF both give 16, 0x1100 gives 17,
// and 0xFFFF0000 gives 0 because its five index bits are clear. Keys that differ only in the low
// byte always share a bucket.
TEST(HashTable, OnlyBitsFromEightUpChooseTheBucket) {
    TCustomPointerBucketList map(3000);  // 32 buckets
    EXPECT_EQ(map.Hash(0x1000), map.Hash(0x10FF));
    EXPECT_EQ(map.Hash(0x1100), map.Hash(0x1000) + 1);
    EXPECT_EQ(map.Hash(0xFFFF0000u), 0);
    EXPECT_EQ(map.Hash(0x00001F00), 31);
}

TEST(HashTable, WalksBucketsUpwardAndEachBucketInInsertionOrder) {
    TCustomPointerBucketList map(0);  // 8 buckets: bucket = (key >> 8) & 7
    // 0x0810 gives 8 & 7 = 0, so it shares bucket 0 with 0x0001 and comes first there because it
    // was added first. In bucket 3, 0x0305 precedes 0x0300 for the same reason: keys are not
    // sorted within a bucket.
    const Entries added = {{0x0305, 1}, {0x0101, 2}, {0x0810, 3}, {0x0300, 4}, {0x0102, 5}, {0x0001, 6}};
    for (auto [k, d] : added) map.SetValue(k, d);
    const Entries expected = {{0x0810, 3}, {0x0001, 6}, {0x0101, 2}, {0x0102, 5}, {0x0305, 1}, {0x0300, 4}};
    EXPECT_EQ(Walk(map), expected);
}

// All ten keys fall into bucket 2. Removal has to close the gap by shifting the later entries
// down; moving the last entry into the hole would be quicker but would change the walk order.
TEST(HashTable, RemovingFromTheMiddleOfABucketKeepsTheOrder) {
    TCustomPointerBucketList map(0);
    for (THashKey k = 0; k < 10; ++k) map.SetValue(0x200 + k, static_cast<THashData>(k + 1));
    ASSERT_EQ(map.BucketItemCount(2), 10);
    EXPECT_EQ(map.Remove(0x204), 5);
    EXPECT_EQ(map.BucketItemCount(2), 9);
    Entries expected;
    for (THashKey k = 0; k < 10; ++k)
        if (k != 4) expected.emplace_back(0x200 + k, static_cast<THashData>(k + 1));
    EXPECT_EQ(Walk(map), expected);
    map.SetValue(0x204, 99);  // a re-added key goes to the end of its bucket
    expected.emplace_back(0x204, 99);
    EXPECT_EQ(Walk(map), expected);
}

// Before the first entry and after the last, Key and Data read as 0 and SetData raises, since
// there is no entry to write to. Next stays false once the end is reached. First moves onto the
// first entry at once, while Rewind goes back before it and needs a Next.
TEST(HashTable, IteratorBeforeFirstAndAfterLast) {
    TCustomPointerBucketList map(0);
    map.SetValue(0x10, 4);
    auto it = map.CreateIterator();
    EXPECT_EQ(it->Key(), 0u);
    EXPECT_EQ(it->Data(), 0);
    EXPECT_THROW(it->SetData(1), EEOFException);
    ASSERT_TRUE(it->Next());
    EXPECT_EQ(it->Key(), 0x10u);
    // The write goes through to the map itself, as the GetValue that follows confirms.
    it->SetData(8);
    EXPECT_EQ(map.GetValue(0x10), 8);
    EXPECT_FALSE(it->Next());
    EXPECT_FALSE(it->Next());
    EXPECT_EQ(it->Data(), 0);
    EXPECT_THROW(it->SetData(1), EEOFException);
    ASSERT_TRUE(it->First());
    EXPECT_EQ(it->Key(), 0x10u);
    it->Rewind();
    ASSERT_TRUE(it->Next());
    EXPECT_EQ(it->Key(), 0x10u);
}

TEST(HashTable, IteratorOverEmptyMap) {
    TCustomPointerBucketList map(0);
    auto it = map.CreateIterator();
    EXPECT_FALSE(it->Next());
    EXPECT_FALSE(it->First());
}

// Adding or removing during the walk would shift entries under it, so Remove, SetValue, Add and
// Clear all raise while it runs. The callback catches these exceptions itself, which lets the walk
// reach both entries and return true.
TEST(HashTable, ForEachLocksTheMapAndUnlocksAfter) {
    TCustomPointerBucketList map(0);
    map.SetValue(1, 1);
    map.SetValue(2, 2);
    int raised = 0;
    bool result = map.ForEach([&](void*&, THashKey key, THashData&, bool&) {
        try {
            map.Remove(key);
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List is locked during an active ForEach");
            ++raised;
        }
        EXPECT_THROW(map.SetValue(9, 9), EListError);
        EXPECT_THROW(map.Add(9, 9), EListError);
        EXPECT_THROW(map.Clear(), EListError);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(map.Count(), 2);
    map.Remove(1);  // accepted again after the walk
    EXPECT_EQ(map.Count(), 1);
}

// The lock has to be released on the exception path too; otherwise the SetValue after it would
// raise and the map would stay unusable.
TEST(HashTable, ForEachUnlocksWhenTheCallbackThrows) {
    TCustomPointerBucketList map(0);
    map.SetValue(1, 1);
    EXPECT_THROW(map.ForEach([](void*&, THashKey, THashData&, bool&) { throw EAbort("stop"); }), EAbort);
    map.SetValue(2, 2);
    EXPECT_EQ(map.Count(), 2);
}

// Keys 1 to 5 share bucket 0 and are visited in insertion order, so the third call sees key 3.
// That call still finishes, no further one is made, and ForEach returns false to report the early
// stop.
TEST(HashTable, ForEachStopsAfterTheCallThatClearsContinue) {
    TCustomPointerBucketList map(0);
    for (THashKey k = 1; k <= 5; ++k) map.SetValue(k, static_cast<THashData>(k));
    int calls = 0;
    bool result = map.ForEach([&](void*&, THashKey key, THashData&, bool& go) {
        ++calls;
        if (key == 3) go = false;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(calls, 3);
}

TEST(HashTable, ForEachWritesChangedValuesBackAndPassesInfo) {
    TCustomPointerBucketList map(0);
    for (THashKey k = 1; k <= 4; ++k) map.SetValue(k, static_cast<THashData>(k));
    int sum = 0;
    map.ForEach(
        [](void*& info, THashKey, THashData& data, bool&) {
            *static_cast<int*>(info) += static_cast<int>(data);
            // Data is passed by reference, so the new value lands in the map. The sum is taken
            // before the change and is therefore 1 + 2 + 3 + 4 = 10, while key 3 ends as 30.
            data *= 10;
        },
        &sum);
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(map.GetValue(3), 30);
}

// A walk with nothing to visit counts as complete, so the result is true.
TEST(HashTable, ForEachOverEmptyMapCallsNothing) {
    TCustomPointerBucketList map(0);
    int calls = 0;
    EXPECT_TRUE(map.ForEach([&](void*&, THashKey, THashData&, bool&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST(HashTable, ClearEmptiesEveryBucketAndKeepsTheBucketCount) {
    TCustomPointerBucketList map(0);
    for (THashKey k = 0; k < 5000; ++k) map.SetValue(k * 7, 1);
    const int32_t buckets = map.BucketCount();
    // 5000 entries are enough to make the map grow; without that, an unchanged bucket count after
    // Clear would prove little.
    ASSERT_GT(buckets, 8);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(), buckets);
    for (int32_t b = 0; b < buckets; ++b) EXPECT_EQ(map.BucketItemCount(b), 0) << b;
    EXPECT_TRUE(Walk(map).empty());
    map.SetValue(7, 3);  // usable again
    EXPECT_EQ(map.GetValue(7), 3);
}

// Counts the hook calls that the map makes.
class HookedMap : public TCustomPointerBucketList {
public:
    HookedMap() : TCustomPointerBucketList(0) {}
    void ReleaseKey(THashKey) override { ++keys; }
    // Records the values in the order of release, so a test can check which one was given up at
    // which step.
    void ReleaseData(THashData d) override { released.push_back(d); }
    int keys = 0;
    std::vector<THashData> released;
};

// Each SetValue that drops a value passes it to ReleaseData exactly once, including a default that
// was never stored. Clear adds nothing to that list, so data that needs freeing has to be released
// some other way before the map is cleared. The number of ReleaseKey calls is only checked to be
// above zero.
TEST(HashTable, ReplacingAndRemovingByDefaultReleaseTheOldData) {
    HookedMap map;
    map.SetValue(1, 10);
    map.SetValue(1, 20);  // replaced: old value released
    map.SetValue(1, 0);   // removed by the default: the removed value released
    map.SetValue(2, 0);   // missing and default: the given value released
    EXPECT_EQ(map.released, (std::vector<THashData>{10, 20, 0}));
    map.SetValue(3, 5);
    map.Clear();  // clearing does not release data
    EXPECT_EQ(map.released.size(), 3u);
    EXPECT_GT(map.keys, 0);
}

}  // namespace
