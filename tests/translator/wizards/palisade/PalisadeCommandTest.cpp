// `quorin import` of OrCAD files, run as a user runs it: the real executable
// in an install folder of its own with the import manager, Palisade and the
// fixture loaders (or without the loaders) in its System folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FrameworkTestHelper.h"
#include "WinProcess.h"

namespace {

using fwtest::Exists;
using fwtest::ReadFile;

// The exit code starts at a value no test expects, so a child that never ran cannot pass for a
// success or for a refused file.
struct Outcome {
    DWORD exitCode = 0xFFFF;
    std::string out, err;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test builds an install folder and a work folder inside one temporary folder, then starts
// the executable as a child process, once or several times. SetUp leaves the loaders out; a test
// that needs them calls AddLoaders before its first run.
class QuorinImport : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(system_);
        fs::create_directories(work_);
        // The executable and its shared libraries stand in the install folder itself, the plug-ins
        // in System below it.
        for (const char* name : {"libquorinhost.so", "libqwin.so"})
            fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
        fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
        fs::copy_file(ATRIUM_LIBRARY, system_ + "Atrium.dll");
        fs::copy_file(HEARTH_LIBRARY, system_ + "Hearth.DLL");
        fs::copy_file(PALISADE_LIBRARY, system_ + "Palisade.IWZ");
        for (const char* name : {"design.DSN", "board.MAX", "library.OLB", "not_a_design.DSN"})
            fs::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/orcad/palisade/" + name, work_ + name);
    }
    void AddLoaders() {
        std::filesystem::copy_file(PERGOLA_FIXTURE, system_ + "Pergola.dll");
        std::filesystem::copy_file(TRELLIS_FIXTURE, system_ + "Trellis.dll");
    }

    // The child gets settings of its own and finds its install folder itself.
    Outcome Quorin(std::vector<std::string> args) {
        args.insert(args.begin(), install_ + "quorin");
        setenv("QUORIN_HOME", (root_.path() + "home").c_str(), 1);
        // A value inherited from the test's own environment would otherwise spare the child the
        // search for its folder.
        unsetenv("QUORIN_INSTALL_DIR");
        STARTUPINFO startup;
        // Output goes to files, so a child that prints a lot cannot block on a full pipe while the
        // test waits for it. Every run uses the same two names, hence the texts are read into the
        // Outcome before returning.
        startup.stdoutFile = root_.path() + "stdout";
        startup.stderrFile = root_.path() + "stderr";
        PROCESS_INFORMATION info;
        Outcome run;
        std::string error;
        EXPECT_TRUE(CreateProcess(args, startup, info, &error)) << error;
        if (info.hProcess) {
            // The exit code is final only once the process has ended, so the wait comes first.
            WaitForSingleObject(info.hProcess, INFINITE);
            GetExitCodeProcess(info.hProcess, run.exitCode);
            CloseHandle(info.hProcess);
        }
        run.out = ReadFile(startup.stdoutFile);
        run.err = ReadFile(startup.stderrFile);
        return run;
    }

    // Must stay first: the paths below are built from it, and members are initialised in the order
    // of their declaration.
    fwtest::TempFolder root_;
    const std::string install_ = root_.path() + "install/";
    const std::string system_ = install_ + "System/";
    const std::string work_ = root_.path() + "work/";
};

TEST_F(QuorinImport, RunsTheLoadersValidateAnalyseAndImportIntoSavedProjectsWithTheirLogs) {
    AddLoaders();
    const std::string out = work_ + "out/";
    const Outcome run = Quorin({"import", work_ + "design.DSN", work_ + "board.MAX", work_ + "library.OLB", "--out", out});
    // ASSERT, because everything below inspects what this one run wrote.
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const struct {
        const char* file;
        const char* project;
        std::vector<const char*> documents;
    } cases[] = {{"design.DSN", "design", {"design_Library.SchLib", "Main.SchDoc", "Power.SchDoc"}},
                 {"board.MAX", "board", {"board.PcbDoc"}},
                 {"library.OLB", "library", {"library_Library.SchLib"}}};
    for (const auto& k : cases) {
        // Each input gets a project folder of its own: design.DSN ends up in "out/Imported
        // design.PrjPcb/" with design.PrjPcb and design.LOG inside.
        const std::string folder = out + "Imported " + k.project + ".PrjPcb/";
        EXPECT_TRUE(Contains(run.out, "File " + work_ + k.file + "\n  Importer: Orcad\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, "  Log: " + folder + k.project + ".LOG\n")) << run.out;
        // A second process reads the saved project back, so the documents are checked twice: as
        // files on disk and as entries of the project.
        const Outcome project = Quorin({"dump", folder + k.project + ".PrjPcb"});
        EXPECT_EQ(project.exitCode, 0u) << project.err;
        for (const char* document : k.documents) {
            EXPECT_TRUE(Exists(folder + document)) << folder << document;
            EXPECT_TRUE(Contains(project.out, std::string("Document ") + document)) << project.out;
        }
        EXPECT_TRUE(Contains(project.out, std::string("Generated ") + k.project + ".LOG")) << project.out;
        const std::string log = ReadFile(folder + k.project + ".LOG");
        EXPECT_TRUE(Contains(log, "Section : Document - " + work_ + k.file + "\r\n")) << log;
    }
    // The analysis filled the board's layer map before the import.
    EXPECT_TRUE(Contains(ReadFile(out + "Imported board.PrjPcb/board.PcbDoc"), "layer 1 Top type 0 -> ")) << run.out;
    EXPECT_TRUE(Contains(ReadFile(out + "Imported board.PrjPcb/board.LOG"), "Warning : Layer Gnd is not mapped"));
}

// The genuine design and board are refused with the same message as the file that is no design, so
// without loaders the content makes no difference.
TEST_F(QuorinImport, WithoutLoadersTheOrcadKindsAreNotOfferedAndNothingIsWritten) {
    for (const char* file : {"design.DSN", "board.MAX", "not_a_design.DSN"}) {
        const Outcome run = Quorin({"import", work_ + file});
        EXPECT_EQ(run.exitCode, 1u) << file;
        EXPECT_EQ(run.err, "quorin import: " + work_ + file + ": no importer recognises this file\n");
    }
    // Comparing the whole listing means that any project folder or log left beside the inputs
    // fails the test.
    EXPECT_EQ(fwtest::FolderEntries(work_),
              (std::vector<std::string>{"board.MAX", "design.DSN", "library.OLB", "not_a_design.DSN"}));
}

}  // namespace
