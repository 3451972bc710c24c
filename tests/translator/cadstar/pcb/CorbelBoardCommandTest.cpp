// Layouts imported whole with `quorin import`, read back with `quorin dump`:
// components with their pads in nets, routes, vias, the board outline and
// copper pours, with the log naming every record that was left out.
#include <map>

#include "CorbelTestSupport.h"
#include "RealData.h"

namespace {

using namespace corbeltest;

class CorbelBoardCommand : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    // Imports the fixture as name.cpa; the dump of its board, and its status texts and log.
    std::string Import(const std::string& source, const std::string& name) {
        const std::string copy = WorkCopy(source, name + ".cpa");
        const Outcome run = Quorin({"import", copy, "--out", out_, "--progress"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        status_ = StatusLines(run.out);
        const std::string folder = out_ + "Imported " + name + ".PrjPcb/";
        log_ = ReadFile(folder + name + ".LOG");
        const Outcome dump = Quorin({"dump", folder + name + ".PcbDoc"});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return dump.out;
    }
    bool HasStatus(const std::string& text) const {
        return std::find(status_.begin(), status_.end(), text) != status_.end();
    }
    std::string out_, log_;
    std::vector<std::string> status_;
};

// The board's own objects of a kind (not those inside a component or net):
// the dump lines that begin "  Kind #".
std::vector<std::string> Listed(const std::string& dump, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& line : LinesWith(dump, "  " + kind + " #"))
        if (line.rfind("  " + kind + " #", 0) == 0) out.push_back(line);
    return out;
}

// The log section of a record, from its header to its end.
std::string SectionOf(const std::string& log, const std::string& name) {
    const size_t at = log.find("Section : " + name);
    if (at == std::string::npos) return std::string();
    return log.substr(at, log.find("EndSection", at) - at);
}

TEST_F(CorbelBoardCommand, ComponentsAndNetsWithTheirRoutesAndVias) {
    const std::string d = Import(Fixture("layout_components_nets.cpa"), "cn");

    // The second record of CMP1 and the one whose footprint is missing give no component.
    const std::vector<std::string> components = Listed(d, "Component");
    ASSERT_EQ(components.size(), 2u) << d;
    // MIRROR puts it on the bottom, at the same place and turn.
    EXPECT_TRUE(Contains(components[0], "Layer=BottomLayer X=10000 Y=0 Rotation=0.0 ")) << components[0];
    EXPECT_TRUE(Contains(components[0], "NameText=(Text #")) << components[0];
    EXPECT_TRUE(Contains(components[0], "\"U1\") CommentText=(Text #")) << components[0];
    EXPECT_TRUE(Contains(components[0], "\"10K\") Pattern=\"DIP2\"")) << components[0];
    EXPECT_TRUE(Contains(components[1], "Layer=TopLayer X=1000000 Y=0 Rotation=90.0 ")) << components[1];
    // The designator at its COMP_NAME text location (5 mil above the origin,
    // on the silk layer); the comment at its attribute's location.
    const std::vector<std::string> designator = LinesWith(d, "Text=\"U1\"");
    ASSERT_EQ(designator.size(), 1u) << d;
    EXPECT_TRUE(Contains(designator[0], "Layer=TopOverlay X=10000 Y=50000 ")) << designator[0];
    const std::vector<std::string> comment = LinesWith(d, "Text=\"10K\"");
    ASSERT_EQ(comment.size(), 1u) << d;
    EXPECT_EQ(FieldOf(comment[0], "Y"), -50000) << comment[0];

    // Pads join the nets of the PIN nodes by pad number.
    const std::vector<std::string> pads = LinesWith(d, "Pad #");
    ASSERT_EQ(pads.size(), 4u) << d;
    EXPECT_TRUE(Contains(pads[0], "Name=\"1\" Layer=MultiLayer Net=(Net #") && Contains(pads[0], "\"GND\")")) << pads[0];
    // A net known by its signal number only is named after its first pin.
    EXPECT_TRUE(Contains(pads[1], "Name=\"2\"") && Contains(pads[1], "\"NetU1_2\")")) << pads[1];
    EXPECT_FALSE(Contains(pads[2], "Net=")) << pads[2];
    EXPECT_TRUE(Contains(pads[3], "\"GND\")")) << pads[3];

    // A net with neither SIGNAME nor SIGNUM gets no host net.
    const std::vector<std::string> nets = Listed(d, "Net");
    ASSERT_EQ(nets.size(), 2u) << d;
    EXPECT_TRUE(Contains(nets[0], "Name=\"GND\" Layer=MultiLayer")) << nets[0];
    EXPECT_TRUE(Contains(nets[1], "Name=\"NetU1_2\"")) << nets[1];

    // ROUTEWIDTH after a point sets the track that starts there; others are 10 mil.
    std::vector<std::string> routed;
    for (const std::string& t : Listed(d, "Track"))
        if (Contains(t, " Net=")) routed.push_back(t);
    ASSERT_EQ(routed.size(), 2u) << d;
    EXPECT_TRUE(Contains(routed[0], "Layer=TopLayer Net=(Net #") && Contains(routed[0], "X=0 Y=0 X2=500000 Y2=0 Width=10000"))
        << routed[0];
    EXPECT_TRUE(Contains(routed[1], "X=500000 Y=0 X2=500000 Y2=100000 Width=100000")) << routed[1];
    // The anticlockwise arc about (1000000, 100000) from below to above it.
    const std::vector<std::string> arcs = Listed(d, "Arc");
    ASSERT_EQ(arcs.size(), 1u) << d;
    EXPECT_TRUE(Contains(arcs[0], "Layer=BottomLayer Net=(Net #")) << arcs[0];
    EXPECT_TRUE(Contains(arcs[0], "X=1000000 Y=100000 Radius=100000 StartAngle=270.0 EndAngle=90.0")) << arcs[0];
    // The via of the through layer pair with its via code's size and drill;
    // the one whose pair names no copper layer is left out.
    const std::vector<std::string> vias = Listed(d, "Via");
    ASSERT_EQ(vias.size(), 1u) << d;
    EXPECT_TRUE(Contains(vias[0], "X=500000 Y=100000 HoleSize=100000 ")) << vias[0];
    EXPECT_TRUE(Contains(vias[0], "Size=200000 LowLayer=\"TopLayer\" HighLayer=\"BottomLayer\"")) << vias[0];

    // Documentation symbols: the footprint's silk line on the doc symbol's
    // layer, twice as long for SCALE 2 1; the symbol is unscaled for the next.
    EXPECT_TRUE(Contains(d, "Layer=TopOverlay X=1000000 Y=1040000 X2=1200000 Y2=1040000 Width=10000")) << d;
    EXPECT_TRUE(Contains(d, "Layer=TopOverlay X=0 Y=1020000 X2=100000 Y2=1020000 Width=10000")) << d;
    EXPECT_TRUE(Contains(SectionOf(log_, "Translate documentation symbol \"DS3\""), "symbol NOSYMBOL is not in the library"))
        << log_;

    const std::vector<std::string> order = {"Create board outline...", "Create nets...", "Translate rules...",
                                            "Translate components...", "U1", "R2", "X3",
                                            "Translate net connectivity...", "GND", "NetU1_2",
                                            "Translate documentation symbols..."};
    auto first = std::find(status_.begin(), status_.end(), order.front());
    ASSERT_TRUE(status_.end() - first >= static_cast<ptrdiff_t>(order.size())) << ::testing::PrintToString(status_);
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<ptrdiff_t>(order.size())), order);
    EXPECT_FALSE(HasStatus("Rebuilding Copper Pour Polygons..."));

    // Only records that had something to say get a section.
    EXPECT_TRUE(Contains(SectionOf(log_, "Translate component \"X3\""), "Footprint MISSING is not in the library"))
        << log_;
    const std::string gnd = SectionOf(log_, "Translate net connectivity \"GND\"");
    EXPECT_TRUE(Contains(gnd, "Pin 1 of component CMP9 skipped: the layout has no such component")) << log_;
    EXPECT_TRUE(Contains(gnd, "Route on layer L1 with fewer than two points skipped")) << log_;
    EXPECT_TRUE(Contains(gnd, "Via V1 skipped")) << log_;
    EXPECT_FALSE(Contains(log_, "Translate component \"U1\"")) << log_;
    EXPECT_FALSE(Contains(log_, "\"NetU1_2\"")) << log_;
}

