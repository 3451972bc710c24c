// `quorin import` over every road of the installed importers, as a user runs
// it: one case per format's good file, damaged or empty file and refused
// file. Each case checks the exit code, that the summary's counts are those
// of the saved log's own lines, that every document printed was saved, and
// the one line of a refusal. A second table imports with one importer alone
// in the System folder: it must load, import and unload cleanly.
//
// To add a case, add a row to kRoads (or kAlone): the input (a fixture, a
// file made by the case, a folder), the exit code, and for a refusal the
// text after "quorin import: <file>: ".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QuorinProgram.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/" + name; }

// How a case makes its input in the case's work folder.
enum class Input {
    Fixture,   // the fixture, copied under the case's name (its own name when none)
    Empty,     // an empty file of the case's name
    Folder,    // an empty folder of the case's name
    Unreadable,  // a file of the case's name that quorin cannot open (a preloaded open() refuses it)
};

struct Road {
    const char* label;      // names the case in failures
    Input input;
    const char* fixture;    // below tests/fixtures (Input::Fixture)
    const char* name;       // the input's name in the work folder; "" keeps the fixture's
    int exitCode;
    const char* importer;   // the "Importer:" line expected, or "" for none
    const char* refusal;    // the reason after "quorin import: <file>: ", or "" for none
};

const Road kRoads[] = {
    // Y-ZAN: PCB designs and libraries (Bastion), schematics (Lintel through Bastion).
    {"yzan pcb", Input::Fixture, "yzan/design_layers.pcb", "", 0, "YZAN", ""},
    {"yzan library", Input::Fixture, "yzan/library.lia", "", 0, "YZAN", ""},
    {"yzan schematic", Input::Fixture, "yzan/sch/one_sheet.SCH", "", 0, "YZAN", ""},
    {"yzan pcb under a non-ascii folder", Input::Fixture, "yzan/design_layers.pcb",
     "\xC3\x81rea de Trabalho/pla\xC3\xA7" "a.pcb", 0, "YZAN", ""},
    {"yzan pcb under a latin-1 name", Input::Fixture, "yzan/design_layers.pcb", "caf\xE9.pcb", 0, "YZAN", ""},
    {"yzan empty", Input::Empty, "", "empty.pcb", 1, "", "is empty: there is nothing to import"},
    {"yzan unreadable", Input::Unreadable, "", "locked.pcb", 1, "", "cannot be read (Permission denied)"},
    {"yzan folder in the file's place", Input::Folder, "", "folder.pcb", 1, "",
     "is a folder that no importer recognises"},
    // PADS PCB, decal libraries and Logic (Pelmora).
    {"pads pcb", Input::Fixture, "pads/pcb_basic_v3_0.asc", "", 0, "PADS", ""},
    {"pads decal library", Input::Fixture, "pads/decal_library_v4.d", "", 0, "PADS", ""},
    {"pads logic", Input::Fixture, "pads/logic_design_v2005_0.txt", "", 0, "PADS (through its schematic editor's road)",
     ""},
    {"pads empty", Input::Empty, "", "empty.asc", 1, "", "is empty: there is nothing to import"},
    {"pads unreadable", Input::Unreadable, "", "locked.asc", 1, "", "cannot be read (Permission denied)"},
    {"pads not a pads file", Input::Fixture, "pads/not_a_pads_file.asc", "", 1, "", ""},
    // OrCAD Capture and Layout (Palisade over Pergola and Trellis).
    {"capture design cut in a page", Input::Fixture, "orcad/page_stream_cut_in_a_part.DSN", "", 1, "Orcad",
     "failed: Reading stream: PAGE1 000000E7(2)"},
    {"capture compound file cut short", Input::Fixture, "orcad/truncated_compound_file.DSN", "", 1, "", ""},
    {"capture unreadable", Input::Unreadable, "", "locked.DSN", 1, "", "cannot be read (Permission denied)"},
    {"capture random bytes", Input::Fixture, "orcad/random_bytes.DSN", "", 1, "", ""},
    {"capture empty", Input::Empty, "", "empty.DSN", 1, "", "is empty: there is nothing to import"},
    {"layout board", Input::Fixture, "orcad_layout/board.MAX", "", 0, "Orcad", ""},
    {"layout library", Input::Fixture, "orcad_layout/lib.LLB", "", 0, "Orcad", ""},
    {"layout empty", Input::Empty, "", "empty.MAX", 1, "", "is empty: there is nothing to import"},
    // CADSTAR (Corbel).
    {"cadstar layout", Input::Fixture, "cadstar/pcb_layout.cpa", "", 0, "CADSTAR", ""},
    {"cadstar schematic", Input::Fixture, "cadstar/sch_design.csa", "", 0, "CADSTAR", ""},
    {"cadstar unreadable", Input::Unreadable, "", "locked.cpa", 1, "", "cannot be read (Permission denied)"},
    {"cadstar empty", Input::Empty, "", "empty.cpa", 1, "", "is empty: there is nothing to import"},
    // Allegro extracts (Rampart).
    {"allegro extract", Input::Fixture, "allegro/board.alg", "", 0, "AllegroPCB", ""},
    {"allegro unreadable", Input::Unreadable, "", "locked.alg", 1, "", "cannot be read (Permission denied)"},
    {"allegro empty", Input::Empty, "", "empty.alg", 1, "", "is empty: there is nothing to import"},
    // DxDesigner folders (Gable): a project folder becomes a project group.
    {"dxdesigner project", Input::Fixture, "dxdesigner/proj1", "", 0, "DxDesigner", ""},
    {"dxdesigner library", Input::Fixture, "dxdesigner/lib1", "", 0, "DxDesigner", ""},
    {"dxdesigner empty folder", Input::Folder, "", "nothing_here", 1, "", "is a folder that no importer recognises"},
    // Plexwrighter 2000 (Plinth).
    {"layout unreadable", Input::Unreadable, "", "locked.MAX", 1, "", "cannot be read (Permission denied)"},
    {"plexwrighter unreadable circuit", Input::Unreadable, "", "locked.CKT", 1, "", "cannot be read (Permission denied)"},
    {"plexwrighter empty circuit", Input::Empty, "", "empty.CKT", 1, "", "is empty: there is nothing to import"},
    // Nothing takes it.
    {"unknown file", Input::Fixture, "framework/toy/design.txt", "notes.xyz", 1, "",
     "no importer recognises this file"},
};

