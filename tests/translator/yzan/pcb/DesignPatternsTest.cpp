// Placed patterns of a Y-ZAN design on the board: which pattern graphics a
// placement takes and how its footprint is named, and where its designator
// and comment texts land by their justification.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "OrvelDrawObjects.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPrimitives.h"
#include "YZANBoardHelper.h"

using yzantest::cMil;
using yzantest::ObjectsOf;

namespace {

// Each test commits a small ASCII design through the fixture, collects the components from the
// board with ObjectsOf, and compares what it reads back with a table worked out by hand. The
// tables are in mils and are scaled by cMil at the comparison. They are matched by position, so
// the tests depend on components and pads being listed in the order in which the design gives
// them. For that reason the counts are asserted before anything is indexed. Wrapper objects are
// fetched with Exchange(cPcbFetch) before their fields are compared.
class DesignPatterns : public yzantest::BoardCommit {};

// One pattern with two graphics, Primary (one pad) and Alt (two pads), and
// a component whose single pad maps to pin "1": a numbered map.
const std::string cDesign =
    "ORVEL_ASCII \"p\"\r\n(asciiHeader (fileUnits Mil))\r\n"
    "(library \"L\"\r\n"
    "(padStyleDef \"TH\" (holeDiam 30)"
    " (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
    "(textStyleDef \"(Default)\" (font (fontType Stroke) (fontHeight 100) (strokeWidth 10) (fontFace \"Quality\"))"
    " (textStyleDisplayTType False))\r\n"
    "(patternDefExtended \"DIP_1\" (originalName \"DIP\") (patternGraphicsNameRef \"Primary\")\r\n"
    "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0))))\r\n"
    "  (patternGraphicsDef (patternGraphicsNameDef \"Alt\") (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0))"
    " (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0)))))\r\n"
    "(compDef \"RES_1\" (originalName \"RES\")\r\n"
    "  (attachedPattern (patternNum 1) (patternName \"DIP_1\") (numPads 1) (padPinMap (padNum 1) (compPinRef \"1\"))))\r\n"
    ")\r\n"
    "(netlist \"N\" (compInst \"R1\" (compRef \"RES_1\") (compValue \"4k7\")) (compInst \"R2\" (compRef \"RES_1\") (compValue \"1k\")))\r\n"
    "(pcbDesign \"D\"\r\n"
    "(multiLayer\r\n"
    "  (pattern (patternRef \"DIP_1\") (refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") (pt 1000 1000))\r\n"
    "  (pattern (patternRef \"DIP_1\") (refDesRef \"R2\") (patternGraphicsNameRef \"Alt\") (pt 3000 1000) (isFixed True)\r\n"
    "    (attr \"RefDes\" \"\" (pt 50 60) (justify UpperRight) (isVisible True) (textStyleRef \"(Default)\"))\r\n"
    "    (attr \"Value\" \"\" (pt -10 -20) (justify Center) (isVisible False)))\r\n"
    "))\r\n";

// A text's extent in board units, the same units as its X and Y. The zero defaults matter: if the
// query wrote nothing, width and height would stay 0 and the tests' ASSERT_GT checks would stop
// there.
struct Bounds {
    int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// Asks the host for the real extent of the text, so the expected positions need no knowledge of
// the stroke font's character widths.
Bounds BoundsOf(PcbHandle text) {
    Bounds b;
    Pcb_QueryObjectBoundingRectangle(text, &b.Left, &b.Bottom, &b.Right, &b.Top);
    return b;
}

// R1 asks for the graphics Primary and R2 for Alt of the same pattern, so one pattern definition
// has to give two footprints with different pad counts. The footprint name joins the pattern's
// original name and the graphics name, DIP and Alt giving DIP_Alt; the library key DIP_1 does not
// appear in it.
TEST_F(DesignPatterns, EachGraphicsIsItsOwnFootprintNamedAfterTheGraphicsAndFixedStaysFixed) {
    PcbHandle board = Commit(cDesign);
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 2u) << Log();
    struct Expected {
        const char* Designator;
        const char* Footprint;
        size_t Pads;
        uint8_t Moveable;
    };
    // R1 has no isFixed entry and stays moveable (1); R2 has isFixed True and must come out as 0.
    const Expected expected[2] = {{"R1", "DIP_Primary", 1, 1}, {"R2", "DIP_Alt", 2, 0}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].Designator);
        TPcbComponent component(components[i]);
        component.Exchange(cPcbFetch);
        EXPECT_EQ(component.GetName().str(), expected[i].Designator);
        EXPECT_EQ(component.Pattern.str(), expected[i].Footprint);
        // Pads are counted inside the one component, not on the whole board, so a pad of the other
        // graphics placed by mistake shows up here.
        EXPECT_EQ(ObjectsOf(components[i], ePadObject).size(), expected[i].Pads);
        EXPECT_EQ(component.Moveable, expected[i].Moveable);
    }
}

