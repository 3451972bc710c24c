// The project translator in a host started by the test: the analysis of a
// project folder (sheets, designs, hierarchy), the import of sheets whose
// content is damaged or refers to what is missing, the moved content of an
// extent, a workspace that opens no project, and the import in test mode.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "DxProject.h"
#include "DxSymbol.h"
#include "GableTestHelper.h"
#include "HostDocument.h"
#include "ImportInterface_DxDesigner.h"
#include "ImporterController_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "RealData.h"
#include "Registry.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

class GableProject : public GableHost {
protected:
    void SetUp() override {
        GableHost::SetUp();
        InitInterfaceAdaptersDxDesignerUnit();
    }
    void TearDown() override {
        FinalizeInterfaceAdaptersDxDesignerUnit();
        GableHost::TearDown();
    }
    // A project folder with these sheets (and the symbols of proj1).
    std::string Project(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sheets) {
        const std::string folder = work_ + name + "/";
        CopyFixture("proj1/sym", folder + "sym");
        for (const auto& [file, text] : sheets) WriteFile(folder + "sch/" + file, text);
        return folder;
    }
    // Analyses and imports the folder into a fresh target; the target.
    std::string ImportInto(const std::string& folder, RecordingLog* log, const std::string& targetName = "out") {
        const std::string target = work_ + targetName + "/";
        fs::remove_all(target);
        fs::create_directories(target);
        TDxSCHFile file(folder);
        file.Analyze(nullptr);
        file.Import(nullptr, log, target, nullptr);
        return target;
    }
    // What the saved sheet joins, given to use while the sheet is open.
    void WithConnections(const std::string& path, const std::function<void(const SheetConnections&)>& use) {
        IServerDocument* raw = nullptr;
        ASSERT_TRUE(SUCCEEDED(GetClient()->OpenDocument(WideString(), AnsiToWide(path), raw)) && raw) << path;
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ISch_Document> sheet = ComFetch<ISch_Document>(
            [&](ISch_Document*& r) { return GetSchServer()->GetSchDocumentByPath(AnsiToWide(path), r); });
        if (sheet) use(SheetConnections(sheet.get()));
        GetClient()->CloseDocument(document.get());
        ASSERT_TRUE(sheet) << path;
    }
    std::string Dump(const std::string& path) {
        IServerDocument* raw = nullptr;
        if (FAILED(GetClient()->OpenDocument(WideString(), AnsiToWide(path), raw)) || !raw) return "no document";
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        std::string text;
        if (ComPtr<host::IHostDocumentDump> dump = document.as<host::IHostDocumentDump>()) dump->DumpToText(text);
        GetClient()->CloseDocument(document.get());
        return text;
    }
};

const char* const kHead = "V 53\nK 1 s\nY 0\n";

// The number of lines of a dump that hold both texts.
size_t LinesWithBoth(const std::string& dump, const std::string& a, const std::string& b) {
    size_t n = 0;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
        n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    return n;
}

TEST_F(GableProject, TheAnalysisFindsSheetsDesignsAndTheirHierarchy) {
    CopyFixture("proj1", work_ + "proj1");
    CopyFixture("proj1lib", work_ + "proj1lib");
    TDxSCHFile file(work_ + "proj1");
    file.Analyze(nullptr);
    std::vector<std::string> messages;
    for (int i = 0; i < file.GetMessageCount(); ++i) messages.push_back(file.GetMessage(i));
    EXPECT_EQ(messages, (std::vector<std::string>{"sub.1.SchDoc", "top.1.SchDoc", "top.2.SchDoc", "proj1.SchLib"}));
    const TDxProject& project = *file.Project;
    ASSERT_EQ(project.GetDesignCount(), 2);
    const TDxDesign* sub = project.GetDesign(0);
    const TDxDesign* top = project.GetDesign(1);
    EXPECT_EQ(sub->GetName(), "sub");
    EXPECT_FALSE(sub->IsRootDesign());
    EXPECT_TRUE(sub->IsFlatDesign());
    EXPECT_TRUE(top->IsRootDesign());
    EXPECT_FALSE(top->IsFlatDesign());
    EXPECT_TRUE(top->NeedsTopSheet());
    // One PCB project, for top, with every sheet below it and the library.
    ASSERT_EQ(file.GetDesignCount(), 1);
    EXPECT_EQ(file.GetDesign(0)->GetProjectFileName(), "top.PrjPcb");
    std::vector<std::string> files;
    for (int i = 0; i < file.GetDesign(0)->GetFileCount(); ++i) files.push_back(file.GetDesign(0)->GetFile(i));
    EXPECT_EQ(files, (std::vector<std::string>{"sub.1.SchDoc", "top.1.SchDoc", "top.2.SchDoc", "proj1.SchLib"}));
    // The sibling library is linked; the project folder itself is not.
    ASSERT_EQ(file.GetLinkedLibraryCount(), 1);
    EXPECT_EQ(fs::path(file.GetLinkedLibrary(0)->FileName).lexically_normal(),
              fs::path(work_ + "proj1lib").lexically_normal());
    // The marks the analysis left: shared names 2, the block's pins 1.
    const TDxSheet* top1 = top->GetSheet(0);
    const TDxSheet* subSheet = sub->GetSheet(0);
    EXPECT_EQ(top1->FindNetInfo("CLK")->Mark, 2);
    EXPECT_EQ(top1->FindNetInfo("data")->Mark, 2);
    EXPECT_EQ(top1->FindNetInfo("SIN")->Mark, 0);
    EXPECT_EQ(subSheet->FindNetInfo("SIN")->Mark, 1);
    EXPECT_EQ(subSheet->GetParent(0), top1);
    EXPECT_EQ(top1->FindNetInfo(""), nullptr);
    // Only the bookkeeping stays between the two readings.
    EXPECT_TRUE(top1->Components.empty());
    EXPECT_TRUE(top1->Nets.empty());
}

