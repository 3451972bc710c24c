// The model's spine: root, lists, board lookups, layers and CAM documents.
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsShapes.h"
#include "PadsTestHelper.h"

// Checks the file structure at the root of the model and the board, layer, rule and CAM lists
// hanging from it. Each test fills a fresh structure by hand, then asks for derived values such as
// units, layer counts, layer names and mask layers, or looks items up by name, index or pin. Some
// answers depend on state set earlier: layer lookups change once layer data is loaded, and the
// connection walk keeps its position in the board.
TEST(PadsRoot, ThermalSpokeCount) {
    TPadsFileStructure s;
    // Either flag alone gives 4 spokes. The third value is the sum of the first two, and both
    // flags together give 2, just as none does.
    const std::pair<int32_t, int32_t> cases[] = {{2097152, 4}, {4194304, 4}, {6291456, 2}, {0, 2}};
    for (auto [flags, spokes] : cases) {
        s.Parameters.ThermalFlags = flags;
        EXPECT_EQ(s.GetThermalSpokeCount(), spokes) << flags;
    }
}

TEST(PadsRoot, UnitsGiveFactorAndDefaultOrigin) {
    TPadsFileStructure s;
    EXPECT_DOUBLE_EQ(s.CoordinateFactor, 10000.0);
    // Origin times factor is the same 499995000 in each row, for example 10000 * 49999.5 or
    // 10000000 * 49.9995, so the default origin is one fixed raw position expressed in the file's
    // units.
    const struct {
        uint8_t Units;
        double Factor, Origin;
    } cases[] = {{1, 10000, 49999.5}, {2, 393700.78740157484, 1269.9873}, {3, 10000000, 49.9995},
                 {0, 10000.0 / 38100, 1904980950}, {4, 10000, 49999.5}};
    for (const auto& c : cases) {
        s.SetFileUnits(c.Units);
        EXPECT_DOUBLE_EQ(s.CoordinateFactor, c.Factor);
        EXPECT_NEAR(s.Parameters.OriginX, c.Origin, 1e-6);
        EXPECT_DOUBLE_EQ(s.Parameters.OriginY, s.Parameters.OriginX);
    }
    s.SetFileUnits(9);  // unknown units keep the factor
    EXPECT_DOUBLE_EQ(s.CoordinateFactor, 10000);
}

TEST(PadsRoot, LayerCountsByVersion) {
    TPadsFileStructure s;
    // The step to 250 layers needs version 16 as well as the flag; version 15 stays at 30. The
    // routing limit does not follow the layer count all the way: it stops at 64.
    s.Is250LayerFile = true;
    s.FileVersion = 15;
    s.UpdateLayerCount();
    s.UpdateMaxRoutingLayerLimit();
    EXPECT_EQ(s.LayerCount, 30);
    EXPECT_EQ(s.MaxRoutingLayerLimit, 30);
    s.FileVersion = 16;
    s.UpdateLayerCount();
    s.UpdateMaxRoutingLayerLimit();
    EXPECT_EQ(s.LayerCount, 250);
    EXPECT_EQ(s.MaxRoutingLayerLimit, 64);
}

TEST(PadsRoot, SynthesizedLayerNames) {
    TPadsFileStructure s;
    // No layers are loaded, so names are made up from the number. Layer 4 is named as the bottom
    // because it is the highest routing layer here, while 3 and 25 have no known role and get the
    // bare number.
    s.Board->MaxRoutingLayer = 4;
    EXPECT_EQ(s.GetLayerName(1), "L1-Top Layer");
    EXPECT_EQ(s.GetLayerName(24), "L24-Drill Drawing");
    EXPECT_EQ(s.GetLayerName(4), "L4-Botom Layer");
    EXPECT_EQ(s.GetLayerName(3), "L3");
    EXPECT_EQ(s.GetLayerName(25), "L25");
    EXPECT_EQ(s.GetLayerName(30), "L30-Assembly Drawing Bottom");
    // Made-up names are not layers, so a search by name finds nothing.
    EXPECT_EQ(s.FindLayerByName("Top"), nullptr);
}

