// Corbel schematic designs through `quorin import`: the translation's steps
// as the user sees them, gates drawn by symbols of another alternate, every
// translation message counted by its kind, the refusal of a parts library
// given alone, and the real designs imported whole.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "CorbelTestSupport.h"

namespace {

using namespace corbeltest;

class CorbelSheetSteps : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
    }
    Outcome Import(const std::string& fixture, const std::string& as, bool progress = false) {
        std::vector<std::string> args = {"import", WorkCopy(Fixture(fixture), as), "--out", out_};
        if (progress) args.push_back("--progress");
        return Quorin(args);
    }
    std::string Dump(const std::string& document) {
        const Outcome dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << document << dump.err;
        return dump.out;
    }
    std::string out_;
};

size_t TopLevel(const std::string& dump, const std::string& kind) {
    size_t n = 0;
    for (const std::string& line : LinesWith(dump, kind + " "))
        if (line.rfind(kind + " ", 0) == 0) ++n;
    return n;
}

// The lines of a saved log that are errors and warnings, and the counts the
// import's summary line gives.
struct TLogCounts {
    std::vector<std::string> Errors, Warnings;
    long SummaryErrors = -1, SummaryWarnings = -1;
};
TLogCounts CountsOf(const std::string& log, const std::string& out) {
    TLogCounts c;
    for (const std::string& line : LinesWith(log, "Error : ")) c.Errors.push_back(line);
    for (const std::string& line : LinesWith(log, "Warning : ")) c.Warnings.push_back(line);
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
TEST_F(CorbelSheetSteps, TheStepsOfTheTranslationAreShownInOrder) {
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
TEST_F(CorbelSheetSteps, GatesFindTheirSymbolsUnderAnotherAlternate) {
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
    for (const auto& c : cases) {
        size_t n = 0;
        for (const std::string& line : LinesWith(main, c.parts.front())) {
            bool all = true;
            for (const std::string& p : c.parts) all = all && Contains(line, p);
            n += all;
        }
        EXPECT_EQ(n, c.count) << c.what << "\n" << main;
    }
    const std::string log = ReadFile(folder + "g.LOG");
    EXPECT_FALSE(Contains(log, "Symbol ref \"MFET\"")) << log;
    EXPECT_FALSE(Contains(log, "Symbol ref \"EMIF\"")) << log;
    EXPECT_TRUE(Contains(log, "Symbol ref \"NOSUCH\" not found")) << log;
}

// Every message of a translation is counted by its kind: a thing dropped
// is an error, a change made or a detail left out a warning; the summary's
// counts are those of the log, whose lines keep their texts.
TEST_F(CorbelSheetSteps, TranslationMessagesAreCountedByTheirKind) {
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

// A parts library alone has nothing to import: it says what it is and how
// it is imported.
TEST_F(CorbelSheetSteps, APartsLibraryAloneSaysHowItIsImported) {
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
std::string RealDataFolder() {
    if (const char* env = std::getenv("QUORIN_REALDATA"); env && *env) return env;
    return QUORIN_REALDATA_DIR;
}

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
    auto on = [&](const std::string& id, size_t TSheetRecords::*field) {
        if (id == "ALL_SHEETS") {
            for (TSheetRecords& s : sheets) ++(s.*field);
        } else if (at.count(id)) {
            ++(sheets[at[id]].*field);
        }
    };
    const size_t body = text.find("\n (SCHEMATIC");
    if (body == std::string::npos) return sheets;
    const std::string schematic = text.substr(body);
    const std::regex symbol(R"x(\n  \(SYMBOL \S+ \S+ (\S+) )x"), conn(R"x(\(CONN \S+ \S+ \S+ ([^\s)]+))x"),
        texts(R"x(\n  \(TEXT \S+ "(?:[^"]|"")*" \S+ (\S+) )x"), block(R"x(\n  \(BLOCK \S+\s+\(CHILD \S+\) (\S+))x");
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), symbol), e; i != e; ++i) {
        const size_t from = static_cast<size_t>(i->position(0)) + 1;
        const std::string record = schematic.substr(from, schematic.find("\n  (", from) - from);
        on((*i)[1], record.find("(GLOBALSIGNAL ") != std::string::npos ? &TSheetRecords::Powers
                                                                          : &TSheetRecords::Components);
    }
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), conn), e; i != e; ++i) on((*i)[1], &TSheetRecords::Conns);
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), texts), e; i != e; ++i) on((*i)[1], &TSheetRecords::Texts);
    for (std::sregex_iterator i(schematic.begin(), schematic.end(), block), e; i != e; ++i) on((*i)[1], &TSheetRecords::Blocks);
    return sheets;
}

TEST_F(CorbelSheetSteps, EveryRealDesignImportsWhole) {
    const std::filesystem::path folder = std::filesystem::path(RealDataFolder()) / "cadstar";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no real data folder " << folder.string();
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
            // A text is a label a line.
            EXPECT_GE(TopLevel(dump, "Label"), s.Texts) << design << ": " << s.Name;
            components += TopLevel(dump, "Component");
            wires += TopLevel(dump, "Wire");
            labels += TopLevel(dump, "Label");
        }
        EXPECT_FALSE(Contains(log, "not found")) << design << "\n" << log;
        EXPECT_FALSE(Contains(log, "no drawable path")) << design << "\n" << log;
        EXPECT_GT(components + wires + labels, 0u) << design;
    }
}

}  // namespace
