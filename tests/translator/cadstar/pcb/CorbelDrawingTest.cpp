// Figures and texts of PCB archives as host objects: tracks, arcs and
// regions of shapes, stacked single-line texts, text codes and the text
// locations of footprints.
#include <cmath>

#include "CorbelTestSupport.h"
#include "RT_PCB.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

using namespace corbeltest;

// Checks how figures and texts of PCB archives turn into host objects, down to coordinates,
// widths, angles and layers. Apart from the arc geometry, which needs no host, each test has the
// fixture parse a small archive around the records it is given, translates them against the
// current board and reads the results back through the host's interfaces. The handles come in the
// order of translation, and the tests index them by it. In the expected values 2540 archive units
// are one cMil.
TEST(CorbelArcs, ClockwiseArcsAreWrittenFromTheirEndBackToTheirStart) {
    // The start is not among the points, as it is passed to ArcGeometry as (0, 0). A semicircle
    // lists only its end, so its centre is the midpoint, 1270; other arcs list the centre, then
    // the end. Seen from (0, 2540) the quarter's start lies at 270 degrees and its end at 0.
    // Anticlockwise that is 270 to 0; clockwise the two are swapped and the arc covers the other
    // three quarters.
    const struct {
        bool semicircle, anticlockwise;
        std::vector<std::pair<double, double>> points;
        double cx, cy, radius, start, end;
    } cases[] = {
        // From (0, 0) to (2540, 0): clockwise bulges up, anticlockwise down.
        {true, false, {{2540, 0}}, 1270, 0, 1270, 0, 180},
        {true, true, {{2540, 0}}, 1270, 0, 1270, 180, 0},
        // A quarter about (0, 2540) from (0, 0) to (2540, 2540).
        {false, true, {{0, 2540}, {2540, 2540}}, 0, 2540, 2540, 270, 0},
        {false, false, {{0, 2540}, {2540, 2540}}, 0, 2540, 2540, 0, 270},
    };
    for (const auto& c : cases) {
        TCsArc arc;
        arc.IsSemicircle = c.semicircle;
        arc.Anticlockwise = c.anticlockwise;
        for (const auto& [x, y] : c.points) {
            auto p = std::make_unique<TCsPoint>();
            p->X = x, p->Y = y;
            arc.AddPoint(std::move(p));
        }
        double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
        ASSERT_TRUE(arc.ArcGeometry(0, 0, cx, cy, r, a1, a2));
        EXPECT_DOUBLE_EQ(cx, c.cx);
        EXPECT_DOUBLE_EQ(cy, c.cy);
        EXPECT_DOUBLE_EQ(r, c.radius);
        EXPECT_NEAR(a1, c.start, 1e-9);
        EXPECT_NEAR(a2, c.end, 1e-9);
    }
    TCsArc wrong;
    // A semicircle without an end point has no geometry. Only the result is checked, so one
    // variable can serve for all the outputs.
    wrong.IsSemicircle = true;
    double v = 0;
    EXPECT_FALSE(wrong.ArcGeometry(0, 0, v, v, v, v, v));
}

