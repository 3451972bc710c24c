// The save of a host project as a Capture design through `quorin export`:
// a design made by the record model is imported into a host project, that
// project is written as a design and imported again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "PergolaTestHelper.h"
#include "QuorinProgram.h"
#include "WinMessageBox.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Contains;
using pgtest::Count;

// Puts the wire at the end of WiresAndBuses, a list that wires share with buses. The order of the
// calls therefore fixes the indexes: the export test reads the T's wires at 0 to 2 and the
// labelled wire at 3. Junction stays 0 unless the caller passes a value.
TDboWire* AddWire(TDboDesign& d, TDboPage& page, int x1, int y1, int x2, int y2, uint8_t junction = 0) {
    auto* wire = new TDboWire(&d);
    wire->StartX = x1, wire->StartY = y1, wire->EndX = x2, wire->EndY = y2, wire->Junction = junction;
    page.WiresAndBuses.Add(wire);
    return wire;
}

// Adds the page to the view while it is still empty and hands it back for the caller to fill. The
// import names the sheet's file after the page, so page "A" comes back as A.SchDoc; the tests look
// sheets up by that name.
TDboPage* AddPage(TDboDesign& d, TDboViewDirEntry& view, const std::string& name) {
    auto* page = new TDboPage(&d);
    page->PageName = name;
    view.Schematics.AddPage(page);
    return page;
}

// Two pages: "A" with a T of wires and its junction, a wire with a net
// name, a bus with an entry and a bus name, and the resistor R1 of the
// library; "B" one wire.
void Sheets(TDboDesign& d) {
    // The library must be filled before the part below, which refers to its package "RES" and view
    // "RES.Normal" by name.
    pgtest::FillLib1(d);
    auto* view = new TDboViewDirEntry(&d);
    // The directory entry and its schematics each hold the view's name, so one literal sets both
    // and they cannot drift apart.
    view->Name = view->Schematics.ViewName = "SCHEMATIC1";
    d.AddView(view);
    TDboPage& a = *AddPage(d, *view, "A");
    // The three wires of the T share the point (30,30): one ends there from the left, one starts
    // there to the right and one comes in from (30,10). Just the first carries the junction value.
    AddWire(d, a, 10, 30, 30, 30, 2);
    AddWire(d, a, 30, 30, 50, 30);
    AddWire(d, a, 30, 10, 30, 30);
    TDboWire* named = AddWire(d, a, 10, 60, 90, 60);
    auto* label = named->Aliases.AddNew();
    // The alias sits at (40,60), on the wire that runs from (10,60) to (90,60).
    label->LocationX = 40, label->LocationY = 60, label->Name = "SIG";
    auto* bus = new TDboBus(&d);
    bus->StartX = 10, bus->StartY = 100, bus->EndX = 100, bus->EndY = 100;
    auto* busName = bus->Aliases.AddNew();
    busName->LocationX = 60, busName->LocationY = 100, busName->Name = "D[0..7]";
    a.WiresAndBuses.Add(bus);
    auto* entry = new TDboBusEntry(&d);
    // The entry starts at (40,100), inside the bus that runs from x 10 to x 100. That point is
    // where the export cuts the bus in two, so moving it changes the vertices expected at the end
    // of the first test.
    entry->StartX = 40, entry->StartY = 100, entry->EndX = 50, entry->EndY = 110;
    a.BusEntries.Add(entry);
    // The first import takes the ground from this symbol. It does not reach the exported design
    // through the project: there "GND_EARTH" is found when the host's templates hold the symbol
    // library, and is missing otherwise.
    auto* earth = new TDboPowerSymbol(&d);
    earth->ViewName = "GND_EARTH", earth->Right = 10, earth->Bottom = 14;
    pgtest::AddPin(d, *earth, "GND", 5, 0, 5, 0);
    d.AddSymbol(earth);
    auto* ground = new TDboPower(&d);
    ground->SymName = "GND_EARTH", ground->SetName("GND"), ground->LocationX = 300, ground->LocationY = 300;
    a.Powers.Add(ground);
    // Two ports that differ in name, place and rotation: "OUT" lies flat at x 500 and "DOWN" is
    // turned once at x 600. The round trip treats them differently, so the test expects them in
    // this order.
    for (int rotation : {0, 1}) {
        auto* port = new TDboPort(&d);
        port->SymName = "PORTRIGHT-R", port->SetName(rotation ? "DOWN" : "OUT");
        port->LocationX = static_cast<int16_t>(500 + 100 * rotation), port->LocationY = 300;
        port->SetRotation(rotation);
        a.Ports.Add(port);
    }
    auto* part = new TDboPart(&d);
    part->SrcPkg = "RES", part->ViewName = "RES.Normal";
    part->SetDesignator("R1"), part->SetValue("10k");
    part->LocationX = 200, part->LocationY = 200;
    a.PartsAndBlocks.Add(part);
    auto* block = new TDboHierarchicalBlock(&d);
    // The block points to its view by name. "CHILD" is added further down, which works because the
    // name is just text at this point.
    block->SetName("SUB"), block->SetImplementation("CHILD");
    block->LocationX = 400, block->LocationY = 100, block->Width = 60, block->Height = 40;
    auto* entryPin = new TDboPinScalar(&d);
    // Both ends of the pin are the same point, (0,10) within the block, which puts it on the left
    // edge of the 60 by 40 box.
    entryPin->PinName = "IN", entryPin->OffsetX = entryPin->EndX = 0, entryPin->OffsetY = entryPin->EndY = 10;
    block->Pins.Add(entryPin);
    a.PartsAndBlocks.Add(block);
    TDboPage& b = *AddPage(d, *view, "B");
    AddWire(d, b, 10, 10, 90, 10);
    auto* child = new TDboViewDirEntry(&d);
    child->Name = child->Schematics.ViewName = "CHILD";
    // A second view beside "SCHEMATIC1". The source design thus has two views with three pages,
    // while the export makes one view per sheet and gives three.
    d.AddView(child);
    AddWire(d, *AddPage(d, *child, "C"), 20, 20, 80, 20);
}

