// Text circuits and the binary circuits of USER.LIB macros read into the
// data model: header, devices, wires, texts and the simulation setup, the
// reader's error codes and damaged files, on files written by the circuit
// writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PWCircuitWriter.h"
#include "PWLinesSection.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "SpiceOptions.h"
#include "PW_Types.h"
#include "RT_Workspace.h"
#include "SimSettings.h"

namespace {

using namespace pwfixture;
namespace fs = std::filesystem;

// The process id in the name keeps parallel runs apart. The prefix also shows up in the results,
// because a circuit is named after its file.
std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("pw2000_ckt_" + std::to_string(::getpid()) + "_" + name)).string();
}

// A data model with the circuit libraries loaded and one circuit file read.
struct Read {
    TPlexwrighterDataModel model;
    // What ReadCircuitFile returned: 0 for success, otherwise a code that CircuitErrorMessage
    // turns into text.
    uint8_t code = 0;
    // Writes the three files, opens the library readers, loads the libraries and only then reads
    // the circuit, because the placed devices are looked up in the loaded libraries. All reading
    // happens here, so anything that must be in force during it, such as the log section in
    // ImportContext(), has to be set before a Read is constructed.
    explicit Read(const std::string& circuitText, const std::string& tag = "c",
                  const UserLib& userLib = CircuitUserLib()) {
        model.DeviceLibPath = TempPath(tag + "_DEVICE.LIB");
        model.UserLibPath = TempPath(tag + "_USER.LIB");
        model.CircuitFilePath = TempPath(tag + ".CKT");
        WriteFile(model.DeviceLibPath, DeviceLibBytes(CircuitDeviceLib()));
        WriteFile(model.UserLibPath, UserLibBytes(userLib));
        WriteFile(model.CircuitFilePath, circuitText);
        model.CircuitImport = true;
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        EXPECT_EQ(model.Library->LoadLibraries(), 0);
        // gtest's ASSERT macros cannot be used in a constructor, so a failure here is recorded and
        // the read still goes ahead.
        EXPECT_TRUE(model.OpenCircuitReader());
        code = model.ReadCircuitFile();
    }
    // Several Reads with the same tag may be alive together: a later one writes the files again
    // after the earlier one has done its reading. Each then removes the same paths, and fs::remove
    // on a file that is already gone is no error.
    ~Read() {
        for (const AnsiString& p : {model.DeviceLibPath, model.UserLibPath, model.CircuitFilePath}) fs::remove(p);
    }
    // The file's own circuit. Circuits opened from macros come after it in the list.
    TPlexwrighterCircuit& First() { return *model.Circuits.at(0); }
    // The reader's line number as it stood when reading ended, which after an error is the line
    // the message names.
    int32_t Line() const { return model.CircuitReader->LineNumber; }
};

TEST(PW2000CircuitReader, TheMinimalCircuitGivesOneDeviceOneWireAndTheHeaderValues) {
    Circuit c = MinimalCircuit();
    // Level 10 brings in the optional header items, so the Fourier frequency and the noise points
    // checked below come from the file and are not defaults.
    c.level = 10;
    c.gear = 7;
    c.savedA = 0x18;  // bits 3 and 4
    Read r(CircuitText(c));
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.model.Circuits.size(), 1u);
    TPlexwrighterCircuit& circuit = r.First();
    // The circuit's name is the file name without folder and extension; "_c" is the default tag.
    EXPECT_EQ(circuit.Name, "pw2000_ckt_" + std::to_string(::getpid()) + "_c");
    ASSERT_EQ(circuit.Devices.size(), 1u);
    const TPWComponent& device = *circuit.Devices[0];
    EXPECT_EQ(device.LibraryDevice->Name, "RES");
    EXPECT_EQ(device.Texts[cTextDesignator], "R1");
    EXPECT_EQ(device.Texts[cTextValue], "10k");
    EXPECT_EQ(device.Record.X, 10);
    EXPECT_EQ(device.Record.Y, 20);
    ASSERT_EQ(circuit.Wires.size(), 1u);
    EXPECT_EQ(circuit.Wires[0]->Vertices.size(), 2u);
    // An end refers to the very device object in the circuit's list, and an end that meets no
    // device is null.
    EXPECT_EQ(circuit.Wires[0]->Ends[0], circuit.Devices[0].get());
    EXPECT_EQ(circuit.Wires[0]->Ends[1], nullptr);
    EXPECT_TRUE(circuit.Texts.empty());
    EXPECT_DOUBLE_EQ(r.model.CircuitFormatVersion, 5.0);
    EXPECT_EQ(r.model.GearOrder, 2) << "a Gear field of 7 is out of range";
    EXPECT_EQ(r.model.SetupWords[4], 10);
    // The model keeps the supply as text, unit included. The SPICE options hold the same supply as
    // the number 3.3, which the simulation setup test below checks.
    EXPECT_EQ(r.model.DVDD, "3.300 V");
    EXPECT_EQ(r.model.SpiceReferenceNode, "0");
    EXPECT_EQ(r.model.Analyses->Noise.PointsPerSummary, 4);
    EXPECT_DOUBLE_EQ(r.model.Analyses->Transient.FourierFundFreq, 1000);
    // The word 0x18 written above has two bits set, yet it gives the single index 3.
    EXPECT_EQ(r.model.AnalysisDataSavedIndex, 3);
    EXPECT_EQ(r.model.HeaderInteger, 7);
    // A counted text spanning lines keeps its line break.
    EXPECT_EQ(r.model.HeaderTexts[0], "C:\\PW2000\\CIRCUITS\\\nMINIMAL.CKT");
    EXPECT_EQ(r.model.HeaderTexts[1], "C:\\PW2000\\DEVICE.LIB");
}

