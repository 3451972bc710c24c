// PADS files through `quorin import` and back through `quorin dump`, as a
// user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "PadsModel.h"
#include "PadsReader.h"
#include "QuorinProgram.h"
#include "road/PadsRoadDump.h"
#include "RealData.h"
#include "SheetNetlist.h"

namespace {

class PelmoraCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("QUORIN_HOME");
        root_ = (std::filesystem::path(home ? home : "/tmp") / ("pelmora-" + std::to_string(std::random_device{}())))
                    .string() +
                "/";
        std::filesystem::create_directories(root_ + "out");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    quorintest::QuorinRun Quorin(std::vector<std::string> args) const {
        return quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, std::move(args));
    }
    std::string Fixture(const std::string& name) const {
        return std::string(QUORIN_FIXTURES_DIR) + "/pads/" + name;
    }
    std::vector<std::string> FilesUnder(const std::string& folder) const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(folder)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.is_regular_file()) out.push_back(e.path().string());
        return out;
    }

    std::string root_;
};

TEST_F(PelmoraCommand, TheRealBoardImportsIntoASavedBoardWithItsProjectAndLog) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/pads_pcb/TMS1mmX19CarrierPADS9.5.asc";
    QUORIN_NEED_REALDATA(file);
    const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported TMS1mmX19CarrierPADS9.5.PrjPcb/";
    for (const char* name : {"TMS1mmX19CarrierPADS9.5.PcbDoc", "TMS1mmX19CarrierPADS9.5.PrjPcb",
                             "TMS1mmX19CarrierPADS9.5.LOG"})
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << name << "\n" << run.out;
    const quorintest::QuorinRun dump = Quorin({"dump", folder + "TMS1mmX19CarrierPADS9.5.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto records = padsroad::ParseDump(dump.out);
    EXPECT_EQ(padsroad::RecordsOf(records, "Component").size(), 373u);
    EXPECT_EQ(padsroad::RecordsOf(records, "Net").size(), 346u);
    // The file's layer names and copper thickness (51435 basic units, 1.35
    // mil) on the host layers, and the board unit of the file.
    EXPECT_NE(dump.out.find("Layer TopLayer: Name=\"Top\" CopperThickness=13500"), std::string::npos) << dump.out.substr(0, 900);
    EXPECT_NE(dump.out.find("Layer BottomLayer: Name=\"Bottom\" CopperThickness=13500"), std::string::npos);
    EXPECT_NE(dump.out.find("DisplayUnit=1"), std::string::npos);
    EXPECT_NE(dump.out.find("Board: CurrentLayer=KeepOutLayer"), std::string::npos) << dump.out.substr(0, 300);
    const std::string log = quorintest::ReadWholeFile(folder + "TMS1mmX19CarrierPADS9.5.LOG");
    EXPECT_NE(log.find("    Section : Load Messages\r\n"), std::string::npos) << log.substr(0, 600);
    EXPECT_NE(log.find("    Section : Import Messages\r\n"), std::string::npos);
    const quorintest::QuorinRun project = Quorin({"dump", folder + "TMS1mmX19CarrierPADS9.5.PrjPcb"});
    EXPECT_NE(project.out.find("TMS1mmX19CarrierPADS9.5.PcbDoc"), std::string::npos) << project.out;
}

TEST_F(PelmoraCommand, ADecalLibraryImportsIntoAPcbLibrary) {
    const quorintest::QuorinRun run = Quorin({"import", Fixture("decal_library_v4.d"), "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string library = root_ + "out/Imported decal_library_v4.PrjPcb/decal_library_v4.PcbLib";
    ASSERT_TRUE(std::filesystem::exists(library)) << run.out;
    const quorintest::QuorinRun dump = Quorin({"dump", library});
    const auto records = padsroad::ParseDump(dump.out);
    const padsroad::TDumpRecord sot = padsroad::FindRecord(records, "Component", "Pattern", "SOT23");
    ASSERT_FALSE(sot.Kind.empty()) << dump.out;
    EXPECT_EQ(padsroad::ChildrenOf(records, sot, "Pad").size(), 3u);
    // The footprints are the file's decals: the new library's own empty
    // footprint is gone.
    std::vector<std::string> patterns;
    for (const auto& c : padsroad::RecordsOf(records, "Component")) patterns.push_back(c.Get("Pattern"));
    EXPECT_EQ(patterns, (std::vector<std::string>{"BROKEN", "SOT23"})) << dump.out;
}

// A board whose routes ask for teardrops: the host's teardrop process runs
// once on the saved board, on the pads collected.
TEST_F(PelmoraCommand, TeardropsAreAddedByTheHostAfterTheTranslation) {
    const quorintest::QuorinRun run =
        Quorin({"import", Fixture("pcb_translate_parts_mils_v2005_2.asc"), "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const quorintest::QuorinRun dump = Quorin(
        {"dump", root_ + "out/Imported pcb_translate_parts_mils_v2005_2.PrjPcb/pcb_translate_parts_mils_v2005_2.PcbDoc"});
    EXPECT_NE(dump.out.find("TeardropRuns=\"AllPads=True|AllVias=True|Selected=False|Style=Track|Action=Add|Report=False|"
                            "Force=True\""),
              std::string::npos)
        << dump.out.substr(0, 600);
    int teardrops = 0;
    for (const auto& r : padsroad::ParseDump(dump.out)) teardrops += r.Get("Teardrop") == "1";
    EXPECT_EQ(teardrops, 1);
}

// Every PCB fixture imports into one board with the parts and signals the
// reader finds in it (parts without a decal make no component, jumpers
// make one each).
TEST_F(PelmoraCommand, EveryPcbFixtureImportsWithTheModelsCounts) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORIN_FIXTURES_DIR) + "/pads")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcb_", 0) != 0 || entry.path().extension() != ".asc") continue;
        ++files;
        TPadsFileStructure model;
        TPADSReader reader;
        ASSERT_TRUE(reader.LoadFile(model, entry.path().string())) << name;
        int placeable = 0;
        for (int i = 0; i < model.Board->Parts->Count(); ++i)
            placeable += model.Board->GetPartFootprint(model.Board->GetPart(i)) != nullptr;
        const std::string out = root_ + "out/" + name + "/";
        const quorintest::QuorinRun run = Quorin({"import", entry.path().string(), "--out", out});
        ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.out << run.err;
        const std::string stem = entry.path().stem().string();
        const quorintest::QuorinRun dump = Quorin({"dump", out + "Imported " + stem + ".PrjPcb/" + stem + ".PcbDoc"});
        ASSERT_EQ(dump.exitCode, 0) << name << dump.err;
        const auto records = padsroad::ParseDump(dump.out);
        size_t components = 0;
        // Jumpers are components of their own (comment "JUMPER").
        for (const auto& r : padsroad::RecordsOf(records, "Component"))
            components += r.Get("CommentText").find("\"JUMPER\"") == std::string::npos;
        EXPECT_EQ(components, static_cast<size_t>(placeable)) << name;
        EXPECT_EQ(padsroad::RecordsOf(records, "Net").size(), static_cast<size_t>(model.Board->Signals->Count())) << name;
    }
    EXPECT_GE(files, 8);
}