TEST(PadsRoot, MaskLayersFromLayerData) {
    TPadsFileStructure s;
    // Without layer data the mask layers are fixed numbers. An assembly layer has no such default
    // and gives 0, as does a layer number that is neither top nor bottom.
    EXPECT_EQ(s.GetSolderMaskLayer(cPadsLayerTop), 21);
    EXPECT_EQ(s.GetSolderMaskLayer(cPadsLayerBottom), 28);
    EXPECT_EQ(s.GetPasteMaskLayer(cPadsLayerTop), 23);
    EXPECT_EQ(s.GetPasteMaskLayer(cPadsLayerBottom), 22);
    EXPECT_EQ(s.GetAssemblyLayer(cPadsLayerTop), 0);
    EXPECT_EQ(s.GetSolderMaskLayer(-5), 0);
    auto add = [&](int32_t number, const char* name, const char* component, const char* mask) {
        auto* l = new TPadsLayer(s.Board);
        l->Number = number;
        l->LayerName = name;
        l->Component = component;
        l->AssociatedSolderMask = mask;
        s.Layers->AddPadsItemObject(name, l);
    };
    // The top layer refers to its solder mask by name. The lookup has to find the layer called
    // "Mask Top" and return its number, 25, in place of the default 21.
    add(1, "Top", "Y", "Mask Top");
    add(25, "Mask Top", "N", "");
    s.LayersLoaded = true;
    EXPECT_EQ(s.GetSolderMaskLayer(cPadsLayerTop), 25);
    // The bottom has no entry in the loaded list, so its default still applies.
    EXPECT_EQ(s.GetSolderMaskLayer(cPadsLayerBottom), 28);
    EXPECT_EQ(s.GetLayerName(25), "Mask Top");
    // Once layers are loaded, names are no longer made up: an unlisted layer gives an empty name,
    // not "L7".
    EXPECT_EQ(s.GetLayerName(7), "");
    EXPECT_EQ(s.FindLayerByName("mask top"), nullptr);  // exact names
    EXPECT_EQ(s.FindLayer(25)->LayerName, "Mask Top");
}

TEST(PadsRoot, CamDocumentsGetUniqueNames) {
    TPadsFileStructure s;
    TPADSCamDocumentList& docs = *s.CamSection->Documents;
    // A taken name gets the first free number at its end. The clash ignores case but the spelling
    // is kept: "gerber" meets "GERBER" and "GERBER1" is in use, so it becomes "gerber2".
    EXPECT_EQ(docs.AddDocument("GERBER")->Name, "GERBER");
    EXPECT_EQ(docs.AddDocument("GERBER")->Name, "GERBER1");
    EXPECT_EQ(docs.AddDocument("gerber")->Name, "gerber2");
    EXPECT_FALSE(docs.Document(0)->HasLayer(31));
}

TEST(PadsLists, DuplicatesAreFreedOrAccepted) {
    // The flag says whether equal names are accepted. A refusal is reported as -1, and names that
    // differ only in case count as equal.
    TStringList_AutoDestructObjects rejecting(false);
    EXPECT_EQ(rejecting.AddPadsItemObject("A", new TPADSItem(nullptr)), 0);
    EXPECT_EQ(rejecting.AddPadsItemObject("a", new TPADSItem(nullptr)), -1);
    EXPECT_EQ(rejecting.Count(), 1);
    TStringList_AutoDestructObjects accepting(true);
    accepting.AddPadsItemObject("A", new TPADSItem(nullptr));
    accepting.AddPadsItemObject("A", new TPADSItem(nullptr));
    EXPECT_EQ(accepting.Count(), 2);
    // An index past the end gives null and does not throw.
    EXPECT_EQ(accepting.ItemAs<TPADSItem>(5), nullptr);
}

TEST(PadsBoard, LookupsIgnoreCaseAndPartTypesCutAtTheDecal) {
    TPadsFileStructure s;
    TPADSPCBBoard& b = *s.Board;
    auto* type = new TPADSPartType(&b);
    type->Name = "RES";
    type->DecalNames = "R0805:R1206";
    b.PartTypes->AddPadsItemObject("RES", type);
    for (const char* name : {"R0805", "R1206"}) {
        auto* f = new TPADSFootPrint(&b);
        f->Name = name;
        b.Footprints->AddPadsItemObject(name, f);
    }
    // The text after "@" names a decal and is cut off before the part type is looked up.
    EXPECT_EQ(b.FindPartType("RES@R0805"), type);
    EXPECT_EQ(b.FindPartType("res"), type);
    EXPECT_EQ(b.FindPartType("CAP"), nullptr);
    TPadsPart part(&b);
    part.PartTypeText = "RES";
    // Without a decal in the part type text, AltDecalIndex picks from the colon-separated list,
    // starting at 0. Index 2 is past the two names and -1 picks none, so both give null.
    EXPECT_EQ(b.GetPartFootprint(&part)->Name, "R0805");
    part.AltDecalIndex = 1;
    EXPECT_EQ(b.GetPartFootprint(&part)->Name, "R1206");
    part.AltDecalIndex = 2;
    EXPECT_EQ(b.GetPartFootprint(&part), nullptr);
    part.AltDecalIndex = -1;
    EXPECT_EQ(b.GetPartFootprint(&part), nullptr);
    // A decal named after "@" wins over the index, which is still -1 here, and is found whatever
    // its case.
    part.PartTypeText = "RES@r1206";
    EXPECT_EQ(b.GetPartFootprint(&part)->Name, "R1206");
    EXPECT_EQ(b.GetPart(0), nullptr);
    EXPECT_EQ(b.GetText(-1), nullptr);
    // 31 is refused and leaves the value at 2. After that it can only grow: 6 is taken, and the
    // later 3 is ignored.
    b.SetMaxRoutingLayer(31);
    EXPECT_EQ(b.MaxRoutingLayer, 2);
    b.SetMaxRoutingLayer(6);
    b.SetMaxRoutingLayer(3);
    EXPECT_EQ(b.MaxRoutingLayer, 6);
}