// The file's values differ from the model's defaults, so a default in the result shows that the
// item was not read at that level: "5.000 V" at level 2 against the "4.500 V" given to the writer.
TEST(PW2000CircuitReader, SetupLevelsDecideWhichHeaderItemsArePresent) {
    // Taken from a fresh settings object, so the expectations follow the defaults if these change.
    const TBaseQelSimNetlistSettings defaults;
    const double f0 = defaults.Transient.FourierFundFreq;
    const int32_t p0 = defaults.Noise.PointsPerSummary;
    const struct {
        int32_t level;
        const char* dvcc;
        double fourier;
        int32_t noisePoints;
    } cases[] = {
        {2, "5.000 V", f0, p0},    // none of the optional items
        {3, "4.500 V", f0, p0},    // the three supply texts
        {8, "4.500 V", 1000, p0},  // the Fourier line and three skipped lines
        {9, "4.500 V", 1000, 4},   // the noise points, no skip after them
        {10, "4.500 V", 1000, 4},  // the noise points and one more skipped line
    };
    for (const auto& t : cases) {
        Circuit c = MinimalCircuit();
        c.level = t.level;
        c.dvcc = "4.500 V";
        Read r(CircuitText(c), "level" + std::to_string(t.level));
        EXPECT_EQ(r.code, 0) << t.level;
        EXPECT_EQ(r.model.DVCC, t.dvcc) << t.level;
        EXPECT_DOUBLE_EQ(r.model.Analyses->Transient.FourierFundFreq, t.fourier) << t.level;
        EXPECT_EQ(r.model.Analyses->Noise.PointsPerSummary, t.noisePoints) << t.level;
        ASSERT_EQ(r.model.Circuits.size(), 1u) << t.level;
        // The wire comes after the header. If the reader took one line too many or too few for a
        // level, the lines behind it would be out of step and the wire would not be read properly.
        EXPECT_EQ(r.First().Wires.size(), 1u) << t.level;
    }
}

