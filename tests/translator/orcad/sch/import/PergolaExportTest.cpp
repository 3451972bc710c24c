// The save of host schematic libraries as Capture libraries: the value maps
// of the exporter, and `quorin export` as a user runs it, checked by reading
// the written file back with the record model, with python3-olefile and by
// importing it again with `quorin import`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "PergolaTestHelper.h"
#include "QuorinProgram.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Contains;
using pgtest::Count;

TEST(PergolaExportMaps, ColoursMapToTheRecordIndexes) {
    const struct {
        int32_t host;
        int index;
    } cases[] = {{0xFF0000, 28}, {0xFFFFFF, 47}, {0x000000, 48}, {0x0000FF, 8},  {0x00FF00, 18},
                 {0x848284, 43}, {0xC6C3C6, 45}, {0xFFFF84, 4},  {0x8482FF, 0},  {0x84FFFF, 1}};
    for (const auto& c : cases) EXPECT_EQ(MapDboColor(c.host), c.index) << std::hex << c.host;
}

// The export and the import share one palette: every colour of it goes out
// as the index it is read from (black goes out as the default index).
TEST(PergolaExportMaps, EveryPaletteColourGoesOutAsTheIndexItIsReadFrom) {
    int colours = 0;
    for (int index = 0; index < cDboDefaultColor; ++index) {
        const int32_t colour = DboPaletteColor(index);
        if (colour < 0) continue;
        ++colours;
        EXPECT_EQ(DboColorToHost(0x123456, index), colour) << index;
        EXPECT_EQ(MapDboColor(colour), colour == 0 ? cDboDefaultColor : index) << index << " " << std::hex << colour;
    }
    EXPECT_EQ(colours, 46);
}

TEST(PergolaExportMaps, LineWidthsAndStyles) {
    const int widths[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {7, 2}};
    for (const auto& w : widths) EXPECT_EQ(MapDboLineWidth(w[0]), w[1]) << w[0];
    const int styles[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& s : styles) EXPECT_EQ(MapDboLineStyle(s[0]), s[1]) << s[0];
}

TEST(PergolaExportMaps, APieIsTheCentreThirtyOnePointsAndTheCentre) {
    const TLocation centre{1000000, 2000000};
    const std::vector<TLocation> quarter = PieVertices(centre, 3000000, 0, 90);
    ASSERT_EQ(quarter.size(), 33u);
    EXPECT_EQ(quarter.front(), centre);
    EXPECT_EQ(quarter.back(), centre);
    EXPECT_EQ(quarter[1], (TLocation{4000000, 2000000}));   // 0 degrees
    EXPECT_EQ(quarter[31], (TLocation{1000000, 5000000}));  // 90 degrees
    // From 270 to 90 the pie sweeps 180 degrees through 0.
    const std::vector<TLocation> wrapped = PieVertices(centre, 3000000, 270, 90);
    EXPECT_EQ(wrapped[1], (TLocation{1000000, -1000000}));
    EXPECT_EQ(wrapped[16], (TLocation{4000000, 2000000}));
}

TEST(PergolaExportMaps, EllipseRadiusAndPartLetters) {
    EXPECT_DOUBLE_EQ(EllipseRadiusAt(20, 10, 0), 20);
    EXPECT_NEAR(EllipseRadiusAt(20, 10, 90), 10, 1e-9);
    EXPECT_EQ(EllipseRadiusAt(0, 10, 45), 0);
    EXPECT_EQ(PartLetter(1), "A");
    EXPECT_EQ(PartLetter(26), "Z");
    EXPECT_THROW(PartLetter(27), Exception);
}