// Failures name the row.
void PrintTo(const Road& road, std::ostream* out) { *out << road.label; }

struct Counts {
    int errors = -1, warnings = -1, events = -1;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& s, const Counts& c) {
    return s << c.errors << " errors, " << c.warnings << " warnings, " << c.events << " events";
}

// The classified lines of a saved log, counted from its text: a line whose
// first word is the kind, with or without a number, before " : ".
Counts CountLogLines(const std::string& log) {
    static const std::regex line(R"(^[ \t]*(Error|Warning|Event)[ \t]*(-[ \t]*[0-9]+[ \t]*)?:)");
    Counts c{0, 0, 0};
    std::istringstream in(log);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        if (m[1] == "Error") ++c.errors;
        else if (m[1] == "Warning") ++c.warnings;
        else ++c.events;
    }
    return c;
}

using quorintest::LinesAfter;

Counts SummaryOf(const std::string& out) {
    Counts c;
    const std::vector<std::string> lines = LinesAfter(out, "  Errors: ");
    if (lines.size() != 1) return c;
    std::sscanf(lines[0].c_str(), "%d, warnings: %d, events: %d", &c.errors, &c.warnings, &c.events);
    return c;
}

template <class Row>
class RoadTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("roads-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + std::to_string(counter_++)))
                    .string() +
                "/";
        fs::remove_all(root_);
        fs::create_directories(root_ + "work");
        fs::create_directories(root_ + "out");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The case's input in the work folder.
    std::string MakeInput(const Road& road) const {
        const std::string name =
            *road.name ? road.name : fs::path(road.fixture).filename().string();
        const std::string path = root_ + "work/" + name;
        fs::create_directories(fs::path(path).parent_path());
        switch (road.input) {
            case Input::Fixture:
                if (fs::is_directory(Fixture(road.fixture)))
                    fs::copy(Fixture(road.fixture), path, fs::copy_options::recursive);
                else
                    fs::copy_file(Fixture(road.fixture), path);
                break;
            case Input::Empty:
                std::ofstream(path, std::ios::binary).flush();
                break;
            case Input::Folder:
                fs::create_directories(path);
                break;
            case Input::Unreadable:
                std::ofstream(path, std::ios::binary) << "a design\n";
                break;
        }
        return path;
    }

    // Runs `quorin import input` on install; a case with an unreadable input
    // runs with the open() that refuses it.
    quorintest::QuorinRun Import(const Road& road, const std::string& input,
                                 const std::string& install = std::string(QUORIN_SYSTEM_DIR) + "/../") const {
        std::vector<std::string> environment;
        if (road.input == Input::Unreadable)
            environment = {std::string("LD_PRELOAD=") + DENY_OPEN_LIBRARY, "ROADS_DENY_OPEN=" + input};
        return quorintest::RunQuorinProgram(install, root_, {"import", input, "--out", root_ + "out"}, environment);
    }

    std::string root_;
    static inline int counter_ = 0;
};