TEST(PW2000CircuitReader, ProbesComeFromVersionsAfter551AndSimulationSetupFromTheFile) {
    const struct {
        const char* version;
        // Probes as written to the file. The same names give nothing for 5.51 but two entries for
        // 5.52, where B, A, B becomes A and B: the second B is merged and the names are kept
        // sorted.
        std::vector<std::string> probes;
        size_t expected;
        // The enable word and the sweep line are the same in the three cases, so it is the version
        // that decides: Monte Carlo stays off for "5".
        bool monteCarlo;
    } cases[] = {{"5.51", {"B", "A"}, 0, true}, {"5.52", {"B", "A", "B"}, 2, true}, {"5", {}, 0, false}};
    for (const auto& t : cases) {
        Circuit c = MinimalCircuit();
        c.version = t.version;
        c.probes = t.probes;
        // Level 3 is enough for the supply texts, which the DVDD option checked below needs, and
        // leaves out the later optional header items.
        c.level = 3;
        c.simulation.enable = 0x1F | 0x200;
        c.simulation.sweepLine = "49 0 100 10";  // temperature sweep, Monte Carlo, uniform
        Read r(CircuitText(c), std::string("v") + t.version);
        ASSERT_EQ(r.code, 0) << t.version;
        EXPECT_EQ(r.model.ProbeVariables.size(), t.expected) << t.version;
        if (t.expected) {
            EXPECT_EQ(*r.model.ProbeVariables.begin(), "A");
        }
        const TBaseQelSimNetlistSettings& a = *r.model.Analyses;
        EXPECT_TRUE(a.OperatingPoint.Enabled);
        EXPECT_TRUE(a.TransferFunction.Enabled);
        EXPECT_EQ(a.TransferFunction.Reference, "0") << "an empty reference becomes 0";
        EXPECT_TRUE(a.AC.Enabled);
        EXPECT_EQ(a.AC.TestPoints, 100);
        // Together with the noise sweep below, this shows that codes 1 and 2 change places on
        // their way into the enumeration.
        EXPECT_EQ(a.AC.SweepType, TSweepType::Dec) << "sweep code 1 is stored as 2";
        EXPECT_EQ(static_cast<int>(a.Noise.SweepType), 1) << "sweep code 2 is stored as 1";
        EXPECT_TRUE(a.Noise.Enabled);
        EXPECT_DOUBLE_EQ(a.Transient.StopTime, 1e-3);
        EXPECT_EQ(r.model.SpiceOptions->Method, TSpiceMethod::Gear2) << "METHOD=GEAR with Gear order 2";
        ASSERT_NE(r.model.SpiceOptions->Find("RELTOL"), nullptr);
        EXPECT_EQ(r.model.SpiceOptions->Find("RELTOL")->Value, "1.000m");
        EXPECT_DOUBLE_EQ(r.model.SpiceOptions->DVDD, 3.3);
        EXPECT_EQ(a.MonteCarlo.Enabled, t.monteCarlo) << t.version;
        if (t.monteCarlo) {
            EXPECT_EQ(a.MonteCarlo.NumberOfRuns, 5);
            EXPECT_EQ(a.MonteCarlo.Seed, 4);
            EXPECT_DOUBLE_EQ(a.MonteCarlo.ResistorTolerance, 0.1);
            EXPECT_DOUBLE_EQ(a.MonteCarlo.CapacitorTolerance, 0.2);
            EXPECT_DOUBLE_EQ(a.MonteCarlo.DigitalTpTolerance, 0.6);
            EXPECT_EQ(a.MonteCarlo.DistributionType, TMCDistribution::Uniform);
            ASSERT_EQ(a.MonteCarlo.SpecificTol.size(), 1u);
            EXPECT_EQ(a.MonteCarlo.SpecificTol[0], "R1=5");
            EXPECT_TRUE(a.TemperatureSweep.Enabled);
            EXPECT_EQ(a.ParameterSweep.Parameter1, "R1");
        }
    }
}

TEST(PW2000CircuitReader, RunsOfBlanksBetweenNumbersReadLikeOne) {
    Circuit c = MinimalCircuit();
    // The writer puts this string between the numbers of a line. If each blank counted as a
    // separator, empty fields would appear and a wire line would no longer have its 12 fields.
    c.blank = "   ";
    c.level = 9;
    Read r(CircuitText(c), "blanks");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.First().Wires.at(0)->Vertices.at(1).X, 20);
    EXPECT_EQ(r.model.SetupWords[4], 9);
}

// Each case spoils one thing in an otherwise good circuit and checks the returned code, the detail
// number and the message made from them.
TEST(PW2000CircuitReader, DamagedLinesStopWithTheTableCodeAndItsLine) {
    struct Case {
        const char* name;
        Circuit circuit;
        uint8_t code;
        // The count the reader expected, as it appears in the message's brackets; 0 marks a case
        // without such a number, for which the check is skipped.
        int32_t number;
        const char* message;
    };
    std::vector<Case> cases;
    {
        Circuit c = MinimalCircuit();
        // One field fewer than the 12 a wire line must have.
        c.wires[0].fields = 11;
        cases.push_back({"wire", c, 56, 12, "Invalid number of fields in line, should be [12]."});
    }
    {
        Circuit c = MinimalCircuit();
        // A vertex line has exactly 2 fields, so one too many is refused just like one too few.
        c.wires[0].vertexFields = 3;
        cases.push_back({"vertex", c, 56, 2, "Invalid number of fields in line, should be [2]."});
    }
    {
        Circuit c = MinimalCircuit();
        c.devices[0].nodes = {0, 1, 2, 3};  // one value more than the node total asks
        cases.push_back({"block", c, 57, 3, "Invalid number of items read, should be [3]"});
    }
    {
        Circuit c = MinimalCircuit();
        // A name without "=value" cannot be split into a pair, so the whole word comes back in the
        // message.
        c.simulation.options = "RELTOL";
        cases.push_back({"option", c, 125, 0, "SPICE option is invalid. Expected [option_name=option_value]. Read [RELTOL]"});
    }
    for (auto& t : cases) {
        Read r(CircuitText(t.circuit), t.name);
        EXPECT_EQ(r.code, t.code) << t.name;
        if (t.number) {
            // ErrorDetailNumber is shared by all readers and not kept in the model, so it has to
            // be looked at before the next Read changes it.
            EXPECT_EQ(ErrorDetailNumber, t.number) << t.name;
        }
        const AnsiString message = CircuitErrorMessage(r.code, "minimal", r.model.CircuitReader.get());
        EXPECT_NE(message.find(t.message), AnsiString::npos) << t.name << ": " << message;
        // For this code the message must also begin with the file and the line, and the line must
        // be the one where the reader stopped.
        if (t.code == 56) {
            const std::string head = "File Name : [minimal]; Line Number : [" + std::to_string(r.Line()) + "]";
            EXPECT_EQ(message.compare(0, head.size(), head), 0) << message;
        }
    }
}