// Keeps a current board and the last parsed archive for the tests. The archive owns the records
// that the tests hold by reference.
class CorbelDrawing : public CorbelInstall {
protected:
    void SetUp() override {
        StartHost();
        board_ = NewBoard("drawing.PcbDoc");
        ASSERT_TRUE(board_);
        SetCurrentBoard(board_.get());
    }
    void TearDown() override {
        // SetCurrentBoard was given a plain pointer, so it is cleared before the reference is
        // released; the base class tears down last, once the board has been let go.
        SetCurrentBoard(nullptr);
        board_ = nullptr;
        CorbelInstall::TearDown();
    }
    // An archive with two layers, a line code, a copper code, text codes and
    // the records given inside its library's one symbol.
    TCsPcbSymbol& Symbol(const std::string& records, const char* gap = "0") {
        // Replaces the archive of an earlier call, so a symbol returned before is no longer valid.
        // X1 is defined but left out of LAYERSTACK, which makes it the layer for records that
        // should give nothing.
        archive_ = ParseArchive<TCsPcbArchive>(
            std::string("(CADSTARPCB (HEADER (FORMAT LIBRARY 2 21)) (ASSIGNMENTS (LAYERDEFS (LAYERSTACK L1 S1) "
                        "(LAYER L1 \"top\" (ELEC 1)) (LAYER S1 \"silk\" (NONELEC 2) (LASUBTYP "
                        "LAYERSUBTYPE_SILKSCREEN)) (LAYER X1 \"off the stack\" (DOC))) (CODEDEFS (LINECODE LC \"l\" 5080) "
                        "(COPPERCODE CC \"c\" 7620) (TEXTCODE STROKE \"s\" 2540 25400 0) (TEXTCODE TT \"t\" 2540 "
                        "25400 0 (FONT \"Tahoma\" 700 (ITALIC))) (ATTRNAME AV \"Value\")) (TECHNOLOGY (INTERLINEGAP ") +
            gap + "))) (LIBRARY (SYMDEF S \"S\" (PT 0 0) " + records + ")))");
        const auto& symbols = archive_->Library->Symbols;
        EXPECT_EQ(symbols.Count(), 1);
        return static_cast<TCsPcbSymbol&>(*symbols.begin()->second);
    }
    // Component coppers come after all figures, wherever they stand in the records. Each call
    // translates anew, so a second call after a changed setting shows its effect.
    TCsHandleList Figures(TCsPcbSymbol& s) {
        TCsHandleList list;
        for (auto& f : s.Figures) f->Translate(list, archive_->PcbAssignments());
        for (auto& c : s.CompCoppers) c->Translate(list, archive_->PcbAssignments());
        return list;
    }
    // Texts come first, then text locations, and both append to the same list.
    TCsHandleList Texts(TCsPcbSymbol& s) {
        TCsHandleList list;
        for (auto& t : s.Texts) static_cast<TCsPcbText&>(*t).Translate(list, archive_->PcbAssignments());
        for (auto& l : s.TextLocs) TranslateTextLocation(*l, list, archive_->PcbAssignments());
        return list;
    }
    ComPtr<IPCB_Board> board_;
    std::unique_ptr<TCsPcbArchive> archive_;
};

