// The installed older host of the build (install/older/): its own quorin
// loads a Y-ZAN board named on the command line ("FileName") with the
// translate dialog's defaults and saves it beside the file with its report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "BarbicanTestHost.h"
#include "YZANDesignGenerator.h"

extern char** environ;

namespace fs = std::filesystem;
using barbican_test::BoardObjects;
using barbican_test::CountMatches;
using barbican_test::ReadFile;

namespace {

const std::string kOlderHost = std::string(QUORIN_BINARY_DIR) + "/install/older/";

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
    const size_t components = CountMatches(board, R"(\(pattern \(patternRef )");
    const size_t nets = CountMatches(text, R"(\n  \(net ")");
    const size_t vias = CountMatches(board, R"(\(via \(viaStyleRef )");
    const size_t pours = CountMatches(board, R"(\(copperPour(95)? )");
    size_t tracks = 0;
    for (const char* layer : {"(layerContents (layerNumRef 1)", "(layerContents (layerNumRef 2)"}) {
        const size_t from = board.find(layer);
        ASSERT_NE(from, std::string::npos) << layer;
        tracks += CountMatches(board.substr(from, board.find("\r\n  )", from) - from), R"(\(line \(pt )");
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
