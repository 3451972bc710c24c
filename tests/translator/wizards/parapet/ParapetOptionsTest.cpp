// The combined wizard's preferences: defaults, the stored names and
// numbers with their fallbacks, the PSpice folder list, and a round trip of
// every field through a store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "IniFiles.h"
#include "LogReport.h"
#include "PADSOrcadImporterOption.h"

namespace {

// Checks the preference object on its own, without forms or a host, by moving values between it
// and an in-memory store. The tests prepare the CDSROOT variable and the store's lines, build an
// option, load or save it, and look at the fields or the raw keys. CDSROOT is state of the whole
// process and decides the default model folder, so it has to be set before the option is built and
// is cleared around every test.
class ParapetOptions : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("CDSROOT"); }
    // Leaves neither the variable nor the folder behind. root_ stays empty in tests that never
    // called UseCdsRoot, and then there is nothing to delete.
    void TearDown() override {
        unsetenv("CDSROOT");
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }

    // Puts the section header in front, so the tests can pass bare "key=value" lines.
    static void Fill(TMemIniFile& ini, std::initializer_list<const char*> lines) {
        TStringList content;
        content.Add("[PADSOrcadImporter]");
        for (const char* l : lines) content.Add(l);
        ini.SetStrings(content);
    }
    static AnsiString Value(TMemIniFile& ini, const char* key) {
        return ini.ReadString("PADSOrcadImporter", key, "<none>");
    }
    // Sets CDSROOT to a fresh folder; with the model folder below it made.
    std::string UseCdsRoot(bool withFolder) {
        // The process id keeps test runs at the same time out of each other's folder.
        root_ = std::filesystem::temp_directory_path() / ("parapet_cds_" + std::to_string(getpid()));
        // A test may call this twice, so the tree from the first call is removed before the new
        // one is built.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        if (withFolder) std::filesystem::create_directories(root_ / "tools/pspice/library");
        setenv("CDSROOT", root_.c_str(), 1);
        // The path is returned whether or not the folder was made, with the closing slash that the
        // option keeps in its list.
        return root_.string() + "/tools/pspice/library/";
    }

    std::filesystem::path root_;
};

// Pins the values a user gets with nothing stored. Changing a default breaks this test and also
// the fallbacks that the load tests expect.
TEST_F(ParapetOptions, StartWithTheDefaults) {
    TPADSOrcadImporterOption o;
    const struct {
        const char* field;
        bool value, expected;
    } flags[] = {
        {"StripTitleBlocks", o.StripTitleBlocks, false},
        {"EnabledSCHTitleBlocks", o.EnabledSCHTitleBlocks, false},
        {"AutopositionParameters", o.AutopositionParameters, false},
        {"UnmarkManualParameters", o.UnmarkManualParameters, false},
        {"ResizeSheet", o.ResizeSheet, true},
        {"ConvertOrcadShapes", o.ConvertOrcadShapes, true},
        {"ImportClearanceRules", o.ImportClearanceRules, true},
        {"ImportRoutingRules", o.ImportRoutingRules, true},
        {"ImportHighSpeedRules", o.ImportHighSpeedRules, true},
        {"AddMissingVia", o.AddMissingVia, true},
        {"PadMidValuesToLargest", o.PadMidValuesToLargest, true},
        {"GenerateTeardrops", o.GenerateTeardrops, true},
        {"GenerateRulesForThermals", o.GenerateRulesForThermals, true},
        {"ChangeLayerNames", o.ChangeLayerNames, true},
        {"ImportPlacementKeepOuts", o.ImportPlacementKeepOuts, true},
        {"ImportCopperAndTraceKeepOuts", o.ImportCopperAndTraceKeepOuts, true},
        {"ImportCopperPourAndPlaneKeepOuts", o.ImportCopperPourAndPlaneKeepOuts, true},
        {"RebuildAllPlanes", o.RebuildAllPlanes, false},
        {"CompileAsIntLib", o.CompileAsIntLib, false},
    };
    // The field's name goes into the message, as all flags fail on this same line.
    for (const auto& f : flags) EXPECT_EQ(f.value, f.expected) << f.field;
    EXPECT_EQ(o.SCHTitleBlockStyle, 0);
    EXPECT_EQ(o.ImportJunctionType, 0);
    EXPECT_EQ(o.GroupOutputLibrary, 0);
    EXPECT_EQ(o.PinToPinSpacing, 1000000);
    EXPECT_EQ(o.PlanePullbackDistance, 100000);
    EXPECT_EQ(o.PSpiceModelDirectories.Count(), 0) << "no CDSROOT, no default folder";
}

