// The older host set-up from the command line: `quorin run` of the loader's
// processes answers the file dialog with the "FileName" parameter, loads the
// file with the translate dialog's defaults and saves the board (or library)
// beside the file with its report; a load that was cancelled, refused or
// made nothing exits 1. Run in this process as `quorin` runs it, and through
// the installed older host of the build (install/older/quorin).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "HostApi.h"
#include "HostCommandLine.h"
#include "TestDriver.h"
#include "YZANDesignGenerator.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";
const std::string kOlderHost = std::string(QUORIN_BINARY_DIR) + "/install/older/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How often a pattern occurs in a text.
size_t Count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The objects of a kind directly on the board of a `quorin dump` (those a
// component holds are indented further).
size_t BoardObjects(const std::string& dump, const std::string& kind) {
    size_t n = 0;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) n += line.rfind("  " + kind + " #", 0) == 0;
    return n;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class OlderHostRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("barbican_older_" + std::to_string(::getpid()))).string() + "/";
        fs::remove_all(root_);
        fs::create_directories(root_ + "install/System");
        fs::create_directories(root_ + "work");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root_ + "install/System/QelPcb.dll");
        fs::copy_file(BARBICAN_LIBRARY, root_ + "install/System/Barbican.DLL");
        config_.installFolder = root_ + "install/";
        config_.settingsFolder = root_ + "home/";
        config_.olderSetUp = true;
    }
    void TearDown() override {
        if (host::CurrentHost()) host::StopHost();
        fs::remove_all(root_);
    }
    int Run(std::vector<std::string> args, std::string& out) {
        args.insert(args.begin(), root_ + "install/quorin");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e;
        const int code = host::RunCommandLine(static_cast<int>(argv.size()), argv.data(), config_, o, e);
        out = o.str() + e.str();
        return code;
    }
    std::string Copy(const std::string& fixture) {
        fs::copy_file(kFixtures + fixture, root_ + "work/" + fixture);
        return root_ + "work/" + fixture;
    }
    std::string Dump(const std::string& document) {
        std::string out;
        EXPECT_EQ(Run({"dump", document}, out), 0) << out;
        return out;
    }
    std::string root_;
    host::HostConfig config_;
};

TEST_F(OlderHostRun, TheFileNameAnswersTheDialogAndTheBoardIsSavedBesideTheFile) {
    const std::string file = Copy("design1.pcb");
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Ran LoadYZANPCB:LoadYZANPCBFile\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Saved " + root_ + "work/design1.PcbDoc\n"), std::string::npos) << out;
    EXPECT_EQ(FilesIn(root_ + "work"), (std::vector<std::string>{"design1.PcbDoc", "design1.pcb", "design1.rpt"}));
    EXPECT_EQ(ReadFile(file), ReadFile(kFixtures + "design1.pcb"));  // the file itself is untouched
    const std::string dump = Dump(root_ + "work/design1.PcbDoc");
    EXPECT_EQ(BoardObjects(dump, "Component"), 2u) << dump;  // U1 and U2; X1's pattern is not in the library
    EXPECT_EQ(BoardObjects(dump, "Net"), 4u) << dump;
}

TEST_F(OlderHostRun, ALibraryIsSavedAsAPcbLibrary) {
    const std::string file = Copy("lib1.lia");
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBLibrary", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Saved " + root_ + "work/lib1.PcbLib\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(root_ + "work/lib1.rpt"));
    const std::string dump = Dump(root_ + "work/lib1.PcbLib");
    // One footprint for each pattern definition of the file.
    const std::string text = ReadFile(file);
    const size_t patterns = Count(text, R"(\(patternDef(Extended)? ")");
    ASSERT_GT(patterns, 0u);
    EXPECT_NE(dump.find("Footprints (" + std::to_string(patterns) + ")\n"), std::string::npos) << dump;
}

TEST_F(OlderHostRun, AnEarlierBoardBesideTheFileIsNotReplaced) {
    const std::string file = Copy("design1.pcb");
    std::ofstream(root_ + "work/design1.PcbDoc") << "mine";
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Saved " + root_ + "work/design1_1.PcbDoc\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(root_ + "work/design1.PcbDoc"), "mine");
}