// The lines of a sheet's dump that name one kind of object, in order,
// without colours and fonts: host colours go through the record's table of
// 47 colours, and fonts are compared apart (their own test).
std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    // The two patterns cut the colour and the font out of a line before it is compared, so two
    // lines that differ in nothing else count as equal.
    return pgtest::DumpLines(dump, kind, {"Color=0x[0-9A-F]+ ", "FontId=[0-9]+ \\([^)]*\\) "});
}

// Every element of the compound file as python3-olefile lists it ("/" after
// a storage), each stream read to its end.
std::string OleElements(const std::string& path) {
    // The script lies next to the file it reads and is removed before the function returns, so it
    // does not stay behind among the test's output.
    const std::string script = path + ".py";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. Python
    // then finds the whole script; a named stream still open at the popen call could leave part of
    // it in the buffer.
    std::ofstream(script) << "import olefile,sys\n"
                             "o=olefile.OleFileIO(sys.argv[1])\n"
                             "for e in o.listdir(streams=True,storages=True):\n"
                             "    n='/'.join(e)\n"
                             "    if o.get_type(n)==olefile.STGTY_STREAM:\n"
                             "        assert len(o.openstream(n).read())==o.get_size(n)\n"
                             "        print(n)\n"
                             "    else: print(n+'/')\n";
    std::string out;
    // Standard error is joined to the output, so a Python traceback ends up in the returned text.
    // If the pipe cannot be opened, the result is empty and a search for an element in it fails.
    if (FILE* p = ::popen(("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        // A failed assert in the script, such as a stream shorter than its stated size, ends
        // Python with a non-zero status. The prefix then makes the cause plain in the test's
        // message.
        if (::pclose(p) != 0) out = "python3-olefile failed: " + out;
    }
    fs::remove(script);
    return out;
}

// Runs the program for import and export and reads the written design back with the record model.
// GoogleTest builds a new fixture for each test, so quorin_ is not shared between tests.
class PergolaExportDesign : public ::testing::Test {
protected:
    // Imports the file; the folder of its project.
    std::string Import(const std::string& file, const std::string& out) {
        // The folder given as out must end in a slash, since the project's folder name is appended
        // to it directly. "Amp.DSN" with "first/" gives "first/Imported Amp.PrjPcb/".
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        // An ASSERT cannot stand in a function that returns a value, so a failed import is
        // recorded here and the test goes on with a folder that may not exist.
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return out + "Imported " + fs::path(file).stem().string() + ".PrjPcb/";
    }
    pgtest::Quorin quorin_;
};

// Goes from design to project, to design, to project. The sheets of the two projects are compared,
// not the two designs, because the export lays its views out differently from the source design.
TEST_F(PergolaExportDesign, AProjectGoesOutAsDsnAndItsSheetsComeBack) {
    // The host's templates hold the symbol library.
    const std::string templates = fs::path(quorin_.Work()).parent_path().parent_path().string() + "/install/System/Templates/";
    fs::create_directories(templates);
    // Has to happen before the export, which takes the ground symbol from here. copy_file throws
    // if the target already exists.
    fs::copy_file(PERGOLA_SYMBOL_LIBRARY, templates + "OrCAD-CAPSYM.SchLib");
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    // The export gets a folder of its own, so the listing below shows exactly what it left behind.
    const std::string target = quorin_.Work() + "out/Amp2.DSN";
    fs::create_directories(quorin_.Work() + "out");
    const pgtest::Outcome run = quorin_.Run({"export", first + "Amp.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_EQ(run.out, "Wrote " + target + "\n");
    // The design and the export's log, which names what it could not write.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(quorin_.Work() + "out")) names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before
    // they are compared. The exact list also fails on a leftover working file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Amp2.DSN", "Amp2.LOG"}));
    std::ifstream logFile(quorin_.Work() + "out/Amp2.LOG");
    // The empty braces make the end-of-stream iterator, so the whole log is read, with its
    // carriage returns kept for the comparison below.
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(Contains(log, "Capture export of Amp2.DSN\r\n")) << log;

    const std::string elements = OleElements(target);
    // The newline or slash at the end of a name is part of the check: a newline asks for a stream,
    // a slash for a storage, and a longer name that merely begins the same does not match.
    for (const char* element : {"Library\n", "Cache\n", "Views Directory\n", "Views/A.SchDoc/", "Packages/\n",
                                "Symbols/$Types$\n", "Cells Directory\n"})
        EXPECT_TRUE(Contains(elements, element)) << element << "\n" << elements;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    EXPECT_TRUE(design.IsValid());
    EXPECT_TRUE(design.GetLib()->IsDesign());
    EXPECT_EQ(design.GetLib()->GetVersion(), 0x10001);
    // Sheets A, B and C each get a view of their own named after the file, although A and B were
    // pages of one view in the source.
    ASSERT_EQ(design.GetViewCount(), 3);
    EXPECT_EQ(design.GetView(0)->Name, "A.SchDoc");
    EXPECT_EQ(design.GetView(1)->Name, "B.SchDoc");
    // The sheet that holds the sheet symbol is the root. Here it is also the first view, so this
    // test alone cannot tell the two rules apart; TheTopLevelSheetGivesTheRootView does.
    EXPECT_EQ(design.GetLib()->RootViewName, "A.SchDoc");
    ASSERT_EQ(design.GetView(0)->Schematics.Pages.GetCount(), 1);
    TDboPage* a = design.GetView(0)->Schematics.Pages.Get(0);
    EXPECT_EQ(a->PageName, "A.SchDoc");
    EXPECT_EQ(a->BusEntries.GetCount(), 1);
    // The nets of the compiled project: the T's three wires are one unnamed
    // net, the labelled wire is "SIG", the bus "D[0..7]".
    const int sig = a->NetAliases.FindNetID("SIG"), bus = a->NetAliases.FindNetID("D[0..7]");
    // Both ids must be positive before they are compared with the wires, or a name without an id
    // could match a wire without a net.
    EXPECT_GT(sig, 0);
    EXPECT_GT(bus, 0);
    std::vector<int> ids;
    // Collects the net ids in list order, so that the checks below can name a wire by its
    // position: 0 to 2 the T, 3 the labelled wire, 4 and 5 the two parts of the bus.
    for (int i = 0; i < a->WiresAndBuses.GetCount(); ++i) ids.push_back(a->WiresAndBuses.GetWireBus(i)->NetName);
    // Stops the test on a wrong count, since the lines below index up to 5 without a check of
    // their own.
    ASSERT_EQ(ids.size(), 6u) << "three wires of the T, the labelled wire, the bus in two";
    EXPECT_GT(ids[0], 0);
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[2], ids[0]);
    EXPECT_NE(ids[0], sig);
    EXPECT_EQ(ids[3], sig);
    EXPECT_EQ(ids[4], bus);
    EXPECT_EQ(ids[5], bus);
    ASSERT_EQ(a->PartsAndBlocks.GetCount(), 2);
    auto* part = dynamic_cast<TDboPart*>(a->PartsAndBlocks.GetItem(0));
    ASSERT_TRUE(part);
    // The sheet symbol comes after the parts and names the page of its sheet.
    auto* block = dynamic_cast<TDboHierarchicalBlock*>(a->PartsAndBlocks.GetItem(1));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetName(), "SUB");
    // The source block named the view "CHILD". After the round trip the link follows the sheet's
    // file, page "C", because the exported views are named after files.
    EXPECT_EQ(block->GetImplementation(), "C.SchDoc");
    EXPECT_EQ(block->Pins.GetCount(), 1);
    EXPECT_EQ(block->PinProps.GetCount(), 1);
    EXPECT_EQ(part->ViewName, "RES.Normal");
    EXPECT_EQ(part->GetDesignator(), "R1");
    // One entry for each of the resistor's two pins, as the block above has one for its single
    // pin.
    EXPECT_EQ(part->PinProps.GetCount(), 2);
    // The design's cache holds the resistor the sheet uses.
    EXPECT_TRUE(design.FindComponent("RES"));
    ASSERT_EQ(a->Powers.GetCount(), 1);
    EXPECT_EQ(a->Powers.Get(0)->SymName, "GND_EARTH");
    EXPECT_EQ(a->Powers.Get(0)->GetName(), "GND");
    // It shows its net name beside the symbol.
    EXPECT_TRUE(a->Powers.Get(0)->FindVisibleProperty("GND"));
    // Found because the symbol library was copied to the templates at the start.
    // WithoutTheSymbolLibraryTheDesignIsStillWritten expects the opposite without that copy.
    EXPECT_TRUE(design.FindView("GND_EARTH", ""));

    const std::string second = Import(target, quorin_.Work() + "second/");
    // Buses and ports are left out of this loop because they do not come back line for line: the
    // bus returns in two pieces, and the vertical port is held to selected fields. Both are
    // checked further down.
    for (const char* sheet : {"A.SchDoc", "B.SchDoc", "C.SchDoc"}) {
        // The imported library is named after the design file.
        const std::string before = quorin_.Dump(first + sheet),
                          after = std::regex_replace(quorin_.Dump(second + sheet), std::regex("Amp2_Library"),
                                                     "Amp_Library");
        for (const char* kind : {"Wire", "BusEntry", "NetLabel", "Junction", "Component", "  Pin", "  Designator", "  Parameter",
                                 "PowerObject", "SheetSymbol", "  SheetEntry", "  SheetName", "  SheetFileName"})
            EXPECT_EQ(Lines(after, kind), Lines(before, kind)) << sheet << " " << kind << "\n" << after << "\n" << before;
    }
    // Both ports come back in place, the vertical one with its name, style and type.
    {
        const std::vector<std::string> before = Lines(quorin_.Dump(first + "A.SchDoc"), "Port");
        const std::vector<std::string> after = Lines(quorin_.Dump(second + "A.SchDoc"), "Port");
        // The counts are asserted before the entries are indexed.
        ASSERT_EQ(before.size(), 2u);
        ASSERT_EQ(after.size(), 2u);
        // The flat port must come back as exactly the same line. For the turned one, just the
        // name, width, style, type and location are checked.
        EXPECT_EQ(after[0], before[0]);
        EXPECT_TRUE(Contains(after[1], "Name=\"DOWN\" Width=300mil")) << after[1];
        EXPECT_TRUE(Contains(after[1], "Style=5 IOType=2")) << after[1];
        // Cuts the location out of a port's line. If there is none, the result carries the whole
        // line, so a failure shows what was found in its place.
        auto location = [](const std::string& line) {
            std::smatch m;
            return std::regex_search(line, m, std::regex("Location=\\([^)]*\\)")) ? m.str() : "none in " + line;
        };
        EXPECT_EQ(location(after[1]), location(before[1]));
        // Pins the first import's position as well, since two equal but wrong locations would pass
        // the line above. The bus check below shows x 10 becoming 200mil, ten mils a unit plus
        // 100; x 600 would give 6100mil, and the turned port lies 100 mils beyond that.
        EXPECT_TRUE(Contains(before[1], "Location=(6200mil,")) << before[1];
    }
    // The comparison covers objects of every kind the first sheet holds.
    const std::string a1 = quorin_.Dump(first + "A.SchDoc");
    // Two empty lists compare as equal, so the loop over the sheets proves something for a kind
    // just when the first import holds at least one object of it.
    for (const char* kind : {"Wire", "BusEntry", "NetLabel", "Component", "  Pin", "PowerObject", "Port", "SheetSymbol",
                             "  SheetEntry"})
        EXPECT_FALSE(Lines(a1, kind).empty()) << kind << "\n" << a1;
    // The bus is cut where its entry meets it: every connection on a segment becomes a vertex.
    const std::vector<std::string> buses = Lines(quorin_.Dump(second + "A.SchDoc"), "Bus");
    ASSERT_EQ(buses.size(), 2u);
    // The bus was drawn from x 10 to x 100 with its entry at x 40. At ten mils a unit plus 100,
    // these become 200mil, 1100mil and 500mil, so the pieces run from 200 to 500 and from 500 to
    // 1100 and share the cut point.
    EXPECT_TRUE(Contains(buses[0], "Vertices=[(200mil,6100mil) (500mil,6100mil)]")) << buses[0];
    EXPECT_TRUE(Contains(buses[1], "Vertices=[(500mil,6100mil) (1100mil,6100mil)]")) << buses[1];
}

// The sheet "A" first, then "B", whose sheet symbol names "A".
void Hierarchy(TDboDesign& d) {
    // The child is added first on purpose of the check: the root is then the second view, and a
    // rule that took the first one would give "A.SchDoc".
    auto* child = new TDboViewDirEntry(&d);
    child->Name = child->Schematics.ViewName = "CHILD";
    d.AddView(child);
    AddWire(d, *AddPage(d, *child, "A"), 20, 20, 80, 20);
    auto* top = new TDboViewDirEntry(&d);
    top->Name = top->Schematics.ViewName = "TOP";
    d.AddView(top);
    TDboPage& b = *AddPage(d, *top, "B");
    auto* block = new TDboHierarchicalBlock(&d);
    // The implementation names the view "CHILD", not its page "A".
    block->SetName("SUB"), block->SetImplementation("CHILD");
    block->LocationX = 100, block->LocationY = 100, block->Width = 60, block->Height = 40;
    b.PartsAndBlocks.Add(block);
}

// The order of the sheets stays as in the project, and the root is still the sheet that no other
// sheet places.
TEST_F(PergolaExportDesign, TheTopLevelSheetGivesTheRootView) {
    const std::string dsn = quorin_.Work() + "Tree.DSN";
    pgtest::SaveLibrary(dsn, Hierarchy);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    const std::string target = quorin_.Work() + "Tree2.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "Tree.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    ASSERT_EQ(design.GetViewCount(), 2);
    EXPECT_EQ(design.GetView(0)->Name, "A.SchDoc");
    EXPECT_EQ(design.GetView(1)->Name, "B.SchDoc");
    EXPECT_EQ(design.GetLib()->RootViewName, "B.SchDoc");
}

// "B" places the sheet "A" twice; "A" holds the resistor R1 of the library;
// both have a title block.
void PlacedTwice(TDboDesign& d) {
    // Fills the library that the resistor on "A" refers to by name.
    pgtest::FillLib1(d);
    // One symbol serves both title blocks. A single line is enough to give it something to draw.
    auto* frame = new TDboTitleBlockSymbol(&d);
    frame->ViewName = "TITLE";
    auto* line = new TDboLibLine(&d);
    line->LStartX = 0, line->LStartY = 0, line->LEndX = 400, line->LEndY = 0;
    frame->Graphics.Add(line);
    d.AddSymbol(frame);
    auto* child = new TDboViewDirEntry(&d);
    child->Name = child->Schematics.ViewName = "CHILD";
    d.AddView(child);
    TDboPage& a = *AddPage(d, *child, "A");
    AddWire(d, a, 20, 20, 80, 20);
    auto* part = new TDboPart(&d);
    part->SrcPkg = "RES", part->ViewName = "RES.Normal";
    part->SetDesignator("R1"), part->SetValue("10k");
    part->LocationX = 200, part->LocationY = 200;
    a.PartsAndBlocks.Add(part);
    auto* title = new TDboTitleBlock(&d);
    title->SymName = "TITLE", title->LocationX = 300, title->LocationY = 400;
    a.TitleBlocks.Add(title);
    auto* top = new TDboViewDirEntry(&d);
    top->Name = top->Schematics.ViewName = "TOP";
    d.AddView(top);
    TDboPage& b = *AddPage(d, *top, "B");
    auto* topTitle = new TDboTitleBlock(&d);
    topTitle->SymName = "TITLE", topTitle->LocationX = 500, topTitle->LocationY = 400;
    b.TitleBlocks.Add(topTitle);
    // Two blocks at x 100 and x 300 lead to the same view, so the design has one sheet "A" but two
    // paths to it, SUB1 and SUB2.
    for (int i = 0; i < 2; ++i) {
        auto* block = new TDboHierarchicalBlock(&d);
        block->SetName(i ? "SUB2" : "SUB1"), block->SetImplementation("CHILD");
        block->LocationX = static_cast<int16_t>(100 + 200 * i), block->LocationY = 100;
        block->Width = 60, block->Height = 40;
        b.PartsAndBlocks.Add(block);
    }
}

// Follows the placement tree from the root: two records for the sheet symbols, with R1 below both.
// It then imports the design again to show that the tree leaves the sheets as they were.
TEST_F(PergolaExportDesign, TheRootViewHoldsWhereEveryPartIsPlaced) {
    const std::string dsn = quorin_.Work() + "Tree.DSN";
    pgtest::SaveLibrary(dsn, PlacedTwice);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    const std::string target = quorin_.Work() + "Tree2.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "Tree.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string elements = OleElements(target);
    // The newlines on both sides ask for a whole line, so the stream must have exactly this path.
    // Just the root view gets a hierarchy; the child has not even the storage.
    EXPECT_TRUE(Contains(elements, "\nViews/B.SchDoc/Hierarchy/Hierarchy\n")) << elements;
    EXPECT_FALSE(Contains(elements, "Views/A.SchDoc/Hierarchy")) << elements;

    // In the order the save makes them: a design's packages and symbols go
    // into the cache, and the view directory makes "Views" once more and
    // fills it, each view's hierarchy after its pages.
    const std::string view = "Views/A.SchDoc/\nViews/A.SchDoc/Schematic\nViews/A.SchDoc/Pages/\n"
                             "Views/A.SchDoc/Pages/A.SchDoc\n";
    // The text is compared as a whole, so an element added, dropped or moved by the save fails
    // here. The root's hierarchy follows its pages, and the cache comes last.
    EXPECT_EQ(pgtest::OleSaveOrder(target),
              "Library\nCells/\nParts/\nGraphics/\nGraphics/$Types$\nPackages/\nExportBlocks/\nCells Directory\n"
              "Parts Directory\nSymbols Directory\nSymbols/\nSymbols/$Types$\nGraphics Directory\n"
              "Packages Directory\nExportBlocks Directory\nViews Directory\nViews/\n" +
                  view + std::regex_replace(view, std::regex("A\\.SchDoc"), "B.SchDoc") +
                  "Views/B.SchDoc/Hierarchy/\nViews/B.SchDoc/Hierarchy/Hierarchy\nCache\n");

    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    ASSERT_EQ(design.GetViewCount(), 2);
    TDboViewDirEntry* child = design.GetView(0);
    TDboViewDirEntry* root = design.GetView(1);
    ASSERT_EQ(root->Name, "B.SchDoc");
    EXPECT_EQ(design.GetLib()->RootViewName, "B.SchDoc");
    EXPECT_EQ(child->Schematics.Hierarchy.Records->GetCount(), 0);
    // A reference into the loaded design, not a copy; the check of FindHierarchy() further down
    // compares addresses and depends on that.
    const TDboHierarchy& h = root->Schematics.Hierarchy;
    EXPECT_EQ(h.ImplementationName, "B.SchDoc");
    TDboPage* b = root->Schematics.Pages.Get(0);
    TDboPage* a = child->Schematics.Pages.Get(0);
    ASSERT_EQ(b->PartsAndBlocks.GetCount(), 2);
    ASSERT_EQ(a->PartsAndBlocks.GetCount(), 1);
    auto* part = dynamic_cast<TDboPart*>(a->PartsAndBlocks.GetItem(0));
    ASSERT_TRUE(part);
    // One record per sheet symbol, each holding the record of the resistor
    // it places.
    ASSERT_EQ(h.Records->GetCount(), 2);
    // The records stand in the order of the sheet symbols on the page, so the same index serves
    // both lists.
    for (int i = 0; i < 2; ++i) {
        auto* block = dynamic_cast<TDboHierarchicalBlock*>(b->PartsAndBlocks.GetItem(i));
        ASSERT_TRUE(block);
        TDboHierarchyRecord* r = h.Records->Get(i);
        EXPECT_EQ(r->PartReference, block->GetName());
        EXPECT_EQ(r->PartReference, i ? "SUB2" : "SUB1");
        // The search index is what ties a record to the object placed on the page, so the two must
        // be the same number.
        EXPECT_EQ(r->SearchIndex, block->SearchIndex);
        EXPECT_EQ(r->ImplementationName, "A.SchDoc");
        ASSERT_EQ(r->Records->GetCount(), 1) << i;
        TDboHierarchyRecord* placed = r->Records->Get(0);
        EXPECT_EQ(placed->PartReference, "R1");
        // The sheet holds one R1, reached as SUB1/R1 and as SUB2/R1. Both records therefore carry
        // the same index, that of the single part on the page.
        EXPECT_EQ(placed->SearchIndex, part->SearchIndex);
        EXPECT_EQ(placed->Records->GetCount(), 0);
        // The title block of the sheet, under each path to it.
        ASSERT_EQ(r->TitleBlocks.GetCount(), 1) << i;
        ASSERT_EQ(a->TitleBlocks.GetCount(), 1);
        EXPECT_EQ(r->TitleBlocks.Get(0)->SearchIndex, a->TitleBlocks.Get(0)->SearchIndex);
    }
    // The root's own title block hangs on the hierarchy itself, as no sheet symbol leads to the
    // root sheet.
    ASSERT_EQ(h.TitleBlocks.GetCount(), 1) << "the root sheet's";
    ASSERT_EQ(b->TitleBlocks.GetCount(), 1);
    EXPECT_EQ(h.TitleBlocks.Get(0)->SearchIndex, b->TitleBlocks.Get(0)->SearchIndex);
    // The import reads it back as the design's hierarchy.
    EXPECT_EQ(design.FindHierarchy(), &h);

    // Imported again, the records change nothing on the sheets.
    const std::string second = Import(target, quorin_.Work() + "second/");
    for (const char* sheet : {"A.SchDoc", "B.SchDoc"}) {
        const std::string before = quorin_.Dump(first + sheet),
                          after = std::regex_replace(quorin_.Dump(second + sheet), std::regex("Tree2_Library"),
                                                     "Tree_Library");
        for (const char* kind : {"Component", "  Designator", "  Parameter", "SheetSymbol", "  SheetName",
                                 "  SheetFileName"})
            EXPECT_EQ(Lines(after, kind), Lines(before, kind)) << sheet << " " << kind << "\n" << after;
    }
    EXPECT_EQ(Lines(quorin_.Dump(second + "B.SchDoc"), "SheetSymbol").size(), 2u);
    // A title block is imported as a component, so "B", which holds no part, still has one.
    EXPECT_EQ(Lines(quorin_.Dump(second + "B.SchDoc"), "Component").size(), 1u);
    const std::string child2 = quorin_.Dump(second + "A.SchDoc");
    EXPECT_EQ(Lines(child2, "Component").size(), 2u) << "the resistor and the title block\n" << child2;
    EXPECT_TRUE(Contains(child2, "LibReference=\"TITLE\"")) << child2;
}

// The two sheets are copies of one file in the folders x and y. Their file names alone cannot keep
// the views apart.
TEST_F(PergolaExportDesign, TwoSheetsOfOneNameInTwoFoldersGetTwoViews) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    for (const char* folder : {"x", "y"}) {
        fs::create_directories(first + folder);
        fs::copy_file(first + "B.SchDoc", first + folder + "/B.SchDoc");
    }
    const std::string project = first + "Twice.PrjPcb";
    // The project is written by hand with paths relative to its own folder. The temporary stream
    // closes at the end of the statement, so the file is complete before the export reads it.
    std::ofstream(project) << "{\n  \"format\": \"QuorinProject\",\n  \"version\": 1,\n  \"kind\": \"PCBPROJECT\",\n"
                              "  \"documents\": [\n    { \"path\": \"x/B.SchDoc\", \"kind\": \"SCH\" },\n"
                              "    { \"path\": \"y/B.SchDoc\", \"kind\": \"SCH\" }\n  ],\n  \"generated\": []\n}\n";
    const std::string target = quorin_.Work() + "Twice.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    ASSERT_EQ(design.GetViewCount(), 2);
    EXPECT_EQ(design.GetView(0)->Name, "B.SchDoc");
    // The second name is not fixed, just required to differ from the first. Its page must bear the
    // same new name as the view.
    EXPECT_NE(design.GetView(1)->Name, design.GetView(0)->Name);
    EXPECT_EQ(design.GetView(1)->Schematics.Pages.Get(0)->PageName, design.GetView(1)->Name);
}

// Exports the same project to two files and compares the full dumps, so ids and indexes must come
// out the same in both runs.
TEST_F(PergolaExportDesign, TwoExportsOfOneProjectGiveTheSameRecords) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    auto dump = [&](const std::string& name) {
        const std::string target = quorin_.Work() + name;
        // The lambda returns a string, so its checks have to be EXPECT rather than ASSERT.
        EXPECT_EQ(quorin_.Run({"export", first + "Amp.PrjPcb", "--to", target}).exitCode, 0u);
        TDboDesign d(target);
        EXPECT_TRUE(d.Load(false)) << target;
        TDumpWriter writer;
        d.Dump(writer);
        // The save times differ when the two exports fall in two seconds.
        return std::regex_replace(writer.Text(), std::regex("<(Time[12]?|Date|lTime|hTime)>[0-9-]+</"), "<$1><t></");
    };
    const std::string a = dump("One.DSN"), b = dump("Two.DSN");
    // Makes sure that the dump holds ids at all; without them the comparison below would say
    // little about repeatability.
    EXPECT_TRUE(Contains(a, "GR_ID") || Contains(a, "SearchIndex")) << a;
    EXPECT_EQ(a, b);
}

