// A Y-ZAN library through `quorin import`: the components' footprint links,
// swap texts, display modes and drawn IEEE symbols, read back with
// `quorin dump`.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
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

// The component line of that library reference and its children.
std::string ComponentBlock(const std::string& dump, const std::string& reference) {
    std::istringstream in(dump);
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        const bool component = line.rfind("Component ", 0) == 0;
        if (component) {
            if (inside) break;
            inside = line.find("LibReference=\"" + reference + "\"") != std::string::npos;
        } else if (inside && line.rfind("  ", 0) != 0) {
            break;
        }
        if (inside) out += line + "\n";
    }
    return out;
}

class LintelDemoLibrary : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
        const Outcome run = Quorin({"import", WorkCopy("sch/DEMO.LIA"), "--out", work_ + "out/"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        folder_ = work_ + "out/Imported DEMO.LIA/";
        const Outcome dump = Quorin({"dump", folder_ + "DEMO.SchLib"});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        lib_ = dump.out;
        log_ = ReadFile(folder_ + "DEMO.LOG");
    }
    std::string folder_, lib_, log_;
};

TEST_F(LintelDemoLibrary, ComponentsWithModesAndTheIeeeSymbol) {
    EXPECT_TRUE(Exists(folder_ + "DEMO.PcbLib"));
    EXPECT_TRUE(Exists(folder_ + "DEMO.LibPkg"));
    EXPECT_EQ(LinesWith(lib_, {"Component "}).size(), 10u) << lib_;
    EXPECT_TRUE(LinesWith(lib_, {"LibReference=\"LINKER\""}).empty());
    EXPECT_TRUE(LinesWith(lib_, {"LibReference=\"Component_1\""}).empty());
    const std::string nand = ComponentBlock(lib_, "7400");
    EXPECT_EQ(LinesWith(nand, {"PartCount=2", "DisplayModeCount=3"}).size(), 1u) << nand;
    // The amplifier drawn in the IEEE mode (2) only.
    EXPECT_EQ(LinesWith(nand, {"  Line Location=(1000mil,1000mil) Corner=(900mil,1000mil)", "OwnerPartDisplayMode=2"})
                  .size(),
              2u)
        << nand;
    EXPECT_EQ(LinesWith(nand, {"Color=0x0000FF", "OwnerPartDisplayMode=0"}).size(), 0u);
    // The common power pin belongs to no part: once per display mode.
    EXPECT_EQ(LinesWith(nand, {"  Pin ", "Designator=\"14\"", "OwnerPartId=0"}).size(), 3u) << nand;
    EXPECT_EQ(LinesWith(nand, {"  Pin ", "Designator=\"14\""}).size(), 3u);
    // The symbol's attributes: the designator placed and shown, a parameter
    // of its own; the comment hidden.
    EXPECT_EQ(LinesWith(nand, {"  Designator Location=(0mil,200mil)", "Text=\"U?\"", "IsHidden=False"}).size(), 1u)
        << nand;
    EXPECT_EQ(LinesWith(nand, {"  Parameter Location=(0mil,-150mil) Name=\"Maker\" Text=\"ACME\"", "IsHidden=True"})
                  .size(),
              1u)
        << nand;
    EXPECT_EQ(LinesWith(nand, {"  Parameter ", "Name=\"Comment\"", "IsHidden=True"}).size(), 1u) << nand;
    // A symbol of another pin count leaves the component without that mode.
    EXPECT_EQ(LinesWith(ComponentBlock(lib_, "WRONG"), {"DisplayModeCount=0"}).size(), 1u);
    EXPECT_TRUE(Contains(log_, "Component [WRONG] - no symbol definition found for attached symbol name [CONN] that "
                               "has the same number of pins : symbol definition pins [2] <> attached symbol pins "
                               "[3]."))
        << log_;
}

