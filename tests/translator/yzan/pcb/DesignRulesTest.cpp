// The design rules a Y-ZAN design leaves on the board it is committed onto:
// clearance and component-spacing rules from the clearance attributes, plane
// clearance and plane connect rules with their pad classes, and how they
// merge with the rules the board has already. Each case commits a small file
// onto a new board and reads the board's rules back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OrvelDrawObjects.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbRules.h"
#include "RT_PCBProcs.h"
#include "YZANBoardHelper.h"

using yzantest::cMil;
using yzantest::ParsedFile;

namespace {

struct Rule {
    int32_t Kind = -1;
    std::string Name, Scope1, Scope2;
    int32_t Value = 0;  // clearance rules: the gap in mil; plane clearance: the clearance in mil
    bool operator==(const Rule&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rule& r) {
    return out << "{" << r.Kind << ", " << r.Name << ", [" << r.Scope1 << "], [" << r.Scope2 << "], " << r.Value << "}";
}

class DesignRules : public yzantest::BoardCommit {
protected:
    // A rule made on the board the way the host's own editor makes one.
    static void AddBoardRule(PcbHandle board, int32_t kind, const char* name, const char* scope1, const char* scope2,
                             TCoord value) {
        ComPtr<IPCB_ServerInterface> server = HostPcbServer();
        ComPtr<IPCB_Board> host = HostInterfaceOf<IPCB_Board>(board);
        ASSERT_TRUE(server && host);
        IPCB_Rule* raw = nullptr;
        ASSERT_EQ(server->PCBRuleFactory(kind, raw), S_OK);
        ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
        rule->SetName(AnsiToWide(name));
        rule->SetScope1Expression(AnsiToWide(scope1));
        rule->SetScope2Expression(AnsiToWide(scope2));
        if (kind == 12) {
            if (auto c = rule.as<IPCB_PowerPlaneClearanceRule>()) c->SetClearance(value);
        } else if (kind == 24) {
            if (auto c = rule.as<IPCB_ComponentClearanceConstraint>()) c->SetGap(value);
        } else if (auto c = rule.as<IPCB_ClearanceConstraint>()) {
            c->SetGap(value);
        }
        host->AddPCBObject(rule.get());
    }

    // The board's rules of the given kinds, in board order.
    static std::vector<Rule> RulesOf(PcbHandle board, std::vector<int32_t> kinds) {
        std::vector<Rule> rules;
        PcbHandle it = Pcb_CreateIterator(board, eRuleObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
            ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
            if (!rule) continue;
            Rule r;
            rule->GetRuleKind(r.Kind);
            if (std::find(kinds.begin(), kinds.end(), r.Kind) == kinds.end()) continue;
            WideString name, s1, s2;
            rule->GetName(name);
            rule->GetScope1Expression(s1);
            rule->GetScope2Expression(s2);
            r.Name = WideToAnsiString(name), r.Scope1 = WideToAnsiString(s1), r.Scope2 = WideToAnsiString(s2);
            TCoord v = 0;
            if (r.Kind == 12) {
                if (auto c = rule.as<IPCB_PowerPlaneClearanceRule>()) c->GetClearance(v);
            } else if (r.Kind == 24) {
                if (auto c = rule.as<IPCB_ComponentClearanceConstraint>()) c->GetGap(v);
            } else if (auto c = rule.as<IPCB_ClearanceConstraint>()) {
                c->GetGap(v);
            }
            r.Value = v / cMil;
            rules.push_back(r);
        }
        Pcb_DestroyIterator(it);
        return rules;
    }
    static std::vector<Rule> Sorted(std::vector<Rule> rules) {
        std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.Name < b.Name; });
        return rules;
    }
    static std::vector<std::string> PadClasses(PcbHandle board) {
        std::vector<std::string> names;
        PcbHandle it = Pcb_CreateIterator(board, eClassObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
            ComPtr<IPCB_ObjectClass> objectClass = HostInterfaceOf<IPCB_ObjectClass>(h);
            int32_t kind = -1;
            if (objectClass) objectClass->GetMemberKind(kind);
            if (kind != 3) continue;
            WideString name;
            objectClass->GetName(name);
            names.push_back(WideToAnsiString(name));
        }
        Pcb_DestroyIterator(it);
        return names;
    }
};

const std::string cHeader = "ORVEL_ASCII \"r\"\r\n(asciiHeader (fileUnits Mil))\r\n";

