// viewdraw.ini and library folders, the import options and the plug-in's
// preferences.
#include <filesystem>

#include "DxDesignerImporterOption.h"
#include "DxSymbol.h"
#include "GableTestHelper.h"
#include "IniFiles.h"
#include "LogReport.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"
#include "RealData.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

// Each test gets a temporary folder with the project in proj/ and a library folder common/ beside
// it, so "..\common" in the ini text leads to a real folder. Load() writes the text, builds a new
// TViewDrawIniFile and reads it, which lets a test go through many texts without one leaving
// settings to the next. The reference it returns is valid only until the next Load() in the same
// test.
class GableIni : public ::testing::Test {
protected:
    // A project folder proj/ with the ini text, beside a folder common/.
    TViewDrawIniFile& Load(const std::string& text) {
        WriteFile(folder_.path() + "proj/viewdraw.ini", text);
        fs::create_directories(folder_.path() + "common/sym");
        // Takes the project folder, not the path of the ini file. The assignment destroys the
        // object of the previous call.
        ini_ = std::make_unique<TViewDrawIniFile>(folder_.path() + "proj");
        EXPECT_TRUE(ini_->Load());
        return *ini_;
    }
    TempFolder folder_;
    std::unique_ptr<TViewDrawIniFile> ini_;
};

TEST_F(GableIni, AliasesResolveToFolders) {
    ::setenv("GABLE_TEST_ROOT", "/opt/viewlibs", 1);
    ::unsetenv("GABLE_UNSET_VARIABLE");
    // The fixture's text is copied into the temporary project, so its relative paths resolve there
    // and not in the source tree.
    const std::string fixture = ReadFile(Fixture("ini/proj/viewdraw.ini"));
    TViewDrawIniFile& ini = Load(fixture);
    const std::string proj = folder_.path() + "proj";
    EXPECT_EQ(ini.Grid, 5);
    EXPECT_EQ(ini.SheetSize, 2);
    // Aliases are found whatever their case: "LIB" here and "lib" below give the same folder.
    EXPECT_EQ(ini.ResolveLibraryPath("LIB"), folder_.path() + "common");
    EXPECT_EQ(ini.GetSymbolFolder("lib"), folder_.path() + "common/sym");
    // The environment variable set above is replaced by its value, and the result is absolute.
    EXPECT_EQ(ini.ResolveLibraryPath("Digital"), "/opt/viewlibs/SymbolLibs/Digital");
    // An unset variable leaves the rest of the path, inside the project
    // folder wherever the import was started.
    EXPECT_EQ(ini.ResolveLibraryPath("unset"), proj + "/x");
    // Unknown aliases and "." are the project folder.
    EXPECT_EQ(ini.ResolveLibraryPath("nothing"), proj);
    AnsiString raw;
    // A quoted path keeps its blanks; the parentheses hold the alias.
    EXPECT_TRUE(ini.FindLibrary("spaced", raw)) << ini.Libraries.Text();
    EXPECT_EQ(raw, "C:/Program Files/libs/parts");
    EXPECT_EQ(ini.ResolveLibraryPath("spaced"), "C:/Program Files/libs/parts") << "another machine's drive";
    // "..\common", the spaced path and two variables; "DIR [p] ." has no
    // alias and the last DIR line no path.
    EXPECT_EQ(ini.GetLibraryCount(), 4) << ini.Libraries.Text();
}

// A line that does not fit leaves the setting at its default of 10: "5.5" is no whole number, and
// a "|" makes a comment even after blanks. The keyword may be in either case and set off by tabs.
// Of three DIR lines with two different paths, the exact repeat is dropped, which leaves 2.
TEST_F(GableIni, LinesChangeSettingsOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        int32_t grid;
        int32_t count;
    } cases[] = {{"grid 5\n", 5, 0},
                 {"GRID 5.5\n", 10, 0},
                 {"\tGRID\t7\n", 7, 0},
                 {"| GRID 3\n", 10, 0},
                 {"  | GRID 3\n", 10, 0},
                 {"DIR [r] ..\\a (same)\nDIR [r] ..\\b (same)\nDIR [r] ..\\a (same)\n", 10, 2},
                 {"dir [p] .\n", 10, 0}};
    for (const Case& c : cases) {
        // A new object for every case, so a grid of 10 is the default and not left over.
        TViewDrawIniFile& ini = Load(c.text);
        EXPECT_EQ(ini.Grid, c.grid) << c.text;
        EXPECT_EQ(ini.GetLibraryCount(), c.count) << c.text;
    }
    // Two entries of one alias: it resolves to the one that sorts first.
    TViewDrawIniFile& ini = Load("DIR [r] ..\\b (same)\nDIR [r] ..\\a (same)\n");
    // The line for "b" comes first in the file, yet "a" wins, so the order of the lines does not
    // decide.
    EXPECT_EQ(ini.ResolveLibraryPath("same"), folder_.path() + "a");
    // No file: no libraries and the defaults.
    TViewDrawIniFile missing(folder_.path() + "nowhere");
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Grid, 10);
}