// A device the libraries lack is logged with its line and left out; the
// devices, wires and texts after it are still read.
TEST(PW2000CircuitReader, ADeviceTheLibrariesLackIsLoggedAndTheRestOfTheCircuitIsRead) {
    Circuit c = MinimalCircuit();
    CktDevice missing = c.devices[0];
    missing.name = "Hex Display";
    missing.designator = "D1";
    c.devices.insert(c.devices.begin(), missing);
    // Wires number the devices from 1. With the missing device put in front, the resistor is
    // number 2, which is Devices[1]; had the missing device been dropped from the list, the number
    // would point past its end.
    c.wires[0].ends[0] = 2;
    CktText text;
    text.text = "NOTE";
    c.texts = {text};
    // Declared outside the block so that the lines can be checked after the Read and its model are
    // gone.
    ComPtr<TLinesSection> log(new TLinesSection);
    ImportContext().LogSection = ComPtr<ILogSection>(log.get());
    {
        Read r(CircuitText(c), "missing");
        // The context is shared by the whole process. It is reset before the first ASSERT, because
        // a failing ASSERT leaves the test at once and would leave this log section in place for
        // the tests after it.
        ImportContext() = TPWImportContext();
        EXPECT_EQ(r.code, 0);
        ASSERT_EQ(r.model.Circuits.size(), 1u);
        TPlexwrighterCircuit& circuit = r.First();
        ASSERT_EQ(circuit.Devices.size(), 2u);
        // The missing device keeps its place in the list and is only marked, which is what holds
        // the numbering of the wires together.
        EXPECT_TRUE(circuit.Devices[0]->Missing);
        EXPECT_FALSE(circuit.Devices[1]->Missing);
        EXPECT_EQ(circuit.Devices[1]->LibraryDevice->Name, "RES");
        EXPECT_EQ(circuit.Devices[1]->Texts[cTextDesignator], "R1");
        ASSERT_EQ(circuit.Wires.size(), 1u);
        EXPECT_EQ(circuit.Wires[0]->Ends[0], circuit.Devices[1].get()) << "wires count devices by position";
        EXPECT_EQ(circuit.Texts.size(), 1u);
        EXPECT_EQ(r.model.SpiceOptions->Method, TSpiceMethod::Gear2) << "the setup after the devices is read";
    }
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].substr(0, 2), std::to_string(cLogError) + " ");
    EXPECT_NE(log->lines[0].find("] - Unable to find component [Hex Display] in loaded libraries."), std::string::npos)
        << log->lines[0];
    // The level is one digit followed by a blank, so the text of the message starts at index 2.
    EXPECT_EQ(log->lines[0].find("Line Number : ["), 2u) << log->lines[0];
}

// The circuit's SPICE options go into the shared option table: known names
// take their value in the table's form, an unknown one is said and dropped.
TEST(PW2000CircuitReader, SpiceOptionsFillTheOptionTableAndAnUnknownNameIsLogged) {
    Circuit c = MinimalCircuit();
    // The leading ".OPTIONS" word is skipped, not taken for an option without a value. The three
    // pairs cover a scaled number, a plain integer and a name the table lacks.
    c.simulation.options = ".OPTIONS RELTOL=0.002 ITL4=80 NOSUCH=1";
    ComPtr<TLinesSection> log(new TLinesSection);
    ImportContext().LogSection = ComPtr<ILogSection>(log.get());
    Read r(CircuitText(c), "options");
    ImportContext() = TPWImportContext();
    EXPECT_EQ(r.code, 0);
    const TSpiceOptions& o = *r.model.SpiceOptions;
    // Values are rewritten in the table's form: 0.002 becomes "2.000m", while the integer 80 below
    // stays "80".
    EXPECT_EQ(o.Find("RELTOL")->Value, "2.000m");
    EXPECT_EQ(o.Find("ITL4")->Value, "80");
    EXPECT_EQ(o.Find("ABSTOL")->Value, "1.000p") << "the others keep their defaults";
    // Compares the whole list, so neither ".OPTIONS" nor a known name may add a line of its own.
    EXPECT_EQ(log->lines, (std::vector<std::string>{
                              std::to_string(cLogWarning) +
                              " SPICE option [NOSUCH] is not a known option; it is not written to the simulation settings"}));
}

