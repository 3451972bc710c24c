// Every input that once crashed, hung, overflowed or was lost silently
// (tests/fixtures/fuzz/, found by fuzzing and by damaging real files) goes
// through `quorin import` of the built install, as a user runs it. Each run
// must end by itself with exit 0 or 1, never on a signal: a crash, or under
// the sanitizer build a report of undefined behaviour, ends on a signal. The
// time bound is the CTest time-out. A run that ends 0 wrote a document; one
// that ends 1 says on standard error why. Where the fault's mend gives a
// message or an outcome, the row checks that too.
//
// The scripts beside the inputs (extract tool stub, non-ASCII names, imports
// side by side) are replayed by the scenario tests at the end.
//
// To add a reproducer: copy it below tests/fixtures/fuzz/ and add a row to
// kReproducers (or name it in a scenario's kUsedByScenarios).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuorinProgram.h"
#include "RealData.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kReproducers = std::string(QUORIN_FIXTURES_DIR) + "/fuzz/";
const std::string kShared = std::string(QUORIN_TEST_SOURCE_DIR) + "/../shared/fuzz/";

using quorintest::LinesAfter;
using quorintest::ReadWholeFile;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How one run of a program ended.
struct Ended {
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    std::string out, err;
};

std::ostream& operator<<(std::ostream& s, const Ended& e) {
    if (e.signal) s << "ended by signal " << e.signal;
    else s << "exit " << e.exitCode;
    return s << "\n--- stdout\n" << e.out << "--- stderr\n" << e.err;
}

