// PADS part-type libraries on their CAE decal libraries: the importer files
// of both kinds, and `quorin import X.p` into a host schematic library read
// back with `quorin dump`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "PadsLibraryFiles.h"
#include "PadsLoad.h"
#include "QuorinProgram.h"
#include "RealData.h"

namespace {

// One object line of a schematic dump: its depth (leading blanks / 2), its
// kind and its fields as written (texts without their quotes).
struct TSchRecord {
    int Depth = 0;
    std::string Kind;
    std::map<std::string, std::string> Fields;
    // A field the line lacks reads as an empty text, so a check against "" passes for an empty
    // field and for an absent one alike.
    std::string Get(const std::string& name) const {
        auto it = Fields.find(name);
        return it == Fields.end() ? std::string() : it->second;
    }
};

// Makes one record of each line that is not blank, in the dump's order. Nesting survives just as
// the Depth number and that order, which ComponentsOf and ChildrenOf work from, so the records
// must not be sorted or filtered before those are called.
std::vector<TSchRecord> ParseSchDump(const std::string& dump) {
    std::vector<TSchRecord> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(' ');
        if (p == std::string::npos) continue;
        TSchRecord r;
        // Whole division: four leading blanks give depth 2, and an odd blank is rounded away.
        r.Depth = static_cast<int>(p / 2);
        const size_t blank = line.find(' ', p);
        // A line of a single word has no blank after it: the whole rest is the kind, and the npos
        // left in blank keeps the field loop from running.
        r.Kind = line.substr(p, blank == std::string::npos ? std::string::npos : blank - p);
        // Reads the fields from left to right with p as the cursor. For `  Pin Name="IN"
        // IsHidden=True` p starts at the blank after Pin, stores Name as IN without its quotes,
        // then IsHidden as True, and stops at the line's end.
        for (p = blank; p != std::string::npos && p < line.size();) {
            while (p < line.size() && line[p] == ' ') ++p;
            const size_t eq = line.find('=', p), space = line.find(' ', p);
            // With no further "=" there is nothing left to store, so bare words at the line's end
            // are dropped.
            if (eq == std::string::npos) break;
            // After the last field no blank follows and space is npos, the largest size_t. It is
            // then not less than eq, and the field is read rather than skipped as a bare word.
            if (space < eq) {  // a word without a value ("(current)")
                p = space;
                continue;
            }
            const std::string name = line.substr(p, eq - p);
            p = eq + 1;
            std::string value;
            // A quoted value may hold blanks and "=". The copy ends at the next quote, with no
            // escapes known, and the ++p after it steps over that quote. If the closing quote is
            // missing, p passes the line's end and the outer loop finishes.
            if (p < line.size() && line[p] == '"') {
                for (++p; p < line.size() && line[p] != '"'; ++p) value += line[p];
                ++p;
            } else {
                while (p < line.size() && line[p] != ' ') value += line[p++];
            }
            // A name that occurs twice in one line keeps its last value.
            r.Fields[name] = value;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The library's components (records at depth 0 of kind Component).
std::vector<size_t> ComponentsOf(const std::vector<TSchRecord>& records) {
    // Positions are collected rather than copies, because a component's children are found by
    // walking on from its position.
    std::vector<size_t> out;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Depth == 0 && records[i].Kind == "Component") out.push_back(i);
    return out;
}

// Gives the position of the first component with that LibReference, or -1 when there is none.
// Check for -1 before casting the result to size_t or passing it to ChildrenOf.
long ComponentNamed(const std::vector<TSchRecord>& records, const std::string& name) {
    for (size_t i : ComponentsOf(records))
        if (records[i].Get("LibReference") == name) return static_cast<long>(i);
    return -1;
}

// Walks from the record after parent up to the next one at depth 0, or to the end, and copies
// those of the kind. Records at any depth below count, so the pins of all display modes come back
// together. The parent must be a found position: -1 would wrap round and start the walk at record
// 0.
std::vector<TSchRecord> ChildrenOf(const std::vector<TSchRecord>& records, long parent, const std::string& kind) {
    std::vector<TSchRecord> out;
    for (size_t i = static_cast<size_t>(parent) + 1; i < records.size() && records[i].Depth > 0; ++i)
        if (records[i].Kind == kind) out.push_back(records[i]);
    return out;
}

// Gives each test a folder of its own, with "in" for the libraries and "out" for the results. What
// stands in "in" is part of a test's input: the importer looks for decal libraries beside the
// part-type library, so an extra file there can change the outcome.
class PelmoraPartLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("QUORIN_HOME");
        // The random number keeps runs that go on side by side apart. The text ends in a slash
        // because the paths below are made by plain joining.
        root_ = (std::filesystem::path(home ? home : "/tmp") /
                 ("pelmora-parts-" + std::to_string(std::random_device{}())))
                    .string() +
                "/";
        std::filesystem::create_directories(root_ + "out");
        std::filesystem::create_directories(root_ + "in");
    }
    // Logs and dumps vanish with the folder, after a failure too, so a check has to carry what
    // explains it in its message.
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Hands back the exit code and both output streams unchecked, since some tests expect a
    // refusal with code 1.
    quorintest::QuorinRun Quorin(std::vector<std::string> args) const {
        return quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, std::move(args));
    }
    static std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/pads/" + name; }
    // Copies a file into the input folder under a name.
    std::string Copy(const std::string& from, const std::string& name) const {
        // An existing file of that name is replaced, but no folder is made: a name such as
        // "intact/intact.p" needs its subfolder created first.
        std::filesystem::copy_file(from, root_ + "in/" + name, std::filesystem::copy_options::overwrite_existing);
        return root_ + "in/" + name;
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps "\r\n" and "\n" as the test wrote them.
        std::ofstream(root_ + "in/" + name, std::ios::binary) << text;
        return root_ + "in/" + name;
    }
    // Keeps the raw dump in dump_ for failure messages until the next call. A failed dump is
    // reported with EXPECT, as ASSERT cannot be used in a function that returns a value, and the
    // caller goes on with whatever could be parsed.
    std::vector<TSchRecord> DumpRecords(const std::string& document) {
        const quorintest::QuorinRun dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        dump_ = dump.out;
        return ParseSchDump(dump.out);
    }

    std::string root_;
    std::string dump_;
};

