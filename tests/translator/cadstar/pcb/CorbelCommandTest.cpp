// Corbel in the real host, as a user runs it: `quorin import` of CADSTAR
// library and layout archives, then `quorin dump` of what it wrote.
#include <filesystem>

#include "CorbelTestSupport.h"
#include "RealData.h"

namespace {

using namespace corbeltest;

class CorbelCommand : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    // Imports the work copy of a file; the dump of its one document.
    std::string ImportAndDump(const std::string& file, const std::string& document, Outcome* import = nullptr) {
        const Outcome run = Quorin({"import", file, "--out", out_});
        if (import) *import = run;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const Outcome dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return dump.out;
    }
    std::string out_;
};

TEST_F(CorbelCommand, ALibraryArchiveBecomesAPcbLibraryOfItsFootprints) {
    const std::string source = WorkCopy(Fixture("library_footprint.cpa"), "lib.cpa");
    const std::string folder = out_ + "Imported lib.PrjPcb/";
    Outcome run;
    const std::string dump = ImportAndDump(source, folder + "lib.PcbLib", &run);
    EXPECT_TRUE(Contains(run.out, "  Importer: CADSTAR\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "lib.PcbLib\n")) << run.out;

    // One footprint named by the symbol's display name, around its origin.
    EXPECT_EQ(LinesWith(dump, "Component #").size(), 1u) << dump;
    EXPECT_TRUE(Contains(dump, "Pattern=\"R (A)\" Height=100000")) << dump;
    const std::vector<std::string> pads = LinesWith(dump, "Pad #");
    ASSERT_EQ(pads.size(), 2u) << dump;
    EXPECT_TRUE(Contains(pads[0], "Name=\"1\" Layer=MultiLayer X=0 Y=0 ")) << pads[0];
    EXPECT_TRUE(Contains(pads[0], "TopXSize=3937 TopYSize=3937 ")) << pads[0];
    EXPECT_TRUE(Contains(pads[0], "TopShape=1 ")) << pads[0];
    EXPECT_TRUE(Contains(pads[0], "HoleSize=1969 ")) << pads[0];
    // The diamond: a square turned 45 degrees more than its ORIENT 900
    // (tenths of a degree in this older archive).
    EXPECT_TRUE(Contains(pads[1], "Name=\"2\" Layer=TopLayer X=20000 Y=0 Rotation=135.0 ")) << pads[1];
    EXPECT_TRUE(Contains(pads[1], "TopXSize=7874 TopYSize=7874 ")) << pads[1];
    EXPECT_TRUE(Contains(pads[1], "TopShape=2 ")) << pads[1];

    const std::vector<std::string> tracks = LinesWith(dump, "Track #");
    ASSERT_EQ(tracks.size(), 2u) << dump;
    EXPECT_TRUE(Contains(tracks[0], "Layer=TopOverlay X=-3937 Y=-3937 X2=6063 Y2=-3937 Width=10000")) << tracks[0];
    EXPECT_TRUE(Contains(tracks[1], "X=6063 Y=-3937 X2=6063 Y2=6063")) << tracks[1];
    EXPECT_TRUE(Contains(dump, "Outline (3 vertices): (-3937,-3937) (6063,-3937) (-3937,6063)")) << dump;
    // The clockwise semicircle is written from its end back to its start.
    EXPECT_TRUE(Contains(dump, "X=5000 Y=0 Radius=5000 StartAngle=0.0 EndAngle=180.0")) << dump;
    const std::vector<std::string> a = LinesWith(dump, "Text=\"A\""), b = LinesWith(dump, "Text=\"B\"");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_GT(FieldOf(a[0], "Y"), FieldOf(b[0], "Y")) << a[0] << "\n" << b[0];

    const std::string log = ReadFile(folder + "lib.LOG");
    EXPECT_TRUE(Contains(log, "Section : Translate R (A)")) << log;
    EXPECT_EQ(LinesWith(log, "Use rectangular pad shape for diamond shape on pad 2").size(), 1u) << log;
}

TEST_F(CorbelCommand, ALibraryWithAFolderHierarchyKeepsEveryFootprintUnderItsOwnName) {
    const std::string source = WorkCopy(Fixture("library_hierarchy.cpa"));
    const std::string folder = out_ + "Imported library_hierarchy.PrjPcb/";
    const std::string dump = ImportAndDump(source, folder + "library_hierarchy.PcbLib");
    const std::vector<std::string> footprints = LinesWith(dump, "Component #");
    ASSERT_EQ(footprints.size(), 2u) << dump;
    EXPECT_TRUE(Contains(footprints[0], "Pattern=\"DIP2\"")) << dump;
    EXPECT_TRUE(Contains(footprints[1], "Pattern=\"DIP2_1\"")) << dump;
    // ORIENT in thousandths of a degree in this archive version.
    EXPECT_TRUE(Contains(dump, "Name=\"1\" Layer=MultiLayer X=0 Y=0 Rotation=90.0 ")) << dump;
    const std::string log = ReadFile(folder + "library_hierarchy.LOG");
    EXPECT_TRUE(Contains(log, "Footprint renamed DIP2_1: the library has one named DIP2")) << log;
}

TEST_F(CorbelCommand, ALayoutGetsItsLayerStackRulesTextsAndFigures) {
    const std::string source = WorkCopy(Fixture("layout_four_layers.cpa"), "d.cpa");
    const std::string folder = out_ + "Imported d.PrjPcb/";
    const Outcome run = Quorin({"import", source, "--out", out_, "--progress"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "d.PcbDoc\n")) << run.out;
    const std::vector<std::string> status = StatusLines(run.out);
    const std::vector<std::string> expected = {
        "Create PCB Document: d.PcbDoc", "Setup layer stack...", "Create board outline...", "Create nets...",
        "Translate rules...",            "Translate text...",    "Translate figures...",    "Save PCB Document: d.PcbDoc"};
    const auto first = std::find(status.begin(), status.end(), expected.front());
    ASSERT_NE(first, status.end()) << run.out;
    EXPECT_EQ(std::vector<std::string>(first, status.end()), expected) << run.out;

    const Outcome dump = Quorin({"dump", folder + "d.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& d = dump.out;
    EXPECT_TRUE(Contains(d, "Layer stack: TopLayer > InternalPlane1 > InternalPlane2 > BottomLayer\n")) << d;
    EXPECT_TRUE(Contains(d, "Layer TopLayer: Name=\"Top\" CopperThickness=14000 ")) << d;
    EXPECT_TRUE(Contains(d, "Layer InternalPlane1: Name=\"Plane1\"")) << d;
    EXPECT_TRUE(Contains(d, "Layer TopOverlay: Name=\"Silk\"")) << d;

    const std::vector<std::string> rules = LinesWith(d, "Rule #");
    ASSERT_EQ(rules.size(), 4u) << d;
    EXPECT_TRUE(Contains(rules[0], "Name=\"RouteToRoute\" RuleKind=0 Scope1Expression=\"IsTrack or IsArc\" "
                                   "Scope2Expression=\"IsTrack or IsArc\" QueryRuleClearanceConstraint.gap=1000000"))
        << rules[0];
    EXPECT_TRUE(Contains(rules[1], "Name=\"RouteToVia\" RuleKind=0 Scope1Expression=\"IsTrack or IsArc\" "
                                   "Scope2Expression=\"IsVia\" QueryRuleClearanceConstraint.gap=500000"))
        << rules[1];
    EXPECT_TRUE(Contains(rules[2], "Name=\"CopperToBoard\" RuleKind=0 Scope1Expression=\"InPolygon\" "
                                   "Scope2Expression=\"(IsTrack Or IsArc) And OnLayer('Keep-out Layer')\" "
                                   "QueryRuleClearanceConstraint.gap=2000000"))
        << rules[2];
    // A repeated code gives a rule of its own name.
    EXPECT_TRUE(Contains(rules[3], "Name=\"RouteToRoute_1\"")) << rules[3];

    // The figure on a layer of the stack gives two tracks; the one on a
    // layer that is not defined gives nothing.
    EXPECT_EQ(LinesWith(d, "Track #").size(), 2u) << d;
    const std::vector<std::string> texts = LinesWith(d, "Text #");
    ASSERT_EQ(texts.size(), 1u) << d;
    EXPECT_TRUE(Contains(texts[0], "Layer=TopOverlay")) << texts[0];
    EXPECT_TRUE(Contains(texts[0], "Rotation=90.0")) << texts[0];
    EXPECT_TRUE(Contains(texts[0], "Text=\"Board text\"")) << texts[0];
    EXPECT_TRUE(Contains(texts[0], "FontName=\"Arial\"")) << texts[0];
}

TEST_F(CorbelCommand, TheRealLibraryAndLayoutImport) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string library = WorkCopy(RealFile("UL_2014-04-28_22-43-04.cpa"), "ul.cpa");
    const std::string lib = ImportAndDump(library, out_ + "Imported ul.PrjPcb/ul.PcbLib");
    EXPECT_TRUE(Contains(lib, "Pattern=\"CP_16_3\"")) << lib;
    EXPECT_EQ(LinesWith(lib, "Pad #").size(), 17u) << lib;
    EXPECT_GT(LinesWith(lib, "Track #").size(), 40u) << lib;

    const std::string layout = WorkCopy(RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa"), "cc.cpa");
    const std::string board = ImportAndDump(layout, out_ + "Imported cc.PrjPcb/cc.PcbDoc");
    EXPECT_TRUE(Contains(board, "Layer stack: TopLayer > MidLayer1 > MidLayer2 > BottomLayer\n")) << board;
    // One rule per spacing code; the pours bring their own clearance rules.
    const std::vector<std::string> rules = LinesWith(board, "Rule #");
    EXPECT_EQ(rules.size() - LinesWith(board, "Name=\"InPolygon_").size(), 9u) << board;
    EXPECT_TRUE(Contains(board, "Name=\"RouteToRoute\" RuleKind=0")) << board;
}

// Files that have no road of their own, and files that are not CADSTAR
// files, are refused and leave nothing behind.
TEST_F(CorbelCommand, FilesWithoutARoadOfTheirOwnAreRefusedAndNothingIsWritten) {
    const struct {
        const char* fixture;
        const char* says;
    } cases[] = {
        {"sch_library.csa", "import through the CADSTAR Import Wizard"},
        {"parts.lib", "import through the CADSTAR Import Wizard"},
        {"no_root.cpa", "no importer recognises this file"},
    };
    for (const auto& c : cases) {
        const std::string source = WorkCopy(Fixture(c.fixture));
        const Outcome run = Quorin({"import", source, "--out", out_});
        EXPECT_EQ(run.exitCode, 1) << c.fixture << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.says)) << c.fixture << ": " << run.err;
        EXPECT_FALSE(Exists(out_) && !std::filesystem::is_empty(out_)) << c.fixture;
    }
}

// A cut archive and one with damaged bytes still give a document of what
// could be read, with the reader's problems in the log.
TEST_F(CorbelCommand, DamagedArchivesGiveWhatCouldBeRead) {
    std::string bytes = ReadFile(Fixture("library_footprint.cpa"));
    const std::string cut = bytes.substr(0, bytes.find("(FIGURE FIG2"));
    WriteFile(work_ + "cut.cpa", cut);
    std::string flipped = bytes;
    for (size_t i = flipped.find("(LIBRARY"); i < flipped.size(); i += 37) flipped[i] = static_cast<char>(~flipped[i]);
    WriteFile(work_ + "flipped.cpa", flipped);

    const Outcome run = Quorin({"import", work_ + "cut.cpa", "--out", out_});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string dump = Quorin({"dump", out_ + "Imported cut.PrjPcb/cut.PcbLib"}).out;
    EXPECT_EQ(LinesWith(dump, "Pad #").size(), 2u) << dump;
    EXPECT_EQ(LinesWith(dump, "Track #").size(), 2u) << dump;
    EXPECT_TRUE(Contains(ReadFile(out_ + "Imported cut.PrjPcb/cut.LOG"), "Warning : ")) << run.out;

    const Outcome damaged = Quorin({"import", work_ + "flipped.cpa", "--out", out_});
    EXPECT_LT(damaged.exitCode, 2) << damaged.out << damaged.err;
    EXPECT_TRUE(Exists(out_ + "Imported flipped.PrjPcb/flipped.PcbLib")) << damaged.out << damaged.err;
}

// A footprint library whose layer record lost its opening parenthesis: the
// records after it close one level early, so the layers, the codes and the
// library itself stand outside where they belong. They are read where they
// belong, and the import says so with warnings that its summary counts.
TEST_F(CorbelCommand, ALibraryClosedEarlyByDamageKeepsItsFootprintAndSaysSo) {
    const std::string source = WorkCopy(Fixture("library_two_bytes_damaged.cpa"), "damaged.cpa");
    const std::string text = ReadFile(source);
    const size_t pads = LinesWith(text, "   (PAD ").size();
    ASSERT_EQ(pads, 41u);
    const std::string folder = out_ + "Imported damaged.PrjPcb/";
    Outcome run;
    const std::string dump = ImportAndDump(source, folder + "damaged.PcbLib", &run);
    EXPECT_EQ(LinesWith(dump, "Component #").size(), 1u) << dump;
    EXPECT_TRUE(Contains(dump, "Pattern=\"CP_32_7\"")) << dump;
    EXPECT_EQ(LinesWith(dump, "Pad #").size(), pads) << dump;
    EXPECT_GT(LinesWith(dump, "Track #").size(), 40u) << dump;
    EXPECT_FALSE(Contains(run.out, "warnings: 0,")) << run.out;
    const std::string log = ReadFile(folder + "damaged.LOG");
    EXPECT_TRUE(Contains(log, "Warning : The CADSTARPCB record closes before the end of the file: 1 records after it "
                              "(LIBRARY) were read as part of it"))
        << log;
    EXPECT_TRUE(Contains(log, "Warning : 14 LAYER records stand outside the record they belong in")) << log;
    EXPECT_TRUE(Contains(log, "Warning : 1 CODEDEFS records stand outside")) << log;
    // A point record whose closing parenthesis was damaged holds the rest of the footprint.
    EXPECT_TRUE(Contains(log, "Warning : Footprint CP_32_7: ")) << log;
    EXPECT_TRUE(Contains(log, "PAD (41)")) << log;
}

// A footprint whose pads name pad codes the archive does not define, and
// whose figure names no line code, gives an empty footprint: each pad is
// named as skipped and the footprint as empty, counted as a warning.
TEST_F(CorbelCommand, AFootprintThatGivesNothingIsSaidToBeEmpty) {
    std::string text = ReadFile(Fixture("library_footprint.cpa"));
    for (const std::string from : {"PC1 THRU", "PC2 TOP"}) text.replace(text.find(from), 3, "PC9");
    for (size_t at = text.find("LC1 LAY3"); at != std::string::npos; at = text.find("LC1 LAY3", at)) text.replace(at, 3, "LC9");
    text.replace(text.find("(TEXT TX1"), std::string("(TEXT TX1 \"A\\nB\" TC1 LAY3 (PT 1000 1000))").size(), "");
    WriteFile(work_ + "empty.cpa", text);
    const std::string folder = out_ + "Imported empty.PrjPcb/";
    Outcome run;
    const std::string dump = ImportAndDump(work_ + "empty.cpa", folder + "empty.PcbLib", &run);
    EXPECT_EQ(LinesWith(dump, "Component #").size(), 1u) << dump;
    EXPECT_EQ(LinesWith(dump, "Pad #").size(), 0u) << dump;
    EXPECT_TRUE(Contains(run.out, "Errors: 2, warnings: 1,")) << run.out;
    const std::string log = ReadFile(folder + "empty.LOG");
    EXPECT_TRUE(Contains(log, "Warning : Footprint R (A) is empty: none of its 2 pads, 3 figures and 0 texts could be made"))
        << log;
    EXPECT_TRUE(Contains(log, "Pad 1 skipped: its pad code PC9 is not defined")) << log;
}

}  // namespace
