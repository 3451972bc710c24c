// The objects of an imported Allegro board as the user meets them:
// `quorin import` of an extract, read back with `quorin dump`. A handmade
// extract shows each kind of object with its values; a generated one shows
// a few hundred objects of every class in one run; the real pad-stack
// extract, whose views are of another set, imports with its pads.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "RampartBoardHelper.h"
#include "RampartTestHelper.h"
#include "RealData.h"

namespace {

using namespace rampartest;
namespace fs = std::filesystem;

int Matches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Lines of objects of a kind at one depth of the dump: "  Track #" on the
// board, "      Track #" inside a component.
int Objects(const std::string& dump, const std::string& kind, int indent) {
    return Count(dump, "\n" + std::string(static_cast<size_t>(indent), ' ') + kind + " #");
}

class RampartObjects : public RampartInstall {
protected:
    void SetUp() override { AddCommandLine(); }
    // Imports the extract and answers the dump of the board and its log.
    void Import(const std::string& extract, std::string& dump, std::string& log) {
        const std::string out = work_ + "out/";
        const Outcome run = Quorin({"import", extract, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string base = fs::path(extract).stem().string();
        const std::string folder = out + "Imported " + base + ".PrjPcb/";
        const Outcome read = Quorin({"dump", folder + base + ".PcbDoc"});
        ASSERT_EQ(read.exitCode, 0) << read.err;
        dump = read.out;
        log = ReadFile(folder + base + ".LOG");
    }
};

TEST_F(RampartObjects, EachKindOfObjectKeepsItsPlaceSizeAndNet) {
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy("objects.alg"), dump, log));
    const struct {
        const char* what;
        const char* part;
    } cases[] = {
        // A 40 x 40 mil square drill figure centred on (500, 500): four 1 mil tracks.
        {"square", "X=4800000 Y=4800000 X2=5200000 Y2=4800000 Width=10000\n"},
        {"square", "X=5200000 Y=4800000 X2=5200000 Y2=5200000 Width=10000\n"},
        {"square", "X=5200000 Y=5200000 X2=4800000 Y2=5200000 Width=10000\n"},
        {"square", "X=4800000 Y=5200000 X2=4800000 Y2=4800000 Width=10000\n"},
        // A counter-clockwise quarter arc: its start, then 0, 5, ..., 85 degrees;
        // the 90 degree point is the next line's start.
        {"quarter arc", "Region #38 Layer=TopLayer RegionKind=0\n    Outline (21 vertices): (11000000,10000000) "
                        "(11000000,10000000) (10996195,10087156) "},
        {"quarter arc", "(10087156,10996195) (10000000,11000000) (10000000,10000000) (11000000,10000000)\n"},
        // Vias: 24 mil pads on top and bottom over a 12 mil drill; a hole
        // larger than its pad leaves a 10 mil ring.
        {"via", "Net=(Net #28 \"N\") X=15000000 Y=5000000 HoleSize=120000 Size=240000 LowLayer=\"TopLayer\" "
                "HighLayer=\"BottomLayer\"\n"},
        {"big hole", "X=16000000 Y=5000000 HoleSize=300000 Size=400000 LowLayer=\"TopLayer\" HighLayer=\"TopLayer\"\n"},
        // A boundary with two voids: two cut-outs, no copper.
        {"void", "Region #39 Layer=TopLayer RegionKind=1\n    Outline (4 vertices): (2000000,13000000) "},
        {"void", "Region #40 Layer=TopLayer RegionKind=1\n    Outline (4 vertices): (5000000,13000000) "},
        // Keep-outs: a package keep-out is a confinement rule; a route
        // keep-out a keep-out region, a via keep-out of one line a track.
        {"package keep-out", "Name=\"CompsKeepOut0\" Layer=TopLayer RuleKind=22 Scope1Expression=\"All\" "
                             "Scope2Expression=\"All\" QueryRuleConfinementConstraint.kind=1\n    Outline (4 "
                             "vertices): (12000000,12000000) "},
        {"route keep-out", "Region #41 Layer=TopLayer Keepout=1 RegionKind=0\n    Outline (4 vertices): "
                           "(15000000,12000000) "},
        {"via keep-out", "Layer=TopLayer Net=(none) X=18000000 Y=12000000 X2=19000000 Y2=12000000 Width=100000 "
                         "Keepout=1\n"},
        // A centred text of 5 characters, 50 mil high: 0.8 x 50 x 5 = 200
        // mil wide, so it starts 100 mil left; line width 60 / 10.
        {"text", "Layer=TopOverlay X=19000000 Y=2000000 Width=60000 Rotation=0.0 Size=500000 StrokeFont=1 "
                 "Mirrored=0 Text=\"HELLO\" FontName=\"Arial\" TextKindValue=2 DisplayOption=0\n"},
        // Etch in its net; a clockwise arc from 0 to 90 degrees runs
        // counter-clockwise from 90 to 0 over the same points.
        {"track", "Layer=BottomLayer Net=(Net #28 \"N\") X=20000000 Y=10000000 X2=21000000 Y2=10000000 "
                  "Width=80000\n"},
        {"arc", "Layer=BottomLayer Net=(Net #28 \"N\") X=21000000 Y=10000000 Radius=1000000 StartAngle=90.0 "
                "EndAngle=0.0 LineWidth=80000\n"},
        // The component at its extract place, its designator shown, the
        // device type recorded; pad 1 a round 60 mil pad on top in N.
        {"component", "Component #30 Layer=TopLayer X=30000000 Y=10000000 Rotation=0.0 NameText=(Text #35 \"U1\") "
                      "CommentText=(Text #36 \"SOIC\") Pattern=\"SOIC\" NameOn=1 CommentOn=0 "
                      "SourceFootprint=\"SOIC\" DeviceType=\"SOIC_DEVICE\"\n"},
        {"pin pad", "Pad #31 Name=\"1\" Layer=TopLayer Net=(Net #28 \"N\") X=30000000 Y=10000000 Rotation=0.0 "
                    "TopXSize=600000 TopYSize=600000 "},
        {"pin pad", "HoleSize=0 TopShape=1 "},
        // A pin that names no pad stack is its figure's copper on top, with
        // no hole (not the host's default one through the board).
        {"pin without a pad stack", "Pad #33 Name=\"3\" Layer=TopLayer X=32000000 Y=10000000 Rotation=0.0 "
                                    "TopXSize=600000 TopYSize=600000 MidXSize=600000 MidYSize=600000 BotXSize=600000 "
                                    "BotYSize=600000 HoleSize=0 "},
        // A custom shape stands in as a 33.3 mil octagon turned by 3 degrees.
        {"custom pad", "Pad #32 Name=\"2\" Layer=TopLayer Net=(Net #29 \"GND\") X=31000000 Y=10000000 "
                       "Rotation=3.0 TopXSize=333000 TopYSize=333000 "},
        // The designator (centred, "U1" of 50 mil starts 40 mil left), a
        // second designator attribute as free text with its style flag.
        {"designator", "Text #35 Layer=TopOverlay X=30100000 Y=11000000 Width=60000 Rotation=0.0 Size=500000 "},
        {"second designator", "Text=\".Designator\" FontName=\"Arial\" TextKindValue=2 DisplayOption=0 "
                              "DisplayOption2=0 StyleFlag=1\n"},
        {"comment", "Text #36 Layer=TopOverlay X=30500000 Y=9000000 Width=40000 Rotation=0.0 Size=300000 "},
        {"silk", "Track #34 Layer=TopOverlay Net=(none) X=29500000 Y=9500000 X2=32500000 Y2=9500000 Width=50000\n"},
        {"board shape", "BoardOutline #43\n    Outline (4 vertices): (0,0) (40000000,0) (40000000,20000000) "},
    };
    for (const auto& c : cases) EXPECT_TRUE(Contains(dump, c.part)) << c.what << ": " << c.part << "\n" << dump;
    // The octagon's corners lie w/2 / cos 22.5 degrees from its centre
    // (2500, 500), so that its sides are w/2 = 20 mil from it; the oblong
    // (60 x 20 mil about (2600, 500)) ends 30 mil left and right.
    EXPECT_TRUE(Contains(dump, "X=25216478 Y=5000000 X2=25153073 Y2=5153073 Width=10000\n")) << dump;
    EXPECT_TRUE(Contains(dump, "X=25800000 Y=5100000 X2=26200000 Y2=5100000 Width=10000\n")) << dump;
    EXPECT_TRUE(Contains(dump, "X=25800000 Y=5000000 Radius=100000 StartAngle=90.0 EndAngle=270.0")) << dump;
    EXPECT_TRUE(Contains(dump, "X=26200000 Y=5000000 Radius=100000 StartAngle=270.0 EndAngle=90.0")) << dump;
    // The boundary is no copper, nor is a shape of one line; R1* is skipped
    // without a word.
    EXPECT_FALSE(Contains(dump, "Polygons (")) << dump;
    EXPECT_EQ(Objects(dump, "Component", 2), 1);
    EXPECT_TRUE(Contains(log, "Warning : Unable to locate symbol definition for component U2 of type MISSING. "
                              "Skipping to next component.\r\n"))
        << log;
    EXPECT_FALSE(Contains(log, "R1*")) << log;
    // What the board does not take is named with its count.
    EXPECT_TRUE(Contains(log, "Warning : Not imported: 1 shape boundary outline(s) (a boundary is no copper; its "
                              "voids are cut-outs).\r\n"))
        << log;
    EXPECT_EQ(Count(log, "Warning : "), 2) << log;
}

TEST_F(RampartObjects, AGeneratedBoardOfEveryClassImportsInOneRun) {
    const std::string extract = work_ + "generated.alg";
    const TGeneratedBoard board = WriteGeneratedBoard(extract, 30);
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(extract, dump, log));
    EXPECT_EQ(Objects(dump, "Component", 2), board.Components);
    EXPECT_EQ(Objects(dump, "Pad", 6), board.Pads);
    EXPECT_EQ(Objects(dump, "Via", 2), board.Vias);
    EXPECT_EQ(Objects(dump, "Net", 2), board.Nets);
    EXPECT_EQ(Objects(dump, "Track", 2), board.BoardTracks);
    EXPECT_EQ(Objects(dump, "Track", 6), board.ComponentTracks);
    EXPECT_EQ(Objects(dump, "Arc", 2), board.Arcs);
    EXPECT_EQ(Objects(dump, "Text", 2), board.Texts);
    EXPECT_EQ(Objects(dump, "Polygon", 2), board.Polygons);
    EXPECT_EQ(Count(dump, "RegionKind=1\n"), board.CutOuts);
    EXPECT_EQ(Count(dump, "RegionKind=0 Keepout=1\n"), board.KeepoutRegions);
    EXPECT_EQ(Count(dump, "RuleKind=22 "), board.ConfinementRules);
    for (int k = 0; k < board.ConfinementRules; ++k)
        EXPECT_TRUE(Contains(dump, "Name=\"CompsKeepOut" + std::to_string(k) + "\"")) << k;
    // Every pad in its net (vias too), pin 4 of every component on GND.
    EXPECT_EQ(Count(dump, "Layer=MultiLayer Net=(Net #"), board.Pads + board.Vias);
    const std::regex onGnd("Name=\"4\" Layer=MultiLayer Net=\\(Net #[0-9]+ \"GND\"\\)");
    EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), onGnd), std::sregex_iterator()),
              board.Components);
    // The polygons are poured again after the import.
    EXPECT_EQ(Count(dump, "PourCount=1 "), board.Polygons);
    // The two subclasses no layer maps are each named once.
    EXPECT_EQ(Count(log, "Unable to locate layer mapping for layer ~TFM, setting layer to Mechanical Layer 16"), 1)
        << log;
    EXPECT_EQ(Count(log, "Unable to locate layer mapping for layer ~BFM, setting layer to Mechanical Layer 16"), 1)
        << log;
    EXPECT_EQ(Count(log, "Warning : "), 2) << log;
}

