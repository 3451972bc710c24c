// Importer options, stored preferences, the log report and the interface
// helpers of the Y-ZAN importer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IniFiles.h"
#include "RT_PCBLayerInterfaces.h"
#include "RT_PCBProcs.h"
#include "RT_Importer_YZAN.h"
#include "YZANAdapters.h"
#include "YZANImptPreference.h"
#include "YZANLogReport.h"
#include "YZANTestHelper.h"

using yzantest::ReadFile;
using yzantest::TempFolder;

namespace {

TEST(ImporterOption, BuildsFootprintNames) {
    // The name is joined as Header, Part1, Body1, Part2, Body2, Part3, Footer. The defaults put
    // the pattern first, then the component, then the graphics in brackets, hence "P_C(G)" from
    // the arguments C, P, G.
    TOption_Importer options;
    EXPECT_EQ(options.BuildName("C", "P", "G"), "P_C(G)");
    options.Header = "[";
    options.Part1 = cNamePartGraphics;
    // A part set to none drops only its own text and the separators around it stay: "[" + "G" +
    // "_" + nothing + "(" + "G" + "]" gives "[G_(G]".
    options.Part2 = cNamePartNone;
    options.Footer = "]";
    EXPECT_EQ(options.BuildName("C", "P", "G"), "[G_(G]");
    options.Header = options.Body1 = options.Body2 = options.Footer = "";
    options.Part1 = options.Part2 = options.Part3 = cNamePartNone;
    EXPECT_EQ(options.BuildName("C", "P", "G"), "");
    // Through the interface a loader sees.
    TOption_Importer defaults;
    // The options object is on the stack and declared before the interface pointer, so it outlives
    // the pointer that refers to it.
    ComPtr<IYZANImporter_ImporterOption> intf = YZANInterfaceOf<IYZANImporter_ImporterOption>(&defaults);
    ASSERT_TRUE(intf);
    WideString name;
    ASSERT_EQ(intf->BuildName(u"RES", u"RES400", u"Primary", name), 0);
    EXPECT_EQ(name, u"RES400_RES(Primary)");
}

TEST(Preferences, DefaultLayerMapping) {
    TOption_LayerMapping mapping;
    mapping.SetDefaults();
    // Finds a layer by name, ignoring case. A missing name gives a value that no check here
    // expects, so it fails instead of passing by chance.
    auto layerOf = [&](const AnsiString& name) {
        for (int32_t i = 0; i < mapping.Count(); ++i)
            if (SameText(mapping.GetName(i), name)) return mapping.GetLayer(i);
        return TV7_Layer(0xFFFFFFFFu);
    };
    // Layer names are unique in the mapping but their targets are not: all four names share one
    // layer.
    for (const char* fab : {"Fab1", "Fab2", "Fab3", "Fab4"}) EXPECT_EQ(layerOf(fab), LegacyLayerToLayer(64)) << fab;
    EXPECT_EQ(layerOf("Mid 16"), LegacyLayerToLayer(17));
    EXPECT_EQ(layerOf("INT14"), LegacyLayerToLayer(31));
    EXPECT_EQ(layerOf("Label"), LegacyLayerToLayer(60));
    EXPECT_EQ(layerOf("Drill4"), LegacyLayerToLayer(68));
    // A name that differs only in case counts as a duplicate. Add refuses it and the first entry
    // keeps its layer, as the next check shows.
    EXPECT_FALSE(mapping.Add("top", LegacyLayerToLayer(32)));
    EXPECT_EQ(layerOf("Top"), LegacyLayerToLayer(1));
    // Indexes just outside both ends, -1 and Count(), give an empty name or NoLayer instead of
    // failing.
    EXPECT_EQ(mapping.GetName(-1), "");
    EXPECT_EQ(mapping.GetLayer(mapping.Count()), NoLayer);
}

TEST(Preferences, StoreRoundTripAndPartialSections) {
    TempFolder folder;
    const std::string path = folder.path() + "prefs.ini";
    {
        TMemIniFile ini(path);
        TYZANImptPreference preference;
        preference.Importer.Body1 = "-";
        preference.Importer.Part3 = cNamePartNone;
        preference.Importer.OutputLibType = 2;
        preference.Report.LogSkippedTokens = false;
        // The list is emptied first so that exactly two entries are saved, and the count after
        // loading shows that nothing extra was read or left in.
        preference.LayerMapping.Clear();
        preference.LayerMapping.Add("Copper", LegacyLayerToLayer(1));
        preference.LayerMapping.Add("Silk", LegacyLayerToLayer(33));
        preference.SaveToIni(ini);
        // A second object does the loading, so the changed values below can only have come through
        // the store.
        TYZANImptPreference read;
        read.LoadFromIni(ini);
        EXPECT_EQ(read.Importer.Body1, "-");
        EXPECT_EQ(read.Importer.Part3, cNamePartNone);
        EXPECT_EQ(read.Importer.OutputLibType, 2);
        EXPECT_FALSE(read.Report.LogSkippedTokens);
        ASSERT_EQ(read.LayerMapping.Count(), 2);
        EXPECT_EQ(read.LayerMapping.GetName(1), "Silk");
        EXPECT_EQ(read.LayerMapping.GetLayer(1), LegacyLayerToLayer(33));
        // Choices are stored as readable text, not as numbers: the untouched Part1 as its
        // placeholder, and library type 2 as its display name. Changing these texts would break
        // the reading of saved settings.
        EXPECT_EQ(ini.ReadString("FootprintName", "PCBYZANName1", ""), "{Pattern Name}");
        EXPECT_EQ(ini.ReadString("FootprintName", "OutputLibType", ""), "DBLib (CSV Backend)");
    }
    {
        // A different file name gives an empty store, so only the keys written below are present
        // and the rest must fall back to defaults.
        TMemIniFile ini(path + "2");
        ini.WriteString("LayerMapping", "LayerName0", "A");
        ini.WriteString("LayerMapping", "PCBLayer0", "TopLayer");
        ini.WriteString("LayerMapping", "LayerName1", "B");
        ini.WriteString("LayerMapping", "PCBLayer1", "BottomLayer");
        ini.WriteString("LayerMapping", "LayerName2", "C");  // no layer: the list ends here
        // Lies beyond the gap at index 2, so it must not be picked up; the list ends with A and B.
        ini.WriteString("LayerMapping", "PCBLayer3", "MidLayer1");
        ini.WriteString("FootprintName", "PCBYZANName1", "nonsense");
        TYZANImptPreference read;
        read.LoadFromIni(ini);
        ASSERT_EQ(read.LayerMapping.Count(), 2);
        EXPECT_EQ(read.LayerMapping.GetLayer(1), LegacyLayerToLayer(32));
        // An unknown stored text falls back to the default part, and the key that is absent,
        // Body2, keeps its default as well.
        EXPECT_EQ(read.Importer.Part1, cNamePartPattern);
        EXPECT_EQ(read.Importer.Body2, "(");
    }
}

TEST(LogReport, FiltersSubKindsAndWritesTheFile) {
    // The first three fields are the switches to set, the last three tell which of the warning
    // lines must then appear in the file.
    struct Case {
        bool Warnings, SkippedTokens, ChangedNames;
        bool SkipLine, NameLine, PlainWarning;
    };
    // Rows two and three turn off one kind of warning and lose only that line. In the last row the
    // general warning switch is off, which hides all three lines even though both narrower
    // switches are on.
    const Case cases[] = {{true, true, true, true, true, true},
                          {true, false, true, false, true, true},
                          {true, true, false, true, false, true},
                          {false, true, true, false, false, false}};
    for (const Case& c : cases) {
        yzan::TLogReport report("Board1");
        report.Option.LogAllWarnings = c.Warnings;
        report.Option.LogSkippedTokens = c.SkippedTokens;
        report.Option.LogChangedNames = c.ChangedNames;
        report.AddNote("A note");
        yzan::TLogSection* section = report.AddSection("File");
        section->LogSkippedToken("mystery", 12);
        section->LogNameChange("RES", "RES400", "Primary", "RES400_RES(Primary)");
        section->AddText(cYZANLogWarning, "plain");
        section->AddText(cYZANLogError, "bad");
        TempFolder folder;
        ASSERT_TRUE(report.SaveToFile(folder.path() + "b.LOG"));
        std::string text = ReadFile(folder.path() + "b.LOG");
        EXPECT_NE(text.find("\r\n"), std::string::npos);  // lines end as the host's text files do
        // Carriage returns are removed once the line ends are checked, so the expected texts below
        // can use a bare newline.
        std::erase(text, '\r');
        // Searching backwards from position 0 matches only at the very start, so this fixes the
        // heading, with notes ahead of the first section.
        EXPECT_EQ(text.rfind("YZAN Importer Log\nProject : Board1\nA note\n\nSection : File\n", 0), 0u) << text;
        // Comparing "found" with the expected flag tests both presence and absence. Skipped tokens
        // carry the number 1 and name changes 0, while a plain warning has no number.
        EXPECT_EQ(text.find("    Warning - 1 : Skipping Token mystery On Line 12\n") != std::string::npos, c.SkipLine);
        EXPECT_EQ(text.find("    Warning - 0 : YZAN Pattern Graphics [RES400][Primary] associated with YZAN Component "
                            "[RES] has been renamed to PCB FootPrint [RES400_RES(Primary)].\n") != std::string::npos,
                  c.NameLine);
        EXPECT_EQ(text.find("    Warning : plain\n") != std::string::npos, c.PlainWarning);
        // Expected in each row, since the warning switches must not hide errors.
        EXPECT_NE(text.find("    Error   : bad\n"), std::string::npos);
    }
}

TEST(LogReport, CopiesPreferenceSwitchesAtCreation) {
    InitYZANImptPreferenceUnit();
    // The report copies the switches when it is made, so turning this one off again afterwards
    // must not reach the existing report.
    YZANImptPreference()->Report.LogAllEvents = true;
    yzan::TLogReport report("P");
    YZANImptPreference()->Report.LogAllEvents = false;
    EXPECT_TRUE(report.Option.LogAllEvents);
    // Each test has its own settings folder, so the saved store is the test's.
    FinalizeYZANImptPreferenceUnit();
    // After finalizing, the shared preference is gone; the unit has to be initialized again before
    // the pointer may be used.
    EXPECT_EQ(YZANImptPreference(), nullptr);
}

TEST(InterfaceHelpers, OutputTypesAndAsciiNames) {
    EXPECT_EQ(OutputLibraryTypeIndex("dblib (csv backend)"), 2);
    EXPECT_EQ(OutputLibraryTypeIndex("Integrated"), 0);
    EXPECT_EQ(OutputLibraryTypeIndex(""), 0);
    TempFolder folder;
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    // The folder and only the last extension are dropped, so "board.old.pcb" keeps "board.old".
    // The result goes to the folder named by TMPDIR, which must be set before the call.
    const AnsiString first = MakeAsciiFileName("/some/where/board.old.pcb");
    EXPECT_EQ(first, folder.path() + "board.old.ascii0");
    // Makes number 0 taken, so the next call has to move on to 1.
    folder.Write("board.old.ascii0", "");
    EXPECT_EQ(MakeAsciiFileName("board.old.pcb"), folder.path() + "board.old.ascii1");
    ::unsetenv("TMPDIR");
}

TEST(InterfaceHelpers, ClassifiesLayerValues) {
    // Expected is 0 when the values agree, 2 when the mid layers differ among themselves, and 1
    // for the other cases.
    struct Case {
        const char* Name;
        bool Mids;
        int32_t Top, Mid1, Mid2, Bottom;
        int32_t Expected;
    };
    // Where Mids is false the mid values are not part of the set: 9 and 7 in "NoMidsDiffer" must
    // not lead to 2. A Bottom of -1 leaves that layer out, and a set with only the top layer gives
    // 1.
    const Case cases[] = {{"AllEqual", true, 5, 5, 5, 5, 0},     {"TopDiffers", true, 6, 5, 5, 5, 1},
                          {"MidsDiffer", true, 5, 5, 6, 5, 2},   {"NoMidsEqual", false, 5, 0, 0, 5, 0},
                          {"NoMidsDiffer", false, 5, 9, 7, 4, 1}, {"OnlyTopRead", false, 5, 0, 0, -1, 1}};
    for (const Case& c : cases) {
        ComPtr<IPCB_LayerSet> set = NewLayerSet();
        std::vector<TV7_Layer> layers = {LegacyLayerToLayer(1)};
        if (c.Bottom >= 0) layers.push_back(LegacyLayerToLayer(32));
        if (c.Mids) layers.insert(layers.end(), {MidLayer(1), MidLayer(2)});
        for (TV7_Layer l : layers) {
            // Include can hand back an interface through this argument; its reference is released
            // here, or it would never be given up.
            IPCB_LayerSet* self = nullptr;
            set->Include(l, self);
            if (self) self->Release();
        }
        auto getter = [&](TV7_Layer l) {
            if (l == LegacyLayerToLayer(1)) return c.Top;
            if (l == LegacyLayerToLayer(32)) return c.Bottom;
            return l == MidLayer(1) ? c.Mid1 : c.Mid2;
        };
        EXPECT_EQ(ClassifyLayerValues(set.get(), getter), c.Expected) << c.Name;
        // The set's layers in its own order classify alike.
        EXPECT_EQ(ClassifyLayerValues(LayersOfSet(set.get()), getter), c.Expected) << c.Name;
        // Guards against lost or added layers: four for the rows with mids, two without them, and
        // one when only the top is included.
        EXPECT_EQ(LayersOfSet(set.get()).size(), layers.size()) << c.Name;
    }
}

}  // namespace
