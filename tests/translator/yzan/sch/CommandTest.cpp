// `quorin import` of Y-ZAN schematics through the real program, with
// Bastion and Lintel in its System folder, and the saved documents read back
// with `quorin dump`.
#include <filesystem>
#include <set>
#include <sstream>

#include "BastionTestHelper.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

// Every file and folder below root, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root).string());
    return paths;
}

// The lines of a dump that begin (after their indent) with the word.
std::vector<std::string> LinesOf(const std::string& dump, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, word.size() + 1, word + " ") == 0) lines.push_back(line);
    }
    return lines;
}

class LintelCommand : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
        out_ = work_ + "out/";
    }
    std::string Dump(const std::string& path) {
        const Outcome dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << ": " << dump.err;
        return dump.out;
    }
    std::string out_;
};

TEST_F(LintelCommand, ADemoDesignBecomesAProjectWithATopSheetAndOneDocumentPerSheet) {
    const std::string demo = WorkCopy("sch/DEMO.SCH");
    const Outcome run = Quorin({"import", demo, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported DEMO.PrjPcb/";
    EXPECT_TRUE(Contains(run.out, "  Project: " + folder + "DEMO.PrjPcb\n")) << run.out;
    for (const char* document : {"First_Sheet.SchDoc", "Main.SchDoc", "Power_Supply_2.SchDoc", "DEMO.LOG"})
        EXPECT_TRUE(Contains(run.out, std::string("  Document: ") + folder + document + "\n")) << run.out;
    for (const std::string& path : Tree(folder)) EXPECT_NE(fs::path(path).extension(), ".SchLib") << path;

    const std::string project = Dump(folder + "DEMO.PrjPcb");
    EXPECT_TRUE(Contains(project, "Document Main.SchDoc (SCH)\n")) << project;
    EXPECT_FALSE(Contains(project, "SCHLIB")) << project;
    EXPECT_TRUE(Contains(project, "Connectivity A=True B=True C=3")) << project;

    // The top sheet: one 1000 mil sheet symbol per sheet, 2000 mil apart,
    // named by the sheet with its file below the name.
    const std::string top = Dump(folder + "First_Sheet.SchDoc");
    const std::vector<std::string> symbols = LinesOf(top, "SheetSymbol");
    ASSERT_EQ(symbols.size(), 2u) << top;
    EXPECT_TRUE(Contains(symbols[0], "Location=(1000mil,5500mil) XSize=1000mil YSize=1000mil")) << symbols[0];
    EXPECT_TRUE(Contains(symbols[1], "Location=(3000mil,5500mil)")) << symbols[1];
    EXPECT_EQ(LinesOf(top, "SheetName").size(), 2u);
    EXPECT_TRUE(Contains(top, "SheetName Location=(3000mil,5700mil) Text=\"Power_Supply_2\"")) << top;
    EXPECT_TRUE(Contains(top, "SheetFileName Location=(3000mil,5600mil) Text=\"Power_Supply_2.SchDoc\"")) << top;
    EXPECT_TRUE(Contains(top, "CustomX=11000mil CustomY=8500mil")) << top;
    EXPECT_TRUE(Contains(top, "BorderOn=True TitleBlockOn=True ReferenceZonesOn=True")) << top;

    // Each sheet as its title sheet sets it up: the design's for the first,
    // its own for the second (border off, zones 4 by 6, order number 2).
    struct Sheet {
        const char* file;
        const char* border;
        const char* zones;
        const char* number;
    } const sheets[] = {
        {"Main.SchDoc", "BorderOn=True", "CustomXZones=8 CustomYZones=4", "1"},
        {"Power_Supply_2.SchDoc", "BorderOn=False", "CustomXZones=4 CustomYZones=6", "2"},
    };
    for (const Sheet& s : sheets) {
        const std::string dump = Dump(folder + s.file);
        EXPECT_TRUE(Contains(dump, "Sheet size 11000mil x 8500mil")) << dump;
        EXPECT_TRUE(Contains(dump, s.border)) << s.file << dump;
        EXPECT_TRUE(Contains(dump, s.zones)) << s.file << dump;
        EXPECT_TRUE(Contains(dump, "TitleBlockOn=False")) << dump;
        EXPECT_TRUE(Contains(dump, "UseCustomMargin=True CustomMarginWidth=200mil")) << dump;
        EXPECT_TRUE(Contains(dump, "SnapGridSize=50mil")) << dump;
        EXPECT_TRUE(Contains(dump, "SystemFont=2 (Arial 8)")) << dump;
        EXPECT_TRUE(Contains(dump, std::string("Name=\"SheetNumber\" Text=\"") + s.number + "\"")) << dump;
        EXPECT_TRUE(Contains(dump, "Name=\"SheetTotal\" Text=\"2\"")) << dump;
        EXPECT_TRUE(Contains(dump, std::string("Name=\"DocumentName\" Text=\"") + s.file + "\"")) << dump;
    }
    const std::string log = ReadFile(folder + "DEMO.LOG");
    EXPECT_TRUE(Contains(log, "Section : Generating SCH Sheet - Main.SchDoc\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Section : Analyzing SCH Sheet - Power_Supply_2.SchDoc\r\n")) << log;
}

TEST_F(LintelCommand, OneSheetMakesNoTopSheetAndAModuleMakesTheDesignHierarchical) {
    const Outcome one = Quorin({"import", WorkCopy("sch/one_sheet.SCH"), "--out", out_});
    ASSERT_EQ(one.exitCode, 0) << one.out << one.err;
    const std::string folder = out_ + "Imported one_sheet.PrjPcb/";
    EXPECT_TRUE(Exists(folder + "Only_Sheet.SchDoc"));
    EXPECT_FALSE(Exists(folder + "First_Sheet.SchDoc"));
    // Millimetre files: the workspace in host units and the sheet in mm.
    const std::string sheet = Dump(folder + "Only_Sheet.SchDoc");
    EXPECT_TRUE(Contains(sheet, "Sheet size 11000mil x 8500mil")) << sheet;
    EXPECT_TRUE(Contains(sheet, "UnitSystem=1")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Name=\"SheetNumber\" Text=\"3\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "BorderOn=False TitleBlockOn=False ReferenceZonesOn=False")) << sheet;

    const Outcome hierarchical = Quorin({"import", WorkCopy("sch/hierarchical.SCH"), "--out", out_});
    ASSERT_EQ(hierarchical.exitCode, 0) << hierarchical.out << hierarchical.err;
    const std::string project = Dump(out_ + "Imported hierarchical.PrjPcb/hierarchical.PrjPcb");
    EXPECT_TRUE(Contains(project, "Connectivity A=False B=False C=0")) << project;
    EXPECT_FALSE(Contains(project, "First_Sheet")) << project;
    // The module becomes a sheet symbol naming its sheet's document; drawn
    // by its one 300 mil pin only (at x + 400 mil, pointing down), it is
    // widened to 1000 mil.
    const std::string top = Dump(out_ + "Imported hierarchical.PrjPcb/Top.SchDoc");
    EXPECT_TRUE(Contains(top, "SheetSymbol Location=(2400mil,3000mil) XSize=1000mil YSize=300mil")) << top;
    EXPECT_TRUE(Contains(top, "SheetFileName Location=(2400mil,3000mil) Text=\"FILTER.SchDoc\"")) << top;
    EXPECT_FALSE(Contains(top, "Component ")) << top;
    const std::string log = ReadFile(out_ + "Imported hierarchical.PrjPcb/hierarchical.LOG");
    EXPECT_FALSE(Contains(log, "Module [M1]")) << log;
}

// With the converter, a binary schematic is translated into a temporary
// ASCII file, imported, and the temporary file goes again.
TEST_F(LintelCommand, ABinarySchematicIsTranslatedAndImported) {
    fs::copy_file(BASTION_FAKE_CONVERTER, system_ + "YzanB2A.dll");
    const std::string text = ReadFile(Fixture("sch/DEMO.SCH"));
    WriteFile(work_ + "binary.SCH", "\x01\x02YZANBIN\r\n" + text.substr(text.find(' ') + 1));
    const auto temporaries = [] {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            n += entry.path().filename().string().rfind("binary.ascii", 0) == 0 ? 1 : 0;
        return n;
    };
    const size_t before = temporaries();
    const Outcome run = Quorin({"import", work_ + "binary.SCH", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Exists(out_ + "Imported binary.PrjPcb/Power_Supply_2.SchDoc"));
    EXPECT_TRUE(Contains(Dump(out_ + "Imported binary.PrjPcb/First_Sheet.SchDoc"), "Text=\"Main.SchDoc\""));
    EXPECT_EQ(temporaries(), before);
}

TEST_F(LintelCommand, EveryCutOfTheDemoImportsAsFarAsItGoesAndWritesOnlyItsFolder) {
    const std::string text = ReadFile(Fixture("sch/DEMO.SCH"));
    Quorin({"--help"});  // the captured output files exist from a first run
    const std::set<std::string> before = Tree(root_);
    std::vector<std::string> cuts;
    for (size_t length = 0; length < text.size(); length += 97) cuts.push_back(text.substr(0, length));
    size_t imported = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const std::string name = "cut" + std::to_string(i) + ".SCH";
        WriteFile(work_ + name, cuts[i]);
        const Outcome run = Quorin({"import", work_ + name, "--out", out_});
        // Either declined with a message or imported; never a crash.
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << name << run.out << run.err;
        if (run.exitCode == 1) {
            // The empty cut is refused as empty before any importer is asked;
            // a cut inside the header is not recognised, and one that ends
            // before the first sheet writes no document.
            EXPECT_TRUE(cuts[i].empty() ? Contains(run.err, "is empty: there is nothing to import")
                                        : Contains(run.err, "no importer recognises this file") ||
                                              Contains(run.err, "the import wrote no document"))
                << name << run.err;
            continue;
        }
        ++imported;
        const std::string log = ReadFile(out_ + "Imported cut" + std::to_string(i) + ".PrjPcb/cut" +
                                         std::to_string(i) + ".LOG");
        EXPECT_TRUE(Contains(log, "Error   : Unexpected End Of File\r\n")) << name << log;
    }
    EXPECT_GE(imported, 3u);  // the cuts after the first sheet number
    for (const std::string& path : Tree(root_)) {
        if (before.count(path) || path.rfind("work/out", 0) == 0 || path.rfind("work/cut", 0) == 0 ||
            path.rfind("home", 0) == 0)
            continue;
        ADD_FAILURE() << "written outside the output folder: " << path;
    }
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelLibraryCommand : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// The lines of a dump that hold every one of the texts.
std::vector<std::string> LinesWith(const std::string& dump, std::vector<std::string> texts) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
        if (all) lines.push_back(line);
    }
    return lines;
}

// The dump of one component: its line and the indented lines below it.
std::string ComponentDump(const std::string& dump, const std::string& libReference) {
    const size_t at = dump.find("LibReference=\"" + libReference + "\"");
    if (at == std::string::npos) return std::string();
    size_t end = dump.find("\nComponent ", at);
    const size_t log = dump.find("\nYZAN", at);
    return dump.substr(at, std::min(end, log) - at);
}

TEST_F(LintelLibraryCommand, ALibraryBecomesASchematicLibraryWithPartsPinsAndDrawnSymbols) {
    const std::string lib = WorkCopy("sch/SMALL.LIA");
    const Outcome run = Quorin({"import", lib, "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = work_ + "out/Imported SMALL.LIA/";
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "SMALL.SchLib\n")) << run.out;
    const Outcome dumped = Quorin({"dump", folder + "SMALL.SchLib"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const std::string dump = dumped.out;

    // The Link definition makes no component and the default one is gone.
    EXPECT_TRUE(Contains(dump, "in 3 components")) << dump;
    EXPECT_FALSE(Contains(dump, "Component_1")) << dump;
    EXPECT_FALSE(Contains(dump, "JUMPER")) << dump;
    EXPECT_TRUE(Contains(dump, "Sheet size 20000mil x 20400mil")) << dump;

    // The 7400: two parts drawn from NAND, its DeMorgan symbol of another
    // pin count dropped (one display mode left), its common power pin once,
    // of part 0, and its pin of no part below the symbol.
    const std::string gate = ComponentDump(dump, "7400");
    ASSERT_FALSE(gate.empty()) << dump;
    EXPECT_TRUE(Contains(gate, "PartCount=2 CurrentPartID=1 DisplayModeCount=1")) << gate;
    EXPECT_TRUE(Contains(gate, "Aliases=[\"7400_OLD\"]")) << gate;
    // Attributes: the description, parameters hidden, lines made one.
    EXPECT_TRUE(Contains(gate, "ComponentDescription=\"Quad NAND\"")) << gate;
    EXPECT_EQ(LinesWith(gate, {"Parameter ", "Name=\"Value\" Text=\"74 HC00\"", "IsHidden=True"}).size(), 1u) << gate;
    EXPECT_EQ(LinesWith(gate, {"Parameter ", "Name=\"Maker\" Text=\"\"", "IsHidden=True"}).size(), 1u) << gate;
    EXPECT_EQ(LinesWith(gate, {"Parameter ", "Name=\"RefDes\""}).size(), 0u) << gate;
    EXPECT_EQ(LinesWith(gate, {"Line ", "OwnerPartId=1 OwnerPartDisplayMode=0"}).size(), 2u) << gate;
    EXPECT_EQ(LinesWith(gate, {"Line ", "OwnerPartId=2 OwnerPartDisplayMode=0"}).size(), 2u) << gate;
    // A line's location is its last point, its corner the first; a line of
    // three points runs from the first to the third.
    EXPECT_EQ(LinesWith(gate, {"Line ", "Location=(0mil,150mil)", "Corner=(0mil,-50mil)", "LineWidth=1"}).size(), 2u);
    EXPECT_EQ(LinesWith(gate, {"Line ", "Location=(200mil,-50mil)", "Corner=(0mil,150mil)", "LineWidth=3"}).size(), 2u);
    struct PinCase {
        const char* designator;
        const char* expected;
    } const pins[] = {
        {"1", "Location=(0mil,100mil) Name=\"A\" Designator=\"1\" Description=\"\" PinLength=200mil Orientation=2"},
        {"2", "Name=\"B\" Designator=\"2\" Description=\"\" PinLength=300mil Orientation=2"},
        {"3", "Location=(300mil,50mil) Name=\"Y\" Designator=\"3\" Description=\"\" PinLength=300mil Orientation=0"},
        {"6", "Location=(300mil,50mil) Name=\"Y\" Designator=\"6\""},
        {"14", "Location=(100mil,200mil) Name=\"VCC\" Designator=\"14\" Description=\"\" PinLength=300mil Orientation=1"},
        {"7", "Location=(400mil,0mil) Name=\"GND\" Designator=\"7\" Description=\"\" PinLength=300mil Orientation=3"},
        // Decorations and display switches; a pin without pinDisplay shows
        // its designator and hides its name.
        {"1", "ShowName=False ShowDesignator=True"},
        {"1", "Symbol_Inner=0 Symbol_Outer=0 Symbol_InnerEdge=0 Symbol_OuterEdge=0"},
        {"2", "Symbol_Inner=32 Symbol_Outer=0 Symbol_InnerEdge=3 Symbol_OuterEdge=1"},
        {"3", "ShowName=True ShowDesignator=False"},
        {"3", "Symbol_Inner=0 Symbol_Outer=33 Symbol_InnerEdge=0 Symbol_OuterEdge=0"},
        {"6", "Symbol_Inner=0 Symbol_Outer=33"},
    };
    for (const PinCase& c : pins) {
        const auto found = LinesWith(gate, {"Pin ", std::string("Designator=\"") + c.designator + "\""});
        ASSERT_EQ(found.size(), 1u) << c.designator << gate;
        EXPECT_TRUE(Contains(found[0], c.expected)) << found[0];
    }
    EXPECT_TRUE(Contains(LinesWith(gate, {"Designator=\"1\""})[0], "Electrical=0")) << gate;
    EXPECT_TRUE(Contains(LinesWith(gate, {"Designator=\"3\""})[0], "Electrical=2")) << gate;
    const std::string vcc = LinesWith(gate, {"Designator=\"14\""})[0];
    EXPECT_TRUE(Contains(vcc, "Electrical=7")) << vcc;
    EXPECT_TRUE(Contains(vcc, "OwnerPartId=0 OwnerPartDisplayMode=0")) << vcc;
    EXPECT_EQ(LinesWith(gate, {"Pin "}).size(), 8u) << gate;

    // numParts 0: part count 0, every pin in the row of pins of no part.
    const std::string power = ComponentDump(dump, "PWR");
    EXPECT_TRUE(Contains(power, "PartCount=0")) << power;
    EXPECT_TRUE(Contains(power, "Aliases=[\"POWER\"]")) << power;  // the later entry, names without case
    EXPECT_EQ(LinesWith(power, {"Parameter ", "Name=\"Value\" Text=\"\"", "IsHidden=True"}).size(), 1u) << power;
    EXPECT_TRUE(Contains(power, "Location=(400mil,0mil) Name=\"V+\" Designator=\"1\"")) << power;
    EXPECT_TRUE(Contains(power, "Location=(500mil,0mil) Name=\"V-\" Designator=\"2\"")) << power;

    // No header: one part; its pin no symbol draws is kept, and logged.
    const std::string headless = ComponentDump(dump, "NOHEAD");
    EXPECT_TRUE(Contains(headless, "PartCount=1")) << headless;
    EXPECT_TRUE(Contains(headless, "Location=(400mil,0mil) Name=\"X\" Designator=\"1\"")) << headless;
    EXPECT_TRUE(Contains(headless, "Electrical=1")) << headless;

    const std::string log = ReadFile(folder + "SMALL.LOG");
    EXPECT_TRUE(Contains(log, "Component [7400] - no symbol definition found for attached symbol name [NAND_D] that "
                              "has the same number of pins : symbol definition pins [3] <> attached symbol pins [4]."))
        << log;
    EXPECT_TRUE(Contains(log, "Component [NOHEAD] has no component header")) << log;
    EXPECT_TRUE(Contains(log, "Component [NOHEAD] - pin [1] is drawn by no symbol of part [1]")) << log;
    EXPECT_FALSE(Contains(log, "Skipping Token")) << log;
}

TEST_F(LintelLibraryCommand, EveryCutOfTheLibraryImportsAsFarAsItGoesWithoutACrash) {
    const std::string text = ReadFile(Fixture("sch/SMALL.LIA"));
    size_t imported = 0;
    for (size_t length = 0, i = 0; length < text.size(); length += 233, ++i) {
        const std::string name = "cut" + std::to_string(i) + ".LIA";
        WriteFile(work_ + name, text.substr(0, length));
        const Outcome run = Quorin({"import", work_ + name, "--out", work_ + "out/"});
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << name << run.out << run.err;
        const std::string schLib = work_ + "out/Imported " + name + "/cut" + std::to_string(i) + ".SchLib";
        if (run.exitCode != 0 || !Exists(schLib)) continue;
        ++imported;
        const Outcome dump = Quorin({"dump", schLib});
        EXPECT_EQ(dump.exitCode, 0) << name << dump.err;
    }
    EXPECT_GE(imported, 1u);
}

TEST_F(LintelLibraryCommand, AnExistingSchematicLibraryInTheOutputFolderIsKept) {
    const std::string lib = WorkCopy("sch/SMALL.LIA");
    const std::string folder = work_ + "out/Imported SMALL.LIA/";
    fs::create_directories(folder);
    WriteFile(folder + "SMALL.SchLib", "the user's own library");
    const Outcome run = Quorin({"import", lib, "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(folder + "SMALL.SchLib"), "the user's own library");
    // The import goes to a folder of its own beside it.
    EXPECT_TRUE(Contains(run.out, "  Document: " + work_ + "out/Imported (1) SMALL.LIA/SMALL.SchLib\n")) << run.out;
}

}  // namespace