// Files the reader cannot take: refused, or a failed import with its reason
// in the log; nothing is written outside the output folder and no empty
// board is saved.
TEST_F(PelmoraCommand, BadFilesFailPlainlyAndWriteNoEmptyBoard) {
    const quorintest::QuorinRun refused = Quorin({"import", Fixture("not_a_pads_file.asc"), "--out", root_ + "out"});
    EXPECT_NE(refused.exitCode, 0);
    const quorintest::QuorinRun netlist = Quorin({"import", Fixture("netlist_pads_pcb.asc"), "--out", root_ + "out"});
    EXPECT_NE(netlist.exitCode, 0) << netlist.out;
    const std::string folder = root_ + "out/Imported netlist_pads_pcb.PrjPcb/";
    EXPECT_FALSE(std::filesystem::exists(folder + "netlist_pads_pcb.PcbDoc"));
    const std::string log = quorintest::ReadWholeFile(folder + "netlist_pads_pcb.LOG");
    EXPECT_NE(log.find("is a PADS netlist"), std::string::npos) << log;
    // The refusal says on standard error what the file is and what to do.
    EXPECT_NE(netlist.err.find("netlist_pads_pcb.asc is a PADS netlist (parts and nets only), not a PCB design"),
              std::string::npos)
        << netlist.err;
    EXPECT_NE(netlist.err.find("Export the board from the PCB program as a PCB ASCII design file"),
              std::string::npos)
        << netlist.err;
    // A cut file and wrong numbers still import what was read; the wrong
    // numbers leave the part read without its decal, so that import fails,
    // with the board of what was read saved.
    for (const char* fixture : {"truncated_before_end.asc", "wrong_numbers.asc"}) {
        const quorintest::QuorinRun run = Quorin({"import", Fixture(fixture), "--out", root_ + "out"});
        const bool nothingPlaced = std::string(fixture) == "wrong_numbers.asc";
        EXPECT_EQ(run.exitCode, nothingPlaced ? 1 : 0) << fixture << run.out << run.err;
        const std::string stem = std::filesystem::path(fixture).stem().string();
        const quorintest::QuorinRun dump =
            Quorin({"dump", root_ + "out/Imported " + stem + ".PrjPcb/" + stem + ".PcbDoc"});
        EXPECT_EQ(dump.exitCode, 0) << fixture << dump.err;
        if (nothingPlaced) {
            EXPECT_NE(dump.out.find("Text=\"Kept text\""), std::string::npos) << dump.out;
            EXPECT_NE(run.err.find("None of the file's 1 part(s) could be placed"), std::string::npos) << run.err;
        }
    }
    for (const std::string& f : FilesUnder(root_))
        EXPECT_TRUE(f.rfind(root_ + "out/", 0) == 0 || f.rfind(root_ + "home/", 0) == 0 ||
                    f == root_ + "stdout" || f == root_ + "stderr")
            << f;
}