TEST_F(GableProject, NetNamesAreFoundDepthFirstOverSegmentsOfOneKind) {
    // From junction 1 the first branch reaches B three segments away, the
    // second A two segments away: depth first finds B.
    const std::string sheet = std::string(kHead) +
                              "N 1\nJ 0 0 2\nJ 10 0 2\nJ 20 0 2\nJ 30 0 2\nJ 0 10 2\nJ 0 20 2\nJ 0 30 2\n"
                              "S 1 2\nS 2 3\nS 3 4\nL 25 0 10 0 3 0 1 0 B\nS 1 5\nS 5 6\nL 0 15 10 0 3 0 1 0 A\n"
                              "B 6 7\nL 0 25 10 0 3 0 1 0 BUSNAME[0:3]\nE\n";
    TDxSheet read;
    TDxReader reader;
    const std::string path = work_ + "net.1";
    WriteFile(path, sheet);
    ASSERT_TRUE(reader.ReadFile(path, nullptr, &read));
    TDxNet& net = *read.Nets.front();
    AnsiString name;
    net.NetNameAtJunction(1, name);
    EXPECT_EQ(name, "B");
    net.NetNameAtJunction(7, name);  // the segment at 7 is a bus: buses only
    EXPECT_EQ(name, "BUSNAME[0..3]");
    net.NetNameAtJunction(99, name);
    EXPECT_EQ(name, "");
    read.AnalyseNets();
    // The bus label names the net's bus; the wire names carry it.
    ASSERT_NE(read.FindNetInfo("BUSNAME[0..3]"), nullptr);
    EXPECT_EQ(read.FindNetInfo("BUSNAME[0..3]")->Kind, niBus);
    EXPECT_EQ(read.FindNetInfo("a")->BusName, "BUSNAME[0..3]");
}

TEST_F(GableProject, AnExtentAboveTheOriginMovesTheContentDown) {
    const std::string folder = Project("offset", {{"up.1", std::string(kHead) +
                                                               "D 0 50 1700 1150\nN 1\nJ 0 100 1\nJ 100 100 2\n"
                                                               "S 1 2\nE\n"}});
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = ImportInto(folder, log.get());
    const std::string dump = Dump(target + "up.1.SchDoc");
    // The offset (0, -50) moves objects though no coordinate of it is positive.
    EXPECT_TRUE(Contains(dump, "Vertices=[(0mil,500mil) (1000mil,500mil)]")) << dump;
    EXPECT_TRUE(Contains(dump, "CustomX=17000mil CustomY=11000mil")) << dump;
}