using Roads = RoadTest<Road>;

// What every import must hold to: the checks of one finished run.
// install and root: where the run's quorin is and its settings are, for
// reading the documents back with `quorin dump`.
void CheckRun(const Road& road, const std::string& input, const quorintest::QuorinRun& run,
              const std::string& install, const std::string& root) {
    SCOPED_TRACE(road.label);
    ASSERT_EQ(run.exitCode, road.exitCode) << run.out << run.err;
    if (*road.importer) {
        EXPECT_NE(run.out.find("  Importer: " + std::string(road.importer) + "\n"), std::string::npos) << run.out;
    }
    const std::string prefix = "quorin import: " + input + ": ";
    if (*road.refusal) {
        // One line, on standard error, that names the file and says why.
        EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(road.refusal), std::string::npos) << run.err;
    }
    if (road.exitCode == 0) {
        EXPECT_EQ(run.err.find("quorin import: "), std::string::npos) << run.err;
    } else {
        // Whatever the failure, standard error names the file with a reason.
        EXPECT_NE(run.err.find(prefix), std::string::npos) << run.err;
        const size_t at = run.err.find(prefix);
        if (at != std::string::npos) {
            EXPECT_NE(run.err[at + prefix.size()], '\n') << run.err;
        }
    }
    const std::vector<std::string> logs = LinesAfter(run.out, "  Log: ");
    if (logs.empty()) {
        // Refused before an import began: nothing was written.
        EXPECT_NE(road.exitCode, 0) << run.out;
        EXPECT_TRUE(LinesAfter(run.out, "  Document: ").empty()) << run.out;
        return;
    }
    ASSERT_EQ(logs.size(), 1u) << run.out;
    const std::string log = quorintest::ReadWholeFile(logs[0]);
    ASSERT_FALSE(log.empty()) << logs[0];
    EXPECT_EQ(SummaryOf(run.out), CountLogLines(log)) << run.out << log;
    // Every document printed was saved; a good import saved one besides its log.
    size_t documents = 0;
    for (const std::string& document : LinesAfter(run.out, "  Document: ")) {
        EXPECT_TRUE(fs::is_regular_file(document)) << document;
        if (document != logs[0]) ++documents;
    }
    if (road.exitCode == 0) {
        EXPECT_GT(documents, 0u) << run.out;
    }
    // `quorin dump` opens every document, project and project group written.
    if (road.exitCode != 0) return;
    std::vector<std::string> written = LinesAfter(run.out, "  Document: ");
    for (const char* key : {"  Project: ", "  Project group: "})
        for (const std::string& file : LinesAfter(run.out, key))
            if (file != "(free documents)") written.push_back(file);
    for (const std::string& file : written) {
        const quorintest::QuorinRun dump = quorintest::RunQuorinProgram(install, root, {"dump", file});
        EXPECT_EQ(dump.exitCode, 0) << file << "\n" << dump.err;
        EXPECT_FALSE(dump.out.empty()) << file;
    }
}

TEST_P(Roads, ExitCodeCountsAndRefusal) {
    const Road& road = GetParam();
    if (road.input == Input::Fixture && !fs::exists(Fixture(road.fixture))) GTEST_SKIP() << "no fixture " << road.fixture;
    const std::string input = MakeInput(road);
    CheckRun(road, input, Import(road, input), std::string(QUORIN_SYSTEM_DIR) + "/../", root_);
}

template <class Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Roads, ::testing::ValuesIn(kRoads), CaseName<Road>);

