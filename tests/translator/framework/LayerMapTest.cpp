/*
 * Tests the map from a format's layer names to PCB layers: single mappings, the map through its
 * class and its interface, its ini file, and handing out free layers. The interface reports
 * failures as a status, while the class methods used beside it return null or raise. Look-ups by
 * name ignore case and must follow the list as it currently stands, even after renames or direct
 * edits. Loading goes by name too, so it updates mappings already in the map and adds none.
 */
#include "LayerMap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FrameworkTestHelper.h"
#include "IniFiles.h"
#include "RT_PCBProcs.h"

namespace {

using fwtest::Fetch;
using fwtest::TempFolder;

// The map owns the returned mapping; the pointer is good only while the mapping stays in the map.
// The fields are set directly, without going through the interface setters.
TLayerMapping* Add(TLayerMap& map, const AnsiString& name, TV7_Layer layer) {
    TLayerMapping* m = map.AddMappingObject();
    m->Name = name;
    m->Layer = layer;
    return m;
}

struct LegacyCase {
    TV7_Layer layer;
    int expected;
};

class LegacyNumbers : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyNumbers, EachLayerKindReadsAsItsLegacyNumber) {
    TLayerMapping mapping;
    ASSERT_EQ(mapping.SetLayer(LayerValue(GetParam().layer)), S_OK);
    // Starts at a value no case expects, so an output left unwritten would show.
    uint8_t number = 255;
    ASSERT_EQ(mapping.GetLegacyLayer(number), S_OK);
    EXPECT_EQ(number, GetParam().expected);
}

// Three kinds have a fixed block of numbers: mid layers 2 to 31, planes 39 to 54, mechanical
// layers 57 to 72. A layer past its block reads as the last number in it, so MidLayer(45) gives 31
// just as MidLayer(30) does. Such a number cannot be turned back into the layer it came from.
INSTANTIATE_TEST_SUITE_P(
    Table, LegacyNumbers,
    ::testing::Values(LegacyCase{NoLayer, 0}, LegacyCase{TopLayer, 1}, LegacyCase{MidLayer1, 2},
                      LegacyCase{MidLayer30, 31}, LegacyCase{MidLayer(30), 31},
                      LegacyCase{MidLayer(45), 31},  // beyond the 30th mid layer
                      LegacyCase{BottomLayer, 32}, LegacyCase{TopOverlay, 33}, LegacyCase{BottomOverlay, 34},
                      LegacyCase{TopPaste, 35}, LegacyCase{BottomSolder, 38}, LegacyCase{InternalPlane1, 39},
                      LegacyCase{InternalPlaneLayer(16), 54},
                      LegacyCase{InternalPlaneLayer(20), 54},  // the 20th plane reads as the 16th
                      LegacyCase{DrillGuide, 55}, LegacyCase{KeepOutLayer, 56}, LegacyCase{Mechanical1, 57},
                      LegacyCase{MechanicalLayer(16), 72}, LegacyCase{MechanicalLayer(25), 72},
                      LegacyCase{DrillDrawing, 73}, LegacyCase{MultiLayer, 74}, LegacyCase{ConnectLayer, 75},
                      LegacyCase{ViaHoleLayer, 82}));

TEST(LayerMapping, ALayerWithoutLegacyNumberFails) {
    TLayerMapping mapping;
    mapping.Layer = TopPadMaster;
    uint8_t number = 9;
    EXPECT_EQ(mapping.GetLegacyLayer(number), E_UNEXPECTED);
    // The failed call resets the output to 0, which is also the number of NoLayer, so only the
    // status tells the two apart.
    EXPECT_EQ(number, 0);
    EXPECT_THROW(LegacyNumberOfLayer(DRCDetailLayer), EAssertionFailed);
}

TEST(LayerMapping, LegacyNumbersOutsideTheRangeGiveTheEmptyLayer) {
    TLayerMapping mapping;
    const struct {
        int32_t number;
        TV7_Layer layer;
    } cases[] = {{0, NoLayer}, {83, NoLayer}, {255, NoLayer}, {-1, NoLayer}, {39, InternalPlane1}, {82, ViaHoleLayer}};
    for (const auto& c : cases) {
        // Set again for each case, so that NoLayer can only come from the call itself. Numbers 1
        // to 82 are in range; others are accepted with S_OK and empty the mapping.
        mapping.Layer = TopLayer;
        EXPECT_EQ(mapping.SetLegacyLayer(c.number), S_OK);
        EXPECT_EQ(mapping.Layer, c.layer) << c.number;
    }
}