// Worked for R2, placed at (3000, 1000): the RefDes attribute at (50, 60) gives the anchor (3050,
// 1060), and the Value attribute at (-10, -20) gives (2990, 980). The stored X and Y are then the
// anchor less the whole or half text size, which is what the checks below rebuild.
TEST_F(DesignPatterns, ThePlacementsTextsStandByTheirJustification) {
    // The designator, justified upper right, is moved left by its width and
    // down by its height from the attribute's place; the comment, centred, by
    // half of each. Both are offsets from the component's origin.
    PcbHandle board = Commit(cDesign);
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 2u) << Log();
    // R2 is the second placement and the only one whose record carries text attributes.
    TPcbComponent component(components[1]);
    component.Exchange(cPcbFetch);
    // Visibility follows each attribute's own isVisible. The comment is hidden here, yet its
    // position is still checked further down, so hiding a text must not drop its place.
    EXPECT_EQ(component.NameOn, 1);
    EXPECT_EQ(component.CommentOn, 0);

    // The designator and comment are text objects of their own, reached through handles that the
    // component's fetch has filled in; each needs its own fetch.
    TPcbText designator(component.NameText);
    designator.Exchange(cPcbFetch);
    EXPECT_EQ(designator.Text.str(), "R2");
    EXPECT_EQ(designator.Size, 76 * cMil);  // 0.76 of the style's font height
    const Bounds d = BoundsOf(designator.Handle);
    // A text of zero size would make the shift zero as well, and the position checks would then
    // pass without any justification being applied.
    ASSERT_GT(d.Right - d.Left, 0);
    ASSERT_GT(d.Top - d.Bottom, 0);
    EXPECT_EQ(designator.X, 3050 * cMil - (d.Right - d.Left));
    EXPECT_EQ(designator.Y, 1060 * cMil - (d.Top - d.Bottom));

    TPcbText comment(component.CommentText);
    comment.Exchange(cPcbFetch);
    EXPECT_EQ(comment.Text.str(), "1k");
    const Bounds c = BoundsOf(comment.Handle);
    ASSERT_GT(c.Right - c.Left, 0);
    // Halves are taken of each side, so one unit may go either way.
    EXPECT_NEAR(comment.X, 2990 * cMil - (c.Right - c.Left) / 2, 1);
    EXPECT_NEAR(comment.Y, 980 * cMil - (c.Top - c.Bottom) / 2, 1);
}

