// A wired Y-ZAN design through `quorin import`: placed components, power
// objects, the link port, wires with bus entries and shown names, ports and
// net labels, read back with `quorin dump`; and the sheets' connectivity
// compared with the file's netlist.
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

#include "BastionTestHelper.h"

namespace {

using namespace bastiontest;

std::vector<std::string> LinesWith(const std::string& dump, const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
        if (all) lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Nets of dumped sheets. Objects join where a point of one (a wire vertex, a
// pin's electrical end, a junction, a label's or power object's location, a
// port's or bus entry's end) lies on the other (on a wire segment, a bus
// entry, a port's edge line, or exactly on its point). Buses carry no net.
// Groups of joined objects that carry the same name (net label, power
// object, port) are one net across the sheets.

struct P {
    double x = 0, y = 0;
    bool operator==(const P& o) const { return x == o.x && y == o.y; }
};

struct Item {
    std::vector<P> points;  // segments between consecutive points when more than one
    std::string name;       // a naming object's text
    std::string node;       // "U1.3" for a pin
};

std::vector<P> PointsIn(const std::string& text) {
    std::vector<P> points;
    static const std::regex point(R"(\((-?[0-9.]+)mil,(-?[0-9.]+)mil\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), point); it != std::sregex_iterator(); ++it)
        points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return points;
}

std::string Field(const std::string& line, const std::string& key) {
    const std::regex re(" " + key + R"re(=("([^"]*)"|[^ ]*))re");
    std::smatch m;
    if (!std::regex_search(line, m, re)) return std::string();
    return m[2].matched ? m[2].str() : m[1].str();
}

double Mils(const std::string& text) { return text.empty() ? 0 : std::stod(text); }

std::vector<Item> SheetItems(const std::string& dump) {
    std::vector<Item> items;
    std::istringstream in(dump);
    std::string refDes, part;
    for (std::string line; std::getline(in, line);) {
        const bool child = line.rfind("  ", 0) == 0;
        const std::string word = line.substr(line.find_first_not_of(' '), line.find(' ', line.find_first_not_of(' ')) -
                                                                               line.find_first_not_of(' '));
        const std::vector<P> points = PointsIn(line.substr(0, line.find(" Color=")));
        if (!child) refDes.clear();
        if (word == "Component") part = Field(line, "CurrentPartID");
        else if (child && word == "Designator") refDes = Field(line, "Text");
        else if (child && word == "Pin") {
            const std::string owner = Field(line, "OwnerPartId");
            if (owner != "0" && owner != part) continue;
            P end = points.at(0);
            const double length = Mils(Field(line, "PinLength"));
            switch (std::stoi(Field(line, "Orientation"))) {
                case 0: end.x += length; break;
                case 1: end.y += length; break;
                case 2: end.x -= length; break;
                default: end.y -= length; break;
            }
            items.push_back({{end}, "", refDes + "." + Field(line, "Designator")});
        } else if (!child && (word == "Wire" || word == "BusEntry" || word == "Junction")) {
            items.push_back({word == "Wire" ? std::vector<P>(points.begin() + 1, points.end()) : points, "", ""});
        } else if (!child && (word == "NetLabel" || word == "PowerObject")) {
            items.push_back({{points.at(0)}, Field(line, "Text"), ""});
        } else if (!child && word == "Port") {
            const P at = points.at(0);
            const double width = Mils(Field(line, "Width"));
            const bool vertical = std::stoi(Field(line, "Style")) >= 4;
            items.push_back({{at, vertical ? P{at.x, at.y + width} : P{at.x + width, at.y}}, Field(line, "Name"), ""});
        }
    }
    return items;
}

bool OnSegment(P p, P a, P b) {
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return std::abs(cross) < 1e-6 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
           p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

bool Touches(const Item& a, const Item& b) {
    for (const P& p : a.points) {
        if (b.points.size() == 1 && p == b.points[0]) return true;
        for (size_t i = 1; i < b.points.size(); ++i)
            if (OnSegment(p, b.points[i - 1], b.points[i])) return true;
    }
    return false;
}

// The nets of the sheets: each a set of pin nodes, with the names it carries.
struct Net {
    std::set<std::string> nodes;
    std::set<std::string> names;
};

std::vector<Net> NetsOf(const std::vector<std::string>& dumps) {
    std::vector<Item> items;
    std::vector<size_t> sheetOf;
    for (size_t s = 0; s < dumps.size(); ++s)
        for (Item& item : SheetItems(dumps[s])) {
            items.push_back(std::move(item));
            sheetOf.push_back(s);
        }
    std::vector<size_t> parent(items.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<size_t(size_t)> find = [&](size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            const bool touching = sheetOf[i] == sheetOf[j] && (Touches(items[i], items[j]) || Touches(items[j], items[i]));
            const bool sameName = !items[i].name.empty() && items[i].name == items[j].name;
            if (touching || sameName) parent[find(i)] = find(j);
        }
    std::map<size_t, Net> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        Net& net = groups[find(i)];
        if (!items[i].node.empty()) net.nodes.insert(items[i].node);
        if (!items[i].name.empty()) net.names.insert(items[i].name);
    }
    std::vector<Net> nets;
    for (auto& [root, net] : groups) nets.push_back(std::move(net));
    return nets;
}

// The netlist of a file: net name to its "designator.pin" nodes.
std::map<std::string, std::set<std::string>> FileNetlist(const std::string& text) {
    std::map<std::string, std::set<std::string>> nets;
    static const std::regex net(R"re(\(net "([^"]+)"((?:\s*\(node "[^"]+" "[^"]+"\))+)\))re");
    static const std::regex node(R"re(\(node "([^"]+)" "([^"]+)"\))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), net); it != std::sregex_iterator(); ++it) {
        const std::string nodes = (*it)[2];
        for (auto n = std::sregex_iterator(nodes.begin(), nodes.end(), node); n != std::sregex_iterator(); ++n)
            nets[(*it)[1]].insert((*n)[1].str() + "." + (*n)[2].str());
    }
    return nets;
}

class LintelWired : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
        out_ = work_ + "out/";
        const Outcome run = Quorin({"import", WorkCopy("sch/WIRED.SCH"), "--out", out_});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        folder_ = out_ + "Imported WIRED.PrjPcb/";
        logic_ = Dump(folder_ + "Logic.SchDoc");
        second_ = Dump(folder_ + "Second.SchDoc");
        log_ = ReadFile(folder_ + "WIRED.LOG");
    }
    std::string Dump(const std::string& path) {
        const Outcome dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << ": " << dump.err;
        return dump.out;
    }
    std::string out_, folder_, logic_, second_, log_;
};

TEST_F(LintelWired, PlacedSymbolsAreLibraryComponentsWithTheirAttributes) {
    const auto components = LinesWith(logic_, {"Component ", "LibReference=\"7400\"", "PartCount=2"});
    ASSERT_EQ(components.size(), 2u) << logic_;
    EXPECT_NE(components[0].find("Location=(1000mil,2000mil)"), std::string::npos);
    EXPECT_NE(components[0].find("CurrentPartID=1"), std::string::npos);
    EXPECT_NE(components[1].find("CurrentPartID=2"), std::string::npos);
    // The designator comes from the definition's RefDes attribute, 200 mil up.
    EXPECT_EQ(LinesWith(logic_, {"  Designator ", "Location=(1000mil,2200mil)", "Text=\"U1\"", "IsHidden=False"}).size(),
              1u);
    // The value is the instance's; the symbol's own "Value" text is not copied.
    EXPECT_EQ(LinesWith(logic_, {"Name=\"Value\" Text=\"74HC00\""}).size(), 1u) << logic_;
    EXPECT_TRUE(LinesWith(logic_, {"Text=\"x\""}).empty());
    // An attribute of both the symbol and its definition comes once, from the
    // symbol; one of the definition only, from the definition.
    EXPECT_EQ(LinesWith(logic_, {"Name=\"Maker\" Text=\"Other\"", "IsHidden=False"}).size(), 1u) << logic_;
    EXPECT_EQ(LinesWith(logic_, {"Name=\"Maker\" Text=\"ACME\"", "IsHidden=True"}).size(), 1u) << logic_;
    EXPECT_EQ(LinesWith(logic_, {"Name=\"Maker\""}).size(), 2u);
    // The drawn arc and the pins come with the component.
    EXPECT_EQ(LinesWith(logic_, {"  Arc ", "Location=(1100mil,2050mil)", "StartAngle=270 EndAngle=90"}).size(), 2u);
    EXPECT_EQ(LinesWith(logic_, {"  Pin ", "Designator=\"3\"", "Symbol_OuterEdge=1"}).size(), 2u);
    // The temporary library of the design goes at the end.
    EXPECT_FALSE(Exists(folder_ + "WIRED.SchLib"));
    EXPECT_NE(components[0].find("SourceLibraryName=\"WIRED.SchLib\""), std::string::npos);
}

TEST_F(LintelWired, PowerAndLinkComponentsBecomePowerObjectsAndPorts) {
    EXPECT_EQ(LinesWith(logic_, {"PowerObject ", "Location=(900mil,2400mil)", "Text=\"VCC\"", "Orientation=3"}).size(),
              1u)
        << logic_;
    EXPECT_TRUE(Contains(log_, "Add Power Object for Pin Name [VCC] at location [900mil : 2400mil]")) << log_;
    EXPECT_EQ(LinesWith(logic_, {"Port ", "Location=(3400mil,1500mil)", "Name=\"EXT\"", "Style=1 IOType=2"}).size(), 1u);
    EXPECT_TRUE(Contains(log_, "Replace LINK component with a port [EXT] at location [3400mil : 1500mil]")) << log_;
    EXPECT_TRUE(LinesWith(logic_, {"LibReference=\"VCC\""}).empty());
    EXPECT_TRUE(LinesWith(logic_, {"LibReference=\"LINK\""}).empty());
}

TEST_F(LintelWired, WiresTakeBusEntriesWidthsAndTheirShownNames) {
    // Ending on a bus entry point: the wire starts 100 mil further on and a
    // bus entry runs from the point shifted 50 mil to the new start.
    EXPECT_EQ(LinesWith(logic_, {"Wire ", "Vertices=[(3100mil,1500mil) (3400mil,1500mil)]"}).size(), 1u) << logic_;
    EXPECT_EQ(LinesWith(logic_, {"BusEntry ", "Location=(3000mil,1450mil) Corner=(3100mil,1500mil)"}).size(), 1u);
    struct Case {
        const char* vertices;
        const char* width;
    };
    for (const Case& c : {Case{"[(900mil,2100mil) (900mil,2400mil)]", "LineWidth=1"},     // 10 mil
                          Case{"[(900mil,2000mil) (600mil,2000mil)]", "LineWidth=2"}})  // 10.0001 mil
        EXPECT_EQ(LinesWith(logic_, {"Wire ", c.vertices, c.width}).size(), 1u) << c.vertices;
    // The name shown beside the vertical wire: at the wire's x, the text's y.
    EXPECT_EQ(LinesWith(logic_, {"NetLabel ", "Location=(1600mil,2080mil)", "Text=\"N1\""}).size(), 1u);
    EXPECT_TRUE(Contains(log_, "Wire name at position [1620mil : 2080mil] will be moved to position [1600mil : 2080mil]"));
    // The unlabelled net of a 300 and a 500 mil wire: one label, at the left
    // end of the longer wire, in the wire style's font.
    const auto longLabels = LinesWith(logic_, {"NetLabel ", "Text=\"LONG\""});
    ASSERT_EQ(longLabels.size(), 1u) << logic_;
    EXPECT_NE(longLabels[0].find("Location=(1400mil,1700mil)"), std::string::npos) << longLabels[0];
    EXPECT_NE(longLabels[0].find("(Verdana 9)"), std::string::npos) << longLabels[0];
    // The bus and its name 5 mil left of its turned text; a junction.
    EXPECT_EQ(LinesWith(logic_, {"Bus ", "LineWidth=2"}).size(), 1u);
    EXPECT_EQ(LinesWith(logic_, {"Label ", "Location=(2975mil,1200mil)", "Text=\"D[0:1]\"", "Orientation=1"}).size(),
              1u);
    EXPECT_EQ(LinesWith(logic_, {"Junction ", "Location=(1600mil,2050mil)"}).size(), 1u);
    // "UpperLeft" at 180 degrees reads upright as "LowerRight".
    EXPECT_EQ(LinesWith(logic_, {"Label ", "Text=\"Wired test\"", "Orientation=0", "Justification=2"}).size(), 1u);
}

TEST_F(LintelWired, PortsAreReworkedWithTheirLogLines) {
    struct Case {
        const std::string* dump;
        std::vector<std::string> texts;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {&logic_, {"Port ", "Name=\"IN_B\"", "Style=2 IOType=2"}, "Input port [IN_B] width was re-calculated to ["},
        {&logic_,
         {"Port ", "Location=(2450mil,2150mil)", "Name=\"OUT\"", "Width=300mil"},
         "Y-ZAN vertical port [OUT] at location [2600mil : 2050mil] will be replaced by a horizonal port at location "
         "[2450mil : 2150mil] with the width [300mil] and a wire"},
        {&second_, {"NetLabel ", "Location=(500mil,500mil)", "Text=\"SPARE\""},
         "Y-ZAN Port [SPARE] will be replaced by a net label at location [500mil : 500mil]"},
        {&second_, {"Port ", "Location=(1000mil,1000mil)", "Name=\"N1\"", "Width=400mil"}, nullptr},
        {&second_, {"Wire ", "Vertices=[(2000mil,3200mil) (2000mil,3000mil)]"},
         "Replacing port [VCC] with a netlabel with the same name & a wire between [2000mil : 3200mil] & "
         "[2000mil : 3000mil]"},
        {&second_, {"NetLabel ", "Location=(2000mil,3000mil)", "Text=\"VCC\""},
         "Inline Port [VCC] at location [2000mil : 3000mil] will be replaced by a wire"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinesWith(*c.dump, c.texts).size(), 1u) << c.texts[1] << "\n" << *c.dump;
        if (c.logLine) EXPECT_TRUE(Contains(log_, c.logLine)) << c.logLine << "\n" << log_;
    }
    // The vertical port's wire up to its new place.
    EXPECT_EQ(LinesWith(logic_, {"Wire ", "Vertices=[(2600mil,2050mil) (2600mil,2150mil)]"}).size(), 1u);
    // The inline power port is no port.
    EXPECT_TRUE(LinesWith(second_, {"Port ", "Name=\"VCC\""}).empty());
}

TEST_F(LintelWired, EveryNetOfTheNetlistIsOneNetOfTheSheets) {
    const std::vector<Net> nets = NetsOf({logic_, second_});
    const auto netlist = FileNetlist(ReadFile(Fixture("sch/WIRED.SCH")));
    ASSERT_EQ(netlist.size(), 5u);
    std::set<const Net*> used;
    for (const auto& [name, nodes] : netlist) {
        const Net* found = nullptr;
        for (const Net& net : nets)
            if (net.nodes.count(*nodes.begin())) found = &net;
        ASSERT_TRUE(found) << name << " has no pin on the sheets";
        EXPECT_EQ(found->nodes, nodes) << name;
        EXPECT_TRUE(found->names.count(name)) << name << " is not named on the sheets";
        EXPECT_TRUE(used.insert(found).second) << name << " shares its net with another";
    }
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelDrawn : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// The drawing objects of a symbol definition, drawn into the library's
// component.
TEST_F(LintelDrawn, SymbolDrawingObjectsBecomeTheComponentsGraphics) {
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", WorkCopy("sch/DRAWN.LIA"), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Outcome dump = Quorin({"dump", out + "Imported DRAWN.LIA/DRAWN.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& lib = dump.out;
    struct Case {
        std::vector<std::string> texts;
        size_t count;
    };
    const std::vector<Case> cases = {
        // Start 300 and sweep 90 end at 30; a sweep of 420 loses one turn only.
        {{"  Arc ", "Radius=100mil", "StartAngle=300 EndAngle=30", "LineWidth=3"}, 1},
        {{"  Arc ", "Radius=50mil", "StartAngle=300 EndAngle=360", "LineWidth=0"}, 1},
        // Three points: centre, radius to the second, angles to the second and third.
        {{"  Arc ", "Location=(0mil,0mil)", "Radius=100mil", "StartAngle=0 EndAngle=90", "LineWidth=2"}, 1},
        // A line of three points runs from the first to the third; dashed is 1.
        {{"  Line ", "Location=(200mil,0mil) Corner=(0mil,0mil)", "LineStyle=1"}, 1},
        {{"  Polygon ", "Vertices=[(0mil,0mil) (100mil,0mil) (100mil,100mil)]", "LineWidth=1"}, 1},
        // The amplifier turned a quarter: (0,10) of its grid goes to (-10,0).
        {{"  Line ", "Location=(1000mil,1000mil) Corner=(900mil,1000mil)", "Color=0x0000FF"}, 1},
        {{"  Line ", "Color=0x0000FF"}, 3},
        // A text of two lines in a library: two labels, one line height apart.
        {{"  Label ", "Text=\"Two\"", "(Verdana 7)"}, 1},
        {{"  Label ", "Text=\"Lines\"", "Location=(100mil,300mil)", "(Verdana 7)"}, 1},
        // One line and its CR LF; flipped at 315 degrees (no turn): "Left" reads "Right".
        {{"  Label ", "Text=\"One\"", "Justification=5", "Orientation=0", "IsMirrored=False", "(Arial 8)"}, 1},
        // The pin's name and designator texts; the definition names the pin.
        {{"  Pin ", "Designator=\"1\"", "Name=\"IN\""}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LinesWith(lib, c.texts).size(), c.count) << c.texts[1] << "\n" << lib;
    const auto two = LinesWith(lib, {"  Label ", "Text=\"Two\""});
    ASSERT_EQ(two.size(), 1u);
    const auto lines = LinesWith(lib, {"  Label ", "Text=\"Lines\""});
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<P> a = PointsIn(two[0]), b = PointsIn(lines[0]);
    ASSERT_FALSE(a.empty() || b.empty());
    EXPECT_EQ(a[0].x, b[0].x);
    EXPECT_GT(a[0].y, b[0].y);  // the first line above the second
    const std::string log = ReadFile(out + "Imported DRAWN.LIA/DRAWN.LOG");
    EXPECT_TRUE(Contains(log, "Section : Generating SCH Library - DRAWN.SchLib")) << log;
    // The schematic side reads every group of the symbol (the PCB side
    // skips them in its own section).
    const size_t schematic = log.find("Section : SCH Library - DRAWN.SchLib");
    ASSERT_NE(schematic, std::string::npos) << log;
    EXPECT_EQ(log.find("Skipping Token", schematic), std::string::npos) << log;
}

}  // namespace

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

class LintelSimSettings : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
    // The per-user simulation settings the program keeps under its home.
    std::string SimIni() const {
        for (const auto& entry : fs::recursive_directory_iterator(root_ + "home"))
            if (entry.path().filename() == "QelSim.ini") return entry.path().string();
        return std::string();
    }
};

// A design with simulation attributes gives the model folder only when the
// user has none: a folder the user set is kept.
TEST_F(LintelSimSettings, TheUsersModelPathIsKept) {
    std::string design = ReadFile(Fixture("sch/WIRED.SCH"));
    const std::string symbol = "(symbol (symbolRef \"NAND\") (refDesRef \"U1\") (partNum 2) (pt 2000 2000))";
    const size_t at = design.find(symbol);
    ASSERT_NE(at, std::string::npos);
    design.replace(at, symbol.size(),
                   "(symbol (symbolRef \"NAND\") (refDesRef \"U1\") (partNum 2) (pt 2000 2000) "
                   "(attr \"SimType\" \"R(R)\"))");
    WriteFile(work_ + "SIMPLE.SCH", design);
    ASSERT_EQ(Quorin({"import", work_ + "SIMPLE.SCH", "--out", work_ + "one/"}).exitCode, 0);
    const std::string ini = SimIni();
    ASSERT_FALSE(ini.empty());
    EXPECT_TRUE(Contains(ReadFile(ini), "ModelPath=")) << ReadFile(ini);
    WriteFile(ini, "[Tolvar]\nModelPath=/home/user/models/\n");
    ASSERT_EQ(Quorin({"import", work_ + "SIMPLE.SCH", "--out", work_ + "two/"}).exitCode, 0);
    const std::string kept = ReadFile(ini);
    EXPECT_TRUE(Contains(kept, "ModelPath=/home/user/models/")) << kept;
    EXPECT_FALSE(Contains(kept, "Program Files")) << kept;
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelWiredCuts : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// Cut anywhere, the wired design imports as far as it goes or is declined,
// never crashes, and a cut inside its sheets still writes the sheets.
TEST_F(LintelWiredCuts, EveryCutImportsAsFarAsItGoes) {
    const std::string text = ReadFile(Fixture("sch/WIRED.SCH"));
    const size_t sheets = text.find("(sheet \"Logic\"");
    ASSERT_NE(sheets, std::string::npos);
    size_t imported = 0;
    for (size_t length = 0, i = 0; length < text.size(); length += 211, ++i) {
        const std::string name = "cut" + std::to_string(i);
        WriteFile(work_ + name + ".SCH", text.substr(0, length));
        const Outcome run = Quorin({"import", work_ + name + ".SCH", "--out", work_ + "out/"});
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << name << run.out << run.err;
        if (run.exitCode != 0) continue;
        ++imported;
        if (length > sheets + 200)
            EXPECT_TRUE(Exists(work_ + "out/Imported " + name + ".PrjPcb/Logic.SchDoc")) << name << run.out;
    }
    EXPECT_GE(imported, 5u);
}

}  // namespace