// A child started from an argument vector with this program's environment,
// less its QUORIN_ settings, with `environment` ("NAME=value") in place of
// entries of the same names. Output goes into <capture>.out and .err.
class Child {
public:
    Child(std::vector<std::string> args, const std::vector<std::string>& environment, const std::string& capture)
        : capture_(capture) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            if (name.rfind("QUORIN_", 0) == 0) continue;
            const bool replaced = std::any_of(environment.begin(), environment.end(),
                                              [&](const std::string& n) { return n.rfind(name + "=", 0) == 0; });
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (capture_ + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (capture_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Ended Wait() {
        Ended e;
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
            if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
        }
        e.out = ReadWholeFile(capture_ + ".out");
        e.err = ReadWholeFile(capture_ + ".err");
        return e;
    }

private:
    std::string capture_;
    pid_t pid_ = -1;
};

// The summary's errors and warnings, -1 each when there is no summary.
std::pair<int, int> ErrorsAndWarnings(const std::string& out) {
    int errors = -1, warnings = -1;
    const std::vector<std::string> lines = LinesAfter(out, "  Errors: ");
    if (lines.size() == 1) std::sscanf(lines[0].c_str(), "%d, warnings: %d", &errors, &warnings);
    return {errors, warnings};
}

// The documents of the run besides its log.
std::vector<std::string> DocumentsBesidesLog(const std::string& out) {
    const std::vector<std::string> logs = LinesAfter(out, "  Log: ");
    std::vector<std::string> documents;
    for (const std::string& d : LinesAfter(out, "  Document: "))
        if (std::find(logs.begin(), logs.end(), d) == logs.end()) documents.push_back(d);
    return documents;
}

std::string LogOf(const std::string& out) {
    const std::vector<std::string> logs = LinesAfter(out, "  Log: ");
    return logs.size() == 1 ? ReadWholeFile(logs[0]) : std::string();
}

// What every run must hold to: ended by itself with 0 or 1; a success wrote
// a document it names and that exists; a failure names the file and a reason.
void CheckEndedSoundly(const Ended& run, const std::string& input) {
    ASSERT_EQ(run.signal, 0) << run;
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run;
    if (run.exitCode == 0) {
        const std::vector<std::string> documents = DocumentsBesidesLog(run.out);
        EXPECT_FALSE(documents.empty()) << "success without a document\n" << run;
        for (const std::string& d : documents) EXPECT_TRUE(fs::is_regular_file(d)) << d;
    } else {
        const std::string prefix = "quorin import: " + input + ": ";
        const size_t at = run.err.find(prefix);
        ASSERT_NE(at, std::string::npos) << run;
        EXPECT_NE(run.err[at + prefix.size()], '\n') << run;
    }
}

// A work folder of the test's own, readable by anyone (a scenario runs the
// program as another user), removed with what is in it.
class ReplayFolder {
public:
    ReplayFolder() {
        std::string pattern = fs::temp_directory_path().string() + "/replay-XXXXXX";
        root_ = std::string(::mkdtemp(pattern.data())) + "/";
        ::chmod(root_.c_str(), 0777);
    }
    ~ReplayFolder() {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::all, fs::perm_options::add, ignored);
        for (const auto& e : fs::recursive_directory_iterator(root_, ignored))
            if (e.is_directory(ignored)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    const std::string& Root() const { return root_; }
    // A folder below the root that anyone may write into.
    std::string Make(const std::string& name) const {
        const std::string path = root_ + name + "/";
        fs::create_directories(path);
        ::chmod(path.c_str(), 0777);
        return path;
    }

private:
    std::string root_;
};

const std::string kQuorin = std::string(QUORIN_SYSTEM_DIR) + "/../quorin";

// `quorin import input --out out`, started; its settings under home. The
// program is the built one unless prefix ends with another.
Child StartImport(const std::string& input, const std::string& out, const std::string& home, const std::string& capture,
                  std::vector<std::string> environment = {}, std::vector<std::string> prefix = {},
                  const std::string& program = kQuorin) {
    environment.push_back("QUORIN_HOME=" + home);
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {program, "import", input, "--out", out});
    return Child(args, environment, capture);
}

// Why a user other than the owner cannot reach path (every folder above it
// searchable by others, the file itself readable by them); empty when he can.
std::string UnreachableByOthers(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path.string() + " is not there";
    if (!(st.st_mode & S_IROTH)) return path.string() + " cannot be read by others";
    for (fs::path p = path.parent_path(); !p.empty(); p = p.parent_path()) {
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return "others cannot enter " + p.string();
        if (p == p.root_path()) break;
    }
    return std::string();
}

// A copy of the built install below folder that every user may read and run
// (the build tree may lie under a folder only its owner enters); answers the
// copy's quorin.
std::string InstallCopyForOthers(const std::string& folder) {
    const fs::path from = fs::path(kQuorin).parent_path().lexically_normal();
    const fs::path to = fs::path(folder) / "install";
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const auto& e : fs::recursive_directory_iterator(to)) {
        if (e.is_symlink()) continue;
        const bool runs = e.is_directory() || (fs::status(e.path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read |
                                      (runs ? fs::perms::others_exec | fs::perms::group_exec : fs::perms::none),
                        fs::perm_options::add);
    }
    fs::permissions(to, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    return (to / fs::path(kQuorin).filename()).string();
}

// ---------------------------------------------------------------------------
// The inputs, one row each.

struct Reproducer {
    const char* file;       // below tests/fixtures/fuzz/
    const char* importAs;   // the name it is imported under; "" keeps its own
    const char* importer;   // the importer that must take it ("" any or none)
    const char* namedLine;  // a text an error or warning line of the log holds ("" none)
    const char* logText;    // a text the log holds, in any case ("" none)
    bool reported;          // the run says something went wrong: a counted error or warning, or a refusal
    bool errorCounted;      // the summary counts at least one error
    bool withNeighbours = false;  // the files of its folder go beside it
    int exitCode = -1;            // the exit code it must end with (-1: 0 or 1)
    const char* said = "";        // a text its standard error holds ("" none)
};

const Reproducer kRows[] = {
    // PADS: counts that drove loops reading nothing (up to 2^31 turns).
    {"pads/pads-label-count-loop.asc", "", "", "", "", false, false},
    {"pads/label-count-loop-found.asc", "", "", "", "", false, false},
    {"pads/pads-padstack-count-loop.asc", "", "", "", "", false, false},
    {"pads/padstack-count-loop-found.asc", "", "", "", "", false, false},
    {"t3/pads/timeout-d6247a21027e01791add2124797062fa885d70e0", "x.asc", "", "", "", false, false},
    {"t3/pads/pads-parttype-attribute-count-loop.asc", "", "", "", "", false, false},
    // PADS Logic corners out of the coordinate range: said and clamped, never overflowed.
    {"t3/pads/pads-logic-huge-coordinate-overflow.txt", "", "", "BORDERLINE", "", true, false},
    {"t3/pads/pads-logic-int-min-coordinate.txt", "", "", "BORDERLINE", "", true, false},
    // A part type whose CAE decal is missing: the display mode left out is said.
    {"t3/pads/decal-name-flip/drl_passives.p", "", "", "RESZ-V-SMALy", "", true, false, true},
    {"t3/pads/decal-name-flip/drl_passives.c", "", "", "", "", false, false, true},
    // CADSTAR: two changed bytes must not empty a library without a word.
    {"t3/cadstar/cadstar-two-bytes-library-lost-silently.cpa", "", "", "", "", true, false},
    // OrCAD Layout cut short: its errors are counted.
    {"t3/layout/layout-board-cut-at-50pct-errors-not-counted.MAX", "", "", "", "", true, true},
    // Y-ZAN schematic library with a pin equivalence of INT_MIN (negated).
    {"t3/yzan/lintel-pinEq-int-min.LIA", "", "", "", "", false, false},
    // Y-ZAN files cut short with their header: recognised, the early end said.
    {"t3/yzan/WIRED-cut-at-50pct-not-recognised.SCH", "", "YZAN", "", "unexpected end of file", true, false},
    {"t3/yzan/demo-parts-cut-at-10pct-not-recognised.lia", "", "YZAN", "", "unexpected end of file", true, false},
    {"yzan/demo-board-cut-at-50pct-not-recognised.pcb", "", "YZAN", "", "unexpected end of file", true, false},
    // Y-ZAN PCB designs: patterns placing themselves, a misspelt design record.
    {"yzan/yzan-self-referencing-pattern.pcb", "", "", "", "", false, false},
    {"yzan/fuzz-crash-754b01d7-pattern-recursion.pcb", "", "", "", "", false, false},
    {"yzan/misspelt-pcbDesign-dropped-silently.pcb", "", "", "", "", true, false},
    // A Y-ZAN board cut so early that nothing of it is placed: a failed import.
    {"t4/yzan/demo-board-cut-at-10pct-exit-0.pcb", "", "YZAN", "", "nothing was placed on the board", true, true, false, 1},
    // Libraries cut short, whose footprints keep their names and nothing
    // else of the file: failed imports, the first error the reason. One cut
    // after a decal's outline keeps it and is imported.
    {"pads/decal-library-cut-at-10pct-name-only.d", "", "PADS", "", "", true, true, false, 1,
     "nothing of the file was imported (every document is empty): End of file was reached before *END* token"},
    {"pads/decal-library-cut-at-50pct-decal-emptied.d", "", "PADS", "", "", true, true, false, 1,
     "nothing of the file was imported (every document is empty): End of file was reached before *END* token"},
    {"pads/decal-library-cut-at-70pct-outline-kept.d", "", "PADS", "", "", true, true, false, 0},
    {"yzan/pcb-library-cut-at-70pct-pattern-emptied.lia", "", "YZAN", "", "", true, true, false, 1,
     "nothing of the file was imported (every document is empty): Unexpected end of file On Line 27"},
    // Files saved with a UTF-8 byte-order mark import as without it.
    {"t4/yzan/demo-board-utf8-bom.pcb", "", "YZAN", "", "", false, false, false, 0},
    {"t4/yzan/WIRED-utf8-bom.SCH", "", "", "", "", false, false, false, 0},
    // A Capture library a host exported (the input of the full-disk scenario).
    {"t4/capture/exported_DEMO.OLB", "", "", "", "", false, false, false, 0},
    // Allegro boards whose layer view lost its conductor column, or its
    // header: a warning names the view and what is missing.
    {"t4/allegro/board-layer-conductor-column-misspelt.alg", "", "AllegroPCB",
     "The layer view (line 4) has no LAYER_CONDUCTOR column: none of its layers is read as a conductor layer", "",
     true, false, false, 0},
    {"t4/allegro/board-layer-section-header-deleted.alg", "", "AllegroPCB",
     "The layer view has no header at line 4 (a record stands there): its records are not read, and no conductor "
     "layer comes from it",
     "", true, false, false, 0},
};

// Files the scenarios below replay, and the notes on the inputs.
const char* const kUsedByScenarios[] = {
    "t3/README.md",
    "t3/allegro/brd-extract-silent-loss.sh",
    "t3/allegro/extracta.exe.stub.sh",
    "t3/allegro/fake-allegro-board.brd",
    "t3/host/non-ascii-file-name.sh",
    "parallel-import-race.sh",
    "t4/README.md",
    "t4/host/full-disk.sh",
    "t4/host/read-only-out.sh",
    "t4/cadstar/cadstar-point-int-min.sh",
    "t4/host/symlink-pads-library.sh",
};

void PrintTo(const Reproducer& r, std::ostream* out) { *out << r.file; }

class Reproducers : public ::testing::TestWithParam<Reproducer> {};

TEST_P(Reproducers, ImportEndsByItselfAndSaysWhatWentWrong) {
    const Reproducer& row = GetParam();
    ReplayFolder folder;
    const std::string input =
        folder.Make("work") + (*row.importAs ? std::string(row.importAs) : fs::path(row.file).filename().string());
    fs::copy_file(kReproducers + row.file, input);
    // A file read with its neighbours (a part-type library with its decal
    // library) has them beside it.
    if (row.withNeighbours)
        for (const auto& e : fs::directory_iterator(fs::path(kReproducers + row.file).parent_path()))
            if (e.is_regular_file() && e.path().filename() != fs::path(input).filename())
                fs::copy_file(e.path(), fs::path(input).parent_path() / e.path().filename());
    const Ended run = StartImport(input, folder.Make("out"), folder.Root() + "home", folder.Root() + "run").Wait();
    CheckEndedSoundly(run, input);
    if (HasFatalFailure()) return;
    if (row.exitCode >= 0) EXPECT_EQ(run.exitCode, row.exitCode) << run;
    const std::string log = LogOf(run.out);
    if (*row.importer) {
        EXPECT_TRUE(Contains(run.out, "  Importer: " + std::string(row.importer) + "\n")) << run;
        EXPECT_FALSE(Contains(run.err, "no importer recognises")) << run;
    }
    const auto [errors, warnings] = ErrorsAndWarnings(run.out);
    if (row.reported) {
        const bool refused = run.exitCode == 1 && !LinesAfter(run.err, "quorin import: ").empty();
        EXPECT_TRUE(errors > 0 || warnings > 0 || refused) << "nothing said\n" << run;
    }
    if (row.errorCounted) {
        EXPECT_GT(errors, 0) << run << log;
    }
    if (*row.namedLine) {
        bool named = false;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const size_t word = line.find_first_not_of(" \t");
            if (word != std::string::npos && (line.compare(word, 5, "Error") == 0 || line.compare(word, 7, "Warning") == 0) &&
                Contains(line, row.namedLine))
                named = true;
        }
        EXPECT_TRUE(named) << "no error or warning names " << row.namedLine << "\n" << log;
    }
    if (*row.logText) {
        EXPECT_TRUE(Contains(Lower(log), row.logText)) << log;
    }
    if (*row.said) {
        EXPECT_TRUE(Contains(run.err, "quorin import: " + input + ": " + row.said)) << run;
    }
}

std::string CaseName(const ::testing::TestParamInfo<Reproducer>& info) {
    std::string name;
    for (const char* c = info.param.file; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryInput, Reproducers, ::testing::ValuesIn(kRows), CaseName);

// Every file of the reproducer folder is replayed: by a row or a scenario.
TEST(ReplayedInputs, EveryFileOfTheFolderIsReplayed) {
    std::set<std::string> named;
    for (const Reproducer& r : kRows) named.insert(r.file);
    for (const char* f : kUsedByScenarios) named.insert(f);
    std::vector<std::string> unreplayed;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(kReproducers)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string relative = fs::relative(e.path(), kReproducers).generic_string();
        if (!named.count(relative)) unreplayed.push_back(relative);
    }
    EXPECT_EQ(files, named.size()) << "a row or scenario names a file that is not there";
    EXPECT_TRUE(unreplayed.empty()) << "not replayed: " << ::testing::PrintToString(unreplayed);
}

// The shared folder of reproducers, when it is beside the source tree, has
// no input that the copy here lacks or holds otherwise.
TEST(ReplayedInputs, TheCopyHoldsEverySharedReproducer) {
    if (!fs::is_directory(kShared)) GTEST_SKIP() << "no shared reproducers in " << kShared;
    for (const auto& e : fs::recursive_directory_iterator(kShared)) {
        if (!e.is_regular_file()) continue;
        const std::string relative = fs::relative(e.path(), kShared).generic_string();
        SCOPED_TRACE(relative);
        ASSERT_TRUE(fs::is_regular_file(kReproducers + relative));
        EXPECT_TRUE(ReadWholeFile(e.path().string()) == ReadWholeFile(kReproducers + relative)) << "differs from the shared copy";
    }
}

// ---------------------------------------------------------------------------
// Scenarios of the scripts.

// A binary Allegro board goes through the outside extract tool (a stub that
// writes the fixture extract as the board view). From a folder the user may
// not write into, and with two boards of one folder imported at once, each
// import still gives its board: the extract is written elsewhere.
class AllegroExtract : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = folder_.Make("tool");
        fs::copy_file(kReproducers + "t3/allegro/extracta.exe.stub.sh", tool_ + "extracta.exe");
        ::chmod((tool_ + "extracta.exe").c_str(), 0755);
        extract_ = std::string(QUORIN_FIXTURES_DIR) + "/allegro/board.alg";
    }
    std::vector<std::string> Environment() const {
        return {"PATH=" + tool_ + ":/usr/bin:/bin", "FIXTURE_ALG=" + extract_};
    }
    static size_t Boards(const std::string& out) {
        size_t n = 0;
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(out, ignored))
            if (e.path().extension() == ".PcbDoc") ++n;
        return n;
    }
    ReplayFolder folder_;
    std::string tool_, extract_;
};