// A resistor with two pins, a four-part gate with a line, and after the
// real OOP files: a two-line comment, a line, a box and an ellipse.
void Mixed(TDboDesign& d) {
    pgtest::FillLib1(d);
    TDboLibComponent* quad = pgtest::AddComponent(d, "QUAD", "U", {"QUAD"}, {"QUAD", "QUAD", "QUAD", "QUAD"});
    auto* stroke = new TDboLibLine(&d);
    stroke->LEndX = 40, stroke->LEndY = 20;
    pgtest::ViewOf(*quad).Graphics.Add(stroke);
    pgtest::AddPin(d, pgtest::ViewOf(*quad), "IN", 0, 10, -10, 10);
    pgtest::NumberPins(*quad, 0, {"1"});
    const int courier = pgtest::AddFont(d, "Courier New", 9);
    TDboLibComponent* c = pgtest::AddComponent(d, "0001", "U", {"0001"}, {"0001"});
    auto* text = new TDboLibCommentText(&d);
    text->BoundBoxLeft = 0, text->BoundBoxTop = 0, text->BoundBoxRight = 90, text->BoundBoxBott = 22;
    text->FontID = courier;
    text->Txt = "Example text\r\nwith line break!";
    pgtest::ViewOf(*c).Graphics.Add(text);
    auto* box = new TDboLibBox(&d);
    box->UpperLeftX = 20, box->UpperLeftY = 12, box->LowerRightX = 30, box->LowerRightY = 62, box->FillStyle = 1;
    pgtest::ViewOf(*pgtest::AddComponent(d, "SHIFTED", "U", {"SHIFTED"}, {"SHIFTED"})).Graphics.Add(box);
    auto* e = new TDboLibEllipse(&d);
    e->BoundBoxLeft = 0, e->BoundBoxTop = 0, e->BoundBoxRight = 30, e->BoundBoxBott = 10, e->FillStyle = 1;
    pgtest::ViewOf(*pgtest::AddComponent(d, "0003", "U", {"0003"}, {"0003"})).Graphics.Add(e);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the system's python3 (python3-olefile is installed for it) on the
// script with the file as its argument, from an argument vector; its output,
// or "python3-olefile failed: " and its output.
std::string Python(const std::string& script, const std::string& path, const std::string& suffix) {
    const std::string scriptFile = path + suffix, outFile = path + suffix + ".out";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {"/usr/bin/python3", scriptFile, path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    const std::string out = quorintest::ReadWholeFile(outFile);
    fs::remove(scriptFile);
    fs::remove(outFile);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "python3-olefile failed: " + out;
}

// Every storage and stream of the compound file (with its size, read to its
// end) as python3-olefile lists it, one "path size" a line.
std::string OleListing(const std::string& path) {
    const std::string script =
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True,storages=True):\n"
        "    n='/'.join(e)\n"
        "    if o.get_type(n)==olefile.STGTY_STREAM:\n"
        "        d=o.openstream(n).read()\n"
        "        assert len(d)==o.get_size(n)\n"
        "        print(n,len(d))\n"
        "    else: print(n+'/')\n";
    return Python(script, path, ".list.py");
}

// The element names of a compound file, one a line ("/" after a storage),
// then the entries of its three directories as "stream: name type".
std::string OleShape(const std::string& path) {
    const std::string script =
        "import olefile,struct,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True,storages=True):\n"
        "    n='/'.join(e)\n"
        "    print(n+('/' if o.get_type(n)==olefile.STGTY_STORAGE else ''))\n"
        "for d in ('Packages Directory','Cells Directory','Parts Directory'):\n"
        "    b=o.openstream(d).read()\n"
        "    count=struct.unpack_from('<H',b,4)[0]\n"
        "    at=6\n"
        "    for i in range(count):\n"
        "        n=struct.unpack_from('<H',b,at)[0]\n"
        "        name=b[at+2:at+2+n].decode('latin-1')\n"
        "        at+=3+n\n"
        "        t=struct.unpack_from('<H',b,at)[0]\n"
        "        at+=22\n"
        "        print('%s: %s %d'%(d,name,t))\n";
    return Python(script, path, ".shape.py");
}

// After the real OOP files: package "<name>", prefix "U", one drawing object.
void OopLike(TDboDesign& d, const std::string& name, TDboGraphicInstance* graphic) {
    TDboLibComponent* c = pgtest::AddComponent(d, name, "U", {name}, {name});
    pgtest::ViewOf(*c).Graphics.Add(graphic);
}
void Oop0000(TDboDesign& d) {
    auto* line = new TDboLibLine(&d);
    line->LStartX = 10, line->LStartY = 20, line->LEndX = 20, line->LEndY = 40;
    OopLike(d, "0000", line);
}
void Oop0001(TDboDesign& d) {
    auto* text = new TDboLibCommentText(&d);
    text->BoundBoxLeft = 28, text->BoundBoxTop = 20, text->BoundBoxRight = 118, text->BoundBoxBott = 42;
    text->FontID = pgtest::AddFont(d, "Courier New", 9);
    text->Txt = "Example text\r\nwith line break!";
    OopLike(d, "0001", text);
}
void Oop0002(TDboDesign& d) {
    auto* box = new TDboLibBox(&d);
    box->UpperLeftX = 20, box->UpperLeftY = 12, box->LowerRightX = 30, box->LowerRightY = 62;
    OopLike(d, "0002", box);
}
void Oop0003(TDboDesign& d) {
    auto* e = new TDboLibEllipse(&d);
    e->BoundBoxLeft = 10, e->BoundBoxTop = 20, e->BoundBoxRight = 40, e->BoundBoxBott = 30;
    OopLike(d, "0003", e);
}

// A shown text's colour as a Capture file holds it: a colour the palette
// lacks goes out as the palette's nearest (the export's log names it) and
// comes back as that; a colour of the palette comes back as it is. Black
// goes out as the default index, which keeps the host's own colour.
std::string AsWrittenColour(const std::string& hex) {
    const int32_t colour = static_cast<int32_t>(std::stol(hex, nullptr, 16));
    const int index = MapDboColor(colour);
    if (index == cDboDefaultColor) return "0x" + hex;
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", DboPaletteColor(index));
    return text;
}

// A designator or parameter (a dump's line without its indent) with its
// colour as it comes back.
std::string TextColourAsWritten(const std::string& object) {
    static const std::regex colour(" Color=0x([0-9A-F]{6})");
    std::smatch m;
    if ((object.rfind("Designator ", 0) != 0 && object.rfind("Parameter ", 0) != 0) ||
        !std::regex_search(object, m, colour))
        return object;
    return m.prefix().str() + " Color=" + AsWrittenColour(m.str(1)) + m.suffix().str();
}

// The dump with the colour of each component's designator and parameters as it comes back.
std::string TextColoursAsWritten(const std::string& dump) {
    std::string out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        out += (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0 ? "  " + TextColourAsWritten(line.substr(2)) : line) + "\n";
    return out;
}

// The records of a written file, the save times masked (two exports may
// fall in two seconds).
std::string Records(const std::string& path) {
    TDboDesign d(path);
    EXPECT_TRUE(d.Load(false)) << path;
    TDumpWriter writer;
    d.Dump(writer);
    return std::regex_replace(writer.Text(), std::regex("<(Time[12]?|Date|lTime|hTime)>[0-9-]+</"), "<$1><t></");
}

class PergolaExport : public ::testing::Test {
protected:
    std::string Import(const std::string& file, const std::string& out) {
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        const std::string stem = fs::path(file).stem().string();
        return out + "Imported " + stem + ".PrjPcb/" + stem + "_Library.SchLib";
    }
    // The host library of the first import of the handmade library.
    std::string HostLibrary() {
        const std::string olb = quorin_.Work() + "Mixed.OLB";
        pgtest::SaveLibrary(olb, Mixed);
        return Import(olb, quorin_.Work() + "first/");
    }
    // The dump without its first line (the library's path) and the component
    // SHIFTED: a body is moved so that its top-left corner is the origin.
    static std::string Comparable(const std::string& dump, const std::string& name) {
        std::string text = std::regex_replace(dump.substr(dump.find('\n') + 1), std::regex(name), "<library>");
        const size_t at = text.find("Component Location=(0mil,0mil) LibReference=\"SHIFTED\"");
        if (at == std::string::npos) return "no SHIFTED in " + text;
        const size_t end = text.find("\nComponent", at + 1);
        return text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }

    pgtest::Quorin quorin_;
};

TEST_F(PergolaExport, ALibraryGoesOutAsOlbAndComesBackTheSame) {
    const std::string library = HostLibrary();
    const std::string before = quorin_.Dump(library);
    ASSERT_TRUE(Contains(before, "LibReference=\"QUAD\"")) << before;

    const std::string target = quorin_.Work() + "out/Mixed2.OLB";
    fs::create_directories(quorin_.Work() + "out");
    const pgtest::Outcome run = quorin_.Run({"export", library, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_EQ(run.out, "Wrote " + target + "\n");
    // Only the file itself and the export's log are left in the chosen folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(quorin_.Work() + "out")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Mixed2.LOG", "Mixed2.OLB"}));

    // Our own reader.
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    EXPECT_TRUE(design.IsValid());
    EXPECT_TRUE(design.GetLib()->IsLibrary());
    EXPECT_EQ(design.GetLib()->GetVersion(), 0x10001);
    ASSERT_EQ(design.GetComponentCount(), 5);
    TDboLibComponent* quad = design.FindComponent("QUAD");
    ASSERT_TRUE(quad);
    ASSERT_EQ(quad->Packages.GetCount(), 4);
    ASSERT_EQ(quad->GetPartCount(), 4);
    for (int p = 0; p < 4; ++p) {
        const std::string letter(1, static_cast<char>('A' + p));
        EXPECT_EQ(quad->Packages.Get(p)->Name, "QUAD" + letter);
        EXPECT_EQ(quad->PartInfo->Parts.Get(p)->PartNumber, letter);
        EXPECT_EQ(quad->PartInfo->Parts.Get(p)->PkgName, "QUAD" + letter);
        ASSERT_GE(quad->Packages.Get(p)->Views.GetCount(), 1);
        EXPECT_EQ(quad->Packages.Get(p)->Views.GetView(0)->ViewName, "QUAD" + letter + ".Normal");
    }
    TDboLibComponent* res = design.FindComponent("RES");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->PartInfo->CompRefName, "R");
    ASSERT_EQ(res->Packages.GetCount(), 1);
    EXPECT_EQ(res->Packages.Get(0)->Name, "RES");
    EXPECT_EQ(res->PartInfo->Parts.Get(0)->PartNumber, "");
    TDboLibView* view = res->Packages.Get(0)->Views.GetView(0);
    ASSERT_EQ(view->Pins.GetCount(), 2);
    EXPECT_EQ(res->PartInfo->Parts.Get(0)->PartPins.GetCount(), 2);
    // A solid host box goes out with FillStyle 1 while hollow rectangles are exported.
    TDboLibComponent* boxed = design.FindComponent("SHIFTED");
    ASSERT_TRUE(boxed);
    TDboLibView* boxView = boxed->Packages.Get(0)->Views.GetView(0);
    ASSERT_EQ(boxView->Graphics.GetCount(), 1);
    auto* box = dynamic_cast<TDboBox*>(boxView->Graphics.GetGraphic(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->FillStyle, 1);
    // The body's top-left corner is the view's origin; the corners keep the
    // host's order (location below corner), which the import accepts.
    EXPECT_EQ(box->UpperLeftX, 0);
    EXPECT_EQ(box->LowerRightX, 10);
    EXPECT_EQ(box->UpperLeftY, 50);
    EXPECT_EQ(box->LowerRightY, 0);
    EXPECT_EQ(boxView->Right, 10);
    EXPECT_EQ(boxView->Bottom, 50);

    // python3-olefile opens it and reads every stream to its end.
    const std::string listing = OleListing(target);
    for (const char* element : {"Library ", "Cells/", "Parts/", "Views/", "Graphics/$Types$ ", "Packages/RES ",
                                "Packages/QUAD ", "Packages/SHIFTED ", "ExportBlocks/", "Cells Directory ",
                                "Parts Directory ", "Packages Directory ", "Symbols Directory ", "Symbols/"})
        EXPECT_TRUE(Contains(listing, std::string("\n") + element) || listing.rfind(element, 0) == 0)
            << element << "\n" << listing;

    // The elements come in the order the design's save makes them; the empty
    // "Views" made after "Parts" is made anew before the view directory.
    {
        std::string packages;
        for (int i = 0; i < design.GetComponentCount(); ++i)
            packages += "Packages/" + design.GetComponent(i)->PartInfo->CompName + "\n";
        std::string symbols;
        for (int i = 0; i < design.GetSymbolCount(); ++i) symbols += "Symbols/" + design.GetSymbol(i)->ViewName + "\n";
        EXPECT_EQ(pgtest::OleSaveOrder(target),
                  "Library\nCells/\nParts/\nGraphics/\nGraphics/$Types$\nPackages/\n" + packages +
                      "ExportBlocks/\nCells Directory\nParts Directory\nSymbols Directory\nSymbols/\n" + symbols +
                      "Symbols/$Types$\nGraphics Directory\nPackages Directory\nExportBlocks Directory\nViews/\n"
                      "Views Directory\nCache\n");
    }

    // Imported again, the host library is the same.
    const std::string again = Import(target, quorin_.Work() + "second/");
    const std::string after = quorin_.Dump(again);
    EXPECT_EQ(Comparable(after, "Mixed2_Library"), Comparable(TextColoursAsWritten(before), "Mixed_Library")) << after;
    EXPECT_TRUE(Contains(before, "Rectangle Location=(200mil,-620mil) Corner=(300mil,-120mil)")) << before;
    EXPECT_TRUE(Contains(after, "Rectangle Location=(0mil,-500mil) Corner=(100mil,0mil)")) << after;
}

// One part whose comment is set in Courier New of 10 points, stored as
// Capture stores it: the height in pixels of a 96-dot screen.
void TenPoint(TDboDesign& d) {
    auto* text = new TDboLibCommentText(&d);
    text->BoundBoxLeft = 0, text->BoundBoxTop = 0, text->BoundBoxRight = 90, text->BoundBoxBott = 22;
    text->FontID = pgtest::AddFont(d, "Courier New", 10);
    d.GetLib()->Fonts.Get(text->FontID - 1)->LogFont.lfHeight = -13;
    text->Txt = "Ten points";
    OopLike(d, "TEN", text);
}

TEST_F(PergolaExport, AFontKeepsItsSizeOnEveryWayRound) {
    const std::string olb = quorin_.Work() + "Ten.OLB";
    pgtest::SaveLibrary(olb, TenPoint);
    std::string library = Import(olb, quorin_.Work() + "first/");
    ASSERT_TRUE(Contains(quorin_.Dump(library), "Courier New 10")) << quorin_.Dump(library);
    for (int trip = 1; trip <= 2; ++trip) {
        const std::string target = quorin_.Work() + "Ten" + std::to_string(trip) + ".OLB";
        ASSERT_EQ(quorin_.Run({"export", library, "--to", target}).exitCode, 0u);
        library = Import(target, quorin_.Work() + "trip" + std::to_string(trip) + "/");
        const std::string dump = quorin_.Dump(library);
        EXPECT_TRUE(Contains(dump, "Courier New 10")) << "trip " << trip << "\n" << dump;
    }
}

TEST_F(PergolaExport, TwoExportsOfOneLibraryGiveTheSameRecords) {
    const std::string library = HostLibrary();
    const std::string a = quorin_.Work() + "A.OLB", b = quorin_.Work() + "B.OLB";
    ASSERT_EQ(quorin_.Run({"export", library, "--to", a}).exitCode, 0u);
    ASSERT_EQ(quorin_.Run({"export", library, "--to", b}).exitCode, 0u);
    EXPECT_EQ(Records(a), Records(b));
}

// A part that shows its own Value beside a comment of another text and its
// description, each in a colour of the palette: both come back shown where
// they were, in their colours, and a second export is the first.
TEST_F(PergolaExport, AShownValueAndDescriptionComeBackShown) {
    const std::string library = quorin_.Work() + "V.SchLib";
    std::ofstream(library) << R"({"format": "QuorinSchematicLibrary", "version": 1, "fonts": [],
        "document": {"kind": "Library", "currentComponent": 0},
        "objects": [
          {"kind": "Component", "LibReference": "RV", "ComponentDescription": "a resistor", "children": [
            {"kind": "Designator", "Location": [0, 3000000], "Name": "Designator", "Text": "R?"},
            {"kind": "Parameter", "Location": [0, 2000000], "Name": "Comment", "Text": "RES"},
            {"kind": "Parameter", "Location": [1000000, 1000000], "Name": "Value", "Text": "10k", "IsHidden": false,
             "Color": 255},
            {"kind": "Parameter", "Location": [0, -1000000], "Name": "Description", "Text": "a resistor",
             "IsHidden": false, "Color": 16711680},
            {"kind": "Line", "Location": [0, 0], "Corner": [4000000, 0], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [0, 0], "Name": "1", "Designator": "1", "PinLength": 1000000,
             "Orientation": 2, "OwnerPartId": 1}
          ]}
        ]})";
    const std::string before = quorin_.Dump(library);
    const std::string olb = quorin_.Work() + "V.OLB";
    ASSERT_EQ(quorin_.Run({"export", library, "--to", olb}).exitCode, 0u);
    const std::string log = Slurp(quorin_.Work() + "V.LOG");
    EXPECT_FALSE(Contains(log, "parameter Value")) << log;
    const std::string back = Import(olb, quorin_.Work() + "second/");
    const std::string after = quorin_.Dump(back);
    for (const char* name : {"Value", "Description"}) {
        const std::regex line("\n  Parameter (Location=\\([^)]*\\)) Name=\"" + std::string(name) +
                              "\" (Text=\"[^\"]*\").* (IsHidden=[A-Za-z]+).* (Color=0x[0-9A-F]+) ");
        std::smatch a, b;
        ASSERT_TRUE(std::regex_search(before, a, line)) << name << "\n" << before;
        ASSERT_TRUE(std::regex_search(after, b, line)) << name << "\n" << after;
        EXPECT_EQ(b.str(3), "IsHidden=False") << name;
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.str(k), a.str(k)) << name;
    }
    // Read back, the comment stays the part's value.
    EXPECT_TRUE(Contains(after, "Name=\"Comment\" Text=\"RES\"")) << after;
    EXPECT_EQ(Count(after, "Name=\"Value\""), 1) << after;
    const std::string again = quorin_.Work() + "again/V.OLB";
    fs::create_directories(quorin_.Work() + "again");
    ASSERT_EQ(quorin_.Run({"export", back, "--to", again}).exitCode, 0u);
    EXPECT_EQ(Records(again), Records(olb));
}

