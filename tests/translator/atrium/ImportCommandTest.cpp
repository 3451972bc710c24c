// `quorin import`, run as a user runs it: the real executable in an install
// folder of its own, started as a child process with an argument vector;
// what it printed, its exit code, and the saved documents read back with
// `quorin dump`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "QuorinProgram.h"
#include "AtriumTestHelper.h"

extern char** environ;

namespace {

using atriumtest::Exists;
using atriumtest::ReadFile;
using atriumtest::WriteFile;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ImportCommand : public atriumtest::InstallFixture {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* name : {"libquorinhost.so", "libqwin.so"})
            fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
        fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
        AddAtrium();
        AddLibrary(HEARTH_LIBRARY, "Hearth.DLL");
        AddLibrary(TOY_IMPORTER_LIBRARY, "ToyImporter.IWZ");
        AddConfigImporter("Zeta.IWZ", {"Name=Zeta", "Description=Zeta designs", "Kind=ZETA|Zeta Designs|.zeta"});
        out_ = work_ + "out/";
        fs::create_directories(out_);
        WriteFile(work_ + "Board.toy", "TOY\nPART R1\nWARN odd footprint\nPART C2\n");
        WriteFile(work_ + "Parts.zeta", "first line\nWARN one\nWARN two\nlast line\n");
        WriteFile(work_ + "Broken.zeta", "start\nFAIL\n");
        WriteFile(work_ + "Invalid.zeta", "INVALID\n");
        WriteFile(work_ + "Notes.xyz", "nobody reads this\n");
    }

    Outcome Quorin(std::vector<std::string> args) {
        const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
        return {r.exitCode, r.out, r.err};
    }

    std::string out_;
};

