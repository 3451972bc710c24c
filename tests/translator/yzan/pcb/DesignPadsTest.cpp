// Pads and vias of a Y-ZAN design on the board: the span of a via and its
// style, and the solder-mask and paste openings that a pad style's mask and
// paste shapes give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OrvelDrawObjects.h"
#include "PCB_Interfaces.h"
#include "RT_PcbObjects.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "YZANBoardHelper.h"

using yzantest::cMil;
using yzantest::ObjectsOf;

namespace {

class DesignPads : public yzantest::BoardCommit {};

// The start shared by the boards below. Its unit makes bare numbers mils, while a value with its
// own suffix, such as 0.5mm, keeps that unit. It fills exactly two lines of the file, and the line
// numbers expected in the warnings count them, so a line added here shifts those numbers.
const std::string cHeader = "ORVEL_ASCII \"v\"\r\n(asciiHeader (fileUnits Mil))\r\n";

// Two vias, one with a style that the library has and one without. The first reference is written
// "blind" against the definition "BLIND", so the lookup has to ignore case for the span and sizes
// below to come out. The second via must survive its missing style, unlike a pad of an unknown
// style, which is skipped.
TEST_F(DesignPads, AViaSpansItsStyleLayersUpperFirstAndWithoutStyleKeepsTheHostDefaults) {
    // Y-ZAN layers 12 and 13 are the first two mid layers; the style names
    // the lower one first.
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(viaStyleDef \"BLIND\" (holeDiam 8) (startRange 13) (endRange 12)\r\n"
                             "  (viaShape (layerNumRef 0) (layerType Signal) (viaShapeType Ellipse) (shapeWidth 20) (shapeHeight 20))))\r\n"
                             "(netlist \"N\" (net \"GND\"))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                             "(layerDef \"In1\" (layerNum 12) (layerType Signal))\r\n"
                             "(layerDef \"In2\" (layerNum 13) (layerType Signal))\r\n"
                             "(layerDef \"Bottom\" (layerNum 2) (layerType Signal))\r\n"
                             "(multiLayer (via (viaStyleRef \"blind\") (pt 100 100))\r\n"
                             "  (via (viaStyleRef \"NOSUCH\") (pt 200 100) (netNameRef \"GND\"))))\r\n");
    ASSERT_TRUE(board);
    // The vias are told apart by index alone, so the checks rely on the board listing them in the
    // order of the file: the blind one first, the one of the unknown style second.
    const std::vector<PcbHandle> vias = ObjectsOf(board, eViaObject);
    ASSERT_EQ(vias.size(), 2u) << Log();
    ComPtr<IPCB_Via> blind = HostInterfaceOf<IPCB_Via>(vias[0]);
    ComPtr<IPCB_Via> plain = HostInterfaceOf<IPCB_Via>(vias[1]);
    ASSERT_TRUE(blind && plain);
    TV7_Layer low, high;
    // The host's low layer is the upper end of the span. The style runs from 13 to 12, that is
    // from the second mid layer to the first, so the two ends have to be swapped on the way: low
    // becomes MidLayer(1) and high MidLayer(2).
    blind->GetLowLayer(low);
    blind->GetHighLayer(high);
    EXPECT_EQ(low, MidLayer(1));
    EXPECT_EQ(high, MidLayer(2));
    TCoord hole = 0, size = 0;
    blind->GetHoleSize(hole);
    blind->GetSizeOnLayer(MidLayer(1), size);
    EXPECT_EQ(hole, 8 * cMil);
    EXPECT_EQ(size, 20 * cMil);

    // The via of an unknown style is the host's new via, at its place, on
    // its net.
    IPCB_Primitive* raw = nullptr;
    // A via straight from the host's factory serves as the yardstick, so the test needs no copy of
    // the host's default hole and start layer. The defaults may change without breaking the test,
    // as long as the translator leaves them alone.
    ASSERT_EQ(HostPcbServer()->PCBObjectFactory(eViaObject, 0, 0, raw), S_OK);
    // attach takes over the reference that the factory handed out, and the query for IPCB_Via
    // gives fresh a reference of its own that outlives the temporary.
    ComPtr<IPCB_Via> fresh = ComPtr<IPCB_Primitive>::attach(raw).as<IPCB_Via>();
    ASSERT_TRUE(fresh);
    TCoord freshHole = 0, plainHole = 0, x = 0;
    TV7_Layer freshLow, plainLow;
    fresh->GetHoleSize(freshHole);
    fresh->GetLowLayer(freshLow);
    plain->GetHoleSize(plainHole);
    plain->GetLowLayer(plainLow);
    plain->GetX(x);
    EXPECT_EQ(plainHole, freshHole);
    EXPECT_EQ(plainLow, freshLow);
    EXPECT_EQ(x, 200 * cMil);
    IPCB_Net* net = nullptr;
    // Only the second via names a net. The check asks that some net is assigned, not which one,
    // but GND is the only net in the netlist. The pointer comes back raw, so its reference is
    // released by hand below.
    ASSERT_EQ(plain->GetNet(net), S_OK);
    ASSERT_NE(net, nullptr);
    net->Release();
    // The yardstick via is not put on a board in this test, so it is destroyed through the host
    // here.
    HostPcbServer()->DestroyPCBObject(fresh.get());
}

// The outcome for the inner layers must not depend on where a pad stands. Style ALL has one size
// throughout and stays a simple pad; IN1 differs on Y-ZAN layer 12 only, so its first mid layer
// reads 80 mil and its second falls back to the 60 mil of the shape for layer 0.
TEST_F(DesignPads, PadsAndViasTakeTheInnerLayersOfTheBoardWhereverTheyStand) {
    // Four signal layers: a pad of the board, pads of two placements of one
    // footprint and a via each read the same inner layers; a style with a
    // shape of its own on the first inner layer gives a full stack.
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(padStyleDef \"ALL\" (holeDiam 30)\r\n"
                             "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
                             "(padStyleDef \"IN1\" (holeDiam 30)\r\n"
                             "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
                             "  (padShape (layerNumRef 12) (layerType Signal) (padShapeType Rect) (shapeWidth 80) (shapeHeight 80)))\r\n"
                             "(viaStyleDef \"V\" (holeDiam 8)\r\n"
                             "  (viaShape (layerNumRef 0) (layerType Signal) (viaShapeType Ellipse) (shapeWidth 20) (shapeHeight 20)))\r\n"
                             "(patternDef \"P\" (originalName \"P\") (multiLayer (pad (padNum 1) (padStyleRef \"IN1\") (pt 0 0)))))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                             "(layerDef \"In1\" (layerNum 12) (layerType Signal))\r\n"
                             "(layerDef \"In2\" (layerNum 13) (layerType Signal))\r\n"
                             "(layerDef \"Bottom\" (layerNum 2) (layerType Signal))\r\n"
                             "(multiLayer (pad (padNum 1) (padStyleRef \"ALL\") (pt 100 100))\r\n"
                             "  (pad (padNum 2) (padStyleRef \"IN1\") (pt 200 100))\r\n"
                             "  (pattern (patternRef \"P\") (refDesRef \"U1\") (pt 500 500))\r\n"
                             "  (pattern (patternRef \"P\") (refDesRef \"U2\") (pt 700 500))\r\n"
                             "  (via (viaStyleRef \"V\") (pt 300 100))))\r\n");
    ASSERT_TRUE(board);
    // Pads of the board come first, then those of its components, since the pads inside a
    // component are listed from the component. That gives pad 1, pad 2, then the single pad of U1
    // and of U2: four in all, in the order of the expected table.
    std::vector<PcbHandle> pads = ObjectsOf(board, ePadObject);
    for (PcbHandle component : ObjectsOf(board, eComponentObject))
        for (PcbHandle pad : ObjectsOf(component, ePadObject)) pads.push_back(pad);
    ASSERT_EQ(pads.size(), 4u) << Log();
    // Sizes on the first and second mid layer and the stack mode, indexed like pads. Mode 0 stands
    // for one size on all layers and 2 for a full stack with sizes per layer; the last three rows
    // agree because those pads share the style IN1.
    struct Expected {
        TCoord In1, In2;
        uint8_t Mode;
    };
    const Expected expected[] = {{60 * cMil, 60 * cMil, 0}, {80 * cMil, 60 * cMil, 2}, {80 * cMil, 60 * cMil, 2},
                                 {80 * cMil, 60 * cMil, 2}};
    for (size_t i = 0; i < pads.size(); ++i) {
        ComPtr<IPCB_Pad> pad = HostInterfaceOf<IPCB_Pad>(pads[i]);
        ASSERT_TRUE(pad);
        TCoord in1 = 0, in2 = 0;
        // 9 is none of the expected modes, so a getter that leaves its argument untouched fails
        // the check instead of passing as mode 0.
        uint8_t mode = 9;
        pad->GetXSizeOnLayer(MidLayer(1), in1);
        pad->GetXSizeOnLayer(MidLayer(2), in2);
        pad->GetMode(mode);
        EXPECT_EQ(in1, expected[i].In1) << "pad " << i;
        EXPECT_EQ(in2, expected[i].In2) << "pad " << i;
        EXPECT_EQ(mode, expected[i].Mode) << "pad " << i;
    }
    const std::vector<PcbHandle> vias = ObjectsOf(board, eViaObject);
    ASSERT_EQ(vias.size(), 1u);
    ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(vias[0]);
    ASSERT_TRUE(via);
    TCoord size = 0;
    uint8_t mode = 9;
    // The via's style has a shape for layer 0 only. Reading the second mid layer shows that this
    // one size of 20 mil reaches the inner layers and that the via needs no stack of its own.
    via->GetSizeOnLayer(MidLayer(2), size);
    via->GetMode(mode);
    EXPECT_EQ(size, 20 * cMil);
    EXPECT_EQ(mode, 0);
}

TEST_F(DesignPads, MaskAndPasteShapesDecideWhetherThePadKeepsItsOwnOpenings) {
    // Y-ZAN layers 4 and 5 are the top and bottom solder masks, 8 and 9 the
    // pastes. TH has a round opening on the top mask only: a region, yet the
    // through-hole pad keeps its own opening since only one mask layer is
    // covered. ZERO's openings are all 0 by 0 on both sides: no region, and
    // both of the pad's own openings are suppressed.
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(padStyleDef \"TH\" (holeDiam 30)\r\n"
                             "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
                             "  (padShape (layerNumRef 4) (layerType NonSignal) (padShapeType Target) (shapeWidth 70) (shapeHeight 70)))\r\n"
                             "(padStyleDef \"ZERO\" (holeDiam 30)\r\n"
                             "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
                             "  (padShape (layerNumRef 4) (layerType NonSignal) (padShapeType Ellipse) (shapeWidth 0) (shapeHeight 0))\r\n"
                             "  (padShape (layerNumRef 5) (layerType NonSignal) (padShapeType Ellipse) (shapeWidth 0) (shapeHeight 0))\r\n"
                             "  (padShape (layerNumRef 8) (layerType NonSignal) (padShapeType Ellipse) (shapeWidth 0) (shapeHeight 0))\r\n"
                             "  (padShape (layerNumRef 9) (layerType NonSignal) (padShapeType Ellipse) (shapeWidth 0) (shapeHeight 0))))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(multiLayer (pad (padNum \"1\") (padStyleRef \"TH\") (pt 0 0))\r\n"
                             "  (pad (padNum \"2\") (padStyleRef \"ZERO\") (pt 200 0))))\r\n");
    ASSERT_TRUE(board);
    // Region layers are gathered as legacy numbers and compared as a whole vector, which checks
    // the count as well. The one entry, 37, is the opening of TH on the top mask; any region made
    // for the 0 by 0 shapes of ZERO would add another entry and fail.
    std::vector<uint8_t> regions;
    for (PcbHandle h : ObjectsOf(board, eRegionObject)) {
        ComPtr<IPCB_Region> region = HostInterfaceOf<IPCB_Region>(h);
        ASSERT_TRUE(region);
        TV7_Layer layer;
        region->GetLayer(layer);
        regions.push_back(LayerToLegacy(layer));
    }
    EXPECT_EQ(regions, std::vector<uint8_t>{37}) << Log();
    EXPECT_NE(Log().find("Warning : Target solder shape converted to circular solid region\n"), std::string::npos) << Log();

    struct Case {
        const char* Name;
        int32_t SolderMask, SolderMode, PasteMask, PasteMode;
    };
    const std::vector<PcbHandle> pads = ObjectsOf(board, ePadObject);
    ASSERT_EQ(pads.size(), 2u) << Log();
    // Pad 1 keeps expansion 0 in mode 0 for mask and paste alike. Pad 2 gets -10000000 in mode 2.
    // At 10000 host units to the mil that is -1000 mil on a side, far more than the 60 mil pad
    // has, so nothing of the opening is left.
    const Case cases[2] = {{"1", 0, 0, 0, 0}, {"2", -10000000, 2, -10000000, 2}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].Name);
        TPcbPadCache cache;
        // The expansions are read from the pad's cache and not from the pad's interface; the fetch
        // flag makes the call fill the local copy, and the checks below look at that copy.
        Pcb_QueryPadCache(cPcbFetch, pads[i], cache);
        EXPECT_EQ(cache.SolderMaskExpansion, cases[i].SolderMask);
        EXPECT_EQ(cache.SolderMaskExpansionMode, cases[i].SolderMode);
        EXPECT_EQ(cache.PasteMaskExpansion, cases[i].PasteMask);
        EXPECT_EQ(cache.PasteMaskExpansionMode, cases[i].PasteMode);
    }
}

// A shape that names its layer wins over the one for all signal layers, whether it comes before it
// (EF20X20TOP1, TH) or after it (BOTLAST). The side that still has copper then decides the pad's
// layer: top copper alone gives a top pad, bottom copper alone a bottom pad, and isFlipped swaps
// the two. With copper on both sides, or on none, the pad stays on the multi-layer.
TEST_F(DesignPads, AShapeForOneLayerHoldsAgainstTheDefaultOfAllSignalLayersWhateverTheOrder) {
    // SMD styles as real libraries write them: the copper on one layer, the
    // other side and the default of all signal layers 0 by 0, in either
    // order. TH has a default of its own and a top shape before it.
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(padStyleDef \"EF20X20TOP1\" (holeDiam 0mil) (startRange 1) (endRange 2)\r\n"
                             "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 19.685mil) (shapeHeight 20.472mil))\r\n"
                             "  (padShape (layerNumRef 2) (padShapeType Ellipse) (shapeWidth 0.0) (shapeHeight 0.0))\r\n"
                             "  (padShape (layerType Signal) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))\r\n"
                             "  (padShape (layerType Plane) (padShapeType NoConnect) (shapeWidth 0.0) (shapeHeight 0.0)))\r\n"
                             "(padStyleDef \"BOTLAST\" (holeDiam 0)\r\n"
                             "  (padShape (layerType Signal) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))\r\n"
                             "  (padShape (layerNumRef 2) (padShapeType RndRect) (shapeWidth 0.5mm) (shapeHeight 0.4mm)))\r\n"
                             "(padStyleDef \"TH\" (holeDiam 30)\r\n"
                             "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 80) (shapeHeight 80))\r\n"
                             "  (padShape (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
                             "(padStyleDef \"EMPTY\" (holeDiam 0)\r\n"
                             "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))\r\n"
                             "  (padShape (layerType Signal) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(multiLayer (pad (padNum 1) (padStyleRef \"EF20X20TOP1\") (pt 0 0))\r\n"
                             "  (pad (padNum 2) (padStyleRef \"EF20X20TOP1\") (pt 100 0) (isFlipped True))\r\n"
                             "  (pad (padNum 3) (padStyleRef \"BOTLAST\") (pt 200 0))\r\n"
                             "  (pad (padNum 4) (padStyleRef \"TH\") (pt 300 0))\r\n"
                             "  (pad (padNum 5) (padStyleRef \"EMPTY\") (pt 400 0))\r\n"
                             // Further pads of the same styles, on either side, come out as the first ones.
                             "  (pad (padNum 6) (padStyleRef \"EF20X20TOP1\") (pt 500 0) (isFlipped True))\r\n"
                             "  (pad (padNum 7) (padStyleRef \"EF20X20TOP1\") (pt 600 0))\r\n"
                             "  (pad (padNum 8) (padStyleRef \"EMPTY\") (pt 700 0))\r\n"
                             "  (pad (padNum 9) (padStyleRef \"TH\") (pt 800 0))))\r\n");
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> pads = ObjectsOf(board, ePadObject);
    ASSERT_EQ(pads.size(), 9u) << Log();
    // BOTLAST gives its sizes in millimetres: 0.5 mm is 393701 / 2 = 196850 units and 0.4 mm is
    // 157480. The rounding of such conversions is why the top sizes are compared with a tolerance
    // of one unit.
    const TCoord mm = 393701;  // host units of 1 mm, rounded
    // One row per pad, in the order of the file, with Name as the pad number for the trace. Legacy
    // layer 1 is the top, 32 the bottom and 74 the multi-layer. TopX and TopY hold a one-sided
    // pad's copper even when the pad lies on the bottom.
    struct Case {
        const char* Name;
        uint8_t Layer;  // legacy number
        uint8_t Mode;
        TCoord TopX, TopY, BottomX;
        uint8_t TopShape;
    };
    // Rows 1 and 2 differ in the layer alone, since flipping moves the copper without changing its
    // size. Rows 6 and 7 repeat them in reverse order, so a result worked out for one side and
    // reused for the other would show. Row 4 has 80 mil on top against the default of 60 below,
    // hence mode 1; row 5 has no size anywhere and stays in mode 0 on layer 74.
    const Case cases[] = {
        {"1", 1, 0, 196850, 204720, 0, 2},
        {"2", 32, 0, 196850, 204720, 0, 2},
        {"3", 32, 0, mm / 2, 157480, 0, 9},
        {"4", 74, 1, 80 * cMil, 80 * cMil, 60 * cMil, 2},
        {"5", 74, 0, 0, 0, 0, 2},
        {"6", 32, 0, 196850, 204720, 0, 2},
        {"7", 1, 0, 196850, 204720, 0, 2},
        {"8", 74, 0, 0, 0, 0, 2},
        {"9", 74, 1, 80 * cMil, 80 * cMil, 60 * cMil, 2},
    };
    for (size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        ComPtr<IPCB_Pad> pad = HostInterfaceOf<IPCB_Pad>(pads[i]);
        ASSERT_TRUE(pad);
        TV7_Layer layer;
        uint8_t mode = 9, shape = 0;
        // The sizes start at -1 because 0 is a valid expected size here: for the pads of EMPTY, a
        // getter that writes nothing would otherwise look right.
        TCoord x = -1, y = -1, bottom = -1;
        pad->GetLayer(layer);
        pad->GetMode(mode);
        // In mode 0 the sizes are read through the getters for top and bottom; otherwise they are
        // asked for layer by layer, with legacy layers 1 and 32 as the two outer sides.
        if (mode == 0) {
            pad->GetTopXSize(x), pad->GetTopYSize(y), pad->GetTopShape(shape);
            pad->GetBotXSize(bottom);
            if (LayerToLegacy(layer) != 74) bottom = 0;  // a one-sided pad keeps its copper in the top entries
        } else {
            pad->GetXSizeOnLayer(LegacyLayerToLayer(1), x);
            pad->GetYSizeOnLayer(LegacyLayerToLayer(1), y);
            pad->GetShapeOnLayer(LegacyLayerToLayer(1), shape);
            pad->GetXSizeOnLayer(LegacyLayerToLayer(32), bottom);
        }
        EXPECT_EQ(LayerToLegacy(layer), cases[i].Layer);
        EXPECT_EQ(mode, cases[i].Mode);
        EXPECT_NEAR(x, cases[i].TopX, 1);
        EXPECT_NEAR(y, cases[i].TopY, 1);
        EXPECT_EQ(bottom, cases[i].BottomX);
        // A pad without copper has no shape worth checking, so the shape given in rows 5 and 8 is
        // not compared.
        if (cases[i].TopX > 0) {
            EXPECT_EQ(shape, cases[i].TopShape);
        }
    }
    // Only the pad that the file leaves without copper is named.
    EXPECT_NE(Log().find("Warning : Pad 5 on line 22 has no copper: its pad style \"EMPTY\" gives every copper layer a "
                         "size of 0\n"),
              std::string::npos)
        << Log();
    // Unlike the conversion notes that are gathered per style, this warning names each pad with
    // its line. Lines count from 0: the header takes 0 and 1, the library 2 to 16, the design
    // opens on 17, and pad 1 stands on 18, which puts pad 5 on 22 and pad 8 on 25.
    EXPECT_NE(Log().find("Warning : Pad 8 on line 25 has no copper: its pad style \"EMPTY\""), std::string::npos) << Log();
    // EF20X20TOP1 has sizes of 0 as well, for the other side and for the default, but its copper
    // on one layer is enough to keep it out of the log.
    EXPECT_EQ(Log().find("has no copper: its pad style \"EF20X20TOP1\""), std::string::npos) << Log();
}

// The rule for pad shapes, applied to vias. V20 sizes both outer layers itself, so its default of
// 0 by 0, though it comes last, must not wipe them out; TOPLAST overrides only the top of its
// default; NONE has nothing but a default of 0 and keeps its place on the board with a warning.
TEST_F(DesignPads, AViaShapeForOneLayerHoldsAgainstTheDefaultOfAllSignalLayers) {
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(viaStyleDef \"V20\" (holeDiam 10mil)\r\n"
                             "  (viaShape (layerNumRef 1) (viaShapeType Ellipse) (shapeWidth 20mil) (shapeHeight 20mil))\r\n"
                             "  (viaShape (layerNumRef 2) (viaShapeType Ellipse) (shapeWidth 20mil) (shapeHeight 20mil))\r\n"
                             "  (viaShape (layerType Signal) (viaShapeType Ellipse) (shapeWidth 0.0) (shapeHeight 0.0)))\r\n"
                             "(viaStyleDef \"TOPLAST\" (holeDiam 10)\r\n"
                             "  (viaShape (layerType Signal) (viaShapeType Ellipse) (shapeWidth 30) (shapeHeight 30))\r\n"
                             "  (viaShape (layerNumRef 1) (viaShapeType Ellipse) (shapeWidth 40) (shapeHeight 40)))\r\n"
                             "(viaStyleDef \"NONE\" (holeDiam 10)\r\n"
                             "  (viaShape (layerType Signal) (viaShapeType Ellipse) (shapeWidth 0.0) (shapeHeight 0.0))))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(multiLayer (via (viaStyleRef \"V20\") (pt 0 0))\r\n"
                             "  (via (viaStyleRef \"TOPLAST\") (pt 100 0))\r\n"
                             "  (via (viaStyleRef \"NONE\") (pt 200 0))\r\n"
                             // Further vias of the same styles.
                             "  (via (viaStyleRef \"V20\") (pt 300 0))\r\n"
                             "  (via (viaStyleRef \"TOPLAST\") (pt 400 0))\r\n"
                             "  (via (viaStyleRef \"NONE\") (pt 500 0))))\r\n");
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> vias = ObjectsOf(board, eViaObject);
    ASSERT_EQ(vias.size(), 6u) << Log();
    // Expected sizes on the two outer layers, the via's plain size and its mode. TOPLAST is the
    // telling row: 40 mil on top and 30 on the bottom need mode 1, and the plain size follows the
    // default of 30, not the top. V20 has the same 20 mil on both sides and so stays in mode 0.
    const struct {
        const char* Name;
        TCoord Top, Bottom, Size;
        uint8_t Mode;
    } cases[] = {{"V20", 20 * cMil, 20 * cMil, 20 * cMil, 0}, {"TOPLAST", 40 * cMil, 30 * cMil, 30 * cMil, 1},
                 {"NONE", 0, 0, 0, 0},
                 {"V20", 20 * cMil, 20 * cMil, 20 * cMil, 0}, {"TOPLAST", 40 * cMil, 30 * cMil, 30 * cMil, 1},
                 {"NONE", 0, 0, 0, 0}};
    for (size_t i = 0; i < vias.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(vias[i]);
        ASSERT_TRUE(via);
        TCoord top = -1, bottom = -1, size = -1;
        uint8_t mode = 9;
        via->GetSizeOnLayer(LegacyLayerToLayer(1), top);
        via->GetSizeOnLayer(LegacyLayerToLayer(32), bottom);
        via->GetSize(size);
        via->GetMode(mode);
        EXPECT_EQ(top, cases[i].Top);
        EXPECT_EQ(bottom, cases[i].Bottom);
        EXPECT_EQ(size, cases[i].Size);
        EXPECT_EQ(mode, cases[i].Mode);
        // The vias stand 100 mil apart, so the position ties index i to its record: via 5 must be
        // at 500 mil. Without this, a changed order could pass, as the rows repeat after three.
        TCoord x = -1;
        via->GetX(x);
        EXPECT_EQ(x, static_cast<TCoord>(i) * 100 * cMil);
    }
    for (const char* line : {"15", "18"})
        EXPECT_NE(Log().find(std::string("Warning : Via on line ") + line +
                             " has no copper: its via style \"NONE\" gives every copper layer a size of 0\n"),
                  std::string::npos)
            << Log();
    EXPECT_EQ(Log().find("its via style \"V20\""), std::string::npos) << Log();
}

// Notes on a style's shapes are gathered over its pads and written once, while the board still
// gets its full set of regions: three pads of SMDMASK with a mask and a paste opening each make 6,
// and the target opening of pad 6 makes 7. The thermal pads add none.
TEST_F(DesignPads, WhatPadsSayOfTheirStyleIsSaidOncePerStyleWithItsCount) {
    // Three surface pads whose style opens the mask and the paste with
    // rectangles (one text for both), two through pads of a thermal default
    // on both signal layers, and one pad of a style with a target opening.
    PcbHandle board = Commit(cHeader + "(library \"L\"\r\n"
                             "(padStyleDef \"SMDMASK\" (holeDiam 0)\r\n"
                             "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 20) (shapeHeight 20))\r\n"
                             "  (padShape (layerNumRef 4) (layerType NonSignal) (padShapeType Rect) (shapeWidth 24) (shapeHeight 24))\r\n"
                             "  (padShape (layerNumRef 8) (layerType NonSignal) (padShapeType Rect) (shapeWidth 20) (shapeHeight 20)))\r\n"
                             "(padStyleDef \"THERMAL\" (holeDiam 30)\r\n"
                             "  (padShape (layerType Signal) (padShapeType Thrm4) (shapeWidth 60) (shapeHeight 60)))\r\n"
                             "(padStyleDef \"TARGET\" (holeDiam 30)\r\n"
                             "  (padShape (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
                             "  (padShape (layerNumRef 4) (layerType NonSignal) (padShapeType Target) (shapeWidth 70) (shapeHeight 70))))\r\n"
                             "(pcbDesign \"D\"\r\n"
                             "(multiLayer (pad (padNum 1) (padStyleRef \"SMDMASK\") (pt 0 0))\r\n"
                             "  (pad (padNum 2) (padStyleRef \"smdmask\") (pt 100 0))\r\n"
                             "  (pad (padNum 3) (padStyleRef \"SMDMASK\") (pt 200 0))\r\n"
                             "  (pad (padNum 4) (padStyleRef \"THERMAL\") (pt 300 0))\r\n"
                             "  (pad (padNum 5) (padStyleRef \"THERMAL\") (pt 400 0))\r\n"
                             "  (pad (padNum 6) (padStyleRef \"TARGET\") (pt 500 0))))\r\n");
    ASSERT_TRUE(board);
    ASSERT_EQ(ObjectsOf(board, ePadObject).size(), 6u) << Log();
    // Each region is still made, one per opening of every pad.
    EXPECT_EQ(ObjectsOf(board, eRegionObject).size(), 7u) << Log();
    const std::string log = Log();
    // Texts that must stand in the log exactly once, with the line break as part of the match. The
    // count in brackets appears only from two pads on: the note on the target opening comes from
    // one pad and ends without it.
    const struct {
        const char* Line;
    } lines[] = {
        {"Warning : Rectangle solder shape converted to solid region (3 pads of pad style \"SMDMASK\")\n"},
        {"Warning : Thermal 4 Spoke Pad Converted To Rounded Pad (2 pads of pad style \"THERMAL\")\n"},
        {"Warning : Target solder shape converted to circular solid region\n"},
    };
    for (const auto& l : lines) {
        // The second search starts one character after the first hit, so it finds only a repeat.
        // If the text is missing, npos + 1 wraps to 0 and the second search covers the whole log
        // again, again without a hit, so just the first check fails.
        const size_t at = log.find(l.Line);
        EXPECT_NE(at, std::string::npos) << l.Line << log;
        EXPECT_EQ(log.find(l.Line, at + 1), std::string::npos) << l.Line << log;
    }
    // Counting the warnings of the whole log catches those that the table does not list, such as a
    // note repeated with a different count.
    size_t said = 0;
    for (size_t at = log.find("Warning : "); at != std::string::npos; at = log.find("Warning : ", at + 1)) ++said;
    EXPECT_EQ(said, 3u) << log;
}

// A pad cannot be built without its style, so it is dropped and the log says so, while the board
// itself is still committed. The style is missing here because the library is empty.
TEST_F(DesignPads, APadOfAnUnknownStyleIsLeftOutWithAWarning) {
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n"
                             "(pcbDesign \"D\" (multiLayer (pad (padNum \"9\") (padStyleRef \"GONE\") (pt 0 0))))\r\n");
    ASSERT_TRUE(board);
    EXPECT_EQ(ObjectsOf(board, ePadObject).size(), 0u);
    // The log counts lines from 0: the record stands on the file's fourth line.
    EXPECT_NE(Log().find("Warning : Pad 9 on line 3 names the pad style \"GONE\", which is not in the library; the pad "
                         "was skipped\n"),
              std::string::npos)
        << Log();
}

}  // namespace
