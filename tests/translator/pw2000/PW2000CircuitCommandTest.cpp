// `quorin import NAME.CKT` of Plexwrighter 2000 text circuits, run as a user
// runs it: the libraries are imported first into one library folder, then
// the circuit becomes sheets, a project and its simulation settings file,
// read back with `quorin dump`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "IniFiles.h"
#include "PWCircuitWriter.h"
#include "PW_Import.h"
#include "QuorinProgram.h"
#include "Registry.h"

namespace {

namespace fs = std::filesystem;
using namespace pwfixture;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The dump lines of one kind of object ("Wire", "Component", ...), at any depth.
std::vector<std::string> Objects(const std::string& dump, const std::string& kind) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < dump.size()) {
        size_t end = dump.find('\n', start);
        if (end == std::string::npos) end = dump.size();
        const std::string line = dump.substr(start, end - start);
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, kind.size() + 1, kind + " ") == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class PW2000CircuitCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("pw2000ckt_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string() + "/";
        fs::remove_all(root_);
        install_ = root_ + "install/";
        work_ = root_ + "work/";
        libs_ = work_ + "libs/";
        out_ = work_ + "out/";
        fs::create_directories(install_ + "System");
        fs::create_directories(work_);
        for (const char* name : {"libquorinhost.so", "libqwin.so"})
            fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
        fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
        fs::copy_file(ATRIUM_LIBRARY, install_ + "System/Atrium.dll");
        fs::copy_file(HEARTH_LIBRARY, install_ + "System/Hearth.DLL");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", install_ + "System/Sch.dll");
        fs::copy_file(PLINTH_LIBRARY, install_ + "System/Plinth.IWZ");
        WriteFile(work_ + "DEVICE.LIB", DeviceLibBytes(CircuitDeviceLib()));
        WriteFile(work_ + "USER.LIB", UserLibBytes(CircuitUserLib()));
        setenv("QUORIN_HOME", (root_ + "home").c_str(), 1);
        TRegistryIniFile ini(PW2000PreferenceKey());
        ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", work_ + "DEVICE.LIB");
        ini.WriteString(cPW2000ImporterSection, "PW2000UserLibPath", work_ + "USER.LIB");
        ini.WriteString(cPW2000ImporterSection, "ZYPLibPath", libs_);
        ini.WriteBool("Report", "LogAllEvents", true);
        for (const char* library : {"DEVICE.LIB", "USER.LIB"}) {
            const quorintest::QuorinRun run = Quorin({"import", work_ + library, "--out", work_ + "libout/"});
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        }
    }
    void TearDown() override {
        if (!std::getenv("PW_KEEP")) fs::remove_all(root_);
    }

    quorintest::QuorinRun Quorin(std::vector<std::string> args) {
        return quorintest::RunQuorinProgram(install_, root_, std::move(args));
    }
    // Imports the circuit written as NAME.CKT; answers the project folder.
    std::string Import(const std::string& name, const Circuit& circuit, quorintest::QuorinRun* outcome = nullptr) {
        WriteFile(work_ + name + ".CKT", CircuitText(circuit));
        const quorintest::QuorinRun run = Quorin({"import", work_ + name + ".CKT", "--out", out_});
        if (outcome) *outcome = run;
        return out_ + "Imported " + name + ".PrjPcb/";
    }
    std::string Dump(const std::string& path) {
        const quorintest::QuorinRun dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << ": " << dump.err;
        return dump.out;
    }

    std::string root_, install_, work_, libs_, out_;
};

