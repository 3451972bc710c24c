/*
 * Checks text of the form NAME=VALUE joined by bars: parsing it into a TParameterList, writing it
 * back, typed reads, edits inside a caller's fixed buffer, escapes for nesting, and a cached
 * lookup on raw text. Rules with many small variants are tables of cases run through one
 * parameterised body, while rules that depend on a sequence of calls have a test of their own. The
 * list tests build fresh lists, so nothing carries over between them. The cache outlives a single
 * call, so its tests compare the parse counter with a value taken beforehand, not with a fixed
 * number.
 */
#include "Rt_Param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies by index, so one EXPECT_EQ on the result checks the number of entries, their order, the
// exact spelling of the names and any duplicates.
Pairs PairsOf(const TParameterList& list) {
    Pairs out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Items(i)->Name, list.Items(i)->Value);
    return out;
}

// Empty pairs mean that the text must give no parameter at all, not one with an empty name.
struct ParseCase {
    const char* text;
    Pairs pairs;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesThePairs) {
    TParameterList list;
    list.SetState_FromPChar(GetParam().text);
    EXPECT_EQ(PairsOf(list), GetParam().pairs);
}

// A segment counts only if it has an equals sign and a name left after trimming. The first equals
// sign splits, so "A=b=c" gives A with "b=c". Trimming takes control characters as well as blanks
// at both ends of name and value. Names that differ only in case stay separate entries.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(ParseCase{"A=1|B=2", {{"A", "1"}, {"B", "2"}}},
                      ParseCase{"A=1||B=2", {{"A", "1"}, {"B", "2"}}},
                      ParseCase{"A=1|junk|B=2", {{"A", "1"}, {"B", "2"}}},
                      ParseCase{"|A=1|", {{"A", "1"}}},
                      ParseCase{"|A=1|B=2|", {{"A", "1"}, {"B", "2"}}},
                      ParseCase{"A=b=c", {{"A", "b=c"}}},
                      ParseCase{"=x", {}},
                      ParseCase{"  =x", {}},
                      ParseCase{" Name =  value  ", {{"Name", "value"}}},
                      ParseCase{"A=", {{"A", ""}}},
                      ParseCase{"A= ", {{"A", ""}}},
                      ParseCase{"a=1|A=2", {{"a", "1"}, {"A", "2"}}},
                      ParseCase{"\tTab\x01=\x02v\x1f", {{"Tab", "v"}}},
                      ParseCase{"", {}},
                      ParseCase{"no pairs at all", {}}));

TEST(ParameterList, NullTextGivesAnEmptyList) {
    TParameterList list;
    list.AddParameter("X", "1");
    // The entry added above must go: null replaces the old content with nothing instead of leaving
    // the list alone.
    list.SetState_FromPChar(nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParameterList, EmptyValueIsWrittenAsOneBlankAndReadsBackEmpty) {
    TParameterList list;
    list.SetState_FromString("A=");
    EXPECT_EQ(list.GetState_ToString(), "A= ");
    TParameterList again;
    again.SetState_FromString(list.GetState_ToString());
    // Preset to a wrong text, so a lookup that reports success without writing the value would
    // fail.
    AnsiString value = "stale";
    ASSERT_TRUE(again.GetState_ParameterAsString("A", value));
    EXPECT_EQ(value, "");
}

TEST(ParameterList, WritesPairsInOrderJoinedByBars) {
    TParameterList list;
    list.AddParameter(" SaveMode ", "Standard");
    list.AddParameter("ObjectKind", " Document ");
    // The name is empty once trimmed, so no entry is made and nothing shows up in the written
    // text.
    list.AddParameter("   ", "dropped");
    list.AddParameterPChar("FileFormat", "PCB Binary");
    // A null value counts as an empty one and is therefore written as a single blank.
    list.AddParameterPChar("Empty", nullptr);
    EXPECT_EQ(list.GetState_ToString(), "SaveMode=Standard|ObjectKind=Document|FileFormat=PCB Binary|Empty= ");
}

struct NameCase {
    const char* stored;
    const char* asked;
    bool matches;
};

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, MatchesByTheUnitsOwnRule) {
    EXPECT_EQ(SameParameterName(GetParam().stored, GetParam().asked), GetParam().matches);
}