TEST_F(RampartObjects, TheRealPadStackExtractImportsWithItsPadsAndPadStacks) {
    const std::string realData = std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/cds2f_padstack_test.txt";
    QUORIN_NEED_REALDATA(realData);
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy(realData, "padstack_test.alg"), dump, log));
    EXPECT_FALSE(Contains(log, "Error")) << log;
    // Millimetres from the job line; its three pins become pads in their
    // nets, sized by their pad stacks: a 2 mm round top over a 1.5 x 3 mm
    // bottom with a 1 mm drill, one rectangle through, and a surface oblong.
    const char* const parts[] = {
        "DisplayUnit=0",
        "Pattern=\"PKG_PADSTACK_TEST\"",
        "Pad #6 Name=\"1\" Layer=MultiLayer Net=(Net #2 \"NET1\") X=43307087 Y=43307087 TopXSize=787402 "
        "TopYSize=787402 MidXSize=787402 MidYSize=787402 BotXSize=590551 BotYSize=1181102 HoleSize=393701 TopShape=1 "
        "MidShape=1 BotShape=2 ",
        "Pad #7 Name=\"2\" Layer=MultiLayer Net=(Net #3 \"NET2\") X=45275591 Y=43307087 TopXSize=393701 "
        "TopYSize=787402 MidXSize=393701 MidYSize=787402 BotXSize=393701 BotYSize=787402 HoleSize=393701 TopShape=2 "
        "MidShape=2 BotShape=2 ",
        "Pad #8 Name=\"3\" Layer=TopLayer Net=(Net #4 \"NET3\") X=47244095 Y=43307087 TopXSize=314961 "
        "TopYSize=629921 ",
        "HoleSize=0 TopShape=1 "};
    for (const char* part : parts) EXPECT_TRUE(Contains(dump, part)) << part << "\n" << dump;
}