TEST_F(DesignRules, EachNetKeepsItsOwnRuleWithItsSmallestGap) {
    // Two nets' pad-to-pad gaps never merge; the same net given 10 and then
    // 8 keeps one rule of 8 under the first name; the board-wide default is
    // the smallest of them.
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(net \"A\" (attr \"PadToPadClearance\" \"10\") (attr \"PadToPadClearance\" \"8\"))\r\n"
                             "(net \"B\" (attr \"PadToPadClearance\" \"9\"))\r\n)\r\n(pcbDesign \"D\")\r\n");
    ASSERT_TRUE(board);
    const std::vector<Rule> expected = {
        {0, "Clearance", "All", "All", 8},
        {0, "Clearance_Net(A)_PadToPad", "InNet('A') And IsPad", "IsPad", 8},
        {0, "Clearance_Net(B)_PadToPad", "InNet('B') And IsPad", "IsPad", 9},
    };
    EXPECT_EQ(Sorted(RulesOf(board, {0, 24})), expected) << Log();
    // The new clearance rules hold between any nets.
    PcbHandle it = Pcb_CreateIterator(board, eRuleObject, 0, NoLayer);
    for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
        ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
        int32_t kind = -1, scope = -1;
        rule->GetRuleKind(kind);
        if (kind != 0) continue;
        rule->GetNetScope(scope);
        EXPECT_EQ(scope, 2);
    }
    Pcb_DestroyIterator(it);
}

TEST_F(DesignRules, NetsOfOneWidthShareRulesWhoseScopesStayBelow256Characters) {
    // Twenty nets of one width: a rule takes nets while its first scope
    // stays below 256 characters, then a new rule is begun; together the
    // rules name every net once. A length rule is made only for lengths
    // other than the defaults.
    std::string nets;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("A_RATHER_LONG_NET_NAME_" + std::to_string(10 + i));
        nets += "(net \"" + names.back() + "\" (attr \"Width\" \"9\") (attr \"MinNetLength\" \"0\")"
                " (attr \"MaxNetLength\" \"100000\"))\r\n";
    }
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n" + nets + ")\r\n(pcbDesign \"D\")\r\n");
    ASSERT_TRUE(board);
    std::vector<std::string> covered;
    size_t widthRules = 0;
    for (PcbHandle h : yzantest::ObjectsOf(board, eRuleObject)) {
        TPcbRuleEx rule(h);
        rule.Exchange(cPcbFetch);
        EXPECT_NE(rule.RuleKind, 3) << rule.Name.str();
        if (rule.RuleKind != 2) continue;
        ++widthRules;
        const std::string scope = rule.Scope1Expression.str();
        EXPECT_LT(scope.size(), 256u) << rule.Name.str();
        EXPECT_EQ(rule.Name.str(), "Net_Width_" + std::to_string(widthRules));
        for (size_t at = scope.find("InNet('"); at != std::string::npos; at = scope.find("InNet('", at + 1))
            covered.push_back(scope.substr(at + 7, scope.find("')", at) - at - 7));
    }
    EXPECT_GT(widthRules, 1u);
    EXPECT_EQ(covered, names);
}

TEST_F(DesignRules, ABoardWideWidthRuleOfTheSameWidthCoversTheNet) {
    // The board's own width rule for all nets has 9 mil: a net of 9 mil
    // needs no rule of its own, a net of 10 mil does.
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(net \"A\" (attr \"Width\" \"9\"))\r\n(net \"B\" (attr \"Width\" \"10\"))\r\n)\r\n"
                             "(pcbDesign \"D\")\r\n",
                             [](PcbHandle b, ParsedFile&) {
                                 TPcbRuleEx rule(Pcb_CreateRuleObject(2));
                                 ASSERT_TRUE(rule.Handle);
                                 rule.Exchange(cPcbFetch);
                                 rule.Name = ShortString("Width");
                                 rule.Scope1Expression = ShortString("All");
                                 rule.Exchange(cPcbStore);
                                 int32_t maximum = 9 * cMil, minimum = 9 * cMil, preferred = 9 * cMil;
                                 Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, rule.Handle, &maximum, &minimum,
                                                                       &preferred);
                                 Pcb_AddObjectToContainer(b, rule.Handle);
                             });
    ASSERT_TRUE(board);
    std::vector<std::string> rules;
    for (PcbHandle h : yzantest::ObjectsOf(board, eRuleObject)) {
        TPcbRuleEx rule(h);
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind == 2) rules.push_back(rule.Name.str() + " " + rule.Scope1Expression.str());
    }
    EXPECT_EQ(rules, (std::vector<std::string>{"Width All", "Net_Width_1 InNet('B')"})) << Log();
}