TEST(PW2000CircuitReader, ADeviceCountOfZeroReadsNoCircuitAndAnOldVersionIsNoTextCircuit) {
    Circuit c = MinimalCircuit();
    c.deviceCount = 0;
    Read r(CircuitText(c), "zero");
    // A count of zero is no error: the code is 0 and simply no circuit is added to the list.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.model.Circuits.empty());

    // The first line must be the complete phrase, in upper or lower case, and the second a number:
    // 4.9 is too low, 5 is enough and the word "five" is none.
    const struct {
        const char* first;
        const char* version;
        bool text;
    } cases[] = {{"Plexwrighter Text", "4.9", false}, {"PLEXWRIGHTER TEXT", "5", true}, {"Plexwrighter Text", "five", false},
                 {"Plexwrighter", "5.0", false}};
    for (const auto& t : cases) {
        const std::string path = TempPath("test.CKT");
        WriteFile(path, std::string(t.first) + "\r\n" + t.version + "\r\n");
        TPlexwrighterDataModel model;
        // The file path is all this check needs; no library or circuit reader has been opened.
        model.CircuitFilePath = path;
        EXPECT_EQ(model.IsTextCircuit(), t.text) << t.first << " " << t.version;
        fs::remove(path);
    }
}

TEST(PW2000CircuitReader, PlacedDevicesTakeTheirTextsOrientationAndNodeCounts) {
    Circuit c = MinimalCircuit();
    CktDevice nand;
    nand.name = "4011";
    nand.designator = "U1A";
    nand.orientation = 0x25A;
    nand.partCount = 2;
    nand.kind = 7;
    CktDevice data;
    data.name = "RES";
    data.kind = 80;
    data.dataLines = {"X", std::string(62, 'D')};  // 32 characters' worth: at least 1, then 31
    CktDevice in;
    in.name = "Input";
    in.kind = 177;
    in.connectorText = "IN1";
    // The original resistor stays first, so that the wire's end still refers to it.
    c.devices = {c.devices[0], nand, data, in};
    c.wires[0].links[0] = 70000;  // low 16 bits: 4464, beyond the list
    Read r(CircuitText(c), "devices");
    ASSERT_EQ(r.code, 0) << CircuitErrorMessage(r.code, "x", r.model.CircuitReader.get());
    const auto& devices = r.First().Devices;
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[1]->Rotation, 1);
    EXPECT_TRUE(devices[1]->Mirrored);
    EXPECT_EQ(devices[1]->Record.NodeCount, 9) << "a text device of kind 7";
    // This device follows the one with the data lines, so a correct text here also shows that the
    // reader consumed that block to its end and no further.
    EXPECT_EQ(devices[3]->Record.ConnectorText, "IN1");
    EXPECT_TRUE(devices[3]->IsConnector);
    // A link number beyond the list leaves the link null and does not make the read fail.
    EXPECT_EQ(r.First().Wires[0]->Links[0], nullptr);
}