TEST_F(GableProject, MissingJunctionsNetsSymbolsAndSelfPlacingBlocksAreSurvived) {
    const std::string sheet = std::string(kHead) +
                              "D 0 0 1700 1100\n"
                              "I 1 nosuch 1 10 10 0 1\n"   // no symbol file
                              "I 2 inport 1 50 50 0 1\nC 9 1 1\n"  // a pin on a net that is not there
                              "I 3 self 1 90 90 0 1\n"     // the block of this very sheet
                              "I 4 res 1 200 200 0 1\n"
                              "N 1\nJ 0 0 1\nJ 10 0 2\nS 1 7\nL 5 0 10 0 3 0 1 0 LOST\nS 1 2\nE\n";
    const std::string folder = Project("bad", {{"self.1", sheet}});
    WriteFile(folder + "sym/self.1", "V 53\nY 0\nD 0 0 100 60\nP 1 0 30 -10 30 0 2 0\nL 2 30 8 0 1 0 1 0 X\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    TDxSCHFile file(folder);
    file.Analyze(nullptr);
    // A block placing its own sheet is no child of it.
    const TDxSheet* self = file.Project->GetSheet(0);
    EXPECT_FALSE(self->HasChildSheets());
    EXPECT_EQ(self->GetParentCount(), 0);
    const std::string target = work_ + "out/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    EXPECT_TRUE(log->Has("W:Unable to read symbol - nosuch (instance 1 on sheet self.1): left out")) << log->All();
    EXPECT_FALSE(Contains(log->All(), "Exception thrown")) << log->All();
    const std::string dump = Dump(target + "self.1.SchDoc");
    // The segment to junction 7 makes nothing; the rest is kept.
    EXPECT_EQ(Contains(dump, "Text=\"LOST\""), false) << dump;
    EXPECT_TRUE(Contains(dump, "Vertices=[(0mil,0mil) (100mil,0mil)]")) << dump;
    EXPECT_TRUE(Contains(dump, "LibReference=\"RES.1\"")) << dump;
    EXPECT_TRUE(Contains(dump, "SheetSymbol ")) << dump;
}

TEST_F(GableProject, ASheetThatFailsIsStillSavedAndTheNextOneRuns) {
    CopyFixture("proj1", work_ + "proj1");
    TDxSCHFile file(work_ + "proj1");
    file.Analyze(nullptr);
    // top.2 loses its nets after the analysis named them: its translation
    // fails on the missing net.
    WriteFile(work_ + "proj1/sch/top.2", "V 53\nK 1 top\nY 0\nD 0 0 1700 1100\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = work_ + "out/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    EXPECT_TRUE(log->Has("W:Exception thrown while translating sheet - top.2")) << log->All();
    EXPECT_TRUE(Contains(Dump(target + "top.2.SchDoc"), "CustomX=17000mil")) << log->All();
    EXPECT_TRUE(fs::exists(target + "top.PrjPcb"));
    EXPECT_FALSE(Contains(log->All(), "while translating sheet - top.1")) << log->All();
}

// One import (its analysis and its translation) reads each symbol file once
// however often it is placed: a symbol changed on disk between the two is
// not read again, and the next import reads it as it is then.
TEST_F(GableProject, AnImportReadsEachSymbolFileOnce) {
    std::string sheet = std::string(kHead) + "D 0 0 1700 1100\n";
    for (int i = 1; i <= 6; ++i)
        sheet += "I " + std::to_string(i) + " res 1 " + std::to_string(100 * i) + " 100 0 1\nA 0 0 10 0 3 3 REFDES=R" +
                 std::to_string(i) + "\n";
    sheet += "E\n";
    const std::string folder = Project("once", {{"s.1", sheet}});
    TStringList symbols;
    ListFilesRecursive(folder + "sym", false, symbols);
    ComPtr<RecordingLog> log = NewLog();
    // A dump without its first line, which names the file.
    auto content = [&](const std::string& path) {
        const std::string dump = Dump(path);
        return dump.substr(dump.find('\n') + 1);
    };
    const std::string reference = content(ImportInto(folder, log.get(), "reference") + "s.1.SchDoc");
    ASSERT_TRUE(Contains(reference, "LibReference=\"RES.1\"")) << reference;

    TDxSCHFile file(folder);
    file.Analyze(nullptr);
    const TDxFileCache& files = file.Project->IniFile.SymbolFiles;
    // The analysis reads the one placed symbol.
    EXPECT_EQ(files.ReadCount(), 1);
    // A symbol of other pins and another name attribute.
    WriteFile(folder + "sym/res.1", "V 53\nY 1\nD 0 0 40 20\nU 20 30 10 0 1 3 REFDES=Q?\n"
                                    "P 1 0 10 10 10 0 2 0\nA 5 12 8 0 1 3 #=9\nE\n");
    std::string target = work_ + "first/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    // The translation and the project's library read each of the others once.
    EXPECT_EQ(files.ReadCount(), symbols.Count());
    EXPECT_EQ(content(target + "s.1.SchDoc"), reference);
    // The six instances share one reading of their symbol in the
    // translation; the analysis reads it once, and the library opens it and
    // reads it.
    EXPECT_EQ(files.UseCount(file.Project->IniFile.GetSymbolFolder("") + "/res.1"), 1 + 1 + 2);

    // The next import of the same project reads the changed file.
    file.Analyze(nullptr);
    target = work_ + "second/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    EXPECT_EQ(files.ReadCount(), 2 * symbols.Count());
    const std::string changed = content(target + "s.1.SchDoc");
    EXPECT_NE(changed, reference);
    EXPECT_TRUE(Contains(changed, "Designator=\"9\"")) << changed;
}

// The instance's attributes over the symbol's, and the part an instance
// uses, read from symbols and sheets made here.
TEST_F(GableProject, InstancesOverrideSymbolAttributesAndChooseTheirPart) {
    const std::string folder = work_ + "inst/";
    WriteFile(folder + "sym/chip.1",
              "V 53\nY 1\nU 0 0 10 0 1 0 SIGNAL=VCC;14\nU 0 0 10 0 1 0 SIGNAL=VCC;7\nU 0 0 10 0 1 0 SIGNAL=GND\n"
              "U 0 0 10 0 1 0 PINSWAP=(A,B)\nU 0 0 10 0 1 0 PARTS=3\nU 0 0 10 0 1 0 CLASS=IC\n"
              "P 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=1,7,13\nP 2 0 10 10 10 0 2 0\nA 0 0 8 0 1 3 #=2,8,14\n"
              "E\n");
    WriteFile(folder + "sch/s.1", std::string(kHead) +
                                      "I 1 chip 1 0 0 0 2\nA 0 0 10 0 1 0 SIGNAL=VCC2;14\nA 0 0 10 0 1 0 SIGNAL=AGND\n"
                                      "A 0 0 10 0 1 0 PINSWAP=(C,D)\nA 0 0 10 0 1 0 PINSWAP=(E,F)\n"
                                      "A 0 0 10 0 1 0 NC=5\nA 0 0 10 0 1 0 PKG_TYPE=SO14\n"
                                      "X 1\nA 0 0 8 0 1 3 #=13\nX 2\nA 0 0 8 0 1 3 #=14\nE\n");
    TDxSheet sheet;
    TDxReader reader;
    ASSERT_TRUE(reader.ReadFile(folder + "sch/s.1", nullptr, &sheet));
    TViewDrawIniFile ini(folder);
    const TDxComponent& instance = *sheet.Components.front();
    std::unique_ptr<TDxSymbol> symbol = instance.LoadSymbol(ini);
    ASSERT_TRUE(symbol);
    // Scale 2 about the origin.
    EXPECT_EQ(symbol->GetPin(1)->FirstPoint.Y, 20);
    instance.ApplyInstanceAttributes(*symbol);
    std::vector<std::string> values;
    for (const char* name : {"SIGNAL", "PINSWAP", "NC", "PKG_TYPE", "CLASS"}) {
        std::vector<TDxAttribute*> found;
        symbol->FindAttributes(name, found);
        for (const TDxAttribute* a : found) values.push_back(std::string(name) + "=" + a->Value);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"SIGNAL=VCC2;14", "SIGNAL=VCC;7", "SIGNAL=AGND", "PINSWAP=(C,D)",
                                                "PINSWAP=(E,F)", "NC=5", "PKG_TYPE=SO14", "CLASS=IC"}));
    // Pins numbered 13 and 14 are those of the third part.
    EXPECT_EQ(instance.BestPartIndex(*symbol), 2);
    AnsiString before, after;
    TDxComponent::SplitSignalValue("GND;3,4", before, after);
    EXPECT_EQ(before + "|" + after, "GND|3,4");
    TDxComponent::SplitSignalValue("GND", before, after);
    EXPECT_EQ(before + "|" + after, "|");
}

