// `quorin import` of Capture libraries as a user runs it, then `quorin dump`
// of what was written: libraries made by the record model's saver, shaped
// after what the real files hold, and the real files themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PergolaTestHelper.h"
#include "RealData.h"

namespace {

using pgtest::Contains;
using pgtest::Count;

// After OOP_0001: package "0001", prefix "U", body 0..50, a two-line comment
// in Courier New, the displayed reference and value.
void Oop0001(TDboDesign& d) {
    // The id returned here ties the comment text to its font. The size 9 given here shows as
    // Courier New 7 in the dump of the imported library.
    const int courier = pgtest::AddFont(d, "Courier New", 9);
    TDboLibComponent* c = pgtest::AddComponent(d, "0001", "U", {"0001"}, {"0001"});
    TDboLibView& v = pgtest::ViewOf(*c);
    auto* text = new TDboLibCommentText(&d);
    // A unit becomes 10 mil and Y changes sign on import: 28, 20 gives the frame's location
    // (280mil,-200mil), and 118, 42 gives its corner (1180mil,-420mil).
    text->BoundBoxLeft = 28, text->BoundBoxTop = 20, text->BoundBoxRight = 118, text->BoundBoxBott = 42;
    text->TxtLocationX = 28, text->TxtLocationY = 20;
    text->FontID = courier;
    text->Txt = "Example text\r\nwith line break!";
    v.Graphics.Add(text);
    // Both texts land 70 mil below their stored point: Y -14 is 140 mil up, less 70 gives 70mil,
    // and Y 54 is -540, less 70 gives -610mil.
    v.AddVisibleProperty("Part Reference", "U?", 7, -14, 0, 0, 1, 0, 48);
    v.AddVisibleProperty("Value", "0001", 8, 54, 0, 0, 1, 0, 48);
}

// Adds a new graphic of type T to the component's view and hands it back, so callers set its
// fields when it is already in the list.
template <class T>
T* AddGraphic(TDboDesign& d, TDboLibComponent& c) {
    auto* g = new T(&d);
    pgtest::ViewOf(c).Graphics.Add(g);
    return g;
}

// After OOP_0000, OOP_0002 and OOP_0003: a line, a rectangle, an ellipse.
void Oop0000(TDboDesign& d) {
    auto* line = AddGraphic<TDboLibLine>(d, *pgtest::AddComponent(d, "0000", "U", {"0000"}, {"0000"}));
    line->LStartX = 10, line->LStartY = 20, line->LEndX = 20, line->LEndY = 40, line->LineStyle = 3, line->LineWidth = 2;
}
void Oop0002(TDboDesign& d) {
    auto* box = AddGraphic<TDboLibBox>(d, *pgtest::AddComponent(d, "0002", "U", {"0002"}, {"0002"}));
    // With Y turned over, 12 and 62 become -120 and -620 mil. The host's location is the lower
    // left corner, so it takes -620 and the opposite corner takes -120.
    box->UpperLeftX = 20, box->UpperLeftY = 12, box->LowerRightX = 30, box->LowerRightY = 62;
    box->LineStyle = 1, box->FillStyle = 2, box->BoxHatchStyle = 5;
}
void Oop0003(TDboDesign& d) {
    auto* e = AddGraphic<TDboLibEllipse>(d, *pgtest::AddComponent(d, "0003", "U", {"0003"}, {"0003"}));
    // The host keeps a centre and two radii: the box 10..40 by 20..30 has its centre at 25, 25 and
    // half sizes 15 and 5, hence (250mil,-250mil), 150mil and 50mil.
    e->BoundBoxLeft = 10, e->BoundBoxTop = 20, e->BoundBoxRight = 40, e->BoundBoxBott = 30, e->LineStyle = 5;
}

// The edge cases of the record and library import, one component each.
void Edges(TDboDesign& d) {
    auto* box = AddGraphic<TDboLibBox>(d, *pgtest::AddComponent(d, "FLIPPED", "U", {"FLIPPED"}, {"FLIPPED"}));
    // The stored upper Y 50 is larger than the lower Y 10, so the import has to order the two: the
    // location gets -500mil and the corner -100mil.
    box->UpperLeftX = 0, box->UpperLeftY = 50, box->LowerRightX = 20, box->LowerRightY = 10;
    auto* line = AddGraphic<TDboLibLine>(d, *pgtest::AddComponent(d, "STYLED", "U", {"STYLED"}, {"STYLED"}));
    // The start stays at its default. Style 4 comes out as the host's 2 and width 3 as its 1,
    // unlike the style 3 and width 2 of OOP_0000.
    line->LEndX = 30, line->LineStyle = 4, line->LineWidth = 3;
    TDboLibComponent* footprint = pgtest::AddComponent(d, "FOOTED", "C", {"FOOTED"}, {"FOOTED"});
    // The footprint is set in two places, the part info and a view property. It comes out as a
    // PCBLIB model and must not appear again as a parameter.
    footprint->PartInfo->CompFootprint = "C0805";
    pgtest::ViewOf(*footprint).SetProperty("PCB Footprint", "C0805");
    pgtest::ViewOf(*footprint).SetProperty("Tolerance", "5%");
    pgtest::ViewOf(*footprint).SetProperty("Description", "Ceramic capacitor");
    // Four parts name one package, so the single line added to its view has to appear four times,
    // with OwnerPartId 1 to 4.
    TDboLibComponent* quad = pgtest::AddComponent(d, "QUAD", "U", {"QUAD"}, {"QUAD", "QUAD", "QUAD", "QUAD"});
    AddGraphic<TDboLibLine>(d, *quad)->LEndX = 40;
    // The packages are A, B but the parts name B, A. The pins tell them apart: part 1 must draw
    // FROM_B and part 2 FROM_A.
    TDboLibComponent* swapped = pgtest::AddComponent(d, "SWAPPED", "U", {"A", "B"}, {"B", "A"});
    pgtest::ViewOf(*swapped, 0).Right = 11;
    pgtest::ViewOf(*swapped, 1).Right = 22;
    pgtest::AddPin(d, pgtest::ViewOf(*swapped, 0), "FROM_A", 0, 0, -10, 0);
    pgtest::AddPin(d, pgtest::ViewOf(*swapped, 1), "FROM_B", 0, 0, -10, 0);
    TDboLibComponent* power = pgtest::AddComponent(d, "POWERED", "U", {"POWERED"}, {"POWERED"});
    pgtest::AddPin(d, pgtest::ViewOf(*power), "VCC", 25, 0, 25, 0, 7);
    // The third part names Z, which is no package of this component. The import logs one error for
    // it and goes on with the other components.
    pgtest::AddComponent(d, "LOST", "U", {"A", "B"}, {"A", "B", "Z"});
    d.GetLib()->Aliases.AddAlias("RESISTOR", "FLIPPED");
    // An IEEE symbol left of and above the origin.
    TDboLibComponent* marked = pgtest::AddComponent(d, "MARKED", "U", {"MARKED"}, {"MARKED"});
    // The stroke's points count from the symbol's own location: 0, 0 to 4, 0 at -10, 5 becomes
    // -10, 5 to -6, 5, which is (-100mil,-50mil) to (-60mil,-50mil).
    auto* ieee = new TDboLibIEEE(&d);
    ieee->LocationX = -10, ieee->LocationY = 5;
    auto* stroke = new TDboLibLine(&d);
    stroke->LEndX = 4;
    ieee->Graphics.Add(stroke);
    pgtest::ViewOf(*marked).Graphics.Add(ieee);
    // An arc, an outline polygon and a polyline.
    TDboLibComponent* curved = pgtest::AddComponent(d, "CURVED", "U", {"CURVED"}, {"CURVED"});
    auto* arc = AddGraphic<TDboLibArc>(d, *curved);
    // The box 0..20 gives the centre 10, 10 and the radius 10. The start 20, 10 lies to the right,
    // angle 0; the end 10, 0, its Y left at the default, lies above, angle 90 once Y points up.
    arc->BoundBoxRight = 20, arc->BoundBoxBott = 20, arc->AStartX = 20, arc->AStartY = 10, arc->AEndX = 10;
    auto* outline = AddGraphic<TDboLibFilledGraphic>(d, *curved);
    // Fill style 1 comes out as IsSolid=False, an outline.
    outline->FillStyle = 1;
    // Negative Y goes up: 10, -5 becomes (100mil,50mil) and 3, 7 becomes (30mil,-70mil).
    outline->Vertices.AddVertex(0, 0), outline->Vertices.AddVertex(10, -5), outline->Vertices.AddVertex(3, 7);
    auto* poly = AddGraphic<TDboLibPolyLine>(d, *curved);
    poly->LineStyle = 4;
    poly->Vertices.AddVertex(-3, 4), poly->Vertices.AddVertex(5, 6);
    auto* note = AddGraphic<TDboLibCommentText>(d, *curved);
    note->BoundBoxLeft = 10, note->BoundBoxTop = 20, note->BoundBoxRight = 40, note->BoundBoxBott = 30;
    note->Txt = "Note";
}

// Displayed with its name, and not displayed at all: the display format is
// stored from version 0x10002 on.
void Shown(TDboDesign& d) {
    TDboLibView& rated = pgtest::ViewOf(*pgtest::AddComponent(d, "RATED", "U", {"RATED"}, {"RATED"}));
    // Format 2 comes out as IsHidden=False ShowName=True, format 0 as IsHidden=True
    // ShowName=False.
    rated.AddVisibleProperty("Voltage", "50V", 0, 60, 0, 0, 1, 0, 48)->DisplayFormat = 2;
    rated.AddVisibleProperty("Rating", "X7R", 0, 70, 0, 0, 1, 0, 48)->DisplayFormat = 0;
}

// The dump's lines of one component.
std::string Block(const std::string& dump, const std::string& name) {
    // The block starts at the LibReference attribute, not at the start of its line, and ends
    // before the next Component line or at the end of the dump. An unknown name returns a message
    // that makes Contains fail and shows in the output; a check that something is absent would
    // pass on it, so pair such a check with a positive one.
    const size_t at = dump.find("LibReference=\"" + name + "\"");
    if (at == std::string::npos) return "no component " + name;
    const size_t end = dump.find("\nComponent ", at);
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class PergolaCommand : public ::testing::Test {
protected:
    std::string Write(const std::string& name, void (*fill)(TDboDesign&)) {
        const std::string path = quorin_.Work() + name;
        pgtest::SaveLibrary(path, fill);
        return path;
    }
    // The path follows from the file's stem: Lib1 gives out/Imported
    // Lib1.PrjPcb/Lib1_Library.SchLib.
    std::string Library(const std::string& stem) {
        return out_ + "Imported " + stem + ".PrjPcb/" + stem + "_Library.SchLib";
    }

    // Declared before out_, whose initializer calls quorin_.Work(): members are initialized in
    // declaration order, so exchanging the two would read an object not yet built.
    pgtest::Quorin quorin_;
    const std::string out_ = quorin_.Work() + "out/";
};

TEST_F(PergolaCommand, AHandmadeLibraryImportsIntoOneHostLibraryWithoutTheTemporaryParameters) {
    const std::string file = Write("Lib1.OLB", pgtest::FillLib1);
    const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out_});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "File " + file + "\n  Importer: Orcad\n")) << run.out;
    const std::string dump = quorin_.Dump(Library("Lib1"));
    EXPECT_TRUE(Contains(dump, "in 1 components")) << dump;
    // The leading newline and two spaces match child lines of that kind only, not the word Pin
    // inside a text.
    EXPECT_EQ(Count(dump, "\n  Pin "), 2) << dump;
    EXPECT_TRUE(Contains(dump, "LibReference=\"RES\"")) << dump;
    EXPECT_FALSE(Contains(dump, "Component_1")) << dump;
    EXPECT_FALSE(Contains(dump, "Quorin-")) << dump;
    const std::string project = quorin_.Dump(out_ + "Imported Lib1.PrjPcb/Lib1.PrjPcb");
    EXPECT_TRUE(Contains(project, "Document Lib1_Library.SchLib")) << project;
}