TEST_F(CorbelDrawing, OpenShapesAreTracksAndSolidsRegions) {
    TCsPcbSymbol& s = Symbol(
        "(FIGURE F1 LC S1 (OPENSHAPE (PT 0 0) (PT 2540 0) (PT 2540 2540))) "
        "(FIGURE F2 LC S1 (SOLID (PT 0 0) (PT 2540 0) (PT 0 2540) (PT 0 0))) "
        "(FIGURE F3 LC S1 (CUTOUT (PT 0 0) (PT 2540 0) (PT 0 2540) (PT 0 0))) "
        "(FIGURE F4 NOCODE S1 (OPENSHAPE (PT 0 0) (PT 2540 0)) (SOLID (PT 0 0) (PT 2540 0) (PT 0 2540))) "
        "(FIGURE F5 LC X1 (OPENSHAPE (PT 0 0) (PT 2540 0))) "
        "(FIGURE F6 LC S1 (OPENSHAPE (PT 0 0))) "
        "(COMPCOPPER CC L1 (ASSOCPIN 3) (OUTLINE (PT 0 0) (PT 0 2540)))");
    const TCsHandleList list = Figures(s);
    // F1 gives two tracks, F2 one region and the component copper one track. The cutout F3, F4
    // with its undefined line code, F5 off the stack and F6 with a single point give nothing.
    ASSERT_EQ(list.size(), 4u);
    ComPtr<IPCB_Track> first = CsHostInterface<IPCB_Track>(list[0]);
    ComPtr<IPCB_Track> second = CsHostInterface<IPCB_Track>(list[1]);
    ASSERT_TRUE(first && second);
    TCoord x1, y1, x2, y2, width;
    first->GetX1(x1), first->GetY1(y1), first->GetX2(x2), first->GetY2(y2), first->GetWidth(width);
    // The width comes from line code LC: 5080 units are 2 cMil.
    EXPECT_EQ(std::vector<TCoord>({x1, y1, x2, y2, width}), std::vector<TCoord>({0, 0, cMil, 0, 2 * cMil}));
    second->GetX1(x1), second->GetY2(y2);
    EXPECT_EQ(x1, cMil);
    EXPECT_EQ(y2, cMil);
    TV7_Layer layer;
    first->GetLayer(layer);
    EXPECT_EQ(layer, TopOverlay);

    ComPtr<IPCB_SegmentedRegion> region = CsHostInterface<IPCB_SegmentedRegion>(list[2]);
    ASSERT_TRUE(region);
    int32_t edges = 0;
    region->GetSegmentCount(edges);
    // Only a lower bound: F2 repeats its first point at the end, and the test does not settle
    // whether that counts as a segment.
    EXPECT_GE(edges, 3);
    // The component copper is drawn with its copper code on its own layer.
    ComPtr<IPCB_Track> copper = CsHostInterface<IPCB_Track>(list[3]);
    ASSERT_TRUE(copper);
    copper->GetWidth(width);
    copper->GetLayer(layer);
    // Copper code CC is 7620 units wide, which is 3 cMil.
    EXPECT_EQ(width, 3 * cMil);
    EXPECT_EQ(layer, TopLayer);
}

TEST_F(CorbelDrawing, AFigureOnNoLayerUsesItsDefaultLayer) {
    TCsPcbSymbol& s = Symbol("(FIGURE F LC X1 (OPENSHAPE (PT 0 0) (PT 2540 0)))");
    auto& figure = static_cast<TCsPcbFigure&>(*s.Figures.front());
    EXPECT_TRUE(Figures(s).empty());
    // The record is the same one that gave nothing before, so the default layer alone makes the
    // difference.
    figure.SetDefaultLayer(Mechanical4);
    const TCsHandleList list = Figures(s);
    ASSERT_EQ(list.size(), 1u);
    TV7_Layer layer;
    CsHostInterface<IPCB_Primitive>(list[0])->GetLayer(layer);
    EXPECT_EQ(layer, Mechanical4);
}

// What a test compares of a host text, copied out so that it can be read without further calls.
struct TTextSeen {
    std::string text;
    TCoord x = 0, y = 0, size = 0, width = 0;
    bool trueType = false;
    int32_t strokeFont = 0;
    double rotation = 0;
    bool mirrored = false;
};

// A handle that is not a text gives the defaults, so the caller's comparison of the text fails
// instead of a null pointer being used.
TTextSeen Seen(TPCBHandle handle) {
    TTextSeen s;
    ComPtr<IPCB_Text> t = CsHostInterface<IPCB_Text>(handle);
    if (!t) return s;
    WideString text;
    t->GetText(text);
    s.text = WideToAnsiString(text);
    t->GetXLocation(s.x), t->GetYLocation(s.y), t->GetSize(s.size), t->GetWidth(s.width);
    t->GetUseTTFonts(s.trueType), t->GetFontID(s.strokeFont), t->GetRotation(s.rotation), t->GetMirrorFlag(s.mirrored);
    return s;
}