TEST_F(RampartObjects, AnExtractOfOtherCommandsImportsItsBoard) {
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy("other_views.alg"), dump, log));
    EXPECT_FALSE(Contains(log, "Error")) << log;
    EXPECT_EQ(Objects(dump, "Component", 2), 2);
    EXPECT_EQ(Matches(dump, "\n  Component #[0-9]+ Layer=BottomLayer "), 1);  // C1 is mirrored
    EXPECT_EQ(Objects(dump, "Pad", 6), 4);  // the pins of the two parts
    EXPECT_EQ(Objects(dump, "Pad", 2), 1);  // the mounting hole, a free pad with its 3 mm drill
    EXPECT_TRUE(Contains(dump, "HoleSize=1181102 ")) << dump;
    EXPECT_EQ(Objects(dump, "Via", 2), 1);
    EXPECT_EQ(Objects(dump, "Net", 2), 2);
    EXPECT_EQ(Objects(dump, "Polygon", 2), 1);
    EXPECT_EQ(Count(dump, "RegionKind=1\n"), 1);  // the shape's void
    // The routed line and arc in VIN, and R1's pin 1 on top; the pads of
    // the mirrored C1 on the bottom, in their nets.
    EXPECT_EQ(Count(dump, "Layer=TopLayer Net=(Net #"), 3) << dump;
    EXPECT_EQ(Matches(dump, "\n      Pad #[0-9]+ Name=\"[12]\" Layer=BottomLayer Net=\\(Net #"), 2) << dump;
    // Each component bears its designator, though no attribute shows it.
    EXPECT_EQ(Matches(dump, "NameText=\\(Text #[0-9]+ \"(C1|R1)\"\\)"), 2) << dump;
    // The board outline: its four lines on the outline's layer.
    EXPECT_EQ(Matches(dump, "\n  Track #[0-9]+ Layer=Mechanical[0-9]+ Net=\\(none\\) "), 4) << dump;
    EXPECT_TRUE(Contains(log, "Not imported: 1 route keep-in outline(s) (the host has no routing keep-in).")) << log;
    EXPECT_TRUE(Contains(log, "The pad figure view (header ")) << log;
}

