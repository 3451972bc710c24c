// Pictures of saved documents: what must be drawn lies where the document
// puts it, in its layer's or its own colour, and nothing lies where the
// document holds nothing.
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "HostRender.h"
#include "HostTestHelper.h"
#include "QuorinProgram.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using host::RenderDocumentFile;
using host::RenderOptions;
using host::RenderOutcome;

constexpr double kMil = 10000;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& s, const Rgb& c) { return s << "(" << c.r << "," << c.g << "," << c.b << ")"; }
// Thin lines are smoothed at their edges: near is close enough.
::testing::AssertionResult Near(const Rgb& got, const Rgb& want) {
    if (std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b) <= 90)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "got (" << got.r << "," << got.g << "," << got.b << "), want near (" << want.r << "," << want.g << ","
      << want.b << ")";
    return ::testing::AssertionFailure() << s.str();
}

// A PNG read back, and the document's plane in it.
class Picture {
public:
    Picture(const std::string& file, const RenderOutcome& outcome) : outcome_(outcome) {
        surface_ = cairo_image_surface_create_from_png(file.c_str());
    }
    ~Picture() { cairo_surface_destroy(surface_); }
    bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    Rgb Pixel(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        return Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    // The colour at a point of the document (mils).
    Rgb At(double xMil, double yMil) const {
        return Pixel(static_cast<int>(std::lround(outcome_.PixelX(xMil * kMil))),
                     static_cast<int>(std::lround(outcome_.PixelY(yMil * kMil))));
    }
    // The darkest pixel within one of a point: a line one pixel wide lies
    // across two rows when it falls between them.
    Rgb Darkest(double xMil, double yMil) const {
        const int x = static_cast<int>(std::lround(outcome_.PixelX(xMil * kMil)));
        const int y = static_cast<int>(std::lround(outcome_.PixelY(yMil * kMil)));
        Rgb best{255, 255, 255};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb c = Pixel(x + dx, y + dy);
                if (c.r + c.g + c.b < best.r + best.g + best.b) best = c;
            }
        return best;
    }
    // How many pixels of the plane (not the legend) have colour c.
    size_t Count(Rgb c) const {
        size_t n = 0;
        for (int y = 0; y < outcome_.planeHeight; ++y)
            for (int x = 0; x < Width(); ++x) n += Pixel(x, y) == c;
        return n;
    }

private:
    cairo_surface_t* surface_;
    const RenderOutcome& outcome_;
};

const Rgb kTop{255, 0, 0}, kBottom{0, 0, 255}, kMulti{192, 192, 192}, kHole{90, 90, 90}, kOverlay{255, 255, 0},
    kBoardArea{28, 32, 40}, kBackground{0, 0, 0};

std::string Fixture(const std::string& name) { return std::string(HOST_TEST_FIXTURES) + "host/render/" + name; }