TEST_F(CorbelBoardCommand, BoardOutlineTemplatesAndCoppers) {
    const std::string d = Import(Fixture("layout_board_pours.cpa"), "bp");

    EXPECT_TRUE(Contains(d, "Outline (4 vertices): (0,0) (1000000,0) (1000000,1000000) (0,1000000) (0,0)")) << d;
    EXPECT_EQ(LinesWith(d, "Track #").size(), 4u) << d;
    EXPECT_EQ(LinesWith(d, "Layer=KeepOutLayer").size(), 4u) << d;

    const std::vector<std::string> polygons = Listed(d, "Polygon");
    ASSERT_EQ(polygons.size(), 1u) << d;
    EXPECT_TRUE(Contains(polygons[0], "Name=\"GND\" Layer=TopLayer Net=(Net #")) << polygons[0];
    // The area limit is the square of 0.5 mm in host units, past 32 bits.
    EXPECT_TRUE(Contains(polygons[0], "RemoveIslandsByArea=1 ")) << polygons[0];
    EXPECT_TRUE(Contains(polygons[0], "IslandAreaThreshold=250000000000.0")) << polygons[0];
    const std::vector<std::string> rules = LinesWith(d, "Rule #");
    ASSERT_EQ(rules.size(), 1u) << d;
    EXPECT_TRUE(Contains(rules[0], "Name=\"InPolygon_GND\" RuleKind=0 Scope1Expression=\"InNamedPolygon('GND')\" "
                                   "Scope2Expression=\"InNet('GND')\" QueryRuleClearanceConstraint.gap=100000"))
        << rules[0];
    // The template on the power layer is a split plane of its net.
    const std::vector<std::string> planes = Listed(d, "SplitPlane");
    ASSERT_EQ(planes.size(), 1u) << d;
    EXPECT_TRUE(Contains(planes[0], "Layer=InternalPlane1 Net=(Net #") && Contains(planes[0], "\"VCC\")")) << planes[0];

    // The template's cut-out keeps the pour out; the free copper is kept as
    // copper on its layer; the poured copper comes back with the pour.
    const std::vector<std::string> regions = Listed(d, "Region");
    ASSERT_EQ(regions.size(), 2u) << d;
    EXPECT_TRUE(Contains(regions[0], "Layer=TopLayer RegionKind=1")) << regions[0];
    EXPECT_TRUE(Contains(regions[1], "Layer=BottomLayer")) << regions[1];
    EXPECT_FALSE(Contains(regions[1], "RegionKind=")) << regions[1];

    EXPECT_TRUE(HasStatus("Translate templates..."));
    EXPECT_TRUE(HasStatus("Translate coppers..."));
    EXPECT_TRUE(HasStatus("Rebuilding Copper Pour Polygons..."));
    EXPECT_TRUE(Contains(SectionOf(log_, "Translate template \"On silk\""), "layer L4 is not a copper layer")) << log_;
    EXPECT_FALSE(Contains(log_, "Translate template \"GND\"")) << log_;
}

