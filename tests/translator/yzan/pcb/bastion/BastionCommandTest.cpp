// Bastion in the real host: `quorin import` of a Y-ZAN library and design,
// and the library process run by name, with the saved documents read back
// by `quorin dump`.
#include <filesystem>

#include "BastionTestHelper.h"
#include "YZANImptPreference.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

class BastionCommand : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    std::string out_;
};

const char* const kFootprints =
    "RES400_1\nDIP8_1_OPAMP(Primary)\nDIP8_1_OPAMP(Alt)\nDIP8_1_Primary\nDIP8_1_Alt\nSOT23\n";

// The footprint names (patterns) of the components in a dump, one a line.
std::string FootprintsOf(const std::string& dump) {
    std::string names;
    size_t start = 0;
    for (size_t end = dump.find('\n'); end != std::string::npos; start = end + 1, end = dump.find('\n', start)) {
        const std::string line = dump.substr(start, end - start);
        const size_t pattern = line.find(" Pattern=\"");
        if (line.find("Component #") == std::string::npos || pattern == std::string::npos) continue;
        const size_t from = pattern + 10;
        names += line.substr(from, line.find('"', from) - from) + "\n";
    }
    return names;
}

TEST_F(BastionCommand, ImportsALibraryIntoASavedPcbLibrary) {
    const std::string library = WorkCopy("library.lia");
    const Outcome run = Quorin({"import", library, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // As the wizard imports a library: a folder named after the whole file
    // name and an integrated-library project in it.
    const std::string folder = out_ + "Imported library.lia/";
    EXPECT_TRUE(Contains(run.out, "  Importer: YZAN\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Project: " + folder + "library.LibPkg\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "library.PcbLib\n")) << run.out;
    EXPECT_FALSE(Exists(out_ + "Imported library.PrjPcb"));
    const Outcome package = Quorin({"dump", folder + "library.LibPkg"});
    for (const char* document : {"library.PcbLib", "library.LOG"})
        EXPECT_TRUE(Contains(package.out, document)) << document << " in " << package.out << package.err;
    const Outcome dump = Quorin({"dump", folder + "library.PcbLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(FootprintsOf(dump.out), kFootprints) << dump.out;
    const std::string log = ReadFile(folder + "library.LOG");
    EXPECT_EQ(log.rfind("YZAN Importer Log\r\nProject : library.LibPkg\r\n", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, "PCB Library - library.PcbLib")) << log;
    // Without the schematic loader the symbols are skipped, and the log says so.
    EXPECT_TRUE(Contains(log, "Section : SCH Library - library.SchLib\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Warning : The symbols are not imported: the Y-ZAN schematic loader is not installed"))
        << log;
    EXPECT_TRUE(Contains(log, "Warning : Component LOGO does not have PCB footprint definition and will be skipped"))
        << log;
}

TEST_F(BastionCommand, ADatabaseLibraryGoesIntoTheFreeDocuments) {
    // The user's options: libraries become database libraries. (The host is
    // started once only to settle the settings folder; the plug-in it loads
    // saves its own options when it stops.)
    StartHost();
    StopHost();
    InitYZANImptPreferenceUnit();
    YZANImptPreference()->Importer.OutputLibType = 2;
    FinalizeYZANImptPreferenceUnit();

    const std::string library = WorkCopy("library.lia");
    const Outcome run = Quorin({"import", library, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported library.lia/";
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "library.PcbLib\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Project: (free documents)\n")) << run.out;
    EXPECT_TRUE(Exists(folder + "library.PcbLib"));
    EXPECT_FALSE(Exists(folder + "library.LibPkg"));
    const std::string log = ReadFile(folder + "library.LOG");
    EXPECT_EQ(log.rfind("YZAN Importer Log\r\n", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, "PCB Library - library.PcbLib")) << log;
    EXPECT_FALSE(Contains(log, "Project : library.LibPkg")) << log;
    EXPECT_FALSE(Contains(log, "Import failed")) << log;
}

TEST_F(BastionCommand, ImportsADesignIntoASavedBoard) {
    const std::string board = WorkCopy("bastion/board.pcb");
    const Outcome run = Quorin({"import", board, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported board.PrjPcb/";
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "board.PcbDoc\n")) << run.out;
    const Outcome project = Quorin({"dump", folder + "board.PrjPcb"});
    EXPECT_TRUE(Contains(project.out, "Document board.PcbDoc")) << project.out << project.err;
    const Outcome dump = Quorin({"dump", folder + "board.PcbDoc"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    // The design's layers, nets, via and tracks, in host units (mil x 10000).
    for (const char* part :
         {"Layer TopLayer: Name=\"Top\"", "Layer BottomLayer: Name=\"Bottom\"", "Layer TopOverlay: Name=\"Top Silk\"",
          "Vias (1)\n  Via #2 Layer=MultiLayer Net=(Net #5 \"GND\") X=15000000 Y=10000000 HoleSize=150000",
          "Tracks (2)\n  Track #3 Layer=TopLayer Net=(Net #5 \"GND\") X=10000000 Y=20000000 X2=15000000 Y2=10000000 "
          "Width=120000",
          "  Track #4 Layer=BottomLayer Net=(Net #6 \"VCC\") X=14000000 Y=20000000 X2=14000000 Y2=30000000 Width=200000",
          "Nets (2)\n  Net #5 Name=\"GND\"", "  Net #6 Name=\"VCC\"",
          // The placed pattern R1: a component with its designator, value,
          // footprint and both pads on the nets of the netlist.
          "Components (1)\n  Component #7 Layer=TopLayer X=20000000 Y=30000000 Rotation=0.0",
          "NameText=(Text #11 \"R1\") CommentText=(Text #12 \"10k\") Pattern=\"RES400\"",
          "Pad #8 Name=\"1\" Layer=MultiLayer Net=(Net #5 \"GND\") X=20000000 Y=30000000",
          "Pad #9 Name=\"2\" Layer=MultiLayer Net=(Net #6 \"VCC\") X=24000000 Y=30000000"})
        EXPECT_TRUE(Contains(dump.out, part)) << part << "\nin\n" << dump.out;
    // The project's log is the Y-ZAN report (not the framework's), with the
    // file's outer section "Document - <path>" and its load and import messages.
    const std::string log = ReadFile(folder + "board.LOG");
    EXPECT_EQ(log.rfind("YZAN Importer Log\r\nProject : board.PrjPcb\r\n\r\nSection : Document - " + board + "\r\n", 0),
              0u)
        << log;
    EXPECT_TRUE(Contains(log, "    Section : Import Messages\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Importer Log Report")) << log;
    EXPECT_FALSE(Contains(log, "Skipping Token")) << log;
}

// A file it does not import is refused; a netlist, which it knows but which
// builds no document, with what it is and what to import instead. Nothing
// is written for any of them.
TEST_F(BastionCommand, FilesItDoesNotImportAreRefused) {
    struct Case {
        const char* fixture;
        const char* reason;
    } const cases[] = {
        {"bastion/nets.net",
         "not a valid file for YZAN: a Y-ZAN netlist file is not imported on its own: it holds nets and component instances but no board or "
         "library to place them on; import the Y-ZAN PCB design (.PCB) whose netlist it is"},
        {"bastion/binary.pcb", "no importer recognises this file"},
        {"bastion/lower-header.pcb", "no importer recognises this file"},
        // A netlist that names a schematic design is no Y-ZAN netlist.
        {"bastion/netlist-with-schematic.net", "no importer recognises this file"},
    };
    for (const Case& c : cases) {
        const std::string path = WorkCopy(c.fixture);
        const Outcome run = Quorin({"import", path, "--out", out_});
        EXPECT_EQ(run.exitCode, 1) << c.fixture;
        EXPECT_EQ(run.err, "quorin import: " + path + ": " + c.reason + "\n") << c.fixture;
        EXPECT_FALSE(Exists(out_ + "Imported " + fs::path(path).stem().string() + ".PrjPcb")) << c.fixture;
    }
}

// A design without its design header is refused with what it is and what to
// do, not as a file no importer knows; nothing is written.
TEST_F(BastionCommand, ADesignWithoutItsHeaderIsRefusedWithTheReason) {
    const std::string path = WorkCopy("bastion/design-without-header.pcb");
    const Outcome run = Quorin({"import", path, "--out", out_});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_FALSE(Contains(run.err, "no importer recognises")) << run.err;
    EXPECT_TRUE(Contains(run.err, "quorin import: " + path + ": ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "a Y-ZAN PCB design without its \"pcbDesignHeader\" record is not imported: save "
                                  "the design again from Y-ZAN as an ASCII file"))
        << run.err;
    EXPECT_FALSE(Exists(out_ + "Imported design-without-header.PrjPcb/design-without-header.PcbDoc"));
}

// Files damaged by hand or found by fuzzing: each imports what it holds and
// its log says what was wrong; none crashes or leaves an empty project. One
// whose board holds nothing of it fails with the importer's reason, its
// empty board left for a look.
TEST_F(BastionCommand, DamagedDesignsImportWhatTheyHoldAndSayWhatIsWrong) {
    struct Case {
        const char* fixture;
        const char* logLine;
        bool nothingKept = false;
    } const cases[] = {
        {"damaged/yzan-self-referencing-pattern.pcb",
         "Error   : Pattern \"LOOP\" places itself (directly or through other patterns) at component R2 on line 12; "
         "the nested placement was skipped"},
        {"damaged/misspelt-pcbDesign-dropped-silently.pcb", "Warning - 1 : Skipping Token pc.Design On Line 13", true},
        {"damaged/misspelt-pcbDesign-dropped-silently.pcb",
         "Error   : The file holds no PCB design (no \"pcbDesign\" record was read); nothing was placed on the board", true},
        {"damaged/demo-board-cut-at-50pct-not-recognised.pcb",
         "Error   : Unexpected end of file On Line 27: the file is incomplete; what was read is kept", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string path = WorkCopy(c.fixture);
        const std::string name = fs::path(path).stem().string();
        const std::string folder = out_ + "Imported " + name + ".PrjPcb/";
        fs::remove_all(folder);
        const Outcome run = Quorin({"import", path, "--out", out_});
        ASSERT_EQ(run.exitCode, c.nothingKept ? 1 : 0) << run.out << run.err;
        if (c.nothingKept)
            EXPECT_EQ(run.err, "quorin import: " + path + ": nothing of the file was imported (every document is empty): "
                               "The file holds no PCB design (no \"pcbDesign\" record was read); nothing was placed "
                               "on the board\n");
        EXPECT_TRUE(Contains(ReadFile(folder + name + ".LOG"), c.logLine)) << ReadFile(folder + name + ".LOG");
        EXPECT_GT(fs::file_size(folder + name + ".PrjPcb"), 0u);
        EXPECT_EQ(Quorin({"dump", folder + name + ".PcbDoc"}).exitCode, 0);
    }
}

TEST_F(BastionCommand, TheLibraryProcessWritesALibraryAndItsLogAndKeepsAnEarlierLibrary) {
    const std::string library = WorkCopy("library.lia");
    const std::string target = work_ + "Parts.PcbLib";
    for (const char* written : {"Parts.PcbLib", "Parts (1).PcbLib"}) {
        const Outcome run = Quorin({"run", "LoadYZANPCB:LoadYZANPCBLibrary",
                                    "FileName=" + library + "|PCBLibPath=" + target + "|RunLoadOptionsDialog=False"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const Outcome dump = Quorin({"dump", work_ + written});
        EXPECT_EQ(FootprintsOf(dump.out), kFootprints) << written << "\n" << dump.out << dump.err;
    }
    const std::string log = ReadFile(work_ + "library.LOG");
    EXPECT_EQ(log.rfind("YZAN Importer Log\r\n", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, "Document Parts.PcbLib exists and is kept; the import is saved as Parts (1).PcbLib\r\n"))
        << log;
    EXPECT_TRUE(Contains(log, "Importing Library - " + library)) << log;

    // A file that is not a Y-ZAN file leaves the note in its log.
    const std::string other = work_ + "notes.lia";
    WriteFile(other, "nothing of the kind\n");
    const Outcome run = Quorin({"run", "LoadYZANPCB:LoadYZANPCBLibrary", "FileName=" + other + "|PCBLibPath=" +
                                                                             work_ + "Other.PcbLib"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(ReadFile(work_ + "notes.LOG"), "Unknown File Version")) << ReadFile(work_ + "notes.LOG");
}

TEST_F(BastionCommand, TheLibraryProcessSaysWhenItsLogCannotBeWritten) {
    const std::string library = WorkCopy("library.lia");
    fs::create_directories(work_ + "library.LOG");  // a folder where the log goes
    const Outcome run = Quorin({"run", "LoadYZANPCB:LoadYZANPCBLibrary", "FileName=" + library + "|PCBLibPath=" +
                                                                             work_ + "Parts.PcbLib|RunLoadOptionsDialog=False"});
    EXPECT_TRUE(Contains(run.out, "The log report " + work_ + "library.LOG could not be written.")) << run.out << run.err;
    EXPECT_TRUE(fs::is_directory(work_ + "library.LOG"));
}

TEST_F(BastionCommand, ABrokenLibraryKeepsWhatCouldBeReadAndSaysWhatWentWrong) {
    // A library cut off inside its first pattern: what came before it is
    // kept, which is the pattern's name and nothing the file drew, so the
    // import fails with the log's reason; the library stays for a look.
    const std::string truncated = WorkCopy("truncated.lia");
    const Outcome run = Quorin({"import", truncated, "--out", out_});
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.err, "quorin import: " + truncated + ": nothing of the file was imported (every document is empty): "
                       "Unexpected end of file On Line 36: the file is incomplete; what was read is kept\n");
    const std::string folder = out_ + "Imported truncated.lia/";
    const std::string log = ReadFile(folder + "truncated.LOG");
    EXPECT_TRUE(Contains(log, "Error   : Unexpected end of file On Line ")) << log;
    EXPECT_TRUE(Exists(folder + "truncated.PcbLib"));
    const Outcome dump = Quorin({"dump", folder + "truncated.PcbLib"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_TRUE(Contains(dump.out, "Footprints (1)\n  Component #2 Pattern=\"RES400\"\n")) << dump.out;

    // Nothing is written outside the output folder.
    for (const auto& entry : std::filesystem::directory_iterator(work_))
        EXPECT_TRUE(entry.path().filename() == "truncated.lia" || entry.path().filename() == "out") << entry.path();
}

}  // namespace
