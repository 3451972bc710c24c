// `quorin import` of Layout boards as a user runs it: the real executable
// with Atrium, Palisade and Trellis in its System folder, then `quorin dump`
// of what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "LayoutWriter.h"
#include "TrellisTestHelper.h"

namespace {

using namespace trellistest;

class TrellisCommand : public TrellisInstall {
protected:
    void SetUp() override { AddCommandLine(); }

    // The dump lines that begin (after blanks) with prefix, in order.
    static std::vector<std::string> Lines(const std::string& dump, const std::string& prefix) {
        std::vector<std::string> found;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) found.push_back(line.substr(at));
        }
        return found;
    }
};

TEST_F(TrellisCommand, ImportsABoardWithItsLayersNetsAndRules) {
    const std::string board = WorkCopy("board.MAX");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", board, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported board.PrjPcb/";
    EXPECT_TRUE(Contains(run.out, "  Importer: Orcad\n")) << run.out;
    const Outcome project = Quorin({"dump", folder + "board.PrjPcb"});
    EXPECT_TRUE(Contains(project.out, "Document board.PcbDoc")) << project.out;
    EXPECT_TRUE(Contains(project.out, "Generated board.LOG")) << project.out;

    const Outcome dump = Quorin({"dump", folder + "board.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& d = dump.out;
    EXPECT_TRUE(Contains(d, "Layer stack: TopLayer > InternalPlane1 > BottomLayer\n")) << d;
    std::vector<std::string> nets;
    for (const std::string& l : Lines(d, "Net #")) nets.push_back(l.substr(l.find("Name=")));
    ASSERT_EQ(nets.size(), 5u) << d;
    EXPECT_EQ(nets[0].substr(0, 8), "Name=\"A\"");
    EXPECT_EQ(nets[1].substr(0, 8), "Name=\"B\"");

    // The board-wide rules come first; then what the layers and nets need.
    const std::vector<std::string> rules = Lines(d, "Rule #");
    ASSERT_EQ(rules.size(), 8u) << d;
    auto has = [](const std::string& rule, std::initializer_list<const char*> parts) {
        for (const char* p : parts)
            if (!Contains(rule, p)) return false;
        return true;
    };
    EXPECT_TRUE(has(rules[0], {"RuleKind=6 ", "Scope1Expression=\"All\"", "distanceA=200000"})) << rules[0];
    EXPECT_TRUE(has(rules[1], {"Name=\"Solder_Expansion_1\"", "RuleKind=13 "})) << rules[1];
    EXPECT_TRUE(has(rules[2], {"Name=\"Paste_Expansion_1\"", "RuleKind=14 "})) << rules[2];
    // The usual spacing (8) and width (10) of the file are the defaults.
    EXPECT_TRUE(has(rules[3], {"Name=\"Clearance_1\"", "Scope1Expression=\"All\" Scope2Expression=\"All\"",
                               "gap=80000"}))
        << rules[3];
    EXPECT_TRUE(has(rules[4], {"Name=\"Net_Width_1\"", "Scope1Expression=\"All\" Scope2Expression=\"All\"",
                               "maximum=100000", "minimum=100000"}))
        << rules[4];
    // BOTTOM's track-to-track spacing differs, by the board's name of the layer.
    EXPECT_TRUE(has(rules[5], {"Name=\"Clearance_2\"", "Scope1Expression=\"OnLayer('Bottom Layer') And (IsWire)\"",
                               "gap=120000"}))
        << rules[5];
    EXPECT_TRUE(has(rules[6], {"Name=\"Net_Width_2\"", "Scope1Expression=\"InNet('A') Or InNet('B')\"",
                               "maximum=200000", "minimum=120000", "preferred=120000"}))
        << rules[6];
    // E's mask (layer 1 only) makes the board-wide routing-layers rule.
    EXPECT_TRUE(has(rules[7], {"RuleKind=9 ", "Scope1Expression=\"All\""})) << rules[7];
    EXPECT_TRUE(Contains(d, "RoutingLayerEnabled: 1=1 32=0")) << d;

    // The free text at X -500 shifts the board by 500 units (mils): the
    // origin (100, 200) lands at (600, 200); the view covers the extents.
    EXPECT_TRUE(Contains(d, " XOrigin=6000000 YOrigin=2000000 ")) << d;
    EXPECT_TRUE(Contains(d, " ViewX1=0 ViewY1=0 ViewX2=40000000 ViewY2=30000000")) << d;
    EXPECT_TRUE(Contains(d, "Text=\".Legend\"")) << d;

    // The reader's warning is a warning of the log, counted in the summary.
    const std::string log = ReadFile(folder + "board.LOG");
    EXPECT_TRUE(Contains(log, "    Section : Load Messages\r\n"
                              "        Warning : WARNING: Color Record is the Incorrect Size\r\n"
                              "    EndSection\r\n"))
        << log;
    EXPECT_TRUE(Contains(run.out, "  Errors: 0, warnings: 1,")) << run.out;
    EXPECT_TRUE(Contains(log, "    Section : Import Messages\r\n")) << log;
}

TEST_F(TrellisCommand, TwoBoardsImportedInOneRunGetTheSameRules) {
    // The board-wide routing-layers rule comes from the first masked net of
    // each import, not of the first import the library made.
    const std::string first = WorkCopy("board.MAX");
    const std::string second = WorkCopy("board.MAX", "again.MAX");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", first, second, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string a = Quorin({"dump", out + "Imported board.PrjPcb/board.PcbDoc"}).out;
    const std::string b = Quorin({"dump", out + "Imported again.PrjPcb/again.PcbDoc"}).out;
    EXPECT_EQ(Lines(a, "Rule #").size(), 8u);
    EXPECT_EQ(Lines(a, "Rule #"), Lines(b, "Rule #"));
}

TEST_F(TrellisCommand, ASecondImportGoesIntoAFolderOfItsOwn) {
    const std::string board = WorkCopy("board.MAX");
    const std::string out = work_ + "out/";
    ASSERT_EQ(Quorin({"import", board, "--out", out}).exitCode, 0);
    const std::string first = ReadFile(out + "Imported board.PrjPcb/board.PcbDoc");
    const Outcome again = Quorin({"import", board, "--out", out});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(ReadFile(out + "Imported board.PrjPcb/board.PcbDoc"), first);
    EXPECT_TRUE(Exists(out + "Imported (1) board.PrjPcb/board.PcbDoc")) << again.out;
}

TEST_F(TrellisCommand, ImportsComponentsWithTheirPadsInTheirNets) {
    const std::string board = WorkCopy("components.MAX");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", board, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported components.PrjPcb/";
    const Outcome dump = Quorin({"dump", folder + "components.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& d = dump.out;
    const std::vector<std::string> components = Lines(d, "Component #");
    ASSERT_EQ(components.size(), 2u) << d;
    EXPECT_TRUE(Contains(components[0], "Layer=TopLayer X=10000000 Y=10000000 ")) << components[0];
    EXPECT_TRUE(Contains(components[0], "\"U1\"") && Contains(components[0], "\"74HC00\"") &&
                Contains(components[0], "Pattern=\"DIP2\""))
        << components[0];
    EXPECT_TRUE(Contains(components[1], "Layer=BottomLayer X=20000000 ")) << components[1];

    const std::vector<std::string> pads = Lines(d, "Pad #");
    ASSERT_EQ(pads.size(), 4u) << d;
    // Equal round entries on every copper layer and a drill: one size on the
    // multi-layer, the drill's width as hole.
    EXPECT_TRUE(Contains(pads[0], "Name=\"1\" Layer=MultiLayer Net=(Net #") &&
                Contains(pads[0], " \"N\") X=10000000 Y=10000000"))
        << pads[0];
    EXPECT_TRUE(Contains(pads[0], "TopXSize=300000 TopYSize=300000 MidXSize=300000") &&
                Contains(pads[0], "HoleSize=300000 TopShape=1"))
        << pads[0];
    // A top entry only: a surface pad without hole, square for shape 2.
    EXPECT_TRUE(Contains(pads[1], "Name=\"2\" Layer=TopLayer X=11000000 ")) << pads[1];
    EXPECT_TRUE(Contains(pads[1], "TopXSize=400000 TopYSize=400000") && Contains(pads[1], "HoleSize=0 TopShape=2"))
        << pads[1];
    // U2 on the bottom: no connection ends on its pad 1; pad 2 is in N and
    // turned over with the component.
    EXPECT_FALSE(Contains(pads[2], "Net=(Net")) << pads[2];
    EXPECT_TRUE(Contains(pads[3], "Name=\"2\" Layer=BottomLayer Net=(Net #") &&
                Contains(pads[3], " \"N\") X=19000000 "))
        << pads[3];

    // U1's group.
    EXPECT_TRUE(Contains(d, "Name=\"Component Group 3\"")) << d;

    // U1's texts are its own (on its layer 1, TOP), with the host's special
    // strings, placed with the component; the free
    // text lands on the top overlay, three quarters of its height.
    const std::vector<std::string> texts = Lines(d, "Text #");
    auto textOf = [&](const std::string& value) {
        for (const std::string& t : texts)
            if (Contains(t, "Text=\"" + value + "\"")) return t;
        return std::string();
    };
    EXPECT_TRUE(Contains(textOf(".Designator"), "Layer=TopLayer Net=(none) X=10200000 Y=10400000 ")) << d;
    EXPECT_TRUE(Contains(textOf(".Designator"), "Size=375000 ")) << textOf(".Designator");
    EXPECT_FALSE(textOf(".Comment").empty()) << d;
    EXPECT_TRUE(textOf("U?").empty()) << d;
    EXPECT_TRUE(Contains(textOf("Rev A"), "Layer=TopOverlay Net=(none) X=30000000 Y=20000000 Width=80000 ")) << textOf("Rev A");
    EXPECT_TRUE(Contains(textOf("Rev A"), "Size=750000 ")) << textOf("Rev A");

    // Two connections over one segment give one track, in the net.
    const std::vector<std::string> tracks = Lines(d, "Track #");
    ASSERT_EQ(tracks.size(), 1u) << d;
    EXPECT_TRUE(Contains(tracks[0], "Layer=TopLayer Net=(Net #")) << tracks[0];
    EXPECT_TRUE(Contains(tracks[0], "X=10000000 Y=10000000 ") && Contains(tracks[0], "X2=21000000 Y2=10000000 ") &&
                Contains(tracks[0], "Width=100000 "))
        << tracks[0];
}

TEST_F(TrellisCommand, ImportsAFootprintLibraryIntoAPcbLibrary) {
    const std::string library = WorkCopy("lib.LLB");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", library, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  Document: " + out + "Imported lib.PrjPcb/lib.PcbLib\n")) << run.out;
    const Outcome dump = Quorin({"dump", out + "Imported lib.PrjPcb/lib.PcbLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& d = dump.out;
    // The alternative footprint is not taken; the new library's own empty
    // footprint is gone.
    EXPECT_TRUE(Contains(d, "Footprints (1)\n  Component #2 Pattern=\"SOT2\"\n    Pads (2)\n")) << d;
    EXPECT_FALSE(Contains(d, "PCBComponent_1")) << d;
    const std::vector<std::string> pads = Lines(d, "Pad #");
    ASSERT_EQ(pads.size(), 2u) << d;
    EXPECT_TRUE(Contains(pads[0], "Name=\"1\" Layer=TopLayer X=-500000 Y=0 ")) << pads[0];
    EXPECT_TRUE(Contains(pads[1], "Name=\"2\" Layer=TopLayer X=500000 Y=0 ")) << pads[1];
    EXPECT_TRUE(Contains(pads[0], "TopXSize=200000 TopYSize=400000") && Contains(pads[0], "HoleSize=0 TopShape=2"))
        << pads[0];
}

// A board that cannot be read is a failed import: exit 1 with the reason,
// no board document, and its load errors counted as errors.
TEST_F(TrellisCommand, ABoardThatCannotBeReadFailsWithItsReasonAndMakesNoBoard) {
    using layouttest::TLayoutWriter;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: the fixture of that name
        const char* reason;
        bool counted;  // the reader writes an error line of its own
    } cases[] = {
        {"version501", TLayoutWriter().Header("OrCAD Layout", 501).Global(0.001, 0).End().Bytes(),
         "cannot be read: it was written by an OrCAD Layout version this importer does not read", false},
        {"noglobal", TLayoutWriter().Header().End().Bytes(), "it holds no global record", false},
        {"layerfirst", TLayoutWriter().Header().Layer("TOP", 1).Global(0.001, 1).End().Bytes(),
         "it holds no global record before its layers", true},
        {"layout-board-cut-at-50pct-errors-not-counted", {}, "the file ends inside a record", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string board = c.bytes.empty() ? WorkCopy(std::string(c.name) + ".MAX")
                                                  : WorkFile(std::string(c.name) + ".MAX", c.bytes);
        const std::string out = work_ + "out_" + c.name + "/";
        const Outcome run = Quorin({"import", board, "--out", out});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
        const std::string folder = out + "Imported " + c.name + ".PrjPcb/";
        EXPECT_FALSE(Exists(folder + c.name + ".PcbDoc"));
        const std::string log = ReadFile(folder + c.name + ".LOG");
        // The summary counts the log's own error lines, the reason among them.
        size_t errors = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find_first_not_of(' ') != std::string::npos &&
                line.compare(line.find_first_not_of(' '), 5, "Error") == 0)
                ++errors;
        EXPECT_GE(errors, c.counted ? 2u : 1u) << log;
        EXPECT_TRUE(Contains(run.out, "  Errors: " + std::to_string(errors) + ",")) << run.out << log;
        EXPECT_TRUE(Contains(log, c.reason)) << log;
        if (c.counted) EXPECT_TRUE(Contains(log, "ERROR: ")) << log;
    }
}

TEST_F(TrellisCommand, AFootprintLibraryThatCannotBeReadFailsAndMakesNoLibrary) {
    const std::string library =
        WorkFile("old.LLB", layouttest::TLayoutWriter().Header("OrCAD Layout", 501).Global(0.001, 0).End().Bytes());
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", library, "--out", out});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The footprint library old.LLB cannot be read: it was written by an OrCAD Layout"))
        << run.err;
    EXPECT_FALSE(Exists(out + "Imported old.PrjPcb/old.PcbLib"));
}

TEST_F(TrellisCommand, AFootprintLibraryWithoutFootprintsGivesAnEmptyLibrary) {
    const std::string library = WorkCopy("empty_library.LLB");
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", library, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Outcome dump = Quorin({"dump", out + "Imported empty_library.PrjPcb/empty_library.PcbLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_TRUE(Contains(dump.out, "Current footprint: none\n")) << dump.out;
    EXPECT_FALSE(Contains(dump.out, "Footprints (")) << dump.out;
}

}  // namespace
