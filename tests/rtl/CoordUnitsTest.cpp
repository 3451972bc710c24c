// The unit-conversion routines: eight unit kinds, suffixes, rounding and the
// choice of unit by magnitude.
#include "RT_Units.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Checks the conversions between integer coordinates and lengths in eight unit kinds, numbered 0
// to 7. Tables drive the printer and the reader, and plain tests cover the steps beneath them:
// suffix parsing, rounding, zero trimming and the choice of unit. Kinds 0 to 5 are mil,
// millimetre, inch, centimetre, ten mils and metre. Kinds 6 and 7 pick an imperial or metric unit
// from the size of the value.
struct PrintCase {
    int32_t coord;
    TUnitKind kind;
    const char* text;
};

class CoordToUnitStringTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(CoordToUnitStringTest, Prints) {
    // Old content shows that the printer replaces the text instead of adding to it.
    AnsiString text = "old";
    CoordToUnitString(GetParam().coord, GetParam().kind, text);
    EXPECT_EQ(text, GetParam().text) << GetParam().coord << " kind " << GetParam().kind;
}

// Automatic kinds switch on the magnitude before rounding, with the sign ignored. Kind 6 goes from
// mil to inch at 5000000 units, so 4999999 still prints as 500mil. Kind 7 changes to centimetres
// at 39370078 and to metres at 393700787. Millimetres print with two decimals, so 10000 units, or
// 0.0254 mm, become 0.03mm. An unknown kind such as 99 prints as mils.
INSTANTIATE_TEST_SUITE_P(
    Table, CoordToUnitStringTest,
    ::testing::Values(PrintCase{4999999, 6, "500mil"}, PrintCase{5000000, 6, "0.5in"},
                      PrintCase{-5000000, 6, "-0.5in"}, PrintCase{-4999999, 6, "-500mil"},
                      PrintCase{39370077, 7, "100mm"}, PrintCase{39370078, 7, "10cm"},
                      PrintCase{393700786, 7, "100cm"}, PrintCase{393700787, 7, "1m"},
                      PrintCase{-393700787, 7, "-1m"}, PrintCase{10000, 0, "1mil"}, PrintCase{15000, 0, "1.5mil"},
                      PrintCase{12346, 0, "1.235mil"}, PrintCase{0, 0, "0mil"}, PrintCase{10000, 1, "0.03mm"},
                      PrintCase{393701, 1, "1mm"}, PrintCase{10000000, 2, "1in"}, PrintCase{12345678, 2, "1.235in"},
                      PrintCase{393701, 3, "0.1cm"}, PrintCase{250000, 4, "2.5"}, PrintCase{393700787, 5, "1m"},
                      PrintCase{10000, 99, "1mil"}, PrintCase{-1, 0, "0mil"}, PrintCase{-100, 1, "0mm"},
                      PrintCase{std::numeric_limits<int32_t>::min(), 6, "-214.748in"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The default kind applies to text without a unit of its own; ok is the reader's result.
struct ParseCase {
    const char* text;
    TUnitKind defaultKind;
    int32_t coord;
    bool ok;
};

class StringToCoordTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringToCoordTest, Parses) {
    // Failing rows expect 0, so this start value shows that the coordinate is written even when
    // the reader answers false.
    int32_t c = -1;
    EXPECT_EQ(StringToCoord(GetParam().text, c, GetParam().defaultKind), GetParam().ok) << GetParam().text;
    EXPECT_EQ(c, GetParam().coord) << GetParam().text;
}

// Empty text and a unit in front of the number fail, but a malformed number before a valid unit
// still succeeds with 0. So success does not prove that the number was readable. Automatic
// defaults read as their smallest unit: 7 under kind 7 is 7 mm, or 2755906 units.
INSTANTIATE_TEST_SUITE_P(
    Table, StringToCoordTest,
    ::testing::Values(ParseCase{"12.5 mm", 0, 4921260, true}, ParseCase{"2in", 1, 20000000, true},
                      ParseCase{"1.5", 3, 5905512, true}, ParseCase{"mil5", 0, 0, false},
                      ParseCase{"3", 4, 300000, true}, ParseCase{"10mil", 1, 100000, true},
                      ParseCase{"10mm", 0, 3937008, true}, ParseCase{"1m", 0, 393700787, true},
                      ParseCase{"2cm", 0, 7874016, true}, ParseCase{"", 0, 0, false}, ParseCase{"   ", 0, 0, false},
                      ParseCase{"7", 6, 70000, true}, ParseCase{"7", 7, 2755906, true},
                      ParseCase{"7AUTOMETRIC", 0, 2755906, true}, ParseCase{"-2.5 mil", 1, -25000, true},
                      // Unit words are matched at the end, longest first.
                      ParseCase{"5 millimetres", 0, 1968504, true}, ParseCase{"5MILLIMETERS", 0, 1968504, true},
                      ParseCase{"5 mils", 1, 50000, true}, ParseCase{"2 inches", 0, 20000000, true},
                      ParseCase{"3 centimetres", 0, 11811024, true}, ParseCase{"1 metre", 0, 393700787, true},
                      ParseCase{"10MM)", 0, 3937008, true},
                      // Malformed numbers read as 0, and huge ones stop at the range.
                      ParseCase{"1.2.3mm", 0, 0, true}, ParseCase{"1e300", 0, std::numeric_limits<int32_t>::max(), true},
                      ParseCase{"-1e300in", 0, std::numeric_limits<int32_t>::min(), true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CoordUnits, ParseUnitSuffix) {
    AnsiString number;
    TUnitKind kind = -1;
    // The result tells whether the text held a unit, while the kind is filled in either way.
    EXPECT_TRUE(ParseUnitSuffix("10mil", 1, number, kind));
    EXPECT_EQ(number, "10");
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(ParseUnitSuffix("10mm", 0, number, kind));
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(ParseUnitSuffix("2in", 0, number, kind));
    EXPECT_EQ(kind, 2);
    // The bare "m" must mean metre without catching "mm" or "mil", which is why longer words have
    // to be tried first.
    EXPECT_TRUE(ParseUnitSuffix("1m", 0, number, kind));
    EXPECT_EQ(kind, 5);
    EXPECT_TRUE(ParseUnitSuffix("5MILLIMETERS", 0, number, kind));
    EXPECT_EQ(number, "5");
    EXPECT_EQ(kind, 1);
    // An automatic default becomes a concrete unit here, 6 turning into mil and 7 into millimetre,
    // since a typed number has no magnitude to choose by until its unit is known.
    EXPECT_FALSE(ParseUnitSuffix("12.5", 6, number, kind));
    EXPECT_EQ(number, "12.5");
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(ParseUnitSuffix("12.5", 7, number, kind));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(ParseUnitSuffix("12.5", 3, number, kind));
    EXPECT_EQ(kind, 3);
}

TEST(CoordUnits, RoundingAndValues) {
    // The second argument is a power of ten, not a digit count: 1000 keeps three decimals.
    EXPECT_DOUBLE_EQ(RoundToDecimals(499.9999, 1000), 500.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-1.23456, 1000), -1.235);
    // Ties go to the even neighbour.
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0625, 1000), 0.062);
    EXPECT_EQ(RoundToCoord(2.5), 2);
    EXPECT_EQ(RoundToCoord(3.5), 4);
    // Not-a-number has no integer value, so it is defined to give 0.
    EXPECT_EQ(RoundToCoord(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_DOUBLE_EQ(CoordToMilsValue(4999999), 500.0);
    EXPECT_DOUBLE_EQ(CoordToTenMilsValue(250000), 2.5);
    EXPECT_DOUBLE_EQ(CoordToInchesValue(12345678), 1.235);
    // This value keeps 0.0254, where the printed millimetre text of the same coordinate is cut to
    // two decimals.
    EXPECT_DOUBLE_EQ(CoordToMMValue(10000), 0.0254);
    EXPECT_DOUBLE_EQ(CoordToCMValue(393701), 0.1);
    EXPECT_DOUBLE_EQ(CoordToMetersValue(393700787), 1.0);
    EXPECT_EQ(MilsToCoordValue(1.5), 15000);
    EXPECT_EQ(TenMilsToCoordValue(1.5), 150000);
    EXPECT_EQ(InchesToCoordValue(0.5), 5000000);
    EXPECT_EQ(MMToCoordValue(1), 393701);
    EXPECT_EQ(CMToCoordValue(1.5), 5905512);
    EXPECT_EQ(MetersToCoordValue(1), 393700787);
}

TEST(CoordUnits, TrimZeros) {
    EXPECT_EQ(TrimZeros("1.500", 0), "1.5");
    EXPECT_EQ(TrimZeros("2.000", 0), "2");
    EXPECT_EQ(TrimZeros("0.000", 0), "0");
    // The second argument is the least number of decimals to keep, so one of the three zeros'
    // places survives here and "1.500" becomes "1.50".
    EXPECT_EQ(TrimZeros("1.500", 2), "1.50");
    EXPECT_EQ(TrimZeros("1.000", 1), "1.0");
    // A whole number keeps its zeros.
    EXPECT_EQ(TrimZeros("100", 0), "100");
    EXPECT_EQ(TrimZeros("", 0), "");
}

TEST(CoordUnits, AutoUnitAndNames) {
    EXPECT_EQ(AutoUnitForCoord(4999999, 0), 0);
    // The preferred kind decides the family and the magnitude decides the unit: ten mils counts as
    // imperial, so a large value moves to inches.
    EXPECT_EQ(AutoUnitForCoord(5000000, 4), 2);
    EXPECT_EQ(AutoUnitForCoord(39370077, 1), 1);
    // The magnitude counts, so a negative length reaches centimetres at the same size as a
    // positive one.
    EXPECT_EQ(AutoUnitForCoord(-39370078, 3), 3);
    EXPECT_EQ(AutoUnitForCoord(393700787, 5), 5);
    // An unknown kind is passed back unchanged rather than replaced by a default.
    EXPECT_EQ(AutoUnitForCoord(1, 9), 9);
    // Kind 4 has no short name, which is why its lengths print as a bare number.
    EXPECT_EQ(UnitShortName(4), "");
    EXPECT_EQ(UnitShortName(6), "AutoImperial");
    EXPECT_EQ(UnitLongName(4), "Zyp Defaults");
    EXPECT_EQ(UnitLongName(7), "Auto-Metric");
    EXPECT_EQ(UnitLongName(8), "");
    EXPECT_TRUE(IsImperialUnit(6));
    EXPECT_TRUE(IsMetricUnit(3));
    EXPECT_FALSE(IsMetricUnit(4));
    EXPECT_EQ(CoordToUnitText(250000, 4), "2.5");
    // Gives the number without the unit, unlike CoordToUnitText.
    EXPECT_EQ(CoordToUnitValueText(393701, 1), "1");
}

}  // namespace