TEST_F(GableIni, LengthsConvertAtTenMilPerUnit) {
    // Never loaded: the conversion works from the defaults alone.
    TViewDrawIniFile ini(folder_.path());
    // The result is length * Scale * 10000, with Scale in mil per unit and 10 by default: 1 * 10 *
    // 10000 = 100000.
    EXPECT_EQ(ini.ToCoord(1), 100000);
    EXPECT_EQ(ini.ToCoord(-0.5), -50000);
    EXPECT_EQ(ini.ToCoord(2.25), 225000);
    EXPECT_EQ(ini.ToCoordPoint({3, -4}), (TLocation{300000, -400000}));
    // Halves to even on the host's unit.
    ini.Scale = 1.0 / 1024;
    // The length is chosen so that 0.256 / 1024 * 10000 comes to 2.5, which goes to the even 2;
    // the next line does the same for 3.5, which goes to 4.
    EXPECT_EQ(ini.ToCoord(1024.0 * 2.5 / 10000), 2);
    EXPECT_EQ(ini.ToCoord(1024.0 * 3.5 / 10000), 4);
    // A length beyond the host's range stays at its edge.
    ini.Scale = 10;
    // 1e12 * 10 * 10000 is 1e17, far above INT32_MAX, and is held at that limit instead of
    // overflowing.
    EXPECT_EQ(ini.ToCoord(1e12), INT32_MAX);
}

// Four folders, one for each outcome: absent, present without sym, sym with both sym.tbl and
// sym.lib, and sym with sym.lib alone.
TEST_F(GableIni, LibraryFoldersAreChecked) {
    const std::string root = folder_.path();
    fs::create_directories(root + "nosym");
    fs::create_directories(root + "mega/sym");
    WriteFile(root + "mega/sym.tbl", "");
    WriteFile(root + "mega/sym.lib", "");
    fs::create_directories(root + "half/sym");
    WriteFile(root + "half/sym.lib", "");
    TViewDrawIniFile& ini = Load("DIR [r] ..\\missing (a)\nDIR [r] ..\\nosym (b)\nDIR [r] ..\\mega (c)\nDIR [r] ..\\half (d)\n");
    ComPtr<RecordingLog> log = NewLog();
    ini.CheckLibraries();  // without a section nothing is written
    ini.SetLogSection(log.get());
    ini.CheckLibraries();
    // The absent folder gives one message, not a second one about its sym folder. "half" gives
    // none, because sym.lib counts as a mega library only together with sym.tbl.
    EXPECT_EQ(log->All(), "W:Library directory does not exist - " + root + "missing\n" +
                              "W:Sym directory does not exist - " + root + "nosym/sym\n" +
                              "N:Mega library file is not supported - " + root + "mega/sym.lib\n")
        << log->All();
}

TEST_F(GableIni, SymbolsOfAHeterogeneousValueAndSheetFilesAreFound) {
    const std::string root = folder_.path();
    // The content matters as well as the name: a file is taken only if its records mark it as a
    // ViewDraw file.
    for (const char* name : {"amp.1", "AMP.2", "ampb.1", "other.1"}) WriteFile(root + "sym/" + name, "V 53\nY 1\nE\n");
    WriteFile(root + "sym/amp.txt", "no symbol");
    TViewDrawIniFile ini(root);
    std::vector<std::unique_ptr<TDxSymbol>> symbols;
    // The value is a list in parentheses split at commas. "amp" matches amp.1 and AMP.2, so case
    // is ignored, but not ampb.1, so the whole name must match; amp.txt has no number.
    ini.FindSymbolFiles("(amp, ampb)", root + "sym", symbols);
    // "amp" and " ampb" (the blank is kept in the name, so it finds nothing).
    EXPECT_EQ(symbols.size(), 2u);
    WriteFile(root + "sch/top.1", "V 53\nY 0\nE\n");
    WriteFile(root + "sch/top.2", "V 53\nY 0\nE\n");
    WriteFile(root + "sch/top.x", "V 53\nY 0\nE\n");
    WriteFile(root + "sch/top.3", "not a sheet");
    TDxFileList sheets;
    ini.FindSheetFiles("top", sheets);
    // Sheets are looked up by bare name in the project's sch folder. top.x fails for want of a
    // number and top.3 because of its content.
    ASSERT_EQ(sheets.Count(), 2);
    EXPECT_EQ(sheets.Strings(1), root + "sch/top.2");
}