TEST_F(GableProject, SheetsCutAnywhereImportWithoutHarm) {
    CopyFixture("proj1", work_ + "proj1");
    const std::vector<std::string> names = {"top.1", "top.2", "sub.1"};
    for (const std::string& name : names) {
        const std::string whole = ReadFile(work_ + "proj1/sch/" + name);
        for (size_t cut = 0; cut <= whole.size(); cut += 53) {
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            WriteFile(work_ + "proj1/sch/" + name, whole.substr(0, cut));
            ComPtr<RecordingLog> log = NewLog();
            const std::string target = ImportInto(work_ + "proj1", log.get());
            // Every sheet still readable has its document; the group is written.
            EXPECT_TRUE(fs::exists(target + "proj1.PrjGrp"));
            for (const std::string& other : names) {
                if (other == name) continue;
                EXPECT_TRUE(fs::exists(target + other + ".SchDoc")) << other;
            }
            EXPECT_FALSE(Contains(log->All(), "Exception thrown")) << log->All();
        }
        WriteFile(work_ + "proj1/sch/" + name, whole);
    }
    // Nothing was written into the imported folder.
    size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(work_ + "proj1"); it != fs::recursive_directory_iterator(); ++it)
        files += it->is_regular_file();
    EXPECT_EQ(files, 14u);
}

TEST_F(GableProject, AProjectTheWorkspaceRefusesGetsNoGroupEntry) {
    CopyFixture("proj1", work_ + "proj1");
    const std::string target = work_ + "out/";
    // A folder where the project file would go: the workspace opens nothing.
    fs::create_directories(target + "top.PrjPcb");
    ComPtr<RecordingLog> log = NewLog();
    TDxSCHFile file(work_ + "proj1");
    file.Analyze(nullptr);
    file.Import(nullptr, log.get(), target, nullptr);
    for (const char* name : {"top.1.SchDoc", "top.2.SchDoc", "sub.1.SchDoc", "proj1.SchLib"})
        EXPECT_TRUE(fs::exists(target + name)) << name;
    EXPECT_EQ(ReadFile(target + "proj1.PrjGrp"), "[ProjectGroup]\nVersion=1.0\n");
    EXPECT_FALSE(fs::exists(target + "top.SchDoc"));
}

class GableTestMode : public GableProject {
protected:
    void SetUp() override {
        GableProject::SetUp();
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Quorin\\TestMode", true));
        registry.CloseKey();
    }
    void TearDown() override {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.DeleteKey("\\Software\\Quorin\\TestMode");
        GableProject::TearDown();
    }
};

TEST_F(GableTestMode, AProjectFolderImportsIntoItsParentWithoutAWindow) {
    // A folder name holding a dot and given with a trailing "/".
    CopyFixture("proj1", work_ + "proj1.v2");
    CopyFixture("proj1lib", work_ + "proj1lib");
    ComPtr<TImporterController_DxDesigner> controller(new TImporterController_DxDesigner);
    WideString kind;
    ASSERT_EQ(controller->GetDocKindOfFile(Utf8ToWide(work_ + "proj1.v2/"), kind), S_OK);
    EXPECT_EQ(WideToUtf8(kind), "DxDesigner_SCH");
    ASSERT_EQ(controller->ImportFile(Utf8ToWide(work_ + "proj1.v2/")), S_OK);
    for (const char* file : {"proj1.PrjPcb", "proj1.LOG", "top.1.SchDoc", "top.2.SchDoc", "sub.1.SchDoc", "top.SchDoc",
                             "top.PrjPcb", "proj1.v2.PrjGrp", "proj1.v2.SchLib"})
        EXPECT_TRUE(fs::exists(work_ + file)) << file;
    const std::string log = ReadFile(work_ + "proj1.LOG");
    EXPECT_TRUE(Contains(log, "Project : proj1.PrjPcb")) << log;
    EXPECT_TRUE(Contains(log, "Section : Document - proj1.v2")) << log;
    EXPECT_TRUE(Contains(log, "Translate sheet - top.1")) << log;
    // The test-mode project holds the log it wrote.
    const std::string project = Dump(work_ + "proj1.PrjPcb");
    EXPECT_TRUE(Contains(project, "Generated proj1.LOG")) << project;
    // The import runs again over what it wrote before.
    ASSERT_EQ(controller->ImportFile(Utf8ToWide(work_ + "proj1.v2")), S_OK);
    EXPECT_TRUE(fs::exists(work_ + "top.1.SchDoc"));
}

// Sheets name symbols in one case and the files have another: the symbol
// files are found as the original file system found them, whatever the
// case of the file and of its "sym" folder.
TEST_F(GableProject, SymbolsAreFoundWhateverTheCaseOfTheirFileNames) {
    std::string sheet = std::string(kHead) + "D 0 0 1700 1100\n";
    const char* const names[] = {"RES", "Res", "res"};
    for (int i = 0; i < 3; ++i)
        sheet += "I " + std::to_string(i + 1) + " " + names[i] + " 1 " + std::to_string(100 * (i + 1)) +
                 " 100 0 1\nA 0 0 10 0 3 3 REFDES=R" + std::to_string(i + 1) + "\n";
    sheet += "E\n";
    for (const char* symFolder : {"sym", "SYM"}) {
        SCOPED_TRACE(symFolder);
        const std::string folder = Project(std::string("case_") + symFolder, {{"s.1", sheet}});
        if (std::string(symFolder) != "sym") fs::rename(folder + "sym", folder + symFolder);
        ComPtr<RecordingLog> log = NewLog();
        const std::string target = ImportInto(folder, log.get());
        EXPECT_FALSE(Contains(log->All(), "Unable to read symbol")) << log->All();
        const std::string dump = Dump(target + "s.1.SchDoc");
        for (const char* designator : {"R1", "R2", "R3"})
            EXPECT_TRUE(Contains(dump, std::string("Text=\"") + designator + "\"")) << designator << "\n" << dump;
        size_t components = 0;
        for (size_t at = dump.find("\nComponent "); at != std::string::npos; at = dump.find("\nComponent ", at + 1))
            ++components;
        EXPECT_EQ(components, 3u) << dump;
    }
}

