// The save of host schematic libraries as Capture libraries: the value maps
// of the exporter, and `quorin export` as a user runs it, checked by reading
// the written file back with the record model, with python3-olefile and by
// importing it again with `quorin import`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "PergolaTestHelper.h"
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

// The system's python3 (python3-olefile is installed for it). Every storage and stream of the compound file (with its size, read to its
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
    const std::string scriptFile = path + ".list.py";
    std::ofstream(scriptFile) << script;
    std::string out;
    if (FILE* p = ::popen(("/usr/bin/python3 '" + scriptFile + "' '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        const int status = ::pclose(p);
        if (status != 0) out = "python3-olefile failed: " + out;
    }
    fs::remove(scriptFile);
    return out;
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
    const std::string scriptFile = path + ".shape.py";
    std::ofstream(scriptFile) << script;
    std::string out;
    if (FILE* p = ::popen(("/usr/bin/python3 '" + scriptFile + "' '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        if (::pclose(p) != 0) out = "python3-olefile failed: " + out;
    }
    fs::remove(scriptFile);
    return out;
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
    // The dump without its first line (the library's path), the component SHIFTED and font
    // sizes: a body is moved so that its top-left corner is the origin, and
    // the stored font height is read with 72 and written with 95 points per
    // inch, so a size shrinks on each way round.
    static std::string Comparable(const std::string& dump, const std::string& name) {
        std::string text = std::regex_replace(dump.substr(dump.find('\n') + 1), std::regex(name), "<library>");
        text = std::regex_replace(text, std::regex("(Courier New) [0-9]+"), "$1 <size>");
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
    EXPECT_EQ(Comparable(after, "Mixed2_Library"), Comparable(before, "Mixed_Library")) << after;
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
    auto dump = [](const std::string& path) {
        TDboDesign d(path);
        EXPECT_TRUE(d.Load(false)) << path;
        TDumpWriter writer;
        d.Dump(writer);
        // The save times differ when the two exports fall in two seconds.
        return std::regex_replace(writer.Text(), std::regex("<(Time[12]?|Date|lTime|hTime)>[0-9-]+</"), "<$1><t></");
    };
    EXPECT_EQ(dump(a), dump(b));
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

TEST_F(PergolaExport, HelpNamesTheCommand) {
    const pgtest::Outcome run = quorin_.Run({"--help"});
    EXPECT_TRUE(Contains(run.out, "export DOC --to FILE")) << run.out;
}

}  // namespace