// R1 and R2 have no text attributes at all, while C1 has a RefDes attribute but no Value. This
// separates the two texts: each falls back to the origin by itself, and a place given for one does
// not move or show the other.
TEST_F(DesignPatterns, TextsWithoutAPlaceAreHiddenAtTheComponentsOriginWithOneWarningPerPattern) {
    // Neither the component definitions nor the placements say where the
    // designator and comment go; R1 and R2 share one pattern, C1 has another.
    const std::string design =
        "ORVEL_ASCII \"p\"\r\n(asciiHeader (fileUnits Mil))\r\n"
        "(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30)"
        " (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
        "(patternDef \"RES_P\" (originalName \"RESP\") (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0))))\r\n"
        "(patternDef \"CAP_P\" (originalName \"CAPP\") (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0))))\r\n"
        "(compDef \"RES_1\" (originalName \"RES\")\r\n"
        "  (attachedPattern (patternNum 1) (patternName \"RES_P\") (numPads 1) (padPinMap (padNum 1) (compPinRef \"1\"))))\r\n"
        "(compDef \"CAP_1\" (originalName \"CAP\")\r\n"
        "  (attachedPattern (patternNum 1) (patternName \"CAP_P\") (numPads 1) (padPinMap (padNum 1) (compPinRef \"1\"))))\r\n"
        ")\r\n"
        "(netlist \"N\" (compInst \"R1\" (compRef \"RES_1\") (compValue \"4k7\"))"
        " (compInst \"R2\" (compRef \"RES_1\") (compValue \"1k\")) (compInst \"C1\" (compRef \"CAP_1\") (compValue \"1u\")))\r\n"
        "(pcbDesign \"D\"\r\n"
        "(multiLayer\r\n"
        "  (pattern (patternRef \"RES_P\") (refDesRef \"R1\") (pt 1000 1500))\r\n"
        "  (pattern (patternRef \"RES_P\") (refDesRef \"R2\") (pt 2000 -700))\r\n"
        "  (pattern (patternRef \"CAP_P\") (refDesRef \"C1\") (pt 300 400)\r\n"
        "    (attr \"RefDes\" \"\" (pt 10 20) (isVisible True)))\r\n"
        "))\r\n";
    PcbHandle board = Commit(design);
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 3u) << Log();
    struct Expected {
        const char* Designator;
        // The origin is also where the comment is expected for all three components, since none of
        // them has a place for it.
        int32_t X, Y;           // the component's origin, mils
        int32_t NameX, NameY;   // where the designator stands, mils
        uint8_t NameOn;
    };
    // C1's designator has a place of its own and keeps it; its comment has none.
    const Expected expected[3] = {
        {"R1", 1000, 1500, 1000, 1500, 0}, {"R2", 2000, -700, 2000, -700, 0}, {"C1", 300, 400, 310, 420, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].Designator);
        TPcbComponent component(components[i]);
        component.Exchange(cPcbFetch);
        EXPECT_EQ(component.GetName().str(), expected[i].Designator);
        EXPECT_EQ(component.NameOn, expected[i].NameOn);
        // No placement has a Value attribute, so the comment is off even on C1, whose designator
        // is shown.
        EXPECT_EQ(component.CommentOn, 0);
        TPcbText designator(component.NameText), comment(component.CommentText);
        designator.Exchange(cPcbFetch);
        comment.Exchange(cPcbFetch);
        // C1 stands at (300, 400) and its attribute at (10, 20), which gives (310, 420). That
        // attribute has no justify entry, and its text is expected exactly at the place, without
        // the shift by text size seen in the test above.
        EXPECT_EQ(designator.X, expected[i].NameX * cMil);
        EXPECT_EQ(designator.Y, expected[i].NameY * cMil);
        EXPECT_EQ(comment.X, expected[i].X * cMil);
        EXPECT_EQ(comment.Y, expected[i].Y * cMil);
    }
    const std::string log = Log();
    // The warning names the pattern by its original name, RESP rather than RES_P. RESP is placed
    // twice and must still be reported once; CAPP is reported too, although C1 gives its
    // designator a place.
    for (const char* pattern : {"RESP", "CAPP"}) {
        const std::string warning = std::string("Pattern \"") + pattern + "\" has no RefDes or Value attribute";
        const size_t first = log.find(warning);
        EXPECT_NE(first, std::string::npos) << log;
        // Looks for a second occurrence after the first. If there was no first one, npos + 1 wraps
        // to 0 and the whole log is searched again, so this check holds and only the one above
        // reports the failure.
        EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
    }
}