// Nothing is copied to the templates here. The export still ends with exit code 0, and the ground
// keeps its symbol's name while the symbol itself is absent from the design.
TEST_F(PergolaExportDesign, WithoutTheSymbolLibraryTheDesignIsStillWritten) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    const std::string target = quorin_.Work() + "Bare.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "Amp.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    TDboPage* a = design.GetView(0)->Schematics.Pages.Get(0);
    ASSERT_EQ(a->Powers.GetCount(), 1);
    EXPECT_EQ(a->Powers.Get(0)->SymName, "GND_EARTH");
    EXPECT_FALSE(design.FindView("GND_EARTH", ""));
    // The parts still find their views in the project's library.
    EXPECT_TRUE(design.FindComponent("RES"));
}

// One sheet "A" with the resistor placed four ways: as drawn, turned once,
// mirrored, turned twice and mirrored.
void PlacedFourWays(TDboDesign& d) {
    pgtest::FillLib1(d);
    auto* view = new TDboViewDirEntry(&d);
    view->Name = view->Schematics.ViewName = "SCHEMATIC1";
    d.AddView(view);
    TDboPage& a = *AddPage(d, *view, "A");
    for (int i = 0; i < 4; ++i) {
        auto* part = new TDboPart(&d);
        part->SrcPkg = "RES", part->ViewName = "RES.Normal";
        part->SetDesignator("R" + std::to_string(i + 1)), part->SetValue("10k");
        // The parts stand 150 units apart, at x 200, 350, 500 and 650, so no two share a place.
        part->LocationX = static_cast<int16_t>(200 + 150 * i), part->LocationY = 200;
        // The four cases by index: 0 as drawn, 1 with rotation 1, 2 mirrored, 3 with rotation 2
        // and mirrored.
        part->SetRotation(i == 1 ? 1 : i == 3 ? 2 : 0);
        part->SetMirror(i >= 2);
        a.PartsAndBlocks.Add(part);
    }
}