// First CDSROOT points to a folder without the model library, then to one with it. The variable
// alone is not enough to get a default entry.
TEST_F(ParapetOptions, TheDefaultModelFolderIsTakenOnlyWhenItExists) {
    UseCdsRoot(false);
    EXPECT_EQ(TPADSOrcadImporterOption().PSpiceModelDirectories.Count(), 0);
    const std::string folder = UseCdsRoot(true);
    TPADSOrcadImporterOption o;
    ASSERT_EQ(o.PSpiceModelDirectories.Count(), 1);
    EXPECT_EQ(o.PSpiceModelDirectories.Strings(0), folder);
    // Emptied by hand so that the entry seen afterwards must have been put back by Reset, which
    // looks at the folder again.
    o.PSpiceModelDirectories.Clear();
    o.Reset();
    // Comparing the whole list as one text also shows that the folder was added once and not
    // twice.
    EXPECT_EQ(o.PSpiceModelDirectories.CommaText(), AnsiString(folder));
}

// Names are matched without regard to case, and a name that is not known falls back to number 0:
// "ansi" gives 1, "Fancy" gives 0. A number that does not parse falls back to the default, so
// "wide" leaves 1000000.
TEST_F(ParapetOptions, StoredTextsLoadWithTheirFallbacks) {
    const struct {
        const char* line;
        std::function<bool(const TPADSOrcadImporterOption&)> check;
    } cases[] = {
        {"SCHTitleBlockStyle=ansi", [](auto& o) { return o.SCHTitleBlockStyle == 1; }},
        {"SCHTitleBlockStyle=Fancy", [](auto& o) { return o.SCHTitleBlockStyle == 0; }},
        {"ImportJunctionType=ALL", [](auto& o) { return o.ImportJunctionType == 1; }},
        {"ImportJunctionType=only cross junctions", [](auto& o) { return o.ImportJunctionType == 0; }},
        {"GroupOutputLibrary=group as library package", [](auto& o) { return o.GroupOutputLibrary == 1; }},
        {"GroupOutputLibrary=", [](auto& o) { return o.GroupOutputLibrary == 0; }},
        {"PinToPinSpacing=2000000", [](auto& o) { return o.PinToPinSpacing == 2000000; }},
        {"PinToPinSpacing=wide", [](auto& o) { return o.PinToPinSpacing == 1000000; }},
        {"PlanePullbackDistance=250000", [](auto& o) { return o.PlanePullbackDistance == 250000; }},
        {"ResizeSheet=0", [](auto& o) { return !o.ResizeSheet; }},
        {"RebuildAllPlanes=1", [](auto& o) { return o.RebuildAllPlanes; }},
        {"ImportHighSpeedRules=0", [](auto& o) { return !o.ImportHighSpeedRules && o.ImportRoutingRules; }},
    };
    for (const auto& c : cases) {
        TMemIniFile ini("");
        // One line per store: every other key is missing, so the other fields must keep their
        // defaults. The ImportHighSpeedRules row looks at a neighbouring flag to confirm that.
        Fill(ini, {c.line});
        TPADSOrcadImporterOption option;
        option.LoadFromIni(ini);
        EXPECT_TRUE(c.check(option)) << c.line;
    }
}

// The folder keys are numbered from 0 and read until one is missing. With 0, 1 and 3 stored, the
// reading stops at 2 and "D" is not taken.
TEST_F(ParapetOptions, StoredFoldersReplaceTheDefaultExactly) {
    const std::string folder = UseCdsRoot(true);
    TMemIniFile ini("");
    Fill(ini, {"PSpiceModelDirectory0=A", "PSpiceModelDirectory1=B", "PSpiceModelDirectory3=D"});
    TPADSOrcadImporterOption option;
    // Makes sure there is a default entry to be dropped; otherwise the count of 2 after the load
    // would not show a replacement.
    ASSERT_EQ(option.PSpiceModelDirectories.Count(), 1);
    option.LoadFromIni(ini);
    ASSERT_EQ(option.PSpiceModelDirectories.Count(), 2) << "up to the first gap, the default dropped";
    EXPECT_EQ(option.PSpiceModelDirectories.Strings(0), "A");
    EXPECT_EQ(option.PSpiceModelDirectories.Strings(1), "B");

    // None stored: the list keeps the default.
    TMemIniFile none("");
    // Has its default folder from construction, and a load that finds no folder key must not clear
    // it.
    TPADSOrcadImporterOption kept;
    kept.LoadFromIni(none);
    EXPECT_EQ(kept.PSpiceModelDirectories.CommaText(), AnsiString(folder));
}

// Saves three options of different list lengths into the same store, one over the other, because a
// numbered list leaves stale keys when it shrinks.
TEST_F(ParapetOptions, AnEmptyListSavesNoFolderKeyAndAShorterListLeavesNoOldKeys) {
    TMemIniFile store("");
    TPADSOrcadImporterOption empty;
    empty.SaveToIni(store);
    EXPECT_EQ(Value(store, "PSpiceModelDirectory0"), "<none>");

    TPADSOrcadImporterOption three;
    for (const char* f : {"/m/a/", "/m/b/", "/m/c/"}) three.PSpiceModelDirectories.Add(f);
    three.SaveToIni(store);
    EXPECT_EQ(Value(store, "PSpiceModelDirectory2"), "/m/c/");
    TPADSOrcadImporterOption one;
    one.PSpiceModelDirectories.Add("/m/only/");
    // Must erase keys 1 and 2 as well as write key 0. If they stayed, the load below would find no
    // gap and return "/m/only/", "/m/b/" and "/m/c/".
    one.SaveToIni(store);
    EXPECT_EQ(Value(store, "PSpiceModelDirectory1"), "<none>");
    EXPECT_EQ(Value(store, "PSpiceModelDirectory2"), "<none>");
    TPADSOrcadImporterOption back;
    back.LoadFromIni(store);
    EXPECT_EQ(back.PSpiceModelDirectories.CommaText(), "/m/only/");
}