TEST_F(LintelDemoLibrary, AttachedPatternsBecomePcbLibImplementations) {
    struct Case {
        const char* component;
        const char* model;
        const char* map;
    };
    for (const Case& c : {
             // One footprint per graphics of the pattern; an identity map keeps the names.
             Case{"7400", "DIP14_Primary", "(1:1),(2:2),(3:3)"},
             Case{"7400", "DIP14_Alt", "(1:1),(2:2),(3:3)"},
             // Found as "SO14_1"; pad 2 on pin 3: the options compose the name.
             Case{"7400", "SO14_7400(Primary)", "(1:1),(3:3)"},
             // No such pattern: the composed name without graphics.
             Case{"HDR", "HDR2_HDR()", "(1:1),(2:2)"}})
        EXPECT_EQ(LinesWith(ComponentBlock(lib_, c.component),
                            {"  Implementation ", std::string("ModelName=\"") + c.model + "\"", "ModelType=\"PCBLIB\"",
                             std::string("MapAsString=\"") + c.map + "\""})
                      .size(),
                  1u)
            << c.component << " " << c.model << "\n"
            << ComponentBlock(lib_, c.component);
    EXPECT_TRUE(LinesWith(ComponentBlock(lib_, "74LS00"), {"Implementation "}).empty());
    // The symbol's simulation attributes give the header a SIM model.
    const std::string header = ComponentBlock(lib_, "HDR");
    EXPECT_EQ(LinesWith(header, {"  Implementation ", "ModelName=\"R\" ModelType=\"SIM\""}).size(), 1u) << header;
    EXPECT_EQ(LinesWith(header, {"    Parameter ", "Name=\"Resistance\" Text=\"0.1\""}).size(), 1u) << header;
    EXPECT_TRUE(LinesWith(header, {"  Parameter ", "Name=\"SimType\""}).empty()) << header;
    EXPECT_TRUE(Contains(log_, "[DIP14][Alt] associated with YZAN Component [7400] has been renamed to PCB FootPrint "
                               "[DIP14_Alt]"))
        << log_;
}

// The symbols are read by the schematic pass: the PCB library pass over the
// same records logs none of their groups as skipped.
TEST_F(LintelDemoLibrary, SymbolRecordsAreNotLoggedAsSkipped) {
    for (const char* token : {"pin", "line", "attr", "arc", "poly", "text", "originalName", "attachedSymbol"})
        EXPECT_EQ(log_.find(std::string("Skipping Token ") + token + " On Line"), std::string::npos) << token << "\n"
                                                                                                        << log_;
}

TEST_F(LintelDemoLibrary, PinsCarryTheirSwapTexts) {
    struct Case {
        const char* component;
        const char* designator;
        const char* gate;
        const char* pin;
    };
    for (const Case& c : {Case{"7400", "1", "1", "1"}, Case{"7400", "2", "1", "1"},  // one pin group, one text
                          Case{"7400", "3", "1", "2"}, Case{"7400", "4", "2", "3"},
                          Case{"7400", "6", "2", "4"}, Case{"7400", "14", "", ""},
                          Case{"HDR", "1", "", "JMP2"},  Case{"HDR", "2", "", "JMP2"},
                          Case{"JUMP", "1", "", ""}}) {  // no parts: no swap texts
        const auto pins = LinesWith(ComponentBlock(lib_, c.component),
                                    {"  Pin ", std::string("Designator=\"") + c.designator + "\""});
        ASSERT_FALSE(pins.empty()) << c.component << "." << c.designator;
        for (const std::string& pin : pins)
            EXPECT_NE(pin.find(std::string("SwapId_Gate=\"") + c.gate + "\" SwapId_Pin=\"" + c.pin + "\""),
                      std::string::npos)
                << pin;
    }
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelDemoLibraryCuts : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// Cut anywhere, the library imports as far as it goes or is declined, and
// never crashes; a cut after the patterns still saves a library.
TEST_F(LintelDemoLibraryCuts, EveryCutImportsAsFarAsItGoes) {
    const std::string text = ReadFile(Fixture("sch/DEMO.LIA"));
    const size_t components = text.find("(compDef \"7400_1\"");
    ASSERT_NE(components, std::string::npos);
    for (size_t length = 0, i = 0; length < text.size(); length += 397, ++i) {
        const std::string name = "cut" + std::to_string(i);
        WriteFile(work_ + name + ".LIA", text.substr(0, length));
        const Outcome run = Quorin({"import", work_ + name + ".LIA", "--out", work_ + "out/"});
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << name << run.out << run.err;
        if (run.exitCode == 0 && length > components + 400)
            EXPECT_TRUE(Exists(work_ + "out/Imported " + name + ".LIA/" + name + ".SchLib")) << name << run.out;
    }
}

}  // namespace

