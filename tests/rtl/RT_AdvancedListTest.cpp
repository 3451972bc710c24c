/*
 * Checks the pointer list that can keep its items sorted by a compare routine. The routine and the
 * rule for duplicates are given at construction, then items go in through AddObject and the tests
 * compare the answered indexes, the order and the count with values worked out by hand. Many tests
 * store small integers directly as pointer values; those about equal keys and about freeing use
 * real objects. The others cover Find, walking with ForEach, and the behaviour without a compare
 * routine.
 */
#include "RT_AdvancedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The number itself becomes the pointer, so nothing is allocated and the result must not be
// dereferenced. Num(0) is the null pointer, which AddObject refuses, so the lists here are filled
// with nonzero numbers only.
void* Num(int32_t n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }
int32_t NumOf(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

std::vector<int32_t> Numbers(const TAdvancedList& list) {
    std::vector<int32_t> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(NumOf(list.Items(i)));
    return out;
}

// Items that remember which of two equal keys they are.
struct Keyed {
    int key;
    std::string tag;
};
// Looks at the key alone, so two items with different tags count as equal.
int CompareKeyed(void* a, void* b) {
    const int x = static_cast<Keyed*>(a)->key, y = static_cast<Keyed*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
}

TEST(AdvancedList, KeepsNumbersSorted) {
    TAdvancedList list(&TAdvancedList::CompareIntegers, 16, dupIgnore);
    EXPECT_EQ(list.AddObject(Num(5)), 0);
    // 3 goes in front of 5, so the answer is 0 again; 9 then goes after both and answers 2.
    EXPECT_EQ(list.AddObject(Num(3)), 0);
    EXPECT_EQ(list.AddObject(Num(9)), 2);
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{3, 5, 9}));
}

TEST(AdvancedList, IgnoredDuplicateAnswersTheExistingIndex) {
    TAdvancedList list(&TAdvancedList::CompareIntegers, 16, dupIgnore);
    for (int32_t n : {5, 3, 9}) list.AddObject(Num(n));
    EXPECT_EQ(list.AddObject(Num(5)), 1);
    EXPECT_EQ(list.Count(), 3);
}

TEST(AdvancedList, AcceptedDuplicateGoesBeforeItsEquals) {
    Keyed a{5, "first"}, b{3, "b"}, c{9, "c"}, d{5, "second"}, e{5, "third"};
    TAdvancedList list(&CompareKeyed, 50, dupAccept);
    for (Keyed* k : {&a, &b, &c}) list.AddObject(k);
    // The keys are 3, 5, 9 at this point, so "second" lands at 1 and pushes "first" to 2. "third"
    // lands at 1 as well, which leaves the run of fives in reverse order of adding.
    EXPECT_EQ(list.AddObject(&d), 1);
    EXPECT_EQ(list.AddObject(&e), 1);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(static_cast<Keyed*>(list.Items(1))->tag, "third");
    EXPECT_EQ(static_cast<Keyed*>(list.Items(2))->tag, "second");
    EXPECT_EQ(static_cast<Keyed*>(list.Items(3))->tag, "first");
    int index = -1;
    EXPECT_TRUE(list.Find(&a, index));
    EXPECT_EQ(index, 1);  // the first of the run
}

TEST(AdvancedList, DuplicateUnderErrorRaisesAndLeavesTheList) {
    TAdvancedList list(&TAdvancedList::CompareIntegers, 16, dupError);
    for (int32_t n : {5, 3, 9}) list.AddObject(Num(n));
    // Caught by hand and not with EXPECT_THROW because the text of the message is checked too.
    try {
        list.AddObject(Num(5));
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Attempt to add duplicate value");
    }
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{3, 5, 9}));
}

TEST(AdvancedList, NullIsRefused) {
    TAdvancedList sorted(&TAdvancedList::CompareIntegers, 16, dupAccept);
    sorted.AddObject(Num(4));
    EXPECT_EQ(sorted.AddObject(nullptr), -1);
    EXPECT_EQ(sorted.Count(), 1);
    TAdvancedList plain;
    EXPECT_EQ(plain.AddObject(nullptr), -1);
    EXPECT_EQ(plain.Count(), 0);
}

