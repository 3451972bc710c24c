// `quorin import` of Layout boards and libraries with what a user draws:
// obstacles (pours, split planes, keep-outs, confinement areas, cut-outs),
// routed arcs, vias and pads, footprint drawings, pad rules and footprint
// texts; read back with `quorin dump`.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "LayoutWriter.h"
#include "TrellisTestHelper.h"

namespace {

using layouttest::TLayoutWriter;
using namespace trellistest;

class TrellisObjects : public TrellisInstall {
protected:
    void SetUp() override { AddCommandLine(); }

    // Imports a work file and dumps the document made of it.
    std::string ImportAndDump(const std::string& file, const std::string& document) {
        const std::string out = work_ + "out/";
        const Outcome run = Quorin({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        folder_ = out + "Imported " + document.substr(0, document.find('.')) + ".PrjPcb/";
        const Outcome dump = Quorin({"dump", folder_ + document});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return dump.out;
    }
    // The dump lines that begin (after blanks) with prefix, in order, each
    // with the line after it when that one is an outline.
    static std::vector<std::string> Lines(const std::string& dump, const std::string& prefix) {
        std::vector<std::string> found;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) {
                found.push_back(line.substr(at));
            } else if (!found.empty() && at != std::string::npos && line.compare(at, 8, "Outline ") == 0) {
                found.back() += "\n" + line.substr(at);
            }
        }
        return found;
    }
    static std::string With(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& l : lines)
            if (Contains(l, part)) return l;
        return std::string();
    }
    static bool HasAll(const std::string& line, std::initializer_list<const char*> parts) {
        for (const char* p : parts)
            if (!Contains(line, p)) return false;
        return !line.empty();
    }

    std::string folder_;
};

TEST_F(TrellisObjects, PoursSplitPlanesKeepOutsAndAreas) {
    const std::string d = ImportAndDump(WorkCopy("obstacles.MAX"), "obstacles.PcbDoc");
    const std::vector<std::string> polygons = Lines(d, "Polygon #");
    ASSERT_EQ(polygons.size(), 3u) << d;
    // Hatching by fill mode and angle; pour orders 0, 1, 2 reversed; the
    // vertex list closed on its first vertex.
    struct {
        const char* name;
        const char* layer;
        const char* hatch;
        const char* pour;
        const char* grid;
    } const cases[] = {
        {"POUR0", "Layer=TopLayer Net=(Net #", "HatchStyle=1 ", "PourIndex=2", "PolyValue1=200000 PolyValue2=100000 "},
        {"POUR1", "Layer=BottomLayer Net=(none)", "HatchStyle=0 ", "PourIndex=1", "PolyValue1=200000 PolyValue2=100000 "},
        {"POUR2", "Layer=TopLayer Net=(none)", "HatchStyle=3 ", "PourIndex=0", "PolyValue1=100000 PolyValue2=120000 "},
    };
    for (const auto& c : cases) {
        const std::string p = With(polygons, std::string("Name=\"") + c.name + "\"");
        EXPECT_TRUE(HasAll(p, {c.layer, c.hatch, c.pour, c.grid, "PolyByte4=1 "})) << c.name << ": " << p;
    }
    EXPECT_TRUE(Contains(With(polygons, "POUR0"),
                         "Outline (4 vertices): (0,0) (10000000,0) (10000000,10000000) (0,10000000) (0,0)"))
        << polygons[0];

    // Net B's split plane on the plane layer, drawn again as tracks there.
    const std::vector<std::string> planes = Lines(d, "SplitPlane #");
    ASSERT_EQ(planes.size(), 1u) << d;
    EXPECT_TRUE(HasAll(planes[0], {"Layer=InternalPlane1 Net=(Net #", "\"B\")",
                                   "(0,35000000) (10000000,35000000) (10000000,39000000) (0,39000000) (0,35000000)"}))
        << planes[0];
    const std::vector<std::string> tracks = Lines(d, "Track #");
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (const std::string& t : tracks) n += Contains(t, part);
        return n;
    };
    EXPECT_EQ(count("Layer=InternalPlane1 "), 4u) << d;
    // The line on layer 0 is a keep-out; the two-point closed line goes
    // there and back.
    EXPECT_EQ(count("Layer=KeepOutLayer "), 2u) << d;
    EXPECT_FALSE(With(tracks, "X=0 Y=30000000 X2=4000000 Y2=30000000 Width=80000").empty()) << d;
    EXPECT_FALSE(With(tracks, "X=4000000 Y=30000000 X2=0 Y2=30000000 Width=80000").empty()) << d;

    // The area of five points is a confinement rule over its bounding box.
    const std::string room = With(Lines(d, "Rule #"), "RuleKind=22 ");
    EXPECT_TRUE(HasAll(room, {"Name=\"Confinement_1\"", "Scope1Expression=\"OnLayer('Top Layer') And (IsWire Or IsVia)\"",
                              ".x1=1000000 ", ".y1=1000000 ", ".x2=4000000 ", ".y2=3000000 "}))
        << room;
    // The cut-out area.
    EXPECT_TRUE(Contains(d, "Region #")) << d;
    EXPECT_TRUE(HasAll(With(Lines(d, "Region #"), ""), {"Layer=TopLayer RegionKind=1",
                                                         "(2000000,2000000) (4000000,2000000) (4000000,4000000)"}))
        << d;

    const std::string log = ReadFile(folder_ + "obstacles.LOG");
    for (const char* warning : {"WARNING: A complex shape for a Confinement Constraint Rule has been changed to a "
                                "Bounding Rectangle",
                                "WARNING: Anticopper Polygon has been ignored.",
                                "WARNING: An outline ends on an arc centre; that arc is not translated."})
        EXPECT_TRUE(Contains(log, std::string("        Warning : ") + warning + "\r\n")) << warning << "\n" << log;
}