// A symbol name is a file name in a symbol folder, never a path: names that
// lead out of the library folders are not opened, though a symbol file lies
// where they lead.
TEST_F(GableProject, SymbolNamesThatArePathsAreNotOpened) {
    const std::string folder = work_ + "esc/";
    CopyFixture("proj1/sym/res.1", work_ + "secret.1");
    std::string sheet = std::string(kHead) + "D 0 0 1700 1100\n";
    const char* const names[] = {"../../secret", "x:../../secret", "..", "/etc/passwd", "sub/../../../secret"};
    int id = 1;
    for (const char* name : names)
        sheet += "I " + std::to_string(id++) + " " + name + " 1 100 100 0 1\nA 0 0 10 0 3 3 REFDES=X1\n";
    sheet += "I 9 res 1 300 100 0 1\nA 0 0 10 0 3 3 REFDES=R9\nE\n";
    Project("esc", {{"s.1", sheet}});
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = ImportInto(folder, log.get());
    int instance = 1;
    for (const char* name : names) {
        const std::string base = std::string(name).substr(std::string(name).find(':') + 1);
        EXPECT_TRUE(log->Has("W:Unable to read symbol - " + base + " (instance " + std::to_string(instance++) +
                             " on sheet s.1): left out; a symbol name holds no folders: it is not looked up"))
            << name << "\n" << log->All();
    }
    const std::string dump = Dump(target + "s.1.SchDoc");
    EXPECT_FALSE(Contains(dump, "Text=\"X1\"")) << dump;
    EXPECT_FALSE(Contains(dump, "SECRET")) << dump;
    EXPECT_TRUE(Contains(dump, "Text=\"R9\"")) << dump;
}