TEST_F(PergolaCommand, LibrariesShapedAfterTheRealFilesKeepTheirTextsAndGraphics) {
    const std::vector<std::string> files = {Write("OOP_0001.OLB", Oop0001), Write("OOP_0000.OLB", Oop0000),
                                            Write("OOP_0002.OLB", Oop0002), Write("OOP_0003.OLB", Oop0003)};
    // One command imports all four files, and each gets a project folder of its own, which Library
    // finds by the stem.
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"--out", out_});
    const pgtest::Outcome run = quorin_.Run(args);
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;

    const std::string text = quorin_.Dump(Library("OOP_0001"));
    EXPECT_TRUE(Contains(text, "in 1 components")) << text;
    EXPECT_TRUE(Contains(text, "LibReference=\"0001\"")) << text;
    // The displayed reference and value, placed from the view's origin.
    EXPECT_TRUE(Contains(text, "Designator Location=(70mil,70mil) Name=\"Designator\" Text=\"U?\"")) << text;
    EXPECT_TRUE(Contains(text, "Parameter Location=(80mil,-610mil) Name=\"Comment\" Text=\"0001\"")) << text;
    EXPECT_EQ(Count(text, "IsHidden=False"), 2) << text;
    EXPECT_EQ(Count(text, "\n  TextFrame "), 1) << text;
    EXPECT_TRUE(Contains(text, "TextFrame Location=(280mil,-200mil) Text=\"Example text\\r\\nwith line break!\" "
                               "Corner=(1180mil,-420mil)"))
        << text;
    EXPECT_TRUE(Contains(text, "FontId=2 (Courier New 7) Color=0x000080")) << text;
    // Style 3 is the host's dashed 1, width 2 its 3.
    const std::string line = quorin_.Dump(Library("OOP_0000"));
    EXPECT_TRUE(Contains(line, "Line Location=(100mil,-200mil) Corner=(200mil,-400mil) Color=0xFF0000 LineWidth=3 "
                               "LineStyle=1 OwnerPartId=1"))
        << line;
    // A library rectangle takes the host's body look.
    const std::string box = quorin_.Dump(Library("OOP_0002"));
    EXPECT_TRUE(Contains(box, "Rectangle Location=(200mil,-620mil) Corner=(300mil,-120mil) Color=0x000080 "
                              "AreaColor=0xB0FFFF LineWidth=1 IsSolid=True"))
        << box;
    const std::string ellipse = quorin_.Dump(Library("OOP_0003"));
    EXPECT_TRUE(Contains(ellipse, "Ellipse Location=(250mil,-250mil) Radius=150mil SecondaryRadius=50mil")) << ellipse;
}