// Two parts: one whose origin is the top left corner of its body, as a
// Capture part's is, one whose body lies right of and below its origin.
// The first comes back with its pins where they were; the second is named
// in the log with the vector its pins are moved by, and they move by it.
TEST_F(PergolaExport, APartsOriginOffItsBodysCornerIsNamed) {
    struct Case {
        const char* reference;
        int32_t x, y;      // the body's top left corner (mil)
        const char* note;  // the log's words, none when it keeps its origin
        int32_t dx, dy;    // how its pins come back moved (mil)
    };
    const Case cases[] = {{"CORNER", 0, 0, nullptr, 0, 0},
                          {"AWAY", 200, -500, "its drawing and pins are moved by (-200mil,500mil)", -200, 500}};
    std::ostringstream text;
    text << R"({"format": "QuorinSchematicLibrary", "version": 1, "fonts": [],
        "document": {"kind": "Library", "currentComponent": 0}, "objects": [)";
    for (const Case& c : cases) {
        const int32_t x = c.x * 10000, y = c.y * 10000;
        text << (&c == cases ? "" : ", ") << R"({"kind": "Component", "LibReference": ")" << c.reference
             << R"(", "children": [
            {"kind": "Line", "Location": [)" << x << ", " << y << R"(], "Corner": [)" << x + 4000000 << ", " << y
             << R"(], "OwnerPartId": 1},
            {"kind": "Pin", "Location": [)" << x << ", " << y << R"(], "Name": "1", "Designator": "1",
             "PinLength": 1000000, "Orientation": 2, "OwnerPartId": 1},
            {"kind": "Pin", "Location": [)" << x + 4000000 << ", " << y - 3500000 << R"(], "Name": "2",
             "Designator": "2", "PinLength": 1000000, "Orientation": 0, "OwnerPartId": 1}]})";
    }
    text << "]}";
    const std::string library = quorin_.Work() + "O.SchLib";
    std::ofstream(library) << text.str();
    const std::string olb = quorin_.Work() + "O.OLB";
    ASSERT_EQ(quorin_.Run({"export", library, "--to", olb}).exitCode, 0u);
    const std::string log = Slurp(quorin_.Work() + "O.LOG");
    const std::string after = quorin_.Dump(Import(olb, quorin_.Work() + "second/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::string named = "Part " + std::string(c.reference) + ": its origin is not the top left corner";
        EXPECT_EQ(Contains(log, named), c.note != nullptr) << log;
        if (c.note) EXPECT_TRUE(Contains(log, named + " of its body, which is a Capture part's origin; read back, " + c.note))
            << log;
        // Its pins where they were, moved by the vector named.
        const size_t from = after.find("LibReference=\"" + std::string(c.reference) + "\"");
        ASSERT_NE(from, std::string::npos) << after;
        const std::string part = after.substr(from, after.find("\nComponent ", from) - from);
        for (const auto& [px, py] : {std::pair<int32_t, int32_t>{c.x, c.y}, {c.x + 400, c.y - 350}}) {
            const std::string at = "Pin Location=(" + std::to_string(px + c.dx) + "mil," + std::to_string(py + c.dy) + "mil)";
            EXPECT_TRUE(Contains(part, at)) << at << "\n" << part;
        }
    }
}