TEST_F(AllegroExtract, ABoardInAFolderTheUserCannotWriteIsImported) {
    std::vector<std::string> prefix;
    std::string program = kQuorin;
    std::vector<std::string> environment = Environment();
    if (::geteuid() == 0) {
        // Root writes anywhere: the import runs as nobody, on a copy of the
        // install and of the extract in the test's folder, which he can
        // reach wherever the build tree lies.
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without /usr/bin/setpriv";
        prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        program = InstallCopyForOthers(folder_.Root());
        const std::string extract = folder_.Make("extract") + "board.alg";
        fs::copy_file(extract_, extract);
        ::chmod(extract.c_str(), 0644);
        environment.back() = "FIXTURE_ALG=" + extract;
        for (const std::string& needed : {program, extract, tool_ + "extracta.exe"})
            if (const std::string why = UnreachableByOthers(needed); !why.empty())
                GTEST_SKIP() << "the import cannot run as another user: " << why;
    }
    const std::string boards = folder_.Make("ro");
    fs::copy_file(kReproducers + "t3/allegro/fake-allegro-board.brd", boards + "b.brd");
    ::chmod((boards + "b.brd").c_str(), 0644);
    ::chmod(boards.c_str(), 0555);
    const std::string out = folder_.Make("out");
    const Ended run =
        StartImport(boards + "b.brd", out, folder_.Make("home"), folder_.Root() + "run", environment, prefix, program).Wait();
    CheckEndedSoundly(run, boards + "b.brd");
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(Boards(out), 1u) << run;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(boards)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"b.brd"});
}