// ---------------------------------------------------------------------------
// One importer alone in System (with the host's libraries and the loaders it
// binds): every import must load, import and unload cleanly.

struct Alone {
    const char* label;
    std::vector<const char*> libraries;  // beside Atrium, Hearth, QelPcb and Sch
    Road road;
};

const Alone kAlone[] = {
    {"pelmora", {"Pelmora.IWZ"}, {"pads pcb", Input::Fixture, "pads/pcb_basic_v3_0.asc", "", 0, "PADS", ""}},
    {"pelmora logic", {"Pelmora.IWZ"},
     {"pads logic", Input::Fixture, "pads/logic_design_v2005_0.txt", "", 0, "PADS (through its schematic editor's road)",
      ""}},
    {"bastion", {"Bastion.IWZ"}, {"yzan pcb", Input::Fixture, "yzan/design_layers.pcb", "", 0, "YZAN", ""}},
    {"bastion and lintel", {"Bastion.IWZ", "Lintel.DLL"},
     {"yzan schematic", Input::Fixture, "yzan/sch/one_sheet.SCH", "", 0, "YZAN", ""}},
    {"palisade", {"Palisade.IWZ", "Pergola.dll", "Trellis.dll"},
     {"layout board", Input::Fixture, "orcad_layout/board.MAX", "", 0, "Orcad", ""}},
    {"palisade library", {"Palisade.IWZ", "Pergola.dll", "Trellis.dll"},
     {"layout library", Input::Fixture, "orcad_layout/lib.LLB", "", 0, "Orcad", ""}},
    {"corbel", {"Corbel.IWZ"}, {"cadstar layout", Input::Fixture, "cadstar/pcb_layout.cpa", "", 0, "CADSTAR", ""}},
    {"rampart", {"Rampart.IWZ"}, {"allegro extract", Input::Fixture, "allegro/board.alg", "", 0, "AllegroPCB", ""}},
    {"gable", {"Gable.IWZ"}, {"dxdesigner library", Input::Fixture, "dxdesigner/lib1", "", 0, "DxDesigner", ""}},
    // Plug-ins with nothing to import here alone still load and unload cleanly.
    {"plinth", {"Plinth.IWZ"}, {"unknown file", Input::Fixture, "framework/toy/design.txt", "notes.xyz", 1, "",
                                "no importer recognises this file"}},
    {"parapet", {"Parapet.IWZ"}, {"unknown file", Input::Fixture, "framework/toy/design.txt", "notes.xyz", 1, "",
                                  "no importer recognises this file"}},
    {"cornice and portico", {"Cornice.IWZ", "Portico.IWZ"},
     {"unknown file", Input::Fixture, "framework/toy/design.txt", "notes.xyz", 1, "", "no importer recognises this file"}},
};

using OneImporter = RoadTest<Alone>;

TEST_P(OneImporter, ImportsAndUnloadsCleanly) {
    const Alone& alone = GetParam();
    const std::string system = std::string(QUORIN_SYSTEM_DIR) + "/";
    const std::string install = root_ + "install/";
    fs::create_directories(install + "System");
    for (const char* name : {"quorin", "libquorinhost.so", "libqwin.so"}) fs::copy_file(system + "../" + name, install + name);
    // The host's own libraries and every data file and folder of System; of
    // the plug-ins only those of the case.
    std::vector<std::string> wanted = {"Atrium.dll", "Hearth.DLL", "QelPcb.dll", "Sch.dll"};
    for (const char* library : alone.libraries) wanted.push_back(library);
    for (const auto& e : fs::directory_iterator(system)) {
        const std::string name = e.path().filename().string();
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool library = ext == ".DLL" || ext == ".IWZ" || ext == ".SO";
        if (library && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
        fs::copy(e.path(), install + "System/" + name, fs::copy_options::recursive);
    }
    for (const char* library : alone.libraries)
        if (!fs::exists(install + "System/" + library)) GTEST_SKIP() << library << " is not built";
    const std::string input = MakeInput(alone.road);
    CheckRun(alone.road, input, Import(alone.road, input, install), install, root_);
}

void PrintTo(const Alone& alone, std::ostream* out) { *out << alone.label; }

INSTANTIATE_TEST_SUITE_P(EachAlone, OneImporter, ::testing::ValuesIn(kAlone), CaseName<Alone>);

}  // namespace
