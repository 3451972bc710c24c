/*
 * Pins down text helpers on one-byte characters, where bytes above 0x7F include accented letters:
 * 0xE9 and 0xC9 are the two cases of one letter. Plain functions fold and compare ASCII only,
 * while the Ansi ones know those letters and sort by locale order. Later tests cover searching,
 * replacing, quoting and assertion messages. The last one uses a small reference-counted object to
 * check interface queries. No test depends on what another leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "SysUtils.h"

namespace {

TEST(SysUtilsText, TrimRemovesBlanksAndControlBytes) {
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // Bytes up to the blank are cut, so 0x01 goes, but 0x7F stays although it is a control
    // character too.
    EXPECT_EQ(Trim("\x01x\x7f"), "x\x7f");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
}

TEST(SysUtilsText, CaseConversions) {
    EXPECT_EQ(UpperCase("abc\xE9"), "ABC\xE9");  // ASCII only
    EXPECT_EQ(LowerCase("ABC\xC9"), "abc\xC9");
    // The distance between the cases is not constant: 0xE9 drops by 0x20, 0x9A by 0x10, and 0xFF
    // becomes 0x9F because 0xDF is the sharp s.
    EXPECT_EQ(AnsiUpperCase("abc\xE9\x9A\xFF"), "ABC\xC9\x8A\x9F");
    EXPECT_EQ(AnsiLowerCase("\xC0\x8A"), "\xE0\x9A");
    EXPECT_EQ(AnsiUpperCase("\xDF\xF7"), "\xDF\xF7");  // sharp s and division sign stay
    EXPECT_EQ(UpCase('q'), 'Q');
}

TEST(SysUtilsText, OrdinalComparisons) {
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
    // The exact value matters here: it equals the difference of the lengths, 2 - 3.
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_EQ(CompareStr("a", "B"), 'a' - 'B');
    EXPECT_TRUE(SameText("Layer", "LAYER"));
    EXPECT_FALSE(SameText("Layer", "Layers"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));  // only ASCII letters fold
}

TEST(SysUtilsText, LocaleOrderSortsLikeTheUsersLists) {
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
    // the c of "clair" is one.
    std::vector<AnsiString> words = {"b", "Zeta", "\xE9" "clair", "a-b", "1", "A", "_x", "ab", "eclair", "e", "10", "2"};
    std::sort(words.begin(), words.end(), [](const AnsiString& x, const AnsiString& y) { return AnsiCompareText(x, y) < 0; });
    // Symbols come first, then digits, then letters. "10" precedes "2" because digits compare one
    // by one, not as numbers. The hyphen in "a-b" only breaks the tie with "ab", and the accent
    // only breaks the tie with "eclair".
    std::vector<AnsiString> expected = {"_x", "1", "10", "2", "A", "ab", "a-b", "b", "e", "eclair", "\xE9" "clair", "Zeta"};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(AnsiCompareText("Net", "NET"), 0);
    EXPECT_TRUE(AnsiSameText("Stra\xDF" "e", "STRA\xDF" "E"));
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);  // lower case first when case counts
    EXPECT_LT(AnsiCompareStr("A", "b"), 0);  // letters before case
    EXPECT_NE(AnsiCompareStr("a", "A"), 0);
    EXPECT_LT(AnsiCompareText("a", "ab"), 0);
    EXPECT_GT(AnsiCompareText("b", "ab"), 0);
    EXPECT_LT(AnsiCompareText("", "a"), 0);
    EXPECT_LT(AnsiCompareText("a b", "ab"), 0);  // a blank is a symbol, before letters
}

TEST(SysUtilsText, LocaleOrderIsConsistentForEveryByte) {
    // A total order over all single bytes: each compares equal only to itself
    // (ignoring case) and the order is transitive.
    std::vector<AnsiString> all;
    // The counter is an int so that it can reach 256 and end the loop; byte 0 is left out.
    for (int c = 1; c < 256; ++c) all.push_back(AnsiString(1, static_cast<char>(c)));
    std::stable_sort(all.begin(), all.end(), [](const AnsiString& x, const AnsiString& y) { return AnsiCompareStr(x, y) < 0; });
    // Strict order between neighbours means no two bytes tie, not even 'a' and 'A', since this
    // comparison counts case. The byte is printed as a number because many have no visible form.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(AnsiCompareStr(all[i - 1], all[i]), 0) << int(static_cast<unsigned char>(all[i][0]));
}

TEST(SysUtilsText, SearchingAndCopying) {
    // Positions count from 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(PosEx("a", "aba", 2), 3);
    EXPECT_EQ(PosEx("a", "aba", 4), 0);
    EXPECT_EQ(PosEx("a", "aba", 0), 0);
    EXPECT_EQ(Copy("hello", 2, 3), "ell");
    // A start of 0 acts like 1, and a count past the end is cut to what is there.
    EXPECT_EQ(Copy("hello", 0, 2), "he");
    EXPECT_EQ(Copy("hello", 5, 10), "o");
    EXPECT_EQ(Copy("hello", 6, 1), "");
    EXPECT_EQ(Copy("hello", 2, -1), "");
    // The first argument is a set of characters, not a substring: the '.' at position 4 wins over
    // the '/' at 2.
    EXPECT_EQ(LastDelimiter("/.", "a/b.c"), 4);
    EXPECT_EQ(LastDelimiter("/", "abc"), 0);
    EXPECT_TRUE(IsDelimiter("/", "a/b", 2));
    EXPECT_FALSE(IsDelimiter("/", "a/b", 4));
    EXPECT_EQ(StringOfChar('-', 3), "---");
}

TEST(SysUtilsText, StringReplaceFlags) {
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", 0), "aXb-c");
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
    // Inserted text is not searched again; otherwise each new "a" would match and the replacing
    // would never end.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
    EXPECT_EQ(StringReplace("[]x[]", "[]", "|", rfReplaceAll), "|x|");
}

TEST(SysUtilsText, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
    EXPECT_EQ(AnsiDequotedStr("abc", '\''), "abc");
    // An empty quoted text comes back unchanged, quotes included, not as an empty string.
    EXPECT_EQ(AnsiDequotedStr("''", '\''), "''");
    EXPECT_EQ(AnsiDequotedStr("\"a b\"", '"'), "a b");
    EXPECT_EQ(AnsiDequotedStr("'abc", '\''), "abc");  // unterminated: to the end
    size_t pos = 0;
    EXPECT_EQ(AnsiExtractQuotedStr("\"a\"\"b\",c", pos, '"'), "a\"b");
    // Unlike Pos, this position counts from 0: the quoted part fills indexes 0 to 5, so 6 is the
    // comma after the closing quote.
    EXPECT_EQ(pos, 6u);
}

TEST(SysUtilsText, AssertNamesTheFileAndLine) {
    try {
        Assert(false, "Bad layer");
        FAIL();
    } catch (const EAssertionFailed& e) {
        // The line number is matched as digits only, so moving the code does not break the test;
        // the file name must come without its folder.
        EXPECT_TRUE(std::regex_match(e.Message(), std::regex(R"(Bad layer \(SysUtilsTextTest\.cpp, line \d+\))"))) << e.Message();
    }
    try {
        Assert(false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message().rfind("Assertion failed (SysUtilsTextTest.cpp, line ", 0), 0u) << e.Message();
    }
    EXPECT_NO_THROW(Assert(true, "fine"));
}

}  // namespace

namespace {

struct IThing : IUnknown {
    static constexpr GUID IID{0x11112222, 0x3333, 0x4444, {0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}};
    virtual HRESULT Name(AnsiString& name) = 0;
};
// Thing does not implement this interface, which makes it the one Supports has to refuse.
struct IOther : IUnknown {
    static constexpr GUID IID{0x99998888, 0x7777, 0x6666, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0xFF, 0xEE}};
};

class Thing : public IThing, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IThing)
    HRESULT Name(AnsiString& name) override {
        name = "thing";
        return S_OK;
    }
};

TEST(SysUtilsText, SupportsAsksTheObject) {
    // Held as IUnknown, so the static type says nothing about IThing and the answer must come from
    // the object.
    ComPtr<IUnknown> obj(static_cast<IThing*>(new Thing));
    ComPtr<IThing> thing;
    ASSERT_TRUE(Supports(obj, thing));
    AnsiString name;
    thing->Name(name);
    EXPECT_EQ(name, "thing");
    ComPtr<IOther> other;
    EXPECT_FALSE(Supports(obj, other));
    EXPECT_FALSE(other);
    EXPECT_FALSE(Supports<IThing>(static_cast<IUnknown*>(nullptr)));
    EXPECT_TRUE(Supports<IThing>(obj.get()));
}

}  // namespace