// Without a library in the project, the export has nothing but the placed parts to take the
// resistor from. The result is checked in the cache, against the first import and against an
// export that had the library.
TEST_F(PergolaExportDesign, PlacedPartsThatNoProjectLibraryHoldsGoOutInTheCache) {
    const std::string dsn = quorin_.Work() + "Four.DSN";
    pgtest::SaveLibrary(dsn, PlacedFourWays);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    // The project lists its sheets only, as a design imported from a format
    // without libraries of its own does.
    const std::string project = first + "Sheets.PrjPcb";
    // Lists the sheet and leaves out the library that the import made, although that file still
    // lies in the same folder.
    std::ofstream(project) << "{\n  \"format\": \"QuorinProject\",\n  \"version\": 1,\n  \"kind\": \"PCBPROJECT\",\n"
                              "  \"documents\": [\n    { \"path\": \"A.SchDoc\", \"kind\": \"SCH\" }\n  ],\n"
                              "  \"generated\": []\n}\n";
    const std::string target = quorin_.Work() + "Four2.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    {
        TDboDesign design(target);
        ASSERT_TRUE(design.Load(false));
        TDboLibComponent* resistor = design.FindComponent("RES");
        ASSERT_TRUE(resistor) << "the placed resistor is in the cache";
        ASSERT_EQ(resistor->Packages.GetCount(), 1);
        // Four placements in different orientations must give one package with one view. A view
        // for each turned or mirrored copy would show here as a higher count.
        ASSERT_EQ(resistor->Packages.Get(0)->Views.GetCount(), 1);
        TDboLibView* normal = resistor->Packages.Get(0)->Views.GetView(0);
        EXPECT_EQ(normal->ViewName, "RES.Normal");
        EXPECT_EQ(normal->Pins.GetCount(), 2);
    }
    const std::string second = Import(target, quorin_.Work() + "second/");
    const std::string log = quorintest::ReadWholeFile(second + "Four2.LOG");
    // The import writes its log into the project's folder under the design's name. This message
    // there would mean that a placed part had no definition in the exported cache.
    EXPECT_FALSE(Contains(log, "not found in the cache")) << log;
    const std::string before = quorin_.Dump(first + "A.SchDoc"),
                      after = std::regex_replace(quorin_.Dump(second + "A.SchDoc"), std::regex("Four2_Library"),
                                                 "Four_Library");
    // Guards the comparisons below, which two empty lists would also pass.
    ASSERT_EQ(Lines(before, "Component").size(), 4u) << before;
    for (const char* kind : {"Component", "  Pin", "  Line", "  Rectangle"})
        EXPECT_EQ(Lines(after, kind), Lines(before, kind)) << kind << "\n" << after << "\n" << before;
    // The same sheet as when the project's library gives the resistor.
    const std::string withLibrary = quorin_.Work() + "Four3.DSN";
    // The full project from the same import, with its library, gives the reference. A difference
    // between the two results can then come from just where the resistor was taken.
    ASSERT_EQ(quorin_.Run({"export", first + "Four.PrjPcb", "--to", withLibrary}).exitCode, 0u);
    const std::string third = Import(withLibrary, quorin_.Work() + "third/");
    const std::string viaLibrary = std::regex_replace(quorin_.Dump(third + "A.SchDoc"), std::regex("Four3_Library"),
                                                      "Four_Library");
    for (const char* kind : {"Component", "  Pin", "  Designator", "  Parameter", "  Line", "  Rectangle"})
        EXPECT_EQ(Lines(after, kind), Lines(viaLibrary, kind)) << kind << "\n" << after << "\n" << viaLibrary;
}

