// `quorin import`, run as a user runs it: the real executable in an install
// folder of its own, started as a child process with an argument vector;
// what it printed, its exit code, and the saved documents read back with
// `quorin dump`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
        // Refused whatever the format, before any importer is asked.
        {"Empty.zeta", "quorin import: " + work_ + "Empty.zeta: is empty: there is nothing to import\n"},
        {"Nothing.zeta", "quorin import: " + work_ + "Nothing.zeta: the import wrote no document\n"},
        // A document that holds nothing of a file its importer found errors in.
        {"Emptied.zeta", "quorin import: " + work_ + "Emptied.zeta: nothing of the file was imported (every document is "
                         "empty): the file holds no part; nothing was placed\n"},
        // What a file no importer takes is, when its first bytes say so.
        {"Wide.xyz", "quorin import: " + work_ + "Wide.xyz: no importer recognises this file: it is a UTF-16 text file: "
                     "save it as ANSI or UTF-8\n"},
        {"Unmarked.xyz", "quorin import: " + work_ + "Unmarked.xyz: no importer recognises this file: it is a UTF-16 "
                         "text file: save it as ANSI or UTF-8\n"},
        {"Cut.xyz", "quorin import: " + work_ + "Cut.xyz: no importer recognises this file: it is a compound file that "
                    "is damaged or cut short\n"},
        {"Whole.xyz", "quorin import: " + work_ + "Whole.xyz: no importer recognises this file: it is a compound file "
                      "of a kind no importer reads\n"},
    };
    std::filesystem::create_directories(work_ + "Folder.xyz");
    WriteFile(work_ + "Empty.zeta", "");
    WriteFile(work_ + "Nothing.zeta", "WARN before\nNOTHING\n");
    WriteFile(work_ + "Emptied.zeta", "WARN before\nNOTE Error : the file holds no part; nothing was placed\n");
    std::string wide("\xFF\xFE", 2), unmarked;
    for (const char c : std::string("*PADS-LOGIC* line of text\r\n")) {
        wide += std::string{c, '\0'};
        unmarked += std::string{c, '\0'};
    }
    WriteFile(work_ + "Wide.xyz", wide);
    WriteFile(work_ + "Unmarked.xyz", unmarked);
    // A compound file of 512-byte sectors: its header, one allocation-table
    // sector (0) and one directory sector (1); cut, the directory is gone.
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound.resize(512 * 3, '\0');
    compound[30] = 9;     // sector shift
    compound[44] = 1;     // allocation-table sectors
    compound[48] = 1;     // first directory sector
    std::fill(compound.begin() + 80, compound.begin() + 512, '\xFF');  // the other table entries: free
    WriteFile(work_ + "Whole.xyz", compound);
    WriteFile(work_ + "Cut.xyz", compound.substr(0, 512 + 512 + 100));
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
    // An import that wrote nothing says so in its log as well.
    const std::string nothing = ReadFile(out_ + "Imported Nothing.PrjPcb/Nothing.LOG");
    EXPECT_TRUE(Contains(nothing, "    Error   : The import wrote no document\r\n")) << nothing;
    // An import that kept nothing leaves its log; the document of no bytes goes.
    EXPECT_TRUE(Exists(out_ + "Imported Emptied.PrjPcb/Emptied.LOG"));
    EXPECT_FALSE(Exists(out_ + "Imported Emptied.PrjPcb/Emptied.txt"));
    EXPECT_FALSE(Exists(out_ + "Imported Empty.PrjPcb"));
}

// The summary counts the saved log's own lines: a note an importer wrote
// with a kind word in it counts by that word, as a reader of the log sees it.
TEST_F(ImportCommand, TheSummaryCountsTheLinesOfTheSavedLog) {
    WriteFile(work_ + "Noted.zeta", "part\nWARN odd pin\nNOTE Warning : pin 3 left out\nNOTE Error - 4 : no net\n");
    const Outcome run = Quorin({"import", work_ + "Noted.zeta", "--out", out_});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "  Errors: 1, warnings: 2, events: 0\n")) << run.out;
    const std::string log = ReadFile(out_ + "Imported Noted.PrjPcb/Noted.LOG");
    EXPECT_TRUE(Contains(log, "Warning : pin 3 left out\r\n")) << log;
}