// Control characters are skipped wherever they stand, but a blank is significant, as the
// comparison itself trims nothing. Case folding covers the letters A to Z only: "@" and "`" are 32
// apart, just like "A" and "a", yet must differ, so ignoring that one bit for all characters would
// be wrong.
INSTANTIATE_TEST_SUITE_P(Names, NameTest,
                         ::testing::Values(NameCase{"name", "NAME", true}, NameCase{"name", "na me", false},
                                           NameCase{"name", "name\x01", true}, NameCase{"name", "\x1fname", true},
                                           NameCase{"name", "name ", false},  // blanks are kept
                                           NameCase{"name", "nam", false},
                                           NameCase{"\xe4name", "\xc4NAME", false},  // no folding above 127
                                           NameCase{"\xe4name", "\xe4NAME", true}, NameCase{"[x]", "[X]", true},
                                           NameCase{"@", "`", false}, NameCase{"", "", true}));

TEST(ParameterList, FirstOfDuplicateNamesWins) {
    TParameterList list;
    list.SetState_FromString("a=1|A=2");
    AnsiString value;
    // The entry spelled exactly "A" comes second, yet the lookup stops at "a", the first match
    // without regard to case.
    ASSERT_TRUE(list.GetState_ParameterAsString("A", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(list.Count(), 2);
}

TEST(ParameterList, StringQueryOfAbsentNameIsFalseAndEmpty) {
    TParameterList list;
    list.SetState_FromString("A=1");
    AnsiString value = "old";
    EXPECT_FALSE(list.GetState_ParameterAsString("B", value));
    EXPECT_EQ(value, "");
}

// found tells whether the name is present, not whether its value is a proper boolean.
struct BoolCase {
    const char* text;
    bool found;
    bool flag;
};

class BooleanTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BooleanTest, ReadsTrueInAnyCase) {
    TParameterList list;
    list.SetState_FromString(GetParam().text);
    bool flag = true;  // untouched when absent
    EXPECT_EQ(list.GetState_ParameterAsBoolean("Flag", flag), GetParam().found);
    EXPECT_EQ(flag, GetParam().flag);
}

// Any value other than the word true reads as false and still counts as found, so "Flag=1" answers
// true with the flag cleared. In the last row the name is absent and the flag keeps its preset.
INSTANTIATE_TEST_SUITE_P(Values, BooleanTest,
                         ::testing::Values(BoolCase{"Flag=True", true, true}, BoolCase{"Flag=true", true, true},
                                           BoolCase{"Flag=TRUE", true, true}, BoolCase{"Flag=False", true, false},
                                           BoolCase{"Flag=1", true, false}, BoolCase{"Flag=Truey", true, false},
                                           BoolCase{"Flag=", true, false}, BoolCase{"Other=True", false, true}));

// number matters only where ok is true; the failing rows expect the preset to survive.
struct IntCase {
    const char* text;
    bool ok;
    int32_t number;
};

class IntegerTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerTest, AcceptsOnlyAWholeInteger) {
    TParameterList list;
    list.SetState_FromString(GetParam().text);
    int32_t n = -777;  // written only on success
    EXPECT_EQ(list.GetState_ParameterAsInteger("N", n), GetParam().ok);
    EXPECT_EQ(n, GetParam().ok ? GetParam().number : -777);
}

// A dollar sign marks hexadecimal: $1F is 1 * 16 + 15 = 31. The entire value must be a number, so
// "12a" does not read as 12, and 99999999999 fails because it exceeds the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Values, IntegerTest,
                         ::testing::Values(IntCase{"N=12", true, 12}, IntCase{"N=-5", true, -5},
                                           IntCase{"N=+7", true, 7}, IntCase{"N=$1F", true, 31},
                                           IntCase{"N=12a", false, 0}, IntCase{"N=", false, 0},
                                           IntCase{"N=1.5", false, 0}, IntCase{"N=99999999999", false, 0},
                                           IntCase{"M=12", false, 0}));

TEST(ParameterList, RemoveTakesTheFirstMatch) {
    TParameterList list;
    list.SetState_FromString("a=1|B=2|A=3");
    // Each call takes out one entry: first "a=1", then "A=3", after which no match is left and the
    // answer is false.
    EXPECT_TRUE(list.RemoveParameter("A"));
    EXPECT_EQ(list.GetState_ToString(), "B=2|A=3");
    EXPECT_TRUE(list.RemoveParameter("a"));
    EXPECT_FALSE(list.RemoveParameter("A"));
    EXPECT_EQ(list.GetState_ToString(), "B=2");
}