TEST(LayerMapping, AssignToCopiesNameAndLayerAndIsNotCounted) {
    TLayerMapping source, dest;
    source.Name = "Inner 2";
    source.Layer = MidLayer2;
    EXPECT_EQ(source.AssignTo(&dest), S_OK);
    EXPECT_EQ(dest.Name, "Inner 2");
    EXPECT_EQ(dest.Layer, MidLayer2);
    EXPECT_EQ(source.AssignTo(nullptr), E_UNEXPECTED);
    // AddRef and Release both answer 1: references do not control a mapping's lifetime. That is
    // why it can live on the stack here, and why holding an interface pointer does not keep it
    // alive.
    EXPECT_EQ(source.AddRef(), 1u);
    EXPECT_EQ(source.Release(), 1u);
    WideString name;
    EXPECT_EQ(dest.GetName(name), S_OK);
    EXPECT_EQ(name, u"Inner 2");
}

TEST(LayerMap, TheInterfaceListsFindsAndClears) {
    TLayerMap map;
    Add(map, "Top", TopLayer);
    Add(map, "Inner 1", MidLayer1);
    ILayerMap& intf = map;
    int32_t count = 0;
    EXPECT_EQ(intf.GetCount(count), S_OK);
    EXPECT_EQ(count, 2);

    ComPtr<ILayerMapping> second = Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.GetMapping(1, m); });
    int32_t layer = 0;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetLayer(layer), S_OK);
    EXPECT_EQ(layer, LayerValue(MidLayer1));

    // A non-null junk value, so the null check shows that the failing call wrote the output. It is
    // not dereferenced.
    ILayerMapping* raw = reinterpret_cast<ILayerMapping*>(&map);
    EXPECT_EQ(intf.GetMapping(2, raw), E_UNEXPECTED);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(intf.GetMapping(-1, raw), E_UNEXPECTED);

    ComPtr<ILayerMapping> found = Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.FindMapping(u"inner 1", m); });
    EXPECT_EQ(found.get(), second.get());
    ComPtr<ILayerMapping> none = Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.FindMapping(u"Bottom", m); });
    EXPECT_FALSE(none);

    ComPtr<ILayerMapping> added = Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.AddMapping(m); });
    ASSERT_TRUE(added);
    EXPECT_EQ(added->SetName(u"Bottom"), S_OK);
    EXPECT_EQ(added->SetLegacyLayer(32), S_OK);
    // The mapping added through the interface is the map's own third entry, not a copy, and legacy
    // number 32 has become BottomLayer.
    EXPECT_EQ(map.GetMappingObject(2)->Layer, BottomLayer);

    // Let go before Clear: a reference does not keep a mapping alive, so a pointer released
    // afterwards could reach an object that is gone.
    second = found = added = nullptr;
    EXPECT_EQ(intf.Clear(), S_OK);
    EXPECT_EQ(map.Count(), 0);
}

// The look-up answers what a walk over the list in order answers, however
// the map changed since the last look-up.
TEST(LayerMap, FindingANameAnswersTheFirstMappingOfItAfterEveryChange) {
    TLayerMap map;
    TLayerMapping* top = Add(map, "Top", TopLayer);
    TLayerMapping* inner = Add(map, "Inner 1", MidLayer1);
    TLayerMapping* twin = Add(map, "INNER 1", MidLayer2);
    EXPECT_EQ(map.FindMappingObject("inner 1"), inner);  // the first of two names equal without case
    EXPECT_EQ(map.FindMappingObject("TOP"), top);
    EXPECT_EQ(map.FindMappingObject("Inner"), nullptr);
    EXPECT_EQ(map.FindMappingObject(""), nullptr);

    inner->Name = "Signal";  // renamed after a look-up: the twin is now the first
    EXPECT_EQ(map.FindMappingObject("Inner 1"), twin);
    EXPECT_EQ(map.FindMappingObject("signal"), inner);
    ASSERT_EQ(twin->SetName(u"Inner 2"), S_OK);  // through the interface
    EXPECT_EQ(map.FindMappingObject("Inner 1"), nullptr);
    EXPECT_EQ(map.FindMappingObject("inner 2"), twin);

    // The remaining mappings move down one place, so a look-up that remembered positions would now
    // be wrong.
    map.Mappings.Delete(0);  // the list edited directly
    EXPECT_EQ(map.FindMappingObject("Top"), nullptr);
    EXPECT_EQ(map.FindMappingObject("Signal"), inner);
    TLayerMapping* late = Add(map, "Top", BottomLayer);
    EXPECT_EQ(map.FindMappingObject("top"), late);
    // The order becomes late, twin, inner. The count is unchanged, so comparing counts alone would
    // not reveal that the list changed.
    map.Mappings.Exchange(0, 2);  // reordered in place
    EXPECT_EQ(map.FindMappingObject("top"), late);
    EXPECT_EQ(map.FindMappingObject("Signal"), inner);

    ASSERT_EQ(map.Clear(), S_OK);
    EXPECT_EQ(map.FindMappingObject("Signal"), nullptr);
}

