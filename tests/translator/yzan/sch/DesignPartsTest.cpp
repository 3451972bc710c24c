// Module sheet symbols, title-block fields and simulation models of Y-ZAN
// designs through `quorin import`, read back with `quorin dump`.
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

// The dump's lines from the first line holding start up to (without) the
// next line at the same depth.
std::string Block(const std::string& dump, const std::string& start) {
    std::istringstream in(dump);
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        const size_t depth = line.find_first_not_of(' ');
        if (inside && depth <= start.find_first_not_of(' ')) break;
        if (!inside && line.rfind(start, 0) == 0) inside = true;
        if (inside) out += line + "\n";
    }
    return out;
}

class LintelDesignParts : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
    // Imports the fixture; the folder of its project.
    std::string Import(const std::string& name) {
        const std::string out = work_ + "out/";
        const Outcome run = Quorin({"import", WorkCopy("sch/" + name), "--out", out});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return out + "Imported " + name.substr(0, name.find('.')) + ".PrjPcb/";
    }
    std::string Dump(const std::string& path) {
        const Outcome dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << ": " << dump.err;
        return dump.out;
    }
};

TEST_F(LintelDesignParts, ModuleComponentsBecomeSheetSymbolsWithEntries) {
    const std::string folder = Import("MODULE.SCH");
    const std::string top = Dump(folder + "Top.SchDoc");
    // Sized to the module's graphics and pins: x 1900..2700, y 3000..3400 mil.
    const std::string m1 = Block(top, "SheetSymbol Location=(1900mil,3400mil)");
    ASSERT_FALSE(m1.empty()) << top;
    EXPECT_EQ(LinesWith(m1, {"XSize=800mil YSize=400mil"}).size(), 1u) << m1;
    EXPECT_EQ(LinesWith(m1, {"  SheetName Location=(1900mil,3500mil)", "Text=\"M1\""}).size(), 1u) << m1;
    EXPECT_EQ(LinesWith(m1, {"  SheetFileName Location=(1900mil,3400mil)", "Text=\"FILTER.SchDoc\""}).size(), 1u);
    struct Entry {
        const char* name;
        const char* distance;
        const char* side;
        const char* io;
    };
    // Input pins give IO type 1 (host input 0 gives 2), an unknown pin 0;
    // an entry without a pin name takes the designator.
    for (const Entry& e : {Entry{"IN", "100mil", "0", "2"}, Entry{"2", "300mil", "0", "0"},
                           Entry{"OUT", "200mil", "1", "1"}})
        EXPECT_EQ(LinesWith(m1, {"  SheetEntry ", std::string("Name=\"") + e.name + "\"",
                                 std::string("DistanceFromTop=") + e.distance, std::string("Side=") + e.side,
                                 std::string("IOType=") + e.io})
                      .size(),
                  1u)
            << e.name << "\n"
            << m1;
    // The module turned a quarter: a sheet symbol without entries.
    const std::string m2 = Block(top, "SheetSymbol Location=(4600mil,3700mil)");
    ASSERT_FALSE(m2.empty()) << top;
    EXPECT_EQ(LinesWith(m2, {"XSize=400mil YSize=800mil"}).size(), 1u) << m2;
    EXPECT_EQ(LinesWith(m2, {"Text=\"AMP.SchDoc\""}).size(), 1u) << m2;
    EXPECT_TRUE(LinesWith(m2, {"SheetEntry "}).empty()) << m2;
    // The components are gone from the sheet; the module's sheet is there.
    EXPECT_TRUE(LinesWith(top, {"Component "}).empty()) << top;
    EXPECT_TRUE(Exists(folder + "FILTER.SchDoc"));
    const std::string log = ReadFile(folder + "MODULE.LOG");
    EXPECT_TRUE(Contains(log, "Module [M2] refers to the sheet document [AMP.SchDoc], which the design does not "
                              "contain"))
        << log;
    EXPECT_FALSE(Contains(log, "Module [M1]")) << log;
}