// An empty list of documents is not an error: the export succeeds and writes a design that loads
// as valid, with no views, components or symbols.
TEST_F(PergolaExportDesign, AProjectWithoutDocumentsGivesAnEmptyDesign) {
    const std::string project = quorin_.Work() + "Empty.PrjPcb";
    std::ofstream(project) << "{\n  \"format\": \"QuorinProject\",\n  \"version\": 1,\n  \"kind\": \"PCBPROJECT\",\n"
                              "  \"documents\": [],\n  \"generated\": []\n}\n";
    const std::string target = quorin_.Work() + "Empty.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", project, "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    TDboDesign design(target);
    ASSERT_TRUE(design.Load(false));
    EXPECT_TRUE(design.IsValid());
    EXPECT_TRUE(design.GetLib()->IsDesign());
    EXPECT_EQ(design.GetViewCount(), 0);
    EXPECT_EQ(design.GetComponentCount(), 0);
    EXPECT_EQ(design.GetSymbolCount(), 0);
}

// The saver entry in this process, as the host's saver convention calls it.
class PergolaSaverInProcess : public pgtest::PergolaHost {};

// The import runs through the program as in the other tests, but the saver is called directly, so
// the documents it leaves open can be looked up in this process.
TEST_F(PergolaSaverInProcess, TheSaverAnswersAndClosesWhatItOpened) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const pgtest::Outcome imported = quorin_.Run({"import", dsn, "--out", quorin_.Work() + "first/"});
    ASSERT_EQ(imported.exitCode, 0u) << imported.err;
    const std::string folder = quorin_.Work() + "first/Imported Amp.PrjPcb/";
    using TSaver = int32_t (*)(const char*);
    auto saver = Entry<TSaver>("OrCad71Saver");
    ASSERT_TRUE(saver);
    const std::string target = work_ + "Saved.DSN";
    // The saver takes one string of Name=Value fields joined by bars and answers 0 when the design
    // was written.
    const std::string parameters = "ProjectFileName=" + folder + "Amp.PrjPcb|FileName=" + target + "|FileType=DSN";
    EXPECT_EQ(saver(parameters.c_str()), 0);
    EXPECT_TRUE(fs::exists(target));
    // The sheets and the library the export opened are closed again.
    for (const char* name : {"A.SchDoc", "B.SchDoc", "Amp_Library.SchLib"}) {
        IServerDocument* raw = nullptr;
        Client()->GetDocumentByPath(AnsiToWide(folder + name), raw);
        // An EXPECT, so that a document found open is still released below and the remaining names
        // are looked at too.
        EXPECT_EQ(raw, nullptr) << name;
        if (raw) raw->Release();
    }
    // Answers that say nothing was written.
    const struct {
        // The cases are a file without a type, a type without a file, a name ending in TXT, and
        // the type in small letters. The first names the design saved above, so absence is checked
        // just for x.TXT and y.DSN.
        std::string parameters;
    } failures[] = {{"FileName=" + target}, {"FileType=DSN"}, {"FileName=" + work_ + "x.TXT|FileType=DSN"},
                    {"FileName=" + work_ + "y.DSN|FileType=dsn"}};
    for (const auto& f : failures) {
        EXPECT_NE(saver(f.parameters.c_str()), 0) << f.parameters;
        EXPECT_FALSE(fs::exists(work_ + "x.TXT"));
        EXPECT_FALSE(fs::exists(work_ + "y.DSN"));
    }
}

