// The OrCAD import options and preferences, the interfaces the loaders read
// them and the layer maps through, and the string lists they append to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FrameworkTestHelper.h"
#include "IniFiles.h"
#include "LogReport.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadLayerMap.h"
#include "Registry.h"

namespace {

using fwtest::Fetch;

// Checks the option object, its preferences, the layer maps and the string lists within the test
// process, both as plain objects and through their interfaces. Options mostly make a round trip:
// fields are set or an in-memory store is filled, then loaded or saved, and the result is
// compared. The manager started in SetUp supplies interfaces to objects that the test owns, so an
// interface can outlive its object and then has to answer E_UNEXPECTED. CDSROOT is cleared around
// each test because new options take a default model folder from it.
class OrcadOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // A CDSROOT set on the machine could put a default folder into every new option and upset
        // the exact folder counts below.
        unsetenv("CDSROOT");
        // Has to run before Intf or a direct GetInterface call, as both ask this manager for the
        // interface.
        StartOrcadImporterManager();
    }
    void TearDown() override {
        StopOrcadImporterManager();
        // The environment belongs to the whole process, so the value set by the defaults test
        // would otherwise reach the tests after it.
        unsetenv("CDSROOT");
    }

    // An in-memory store holding the lines of section OrcadImporter.
    static void Fill(TMemIniFile& ini, std::initializer_list<const char*> lines) {
        TStringList content;
        // The section header has to be the first line, so that the keys added after it belong to
        // OrcadImporter.
        content.Add("[OrcadImporter]");
        for (const char* l : lines) content.Add(l);
        ini.SetStrings(content);
    }
    // The marker default separates a missing key from an empty value, which the test of shortened
    // lists relies on.
    static AnsiString Value(TMemIniFile& ini, const char* key) { return ini.ReadString("OrcadImporter", key, "<none>"); }

    // Gives an interface to an object that stays with the caller; holding the interface does not
    // keep the option alive.
    ComPtr<IOrcadImporterOption> Intf(TOrcadImporterOption& option) {
        ComPtr<IOrcadImporterOption> intf;
        EXPECT_TRUE(OrcadImporterManager().GetInterface(&option, intf));
        return intf;
    }
};