TEST_F(CorbelDrawing, TextsOfSeveralLinesStackFromTheTopLineDown) {
    TCsPcbSymbol& s = Symbol("(TEXT T1 \"A\\nB\" STROKE S1 (PT 0 0)) (TEXT T2 \"A\\n\\nC\" TT S1 (PT 0 0)) "
                             "(TEXT T3 \"gone\" STROKE X1 (PT 0 0)) (TEXT T4 \"gone\" NOCODE S1 (PT 0 0))");
    const TCsHandleList list = Texts(s);
    // Two from T1 and two from T2, whose empty middle line makes no object. T3 is off the stack
    // and T4 names an undefined text code, so neither appears.
    ASSERT_EQ(list.size(), 4u);
    // The lines are created from the bottom up, so the last line has the lower index.
    const TTextSeen b = Seen(list[0]), a = Seen(list[1]);
    EXPECT_EQ(a.text, "A");
    EXPECT_EQ(b.text, "B");
    // Stroke font at 70 % of the code height (10 mil), the gap the line width.
    EXPECT_FALSE(a.trueType);
    EXPECT_EQ(a.strokeFont, 1);
    EXPECT_EQ(a.size, 7 * cMil);
    EXPECT_EQ(a.width, cMil);
    // 7 cMil of height and 1 cMil of line width put B 8 cMil below A.
    EXPECT_EQ(a.y - b.y, a.size + cMil);
    // Without an alignment the anchor is on the first line.
    EXPECT_EQ(a.y, 0);

    // True type at the code height; the empty middle line keeps its room.
    const TTextSeen c = Seen(list[2]), a2 = Seen(list[3]);
    EXPECT_EQ(c.text, "C");
    EXPECT_TRUE(a2.trueType);
    EXPECT_EQ(a2.size, 10 * cMil);
    // A is two lines above C, each 10 + 1 cMil, so they are 22 cMil apart although no text stands
    // between them.
    EXPECT_EQ(a2.y - c.y, 2 * (a2.size + cMil));
}

TEST_F(CorbelDrawing, TheInterLineGapIsAShareOfTheLineHeight) {
    TCsPcbSymbol& s = Symbol("(TEXT T \"A\\nB\" TT S1 (PT 0 0))", "50");
    const TCsHandleList list = Texts(s);
    ASSERT_EQ(list.size(), 2u);
    // The gap of 50 is a percentage: height 10, line width 1 and half the height, 5, make 16 cMil
    // from line to line.
    EXPECT_EQ(Seen(list[1]).y - Seen(list[0]).y, 10 * cMil + cMil + 5 * cMil);
}

TEST_F(CorbelDrawing, TextsTurnAndMirrorAboutTheirAnchor) {
    TCsPcbSymbol& s = Symbol("(TEXT T \"A\" TT S1 (PT 25400 0) (ORIENT 90000) (MIRROR))");
    const TCsHandleList list = Texts(s);
    ASSERT_EQ(list.size(), 1u);
    const TTextSeen t = Seen(list[0]);
    EXPECT_TRUE(t.mirrored);
    EXPECT_EQ(t.x, 10 * cMil);
    EXPECT_EQ(t.y, 0);
    // The remainder lets 450 pass as 90. It keeps the sign, however, so -270 would fail here.
    EXPECT_NEAR(std::fmod(t.rotation, 360.0), 90.0, 1e-9);
}

TEST_F(CorbelDrawing, FootprintTextLocationsBecomeTheDesignatorAndComment) {
    TCsPcbSymbol& s = Symbol("(TEXTLOC COMP_NAME STROKE S1 (PT 2540 0)) (TEXTLOC (ATTRREF AV) TT S1 (PT 0 0)) "
                             "(TEXTLOC OTHER STROKE S1 (PT 0 0))");
    const TCsHandleList list = Texts(s);
    // COMP_NAME becomes the designator and the reference to attribute AV, named "Value", the
    // comment. The location named OTHER gives no text.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Seen(list[0]).text, ".Designator");
    EXPECT_EQ(Seen(list[0]).x, cMil);
    EXPECT_EQ(Seen(list[1]).text, ".Comment");
}