class HostRender : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("host-render-" + std::to_string(::getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Out(const std::string& name) const { return (root_ / name).string(); }
    fs::path root_;
};

TEST_F(HostRender, ABoardShowsEachObjectOnItsLayerInItsPlace) {
    RenderOptions options;
    options.output = Out("board.png");
    options.width = 1000;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(Fixture("board.PcbDoc"), options, outcome)) << outcome.error;
    EXPECT_EQ(outcome.kind, "board");
    EXPECT_TRUE(outcome.boxed.empty());
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());

    const struct {
        const char* what;
        double x, y;
        Rgb colour;
    } points[] = {
        {"the track on the top layer", 1000, 200, kTop},
        {"the arc's ring", 1100, 500, kTop},
        {"inside the arc, which it does not cover", 1013, 513, kBoardArea},
        {"the bottom pad", 1000, 1000, kBottom},
        {"beside the bottom pad (100 x 60 mil)", 1013, 1045, kBoardArea},
        {"the via's ring", 524, 1500, kMulti},
        {"the via's hole", 500, 1500, kHole},
        {"the through pad's ring", 1535, 1500, kMulti},
        {"the through pad's hole", 1500, 1500, kHole},
        {"the component's pad, turned 90 degrees (80 mil long across)", 1535, 800, kTop},
        {"the component's overlay line", 1500, 700, kOverlay},
        {"the copper region", 250, 850, kTop},
        {"the region's hole", 413, 1013, kBoardArea},
        {"the empty board", 1013, 1713, kBoardArea},
        {"outside the board", -50, 1013, kBackground},
    };
    for (const auto& pt : points) EXPECT_EQ(p.At(pt.x, pt.y), pt.colour) << pt.what;

    // The component's comment is not shown (its CommentOn is off), its
    // designator is: overlay pixels near the designator, none near the comment.
    auto overlayNear = [&](double x1, double y1, double x2, double y2) {
        size_t n = 0;
        for (int y = static_cast<int>(outcome.PixelY(y2 * kMil)); y <= outcome.PixelY(y1 * kMil); ++y)
            for (int x = static_cast<int>(outcome.PixelX(x1 * kMil)); x <= outcome.PixelX(x2 * kMil); ++x)
                n += p.Pixel(x, y) == kOverlay;
        return n;
    };
    EXPECT_GT(overlayNear(1400, 900, 1500, 960), 10u) << "the designator U7";
    EXPECT_EQ(overlayNear(1400, 600, 1900, 660), 0u) << "the hidden comment";
    EXPECT_GT(overlayNear(300, 1700, 420, 1820), 20u) << "the free text R1";

    // The unpoured polygon is a hatched outline: some bottom pixels, far
    // fewer than a fill of its area.
    size_t hatch = 0, area = 0;
    for (int y = static_cast<int>(outcome.PixelY(1340 * kMil)); y < outcome.PixelY(1210 * kMil); ++y)
        for (int x = static_cast<int>(outcome.PixelX(1210 * kMil)); x < outcome.PixelX(1790 * kMil); ++x) {
            ++area;
            hatch += static_cast<bool>(Near(p.Pixel(x, y), kBottom));
        }
    EXPECT_GT(hatch, 0u);
    EXPECT_LT(hatch, area / 2);

    // Nothing is drawn outside the board's outline: every pixel of the plane
    // outside its box is background or grid.
    const int left = static_cast<int>(outcome.PixelX(0)), right = static_cast<int>(outcome.PixelX(2000 * kMil));
    const int top = static_cast<int>(outcome.PixelY(2000 * kMil)), bottom = static_cast<int>(outcome.PixelY(0));
    size_t stray = 0;
    for (int y = 0; y < outcome.planeHeight; ++y)
        for (int x = 0; x < p.Width(); ++x) {
            if (x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2) continue;
            const Rgb c = p.Pixel(x, y);
            stray += !(c == kBackground) && !(c == Rgb{52, 52, 60});
        }
    EXPECT_EQ(stray, 0u);
    // The legend names the layers drawn, bottom to top, under the plane.
    EXPECT_EQ(outcome.layersDrawn, (std::vector<std::string>{"BottomLayer", "TopLayer", "TopOverlay", "MultiLayer"}));
    EXPECT_GT(p.Height(), outcome.planeHeight);
}

