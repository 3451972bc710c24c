/*
 * Exercises the pointer list, the owning object list, and the memory, file and string streams.
 * List tests use small integers cast to pointers and read them back as numbers, so whole lists
 * compare against literals. Stream tests follow the position from call to call, so the order of
 * their statements matters. Those that need real files work in a folder obtained from
 * TempFolder().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Classes.h"
#include "TempHome.h"

namespace {

// The list only stores these pointers and nothing dereferences them, so any number will do as an
// item. A null item reads back as 0.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t V(void* p) { return reinterpret_cast<intptr_t>(p); }

std::vector<intptr_t> Items(const TList& l) {
    std::vector<intptr_t> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(V(l[i]));
    return r;
}

TEST(Classes, ListEditing) {
    TList l;
    for (intptr_t v : {1, 2, 3, 4}) l.Add(P(v));
    l.Insert(0, P(9));
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{9, 1, 2, 3, 4}));
    // Delete leaves 9, 2, 3, 4, and the exchange then swaps the two ends.
    l.Delete(1);
    l.Exchange(0, 3);
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{4, 2, 3, 9}));
    // The target index counts after the item has been taken out: 4 leaves the front and ends up at
    // index 2.
    l.Move(0, 2);
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{2, 3, 4, 9}));
    // Remove returns the index the item had, or -1 when it is not there.
    EXPECT_EQ(l.Remove(P(4)), 2);
    EXPECT_EQ(l.Remove(P(4)), -1);
    EXPECT_EQ(l.IndexOf(P(9)), 2);
    l.Add(nullptr);
    l.Insert(1, nullptr);
    // The list is now 2, null, 3, 9, null; Pack drops the nulls and keeps the order of the rest.
    l.Pack();
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{2, 3, 9}));
    EXPECT_EQ(V(l.First()), 2);
    EXPECT_EQ(V(l.Last()), 9);
    // Extract takes the item out and returns it, or returns null when the list does not hold it.
    EXPECT_EQ(V(l.Extract(P(3))), 3);
    EXPECT_EQ(l.Extract(P(3)), nullptr);
    // Growing the count fills the new places with nulls.
    l.SetCount(4);
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{2, 9, 0, 0}));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(Classes, ListCapacityGrowsAsTheOriginal) {
    TList l;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        l.Add(nullptr);
        if (capacities.empty() || capacities.back() != l.Capacity()) capacities.push_back(l.Capacity());
    }
    // Capacity grows by 4 up to 12, by 16 up to 76, and then by a quarter of itself rounded down:
    // 76 + 19 = 95 and 95 + 23 = 118.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
}

TEST(Classes, ListIndexErrors) {
    TList l;
    l.Add(P(1));
    auto message = [&](auto f) {
        try {
            f();
        } catch (const EListError& e) {
            return e.Message();
        }
        // The explicit AnsiString keeps both return statements of one type, which the deduced
        // return type of the lambda requires.
        return AnsiString("no error");
    };
    EXPECT_EQ(message([&] { l.Items(5); }), "List index out of bounds (5)");
    EXPECT_EQ(message([&] { l.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { l.Insert(3, nullptr); }), "List index out of bounds (3)");
    EXPECT_EQ(message([&] { l.Exchange(0, 1); }), "List index out of bounds (1)");
    // Capacity may not fall below the count, which is 1 here.
    EXPECT_EQ(message([&] { l.SetCapacity(0); }), "List capacity out of bounds (0)");
    EXPECT_EQ(message([&] { l.SetCount(-2); }), "List count out of bounds (-2)");
    TList empty;
    EXPECT_EQ(message([&] { empty.First(); }), "List index out of bounds (0)");
}

// The difference must fit in an int for its sign to be right, as it does for these small values.
int CompareValues(void* a, void* b) { return static_cast<int>(V(a) - V(b)); }

TEST(Classes, ListSortOrdersWithTheRoutine) {
    TList l;
    for (intptr_t v : {5, 3, 9, 1, 5, 7, 2}) l.Add(P(v));
    l.Sort(CompareValues);
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{1, 2, 3, 5, 5, 7, 9}));
    // Swapping the operands turns the order round to descending.
    l.SortBy([](void* a, void* b) { return static_cast<int>(V(b) - V(a)); });
    EXPECT_EQ(Items(l), (std::vector<intptr_t>{9, 7, 5, 5, 3, 2, 1}));
}

struct Counted {
    explicit Counted(int& c) : count(c) { ++count; }
    ~Counted() { --count; }
    int& count;
};

TEST(Classes, ObjectListFreesWhatItOwns) {
    int alive = 0;
    {
        TObjectList<Counted> list;
        for (int i = 0; i < 5; ++i) list.Add(new Counted(alive));
        EXPECT_EQ(alive, 5);
        list.Delete(0);
        EXPECT_EQ(alive, 4);
        // Extract hands ownership to the caller without freeing, so the count stays at 4 until the
        // delete below brings it to 3.
        Counted* kept = list.Extract(list[0]);
        EXPECT_EQ(alive, 4);
        delete kept;
        // One object is made and one freed, so the count stays at 3.
        list.SetItems(0, new Counted(alive));  // the replaced one is freed
        EXPECT_EQ(alive, 3);
        list.Remove(list[1]);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
    // With false the list does not own its items, which is what lets it hold an object on the
    // stack.
    TObjectList<Counted> notOwning(false);
    Counted c(alive);
    notOwning.Add(&c);
    notOwning.Clear();
    EXPECT_EQ(alive, 1);
}

TEST(Classes, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Size(), 5);
    EXPECT_EQ(m.Position(), 5);
    // Moving past the end does not grow the stream; the write does, to 8 + 1 = 9 bytes.
    m.SetPosition(8);
    m.WriteBuffer("!", 1);  // the gap is zero-filled
    EXPECT_EQ(m.Size(), 9);
    EXPECT_EQ(std::memcmp(m.Memory(), "hello\0\0\0!", 9), 0);
    m.SetPosition(1);
    char buf[4] = {};
    EXPECT_EQ(m.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "ell");
    // One byte before the end is 9 - 1 = 8. Read then returns what is left, first 1 and then 0,
    // while ReadBuffer throws unless it gets everything it asked for.
    EXPECT_EQ(m.Seek(-1, soEnd), 8);
    EXPECT_EQ(m.Read(buf, 4), 1);
    EXPECT_EQ(m.Read(buf, 4), 0);
    try {
        m.ReadBuffer(buf, 1);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Shrinking pulls the position back from 9 to the new end.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
}

TEST(Classes, StreamsCopyAndGoToFiles) {
    std::string d = TempFolder();
    TStringStream source("The quick brown fox");
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(source, 0), 19);  // 0: all of it
    source.SetPosition(4);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 5), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(part.Memory()), 5), "quick");
    // The copy starts at the current position. That is now 4 + 5 = 9, which leaves 10 of the 19
    // characters, too few for 100.
    EXPECT_THROW(part.CopyFrom(source, 100), EReadError);

    copy.SaveToFile(d + "/copy.bin");
    TMemoryStream loaded;
    loaded.LoadFromFile(d + "/copy.bin");
    EXPECT_EQ(std::string(static_cast<const char*>(loaded.Memory()), 19), "The quick brown fox");

    {
        TFileStream f(d + "/rw.bin", fmCreate);
        f.WriteBuffer("abcdef", 6);
        // Cuts the file to "abc". The stream closes at the end of this block, so the reopened one
        // below starts from what is on disk.
        f.SetSize(3);
        EXPECT_EQ(f.Size(), 3);
    }
    TFileStream f(d + "/rw.bin", fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(f.Size(), 3);
    f.Seek(0, soEnd);
    f.WriteBuffer("Z", 1);
    f.SetPosition(0);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "abcZ");
    EXPECT_EQ(f.FileName(), d + "/rw.bin");
}

TEST(Classes, FileStreamErrorsNameTheFileAndTheReason) {
    std::string d = TempFolder();
    try {
        TFileStream f(d + "/missing.txt", fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + d + "/missing.txt\". No such file or directory");
    }
    try {
        TFileStream f(d + "/no/folder.txt", fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + d + "/no/folder.txt\". No such file or directory");
    }
    try {
        // A folder has to be refused when the stream is made, not at the first read.
        TFileStream f(d, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + d + "\". Is a directory");
    }
    // The comma operator writes the file first and then yields its path, so the file exists by the
    // time the stream opens it.
    TFileStream ro((WriteFileAtomically(d + "/ro", "x"), d + "/ro"), fmOpenRead);
    try {
        ro.WriteBuffer("y", 1);
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
}

TEST(Classes, StringStreamHoldsText) {
    TStringStream s("abc");
    EXPECT_EQ(s.ReadString(2), "ab");
    // Writing starts where reading stopped, at 2, so it replaces "c" and extends the text.
    s.WriteString("XYZ");
    EXPECT_EQ(s.DataString(), "abXYZ");
    s.SetPosition(0);
    s.WriteString("1");
    EXPECT_EQ(s.DataString(), "1bXYZ");  // writing in the middle overwrites, keeps the rest
    s.SetPosition(0);
    // Asking for more than is left returns the rest, and at the end an empty text, without
    // throwing.
    EXPECT_EQ(s.ReadString(100), "1bXYZ");
    EXPECT_EQ(s.ReadString(1), "");
}

}  // namespace