// An importer that knows a file of its kind but refuses it says why, and
// that reason is what the user reads; importers without a reason still name
// themselves.
TEST_F(ImportCommand, ARefusingImporterSaysWhy) {
    AddConfigImporter("Eta.IWZ", {"Name=Eta", "Kind=ETA|Eta netlists|.eta", "Refuse=1",
                                  "Reason=an Eta netlist: import it through the Eta Import Wizard"});
    AddConfigImporter("Theta.IWZ", {"Name=Theta", "Kind=THETA|Theta designs|.tht", "Refuse=1"});
    WriteFile(work_ + "Nets.eta", "net\n");
    WriteFile(work_ + "Plan.tht", "plan\n");
    const Outcome eta = Quorin({"import", work_ + "Nets.eta", "--out", out_});
    EXPECT_EQ(eta.exitCode, 1);
    EXPECT_EQ(eta.err, "quorin import: " + work_ + "Nets.eta: an Eta netlist: import it through the Eta Import Wizard\n");
    const Outcome theta = Quorin({"import", work_ + "Plan.tht", "--out", out_});
    EXPECT_EQ(theta.exitCode, 1);
    EXPECT_EQ(theta.err, "quorin import: " + work_ + "Plan.tht: Theta recognises this file but cannot import it from "
                         "the command line yet\n");
    // A reason left for one file is not shown for the next one.
    const Outcome both = Quorin({"import", work_ + "Nets.eta", work_ + "Notes.xyz", "--out", out_});
    EXPECT_TRUE(Contains(both.err, "Notes.xyz: no importer recognises this file\n")) << both.err;
}

