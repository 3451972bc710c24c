// The draw objects of a Y-ZAN design on a host board: free pads, vias,
// lines, arcs and texts, the pad shapes the host lacks, texts placed by
// their justification, and what is refused with a report line.
#include <gtest/gtest.h>

#include <fstream>

#include "BarbicanPcbObjects.h"
#include "BarbicanTestHost.h"
#include "OrvelDraw.h"

namespace fs = std::filesystem;
using namespace barbican;
using barbican_test::ReadFile;
using barbican_test::TestHost;

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

// Every object of a kind on the board, read.
template <class T>
std::vector<std::unique_ptr<T>> ObjectsOf(PcbHandle board, uint8_t kind) {
    // A wrapper made from a handle holds no values until Exchange(cPcbFetch) copies them from the
    // board, so each object is fetched before it is handed out. The fields are copies and do not
    // follow later changes. A null iterator gives an empty list, and an iterator that was created
    // is destroyed after the walk.
    std::vector<std::unique_ptr<T>> objects;
    if (PcbHandle it = PcbApi_CreateIterator(board, kind, 0, 0)) {
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
            objects.push_back(std::make_unique<T>(h));
            objects.back()->Exchange(cPcbFetch);
        }
        PcbApi_DestroyIterator(it);
    }
    return objects;
}

// GoogleTest builds a new fixture for each test, so every test here starts with its own host and
// work folder.
class BarbicanDraw : public ::testing::Test {
protected:
    TestHost host_{"barbican_draw"};
};