// Every field is given a value other than its default. A field forgotten in the save or the load
// would come back as the default and be caught, so a new field belongs in both halves of this
// test.
TEST_F(ParapetOptions, EveryFieldSurvivesAStoreRoundTrip) {
    TPADSOrcadImporterOption o;
    o.StripTitleBlocks = o.EnabledSCHTitleBlocks = o.AutopositionParameters = o.UnmarkManualParameters = true;
    o.SCHTitleBlockStyle = 1;
    o.PinToPinSpacing = 500000;
    o.ResizeSheet = o.ConvertOrcadShapes = false;
    o.ImportJunctionType = 1;
    o.ImportClearanceRules = o.ImportRoutingRules = o.ImportHighSpeedRules = o.AddMissingVia = false;
    o.PadMidValuesToLargest = o.GenerateTeardrops = o.GenerateRulesForThermals = o.ChangeLayerNames = false;
    o.ImportPlacementKeepOuts = o.ImportCopperAndTraceKeepOuts = o.ImportCopperPourAndPlaneKeepOuts = false;
    o.PlanePullbackDistance = 123456;
    o.RebuildAllPlanes = true;
    // The list is empty before this, since SetUp cleared CDSROOT, so one entry is expected back.
    o.PSpiceModelDirectories.Add("/m/x/");
    o.GroupOutputLibrary = 1;
    o.CompileAsIntLib = true;

    TMemIniFile store("");
    o.SaveToIni(store);
    // Choices are stored by name and not by number, in one fixed spelling: style 1 is written as
    // "ANSI".
    EXPECT_EQ(Value(store, "SCHTitleBlockStyle"), "ANSI");
    EXPECT_EQ(Value(store, "ImportJunctionType"), "All");
    EXPECT_EQ(Value(store, "GroupOutputLibrary"), "Group As Library Package");
    // A new object with defaults, so nothing from o can reach the checks except through the store.
    TPADSOrcadImporterOption b;
    b.LoadFromIni(store);
    EXPECT_TRUE(b.StripTitleBlocks && b.EnabledSCHTitleBlocks && b.AutopositionParameters && b.UnmarkManualParameters);
    EXPECT_EQ(b.SCHTitleBlockStyle, 1);
    EXPECT_EQ(b.PinToPinSpacing, 500000);
    // Joined with "or" under EXPECT_FALSE, so a single flag that came back true is enough to fail;
    // the flags expected to be true are joined with "and" for the same reason.
    EXPECT_FALSE(b.ResizeSheet || b.ConvertOrcadShapes);
    EXPECT_EQ(b.ImportJunctionType, 1);
    EXPECT_FALSE(b.ImportClearanceRules || b.ImportRoutingRules || b.ImportHighSpeedRules || b.AddMissingVia);
    EXPECT_FALSE(b.PadMidValuesToLargest || b.GenerateTeardrops || b.GenerateRulesForThermals || b.ChangeLayerNames);
    EXPECT_FALSE(b.ImportPlacementKeepOuts || b.ImportCopperAndTraceKeepOuts || b.ImportCopperPourAndPlaneKeepOuts);
    EXPECT_EQ(b.PlanePullbackDistance, 123456);
    EXPECT_TRUE(b.RebuildAllPlanes);
    EXPECT_EQ(b.PSpiceModelDirectories.CommaText(), "/m/x/");
    EXPECT_EQ(b.GroupOutputLibrary, 1);
    EXPECT_TRUE(b.CompileAsIntLib);
}

// Both parts go through one store in a single save and load, so neither may erase what the other
// wrote. Each is marked by a flag of its own.
TEST_F(ParapetOptions, ThePreferenceKeepsTheLogOptionBesideTheImporterOption) {
    TPADSOrcadImporterPreference pref;
    pref.LogOption->LogAllEvents = true;
    pref.Option.RebuildAllPlanes = true;
    TMemIniFile store("");
    pref.SaveToIni(store);
    TPADSOrcadImporterPreference back;
    back.LoadFromIni(store);
    EXPECT_TRUE(back.LogOption->LogAllEvents);
    EXPECT_TRUE(back.Option.RebuildAllPlanes);
    const AnsiString key = PADSOrcadImporterPreferenceKey();
    // Only the tail is compared, because the front of the key belongs to the host and is not this
    // wizard's to fix.
    EXPECT_EQ(key.substr(key.size() - std::string("\\Preferences\\Parapet\\Preferences").size()),
              "\\Preferences\\Parapet\\Preferences");
}

}  // namespace