TEST_F(LintelDesignParts, FieldsFillTheSheetParameters) {
    const std::string folder = Import("FIELDS.SCH");
    const std::string sheet = Dump(folder + "Title.SchDoc");
    struct Case {
        std::vector<std::string> texts;
        size_t count;
    };
    const std::vector<Case> cases = {
        // The parameter takes the value; the field shows it by its special string.
        {{"Parameter ", "Name=\"DrawnBy\" Text=\"JS\""}, 1},
        {{"  Label Location=(9000mil,500mil)", "Text=\"=DrawnBy\"", "Justification=3"}, 1},
        // An empty value with a parameter still shows the parameter.
        {{"  Label Location=(9000mil,300mil)", "Text=\"=SheetNumber\""}, 1},
        {{"Parameter ", "Name=\"SheetNumber\" Text=\"1\""}, 1},
        // The field names map case-sensitively: "drawn by" shows its value.
        {{"  Label Location=(9000mil,1100mil)", "Text=\"JS\""}, 1},
        // A note field shows its note; one without its note an empty label.
        {{"  Label Location=(9000mil,900mil)", "Text=\"first note\""}, 1},
        {{"  Label ", "Text=\"\""}, 1},
        // Two lines become one text frame from the field's point up.
        {{"  TextFrame Location=(6000mil,1000mil)", "Text=\"first line\\r\\nsecond line\""}, 1},
        {{"Text=\"KL\""}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LinesWith(sheet, c.texts).size(), c.count) << c.texts[0] << "\n" << sheet;
}

TEST_F(LintelDesignParts, SimulationAttributesGiveSimImplementations) {
    const std::string folder = Import("SIM.SCH");
    const std::string sheet = Dump(folder + "Sim.SchDoc");
    const std::string r1 = Block(Block(sheet, "Component Location=(1000mil,1000mil)"), "  Implementation ");
    ASSERT_FALSE(r1.empty()) << sheet;
    EXPECT_EQ(LinesWith(r1, {"ModelName=\"R\" ModelType=\"SIM\"",
                             "DataFileLinks=[\"R|C:\\\\Program Files\\\\Y-ZAN 2002\\\\Lib\\\\Sim\\\\res.mdl|\"]"})
                  .size(),
              1u)
        << r1;
    // Parameters in the order of their keys as text: F1, F10, F2.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Kind", "General"},
        {"SubKind", "Generic Editor"},
        {"Netlist", "R@DESIGNATOR %1 %2 &Resistance ?Gain|Gain=@Gain|"},
        {"Spice Prefix", "R"},
        {"Resistance", "1k"},
        {"Temp", "27"},
        {"Gain", "10"}};
    const auto parameters = LinesWith(r1, {"    Parameter "});
    ASSERT_EQ(parameters.size(), expected.size()) << r1;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(parameters[i].find("Name=\"" + expected[i].first + "\" Text=\"" + expected[i].second + "\""),
                  std::string::npos)
            << i << ": " << parameters[i];
    const std::string d1 = Block(Block(sheet, "Component Location=(1000mil,2000mil)"), "  Implementation ");
    EXPECT_EQ(LinesWith(d1, {"ModelName=\"Diode\" ModelType=\"SIM\""}).size(), 1u) << d1;
    EXPECT_EQ(LinesWith(d1, {"Name=\"Spice Prefix\" Text=\"\""}).size(), 1u) << d1;
    EXPECT_TRUE(Contains(d1, "DataFileLinks=[]") || !Contains(d1, "DataFileLinks=[\"")) << d1;
    // Without SimType no model is made, and the log says so.
    EXPECT_TRUE(Block(Block(sheet, "Component Location=(1000mil,3000mil)"), "  Implementation ").empty()) << sheet;
    EXPECT_TRUE(Contains(ReadFile(folder + "SIM.LOG"), "Simulation attributes without SimType"));
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelTouchingPins : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// On a flat design, pins of different components that touch get a label of
// the net holding both (nodes matched without regard to case); touching pins
// of no common net get none. A designator no attribute places stays hidden
// with the instance's name.
TEST_F(LintelTouchingPins, TouchingPinsOfOneNetGetItsLabel) {
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", WorkCopy("sch/TOUCH.SCH"), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported TOUCH.PrjPcb/";
    const Outcome dump = Quorin({"dump", folder + "Touch.SchDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& sheet = dump.out;
    EXPECT_EQ(LinesWith(sheet, {"NetLabel Location=(1400mil,1000mil)", "Text=\"T\"", "Orientation=1"}).size(), 1u)
        << sheet;
    EXPECT_TRUE(LinesWith(sheet, {"NetLabel Location=(1400mil,2000mil)"}).empty()) << sheet;
    const std::string log = ReadFile(folder + "TOUCH.LOG");
    EXPECT_TRUE(Contains(log, "Netlabel added for net [T], in sheet [Touch] at position [1400mil : 1000mil].")) << log;
    EXPECT_EQ(LinesWith(log, {"Netlabel added"}).size(), 2u) << log;
    // The net's wire on the other sheet, a sub-net without a name, gets its
    // own label at its lower end, a quarter turned; no second one.
    const Outcome far = Quorin({"dump", folder + "Far.SchDoc"});
    ASSERT_EQ(far.exitCode, 0) << far.err;
    EXPECT_EQ(LinesWith(far.out, {"NetLabel ", "Text=\"T\""}).size(), 1u) << far.out;
    EXPECT_EQ(LinesWith(far.out, {"NetLabel Location=(3300mil,2500mil)", "Text=\"T\"", "Orientation=1"}).size(), 1u)
        << far.out;
    EXPECT_TRUE(Contains(log, "Netlabel added for net [T], in sheet [Far] at position [3300mil : 2500mil].")) << log;
    for (const char* name : {"R1", "R2", "R3", "R4"})
        EXPECT_EQ(LinesWith(sheet, {"  Designator ", std::string("Text=\"") + name + "\"", "IsHidden=True"}).size(),
                  1u)
            << name;
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelVariants : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// Instances that show the same symbols share one library component; one
// showing another symbol for part 1 gets a variant of its own, which takes
// the definition's symbol for the part it does not place. The design's
// temporary library goes at the end.
TEST_F(LintelVariants, AnotherSymbolMakesAVariant) {
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", WorkCopy("sch/VARIANTS.SCH"), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported VARIANTS.PrjPcb/";
    const Outcome dump = Quorin({"dump", folder + "Gates.SchDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string& sheet = dump.out;
    EXPECT_EQ(LinesWith(sheet, {"Component ", "LibReference=\"GATE\" DesignItemId=\"\""}).size(), 4u) << sheet;
    const std::string u4 = Block(sheet, "Component Location=(1000mil,4000mil)");
    EXPECT_EQ(LinesWith(u4, {"LibReference=\"GATE_VARIANT_1\" DesignItemId=\"GATE\""}).size(), 1u) << u4;
    // Part 1 drawn with the other symbol, part 2 with the definition's.
    EXPECT_EQ(LinesWith(u4, {"  Line Location=(1200mil,3950mil) Corner=(1000mil,3950mil)", "OwnerPartId=1"}).size(), 1u)
        << u4;
    EXPECT_EQ(LinesWith(u4, {"  Line Location=(1000mil,4150mil) Corner=(1000mil,3950mil)", "OwnerPartId=2"}).size(), 1u)
        << u4;
    const std::string log = ReadFile(folder + "VARIANTS.LOG");
    EXPECT_TRUE(Contains(log, "Create component variant [GATE_VARIANT_1] for component with original name [GATE]"))
        << log;
    EXPECT_EQ(LinesWith(log, {"Create component variant"}).size(), 1u) << log;
    EXPECT_FALSE(Exists(folder + "VARIANTS.SchLib"));
}

}  // namespace