#include "YZANImptPreference.h"

namespace {

using namespace bastiontest;

class LintelDatabaseLibrary : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
    // The install's empty database, which the Access road copies.
    void InstallEmptyDatabase() {
        CopyFile(std::string(BASTION_INSTALL_DIR) + "/Templates/Empty.mdb", install_ + "Templates/Empty.mdb");
    }
    // The user's loading options ask for a database library of that kind.
    void AskFor(uint8_t kind) {
        StartHost();
        StopHost();
        InitYZANImptPreferenceUnit();
        YZANImptPreference()->Importer.OutputLibType = kind;
        FinalizeYZANImptPreferenceUnit();
    }
};

TEST_F(LintelDatabaseLibrary, TheCsvRoadWritesRecordsAndMergesEqualComponents) {
    AskFor(2);
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", WorkCopy("sch/DEMO.LIA"), "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out + "Imported DEMO.LIA/";
    const std::string csv = ReadFile(folder + "DEMO.CSV");
    ASSERT_FALSE(csv.empty()) << run.out << ReadFile(folder + "DEMO.LOG");
    std::vector<std::string> lines;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
    ASSERT_GE(lines.size(), 2u);
    // Sorted parameter columns, then as many footprint pairs as the 7400 has.
    EXPECT_EQ(lines[0],
              "Part Number,Library Ref,Library Path,Maker,Tolerance,Value,xLibrary Path,Footprint Ref,Footprint "
              "Path,Footprint Ref 2,Footprint Path 2,Footprint Ref 3,Footprint Path 3")
        << csv;
    auto record = [&](const std::string& part) {
        for (const std::string& line : lines)
            if (line.rfind(part + ",", 0) == 0) return line;
        return std::string();
    };
    // 7400 and 74LS00 are one component of two records.
    // The symbol's "Maker" a parameter of both gates.
    EXPECT_EQ(record("7400"), "7400,2xNAND,DEMO.SchLib,ACME,,,,DIP14_Alt,DEMO.PcbLib,DIP14_Primary,DEMO.PcbLib,"
                              "SO14_7400(Primary),DEMO.PcbLib")
        << csv;
    EXPECT_EQ(record("74LS00"), "74LS00,2xNAND,DEMO.SchLib,ACME,,,") << csv;
    EXPECT_EQ(record("HDR"), "HDR,HDR,DEMO.SchLib,,\"10k, 1%\",,elsewhere,HDR2_HDR(),DEMO.PcbLib") << csv;
    EXPECT_EQ(record("QUAD_A").substr(0, 21), "QUAD_A,4xNAND2,DEMO.S") << csv;
    EXPECT_EQ(record("QUAD_B").substr(0, 23), "QUAD_B,4xNAND2_1,DEMO.S") << csv;
    // The library: one symbol for the equal pair, without parameters or footprints.
    const Outcome dump = Quorin({"dump", folder + "DEMO.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(LinesWith(dump.out, {"Component ", "LibReference=\"2xNAND\""}).size(), 1u) << dump.out;
    EXPECT_TRUE(LinesWith(dump.out, {"LibReference=\"74LS00\""}).empty());
    EXPECT_TRUE(LinesWith(dump.out, {"ModelType=\"PCBLIB\""}).empty()) << dump.out;
    EXPECT_TRUE(LinesWith(dump.out, {"  Parameter ", "Name=\"Tolerance\""}).empty()) << dump.out;
    // The database-library document points at the table's folder.
    const Outcome dblib = Quorin({"dump", folder + "DEMO.DbLib"});
    ASSERT_EQ(dblib.exitCode, 0) << dblib.err << run.out;
    EXPECT_TRUE(Contains(dblib.out, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder +
                                        ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\""))
        << dblib.out;
}