// A net's nodes find their pads among the components of the designator, in
// the board's order: the first pad of the name on the first component that
// has one (a component without it does not end the search); a node whose
// pad is nowhere is passed over. The nodes ask in an order that makes the
// search come back to a component it left part-way.
TEST_F(DesignPatterns, NodesJoinTheFirstPadOfTheirNameOnTheFirstComponentOfTheDesignatorThatHasIt) {
    // Both placements carry the designator U1. Its pads are 1, 2, 1 on the first component and 3,
    // 2 on the second. Net A asks for 2, found on the first component, then for 3, found only on
    // the second; net B then asks for 1, which lies before the place where the first component was
    // left. Net C asks for a pad and a component that do not exist. There is no component
    // definition, so the pads keep their numbers as names.
    const std::string design =
        "ORVEL_ASCII \"n\"\r\n(asciiHeader (fileUnits Mil))\r\n"
        "(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30)"
        " (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
        "(patternDefExtended \"TWO_1\" (originalName \"TWO\") (patternGraphicsNameRef \"Primary\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (multiLayer"
        " (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0)) (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0))"
        " (pad (padNum 1) (padStyleRef \"TH\") (pt 200 0)))))\r\n"
        "(patternDefExtended \"ONE_1\" (originalName \"ONE\") (patternGraphicsNameRef \"Primary\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (multiLayer"
        " (pad (padNum 3) (padStyleRef \"TH\") (pt 0 0)) (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0)))))\r\n"
        ")\r\n"
        "(netlist \"N\"\r\n"
        "  (net \"A\" (node \"U1\" \"2\") (node \"U1\" \"3\"))\r\n"
        "  (net \"B\" (node \"U1\" \"1\"))\r\n"
        "  (net \"C\" (node \"U1\" \"9\") (node \"U7\" \"1\")))\r\n"
        "(pcbDesign \"D\"\r\n"
        "(multiLayer\r\n"
        "  (pattern (patternRef \"TWO_1\") (refDesRef \"U1\") (patternGraphicsNameRef \"Primary\") (pt 1000 1000))\r\n"
        "  (pattern (patternRef \"ONE_1\") (refDesRef \"U1\") (patternGraphicsNameRef \"Primary\") (pt 3000 1000))\r\n"
        "))\r\n";
    PcbHandle board = Commit(design);
    ASSERT_NE(board, nullptr);
    // Maps each net handle to its name, so the pads can be compared with names in the table and
    // the test does not depend on the order of the nets.
    std::map<PcbHandle, std::string> netNames;
    for (PcbHandle n : ObjectsOf(board, eNetObject)) {
        TPcbNet net(n);
        net.Exchange(cPcbFetch);
        netNames[n] = net.Name.str();
    }
    // Net C is counted as well: a net whose nodes all find nothing is still made, only without
    // pads.
    ASSERT_EQ(netNames.size(), 3u);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 2u);
    struct Expected {
        size_t component;
        int32_t x;  // mil
        const char* name;
        const char* net;  // "" for none
    };
    // The x values are the placement's origin plus the pad's offset: the first component at 1000
    // has pads at 0, 100 and 200, the second at 3000 has them at 0 and 100. They tell apart the
    // two pads named 1, which the name alone could not.
    const Expected expected[] = {
        {0, 1000, "1", "B"}, {0, 1100, "2", "A"}, {0, 1200, "1", ""},  // the second "1" is not the first
        {1, 3000, "3", "A"}, {1, 3100, "2", ""},                       // U1's first "2" is on the first
    };
    // Flattens the pads of both components into one list, keeping the component's index beside
    // each, so that a single table can also check which component a pad belongs to.
    std::vector<std::pair<size_t, PcbHandle>> pads;
    for (size_t c = 0; c < components.size(); ++c)
        for (PcbHandle p : ObjectsOf(components[c], ePadObject)) pads.emplace_back(c, p);
    ASSERT_EQ(pads.size(), std::size(expected));
    for (size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE(i);
        TPcbPad pad(pads[i].second);
        pad.Exchange(cPcbFetch);
        EXPECT_EQ(pads[i].first, expected[i].component);
        EXPECT_EQ(pad.X, expected[i].x * cMil);
        EXPECT_EQ(pad.Name.str(), expected[i].name);
        // A pad without a net is turned into an empty string before the lookup, which matches the
        // "" entries; looking up a null handle would add an entry to the map.
        EXPECT_EQ(pad.Net ? netNames[pad.Net] : std::string(), expected[i].net);
    }
}