TEST_F(TrellisObjects, RoutedArcsViasAndPadsJoinTheirNets) {
    const std::string d = ImportAndDump(WorkCopy("obstacles.MAX"), "obstacles.PcbDoc");
    // The arc around (1100, 1500) from the vertex before it to the one after.
    const std::vector<std::string> arcs = Lines(d, "Arc #");
    ASSERT_EQ(arcs.size(), 1u) << d;
    EXPECT_TRUE(HasAll(arcs[0], {"Layer=TopLayer Net=(Net #", "\"A\") X=11000000 Y=15000000 ", "Radius=1000000 ",
                                 "StartAngle=0.0 EndAngle=180.0 ", "LineWidth=100000 "}))
        << arcs[0];
    // A padstack on a vertex of net A is a via; on net B, a plane net
    // through its split plane, a free pad.
    const std::vector<std::string> vias = Lines(d, "Via #");
    ASSERT_EQ(vias.size(), 1u) << d;
    EXPECT_TRUE(HasAll(vias[0], {"Net=(Net #", "\"A\") X=12000000 Y=15000000 ", "HoleSize=100000 ", "Size=200000"}))
        << vias[0];
    const std::vector<std::string> pads = Lines(d, "Pad #");
    ASSERT_EQ(pads.size(), 1u) << d;
    EXPECT_TRUE(HasAll(pads[0], {"Layer=MultiLayer Net=(Net #", "\"B\") X=26000000 Y=25000000 ", "HoleSize=100000 ",
                                 "Plated=1"}))
        << pads[0];
    // The connection whose last vertex is an arc centre keeps its straight
    // segment; its arc is reported as not made.
    EXPECT_FALSE(With(Lines(d, "Track #"), "X=30000000 Y=15000000 X2=31000000 Y2=15000000").empty()) << d;
    EXPECT_TRUE(Contains(ReadFile(folder_ + "obstacles.LOG"),
                         "WARNING: A connection ends on an arc centre; that arc is not translated."));
}