// The analysis against the decal files the wizard hands over: a part whose
// gate decal no decal file holds is left out, a second part of a name is
// dropped, and without any buildable part there is no output name.
TEST_F(PelmoraPartLibrary, TheAnalysisKeepsThePartsWhoseGateDecalsAreGiven) {
    const std::string decals = Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    TPADS_SchDecalLibFile decalFile(decals);
    // The decal file is analysed, and its two names checked, before any part library is given it,
    // so a failure further down points at the part analysis.
    decalFile.Analyze(nullptr);
    ASSERT_EQ(decalFile.DecalNames.Count(), 2);
    EXPECT_EQ(decalFile.DecalNames.CommaText(), "NANDSYM,PINSHORT");
    // The part libraries below are given the address of this vector, which holds the address of
    // decalFile. Both must outlive the loop.
    const std::vector<TPADS_SchDecalLibFile*> given{&decalFile};
    // A gate on NANDSYM, which the decal file holds: a part whose gates are all like this one can
    // be built.
    const std::string gate = "G:NANDSYM 0 1\n1.0.I\n";
    struct TCase {
        const char* name;
        std::string parts;
        std::vector<std::string> importable;
        bool output;
    };
    // In the second case LOST has one gate that is found and one that is not, so a single missing
    // decal is enough to drop a part. In the third the second INV1 names a missing decal, and the
    // first INV1 must still stand.
    const TCase cases[] = {
        {"one part", "INV1 SO8 I TTL 0 1 0 0 0 0\n" + gate, {"INV1"}, true},
        {"a gate decal nowhere", "INV1 SO8 I TTL 0 1 0 0 0 0\n" + gate +
                                     "LOST SO8 I TTL 0 2 0 0 0 0\n" + gate + "G:ELSEWHERE 0 1\n1.0.I\n",
         {"INV1"}, true},
        {"two of one name", "INV1 SO8 I TTL 0 1 0 0 0 0\n" + gate + "INV1 SO8 I TTL 0 1 0 0 0 0\nG:MISSING 0 1\n1.0.I\n",
         {"INV1"}, true},
        {"nothing buildable", "LOST SO8 I TTL 0 1 0 0 0 0\nG:ELSEWHERE 0 1\n1.0.I\n", {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same file, so the expected output name stays parts.SchLib
        // throughout.
        const std::string file = Write("parts.p", "*PADS-LIBRARY-PART-TYPES-V4*\n\n" + c.parts + "\n*END*\n");
        TPADS_PartLibFile parts(file);
        parts.DecalLibraryFiles = &given;
        parts.Analyze(nullptr);
        std::vector<std::string> importable;
        for (int i = 0; i < parts.ImportableParts.Count(); ++i) importable.push_back(parts.ImportableParts.Strings(i));
        EXPECT_EQ(importable, c.importable);
        // The messages of the analysis are the output names: one when something can be built, none
        // otherwise. ASSERT ends the test before GetMessage(0) could be asked of an empty list.
        ASSERT_EQ(parts.GetMessageCount(), c.output ? 1 : 0);
        if (c.output) {
            EXPECT_EQ(parts.GetMessage(0), "parts.SchLib");
        }
    }
}

// The rows show where the limit lies: V4 and V2007 are taken, V3 gives no file object, and neither
// does a header whose kind is unknown.
TEST_F(PelmoraPartLibrary, TheFactoryTakesNewerLogicLibraryVersions) {
    struct TCase {
        const char* firstLine;
        int kind;  // -1: no file
    };
    for (const TCase& c : {TCase{"*PADS-LIBRARY-PART-TYPES-V4*", cPadsFilePartLib},
                           TCase{"*PADS-LIBRARY-PART-TYPES-V2007*", cPadsFilePartLib},
                           TCase{"*PADS-LIBRARY-SCH-DECALS-V2007*", cPadsFileSchDecalLib},
                           TCase{"*PADS-LIBRARY-SCH-DECALS-V3*", -1}, TCase{"*PADS-LIBRARY-PARTS*", -1}}) {
        SCOPED_TRACE(c.firstLine);
        // All rows use the name lib.p, the decal libraries too, so the kind has to come from the
        // first line and not from the extension.
        std::unique_ptr<TPADSFile> file = CreatePadsFile(Write("lib.p", std::string(c.firstLine) + "\r\n*END*\r\n"));
        if (c.kind < 0) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Kind, c.kind);
    }
}

// The real library of four passives on its decal file beside it: one
// component per part type with its display modes, two pins each placed by
// the default pin decals, the attributes as parameters, and no placeholder.
TEST_F(PelmoraPartLibrary, TheRealLibraryOnTheDecalsBesideItBecomesASchematicLibrary) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/pads_logic_lib/drl_passives.p";
    QUORIN_NEED_REALDATA(file);
    const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // In spite of its ending this is a folder, named after the library. The project file of the
    // same ending, the library and the log lie inside it.
    const std::string folder = root_ + "out/Imported drl_passives.PrjPcb/";
    ASSERT_TRUE(std::filesystem::exists(folder + "drl_passives.SchLib")) << run.out;
    const auto records = DumpRecords(folder + "drl_passives.SchLib");
    ASSERT_EQ(ComponentsOf(records).size(), 4u) << dump_;
    struct TExpected {
        const char* name;
        int modes;
        const char* description;
        const char* designator;
    };
    // The empty description of INDUCTOR also passes when the dump has no such field, since Get
    // gives "" for both.
    for (const TExpected& e : {TExpected{"CAPACITOR-SMALL", 4, "THROUGH-HOLE CAPACITOR 0.100 INCHES", "C?"},
                               TExpected{"INDUCTOR", 1, "", "L?"}, TExpected{"LED", 2, "LIGHT EMITTING DIODE", "D?"},
                               TExpected{"RESISTOR-SMALL", 4, "RES BODY:150  CENTERS:600", "R?"}}) {
        SCOPED_TRACE(e.name);
        const long c = ComponentNamed(records, e.name);
        ASSERT_GE(c, 0) << dump_;
        EXPECT_EQ(records[static_cast<size_t>(c)].Get("DisplayModeCount"), std::to_string(e.modes));
        EXPECT_EQ(records[static_cast<size_t>(c)].Get("ComponentDescription"), e.description);
        const auto designators = ChildrenOf(records, c, "Designator");
        ASSERT_EQ(designators.size(), 1u);
        EXPECT_EQ(designators[0].Get("Text"), e.designator);
        // Two pins in every display mode, each placed by its pin decal.
        const auto pins = ChildrenOf(records, c, "Pin");
        // ChildrenOf joins the modes, so the count grows with them: 4 modes of the capacitor give
        // 8 pins, the inductor's one mode gives 2.
        EXPECT_EQ(pins.size(), 2u * static_cast<size_t>(e.modes));
        for (const auto& pin : pins) EXPECT_EQ(pin.Get("PinLength"), "100mil");
        EXPECT_FALSE(ChildrenOf(records, c, "Parameter").empty());
    }
    EXPECT_LT(ComponentNamed(records, "Component_1"), 0);
    // The resistor's first pin: terminal (0, 0) of RESZ-H-SMALL with the
    // 100 mil short pin running right into the body, its hot end outside.
    const auto resistorPins = ChildrenOf(records, ComponentNamed(records, "RESISTOR-SMALL"), "Pin");
    ASSERT_FALSE(resistorPins.empty());
    // Location is the end at the body: terminal 0 plus the pin's 100 mil gives 100. Orientation 2
    // points left from there, back to the terminal at 0.
    EXPECT_EQ(resistorPins[0].Get("Location"), "(100mil,0mil)") << dump_;
    EXPECT_EQ(resistorPins[0].Get("Orientation"), "2");
    const std::vector<TSchRecord> parameters = ChildrenOf(records, ComponentNamed(records, "RESISTOR-SMALL"), "Parameter");
    bool value = false;
    // Name and text must match on one and the same parameter. Its place among the others does not
    // matter.
    for (const auto& p : parameters) value = value || (p.Get("Name") == "Value" && p.Get("Text") == "681");
    EXPECT_TRUE(value) << dump_;
    const std::string log = quorintest::ReadWholeFile(folder + "drl_passives.LOG");
    // Both libraries are named as newer than V4, and nothing else is amiss.
    EXPECT_NE(log.find("CAE decal library version V2007 is newer than V4"), std::string::npos) << log;
    EXPECT_NE(log.find("part-type library version V2007 is newer than V4"), std::string::npos) << log;
    // The word may stand nowhere in the log, not even within another message.
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    const quorintest::QuorinRun project = Quorin({"dump", folder + "drl_passives.PrjPcb"});
    EXPECT_NE(project.out.find("drl_passives.SchLib"), std::string::npos) << project.out;
}