TEST_F(DesignRules, ADesignClearanceIsTheBoardWideRuleAndNoDefaultIsAdded) {
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(net \"N\" (attr \"Clearance\" \"6\"))\r\n"
                             "(globalAttrs (attr \"Clearance\" \"11\") (attr \"SilkscreenClearance\" \"2\")"
                             " (attr \"BoardEdgeClearance\" \"3\") (attr \"Unknown\" \"1\"))\r\n)\r\n(pcbDesign \"D\")\r\n");
    ASSERT_TRUE(board);
    const std::vector<Rule> expected = {
        {0, "Clearance_Design", "All", "All", 11},
        {0, "Clearance_Net(N)", "InNet('N')", "All", 6},
    };
    EXPECT_EQ(Sorted(RulesOf(board, {0, 24})), expected) << Log();
}

TEST_F(DesignRules, NamesInScopesAreQuotedForEverySource) {
    // A component, a class pair, a net class and a layer whose names hold
    // a quote; the layer-qualified records of classes and pairs name the
    // layer; the layer's own attributes scope both sides to it.
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(compInst \"U'1\" (attr \"ComponentSpacing\" \"20\"))\r\n"
                             "(netClass \"P'W\" (layerAttrs \"Top's\" (attr \"Clearance\" \"7\") (attr \"PadToLineClearance\" \"5\")))\r\n"
                             "(classToClassRules (classNameRef \"A'\") (classNameRef \"B\")"
                             " (layerAttrs \"Top's\" (attr \"ViaToViaClearance\" \"4\")))\r\n)\r\n"
                             "(pcbDesign \"D\" (layerDef \"Top's\" (layerNum 1) (layerType Signal)"
                             " (attr \"ComponentSpacing\" \"30\")))\r\n");
    ASSERT_TRUE(board);
    const std::string on = "ExistsOnLayer('Top''s')";
    const std::vector<Rule> expected = {
        {0, "Clearance", "All", "All", 4},
        {0, "Clearance_NetClass(A')-NetClass(B)_Top's_ViaToVia", "InNetClass('A''') And " + on + " And IsVia",
         "InNetClass('B') And " + on + " And IsVia", 4},
        {0, "Clearance_NetClass(P'W)_Top's", "InNetClass('P''W') And " + on, on, 7},
        {0, "Clearance_NetClass(P'W)_Top's_PadToLine", "InNetClass('P''W') And " + on + " And IsPad", on + " And IsWire", 5},
        {24, "ComponentClearance", "All", "All", 20},
        {24, "ComponentClearance_Component(U'1)", "InComponent('U''1')", "All", 20},
        {24, "ComponentClearance_Top's", on, on, 30},
    };
    EXPECT_EQ(Sorted(RulesOf(board, {0, 24})), expected) << Log();
}

TEST_F(DesignRules, ALayerOutsideTheHostStackMakesNoRule) {
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(net \"N\" (layerAttrs \"Lost\" (attr \"Clearance\" \"7\")))\r\n)\r\n"
                             "(pcbDesign \"D\" (layerDef \"Lost\" (layerNum 5) (layerType NonSignal)"
                             " (attr \"Clearance\" \"9\")))\r\n",
                             [](PcbHandle, ParsedFile& f) {
                                 ASSERT_TRUE(f.Root->Library);
                                 f.Root->Library->SetHostLayer(5, NoLayer);  // the user mapped it to nothing
                             });
    ASSERT_TRUE(board);
    EXPECT_EQ(RulesOf(board, {0, 24}), std::vector<Rule>{}) << Log();
}

