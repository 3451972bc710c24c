// SPICE numbers and the text rules of model libraries.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes.h"
#include "SpiceUtils.h"

namespace {

// The suffix is chosen after rounding: 999.6 would need a fifth digit as 1000, so it moves up to
// 1.000k, while 999.4 stays. Mega is written "meg" because "m" is milli. Values too small for the
// suffixes become 0.000, and 1e22 falls back to an exponent.
TEST(SpiceValues, FormatScalesToFourSignificantDigitsWithASuffix) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {{4700, "4.700k"},   {0.000001L, "1.000u"}, {999.4L, "999.4"},  {999.6L, "1.000k"},
                 {2.2e-11L, "22.00p"}, {0, "0.000"},      {-1500, "-1.500k"}, {1e7L, "10.00meg"},
                 {1e-30L, "0.000"},  {3.3e9L, "3.300g"},    {47e-3L, "47.00m"}, {1e22L, "1E22"}};
    for (const auto& c : cases) EXPECT_EQ(FormatSpiceValue(c.value), c.text) << static_cast<double>(c.value);
}

// Case does not matter, so "2MHz" is 2 milli and only "meg" means a million. "1F" is one femto,
// not a farad, whereas the V of "10V" is no suffix and is ignored.
TEST(SpiceValues, ParseReadsSuffixesCommasAndIgnoresUnits) {
    const struct {
        const char* text;
        long double value;
    } cases[] = {{"4.7k", 4700},  {"10MEG", 1e7L}, {"10meg", 1e7L}, {"10m", 0.01L}, {"2,5u", 2.5e-6L},
                 {"1F", 1e-15L},  {"abc", 0},      {"", 0},         {"10V", 10},     {"-3n", -3e-9L},
                 {"1e3", 1000},   {"2MHz", 2e-3L}, {"5T", 5e12L}};
    for (const auto& c : cases) {
        const long double got = ParseSpiceValue(c.text);
        // The tolerance is relative, so where zero is expected the result must be exactly zero.
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.value), std::fabs(static_cast<double>(c.value)) * 1e-12)
            << c.text;
    }
}

TEST(SpiceValues, IntegersAndTolerances) {
    EXPECT_EQ(ParseSpiceInteger("12abc"), 12);
    EXPECT_EQ(ParseSpiceInteger("abc"), 0);
    EXPECT_EQ(ParseSpiceInteger("  7  "), 7);
    // A number too large for 32 bits gives 0, just like text without digits, so a caller cannot
    // tell either from a real zero.
    EXPECT_EQ(ParseSpiceInteger("99999999999"), 0);
    EXPECT_EQ(FormatSpiceInteger(-42), "-42");
    EXPECT_EQ(FormatSpiceInteger(INT32_MIN), "-2147483648");
    EXPECT_NEAR(static_cast<double>(ParseTolerancePercent("-5")), 0.05, 1e-15);
    EXPECT_NEAR(static_cast<double>(ParseTolerancePercent("5%")), 0.05, 1e-15);
    EXPECT_EQ(ParseTolerancePercent("%"), 0);
    EXPECT_EQ(FormatTolerancePercent(0.05L), "5%");
    EXPECT_EQ(FormatTolerancePercent(-0.1L), "");
}

TEST(SpiceText, ContinuationLinesJoinWithoutTheirComments) {
    TStringList lines;
    // The lines are joined in place, five becoming two. The comment "; gain" is cut from its
    // continuation line first, otherwise VAF=50 would end up behind it.
    for (const char* l : {".MODEL Q1 NPN", "+ BF=100 ; gain", "  + VAF=50", "R1 1 2 10k ; keeps its own", "+ TC=1"})
        lines.Add(l);
    JoinSpiceContinuationLines(lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Strings(0), ".MODEL Q1 NPN BF=100 VAF=50");
    EXPECT_EQ(lines.Strings(1), "R1 1 2 10k ; keeps its own TC=1");
}

TEST(SpiceText, TokensCommentsAndBlanks) {
    AnsiString line = "(R1, 10k)", token;
    // The token is taken off the front of the line, so repeated calls walk through it. With true,
    // the bracket before the token and the comma and blank after it go as well.
    NextSpiceToken(line, true, token);
    EXPECT_EQ(token, "R1");
    EXPECT_EQ(line, "10k)");
    line = "A=,B";
    // With false, the separators stay at the head of the rest, where a caller can still see the
    // equals sign.
    NextSpiceToken(line, false, token);
    EXPECT_EQ(token, "A");
    EXPECT_EQ(line, "=,B");
    line = "  ";
    NextSpiceToken(line, true, token);
    EXPECT_EQ(token, "");
    EXPECT_EQ(line, "");
    AnsiString text = "R1 1 2 ; note; more";
    StripSpiceComment(text);
    EXPECT_EQ(text, "R1 1 2 ");
    EXPECT_TRUE(IsSpiceBlank(' '));
    EXPECT_TRUE(IsSpiceBlank('\t'));
    EXPECT_FALSE(IsSpiceBlank('x'));
    // Where char is signed this byte is negative, and it must still count as an ordinary
    // character.
    EXPECT_FALSE(IsSpiceBlank('\xE9'));
}

}  // namespace