TEST_F(PergolaCommand, EdgeCasesOfRecordsPartsAndPins) {
    const std::string file = Write("Edges.OLB", Edges);
    const std::string shown = quorin_.Work() + "Shown.OLB";
    pgtest::SaveLibrary(shown, Shown, 0x10002);
    const pgtest::Outcome run = quorin_.Run({"import", file, shown, "--out", out_});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string dump = quorin_.Dump(Library("Edges"));
    // Nine AddComponent calls make nine components: the alias RESISTOR adds none, and LOST is
    // counted too although one of its parts fails.
    EXPECT_TRUE(Contains(dump, "in 9 components")) << dump;
    EXPECT_FALSE(Contains(dump, "Component_1")) << dump;
    EXPECT_FALSE(Contains(dump, "Quorin-")) << dump;
    // Location below corner whichever way the box was stored; the alias kept.
    const std::string flipped = Block(dump, "FLIPPED");
    EXPECT_TRUE(Contains(flipped, "Aliases=[\"RESISTOR\"]")) << flipped;
    EXPECT_TRUE(Contains(flipped, "Rectangle Location=(0mil,-500mil) Corner=(200mil,-100mil)")) << flipped;
    EXPECT_TRUE(Contains(Block(dump, "STYLED"), "Corner=(300mil,0mil) Color=0xFF0000 LineWidth=1 LineStyle=2 ")) << dump;
    // The footprint is a model, not a parameter; other properties are hidden parameters.
    const std::string footed = Block(dump, "FOOTED");
    // Edges adds no reference text for this component, so the designator is its prefix C with a
    // question mark.
    EXPECT_TRUE(Contains(footed, "Text=\"C?\"")) << footed;
    EXPECT_TRUE(Contains(footed, "Implementation Description=\"\" ModelName=\"C0805\" ModelType=\"PCBLIB\"")) << footed;
    EXPECT_FALSE(Contains(footed, "PCB Footprint")) << footed;
    EXPECT_TRUE(Contains(footed, "ComponentDescription=\"Ceramic capacitor\"")) << footed;
    EXPECT_TRUE(Contains(footed, "Name=\"Description\" Text=\"Ceramic capacitor\"")) << footed;
    EXPECT_TRUE(Contains(footed, "Name=\"Tolerance\" Text=\"5%\" Description=\"\" Orientation=0 IsMirrored=False "
                                 "Justification=0 FontId=1 (Times New Roman 10) IsHidden=True"))
        << footed;
    // Every part of a homogeneous component draws the one package.
    const std::string quad = Block(dump, "QUAD");
    EXPECT_TRUE(Contains(quad, "PartCount=4")) << quad;
    // The space after the number ends the match, so part 1 cannot be satisfied by a longer number.
    for (int part = 1; part <= 4; ++part)
        EXPECT_TRUE(Contains(quad, "Corner=(400mil,0mil) Color=0xFF0000 LineWidth=1 LineStyle=0 OwnerPartId=" +
                                       std::to_string(part) + " "))
            << quad;
    // Parts take the package they name, not the one at their place.
    const std::string swapped = Block(dump, "SWAPPED");
    EXPECT_TRUE(Contains(swapped, "Name=\"FROM_B\"") && Contains(swapped, "Name=\"FROM_A\"")) << swapped;
    // Part 1 is written before part 2, so the pin of package B, which part 1 names, has to come
    // first.
    EXPECT_LT(swapped.find("FROM_B"), swapped.find("FROM_A")) << swapped;
    EXPECT_TRUE(Contains(swapped.substr(swapped.find("FROM_B")), "OwnerPartId=1")) << swapped;
    EXPECT_TRUE(Contains(swapped.substr(swapped.find("FROM_A")), "OwnerPartId=2")) << swapped;
    // A power pin without length is hidden on its net, turned by the body.
    const std::string power = Block(dump, "POWERED");
    EXPECT_TRUE(Contains(power, "Pin Location=(250mil,0mil) Name=\"VCC\" Designator=\"VCC\" Description=\"\" "
                                "PinLength=0mil Orientation=1 IsHidden=True"))
        << power;
    EXPECT_TRUE(Contains(power, "HiddenNetName=\"VCC\"")) << power;
    // The symbol's offsets are signed like every other coordinate.
    EXPECT_TRUE(Contains(Block(dump, "MARKED"), "Line Location=(-100mil,-50mil) Corner=(-60mil,-50mil)")) << dump;
    const std::string curved = Block(dump, "CURVED");
    EXPECT_TRUE(Contains(curved, "EllipticalArc Location=(100mil,-100mil) Radius=100mil SecondaryRadius=100mil "
                                 "StartAngle=0 EndAngle=90"))
        << curved;
    EXPECT_TRUE(Contains(curved, "Polygon Location=(0mil,0mil) Vertices=[(0mil,0mil) (100mil,50mil) (30mil,-70mil)]"))
        << curved;
    // The search starts at the polygon so that a shape written before it cannot satisfy the check.
    EXPECT_TRUE(Contains(curved.substr(curved.find("Polygon")), "IsSolid=False")) << curved;
    EXPECT_TRUE(Contains(curved, "Polyline Location=(-30mil,-40mil) Vertices=[(-30mil,-40mil) (50mil,-60mil)]"))
        << curved;
    EXPECT_TRUE(Contains(curved, "Polyline ") && Contains(curved.substr(curved.find("Polyline ")), "LineStyle=2"))
        << curved;
    const std::string rated = Block(quorin_.Dump(Library("Shown")), "RATED");
    EXPECT_TRUE(Contains(rated, "Name=\"Voltage\" Text=\"50V\" Description=\"\" Orientation=0 IsMirrored=False "
                                "Justification=0 FontId=1 (Times New Roman 10) IsHidden=False ShowName=True"))
        << rated;
    EXPECT_TRUE(Contains(rated, "Name=\"Rating\" Text=\"X7R\" Description=\"\" Orientation=0 IsMirrored=False "
                                "Justification=0 FontId=1 (Times New Roman 10) IsHidden=True ShowName=False"))
        << rated;
    const std::string log = fwtest::ReadFile(out_ + "Imported Edges.PrjPcb/Edges.LOG");
    // LOST is the only component of Edges that logs an error; the other edge cases import without
    // one.
    EXPECT_EQ(Count(log, "Error   : "), 1) << log;
    EXPECT_TRUE(Contains(log, "Error   : Part LOST cannot be imported correctly!")) << log;
}

TEST_F(PergolaCommand, TheRealFilesOfAVersionTheRecordsDoNotReadAreRefusedAndNothingIsWritten) {
    const std::string realdata = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/";
    QUORIN_NEED_REALDATA(realdata + "OOP_0000.OLB");
    for (const char* name : {"OOP_0000.OLB", "OOP_0001.OLB", "OOP_0002.OLB", "OOP_0003.OLB"}) {
        std::filesystem::copy_file(realdata + name, quorin_.Work() + name);
        // Each file gets its own run, so that each is seen to fail alone and the error output
        // holds just its one message.
        const pgtest::Outcome run = quorin_.Run({"import", quorin_.Work() + name, "--out", out_});
        EXPECT_EQ(run.exitCode, 1u) << name << run.out;
        EXPECT_EQ(run.err, "quorin import: " + quorin_.Work() + name +
                               ": a Capture library, but its header version 0x20003 is not read: this importer reads "
                               "Capture files of versions 1, 2, 0x10001 and 0x10002\n");
    }
    // The refusal comes before the output folder is made, even after four runs.
    EXPECT_FALSE(std::filesystem::exists(out_));
}

}  // namespace