TEST_F(GableIni, TheRealProjectsLibrariesAreReadAndReported) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake";
    QUORIN_NEED_REALDATA(real);
    ::unsetenv("SV_ROOT");
    ::unsetenv("VIA_DIR");
    // Reads the project where it lies, so nothing is copied or written.
    TViewDrawIniFile ini(real);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.Grid, 10);
    EXPECT_EQ(ini.SheetSize, 1);
    // Eighteen aliased folders; "DIR [p] ." has no alias.
    EXPECT_EQ(ini.GetLibraryCount(), 18) << ini.Libraries.Text();
    AnsiString raw;
    ASSERT_TRUE(ini.FindLibrary("digital", raw));
    // FindLibrary gives the path with its variable still in it; only resolving replaces it.
    EXPECT_EQ(raw, "$SV_ROOT/SymbolLibs/Digital");
    ComPtr<RecordingLog> log = NewLog();
    ini.SetLogSection(log.get());
    ini.CheckLibraries();
    // One message for each of the 18 folders: with both variables unset, none of the paths leads
    // to an existing folder.
    EXPECT_EQ(log->Lines.size(), 18u) << log->All();
    // The folders are the project's, not the current folder's.
    EXPECT_TRUE(log->Has("W:Library directory does not exist - " + ExpandFileName(real) + "/SymbolLibs/Digital"))
        << log->All();
}

// A DIR line's path is the whole text between its access mode and its
// alias, quoted or not; a relative path lies in the project folder.
TEST_F(GableIni, LibraryPathsAreTakenWholeAndResolvedInTheProject) {
    const std::string proj = folder_.path() + "proj";
    // "raw" is the path as FindLibrary returns it, with forward slashes and without quotes.
    // "resolved" is a std::string because it depends on the temporary folder. For ".\lib" they
    // differ: the raw path keeps "./", the resolved one loses it. The last parentheses hold the
    // alias, so "(old)" inside a quoted path stays part of the path, and the line with "r" and
    // "word" shows that brackets and parentheses can be left out.
    struct Case {
        const char* line;
        const char* alias;
        const char* raw;
        std::string resolved;
    } cases[] = {
        {"DIR [r] My Libs\\Parts (parts)", "parts", "My Libs/Parts", proj + "/My Libs/Parts"},
        {"DIR [r] \"My Libs\\Parts\" (parts)", "parts", "My Libs/Parts", proj + "/My Libs/Parts"},
        {"DIR [r] \"My (old) Libs\" (old)", "old", "My (old) Libs", proj + "/My (old) Libs"},
        {"DIR [r] lib\\sym (plain)", "plain", "lib/sym", proj + "/lib/sym"},
        {"DIR [r] .\\lib (dot)", "dot", "./lib", proj + "/lib"},
        {"DIR [r]  ..\\common  ( lib )", "lib", "../common", folder_.path() + "common"},
        {"DIR [r] C:\\Mentor Graphics\\lib (drive)", "drive", "C:/Mentor Graphics/lib", "C:/Mentor Graphics/lib"},
        {"DIR [r] /opt/view libs (abs)", "abs", "/opt/view libs", "/opt/view libs"},
        {"DIR r \"a b\" word", "word", "a b", proj + "/a b"},
    };
    for (const Case& c : cases) {
        TViewDrawIniFile& ini = Load(std::string(c.line) + "\n");
        AnsiString raw;
        ASSERT_TRUE(ini.FindLibrary(c.alias, raw)) << c.line << "\n" << ini.Libraries.Text();
        EXPECT_EQ(raw, c.raw) << c.line;
        EXPECT_EQ(ini.ResolveLibraryPath(c.alias), c.resolved) << c.line;
        // Guards against one line being split at its blanks into several entries.
        EXPECT_EQ(ini.GetLibraryCount(), 1) << c.line;
    }
    // The current folder does not matter.
    const std::string cwd = GetCurrentDir();
    // The current folder belongs to the whole process, so it is saved above and put back at the
    // end for the tests that follow.
    ASSERT_TRUE(SetCurrentDir("/"));
    TViewDrawIniFile& ini = Load("DIR [r] lib (lib)\n");
    EXPECT_EQ(ini.ResolveLibraryPath("lib"), proj + "/lib");
    ASSERT_TRUE(SetCurrentDir(cwd));
}