// Pins without a "#" number (module symbols often have none) are numbered
// in the order read, and the log says so once for the symbol.
TEST_F(GableProject, PinsWithoutNumbersAreNumberedInTheOrderRead) {
    const std::string sheet = std::string(kHead) + "D 0 0 1700 1100\nI 1 nonum 1 100 100 0 1\n"
                                                   "A 0 0 10 0 3 3 REFDES=U1\nE\n";
    const std::string folder = Project("nonum", {{"s.1", sheet}});
    WriteFile(folder + "sym/nonum.1", "V 53\nK 1 nonum\nY 1\nD 0 0 40 30\nU 20 30 10 0 1 3 REFDES=U?\n"
                                      "P 1 0 10 10 10 0 2 0\nL 12 10 8 0 1 0 1 0 IN\n"
                                      "P 2 40 10 30 10 0 3 0\nL 28 10 8 0 7 0 1 0 OUT\n"
                                      "P 3 40 20 30 20 0 3 0\nL 28 20 8 0 7 0 1 0 EN\nA 35 22 8 0 1 3 #=7\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = ImportInto(folder, log.get());
    EXPECT_TRUE(log->Has("W:Symbol NONUM.1: 2 of 3 pins carry no pin number (\"#\"); they are numbered in the order "
                         "read"))
        << log->All();
    const std::string dump = Dump(target + "s.1.SchDoc");
    for (const char* pin : {"Name=\"IN\" Designator=\"1\"", "Name=\"OUT\" Designator=\"2\"", "Name=\"EN\" Designator=\"7\""})
        EXPECT_TRUE(Contains(dump, pin)) << pin << "\n" << dump;
}

// A project none of whose sheets can be read or translated fails, with its
// reason, after writing its log lines; one good sheet is enough.
TEST_F(GableProject, AProjectWhoseSheetsAllFailFailsWithItsReason) {
    CopyFixture("proj1", work_ + "proj1");
    TDxSCHFile file(work_ + "proj1");
    file.Analyze(nullptr);
    // After the analysis every sheet stops being a ViewDraw file.
    for (const char* name : {"top.1", "top.2", "sub.1"}) WriteFile(work_ + "proj1/sch/" + name, "not a sheet\n");
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = work_ + "out/";
    fs::create_directories(target);
    try {
        file.Import(nullptr, log.get(), target, nullptr);
        ADD_FAILURE() << "the import did not fail";
    } catch (const std::exception& e) {
        EXPECT_TRUE(Contains(e.what(), "none of the 3 sheets of")) << e.what();
    }
    for (const char* name : {"top.1", "top.2", "sub.1"})
        EXPECT_TRUE(log->Has("E:Unable to read sheet file - " + work_ + "proj1/sch/" + name)) << log->All();

    // One readable sheet: the import succeeds with the others logged.
    CopyFixture("proj1", work_ + "proj1");
    TDxSCHFile again(work_ + "proj1");
    again.Analyze(nullptr);
    for (const char* name : {"top.2", "sub.1"}) WriteFile(work_ + "proj1/sch/" + name, "not a sheet\n");
    ComPtr<RecordingLog> second = NewLog();
    fs::remove_all(target);
    fs::create_directories(target);
    EXPECT_NO_THROW(again.Import(nullptr, second.get(), target, nullptr));
    EXPECT_TRUE(second->Has("E:Unable to read sheet file - " + work_ + "proj1/sch/top.2")) << second->All();
}

// A block symbol with a pin on each side, placed by every rotation code:
// each entry of the sheet symbol stands where the same symbol placed as a
// component has its pin, and the instance of a real sheet (a 100 x 100
// block turned by a quarter turn, its pin Q on the right) keeps its wire.
TEST_F(GableProject, TurnedAndMirroredBlocksKeepTheirEntriesOnTheirPins) {
    const std::string pins = "P 1 0 30 10 30 0 2 0\nL 12 30 8 0 1 0 1 0 W\nA 0 0 8 0 1 0 #=W\n"
                             "P 2 100 20 90 20 0 3 0\nL 88 20 8 0 7 0 1 0 E\nA 0 0 8 0 1 0 #=E\n"
                             "P 3 30 60 30 50 0 2 0\nL 30 48 8 0 1 0 1 0 N\nA 0 0 8 0 1 0 #=N\n"
                             "P 4 70 0 70 10 0 2 0\nL 70 12 8 0 1 0 1 0 S\nA 0 0 8 0 1 0 #=S\n";
    std::string sheet = std::string(kHead) + "D 0 0 3000 1100\n";
    for (int code = 0; code < 8; ++code) {
        const std::string at = std::to_string(200 + 300 * code) + " 500 " + std::to_string(code) + " 1\n";
        sheet += "I " + std::to_string(2 * code + 1) + " blk 1 " + at;
        sheet += "I " + std::to_string(2 * code + 2) + " cmp 1 " + at;
    }
    sheet += "I 20 cnot 1 580 340 1 1\nN 17\nJ 530 690 3\nJ 530 440 2\nS 1 2\nE\n";
    const std::string folder = Project("turned", {{"s.1", sheet}});
    WriteFile(folder + "sym/blk.1", "V 53\nK 1 blk\nY 0\nD 0 0 100 60\nb 0 0 100 60\n" + pins + "E\n");
    WriteFile(folder + "sym/cmp.1", "V 53\nK 1 cmp\nY 1\nD 0 0 100 60\nb 0 0 100 60\n" + pins + "E\n");
    WriteFile(folder + "sym/cnot.1", "V 53\nK 1 cnot\nY 0\nD 0 0 100 100\nb 0 0 100 100\n"
                                     "P 1 0 50 10 50 0 2 0\nL 12 50 8 0 1 0 1 0 A\n"
                                     "P 2 100 50 90 50 0 3 0\nL 88 50 8 0 7 0 1 0 Q\nE\n");
    for (const char* block : {"blk.1", "cnot.1"}) WriteFile(folder + "sch/" + block, std::string(kHead) + "E\n");
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = ImportInto(folder, log.get());
    WithConnections(target + "s.1.SchDoc", [&](const SheetConnections& sheet) {
        std::multiset<std::pair<std::string, std::pair<int32_t, int32_t>>> entries, pins;
        for (const auto& e : sheet.Entries)
            if (e.Name != "A" && e.Name != "Q") entries.insert({e.Name, {e.At.X, e.At.Y}});
        for (const auto& p : sheet.Pins) pins.insert({p.Name, {p.At.X, p.At.Y}});
        EXPECT_EQ(entries.size(), 32u);
        EXPECT_EQ(entries, pins);
        // The real sheet's numbers: Q at (530, 440) on its wire, A at (530, 340).
        std::map<std::string, TLocation> cnot;
        for (const auto& e : sheet.Entries)
            if (e.Name == "A" || e.Name == "Q") cnot[e.Name] = e.At;
        EXPECT_EQ(cnot["Q"], (TLocation{5300 * 10000, 4400 * 10000}));
        EXPECT_EQ(cnot["A"], (TLocation{5300 * 10000, 3400 * 10000}));
        EXPECT_EQ(sheet.GroupAt(cnot["Q"]), sheet.GroupAt({5300 * 10000, 6900 * 10000}));
    });
    EXPECT_TRUE(Contains(Dump(target + "s.1.SchDoc"), "Location=(4800mil,4400mil) XSize=1000mil YSize=1000mil"));
}

// Nets that touch where the file keeps them apart: a net's corner on
// another net's wire goes on as one wire there, so that the two stay apart;
// an end or a branch on another net's wire cannot, and the log names both
// nets and the point.
TEST_F(GableProject, NetsTheFileKeepsApartStayApart) {
    struct Case {
        const char* name;
        const char* nets;
        std::vector<std::pair<TLocation, TLocation>> joined, apart;  // ViewDraw points
        const char* warning;                                        // or none
    } const cases[] = {
        // An inverter's input net 38 runs through a corner on net 35's wire.
        {"corner",
         "N 35\nJ 700 690 2\nJ 700 800 5\nS 1 2\n"
         "N 38\nJ 580 740 5\nJ 700 740 4\nJ 800 740 5\nS 1 2\nS 2 3\n",
         {{{580, 740}, {800, 740}}, {{700, 690}, {700, 800}}},
         {{{580, 740}, {700, 690}}},
         nullptr},
        // A branch of net 5 on net 4's wire.
        {"branch",
         "N 4\nJ 0 0 2\nJ 200 0 2\nS 1 2\n"
         "N 5\nJ 100 0 5\nJ 100 100 2\nJ 100 -100 2\nJ 150 50 2\nS 1 2\nS 1 3\nS 1 4\n",
         {},
         {},
         "W:Nets 5 and 4 of sheet s.1 meet at (100, 0), where a wire of net 5 ends on a wire of net 4: the file "
         "keeps them apart, the sheet joins them there"},
        // Net 2 runs on through its corner, but net 1 ends there.
        {"corner on an end",
         "N 1\nJ 100 200 1\nJ 100 300 2\nS 1 2\n"
         "N 2\nJ 0 200 2\nJ 100 200 3\nJ 200 200 2\nS 1 2\nS 2 3\n",
         {},
         {},
         "W:Nets 1 and 2 of sheet s.1 meet at (100, 200), where a wire of net 1 ends on a wire of net 2: the file "
         "keeps them apart, the sheet joins them there"},
        // An end on the other's wire: nothing to join through.
        {"end",
         "N 4\nJ 0 0 2\nJ 200 0 2\nS 1 2\n"
         "N 5\nJ 100 0 1\nJ 100 100 2\nS 1 2\n",
         {},
         {},
         "W:Nets 5 and 4 of sheet s.1 meet at (100, 0), where a wire of net 5 ends on a wire of net 4: the file "
         "keeps them apart, the sheet joins them there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Project(std::string("apart_") + c.name,
                                           {{"s.1", std::string(kHead) + "D 0 0 1700 1100\n" + c.nets + "E\n"}});
        ComPtr<RecordingLog> log = NewLog();
        const std::string target = ImportInto(folder, log.get(), std::string("out_") + c.name);
        auto host = [](TLocation p) { return TLocation{p.X * 100000, p.Y * 100000}; };
        WithConnections(target + "s.1.SchDoc", [&](const SheetConnections& sheet) {
            for (const auto& [a, b] : c.joined) {
                EXPECT_NE(sheet.GroupAt(host(a)), -1);
                EXPECT_EQ(sheet.GroupAt(host(a)), sheet.GroupAt(host(b))) << a.X << "," << a.Y;
            }
            for (const auto& [a, b] : c.apart) EXPECT_NE(sheet.GroupAt(host(a)), sheet.GroupAt(host(b))) << a.X << "," << a.Y;
        });
        if (c.warning) {
            EXPECT_TRUE(log->Has(c.warning)) << log->All();
        } else {
            EXPECT_FALSE(Contains(log->All(), " meet at ")) << log->All();
        }
    }
}

// Every object a sheet leaves out is a warning of the log (counted in the
// import's summary) that names it and its sheet.
TEST_F(GableProject, EveryObjectASheetLeavesOutIsACountedWarning) {
    const std::string sheet = std::string(kHead) +
                              "D 0 0 1700 1100\n"
                              "I 1 nosuch 1 10 10 0 1\n"
                              "I 2 IN 1 100 100 0 1\nC 1 1 1\n"      // a built-in port on net CLK
                              "I 3 inport 1 300 300 0 1\nC 2 1 1\n"  // a port on a net of no name
                              "I 4 pwr 1 400 400 0 1\n"              // a power symbol of no net name
                              "I 5 anno 1 500 500 0 1\n"             // drawing of two parts
                              "N 1\nJ 100 100 1\nJ 200 100 2\nS 1 2\nL 150 100 10 0 3 0 1 0 CLK\n"
                              "N 2\nJ 300 300 1\nJ 300 400 2\nS 1 2\n"
                              "N 3\nJ 0 0 1\nS 1 7\n"
                              "a 0 0 5 0 10 0\n"
                              "E\n";
    const std::string folder = Project("left", {{"s.1", sheet}});
    WriteFile(folder + "sym/pwr.1", "V 53\nK 1 pwr\nY 4\nD 0 0 10 10\nP 1 0 0 0 10 0 2 0\nE\n");
    WriteFile(folder + "sym/anno.1", "V 53\nK 1 anno\nY 3\nD 0 0 10 10\nU 0 0 10 0 1 0 PARTS=2\nP 1 0 0 10 0 0 2 0\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    ImportInto(folder, log.get());
    const char* const expected[] = {
        "W:Unable to read symbol - nosuch (instance 1 on sheet s.1): left out",
        "W:Unable to read symbol - IN (instance 2 on sheet s.1): left out; it is a port of the built-in library, which "
        "the project does not hold: net CLK gets no port from it",
        "W:Port symbol inport (instance 3 on sheet s.1) left out: its net has no name to give a port",
        "W:Power symbol pwr (instance 4 on sheet s.1) left out: it has no pin or no net name (NETNAME or label)",
        "W:Unable to translate symbol - anno.1 (instance 5 on sheet s.1): left out",
        "W:A wire segment of net 3 on sheet s.1 left out: the net has no junction 7",
        "W:Record \"arc\" of sheet s.1 left out: it makes no host object (an arc of no radius, or no host object of "
        "its kind)",
    };
    for (const char* line : expected) EXPECT_TRUE(log->Has(line)) << line << "\n" << log->All();
}

// The nets the saved sheet of the real project implies are the file's own:
// the junctions of each N record are joined, and no two records are; where
// three segments meet at a junction of the file, three wire ends meet on
// the sheet, which the host marks with its own junction.
TEST_F(GableProject, TheRealSheetJoinsWhatItsNetsJoinAndNothingMore) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake";
    QUORIN_NEED_REALDATA(real);
    fs::copy(real, work_ + "HarlemShake", fs::copy_options::recursive);
    ComPtr<RecordingLog> log = NewLog();
    const std::string target = ImportInto(work_ + "HarlemShake", log.get());
    TDxSheet file;
    TDxReader reader;
    ASSERT_TRUE(reader.ReadFile(real + "/sch/HarlemShakeDetector.1", nullptr, &file));
    ASSERT_GT(file.Nets.size(), 1u);
    WithConnections(target + "HarlemShakeDetector.1.SchDoc", [&](const SheetConnections& sheet) {
        std::map<int, int32_t> netOfGroup;
        int tJoins = 0;
        for (const auto& net : file.Nets) {
            std::set<int> groups;
            for (const auto& j : net->Junctions)
                groups.insert(sheet.GroupAt({static_cast<int32_t>(j->Position.X * 100000),
                                             static_cast<int32_t>(j->Position.Y * 100000)}));
            ASSERT_EQ(groups.size(), 1u) << "net " << net->NetId;
            EXPECT_NE(*groups.begin(), -1) << "net " << net->NetId;
            const auto [at, fresh] = netOfGroup.emplace(*groups.begin(), net->NetId);
            EXPECT_TRUE(fresh) << "nets " << at->second << " and " << net->NetId << " are joined";
            std::map<int32_t, int> ends;
            for (const auto& segment : net->Segments) ++ends[segment->First], ++ends[segment->Second];
            for (const auto& [number, count] : ends) {
                if (count < 3) continue;
                ++tJoins;
                const TDxJunction* j = net->FindJunction(number);
                EXPECT_GE(sheet.EndsAt({static_cast<int32_t>(j->Position.X * 100000),
                                        static_cast<int32_t>(j->Position.Y * 100000)}),
                          count)
                    << "net " << net->NetId << " junction " << number;
            }
        }
        EXPECT_GT(tJoins, 0);
    });
    EXPECT_FALSE(Contains(log->All(), " meet at ")) << log->All();
}

// The instances of a symbol share one reading of it, and what an instance's
// attributes change of it goes back once the instance is built; one of
// another scale reads it afresh. Each instance logs what reading the symbol
// logs, once, as a reading of its own would.
TEST_F(GableProject, InstancesShareTheirSymbolAndGiveBackWhatTheyChange) {
    std::string sheet = std::string(kHead) + "D 0 0 1700 1100\n";
    auto place = [&](int id, const std::string& scale, const std::string& attributes) {
        sheet += "I " + std::to_string(id) + " odd 1 " + std::to_string(100 * id) + " 100 " +
                 (id == 3 ? "5 " : "0 ") + scale + "\nA 0 0 10 0 3 3 REFDES=U" + std::to_string(id) + "\n" + attributes;
    };
    place(1, "1", "");
    place(2, "1", "A 0 0 10 0 3 3 PINSWAP=(A,B)\nA 0 0 10 0 3 3 NC=7\n");
    place(3, "1", "");  // mirrored, after the one that changed the symbol
    place(4, "2", "");
    sheet += "E\n";
    const std::string folder = Project("shared", {{"s.1", sheet}});
    // Its line "P 3" cannot be read.
    WriteFile(folder + "sym/odd.1", "V 53\nK 1 odd\nY 1\nD 0 0 40 20\nU 20 30 10 0 1 3 REFDES=U?\n"
                                    "P 1 0 10 10 10 0 2 0\nL 12 10 8 0 1 0 1 0 A\nA 5 12 8 0 1 3 #=1\n"
                                    "P 2 40 10 30 10 0 3 0\nL 28 10 8 0 7 0 1 0 B\nA 35 12 8 0 1 3 #=2\nP 3\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    TDxSCHFile file(folder);
    file.Analyze(nullptr);
    const std::string target = work_ + "out/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    const TDxFileCache& files = file.Project->IniFile.SymbolFiles;
    // The analysis, the shared reading, the scaled instance's own, and the
    // library's look and reading.
    EXPECT_EQ(files.UseCount(file.Project->IniFile.GetSymbolFolder("") + "/odd.1"), 1 + 1 + 1 + 2);
    size_t unread = 0;
    for (const std::string& line : log->Lines) unread += line.rfind("E:Unable to parse line 13 ", 0) == 0;
    EXPECT_EQ(unread, 4u + 1u) << log->All();  // each instance, and the library
    const std::string dump = Dump(target + "s.1.SchDoc");
    // Only U2 swaps its pins and has the hidden pin 7.
    std::map<std::string, std::string> components;
    std::string current;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Text=\"U");
        if (line.find("Name=\"Designator\"") != std::string::npos && at != std::string::npos)
            current = line.substr(at + 6, 2);
        if (!current.empty()) components[current] += line + "\n";
    }
    ASSERT_EQ(components.size(), 4u) << dump;
    for (const auto& [designator, text] : components) {
        const bool changed = designator == "U2";
        EXPECT_EQ(Contains(text, "SwapId_Pin=\"ODD.1:1\""), changed) << designator << "\n" << text;
        EXPECT_EQ(Contains(text, "Designator=\"7\""), changed) << designator << "\n" << text;
    }
}