TEST_F(RampartObjects, TheRealExtractOfOtherCommandsImportsWhole) {
    const std::string realData =
        std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/Open_Breath/motor_encoder_brd.alg";
    QUORIN_NEED_REALDATA(realData);
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy(realData, "motor_encoder_brd.alg"), dump, log));
    EXPECT_FALSE(Contains(log, "Error")) << log;
    EXPECT_FALSE(Contains(log, "could not be stacked")) << log;
    EXPECT_TRUE(Contains(dump, "Layer stack: TopLayer > BottomLayer\n")) << dump;
    // Counted from the file's own records (see the reader's test): 12
    // placed packages, 10 of them mirrored; 23 named nets; 70 pins of
    // parts and 12 mounting holes; 220 routed lines; 13 vias; five copper
    // shapes; the 112 lines of the board outline.
    EXPECT_EQ(Objects(dump, "Component", 2), 12);
    EXPECT_EQ(Matches(dump, "\n  Component #[0-9]+ Layer=BottomLayer "), 10);
    EXPECT_EQ(Objects(dump, "Pad", 6), 70);
    EXPECT_EQ(Objects(dump, "Pad", 2), 12);
    EXPECT_EQ(Objects(dump, "Net", 2), 23);
    EXPECT_EQ(Objects(dump, "Via", 2), 13);
    EXPECT_EQ(Objects(dump, "Polygon", 2), 5);
    EXPECT_EQ(Matches(dump, "\n  Track #[0-9]+ Layer=(TopLayer|BottomLayer) Net=\\(Net #"), 220);
    std::smatch outlineLayer;
    ASSERT_TRUE(std::regex_search(dump, outlineLayer, std::regex("Layer (Mechanical[0-9]+): Name=\"OUTLINE\"")))
        << dump;
    EXPECT_EQ(Matches(dump, "\n  Track #[0-9]+ Layer=" + outlineLayer[1].str() + " "), 112);
    // The pins on their nets: the netlist's 62 named nodes.
    EXPECT_EQ(Matches(dump, "\n      Pad #[0-9]+ Name=\"[^\"]*\" Layer=[A-Za-z]+ Net=\\(Net #"), 62);
}

