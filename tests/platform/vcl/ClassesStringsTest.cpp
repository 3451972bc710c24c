/*
 * Exercises the string list through its public calls: sorted order and lookup, duplicates,
 * delimited and line text, name=value lines, attached objects, change events and files. The tests
 * share no lists; each one builds its own and compares the outcome with literal values. Two
 * helpers make that short: one copies a list into a vector so that content and order are compared
 * together, the other turns a thrown list error into its message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes.h"
#include "TempHome.h"

namespace {

std::vector<AnsiString> Lines(const TStrings& s) {
    std::vector<AnsiString> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s[i]);
    return r;
}

// Catches only EStringListError, so an exception of an unrelated type escapes and fails the test.
// When nothing is thrown the result is "no error", which then shows up as a text mismatch.
AnsiString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EStringListError& e) {
        return e.Message();
    }
    return "no error";
}

TEST(ClassesStrings, SortedListsKeepOrderAndFindWithoutCase) {
    TStringList l;
    l.SetSorted(true);
    // "ALPHA" equals "Alpha" when case is ignored, and a sorted list drops duplicates unless told
    // otherwise, so five adds leave four items.
    for (const char* s : {"delta", "Alpha", "charlie", "bravo", "ALPHA"}) l.Add(s);
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"Alpha", "bravo", "charlie", "delta"}));  // ALPHA ignored
    int index = -1;
    EXPECT_TRUE(l.Find("CHARLIE", index));
    EXPECT_EQ(index, 2);
    // On a miss Find still sets the index: "beta" sorts after "Alpha" at 0 and before "bravo" at
    // 1, so it gives 1.
    EXPECT_FALSE(l.Find("beta", index));
    EXPECT_EQ(index, 1);  // where it would go
    EXPECT_EQ(l.IndexOf("Delta"), 3);
    EXPECT_EQ(l.IndexOf("echo"), -1);
    // Insert and SetStrings put a text at a position the caller picks, which could break the order
    // that Find relies on, so a sorted list refuses both.
    EXPECT_EQ(ErrorOf([&] { l.Insert(0, "x"); }), "Operation not allowed on sorted string list");
    EXPECT_EQ(ErrorOf([&] { l.SetStrings(0, "x"); }), "Operation not allowed on sorted string list");
}

TEST(ClassesStrings, DuplicateRules) {
    TStringList accept;
    accept.SetDuplicates(dupAccept);
    accept.SetSorted(true);
    // The objects are only numbers cast to pointers; this list does not own them, so nothing tries
    // to free them.
    int first = accept.AddObject("b", reinterpret_cast<void*>(1));
    int second = accept.AddObject("B", reinterpret_cast<void*>(2));
    // "a" goes in at 0 and shifts the equal pair to 1 and 2, which is why Find reports 1 below.
    accept.Add("a");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);  // a duplicate goes before its equals
    EXPECT_EQ(Lines(accept), (std::vector<AnsiString>{"a", "B", "b"}));
    int index;
    ASSERT_TRUE(accept.Find("b", index));
    EXPECT_EQ(index, 1);  // the first of the equal ones

    TStringList error;
    error.SetSorted(true);
    error.SetDuplicates(dupError);
    error.Add("x");
    EXPECT_EQ(ErrorOf([&] { error.Add("X"); }), "String list does not allow duplicates");
    EXPECT_EQ(error.Count(), 1);

    TStringList unsorted;  // duplicates do not matter unsorted
    unsorted.SetDuplicates(dupError);
    unsorted.Add("x");
    unsorted.Add("x");
    EXPECT_EQ(unsorted.Count(), 2);
}

TEST(ClassesStrings, CaseSensitiveListsUseTheCasedOrder) {
    TStringList l;
    l.SetCaseSensitive(true);
    l.SetSorted(true);
    for (const char* s : {"B", "a", "b", "A"}) l.Add(s);
    // The cased order still goes letter by letter and uses case only to separate equals, lower
    // case first. Plain byte order would give A, B, a, b.
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"a", "A", "b", "B"}));
    EXPECT_EQ(l.IndexOf("A"), 1);
    // Switching back re-sorts so that Find keeps working.
    l.SetDuplicates(dupIgnore);
    l.SetCaseSensitive(false);
    int index;
    EXPECT_TRUE(l.Find("b", index));
}

TEST(ClassesStrings, SortingAnUnsortedList) {
    TStringList l;
    for (const char* s : {"pad10", "Pad2", "pad1", "_top"}) l.Add(s);
    l.Sort();
    // Texts are compared character by character without case, not as numbers, so "pad10" comes
    // before "Pad2".
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"_top", "pad1", "pad10", "Pad2"}));
    // The routine gets the list and two indexes, not the texts. Only "pad10" has five characters,
    // so only its place at the end is certain; the order of the three others is left unchecked.
    l.CustomSort([](TStringList* list, int a, int b) {
        return static_cast<int>(list->Get(a).size()) - static_cast<int>(list->Get(b).size());
    });
    EXPECT_EQ(l[3], "pad10");
}

TEST(ClassesStrings, CommaTextQuotesWhatNeedsIt) {
    TStringList l;
    for (const char* s : {"plain", "two words", "comma,inside", "say \"hi\"", "", "tab\there"}) l.Add(s);
    // Spaces, commas, quotes and tabs make an item quoted, and an inner quote is doubled. An empty
    // item among others needs no quotes, since the two commas around it already mark it.
    EXPECT_EQ(l.CommaText(), "plain,\"two words\",\"comma,inside\",\"say \"\"hi\"\"\",,\"tab\there\"");
    TStringList back;
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(Lines(back), Lines(l));

    TStringList one;
    one.Add("");
    // A lone empty item has to be written as a pair of quotes, because empty text reads back as no
    // items at all.
    EXPECT_EQ(one.CommaText(), "\"\"");

    struct Case {
        const char* text;
        std::vector<AnsiString> items;
    };
    // Outside quotes, spaces separate items just as commas do, and those around a comma add no
    // empty items. A trailing comma does add one, a closing quote ends its item even without a
    // separator, and a missing closing quote lets the item run to the end.
    const Case cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"a b\"c,d", {"a b", "c", "d"}},
        {"\"unterminated", {"unterminated"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TStringList r;
        r.SetCommaText(c.text);
        EXPECT_EQ(Lines(r), c.items) << c.text;
    }
}

TEST(ClassesStrings, DelimitedTextWithOtherCharacters) {
    TStringList l;
    l.SetDelimiter('|');
    l.SetQuoteChar('\'');
    l.SetDelimitedText("a|'b|c'|d e");
    // A space still separates items when the delimiter is another character, so "d e" becomes two
    // items and is written back with the delimiter between them.
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"a", "b|c", "d", "e"}));
    EXPECT_EQ(l.DelimitedText(), "a|'b|c'|d|e");
}

TEST(ClassesStrings, TextSplitsAtAnyLineBreak) {
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n");
    // CR LF, a lone LF and a lone CR each count as one break, and the break at the end adds no
    // empty item. Writing uses CR LF after every item, the last included.
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"a", "b", "c", "d"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
    // Only CR followed by LF forms a pair. LF followed by CR is two breaks, hence the empty item
    // between "b" and "c".
    l.SetText("a\r\n\r\nb\n\rc");
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"a", "", "b", "", "c"}));
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST(ClassesStrings, NameValueLines) {
    TStringList l;
    l.Add("Width=640");
    l.Add("Title=A=B");
    l.Add("NoSeparator");
    EXPECT_EQ(l.Values("width"), "640");
    // The line is split at its first separator, so the value may contain more of them.
    EXPECT_EQ(l.Values("Title"), "A=B");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(1), "Title");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "A=B");
    EXPECT_EQ(l.ValueFromIndex(2), "");  // no separator, no value
    EXPECT_EQ(l.IndexOfName("TITLE"), 1);
    // An unknown name is appended as a new line, while a known one, as in the next call, is
    // changed in place.
    l.SetValues("Height", "480");
    l.SetValues("Width", "800");
    EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"Width=800", "Title=A=B", "NoSeparator", "Height=480"}));
    // Setting an empty value removes the whole line.
    l.SetValues("Title", "");
    EXPECT_EQ(l.IndexOfName("Title"), -1);
    l.SetValueFromIndex(0, "1024");
    EXPECT_EQ(l[0], "Width=1024");

    TStringList sorted;
    sorted.SetSorted(true);
    // SetValues works on a sorted list even though SetStrings is refused there, and the changed
    // line keeps its sorted place.
    sorted.SetValues("b", "2");
    sorted.SetValues("a", "1");
    sorted.SetValues("b", "3");
    EXPECT_EQ(Lines(sorted), (std::vector<AnsiString>{"a=1", "b=3"}));

    TStringList colon;
    colon.SetNameValueSeparator(':');
    colon.Add("key:value");
    EXPECT_EQ(colon.Values("KEY"), "value");
}

// Counts its live instances in an int that belongs to the test, which must outlive them.
struct Counted {
    explicit Counted(int& c) : count(c) { ++count; }
    ~Counted() { --count; }
    int& count;
};

TEST(ClassesStrings, ObjectsTravelWithTheirLinesAndOwnedOnesAreFreed) {
    int alive = 0;
    {
        TStringList l;
        // Objects are handed out as void*, so the list has to be told their type for the right
        // destructor to run.
        l.SetOwnsObjects<Counted>();
        l.AddObject("one", new Counted(alive));
        l.AddObject("two", new Counted(alive));
        l.AddObject("three", new Counted(alive));
        void* second = l.Objects(1);
        l.Move(1, 0);
        EXPECT_EQ(l[0], "two");
        EXPECT_EQ(l.Objects(0), second);
        EXPECT_EQ(alive, 3);
        l.SetStrings(0, "TWO");  // replacing a text keeps its object
        EXPECT_EQ(l.Objects(0), second);
        EXPECT_EQ(alive, 3);
        // Drops "three" with its object. The remaining two are freed when the list goes out of
        // scope.
        l.Delete(2);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(l.IndexOfObject(second), 0);
    }
    EXPECT_EQ(alive, 0);
    TStringList plain;  // not owning: nothing is freed
    // This object lives on the stack, so a list that tried to free it would corrupt memory; the
    // count staying at 1 shows that Clear left it alone.
    Counted c(alive);
    plain.AddObject("c", &c);
    plain.Clear();
    EXPECT_EQ(alive, 1);
}

TEST(ClassesStrings, ChangeHandlersHearEachChangeOrOneBatch) {
    TStringList l;
    int changing = 0, changed = 0;
    l.OnChanging = [&](void* sender) {
        EXPECT_EQ(sender, &l);
        ++changing;
    };
    l.OnChange = [&](void*) { ++changed; };
    l.Add("a");
    l.Add("b");
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Both edits inside the batch raise one OnChanging and one OnChange together, taking each
    // counter from 2 to 3.
    l.BeginUpdate();
    l.Add("c");
    l.Delete(0);
    l.EndUpdate();
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(changed, 3);
}

TEST(ClassesStrings, IndexErrorsAndFiles) {
    TStringList l;
    EXPECT_EQ(ErrorOf([&] { l.Get(0); }), "List index out of bounds (0)");
    EXPECT_EQ(ErrorOf([&] { l.Delete(-1); }), "List index out of bounds (-1)");
    l.Add("first");
    l.Add("second line");
    std::string file = TempFolder() + "/list.txt";
    l.SaveToFile(file);
    std::string bytes;
    // Reads the raw bytes, since loading through the list would hide which line breaks were
    // written.
    ASSERT_TRUE(ReadWholeFile(file, bytes));
    EXPECT_EQ(bytes, "first\r\nsecond line\r\n");
    TStringList back;
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Equals(l));
    EXPECT_THROW(back.LoadFromFile(file + ".missing"), EFOpenError);
    TStringList copy;
    copy.Assign(l);
    // Assign replaces the content and AddStrings appends, so two lines become four.
    copy.AddStrings(l);
    EXPECT_EQ(copy.Count(), 4);
    copy.Exchange(0, 1);
    EXPECT_EQ(copy[0], "second line");
}

}  // namespace