TEST_F(AllegroExtract, TwoBoardsOfOneFolderImportedAtOnceEachGiveTheirBoard) {
    const std::string boards = folder_.Make("in");
    for (const char* name : {"a.brd", "b.brd"})
        fs::copy_file(kReproducers + "t3/allegro/fake-allegro-board.brd", boards + name);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Child> children;
        std::vector<std::string> outs;
        for (const char* name : {"a", "b"}) {
            const std::string tag = std::to_string(round) + name;
            outs.push_back(folder_.Make("out" + tag));
            children.push_back(StartImport(boards + name + ".brd", outs.back(), folder_.Make("home" + tag),
                                           folder_.Root() + "run" + tag, Environment()));
        }
        for (size_t i = 0; i < children.size(); ++i) {
            const Ended run = children[i].Wait();
            CheckEndedSoundly(run, boards + (i == 0 ? "a" : "b") + ".brd");
            EXPECT_EQ(run.exitCode, 0) << run;
            EXPECT_EQ(Boards(outs[i]), 1u) << run;
        }
    }
}

// A save that fails (a full disk; here a limit on the size of the files the
// import may write, which fails a write as a full disk does, with its own
// reason) fails the import with the system's reason, said once; no file of
// no bytes and no lock file is left. A schematic sheet saved as its build
// ends, and a library saved early and again at the end, each fail so.
TEST(FailedSave, AFailedSaveFailsTheImportWithTheSystemsReason) {
    struct Case {
        std::string input;
        const char* failing;  // the document whose save fails
    } const cases[] = {
        {std::string(QUORIN_FIXTURES_DIR) + "/yzan/sch/WIRED.SCH", "Logic.SchDoc"},
        {kReproducers + "t4/capture/exported_DEMO.OLB", "exported_DEMO_Library.SchLib"},
    };
    ReplayFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = folder.Make("out-" + fs::path(c.input).stem().string());
        // 16 blocks of 512 bytes: the library of the sheets and the small
        // sheets fit, the large sheet and the whole library do not.
        const Ended run = StartImport(c.input, out, folder.Root() + "home", folder.Root() + "run", {},
                                      {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\""})
                              .Wait();
        CheckEndedSoundly(run, c.input);
        EXPECT_EQ(run.exitCode, 1) << run;
        const std::vector<std::string> said = LinesAfter(run.err, "quorin import: " + c.input + ": ");
        ASSERT_EQ(said.size(), 1u) << run;
        EXPECT_TRUE(Contains(said[0], std::string(c.failing) + ".tmp: " + std::strerror(EFBIG))) << run;
        EXPECT_FALSE(Contains(LogOf(run.out), "Unspecified error")) << LogOf(run.out);
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            if (!e.is_regular_file()) continue;
            EXPECT_GT(e.file_size(), 0u) << e.path();
            EXPECT_NE(e.path().filename().string().rfind("~$", 0), 0u) << e.path();
        }
    }
}