// Net numbers are the nets' places in the file, however many there are: a
// track of a net past the 16,000th joins that net.
TEST_F(TrellisObjects, ATrackOfANetPastTheSixteenThousandthJoinsItsNet) {
    TLayoutWriter w;
    w.Header().Global(0.001, 2).I32(164, 5000).I32(168, 4000).Layer("ANY", 0).Layer("TOP", 1);
    for (int i = 1; i <= 16010; ++i) w.Net("N" + std::to_string(i), 10, 10);
    w.Record(12, 76).I16(28, 16005).I16(34, 2);
    w.I32(36, 0).I32(40, 0).I32(44, 10).I8(49, 1).I32(56, 500).I32(60, 0).I32(64, 10).I8(69, 1);
    w.End();
    const std::string d = ImportAndDump(WorkFile("many_nets.MAX", w.Bytes()), "many_nets.PcbDoc");
    const std::vector<std::string> tracks = Lines(d, "Track #");
    ASSERT_EQ(tracks.size(), 1u) << d.substr(0, 3000) << ReadFile(folder_ + "many_nets.LOG").substr(0, 3000);
    EXPECT_TRUE(Contains(tracks[0], "\"N16005\")")) << tracks[0];
}

TEST_F(TrellisObjects, AnOutlineOfMoreVerticesThanAPolygonHoldsIsDrawnCoarser) {
    // 120 full circles at 5 degrees would be 8760 vertices.
    TLayoutWriter w;
    w.Header().Global(0.001, 1).Layer("ANY", 0).Layer("TOP", 1, 8);
    const int arcs = 120;
    w.Name("RINGS").Record(13, static_cast<uint16_t>(52 + 20 * (1 + 2 * arcs)));
    w.I8(32, 1).I8(33, 1).I8(34, 1).I16(46, 1 + 2 * arcs);
    for (int a = 0; a < arcs; ++a) {
        const size_t centre = 52 + 20 * size_t(1 + 2 * a), next = centre + 20;
        w.I32(centre, 100).I16(centre + 14, 32);
        w.I32(next, 0);
    }
    w.End();
    const std::string d = ImportAndDump(WorkFile("rings.MAX", w.Bytes()), "rings.PcbDoc");
    const std::vector<std::string> polygons = Lines(d, "Polygon #");
    ASSERT_EQ(polygons.size(), 1u) << d;
    const size_t at = polygons[0].find("Outline (");
    ASSERT_NE(at, std::string::npos) << polygons[0];
    const int vertices = std::stoi(polygons[0].substr(at + 9));
    EXPECT_GT(vertices, arcs * 4) << polygons[0].substr(0, 300);
    EXPECT_LE(vertices, 5000);
    EXPECT_TRUE(Contains(ReadFile(folder_ + "rings.LOG"),
                         "WARNING: The arcs of a polygon outline have been drawn in steps of 10 degrees"));
}

