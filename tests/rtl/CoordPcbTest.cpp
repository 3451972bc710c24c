// The PCB object model's length routines: fixed precision in mils and
// millimetres, the length fields' unit words, angles.
#include "RT_PCBCoordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks how integer coordinates turn into mil or millimetre texts and how typed lengths turn back
// into coordinates. Two tables each feed one parameterised body, for the printer and the reader,
// while plain tests call the suffix splitter and the number conversions directly. The expected
// values rest on 10000 units to a mil, which makes about 393700.787 to a millimetre.
struct ShortCase {
    int32_t coord;
    bool imperial;
    const char* text;
};

class CoordToUnitShortStringTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(CoordToUnitShortStringTest, Prints) {
    ShortString text;
    CoordToUnitShortString(GetParam().coord, GetParam().imperial, text);
    EXPECT_EQ(text.str(), GetParam().text) << GetParam().coord;
}

// Millimetres print with at most four decimals here: 12345 units are 0.031356 mm and give
// 0.0314mm. A value that rounds to zero loses its minus sign, so -2 prints as 0mm.
INSTANTIATE_TEST_SUITE_P(
    Table, CoordToUnitShortStringTest,
    ::testing::Values(ShortCase{10000, true, "1mil"}, ShortCase{10000, false, "0.0254mm"},
                      ShortCase{12345, false, "0.0314mm"}, ShortCase{15000, true, "1.5mil"},
                      ShortCase{4999999, true, "500mil"}, ShortCase{0, true, "0mil"}, ShortCase{0, false, "0mm"},
                      ShortCase{-15000, true, "-1.5mil"}, ShortCase{-393701, false, "-1mm"},
                      ShortCase{-2, false, "0mm"}, ShortCase{12346, true, "1.235mil"},
                      ShortCase{std::numeric_limits<int32_t>::max(), true, "214748.365mil"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct ParseCase {
    const char* text;
    bool imperialIn;
    int32_t coord;
    bool imperialOut;
};

class StringToCoordPcbclassTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringToCoordPcbclassTest, Parses) {
    // Starts at a value no row expects, so a reader that leaves the coordinate unset fails even
    // the rows that expect 0.
    int32_t c = -1;
    bool imperial = GetParam().imperialIn;
    StringToCoordPcbclass(GetParam().text, c, imperial);
    EXPECT_EQ(c, GetParam().coord) << GetParam().text;
    EXPECT_EQ(imperial, GetParam().imperialOut) << GetParam().text;
}

// A unit word counts at the end of the text and then overrides the incoming flag. In "mm12" it
// stands in front, so the text reads as 0 and the flag stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, StringToCoordPcbclassTest,
    ::testing::Values(ParseCase{" 10 MIL ", false, 100000, true}, ParseCase{"1MM", true, 393701, false},
                      ParseCase{"12.5mm", true, 4921260, false}, ParseCase{"12.5", true, 125000, true},
                      ParseCase{"12.5", false, 4921260, false}, ParseCase{"mm12", true, 0, true},
                      ParseCase{"Mil", false, 0, false}, ParseCase{"", true, 0, true},
                      ParseCase{"5 millimetres", true, 1968504, false}, ParseCase{"5 Millimeters", true, 1968504, false},
                      ParseCase{"5 mils", false, 50000, true}, ParseCase{"-3mil", false, -30000, true},
                      ParseCase{"2x", true, 0, true}, ParseCase{"1e300 mil", false, std::numeric_limits<int32_t>::max(), true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CoordPcb, SplitUnitSuffix) {
    AnsiString s = "12.5mm";
    // The flag passed in means imperial, but the result means metric. A suffix decides the result;
    // without one it is the opposite of the flag, so "7" with false gives true.
    EXPECT_TRUE(SplitUnitSuffix(s, true));
    EXPECT_EQ(s, "12.5");
    s = "3 Mil";
    EXPECT_FALSE(SplitUnitSuffix(s, false));
    EXPECT_EQ(s, "3 ");
    s = "7";
    EXPECT_TRUE(SplitUnitSuffix(s, false));
    EXPECT_EQ(s, "7");
    s = "5MILLIMETRES";
    EXPECT_TRUE(SplitUnitSuffix(s, true));
    EXPECT_EQ(s, "5");
}

TEST(CoordPcb, Conversions) {
    EXPECT_DOUBLE_EQ(CoordToMilsRounded(4999999), 500.0);
    EXPECT_DOUBLE_EQ(CoordToMMRounded(10000), 0.0254);
    // The numeric conversion keeps five decimals, one more than the short string shows for the
    // same coordinate.
    EXPECT_DOUBLE_EQ(CoordToMMRounded(12345), 0.03136);
    EXPECT_EQ(MilsToCoordRounded(1.5), 15000);
    EXPECT_EQ(MilsToCoordRounded(0.00025), 2);  // a tie goes to the even neighbour
    EXPECT_EQ(MMToCoordRounded(1), 393701);
    EXPECT_DOUBLE_EQ(MilsToCoordFloat(1.25), 12500.0);
    EXPECT_NEAR(MMToCoordFloat(1), 393700.787, 0.001);
    EXPECT_DOUBLE_EQ(DegToRad(180), 3.141592653589793);
    EXPECT_EQ(StripTrailingZeros("1.2300").str(), "1.23");
    EXPECT_EQ(StripTrailingZeros("5.000").str(), "5");
    EXPECT_EQ(StripTrailingZeros("100").str(), "100");
    EXPECT_EQ(MinInt(3, -4), -4);
    EXPECT_EQ(MaxInt(3, -4), 3);
}

}  // namespace