TEST(PW2000CircuitReader, MacrosOpenTheirEmbeddedCircuitsAndALoopIsRefused) {
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACA";
    m.designator = "M1";
    c.devices.push_back(m);
    Read r(CircuitText(c), "macro");
    ASSERT_EQ(r.code, 0);
    // The file's circuit, then MACA, then MACB, which is placed inside MACA. Each embedded circuit
    // is one level deeper than the circuit that holds its macro, hence the levels 2 and 3 below.
    ASSERT_EQ(r.model.Circuits.size(), 3u);
    const TPlexwrighterCircuit& a = *r.model.Circuits[1];
    EXPECT_EQ(a.Name, "MACA");
    EXPECT_EQ(a.Level, 2);
    ASSERT_EQ(a.Devices.size(), 2u);
    EXPECT_EQ(a.Devices[0]->Texts[cTextDesignator], "RA1");
    EXPECT_EQ(a.Devices[0]->Texts[cTextValue], "10k");
    EXPECT_EQ(a.Wires.size(), 1u);
    ASSERT_EQ(a.Texts.size(), 1u);
    EXPECT_EQ(a.Texts[0]->Text, "inside A");
    const TPlexwrighterCircuit& b = *r.model.Circuits[2];
    EXPECT_EQ(b.Name, "MACB");
    EXPECT_EQ(b.Level, 3);
    // Compares addresses: the parent is the circuit object in the list, not one that is merely
    // equal to it.
    EXPECT_EQ(b.Parent, &a);
    EXPECT_EQ(r.model.SheetsToNetlist, 1);

    Circuit loop = MinimalCircuit();
    CktDevice l;
    l.name = "LOOPA";
    loop.devices.push_back(l);
    Read lr(CircuitText(loop), "loop");
    // A macro loop does not count as a failure of the file.
    EXPECT_EQ(lr.code, 0);
    // LOOPA, then LOOPB inside it; LOOPA inside LOOPB is not opened again.
    ASSERT_EQ(lr.model.Circuits.size(), 3u);
    EXPECT_EQ(lr.model.Circuits[2]->Name, "LOOPB");
    // The inner LOOPA stays in the list as a plain device. Clearing the mark instead of opening it
    // is what ends the recursion.
    EXPECT_FALSE(lr.model.Circuits[2]->Devices.at(1)->IsMacro);
}

TEST(PW2000CircuitReader, EveryCutAndHugeCountsEndWithoutACrashOrAHang) {
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACA";
    CktText t;
    t.text = "two\rlines";
    c.devices.push_back(m);
    c.texts = {t};
    const std::string whole = CircuitText(c);
    // Cuts the text at 0, 41, 82 and so on, which lands inside lines as well as between them. The
    // code is left unchecked; the bound of 3 stands for the file's circuit, MACA and MACB.
    for (size_t cut = 0; cut < whole.size(); cut += 41) {
        Read r(whole.substr(0, cut), "cut");
        EXPECT_LE(r.model.Circuits.size(), 3u) << cut;
    }
    // Each entry replaces one piece of the good text with a huge count. 2147483648 is one more
    // than an int32_t can hold and 2147483647 is its largest value, so both overflow and plain
    // oversize are covered.
    const struct {
        const char* what;
        std::string from, to;
    } huge[] = {
        {"counted text", "3 RES", "2147483648 RES"},
        {"node total", "1 10 20 0 2 2", "1 10 20 0 2000000000 2"},
        {"node count", "1 10 20 0 2 2", "1 10 20 0 2 2000000000"},
        {"wire count", "\r\n1\r\n1 2 3 4 5 0 6 1 0 0 0 2", "\r\n2147483647\r\n1 2 3 4 5 0 6 1 0 0 0 2"},
        {"vertices", "1 2 3 4 5 0 6 1 0 0 0 2", "1 2 3 4 5 0 6 1 0 0 0 2000000000"},
        // A data block worth more characters than the file holds ends at its end.
        {"data block", "1 10 20 0 2 2\r\n0 1 2",
         "170 10 20 0 17 2\r\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 1000000"},
    };
    for (const auto& h : huge) {
        std::string text = whole;
        // Finds the first occurrence. The check after it catches a change in the writer's format,
        // which would otherwise leave the text unpatched and the case without meaning.
        const size_t at = text.find(h.from);
        ASSERT_NE(at, std::string::npos) << h.what;
        text.replace(at, h.from.size(), h.to);
        Read r(text, "huge");
        EXPECT_NE(r.code, 0) << h.what;
    }
    // Even a file of no bytes must open, since the constructor expects OpenCircuitReader to
    // succeed.
    Read empty("", "empty");
    EXPECT_TRUE(empty.model.Circuits.empty());
}