// A board of version 4 names the defaults its objects lack in sets, where
// version 3 wrote nulls: either way a field left out draws with its kind's
// default, and the picture is the one of the same board of an older version.
TEST_F(HostRender, ABoardOfVersion4DrawsAsTheSameBoardOfAnOlderVersion) {
    std::ifstream in(Fixture("board.PcbDoc"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string version = "\"version\": 2,", arc = "\"kind\":\"Arc\",";
    ASSERT_NE(text.find(version), std::string::npos);
    ASSERT_NE(text.find(arc), std::string::npos);
    text.replace(text.find(version), version.size(), "\"version\": 4,\n  \"lacking\": [[\"ArcValue\",\"BitField2\"]],");
    text.replace(text.find(arc), arc.size(), arc + "\"lacks\":0,");
    const std::string v4 = Out("board4.PcbDoc");
    std::ofstream(v4, std::ios::binary) << text;
    auto draw = [&](const std::string& board, const std::string& png) {
        RenderOptions options;
        options.output = Out(png);
        options.width = 400;
        RenderOutcome outcome;
        EXPECT_TRUE(RenderDocumentFile(board, options, outcome)) << outcome.error;
        std::ifstream picture(options.output, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
    };
    const std::string older = draw(Fixture("board.PcbDoc"), "board2.png");
    EXPECT_GT(older.size(), 1000u);
    EXPECT_EQ(draw(v4, "board4.png"), older);
}

// A pad's copper lies at its point moved by its layer's offset, turned with
// the pad (a simple stack keeps the offset in its top entry whichever side
// it is on; a full stack gives each layer its own); the hole stays on the
// point. A rounded rectangle shows its corners rounded by its percentage.
TEST_F(HostRender, APadsCopperLiesAtItsOffsetTurnedWithThePad) {
    const std::string board = Out("offsets.PcbDoc");
    auto pad = [](int id, const char* layer, int x, int y, double rotation, int w, int h, int shape,
                  const std::string& perIndex, int stackMode = 0, int hole = 0) {
        return "{\"id\":" + std::to_string(id) + ",\"kind\":\"Pad\",\"fields\":{\"Name\":\"" + std::to_string(id) +
               "\",\"Layer\":\"" + layer + "\",\"X\":" + std::to_string(x * 10000) + ",\"Y\":" + std::to_string(y * 10000) +
               ",\"Rotation\":" + std::to_string(rotation) + ",\"TopXSize\":" + std::to_string(w * 10000) +
               ",\"TopYSize\":" + std::to_string(h * 10000) + ",\"TopShape\":" + std::to_string(shape) +
               ",\"StackMode\":" + std::to_string(stackMode) + ",\"HoleSize\":" + std::to_string(hole * 10000) +
               "},\"perIndex\":{" + perIndex + "}}";
    };
    std::ofstream(board) << "{\"format\": \"QuorinPcbDocument\", \"version\": 2, \"objects\": ["
                         // 200 mil right of its point, unturned.
                         << pad(2, "TopLayer", 300, 500, 0.0, 100, 60, 2, "\"XPadOffsetOnLayer\":{\"TopLayer\":2000000}") << ",\n"
                         // Turned 90 degrees: 200 mil above its point.
                         << pad(3, "TopLayer", 1500, 300, 90.0, 100, 60, 2, "\"XPadOffsetOnLayer\":{\"TopLayer\":2000000}") << ",\n"
                         // On the bottom, a simple stack: the top entry, turned 270 degrees: 200 mil below.
                         << pad(4, "BottomLayer", 500, 1700, 270.0, 100, 60, 2, "\"XPadOffsetOnLayer\":{\"TopLayer\":2000000}") << ",\n"
                         // Through the board, a full stack, turned 180 degrees: 150 mil left of its hole.
                         << pad(5, "MultiLayer", 1700, 1500, 180.0, 100, 100, 2,
                                "\"XSizeOnLayer\":{\"TopLayer\":1000000},\"YSizeOnLayer\":{\"TopLayer\":1000000},"
                                "\"ShapeOnLayer\":{\"TopLayer\":2},\"XPadOffsetOnLayer\":{\"TopLayer\":1500000,\"BottomLayer\":-900000}",
                                2, 40)
                         << ",\n"
                         // Rounded rectangles: 200 x 100 mil with whole ends (100 %), 400 x 200 mil
                         // on the bottom with corners of 20 % (20 mil), from its top entry.
                         << pad(6, "TopLayer", 1000, 1000, 0.0, 200, 100, 9, "\"CRPercentOnLayer\":{\"TopLayer\":100}") << ",\n"
                         << pad(7, "BottomLayer", 737, 1237, 0.0, 400, 200, 9,
                                "\"CRPercentOnLayer\":{\"TopLayer\":20}")
                         << ",\n"
                         << "{\"id\":8,\"kind\":\"BoardOutline\",\"fields\":{},\"outline\":[[0,0,0],[0,20000000,0],"
                            "[0,20000000,20000000],[0,0,20000000],[0,0,0]]}]}";
    RenderOptions options;
    options.output = Out("offsets.png");
    options.width = 1000;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(board, options, outcome)) << outcome.error;
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    const struct {
        const char* what;
        double x, y;
        Rgb colour;
    } points[] = {
        {"the unturned pad's copper", 500, 500, kTop},
        {"its copper's far end", 545, 520, kTop},
        {"its point", 313, 513, kBoardArea},
        {"the pad turned 90 degrees: its copper above", 1500, 500, kTop},
        {"across it (60 mil wide)", 1520, 545, kTop},
        {"its point", 1513, 313, kBoardArea},
        {"the bottom pad turned 270 degrees: its copper below", 500, 1500, kBottom},
        {"its point", 513, 1713, kBoardArea},
        {"the through pad's top copper, left of its hole", 1550, 1500, kMulti},
        {"its hole on its point", 1700, 1500, kHole},
        {"the round-ended pad's middle", 1000, 1000, kTop},
        {"its side's middle at its end", 1095, 1000, kTop},
        {"its corner, rounded off", 1095, 1045, kBoardArea},
        {"the pad of small corners: near its corner", 925, 1325, kBottom},
        {"its very corner", 933, 1333, kBoardArea},
    };
    for (const auto& pt : points) EXPECT_EQ(p.At(pt.x, pt.y), pt.colour) << pt.what;
}

// On a real board: a quad flat pack's pads, longer on one side of their
// point, show their copper where the file puts it (U1 pad 32 at (260.496,
// -189.575) mil from P3's origin, 29 x 11 mil, its point 9 mil off its
// copper's centre towards the pack's edge).
TEST_F(HostRender, ARealBoardsPadsShowTheirCopperOffTheirPoint) {
    const std::string source = std::string(QUORIN_REALDATA_DIR) + "/cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa";
    QUORIN_NEED_REALDATA(source);
    const quorintest::QuorinRun run =
        quorintest::RunQuorinProgram(HOST_TEST_INSTALL_DIR, Out(""), {"import", source, "--out", Out("cc")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string board = Out("cc/Imported CC2511_USB_Dongle_1_3.PrjPcb/CC2511_USB_Dongle_1_3.PcbDoc");
    const nlohmann::json doc = nlohmann::json::parse(quorintest::ReadWholeFile(board));
    // P3's origin, by its designator.
    double originX = 0, originY = 0;
    bool found = false;
    for (const auto& o : doc["objects"]) {
        if (o.value("kind", "") != "Component" || !o["fields"].contains("NameText")) continue;
        const int name = o["fields"]["NameText"].value("ref", 0);
        for (const auto& c : o["objects"])
            if (c.value("id", -1) == name && c["fields"].value("Text", "") == "P3") {
                originX = o["fields"].value("X", 0.0);
                originY = o["fields"].value("Y", 0.0);
                found = true;
            }
    }
    ASSERT_TRUE(found);
    RenderOptions options;
    options.output = Out("cc.png");
    options.width = 4000;
    options.layers = {"TopLayer"};
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(board, options, outcome)) << outcome.error;
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    const double x = originX / kMil + 260.496, y = originY / kMil - 189.575;
    EXPECT_EQ(p.At(x, y), kTop) << "the copper's centre";
    EXPECT_EQ(p.At(x + 12, y), kTop) << "its inner end";
    EXPECT_EQ(p.At(x + 12, y + 10), kBoardArea) << "beside it";
}

// A dimension has no point of its own: it lies where it measures, and its
// text where the text is, so that a board away from the origin fills the
// picture.
TEST_F(HostRender, ADimensionLiesAtThePointsItMeasures) {
    const std::string board = Out("dimension.PcbDoc");
    std::ofstream(board)
        << R"({"format": "QuorinPcbDocument", "version": 2, "objects": [
{"id":2,"kind":"Dimension","fields":{"Layer":"Mechanical1","DimensionKind":1,"TextHeight":400000,"TextLineWidth":200000,)"
           R"("TextX":55000000,"TextY":66000000,"Text":"1000mil"},"lists":{"References":[{"X":55000000,"Y":65000000,"Object":{"ref":0},"Anchor":-1},)"
           R"({"X":65000000,"Y":65000000,"Object":{"ref":0},"Anchor":-1}]}},
{"id":3,"kind":"BoardOutline","fields":{},"outline":[[0,50000000,50000000],[0,70000000,50000000],[0,70000000,70000000],[0,50000000,70000000],[0,50000000,50000000]]}
]})";
    RenderOptions options;
    options.output = Out("dimension.png");
    options.width = 800;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(board, options, outcome)) << outcome.error;
    EXPECT_TRUE(outcome.boxed.empty());
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    // The origin lies far outside the picture, the board's corners inside it.
    EXPECT_LT(outcome.PixelX(0), 0);
    EXPECT_GT(outcome.PixelY(0), outcome.planeHeight);
    EXPECT_GE(outcome.PixelX(50000000), 0);
    EXPECT_LE(outcome.PixelX(70000000), p.Width());
    // The board fills the width but for the margin.
    EXPECT_GT(outcome.PixelX(70000000) - outcome.PixelX(50000000), p.Width() * 0.8);
    const Rgb mechanical{255, 128, 255};
    EXPECT_EQ(p.At(6000, 6500), mechanical) << "the dimension's line between its points";
    EXPECT_EQ(p.At(6013, 6413), kBoardArea) << "beside it";
}