// An output folder the user may not write into: the import fails where the
// project folder is made, with the system's reason, and writes nothing.
TEST(ReadOnlyOut, AnOutputFolderTheUserCannotWriteIntoIsSaidWhereTheFolderIsMade) {
    ReplayFolder folder;
    std::vector<std::string> prefix;
    std::string program = kQuorin;
    const std::string work = folder.Make("work");
    const std::string input = work + "demo-board.pcb";
    fs::copy_file(std::string(QUORIN_TEST_SOURCE_DIR) + "/examples/yzan/demo-board.pcb", input);
    ::chmod(input.c_str(), 0644);
    if (::geteuid() == 0) {
        // Root writes anywhere: the import runs as nobody, on a copy of the install.
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without /usr/bin/setpriv";
        prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        program = InstallCopyForOthers(folder.Root());
        for (const std::string& needed : {program, input})
            if (const std::string why = UnreachableByOthers(needed); !why.empty())
                GTEST_SKIP() << "the import cannot run as another user: " << why;
    }
    const std::string out = folder.Make("out");
    ::chmod(out.c_str(), 0555);
    const Ended run = StartImport(input, out, folder.Make("home"), folder.Root() + "run", {}, prefix, program).Wait();
    CheckEndedSoundly(run, input);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(LinesAfter(run.err, "quorin import: " + input + ": "),
              std::vector<std::string>{"cannot make the folder " + out + "Imported demo-board.PrjPcb: " +
                                       std::strerror(EACCES)})
        << run;
    EXPECT_TRUE(fs::is_empty(out));
}