// Nothing loaded, nothing saved, exit 1: no file named, a file that is not
// there, a file that is no Y-ZAN file, a translation cancelled.
TEST_F(OlderHostRun, ALoadThatMadeNothingFails) {
    const std::string refused = Copy("not_recognised.pcb");
    const std::string design = Copy("design1.pcb");
    const struct {
        const char* what;
        std::string parameters;
        bool cancelTranslation;
    } cases[] = {{"no file named", "", false},
                 {"a missing file", "FileName=" + root_ + "work/missing.pcb", false},
                 {"a refused file", "FileName=" + refused, false},
                 {"a cancelled translation", "FileName=" + design, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TTestDriver> driver;
        if (c.cancelTranslation) {
            driver = std::make_unique<TTestDriver>();
            driver->QueueFileDialog({design});
            driver->QueueModal("Orvel Importer", [](TFormDriver& form) { form.Click("ButtonCancel"); });
        }
        std::string out;
        EXPECT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", c.parameters}, out), 1) << out;
        EXPECT_NE(out.find("quorin: LoadYZANPCB:LoadYZANPCBFile loaded nothing"), std::string::npos) << out;
        EXPECT_EQ(out.find("Saved "), std::string::npos) << out;
    }
    for (const std::string& f : FilesIn(root_ + "work"))
        EXPECT_EQ(f.find(".PcbDoc"), std::string::npos) << f;
}

// ---------------------------------------------------------------------------
// The installed older host.

// Runs the program with the arguments in folder (no shell), its settings in
// home; its standard output and error in out.
int Spawn(const std::vector<std::string>& args, const std::string& folder, const std::string& home, std::string& out) {
    const std::string log = folder + "/.spawn-output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env = {"QUORIN_HOME=" + home};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUORIN_HOME=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    out = ReadFile(log);
    fs::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstalledOlderHost, HoldsItsOwnHostTheConsoleFileAndThePcbServer) {
    for (const char* f : {"quorin", "libquorinhost.so", "libqwin.so", "VantorConsole2001.EXE", "System/Barbican.DLL",
                          "System/QelPcb.dll"})
        EXPECT_TRUE(fs::exists(kOlderHost + f)) << f;
    // The newer host's System folder keeps the newer Y-ZAN plug-in only.
    EXPECT_FALSE(fs::exists(std::string(QUORIN_SYSTEM_DIR) + "/Barbican.DLL"));
}

// A generated board of real size, loaded by name relative to the current
// folder: every component, net, via, track and pour of the file is on the
// saved board, counted from the file's own records.
TEST(InstalledOlderHost, LoadsARealSizeBoardFromTheCommandLine) {
    const std::string root = (fs::temp_directory_path() / ("barbican_installed_" + std::to_string(::getpid()))).string();
    fs::remove_all(root);
    fs::create_directories(root + "/work");
    const std::string text = yzanbench::GenerateDesign(2000);
    std::ofstream(root + "/work/big.pcb", std::ios::binary) << text;

    std::string out;
    ASSERT_EQ(Spawn({kOlderHost + "quorin", "run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=big.pcb"}, root + "/work",
                    root + "/home", out),
              0)
        << out;
    EXPECT_NE(out.find("Saved big.PcbDoc\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(root + "/work/big.rpt"));
    std::string dump;
    ASSERT_EQ(Spawn({kOlderHost + "quorin", "dump", "big.PcbDoc"}, root + "/work", root + "/home", dump), 0) << dump;

    // The file's own records: placed patterns, nets, vias, the lines of the
    // design's layer contents (those of the pattern definitions are the
    // footprints' own), copper pours.
    const size_t design = text.find("(pcbDesign ");
    ASSERT_NE(design, std::string::npos);
    const std::string board = text.substr(design);
    const size_t components = Count(board, R"(\(pattern \(patternRef )");
    const size_t nets = Count(text, R"(\n  \(net ")");
    const size_t vias = Count(board, R"(\(via \(viaStyleRef )");
    const size_t pours = Count(board, R"(\(copperPour(95)? )");
    size_t tracks = 0;
    for (const char* layer : {"(layerContents (layerNumRef 1)", "(layerContents (layerNumRef 2)"}) {
        const size_t from = board.find(layer);
        ASSERT_NE(from, std::string::npos) << layer;
        tracks += Count(board.substr(from, board.find("\r\n  )", from) - from), R"(\(line \(pt )");
    }
    EXPECT_EQ(components, 2000u);
    EXPECT_EQ(BoardObjects(dump, "Component"), components);
    EXPECT_EQ(BoardObjects(dump, "Net"), nets);
    EXPECT_EQ(BoardObjects(dump, "Via"), vias);
    EXPECT_EQ(BoardObjects(dump, "Track"), tracks);
    EXPECT_EQ(BoardObjects(dump, "Polygon"), pours);
    fs::remove_all(root);
}

}  // namespace