TEST(LayerMap, EveryLayerOfALargeMapIsFoundByItsOwnName) {
    TLayerMap map;
    constexpr int cLayers = 20000;
    // Walking the list from the start for each name would take about 200 million name comparisons
    // for 20000 layers, so this size also shows up a look-up that has become linear.
    for (int i = 0; i < cLayers; ++i) Add(map, "DOC" + IntToStr(i), i % 2 ? TopLayer : BottomLayer);
    ILayerMap& intf = map;
    for (int i = 0; i < cLayers; ++i) {
        ComPtr<ILayerMapping> found =
            Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.FindMapping(AnsiToWide("doc" + IntToStr(i)), m); });
        ASSERT_EQ(found.get(), static_cast<ILayerMapping*>(map.GetMappingObject(i))) << i;
    }
    EXPECT_EQ(map.FindMappingObject("DOC" + IntToStr(cLayers)), nullptr);
}

TEST(LayerMap, SavedMapsLoadBack) {
    TempFolder folder;
    const std::string file = folder.path() + "mapping.ini";
    TLayerMap map;
    Add(map, "Top", TopLayer);
    Add(map, "Inner 1", MidLayer1);
    Add(map, "Plane", InternalPlane2);
    Add(map, "Mech 13", Mechanical13);
    // A mapping without a layer is written too, as the text "NoLayer", so that loading can empty a
    // layer set in the meantime.
    Add(map, "Unused", NoLayer);
    ASSERT_EQ(map.SaveToFile(AnsiToWide(file)), S_OK);

    // Entries are pairs of keys sharing a number that starts at 0. Five mappings use 0 to 4; a
    // leftover LayerName5 would be read as a sixth entry.
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("LayerMap", "LayerName0", ""), "Top");
    EXPECT_EQ(ini.ReadString("LayerMap", "PCBLayer0", ""), "TopLayer");
    EXPECT_EQ(ini.ReadString("LayerMap", "LayerName1", ""), "Inner 1");
    EXPECT_EQ(ini.ReadString("LayerMap", "PCBLayer1", ""), "MidLayer1");
    EXPECT_EQ(ini.ReadString("LayerMap", "PCBLayer2", ""), "InternalPlane2");
    EXPECT_EQ(ini.ReadString("LayerMap", "PCBLayer3", ""), "Mechanical13");
    EXPECT_EQ(ini.ReadString("LayerMap", "PCBLayer4", ""), "NoLayer");
    EXPECT_FALSE(ini.ValueExists("LayerMap", "LayerName5"));

    TLayerMap loaded;
    // The names come in another order than in the file, so matching by position would fail.
    // "Unused" starts with a real layer to prove that its NoLayer entry is applied, not skipped.
    for (const char* name : {"Unused", "Mech 13", "Plane", "Inner 1", "Top", "Extra"})
        Add(loaded, name, name == std::string("Unused") ? Mechanical1 : NoLayer);
    ASSERT_EQ(loaded.LoadFromFile(AnsiToWide(file)), S_OK);
    EXPECT_EQ(loaded.Count(), 6);
    EXPECT_EQ(loaded.FindMappingObject("Top")->Layer, TopLayer);
    EXPECT_EQ(loaded.FindMappingObject("Inner 1")->Layer, MidLayer1);
    EXPECT_EQ(loaded.FindMappingObject("Plane")->Layer, InternalPlane2);
    EXPECT_EQ(loaded.FindMappingObject("Mech 13")->Layer, Mechanical13);
    EXPECT_EQ(loaded.FindMappingObject("Unused")->Layer, NoLayer);
    EXPECT_EQ(loaded.FindMappingObject("Extra")->Layer, NoLayer);  // no entry: kept
}