// The pads of the components in a dump: designator.pin -> the pad's line.
std::map<std::string, std::string> ComponentPads(const std::string& dump) {
    std::map<std::string, std::string> pads;
    const std::regex component("^  Component #[0-9]+ .*NameText=\\(Text #[0-9]+ \"([^\"]*)\"\\)");
    const std::regex pad("^      Pad #[0-9]+ Name=\"([^\"]*)\"");
    std::string designator;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, component)) designator = m[1];
        else if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0) designator.clear();
        if (designator.empty() || !std::regex_search(line, m, pad)) continue;
        // Pins of one name (J1's two unnamed ones) are told apart by primes.
        std::string key = designator + "." + m[1].str();
        while (pads.count(key)) key += "'";
        pads[key] = line;
    }
    return pads;
}

double Field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" " + name + "=(-?[0-9.]+)"))) return 0;
    return std::stod(m[1]);
}

// The corners of a pad's copper (its simple stack's size, turned by its
// rotation) about its centre, in host units.
std::vector<std::pair<double, double>> PadCorners(const std::string& line) {
    const double a = Field(line, "Rotation") * 3.14159265358979323846 / 180;
    const double w = Field(line, "TopXSize") / 2, h = Field(line, "TopYSize") / 2;
    std::vector<std::pair<double, double>> corners;
    for (const auto& [x, y] : {std::pair{w, h}, {-w, h}, {-w, -h}, {w, -h}})
        corners.emplace_back(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
    return corners;
}

// Every corner of one list lies within the tolerance of a corner of the other.
bool SameCorners(const std::vector<std::pair<double, double>>& a, const std::vector<std::pair<double, double>>& b,
                 double tolerance) {
    if (a.size() != b.size()) return false;
    for (const auto& p : a) {
        bool found = false;
        for (const auto& q : b) found = found || std::hypot(p.first - q.first, p.second - q.second) <= tolerance;
        if (!found) return false;
    }
    return true;
}

// The vertices of the dump's outline line that follows the first line
// starting with the prefix.
std::vector<std::pair<double, double>> OutlineAfter(const std::string& dump, const std::string& prefix) {
    std::vector<std::pair<double, double>> points;
    const size_t at = dump.find(prefix);
    if (at == std::string::npos) return points;
    const size_t from = dump.find("Outline (", at), to = dump.find('\n', from);
    const std::string line = dump.substr(from, to - from);
    const std::regex vertex("\\((-?[0-9]+),(-?[0-9]+)\\)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), vertex); it != std::sregex_iterator(); ++it)
        points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return points;
}

// The board's shape is the closed contour the outline's pieces make end to
// end, whatever their order and direction: a piece drawn twice, or again in
// part along an edge, is chained once; a closed cut-out contour is a board
// cut-out; pieces that close nothing stay lines and are named. The outline
// is 20 mm wide and 25 mm high (a half circle of 5 mm on its narrow arm).
TEST_F(RampartObjects, TheBoardShapeIsTheChainedOutlineAndClosedCutOutsAreCutOuts) {
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy("board_shape.alg"), dump, log));
    const double mm = 10000.0 / 0.0254;
    const std::vector<std::pair<double, double>> shape = OutlineAfter(dump, "\n  BoardOutline #");
    // Six corners and the arc's 35 points between its ends; the host's
    // closing vertex repeats the first.
    ASSERT_EQ(shape.size(), 42u) << dump;
    double left = shape[0].first, right = left, bottom = shape[0].second, top = bottom;
    for (const auto& [x, y] : shape)
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
    EXPECT_NEAR(right - left, 20 * mm, 50);
    EXPECT_NEAR(top - bottom, 25 * mm, 50);
    // The inner corner of the L, where the arm leaves the body.
    bool inner = false;
    for (const auto& [x, y] : shape) inner = inner || (std::fabs(x - left - 10 * mm) < 50 && std::fabs(y - bottom - 10 * mm) < 50);
    EXPECT_TRUE(inner) << dump;

    EXPECT_EQ(Matches(dump, "\n  Region #[0-9]+ Layer=MultiLayer RegionKind=3\n"), 1) << dump;
    const std::vector<std::pair<double, double>> cut = OutlineAfter(dump, "RegionKind=3\n");
    ASSERT_EQ(cut.size(), 5u);
    EXPECT_NEAR(cut[1].first - cut[0].first, 2 * mm, 50);
    EXPECT_TRUE(Contains(log, "1 piece(s) of the board geometry's OUTLINE subclass close no contour (the first of them "
                              "record 9): they stay lines on its layer."))
        << log;
    EXPECT_TRUE(Contains(log, "1 piece(s) of the board geometry's CUTOUT subclass close no contour (the first of them "
                              "record 21): they stay lines on its layer."))
        << log;
    // Every piece is still drawn on its own layer.
    EXPECT_EQ(Objects(dump, "Track", 2), 13);
    EXPECT_EQ(Objects(dump, "Arc", 2), 1);
}