// Every placement of a component renames its pads by the component's pad map
// (the first entry of a pad number wins; a name keeps 20 characters), and
// its nodes then find the pads by their new names.
TEST_F(DesignPatterns, EveryPlacementOfAComponentRenamesItsPadsByTheSameMap) {
    // Pad 1 is mapped twice, to A and later to Z, and Z must not appear. The name for pad 2 has 25
    // characters and is cut to B1234567890123456789, which is 20; the node on R1 uses this short
    // form and would not match the long one. The net takes A from R2 and the B pad from R1, so a
    // placement that merely repeated the other's nets would be caught.
    const std::string design =
        "ORVEL_ASCII \"r\"\r\n(asciiHeader (fileUnits Mil))\r\n"
        "(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30)"
        " (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
        "(patternDefExtended \"TWO_1\" (originalName \"TWO\") (patternGraphicsNameRef \"Primary\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (multiLayer"
        " (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0)) (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0))"
        " (pad (padNum 3) (padStyleRef \"TH\") (pt 200 0)))))\r\n"
        "(compDef \"PART_1\" (originalName \"PART\")\r\n"
        "  (attachedPattern (patternNum 1) (patternName \"TWO_1\") (numPads 3)"
        " (padPinMap (padNum 1) (compPinRef \"A\") (padNum 2) (compPinRef \"B123456789012345678901234\")"
        " (padNum 1) (compPinRef \"Z\"))))\r\n"
        ")\r\n"
        "(netlist \"N\" (compInst \"R1\" (compRef \"PART_1\")) (compInst \"R2\" (compRef \"PART_1\"))\r\n"
        "  (net \"S\" (node \"R2\" \"A\") (node \"R1\" \"B1234567890123456789\")))\r\n"
        "(pcbDesign \"D\"\r\n"
        "(multiLayer\r\n"
        "  (pattern (patternRef \"TWO_1\") (refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") (pt 1000 1000))\r\n"
        "  (pattern (patternRef \"TWO_1\") (refDesRef \"R2\") (patternGraphicsNameRef \"Primary\") (pt 3000 1000))\r\n"
        "))\r\n";
    PcbHandle board = Commit(design);
    ASSERT_NE(board, nullptr);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 2u);
    const std::vector<PcbHandle> nets = ObjectsOf(board, eNetObject);
    // With a single net on the board, comparing a pad's net with nets[0] is enough to tell a
    // joined pad from a free one.
    ASSERT_EQ(nets.size(), 1u);
    struct Expected {
        const char* name;
        bool onNet;
    };
    // R1, then R2: pad 3 has no entry and keeps its number.
    const Expected expected[2][3] = {{{"A", false}, {"B1234567890123456789", true}, {"3", false}},
                                     {{"A", true}, {"B1234567890123456789", false}, {"3", false}}};
    for (size_t c = 0; c < 2; ++c) {
        const std::vector<PcbHandle> pads = ObjectsOf(components[c], ePadObject);
        ASSERT_EQ(pads.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(i));
            TPcbPad pad(pads[i]);
            pad.Exchange(cPcbFetch);
            EXPECT_EQ(pad.Name.str(), expected[c][i].name);
            EXPECT_EQ(pad.Net == nets[0], expected[c][i].onNet);
        }
    }
}