TEST_F(ImportCommand, ImportsAFileIntoASavedProjectAndSaysWhatItWrote) {
    const Outcome run = Quorin({"import", work_ + "Board.toy", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = out_ + "Imported Board.PrjPcb/";
    EXPECT_EQ(run.out, "File " + work_ + "Board.toy\n"
                       "  Importer: Toy\n"
                       "  Project: " + folder + "Board.PrjPcb\n"
                       "  Document: " + folder + "Board.txt\n"
                       "  Document: " + folder + "Board.LOG\n"
                       "  Log: " + folder + "Board.LOG\n"
                       "  Errors: 0, warnings: 1, events: 0\n");
    EXPECT_EQ(run.err, "");

    const Outcome project = Quorin({"dump", folder + "Board.PrjPcb"});
    EXPECT_EQ(project.exitCode, 0) << project.err;
    EXPECT_EQ(project.out, "Project Board.PrjPcb (PCBPROJECT)\nDocument Board.txt (TEXT)\nGenerated Board.LOG (TEXT)\n");
    const Outcome parts = Quorin({"dump", folder + "Board.txt"});
    EXPECT_EQ(parts.out, "R1\r\nC2\r\n");
    const std::string log = ReadFile(folder + "Board.LOG");
    EXPECT_TRUE(Contains(log, "Project : Board.PrjPcb\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Section : Document - " + work_ + "Board.toy\r\n")) << log;
    EXPECT_TRUE(Contains(log, "    Warning : odd footprint\r\n")) << log;
}

TEST_F(ImportCommand, EachFileGoesToTheImporterThatRecognisesIt) {
    const Outcome run = Quorin({"import", work_ + "Parts.zeta", work_ + "Board.toy", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "File " + work_ + "Parts.zeta\n  Importer: Zeta\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "File " + work_ + "Board.toy\n  Importer: Toy\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Errors: 0, warnings: 2, events: 0\n")) << run.out;
    const Outcome parts = Quorin({"dump", out_ + "Imported Parts.PrjPcb/Parts.txt"});
    EXPECT_EQ(parts.out, "first line\r\nlast line\r\n");
    EXPECT_TRUE(Exists(out_ + "Imported Board.PrjPcb/Board.txt"));
}

TEST_F(ImportCommand, AnOutputFolderThatDoesNotExistYetIsMade) {
    const Outcome run = Quorin({"import", work_ + "Board.toy", "--out", out_ + "new/deeper"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Exists(out_ + "new/deeper/Imported Board.PrjPcb/Board.PrjPcb"));
}

TEST_F(ImportCommand, WithoutAnOutputFolderTheProjectGoesBesideTheFileAndNeverOverAnEarlierOne) {
    for (const char* folder : {"Imported Board.PrjPcb/", "Imported (1) Board.PrjPcb/"}) {
        const Outcome run = Quorin({"import", work_ + "Board.toy"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "  Log: " + work_ + folder + "Board.LOG\n")) << run.out;
        EXPECT_TRUE(Exists(work_ + folder + "Board.PrjPcb")) << folder;
    }
}

TEST_F(ImportCommand, FilesThatCannotBeImportedMakeTheCommandFail) {
    struct Case {
        std::string file;
        std::string message;
    } const cases[] = {
        {"Notes.xyz", "quorin import: " + work_ + "Notes.xyz: no importer recognises this file\n"},
        {"Missing.toy", "quorin import: " + work_ + "Missing.toy: no such file\n"},
        {"Folder.xyz", "quorin import: " + work_ + "Folder.xyz: is a folder that no importer recognises\n"},
        {"Invalid.zeta", "quorin import: " + work_ + "Invalid.zeta: not a valid file for Zeta\n"},
        {"Broken.zeta", "quorin import: " + work_ + "Broken.zeta: the import failed: The design Broken.zeta is broken\n"},
    };
    std::filesystem::create_directories(work_ + "Folder.xyz");
    for (const Case& c : cases) {
        // The other file of the call is still imported.
        const Outcome run = Quorin({"import", work_ + c.file, work_ + "Board.toy", "--out", out_});
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(Contains(run.out, "  Importer: Toy\n")) << run.out;
    }
    // A failed import keeps its project and log, which says what failed.
    const std::string log = ReadFile(out_ + "Imported Broken.PrjPcb/Broken.LOG");
    EXPECT_TRUE(Contains(log, "    Error   : Import failed: The design Broken.zeta is broken\r\n")) << log;
    const Outcome project = Quorin({"dump", out_ + "Imported Broken.PrjPcb/Broken.PrjPcb"});
    EXPECT_TRUE(Contains(project.out, "Generated Broken.LOG")) << project.out << project.err;
}

TEST_F(ImportCommand, DialogsAnImporterOpensAnswerTheirDefaults) {
    WriteFile(work_ + "Asking.zeta", "ASK Replace the footprints?\nFORM\npart\n");
    const Outcome run = Quorin({"import", work_ + "Asking.zeta", "--out", out_});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string log = ReadFile(out_ + "Imported Asking.PrjPcb/Asking.LOG");
    // Yes (6) is a Yes/No box's default; a form without buttons answers OK (1).
    EXPECT_TRUE(Contains(log, "    Warning : Replace the footprints? 6\r\n")) << log;
    EXPECT_TRUE(Contains(log, "    Warning : Form 1\r\n")) << log;
}

TEST_F(ImportCommand, ProgressShowsTheStatusTextsAndHowFarTheImportGot) {
    const Outcome quiet = Quorin({"import", work_ + "Parts.zeta", "--out", out_});
    EXPECT_FALSE(Contains(quiet.out, "Progress")) << quiet.out;
    EXPECT_FALSE(Contains(quiet.out, "Status")) << quiet.out;
    const Outcome run = Quorin({"import", "--progress", work_ + "Parts.zeta", "--out", out_});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"  Status: Parts.PrjPcb\n", "  Status: Reading Parts.zeta\n", "  Progress 50%\n",
                             "  Progress 100%\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line << " in\n" << run.out;
}

TEST_F(ImportCommand, ArgumentsItDoesNotUnderstandAndAHostWithoutTheManager) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"import"}, "quorin import: expected FILE... [--out DIR] [--progress]\n"},
        {{"import", "--out"}, "quorin import: --out needs a folder\n"},
        {{"import", "--fast", "x.toy"}, "quorin import: unknown option --fast\n"},
        {{"import", "--progress"}, "quorin import: no file to import\n"},
    };
    for (const auto& [args, message] : usage) {
        const Outcome run = Quorin(args);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err.rfind(message, 0), 0u) << run.err;
    }
    const Outcome help = Quorin({"--help"});
    EXPECT_TRUE(Contains(help.out, "  import FILE... [--out DIR] [--progress]\n")) << help.out;

    std::filesystem::remove(system_ + "Atrium.dll");
    const Outcome without = Quorin({"import", work_ + "Board.toy"});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_TRUE(Contains(without.err, "the import manager Atrium is not loaded")) << without.err;
}

}  // namespace