TEST(LayerMap, LoadingMatchesNamesWithoutCaseLetsTheLaterEntryWinAndStopsAtAGap) {
    TLayerMap map;
    Add(map, "Top", TopLayer);
    Add(map, "Inner 1", MidLayer1);
    Add(map, "Ghost", Mechanical1);
    // The first two mappings must end on a layer other than the one set above, so a load that did
    // nothing would be noticed.
    ASSERT_EQ(map.LoadFromFile(AnsiToWide(fwtest::Fixture("layer_map_case_duplicate_gap.ini"))), S_OK);
    EXPECT_EQ(map.GetMappingObject(0)->Layer, BottomLayer);  // LayerName0=TOP
    EXPECT_EQ(map.GetMappingObject(1)->Layer, MidLayer7);    // entries 1 and 2 name it; 2 wins
    EXPECT_EQ(map.GetMappingObject(2)->Layer, Mechanical1);  // entry 4 follows a gap: not read
    EXPECT_EQ(map.Count(), 3);
}

TEST(LayerMap, AMapOfOtherNamesOrAMissingFileChangesNothing) {
    TLayerMap map;
    Add(map, "Alpha", TopLayer);
    Add(map, "Beta", NoLayer);
    EXPECT_EQ(map.LoadFromFile(AnsiToWide(fwtest::Fixture("layer_map_case_duplicate_gap.ini"))), S_OK);
    // A missing file answers S_OK as well, so the status does not tell whether anything was
    // loaded.
    EXPECT_EQ(map.LoadFromFile(u"/nonexistent/folder/none.ini"), S_OK);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.GetMappingObject(0)->Layer, TopLayer);
    EXPECT_EQ(map.GetMappingObject(1)->Layer, NoLayer);
}

TEST(LayerMap, SavingAnEmptyMapRemovesTheSectionAndKeepsTheOthers) {
    TempFolder folder;
    const std::string file = folder.path() + "mapping.ini";
    std::filesystem::copy_file(fwtest::Fixture("layer_map_with_other_section.ini"), file);
    TLayerMap empty;
    // Saving replaces the map's own section and leaves the rest of the file. Without removing the
    // old section, entries of the earlier map would come back on the next load.
    ASSERT_EQ(empty.SaveToFile(AnsiToWide(file)), S_OK);
    TIniFile ini(file);
    EXPECT_FALSE(ini.SectionExists("LayerMap"));
    EXPECT_EQ(ini.ReadString("Keep", "Value", ""), "1");
}

TEST(LayerMap, APathThatCannotBeWrittenFails) {
    TLayerMap map;
    Add(map, "Top", TopLayer);
    EXPECT_EQ(map.SaveToFile(u"/nonexistent/folder/mapping.ini"), E_UNEXPECTED);
}

class TTaggedMapping : public TLayerMapping {
public:
    bool tagged = true;
};

class TTaggedMap : public TLayerMap {
public:
    // The map's class decides which mapping class it holds; AssignTo makes its copies through this
    // method of the target, not of the source.
    TLayerMapping* CreateMapping() override { return new TTaggedMapping; }
};

TEST(LayerMap, AssignToReplacesEveryMappingWithCopiesOfTheTargetsClass) {
    TLayerMap source;
    Add(source, "Top", TopLayer);
    Add(source, "Bottom", BottomLayer);
    TTaggedMap dest;
    Add(dest, "Old 1", MidLayer3);
    Add(dest, "Old 2", MidLayer4);
    Add(dest, "Old 3", MidLayer5);
    // The three old mappings are replaced, not merged: two remain, one for each in the source.
    source.AssignTo(&dest);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_EQ(dest.GetMappingObject(0)->Name, "Top");
    EXPECT_EQ(dest.GetMappingObject(1)->Layer, BottomLayer);
    EXPECT_NE(dynamic_cast<TTaggedMapping*>(dest.GetMappingObject(0)), nullptr);
    // Unlike a single mapping, which answers a null target with a status, the map raises.
    EXPECT_THROW(source.AssignTo(nullptr), Exception);
}