// A pattern placed many times: every placement holds the same pads and lines
// in its own place (the later ones are made as copies of what the earlier
// ones were given), named by the component's pins and joined to its nets.
TEST_F(DesignPatterns, EveryPlacementOfAPatternHoldsItsPadsAndLinesInItsOwnPlace) {
    // The pad is 60 by 40 rather than round, so that its size and its turn can be checked apart
    // from each other. The string is not const because the component instances are appended in a
    // loop and the rest of the design after them.
    std::string design =
        "ORVEL_ASCII \"m\"\r\n(asciiHeader (fileUnits Mil))\r\n"
        "(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30)"
        " (padShape (layerNumRef 0) (layerType Signal) (padShapeType Rect) (shapeWidth 60) (shapeHeight 40)))\r\n"
        "(patternDefExtended \"TWO_1\" (originalName \"TWO\") (patternGraphicsNameRef \"Primary\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\")\r\n"
        "    (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0)) (pad (padNum 2) (padStyleRef \"TH\") (pt 100 0)))\r\n"
        "    (layerContents (layerNumRef 6) (line (pt 0 50) (pt 100 50) (width 8)))))\r\n"
        "(compDef \"PART_1\" (originalName \"PART\")\r\n"
        "  (attachedPattern (patternNum 1) (patternName \"TWO_1\") (numPads 2)"
        " (padPinMap (padNum 1) (compPinRef \"A\") (padNum 2) (compPinRef \"B\"))))\r\n"
        ")\r\n"
        "(netlist \"N\"";
    // Adds the instances R1 to R5, one for each pattern record below; all of them use the same
    // component and so the same pad map.
    for (int r = 1; r <= 5; ++r) design += " (compInst \"R" + std::to_string(r) + "\" (compRef \"PART_1\"))";
    // Net S takes pad A of R1 and R5 and pad B of R4, and leaves R2 and R3 out. A later placement
    // that kept the nets of an earlier one would therefore show a wrong net. R5 stands unturned
    // after a turned and a flipped placement, and at another height, so a leftover turn, mirror or
    // Y offset would show too.
    design += "\r\n  (net \"S\" (node \"R1\" \"A\") (node \"R4\" \"B\") (node \"R5\" \"A\")))\r\n"
              "(pcbDesign \"D\"\r\n(multiLayer\r\n"
              "  (pattern (patternRef \"TWO_1\") (refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") (pt 1000 1000))\r\n"
              "  (pattern (patternRef \"TWO_1\") (refDesRef \"R2\") (patternGraphicsNameRef \"Primary\") (pt 2000 1000))\r\n"
              "  (pattern (patternRef \"TWO_1\") (refDesRef \"R3\") (patternGraphicsNameRef \"Primary\") (pt 3000 1000) (rotation 90.0))\r\n"
              "  (pattern (patternRef \"TWO_1\") (refDesRef \"R4\") (patternGraphicsNameRef \"Primary\") (pt 4000 1000) (isFlipped True))\r\n"
              "  (pattern (patternRef \"TWO_1\") (refDesRef \"R5\") (patternGraphicsNameRef \"Primary\") (pt 5000 2000))\r\n"
              "))\r\n";
    PcbHandle board = Commit(design);
    ASSERT_NE(board, nullptr);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 5u) << Log();
    const std::vector<PcbHandle> nets = ObjectsOf(board, eNetObject);
    ASSERT_EQ(nets.size(), 1u);
    // A turn by 90 takes (x, y) to (-y, x): on R3 pad 2 at (100, 0) goes to (0, 100), so to (3000,
    // 1100), and the line's start (0, 50) goes to (-50, 0), so to (2950, 1000). A flip negates x:
    // on R4 pad 2 lands at 4000 - 100 = 3900, and the line keeps its height of 1050.
    const struct {
        const char* Name;
        TCoord Pad1X, Pad1Y, Pad2X, Pad2Y;
        double Turn;
        TCoord LineX, LineY, LineX2, LineY2;
        bool Pad1OnNet, Pad2OnNet;
    } cases[] = {
        {"R1", 1000, 1000, 1100, 1000, 0, 1000, 1050, 1100, 1050, true, false},
        {"R2", 2000, 1000, 2100, 1000, 0, 2000, 1050, 2100, 1050, false, false},
        {"R3", 3000, 1000, 3000, 1100, 90, 2950, 1000, 2950, 1100, false, false},
        {"R4", 4000, 1000, 3900, 1000, 180, 4000, 1050, 3900, 1050, false, true},  // mirrored: 180 - 0
        {"R5", 5000, 2000, 5100, 2000, 0, 5000, 2050, 5100, 2050, true, false},
    };
    // Keeps the track of the first component as the reference for the layer check. It has no board
    // object of its own and is filled in the first pass of the loop.
    TPcbTrack first(nullptr);
    for (size_t c = 0; c < components.size(); ++c) {
        SCOPED_TRACE(cases[c].Name);
        const std::vector<PcbHandle> pads = ObjectsOf(components[c], ePadObject);
        ASSERT_EQ(pads.size(), 2u);
        const TCoord x[2] = {cases[c].Pad1X, cases[c].Pad2X}, y[2] = {cases[c].Pad1Y, cases[c].Pad2Y};
        const bool onNet[2] = {cases[c].Pad1OnNet, cases[c].Pad2OnNet};
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE("pad " + std::to_string(i + 1));
            TPcbPad pad(pads[i]);
            pad.Exchange(cPcbFetch);
            EXPECT_EQ(pad.Name.str(), i == 0 ? "A" : "B");
            EXPECT_EQ(pad.X, x[i] * cMil);
            EXPECT_EQ(pad.Y, y[i] * cMil);
            EXPECT_NEAR(pad.Rotation, cases[c].Turn, 1e-9);
            // The sizes stay 60 by 40 on R3 as well: the quarter turn is held in the pad's
            // rotation and must not also swap the sides.
            EXPECT_EQ(pad.TopXSize, 60 * cMil);
            EXPECT_EQ(pad.TopYSize, 40 * cMil);
            EXPECT_EQ(pad.HoleSize, 30 * cMil);
            EXPECT_EQ(pad.Net == nets[0], onNet[i]);
        }
        const std::vector<PcbHandle> tracks = ObjectsOf(components[c], eTrackObject);
        ASSERT_EQ(tracks.size(), 1u);
        TPcbTrack track(tracks[0]);
        track.Exchange(cPcbFetch);
        EXPECT_EQ(track.X, cases[c].LineX * cMil);
        EXPECT_EQ(track.Y, cases[c].LineY * cMil);
        EXPECT_EQ(track.X2, cases[c].LineX2 * cMil);
        EXPECT_EQ(track.Y2, cases[c].LineY2 * cMil);
        EXPECT_EQ(track.Width, 8 * cMil);
        // Has to come before the layer comparison, so that in the first pass the track is compared
        // with itself and later passes have a filled reference.
        if (c == 0) first = track;
        // Flipped to the other side, the line is on the other overlay.
        EXPECT_EQ(track.Layer == first.Layer, c != 3);
    }
}