TEST_F(BarbicanDraw, FreePrimitivesLandOnTheBoard) {
    PcbHandle board = host_.NewBoard("PCB", "design.PcbDoc");
    ASSERT_NE(board, nullptr);
    // A new via's diameter, which takes part in the via's minimum.
    TPcbVia fresh(PcbApi_CreateObject(okVia));
    fresh.Exchange(cPcbFetch);
    const std::string file = host_.Work("design_primitives.pcb");
    // The import writes its report beside the design, so it works on a copy and leaves the fixture
    // folder alone.
    fs::copy_file(kFixtures + "design_primitives.pcb", file);
    ASSERT_TRUE(ImportFileIntoPcb(file));

    auto pads = ObjectsOf<TPcbPad>(board, okPad);
    ASSERT_EQ(pads.size(), 2u);  // the pad without a style is not made
    EXPECT_EQ(pads[0]->Name, "1");
    EXPECT_EQ(pads[0]->GetLayer(), eMultiLayer);
    // Coordinates and sizes count ten-thousandths of a mil: 10000000 is 1000 mil, and the hole of
    // 350000 is 35 mil.
    EXPECT_EQ(pads[0]->X, 10000000);
    EXPECT_EQ(pads[0]->Rotation, 45.0);
    EXPECT_EQ(pads[0]->HoleSize, 350000);
    EXPECT_EQ(pads[0]->TopXSize, 620000);
    EXPECT_EQ(pads[0]->MidXSize, 620000);
    EXPECT_EQ(pads[0]->BotShape, 1);
    EXPECT_EQ(pads[1]->TopShape, 1);  // a thermal becomes round
    EXPECT_EQ(pads[1]->MidShape, 1);

    auto vias = ObjectsOf<TPcbVia>(board, okVia);
    ASSERT_EQ(vias.size(), 1u);
    EXPECT_EQ(vias[0]->X, 15000000);
    EXPECT_EQ(vias[0]->StartLayer, eTopLayer);  // the range 2..1 turned round
    EXPECT_EQ(vias[0]->EndLayer, eBottomLayer);
    EXPECT_EQ(vias[0]->HoleSize, 120000);
    // The smaller of the default and 25 mil wins, except that a default of 0 does not take part. A
    // default of 500000 gives 250000, one of 200000 gives 200000, and 0 gives 250000.
    EXPECT_EQ(vias[0]->Size, fresh.Size == 0 ? 250000 : std::min(fresh.Size, 250000));

    auto tracks = ObjectsOf<TPcbTrack>(board, okTrack);
    ASSERT_EQ(tracks.size(), 1u);  // layer 120 is refused
    EXPECT_EQ(tracks[0]->GetLayer(), eTopLayer);
    EXPECT_EQ(tracks[0]->Width, 250000);
    EXPECT_EQ(tracks[0]->X2, 10000000);
    auto arcs = ObjectsOf<TPcbArc>(board, okArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->StartAngle, 90.0);
    EXPECT_EQ(arcs[0]->EndAngle, 180.0);
    EXPECT_EQ(arcs[0]->Radius, 1000000);

    // The text with a line break gives two texts, the second one font height
    // lower; both moved by half their size (centre justification).
    std::vector<std::unique_ptr<TPcbText>> texts;
    // The list returned by ObjectsOf lives until the loop ends, so its pointers can be moved out
    // one by one. The test on the text leaves out other texts on the board.
    for (auto& t : ObjectsOf<TPcbText>(board, okText))
        if (t->Text == "FIRST" || t->Text == "SECOND") texts.push_back(std::move(t));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text, "FIRST");
    EXPECT_EQ(texts[0]->Size, 800000);
    EXPECT_EQ(texts[0]->FontId, 3);
    // The step between the lines is 100 mil although the text size is 80 mil, so the size must not
    // be used as the line height.
    EXPECT_EQ(texts[0]->Y - texts[1]->Y, 1000000);
    int32_t x1, y1, x2, y2;
    texts[0]->GetBoundingRectangle(x1, y1, x2, y2);
    EXPECT_LT(texts[0]->X, 20000000);
    // Adding half the width back to the moved position must lead to the insertion point at 2000
    // mil. Halving in whole units can lose a fraction, hence the tolerance of 1.
    EXPECT_NEAR(texts[0]->X + (x2 - x1) / 2.0, 20000000, 1.0);
    EXPECT_NEAR(texts[0]->Y + (y2 - y1) / 2.0, 20000000, 1.0);

    const std::string report = ReadFile(host_.Work("design_primitives.rpt"));
    // The first two literals join into one search text, so the thermal line must stand twice in
    // direct succession.
    for (const char* line : {"Thermal 4 Spoke/45 Pad Converted To Rounded Pad\r\n"
                             "Thermal 4 Spoke/45 Pad Converted To Rounded Pad\r\n",
                             "Pad 3 Skipped: Pad Style NOSUCHSTYLE Not Found\r\n",
                             "Layer Number 120 Is Out Of Range, Its Objects Are Not Imported\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// A pad shape with a layer type is the default for the signal layers, and one with a layer number
// overrides it on that layer. The styles give these entries in both orders, and the override has
// to win either way.
TEST_F(BarbicanDraw, ASideShapeHoldsAgainstTheDefaultOfAllSignalLayersWhateverTheOrder) {
    PcbHandle board = host_.NewBoard("PCB", "sides.PcbDoc");
    ASSERT_NE(board, nullptr);
    const std::string file = host_.Work("sides.pcb");
    // The stream is a temporary, closed at the end of this statement, so the import below reads a
    // complete file.
    std::ofstream(file, std::ios::binary)
        << "ORVEL_ASCII \"sides.pcb\"\r\n(asciiHeader (asciiVersion 3 0) (fileUnits Mil))\r\n"
           "(library \"L\"\r\n"
           "(padStyleDef \"P60\" (holeDiam 35)\r\n"
           "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
           "(padStyleDef \"EF20X20TOP1\" (holeDiam 0mil)\r\n"
           "  (padShape (layerType Signal) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))\r\n"
           "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 19.685mil) (shapeHeight 20.472mil))\r\n"
           "  (padShape (layerNumRef 2) (padShapeType Ellipse) (shapeWidth 0.0) (shapeHeight 0.0)))\r\n"
           "(padStyleDef \"TOPFIRST\" (holeDiam 30)\r\n"
           "  (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 80) (shapeHeight 80))\r\n"
           "  (padShape (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))\r\n"
           "(padStyleDef \"EMPTY\" (holeDiam 0)\r\n"
           "  (padShape (layerType Signal) (padShapeType Rect) (shapeWidth 0.0) (shapeHeight 0.0))))\r\n"
           "(pcbDesign \"sides\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
           "  (layerDef \"Bottom\" (layerNum 2) (layerType Signal))\r\n"
           "  (multiLayer (pad (padNum 1) (padStyleRef \"P60\") (pt 0 0))\r\n"
           "    (pad (padNum 2) (padStyleRef \"EF20X20TOP1\") (pt 100 0))\r\n"
           "    (pad (padNum 3) (padStyleRef \"TOPFIRST\") (pt 200 0))\r\n"
           "    (pad (padNum 4) (padStyleRef \"EMPTY\") (pt 300 0))))\r\n";
    ASSERT_TRUE(ImportFileIntoPcb(file));
    auto pads = ObjectsOf<TPcbPad>(board, okPad);
    ASSERT_EQ(pads.size(), 4u);
    // One row for each pad. P60 is 60 mil everywhere. EF20X20TOP1 has copper on the top layer
    // alone, so the pad goes there and 19.685 mil becomes 196850 for all three sizes. TOPFIRST
    // keeps 80 mil on top although the default of 60 follows it. EMPTY stays on the multi-layer
    // with size 0. Shape 1 is round and 2 rectangular.
    const struct {
        TLayer Layer;
        int32_t Top, Mid, Bottom;
        uint8_t TopShape;
    } cases[] = {{eMultiLayer, 600000, 600000, 600000, 1},
                 {eTopLayer, 196850, 196850, 196850, 2},
                 {eMultiLayer, 800000, 600000, 600000, 2},
                 {eMultiLayer, 0, 0, 0, 2}};
    // Rows and pads are matched by position, so the table must keep the order of the pads in the
    // file.
    for (size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE(pads[i]->Name);
        EXPECT_EQ(pads[i]->GetLayer(), cases[i].Layer);
        EXPECT_EQ(pads[i]->TopXSize, cases[i].Top);
        EXPECT_EQ(pads[i]->MidXSize, cases[i].Mid);
        EXPECT_EQ(pads[i]->BotXSize, cases[i].Bottom);
        EXPECT_EQ(pads[i]->TopShape, cases[i].TopShape);
    }
    const std::string report = ReadFile(host_.Work("sides.rpt"));
    EXPECT_NE(report.find("Pad 4 Has No Copper: Pad Style EMPTY Gives Every Copper Layer A Size Of 0\r\n"),
              std::string::npos)
        << report;
    // The default and bottom shapes of pad 2 are 0 as well, but its top shape has copper, which is
    // enough to keep it out of the report.
    EXPECT_EQ(report.find("Pad 2 Has No Copper"), std::string::npos) << report;
}

TEST_F(BarbicanDraw, JustificationMovesByTheBoundingRectangle) {
    PcbHandle board = host_.NewBoard("PCB", "justify.PcbDoc");
    // The code counts along the columns first: the remainder of division by 3 is the column, and
    // the quotient runs from whole height to none. Code 5 has remainder 2 and quotient 1, so the
    // text moves by its whole width and half its height.
    const struct {
        uint8_t justify;
        int column;  // 0 none, 1 half, 2 whole width to the left
        int row;     // 0 none, 1 half, 2 whole height down
    } cases[] = {{0, 0, 2}, {1, 1, 2}, {2, 2, 2}, {3, 0, 1}, {4, 1, 1}, {5, 2, 1}, {6, 0, 0}, {7, 1, 0}, {8, 2, 0}};
    for (const auto& c : cases) {
        PcbHandle h = PcbApi_CreateObject(okText);
        TPcbText text(h);
        text.Exchange(cPcbFetch);
        text.SetText("Justified");
        text.Size = 600000;
        text.X = 10000000, text.Y = 30000000;
        // The text and size must be stored before the rectangle is asked for, because the
        // wrapper's fields are only a copy of the board's object.
        text.Exchange(cPcbStore);
        PcbApi_AddObjectToContainer(board, h);
        int32_t x1, y1, x2, y2;
        text.GetBoundingRectangle(x1, y1, x2, y2);
        ASSERT_GT(x2 - x1, 0);
        ASSERT_GT(y2 - y1, 0);
        // Each edge is halved on its own, as the exact comparison below needs. For edges 3 and 8
        // this gives 4 - 1 = 3, while halving the difference would give 2.
        const int32_t dx[] = {0, x2 / 2 - x1 / 2, x2 - x1}, dy[] = {0, y2 / 2 - y1 / 2, y2 - y1};
        // The wrapper is handed over without a fetch, and another one reads the result back, so
        // the checks see what was stored on the board and not what is left in the wrapper.
        TPcbText moved(h);
        JustifyText(moved, c.justify, false, jvText);
        TPcbText after(h);
        after.Exchange(cPcbFetch);
        EXPECT_EQ(after.X, 10000000 - dx[c.column]) << int(c.justify);
        EXPECT_EQ(after.Y, 30000000 - dy[c.row]) << int(c.justify);
        EXPECT_EQ(after.Mirrored, 0);
    }
    // Mirrored: a text turns round, a designator moves by its width.
    PcbHandle h = PcbApi_CreateObject(okText);
    TPcbText text(h);
    text.Exchange(cPcbFetch);
    text.SetText("M");
    text.Rotation = 30.0;
    text.X = 0;
    text.Exchange(cPcbStore);
    PcbApi_AddObjectToContainer(board, h);
    int32_t x1, y1, x2, y2;
    text.GetBoundingRectangle(x1, y1, x2, y2);
    TPcbText mirrored(h);
    JustifyText(mirrored, 6, true, jvText);
    TPcbText read(h);
    read.Exchange(cPcbFetch);
    EXPECT_EQ(read.Mirrored, 1);
    // Turning round means the opposite angle: 360 - 30 = 330.
    EXPECT_EQ(read.Rotation, 330.0);
    EXPECT_EQ(read.X, 0);
    // This starts from the text already mirrored above, at X 0 and 330 degrees. The designator
    // moves right by its width and keeps its angle, where another turn would bring it back to 30.
    // The rectangle is taken before the call because the expected shift is that width.
    TPcbText designator(h);
    designator.Exchange(cPcbFetch);
    designator.GetBoundingRectangle(x1, y1, x2, y2);
    JustifyText(designator, 6, true, jvDesignator);
    TPcbText moved(h);
    moved.Exchange(cPcbFetch);
    EXPECT_EQ(moved.X, x2 - x1);
    EXPECT_EQ(moved.Rotation, 330.0);
}

// A name has to match exactly: "refdes" in small letters and "RefDes " with a trailing space build
// nothing, just like the unrelated "Type".
TEST_F(BarbicanDraw, AttributesSetTheComponentsTexts) {
    PcbHandle board = host_.NewBoard("PCB", "attributes.PcbDoc");
    PcbHandle c = PcbApi_CreateObject(okComponent);
    PcbApi_AddObjectToContainer(board, c);
    const struct {
        const char* name;
        bool builds;
    } cases[] = {{"RefDes", true}, {"Value", true}, {"refdes", false}, {"RefDes ", false}, {"Type", false}};
    for (const auto& k : cases) {
        TOrvelAttr attr(nullptr);
        attr.Name = k.name;
        attr.Location = {1230000, 4560000};
        attr.IsVisible = false;
        attr.Layer = eTopOverlay;
        // The container decides what Commit can do: with a component it sets that component's own
        // texts, with a board it builds nothing.
        attr.Container = c;
        attr.Commit();
        TPcbComponent component(c);
        component.Exchange(cPcbFetch);
        const bool value = std::string(k.name) == "Value";
        // Value is kept in the comment text and RefDes in the name text. The refused names look at
        // the name text too, which must not have moved.
        TPcbText text(value ? component.CommentText : component.NameText);
        text.Exchange(cPcbFetch);
        // The position serves as the sign that Commit took effect, so it must differ from the 0, 0
        // the texts are put back to after each case.
        EXPECT_EQ(text.X == 1230000 && text.Y == 4560000, k.builds) << k.name;
        if (k.builds) {
            EXPECT_EQ(text.GetLayer(), eTopOverlay) << k.name;
            EXPECT_EQ(value ? component.CommentByte : component.NameByte, 0) << k.name;
        }
        // Move the texts away again for the next case.
        text.X = text.Y = 0;
        // Without this store the place set by RefDes would still be there for "refdes", which
        // would then look accepted.
        text.Exchange(cPcbStore);
    }
    // On a board (no component) an attribute builds nothing.
    TOrvelAttr onBoard(nullptr);
    onBoard.Name = "RefDes";
    onBoard.Container = board;
    onBoard.Commit();
    EXPECT_EQ(onBoard.Primitive, nullptr);
}

TEST(BarbicanAttributes, ValuesInTheirConstraintUnits) {
    // One mil is 10000 units. 12 mm is 12 / 25.4 inch or 472.4409 mil, hence 4724409; an empty
    // unit counts as mm, and letter case does not matter. A unit written in the value goes before
    // the constraint's, so "10mil" gives 100000 despite mm. Text that is no number gives 0.
    const struct {
        const char* value;
        const char* units;
        int32_t coord;
    } cases[] = {{"12", "mil", 120000}, {"12", "", 4724409}, {"12", "MM", 4724409}, {"1", "inch", 10000000},
                 {"10mil", "mm", 100000}, {"x", "mil", 0}};
    for (const auto& c : cases) {
        TOrvelAttr attr(nullptr);
        attr.Value = c.value;
        attr.ConstraintUnits = c.units;
        EXPECT_EQ(GetValueAsCoord(attr), c.coord) << c.value << " " << c.units;
    }
}

}  // namespace
