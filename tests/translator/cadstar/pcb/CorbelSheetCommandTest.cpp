// Corbel schematic designs as a user imports them: `quorin import` of a
// CADSTAR schematic design archive, then `quorin dump` of each sheet; the
// translation's steps as the user sees them, every translation message
// counted by its kind, the refusal of a parts library given alone, and the
// real designs imported whole.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "CorbelTestSupport.h"
#include "CsModelDump.h"
#include "CsSchDesignArchive.h"
#include "CsSchDesignTranslate.h"
#include "RealData.h"
#include "SheetNetlist.h"

namespace {

using namespace corbeltest;

class CorbelSheetCommand : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    std::string Dump(const std::string& document) {
        const Outcome dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << document << dump.err;
        return dump.out;
    }
    // `quorin import` of a work copy of the fixture named as.
    Outcome Import(const std::string& fixture, const std::string& as, bool progress = false) {
        std::vector<std::string> args = {"import", WorkCopy(Fixture(fixture), as), "--out", out_};
        if (progress) args.push_back("--progress");
        return Quorin(args);
    }
    std::string out_;
};

// Lines of a sheet dump that begin with the object kind (not its children).
size_t TopLevel(const std::string& dump, const std::string& kind) {
    size_t n = 0;
    for (const std::string& line : LinesWith(dump, kind + " "))
        if (line.rfind(kind + " ", 0) == 0) ++n;
    return n;
}

// The number of lines of a dump that hold every one of parts.
size_t LinesWithAll(const std::string& dump, const std::vector<std::string>& parts) {
    size_t n = 0;
    for (const std::string& line : LinesWith(dump, parts.front())) {
        bool all = true;
        for (const std::string& p : parts) all = all && Contains(line, p);
        n += all;
    }
    return n;
}