// --- writing into a caller's buffer ---------------------------------------

TEST(ParameterBuffer, WritesTheTextWhenItFitsExactly) {
    TParameterList list;
    list.SetState_FromString("A=1|B=2");
    char buf[8];  // 7 characters and the terminator
    // The filler keeps a stray zero byte on the stack from passing for the terminator.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_TRUE(list.GetState_ToPChar(buf, sizeof buf));
    EXPECT_STREQ(buf, "A=1|B=2");
}

TEST(ParameterBuffer, TooSmallAnswersFalseLeavesEmptyTextAndNeverWritesPastTheEnd) {
    TParameterList list;
    list.SetState_FromString("A=1|B=2");
    // Larger than the size passed below, so a write past that size lands in filler that the loop
    // inspects.
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(list.GetState_ToPChar(buf, 7));  // one byte short for the terminator
    EXPECT_EQ(buf[0], '\0');
    for (size_t i = 7; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 'x') << i;
    EXPECT_FALSE(list.GetState_ToPChar(buf, 0));
    EXPECT_FALSE(list.GetState_ToPChar(nullptr, 10));
}

struct SetCase {
    const char* before;
    const char* name;
    const char* value;
    const char* after;
};

class SetInStringTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetInStringTest, ReplacesOrAppendsAndNormalises) {
    char buf[64];
    std::strcpy(buf, GetParam().before);
    ASSERT_TRUE(SetParameterInString(buf, sizeof buf, GetParam().name, GetParam().value));
    EXPECT_STREQ(buf, GetParam().after);
}

// The edit acts like a parse followed by a write, so even a blank name, which sets nothing, tidies
// the text. A replaced entry keeps its place and stored spelling: "b" changes B. Of two matching
// names just the first changes.
INSTANTIATE_TEST_SUITE_P(Cases, SetInStringTest,
                         ::testing::Values(SetCase{"A=1|B=2", "b", " 5 ", "A=1|B=5"},
                                           SetCase{"A=1|B=2", "C", "3", "A=1|B=2|C=3"},
                                           SetCase{"A=1|B=2", "  ", "3", "A=1|B=2"},
                                           SetCase{" A = 1 ||junk|B=2|", "  ", "3", "A=1|B=2"},
                                           SetCase{"", "Result", "Done", "Result=Done"},
                                           SetCase{"A=1|a=2", "A", "9", "A=9|a=2"},
                                           SetCase{"A=1", "A", "", "A= "}));

TEST(ParameterBuffer, SetInStringThatDoesNotFitLeavesTheBufferUntouched) {
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    std::strcpy(buf, "A=1|B=2");
    // "A=1|B=2|Long=abcdef" needs 20 bytes with its terminator.
    EXPECT_FALSE(SetParameterInString(buf, 19, "Long", "abcdef"));
    EXPECT_STREQ(buf, "A=1|B=2");
    // Bytes 0 to 7 hold the seven characters and their terminator, so the filler starts at 8.
    for (size_t i = 8; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 'x') << i;
    EXPECT_TRUE(SetParameterInString(buf, 20, "Long", "abcdef"));
    EXPECT_STREQ(buf, "A=1|B=2|Long=abcdef");
}

TEST(ParameterBuffer, SetInStringReadsNoFurtherThanTheBuffer) {
    char buf[8];
    std::memcpy(buf, "A=1|B=22", 8);  // no terminator within the size
    EXPECT_FALSE(SetParameterInString(buf, sizeof buf, "C", "3"));
    // The length is given explicitly because the buffer holds no terminator.
    EXPECT_EQ(std::string(buf, 8), "A=1|B=22");
    EXPECT_FALSE(SetParameterInString(nullptr, 8, "C", "3"));
}

// --- escapes ----------------------------------------------------------------

TEST(ParameterEscapes, DecodeReplacesBarsThenEquals) {
    EXPECT_EQ(DecodeParameterEscapes("X{}1[]Y{}2"), "X=1|Y=2");
    EXPECT_EQ(DecodeParameterEscapes("plain"), "plain");
    // Only the inner "[]" is a token; the outer brackets are plain text and stay.
    EXPECT_EQ(DecodeParameterEscapes("[[]]"), "[|]");
}