TEST_F(DesignRules, RulesTheBoardHasKeepTheTighterGapAndTheirNames) {
    // A board-wide clearance looser than the file's takes the file's gap; a
    // component spacing tighter than the file's keeps its own; a rule with a
    // wanted name but other scopes makes the new rule take "_1"; the board's
    // plane clearance takes the design's.
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(netlist \"N\"\r\n"
                             "(compInst \"U1\" (attr \"ComponentSpacing\" \"20\"))\r\n"
                             "(net \"N\" (attr \"Clearance\" \"6\"))\r\n"
                             "(globalAttrs (attr \"Clearance\" \"11\"))\r\n)\r\n"
                             "(pcbDesign \"D\" (pcbDesignHeader (planeSwell 9)))\r\n",
                             [](PcbHandle b, ParsedFile&) {
                                 AddBoardRule(b, 0, "Clearance", "All", "All", 25 * cMil);
                                 AddBoardRule(b, 24, "ComponentClearance", "all", "ALL", 10 * cMil);
                                 AddBoardRule(b, 0, "Clearance_Net(N)", "InNet('X')", "All", 3 * cMil);
                                 AddBoardRule(b, 12, "PlaneClearance", "All", "", 20 * cMil);
                             });
    ASSERT_TRUE(board);
    const std::vector<Rule> expected = {
        {0, "Clearance", "All", "All", 11},
        {24, "ComponentClearance", "all", "ALL", 10},
        {0, "Clearance_Net(N)", "InNet('X')", "All", 3},
        {12, "PlaneClearance", "All", "", 9},
        {24, "ComponentClearance_Component(U1)", "InComponent('U1')", "All", 20},
        {0, "Clearance_Net(N)_1", "InNet('N')", "All", 6},
    };
    const std::vector<Rule> rules = RulesOf(board, {0, 12, 24});
    EXPECT_EQ(Sorted(rules), Sorted(expected)) << Log();
}

// A library with one used pad style PS, through-hole, whose plane shape is
// given; the design has the plane layer GNDP when planes is true.
std::string PlaneDesign(const std::string& planeShape, bool planes) {
    return cHeader + "(library \"L\"\r\n(padStyleDef \"PS\" (holeDiam 40) (useGlobalSwell False) (localSwell 7)\r\n"
           "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
           "  (padShape (layerNumRef 12) (layerType Plane) " + planeShape + ")))\r\n"
           "(pcbDesign \"D\" (pcbDesignHeader (planeSwell 9))\r\n" +
           (planes ? "(layerDef \"GNDP\" (layerNum 12) (layerType Plane))\r\n" : "") +
           "(multiLayer (pad (padNum \"1\") (padStyleRef \"PS\") (pt 0 0))))\r\n";
}

TEST_F(DesignRules, ABoardWithoutPlanesGetsOnlyThePlaneClearanceRule) {
    PcbHandle board = Commit(PlaneDesign("(padShapeType Thrm4) (outsideDiam 80) (insideDiam 60) (spokeWidth 15)", false));
    ASSERT_TRUE(board);
    EXPECT_EQ(RulesOf(board, {6, 12}), (std::vector<Rule>{{12, "PlaneClearance", "All", "", 9}})) << Log();
    EXPECT_EQ(PadClasses(board), std::vector<std::string>{});
}

TEST_F(DesignRules, PlaneShapesGiveTheirConnectStyles) {
    struct Case {
        const char* Shape;
        int32_t Style, Entries, Width, Expansion, AirGap;  // sizes in mil
    };
    const Case cases[] = {
        {"(padShapeType Thrm2) (outsideDiam 80) (insideDiam 50) (spokeWidth 12)", 0, 2, 12, 5, 15},
        {"(padShapeType Thrm2_90) (outsideDiam 90) (insideDiam 60) (spokeWidth 8)", 0, 2, 8, 10, 15},
        {"(padShapeType Thrm4_45) (outsideDiam 70) (insideDiam 44) (spokeWidth 10)", 0, 4, 10, 2, 13},
        {"(padShapeType Direct) (outsideDiam 70) (insideDiam 44) (spokeWidth 10)", 1, 0, 0, 0, 0},
        {"(padShapeType NoConnect) (shapeWidth 70) (shapeHeight 70)", 2, 0, 0, 0, 0},
        {"(padShapeType Ellipse) (shapeWidth 70) (shapeHeight 70)", 2, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shape);
        PcbHandle board = Commit(
            PlaneDesign(c.Shape, true),
            [](PcbHandle, ParsedFile& f) {
                ASSERT_TRUE(f.Root->Library);
                f.Root->Library->SetHostLayer(12, InternalPlaneLayer(1));  // as the layer map assigns it
            },
            "Plane" + std::to_string(++n));
        ASSERT_TRUE(board);
        std::vector<std::vector<int32_t>> connects;
        PcbHandle it = Pcb_CreateIterator(board, eRuleObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
            ComPtr<IPCB_PowerPlaneConnectStyleRule> rule = HostInterfaceOf<IPCB_PowerPlaneConnectStyleRule>(h);
            int32_t kind = -1;
            if (rule) rule->GetRuleKind(kind);
            if (kind != 6) continue;
            WideString name, scope;
            rule->GetName(name);
            rule->GetScope1Expression(scope);
            EXPECT_EQ(WideToAnsiString(name), "PadTherm_PS");
            EXPECT_EQ(WideToAnsiString(scope), "InPadClass('PS')");
            int32_t style = -1, entries = 0;
            TCoord width = 0, expansion = 0, gap = 0;
            rule->GetConnectStyle(style);
            rule->GetReliefEntries(entries);
            rule->GetReliefConductorWidth(width);
            rule->GetReliefExpansion(expansion);
            rule->GetReliefAirGap(gap);
            connects.push_back({style, entries, width / cMil, expansion / cMil, gap / cMil});
        }
        Pcb_DestroyIterator(it);
        ASSERT_EQ(connects.size(), 1u) << Log();
        if (c.Style == 0)
            EXPECT_EQ(connects[0], (std::vector<int32_t>{c.Style, c.Entries, c.Width, c.Expansion, c.AirGap}));
        else
            EXPECT_EQ(connects[0][0], c.Style);
        EXPECT_EQ(PadClasses(board), std::vector<std::string>{"PS"});
    }
}

