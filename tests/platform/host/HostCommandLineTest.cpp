// The quorin executable, run as a user runs it, from a copy of the install
// folder with its own System/ and settings folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "HostCommandLine.h"
#include "HostTestHelper.h"

// POSIX leaves it to the program to declare environ. Run copies it to build the environment of the
// child process.
extern char** environ;

using namespace hosttest;

namespace {

struct RunResult {
    // Stays -1 if the process could not be started, and is also the value for one ended by a
    // signal, so neither can pass for a real exit code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuorinCommandLine : public ::testing::Test {
protected:
    // Builds a fresh install folder for each test, with the executable, its two libraries and one
    // plug-in. The text file beside the plug-in checks that other files in System do no harm at
    // startup.
    void SetUp() override {
        install_ = folder_.path() + "install/";
        MakeFolder(install_ + "System");
        for (const char* f : {"quorin", "libquorinhost.so", "libqwin.so"})
            CopyFile(std::string(HOST_TEST_INSTALL_DIR) + f, install_ + f);
        ::chmod((install_ + "quorin").c_str(), 0755);
        CopyFile(PluginPath("TestServer.dll"), install_ + "System/TestServer.dll");
        WriteFile(install_ + "System/readme.txt", "not a plug-in");
    }

    // Starts the copied executable with the given arguments, waits for it to end and returns its
    // exit code and both output streams. A test may call it several times; each call overwrites
    // the output files of the last.
    RunResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {install_ + "quorin"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        // The pointers lead into the strings of argv, so argv must not change from here until the
        // process is spawned. The null at the end marks the end of the list, as posix_spawn
        // requires.
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        std::vector<std::string> env;
        // Leaves out a QUORIN_HOME inherited from the user, so that the one added below is the
        // sole entry. The 12 characters compared include the equals sign, so a longer name such as
        // QUORIN_HOMEPAGE is kept.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUORIN_HOME=", 12) != 0) env.emplace_back(*e);
        env.push_back("QUORIN_HOME=" + folder_.path() + "home");
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);