TEST_F(PergolaSaverInProcess, WithoutTheSymbolLibraryOneInformationBoxAndTheDesignIsWritten) {
    const std::string dsn = quorin_.Work() + "Amp.DSN";
    pgtest::SaveLibrary(dsn, Sheets);
    const pgtest::Outcome imported = quorin_.Run({"import", dsn, "--out", quorin_.Work() + "first/"});
    ASSERT_EQ(imported.exitCode, 0u) << imported.err;
    const std::string project = quorin_.Work() + "first/Imported Amp.PrjPcb/Amp.PrjPcb";
    using TSaver = int32_t (*)(const char*);
    auto saver = Entry<TSaver>("OrCad71Saver");
    ASSERT_TRUE(saver);
    // The boxes one save shows.
    auto save = [&](const std::string& target) {
        ClearShownMessageBoxes();
        const std::string parameters = "ProjectFileName=" + project + "|FileName=" + target + "|FileType=DSN";
        EXPECT_EQ(saver(parameters.c_str()), 0) << target;
        EXPECT_TRUE(fs::exists(target)) << target;
        std::vector<ShownMessageBox> shown = ShownMessageBoxes();
        ClearShownMessageBoxes();
        return shown;
    };
    const std::string bare = work_ + "Bare.DSN";
    const std::vector<ShownMessageBox> without = save(bare);
    // Must hold before the first box is read. A second box in the same save would fail here as
    // well.
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].request.type, mtInformation);
    EXPECT_EQ(without[0].request.caption, "Information");
    EXPECT_TRUE(Contains(without[0].request.text, "Templates/OrCAD-CAPSYM.SchLib cannot be opened"))
        << without[0].request.text;
    {
        TDboDesign design(bare);
        ASSERT_TRUE(design.Load(false));
        // The missing library costs the design its ground symbol but none of its three sheets.
        EXPECT_EQ(design.GetViewCount(), 3);
        EXPECT_FALSE(design.FindView("GND_EARTH", ""));
    }
    // With the library in the templates: no box, and its symbols are in the design.
    fs::create_directories(SystemFolder() + "Templates");
    // The file appears between two saves in one process, so the second save has to look for the
    // library again rather than rely on the first result.
    fs::copy_file(PERGOLA_SYMBOL_LIBRARY, SystemFolder() + "Templates/OrCAD-CAPSYM.SchLib");
    const std::string full = work_ + "Full.DSN";
    const std::vector<ShownMessageBox> with = save(full);
    // The message is evaluated only when the check fails, and then the list has at least one box,
    // so front() is not called on an empty list.
    EXPECT_TRUE(with.empty()) << with.front().request.text;
    TDboDesign design(full);
    ASSERT_TRUE(design.Load(false));
    EXPECT_TRUE(design.FindView("GND_EARTH", ""));
}

}  // namespace