// The dump lines of an object and of what it holds: from its line up to the
// next line indented no deeper than it.
std::string BlockOf(const std::string& dump, const std::string& line) {
    const size_t at = dump.find(line);
    if (at == std::string::npos) return std::string();
    const size_t depth = line.find_first_not_of(' ');
    size_t end = dump.find('\n', at);
    while (end != std::string::npos && end + 1 < dump.size()) {
        const size_t next = dump.find_first_not_of(' ', end + 1);
        if (next == std::string::npos || next - (end + 1) <= depth) break;
        end = dump.find('\n', end + 1);
    }
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Variant copies, pad exceptions, component copper on a turned and on a
// mirrored component, a net known by number, pours with their copper, free
// copper in its net, keep-out and placement areas and records with no board
// object, in one layout.
TEST_F(CorbelBoardCommand, VariantsPadExceptionsComponentCopperPoursAndAreas) {
    const std::string d = Import(Fixture("layout_variants_areas_pours.cpa"), "var");

    // The two variant copies of R1 are left out; M2, its own master, stays.
    const std::vector<std::string> components = Listed(d, "Component");
    ASSERT_EQ(components.size(), 2u) << d;
    EXPECT_EQ(LinesWith(d, "Text=\"R1\"").size(), 1u) << d;
    EXPECT_TRUE(Contains(log_, "Warning : 2 variant copies of components (COMP records with VCOMPMASTER) left out"))
        << log_;
    EXPECT_FALSE(Contains(log_, "component CMP2 skipped")) << log_;

    // R1 turned 90 degrees about (100 mil, 100 mil): its copper square keeps
    // its corner on pad 1, as in the footprint.
    const std::string r1 = BlockOf(d, components[0]);
    ASSERT_TRUE(Contains(components[0], "Rotation=90.0")) << components[0];
    const std::vector<std::string> r1pads = LinesWith(r1, "Pad #");
    ASSERT_EQ(r1pads.size(), 2u) << r1;
    EXPECT_TRUE(Contains(r1pads[0], "Name=\"1\" Layer=MultiLayer ") && Contains(r1pads[0], " X=1000000 Y=1100000 "))
        << r1pads[0];
    EXPECT_TRUE(Contains(r1, "Outline (4 vertices): (1000000,1100000) (1000000,1200000) (900000,1200000) "
                             "(900000,1100000) (1000000,1100000)"))
        << r1;
    // Its pad 2 takes the pad code of its PADEXCEPTION (20 mil), pad 1 the footprint's (10 mil).
    EXPECT_TRUE(Contains(r1pads[0], "TopXSize=100000 ")) << r1pads[0];
    EXPECT_TRUE(Contains(r1pads[1], "Name=\"2\"") && Contains(r1pads[1], "TopXSize=200000 ")) << r1pads[1];

    // M2 mirrored: the copper goes to the other side with its pads.
    const std::string m2 = BlockOf(d, components[1]);
    const std::vector<std::string> m2pads = LinesWith(m2, "Pad #");
    ASSERT_EQ(m2pads.size(), 2u) << m2;
    EXPECT_TRUE(Contains(m2pads[0], "X=-100000 Y=1000000 ")) << m2pads[0];
    const std::vector<std::string> m2regions = LinesWith(m2, "Region #");
    ASSERT_EQ(m2regions.size(), 1u) << m2;
    EXPECT_TRUE(Contains(m2regions[0], "Layer=BottomLayer")) << m2regions[0];
    EXPECT_TRUE(Contains(m2, "Outline (4 vertices): (-100000,1000000) (-200000,1000000) (-200000,1100000) "
                             "(-100000,1100000) (-100000,1000000)"))
        << m2;

    // The net known by its number takes its first pin of a component that
    // was imported: R1 pin 1 (the variant copy CMP2 is not).
    const std::vector<std::string> nets = Listed(d, "Net");
    ASSERT_EQ(nets.size(), 2u) << d;
    EXPECT_TRUE(Contains(nets[0], "Name=\"NetR1_1\"")) << nets[0];
    EXPECT_TRUE(Contains(r1pads[0], "\"NetR1_1\")")) << r1pads[0];

    // The template's poured copper is the polygon's fill, in its net.
    const std::vector<std::string> polygons = Listed(d, "Polygon");
    ASSERT_EQ(polygons.size(), 1u) << d;
    const std::string pour = BlockOf(d, polygons[0]);
    const std::vector<std::string> fill = LinesWith(pour, "Region #");
    ASSERT_EQ(fill.size(), 1u) << pour;
    EXPECT_TRUE(Contains(fill[0], "Layer=MidLayer1 Net=(Net #") && Contains(fill[0], "\"GND\")")) << fill[0];
    EXPECT_TRUE(Contains(pour, "Outline (4 vertices): (2047244,2047244) (2952756,2047244)")) << pour;
    const std::vector<std::string> fillTracks = LinesWith(pour, "Track #");
    ASSERT_EQ(fillTracks.size(), 1u) << pour;
    EXPECT_TRUE(Contains(fillTracks[0], "Width=20000")) << fillTracks[0];
    EXPECT_TRUE(Contains(log_, "Poured copper kept as the fill of 1 polygons: 2 poured copper areas as 1 regions and "
                               "1 tracks and arcs"))
        << log_;

    // Free copper joins its net; the keep-out area is a keep-out region on
    // its layer, the placement area a room.
    const std::vector<std::string> regions = Listed(d, "Region");
    ASSERT_EQ(regions.size(), 2u) << d;
    EXPECT_TRUE(Contains(regions[0], "Layer=BottomLayer Net=(Net #") && Contains(regions[0], "\"GND\")"))
        << regions[0];
    EXPECT_TRUE(Contains(regions[1], "Layer=TopLayer") && Contains(regions[1], "Keepout=1")) << regions[1];
    EXPECT_TRUE(Contains(BlockOf(d, regions[1]), "Outline (4 vertices): (4000000,4000000) (4500000,4000000)")) << d;
    EXPECT_TRUE(Contains(log_, "Warning : Area \"No tracks here\" (AR1, NO_TRACKS) made a keep-out region on Top Layer"))
        << log_;
    const std::vector<std::string> rooms = LinesWith(d, "Name=\"Room: Place here\"");
    ASSERT_EQ(rooms.size(), 1u) << d;
    EXPECT_TRUE(Contains(log_, "Warning : Area \"Place here\" (AR2, PLACEMENT) made a room")) << log_;

    // What has no board object is named with its count.
    EXPECT_TRUE(Contains(log_, "Layout records with no board object, not imported: ERRORMARK (2)")) << log_;
    EXPECT_TRUE(Contains(log_, "Warning : Layout records not imported: WIDGET (1)")) << log_;
    EXPECT_TRUE(HasStatus("Translate areas..."));
}

// Records as a real layout writes them: a keep-out area whose layer follows
// its usage, and a connector's pegs, pads on one side with a drill.
TEST_F(CorbelBoardCommand, AKeepOutAreaWithItsLayerAfterItsUsageAndDrilledPegs) {
    const std::string d = Import(Fixture("layout_board_geometry.cpa"), "geo");
    const std::vector<std::string> regions = Listed(d, "Region");
    ASSERT_EQ(regions.size(), 1u) << d;
    EXPECT_TRUE(Contains(regions[0], "Layer=TopLayer") && Contains(regions[0], "Keepout=1")) << regions[0];
    EXPECT_TRUE(Contains(BlockOf(d, regions[0]), "Outline (4 vertices): (393701,393701) (1181102,393701)")) << d;
    EXPECT_TRUE(Contains(log_, "Warning : Area \"AREA0\" (A0, NO_TRACKS) made a keep-out region on Top Layer"))
        << log_;
    EXPECT_FALSE(Contains(log_, "AREA (unreadable)")) << log_;

    // Pads 10 and 11 of both components: holes of 35.4 mil through the board.
    std::vector<std::string> pegs;
    for (const std::string& pad : LinesWith(d, "Pad #"))
        if (Contains(pad, "Name=\"10\"") || Contains(pad, "Name=\"11\"")) pegs.push_back(pad);
    ASSERT_EQ(pegs.size(), 4u) << d;
    for (const std::string& pad : pegs)
        EXPECT_TRUE(Contains(pad, "Layer=MultiLayer") && Contains(pad, "HoleSize=354331")) << pad;
    EXPECT_TRUE(Contains(log_, "Warning : Pad 10 is on the top side but its pad code PC459 has a drill: it was made a "
                               "pad through the board, with its copper on the top layer only"))
        << log_;

    // Pad 12's copper (20 mil) is on the top of FM1 and, on the other side
    // of the board, on the bottom of FM2.
    const std::vector<std::string> components = Listed(d, "Component");
    ASSERT_EQ(components.size(), 2u) << d;
    const std::pair<size_t, const char*> copper[] = {{0, "XSizeOnLayer: TopLayer=200000 BottomLayer=0"},
                                                     {1, "XSizeOnLayer: TopLayer=0 BottomLayer=200000"}};
    for (const auto& [i, sizes] : copper) {
        const std::string block = BlockOf(d, components[i]);
        const size_t at = block.find("Name=\"12\"");
        ASSERT_NE(at, std::string::npos) << block;
        const std::string pad = block.substr(at, block.find("Pad #", at) - at);
        EXPECT_TRUE(Contains(pad, sizes)) << pad;
    }
}

// Linear dimensions: their references, turn, arrows, units and text, one
// row per dimension of the fixture; the ones that cannot be made say why
// in their own section.
TEST_F(CorbelBoardCommand, LinearDimensions) {
    const std::string d = Import(Fixture("layout_dimensions.cpa"), "dims");
    const std::vector<std::string> dims = Listed(d, "Dimension");
    ASSERT_EQ(dims.size(), 2u) << d;
    const struct {
        const char* name;
        std::vector<const char*> fields;
    } made[] = {
        // 100 mil wide, millimetres, arrows inside, a true-type text with its unit shown.
        {"WIDE",
         {"DimensionKind=1", "Layer=TopOverlay", "Rotation=0.0", "ArrowPosition=0", "ExtensionOffset=10000",
          "ExtensionLineExtension=30000", "ArrowSize=100000", "TextKind=1", "FontName=\"Arial\"", "Bold=1",
          "Italic=1", "TextHeight=500000", "TextLineWidth=20000", "ShowUnits=1", "TextFormat=\"10mil\"",
          "TextPosition=0", "TextX=500000", "TextY=-200000", "TextDimensionUnit=2", "TextGap=20000"}},
        // Straight up: turned 90 degrees, arrows outside, a stroke text at 0.7 of its height.
        {"TALL",
         {"DimensionKind=1", "Rotation=90.0", "ArrowPosition=1", "ArrowSize=50000", "TextKind=0", "StrokeFont=1",
          "TextHeight=700000", "TextLineWidth=10000", "ShowUnits=0", "TextX=-200000", "TextY=250000",
          "TextGap=10000"}},
    };
    for (size_t i = 0; i < dims.size(); ++i) {
        for (const char* field : made[i].fields)
            EXPECT_TRUE(Contains(dims[i] + " ", std::string(" ") + field + " ")) << made[i].name << ": " << field << "\n" << dims[i];
    }
    EXPECT_FALSE(Contains(dims[1], "TextDimensionUnit=")) << dims[1];
    EXPECT_FALSE(Contains(dims[1], "TextFormat=")) << dims[1];
    // The references: the extension line's two points, taken from no object.
    EXPECT_TRUE(Contains(d, "References (2)\n      X=0 Y=0 Object=(none) Anchor=-1\n      X=1000000 Y=0 Object=(none) Anchor=-1"))
        << d;
    EXPECT_TRUE(Contains(d, "X=0 Y=0 Object=(none) Anchor=-1\n      X=0 Y=500000 Object=(none) Anchor=-1")) << d;

    const struct {
        const char* reference;
        const char* message;
    } refused[] = {
        {"ONEPOINT", "Error - Unable to get dimension points."},
        {"NOANGLE", "Error - Unable to get dimension angle"},
        {"NOWHERE", "Layer is set to NoLayer"},
    };
    for (const auto& r : refused)
        EXPECT_TRUE(Contains(SectionOf(log_, std::string("Translate dimension \"") + r.reference + "\""), r.message))
            << r.reference << "\n" << log_;
    EXPECT_FALSE(Contains(log_, "Translate dimension \"WIDE\"")) << log_;
    EXPECT_FALSE(Contains(log_, "Translate dimension \"TALL\"")) << log_;
    EXPECT_TRUE(HasStatus("Translate dimensions..."));
    EXPECT_FALSE(HasStatus("Rebuilding Copper Pour Polygons..."));
}

// Every record kind in one archive of an older version:
// the board's objects by kind, and a log of only the records that had
// something to say.
TEST_F(CorbelBoardCommand, EveryRecordKindImportsInOneRun) {
    const std::string d = Import(Fixture("layout_every_record.cpa"), "all");
    const struct {
        const char* kind;
        size_t count;
    } expected[] = {
        {"Component", 2}, {"Net", 2},     {"Track", 9},  {"Arc", 1},        {"Via", 1},
        {"Polygon", 1},   {"SplitPlane", 1}, {"Region", 2}, {"Rule", 1},     {"Text", 1},
        {"Dimension", 1},
    };
    for (const auto& e : expected) EXPECT_EQ(Listed(d, e.kind).size(), e.count) << e.kind << "\n" << d;
    EXPECT_EQ(LinesWith(d, "Pad #").size(), 4u) << d;
    const std::vector<std::string> components = Listed(d, "Component");
    ASSERT_EQ(components.size(), 2u);
    EXPECT_TRUE(Contains(components[1], "Rotation=90.0 ")) << components[1];

    std::vector<std::string> sections;
    for (const std::string& line : LinesWith(log_, "Section : Translate ")) sections.push_back(line.substr(line.find("Translate ")));
    for (std::string& s : sections) s.erase(s.find_last_not_of("\r") + 1);
    const std::vector<std::string> wanted = {"Translate component \"X3\"", "Translate net connectivity \"GND\"",
                                             "Translate template \"On silk\"",
                                             "Translate documentation symbol \"DS3\""};
    EXPECT_EQ(sections, wanted) << log_;
    EXPECT_TRUE(HasStatus("Rebuilding Copper Pour Polygons..."));
}

// Figures counted from the archive text itself: records of a keyword, and
// the segments of every ROUTE (its points and arcs less one).
struct TArchiveFigures {
    size_t Components = 0, Nets = 0, Pins = 0, Vias = 0, RouteSegments = 0;
};

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TArchiveFigures FiguresOf(const std::string& text) {
    TArchiveFigures f;
    f.Components = CountOf(text, "(COMP ");
    f.Nets = CountOf(text, "(NET ");
    f.Pins = CountOf(text, "(PIN ");
    f.Vias = CountOf(text, "(VIA ");
    for (size_t at = text.find("(ROUTE "); at != std::string::npos; at = text.find("(ROUTE ", at + 1)) {
        int depth = 0, points = 0;
        for (size_t i = at; i < text.size(); ++i) {
            if (text[i] == '(') {
                if (++depth == 2 && (text.compare(i, 4, "(PT ") == 0 || text.compare(i, 7, "(CWARC ") == 0 ||
                                     text.compare(i, 8, "(ACWARC ") == 0))
                    ++points;
            } else if (text[i] == ')' && --depth == 0) {
                break;
            }
        }
        if (points > 1) f.RouteSegments += static_cast<size_t>(points - 1);
    }
    return f;
}

TEST_F(CorbelBoardCommand, TheRealFourLayerLayoutImportsWhole) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string source = RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa");
    const TArchiveFigures f = FiguresOf(ReadFile(source));
    ASSERT_EQ(f.Components, 59u);
    const std::string d = Import(source, "cc");

    EXPECT_EQ(Listed(d, "Component").size(), f.Components) << d.substr(0, 2000);
    EXPECT_EQ(Listed(d, "Net").size(), f.Nets);
    EXPECT_EQ(Listed(d, "Via").size(), f.Vias);
    EXPECT_EQ(Listed(d, "Dimension").size(), CountOf(ReadFile(source), "(LINEARDIM"));
    // Every pin named by a net is a pad in that net; every route segment a
    // track or arc of its net.
    size_t padsInNets = 0;
    for (const std::string& pad : LinesWith(d, "Pad #")) padsInNets += Contains(pad, " Net=(Net #");
    EXPECT_EQ(padsInNets, f.Pins);
    size_t routed = 0;
    for (const char* kind : {"Track", "Arc"})
        for (const std::string& line : Listed(d, kind)) routed += Contains(line, " Net=(Net #");
    EXPECT_EQ(routed, f.RouteSegments);
    EXPECT_EQ(Listed(d, "Polygon").size() + Listed(d, "SplitPlane").size(), 4u) << d.substr(0, 2000);
    EXPECT_EQ(LinesWith(d, "Layer=KeepOutLayer").size(), 4u);
    EXPECT_TRUE(Contains(d, "Outline (4 vertices): (24480000,32190000)")) << d.substr(0, 2000);

    // Nothing was left out: the only section is the pad shape substitution of U1.
    EXPECT_EQ(CountOf(log_, "Section : Translate "), 1u) << log_;
    EXPECT_TRUE(Contains(log_, "Section : Translate component \"U1\"")) << log_;
}