TEST_F(OrcadOptions, StartWithTheBuiltInDefaultsAndTheModelFolderOnlyWhenItExists) {
    TOrcadImporterOption option;
    EXPECT_FALSE(option.StripTitleBlocks);
    EXPECT_EQ(option.SCHTitleBlockStyle, 0);
    EXPECT_EQ(option.PinToPinSpacing, 1000000);
    EXPECT_TRUE(option.ResizeSheet);
    EXPECT_TRUE(option.ConvertOrcadShapes);
    EXPECT_TRUE(option.ImportSolderMaskRules);
    EXPECT_TRUE(option.ImportSolderPasteRules);
    EXPECT_TRUE(option.AllowViaUnderPad);
    EXPECT_FALSE(option.ImportFreeViasAsVias);
    EXPECT_EQ(option.PlacementOutlineLayer, TopOverlay);
    EXPECT_EQ(option.PlacementOutlineLineWidth, 10000);
    // Widths are kept as whole numbers with 10000 to the mil, so the default of 10000 reads as
    // 1mil.
    EXPECT_EQ(option.GetLineWidthText(), "1mil");
    EXPECT_EQ(option.PSpiceModelDirectories.Count(), 0);

    fwtest::TempFolder root;
    // Points to a folder that does not exist yet; the variable alone must not yield a model
    // folder.
    setenv("CDSROOT", (root.path() + "cadence").c_str(), 1);
    EXPECT_EQ(DefaultPSpiceModelDirectory(), "") << "the folder does not exist yet";
    std::filesystem::create_directories(root.path() + "cadence/tools/pspice/library");
    // A new object is needed because the default folder is looked up when an option is built.
    TOrcadImporterOption withRoot;
    ASSERT_EQ(withRoot.PSpiceModelDirectories.Count(), 1);
    // The folder is CDSROOT followed by tools/pspice/library and a closing slash, the form in
    // which the other model folders are stored too.
    EXPECT_EQ(withRoot.PSpiceModelDirectories.Strings(0), root.path() + "cadence/tools/pspice/library/");

    // Reset through the interface brings the default folder back.
    ComPtr<IOrcadImporterOption> intf = Intf(withRoot);
    // Replaces the default folder by another one and changes the spacing, so that Reset has both a
    // list and a number to put back.
    EXPECT_EQ(intf->ClearPSpiceModelDirectories(), S_OK);
    EXPECT_EQ(intf->AddPSpiceModelDirectory(u"/models/a/"), S_OK);
    EXPECT_EQ(intf->SetPinToPinSpacing(5), S_OK);
    EXPECT_EQ(intf->Reset(), S_OK);
    int32_t count = 0, spacing = 0;
    EXPECT_EQ(intf->GetPSpiceModelDirectoryCount(count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(intf->GetPinToPinSpacing(spacing), S_OK);
    EXPECT_EQ(spacing, 1000000);
}

TEST_F(OrcadOptions, LoadStoredTextsWithTheirFallbacks) {
    // Each case is one stored line and a check of the field it sets. Unusable text gives the
    // default and no error: an unknown style gives 0, and a width of -2mil gives 10000. Metric
    // widths are converted: 0.5mm is 19.685 mil and becomes 196850, while the unit is remembered,
    // so the text still reads 0.5mm.
    const struct {
        const char* line;
        const char* what;
        std::function<bool(const TOrcadImporterOption&)> check;
    } cases[] = {
        {"SCHTitleBlockStyle=ansi", "style by name, any case", [](auto& o) { return o.SCHTitleBlockStyle == 1; }},
        {"SCHTitleBlockStyle=Fancy", "unknown style", [](auto& o) { return o.SCHTitleBlockStyle == 0; }},
        {"ImportJunctionType=ALL", "junctions", [](auto& o) { return o.ImportJunctionType == 1; }},
        {"GroupOutputLibrary=Group As Library Package", "grouping", [](auto& o) { return o.GroupOutputLibrary == 1; }},
        {"PinToPinSpacing=2000000", "spacing", [](auto& o) { return o.PinToPinSpacing == 2000000; }},
        {"ResizeSheet=0", "a flag", [](auto& o) { return !o.ResizeSheet; }},
        {"PlacementOutlineLayer=BottomOverlay", "layer by identifier", [](auto& o) { return o.PlacementOutlineLayer == LegacyLayerToLayer(34); }},
        {"PlacementOutlineLayer=Bottom Overlay", "layer by display name", [](auto& o) { return o.PlacementOutlineLayer == LegacyLayerToLayer(34); }},
        {"PlacementOutlineLayer=NoSuchLayer", "unknown layer", [](auto& o) { return o.PlacementOutlineLayer == TopOverlay; }},
        {"PlacementOutlineLayer=Mid Layer 2147483647", "layer number out of range", [](auto& o) { return o.PlacementOutlineLayer == TopOverlay; }},
        {"PlacementOutlineLineWidth=0.5mm", "metric width",
         [](auto& o) { return o.PlacementOutlineLineWidth == 196850 && !o.PlacementOutlineWidthImperial && o.GetLineWidthText() == "0.5mm"; }},
        {"PlacementOutlineLineWidth=2.5 mil", "width with a blank", [](auto& o) { return o.PlacementOutlineLineWidth == 25000; }},
        {"PlacementOutlineLineWidth=-2mil", "negative width", [](auto& o) { return o.PlacementOutlineLineWidth == 10000 && o.PlacementOutlineWidthImperial; }},
        {"PlacementOutlineLineWidth=wide", "no number", [](auto& o) { return o.PlacementOutlineLineWidth == 10000; }},
    };
    for (const auto& c : cases) {
        TMemIniFile ini("");
        Fill(ini, {c.line});
        // A new option and a new store for each case keep one line from influencing the next.
        TOrcadImporterOption option;
        option.LoadFromIni(ini);
        EXPECT_TRUE(c.check(option)) << c.what << ": " << c.line;
    }

    // A store without the layer key keeps the top overlay (no empty layer).
    TMemIniFile empty("");
    TOrcadImporterOption option;
    // Set to another layer first, to show that loading without the key puts the top overlay back
    // and does not keep the present value. Model folders behave the other way, as the next test
    // shows.
    option.PlacementOutlineLayer = LegacyLayerToLayer(1);
    option.LoadFromIni(empty);
    EXPECT_EQ(option.PlacementOutlineLayer, TopOverlay);
}

TEST_F(OrcadOptions, ModelFoldersLoadUpToTheFirstGapAndAShortenedListSavesAsItIs) {
    TMemIniFile ini("");
    // Key 1 is missing, so reading stops after folder 0 and /m/two/ is never reached.
    Fill(ini, {"PSpiceModelDirectory0=/m/zero/", "PSpiceModelDirectory2=/m/two/"});
    TOrcadImporterOption option;
    // Stands in the list before loading and has to be gone afterwards: stored folders replace the
    // list and are not added to it.
    option.PSpiceModelDirectories.Add("/kept/when/none/stored/");
    option.LoadFromIni(ini);
    ASSERT_EQ(option.PSpiceModelDirectories.Count(), 1);
    EXPECT_EQ(option.PSpiceModelDirectories.Strings(0), "/m/zero/");

    // No stored folder: the list stays as it was.
    TMemIniFile none("");
    TOrcadImporterOption kept;
    kept.PSpiceModelDirectories.Add("/kept/");
    kept.LoadFromIni(none);
    EXPECT_EQ(kept.PSpiceModelDirectories.CommaText(), "/kept/");

    // Three folders saved, then one: the reload gives one.
    TMemIniFile store("");
    TOrcadImporterOption three;
    for (const char* f : {"/a/", "/b/", "/c/"}) three.PSpiceModelDirectories.Add(f);
    // Writes keys 0 to 2 into the store, which the next save has to shorten.
    three.SaveToIni(store);
    EXPECT_EQ(Value(store, "PSpiceModelDirectory2"), "/c/");
    TOrcadImporterOption one;
    one.PSpiceModelDirectories.Add("/only/");
    // Saving has to delete the left-over keys 1 and 2. If they stayed, a reload would read on past
    // /only/ and bring back /b/ and /c/.
    one.SaveToIni(store);
    EXPECT_EQ(Value(store, "PSpiceModelDirectory1"), "<none>");
    EXPECT_EQ(Value(store, "PinToPinSpacing"), "1000000") << "other keys stay";
    TOrcadImporterOption reloaded;
    reloaded.LoadFromIni(store);
    EXPECT_EQ(reloaded.PSpiceModelDirectories.CommaText(), "/only/");
}

TEST_F(OrcadOptions, EveryFieldSurvivesSaveAndLoadAndAssign) {
    // Wherever the first test checks a default, the value chosen here differs from it, so a field
    // forgotten by SaveToIni, LoadFromIni or Assign does not pass by chance.
    TOrcadImporterOption changed;
    changed.StripTitleBlocks = true;
    changed.EnabledSCHTitleBlocks = true;
    changed.SCHTitleBlockStyle = 1;
    changed.AutopositionParameters = true;
    changed.UnmarkManualParameters = true;
    changed.PinToPinSpacing = 500000;
    changed.ResizeSheet = false;
    changed.ImportJunctionType = 1;
    changed.ConvertOrcadShapes = false;
    changed.UseOrcadPCBColour = true;
    changed.ImportSolderMaskRules = false;
    changed.ImportSolderPasteRules = false;
    changed.AllowViaUnderPad = false;
    changed.SuppressOnlineDRC = true;
    changed.ImportFreeViasAsVias = true;
    changed.PSpiceModelDirectories.Add("/models/");
    changed.GroupOutputLibrary = 1;
    changed.CompileAsIntLib = true;
    changed.PlacementOutlineLayer = LegacyLayerToLayer(34);
    changed.ConvertPlacementOutline = true;
    ASSERT_TRUE(changed.SetLineWidthText("0.25mm"));

    TMemIniFile store("");
    changed.SaveToIni(store);
    // Choices are stored by name and not by number, in the spelling that the loader accepts back.
    EXPECT_EQ(Value(store, "SCHTitleBlockStyle"), "ANSI");
    EXPECT_EQ(Value(store, "ImportJunctionType"), "All");
    EXPECT_EQ(Value(store, "GroupOutputLibrary"), "Group As Library Package");
    EXPECT_EQ(Value(store, "PlacementOutlineLayer"), "BottomOverlay");
    EXPECT_EQ(Value(store, "PlacementOutlineLineWidth"), "0.25mm");
    TOrcadImporterOption loaded;
    loaded.LoadFromIni(store);
    TOrcadImporterOption assigned;
    // Assign copies from the object it is called on into its argument. The other way round, loaded
    // would be overwritten with defaults and the comparison below would fail.
    loaded.Assign(assigned);
    for (const TOrcadImporterOption* o : {&loaded, &assigned}) {
        TMemIniFile again("");
        // Saves each copy again and compares the complete text with the first store, so one
        // comparison covers each stored key.
        o->SaveToIni(again);
        TStringList a, b;
        store.GetStrings(a);
        again.GetStrings(b);
        EXPECT_EQ(a.Text(), b.Text());
    }
    // The unit is a field of its own: without it the number would survive but the width would be
    // shown in mil.
    EXPECT_FALSE(assigned.PlacementOutlineWidthImperial);
}

TEST_F(OrcadOptions, PreferencesRoundTripThroughTheRegistryStore) {
    const AnsiString key = OrcadImporterPreferenceKey();
    EXPECT_EQ(key, GetVantorConsoleRegistryKey() + "\\Preferences\\Palisade\\Preferences");
    {
        TRegistry registry;
        // Removes values left by an earlier run, so that what is loaded below comes from this
        // test's own Save.
        registry.DeleteKey(key);
    }
    TOrcadImporterPreference saved;
    saved.Option.PinToPinSpacing = 123456;
    saved.Option.SCHTitleBlockStyle = 1;
    saved.Option.PSpiceModelDirectories.Add("/p/one/");
    saved.Option.PSpiceModelDirectories.Add("/p/two/");
    saved.LogOption->LogAllEvents = true;
    saved.Save();

    // A second object starts from its defaults, so the values checked here must have come from the
    // registry store.
    TOrcadImporterPreference loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Option.PinToPinSpacing, 123456);
    EXPECT_EQ(loaded.Option.SCHTitleBlockStyle, 1);
    EXPECT_EQ(loaded.Option.PSpiceModelDirectories.CommaText(), "/p/one/,/p/two/");
    EXPECT_TRUE(loaded.LogOption->LogAllEvents);
    {
        TRegistryIniFile ini(key);
        // Reads the store directly to pin down the layout: options and log settings share one key
        // but have separate sections.
        EXPECT_EQ(ini.ReadString("OrcadImporter", "PSpiceModelDirectory1", ""), "/p/two/");
        EXPECT_EQ(ini.ReadString("Report", "LogAllEvents", ""), "1");
    }

    // A shorter list saved over the longer one loads as it was saved.
    loaded.Option.PSpiceModelDirectories.Delete(1);
    loaded.Save();
    TOrcadImporterPreference again;
    again.Load();
    EXPECT_EQ(again.Option.PSpiceModelDirectories.CommaText(), "/p/one/");
}

TEST_F(OrcadOptions, TheInterfaceReadsAndWritesTheFieldsAndFailsOnceTheOptionsAreGone) {
    // Created on the heap so that the test can delete it while the interface is still held.
    auto* option = new TOrcadImporterOption;
    ComPtr<IOrcadImporterOption> intf = Intf(*option);
    EXPECT_EQ(intf->SetStripTitleBlocks(true), S_OK);
    EXPECT_EQ(intf->SetSCHTitleBlockStyle(1), S_OK);
    // The setter takes a wider number than the field can hold: 0x101 is 257, and its low byte 0x01
    // is what stays.
    EXPECT_EQ(intf->SetImportJunctionType(0x101), S_OK);
    EXPECT_EQ(intf->SetResizeSheet(false), S_OK);
    EXPECT_EQ(intf->AddPSpiceModelDirectory(u"/lib/"), S_OK);
    EXPECT_TRUE(option->StripTitleBlocks);
    EXPECT_EQ(option->SCHTitleBlockStyle, 1);
    EXPECT_EQ(option->ImportJunctionType, 1) << "the low byte";
    EXPECT_FALSE(option->ResizeSheet);

    bool flag = false;
    uint8_t junctions = 9;
    int32_t layer = 0, width = 0;
    WideString folder;
    EXPECT_EQ(intf->GetStripTitleBlocks(flag), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(intf->GetImportJunctionType(junctions), S_OK);
    EXPECT_EQ(junctions, 1);
    EXPECT_EQ(intf->GetPlacementOutlineLayer(layer), S_OK);
    EXPECT_EQ(layer, LayerValue(TopOverlay));
    EXPECT_EQ(intf->GetPlacementOutlineLineWidth(width), S_OK);
    EXPECT_EQ(width, 10000);
    EXPECT_EQ(intf->GetPSpiceModelDirectory(0, folder), S_OK);
    EXPECT_EQ(folder, u"/lib/");
    // One folder is stored, so index 1 is just past the end. The call fails and also empties the
    // text left by the call before it.
    EXPECT_EQ(intf->GetPSpiceModelDirectory(1, folder), E_UNEXPECTED);
    EXPECT_EQ(folder, u"");

    // From here on the interface has no object behind it. Getters, setters and Reset all have to
    // answer with an error and not touch the deleted memory.
    delete option;
    EXPECT_EQ(intf->GetStripTitleBlocks(flag), E_UNEXPECTED);
    // The flag was true from the earlier read, so this shows that the failing getter clears its
    // result.
    EXPECT_FALSE(flag);
    EXPECT_EQ(intf->SetPinToPinSpacing(1), E_UNEXPECTED);
    EXPECT_EQ(intf->Reset(), E_UNEXPECTED);
}

TEST_F(OrcadOptions, OrcadLayerMapsCarryNumberAndTypeThroughTheirInterfaces) {
    TOrcadLayerMap map;
    // Works through the base interface, as a loader does, so the new mapping arrives as a general
    // one and has to be asked for its OrCAD side.
    ILayerMap& intf = map;
    ComPtr<ILayerMapping> mapping = Fetch<ILayerMapping>([&](ILayerMapping*& m) { return intf.AddMapping(m); });
    ComPtr<IOrcadLayerMapping> orcad = mapping.as<IOrcadLayerMapping>();
    ASSERT_TRUE(orcad);
    int32_t number = 0;
    uint8_t type = 0;
    EXPECT_EQ(orcad->GetOrcadLayerNumber(number), S_OK);
    EXPECT_EQ(orcad->GetOrcadLayerType(type), S_OK);
    // A new mapping starts with number 1 and type unused, and not with zeros; the variables start
    // at 0 so that the number has to be written.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(type, cOrcadLayerUnused);
    EXPECT_EQ(orcad->SetName(u"Inner2"), S_OK);
    EXPECT_EQ(orcad->SetLegacyLayer(3), S_OK);
    EXPECT_EQ(orcad->SetOrcadLayerNumber(4), S_OK);
    EXPECT_EQ(orcad->SetOrcadLayerType(cOrcadLayerPlane), S_OK);
    // Both views are the same mapping.
    int32_t layer = 0;
    EXPECT_EQ(mapping->GetLayer(layer), S_OK);
    // The layer was set by its legacy number through one interface and is read through the other
    // as the converted layer value.
    EXPECT_EQ(layer, LayerValue(LegacyLayerToLayer(3)));

    TOrcadLayerMap copy;
    // AssignTo copies into its argument, and the number and type travel along because the target
    // is an OrCAD map as well.
    map.AssignTo(&copy);
    ASSERT_EQ(copy.Count(), 1);
    // The cast holds because this map creates its entries as TOrcadLayerMapping; the entries of
    // the plain map below must not be cast this way.
    auto* copied = static_cast<TOrcadLayerMapping*>(copy.GetMappingObject(0));
    EXPECT_EQ(copied->Name, "Inner2");
    EXPECT_EQ(copied->OrcadLayerNumber, 4);
    EXPECT_EQ(copied->OrcadLayerType, cOrcadLayerPlane);
    // A plain map takes the name and layer only.
    TLayerMap plain;
    map.AssignTo(&plain);
    EXPECT_EQ(plain.GetMappingObject(0)->Name, "Inner2");

    // The position in the list is the type number, so 4 is Drill and 5 is Unused. 6 is past the
    // last type and gives an empty name.
    const char* names[] = {"Routing", "Plane", "Documentation", "Jumper", "Drill", "Unused", ""};
    for (uint8_t t = 0; t <= 6; ++t) EXPECT_EQ(OrcadLayerTypeName(t), names[t]) << int(t);
}

TEST_F(OrcadOptions, StringListsAndNameToLayerMapsAnswerTheirLoaders) {
    ComPtr<IStringsWrapper> lines = NewStringsWrapper();
    // Starts at -5 so that the first index, 0, has to be written by the call.
    int32_t index = -5, count = 0;
    EXPECT_EQ(lines->Add(u"first", index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lines->Add(u"second", index), S_OK);
    EXPECT_EQ(index, 1);
    // Replaces the line in place, which is why the count checked next is still 2.
    EXPECT_EQ(lines->Put(0, u"replaced"), S_OK);
    EXPECT_EQ(lines->GetCount(count), S_OK);
    EXPECT_EQ(count, 2);
    WideString text;
    EXPECT_EQ(lines->Get(0, text), S_OK);
    EXPECT_EQ(text, u"replaced");
    // Index 2 is one past the end and -1 is below the start; both are refused and not clamped.
    EXPECT_EQ(lines->Get(2, text), E_UNEXPECTED);
    EXPECT_EQ(lines->Put(-1, u"x"), E_UNEXPECTED);

    auto* names = new TLayerNameMap;
    ComPtr<ILayerNameMap> map;
    ASSERT_TRUE(OrcadImporterManager().GetInterface(names, map));
    bool added = false, found = false;
    int32_t layer = 0;
    EXPECT_EQ(map->Add(u"TOP", 1, added), S_OK);
    EXPECT_TRUE(added);
    // A repeated name is not an error: the call succeeds and reports through added that nothing
    // was stored.
    EXPECT_EQ(map->Add(u"top", 2, added), S_OK);
    EXPECT_FALSE(added) << "names are compared without case";
    // Changes the entry by its position. The search below has to give 7, not the 1 it was added
    // with or the refused 2.
    EXPECT_EQ(map->SetLayer(0, 7), S_OK);
    EXPECT_EQ(map->Find(u"Top", layer, found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(layer, 7);
    EXPECT_EQ(map->Find(u"Bottom", layer, found), S_OK);
    EXPECT_FALSE(found);
    EXPECT_EQ(map->Reset(), S_OK);
    EXPECT_EQ(map->GetCount(count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(map->GetName(0, text), E_UNEXPECTED);
    // The test owns the map, so deleting it leaves an interface that can still be called but has
    // to fail.
    delete names;
    EXPECT_EQ(map->GetCount(count), E_UNEXPECTED);
}

}  // namespace
