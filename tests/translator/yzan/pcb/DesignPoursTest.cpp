// Copper pours of a Y-ZAN design on the board: the hatch of each pour
// pattern, the relief angle of the connect rules, and a pour on an internal
// plane, which becomes a split plane without hatch or rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvelDrawObjects.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "YZANBoardHelper.h"

using yzantest::cMil;
using yzantest::ObjectsOf;
using yzantest::ParsedFile;

namespace {

// The tests build designs around the square made by Pour, commit them and read polygons, split
// planes and rules back through the host interfaces. Pours on a signal layer are checked for their
// hatch and for the connect rules they bring, one for pads and one for vias. Rules are recognised
// by kind 20, the number with which the first test also has the host make a fresh rule. Polygons
// and rules are compared in order, so they depend on the order of the records.
class DesignPours : public yzantest::BoardCommit {};

const std::string cHeader = "ORVEL_ASCII \"p\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n";

// Makes a 500 mil square with four corners and no closing point. Only the pads' thermal type
// varies; vias are fixed to NoTherm. The names are inserted as they are, so a double quote in a
// net name would end its string early.
std::string Pour(const std::string& net, const std::string& pattern, const std::string& thermal) {
    return "(copperPour95 (pourType " + pattern + ") (netNameRef \"" + net + "\") (width 8) (pourSpacing 20)"
           " (thermalType " + thermal + ") (thermalWidth 12) (viaThermalType NoTherm) (viaThermalWidth 9)"
           " (pcbPoly (pt 0 0) (pt 500 0) (pt 500 500) (pt 0 500)))\r\n";
}

TEST_F(DesignPours, EachPatternHasItsHatchAndEachThermalItsReliefAngle) {
    PcbHandle board = Commit(cHeader + "(netlist \"N\" (net \"A\") (net \"B\") (net \"C\"))\r\n(pcbDesign \"D\"\r\n"
                             "(layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n(layerContents (layerNumRef 1)\r\n" +
                             Pour("A", "HorizPour", "Therm45") + Pour("B", "VertPour", "Therm90") +
                             Pour("C", "Hatch90Pour", "NoTherm") + "))\r\n");
    ASSERT_TRUE(board);
    const std::vector<PcbHandle> polygons = ObjectsOf(board, ePolygonObject);
    ASSERT_EQ(polygons.size(), 3u) << Log();
    // In the order of the records: HorizPour gives 3, VertPour 2 and Hatch90Pour 0.
    const int32_t hatches[3] = {3, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        ComPtr<IPCB_Polygon> polygon = HostInterfaceOf<IPCB_Polygon>(polygons[i]);
        ASSERT_TRUE(polygon);
        int32_t hatch = -1;
        TCoord grid = 0;
        polygon->GetHatchStyle(hatch);
        polygon->GetGrid(grid);
        EXPECT_EQ(hatch, hatches[i]) << i;
        EXPECT_EQ(grid, 20 * cMil) << i;  // only a solid pour takes its width as grid
    }
    // The pad rules of the three nets: relief at 45 or 90 degrees, or direct.
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    IPCB_Rule* raw = nullptr;
    ASSERT_EQ(server->PCBRuleFactory(20, raw), S_OK);
    // The factory hands over a reference, so attach takes it without adding another one.
    ComPtr<IPCB_PolygonConnectStyleRule> fresh = ComPtr<IPCB_Rule>::attach(raw).as<IPCB_PolygonConnectStyleRule>();
    ASSERT_TRUE(fresh);
    // A direct connection has no relief, and its rule is expected to keep the angle a new rule
    // starts with. That value is read from the host, not written into the test.
    int32_t defaultAngle = -1;
    fresh->GetReliefAngle(defaultAngle);
    std::vector<std::vector<int32_t>> padRules;
    for (PcbHandle h : ObjectsOf(board, eRuleObject)) {
        ComPtr<IPCB_PolygonConnectStyleRule> rule = HostInterfaceOf<IPCB_PolygonConnectStyleRule>(h);
        int32_t kind = -1;
        // An object that is not a connect rule may give a null pointer; its kind then stays -1 and
        // it is skipped.
        if (rule) rule->GetRuleKind(kind);
        if (kind != 20) continue;
        WideString scope2;
        rule->GetScope2Expression(scope2);
        if (WideToAnsiString(scope2) != "IsPad") continue;
        int32_t style = -1, angle = -1;
        rule->GetConnectStyle(style);
        rule->GetReliefAngle(angle);
        padRules.push_back({style, angle});
    }
    // Pairs of connect style and angle: Therm45 gives {0, 0}, Therm90 {0, 1}, and NoTherm style 1
    // with the untouched default angle.
    EXPECT_EQ(padRules, (std::vector<std::vector<int32_t>>{{0, 0}, {0, 1}, {1, defaultAngle}}));
}

TEST_F(DesignPours, APourOnAnInternalPlaneIsASplitPlaneWithItsNetAndNoRules) {
    PcbHandle board = Commit(
        cHeader + "(netlist \"N\" (net \"GND\"))\r\n(pcbDesign \"D\"\r\n"
                  "(layerDef \"GNDP\" (layerNum 12) (layerType Plane) (netNameRef \"GND\"))\r\n"
                  "(layerContents (layerNumRef 12)\r\n" + Pour("GND", "Hatch45Pour", "Therm90") + "))\r\n",
        [](PcbHandle, ParsedFile& f) {
            ASSERT_TRUE(f.Root->Library);
            f.Root->Library->SetHostLayer(12, InternalPlaneLayer(1));  // as the layer map assigns it
        });
    ASSERT_TRUE(board);
    EXPECT_EQ(ObjectsOf(board, ePolygonObject).size(), 0u);
    bool found = false;
    for (PcbHandle h : ObjectsOf(board, eSplitPlaneObject)) {
        ComPtr<IPCB_SplitPlane> plane = HostInterfaceOf<IPCB_SplitPlane>(h);
        ASSERT_TRUE(plane);
        int32_t points = 0;
        plane->GetPointCount(points);
        // The pour's four corners are closed by repeating the first, which makes five points;
        // index 4 must therefore be (0, 0) again.
        if (points != 5) continue;  // the plane layer's own split plane follows the board outline
        found = true;
        TV7_Layer layer;
        plane->GetLayer(layer);
        EXPECT_EQ(layer, InternalPlaneLayer(1));
        TPolySegment last{};
        plane->GetSegment(4, last);
        EXPECT_EQ(last.vx, 0);
        EXPECT_EQ(last.vy, 0);
        IPCB_Net* net = nullptr;
        ASSERT_EQ(plane->GetNet(net), S_OK);
        ASSERT_NE(net, nullptr);
        // GetNet returned a counted reference in a plain pointer, so it is given back here.
        net->Release();
    }
    // Without this the loop would pass even if no split plane had the pour's shape.
    EXPECT_TRUE(found) << Log();
    for (PcbHandle h : ObjectsOf(board, eRuleObject)) {
        ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
        int32_t kind = -1;
        if (rule) rule->GetRuleKind(kind);
        EXPECT_NE(kind, 20);
    }
}

TEST_F(DesignPours, TheNetAndLayerNamesOfTheConnectRulesAreQuoted) {
    PcbHandle board = Commit(cHeader + "(netlist \"N\" (net \"Q'T\"))\r\n(pcbDesign \"D\"\r\n"
                             "(layerDef \"Top's\" (layerNum 1) (layerType Signal))\r\n(layerContents (layerNumRef 1)\r\n" +
                             Pour("Q'T", "SolidPour", "Therm45") + "))\r\n");
    ASSERT_TRUE(board);
    std::vector<std::string> scopes;
    for (PcbHandle h : ObjectsOf(board, eRuleObject)) {
        ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
        int32_t kind = -1;
        if (rule) rule->GetRuleKind(kind);
        if (kind != 20) continue;
        WideString scope1, scope2;
        rule->GetScope1Expression(scope1);
        rule->GetScope2Expression(scope2);
        scopes.push_back(WideToAnsiString(scope1) + " | " + WideToAnsiString(scope2));
    }
    // An apostrophe inside a quoted name is doubled, so Q'T becomes 'Q''T'. The single pour must
    // give exactly two rules, the pad rule first.
    const std::string scope = "IsPolygon And InNet('Q''T') And OnLayer('Top''s')";
    EXPECT_EQ(scopes, (std::vector<std::string>{scope + " | IsPad", scope + " | IsVia"})) << Log();
}

}  // namespace