TEST_F(DesignRules, APadStyleNameIsQuotedInItsPlaneRules) {
    std::string design = PlaneDesign("(padShapeType Thrm4) (outsideDiam 80) (insideDiam 60) (spokeWidth 15)", true);
    for (size_t at = design.find("\"PS\""); at != std::string::npos; at = design.find("\"PS\"", at))
        design.replace(at, 4, "\"P'S\"");
    PcbHandle board = Commit(design, [](PcbHandle, ParsedFile& f) {
        ASSERT_TRUE(f.Root->Library);
        f.Root->Library->SetHostLayer(12, InternalPlaneLayer(1));
    });
    ASSERT_TRUE(board);
    std::vector<std::string> scopes;
    for (const Rule& r : Sorted(RulesOf(board, {6, 12}))) scopes.push_back(r.Name + " " + r.Scope1);
    EXPECT_EQ(scopes, (std::vector<std::string>{"PadClr_P'S InPadClass('P''S')", "PadTherm_P'S InPadClass('P''S')",
                                                "PlaneClearance All"}))
        << Log();
    EXPECT_EQ(PadClasses(board), std::vector<std::string>{"P'S"});
}

TEST_F(DesignRules, ARoomWithoutOutlinePointsMakesNoConfinementRule) {
    // A room's area is its outline's bounding box: an outline without points
    // has none, and the room is skipped with a warning like one without an
    // outline; a room of either side confines on the top layer.
    PcbHandle board = Commit(cHeader + "(library \"L\")\r\n(pcbDesign \"D\"\r\n(multiLayer\r\n"
                             "(room \"EMPTY\" (poly))\r\n"
                             "(room \"NONE\" (roomPlacementSide roomBottom))\r\n"
                             "(room \"R\" (roomPlacementSide roomToporbottom) (poly (pt 10 20) (pt 30 20) (pt 30 40)))\r\n"
                             "))\r\n");
    ASSERT_TRUE(board);
    std::vector<std::string> rooms;
    PcbHandle it = Pcb_CreateIterator(board, eRuleObject, 0, NoLayer);
    for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
        TPcbRuleExt rule(h);
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind != 22) continue;
        uint8_t kind = 0xFF;
        uint32_t layer = 0;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        Pcb_QueryRuleConfinementConstraint(cPcbFetch, h, &kind, &x1, &y1, &x2, &y2, &layer);
        rooms.push_back(rule.Name.str() + " " + std::to_string(LayerToLegacy(TV7_Layer(layer))) + " " +
                        std::to_string(x1 / cMil) + " " + std::to_string(y1 / cMil) + " " + std::to_string(x2 / cMil) +
                        " " + std::to_string(y2 / cMil));
    }
    Pcb_DestroyIterator(it);
    EXPECT_EQ(rooms, std::vector<std::string>{"R 1 10 20 30 40"}) << Log();
    for (const char* name : {"EMPTY", "NONE"})
        EXPECT_NE(Log().find(std::string("Warning : Room ") + name + " on line "), std::string::npos) << name << "\n" << Log();
}

}  // namespace