// The archive's records as a plain tree read straight from its text: each
// record's keyword, the rest of its own text, and its child records.
struct TRecord {
    std::string Keyword, Text;
    std::vector<TRecord> Children;
    std::vector<const TRecord*> All(const std::string& keyword) const {
        std::vector<const TRecord*> out;
        for (const TRecord& c : Children)
            if (c.Keyword == keyword) out.push_back(&c);
        return out;
    }
    const TRecord* First(const std::string& keyword) const {
        for (const TRecord& c : Children)
            if (c.Keyword == keyword) return &c;
        return nullptr;
    }
    // The i-th blank-separated word of its own text, quoted words whole.
    std::string Word(size_t i) const {
        std::vector<std::string> words;
        for (size_t at = 0; at < Text.size();) {
            if (Text[at] == ' ' || Text[at] == '\t' || Text[at] == '\r' || Text[at] == '\n') {
                ++at;
                continue;
            }
            size_t end = at;
            if (Text[at] == '"') end = Text.find('"', at + 1) + 1;
            else
                while (end < Text.size() && Text[end] != ' ' && Text[end] != '\t' && Text[end] != '\r' &&
                       Text[end] != '\n')
                    ++end;
            if (end == 0 || end > Text.size()) end = Text.size();
            words.push_back(Text.substr(at, end - at));
            at = end;
        }
        return i < words.size() ? words[i] : std::string();
    }
};