// The real board: its outline (a cross with notched arms, drawn as single
// lines and again as one polyline, with 16 slots drawn on it as well) gives
// the 20 corners of the cross, and the 16 closed CUTOUT contours the slots.
TEST_F(RampartObjects, TheRealBoardHasItsCrossShapeAndItsSlots) {
    const std::string realData =
        std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/Open_Breath/motor_encoder_brd.alg";
    QUORIN_NEED_REALDATA(realData);
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy(realData, "motor_encoder_brd.alg"), dump, log));
    const double mm = 10000.0 / 0.0254;
    const std::vector<std::pair<double, double>> shape = OutlineAfter(dump, "\n  BoardOutline #");
    ASSERT_EQ(shape.size(), 21u) << dump;
    double left = shape[0].first, right = left, bottom = shape[0].second, top = bottom;
    for (const auto& [x, y] : shape)
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
    EXPECT_NEAR(right - left, 52.8 * mm, 50);
    EXPECT_NEAR(top - bottom, 52.8 * mm, 50);
    // The inner edge of the left arm, 10.6 mm in from the board's edge.
    int innerLeft = 0;
    for (const auto& [x, y] : shape) innerLeft += std::fabs(x - left - 10.6 * mm) < 50;
    EXPECT_EQ(innerLeft, 2) << dump;
    EXPECT_EQ(Matches(dump, "\n  Region #[0-9]+ Layer=MultiLayer RegionKind=3\n    Outline \\(4 vertices\\)"), 16)
        << dump;
    EXPECT_TRUE(Contains(log, "16 further closed contour(s) of the OUTLINE subclass are not the board's shape")) << log;
    EXPECT_FALSE(Contains(log, "close no contour")) << log;
}