TEST_F(CorbelDrawing, AClosedShapeIsWrittenAsAnOutlineJoiningItsLastVertexToTheFirst) {
    TCsPcbSymbol& s = Symbol("(FIGURE F LC S1 (OUTLINE (PT 0 0) (PT 25400 0) (ACWSEMI (PT 25400 25400)) (PT 0 0))) "
                             "(FIGURE G LC S1 (OUTLINE (PT 0 0) (PT 25400 0)))");
    const auto& closed = static_cast<const TCsPcbShape&>(*s.Figures[0]->Shapes[0]);
    const auto& open = static_cast<const TCsPcbShape&>(*s.Figures[1]->Shapes[0]);
    ComPtr<IPCB_BoardOutline> outline =
        ComFetch<IPCB_BoardOutline>([&](IPCB_BoardOutline*& o) { return board_->GetBoardOutline(o); });
    ASSERT_TRUE(outline);
    // G has only two points and does not return to its start, so it is refused. The outline is
    // then filled from F, and the values below belong to F alone.
    EXPECT_FALSE(WritePolygonOutline(open, outline.get()));
    ASSERT_TRUE(WritePolygonOutline(closed, outline.get()));
    int32_t count = 0;
    outline->GetPointCount(count);
    // F lists four points, but the last repeats the first and is merged with it.
    EXPECT_EQ(count, 3);
    TPolySegment arc, last;
    // A segment holds the vertex it starts from. This one runs from (10, 0) to (10, 10) in cMil,
    // so the centre is halfway at (10, 5), and anticlockwise it goes from 270 to 90 degrees.
    outline->GetSegment(1, arc);
    EXPECT_EQ(arc.Kind, ePolySegmentArc);
    EXPECT_EQ(arc.vx, 10 * cMil);
    EXPECT_EQ(arc.cx, 10 * cMil);
    EXPECT_EQ(arc.cy, 5 * cMil);
    EXPECT_EQ(arc.Radius, 5 * cMil);
    EXPECT_DOUBLE_EQ(arc.Angle1, 270.0);
    EXPECT_DOUBLE_EQ(arc.Angle2, 90.0);
    // The closing edge: it starts where the arc ends and has no end of its own, as it leads to the
    // first vertex.
    outline->GetSegment(2, last);
    EXPECT_EQ(last.Kind, ePolySegmentLine);
    EXPECT_EQ(last.vx, 10 * cMil);
    EXPECT_EQ(last.vy, 10 * cMil);
}

TEST_F(CorbelDrawing, ATextIsPlacedAtALocationByItsAlignment) {
    // No records are needed; the call is made for the layers and text codes of the archive it
    // parses.
    Symbol("");
    TCsTextProp props;
    props.TextCodeId = "TT";
    props.LayerId = "S1";
    props.Position.X = 25400;
    props.Alignment = 9;  // top right
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Text> text = CreatePcbObject<IPCB_Text>(eTextObject, handle);
    ASSERT_TRUE(text);
    // Set before placing, since the position of a right-aligned text depends on how wide it is.
    text->SetText(u"R1");
    ASSERT_TRUE(PlaceTextAtLocation(props, text.get(), archive_->PcbAssignments(), board_.get()));
    TCoordRect r{};
    text->GetBoundingRectangle(r);
    TCoord x = 0, y = 0;
    text->GetXLocation(x), text->GetYLocation(y);
    // The width depends on the font, so it is measured rather than written down. The location is
    // the lower left corner: from the anchor at (10, 0) cMil it moves left by the width and down
    // by the code height of 10 cMil.
    EXPECT_EQ(x, 10 * cMil - std::abs(r.Right - r.Left));
    EXPECT_EQ(y, -10 * cMil);
    TV7_Layer layer;
    text->GetLayer(layer);
    EXPECT_EQ(layer, TopOverlay);
    // The same text on a layer outside the stack is refused, which the caller learns from the
    // result.
    props.LayerId = "X1";
    EXPECT_FALSE(PlaceTextAtLocation(props, text.get(), archive_->PcbAssignments(), board_.get()));
}

}  // namespace