TRecord RecordsOf(const std::string& text) {
    TRecord root;
    std::vector<TRecord*> open{&root};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '(' && text[end] != ')') {
                if (text[end] == '"') end = text.find('"', end + 1);
                if (end == std::string::npos) end = text.size();
                ++end;
            }
            std::string own = text.substr(i + 1, std::min(end, text.size()) - i - 1);
            const size_t k = own.find_first_of(" \t\r\n");
            TRecord r;
            r.Keyword = own.substr(0, k);
            r.Text = k == std::string::npos ? std::string() : own.substr(k + 1);
            open.back()->Children.push_back(std::move(r));
            open.push_back(&open.back()->Children.back());
            i = end - 1;
        } else if (text[i] == ')' && open.size() > 1) {
            open.pop_back();
        }
    }
    return root;
}

// The objects a layout archive must give, counted from its records.
struct TLayoutCounts {
    size_t Components = 0, Pads = 0, ComponentRegions = 0, FillRegions = 0, FillTracks = 0, Texts = 0;
};

TLayoutCounts LayoutCountsOf(const TRecord& root) {
    TLayoutCounts c;
    const TRecord* pcb = root.First("CADSTARPCB");
    const TRecord* library = pcb ? pcb->First("LIBRARY") : nullptr;
    const TRecord* layout = pcb ? pcb->First("LAYOUT") : nullptr;
    if (!library || !layout) return c;
    std::map<std::string, const TRecord*> footprints;
    for (const TRecord* s : library->All("SYMDEF")) footprints[s->Word(0)] = s;
    for (const TRecord* comp : layout->All("COMP")) {
        if (const TRecord* v = comp->First("VCOMPMASTER"); v && v->Word(0) != comp->Word(0)) continue;
        ++c.Components;
        auto it = footprints.find(comp->Word(3));
        if (it == footprints.end()) continue;
        c.Pads += it->second->All("PAD").size();
        for (const char* kind : {"COMPCOPPER", "FIGURE"})
            for (const TRecord* f : it->second->All(kind)) c.ComponentRegions += f->All("SOLID").size();
    }
    for (const TRecord* copper : layout->All("COPPER")) {
        if (!copper->First("POURED")) continue;
        c.FillRegions += copper->All("SOLID").size();
        for (const TRecord* open : copper->All("OPENSHAPE")) {
            const size_t points = open->Children.size();
            if (points > 1) c.FillTracks += points - 1;
        }
    }
    // A text of several lines gives one host text a line.
    for (const TRecord* t : layout->All("TEXT")) {
        const std::string words = t->Word(1);
        size_t lines = 1;
        for (size_t at = words.find("\\n"); at != std::string::npos; at = words.find("\\n", at + 2)) ++lines;
        c.Texts += lines;
    }
    return c;
}