// A library's footprint is moved into its cell whole: its dimension too.
TEST_F(HostRender, AFootprintsDimensionMovesWithItIntoItsCell) {
    const std::string library = Out("far.PcbLib");
    std::ofstream(library)
        << R"({"format": "QuorinPcbLibrary", "version": 2, "board": {"id": 1, "fields": {}}, "currentFootprint": 2, "objects": [
{"id":2,"kind":"Component","footprint":true,"fields":{"Pattern":"FAR"},"objects":[
{"id":3,"kind":"Pad","fields":{"Name":"1","X":500000000,"Y":500000000,"Layer":"TopLayer","TopXSize":600000,"TopYSize":600000,"TopShape":2,"HoleSize":0}},
{"id":4,"kind":"Dimension","fields":{"Layer":"Mechanical1","DimensionKind":1,"TextLineWidth":100000},"lists":{"References":[)"
           R"({"X":498000000,"Y":501000000,"Object":{"ref":0},"Anchor":-1},{"X":502000000,"Y":501000000,"Object":{"ref":0},"Anchor":-1}]}}]}]})";
    RenderOptions options;
    options.output = Out("far.png");
    options.width = 600;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(library, options, outcome)) << outcome.error;
    EXPECT_TRUE(outcome.boxed.empty());
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    EXPECT_GT(p.Count(kTop), 100u) << "the pad";
    EXPECT_GT(p.Count(Rgb{255, 128, 255}), 100u) << "the dimension's line, 400 mil long";
}

TEST_F(HostRender, LayersCanBeChosenByIdentifierOrName) {
    RenderOptions options;
    options.output = Out("bottom.png");
    options.width = 800;
    options.layers = {"BottomLayer", "Top Copper"};  // the second by the board's own name for it
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(Fixture("board.PcbDoc"), options, outcome)) << outcome.error;
    EXPECT_EQ(outcome.layersDrawn, (std::vector<std::string>{"BottomLayer", "TopLayer"}));
    Picture p(options.output, outcome);
    EXPECT_EQ(p.At(1000, 1000), kBottom);
    EXPECT_EQ(p.At(1000, 200), kTop);
    EXPECT_EQ(p.At(1513, 700), kBoardArea) << "the overlay is not drawn";
    EXPECT_EQ(p.At(524, 1513), kBoardArea) << "nor the multi-layer via";
}

TEST_F(HostRender, ASheetShowsItsWiresAndTheCurrentPartOfEachComponent) {
    RenderOptions options;
    options.output = Out("sheet.png");
    options.width = 1200;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(Fixture("sheet.SchDoc"), options, outcome)) << outcome.error;
    EXPECT_EQ(outcome.kind, "sheet");
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    const Rgb wire{0, 0, 128}, body{255, 176, 0}, otherPart{255, 0, 255}, white{255, 255, 255};
    EXPECT_TRUE(Near(p.At(1500, 2500), wire)) << "the wire";
    EXPECT_TRUE(Near(p.At(2000, 2530), wire)) << "the junction on it";
    EXPECT_EQ(p.At(1500, 2600), white) << "beside the wire";
    EXPECT_EQ(p.At(4000, 2400), body) << "part 1's body";
    // The pin runs left from the body: dark along it, white just above it.
    const Rgb pin = p.Darkest(3600, 2500), above = p.Darkest(3600, 2560);
    EXPECT_LT(pin.r + pin.g + pin.b, 450) << "its pin " << pin;
    EXPECT_EQ(above, white) << "above the pin";
    EXPECT_EQ(p.Count(otherPart), 0u) << "part 2 is not the current part";
    // The border's frame lies inside the sheet, the sheet's edge at its size.
    EXPECT_EQ(p.At(100, 1500), white);
    // The object of an unknown kind is drawn as its box and counted.
    EXPECT_EQ(outcome.boxed, (std::map<std::string, size_t>{{"Mystery", 1}}));
}

// A sheet of version 2 gives the values its objects share with their kind
// once, in "defaults": drawn, it is the same picture as the sheet of version
// 1 that gives every value in each object.
TEST_F(HostRender, ASheetThatGivesItsKindsValuesOnceIsTheSamePicture) {
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    RenderOptions options;
    options.width = 1200;
    options.output = Out("first.png");
    RenderOutcome first;
    ASSERT_TRUE(RenderDocumentFile(Fixture("sheet.SchDoc"), options, first)) << first.error;
    options.output = Out("second.png");
    RenderOutcome second;
    ASSERT_TRUE(RenderDocumentFile(Fixture("sheet_v2.SchDoc"), options, second)) << second.error;
    ASSERT_NE(bytes(Fixture("sheet_v2.SchDoc")).find("\"version\": 2"), std::string::npos);
    EXPECT_GE(second.drawn, 5u);
    EXPECT_EQ(second.drawn, first.drawn);
    EXPECT_EQ(second.boxed, first.boxed);
    EXPECT_EQ(bytes(Out("second.png")), bytes(Out("first.png")));
}

// The editor's own junctions: a dot where a wire ends on another's middle,
// none where two wires only meet end to end; both wires are drawn alike, so
// the dot shows off the wires, within its size of the point.
TEST_F(HostRender, ASheetShowsAJunctionWhereAWireEndsOnAnother) {
    const std::string sheet = Out("t.SchDoc");
    auto wire = [](int x0, int y0, int x1, int y1) {
        return "{\"kind\": \"Wire\", \"Color\": 8388608, \"LineWidth\": 1, \"Vertices\": [[" + std::to_string(x0 * 10000) + ", " +
               std::to_string(y0 * 10000) + "], [" + std::to_string(x1 * 10000) + ", " + std::to_string(y1 * 10000) + "]]}";
    };
    std::ofstream(sheet) << "{\"format\": \"QuorinSchematicSheet\", \"version\": 1, \"document\": {\"kind\": \"Sheet\", "
                            "\"UseCustomSheet\": true, \"CustomX\": 10000000, \"CustomY\": 8000000, \"BorderOn\": false, "
                            "\"TitleBlockOn\": false}, \"objects\": ["
                         << wire(100, 400, 500, 400) << ", " << wire(300, 400, 300, 700) << ", "  // a T at (300,400)
                         << wire(600, 400, 800, 400) << ", " << wire(800, 400, 800, 700)          // an L at (800,400)
                         << "]}";
    RenderOptions options;
    options.output = Out("t.png");
    options.width = 1000;
    RenderOutcome outcome;
    ASSERT_TRUE(RenderDocumentFile(sheet, options, outcome)) << outcome.error;
    EXPECT_EQ(outcome.impliedJunctions, 1u);
    Picture p(options.output, outcome);
    ASSERT_TRUE(p.Ok());
    const Rgb navy{0, 0, 128}, white{255, 255, 255};
    // Below the T's bar, beside its stem: inside the dot.
    EXPECT_TRUE(Near(p.At(290, 390), navy)) << p.At(290, 390);
    EXPECT_TRUE(Near(p.At(310, 390), navy)) << p.At(310, 390);
    // The same place at the L's corner is bare.
    EXPECT_EQ(p.At(790, 390), white);
    EXPECT_EQ(p.At(810, 410), white);
    // Farther from the T than the dot reaches.
    EXPECT_EQ(p.At(270, 370), white);

    const quorintest::QuorinRun run = quorintest::RunQuorinProgram(HOST_TEST_INSTALL_DIR, Out(""), {"render", sheet, "--to", Out("t2.png")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(" and 1 junction of the editor's own)"), std::string::npos) << run.out;
}

TEST_F(HostRender, ALibraryIsDrawnWholeOrOneFootprintOrComponent) {
    RenderOptions options;
    options.output = Out("library.svg");
    RenderOutcome all;
    ASSERT_TRUE(RenderDocumentFile(Fixture("library.PcbLib"), options, all)) << all.error;
    EXPECT_EQ(all.kind, "PCB library");
    std::ifstream svg(options.output);
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);

    options.output = Out("one.png");
    options.component = "R0805";
    RenderOutcome one;
    ASSERT_TRUE(RenderDocumentFile(Fixture("library.PcbLib"), options, one)) << one.error;
    EXPECT_EQ(one.drawn, 2u) << "the two pads of R0805 only";
    EXPECT_LT(one.drawn, all.drawn);
    Picture p(options.output, one);
    EXPECT_GT(p.Count(kTop), 100u);

    options.component = "SO8";
    RenderOutcome none;
    EXPECT_FALSE(RenderDocumentFile(Fixture("library.PcbLib"), options, none));
    EXPECT_EQ(none.error, "the library holds no footprint named \"SO8\"");
}

TEST_F(HostRender, DocumentsWithoutAPictureAreRefusedWithTheReason) {
    const std::string garbage = Out("garbage.PcbDoc"), project = Out("p.PrjPcb"), newer = Out("newer.PcbDoc");
    std::ofstream(garbage) << "not a document";
    std::ofstream(project) << R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT", "documents": []})";
    std::ofstream(newer) << R"({"format": "QuorinPcbDocument", "version": 9, "objects": []})";
    const struct {
        std::string file, error;
    } cases[] = {
        {Out("missing.PcbDoc"), "cannot read " + Out("missing.PcbDoc")},
        {garbage, garbage + " is no document the host saved (not JSON)"},
        {project, project + " holds a QuorinProject, which has no picture (boards, PCB libraries, sheets and "
                            "schematic libraries have)"},
        {newer, newer + " is a board of version 9, which this host does not read"},
    };
    for (const auto& c : cases) {
        RenderOptions options;
        options.output = Out("x.png");
        RenderOutcome outcome;
        EXPECT_FALSE(RenderDocumentFile(c.file, options, outcome));
        EXPECT_EQ(outcome.error, c.error);
    }
    RenderOptions options;
    options.output = Out("no-such-folder/x.png");
    RenderOutcome outcome;
    EXPECT_FALSE(RenderDocumentFile(Fixture("board.PcbDoc"), options, outcome));
    EXPECT_EQ(outcome.error.rfind("cannot write " + options.output, 0), 0u) << outcome.error;
}

// As a user runs it: an imported board drawn by the command, and a file
// that is no document refused with one line and exit 1.
TEST_F(HostRender, TheCommandDrawsAnImportedBoardAndRefusesWhatItCannotRead) {
    const std::string install = HOST_TEST_INSTALL_DIR, folder = Out("");
    const std::string example = std::string(QUORIN_TEST_SOURCE_DIR) + "/examples/yzan/demo-board.pcb";
    const quorintest::QuorinRun imported = quorintest::RunQuorinProgram(install, folder, {"import", example, "--out", Out("out")});
    ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    const std::string board = Out("out/Imported demo-board.PrjPcb/demo-board.PcbDoc");
    const quorintest::QuorinRun drawn =
        quorintest::RunQuorinProgram(install, folder, {"render", board, "--to", Out("demo.png"), "--width", "640"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(drawn.out.rfind("Rendered board " + board + " to " + Out("demo.png") + " (", 0), 0u) << drawn.out;
    EXPECT_TRUE(fs::exists(Out("demo.png")));

    std::ofstream(Out("junk.PcbDoc")) << "junk";
    const quorintest::QuorinRun refused =
        quorintest::RunQuorinProgram(install, folder, {"render", Out("junk.PcbDoc"), "--to", Out("junk.png")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "quorin render: " + Out("junk.PcbDoc") + " is no document the host saved (not JSON)\n");
    EXPECT_FALSE(fs::exists(Out("junk.png")));
    const quorintest::QuorinRun usage = quorintest::RunQuorinProgram(install, folder, {"render", board, "--to", Out("x.gif")});
    EXPECT_EQ(usage.exitCode, 2);
}

// Every document the importers write from the shared real files is drawn;
// the pictures stay in the build's test-output folder for a look.
TEST_F(HostRender, EveryDocumentImportedFromTheRealFilesIsDrawn) {
    const std::string real = QUORIN_REALDATA_DIR;
    QUORIN_NEED_REALDATA(real);
    const std::string install = HOST_TEST_INSTALL_DIR;
    const fs::path pictures = fs::path(QUORIN_BINARY_DIR) / "test-output" / "render";
    fs::create_directories(pictures);
    std::vector<std::string> inputs;
    for (const auto& e : fs::recursive_directory_iterator(real)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".asc" || ext == ".cpa" || ext == ".csa" || ext == ".alg" || ext == ".dsn" || ext == ".olb" ||
            (ext == ".txt" && e.path().parent_path().filename() == "pads_logic"))
            inputs.push_back(e.path().string());
    }
    std::sort(inputs.begin(), inputs.end());
    size_t documents = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        const std::string out = Out("real" + std::to_string(i));
        quorintest::RunQuorinProgram(install, Out(""), {"import", inputs[i], "--out", out});
        if (!fs::exists(out)) continue;
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".PcbDoc" && ext != ".PcbLib" && ext != ".SchDoc" && ext != ".SchLib" && ext != ".SCHDOC") continue;
            RenderOptions options;
            options.output = (pictures / (fs::path(inputs[i]).stem().string() + "-" + e.path().stem().string() + ".png")).string();
            options.width = 1200;
            RenderOutcome outcome;
            EXPECT_TRUE(RenderDocumentFile(e.path().string(), options, outcome)) << e.path() << ": " << outcome.error;
            // Templates may be empty sheets; what holds objects shows some.
            if (quorintest::ReadWholeFile(e.path().string()).find("\"objects\": []") == std::string::npos)
                EXPECT_GT(outcome.drawn, 0u) << e.path();
            ++documents;
        }
    }
    EXPECT_GT(documents, 0u);
}

}  // namespace