        const std::string outPath = folder_.path() + "stdout.txt";
        const std::string errPath = folder_.path() + "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to files and not to pipes, so a child that prints a lot cannot block while
        // the parent sits in waitpid. O_TRUNC removes the text of an earlier run.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        RunResult r;
        const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS has a meaning only after a normal exit, so a crash is reported as -1.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    TempFolder folder_;
    std::string install_;
};

TEST_F(QuorinCommandLine, RunPrintsTheChangedParameters) {
    RunResult r = Run({"run", "TestServer:Echo", "Name=World"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The process answers with Seen= followed by the text it was given, which shows that the
    // parameter went in and the changed text came back.
    EXPECT_EQ(r.out, "Ran TestServer:Echo\nParameters: Seen=Name=World\n");
}

TEST_F(QuorinCommandLine, RunPrintsTheStatusPanesThatChanged) {
    // Run without a parameter text, and in lower case: the process is found all the same, and its
    // name is printed as typed.
    RunResult r = Run({"run", "testserver:status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Ran testserver:status\n"
              "Status bar pane 1: Pane one\n"
              "Status bar pane 2: Pane two\n"
              "Status bar pane 3: Pane three\n");
}

TEST_F(QuorinCommandLine, RunPrintsHowFarTheProgressBarWent) {
    // An empty parameter text is accepted like a missing one and gives no Parameters line.
    RunResult r = Run({"run", "TestServer:Progress", ""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Ran TestServer:Progress\nProgress \"Working\": 3%\n");
}

TEST_F(QuorinCommandLine, ProcessWithNothingToSayPrintsOnlyThatItRan) {
    RunResult r = Run({"run", "TestServer:Context"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Ran TestServer:Context\nParameters: Context=False\n");
    // The text given is already the one the process answers with. Nothing has changed, so no
    // Parameters line appears, unlike in the run before.
    r = Run({"run", "TestServer:ClientAtLoad", "ClientAtLoad=True"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Ran TestServer:ClientAtLoad\n");
}

TEST_F(QuorinCommandLine, FailureShowsTheErrorInformationAndExitsNonZero) {
    RunResult r = Run({"run", "TestServer:Fail"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // 0x8000FFFF is E_UNEXPECTED. The failure code and the plug-in's own error text both go to the
    // error stream, and standard output stays empty.
    EXPECT_NE(r.err.find("TestServer:Fail failed (0x8000FFFF)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error in TestServer.dll: Echo refused"), std::string::npos) << r.err;

    r = Run({"run", "Nobody:Echo", "A=1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("No server module named \"Nobody\" is loaded"), std::string::npos) << r.err;
}

TEST_F(QuorinCommandLine, HelpListsTheCommands) {
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: quorin <command>"), std::string::npos);
    EXPECT_NE(r.out.find("  run \"Server:Process\""), std::string::npos);
    EXPECT_NE(r.out.find("  dump DOC"), std::string::npos);
    EXPECT_NE(r.out.find("  import FILE... [--out DIR] [--progress]"), std::string::npos);
    EXPECT_NE(r.out.find("  export DOC --to FILE"), std::string::npos);
    // Help that was asked for counts as success and goes to standard output; a command line that
    // is not understood writes to the error stream and exits with 2.
    EXPECT_EQ(r.err, "");
}

TEST_F(QuorinCommandLine, CommandLinesNotUnderstoodGiveUsageAndExit2) {
    // No command, an unknown one, too few arguments and too many. The last case has the right form
    // but a parameter text of 4096 characters, which must be refused as a bad command line with 2,
    // not as a failed process with 1.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frobnicate"}, {"run"}, {"run", "A:B", "x=1", "extra"}, {"run", "A:B", std::string(4096, 'p')},
    };
    for (const auto& args : cases) {
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(r.err.find("quorin"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(QuorinCommandLine, ParameterTextsAreConvertedBetweenTheTerminalAndTheSystem) {
    // The letter ü lies outside ASCII, so it comes back intact only if the conversions on the way
    // in and on the way out match.
    RunResult r = Run({"run", "TestServer:Echo", "Name=Jürgen"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Ran TestServer:Echo\nParameters: Seen=Name=Jürgen\n");
}

TEST_F(QuorinCommandLine, ExampleServerRunsWhenBuilt) {
    const std::string hello = std::string(HOST_TEST_INSTALL_DIR) + "System/HelloServer.dll";
    if (!FileExists(hello)) GTEST_SKIP() << "the example server is not built";
    CopyFile(hello, install_ + "System/HelloServer.dll");
    RunResult r = Run({"run", "HelloServer:SayHello", "Name=World"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Parameters: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hello, World"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The allocator's settings are added to what the user set, unless the user
// chose allocator settings of his own or a watching tool preloaded itself.
TEST(HeapTunables, AddsTheHeapSettingsOnlyWhereNothingElseDecides) {
    // 67108864 bytes are 64 MiB.
    const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";
    struct Case {
        // Null stands for a variable that is not set, which must give the same result as an empty
        // one; the first two rows check this.
        const char* tunables;
        const char* preload;
        std::string expected;
    } const cases[] = {
        {nullptr, nullptr, ours},
        {"", "", ours},
        {"glibc.rtld.optional_static_tls=4096", nullptr, "glibc.rtld.optional_static_tls=4096:" + ours},
        {"glibc.malloc.hugetlb=0", nullptr, ""},
        {ours.c_str(), nullptr, ""},  // started again: no further start
        {nullptr, "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so", ""},
    };
    // An empty result means that nothing is to be added. Settings outside glibc.malloc are kept,
    // with the new ones joined on after a colon, while a single glibc.malloc setting such as
    // hugetlb=0 is enough to hold all of them back.
    for (const Case& c : cases)
        EXPECT_EQ(host::HeapTunables(c.tunables, c.preload), c.expected)
            << (c.tunables ? c.tunables : "(unset)") << " / " << (c.preload ? c.preload : "(unset)");
}

}  // namespace