TEST(PW2000CircuitReader, DamagedEmbeddedCircuitsEndWithACodeAndKeepTheCircuitsBefore) {
    Circuit c = MinimalCircuit();
    CktDevice m;
    m.name = "MACB";
    c.devices.push_back(m);
    const std::string text = CircuitText(c);
    EmbeddedCircuit inside;
    inside.devices = {{"RES", 1, 10, 10, "RB1", "1k"}, {"RES", 1, 20, 10, "RB2", "2k"}};
    inside.wires = {{{12, 10}, {18, 10}}};
    inside.texts = {"text"};
    const std::string whole = EmbeddedCircuitBytes(inside);
    // MACB goes last, so that its circuit ends where the file ends.
    auto withMacro = [](const std::string& bytes) {
        // A new library for each call, so one damaged circuit never carries over into the next
        // case.
        UserLib lib = CircuitUserLib();
        Device macro;
        for (auto it = lib.devices.begin(); it != lib.devices.end(); ++it)
            if (it->name == "MACB") {
                // Copied before the erase, which destroys the element and invalidates the
                // iterator; for that reason the loop also stops right after it.
                macro = *it;
                lib.devices.erase(it);
                break;
            }
        macro.embeddedCircuit = bytes;
        lib.devices.push_back(macro);
        return lib;
    };
    // The length stays below the full size, so each piece lacks its end and must give an error
    // code.
    for (size_t cut = 8; cut < whole.size(); cut += 41) {
        Read r(text, "emb", withMacro(whole.substr(0, cut)));
        // The file's circuit keeps both devices and the macro's circuit stays
        // in the list, holding what was read before the cut.
        EXPECT_NE(r.code, 0) << cut;
        // The macro's circuit is in the list even when its content breaks off at once, so it must
        // have been added before reading was finished.
        ASSERT_EQ(r.model.Circuits.size(), 2u) << cut;
        EXPECT_EQ(r.model.Circuits[0]->Devices.size(), 2u) << cut;
        EXPECT_LE(r.model.Circuits[1]->Devices.size(), 2u) << cut;
    }
    // Counts far beyond the block, and a wire link of 70000 with a short list.
    std::string huge = whole;
    // Overwrites the leading count with 2^31 - 1, low byte first.
    huge.replace(0, 4, std::string("\xff\xff\xff\x7f", 4));
    Read devices(text, "emb", withMacro(huge));
    EXPECT_NE(devices.code, 0);
    // A PinNumData count of 2^31 - 1 in the first instance record.
    std::string pins = whole;
    // The offset is 4 + 15 + 140 = 159, where the first 4 bytes are the count patched in the case
    // before. It holds only while the first device of the circuit above keeps its place and
    // layout.
    pins.replace(4 + 15 + 140, 4, std::string("\xff\xff\xff\x7f", 4));
    Read numbers(text, "emb", withMacro(pins));
    EXPECT_NE(numbers.code, 0);
    std::string links = whole;
    // Counted back from the end: 124 + 28 + 16 = 168 bytes, so the link 8 bytes further on lies
    // 160 bytes before the end. Other wires or texts in the circuit above would mean working this
    // out again.
    const size_t wireRecord = links.size() - (4 + 116 + 4) - (4 + 2 * 12) - 16;
    // 70000 is 0x11170, stored low byte first. The explicit length of 4 is needed because the last
    // byte is zero, where a plain C string would end.
    links.replace(wireRecord + 8, 4, std::string("\x70\x11\x01\x00", 4));  // 70000
    Read linked(text, "emb", withMacro(links));
    // Unlike the counts above, a link out of range is no error: the circuit is read to the end and
    // the link is null.
    ASSERT_EQ(linked.code, 0);
    ASSERT_EQ(linked.model.Circuits.size(), 2u);
    EXPECT_EQ(linked.model.Circuits[1]->Wires.at(0)->Links[0], nullptr);
}