// A pattern turned, and one flipped to the other side: a polygonal pad's
// copper region, a pad turned by 30 degrees and an arc follow the pattern
// as one piece (the region turned and mirrored with it, the flipped pad and
// arc turned as mirrored).
TEST_F(DesignPatterns, RegionsPadsAndArcsOfATurnedOrFlippedPatternMoveAsOnePiece) {
    // The polygonal pad's outline reaches from -10 to 30 in x, so it is not centred on the pad's
    // place, and a wrong turning point or a missing mirror would move its corners. The pad itself
    // is 20 off the pattern's origin, so both offsets have to be carried through.
    PcbHandle board = Commit(
        "ORVEL_ASCII \"p\"\r\n(asciiHeader (fileUnits Mil))\r\n"
        "(library \"L\"\r\n"
        "(padStyleDef \"POLY\" (holeDiam 0)"
        " (padShape (layerNumRef 1) (padShapeType Polygon) (shapeOutline (pt -10 -5) (pt 30 -5) (pt 30 5) (pt -10 5))))\r\n"
        "(padStyleDef \"RECT\" (holeDiam 0) (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 40) (shapeHeight 20)))\r\n"
        "(patternDefExtended \"P_1\" (originalName \"P\") (patternGraphicsNameRef \"Primary\")\r\n"
        "  (patternGraphicsDef (patternGraphicsNameDef \"Primary\")\r\n"
        "    (multiLayer (pad (padNum 1) (padStyleRef \"POLY\") (pt 20 0))"
        " (pad (padNum 2) (padStyleRef \"RECT\") (pt 0 50) (rotation 30.0)))\r\n"
        "    (layerContents (layerNumRef 6) (arc (pt 100 0) (radius 10) (startAngle 0.0) (sweepAngle 90.0) (width 5)))))\r\n"
        "(compDef \"C_1\" (originalName \"C\")\r\n"
        "  (attachedPattern (patternNum 1) (patternName \"P_1\") (numPads 2)"
        " (padPinMap (padNum 1) (compPinRef \"1\") (padNum 2) (compPinRef \"2\"))))\r\n"
        ")\r\n"
        "(netlist \"N\" (compInst \"R1\" (compRef \"C_1\")) (compInst \"R2\" (compRef \"C_1\")))\r\n"
        "(pcbDesign \"D\"\r\n"
        "(multiLayer\r\n"
        "  (pattern (patternRef \"P_1\") (refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") (pt 1000 1000) (rotation 90.0))\r\n"
        "  (pattern (patternRef \"P_1\") (refDesRef \"R2\") (patternGraphicsNameRef \"Primary\") (pt 3000 1000) (isFlipped True))\r\n"
        "))\r\n");
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> components = ObjectsOf(board, eComponentObject);
    ASSERT_EQ(components.size(), 2u) << Log();
    // The corner (-10, -5) of the pad at (20, 0) is (10, -5) in the pattern. Turned by 90 it is
    // (5, 10), on R1 (1005, 1010); mirrored it is (-10, -5), on R2 (2990, 995). The second pad's
    // 30 degrees become 30 + 90 = 120 on R1 and 180 - 30 = 150 on R2.
    const struct {
        const char* Name;
        std::vector<std::pair<TCoord, TCoord>> Copper;  // the region's first four vertices, in mil
        double PadTurn;
        TCoord ArcX, ArcY;
        double ArcStart, ArcEnd;
    } cases[] = {
        {"R1", {{1005, 1010}, {1005, 1050}, {995, 1050}, {995, 1010}}, 120.0, 1000, 1100, 90.0, 180.0},
        {"R2", {{2990, 995}, {2950, 995}, {2950, 1005}, {2990, 1005}}, 150.0, 2900, 1000, 90.0, 180.0},
    };
    for (size_t i = 0; i < components.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const std::vector<PcbHandle> regions = ObjectsOf(components[i], eRegionObject);
        ASSERT_FALSE(regions.empty()) << Log();
        ComPtr<IPCB_SegmentedRegion> region = HostInterfaceOf<IPCB_SegmentedRegion>(regions[0]);
        ASSERT_TRUE(region);
        // The corners are compared in the order of the source outline. They keep this order
        // through the flip, so R2's outline runs round in the opposite direction.
        for (int32_t v = 0; v < 4; ++v) {
            TPolySegment s;
            ASSERT_EQ(region->GetSegment(v, s), S_OK);
            EXPECT_EQ(s.vx, cases[i].Copper[v].first * cMil) << "vertex " << v;
            EXPECT_EQ(s.vy, cases[i].Copper[v].second * cMil) << "vertex " << v;
        }
        const std::vector<PcbHandle> pads = ObjectsOf(components[i], ePadObject);
        ASSERT_EQ(pads.size(), 2u);
        double turn = 0;
        // The second pad is the rectangular one with a turn of its own; the polygonal pad's
        // rotation is not checked, only its region.
        HostInterfaceOf<IPCB_Pad>(pads[1])->GetRotation(turn);
        EXPECT_NEAR(turn, cases[i].PadTurn, 1e-9);
        const std::vector<PcbHandle> arcs = ObjectsOf(components[i], eArcObject);
        ASSERT_EQ(arcs.size(), 1u);
        ComPtr<IPCB_Arc> arc = HostInterfaceOf<IPCB_Arc>(arcs[0]);
        TCoord x = 0, y = 0;
        double start = 0, end = 0;
        arc->GetXCenter(x), arc->GetYCenter(y), arc->GetStartAngle(start), arc->GetEndAngle(end);
        EXPECT_EQ(x, cases[i].ArcX * cMil);
        EXPECT_EQ(y, cases[i].ArcY * cMil);
        // Both placements expect 90 to 180, but for different reasons. On R1 the arc from 0 to 90
        // is turned by 90. On R2 each angle a becomes 180 - a, giving 180 and 90, and the two ends
        // change places so that the arc still runs from start to end.
        EXPECT_NEAR(start, cases[i].ArcStart, 1e-9);
        EXPECT_NEAR(end, cases[i].ArcEnd, 1e-9);
    }
}

}  // namespace