// A pad stack's size is in its symbol's own frame: the pad turns with its
// part and its pin, a mirrored part being reflected about its own Y axis
// before it turns (so that its pin's turn counts the other way), and a
// surface pad's simple stack carries the copper of its side. The pad stack
// is 1.0 x 0.5 mm.
TEST_F(RampartObjects, PadsTurnWithTheirPartAndPin) {
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy("pad_turns.alg"), dump, log));
    const std::map<std::string, std::string> pads = ComponentPads(dump);
    const struct {
        const char* Pin;
        const char* Layer;
        double Turn;  // degrees of the pad's long side from the board's X axis
    } cases[] = {
        {"A1.1", "TopLayer", 90},    {"A2.1", "TopLayer", 90},    {"A3.1", "TopLayer", 45},
        {"B1.1", "BottomLayer", 90}, {"B2.1", "BottomLayer", 45}, {"B3.1", "BottomLayer", 15},
        {"B4.1", "BottomLayer", 90},
    };
    const double mm = 10000.0 / 0.0254;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pin);
        ASSERT_EQ(pads.count(c.Pin), 1u) << dump;
        const std::string& line = pads.at(c.Pin);
        EXPECT_NE(line.find(std::string(" Layer=") + c.Layer + " "), std::string::npos) << line;
        const double a = c.Turn * 3.14159265358979323846 / 180;
        std::vector<std::pair<double, double>> expected;
        for (const auto& [x, y] : {std::pair{0.5, 0.25}, {-0.5, 0.25}, {-0.5, -0.25}, {0.5, -0.25}})
            expected.emplace_back((x * std::cos(a) - y * std::sin(a)) * mm, (x * std::sin(a) + y * std::cos(a)) * mm);
        EXPECT_TRUE(SameCorners(PadCorners(line), expected, 5000)) << line;
    }
}