// A CADSTAR footprint point at the least coordinate, moved to the
// footprint's origin: held at the coordinate range's edge with a warning
// naming the object, never wrapped.
TEST(CadstarPoint, APointAtTheLeastCoordinateIsHeldWithAWarning) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/cadstar/UL_2014-04-28_22-43-04.cpa";
    QUORIN_NEED_REALDATA(real);
    std::istringstream lines(ReadWholeFile(real));
    std::string text, line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (n == 215) {
            const size_t at = line.find("(PT 50149860 50123514)");
            ASSERT_NE(at, std::string::npos) << line;
            line.replace(at, 22, "(PT -2147483648 50123514)");
        }
        text += line + "\n";
    }
    ReplayFolder folder;
    const std::string input = folder.Make("work") + "cadstar-point-int-min.cpa";
    std::ofstream(input, std::ios::binary) << text;
    const Ended run = StartImport(input, folder.Make("out"), folder.Root() + "home", folder.Root() + "run").Wait();
    CheckEndedSoundly(run, input);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(Contains(run.out, "  Host: The Track at (-2147483648, ")) << run;
}

// A PADS part-type library given through a link in another folder draws
// with the CAE decal library beside the file the link names.
TEST(PadsLibraryLink, ALibraryGivenThroughALinkDrawsWithTheDecalsBesideItsFile) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/pads_logic_lib/";
    QUORIN_NEED_REALDATA(real + "drl_passives.c");
    ReplayFolder folder;
    const std::string files = folder.Make("real"), links = folder.Make("links");
    for (const char* name : {"drl_passives.p", "drl_passives.c"}) fs::copy_file(real + name, files + name);
    fs::create_symlink(files + "drl_passives.p", links + "link-drl_passives.p");
    const std::string input = links + "link-drl_passives.p";
    const Ended run = StartImport(input, folder.Make("out"), folder.Root() + "home", folder.Root() + "run").Wait();
    CheckEndedSoundly(run, input);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_FALSE(Contains(LogOf(run.out), "No CAE decal library was given")) << LogOf(run.out);
    const std::vector<std::string> documents = DocumentsBesidesLog(run.out);
    ASSERT_EQ(documents.size(), 1u) << run;
    const Ended dump = Child({kQuorin, "dump", documents[0]}, {"QUORIN_HOME=" + folder.Root() + "home"},
                             folder.Root() + "dump").Wait();
    EXPECT_FALSE(Contains(dump.out, " in 0 components")) << dump;
    EXPECT_TRUE(Contains(dump.out, " components\n")) << dump;
}