// The rows of a table as `quorin dump` prints a database: each row's
// columns and values (a column the row leaves empty is not there).
std::vector<std::map<std::string, std::string>> DumpedRows(const std::string& dump, const std::string& table) {
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream in(dump);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Table ", 0) == 0) inside = line.rfind("Table \"" + table + "\":", 0) == 0;
        if (!inside || line.rfind("  Row", 0) != 0) continue;
        std::map<std::string, std::string> row;
        size_t at = 5;
        // A quoted text from at (backslash escapes), at moved past it.
        auto quoted = [&]() {
            std::string text;
            at = line.find('"', at) + 1;
            for (; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size()) ++at;
                text += line[at];
            }
            ++at;
            return text;
        };
        while (line.find('"', at) != std::string::npos) {
            std::string name = quoted();
            row[name] = quoted();
        }
        rows.push_back(row);
    }
    return rows;
}

// The Access road: a copy of the install's empty database with a table named
// after the library, one row per record with its parameters and footprints,
// and a database-library document that finds it.
TEST_F(LintelDatabaseLibrary, TheAccessRoadFillsATableOfTheInstallsEmptyDatabase) {
    AskFor(1);
    InstallEmptyDatabase();
    const Outcome run = Quorin({"import", WorkCopy("sch/DEMO.LIA"), "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = work_ + "out/Imported DEMO.LIA/";
    const std::string log = ReadFile(folder + "DEMO.LOG");
    const Outcome database = Quorin({"dump", folder + "DEMO.MDB"});
    ASSERT_EQ(database.exitCode, 0) << database.err << log;
    const auto rows = DumpedRows(database.out, "DEMO");
    // One row per record, in the order of the library's components.
    std::vector<std::string> parts;
    for (const auto& row : rows) parts.push_back(row.count("Part Number") ? row.at("Part Number") : "?");
    EXPECT_EQ(parts, (std::vector<std::string>{"7400", "74LS00", "JUMP", "HDR", "QUAD_A", "QUAD_B", "WRONG", "TWICE",
                                               "NOHEAD"}))
        << database.out;
    const std::map<std::string, std::map<std::string, std::string>> expected = {
        // 7400 and 74LS00 are one component of two records; the symbol's
        // "Maker" a parameter of both gates; footprint pairs numbered from 2.
        {"7400",
         {{"Part Number", "7400"}, {"Library Ref", "2xNAND"}, {"Library Path", "DEMO.SchLib"}, {"Maker", "ACME"},
          {"Value", ""}, {"Footprint Ref", "DIP14_Alt"}, {"Footprint Path", "DEMO.PcbLib"}, {"Footprint Ref 2", "DIP14_Primary"},
          {"Footprint Path 2", "DEMO.PcbLib"}, {"Footprint Ref 3", "SO14_7400(Primary)"},
          {"Footprint Path 3", "DEMO.PcbLib"}}},
        {"74LS00", {{"Part Number", "74LS00"}, {"Library Ref", "2xNAND"}, {"Library Path", "DEMO.SchLib"},
                    {"Maker", "ACME"}, {"Value", ""}}},
        // A parameter named as one of the record's own fields is its x-column;
        // a value with a comma stays one value.
        {"HDR",
         {{"Part Number", "HDR"}, {"Library Ref", "HDR"}, {"Library Path", "DEMO.SchLib"}, {"Value", ""},
          {"Tolerance", "10k, 1%"}, {"xLibrary Path", "elsewhere"}, {"Footprint Ref", "HDR2_HDR()"}, {"Footprint Path", "DEMO.PcbLib"}}},
    };
    for (const auto& row : rows) {
        const auto want = expected.find(row.count("Part Number") ? row.at("Part Number") : "");
        if (want != expected.end()) EXPECT_EQ(row, want->second) << database.out;
    }
    // Two different four-part definitions of one symbol name.
    for (const auto& [part, reference] : std::vector<std::pair<std::string, std::string>>{
             {"QUAD_A", "4xNAND2"}, {"QUAD_B", "4xNAND2_1"}})
        for (const auto& row : rows)
            if (row.count("Part Number") && row.at("Part Number") == part)
                EXPECT_EQ(row.count("Library Ref") ? row.at("Library Ref") : "", reference) << database.out;
    // The library: one symbol for the equal pair, without parameters or footprints.
    const Outcome dump = Quorin({"dump", folder + "DEMO.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(LinesWith(dump.out, {"Component ", "LibReference=\"2xNAND\""}).size(), 1u) << dump.out;
    EXPECT_TRUE(LinesWith(dump.out, {"LibReference=\"74LS00\""}).empty());
    EXPECT_TRUE(LinesWith(dump.out, {"ModelType=\"PCBLIB\""}).empty()) << dump.out;
    EXPECT_TRUE(LinesWith(dump.out, {"  Parameter ", "Name=\"Tolerance\""}).empty()) << dump.out;
    // The database-library document is in the project and finds the same table.
    const Outcome dblib = Quorin({"dump", folder + "DEMO.DbLib"});
    ASSERT_EQ(dblib.exitCode, 0) << dblib.err;
    EXPECT_TRUE(Contains(dblib.out, "\nDatabase DEMO.MDB\n")) << dblib.out;
    EXPECT_EQ(DumpedRows(dblib.out, "DEMO"), rows) << dblib.out;
    EXPECT_TRUE(Contains(run.out, "Errors: 0,")) << run.out << log;
    EXPECT_FALSE(Exists(folder + "DEMO.CSV"));
}

// A row is one text of fields ended by "|": a value holding one is cut
// there, and the log names it.
TEST_F(LintelDatabaseLibrary, AValueThatARowCannotCarryIsNamedInTheLog) {
    AskFor(1);
    InstallEmptyDatabase();
    std::string text = ReadFile(Fixture("sch/DEMO.LIA"));
    const size_t at = text.find("\"10k, 1%\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 9, "\"10k|1%\"");
    WriteFile(work_ + "BAR.LIA", text);
    const Outcome run = Quorin({"import", work_ + "BAR.LIA", "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = work_ + "out/Imported BAR.LIA/";
    const std::string log = ReadFile(folder + "BAR.LOG");
    EXPECT_TRUE(Contains(log, "Warning : The parameter Tolerance of HDR holds a character that ends a field")) << log;
    EXPECT_FALSE(Contains(log, "of 7400 holds")) << log;
    const Outcome database = Quorin({"dump", folder + "BAR.MDB"});
    bool found = false;
    for (const auto& row : DumpedRows(database.out, "BAR"))
        if (row.count("Part Number") && row.at("Part Number") == "HDR") {
            found = true;
            EXPECT_EQ(row.count("Tolerance") ? row.at("Tolerance") : "?", "10k") << database.out;
        }
    EXPECT_TRUE(found) << database.out;
}

// When the database cannot be had or filled, the library stays whole (its
// parameters and footprints are nowhere else) and the log says why. Without
// a copy of the template there is no database-library document; otherwise
// the database is closed and the document is saved.
TEST_F(LintelDatabaseLibrary, ADatabaseThatCannotBeFilledLeavesTheLibraryWhole) {
    AskFor(1);
    // A database whose table DEMO exists already: one an earlier import filled.
    InstallEmptyDatabase();
    const Outcome earlier = Quorin({"import", WorkCopy("sch/DEMO.LIA"), "--out", work_ + "earlier/"});
    ASSERT_EQ(earlier.exitCode, 0) << earlier.out << earlier.err;
    const std::string filled = work_ + "filled.MDB";
    CopyFile(work_ + "earlier/Imported DEMO.LIA/DEMO.MDB", filled);
    const std::string emptyDatabase = install_ + "Templates/Empty.mdb";
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* library;  // the file imported
        bool document;        // a database-library document is made
        const char* reason;
    } cases[] = {
        {"no template", [&] { std::filesystem::remove(emptyDatabase); }, "DEMO.LIA", false, "could not be copied"},
        {"a template that is not a database", [&] { WriteFile(emptyDatabase, "not a database\n"); }, "DEMO.LIA", true,
         "file is not a database"},
        {"a template with a table of the library's name", [&] { CopyFile(filled, emptyDatabase); }, "DEMO.LIA", true,
         "already exists"},
        {"a library named as the engine's own tables", [&] { InstallEmptyDatabase(); }, "sqlite_parts.LIA", true,
         "reserved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const std::string out = work_ + "out " + c.what + "/";
        const std::string name = std::filesystem::path(c.library).stem().string();
        const std::string folder = out + "Imported " + c.library + "/";
        const Outcome run = Quorin({"import", WorkCopy("sch/DEMO.LIA", c.library), "--out", out});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string log = ReadFile(folder + name + ".LOG");
        EXPECT_TRUE(Contains(log, c.reason)) << log;
        EXPECT_TRUE(Contains(log, "schematic library keeps its parameters and footprints")) << log;
        EXPECT_FALSE(Contains(log, "records written")) << log;
        const Outcome dump = Quorin({"dump", folder + name + ".SchLib"});
        EXPECT_EQ(LinesWith(dump.out, {"ModelType=\"PCBLIB\""}).size(), 4u) << dump.out;
        EXPECT_EQ(LinesWith(dump.out, {"LibReference=\"74LS00\""}).size(), 1u) << dump.out;
        EXPECT_EQ(Exists(folder + name + ".DbLib"), c.document);
        if (!c.document) {
            EXPECT_FALSE(Exists(folder + name + ".MDB"));
            continue;
        }
        // Closed, and the document saved over it: nothing of the import's is
        // left pending, and a database holding a table already keeps its
        // rows as they were.
        const Outcome dblib = Quorin({"dump", folder + name + ".DbLib"});
        EXPECT_TRUE(Contains(dblib.out, "\nDatabase " + name + ".MDB\n")) << dblib.out << dblib.err;
        EXPECT_FALSE(Exists(folder + name + ".MDB-journal"));
        if (std::string(c.reason) == "already exists") {
            const Outcome before = Quorin({"dump", filled});
            const Outcome after = Quorin({"dump", folder + name + ".MDB"});
            EXPECT_EQ(DumpedRows(after.out, "DEMO"), DumpedRows(before.out, "DEMO")) << after.out;
            EXPECT_EQ(DumpedRows(after.out, "DEMO").size(), 9u) << after.out;
        }
    }
}

}  // namespace

namespace {

using namespace bastiontest;

class LintelOddLibrary : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        for (const char* name : {"Lintel.DLL", "Sch.dll"}) AddSystemLibrary(name);
    }
};

// The lowest 32-bit pin equivalence names its jumper group by its full
// magnitude; negating it in 32 bits gave a negative or undefined name.
TEST_F(LintelOddLibrary, ThePinEquivalenceOfTheLowestIntegerNamesItsGroup) {
    const Outcome run = Quorin({"import", WorkCopy("sch/pinEq-int-min.LIA"), "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Outcome dump = Quorin({"dump", work_ + "out/Imported pinEq-int-min.LIA/pinEq-int-min.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto pins = LinesWith(ComponentBlock(dump.out, "74LS00"), {"  Pin ", "Designator=\"6\""});
    ASSERT_FALSE(pins.empty()) << dump.out;
    for (const std::string& pin : pins) {
        EXPECT_NE(pin.find("SwapId_Pin=\"JMP2147483648\""), std::string::npos) << pin;
        EXPECT_EQ(pin.find("JMP-"), std::string::npos) << pin;
    }
}

}  // namespace

namespace {

using namespace bastiontest;

// A schematic or a library cut short after an intact header is taken by its
// header: what was read is imported and the log says the file ends early.
TEST_F(LintelOddLibrary, AFileCutShortAfterItsHeaderIsImportedAsFarAsItGoes) {
    struct Case {
        const char* name;
        int exitCode;
        const char* line;
    } const cases[] = {
        // Cut inside the netlist, before the first sheet: the log says the
        // file ends early, and with no sheet written the import fails.
        {"WIRED-cut.SCH", 1, "Error   : Unexpected End Of File"},
        // Cut inside the first pad style: nothing to make, the import fails.
        {"demo-parts-cut.lia", 1,
         "Error   : Unexpected end of file: demo-parts-cut.lia ends before its first pattern or symbol; nothing was "
         "imported"},
    };
    for (const Case& c : cases) {
        const char* name = c.name;
        const Outcome run = Quorin({"import", WorkCopy(std::string("sch/") + name), "--out", work_ + "out/"});
        EXPECT_EQ(run.exitCode, c.exitCode) << name << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("no importer recognises"), std::string::npos) << name << run.out << run.err;
        // The log the command names.
        const size_t at = run.out.find("  Log: ");
        ASSERT_NE(at, std::string::npos) << name << run.out << run.err;
        const std::string logFile = run.out.substr(at + 7, run.out.find('\n', at) - at - 7);
        const std::string log = ReadFile(logFile);
        EXPECT_NE(log.find(c.line), std::string::npos) << name << run.out << run.err << log;
    }
}

}  // namespace

namespace {

using namespace bastiontest;

// A coordinate beyond the host's 32-bit range is logged with its line and
// held at the nearest coordinate; the library still imports.
TEST_F(LintelOddLibrary, ACoordinateOutOfRangeIsLoggedAndClamped) {
    std::string text = ReadFile(Fixture("sch/DEMO.LIA"));
    const size_t at = text.find("(pt 0 100)");
    ASSERT_NE(at, std::string::npos);
    // The loader counts lines from 0, as in its skipped-token lines.
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    text.replace(at, 10, "(pt 0 99999999999)");
    WriteFile(work_ + "far.LIA", text);
    const Outcome run = Quorin({"import", work_ + "far.LIA", "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = ReadFile(work_ + "out/Imported far.LIA/far.LOG");
    EXPECT_NE(log.find("Value 99999999999 On Line " + std::to_string(line) +
                       " is out of range; the nearest coordinate is used"),
              std::string::npos)
        << log;
}

}  // namespace

namespace {

using namespace bastiontest;

// A part count near the integer limit drove the build's part loops without
// end; it is held at the parts the component uses, and said so.
TEST_F(LintelOddLibrary, APartCountBeyondWhatTheComponentUsesIsHeldAtIt) {
    std::string text = ReadFile(Fixture("sch/DEMO.LIA"));
    const size_t component = text.find("(compDef \"7400_1\"");
    ASSERT_NE(component, std::string::npos);
    const size_t at = text.find("(numParts ", component);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find(')', at) + 1 - at, "(numParts 2147483647)");
    WriteFile(work_ + "parts.LIA", text);
    const Outcome run = Quorin({"import", work_ + "parts.LIA", "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = ReadFile(work_ + "out/Imported parts.LIA/parts.LOG");
    EXPECT_NE(log.find("names 2147483647 parts but uses "), std::string::npos) << log;
    const Outcome dump = Quorin({"dump", work_ + "out/Imported parts.LIA/parts.SchLib"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out.find("PartCount=2147483647"), std::string::npos);
}

}  // namespace

namespace {

using namespace bastiontest;

// A component whose build fails goes alone: an earlier component of the
// same name stays whole with its pins and drawings, the library's other
// components stay, and the log names the one that went. The host call that
// fails is the second component's display-mode count (half built), or the
// library's taking the second component (which stopped the whole library);
// the log's line says which call failed.
TEST_F(LintelOddLibrary, AFailedComponentGoesAloneBesideAGoodOneOfItsName) {
    struct Case {
        const char* fault;
        size_t gates;
        const char* reason;
    } const cases[] = {{nullptr, 2, nullptr},
                       {"QUORIN_SCH_FAIL_CALL=DisplayModeCount:2", 1, "(DisplayModeCount: the call failed)"},
                       {"QUORIN_SCH_FAIL_CALL=AddSchComponent:2", 1, "(AddSchComponent: the call failed)"}};
    for (const Case& c : cases) {
        const std::string out = work_ + "out" + std::to_string(&c - cases) + "/";
        std::vector<std::string> environment;
        if (c.fault) environment.push_back(c.fault);
        const quorintest::QuorinRun run = quorintest::RunQuorinProgram(
            install_, root_, {"import", WorkCopy("sch/SAMENAME.LIA"), "--out", out}, environment);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string folder = out + "Imported SAMENAME.LIA/";
        const Outcome dump = Quorin({"dump", folder + "SAMENAME.SchLib"});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        SCOPED_TRACE(c.fault ? c.fault : "no failure");
        EXPECT_EQ(LinesWith(dump.out, {"Component ", "LibReference=\"GATE\""}).size(), c.gates) << dump.out;
        EXPECT_EQ(LinesWith(dump.out, {"Component "}).size(), c.gates + 1) << dump.out;
        // The first of the name, whole.
        const std::string gate = ComponentBlock(dump.out, "GATE");
        for (const char* line : {"  Line Location=(0mil,50mil) Corner=(0mil,-50mil)",
                                 "  Arc Location=(100mil,0mil) Radius=100mil StartAngle=270 EndAngle=90",
                                 "  Pin Location=(0mil,0mil) Name=\"IN_FIRST\" Designator=\"1\"",
                                 "  Pin Location=(200mil,0mil) Name=\"OUT_FIRST\" Designator=\"2\""})
            EXPECT_EQ(LinesWith(gate, {line}).size(), 1u) << line << "\n" << dump.out;
        EXPECT_EQ(LinesWith(gate, {"  Pin "}).size(), 2u) << gate;
        EXPECT_EQ(LinesWith(ComponentBlock(dump.out, "OTHER"), {"  Pin ", "_OTHER\""}).size(), 2u) << dump.out;
        const std::string log = ReadFile(folder + "SAMENAME.LOG");
        if (!c.fault) {
            EXPECT_TRUE(Contains(dump.out, "Name=\"IN_SECOND\"")) << dump.out;
            EXPECT_FALSE(Contains(log, "Error   :")) << log;
            continue;
        }
        // Nothing of the failed one is left.
        for (const char* part : {"IN_SECOND", "OUT_SECOND", "Corner=(0mil,-80mil)"})
            EXPECT_FALSE(Contains(dump.out, part)) << part << "\n" << dump.out;
        EXPECT_TRUE(Contains(log, std::string("Error   : Importing component GATE_2 from design library! ") + c.reason))
            << log;
    }
}

// A library whose build of symbols stops (here the library sheet's size is
// refused) is a failed import: the footprints saved before stay in the
// package, the log says where it stopped, and the command says it failed.
TEST_F(LintelOddLibrary, ALibraryWhoseSymbolsStopIsAFailedImport) {
    const std::string out = work_ + "stopped/";
    const quorintest::QuorinRun run = quorintest::RunQuorinProgram(
        install_, root_, {"import", WorkCopy("sch/DRAWN.LIA"), "--out", out}, {"QUORIN_SCH_FAIL_CALL=UseCustomSheet:1"});
    EXPECT_NE(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "The symbols of DRAWN.LIA were not all imported: UseCustomSheet: the call failed"))
        << run.err;
    const std::string folder = out + "Imported DRAWN.LIA/";
    EXPECT_TRUE(Exists(folder + "DRAWN.PcbLib")) << run.out;
    const std::string log = ReadFile(folder + "DRAWN.LOG");
    EXPECT_TRUE(Contains(log, "The import stopped: UseCustomSheet: the call failed")) << log;
}

}  // namespace