// The CC2511 dongle's turned parts: the antenna A1 (ORIENT 270000) and U1
// keep their component copper on their pads and inside the board, and the
// board has exactly the components, pads, copper and texts of its records.
TEST_F(CorbelBoardCommand, TheRealLayoutsComponentCopperTurnsWithItsPads) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string source = RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa");
    const std::string text = ReadFile(source);
    const TLayoutCounts expected = LayoutCountsOf(RecordsOf(text));
    ASSERT_EQ(expected.Components, 59u);
    ASSERT_GT(expected.ComponentRegions, 0u);
    const std::string d = Import(source, "cc2511");

    const std::vector<std::string> components = Listed(d, "Component");
    EXPECT_EQ(components.size(), expected.Components);
    EXPECT_EQ(LinesWith(d, "Pad #").size(), expected.Pads);
    size_t componentRegions = 0, fillRegions = 0, fillTracks = 0;
    for (const std::string& c : components) componentRegions += LinesWith(BlockOf(d, c), "Region #").size();
    for (const std::string& p : Listed(d, "Polygon")) {
        const std::string block = BlockOf(d, p);
        fillRegions += LinesWith(block, "Region #").size();
        fillTracks += LinesWith(block, "Track #").size() + LinesWith(block, "Arc #").size();
    }
    EXPECT_EQ(componentRegions, expected.ComponentRegions);
    EXPECT_EQ(fillRegions, expected.FillRegions);
    EXPECT_EQ(fillTracks, expected.FillTracks);
    EXPECT_EQ(Listed(d, "Text").size(), expected.Texts);

    // Every vertex of every component region lies inside the board outline's box.
    const int64_t left = 24480000, bottom = 0;  // checked against the outline below
    (void)bottom;
    const std::vector<std::string> outline = LinesWith(d, "Outline (4 vertices): (24480000,32190000)");
    ASSERT_EQ(outline.size(), 1u) << d.substr(0, 2000);
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    auto points = [](const std::string& line) {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
            const size_t comma = line.find(',', at), close = line.find(')', at);
            if (comma == std::string::npos || close == std::string::npos || comma > close) continue;
            out.emplace_back(std::stoll(line.substr(at + 1, comma - at - 1)), std::stoll(line.substr(comma + 1, close - comma - 1)));
        }
        return out;
    };
    for (const auto& [x, y] : points(outline[0].substr(outline[0].find(':')))) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, left);
    for (const std::string& designator : {std::string("A1"), std::string("U1")}) {
        std::string block;
        for (const std::string& c : components)
            if (Contains(BlockOf(d, c), "Text=\"" + designator + "\"")) block = BlockOf(d, c);
        ASSERT_FALSE(block.empty()) << designator;
        size_t outside = 0, vertices = 0;
        for (const std::string& line : LinesWith(block, "Outline ("))
            for (const auto& [x, y] : points(line.substr(line.find(':')))) {
                ++vertices;
                outside += x < minX || x > maxX || y < minY || y > maxY;
            }
        EXPECT_GT(vertices, 0u) << designator;
        EXPECT_EQ(outside, 0u) << designator << "\n" << block;
    }
    // A1's pads sit on its copper: each pad centre inside one region's box.
    std::string a1;
    for (const std::string& c : components)
        if (Contains(BlockOf(d, c), "Text=\"A1\"")) a1 = BlockOf(d, c);
    for (const std::string& pad : LinesWith(a1, "Pad #")) {
        const int64_t x = FieldOf(pad, "X"), y = FieldOf(pad, "Y");
        bool covered = false;
        for (const std::string& line : LinesWith(a1, "Outline (")) {
            int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
            for (const auto& [px, py] : points(line.substr(line.find(':'))))
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
            covered = covered || (x >= x0 && x <= x1 && y >= y0 && y <= y1);
        }
        EXPECT_TRUE(covered) << pad << "\n" << a1;
    }
    // Nets known by number are named after their first pin.
    EXPECT_EQ(LinesWith(d, "Name=\"Net").size(), 23u) << d.substr(0, 3000);
    EXPECT_TRUE(Contains(log_, "Layout records with no board object, not imported: ERRORMARK (78), NETSYNCH (1)"))
        << log_;
    EXPECT_TRUE(Contains(log_, "Poured copper kept as the fill of ")) << log_;
    EXPECT_TRUE(Contains(log_, "Net records with no board object, not imported: CONN without ROUTE (151), COPTERM (82), "
                               "JPT (18)"))
        << log_;
    // Nothing else was left out or changed but the pad shapes the host lacks.
    EXPECT_FALSE(Contains(log_, "Error ")) << log_;
    for (const std::string& line : LinesWith(log_, "Warning : "))
        EXPECT_TRUE(Contains(line, " pad shape for ")) << line;
}

}  // namespace