// One design under an ASCII name, a name with spaces, one with UTF-8 letters
// and one with a Latin-1 byte: each is found and imported.
TEST(FileNames, ADesignImportsUnderAnyNameTheFileSystemHolds) {
    ReplayFolder folder;
    const std::string work = folder.Make("work");
    for (const std::string name : {"plain.pcb", "with space.pcb", "\xC3\xBCn\xC3\xAF" "code.pcb", "caf\xE9.pcb"}) {
        SCOPED_TRACE(name);
        fs::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/yzan/design_layers.pcb", work + name);
        const Ended run = StartImport(work + name, folder.Make("out"), folder.Root() + "home", folder.Root() + "run").Wait();
        CheckEndedSoundly(run, work + name);
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_FALSE(Contains(run.err, "no such file")) << run;
    }
}

// A byte-order mark in front of a text file (as Windows editors save it)
// changes nothing: the file imports as it does without one, with the same
// outcome, counts and documents.
TEST(ByteOrderMark, AFileWithAMarkImportsAsTheSameFileWithout) {
    const char* const fixtures[] = {
        "yzan/design_layers.pcb",   "yzan/library.lia",  "yzan/sch/DEMO.SCH",
        "yzan/sch/DEMO.LIA",        "allegro/other_views.alg",
        "cadstar/sch_design.csa",   "cadstar/library_footprint.cpa",
        "pads/pcb_all_sections_mils_v2005_2.asc", "pads/logic_design_v2005_0.txt",
        "plexwrighter/damaged/far_corner_texts.CKT",
    };
    ReplayFolder folder;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const std::string name = fs::path(fixture).filename().string();
        const std::string text = ReadWholeFile(std::string(QUORIN_FIXTURES_DIR) + "/" + fixture);
        ASSERT_FALSE(text.empty());
        struct Imported {
            Ended run;
            std::string out;  // the output folder
            std::vector<std::string> dumps;
        } imported[2];
        for (int marked = 0; marked < 2; ++marked) {
            const std::string tag = std::string(marked ? "marked-" : "plain-") + name;
            const std::string input = folder.Make("in-" + tag) + name;
            std::ofstream(input, std::ios::binary) << (marked ? "\xEF\xBB\xBF" : "") << text;
            Imported& i = imported[marked];
            i.out = folder.Make("out-" + tag);
            i.run = StartImport(input, i.out, folder.Root() + "home", folder.Root() + "run").Wait();
            CheckEndedSoundly(i.run, input);
            for (const std::string& d : DocumentsBesidesLog(i.run.out)) {
                Ended dump = Child({kQuorin, "dump", d}, {"QUORIN_HOME=" + folder.Root() + "home"},
                                   folder.Root() + "dump").Wait();
                // The dump names the document's folders: the same in both.
                for (size_t at; (at = dump.out.find(i.out)) != std::string::npos;) dump.out.replace(at, i.out.size(), "OUT/");
                i.dumps.push_back(dump.out);
            }
        }
        const Ended &plain = imported[0].run, &marked = imported[1].run;
        EXPECT_EQ(marked.exitCode, plain.exitCode) << marked;
        EXPECT_EQ(ErrorsAndWarnings(marked.out), ErrorsAndWarnings(plain.out)) << marked << LogOf(marked.out);
        EXPECT_EQ(LinesAfter(marked.out, "  Importer: "), LinesAfter(plain.out, "  Importer: ")) << marked;
        EXPECT_FALSE(Contains(marked.err, "no importer recognises")) << marked;
        ASSERT_EQ(imported[1].dumps.size(), imported[0].dumps.size()) << marked;
        for (size_t d = 0; d < imported[0].dumps.size(); ++d) EXPECT_EQ(imported[1].dumps[d], imported[0].dumps[d]);
    }
}