TEST_F(TrellisObjects, FootprintsBringTheirDrawingsPadKindsAndPadRules) {
    const std::string d = ImportAndDump(WorkCopy("footprints.MAX"), "footprints.PcbDoc");
    const std::vector<std::string> pads = Lines(d, "Pad #");
    ASSERT_EQ(pads.size(), 9u) << d;
    // The package's pin kinds: 1 a terminator, 4 a source; no package: loads.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Contains(pads[i], i % 3 == 0 ? "ElectricalType=2" : i % 3 == 1 ? "ElectricalType=1" : "ElectricalType=0"))
            << pads[i];
    EXPECT_TRUE(Contains(pads[6], "ElectricalType=0")) << pads[6];
    // The silkscreen line of each placement, turned over with U2.
    const std::vector<std::string> tracks = Lines(d, "Track #");
    EXPECT_FALSE(With(tracks, "Layer=TopOverlay Net=(none) X=8500000 Y=10500000 X2=11500000 Y2=10500000").empty()) << d;
    EXPECT_FALSE(With(tracks, "Layer=BottomOverlay Net=(none) X=31500000 Y=10500000 X2=28500000 Y2=10500000").empty())
        << d;
    // The footprint's name text relative to it.
    EXPECT_FALSE(With(Lines(d, "Text #"), "Layer=TopOverlay Net=(none) X=10000000 Y=9200000 ").empty()) << d;
    // Pads that allow vias under them and pads whose padstack asks for a
    // plane connection, each collected in one rule.
    const std::vector<std::string> rules = Lines(d, "Rule #");
    EXPECT_TRUE(HasAll(With(rules, "RuleKind=17 "),
                       {"Name=\"VIA_UnderSMD_1\"", "Scope1Expression=\"(Name = 'U1-1') Or (Name = 'U2-1') Or (Name = 'V1-1')\"",
                        ".allowed=1"}))
        << d;
    EXPECT_TRUE(HasAll(With(rules, "Plane_ConnectStyle_1"),
                       {"Scope1Expression=\"(Name = 'U1-1') Or (Name = 'U2-1') Or (Name = 'V1-1')\"",
                        ".distanceA=150000 ", ".distanceB=120000 "}))
        << d;
}

TEST_F(TrellisObjects, LibraryFootprintsTakeTheirTextsAndDrawings) {
    const std::string d = ImportAndDump(WorkCopy("library_texts.LLB"), "library_texts.PcbLib");
    const std::vector<std::string> texts = Lines(d, "Text #");
    ASSERT_EQ(texts.size(), 5u) << d;
    // Only the placeholders become the special strings; every text keeps
    // its place and three quarters of its height.
    struct {
        const char* text;
        const char* layer;
        const char* y;
    } const cases[] = {
        {".Designator", "TopOverlay", "Y=1000000 "}, {"REF", "TopOverlay", "Y=1500000 "},
        {".Comment", "TopOverlay", "Y=-1000000 "},   {".Pattern", "TopOverlay", "Y=-1500000 "},
        {"NOTE", "BottomOverlay", "Y=2000000 "},
    };
    for (const auto& c : cases) {
        const std::string t = With(texts, std::string("Text=\"") + c.text + "\"");
        EXPECT_TRUE(HasAll(t, {c.layer, c.y, "Size=300000 "})) << c.text << ": " << t;
    }
    EXPECT_FALSE(Contains(d, "Text=\"&comp\"")) << d;
    EXPECT_FALSE(With(Lines(d, "Track #"), "Layer=TopOverlay Net=(none) X=-500000 Y=0 X2=500000 Y2=0").empty()) << d;
}