TEST_F(PergolaExport, AFileTheUserNamedIsReplacedOnlyOnceTheNewOneIsComplete) {
    const std::string library = HostLibrary();
    const std::string target = quorin_.Work() + "Named.OLB";
    std::ofstream(target) << "an older file the user chose to replace";
    const pgtest::Outcome run = quorin_.Run({"export", library, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    TDboDesign design(target);
    EXPECT_TRUE(design.Load(false));
    EXPECT_EQ(design.GetComponentCount(), 5);
}

TEST_F(PergolaExport, FailuresAreReportedAndLeaveNothingBehind) {
    const std::string library = HostLibrary();
    const std::string folder = quorin_.Work() + "target/";
    fs::create_directories(folder);
    const std::string notALibrary = quorin_.Work() + "notes.txt";
    std::ofstream(notALibrary) << "plain text";
    const struct {
        std::string source, target, message;
    } cases[] = {
        {library, folder + "missing/X.OLB", "does not exist"},
        {library, folder + std::string(260, 'n') + ".OLB", "longer than 255"},
        {notALibrary, folder + "Text.OLB", "is not open as a schematic library"},
        {library, folder + "Design.DSN", "project"},
    };
    for (const auto& c : cases) {
        const pgtest::Outcome run = quorin_.Run({"export", c.source, "--to", c.target});
        EXPECT_EQ(run.exitCode, 1u) << c.target << run.out;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(fs::is_empty(folder)) << c.target;
    }
}

// A library of one part and one title block.
void Titled(TDboDesign& d) {
    pgtest::FillLib1(d);
    auto* block = new TDboTitleBlockSymbol(&d);
    block->ViewName = "TITLE";
    auto* frame = new TDboLibLine(&d);
    frame->LStartX = 0, frame->LStartY = 0, frame->LEndX = 400, frame->LEndY = 0;
    block->Graphics.Add(frame);
    d.AddSymbol(block);
}

TEST_F(PergolaExport, AGraphicalSymbolGoesOutAsATitleBlockAndNotAsAPart) {
    const std::string olb = quorin_.Work() + "Titled.OLB";
    pgtest::SaveLibrary(olb, Titled);
    const std::string library = Import(olb, quorin_.Work() + "first/");
    ASSERT_TRUE(Contains(quorin_.Dump(library), "LibReference=\"TITLE\"")) << quorin_.Dump(library);
    const std::string target = quorin_.Work() + "Titled2.OLB";
    const pgtest::Outcome run = quorin_.Run({"export", library, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    EXPECT_EQ(design.GetComponentCount(), 1);
    EXPECT_FALSE(design.FindComponent("TITLE"));
    ASSERT_EQ(design.GetSymbolCount(), 1);
    EXPECT_EQ(design.GetSymbol(0)->ViewName, "TITLE");
    EXPECT_EQ(design.GetSymbol(0)->ID, 64);
    ASSERT_EQ(design.GetSymbolDirectory().GetCount(), 1);
    EXPECT_EQ(design.GetSymbolDirectory().Get(0)->SymbolID, 64);
    // A symbol keeps the component's origin: the line starts there and is 400 long.
    ASSERT_EQ(design.GetSymbol(0)->Graphics.GetCount(), 1);
    auto* line = dynamic_cast<TDboLine*>(design.GetSymbol(0)->Graphics.GetGraphic(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->LEndX - line->LStartX, 400);
    EXPECT_EQ(design.GetSymbol(0)->Right, 400);
}

// The written library has the elements and directory entries of the real
// files; the newer version of the real files adds "NetBundleMapData".
TEST_F(PergolaExport, ALibraryHasTheShapeOfTheRealFiles) {
    const std::string realdata = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/";
    QUORIN_NEED_REALDATA(realdata + "OOP_0000.OLB");
    const struct {
        const char* name;
        void (*fill)(TDboDesign&);
    } cases[] = {{"0000", Oop0000}, {"0001", Oop0001}, {"0002", Oop0002}, {"0003", Oop0003}};
    for (const auto& c : cases) {
        const std::string stem = std::string("OOP_") + c.name;
        const std::string olb = quorin_.Work() + stem + ".OLB";
        pgtest::SaveLibrary(olb, c.fill);
        const std::string library = Import(olb, quorin_.Work() + "in/");
        const std::string target = quorin_.Work() + "out/" + stem + ".OLB";
        fs::create_directories(quorin_.Work() + "out");
        const pgtest::Outcome run = quorin_.Run({"export", library, "--to", target});
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        const std::string real = OleShape(realdata + stem + ".OLB");
        const std::string ours = OleShape(target);
        EXPECT_EQ(ours, std::regex_replace(real, std::regex("NetBundleMapData\n"), "")) << c.name;
        const std::string entries = std::string("Packages Directory: ") + c.name + " 31\nCells Directory: " +
                                    c.name + " 6\nParts Directory: " + c.name + ".Normal 24\n";
        EXPECT_TRUE(Contains(ours, entries)) << ours;
    }
}

// ---------------------------------------------------------------------------
// Libraries of other formats written as Capture libraries and read back:
// import, `quorin export` to an OLB, import again, compared component by
// component on the dumps of the two imports.
//
// What a Capture library cannot hold, each named in the export's log:
// - display modes after the second (a part has a normal and a converted view);
// - the colours of drawings (a library drawing's record has no colour; it is
//   read back as 0xFF0000);
// - the colour of a shown text off the palette (written as the nearest);
// - models other than footprints;
// - pin swap groups;
// - the justification of shown texts and labels (placed by their corner);
// - the direction of a pin without length (read back from the body);
// - a second component of one name (a component is a stream named after it);
// - the spelling of a name met before in another letter case (the file's
//   string table holds one);
// - points off the 10 mil grid (written on it);
// - pins and drawings shared by every part of a multi-part component (each
//   part lists its own: they come back on each part).
// The body is drawn from its top-left corner: positions come back moved by
// one offset per component, which placement takes back.

struct DumpedComponent {
    std::string line;
    std::vector<std::string> objects;  // without an implementation's own parameters
};

std::vector<DumpedComponent> DumpedComponents(const std::string& dump) {
    std::vector<DumpedComponent> list;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Component ", 0) == 0) list.push_back({line, {}});
        else if (!list.empty() && line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0)
            list.back().objects.push_back(line.substr(2));
    }
    return list;
}

std::string FieldOf(const std::string& line, const std::string& name) {
    if (name == "Font") {
        std::smatch m;
        return std::regex_search(line, m, std::regex(" FontId=[0-9]+ \\(([^)]*)\\)")) ? m.str(1) : "";
    }
    std::smatch m;
    const std::regex field(" " + name + "=(\"[^\"]*\"|\\[[^\\]]*\\]|\\([^)]*\\)|[^ ]+)");
    return std::regex_search(line, m, field) ? m.str(1) : "";
}

// An elliptical arc of equal radii is the arc a library record holds.
std::string Kind(const std::string& object) {
    const std::string kind = object.substr(0, object.find(' '));
    return kind == "EllipticalArc" ? "Arc" : kind;
}

// An object as the comparison sees it: its kept fields with every length
// in mil replaced by "#", and those lengths (points moved by the shift).
struct Compared {
    std::string text;
    std::vector<double> values;
};

Compared Normal(const std::string& object, double dx, double dy) {
    const std::string kind = Kind(object);
    const std::map<std::string, std::vector<std::string>> kept = {
        {"Pin", {"Location", "Name", "Designator", "PinLength", "Orientation", "IsHidden", "ShowName", "ShowDesignator",
                 "Electrical", "Symbol_InnerEdge", "Symbol_OuterEdge", "HiddenNetName"}},
        {"Line", {"Location", "Corner", "LineWidth", "LineStyle"}},
        {"Polygon", {"Vertices", "LineWidth", "IsSolid"}},
        {"Polyline", {"Vertices", "LineWidth", "LineStyle"}},
        {"Rectangle", {"Location", "Corner", "LineWidth"}},
        {"Ellipse", {"Location", "Radius", "SecondaryRadius", "LineWidth"}},
        {"Arc", {"Location", "Radius", "LineWidth"}},
        {"Label", {"Location", "Text", "Orientation", "Font"}},
        {"Designator", {"Text", "IsHidden", "Location", "Orientation", "Font", "Color"}},
        {"Parameter", {"Name", "Text", "IsHidden", "ShowName", "Location", "Orientation", "Font", "Color"}},
        {"Implementation", {"Description", "ModelName", "ModelType", "MapAsString", "IsCurrent"}},
    };
    const auto k = kept.find(kind);
    if (k == kept.end()) return {object, {}};
    // A hidden text keeps no place, a pin without length no direction.
    const bool placeless = (kind == "Parameter" || kind == "Designator") && FieldOf(object, "IsHidden") == "True";
    const bool pointless = kind == "Pin" && FieldOf(object, "PinLength") == "0mil";
    std::string text = kind;
    for (const std::string& name : k->second) {
        if (placeless && (name == "Location" || name == "Orientation" || name == "Font" || name == "Color")) continue;
        if (pointless && name == "Orientation") continue;
        std::string value = FieldOf(object, name);
        if (kind == "Parameter" && name == "Name")
            std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
        text += " " + name + "=" + value;
    }
    Compared c;
    static const std::regex point("\\((-?[0-9.]+)mil,(-?[0-9.]+)mil\\)"), length("(-?[0-9.]+)mil");
    std::string out;
    for (std::sregex_iterator i(text.begin(), text.end(), point), end; i != end;) {
        c.values.push_back(std::stod((*i)[1]) + dx);
        c.values.push_back(std::stod((*i)[2]) + dy);
        ++i;
    }
    text = std::regex_replace(text, point, "(#,#)");
    for (std::sregex_iterator i(text.begin(), text.end(), length), end; i != end; ++i)
        c.values.push_back(std::stod((*i)[1]));
    c.text = std::regex_replace(text, length, "#");
    return c;
}

// The first pin of the first part's normal view, else the first drawing's place.
bool Anchor(const DumpedComponent& c, double& x, double& y) {
    static const std::regex point("Location=\\((-?[0-9.]+)mil,(-?[0-9.]+)mil\\)");
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& o : c.objects) {
            const std::string kind = Kind(o);
            if (pass == 0 ? kind != "Pin" : (kind == "Pin" || kind == "Parameter" || kind == "Designator")) continue;
            if (FieldOf(o, "OwnerPartDisplayMode") != "0" || (FieldOf(o, "OwnerPartId") != "0" && FieldOf(o, "OwnerPartId") != "1"))
                continue;
            std::smatch m;
            if (!std::regex_search(o, m, point)) continue;
            x = std::stod(m[1]), y = std::stod(m[2]);
            return true;
        }
    return false;
}

// The objects the source component should come back with, grouped by kind,
// part and display mode.
std::map<std::string, std::vector<std::string>> Expected(const DumpedComponent& c) {
    std::map<std::string, std::vector<std::string>> groups;
    const int parts = std::max(1, std::stoi(FieldOf(c.line, "PartCount")));
    std::string comment, value;
    for (const std::string& o : c.objects) {
        if (Kind(o) == "Parameter" && FieldOf(o, "Name") == "\"Comment\"") comment = o;
        if (Kind(o) == "Parameter" && FieldOf(o, "Name") == "\"Value\"") value = o;
    }
    bool description = false;
    for (const std::string& o : c.objects) {
        const std::string kind = Kind(o);
        // A value beside a comment of another text comes back as it is,
        // shown or hidden; one the comment stands for, or of its text, is the
        // comment.
        if (kind == "Parameter" && FieldOf(o, "Name") == "\"Value\"") {
            const std::string text = comment.empty() ? "\"\"" : FieldOf(comment, "Text");
            if (text != "\"\"" && FieldOf(o, "Text") != text) groups[kind].push_back(TextColourAsWritten(o));
            continue;
        }
        if (kind == "Implementation" && FieldOf(o, "ModelType") != "\"PCBLIB\"") continue;
        std::string object = o;
        if (kind == "Parameter" && FieldOf(o, "Name") == "\"Comment\"" && FieldOf(o, "Text") == "\"\"" && !value.empty())
            object = std::regex_replace(value, std::regex("Name=\"Value\""), "Name=\"Comment\"");
        if (kind == "Parameter" && FieldOf(o, "Name") == "\"Description\"") description = true;
        if (kind == "Parameter" || kind == "Designator" || kind == "Implementation") {
            groups[kind].push_back(TextColourAsWritten(object));
            continue;
        }
        const std::string mode = FieldOf(o, "OwnerPartDisplayMode");
        if (mode != "0" && mode != "1") continue;
        const int owner = std::stoi(FieldOf(o, "OwnerPartId"));
        for (int p = 1; p <= parts; ++p)
            if (owner == 0 || owner == p) groups[kind + " " + std::to_string(p) + " " + mode].push_back(object);
    }
    const std::string text = FieldOf(c.line, "ComponentDescription");
    if (!description && text != "\"\"")
        groups["Parameter"].push_back("Parameter Name=\"Description\" Text=" + text + " IsHidden=True ShowName=False");
    return groups;
}

std::map<std::string, std::vector<std::string>> Found(const DumpedComponent& c) {
    std::map<std::string, std::vector<std::string>> groups;
    for (const std::string& o : c.objects) {
        const std::string kind = Kind(o);
        if (kind == "Parameter" || kind == "Designator" || kind == "Implementation") groups[kind].push_back(o);
        else groups[kind + " " + FieldOf(o, "OwnerPartId") + " " + FieldOf(o, "OwnerPartDisplayMode")].push_back(o);
    }
    return groups;
}

// The differences between a component of the first import and the same of
// the second, one a line (empty when they agree).
std::string CompareComponent(const DumpedComponent& before, const DumpedComponent& after) {
    std::string differences;
    const std::string name = FieldOf(before.line, "LibReference");
    auto header = [](const DumpedComponent& c, bool source) {
        const int parts = std::stoi(FieldOf(c.line, "PartCount")), modes = std::stoi(FieldOf(c.line, "DisplayModeCount"));
        return FieldOf(c.line, "LibReference") + " " + FieldOf(c.line, "ComponentDescription") + " parts " +
               std::to_string(source ? std::max(parts, 1) : parts) + " modes " +
               std::to_string(source ? std::min(std::max(modes, 1), 2) : modes) + " kind " +
               FieldOf(c.line, "ComponentKind") + " aliases " + FieldOf(c.line, "Aliases");
    };
    if (header(before, true) != header(after, false))
        differences += header(before, true) + " came back as " + header(after, false) + "\n";
    double bx = 0, by = 0, ax = 0, ay = 0;
    const bool anchored = Anchor(before, bx, by) && Anchor(after, ax, ay);
    const double dx = anchored ? ax - bx : 0, dy = anchored ? ay - by : 0;
    std::map<std::string, std::vector<std::string>> expected = Expected(before), found = Found(after);
    for (auto* groups : {&expected, &found})
        for (const char* sorted : {"Parameter", "Implementation"}) {
            auto g = groups->find(sorted);
            if (g == groups->end()) continue;
            std::sort(g->second.begin(), g->second.end(), [&](const std::string& a, const std::string& b) {
                return Normal(a, 0, 0).text < Normal(b, 0, 0).text;
            });
        }
    std::set<std::string> keys;
    for (auto& g : expected) keys.insert(g.first);
    for (auto& g : found) keys.insert(g.first);
    for (const std::string& key : keys) {
        const std::vector<std::string>& e = expected[key];
        const std::vector<std::string>& f = found[key];
        if (e.size() != f.size()) {
            differences += name + " " + key + ": " + std::to_string(e.size()) + " came back as " + std::to_string(f.size()) + "\n";
            continue;
        }
        for (size_t i = 0; i < e.size(); ++i) {
            const bool placed = key != "Implementation" && key != "Parameter" && key != "Designator";
            const bool text = key == "Parameter" || key == "Designator";
            const Compared a = Normal(e[i], placed || text ? dx : 0, placed || text ? dy : 0), b = Normal(f[i], 0, 0);
            bool same = a.text == b.text && a.values.size() == b.values.size();
            for (size_t v = 0; same && v < a.values.size(); ++v) same = std::fabs(a.values[v] - b.values[v]) <= 10;
            if (!same) differences += name + " " + key + ": " + e[i] + "\n    came back as " + f[i] + "\n";
        }
    }
    return differences;
}

// Every stream of a compound file, one "path size sha1" a line.
std::string OleStreams(const std::string& path) {
    const std::string script =
        "import olefile,hashlib,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True,storages=False):\n"
        "    n='/'.join(e)\n"
        "    d=o.openstream(n).read()\n"
        "    print(n,len(d),hashlib.sha1(d).hexdigest())\n";
    return Python(script, path, ".streams.py");
}

class PergolaExportLibrary : public ::testing::Test {
protected:
    // Puts the PADS and Y-ZAN import plug-ins beside the Capture one; false when they are not built.
    bool WithOtherImporters() const {
#ifdef PELMORA_LIBRARY
        const fs::path system = fs::path(quorin_.Work()).parent_path().parent_path() / "install" / "System";
        const std::pair<const char*, const char*> plugins[] = {{PELMORA_LIBRARY, "Pelmora.IWZ"},
                                                              {BASTION_LIBRARY, "Bastion.IWZ"},
                                                              {LINTEL_LIBRARY, "Lintel.DLL"},
                                                              {QELPCB_LIBRARY, "QelPcb.dll"}};
        for (const auto& p : plugins) fs::copy_file(p.first, system / p.second, fs::copy_options::overwrite_existing);
        // The pin decals a PADS import draws pins with.
        fs::copy_file(std::string(QUORIN_TEST_SOURCE_DIR) + "/translator/pads/pelmora/DefaultPadsPinDecals.c",
                      system / "DefaultPadsPinDecals.c", fs::copy_options::overwrite_existing);
        return true;
#else
        return false;
#endif
    }
    // The schematic library the import of the file made in the folder.
    std::string ImportLibrary(const std::string& file, const std::string& out) {
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0u) << file << "\n" << run.out << run.err;
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (e.path().extension() == ".SchLib") return e.path().string();
        return std::string();
    }
    std::string Export(const std::string& library, const std::string& target) {
        fs::create_directories(fs::path(target).parent_path());
        const pgtest::Outcome run = quorin_.Run({"export", library, "--to", target});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return Slurp(fs::path(target).replace_extension(".LOG").string());
    }

    // The round trip of a library of another format: the second import has
    // the first's components, each with what the first holds (less what the
    // log names), and a second export is the first byte for byte, save
    // times aside. The counts are the first import's.
    struct Counts {
        int components = 0, objects = 0, parameters = 0, footprints = 0;
    };
    void RoundTrip(const std::string& source, const std::string& name, Counts& before, Counts& after) {
        const std::string first = ImportLibrary(source, quorin_.Work() + name + "/first/");
        ASSERT_FALSE(first.empty());
        const std::string olb = quorin_.Work() + name + "/one/" + name + ".OLB";
        const std::string log = Export(first, olb);
        const std::string second = ImportLibrary(olb, quorin_.Work() + name + "/second/");
        ASSERT_FALSE(second.empty());
        const std::string a = quorin_.Dump(first), b = quorin_.Dump(second);
        auto count = [](const std::string& dump) {
            Counts c;
            std::smatch m;
            if (std::regex_search(dump, m, std::regex("([0-9]+) objects in ([0-9]+) components")))
                c.objects = std::stoi(m[1]), c.components = std::stoi(m[2]);
            c.parameters = Count(dump, "\n  Parameter ");
            c.footprints = Count(dump, "ModelType=\"PCBLIB\"");
            return c;
        };
        before = count(a), after = count(b);
        // One component of a name comes back: the first.
        std::vector<DumpedComponent> sources;
        std::set<std::string> names;
        for (const DumpedComponent& c : DumpedComponents(a)) {
            if (names.insert(FieldOf(c.line, "LibReference")).second) sources.push_back(c);
            else EXPECT_TRUE(Contains(log, "Part " + FieldOf(c.line, "LibReference").substr(1, FieldOf(c.line, "LibReference").size() - 2) + ": a second component of that name")) << log;
        }
        const std::vector<DumpedComponent> results = DumpedComponents(b);
        ASSERT_EQ(results.size(), sources.size()) << b;
        std::string differences;
        for (size_t i = 0; i < sources.size(); ++i) differences += CompareComponent(sources[i], results[i]);
        EXPECT_EQ(differences, "") << name << "\n" << log;

        // Each thing the format cannot hold that the source has is named in the log.
        for (const DumpedComponent& c : sources) {
            const std::string part = "Part " + FieldOf(c.line, "LibReference").substr(1);
            const std::string reference = part.substr(0, part.size() - 1);
            if (std::stoi(FieldOf(c.line, "DisplayModeCount")) > 2) {
                EXPECT_TRUE(Contains(log, reference + ": display mode")) << reference << "\n" << log;
            }
            std::string comment, value;
            bool valueShown = false;
            for (const std::string& o : c.objects) {
                const std::string kind = Kind(o), colour = FieldOf(o, "Color");
                const std::string mode = FieldOf(o, "OwnerPartDisplayMode");
                if ((kind == "Line" || kind == "Arc" || kind == "Polygon" || kind == "Label") && colour != "0xFF0000" &&
                    (mode == "0" || mode == "1")) {
                    EXPECT_TRUE(Contains(log, reference + ": drawing colour " + colour)) << reference << " " << o << "\n" << log;
                }
                if (kind == "Implementation" && FieldOf(o, "ModelType") != "\"PCBLIB\"") {
                    EXPECT_TRUE(Contains(log, reference + ": model " + FieldOf(o, "ModelName"))) << o << "\n" << log;
                }
                if (kind == "Pin" && FieldOf(o, "PinLength") == "0mil" && (mode == "0" || mode == "1")) {
                    EXPECT_TRUE(Contains(log, reference + ": pin " + FieldOf(o, "Designator").substr(1, FieldOf(o, "Designator").size() - 2) + " has no length"))
                        << o << "\n" << log;
                }
                if (kind == "Pin" && (FieldOf(o, "SwapId_Gate") != "\"\"" || FieldOf(o, "SwapId_Pin") != "\"\"")) {
                    EXPECT_TRUE(Contains(log, reference + ": pin swap groups")) << o << "\n" << log;
                }
                if (kind == "Label" && FieldOf(o, "Justification") != "0" && (mode == "0" || mode == "1")) {
                    EXPECT_TRUE(Contains(log, reference + ": justification " + FieldOf(o, "Justification") + " of a label"))
                        << o << "\n" << log;
                }
                if ((kind == "Parameter" || kind == "Designator") && FieldOf(o, "IsHidden") == "False" &&
                    FieldOf(o, "Justification") != "0") {
                    EXPECT_TRUE(Contains(log, reference + ": justification " + FieldOf(o, "Justification")))
                        << o << "\n" << log;
                }
                if (kind == "Parameter" && FieldOf(o, "Name") == "\"Comment\"") comment = FieldOf(o, "Text");
                if (kind == "Parameter" && FieldOf(o, "Name") == "\"Value\"")
                    value = FieldOf(o, "Text"), valueShown = FieldOf(o, "IsHidden") == "False";
            }
            // A shown value beside a comment of another text is written shown.
            if (comment != "\"\"" && !value.empty() && value != comment && valueShown) {
                EXPECT_FALSE(Contains(log, reference + ": parameter Value")) << reference << "\n" << log;
            }
        }

        // A second export of what came back is the first, save times aside:
        // every stream byte for byte, those that hold the save times of the
        // same length and the same records once the times are masked.
        const std::string again = quorin_.Work() + name + "/two/" + name + ".OLB";
        Export(second, again);
        std::istringstream one(OleStreams(olb)), two(OleStreams(again));
        std::string x, y;
        int streams = 0;
        while (std::getline(one, x) && std::getline(two, y)) {
            ++streams;
            const std::string stream = x.substr(0, x.rfind(' '));
            const bool timed = stream.rfind("Library ", 0) == 0 || stream.find(" Directory ") != std::string::npos;
            if (timed) EXPECT_EQ(y.substr(0, y.rfind(' ')), stream) << name;
            else EXPECT_EQ(y, x) << name;
        }
        EXPECT_FALSE(std::getline(one, x) || std::getline(two, y)) << name;
        EXPECT_GT(streams, 10) << OleStreams(olb);
        EXPECT_EQ(Records(again), Records(olb)) << name;
    }

    pgtest::Quorin quorin_;
};

// The real PADS Logic library: four parts of up to four decals, nine
// attributes and two footprints each. What the file holds is counted from
// the file itself: its parts, attributes and footprint names.
TEST_F(PergolaExportLibrary, TheRealPadsLogicLibraryComesBackWithItsParametersAndFootprints) {
    const std::string p = std::string(QUORIN_REALDATA_DIR) + "/pads_logic_lib/drl_passives.p";
    QUORIN_NEED_REALDATA(p);
    if (!WithOtherImporters()) GTEST_SKIP() << "the PADS and Y-ZAN import plug-ins are not built";
    int parts = 0, attributes = 0, footprints = 0;
    {
        std::istringstream in(Slurp(p));
        bool head = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) {
                head = true;
                continue;
            }
            if (head && line[0] != '*') {
                ++parts;
                const std::string names = line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
                footprints += 1 + static_cast<int>(std::count(names.begin(), names.end(), ':'));
            }
            head = false;
            if (line[0] == '"') ++attributes;
        }
    }
    EXPECT_EQ(parts, 4);
    Counts before, after;
    RoundTrip(p, "drl", before, after);
    EXPECT_EQ(before.components, parts);
    EXPECT_EQ(before.parameters, attributes + parts);  // each part's comment beside its attributes
    EXPECT_EQ(before.footprints, footprints);
    EXPECT_EQ(after.components, parts);
    // Every attribute comes back, the three Value beside a comment of another text too.
    EXPECT_EQ(after.parameters, before.parameters);
    EXPECT_EQ(after.footprints, footprints);
    std::cout << "drl_passives: objects " << before.objects << " -> " << after.objects << ", parameters "
              << before.parameters << " -> " << after.parameters << ", footprints " << before.footprints << " -> "
              << after.footprints << "\n";
}