// Eight imports of one design into one out folder at the same moment: each
// gives its own project with its board, and the shared settings stay whole.
TEST(SideBySide, EightImportsIntoOneFolderAtOnceLoseNothing) {
    ReplayFolder folder;
    const std::string design = std::string(QUORIN_TEST_SOURCE_DIR) + "/examples/yzan/demo-board.pcb";
    ASSERT_TRUE(fs::is_regular_file(design)) << design;
    const std::string home = folder.Make("home");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string out = folder.Make("out" + std::to_string(round));
        std::vector<Child> children;
        for (int i = 0; i < 8; ++i)
            children.push_back(StartImport(design, out, home, folder.Root() + "run" + std::to_string(round) + "-" +
                                                                   std::to_string(i),
                                           {"HOME=" + home}));
        std::set<std::string> projects;
        size_t boards = 0;
        for (Child& child : children) {
            const Ended run = child.Wait();
            CheckEndedSoundly(run, design);
            EXPECT_EQ(run.exitCode, 0) << run;
            for (const std::string& p : LinesAfter(run.out, "  Project: ")) projects.insert(p);
            for (const std::string& d : DocumentsBesidesLog(run.out))
                if (fs::path(d).extension() == ".PcbDoc" && fs::is_regular_file(d)) ++boards;
        }
        EXPECT_EQ(projects.size(), 8u);
        EXPECT_EQ(boards, 8u);
    }
    for (const auto& e : fs::directory_iterator(home)) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        EXPECT_TRUE(nlohmann::json::accept(ReadWholeFile(e.path().string()))) << "not whole";
    }
}

}  // namespace
