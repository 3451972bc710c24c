// Logic graphics: widths, arcs, justification, terminals, decals, library.
#include "PadsLogicGraphics.h"
#include "PadsTestHelper.h"

// Checks how Logic graphics are read into host terms: line width classes, arc geometry,
// justification codes, pin orientation and visibility flags, along with the lookup of decals and
// labels. The objects are filled in by hand and queried straight away, with no file and no
// schematic server. The last tests cover what is refused: indexes outside a set count, and pieces
// that cannot become host primitives.
TEST(PadsLogicPiece, WidthClasses) {
    TPadsLogicPiece p;
    // Each limit belongs to the class above it: 199999 is still class 1, 200000 opens class 2 and
    // 300000 opens class 3.
    const std::pair<int32_t, int32_t> cases[] = {{10, 1}, {199999, 1}, {200000, 2}, {299999, 2}, {300000, 3}};
    for (auto [width, cls] : cases) {
        p.Width = width;
        EXPECT_EQ(p.LineWidthClass(), cls) << width;
    }
}

TEST(PadsLogicPiece, ArcGeometry) {
    TPadsLogicCoord c;
    // The end angle is start plus sweep, brought back into one turn: 300 + 90 = 390 becomes 30.
    // The box is halved in whole numbers, so 5 by 7 gives the centre (2, 3), and the radius 2 is
    // half of the 5.
    c.StartAngle = 300;
    c.SweepAngle = 90;
    c.BoxCorner1 = {0, 0};
    c.BoxCorner2 = {5, 7};
    TPadsLogicArcShape a = LogicArcOfCorner(c);
    EXPECT_DOUBLE_EQ(a.StartAngle, 300);
    EXPECT_DOUBLE_EQ(a.EndAngle, 30);
    EXPECT_EQ(a.Center.X, 2);
    EXPECT_EQ(a.Center.Y, 3);
    EXPECT_EQ(a.Radius, 2);
    // With a negative sweep the two ends change places: 10 - 40 = -30 becomes the start at 330,
    // and the old start 10 becomes the end. The result thus runs in the positive direction
    // whatever the input's sign.
    c.StartAngle = 10;
    c.SweepAngle = -40;
    a = LogicArcOfCorner(c);
    EXPECT_DOUBLE_EQ(a.StartAngle, 330);
    EXPECT_DOUBLE_EQ(a.EndAngle, 10);
    // Angles are kept from 0 up to but not including 360, so a full turn comes back as 0.
    EXPECT_DOUBLE_EQ(NormalizeLogicAngle(360), 0);
    EXPECT_DOUBLE_EQ(NormalizeLogicAngle(-90), 270);
}

TEST(PadsLogicText, JustificationMaps) {
    TPadsLogicText t;
    TPadsLogicAttributeLabel l;
    // Codes without an entry, such as 5, give 0.
    const std::pair<uint32_t, int32_t> texts[] = {{1, 1}, {2, 2}, {16, 3}, {17, 4}, {18, 5},
                                                  {32, 6}, {33, 7}, {34, 8}, {5, 0}};
    for (auto [raw, host] : texts) {
        t.RawJustification = raw;
        EXPECT_EQ(t.TextJustification(), host) << raw;
    }
    // Labels use another raw coding than texts, so the two maps can't be swapped: raw 1 is 2 here
    // but 1 for a text, and raw 17 is 0 here but 4 for a text.
    const std::pair<uint32_t, int32_t> labels[] = {{1, 2}, {2, 6}, {3, 8}, {4, 1}, {6, 7},
                                                   {8, 3}, {9, 5}, {12, 4}, {17, 0}};
    for (auto [raw, host] : labels) {
        l.RawJustification = raw;
        EXPECT_EQ(l.LabelJustification(), host) << raw;
    }
}