// A companion its importer refuses alone, naming the file it goes with, is
// taken by that file when the command names both from one folder; alone, or
// with a file of that name elsewhere, it is still refused.
TEST_F(ImportCommand, ACompanionNamedWithItsMainFileIsTakenByIt) {
    AddConfigImporter("Eta.IWZ", {"Name=Eta", "Kind=ETA|Eta pin tables|.eta", "Refuse=1",
                                  "Reason=an Eta pin table is read with its board: import Board.toy, which reads it"});
    WriteFile(work_ + "Pins.eta", "pins\n");
    std::filesystem::create_directories(work_ + "other");
    WriteFile(work_ + "other/Board.toy", "TOY\nPART R9\n");
    WriteFile(work_ + "Board.toyx", "TOY\nPART R8\n");
    const std::string refused = "quorin import: " + work_ + "Pins.eta: an Eta pin table is read with its board: import "
                                "Board.toy, which reads it\n";
    struct Case {
        std::vector<std::string> files;
        int exitCode;
        std::string err;
    } const cases[] = {
        {{"Board.toy", "Pins.eta"}, 0, ""},
        {{"Pins.eta", "Board.toy"}, 0, ""},
        {{"Pins.eta"}, 1, refused},
        {{"Pins.eta", "other/Board.toy"}, 1, refused},
        {{"Pins.eta", "Board.toyx"}, 1, refused + "quorin import: " + work_ + "Board.toyx: no importer recognises this file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        std::vector<std::string> args{"import"};
        for (const std::string& f : c.files) args.push_back(work_ + f);
        args.insert(args.end(), {"--out", out_});
        const Outcome run = Quorin(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(Contains(run.out, "File " + work_ + "Pins.eta\n  Taken with " + work_ + "Board.toy\n"), c.exitCode == 0)
            << run.out;
    }
}

// Paths keep the file system's bytes from the command line to the file:
// names with letters outside ASCII (UTF-8, and a byte that is no UTF-8).
TEST_F(ImportCommand, FilesWhoseNamesHoldLettersOutsideAsciiImport) {
    for (const std::string folder : {std::string("\xC3\x81rea de Trabalho/"), std::string("caf\xE9/")}) {
        std::filesystem::create_directories(work_ + folder);
        const std::string file = work_ + folder + "Pl\xC3\xA1" "ca.toy";
        WriteFile(file, "TOY\nPART R1\n");
        const std::string out = work_ + folder + "sa\xC3\xAD" "da";
        const Outcome run = Quorin({"import", file, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string project = out + "/Imported Pl\xC3\xA1" "ca.PrjPcb/";
        EXPECT_EQ(run.out.rfind("File " + file + "\n", 0), 0u) << run.out;
        EXPECT_TRUE(Contains(run.out, "  Document: " + project + "Pl\xC3\xA1" "ca.txt\n")) << run.out;
        EXPECT_TRUE(Exists(project + "Pl\xC3\xA1" "ca.txt"));
        const Outcome dump = Quorin({"dump", project + "Pl\xC3\xA1" "ca.txt"});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(dump.out, "R1\r\n");
    }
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
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "  import FILE... [--out DIR] [--progress]\n")) << help.out;
    // What each exit code means, and the formats as a user names them.
    for (const char* line : {"  0  done: for import, every file was imported into at least one saved document\n",
                             "  1  failed: for import, a file was refused", "  2  the command or its arguments",
                             "  Y-ZAN ASCII PCB: .pcb, .lia\n", "  OrCAD Capture: .olb, .dsn",
                             "     document, a document could not be saved, the file's errors left every\n",
                             "  DxDesigner: library and project folders\n"})
        EXPECT_TRUE(Contains(help.out, line)) << line;
    EXPECT_FALSE(Contains(help.out, "OrCad71Saver")) << help.out;
    EXPECT_FALSE(Contains(help.out, "FileType")) << help.out;

    std::filesystem::remove(system_ + "Atrium.dll");
    const Outcome without = Quorin({"import", work_ + "Board.toy"});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_TRUE(Contains(without.err, "the import manager Atrium is not loaded")) << without.err;
}

}  // namespace

namespace {

// A file an importer names as one of its kinds but does not take on its file
// road opens through the editor entry points of that importer's own plug-in.
class ForeignImportCommand : public ImportCommand {
protected:
    void SetUp() override {
        ImportCommand::SetUp();
        AddLibrary(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", "Sch.dll");
        AddLibrary(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", "QelPcb.dll");
        AddEditorImporter("Alpha.IWZ", {"Name=Alpha", "Kind=ALPHA|Alpha sheets|.alp", "Refuse=1", "Editor=SCH"});
        AddEditorImporter("Beta.IWZ", {"Name=Beta", "Kind=BETA|Beta boards|.bet", "Refuse=1", "Editor=PCB"});
        // Its editor road would take any file of its kind: it is never asked
        // about the others' files.
        AddEditorImporter("Gamma.IWZ", {"Name=Gamma", "Kind=GAMMA|Gamma files|.gam", "Editor=SCH"});
    }
    void AddEditorImporter(const std::string& fileName, const std::vector<std::string>& config) {
        AddLibrary(EDITOR_IMPORTER_LIBRARY, fileName);
        std::string text;
        for (const std::string& line : config) text += line + "\n";
        WriteFile(system_ + fileName + ".cfg", text);
    }
    // The files below the work folder, outside the output folder.
    std::vector<std::string> FilesInWork() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(work_))
            if (e.is_regular_file() && e.path().string().rfind(out_, 0) != 0) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(ForeignImportCommand, AFileItsImporterRefusesOpensThroughItsOwnPluginsEditorRoad) {
    struct Case {
        std::string file, content, importer, road, document;
    } const cases[] = {
        {"Design.alp", "first\nWARN odd pin\n", "Alpha", "schematic", "Design.SchDoc"},
        {"Board.bet", "WARN odd pin\n", "Beta", "PCB", "Board.PcbDoc"},
        // The editor names the document it filled.
        {"Named.alp", "NAME Sheet1.SchDoc\nWARN odd pin\n", "Alpha", "schematic", "Sheet1.SchDoc"},
    };
    for (const Case& c : cases) {
        WriteFile(work_ + c.file, c.content);
        const std::vector<std::string> inputs = FilesInWork();
        const Outcome run = Quorin({"import", work_ + c.file, "--out", out_});
        ASSERT_EQ(run.exitCode, 0) << c.file << run.out << run.err;
        const std::string stem = c.file.substr(0, c.file.find('.'));
        const std::string folder = out_ + "Imported " + stem + ".PrjPcb/";
        EXPECT_EQ(run.out, "File " + work_ + c.file + "\n"
                           "  Importer: " + c.importer + " (through its " + c.road + " editor's road)\n"
                           "  Project: " + folder + stem + ".PrjPcb\n"
                           "  Document: " + folder + c.document + "\n"
                           "  Document: " + folder + stem + ".LOG\n"
                           "  Log: " + folder + stem + ".LOG\n"
                           "  Errors: 0, warnings: 1, events: 0\n");
        EXPECT_EQ(run.err, "");
        // The editor wrote its message into the file's section.
        const std::string log = ReadFile(folder + stem + ".LOG");
        EXPECT_TRUE(Contains(log, "Section : Document - " + work_ + c.file + "\r\n    Warning : odd pin\r\n")) << log;
        const Outcome dump = Quorin({"dump", folder + c.document});
        EXPECT_EQ(dump.exitCode, 0) << c.document << dump.err;
        // The copy the editor read is gone; nothing is written beside the file.
        EXPECT_FALSE(Exists(folder + c.file));
        EXPECT_EQ(FilesInWork(), inputs) << c.file;
        std::filesystem::remove(work_ + c.file);
    }
    // Only the plug-in of the importer that named the kind was asked, the
    // schematic test first; Gamma's editor road never was.
    EXPECT_EQ(ReadFile(system_ + "Alpha.IWZ.calls"),
              "RecognisedSchFile " + work_ + "Design.alp\nImportFileIntoSch " + out_ +
                  "Imported Design.PrjPcb/Design.alp\nRecognisedSchFile " + work_ +
                  "Named.alp\nImportFileIntoSch " + out_ + "Imported Named.PrjPcb/Named.alp\n");
    EXPECT_EQ(ReadFile(system_ + "Beta.IWZ.calls"),
              "RecognisedSchFile " + work_ + "Board.bet\nRecognisedPCBFile " + work_ +
                  "Board.bet\nImportFileIntoPcb " + out_ + "Imported Board.PrjPcb/Board.bet\n");
    EXPECT_FALSE(Exists(system_ + "Gamma.IWZ.calls"));
}

TEST_F(ForeignImportCommand, AnEditorRoadThatFailsLeavesTheProjectAndLogAndNoDocument) {
    WriteFile(work_ + "Broken.alp", "WARN before\nFAIL\n");
    const Outcome run = Quorin({"import", work_ + "Broken.alp", "--out", out_});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.err, "quorin import: " + work_ +
                           "Broken.alp: the import failed: Alpha did not import the file through its schematic "
                           "editor's road\n");
    const std::string folder = out_ + "Imported Broken.PrjPcb/";
    const std::string log = ReadFile(folder + "Broken.LOG");
    EXPECT_TRUE(Contains(log, "    Warning : before\r\n")) << log;
    EXPECT_TRUE(Contains(log, "    Error   : Import failed: Alpha did not import the file")) << log;
    EXPECT_FALSE(Exists(folder + "Broken.SchDoc"));
    EXPECT_FALSE(Exists(folder + "Broken.alp"));
    const Outcome project = Quorin({"dump", folder + "Broken.PrjPcb"});
    EXPECT_EQ(project.out, "Project Broken.PrjPcb (PCBPROJECT)\nGenerated Broken.LOG (TEXT)\n") << project.err;
}

// An importer that names the file's kind and refuses it, without an editor
// road that takes the file: it is named, nothing is imported.
TEST_F(ForeignImportCommand, AKindItsImporterRefusesWithoutAnEditorRoadIsRefusedByName) {
    AddConfigImporter("Delta.IWZ", {"Name=Delta", "Kind=DELTA|Delta designs|.dlt", "Refuse=1"});
    AddEditorImporter("Epsilon.IWZ", {"Name=Epsilon", "Kind=EPSILON|Epsilon designs|.eps", "Refuse=1"});
    for (const char* file : {"Plan.dlt", "Plan.eps"}) {
        WriteFile(work_ + file, "first\n");
        const Outcome run = Quorin({"import", work_ + file, "--out", out_});
        EXPECT_EQ(run.exitCode, 1) << file;
        const std::string importer = std::string(file).substr(5) == "dlt" ? "Delta" : "Epsilon";
        EXPECT_EQ(run.err, "quorin import: " + work_ + file + ": " + importer +
                               " recognises this file but cannot import it from the command line yet\n");
        EXPECT_FALSE(Exists(out_ + "Imported Plan.PrjPcb"));
    }
}

}  // namespace