TEST(AdvancedList, WithoutCompareRoutineItAppendsAndFindsNothing) {
    TAdvancedList list;
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(list.Duplicates(), dupAccept);
    for (int32_t n : {5, 3, 9, 3}) list.AddObject(Num(n));
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{5, 3, 9, 3}));
    // A value that no search would answer: it shows that Find leaves the index alone when there is
    // no compare routine, while a miss in a sorted list writes the insertion point.
    int index = 77;
    EXPECT_FALSE(list.Find(Num(3), index));
    EXPECT_EQ(index, 77);
    EXPECT_EQ(list.Compare(Num(1), Num(2)), 0);
    TAdvancedList sized(50);
    EXPECT_EQ(sized.Capacity(), 50);
    EXPECT_EQ(sized.CompareRoutine(), nullptr);
}

// When found is false, index is where the value would have to be inserted: in 10, 20, 30, 40, 50
// the value 25 belongs at 2, and 55 at 5, one past the last item.
struct FindCase {
    int32_t value;
    bool found;
    int index;
};

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, AnswersTheItemOrTheInsertionPoint) {
    TAdvancedList list(&TAdvancedList::CompareIntegers, 16, dupIgnore);
    for (int32_t n : {10, 20, 30, 40, 50}) list.AddObject(Num(n));
    int index = -1;
    EXPECT_EQ(list.Find(Num(GetParam().value), index), GetParam().found);
    EXPECT_EQ(index, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Values, FindTest,
                         ::testing::Values(FindCase{10, true, 0}, FindCase{30, true, 2}, FindCase{50, true, 4},
                                           FindCase{5, false, 0}, FindCase{25, false, 2}, FindCase{55, false, 5}));

TEST(AdvancedList, CompareIntegersIsSigned) {
    EXPECT_EQ(TAdvancedList::CompareIntegers(Num(-1), Num(0)), -1);
    EXPECT_EQ(TAdvancedList::CompareIntegers(Num(0), Num(-1)), 1);
    EXPECT_EQ(TAdvancedList::CompareIntegers(Num(7), Num(7)), 0);
    // The difference of these two does not fit in 32 bits, so a routine that subtracted could
    // answer the wrong sign.
    EXPECT_EQ(TAdvancedList::CompareIntegers(Num(INT32_MIN), Num(INT32_MAX)), -1);
    TAdvancedList list(&TAdvancedList::CompareIntegers, 16, dupAccept);
    for (int32_t n : {2, -1, -7, 1}) list.AddObject(Num(n));
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{-7, -1, 1, 2}));
}

// Counts its own destructions.
struct Counted {
    explicit Counted(int& n) : deaths(n) {}
    ~Counted() { ++deaths; }
    // A reference to the test's own counter, which can still be read after the objects are gone.
    int& deaths;
};

TEST(AdvancedList, FreeItemsAndClearFreesEachOnce) {
    int deaths = 0;
    TAdvancedList list;
    list.FreeItemsAndClear<Counted>();  // empty: nothing happens
    EXPECT_EQ(deaths, 0);
    for (int i = 0; i < 3; ++i) list.AddObject(new Counted(deaths));
    list.Add(nullptr);  // a null that slipped in through the plain list is skipped
    list.FreeItemsAndClear<Counted>();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(list.Count(), 0);
}

// Global because FreeKeyed is a plain function and cannot capture a counter; the test sets it to
// zero before use.
int gFreed = 0;
void FreeKeyed(void* item) {
    ++gFreed;
    delete static_cast<Keyed*>(item);
}

TEST(AdvancedList, FreeItemsAndClearWithTheOwnersRoutine) {
    TAdvancedList list(&CompareKeyed, 16, dupAccept);
    list.AddObject(new Keyed{2, "x"});
    list.AddObject(new Keyed{1, "y"});
    gFreed = 0;
    list.FreeItemsAndClear(&FreeKeyed);
    EXPECT_EQ(gFreed, 2);
    EXPECT_EQ(list.Count(), 0);
}

TEST(AdvancedList, ForEachReadsTheCountAgainAfterEachCall) {
    TAdvancedList list;
    for (int32_t n : {1, 2, 3}) list.AddObject(Num(n));
    std::vector<int32_t> seen;
    // The 4 is appended while the first item is visited. A walk that took the count once at the
    // start would stop after 3.
    list.ForEach([&](void* item) {
        seen.push_back(NumOf(item));
        if (NumOf(item) == 1) list.AddObject(Num(4));  // grows during the walk
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(AdvancedList, ReadingOutsideRaisesTheListError) {
    TAdvancedList list;
    list.AddObject(Num(1));
    // With one item the only valid index is 0, so 1 is the first one outside.
    EXPECT_THROW(list.Items(1), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
