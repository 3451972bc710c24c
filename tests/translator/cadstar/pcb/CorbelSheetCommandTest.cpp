// Corbel schematic designs as a user imports them: `quorin import` of a
// CADSTAR schematic design archive, then `quorin dump` of each sheet.
#include <filesystem>
#include <map>
#include <regex>

#include "CorbelTestSupport.h"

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
    std::string out_;
};

// Lines of a sheet dump that begin with the object kind (not its children).
size_t TopLevel(const std::string& dump, const std::string& kind) {
    size_t n = 0;
    for (const std::string& line : LinesWith(dump, kind + " "))
        if (line.rfind(kind + " ", 0) == 0) ++n;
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

    // The bad records of the second sheet are logged in its section; the
    // component with a missing part still comes in under its symbol name.
    const std::string sub = Dump(folder + "Sub.SchDoc");
    EXPECT_EQ(TopLevel(sub, "Component"), 1u) << sub;
    EXPECT_TRUE(Contains(sub, "LibReference=\"RES\"")) << sub;
    EXPECT_EQ(TopLevel(sub, "Wire"), 0u) << sub;
    const std::string log = ReadFile(folder + "d.LOG");
    EXPECT_TRUE(Contains(log, "Section : Translate sheet Sub")) << log;
    EXPECT_TRUE(Contains(log, "Part ref \"PA9\" not found")) << log;
    EXPECT_TRUE(Contains(log, "Symbol \"SY9\" of SI4 not found")) << log;
    EXPECT_TRUE(Contains(log, "Wire of net N2 from P1 to P3 has no drawable path")) << log;
    EXPECT_FALSE(Contains(log, "Translate sheet Main")) << log;
}

// The real four-sheet design: each sheet gets the symbols the archive places
// on it, one wire per connection drawn along a path on it, and at most one
// wire per connection on it (a straight one between terminals has no path).
TEST_F(CorbelSheetCommand, TheRealDesignImportsOneSheetPerSheetWithItsSymbolsAndWires) {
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
    for (std::sregex_iterator i(text.begin(), text.end(), symbol), e; i != e; ++i) ++symbols[(*i)[1]];
    for (std::sregex_iterator i(text.begin(), text.end(), conn), e; i != e; ++i) {
        ++conns[(*i)[1]];
        if ((*i)[2].length() == 0) ++paths[(*i)[1]];
    }
    ASSERT_EQ(order.size(), 4u);

    const Outcome run = Quorin({"import", WorkCopy(source, "cc.csa"), "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    size_t placed = 0, total = 0;
    for (const std::string& id : order) {
        const std::string dump = Dump(out_ + "Imported cc.PrjPcb/" + sheetNames[id] + ".SchDoc");
        EXPECT_EQ(TopLevel(dump, "Component"), symbols[id]) << sheetNames[id];
        EXPECT_GE(TopLevel(dump, "Wire"), paths[id]) << sheetNames[id];
        EXPECT_LE(TopLevel(dump, "Wire"), conns[id]) << sheetNames[id];
        placed += TopLevel(dump, "Component");
        total += symbols[id];
    }
    EXPECT_EQ(placed, total);
    EXPECT_GT(total, 59u);
}

}  // namespace