TEST(PadsLogicTerminal, OrientationBits) {
    TPadsLogicTerminal t;
    EXPECT_FALSE(t.OrientationBit1());
    EXPECT_FALSE(t.OrientationBit2());
    t.RawOrientation = 3;
    EXPECT_TRUE(t.OrientationBit1());
    EXPECT_TRUE(t.OrientationBit2());
    // A raw value of -1 counts as not given, and the bits then come from Orientation: 2 sets only
    // the second. Read as a bit pattern, -1 would have set both.
    t.RawOrientation = -1;
    t.Orientation = 2;
    EXPECT_FALSE(t.OrientationBit1());
    EXPECT_TRUE(t.OrientationBit2());
}

TEST(PadsLogicDecal, VisibilityLabelsAndTheLibrary) {
    TPadsLogicDecal d;
    const struct {
        int32_t Flags;
        bool Names, Numbers;
    } cases[] = {{0, true, true}, {8, false, true}, {16, false, false}};
    // The flags are not symmetrical: 8 hides the names alone, while 16 hides names and numbers
    // together.
    for (const auto& c : cases) {
        d.Flags = c.Flags;
        EXPECT_EQ(d.NamesVisible(), c.Names) << c.Flags;
        EXPECT_EQ(d.NumbersVisible(), c.Numbers) << c.Flags;
    }
    auto* label = new TPadsLogicAttributeLabel;
    label->AttributeName = "Ref-Des";
    d.AddLabel(label);
    // Labels are found by exact case, unlike the decals below, where "pin" finds "PIN".
    EXPECT_EQ(d.FindLabel("REF-DES"), nullptr);
    EXPECT_EQ(d.FindLabel("Ref-Des"), label);

    TPadsSchDecalLibrary library;
    auto* user = new TPadsLogicDecalList;
    auto* mine = new TPadsLogicDecal;
    mine->Name = "PIN";
    user->AddPadsItemObject("PIN", mine);
    auto* defaults = new TPadsLogicDecalList;
    auto* theirs = new TPadsLogicDecal;
    theirs->Name = "PIN";
    defaults->AddPadsItemObject("PIN", theirs);
    auto* other = new TPadsLogicDecal;
    other->Name = "PINB";
    defaults->AddPadsItemObject("PINB", other);
    // Lists are searched in the order they were added. Both hold "PIN", so the first list wins,
    // and "PINB" is still reached in the second.
    library.AddLibrary(user);
    library.AddLibrary(defaults);
    EXPECT_EQ(library.FindDecal("pin"), mine);
    EXPECT_EQ(library.FindDecal("PINB"), other);
    EXPECT_EQ(library.FindDecal("NONE"), nullptr);
    library.Clear();
    EXPECT_EQ(library.LibraryCount(), 0);
    EXPECT_EQ(library.FindDecal("PIN"), nullptr);
}

TEST(PadsLogicLine, IndexSettersAreChecked) {
    TPadsLogicLine line;
    // The count fixes the valid indexes. Setting a piece does not grow the line, so index 1 throws
    // and the count stays 1.
    line.SetPieceCount(1);
    line.SetPiece(0, new TPadsLogicPiece);
    EXPECT_THROW(line.SetPiece(1, nullptr), EAssertionFailed);
    line.SetTextCount(0);
    EXPECT_THROW(line.SetText(0, nullptr), EAssertionFailed);
    EXPECT_EQ(line.PieceCount(), 1);
}

TEST(PadsLogicPiece, WithoutSchematicServerNothingIsMade) {
    TPadsLogicCirclePiece circle;
    TList list;
    // A circle without corners fails, and so does one with both corners here, as there is no
    // server to make the primitive. The list must stay untouched on failure.
    EXPECT_FALSE(circle.CreateHostPrimitives(list));
    circle.AddCorner(new TPadsLogicCoord);
    circle.AddCorner(new TPadsLogicCoord);
    EXPECT_FALSE(circle.CreateHostPrimitives(list));
    TPadsLogicCopperClosedPiece copper;
    copper.AddCorner(new TPadsLogicCoord);
    copper.AddCorner(new TPadsLogicCoord);
    EXPECT_FALSE(copper.CreateHostPrimitives(list));
    EXPECT_EQ(list.Count(), 0);
}