TEST_F(CorbelSheetCommand, EverySheetBecomesASavedSheetWithItsComponentsAndWires) {
    const std::string source = WorkCopy(Fixture("sch_sheets_wires.csa"), "d.csa");
    const Outcome run = Quorin({"import", source, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported d.PrjPcb/";
    // "A.1" keeps its dot, "A/1" and "../up" stay inside the folder, and no
    // sheet replaces another.
    for (const char* name : {"Main.SchDoc", "Sub.SchDoc", "A.1.SchDoc", "A_1.SchDoc", "_._up.SchDoc"}) {
        EXPECT_TRUE(Contains(run.out, "  Document: " + folder + name + "\n")) << run.out;
        EXPECT_TRUE(Exists(folder + name)) << name;
    }
    EXPECT_FALSE(Exists(out_ + "up.SchDoc"));
    EXPECT_TRUE(Contains(ReadFile(folder + "d.PrjPcb"), "Main.SchDoc"));

    const std::string main = Dump(folder + "Main.SchDoc");
    EXPECT_TRUE(Contains(main, "UseCustomSheet=True CustomX=1000mil CustomY=500mil")) << main;
    const std::vector<std::string> components = LinesWith(main, "Component Location=");
    ASSERT_EQ(components.size(), 2u) << main;
    EXPECT_TRUE(Contains(components[0], "Location=(100mil,100mil) LibReference=\"RESISTOR_0805\"")) << components[0];
    EXPECT_TRUE(Contains(components[1], "Location=(200mil,100mil)")) << components[1];
    EXPECT_TRUE(Contains(main, "Name=\"Designator\" Text=\"R1\"")) << main;
    EXPECT_TRUE(Contains(main, "Name=\"Designator\" Text=\"R2\"")) << main;
    // Terminals placed relative to the symbol origin.
    EXPECT_TRUE(Contains(main, "Pin Location=(110mil,100mil) Name=\"\" Designator=\"2\"")) << main;
    // The wire runs from R1 pin 2 to R2 pin 1 along its path, the repeated
    // point once.
    const std::vector<std::string> wires = LinesWith(main, "Wire ");
    ASSERT_EQ(wires.size(), 1u) << main;
    EXPECT_TRUE(Contains(wires[0], "Vertices=[(110mil,100mil) (150mil,100mil) (200mil,100mil)]")) << wires[0];

    // The bad records of the second sheet are logged in the sections of
    // their symbols and nets; the component with a missing part still comes
    // in under its symbol name.
    const std::string sub = Dump(folder + "Sub.SchDoc");
    EXPECT_EQ(TopLevel(sub, "Component"), 1u) << sub;
    EXPECT_TRUE(Contains(sub, "LibReference=\"RES\"")) << sub;
    EXPECT_EQ(TopLevel(sub, "Wire"), 0u) << sub;
    const std::string log = ReadFile(folder + "d.LOG");
    auto section = [&](const std::string& name) {
        const size_t at = log.find("Section : " + name + "\r\n");
        return at == std::string::npos ? std::string() : log.substr(at, log.find("EndSection", at) - at);
    };
    EXPECT_TRUE(Contains(section("Translate symbol \"SI3\""), "Part ref \"PA9\" not found")) << log;
    EXPECT_TRUE(Contains(section("Translate symbol \"SI4\""), "Symbol \"SY9\" of SI4 not found")) << log;
    EXPECT_TRUE(Contains(section("Translate Net \"\""), "Wire of net N2 from P1 to P3 has no drawable path")) << log;
    // Nothing is said of what came in whole.
    EXPECT_FALSE(Contains(log, "Translate symbol \"SI1\"")) << log;
    EXPECT_FALSE(Contains(log, "Translate symbol \"SI2\"")) << log;
}

// What a placed symbol brings: its drawing and pins along its lines, its
// designator and value where the archive puts them, its turn; global
// signals as power objects; the sheet's own texts and figures.
TEST_F(CorbelSheetCommand, SymbolsBringTheirDrawingAndGlobalSignalsBecomePowerObjects) {
    const std::string source = WorkCopy(Fixture("sch_sheet_objects.csa"), "o.csa");
    const Outcome run = Quorin({"import", source, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported o.PrjPcb/";
    const std::string main = Dump(folder + "Main.SchDoc");
    EXPECT_EQ(TopLevel(main, "Component"), 6u) << main;
    const struct {
        const char* what;
        std::vector<std::string> parts;
        size_t count;
    } cases[] = {
        // R1's pins start at the far ends of the lines drawn to its terminals.
        {"pin 1", {"Pin Location=(110mil,100mil)", "Designator=\"1\"", "PinLength=10mil", "Orientation=2"}, 1},
        {"pin 2", {"Pin Location=(130mil,100mil)", "Designator=\"2\"", "PinLength=10mil", "Orientation=0"}, 1},
        {"pin line", {"Line Location=(110mil,100mil)", "Corner=(100mil,100mil)"}, 1},
        {"body", {"Polygon ", "Vertices=[(110mil,98mil) (130mil,98mil) (130mil,102mil) (110mil,102mil)]"}, 1},
        // R2 is turned a quarter: its first pin points down at its terminal.
        {"turned pin", {"Pin Location=(200mil,110mil)", "Designator=\"1\"", "Orientation=3"}, 1},
        {"designator", {"Name=\"Designator\" Text=\"R1\"", "Location=(100mil,110mil)"}, 1},
        {"value", {"Name=\"VALUE\" Text=\"10k\"", "Location=(100mil,90mil)", "IsHidden=False"}, 1},
        {"other attribute", {"Name=\"Tolerance\" Text=\"1%\"", "IsHidden=True"}, 1},
        {"comment", {"Name=\"Comment\" Text=\"=VALUE\""}, 1},
        // A gated part: every gate a part, the named one current; its pins
        // numbered from the instance, else from the part's pins of the gate.
        {"gated part", {"Component Location=(500mil,100mil)", "LibReference=\"NAND\"",
                        "ComponentDescription=\"Quad NAND\"", "PartCount=3", "CurrentPartID=2"}, 1},
        {"numbered by instance", {"Pin ", "Name=\"OUT\" Designator=\"3\"", "ShowName=True ShowDesignator=True",
                                  "OwnerPartId=2"}, 1},
        {"signal pin", {"Pin ", "Designator=\"4\"", "IsHidden=True", "ShowName=False ShowDesignator=False", "Electrical=7",
                        "HiddenNetName=\"GND\"", "OwnerPartId=2"}, 1},
        {"other gate's pin", {"Pin ", "Name=\"\\\\A\"", "Designator=\"IN1\"", "OwnerPartId=1"}, 1},
        {"package", {"Parameter ", "Name=\"PACKAGE\" Text=\"DIP14\"", "IsHidden=True"}, 1},
        {"footprint", {"Implementation ", "ModelName=\"DIP14\"", "ModelType=\"PCBLIB\""}, 1},
        {"description is no parameter", {"Name=\"(PartDescription)\""}, 0},
        // Connector pins: one part per pin of the part, the instance's pin
        // current (by its pin number, or its pin name); the pins named by
        // the part's pins.
        {"connector by number", {"Component Location=(0mil,200mil)", "LibReference=\"HEADER_4\"", "PartCount=4",
                                 "CurrentPartID=3"}, 1},
        {"connector by name", {"Component Location=(0mil,300mil)", "PartCount=4", "CurrentPartID=2"}, 1},
        {"connector pin names", {"Pin Location=(0mil,300mil)", "Designator=\"B\"", "OwnerPartId=2"}, 1},
        {"connector pin numbers", {"Pin Location=(0mil,200mil)", "Designator=\"4\"", "OwnerPartId=4"}, 1},
        {"connector without its pin", {"Component Location=(0mil,400mil)"}, 0},
        // A signal reference: drawing of kind 2 named after its symbol.
        {"signal reference", {"Component Location=(300mil,300mil)", "LibReference=\"SIGREF (A)\"",
                              "ComponentKind=2"}, 1},
        {"signal reference pin", {"Pin Location=(310mil,300mil)", "ShowName=False ShowDesignator=False"}, 1},
        {"power", {"PowerObject ", "Text=\"GND\"", "Location=(100mil,50mil)", "Orientation=3"}, 1},
        // A code without a font is Courier New, of 0.166 of its height in mils.
        {"sheet name", {"Label ", "Text=\"=DocumentName\"", "Location=(50mil,250mil)", "(Courier New 17)"}, 1},
        {"font of a code", {"Label ", "Text=\"Every sheet\"", "(Arial 8)"}, 1},
        {"every sheet", {"Label ", "Text=\"Every sheet\""}, 1},
        {"sheet line", {"Line Location=(100mil,0mil)", "Corner=(0mil,0mil)"}, 1},
        // Display colours (0x00BBGGRR): symbol outlines, pins and names; sheet
        // figures by line code; wires by net code; junctions, signal names
        // and global signals; the background.
        {"outline colour", {"Line Location=(110mil,100mil)", "Color=0x0000FF"}, 1},
        {"pin colour", {"Pin Location=(110mil,100mil)", "Color=0xFF0000"}, 1},
        {"name colour", {"Name=\"Designator\" Text=\"R1\"", "Color=0x00FF00"}, 1},
        {"sheet figure colour", {"Line Location=(100mil,0mil)", "Color=0xFF0000"}, 1},
        {"wire of a coloured code", {"Wire ", "Vertices=[(140mil,100mil) (200mil,100mil)]", "Color=0x00FF00"}, 1},
        {"wire of the default", {"Wire ", "Vertices=[(100mil,100mil) (100mil,50mil)]", "Color=0x0000FF"}, 1},
        {"junction colour", {"Junction ", "Color=0xFF0000"}, 1},
        {"signal name colour", {"NetLabel ", "Text=\"OUT\"", "Color=0x0000FF"}, 1},
        {"global signal colour", {"PowerObject ", "Color=0x00FF00"}, 1},
        {"background", {"Document ", "Color=0x302010", "AreaColor=0x302010"}, 1},
        // Wires end at the pins' connection points, also of the turned one.
        {"wire to power", {"Wire ", "Vertices=[(100mil,100mil) (100mil,50mil)]"}, 1},
        {"wire to turned", {"Wire ", "Vertices=[(140mil,100mil) (200mil,100mil)]"}, 1},
        // Junctions and dangling ends are wire ends; a junction is drawn.
        {"wire to junction", {"Wire ", "Vertices=[(200mil,140mil) (200mil,200mil)]"}, 1},
        {"wire to dangling end", {"Wire ", "Vertices=[(200mil,200mil) (300mil,200mil)]"}, 1},
        {"junction", {"Junction ", "Location=(200mil,200mil)"}, 1},
        {"all junctions", {"Junction "}, 1},
        // One label per group of joined nodes: at the first node of two
        // joined pins, at the first junction or dangling end of a group that
        // has one; none for the group of a global signal's pin.
        {"label at pin", {"NetLabel ", "Location=(140mil,100mil)", "Text=\"OUT\""}, 1},
        {"label at dangling end", {"NetLabel ", "Location=(300mil,200mil)", "Text=\"\\\\N\\\\E\\\\G\""}, 1},
        {"all labels", {"NetLabel "}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesWithAll(main, c.parts), c.count) << c.what << "\n" << main;
    EXPECT_FALSE(Contains(main, "nameless")) << main;
    EXPECT_FALSE(Contains(main, "Text=\"VCC\"")) << main;
    // The frames: a template object on each sheet holding its document
    // symbols (those on every sheet first, the scaled one twice as long),
    // copied into the sheet's template document beside it.
    EXPECT_EQ(TopLevel(main, "Template"), 1u) << main;
    EXPECT_TRUE(Contains(main, "TemplateFileName=\"Main_template.SchDoc\"")) << main;
    EXPECT_TRUE(Contains(main, "ShowTemplateGraphics=True")) << main;
    const std::string mainFrame = Dump(folder + "Main_template.SchDoc");
    EXPECT_EQ(TopLevel(mainFrame, "Component"), 2u) << mainFrame;
    EXPECT_TRUE(Contains(mainFrame, "Line Location=(0mil,100mil) Corner=(0mil,0mil)")) << mainFrame;
    EXPECT_TRUE(Contains(mainFrame, "Line Location=(100mil,200mil) Corner=(100mil,0mil)")) << mainFrame;
    EXPECT_TRUE(Contains(mainFrame, "ComponentKind=2")) << mainFrame;
    EXPECT_FALSE(Contains(ReadFile(folder + "o.PrjPcb"), "_template")) << "templates stay out of the project";
    const std::string otherFrame = Dump(folder + "Other_template.SchDoc");
    EXPECT_EQ(TopLevel(otherFrame, "Component"), 1u) << otherFrame;
    EXPECT_TRUE(Contains(otherFrame, "Line Location=(0mil,100mil) Corner=(0mil,0mil)")) << otherFrame;

    const std::string other = Dump(folder + "Other.SchDoc");
    EXPECT_TRUE(Contains(other, "Text=\"Every sheet\"")) << other;
    // A lone junction of a numbered net: drawn, and labelled with the number.
    EXPECT_EQ(TopLevel(other, "Junction"), 1u) << other;
    EXPECT_TRUE(Contains(other, "Text=\"7\"")) << other;
    EXPECT_FALSE(Contains(other, "DocumentName")) << other;
    const std::string log = ReadFile(folder + "o.LOG");
    EXPECT_TRUE(Contains(log, "Unable to translate - symbol has more than 1 pin")) << log;
    EXPECT_TRUE(Contains(log, "Text code \"TC9\" not found")) << log;
    EXPECT_TRUE(Contains(log, "Symbol ref \"MISSINGSYM\" not found")) << log;
    EXPECT_TRUE(Contains(log, "Connector pin name not found")) << log;
}

// Figures and texts drawn as the archive draws them: arcs and semicircles
// from the previous point (a clockwise one as the anticlockwise arc from its
// end), hatched shapes and their cut-outs as open shapes, a solid holding an
// arc as its lines and arcs, other solids as filled polygons; a text of
// several lines as one label a line, stacked by the code's height and the
// inter-line gap (empty lines keep their place), aligned as a block and
// turned about its anchor.
TEST_F(CorbelSheetCommand, FiguresDrawTheirArcsAndTextsOfSeveralLinesStack) {
    const std::string source = WorkCopy(Fixture("sch_figures_texts.csa"), "f.csa");
    const Outcome run = Quorin({"import", source, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported f.PrjPcb/";
    const std::string main = Dump(folder + "Main.SchDoc");
    const char* const expected[] = {
        // FG1: an anticlockwise arc about (100, 0) from (0, 0) to (200, 0), then a line.
        "Arc Location=(100mil,0mil) Radius=100mil StartAngle=180 EndAngle=0",
        "Line Location=(200mil,100mil) Corner=(200mil,0mil)",
        // FG2: a clockwise semicircle from (300, 0) to (500, 0).
        "Arc Location=(400mil,0mil) Radius=100mil StartAngle=0 EndAngle=180",
        // FG3: the hatched triangle and its cut-out, as lines.
        "Line Location=(100mil,200mil) Corner=(0mil,200mil)",
        "Line Location=(0mil,200mil) Corner=(100mil,300mil)",
        "Line Location=(20mil,210mil) Corner=(10mil,210mil)",
        "Line Location=(20mil,220mil) Corner=(20mil,210mil)",
        // FG4: a solid with a clockwise arc about (300, 250).
        "Arc Location=(300mil,250mil) Radius=50mil StartAngle=90 EndAngle=270",
        "Line Location=(200mil,200mil) Corner=(300mil,300mil)",
        // FG5: a solid of straight edges.
        "Vertices=[(400mil,200mil) (500mil,200mil) (500mil,300mil)]",
        // TX1: 100 mil lines 151 mil apart (1 mil line width + 50 % of the height).
        "Label Location=(600mil,100mil) Text=\"fourth\" Orientation=0",
        "Label Location=(600mil,402mil) Text=\"second\" Orientation=0",
        "Label Location=(600mil,553mil) Text=\"first\" Orientation=0",
        // TX2: aligned top left, then a quarter turn about its anchor (800, 100).
        "Label Location=(1051mil,100mil) Text=\"two\" Orientation=1",
        "Label Location=(900mil,100mil) Text=\"one\" Orientation=1",
    };
    for (const char* line : expected) EXPECT_TRUE(Contains(main, line)) << line << "\n" << main;
    EXPECT_EQ(TopLevel(main, "Arc"), 3u) << main;
    EXPECT_EQ(TopLevel(main, "Line"), 8u) << main;
    EXPECT_EQ(TopLevel(main, "Polygon"), 1u) << "only the straight solid is filled\n" << main;
    EXPECT_TRUE(Contains(main, "IsSolid=True")) << main;
    EXPECT_EQ(TopLevel(main, "Label"), 5u) << "no label for the empty line\n" << main;
    const std::string log = ReadFile(folder + "f.LOG");
    EXPECT_TRUE(Contains(log, "Translate hatched shape as open shape")) << log;
    EXPECT_TRUE(Contains(log, "Translate cutout as open shape")) << log;
}

// Blocks: one naming a child sheet becomes a sheet symbol with an entry per
// terminal (named by its net, on the side the terminal faces) and wires
// from the edge to terminals off it; one naming its parent, ports.
TEST_F(CorbelSheetCommand, BlocksBecomeSheetSymbolsAndPorts) {
    const std::string source = WorkCopy(Fixture("sch_blocks.csa"), "b.csa");
    const Outcome run = Quorin({"import", source, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported b.PrjPcb/";
    const std::string top = Dump(folder + "Top.SchDoc");
    EXPECT_EQ(TopLevel(top, "SheetSymbol"), 1u) << top;
    const struct {
        const char* what;
        std::vector<std::string> parts;
        size_t count;
    } cases[] = {
        {"symbol", {"SheetSymbol ", "Location=(100mil,200mil)", "XSize=200mil", "YSize=100mil"}, 1},
        {"file name", {"SheetFileName ", "Text=\"Sub.SchDoc\""}, 1},
        {"left entry", {"SheetEntry ", "Name=\"IN\"", "Side=0", "DistanceFromTop=20mil"}, 1},
        {"right entry", {"SheetEntry ", "Name=\"OUT\"", "Side=1", "DistanceFromTop=50mil"}, 1},
        {"bottom entry", {"SheetEntry ", "Name=\"\"", "Side=3", "DistanceFromTop=100mil"}, 1},
        // The terminal on the edge has no wire; the others one from the edge.
        {"wire right", {"Wire ", "Vertices=[(300mil,150mil) (350mil,150mil)]"}, 1},
        {"wire below", {"Wire ", "Vertices=[(200mil,100mil) (200mil,50mil)]"}, 1},
        {"net wire", {"Wire ", "Vertices=[(350mil,150mil) (400mil,150mil)]"}, 1},
        {"all wires", {"Wire "}, 4},
        // Buses: the one with a known code and two segments; its terminals
        // as an entry (one segment) and a bent wire.
        {"bus", {"Bus ", "Vertices=[(500mil,100mil) (500mil,300mil) (600mil,300mil)]"}, 1},
        {"all buses", {"Bus "}, 1},
        {"bus entry", {"BusEntry ", "Location=(500mil,200mil)", "Corner=(520mil,220mil)"}, 1},
        {"all bus entries", {"BusEntry "}, 1},
        {"bent bus terminal", {"Wire ", "Vertices=[(500mil,150mil) (520mil,150mil) (520mil,130mil)]"}, 1},
        // The block's other figure is drawn on its sheet.
        {"figure", {"Line Location=(130mil,120mil)", "Corner=(120mil,120mil)"}, 1},
        {"label of block terminal", {"NetLabel ", "Location=(100mil,180mil)", "Text=\"IN\""}, 1},
        {"label at junction", {"NetLabel ", "Location=(400mil,150mil)", "Text=\"OUT\""}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesWithAll(top, c.parts), c.count) << c.what << "\n" << top;
    const std::string sub = Dump(folder + "Sub.SchDoc");
    EXPECT_EQ(LinesWith(sub, "Port ").size(), 1u) << sub;
    EXPECT_TRUE(Contains(sub, "Location=(50mil,50mil) Name=\"IN\"")) << sub;
    EXPECT_EQ(TopLevel(sub, "SheetSymbol"), 0u) << sub;

    const std::string log = ReadFile(folder + "b.LOG");
    const struct {
        const char* block;
        const char* message;
    } refused[] = {
        {"BK3", "Ignore block - No child or parent link"},
        {"BK4", "Sheet \"S7\" not found"},
        {"BK5", "Could not find the block outline"},
    };
    for (const auto& r : refused) {
        const size_t at = log.find(std::string("Section : Translate block \"") + r.block + "\"");
        ASSERT_NE(at, std::string::npos) << r.block << "\n" << log;
        EXPECT_TRUE(Contains(log.substr(at, log.find("EndSection", at) - at), r.message)) << r.block << "\n" << log;
    }
    EXPECT_FALSE(Contains(log, "Translate block \"BK1\"")) << log;
    EXPECT_FALSE(Contains(log, "Translate block \"BK2\"")) << log;
}

// A sheet is as large as its design area of two corners, grown to hold its
// objects; without such an area it is as large as its objects reach.
TEST_F(CorbelSheetCommand, SheetsAreSizedFromTheirAreaAndTheirObjects) {
    const struct {
        const char* area;
        const char* size;
    } cases[] = {
        {"(DESIGNAREA (PT 0 0) (PT 5080000 254000))", "CustomX=2000mil CustomY=1050mil"},
        {"(DESIGNAREA (PT 0 0) (PT 254000 127000) (PT 5080000 254000))", "CustomX=1100mil CustomY=1050mil"},
        {"(DESIGNAREA)", "CustomX=1100mil CustomY=1050mil"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "area" + std::to_string(++n);
        const std::string path = work_ + name + ".csa";
        WriteFile(path, std::string("(CADSTARSCM (HEADER (FORMAT DESIGN 2 17) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n"
                                    " (ASSIGNMENTS (CODEDEFS (LINECODE LC1 \"Thin\" 2540)) (SETTINGS ") +
                            c.area +
                            "))\n (LIBRARY) (SHEETS (SHEET S1 \"One\"))\n"
                            " (SCHEMATIC (FIGURE F1 LC1 S1 (OPENSHAPE (PT 254000 254000) (PT 2794000 2667000)))))\n");
        const Outcome run = Quorin({"import", path, "--out", out_});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string one = Dump(out_ + "Imported " + name + ".PrjPcb/One.SchDoc");
        EXPECT_TRUE(Contains(one, "UseCustomSheet=True " + std::string(c.size))) << c.area << "\n" << one;
    }
}

// The entry side of a terminal about an outline (100, 100)-(300, 200).
TEST(CorbelEntrySide, TheSideATerminalFaces) {
    const struct {
        int32_t x, y, side;
    } cases[] = {
        {100, 180, 0}, {300, 150, 1}, {350, 150, 1}, {200, 200, 2}, {290, 199, 2},
        {200, 50, 3},  {200, 150, 2}, {110, 101, 3}, {50, 150, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(EntrySide(c.x, c.y, 100, 100, 300, 200), c.side) << c.x << "," << c.y;
}

// The real four-sheet design: each sheet gets the symbols the archive places
// on it, one wire per connection drawn along a path on it, and at most one
// wire per connection on it (a straight one between terminals has no path).
TEST_F(CorbelSheetCommand, TheRealDesignImportsOneSheetPerSheetWithItsSymbolsAndWires) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string source = RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa");
    const std::string text = ReadFile(source);
    ASSERT_FALSE(text.empty());
    std::map<std::string, std::string> sheetNames;  // id -> name
    std::vector<std::string> order;
    std::map<std::string, size_t> symbols, conns, paths;
    const std::regex sheet(R"x(\(SHEET (\S+) "([^"]*)"\))x"), symbol(R"x(\n  \(SYMBOL \S+ \S+ (\S+) )x"),
        conn(R"x(\(CONN \S+ \S+ \S+ ([^\s)]+)(\)?))x");
    for (std::sregex_iterator i(text.begin(), text.end(), sheet), e; i != e; ++i) {
        sheetNames[(*i)[1]] = (*i)[2];
        order.push_back((*i)[1]);
    }
    // A symbol of a global signal is a power object, every other a component.
    std::map<std::string, size_t> powers;
    for (std::sregex_iterator i(text.begin(), text.end(), symbol), e; i != e; ++i) {
        const size_t at = static_cast<size_t>(i->position(0)) + 1;
        const std::string record = text.substr(at, text.find("\n  (", at) - at);
        ++(record.find("(GLOBALSIGNAL ") != std::string::npos ? powers : symbols)[(*i)[1]];
    }
    for (std::sregex_iterator i(text.begin(), text.end(), conn), e; i != e; ++i) {
        ++conns[(*i)[1]];
        if ((*i)[2].length() == 0) ++paths[(*i)[1]];
    }
    ASSERT_EQ(order.size(), 4u);
    // Blocks with a child sheet, by the sheet they are drawn on.
    std::map<std::string, size_t> blocks;
    const std::regex block(R"x(\n  \(BLOCK \S+\s+\(CHILD \S+\) (\S+))x");
    for (std::sregex_iterator i(text.begin(), text.end(), block), e; i != e; ++i) ++blocks[(*i)[1]];
    ASSERT_EQ(blocks.size(), 1u);

    const Outcome run = Quorin({"import", WorkCopy(source, "cc.csa"), "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    size_t placed = 0, total = 0;
    for (const std::string& id : order) {
        const std::string dump = Dump(out_ + "Imported cc.PrjPcb/" + sheetNames[id] + ".SchDoc");
        EXPECT_EQ(TopLevel(dump, "Component"), symbols[id]) << sheetNames[id];
        EXPECT_EQ(TopLevel(dump, "PowerObject"), powers[id]) << sheetNames[id];
        // Every connection is drawn (block entries add wires of their own).
        EXPECT_GE(TopLevel(dump, "Wire"), conns[id]) << sheetNames[id];
        EXPECT_GE(conns[id], paths[id]) << sheetNames[id];
        EXPECT_EQ(TopLevel(dump, "SheetSymbol"), blocks[id]) << sheetNames[id];
        placed += TopLevel(dump, "Component");
        total += symbols[id];
    }
    EXPECT_EQ(placed, total);
    EXPECT_EQ(total, 59u);
    EXPECT_FALSE(Contains(ReadFile(out_ + "Imported cc.PrjPcb/cc.LOG"), "no drawable path"));
}

// The lines of a saved log that are errors and warnings, and the counts the
// import's summary line gives.
struct TLogCounts {
    std::vector<std::string> Errors, Warnings;
    long SummaryErrors = -1, SummaryWarnings = -1;
};
TLogCounts CountsOf(const std::string& log, const std::string& out) {
    TLogCounts c;
    const std::regex error(R"(^\s*Error\s+: )"), warning(R"(^\s*Warning\s+: )");
    for (const std::string& line : LinesWith(log, " : ")) {
        if (std::regex_search(line, error)) c.Errors.push_back(line);
        if (std::regex_search(line, warning)) c.Warnings.push_back(line);
    }
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Errors: (\d+), warnings: (\d+))"))) {
        c.SummaryErrors = std::stol(m[1]);
        c.SummaryWarnings = std::stol(m[2]);
    }
    return c;
}
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (Contains(l, part)) return true;
    return false;
}

// The translation runs its seven steps over the whole design, each named
// in the status bar, between making every sheet document and saving them.
TEST_F(CorbelSheetCommand, TheStepsOfTheTranslationAreShownInOrder) {
    const struct {
        const char* fixture;
        std::vector<std::string> status;  // in this order, among others
        std::vector<std::string> absent;
    } cases[] = {
        {"sch_sheet_objects.csa",
         {"Create Schematic Document: Main.SchDoc", "Create Schematic Document: Other.SchDoc", "Translate Doc Symbols...",
          "Translate Connectors...", "Translate Components...", "Translate Text...", "Translate Figures...",
          "Translate Nets...", "Save Schematic Document: Main.SchDoc", "Save Schematic Document: Other.SchDoc"},
         // No block and no bus: those steps say nothing.
         {"Translate Blocks...", "Translate Buses..."}},
        {"sch_blocks.csa",
         {"Create Schematic Document: Top.SchDoc", "Create Schematic Document: Sub.SchDoc", "Translate Blocks...",
          "Translate Doc Symbols...", "Translate Nets...", "Save Schematic Document: Top.SchDoc"},
         {"Translate Connectors..."}},
    };
    for (const auto& c : cases) {
        const Outcome run = Import(c.fixture, std::string("s_") + c.fixture, true);
        ASSERT_EQ(run.exitCode, 0) << c.fixture << run.out << run.err;
        const std::vector<std::string> status = StatusLines(run.out);
        auto from = status.begin();
        for (const std::string& wanted : c.status) {
            const auto found = std::find(from, status.end(), wanted);
            EXPECT_NE(found, status.end()) << c.fixture << ": \"" << wanted << "\" not in its place\n" << run.out;
            if (found != status.end()) from = found + 1;
        }
        for (const std::string& no : c.absent)
            EXPECT_EQ(std::count(status.begin(), status.end(), no), 0) << c.fixture << ": " << no;
    }
}

// A design's library holds the symbols its instances use, under the
// alternate they were placed with: a gate whose definition names the symbol
// without that alternate is drawn with it, and only a name that no symbol
// has is "not found".
TEST_F(CorbelSheetCommand, GatesFindTheirSymbolsUnderAnotherAlternate) {
    const Outcome run = Import("sch_gate_alternates.csa", "g.csa");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported g.PrjPcb/";
    const std::string main = Dump(folder + "Main.SchDoc");
    EXPECT_EQ(TopLevel(main, "Component"), 3u) << main;
    // Q1: the three pins of MFET (TOP); U1: gate A drawn by the first EMIF
    // (two pins), the gate it shows by its own symbol EMIF (WIDE) (three).
    const struct {
        const char* what;
        std::vector<std::string> parts;
        size_t count;
    } cases[] = {
        {"Q1's pins", {"Pin Location=(", "OwnerPartId=1"}, 3 + 2},
        {"U1's shown gate", {"Pin Location=(", "OwnerPartId=2"}, 3},
        {"U1's other gate", {"Pin Location=(200mil,100mil)", "OwnerPartId=1"}, 1},
        {"U1's shown gate's far pin", {"Pin Location=(240mil,100mil)", "OwnerPartId=2"}, 1},
        {"U1", {"Component Location=(200mil,100mil)", "PartCount=2", "CurrentPartID=2"}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesWithAll(main, c.parts), c.count) << c.what << "\n" << main;
    const std::string log = ReadFile(folder + "g.LOG");
    EXPECT_FALSE(Contains(log, "Symbol ref \"MFET\"")) << log;
    EXPECT_FALSE(Contains(log, "Symbol ref \"EMIF\"")) << log;
    EXPECT_TRUE(Contains(log, "Symbol ref \"NOSUCH\" not found")) << log;
}

// Every message of a translation is counted by its kind: a thing dropped
// is an error, a change made or a detail left out a warning; the summary's
// counts are those of the log, whose lines keep their texts.
TEST_F(CorbelSheetCommand, TranslationMessagesAreCountedByTheirKind) {
    const struct {
        const char* fixture;
        const char* document;  // inside the project folder, to see the import made it
        std::vector<std::string> errors, warnings;
    } cases[] = {
        {"sch_sheet_objects.csa", "Main.SchDoc",
         {"Unable to translate - symbol has more than 1 pin", "Text code \"TC9\" not found",
          "Symbol ref \"MISSINGSYM\" not found", "Connector pin name not found"},
         {}},
        {"sch_figures_texts.csa", "Main.SchDoc", {}, {"Translate hatched shape as open shape"}},
        {"layout_components_nets.cpa", "k_layout_components_nets.PcbDoc",
         {"Footprint MISSING is not in the library: component not translated"}, {}},
        {"library_footprint.cpa", "k_library_footprint.PcbLib", {}, {"Use rectangular pad shape for diamond shape on pad"}},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("k_") + c.fixture;
        const Outcome run = Import(c.fixture, name);
        ASSERT_EQ(run.exitCode, 0) << c.fixture << run.out << run.err;
        const std::string base = std::filesystem::path(name).stem().string();
        const std::string folder = out_ + "Imported " + base + ".PrjPcb/";
        EXPECT_TRUE(Exists(folder + c.document)) << c.fixture << run.out;
        const std::string log = ReadFile(folder + base + ".LOG");
        const TLogCounts counts = CountsOf(log, run.out);
        for (const std::string& e : c.errors) EXPECT_TRUE(AnyContains(counts.Errors, e)) << c.fixture << ": " << e << "\n" << log;
        for (const std::string& w : c.warnings)
            EXPECT_TRUE(AnyContains(counts.Warnings, w)) << c.fixture << ": " << w << "\n" << log;
        EXPECT_EQ(counts.SummaryErrors, static_cast<long>(counts.Errors.size())) << c.fixture << run.out << log;
        EXPECT_EQ(counts.SummaryWarnings, static_cast<long>(counts.Warnings.size())) << c.fixture << run.out << log;
        EXPECT_GE(counts.Errors.size() + counts.Warnings.size(), c.errors.size() + c.warnings.size()) << c.fixture;
    }
}

// A design cut before its sheets imports nothing, and says so as an error.
TEST_F(CorbelSheetCommand, ADesignWithoutSheetsSaysNothingWasImported) {
    const std::string whole = ReadFile(Fixture("sch_sheet_objects.csa"));
    WriteFile(work_ + "cut.csa", whole.substr(0, whole.find(" (SHEETS")));
    const Outcome run = Quorin({"import", work_ + "cut.csa", "--out", out_});
    const std::string log = ReadFile(out_ + "Imported cut.PrjPcb/cut.LOG");
    const TLogCounts counts = CountsOf(log, run.out);
    EXPECT_TRUE(AnyContains(counts.Errors, "The design has no sheet that can be read: nothing was imported"))
        << run.out << run.err << log;
    EXPECT_EQ(counts.SummaryErrors, static_cast<long>(counts.Errors.size())) << run.out;
    EXPECT_FALSE(Exists(out_ + "Imported cut.PrjPcb/Main.SchDoc"));
}

// A parts library alone has nothing to import: it says what it is and how
// it is imported.
TEST_F(CorbelSheetCommand, APartsLibraryAloneSaysHowItIsImported) {
    const Outcome run = Import("parts.lib", "alone.lib");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "is a CADSTAR parts library")) << run.err;
    EXPECT_TRUE(Contains(run.err, "CADSTAR Import Wizard")) << run.err;
    EXPECT_TRUE(Contains(run.err, "schematic symbol")) << run.err;
    EXPECT_TRUE(Contains(run.err, "footprint")) << run.err;
    EXPECT_FALSE(Exists(out_) && !std::filesystem::is_empty(out_));
}

// The shared real schematic designs: what each sheet holds by the file's own
// records arrives whole.

struct TSheetRecords {
    std::string Name;
    size_t Components = 0, Powers = 0, Conns = 0, Texts = 0, Blocks = 0;
};

// Counts the records of a design archive by the sheet they lie on: placed
// symbols (global signals apart), connections, sheet texts (those on every
// sheet counted on each) and blocks with a child sheet.
std::vector<TSheetRecords> CountRecords(const std::string& text) {
    std::vector<TSheetRecords> sheets;
    std::map<std::string, size_t> at;
    const std::regex sheet(R"x(\(SHEET (\S+) "([^"]*)"\))x");
    for (std::sregex_iterator i(text.begin(), text.end(), sheet), e; i != e; ++i) {
        at[(*i)[1]] = sheets.size();
        sheets.push_back({(*i)[2]});
    }
    auto on = [&](const std::string& id, size_t TSheetRecords::*field, size_t n = 1) {
        if (id == "ALL_SHEETS") {
            for (TSheetRecords& s : sheets) s.*field += n;
        } else if (at.count(id)) {
            sheets[at[id]].*field += n;
        }
    };
    const size_t body = text.find("\n (SCHEMATIC");
    if (body == std::string::npos) return sheets;
    const std::string schematic = text.substr(body);
    const std::regex symbol(R"x(\n  \(SYMBOL \S+ \S+ (\S+) )x"), conn(R"x(\(CONN \S+ \S+ \S+ ([^\s)]+))x"),
        texts(R"x(\n  \(TEXT \S+ "((?:[^"]|"")*)" \S+ (\S+) )x"), block(R"x(\n  \(BLOCK \S+\s+\(CHILD \S+\) (\S+))x");
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), symbol), e; i != e; ++i) {
        const size_t from = static_cast<size_t>(i->position(0)) + 1;
        const std::string record = schematic.substr(from, schematic.find("\n  (", from) - from);
        on((*i)[1], record.find("(GLOBALSIGNAL ") != std::string::npos ? &TSheetRecords::Powers
                                                                          : &TSheetRecords::Components);
    }
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), conn), e; i != e; ++i) on((*i)[1], &TSheetRecords::Conns);
    // A text of several lines (parted by "\\n") is a label a line.
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), texts), e; i != e; ++i) {
        const std::string value = (*i)[1];
        size_t lines = 1;
        for (size_t p = value.find("\\n"); p != std::string::npos; p = value.find("\\n", p + 2)) ++lines;
        on((*i)[2], &TSheetRecords::Texts, lines);
    }
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), block), e; i != e; ++i) on((*i)[1], &TSheetRecords::Blocks);
    return sheets;
}

// The nets a design archive lists: each NET's terminals as the pins they
// are ("<designator>.<pin>": the part's pin the instance numbers for the
// terminal, else the pin id itself; else the pin name the instance gives;
// else the part's pin of the instance's gate and terminal; else the
// terminal's number). Terminals of symbols that are no part (global
// signals, signal references) are no pins.
std::map<std::string, quorintest::NetMembers> ArchiveNets(const std::string& file) {
    std::map<std::string, quorintest::NetMembers> nets;
    TCsSchDesignArchive archive;
    if (!ParseArchiveFile(AnsiString(file), "CADSTARSCM", archive)) return nets;
    for (const auto& net : archive.Schematic.Nets) {
        quorintest::NetMembers& pins = nets[std::string(net->Id)];
        for (const auto& term : net->Terms) {
            const TCsSchCompInstance* placed = archive.Schematic.Instances.FindInstance(term->SymbolId);
            if (!placed || placed->IsGlobalSignal || placed->IsSignalRef || placed->CompName.empty()) continue;
            const TCsComponent* part = archive.PartDefs.FindComponent(placed->PartRef);
            std::string pin;
            const TCsComponentGateDefPin* partPin = nullptr;
            for (const auto& [t, id] : placed->PinNumbers)
                if (t == term->TerminalNumber) {
                    if (part) partPin = part->Definition.FindPinById(id);
                    if (!partPin) pin = std::to_string(id);
                }
            for (const auto& [t, name] : placed->PinNames)
                if (t == term->TerminalNumber && !partPin && pin.empty()) pin = std::string(name);
            if (!partPin && pin.empty() && part) partPin = part->Definition.FindPin(placed->GateName, term->TerminalNumber);
            if (partPin) pin = std::string(partPin->PinDisplayName());
            if (pin.empty()) pin = std::to_string(term->TerminalNumber);
            pins.insert(std::string(placed->CompName) + "." + pin);
        }
        if (pins.empty()) nets.erase(std::string(net->Id));
    }
    return nets;
}

TEST_F(CorbelSheetCommand, EveryRealDesignImportsWhole) {
    const std::filesystem::path folder = std::filesystem::path(QUORIN_REALDATA_DIR) / "cadstar";
    QUORIN_NEED_REALDATA(folder.string());
    std::vector<std::string> designs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".csa" && Contains(ReadFile(entry.path().string()), "(FORMAT DESIGN"))
            designs.push_back(entry.path().string());
    ASSERT_FALSE(designs.empty()) << folder.string();
    for (const std::string& design : designs) {
        const std::string text = ReadFile(design);
        const std::vector<TSheetRecords> sheets = CountRecords(text);
        ASSERT_FALSE(sheets.empty()) << design;
        const std::string base = "real" + std::to_string(&design - designs.data());
        const Outcome run = Quorin({"import", WorkCopy(design, base + ".csa"), "--out", out_});
        ASSERT_EQ(run.exitCode, 0) << design << run.out << run.err;
        const std::string project = out_ + "Imported " + base + ".PrjPcb/";
        const std::string log = ReadFile(project + base + ".LOG");
        size_t components = 0, wires = 0, labels = 0;
        for (const TSheetRecords& s : sheets) {
            const std::string dump = Dump(project + s.Name + ".SchDoc");
            EXPECT_EQ(TopLevel(dump, "Component"), s.Components) << design << ": " << s.Name;
            EXPECT_EQ(TopLevel(dump, "PowerObject"), s.Powers) << design << ": " << s.Name;
            EXPECT_EQ(TopLevel(dump, "SheetSymbol"), s.Blocks) << design << ": " << s.Name;
            // A connection is one wire (an entry of a sheet symbol adds its own).
            EXPECT_GE(TopLevel(dump, "Wire"), s.Conns) << design << ": " << s.Name;
            EXPECT_EQ(TopLevel(dump, "Label"), s.Texts) << design << ": " << s.Name;
            components += TopLevel(dump, "Component");
            wires += TopLevel(dump, "Wire");
            labels += TopLevel(dump, "Label");
        }
        EXPECT_FALSE(Contains(log, "not found")) << design << "\n" << log;
        EXPECT_FALSE(Contains(log, "no drawable path")) << design << "\n" << log;
        EXPECT_GT(components + wires + labels, 0u) << design;
        // The nets the saved sheets imply are the archive's own.
        std::vector<std::string> files;
        for (const TSheetRecords& s : sheets) files.push_back(project + s.Name + ".SchDoc");
        const quorintest::SheetNetlist saved = quorintest::NetlistOfSheets(files, quorintest::NetScope::Global);
        EXPECT_TRUE(saved.Notes.empty()) << design;
        const std::map<std::string, quorintest::NetMembers> listed = ArchiveNets(design);
        ASSERT_FALSE(listed.empty()) << design;
        const quorintest::NetlistComparison nets = quorintest::CompareNets(saved.Nets, listed);
        // Known and still open: each net named with the reason it differs.
        // (none open now: a design's entry names each such net with why)
        static const std::map<std::string, std::map<std::string, std::string>> open = {};
        const auto known = open.find(std::filesystem::path(design).filename().string());
        size_t expected = 0;
        for (const std::string& line : nets.Differences) {
            const std::string net = line.substr(4, line.find(' ', 4) - 4);
            const bool isKnown = known != open.end() && known->second.count(net);
            expected += isKnown;
            EXPECT_TRUE(isKnown) << design << ": " << line;
        }
        if (known != open.end()) {
            EXPECT_EQ(expected, known->second.size())
                << design << ": a known difference is gone; take it off the list\n" << nets.Report();
        }
        EXPECT_EQ(nets.Equal + expected, listed.size()) << design << "\n" << nets.Report();
    }
}

// A connector part whose pin count is far beyond every pin it names (a
// damaged file) is held near its pins, said in the log, and the import goes
// on; the count used to drive one part per pin up to it.
TEST_F(CorbelSheetCommand, AConnectorPinCountBeyondItsPinsIsHeld) {
    std::string text = ReadFile(Fixture("sch_sheet_objects.csa"));
    const size_t at = text.find("(MAXPIN 4)");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "(MAXPIN 2000000000)");
    const std::string source = WorkCopy(Fixture("sch_sheet_objects.csa"), "far.csa");
    std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
    const Outcome run = Quorin({"import", source, "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = ReadFile(out_ + "Imported far.PrjPcb/far.LOG");
    EXPECT_TRUE(Contains(log, "Warning : Connector part \"PA3\" has 2000000000 pins: held at 1026")) << log;
    EXPECT_EQ(TopLevel(Dump(out_ + "Imported far.PrjPcb/Main.SchDoc"), "Component"), 6u);
}

// Variant copies of a symbol (VSYMMASTER naming another symbol, at the
// master's place) are left out, counted by sheet; a master naming itself,
// and a copy whose master is not in the design, are placed; a net to a
// copy's pin still reaches the master's pin there.
TEST_F(CorbelSheetCommand, VariantCopiesOfSymbolsAreLeftOutAndCountedBySheet) {
    const Outcome run = Import("sch_variants.csa", "v.csa");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported v.PrjPcb/";
    const std::string log = ReadFile(folder + "v.LOG");
    const TLogCounts counts = CountsOf(log, run.out);
    for (const char* w : {"Sheet \"Main\": 2 variant copies of symbols (SYMBOL records with VSYMMASTER) left out: only "
                          "the master symbols, the design's default variant, are imported",
                          "Sheet \"Sub\": 1 variant copy of a symbol (a SYMBOL record with VSYMMASTER) left out: only "
                          "the master symbols, the design's default variant, are imported"})
        EXPECT_TRUE(AnyContains(counts.Warnings, w)) << w << "\n" << log;
    EXPECT_EQ(counts.SummaryWarnings, static_cast<long>(counts.Warnings.size())) << run.out << log;
    const struct {
        const char* sheet;
        std::map<std::string, size_t> designators;
    } sheets[] = {{"Main.SchDoc", {{"R1", 1}, {"R2", 1}}}, {"Sub.SchDoc", {{"R3", 1}, {"R4", 1}}}};
    for (const auto& sheet : sheets) {
        const std::string dump = Dump(folder + sheet.sheet);
        EXPECT_EQ(TopLevel(dump, "Component"), sheet.designators.size()) << sheet.sheet << "\n" << dump;
        for (const auto& [designator, n] : sheet.designators)
            EXPECT_EQ(LinesWithAll(dump, {"Name=\"Designator\"", "Text=\"" + designator + "\""}), n)
                << sheet.sheet << " " << designator << "\n" << dump;
        if (std::string(sheet.sheet) == "Main.SchDoc") {
            EXPECT_TRUE(Contains(dump, "Vertices=[(110mil,100mil) (200mil,100mil)]")) << dump;
        }
    }
}

}  // namespace