TEST(ParameterEscapes, EncodeIsTheInverseOfDecode) {
    for (const char* text : {"X=1|Y=2", "Options=A=1|B=2", "", "[|]", "{=}", "|=|=", "[={|}]", "a[b]c{d}e"}) {
        const AnsiString encoded = EncodeParameterEscapes(text);
        // A bar or equals sign left over could be taken for a separator once the value sits inside
        // another list.
        EXPECT_EQ(encoded.find('|'), AnsiString::npos) << text;
        EXPECT_EQ(encoded.find('='), AnsiString::npos) << text;
        EXPECT_EQ(DecodeParameterEscapes(encoded), text) << text;
    }
}

TEST(ParameterEscapes, AnEncodedValueSurvivesTheOuterParse) {
    TParameterList inner;
    inner.SetState_FromString("Layer=Top|Mode=Copy");
    TParameterList outer;
    // Unencoded, the bar inside the inner text would end the Options value at "Layer=Top" and make
    // Mode a third parameter of the outer list.
    outer.AddParameter("Options", EncodeParameterEscapes(inner.GetState_ToString()));
    outer.AddParameter("File", "board.pcb");
    TParameterList read;
    read.SetState_FromString(outer.GetState_ToString());
    AnsiString options;
    ASSERT_TRUE(read.GetState_ParameterAsString("Options", options));
    EXPECT_EQ(DecodeParameterEscapes(options), "Layer=Top|Mode=Copy");
    EXPECT_EQ(read.Count(), 2);
}

// --- cached lookup ----------------------------------------------------------

TEST(ParameterCache, SameTextParsesOnceChangedTextParsesAgain) {
    char text[32];
    std::strcpy(text, "First=1|Second=2");
    AnsiString value;
    // Earlier lookups in the same process may already have raised the counter, so just the
    // difference counts.
    const uint32_t before = ParameterCacheParseCount();
    ASSERT_TRUE(GetParameterFromString(text, "first", value));
    EXPECT_EQ(value, "1");
    ASSERT_TRUE(GetParameterFromString(text, "SECOND", value));
    EXPECT_EQ(value, "2");
    EXPECT_EQ(ParameterCacheParseCount(), before + 1);

    // Index 6 is the 1 in "First=1". The address stays the same, so the cache has to compare
    // contents, not pointers.
    text[6] = '7';  // the same buffer, changed in place
    ASSERT_TRUE(GetParameterFromString(text, "First", value));
    EXPECT_EQ(value, "7");
    EXPECT_EQ(ParameterCacheParseCount(), before + 2);

    // A name that is not there clears the value but needs no new parse, as the text has not
    // changed.
    EXPECT_FALSE(GetParameterFromString(text, "Third", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(ParameterCacheParseCount(), before + 2);
}

TEST(ParameterCache, AbsentOrEmptyTextIsFalse) {
    AnsiString value = "old";
    EXPECT_FALSE(GetParameterFromString(nullptr, "A", value));
    EXPECT_EQ(value, "");
    value = "old";
    EXPECT_FALSE(GetParameterFromString("", "A", value));
    EXPECT_EQ(value, "");
}

TEST(ParameterCache, ShortStringFormCutsLongValues) {
    const std::string text = "Long=" + std::string(300, 'v') + "|Short=ok";
    ShortString value;
    // Cutting 300 characters down to 255 still counts as success.
    ASSERT_TRUE(GetParameterFromShortString(text.c_str(), "Long", value));
    EXPECT_EQ(value.size(), 255u);
    ASSERT_TRUE(GetParameterFromShortString(text.c_str(), "short", value));
    EXPECT_EQ(value.str(), "ok");
}

TEST(ParameterCache, FinalizeFreesTheCacheAndLookupStillWorksAfter) {
    AnsiString value;
    ASSERT_TRUE(GetParameterFromString("K=v", "K", value));
    FinalizeParamUnit();
    // Taken after the finalize call, so the check holds whether or not that call touches the
    // counter. The text is the same as before, so the extra parse shows that the cached one was
    // gone.
    const uint32_t before = ParameterCacheParseCount();
    ASSERT_TRUE(GetParameterFromString("K=v", "K", value));
    EXPECT_EQ(value, "v");
    EXPECT_EQ(ParameterCacheParseCount(), before + 1);
}

}  // namespace