// ---------------------------------------------------------------------------

TEST(GableOptions, ListsAndFillConversionLoadAndSave) {
    TempFolder folder;
    const std::string path = folder.path() + "prefs.ini";
    // The list has a blank, an empty item and a repeat on purpose: " b, ,a,b" is trimmed, cleared
    // of the empty item, made unique and sorted to "a,b".
    WriteFile(path, "[DxDesignerImporter]\nNoBom= b, ,a,b\nNoEco=x\nBoxFillConversion=hollow\nImportInstalledLibrary=0\n");
    TDxDesignerImporterOption option;
    // The defaults are checked before loading, since the file holds the opposite of both and the
    // later checks would otherwise prove nothing.
    EXPECT_EQ(option.BoxFillConversion, dxBoxSolid);
    EXPECT_TRUE(option.ImportInstalledLibrary);
    {
        TMemIniFile ini(path);
        option.LoadFromIni(ini);
    }
    EXPECT_EQ(option.GetNoBomText(), "a,b");
    // Class names are compared without regard to case.
    EXPECT_TRUE(option.IsNoBomClass("A"));
    EXPECT_FALSE(option.IsNoBomClass("c"));
    EXPECT_TRUE(option.IsNoEcoClass("X"));
    EXPECT_EQ(option.BoxFillConversion, dxBoxHollow);
    EXPECT_FALSE(option.ImportInstalledLibrary);
    {
        TMemIniFile ini(path);
        // Changes only the ini object in memory; UpdateFile writes it to disk, and without that
        // call the file read below would still be the old one.
        option.SaveToIni(ini);
        ini.UpdateFile();
    }
    const std::string saved = ReadFile(path);
    EXPECT_TRUE(Contains(saved, "NoBom=a,b")) << saved;
    // Read as "hollow" but stored as "Hollow": saving writes the standard spelling.
    EXPECT_TRUE(Contains(saved, "BoxFillConversion=Hollow")) << saved;
    // The option is still hollow when the loop starts, so the first value really has to change it.
    // Unknown and empty values end up as solid too.
    for (const char* stored : {"Solid", "SOLID", "striped", ""}) {
        WriteFile(path, std::string("[DxDesignerImporter]\nBoxFillConversion=") + stored + "\n");
        TMemIniFile ini(path);
        option.LoadFromIni(ini);
        EXPECT_EQ(option.BoxFillConversion, dxBoxSolid) << stored;
    }
}

// These tests go through the registry, so they run on the GableHost fixture instead of a plain
// one.
class GablePreference : public GableHost {};

TEST_F(GablePreference, ThePreferenceLivesUnderThePlugInsKey) {
    EXPECT_TRUE(Contains(GetImporterPreferenceKey(), "\\Preferences\\Gable\\Preferences")) << GetImporterPreferenceKey();
    TDxDesignerImporterPreference preference;
    // Given unsorted on purpose; it comes back as "doc,mech".
    preference.Option->SetNoEcoText("mech,doc");
    preference.Option->BoxFillConversion = dxBoxHollow;
    preference.ReportOption->LogAllEvents = true;
    preference.SaveToRegistry();
    // A second object, so the values checked below can only have come from the registry.
    TDxDesignerImporterPreference loaded;
    loaded.LoadFromRegistry();
    EXPECT_EQ(loaded.Option->GetNoEcoText(), "doc,mech");
    EXPECT_EQ(loaded.Option->BoxFillConversion, dxBoxHollow);
    EXPECT_TRUE(loaded.ReportOption->LogAllEvents);
}

}  // namespace