// The real library with one of the resistor's decal names changed: the
// display mode that decal drew is left out with a warning that the summary
// counts, and the resistor keeps a display mode for each decal found, each
// drawn with its graphics and pins.
TEST_F(PelmoraPartLibrary, ADecalNoLibraryHoldsLeavesOutItsDisplayModeWithAWarning) {
    const std::string parts = Copy(Fixture("damaged/decal-name-flip/drl_passives.p"), "flip.p");
    // The decal file gets the part-type library's stem, which makes it that library's own. The
    // changed name is in the .p file, so the part asks for a decal that this file does not hold.
    Copy(Fixture("damaged/decal-name-flip/drl_passives.c"), "flip.c");
    const quorintest::QuorinRun run = Quorin({"import", parts, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported flip.PrjPcb/";
    const auto records = DumpRecords(folder + "flip.SchLib");
    ASSERT_EQ(ComponentsOf(records).size(), 4u) << dump_;
    const long resistor = ComponentNamed(records, "RESISTOR-SMALL");
    ASSERT_GE(resistor, 0);
    // The untouched resistor has 4 display modes; one is lost with its decal.
    EXPECT_EQ(records[static_cast<size_t>(resistor)].Get("DisplayModeCount"), "3");
    std::map<std::string, int> pinsByMode, linesByMode;
    for (const auto& pin : ChildrenOf(records, resistor, "Pin")) ++pinsByMode[pin.Get("OwnerPartDisplayMode")];
    for (const auto& line : ChildrenOf(records, resistor, "Line")) ++linesByMode[line.Get("OwnerPartDisplayMode")];
    // The modes that remain are numbered 0 to 2 without a gap. A mode that is missing reads as 0
    // from the maps and fails the checks below.
    for (const char* mode : {"0", "1", "2"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(pinsByMode[mode], 2) << dump_;
        EXPECT_GT(linesByMode[mode], 0);
    }
    const std::string log = quorintest::ReadWholeFile(folder + "flip.LOG");
    EXPECT_NE(log.find("The part type 'RESISTOR-SMALL': the CAE decal 'RESZ-V-SMALy' of gate 1 is in none of the "
                       "decal libraries: the display mode it draws is left out."),
              std::string::npos)
        << log;
    // Counted: one warning more than the intact library gives.
    std::filesystem::create_directories(root_ + "in/intact");
    const std::string intact = Copy(Fixture("damaged/decal-name-flip/drl_passives.p"), "intact/intact.p");
    Copy(Fixture("damaged/decal-name-flip/drl_passives.c"), "intact/intact.c");
    {
        // The decal name as the real library has it.
        std::string text = quorintest::ReadWholeFile(intact);
        const size_t at = text.find("RESZ-V-SMALy");
        ASSERT_NE(at, std::string::npos);
        // Both names are 12 characters long, so the rest of the file keeps its place. Just the
        // first occurrence is changed.
        text.replace(at, 12, "RESZ-V-SMALL");
        std::ofstream(intact, std::ios::binary | std::ios::trunc) << text;
    }
    const quorintest::QuorinRun baseline = Quorin({"import", intact, "--out", root_ + "out"});
    ASSERT_EQ(baseline.exitCode, 0) << baseline.out << baseline.err;
    // Reads the number after "warnings: ", which is 10 characters long; atoi stops at the first
    // character that is no digit. Without that text the result is -1, and if both runs lacked it
    // the comparison below would still fail, -1 against 0.
    auto warnings = [](const std::string& out) {
        const size_t at = out.find("warnings: ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 10);
    };
    // The two runs are compared with each other, so the test does not depend on how many warnings
    // the untouched library gives by itself.
    EXPECT_EQ(warnings(run.out), warnings(baseline.out) + 1) << run.out << baseline.out;
    EXPECT_NE(run.out.find("Errors: 0"), std::string::npos) << run.out;
}

// The decal file has another stem than parts.p. It is used because it is the one decal library in
// the folder.
TEST_F(PelmoraPartLibrary, TheFixtureImportsOnTheOnlyDecalLibraryOfItsFolder) {
    const std::string parts = Copy(Fixture("part_type_library_on_cae_decals_v4.p"), "parts.p");
    Copy(Fixture("cae_decal_library_v4.c"), "other.c");
    const quorintest::QuorinRun run = Quorin({"import", parts, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string library = root_ + "out/Imported parts.PrjPcb/parts.SchLib";
    ASSERT_TRUE(std::filesystem::exists(library)) << run.out;
    const auto records = DumpRecords(library);
    const long inv = ComponentNamed(records, "INV1");
    ASSERT_GE(inv, 0) << dump_;
    EXPECT_EQ(records[static_cast<size_t>(inv)].Get("ComponentDescription"), "Inverter");
    // Two gate pins and the hidden power pin; the pin names of the file.
    const auto pins = ChildrenOf(records, inv, "Pin");
    // ASSERT, since the checks below index three pins and rely on their order.
    ASSERT_EQ(pins.size(), 3u) << dump_;
    EXPECT_EQ(pins[0].Get("Name"), "IN");
    EXPECT_EQ(pins[1].Get("Name"), "OUT");
    EXPECT_EQ(pins[2].Get("Name"), "VCC");
    EXPECT_EQ(pins[2].Get("IsHidden"), "True");
    // Both files are of V4, so the notice about a newer version, which the V2007 library brings,
    // must not appear here.
    EXPECT_NE(run.out.find("Errors: 0, warnings: 0"), std::string::npos) << run.out;
}

TEST_F(PelmoraPartLibrary, APartWhoseGateDecalIsNowhereIsLeftOutWithAWarning) {
    Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    const std::string parts =
        Write("mixed.p", "*PADS-LIBRARY-PART-TYPES-V4*\r\n\r\nINV1 SO8 I TTL 0 1 0 0 0 0\r\nG:NANDSYM 0 1\r\n1.0.I\r\n"
                         "LOST SO8 I TTL 0 1 0 0 0 0\r\nG:ELSEWHERE 0 1\r\n1.0.I\r\n\r\n*END*\r\n");
    const quorintest::QuorinRun run = Quorin({"import", parts, "--out", root_ + "out"});
    // Leaving out a part does not make the import fail: the exit code stays 0 and the reason goes
    // to the log.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported mixed.PrjPcb/";
    const auto records = DumpRecords(folder + "mixed.SchLib");
    EXPECT_EQ(ComponentsOf(records).size(), 1u) << dump_;
    EXPECT_GE(ComponentNamed(records, "INV1"), 0);
    const std::string log = quorintest::ReadWholeFile(folder + "mixed.LOG");
    EXPECT_NE(log.find("Part type 'LOST' is left out: its gate decal 'ELSEWHERE' is in none of the CAE decal "
                       "libraries."),
              std::string::npos)
        << log;
}

TEST_F(PelmoraPartLibrary, WithoutADecalLibraryNothingIsWrittenAndOneWarningSaysWhy) {
    // The file is copied without any decal library beside it, which is the whole condition under
    // test.
    const std::string parts = Copy(Fixture("part_type_library_on_cae_decals_v4.p"), "alone.p");
    const quorintest::QuorinRun run = Quorin({"import", parts, "--out", root_ + "out"});
    const std::string folder = root_ + "out/Imported alone.PrjPcb/";
    EXPECT_FALSE(std::filesystem::exists(folder + "alone.SchLib")) << run.out;
    // The log is written even though no library is, and it is where the reason can be read.
    const std::string log = quorintest::ReadWholeFile(folder + "alone.LOG");
    EXPECT_NE(log.find("No CAE decal library was given for alone.p"), std::string::npos) << log << run.out << run.err;
    EXPECT_NE(run.out.find("warnings: 1"), std::string::npos) << run.out;
}

// A CAE decal library only serves the part-type libraries: given alone it is
// refused with the reason and the part-type library of its folder that draws
// with it (one of its own name, else any when the folder holds no decal
// library of the part-type library's name), and nothing is written.
TEST_F(PelmoraPartLibrary, ACaeDecalLibraryAloneIsRefusedWithThePartTypeLibraryToImport) {
    const std::string head =
        ": a PADS Logic CAE decal library is imported with its part-type library (.p), not alone: ";
    const std::string none =
        "no part-type library of its folder draws with it; import the part-type library with this file beside it "
        "(of the part-type library's own name, or as the only CAE decal libraries of that folder)";
    const std::string tail = ", which draws its parts with the CAE decal libraries of its folder";
    struct TCase {
        const char* name;
        std::vector<std::string> decals;  // the first is imported
        std::vector<std::string> partLibraries;
        std::string reason;
    };
    // In "of its own name" a.p draws with a.c, so b.c beside it changes nothing. In "another's
    // own" the same folder is asked about b.c: a.p has a decal library of its own name, so nothing
    // draws with b.c.
    const TCase cases[] = {
        {"alone", {"decals.c"}, {}, none},
        {"beside one", {"decals.c"}, {"parts.p"}, "import parts.p" + tail},
        {"beside two", {"decals.c"}, {"one.p", "two.p"}, "import one.p or two.p" + tail},
        {"of its own name", {"a.c", "b.c"}, {"a.p"}, "import a.p" + tail},
        {"another's own", {"b.c", "a.c"}, {"a.p"}, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is made anew for each case, as a library left from the case before would
        // change the reason given.
        std::filesystem::remove_all(root_ + "in");
        std::filesystem::create_directories(root_ + "in");
        // All decal files have the same content, and so have all part libraries: the reasons can
        // differ by file names alone.
        for (const std::string& d : c.decals) Copy(Fixture("cae_decal_library_v4.c"), d);
        for (const std::string& p : c.partLibraries) Copy(Fixture("part_type_library_on_cae_decals_v4.p"), p);
        const std::string file = root_ + "in/" + c.decals[0];
        const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(run.err, "quorin import: " + file + head + c.reason + "\n");
        // Not even an empty project folder may be left behind by a refusal.
        EXPECT_TRUE(std::filesystem::is_empty(root_ + "out"));
    }
}

// Logic and PCB decal libraries of versions the reader does not read are
// refused by name and version.
TEST_F(PelmoraPartLibrary, LibrariesOfVersionsNotReadAreRefusedByTheirVersion) {
    struct TCase {
        const char* header;
        const char* reason;
    };
    // The PCB row shows the other kind of limit. V9 is higher than V4 and still refused, because
    // that reader takes V4 alone, while the two Logic readers take V4 and later.
    for (const TCase& c : {TCase{"*PADS-LIBRARY-SCH-DECALS-V3*",
                                 "a PADS Logic CAE decal library of version V3 is not read: this importer reads V4 and "
                                 "later"},
                           TCase{"*PADS-LIBRARY-PART-TYPES-V2*",
                                 "a PADS Logic part-type library of version V2 is not read: this importer reads V4 and "
                                 "later"},
                           TCase{"*PADS-LIBRARY-PCB-DECALS-V9*",
                                 "a PADS PCB decal library of version V9 is not read: this importer reads V4"}}) {
        SCOPED_TRACE(c.header);
        // The extension .lib belongs to none of these kinds, so the refusal has to rest on the
        // header line.
        const std::string file = Write("old.lib", std::string(c.header) + "\r\n\r\n*END*\r\n");
        const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(run.err, "quorin import: " + file + ": " + c.reason + "\n");
        EXPECT_TRUE(std::filesystem::is_empty(root_ + "out"));
    }
}

// The real decal library is refused and names the real part-type library
// beside it, which imports on it.
TEST_F(PelmoraPartLibrary, TheRealDecalLibraryAloneNamesItsPartTypeLibrary) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/pads_logic_lib/drl_passives.c";
    QUORIN_NEED_REALDATA(file);
    const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // The file is imported from where it lies, not from a copy, so that the importer finds the
    // real drl_passives.p beside it. The whole error text is compared, with the path as it was
    // given.
    EXPECT_EQ(run.err, "quorin import: " + file +
                           ": a PADS Logic CAE decal library is imported with its part-type library (.p), not alone: "
                           "import drl_passives.p, which draws its parts with the CAE decal libraries of its folder\n");
    EXPECT_TRUE(std::filesystem::is_empty(root_ + "out"));
}

}  // namespace