TEST_F(PW2000CircuitCommand, TheMinimalCircuitBecomesOneSheetWithItsSimulationSettings) {
    Circuit c = MinimalCircuit();
    c.version = "5.52";
    c.probes = {"B", "A"};
    quorintest::QuorinRun run;
    const std::string folder = Import("minimal", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Imported minimal.PrjPcb")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "minimal.SchDoc\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Errors: 0, warnings: 0")) << run.out;

    const std::string sheet = Dump(folder + "minimal.SchDoc");
    ASSERT_EQ(Objects(sheet, "Wire").size(), 1u) << sheet;
    const std::vector<std::string> components = Objects(sheet, "Component");
    ASSERT_EQ(components.size(), 1u) << sheet;
    // A4: 7600 mil high, margin 200 mil; offsets are the margin and 100 mil.
    // (10, 20) is x 100 mil + 300 mil and y 7600 - 200 - 300 mil.
    EXPECT_TRUE(Contains(components[0], "Location=(400mil,7100mil)")) << components[0];
    EXPECT_TRUE(Contains(components[0], "LibReference=\"RES\"")) << components[0];
    EXPECT_TRUE(Contains(components[0], "PartIdLocked=True")) << components[0];
    EXPECT_TRUE(Contains(sheet, "Text=\"R1\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"10k\"")) << sheet;
    const std::string wire = Objects(sheet, "Wire")[0];
    EXPECT_TRUE(Contains(wire, "Vertices=[(420mil,7100mil) (500mil,7100mil)]")) << wire;
    EXPECT_TRUE(Contains(wire, "LineWidth=1")) << wire;

    const std::string project = Dump(folder + "minimal.PrjPcb");
    EXPECT_TRUE(Contains(project, "Document minimal.SchDoc (SCH)")) << project;
    // One sheet: the first option 1, the third 3 (the second keeps its value).
    EXPECT_TRUE(Contains(project, "Connectivity A=True B=True C=3")) << project;

    const std::string cfg = quorintest::ReadWholeFile(folder + "minimal.cfg");
    // The SPICE options come last, into the section the saved index opened:
    // the method, the supplies, the reference node, then every option of
    // the table (the circuit's RELTOL among them, with its value).
    const std::vector<std::string> order = {"[Netlist Options]\r\nSheetsToNetlist=0\r\n",
                                            "[Probe Setup]\r\nVariable0=A\r\nVariable1=B\r\n",
                                            "[Analog Options]\r\nAnalysesDataSavedIndex=0\r\nMETHOD=Gear 2\r\n"
                                            "DVCC=5.000\r\nDVDD=5.000\r\nSpiceRefNode=GND\r\nABSTOL=1.000p\r\n"
                                            "ACCT=NO\r\n",
                                            "\r\nRELTOL=1.000m\r\n", "\r\nNEW_ANALYSIS=NO\r\n",
                                            "[SimView Setup]\r\nKeepLastSetup=True\r\n",
                                            "[Analyses Setup]\r\nOPAnalysis=True\r\nTransientAnalysis=True\r\n",
                                            "[Transient Analysis Setup]", "[Monte Carlo Setup]"};
    size_t at = 0;
    for (const std::string& part : order) {
        const size_t found = cfg.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << cfg;
        at = found;
    }
}

TEST_F(PW2000CircuitCommand, PlacedDevicesBecomeComponentsPowerObjectsPortsAndLabels) {
    Circuit c = MinimalCircuit();
    CktDevice ground = PlacedDevice("GROUND", 30, 30, "G1");
    ground.supply = "GND";
    CktDevice supply = PlacedDevice("+V", 40, 10, "V1");
    CktDevice in = PlacedDevice("Input", 5, 40, "J1");
    in.connectorText = "IN";
    CktDevice out = PlacedDevice("Output", 60, 40, "J2");
    out.connectorText = "OUT";
    CktDevice nandA = PlacedDevice("4011", 50, 20, "U1A");
    nandA.partCount = 2;
    nandA.partNumber = 1;
    nandA.orientation = 0x25A;
    CktDevice nandB = PlacedDevice("4011", 50, 30, "U11");
    nandB.partCount = 2;
    nandB.partNumber = 2;
    CktDevice save = PlacedDevice("SAVE-", 70, 10, "S1");
    // A template of its own rewrites the netlist of its SIM model.
    CktDevice own = PlacedDevice("RES", 80, 10, "R9");
    own.spiceTemplate = "R%D %1 %2 %V";
    c.devices = {c.devices[0], ground, supply, in, out, nandA, nandB, PlacedDevice("OP AMP", 20, 50, ""),
                 PlacedDevice("OP AMP", 30, 50, ""), save, own};
    CktWire bus;
    bus.flags = 0x160;
    bus.vertices = {{10, 60}, {40, 60}, {40, 65}};
    c.wires.push_back(bus);
    CktText one;
    one.text = "Amplifier";
    one.box[0] = 5;
    one.box[1] = 5;
    CktText two;
    two.text = "first\rsecond";
    two.box[0] = 5;
    two.box[1] = 8;
    two.box[2] = 25;
    two.box[3] = 12;
    c.texts = {one, two};
    quorintest::QuorinRun run;
    const std::string folder = Import("devices", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string sheet = Dump(folder + "devices.SchDoc");

    const std::vector<std::string> powers = Objects(sheet, "PowerObject");
    ASSERT_EQ(powers.size(), 1u) << sheet;
    EXPECT_TRUE(Contains(powers[0], "Text=\"GND\"")) << powers[0];
    EXPECT_TRUE(Contains(powers[0], "Style=4")) << powers[0];
    // One pin length (30 mil) past the pin at (600, 7010) that points down.
    EXPECT_TRUE(Contains(powers[0], "Location=(600mil,6980mil) Text=\"GND\" Orientation=1")) << powers[0];
    EXPECT_EQ(Objects(sheet, "Port").size(), 2u) << sheet;
    EXPECT_TRUE(Contains(sheet, "Name=\"IN\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Name=\"OUT\"")) << sheet;
    const std::vector<std::string> labels = Objects(sheet, "NetLabel");
    ASSERT_EQ(labels.size(), 1u) << sheet;
    EXPECT_TRUE(Contains(labels[0], "Text=\"V1_1\"")) << labels[0];
    EXPECT_TRUE(Contains(labels[0], "Color=0x008000")) << labels[0];
    // The part letter goes; a designator ending in a digit keeps it.
    EXPECT_TRUE(Contains(sheet, "Text=\"U1\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"U11\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"OP AMP_1\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"OP AMP_2\"")) << sheet;
    EXPECT_FALSE(Contains(sheet, "SAVE-")) << sheet;
    // The turned and mirrored gate.
    size_t mirrored = 0;
    for (const std::string& component : Objects(sheet, "Component"))
        if (Contains(component, "IsMirrored=True")) {
            ++mirrored;
            EXPECT_TRUE(Contains(component, "LibReference=\"4011\"")) << component;
            EXPECT_TRUE(Contains(component, "Orientation=3")) << "turned once, then mirrored: " << component;
        }
    EXPECT_EQ(mirrored, 1u) << sheet;
    const std::vector<std::string> buses = Objects(sheet, "Bus");
    ASSERT_EQ(buses.size(), 1u) << sheet;
    EXPECT_TRUE(Contains(buses[0], "LineWidth=2")) << buses[0];
    // -13 logical units on 96 pixels per inch: 10 points for both kinds.
    const std::vector<std::string> texts = Objects(sheet, "Label");
    ASSERT_EQ(texts.size(), 1u) << sheet;
    EXPECT_TRUE(Contains(texts[0], "Text=\"Amplifier\"")) << texts[0];
    EXPECT_TRUE(Contains(texts[0], "(Arial 10)")) << texts[0];
    const std::vector<std::string> frames = Objects(sheet, "TextFrame");
    ASSERT_EQ(frames.size(), 1u) << sheet;
    EXPECT_TRUE(Contains(frames[0], "Text=\"first\\rsecond\"")) << frames[0];
    EXPECT_TRUE(Contains(frames[0], "(Arial 10)")) << frames[0];
    EXPECT_TRUE(Contains(frames[0], "IsSolid=False Transparent=True")) << frames[0];

    const std::string log = quorintest::ReadWholeFile(folder + "devices.LOG");
    EXPECT_TRUE(Contains(log, "Event   : PW2000 Testpoint component [SAVE-] not loaded")) << log;
    const size_t r9 = sheet.find("Text=\"R9\"");
    ASSERT_NE(r9, std::string::npos) << sheet;
    const size_t netlist = sheet.find("Name=\"Netlist\" Text=\"", r9);
    ASSERT_NE(netlist, std::string::npos);
    const std::string rewritten = "Name=\"Netlist\" Text=\"R@DESIGNATOR %1 %2 @COMMENT\"";
    EXPECT_EQ(sheet.compare(netlist, rewritten.size(), rewritten), 0) << sheet.substr(netlist, 80);
}

TEST_F(PW2000CircuitCommand, AMacroBecomesItsOwnSheetBehindASheetSymbol) {
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACA";
    m.x = 30;
    m.y = 20;
    m.designator = "M1";
    m.instance = "M1";
    c.devices.push_back(m);
    CktDevice second = m;
    second.designator = "M2";
    second.instance = "M2";
    second.y = 40;
    c.devices.push_back(second);
    quorintest::QuorinRun run;
    const std::string folder = Import("macro", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string top = Dump(folder + "macro.SchDoc");
    const std::vector<std::string> symbols = Objects(top, "SheetSymbol");
    ASSERT_EQ(symbols.size(), 2u) << top;
    // A4 is 11500 x 7600 mil: the first symbol at (W - 2400, H - 400) mil, 1300 x 1600 mil.
    EXPECT_TRUE(Contains(symbols[0], "Location=(9100mil,7200mil)")) << symbols[0];
    EXPECT_TRUE(Contains(symbols[0], "XSize=1300mil YSize=1600mil")) << symbols[0];
    EXPECT_TRUE(Contains(symbols[1], "Location=(9100mil,5200mil)")) << symbols[1];
    const std::vector<std::string> entries = Objects(top, "SheetEntry");
    ASSERT_EQ(entries.size(), 4u) << top;
    // The pins' outer ends decide the sides (pin 1 points right, pin 2
    // left); each side is counted from 100 mil on its own.
    EXPECT_TRUE(Contains(entries[0], "Name=\"M11\" DistanceFromTop=100mil Side=1 Style=2")) << entries[0];
    EXPECT_TRUE(Contains(entries[1], "Name=\"M12\" DistanceFromTop=100mil Side=0 Style=2")) << entries[1];
    // Two labels per pin (at the pin's wire and on the stub), green, Courier New 6.
    const std::vector<std::string> labels = Objects(top, "NetLabel");
    ASSERT_EQ(labels.size(), 8u) << top;
    for (const std::string& label : labels) {
        EXPECT_TRUE(Contains(label, "Color=0x008000")) << label;
        EXPECT_TRUE(Contains(label, "(Courier New 6)")) << label;
    }
    // The stubs: 600 mil to the left, 500 mil to the right of the symbol, 100 mil down.
    EXPECT_TRUE(Contains(top, "Vertices=[(8500mil,7100mil) (9100mil,7100mil)]")) << top;
    EXPECT_TRUE(Contains(top, "Vertices=[(10400mil,7100mil) (10900mil,7100mil)]")) << top;
    const std::vector<std::string> frames = Objects(top, "TextFrame");
    ASSERT_EQ(frames.size(), 1u) << top;
    EXPECT_TRUE(Contains(frames[0], "AreaColor=0xE8FFFF")) << frames[0];
    EXPECT_TRUE(Contains(frames[0], "(Courier New 6)")) << frames[0];
    EXPECT_TRUE(Contains(top, "Text=\"M1.SchDoc\"")) << top;
    EXPECT_EQ(Count(top, "Text=\"NOTES:\\r\\n"), 1u) << "one note however many macros";
    for (const char* sheet : {"M1.SchDoc", "M2.SchDoc", "MB1.SchDoc", "MB1_1.SchDoc"})
        EXPECT_TRUE(fs::exists(folder + sheet)) << sheet << "\n" << run.out;
    const std::string inside = Dump(folder + "M1.SchDoc");
    EXPECT_TRUE(Contains(inside, "Text=\"RA1\"")) << inside;
    EXPECT_EQ(Objects(inside, "SheetSymbol").size(), 1u) << inside;
    const std::string project = Dump(folder + "macro.PrjPcb");
    EXPECT_TRUE(Contains(project, "Connectivity A=False B=False C=0")) << project;
    const std::string cfg = quorintest::ReadWholeFile(folder + "macro.cfg");
    EXPECT_TRUE(Contains(cfg, "SheetsToNetlist=1")) << cfg;
    const std::string log = quorintest::ReadWholeFile(folder + "macro.LOG");
    EXPECT_TRUE(Contains(log, "Macro [M1] replaced by sheetsymbol [M1] at position [91000000:72000000]")) << log;
}

TEST_F(PW2000CircuitCommand, MacroSheetsTakeFreeNamesAndAMacroHoldingItselfGetsPorts) {
    // The circuit's own sheet is M1: the macro M1 takes M1_1, in the file
    // and in the sheet symbol alike.
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "SELFM";
    m.x = 30;
    m.designator = "M1";
    m.instance = "M1";
    c.devices.push_back(m);
    quorintest::QuorinRun run;
    const std::string folder = Import("M1", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(folder + "M1.SchDoc"));
    ASSERT_TRUE(fs::exists(folder + "M1_1.SchDoc")) << run.out;
    const std::string top = Dump(folder + "M1.SchDoc");
    EXPECT_TRUE(Contains(top, "Text=\"M1_1.SchDoc\"")) << top;
    // Inside, the macro's own device is replaced by ports, 200 mil apart,
    // each with a stub wire and a label.
    const std::string inside = Dump(folder + "M1_1.SchDoc");
    EXPECT_TRUE(Contains(inside, "Text=\"RS1\"")) << inside;
    EXPECT_TRUE(Objects(inside, "SheetSymbol").empty()) << inside;
    const std::vector<std::string> ports = Objects(inside, "Port");
    ASSERT_EQ(ports.size(), 2u) << inside;
    // Style 0 of the preferences is A4: (11500 - 1200, 7600 - 400) mil.
    EXPECT_TRUE(Contains(ports[0], "Location=(10300mil,7200mil)")) << ports[0];
    EXPECT_TRUE(Contains(ports[1], "Location=(10300mil,7000mil)")) << ports[1];
    EXPECT_TRUE(Contains(ports[0], "Style=2")) << ports[0];
    EXPECT_TRUE(Contains(inside, "Name=\"M1_11\"")) << inside;
    const std::string log = quorintest::ReadWholeFile(folder + "M1.LOG");
    EXPECT_TRUE(Contains(log, "Macro [SF1] replaced by Ports.")) << log;
}

TEST_F(PW2000CircuitCommand, ContentBeyondTheSheetWidensItAndContentBelowItGrowsItAndMovesUp) {
    Circuit c = MinimalCircuit();
    CktWire far;
    // To x 12300 mil (past the 11500 mil of A4) and down to y -400 mil.
    far.vertices = {{20, 20}, {1200, 20}, {1200, 770}};
    c.wires.push_back(far);
    quorintest::QuorinRun run;
    const std::string folder = Import("large", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string sheet = Dump(folder + "large.SchDoc");
    // Width: the right extent and 1000 mil; height: 7600 + 400 + 300 mil.
    EXPECT_TRUE(Contains(sheet, "Sheet size 13300mil x 8300mil")) << sheet;
    EXPECT_TRUE(Contains(sheet, "UseCustomSheet=True")) << sheet;
    // Everything moved up by 700 mil: the minimal wire from 7100 to 7800 mil.
    EXPECT_TRUE(Contains(sheet, "Vertices=[(420mil,7800mil) (500mil,7800mil)]")) << sheet;
    EXPECT_TRUE(Contains(sheet, "(12300mil,300mil)]")) << sheet;
    const std::vector<std::string> components = Objects(sheet, "Component");
    ASSERT_EQ(components.size(), 1u);
    EXPECT_TRUE(Contains(components[0], "Location=(400mil,7800mil)")) << components[0];
}

TEST_F(PW2000CircuitCommand, ADamagedWireLineIsLoggedWithItsLineAndNoSheetIsMade) {
    Circuit c = MinimalCircuit();
    c.wires[0].fields = 11;
    quorintest::QuorinRun run;
    const std::string folder = Import("minimal", c, &run);
    const std::string log = quorintest::ReadWholeFile(folder + "minimal.LOG");
    EXPECT_TRUE(Contains(log, "File Name : [minimal]; Line Number : [")) << log << run.out;
    EXPECT_TRUE(Contains(log, "Invalid number of fields in line, should be [12].")) << log;
    EXPECT_FALSE(fs::exists(folder + "minimal.SchDoc"));

    // A device missing from the libraries.
    Circuit missing = MinimalCircuit();
    missing.devices[0].name = "NOSUCH";
    const std::string other = Import("missing", missing, &run);
    EXPECT_TRUE(Contains(quorintest::ReadWholeFile(other + "missing.LOG"),
                         "Unable to find component [NOSUCH] in loaded libraries."))
        << run.out;
}

TEST_F(PW2000CircuitCommand, CutCircuitsNeverCrashAndWriteOnlyIntoTheirProject) {
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACA";
    m.designator = "M1";
    c.devices.push_back(m);
    const std::string whole = CircuitText(c);
    for (size_t cut = 41; cut < whole.size(); cut += 41 * 7) {
        WriteFile(work_ + "cut.CKT", whole.substr(0, cut));
        const quorintest::QuorinRun run = Quorin({"import", work_ + "cut.CKT", "--out", work_ + "cuts/"});
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << cut << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << cut << run.err;
    }
    for (const auto& entry : fs::directory_iterator(work_ + "cuts/"))
        EXPECT_EQ(entry.path().filename().string().rfind("Imported ", 0), 0u) << entry.path();
    WriteFile(work_ + "empty.CKT", "");
    const quorintest::QuorinRun run = Quorin({"import", work_ + "empty.CKT", "--out", work_ + "cuts/"});
    EXPECT_NE(run.exitCode, 0) << "a zero-byte file is no circuit";
}

// One device the libraries lack is named in the log and left out; the other
// devices, the wires, labels and texts are placed and the sheet is written.
TEST_F(PW2000CircuitCommand, ADeviceTheLibrariesLackLeavesTheRestOfTheCircuit) {
    Circuit c = MinimalCircuit();
    CktDevice missing = c.devices[0];
    missing.name = "Hex Display";
    missing.designator = "D1";
    CktDevice second = c.devices[0];
    second.designator = "R2";
    second.x = 40;
    c.devices = {c.devices[0], missing, second};
    CktText text;
    text.text = "Display board";
    c.texts = {text};
    quorintest::QuorinRun run;
    const std::string folder = Import("lacking", c, &run);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string sheet = Dump(folder + "lacking.SchDoc");
    EXPECT_EQ(Objects(sheet, "Component").size(), 2u) << sheet;
    EXPECT_EQ(Objects(sheet, "Wire").size(), 1u) << sheet;
    EXPECT_TRUE(Contains(sheet, "Text=\"R2\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "Display board")) << sheet;
    EXPECT_FALSE(Contains(sheet, "Text=\"D1\"")) << sheet;
    const std::string log = quorintest::ReadWholeFile(folder + "lacking.LOG");
    EXPECT_TRUE(Contains(log, "] - Unable to find component [Hex Display] in loaded libraries.")) << log;
    EXPECT_TRUE(Contains(run.out, "  Errors: 1, warnings: 0")) << run.out;
}

// A circuit that places no device writes no sheet: the import fails and
// says why.
TEST_F(PW2000CircuitCommand, ACircuitThatWritesNoSheetFailsWithItsReason) {
    Circuit c = MinimalCircuit();
    c.devices.clear();
    c.wires.clear();
    quorintest::QuorinRun run;
    Import("nodevice", c, &run);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "places no device: no sheet was written")) << run.err;
}

// A part at the far corner of the coordinate range whose texts stand
// beyond it: the texts are held at the edge, not wrapped to the other side.
TEST_F(PW2000CircuitCommand, TextsBeyondTheFarCornerAreHeldAtTheEdge) {
    fs::copy_file(std::string(PW_FIXTURES) + "damaged/far_corner_texts.CKT", work_ + "far.CKT");
    const quorintest::QuorinRun run = Quorin({"import", work_ + "far.CKT", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string sheet = Dump(out_ + "Imported far.PrjPcb/far.SchDoc");
    ASSERT_EQ(Objects(sheet, "Component").size(), 1u) << sheet;
    // The part stands at the top edge; its designator and comment, which the
    // file puts beyond it, stay beside it (wrapped, they stood at the far
    // bottom).
    auto y = [](const std::string& line) {
        const size_t at = line.find("Location=(");
        const size_t comma = line.find(',', at);
        return std::stod(line.substr(comma + 1, line.find("mil)", comma) - comma - 1));
    };
    const double part = y(Objects(sheet, "Component").front());
    EXPECT_GT(part, 200000.0) << sheet;
    std::vector<std::string> texts = Objects(sheet, "Designator");
    for (const std::string& line : Objects(sheet, "Parameter"))
        if (Contains(line, "Name=\"Comment\"")) texts.push_back(line);
    ASSERT_EQ(texts.size(), 2u) << sheet;
    for (const std::string& line : texts) EXPECT_NEAR(y(line), part, 100.0) << line;
}

}  // namespace

namespace {

// With no libraries set up (as on a command line where no wizard ran),
// a circuit takes DEVICE.LIB and USER.LIB from beside it, whatever their
// letter case, and imports headless.
TEST_F(PW2000CircuitCommand, ACircuitTakesTheLibrariesBesideItWhenNoneAreSetUp) {
    {
        TRegistryIniFile ini(PW2000PreferenceKey());
        ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", "");
        ini.WriteString(cPW2000ImporterSection, "PW2000UserLibPath", "");
    }
    const std::string beside = work_ + "beside/";
    fs::create_directories(beside);
    WriteFile(beside + "device.lib", DeviceLibBytes(CircuitDeviceLib()));
    WriteFile(beside + "USER.LIB", UserLibBytes(CircuitUserLib()));
    WriteFile(beside + "minimal.CKT", CircuitText(MinimalCircuit()));
    const quorintest::QuorinRun run = Quorin({"import", beside + "minimal.CKT", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, "Empty DEVICE.LIB path supplied")) << run.out << run.err;
    const std::string sheet = Dump(out_ + "Imported minimal.PrjPcb/minimal.SchDoc");
    EXPECT_EQ(Objects(sheet, "Component").size(), 1u) << sheet;

}

}  // namespace
