/*
 * Checks that text converts between the ANSI code page, UTF-16 and UTF-8, and that ShortString
 * cuts off at 255 bytes.
 */
#include <gtest/gtest.h>

#include "WinStrings.h"

TEST(WinStrings, EveryByteSurvivesAWideRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(WideToAnsiString(AnsiToWide(all)), all);
}

TEST(WinStrings, Cp1252HighCharactersMapToUnicode) {
    EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
    EXPECT_EQ(AnsiToUtf8("\xB5m"), "\xC2\xB5m");
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC 5"), "\x80 5");
    EXPECT_EQ(WideToAnsiString(u"\u4E2D"), "?");
}

TEST(WinStrings, Utf8HandlesSurrogatesAndBrokenInput) {
    WideString w = Utf8ToWide("\xF0\x9F\x98\x80");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(WideToUtf8(w), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("a\xC3"), u"a\uFFFD");
    // The literal is split because \xFF followed directly by b would be read as one longer hex
    // escape.
    EXPECT_EQ(Utf8ToWide("\xFF" "b"), u"\uFFFD" "b");
}

TEST(WinStrings, ShortStringTruncatesOnAssignment) {
    ShortString s(std::string(300, 'x'));
    EXPECT_EQ(s.size(), 255u);
    s = "abc";
    // 3 + 260 makes 263 bytes, so the last 8 are dropped and the start is kept.
    s += std::string(260, 'y');
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.str().substr(0, 3), "abc");
}
