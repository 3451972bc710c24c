// The conversions of the host schematic utilities that need no host.
#include <gtest/gtest.h>

#include "SchUtil.h"

namespace {

// Only the low 16 bits count: 0x00018000 is read as 0x8000, that is -32768. The sign of y is
// changed after widening, so 32768 comes out instead of wrapping round.
TEST(SchUtil, CapturePositionsAreSignedSixteenBitWithYFlipped) {
    EXPECT_EQ(DboToHostX(0xFFFF), -1);
    EXPECT_EQ(DboToHostY(0xFFFF), 1);
    EXPECT_EQ(DboToHostX(0x00018000), -32768);
    EXPECT_EQ(DboToHostY(0x00018000), 32768);
    EXPECT_EQ(DboToHostX(0x7FFF), 32767);
    EXPECT_EQ(DboToHostY(50), -50);
    // Division by 100000 cuts towards zero on both sides: -1.5 becomes -1 and 1.99999 becomes 1.
    EXPECT_EQ(HostToDboCoord(-150000), -1);
    EXPECT_EQ(HostToDboCoord(199999), 1);
    EXPECT_EQ(DboToHostCoord(-3), -300000);
    // A 16-bit value scaled does not always fit the host's 32 bits: held at the edge.
    EXPECT_EQ(DboToHostCoord(32767), INT32_MAX);
    EXPECT_EQ(DboToHostCoord(-32768), INT32_MIN);
}

// A null document gives the height 760, the same one that the unlisted styles 0 and 9 fall back
// to.
TEST(SchUtil, SheetHeightsWithoutADocumentUseTheSmallestSheet) {
    EXPECT_EQ(FlipSheetY(nullptr, 100), (760 - 100) * 100000);
    const struct {
        int32_t style, height;
    } cases[] = {{1, 1110}, {4, 3150}, {13, 790}, {17, 3280}, {0, 760}, {9, 760}};
    for (const auto& c : cases) EXPECT_EQ(DboSheetHeightOfStyle(c.style), c.height) << c.style;
}

// The first argument is the fallback, returned unchanged for gaps such as 6 and 46 and for indexes
// outside the palette, -1 and 49.
TEST(SchUtil, CaptureColoursAndTheOnesThePaletteLacks) {
    const struct {
        int32_t index, colour;
    } cases[] = {{0, 0x8482FF}, {28, 0xFF0000}, {8, 0x0000FF}, {38, 0x420042}, {45, 0xC6C3C6}, {47, 0xFFFFFF},
                 {48, 0x123456}, {6, 0x123456}, {46, 0x123456}, {49, 0x123456}, {-1, 0x123456}};
    for (const auto& c : cases) EXPECT_EQ(DboColorToHost(0x123456, c.index), c.colour) << c.index;
}

TEST(SchUtil, BusRangesTakeTwoPointsOnlyInsideBrackets) {
    const struct {
        const char *name, *host;
    } cases[] = {{"D[7-0]", "D[7..0]"}, {"D[0:7]", "D[0..7]"}, {"A-B", "A-B"}, {"A:B", "A:B"}, {"X[3]", "X[3]"}};
    for (const auto& c : cases) EXPECT_EQ(ConvertBusRangeName(c.name), c.host) << c.name;
}

}  // namespace
