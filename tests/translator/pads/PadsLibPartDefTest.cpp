// Part-type library definitions: pin texts, decal names, pin names and
// display modes.
#include "PadsLibPartDef.h"
#include "PadsTestHelper.h"

// Checks how a part-type definition takes in its library data: pin text, decal names, pin names
// and the decals of its gates. Pin text is split at the dots into number, swap number, type and
// name. The first two must be present and numeric, while a missing type is left empty and still
// yields an electrical type. The later tests build gates in memory with one helper and then call
// the definition directly, so no library file is read.
TEST(PadsPinDef, ParsesDottedFields) {
    TPadsPinDef p;
    ASSERT_TRUE(p.Parse("12.0.B.CLK"));
    EXPECT_EQ(p.PinNumber, 12);
    EXPECT_EQ(p.SwapNumber, 0);
    EXPECT_EQ(p.PinType, "B");
    EXPECT_EQ(p.PinName, "CLK");
    EXPECT_EQ(p.ElectricalType(), 1);
    TPadsPinDef q;
    EXPECT_FALSE(q.Parse("12..B"));
    TPadsPinDef r;
    ASSERT_TRUE(r.Parse("12.3"));
    EXPECT_EQ(r.PinType, "");
    EXPECT_EQ(r.ElectricalType(), 4);
    EXPECT_FALSE(TPadsPinDef().Parse(""));
    EXPECT_FALSE(TPadsPinDef().Parse("A.1"));
    // Type letters are matched by exact case: "P" gives 7, but "p" falls to 4, the code an empty
    // type also gets.
    const std::pair<const char*, int32_t> types[] = {{"C", 3}, {"T", 5}, {"P", 7}, {"S", 4}, {"p", 4}};
    for (auto [type, code] : types) {
        TPadsPinDef t;
        t.PinType = type;
        EXPECT_EQ(t.ElectricalType(), code) << type;
    }
}

TEST(PadsLibPartDef, DecalNamesAreSortedOnce) {
    TPadsLibPartDef d;
    // The repeated SO14 is kept once. Setting an empty text afterwards replaces the list, so no
    // old names stay behind.
    d.SetDecalNames("SO14:DIP14:SO14");
    EXPECT_EQ(d.DecalNames.CommaText(), "DIP14,SO14");
    d.SetDecalNames("");
    EXPECT_EQ(d.DecalNames.Count(), 0);
}

namespace {

TPadsLibGateDef* Gate(TPadsLibPartDef& d, int pins, std::initializer_list<const char*> decals = {}) {
    auto* g = new TPadsLibGateDef;
    for (int i = 0; i < pins; ++i) {
        auto* p = new TPadsPinDef;
        // The gate is appended only after this loop, so size() is still its own index: the second
        // gate's pins are numbered 10, 11 and so on.
        p->PinNumber = static_cast<int32_t>(d.GateDefs.size() * 10 + i);
        // Every pin starts with the same name, so a test can tell whether the name table overwrote
        // it.
        p->PinName = "P";
        g->PinDefs.push_back(p);
    }
    for (const char* n : decals) g->DecalNames.Add(n);
    d.GateDefs.push_back(g);
    return g;
}

}  // namespace

TEST(PadsLibPartDef, PinNamesGoToThePinsOnlyWhenTheCountsAgree) {
    TPadsLibPartDef d;
    Gate(d, 2);
    Gate(d, 2);
    Gate(d, 1);
    // Five names meet 2 + 2 + 1 pins and are dealt out gate by gate: "D", the fourth, lands on the
    // second gate's second pin.
    for (const char* n : {"A", "B", "C", "D", "E"}) d.PinNames.Add(n);
    d.BuildPinNameTable();
    EXPECT_EQ(d.GateDefs[1]->PinDefs[1]->PinName, "D");
    EXPECT_EQ(d.GateDefs[2]->PinDefs[0]->PinName, "E");
    TPadsLibPartDef short4;
    Gate(short4, 2);
    Gate(short4, 2);
    Gate(short4, 1);
    // One name short for five pins: none is handed out, so even the first pin keeps "P".
    for (const char* n : {"A", "B", "C", "D"}) short4.PinNames.Add(n);
    short4.BuildPinNameTable();
    EXPECT_EQ(short4.GateDefs[0]->PinDefs[0]->PinName, "P");
}

TEST(PadsLibPartDef, DisplayModeCount) {
    TPadsSchDecalLibrary library;
    auto* list = new TPadsLogicDecalList;
    for (const char* n : {"A1", "A2", "B1", "B2"}) {
        auto* d = new TPadsLogicDecal;
        d->Name = n;
        list->AddPadsItemObject(n, d);
    }
    library.AddLibrary(list);
    auto count = [&](std::initializer_list<std::initializer_list<const char*>> gates) {
        TPadsLibPartDef d;
        d.DecalLibrary = &library;
        for (auto g : gates) Gate(d, 0, g);
        return d.DisplayModeCount();
    };
    // The gate with fewer decals sets the count, so 2 and 1 give 1. "X" is not in the library, and
    // its gate does not pull the last result below 2.
    EXPECT_EQ(count({{"A1", "A2"}, {"B1"}}), 1);
    EXPECT_EQ(count({{"A1", "A2"}, {"B1", "B2"}}), 2);
    EXPECT_EQ(count({{"X"}, {"B1", "B2"}}), 2);
    TPadsLibPartDef none;
    EXPECT_EQ(none.DisplayModeCount(), 0);
    EXPECT_FALSE(none.ConvertToComponent(nullptr));
}