// Each pad of the real board at its size on its own side and turned with
// its part and pin: the rectangles the extract's pad figure view draws on
// the copper (its corners in board millimetres), and pads the view does
// not draw as their pad stack gives them turned (U1 at 90 degrees, C1 at
// 180 with its pins at 90, both mirrored). A surface pad's simple stack
// carries its side's copper.
TEST_F(RampartObjects, PadsOfTheRealBoardKeepTheirSizeAndTurn) {
    const std::string realData =
        std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/Open_Breath/motor_encoder_brd.alg";
    QUORIN_NEED_REALDATA(realData);
    std::string dump, log;
    ASSERT_NO_FATAL_FAILURE(Import(WorkCopy(realData, "motor_encoder_brd.alg"), dump, log));
    const std::map<std::string, std::string> pads = ComponentPads(dump);
    ASSERT_EQ(pads.size(), 70u) << dump;
    const double unitsPerMm = 10000.0 / 0.0254, halfMil = 5000;

    // The copper figures of the pad figure view: the start of each of a
    // rectangle's four lines is a corner.
    std::map<std::string, std::vector<std::pair<double, double>>> figures;
    {
        std::istringstream lines(ReadFile(realData));
        bool inView = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("A!", 0) == 0) inView = line.rfind("A!SUBCLASS!PAD_SHAPE_NAME!", 0) == 0;
            if (!inView || line.rfind("S!", 0) != 0) continue;
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string v; std::getline(fields, v, '!');) f.push_back(v);
            if (f.size() < 18 || (f[1] != "TOP" && f[1] != "BOTTOM") || f[3] != "LINE") continue;
            figures[f[16] + "." + f[17] + "@" + f[1]].emplace_back(std::stod(f[6]) * unitsPerMm,
                                                                  std::stod(f[7]) * unitsPerMm);
        }
    }
    // R2, C2 and C3 on the bottom; one of J1's through-hole pads, a square
    // on either side.
    ASSERT_EQ(figures.size(), 8u);
    for (auto& [figure, corners] : figures) {
        SCOPED_TRACE(figure);
        const std::string pin = figure.substr(0, figure.find('@'));
        ASSERT_EQ(corners.size(), 4u);
        double cx = 0, cy = 0;
        for (const auto& c : corners) cx += c.first / 4, cy += c.second / 4;
        for (auto& c : corners) c.first -= cx, c.second -= cy;
        ASSERT_EQ(pads.count(pin), 1u);
        EXPECT_TRUE(SameCorners(PadCorners(pads.at(pin)), corners, halfMil)) << pads.at(pin);
    }

    const struct {
        const char* Pin;
        double Width, Height;  // mils along the board's X and Y
    } drawnByTheirStack[] = {{"U1.1", 55.00, 13.70}, {"U1.28", 55.00, 13.70}, {"C1.1", 32.00, 38.00}, {"C1.2", 32.00, 38.00}};
    for (const auto& c : drawnByTheirStack) {
        SCOPED_TRACE(c.Pin);
        ASSERT_EQ(pads.count(c.Pin), 1u);
        const std::vector<std::pair<double, double>> expected = {{c.Width * 5000, c.Height * 5000},
                                                                 {-c.Width * 5000, c.Height * 5000},
                                                                 {-c.Width * 5000, -c.Height * 5000},
                                                                 {c.Width * 5000, -c.Height * 5000}};
        EXPECT_TRUE(SameCorners(PadCorners(pads.at(c.Pin)), expected, halfMil)) << pads.at(c.Pin);
    }

    // Every surface pad on the bottom: its simple stack is its bottom copper.
    int bottom = 0;
    for (const auto& [pin, line] : pads) {
        if (line.find(" Layer=BottomLayer ") == std::string::npos) continue;
        ++bottom;
        EXPECT_EQ(Field(line, "TopXSize"), Field(line, "BotXSize")) << line;
        EXPECT_EQ(Field(line, "TopYSize"), Field(line, "BotYSize")) << line;
        EXPECT_EQ(Field(line, "TopShape"), Field(line, "BotShape")) << line;
    }
    EXPECT_EQ(bottom, 46);
}

}  // namespace