// The Y-ZAN library: gates of several parts, a pin every part shares, three
// footprints with their own pin maps, a simulation model, a second text
// style, parts of one name twice.
TEST_F(PergolaExportLibrary, AYzanLibraryComesBackWithItsPartsFootprintsAndPinMaps) {
    if (!WithOtherImporters()) GTEST_SKIP() << "the PADS and Y-ZAN import plug-ins are not built";
    Counts before, after;
    RoundTrip(std::string(QUORIN_FIXTURES_DIR) + "/yzan/sch/DEMO.LIA", "demo", before, after);
    EXPECT_EQ(before.components, 10);
    EXPECT_EQ(after.components, 9);  // two of one name
    EXPECT_EQ(after.footprints, before.footprints);
    EXPECT_GE(before.footprints, 4);
    std::cout << "DEMO: objects " << before.objects << " -> " << after.objects << ", parameters " << before.parameters
              << " -> " << after.parameters << ", footprints " << before.footprints << " -> " << after.footprints
              << "\n";
}

// The PADS Logic part-type library of the fixtures, on its CAE decals.
TEST_F(PergolaExportLibrary, APadsPartTypeLibraryComesBackTheSame) {
    if (!WithOtherImporters()) GTEST_SKIP() << "the PADS and Y-ZAN import plug-ins are not built";
    Counts before, after;
    RoundTrip(std::string(QUORIN_FIXTURES_DIR) + "/pads/part_type_library_on_cae_decals_v4.p", "ptl", before, after);
    EXPECT_GE(before.components, 1);
    EXPECT_EQ(after.footprints, before.footprints);
}

TEST_F(PergolaExport, HelpNamesTheCommand) {
    const pgtest::Outcome run = quorin_.Run({"--help"});
    EXPECT_TRUE(Contains(run.out, "export DOC --to FILE")) << run.out;
}

}  // namespace
