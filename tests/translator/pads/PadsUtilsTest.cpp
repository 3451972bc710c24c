// Geometry, word tests, layer names, coordinates and the tokenizer.
#include "PadsTestHelper.h"
#include "PadsUtils.h"

// Pins down the results of the PADS helper functions with fixed inputs, mostly at their edges:
// coincident points, ties, rectangle borders, empty text and out-of-range numbers. The tests share
// no state. Only the tokenizer case depends on call order, since each call there continues from
// the previous one.
TEST(PadsGeometry, AnglesDistancesAndMidPoints) {
    EXPECT_DOUBLE_EQ(AngleOfPoints({0, 10}, {0, 0}), 90);
    // Coincident points have no direction, yet the result must still be a fixed 270.
    EXPECT_DOUBLE_EQ(AngleOfPoints({0, 0}, {0, 0}), 270);
    EXPECT_DOUBLE_EQ(AngleOfPoints({-10, 0}, {0, 0}), 180);
    EXPECT_DOUBLE_EQ(AngleOfPoints({10, -10}, {0, 0}), 315);
    EXPECT_DOUBLE_EQ(AngleOfPoints({-10, -10}, {0, 0}), 225);
    EXPECT_EQ(DistanceOfPoints({0, 0}, {3, 4}), 5);
    // The true length is 14.14; the result is a whole number.
    EXPECT_EQ(DistanceOfPoints({0, 0}, {10, 10}), 14);
    EXPECT_EQ(DistanceOfPoints({0, 0}, {0, -7}), 7);
    // The half is dropped toward zero: -1.5 becomes -1, where flooring would give -2.
    EXPECT_EQ(MidPoint({-3, 0}, {0, 0}).X, -1);
    EXPECT_DOUBLE_EQ(DistanceD({0, 0}, {3, 4}), 5);
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_DOUBLE_EQ(Min(2, 1), 1);
    EXPECT_DOUBLE_EQ(Max(2, 1), 2);
    EXPECT_DOUBLE_EQ(RadToDeg(Pi), 180);
}

TEST(PadsGeometry, RectangleTests) {
    // The centre is 5 away from all four sides, so no side wins and 255 is returned.
    EXPECT_EQ(NearestRectSide(5, 5, 0, 10, 10, 0), 255);
    EXPECT_EQ(NearestRectSide(1, 5, 0, 10, 10, 0), 1);
    EXPECT_EQ(NearestRectSide(-1, 5, 0, 10, 10, 0), 1);
    EXPECT_EQ(NearestRectSide(11, 5, 0, 10, 10, 0), 3);
    EXPECT_EQ(NearestRectSide(5, -1, 0, 10, 10, 0), 2);
    EXPECT_EQ(NearestRectSide(5, 12, 0, 10, 10, 0), 4);
    EXPECT_EQ(NearestRectSide(5, 9, 0, 10, 10, 0), 4);
    EXPECT_TRUE(PointOutsideRect(11, 5, 0, 10, 10, 0));
    // A corner lies on the border, which counts as inside.
    EXPECT_FALSE(PointOutsideRect(10, 10, 0, 10, 10, 0));
}

TEST(PadsWords, ContainsOrEqualsAndUpperText) {
    EXPECT_TRUE(PadsContainsOrEquals("V5", "!POWERPCB-V5.0-MILS!"));
    EXPECT_FALSE(PadsContainsOrEquals("V5.2", "!POWERPCB-V5.0-MILS!"));
    EXPECT_TRUE(PadsContainsOrEquals("powerpcb", "!POWERPCB!"));
    EXPECT_TRUE(PadsContainsOrEquals("", ""));
    // Empty text matches only empty text, although it is formally a substring of anything.
    EXPECT_FALSE(PadsContainsOrEquals("", "X"));
    EXPECT_TRUE(SameTextUpper("abc", "ABC"));
    EXPECT_STREQ(PadsLayerModeNames[0], "30L");
    EXPECT_STREQ(PadsLayerModeNames[1], "250L");
}

TEST(PadsLayers, DialogNames) {
    EXPECT_EQ(LayerToName(NoLayer), "Any Layer");
    EXPECT_EQ(LayerToDialogName(NoLayer), "Not Imported");
    EXPECT_EQ(LayerFromName("any layer"), NoLayer);
    const TV7_Layer top = LayerFromName("Top Layer");
    EXPECT_NE(top, NoLayer);
    EXPECT_EQ(LayerToDialogName(top), "Top Layer");
}

TEST(PadsCoordinates, EditTextsAreClamped) {
    int32_t v = 0;
    ReadCoordinateText("10 mil", true, v);
    EXPECT_EQ(v, 100000);
    ReadCoordinateText("1mm", true, v);
    // One mil is 10000 units, so 1 mm, about 39.37008 mil, is 393700.8 and rounds up.
    EXPECT_EQ(v, 393701);
    ReadCoordinateText("100000000mil", true, v);
    // Limited to 99999 mil; unclamped, the value would be 10^12 and overflow int32_t.
    EXPECT_EQ(v, 999990000);
    ReadCoordinateText("-100000000mil", true, v);
    EXPECT_EQ(v, -999990000);
}

TEST(PadsTokenizer, RunsOfDelimitersCountAsOne) {
    TStringTokenizer t;
    t.SetDelimiters(" ,");
    const AnsiString text = "  a,,b ";
    AnsiString token;
    t.FirstToken(text, token);
    EXPECT_EQ(token, "a");
    t.NextToken(token);
    EXPECT_EQ(token, "b");
    t.NextToken(token);
    // An empty token marks the end; the trailing space adds no token.
    EXPECT_EQ(token, "");
    const AnsiString empty;
    t.FirstToken(empty, token);
    EXPECT_EQ(token, "");
    EXPECT_EQ(t.Position, -1);
    // Without delimiters the comma is ordinary text, so the whole string is one token.
    t.ClearDelimiters();
    const AnsiString whole = "a,b";
    t.FirstToken(whole, token);
    EXPECT_EQ(token, "a,b");
}