TEST_F(TrellisObjects, FootprintAreasBecomeRegionsAndPlaneOutlines) {
    // Footprint F draws a copper area of net P on TOP, a cut-out on TOP and
    // a plane outline of net P on the plane GND; a routed vertex of P with
    // a padstack is then a free pad, P being a plane net.
    TLayoutWriter w;
    w.Header().Global(0.001, 3).Layer("ANY", 0).Layer("TOP", 1, 8).Layer("BOTTOM", 1, 8).Layer("GND", 2);
    w.Name("ROUND").Record(7, 756);
    for (size_t at : {36, 40, 44, 48, 60, 64, 68, 72}) w.I32(at, 10);
    w.I8(56, 1).I8(80, 1);
    w.Net("P", 10, 10);
    w.Name("F").Record(8, 52);
    w.Name("U1").Name("F").Name("V").Record(10, 60).I32(24, 1000).I32(28, 1000).I16(38, 1);
    auto square = [&](const char* name, int type, int layer, int net) {
        w.Name(name).Record(13, 132).I8(32, layer).I8(33, type).I16(38, net).I16(40, 1).I16(46, 4);
        const int32_t xs[4] = {-50, 50, 50, -50}, ys[4] = {-50, -50, 50, 50};
        for (size_t i = 0; i < 4; ++i) w.I32(52 + 20 * i, xs[i]).I32(56 + 20 * i, ys[i]);
    };
    square("COPPER", 1, 1, 1);
    square("HOLE", 17, 1, 0);
    square("PLANE", 18, 3, 1);
    w.Record(12, 76).I16(28, 1).I16(34, 2).I32(36, 2000).I32(40, 2000).I8(49, 1).I32(56, 2100).I32(60, 2000).I8(68, 1).I8(69, 1);
    w.End();
    const std::string d = ImportAndDump(WorkFile("areas.MAX", w.Bytes()), "areas.PcbDoc");
    const std::vector<std::string> regions = Lines(d, "Region #");
    ASSERT_EQ(regions.size(), 2u) << d;
    const std::string outline = "(9500000,9500000) (10500000,9500000) (10500000,10500000) (9500000,10500000)";
    // The copper area (kind 0 is not shown) in its net, the cut-out of kind 1.
    EXPECT_TRUE(HasAll(With(regions, "\"P\")"), {"Layer=TopLayer Net=(Net #", outline.c_str()})) << d;
    EXPECT_FALSE(Contains(With(regions, "\"P\")"), "RegionKind=")) << d;
    EXPECT_TRUE(HasAll(With(regions, "RegionKind=1"), {"Layer=TopLayer", outline.c_str()})) << d;
    size_t planeTracks = 0;
    for (const std::string& t : Lines(d, "Track #")) planeTracks += Contains(t, "Layer=InternalPlane1 ");
    EXPECT_EQ(planeTracks, 4u) << d;
    const std::vector<std::string> pads = Lines(d, "Pad #");
    ASSERT_EQ(pads.size(), 1u) << d;
    EXPECT_TRUE(HasAll(pads[0], {"\"P\") X=21000000 Y=20000000"})) << pads[0];
    EXPECT_FALSE(Contains(d, "Via #")) << d;
}

TEST_F(TrellisObjects, ABottomFootprintDrawsOnTheMirrorLayersOfItsFile) {
    // ASYTOP names ASYBOT as its mirror, SSTOP names SSBOT; U1 stands on
    // top, U2 on the bottom.
    TLayoutWriter w;
    w.Header().Global(0.001, 6).Layer("ANY", 0).Layer("TOP", 1, 8).Layer("BOTTOM", 1, 8);
    w.Layer("ASYTOP", 4).I8(50, 4).Layer("ASYBOT", 4).I8(50, 3).Layer("SSTOP", 4).I8(50, 6).Layer("SSBOT", 4).I8(50, 5);
    w.Name("F").Record(8, 52);
    w.Name("U1").Name("F").Name("V").Record(10, 60).I32(24, 1000).I32(28, 1000).I16(38, 1);
    w.Name("U2").Name("F").Name("V").Record(10, 60).I32(24, 3000).I32(28, 1000).I8(37, 2).I16(38, 1);
    for (int layer : {3, 5})
        w.Name("LINE").Record(13, 92).I32(24, 5).I8(32, layer).I16(40, 1).I16(46, 2).I32(52, -100).I32(72, layer * 10);
    w.End();
    const std::string d = ImportAndDump(WorkFile("mirror.MAX", w.Bytes()), "mirror.PcbDoc");
    std::vector<std::string> seen;
    for (const std::string& t : Lines(d, "Track #")) seen.push_back(t.substr(t.find("Layer="), t.find(" Width=") - t.find("Layer=")));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Layer=BottomOverlay Net=(none) X=31000000 Y=10000000 X2=29500000 Y2=10000000",
                        "Layer=Mechanical1 Net=(none) X=9000000 Y=10000000 X2=10300000 Y2=10000000",
                        "Layer=Mechanical2 Net=(none) X=31000000 Y=10000000 X2=29700000 Y2=10000000",
                        "Layer=TopOverlay Net=(none) X=9000000 Y=10000000 X2=10500000 Y2=10000000",
                    }))
        << d;
}

}  // namespace