TEST(PadsBoard, ConnectionWalkPassesOverSignalsWithoutConnections) {
    TPadsFileStructure s;
    TPADSPCBBoard& b = *s.Board;
    auto signal = [&](const char* name, int connections) {
        auto* sig = new TPadsSignal(&b);
        sig->Name = name;
        for (int i = 0; i < connections; ++i) {
            auto* c = new TPadsPinPairConnection(sig);
            c->PinA = std::string(name) + ".A" + std::to_string(i);
            c->PinB = std::string(name) + ".B" + std::to_string(i);
            sig->Connections->AddItem(c);
        }
        b.Signals->AddPadsItemObject(name, sig);
    };
    // Signals without connections stand at the start and two in a row in the middle, so the walk
    // must pass over more than one at a time.
    signal("A", 0);
    signal("B", 2);
    signal("C", 0);
    signal("D", 0);
    signal("E", 1);
    std::vector<std::string> walked;
    // The position is kept in the board, so only one walk can run at a time. After the last
    // connection the cursor is -1, and NextConnection keeps giving null until FirstConnection
    // starts again.
    for (TPadsPinPairConnection* c = b.FirstConnection(); c; c = b.NextConnection()) walked.push_back(c->PinA);
    EXPECT_EQ(walked, (std::vector<std::string>{"B.A0", "B.A1", "E.A0"}));
    EXPECT_EQ(b.ConnectionCursor, -1);
    EXPECT_EQ(b.NextConnection(), nullptr);
    // The two pins may be given in either order.
    EXPECT_EQ(b.FindConnection("E.B0", "E.A0"), b.GetSignal(4)->GetConnection(0));
    EXPECT_EQ(b.FindConnectionByPair("B.A1,B.B1"), b.GetSignal(1)->GetConnection(1));
    EXPECT_EQ(b.FindConnection("b.a1", "B.B1"), nullptr);  // pin texts are exact
}

TEST(PadsItem, FindRuleTakesTheLatestTranslatedDefaultRule) {
    TPadsFileStructure s;
    auto* netClass = new TPadsNetClass(s.Rules);
    netClass->Name = "PWR";
    s.Rules->NetClasses->AddPadsItemObject("PWR", netClass);
    auto rule = [&](uint8_t forType, const char* name, const char* layer, bool translated) {
        auto* r = new TPadsRule(s.Rules);
        r->Kind = cPadsRuleClearance;
        r->ForScope.ScopeType = forType;
        r->ForScope.ScopeName = name;
        r->LayerScope.ScopeName = layer;
        r->Translated = translated;
        s.Rules->RuleList->AddRule(r);
        return r;
    };
    // A candidate must match the kind and scope, have no layer and be translated. The three rules
    // added after "own" each fail one of these, so they would win if only the latest position
    // counted.
    TPadsRule* general = rule(cPadsScopeDefault, "DEFAULT", "", true);
    TPadsRule* own = rule(cPadsScopeNetClass, "PWR", "", true);
    rule(cPadsScopeNetClass, "PWR", "2", true);     // layer-specific
    rule(cPadsScopeNetClass, "PWR", "", false);     // not translated
    rule(cPadsScopeNetClass, "OTHER", "", true);    // another class
    EXPECT_EQ(netClass->FindRule(cPadsRuleClearance), own);
    EXPECT_EQ(netClass->FindRule(cPadsRuleRoute), nullptr);
    // A plain item gets no rule, not even the general one.
    TPADSItem plain(&s);
    EXPECT_EQ(plain.FindRule(cPadsRuleClearance), nullptr);
    auto* other = new TPadsNetClass(s.Rules);
    other->Name = "GND";
    s.Rules->NetClasses->AddPadsItemObject("GND", other);
    // "GND" has no rule of its own and falls back to the general default rule.
    EXPECT_EQ(other->FindRule(cPadsRuleClearance), general);
    EXPECT_EQ(GetFileStructure(other), &s);
    EXPECT_EQ(GetFileStructure(nullptr), nullptr);
}