// The symbols of a heterogeneous group are listed and read once in a
// translation however often the group is placed, and every placement gets
// the whole group.
TEST_F(GableProject, AHeterogeneousGroupIsReadOnceForAllItsPlacements) {
    std::string sheet = std::string(kHead) + "D 0 0 1700 1100\n";
    for (int i = 1; i <= 3; ++i)
        sheet += "I " + std::to_string(i) + " u1 1 " + std::to_string(100 * i) + " 100 " + std::to_string(i) +
                 " 1\nA 0 0 10 0 3 3 REFDES=U" + std::to_string(i) + "\n" + (i == 2 ? "A 0 0 10 0 3 3 PKG_TYPE=SO8\n" : "");
    sheet += "E\n";
    const std::string folder = Project("hetero", {{"s.1", sheet}});
    WriteFile(folder + "sym/u1.1", "V 53\nY 1\nU 0 0 10 0 1 0 HETERO=U,U1,U2\nU 0 0 10 0 1 0 PARTS=2\n"
                                   "P 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=1,2\nE\n");
    WriteFile(folder + "sym/u2.1", "V 53\nY 1\nU 0 0 10 0 1 0 HETERO=U,U1,U2\nP 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=3\n"
                                   "c 0 0 1\nE\n");
    ComPtr<RecordingLog> log = NewLog();
    TDxSCHFile file(folder);
    file.Analyze(nullptr);
    const std::string target = work_ + "out/";
    fs::create_directories(target);
    file.Import(nullptr, log.get(), target, nullptr);
    const TDxFileCache& files = file.Project->IniFile.SymbolFiles;
    // One reading in the translation; the library opens it and reads it.
    EXPECT_EQ(files.UseCount(file.Project->IniFile.GetSymbolFolder("") + "/u2.1"), 1 + 2);
    const std::string dump = Dump(target + "s.1.SchDoc");
    EXPECT_EQ(LinesWithBoth(dump, "LibReference=\"U\"", "PartCount=3"), 3u) << dump;
    // What the second placement's attribute gave its symbol stays with it.
    EXPECT_EQ(LinesWithBoth(dump, "Name=\"PKG_TYPE\"", "Text=\"SO8\""), 1u) << dump;
}

}  // namespace