TEST(PW2000CircuitReader, TheSimulationFileReplacesOldProbesAndKeepsTheAnalysesOrder) {
    const std::string path = TempPath("old.cfg");
    // Four old probes against the single new one. Were the new entry only written over Variable0,
    // the other three would survive, which the search for "Variable1" below would show.
    WriteFile(path, "[Probe Setup]\r\nVariable0=P\r\nVariable1=Q\r\nVariable2=R\r\nVariable3=S\r\n");
    TPlexwrighterDataModel model;
    // No circuit is read here. The path and the few values set by hand are all the writer gets.
    model.SimulationSettingsPath = path;
    model.ProbeVariables = {"OUT"};
    model.SheetsToNetlist = 1;
    model.Analyses->MonteCarlo.ResistorTolerance = 0.05;
    // The current ini file is a setting of the whole process. The name only serves as a marker
    // that must be back after the write.
    IniSetFileName("kept.ini");
    EXPECT_EQ(model.WriteSimulationSetup(), 0);
    EXPECT_EQ(IniGetFileName(), "kept.ini") << "the current file comes back";
    std::ifstream in(path, std::ios::binary);
    const std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(cfg.find("[Probe Setup]\r\nVariable0=OUT\r\n"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("Variable1"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("SheetsToNetlist=1"), std::string::npos) << cfg;
    const char* sections[] = {"[Analyses Setup]", "[Transient Analysis Setup]", "[AC Analysis Setup]", "[Noise Setup]",
                              "[Parameter Sweep Setup]", "[DC Analysis Setup]", "[Temperature Sweep Setup]",
                              "[Transfer Function Setup]", "[Pole Zero Setup]", "[Monte Carlo Setup]"};
    // Each search starts where the last section was found, so a section that comes too early is
    // not found. After a miss the position stays, and the remaining sections are still checked.
    size_t at = 0;
    for (const char* section : sections) {
        const size_t found = cfg.find(section, at);
        EXPECT_NE(found, std::string::npos) << section << "\n" << cfg;
        if (found != std::string::npos) at = found;
    }
    fs::remove(path);

    // Without a target project there is no file to write.
    TPlexwrighterDataModel none;
    // Returns 0 as well: having nowhere to write is not treated as a failure.
    EXPECT_EQ(none.WriteSimulationSetup(), 0);
    EXPECT_EQ(IniGetFileName(), "kept.ini");
    // Clears the marker so that later tests do not inherit it.
    IniSetFileName("");
}

TEST(PW2000CircuitReader, FontSizesUseTheAbsoluteHeightAndMessagesTheirTableTexts) {
    TPlexwrighterDataModel model;
    TPlexwrighterCircuit circuit(&model);
    TTextRecord text(&circuit);
    const struct {
        // The sizes agree with |height| * 72 / ppi, halves going to the even number: 13 * 72 / 96
        // = 9.75 gives 10, 14 gives 10.5 and so 10, 18 gives 13.5 and so 14. A ppi of 0 gives the
        // same result as 96.
        int32_t ppi, height, size;
    } sizes[] = {{96, -13, 10}, {96, 13, 10}, {96, -14, 10}, {96, -18, 14}, {0, -13, 10}, {72, -11, 11}};
    for (const auto& t : sizes) {
        circuit.PixelsPerInch = t.ppi;
        text.Height = t.height;
        EXPECT_EQ(text.FontSize(), t.size) << t.ppi << " " << t.height;
    }
    const struct {
        uint8_t code;
        const char* detail;
        const char* message;
        uint8_t level;
    } messages[] = {
        {63, "MACX", "Unable to find macro [MACX] in USER.LIB", cLogError},
        {119, "SAVE-", "PW2000 Testpoint component [SAVE-] not loaded", cLogEvent},
        {129, "Macro [M1] replaced", "Macro [M1] replaced", cLogEvent},
        {55, "RES", "", cLogError},  // needs the reader for its line
        {133, "1 2", "Invalid SPICE flags, expected [enable, spice, option], read [1 2]", cLogError},
        {45, "", "", cLogError},
    };
    for (const auto& m : messages) {
        // The detail is passed through this shared variable, not as an argument, so it must be set
        // just before the message is made.
        ErrorDetailText = m.detail;
        // Without a reader, a code that has to name a line gives an empty text, as 55 does here.
        // The level does not depend on the text: 45 is an error too, though its message is empty.
        EXPECT_EQ(CircuitErrorMessage(m.code, "c", nullptr), m.message) << int(m.code);
        EXPECT_EQ(CircuitErrorLevel(m.code), m.level) << int(m.code);
    }
}

TEST(PW2000CircuitReader, SheetNamesAreCleanedAndNeverTakeAnExistingFile) {
    const std::string folder = TempPath("sheets/");
    fs::create_directories(folder);
    WriteFile(folder + "A_B.SchDoc", "earlier");
    TPlexwrighterDataModel model;
    // UniqueSheetName looks for existing files in the context's folder, so this must be set before
    // the first name is asked for.
    ImportContext().OutputFolder = folder;
    // "A.B" is cleaned to A_B, which exists on disk, so it gets _1. "A+B" is cleaned to the same
    // name, and since A_B_1 was given out, though no such file exists yet, it gets _2. The model
    // must therefore remember the names it has handed out.
    EXPECT_EQ(model.UniqueSheetName("A.B"), "A_B_1") << "a file the import did not write";
    EXPECT_EQ(model.UniqueSheetName("A+B"), "A_B_2") << "a name this import took";
    EXPECT_EQ(model.UniqueSheetName("U1/X"), "U1_X");
    // An empty name gets a fixed replacement, since a file cannot go without one.
    EXPECT_EQ(model.UniqueSheetName(""), "Sheet");
    // Reset first, so that the shared context does not go on pointing at a folder that is about to
    // be removed.
    ImportContext() = TPWImportContext();
    fs::remove_all(folder);
}

}  // namespace
