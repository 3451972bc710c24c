// Layouts imported whole with `quorin import`, read back with `quorin dump`:
// components with their pads in nets, routes, vias, the board outline and
// copper pours, with the log naming every record that was left out.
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
    EXPECT_TRUE(Contains(pads[1], "Name=\"2\"") && Contains(pads[1], "\"598\")")) << pads[1];
    EXPECT_FALSE(Contains(pads[2], "Net=")) << pads[2];
    EXPECT_TRUE(Contains(pads[3], "\"GND\")")) << pads[3];

    // A net with neither SIGNAME nor SIGNUM gets no host net.
    const std::vector<std::string> nets = Listed(d, "Net");
    ASSERT_EQ(nets.size(), 2u) << d;
    EXPECT_TRUE(Contains(nets[0], "Name=\"GND\" Layer=MultiLayer")) << nets[0];
    EXPECT_TRUE(Contains(nets[1], "Name=\"598\"")) << nets[1];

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
                                            "Translate net connectivity...", "GND", "598",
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
    EXPECT_FALSE(Contains(log_, "\"598\"")) << log_;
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

}  // namespace