// A board whose parts find none of their decals holds nothing of them: the
// import fails with its reason (the board stays, with its outline, and the
// log says what was left out); a board that places its parts, read from a
// file whose pieces have the older layout under a later header, succeeds.
TEST_F(PelmoraCommand, ABoardThatPlacesNoneOfItsPartsIsAFailedImport) {
    const quorintest::QuorinRun run =
        Quorin({"import", Fixture("board_parts_without_decals_mils_v2005_2.asc"), "--out", root_ + "out"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("None of the file's 2 part(s) could be placed: the board holds no component of the file. "
                           "The board is saved as board_parts_without_decals_mils_v2005_2.PcbDoc without them."),
              std::string::npos)
        << run.err;
    const std::string folder = root_ + "out/Imported board_parts_without_decals_mils_v2005_2.PrjPcb/";
    const std::string log = quorintest::ReadWholeFile(folder + "board_parts_without_decals_mils_v2005_2.LOG");
    EXPECT_NE(log.find("Footprint not found for component: U2, of parttype: OPA2333"), std::string::npos) << log;
    EXPECT_NE(log.find("Error   : None of the file's 2 part(s) could be placed"), std::string::npos) << log;

    const quorintest::QuorinRun older =
        Quorin({"import", Fixture("pcb_older_piece_layout_basic_v9_0.asc"), "--out", root_ + "out"});
    ASSERT_EQ(older.exitCode, 0) << older.out << older.err;
    const quorintest::QuorinRun dump = Quorin(
        {"dump", root_ + "out/Imported pcb_older_piece_layout_basic_v9_0.PrjPcb/pcb_older_piece_layout_basic_v9_0.PcbDoc"});
    const auto records = padsroad::ParseDump(dump.out);
    ASSERT_EQ(padsroad::RecordsOf(records, "Component").size(), 1u) << dump.out;
    EXPECT_EQ(padsroad::RecordsOf(records, "Pad").size(), 8u);
    const auto outline = padsroad::RecordsOf(records, "BoardOutline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_NE(outline[0].Get("Outline").find("(10000000,7000000)"), std::string::npos) << outline[0].Get("Outline");
    EXPECT_EQ(older.out.find("Errors: 0,") != std::string::npos, true) << older.out;
}

}  // namespace

namespace {

class PelmoraLogicCommand : public PelmoraCommand {
protected:
    // Imports the file; its project folder.
    std::string Import(const std::string& file, const std::string& stem) {
        const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return root_ + "out/Imported " + stem + ".PrjPcb/";
    }
    void Dump(const std::string& document) {
        const quorintest::QuorinRun dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        dump_ = dump.out;
    }
    // The sheet's own objects of a kind: lines of the dump that start with it.
    size_t CountOf(const std::string& kind) const {
        size_t n = 0;
        for (size_t at = 0; (at = dump_.find("\n" + kind + " ", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    std::string dump_;
};

TEST_F(PelmoraLogicCommand, ALogicDesignImportsIntoItsSheetWithTheFileContent) {
    const std::string folder = Import(Fixture("logic_design_v2005_0.txt"), "logic_design_v2005_0");
    ASSERT_TRUE(std::filesystem::exists(folder + "MAIN.SchDoc"));
    Dump(folder + "MAIN.SchDoc");
    // SHEET SIZE A3 with its style name, the user grid 20 mil.
    EXPECT_NE(dump_.find("CustomSheetStyle=\"CustomPadsA3\" CustomX=16500mil CustomY=11700mil"), std::string::npos)
        << dump_.substr(0, 400);
    EXPECT_NE(dump_.find("SnapGridSize=20mil"), std::string::npos);
    struct Count {
        const char* kind;
        size_t count;
    };
    // Two free texts and the line item's text; one wire (the GND and HIDDEN
    // signals have no points); the wire's and the bus's net labels.
    // U1 and U2, each the two parts of their repeated gate.
    for (const Count& c : {Count{"Label", 3}, Count{"Line", 1}, Count{"Bus", 1}, Count{"Wire", 1},
                           Count{"Junction", 1}, Count{"NetLabel", 2}, Count{"PowerObject", 1}, Count{"Port", 1},
                           Count{"Component", 2}})
        EXPECT_EQ(CountOf(c.kind), c.count) << c.kind << "\n" << dump_;
    EXPECT_EQ(dump_.find("Unable to add part"), std::string::npos);
    // Each component: its gate's two pins in both its parts, and the hidden
    // power pin.
    size_t pins = 0;
    for (size_t at = 0; (at = dump_.find("\n  Pin ", at)) != std::string::npos; ++at) ++pins;
    EXPECT_EQ(pins, 2u * (2u * 2u + 1u)) << dump_;
    // 100 mil texts are 7 pt (the first text carries the field flag, display
    // value 1: it shows the special string of its name); the ground symbol
    // is a ground-style power port.
    EXPECT_NE(dump_.find("Text=\"Hello schematic\" Orientation=0 IsMirrored=False Justification=1 FontId=2 (Arial 7)"),
              std::string::npos);
    EXPECT_NE(dump_.find("Text=\"GND1\" Orientation=3"), std::string::npos);
    EXPECT_NE(dump_.find("Style=4"), std::string::npos);
    EXPECT_NE(dump_.find("Name=\"Title\" Text=\"My Design\""), std::string::npos);
    const quorintest::QuorinRun project = Quorin({"dump", folder + "logic_design_v2005_0.PrjPcb"});
    EXPECT_NE(project.out.find("MAIN.SchDoc"), std::string::npos) << project.out;
    const std::string log = quorintest::ReadWholeFile(folder + "logic_design_v2005_0.LOG");
    EXPECT_NE(log.find("    Section : Load Messages\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("    Section : Import Messages\r\n"), std::string::npos);
}

TEST_F(PelmoraLogicCommand, TheRealNewerLogicExportImportsEachSheetWithItsTexts) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/pads_logic/issue24284_multisheet_text.txt";
    QUORIN_NEED_REALDATA(file);
    const std::string folder = Import(file, "issue24284_multisheet_text");
    for (int n = 1; n <= 3; ++n) {
        const std::string sheet = folder + "Page" + std::to_string(n) + ".SchDoc";
        ASSERT_TRUE(std::filesystem::exists(sheet)) << sheet;
        Dump(sheet);
        EXPECT_NE(dump_.find("Text=\"PAGE " + std::to_string(n) + " OF 3\""), std::string::npos) << dump_;
        EXPECT_NE(dump_.find("Text=\"TEXT ON SHEET " + std::to_string(n) + "\""), std::string::npos);
        // The quoted face and 150 mil: 11 pt.
        EXPECT_NE(dump_.find("(Default Font 11)"), std::string::npos);
        // The marker item's one piece, which the item did not announce.
        EXPECT_EQ(CountOf("Line"), 1u) << dump_;
        EXPECT_NE(dump_.find("Line Location=(100mil,100mil) Corner=(200mil,100mil)"), std::string::npos);
    }
    const std::string log = quorintest::ReadWholeFile(folder + "issue24284_multisheet_text.LOG");
    EXPECT_NE(log.find("PADS Logic version V9.0 is newer than the versions known to the importer"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_NE(log.find("The line item 'SHEET3_MARKER' announces 0 pieces but 1 more follow it"), std::string::npos);
}

}  // namespace

namespace {

// The Logic layout of V9.0 and later: a CAE decal's header ends after one
// value and a TIMESTAMP line and its two fonts follow on lines of their own,
// each attribute label ends in a quoted font, and a part type carries a
// TIMESTAMP line, its gates and signal pins either dotted or a line each. A
// two-gate TL082 gives U1 twice, gate A with pins 1 to 3
// and gate B with 5 to 7 (the power pins 4 and 8 hidden on both), and the
// signal joins gate A's output to gate B's input as the file lists it. A
// file of that layout whose parts none can be built is refused, naming its
// version, with exit 1.
TEST_F(PelmoraLogicCommand, TheLaterLogicLayoutImportsItsGatesAndSignals) {
    const std::string text = quorintest::ReadWholeFile(Fixture("logic_tl082_v9_0.txt"));
    ASSERT_NE(text.find("TIMESTAMP"), std::string::npos);
    std::string unbuilt = text;
    for (size_t at = 0; (at = unbuilt.find("G:OPAMP ", at)) != std::string::npos; at += 8) unbuilt.replace(at, 8, "G:OPAMQ ");
    // The same part type with its gates and signal pins a line each.
    std::string lined = text;
    const std::string dotted = "G:OPAMP 0 3\n3.0.I.+ 2.0.I.- 1.0.O.OUT\nG:OPAMP 0 3\n5.0.I.+ 6.0.I.- 7.0.O.OUT\n"
                               "SIGPIN 4.0.V-\nSIGPIN 8.0.V+\n";
    const size_t gates = lined.find(dotted);
    ASSERT_NE(gates, std::string::npos);
    lined.replace(gates, dotted.size(),
                  "GATE 1 3 0\nOPAMP\n3 0 I +\n2 0 I -\n1 0 O OUT\nGATE 1 3 0\nOPAMP\n5 0 I +\n6 0 I -\n7 0 O OUT\n"
                  "SIGPIN 4 0 V-\nSIGPIN 8 V+\n");
    const struct {
        const char* stem;
        std::string text;
        int exitCode;
    } cases[] = {{"tl082", text, 0}, {"lined", lined, 0}, {"unbuilt", unbuilt, 1}};
    std::filesystem::create_directories(root_ + "in");
    for (const auto& c : cases) {
        const std::string file = root_ + "in/" + c.stem + ".txt";
        std::ofstream(file, std::ios::binary) << c.text;
        const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
        ASSERT_EQ(run.exitCode, c.exitCode) << c.stem << "\n" << run.out << run.err;
        const std::string folder = root_ + "out/Imported " + c.stem + ".PrjPcb/";
        const std::string log = quorintest::ReadWholeFile(folder + c.stem + ".LOG");
        if (c.exitCode != 0) {
            EXPECT_NE(log.find("Error   : None of the 2 parts of this PADS Logic file (version V9.0) could be read: the "
                               "import is refused."),
                      std::string::npos)
                << log;
            EXPECT_FALSE(std::filesystem::exists(folder + "Page1.SchDoc")) << "no sheet without its parts";
            continue;
        }
        EXPECT_NE(run.out.find("Errors: 0,"), std::string::npos) << run.out << log;
        Dump(folder + "Page1.SchDoc");
        EXPECT_EQ(CountOf("Component"), 2u) << dump_;
        EXPECT_NE(dump_.find("PartCount=2 CurrentPartID=1"), std::string::npos);
        EXPECT_NE(dump_.find("PartCount=2 CurrentPartID=2"), std::string::npos);
        // The labels' quoted font and the decal's pieces came through.
        EXPECT_NE(dump_.find("(Default Font 7)"), std::string::npos) << dump_;
        EXPECT_EQ(CountOf("Wire"), 1u);
        size_t hidden = 0;
        for (size_t at = 0; (at = dump_.find("HiddenNetName=\"V", at)) != std::string::npos; ++at) ++hidden;
        EXPECT_EQ(hidden, 4u) << "V- and V+ on each gate's component";
        EXPECT_NE(dump_.find("Name=\"OUT\" Designator=\"7\""), std::string::npos) << c.stem;
        EXPECT_NE(dump_.find("Name=\"V+\" Designator=\"8\""), std::string::npos) << c.stem;
        const quorintest::SheetNetlist saved = quorintest::NetlistOfSheets({folder + "Page1.SchDoc"}, quorintest::NetScope::Flat);
        EXPECT_EQ(std::set<quorintest::NetMembers>(saved.Nets.begin(), saved.Nets.end()),
                  (std::set<quorintest::NetMembers>{{"U1.1", "U1.5"}, {"U1.2"}, {"U1.3"}, {"U1.6"}, {"U1.7"}}));
        const quorintest::NetlistComparison nets = quorintest::CompareNets(saved.Nets, {{"OUTA", {"U1.1", "U1.5"}}});
        EXPECT_EQ(nets.Equal, 1u) << nets.Report();
    }
}

TEST_F(PelmoraLogicCommand, PartsBecomeComponentsWithTheirGatesAndBadPartsAreLeftOut) {
    const std::string folder = Import(Fixture("logic_parts_gates_v2005_2.txt"), "logic_parts_gates_v2005_2");
    // "$$$NONE" sheet 3; an unknown sheet size is E.
    ASSERT_TRUE(std::filesystem::exists(folder + "Sheet 3.SchDoc"));
    Dump(folder + "Sheet 3.SchDoc");
    EXPECT_NE(dump_.find("CustomX=44000mil CustomY=34000mil"), std::string::npos) << dump_.substr(0, 400);
    // U8's decal has fewer terminals than its gate has pins and U9's part
    // type is unknown: both left out, the others kept.
    EXPECT_EQ(CountOf("Component"), 2u) << dump_;
    EXPECT_NE(dump_.find("PartCount=3 CurrentPartID=2"), std::string::npos);  // U1-B
    EXPECT_NE(dump_.find("PartCount=3 CurrentPartID=1"), std::string::npos);  // U7
    EXPECT_NE(dump_.find("Name=\"Designator\" Text=\"U1\""), std::string::npos);
    EXPECT_EQ(dump_.find("Text=\"U8\""), std::string::npos);
    // A terminal 200 mil right of the body: a pin of 200 at the edge facing
    // right; one 100 mil left of it faces left.
    EXPECT_NE(dump_.find("Pin Location=(1100mil,1050mil) Name=\"A\" Designator=\"1\" Description=\"\" PinLength=200mil "
                         "Orientation=0"),
              std::string::npos);
    EXPECT_NE(dump_.find("Pin Location=(1000mil,1050mil) Name=\"Y\" Designator=\"2\" Description=\"\" PinLength=100mil "
                         "Orientation=2"),
              std::string::npos);
    // The power pin 40 mil along, hidden and tied to its net; the attribute
    // without a label a hidden parameter.
    EXPECT_NE(dump_.find("Pin Location=(1040mil,1000mil) Name=\"VCC\" Designator=\"14\""), std::string::npos);
    EXPECT_NE(dump_.find("Name=\"Value\" Text=\"7400\" Description=\"\" Orientation=0 IsMirrored=False Justification=0 "
                         "FontId=1 (Times New Roman 10) IsHidden=True"),
              std::string::npos);
}

}  // namespace

namespace {

TEST_F(PelmoraLogicCommand, AFileCutInAPartKeepsWhatWasReadAndSaysSo) {
    const std::string folder = Import(Fixture("logic_cut_in_a_part_v2005_2.txt"), "logic_cut_in_a_part_v2005_2");
    ASSERT_TRUE(std::filesystem::exists(folder + "Sheet 3.SchDoc"));
    Dump(folder + "Sheet 3.SchDoc");
    EXPECT_EQ(CountOf("Component"), 1u) << dump_;
    const std::string log = quorintest::ReadWholeFile(folder + "logic_cut_in_a_part_v2005_2.LOG");
    EXPECT_NE(log.find("End of file was reached before *END* token"), std::string::npos) << log;
    // Nothing is written beside the fixture.
    EXPECT_FALSE(std::filesystem::exists(Fixture("Sheet 3.SchDoc")));
}

}  // namespace

namespace {

// A kind-1 part type (one gate repeated per listed gate name) and a mirrored
// part whose labels place and style its designator and a visible parameter.
TEST_F(PelmoraLogicCommand, RepeatedGatesMirroringAndLabelsFollowTheFile) {
    const std::string folder = Import(Fixture("logic_kind1_mirrored_v2005_2.txt"), "logic_kind1_mirrored_v2005_2");
    ASSERT_TRUE(std::filesystem::exists(folder + "KINDS.SchDoc"));
    Dump(folder + "KINDS.SchDoc");
    // J1-3: the third of the gate names 1, 2, 3; the gate drawn once per part,
    // its pin with the gate pin's and the gate's swap values.
    EXPECT_NE(dump_.find("LibReference=\"CONN\" DesignItemId=\"\" SourceLibraryName=\"\" ComponentDescription=\"\" "
                         "Orientation=0 IsMirrored=False Color=0x000080 PartCount=3 CurrentPartID=3"),
              std::string::npos)
        << dump_;
    for (int part = 1; part <= 3; ++part)
        EXPECT_NE(dump_.find("Electrical=7 Color=0x000000 Symbol_Inner=0 Symbol_Outer=0 Symbol_InnerEdge=0 "
                             "Symbol_OuterEdge=0 SwapId_Gate=\"4\" SwapId_Pin=\"7\" SwapId_Part=0 PinPackageLength=0mil "
                             "HiddenNetName=\"\" OwnerPartId=" +
                             std::to_string(part)),
                  std::string::npos)
            << part;
    EXPECT_EQ(CountOf("Pin"), 0u);  // pins sit below their components
    // The REF-DES label: 100 mil above the part, justification 12 of the file.
    EXPECT_NE(dump_.find("Designator Location=(5000mil,1100mil) Name=\"Designator\" Text=\"J1\" Description=\"\" "
                         "Orientation=0 IsMirrored=False Justification=4 FontId=2 (Arial 6)"),
              std::string::npos);
    // U5 is mirrored about its position: the pin right of the body faces
    // left now, the one left of it right.
    EXPECT_NE(dump_.find("LibReference=\"DUAL\" DesignItemId=\"\" SourceLibraryName=\"\" ComponentDescription=\"\" "
                         "Orientation=0 IsMirrored=True"),
              std::string::npos);
    EXPECT_NE(dump_.find("Pin Location=(5900mil,2050mil) Name=\"A\" Designator=\"1\" Description=\"\" PinLength=200mil "
                         "Orientation=2"),
              std::string::npos);
    EXPECT_NE(dump_.find("Pin Location=(6000mil,2050mil) Name=\"Y\" Designator=\"2\" Description=\"\" PinLength=100mil "
                         "Orientation=0"),
              std::string::npos);
    // Terminals inside the body or on its edge move out from the strictly
    // nearest side by the pin decal's length (150 mil); a tie stays put.
    for (const char* pin : {"Pin Location=(8170mil,1050mil) Name=\"NEAR\" Designator=\"1\" Description=\"\" "
                            "PinLength=150mil Orientation=2",
                            "Pin Location=(8100mil,950mil) Name=\"EDGE\" Designator=\"2\" Description=\"\" "
                            "PinLength=150mil Orientation=1",
                            "Pin Location=(8100mil,1050mil) Name=\"TIE\" Designator=\"3\" Description=\"\" "
                            "PinLength=150mil Orientation=0"})
        EXPECT_NE(dump_.find(pin), std::string::npos) << pin << "\n" << dump_;
    // U6's second flags integer (3) hides its designator and its part type;
    // J1's shows both.
    EXPECT_NE(dump_.find("Text=\"U6\" Description=\"\" Orientation=0 IsMirrored=False Justification=0 FontId=1 (Times "
                         "New Roman 10) IsHidden=True"),
              std::string::npos)
        << dump_;
    EXPECT_NE(dump_.find("Name=\"Comment\" Text=\"INNER\" Description=\"\" Orientation=0 IsMirrored=False "
                         "Justification=0 FontId=1 (Times New Roman 10) IsHidden=True"),
              std::string::npos);
    EXPECT_NE(dump_.find("Text=\"J1\" Description=\"\" Orientation=0 IsMirrored=False Justification=4 FontId=2 (Arial "
                         "6) IsHidden=False"),
              std::string::npos);
    // The Value label shows its parameter, turned, at the label's place.
    EXPECT_NE(dump_.find("Parameter Location=(6050mil,1950mil) Name=\"Value\" Text=\"7400\" Description=\"\" "
                         "Orientation=1 IsMirrored=True Justification=1"),
              std::string::npos);
}

}  // namespace

namespace {

// Texts flagged as fields (display value 1) show the host's special string
// of the field they name, in any letter case; the others stay as written.
TEST_F(PelmoraLogicCommand, FieldTextsShowTheSpecialStringOfTheirField) {
    const std::string folder = Import(Fixture("logic_field_texts_v2005_2.txt"), "logic_field_texts_v2005_2");
    ASSERT_TRUE(std::filesystem::exists(folder + "TITLES.SchDoc"));
    Dump(folder + "TITLES.SchDoc");
    struct Case {
        const char* at;
        const char* text;
    };
    for (const Case& c : {Case{"(100mil,200mil)", "=DocumentName"}, Case{"(100mil,400mil)", "=Title"},
                          Case{"(100mil,600mil)", "Filename"},
                          // The line item's texts sit at its origin (5000, 100).
                          Case{"(5100mil,150mil)", "=DrawnBy"}, Case{"(5100mil,350mil)", "Drawn By"}})
        EXPECT_NE(dump_.find("Label Location=" + std::string(c.at) + " Text=\"" + c.text + "\" "), std::string::npos)
            << c.text << "\n" << dump_;
    EXPECT_EQ(CountOf("Label"), 5u);
    // A field text is styled as any text: 125 mil is 9 pt.
    EXPECT_NE(dump_.find("Text=\"=DrawnBy\" Orientation=0 IsMirrored=False Justification=0 FontId=3 (Arial 9)"),
              std::string::npos);
    // The title fields become the sheet's parameters the texts show.
    EXPECT_NE(dump_.find("Name=\"Title\" Text=\"Field Test\""), std::string::npos);
    EXPECT_NE(dump_.find("Name=\"Drawn By\" Text=\"Someone\""), std::string::npos);
}

// Pin placement at the body's edge: a terminal on the left edge moves in by
// its pin decal's length and faces left; a pin decal whose outline does not
// start at its origin gives 100 mil; a gate pin without a name keeps its
// number; the power pins stand 10 mil apart from x = 40 mil.
TEST_F(PelmoraLogicCommand, PinsAtTheEdgeWithoutANameAndThePowerPinsInARow) {
    const std::string folder = Import(Fixture("logic_pin_edges_v2005_2.txt"), "logic_pin_edges_v2005_2");
    ASSERT_TRUE(std::filesystem::exists(folder + "PINS.SchDoc"));
    Dump(folder + "PINS.SchDoc");
    for (const char* pin : {"Pin Location=(1150mil,1050mil) Name=\"A\" Designator=\"1\" Description=\"\" "
                            "PinLength=150mil Orientation=2",
                            "Pin Location=(1090mil,1050mil) Name=\"\" Designator=\"2\" Description=\"\" "
                            "PinLength=100mil Orientation=0",
                            "Pin Location=(1040mil,1000mil) Name=\"VCC\" Designator=\"14\"",
                            "Pin Location=(1050mil,1000mil) Name=\"GND\" Designator=\"7\""})
        EXPECT_NE(dump_.find(pin), std::string::npos) << pin << "\n" << dump_;
    EXPECT_EQ(CountOf("Component"), 1u);
}

// A Logic design is no file of the controller's file road: `quorin import`
// opens it through Pelmora's schematic editor entry points into a new sheet
// of the project, which the first sheet fills; the others are written
// beside it, every sheet joins the project in sheet order, and the reader's
// and translator's messages go into the file's log section.
TEST_F(PelmoraLogicCommand, TheRealLogicExportOpensThroughTheSchematicEditorsRoadIntoItsProject) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/pads_logic/issue24284_multisheet_text.txt";
    QUORIN_NEED_REALDATA(real);
    std::filesystem::create_directories(root_ + "in");
    const std::string file = root_ + "in/multi.txt";
    std::filesystem::copy_file(real, file);
    const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported multi.PrjPcb/";
    EXPECT_EQ(run.out, "File " + file + "\n"
                       "  Importer: PADS (through its schematic editor's road)\n"
                       "  Project: " + folder + "multi.PrjPcb\n"
                       "  Document: " + folder + "Page1.SchDoc\n"
                       "  Document: " + folder + "Page2.SchDoc\n"
                       "  Document: " + folder + "Page3.SchDoc\n"
                       "  Document: " + folder + "multi.LOG\n"
                       "  Log: " + folder + "multi.LOG\n"
                       "  Errors: 0, warnings: 4, events: 0\n");
    EXPECT_EQ(run.err, "");
    const std::string log = quorintest::ReadWholeFile(folder + "multi.LOG");
    EXPECT_NE(log.find("Section : Document - " + file + "\r\n    Section : Load Messages\r\n        Warning : PADS "
                       "Logic version V9.0 is newer"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("    Section : Import Messages\r\n"), std::string::npos) << log;
    // Only the project's documents and log are written: no copy of the
    // file, no lock file, nothing beside the source.
    std::vector<std::string> written = FilesUnder(root_ + "out");
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{folder + "Page1.SchDoc", folder + "Page2.SchDoc",
                                                 folder + "Page3.SchDoc", folder + "multi.LOG",
                                                 folder + "multi.PrjPcb"}));
    EXPECT_EQ(FilesUnder(root_ + "in"), std::vector<std::string>{file});
}

// Bad Logic files on that road: what could be read is imported, the rest is
// left out, and nothing is written outside the output folder.
TEST_F(PelmoraLogicCommand, BadLogicFilesImportWhatTheyHoldOnTheEditorsRoad) {
    struct Case {
        const char* fixture;
        const char* sheet;
        size_t components;
        std::vector<std::string> logLines;
    } const cases[] = {
        {"logic_cut_in_a_part_v2005_2.txt", "Sheet 3.SchDoc", 1,
         {"        Error   : End of file was reached before *END* token"}},
        // U8's decal has fewer terminals than its gate has pins, U9's part
        // type is unknown: both left out, and the saved log says so.
        {"logic_parts_gates_v2005_2.txt", "Sheet 3.SchDoc", 2,
         {"Warning : Unable to add part: 'U8' to sheet  '$$$NONE.", "Warning : Unable to add part: 'U9' to sheet  '$$$NONE."}},
    };
    for (const Case& c : cases) {
        const quorintest::QuorinRun run = Quorin({"import", Fixture(c.fixture), "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, 0) << c.fixture << run.out << run.err;
        EXPECT_NE(run.out.find("  Importer: PADS (through its schematic editor's road)\n"), std::string::npos)
            << run.out;
        const std::string stem = std::string(c.fixture).substr(0, std::string(c.fixture).size() - 4);
        const std::string folder = root_ + "out/Imported " + stem + ".PrjPcb/";
        Dump(folder + c.sheet);
        EXPECT_EQ(CountOf("Component"), c.components) << c.fixture;
        const std::string log = quorintest::ReadWholeFile(folder + stem + ".LOG");
        for (const std::string& line : c.logLines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_FALSE(std::filesystem::exists(folder + c.fixture));
    }
    for (const std::string& f : FilesUnder(root_))
        EXPECT_TRUE(f.rfind(root_ + "out/", 0) == 0 || f.rfind(root_ + "home/", 0) == 0 ||
                    f == root_ + "stdout" || f == root_ + "stderr")
            << f;
}

// Files of other formats keep their answers with every plug-in installed:
// the Y-ZAN editor road, which takes any file with its header, is never
// asked about a file its importer does not name.
TEST_F(PelmoraCommand, FilesNoImporterNamesAreStillRefused) {
    const struct {
        const char* fixture;
        const char* reason;
    } cases[] = {
        // A netlist its own importer refuses with what it is.
        {"yzan/bastion/nets.net",
         "not a valid file for YZAN: a Y-ZAN netlist file is not imported on its own: it holds nets and component "
         "instances but no board or library to place them on; import the Y-ZAN PCB design (.PCB) whose netlist it is"},
        {"yzan/bastion/binary.pcb", "no importer recognises this file"},
        {"yzan/bastion/lower-header.pcb", "no importer recognises this file"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(QUORIN_FIXTURES_DIR) + "/" + c.fixture;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const quorintest::QuorinRun run = Quorin({"import", path, "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, 1) << c.fixture;
        EXPECT_EQ(run.err, "quorin import: " + path + ": " + c.reason + "\n") << c.fixture;
    }
    EXPECT_TRUE(FilesUnder(root_ + "out").empty());
}

}  // namespace

namespace {

// Sheet documents take the sheet's name with the characters a file name
// cannot hold as "_", or "Sheet" and the number for "$$$NONE"; each holds
// its own sheet's content, in the sheet size of the file.
TEST_F(PelmoraLogicCommand, EachSheetIsWrittenUnderItsDocumentName) {
    const std::string folder = Import(Fixture("logic_sheet_names_v2005_2.txt"), "logic_sheet_names_v2005_2");
    struct Case {
        const char* document;
        const char* text;
    };
    for (const Case& c : {Case{"A_B_C.SchDoc", "first"}, Case{"Sheet 5.SchDoc", "second"}}) {
        ASSERT_TRUE(std::filesystem::exists(folder + c.document)) << c.document;
        Dump(folder + c.document);
        EXPECT_NE(dump_.find("Text=\"" + std::string(c.text) + "\""), std::string::npos) << dump_;
        EXPECT_NE(dump_.find("CustomX=34000mil CustomY=22000mil"), std::string::npos);
    }
    const quorintest::QuorinRun project = Quorin({"dump", folder + "logic_sheet_names_v2005_2.PrjPcb"});
    const size_t first = project.out.find("A_B_C.SchDoc"), second = project.out.find("Sheet 5.SchDoc");
    ASSERT_NE(first, std::string::npos) << project.out;
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

}  // namespace

namespace {

// The document the first sheet fills holds its name while the others are
// written: a second sheet of the same name gets a free one and never
// replaces the first.
TEST_F(PelmoraLogicCommand, TwoSheetsOfOneNameKeepTheirOwnDocumentsInSheetOrder) {
    std::filesystem::create_directories(root_ + "in");
    const std::string file = root_ + "in/dup.txt";
    std::ofstream(file, std::ios::binary)
        << "*PADS-LOGIC-V2005.2*\r\n\r\n*SCH*\r\nSHEET SIZE A\r\n\r\n"
           "*SHT* 1 SAME -1 NONE\r\n*TEXT*\r\n100 2000 0 0 100 10 0 Regular Arial\r\nONE\r\n\r\n"
           "*SHT* 2 SAME -1 NONE\r\n*TEXT*\r\n100 2000 0 0 100 10 0 Regular Arial\r\nTWO\r\n\r\n*END*\r\n";
    const std::string folder = Import(file, "dup");
    const struct {
        const char* document;
        const char* text;
    } sheets[] = {{"SAME.SchDoc", "Text=\"ONE\""}, {"SAME_1.SchDoc", "Text=\"TWO\""}};
    for (const auto& sheet : sheets) {
        Dump(folder + sheet.document);
        EXPECT_EQ(CountOf("Label"), 1u) << sheet.document << "\n" << dump_;
        EXPECT_NE(dump_.find(sheet.text), std::string::npos) << sheet.document << "\n" << dump_;
    }
    const quorintest::QuorinRun project = Quorin({"dump", folder + "dup.PrjPcb"});
    ASSERT_NE(project.out.find("SAME_1.SchDoc (SCH)"), std::string::npos) << project.out;
    EXPECT_LT(project.out.find("SAME.SchDoc"), project.out.find("SAME_1.SchDoc")) << project.out;
    const std::string log = quorintest::ReadWholeFile(folder + "dup.LOG");
    EXPECT_NE(log.find("Warning : A document of the name exists; the import writes SAME_1.SchDoc."), std::string::npos)
        << log;
}

}  // namespace

namespace {

// A design cut short just after a sheet's keyword has a sheet without a
// name: its document is named after the file (never a file of no name),
// whether it is the sheet the editor's document fills or a later one, and
// the log says so. The first, holding nothing, is a failed import whose
// document stays.
TEST_F(PelmoraLogicCommand, ASheetCutBeforeItsNameIsNamedAfterTheFile) {
    std::filesystem::create_directories(root_ + "in");
    const std::string head = "*PADS-LOGIC-V2005.2*\r\n\r\n*SCH*\r\nSHEET SIZE A\r\n\r\n";
    const struct {
        const char* stem;
        std::string text;
        int exitCode;
        std::vector<std::string> documents;
    } cases[] = {
        {"first-cut", head + "*SHT*", 1, {"first-cut.SchDoc"}},
        {"second-cut",
         head + "*SHT* 1 ONE -1 NONE\r\n*TEXT*\r\n100 2000 0 0 100 10 0 Regular Arial\r\nONE\r\n\r\n*SHT*", 0,
         {"ONE.SchDoc", "second-cut.SchDoc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::string file = root_ + "in/" + c.stem + ".txt";
        std::ofstream(file, std::ios::binary) << c.text;
        const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        const std::string folder = root_ + "out/Imported " + c.stem + ".PrjPcb/";
        std::vector<std::string> documents;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".SchDoc" || e.path().filename() == ".SchDoc")
                documents.push_back(e.path().filename().string());
        std::sort(documents.begin(), documents.end());
        EXPECT_EQ(documents, c.documents);
        for (const std::string& d : c.documents)
            EXPECT_NE(run.out.find("  Document: " + folder + d + "\n"), std::string::npos) << run.out;
        const std::string log = quorintest::ReadWholeFile(folder + c.stem + ".LOG");
        EXPECT_NE(log.find("Warning : Sheet 0 has no name: its document is named after the file, " +
                           std::string(c.stem) + ".SchDoc."),
                  std::string::npos)
            << log;
    }
}

}  // namespace

namespace {

// A design with a *SHEETS* list and its sections at the top level: each run
// of sections on its sheet; a part of a part type the design lacks is named.
TEST_F(PelmoraLogicCommand, ADesignWithASheetsListImportsOntoTheSheetsItNames) {
    const quorintest::QuorinRun run =
        Quorin({"import", Fixture("logic_sheets_section_v9_0.txt"), "--out", root_ + "out"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported logic_sheets_section_v9_0.PrjPcb/";
    struct Count {
        const char* kind;
        size_t count;
    };
    struct Sheet {
        const char* document;
        std::vector<Count> counts;
    };
    for (const Sheet& sheet :
         {Sheet{"Page1.SchDoc", {{"Component", 1}, {"Label", 1}, {"Line", 1}, {"Wire", 1}, {"NetLabel", 1}, {"Bus", 0}}},
          Sheet{"Page2.SchDoc",
                {{"Component", 1}, {"Label", 1}, {"Bus", 1}, {"PowerObject", 1}, {"Junction", 1}, {"Wire", 0}}}}) {
        SCOPED_TRACE(sheet.document);
        ASSERT_TRUE(std::filesystem::exists(folder + sheet.document)) << run.out;
        Dump(folder + sheet.document);
        for (const Count& c : sheet.counts) EXPECT_EQ(CountOf(c.kind), c.count) << c.kind << "\n" << dump_;
    }
    EXPECT_NE(dump_.find("Text=\"TEXT ON SHEET 2\""), std::string::npos) << dump_;
    const std::string log = quorintest::ReadWholeFile(folder + "logic_sheets_section_v9_0.LOG");
    EXPECT_NE(log.find("Unable to add part: 'U3' to sheet  'Page2."), std::string::npos) << log;
    // The version line and the part left out; the one placed is no warning.
    EXPECT_NE(run.out.find("Errors: 0, warnings: 2,"), std::string::npos) << run.out;
    EXPECT_EQ(log.find("'U2'"), std::string::npos) << log;
    // A list that names no sheet: one sheet holds the sections.
    const quorintest::QuorinRun none =
        Quorin({"import", Fixture("logic_sheets_none_named_v9_0.txt"), "--out", root_ + "out"});
    EXPECT_EQ(none.exitCode, 0) << none.out << none.err;
    const std::string one = root_ + "out/Imported logic_sheets_none_named_v9_0.PrjPcb/Sheet 1.SchDoc";
    ASSERT_TRUE(std::filesystem::exists(one)) << none.out;
    Dump(one);
    for (const Count& c : {Count{"Label", 1}, Count{"Line", 1}, Count{"Bus", 1}, Count{"Junction", 1}})
        EXPECT_EQ(CountOf(c.kind), c.count) << c.kind << "\n" << dump_;
    EXPECT_NE(dump_.find("Text=\"THE ONLY SHEET\""), std::string::npos) << dump_;
}

}  // namespace