TEST(LayerMap, FreeLayersGoOnceEachToTheUnmappedLayers) {
    TLayerMap map;
    TLayerMapping* a = Add(map, "A", NoLayer);
    TLayerMapping* b = Add(map, "B", MidLayer1);
    TLayerMapping* c = Add(map, "C", NoLayer);
    TLayerMapping* d = Add(map, "D", NoLayer);
    TList list;
    // The list only borrows the mappings; the map still owns them.
    for (int i = 0; i < map.Count(); ++i) list.Add(map.GetMappingObject(i));
    ComPtr<IPCB_LayerSet> used = NewLayerSet();
    IPCB_LayerSet* self = nullptr;
    ASSERT_EQ(used->Include(MidLayer1, self), S_OK);
    // Include also hands back a counted reference to the set, which has to be released each time
    // or the set would leak.
    self->Release();
    ASSERT_EQ(used->Include(MidLayer2, self), S_OK);
    self->Release();

    // MidLayer1 and MidLayer2 are in use, so A gets 3, B is skipped, C gets 4 and D gets 5. Each
    // layer given out is put into the set at once, which keeps the next mapping from getting it
    // too.
    TLayerMap::AssignFreeLayers(list, used.get(), TLayerKind::MidLayer);
    EXPECT_EQ(a->Layer, MidLayer3);
    EXPECT_EQ(b->Layer, MidLayer1);  // already mapped: left alone
    EXPECT_EQ(c->Layer, MidLayer4);
    EXPECT_EQ(d->Layer, MidLayer5);
    bool contains = false;
    ASSERT_EQ(used->Contains(MidLayer5, contains), S_OK);
    EXPECT_TRUE(contains);

    TLayerMapping* plane = Add(map, "Plane", NoLayer);
    TLayerMapping* overlay = Add(map, "Overlay", NoLayer);
    TList planes, overlays;
    planes.Add(plane);
    overlays.Add(overlay);
    // The set still holds the mid layers from above, but no plane is in it, so the search for this
    // kind starts at the first plane.
    TLayerMap::AssignFreeLayers(planes, used.get(), TLayerKind::InternalPlane);
    TLayerMap::AssignFreeLayers(overlays, used.get(), TLayerKind::TopOverlay);  // no free-layer search
    EXPECT_EQ(plane->Layer, InternalPlane1);
    EXPECT_EQ(overlay->Layer, NoLayer);
}

TEST(LayerMap, NoFreeLayerLeavesTheMappingEmpty) {
    const int32_t count = LayerKindCount(TLayerKind::Mechanical);
    ComPtr<IPCB_LayerSet> used = NewLayerSet();
    for (int i = 1; i <= count; ++i) {
        // Leaves exactly one mechanical layer free, near neither end of the kind's range of
        // numbers, which run from 1 to the count.
        if (i == 20) continue;
        IPCB_LayerSet* self = nullptr;
        ASSERT_EQ(used->Include(MechanicalLayer(i), self), S_OK);
        self->Release();
    }
    TLayerMapping first, second;
    TList list;
    list.Add(&first);
    list.Add(&second);
    // The first mapping takes layer 20 and marks it used. The second finds nothing and keeps
    // NoLayer without an exception, so callers have to check for mappings still empty.
    TLayerMap::AssignFreeLayers(list, used.get(), TLayerKind::Mechanical);
    EXPECT_EQ(first.Layer, MechanicalLayer(20));  // the only one left
    EXPECT_EQ(second.Layer, NoLayer);             // none is free any more
}

TEST(LayerMap, MappingNamesSortInNaturalOrderWithoutCase) {
    TLayerMapping a, b, c;
    a.Name = "Layer 2";
    b.Name = "layer 10";
    c.Name = "LAYER 2";
    // Digits compare as a number, so 2 comes before 10, where plain text order would put "10"
    // first. Names that differ only in case compare as equal, so this comparison alone does not
    // fix their order.
    EXPECT_LT(CompareMappingNames(&a, &b), 0);
    EXPECT_GT(CompareMappingNames(&b, &a), 0);
    EXPECT_EQ(CompareMappingNames(&a, &c), 0);
}

}  // namespace
