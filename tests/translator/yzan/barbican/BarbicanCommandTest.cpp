// Barbican loaded by a host of the older set-up from its System folder, as
// `quorin run` starts it: the older server factory, the process run by name
// with the host's file dialog answered by the test driver, the report beside
// the file, and the exports bound by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BarbicanTestHost.h"
#include "DynLib.h"
#include "HostApi.h"
#include "HostCommandLine.h"
#include "RT_PcbApi.h"
#include "TestDriver.h"
#include "WinMessageBox.h"

namespace fs = std::filesystem;
using barbican_test::BoardObjects;
using barbican_test::CountMatches;
using barbican_test::FilesIn;

namespace {

// The trailing slash lets a fixture's name be appended as it is.
const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

using barbican_test::ReadFile;

// Each test gets a throwaway install: the two libraries in install/System, a work folder for input
// and output, and a HostConfig pointing at them. Most tests go through Run, which takes a whole
// command line; ExportsAnswerByName starts the host itself and calls the library's exports
// directly.
class BarbicanCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the path, so whatever an earlier one left is removed before the folders
        // are made.
        root_ = (fs::temp_directory_path() / ("barbican_command_" + std::to_string(::getpid()))).string() + "/";
        fs::remove_all(root_);
        fs::create_directories(root_ + "install/System");
        fs::create_directories(root_ + "work");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root_ + "install/System/QelPcb.dll");
        // The copy must bear the name Barbican.DLL whatever the built library is called, since
        // ExportsAnswerByName looks it up by that name in the host's records and with
        // GetModuleHandle.
        fs::copy_file(BARBICAN_LIBRARY, root_ + "install/System/Barbican.DLL");
        config_.installFolder = root_ + "install/";
        config_.settingsFolder = root_ + "home/";
        config_.olderSetUp = true;
    }
    void TearDown() override {
        // Only a test that leaves a host running needs this. The host is stopped before the folder
        // that its libraries were loaded from is deleted.
        if (host::CurrentHost()) host::StopHost();
        fs::remove_all(root_);
    }
    // Runs one command line in this process and returns its exit code. The args start at the
    // subcommand, as the program path is put in front here. What was printed to the error stream
    // follows all of the normal output in out, so the order between the two streams is not kept.
    int Run(std::vector<std::string> args, std::string& out) {
        args.insert(args.begin(), root_ + "install/quorin");
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so they are gathered only after the insert
        // above, which may move the strings, and args must stay unchanged until the call returns.
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e;
        const int code = host::RunCommandLine(static_cast<int>(argv.size()), argv.data(), config_, o, e);
        out = o.str() + e.str();
        return code;
    }
    std::string Copy(const std::string& fixture) {
        // Without an overwrite option copy_file throws when the target exists, so a test can copy
        // each fixture only once.
        fs::copy_file(kFixtures + fixture, root_ + "work/" + fixture);
        return root_ + "work/" + fixture;
    }
    std::string Dump(const std::string& document) {
        std::string out;
        // A failed dump is recorded but does not end the test; the text is still returned for the
        // caller's own checks.
        EXPECT_EQ(Run({"dump", document}, out), 0) << out;
        return out;
    }
    std::string root_;
    host::HostConfig config_;
};

TEST_F(BarbicanCommand, RunLoadsTheFileIntoANewBoardAndWritesTheReport) {
    const std::string file = root_ + "work/sections.pcb";
    fs::copy_file(kFixtures + "sections.pcb", file);
    TTestDriver driver;
    // The answer is queued before Run because the dialog opens and closes within that call.
    driver.QueueFileDialog({file});
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Ran LoadYZANPCB:LoadYZANPCBFile"), std::string::npos) << out;
    const std::string report = ReadFile(root_ + "work/sections.rpt");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the report begins with these two lines.
    EXPECT_EQ(report.rfind("Tolvar Design System: YZAN 2000/2001 ASCII To Tolvar Q4 LT Translator Report\r\n"
                           "PCB File : sections.pcb\r\n",
                           0),
              0u)
        << report;
    // The library, the netlist and the design are all read: nothing skipped.
    EXPECT_EQ(report.find("Skipping Token"), std::string::npos) << report;
    EXPECT_NE(report.find("Load Warnings : 0\r\n"), std::string::npos) << report;
    EXPECT_EQ(ReadFile(file), ReadFile(kFixtures + "sections.pcb"));  // the file itself is untouched
}

TEST_F(BarbicanCommand, RunCommitsADesignThroughTheTranslateDialog) {
    const std::string file = root_ + "work/design1.pcb";
    fs::copy_file(kFixtures + "design1.pcb", file);
    TTestDriver driver;
    driver.QueueFileDialog({file});
    bool confirmed = false;
    // The script runs while the dialog is open. Since confirmed starts as false, the later check
    // also fails if the dialog never appears.
    driver.QueueModal("Orvel Importer", [&](TFormDriver& form) {
        confirmed = form.Text("Label1FileName") == "design1.pcb";
        form.Click("ButtonOK");
    });
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_TRUE(confirmed);
    const std::string report = ReadFile(root_ + "work/design1.rpt");
    // The warning and the skipped component are only reported: the run above still had to exit
    // with 0.
    for (const char* line : {"Load Warnings : 1\r\nWARNING: Polygon Voids are not imported\r\n",
                             "Component X1 does not have PCB footprint definition and will be skipped\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The loaded board and the report were written beside the file, and
    // nothing else.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root_ + "work")) files.push_back(e.path().filename().string());
    // A directory is listed in no fixed order. Sorted by character code, capitals come first, so
    // design1.PcbDoc stands before design1.pcb.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"design1.PcbDoc", "design1.pcb", "design1.rpt"}));
}

TEST_F(BarbicanCommand, ExportsAnswerByName) {
    // Started directly rather than through Run, so that the host and its loaded library are still
    // there for the lookups below; TearDown stops it.
    host::Host& h = host::StartHost(config_);
    bool served = false;
    // If no record bears the file name, served stays false and the check fails. The note holds the
    // server name that stands before the colon in the process names given to run.
    for (const host::LibraryRecord& r : h.Libraries())
        if (r.fileName == "Barbican.DLL") served = r.outcome == host::LibraryOutcome::Server && r.note == "LoadYZANPCB";
    EXPECT_TRUE(served);
    HMODULE barbican = GetModuleHandle("Barbican.DLL");
    ASSERT_NE(barbican, nullptr);
    // GetProcAddress gives an untyped address, so the compiler cannot check these casts: a changed
    // export signature has to be changed here by hand too.
    auto description = reinterpret_cast<const char* (*)()>(GetProcAddress(barbican, "GetPcbImporterDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description(), "YZAN ASCII files (*.PCB)");
    // This export is data, not a function: its address is that of the zero-terminated UTF-16 text
    // itself.
    auto resource = reinterpret_cast<const char16_t*>(GetProcAddress(barbican, "DESCRIPTION"));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(std::u16string(resource), u"||Wembo Ascii files (*.PCB)|||");

    auto recognised = reinterpret_cast<bool (*)(const PcbShortString*)>(GetProcAddress(barbican, "RecognisedPCBFile"));
    auto import = reinterpret_cast<bool (*)(const PcbShortString*, const PcbShortString*)>(
        GetProcAddress(barbican, "ImportFileIntoPcb"));
    ASSERT_TRUE(recognised && import);
    const PcbShortString header = PcbShortString::From(kFixtures + "header_only.pcb");
    EXPECT_TRUE(recognised(&header));
    const PcbShortString missing = PcbShortString::From(root_ + "work/missing.pcb");
    EXPECT_FALSE(recognised(&missing));
    {
        // The block ends this driver before the next one is made, so each serves the dialogs of
        // one import.
        TTestDriver statusDriver;
        std::string status;
        statusDriver.QueueModal("YDIF Translator", [&](TFormDriver& form) { status = form.Text("LabelStatus"); });
        // A missing file makes the import answer false, yet a report is still written beside the
        // given path and the status dialog is still shown.
        EXPECT_FALSE(import(&missing, &missing));
        EXPECT_NE(ReadFile(root_ + "work/missing.rpt").find("Unsupported file version"), std::string::npos);
        EXPECT_EQ(status, "Errors occured during translation");
    }

    // A report that cannot be written (a folder holds its name): the export
    // answers as the import went and says so; it does not throw.
    fs::copy_file(kFixtures + "header_only.pcb", root_ + "work/h.pcb");
    // A folder already named h.rpt makes it impossible to create a file of that name, which forces
    // the failure without changing permissions.
    fs::create_directories(root_ + "work/h.rpt");
    const PcbShortString blocked = PcbShortString::From(root_ + "work/h.pcb");
    TTestDriver driver;
    std::string told;
    driver.QueueModal("Vantor Console Error", [&](TFormDriver& form) { told = form.Text("Message"); });
    EXPECT_TRUE(import(&blocked, &blocked));
    EXPECT_NE(told.find("could not be written"), std::string::npos) << told;
    // Stops the test here if no dialog ran, since back() on an empty list is undefined.
    ASSERT_FALSE(driver.ModalRuns().empty());
    EXPECT_EQ(driver.ModalRuns().back().Caption, "Vantor Console Error");
    EXPECT_TRUE(fs::is_directory(root_ + "work/h.rpt"));
}

// The demo board's extended pattern names its own graphics: that choice is
// read, not reported as skipped, and a placed pattern that names no graphics
// is drawn with it.
TEST_F(BarbicanCommand, AnExtendedPatternsChoiceOfGraphicsIsReadAndUsed) {
    // Read once for both passes: the second pass edits this text, so the pass with the name in
    // place must come first.
    std::string text = ReadFile(std::string(QUORIN_TEST_SOURCE_DIR) + "/examples/yzan/demo-board.pcb");
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "placed with its graphics named" : "placed without a graphics name");
        if (!named) {
            const std::string ref = "(refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") ";
            const size_t at = text.find(ref);
            // If the demo board no longer holds this exact text, the test stops here; otherwise
            // replace would throw for a position past the end.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, ref.size(), "(refDesRef \"R1\") ");
        }
        const std::string file = root_ + "work/demo-board.pcb";
        {
            // The inner block closes the stream, so the whole text is on disk before Run reads it.
            // Binary mode keeps the line breaks as they were read, and truncation drops the first
            // pass's longer text.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
        }
        TTestDriver driver;
        driver.QueueFileDialog({file});
        std::string out;
        ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
        const std::string report = ReadFile(root_ + "work/demo-board.rpt");
        EXPECT_EQ(report.find("Skipping Token"), std::string::npos) << report;
        EXPECT_EQ(report.find("R1 does not have PCB footprint definition"), std::string::npos) << report;
    }
}

// ---------------------------------------------------------------------------
// No test driver: the command line answers the file dialog with the
// "FileName" parameter and saves what was loaded.

TEST_F(BarbicanCommand, TheFileNameAnswersTheDialogAndTheBoardIsSavedBesideTheFile) {
    const std::string file = Copy("design1.pcb");
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Ran LoadYZANPCB:LoadYZANPCBFile\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Saved " + root_ + "work/design1.PcbDoc\n"), std::string::npos) << out;
    // The same three files as in the run with a test driver.
    EXPECT_EQ(FilesIn(root_ + "work"), (std::vector<std::string>{"design1.PcbDoc", "design1.pcb", "design1.rpt"}));
    EXPECT_EQ(ReadFile(file), ReadFile(kFixtures + "design1.pcb"));  // the file itself is untouched
    const std::string dump = Dump(root_ + "work/design1.PcbDoc");
    EXPECT_EQ(BoardObjects(dump, "Component"), 2u) << dump;  // U1 and U2; X1's pattern is not in the library
    EXPECT_EQ(BoardObjects(dump, "Net"), 4u) << dump;
}

TEST_F(BarbicanCommand, ALibraryIsSavedAsAPcbLibrary) {
    const std::string file = Copy("lib1.lia");
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBLibrary", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Saved " + root_ + "work/lib1.PcbLib\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(root_ + "work/lib1.rpt"));
    const std::string dump = Dump(root_ + "work/lib1.PcbLib");
    // One footprint for each pattern definition of the file.
    const std::string text = ReadFile(file);
    // Counts both (patternDef " and (patternDefExtended " in the fixture, so the expected number
    // follows the file rather than being fixed here.
    const size_t patterns = CountMatches(text, R"(\(patternDef(Extended)? ")");
    // With a count of zero, the next check would pass for an empty library.
    ASSERT_GT(patterns, 0u);
    EXPECT_NE(dump.find("Footprints (" + std::to_string(patterns) + ")\n"), std::string::npos) << dump;
}

TEST_F(BarbicanCommand, AnEarlierBoardBesideTheFileIsNotReplaced) {
    const std::string file = Copy("design1.pcb");
    // The temporary stream is closed at the end of this statement, so the marker text is on disk
    // before the run.
    std::ofstream(root_ + "work/design1.PcbDoc") << "mine";
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    // As design1.PcbDoc is taken, the new board goes to design1_1.PcbDoc.
    EXPECT_NE(out.find("Saved " + root_ + "work/design1_1.PcbDoc\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(root_ + "work/design1.PcbDoc"), "mine");
}

// Nothing loaded, nothing saved, exit 1: no file named, a file that is not
// there, a file that is no Y-ZAN file, a file of its header alone, a
// translation cancelled.
TEST_F(BarbicanCommand, ALoadThatMadeNothingFails) {
    const std::string refused = Copy("not_recognised.pcb");
    // This design does load and save a board in the tests above, so in the last case the cancel
    // alone accounts for the missing board.
    const std::string design = Copy("design1.pcb");
    const std::string header = Copy("header_only.pcb");
    const struct {
        const char* what;
        std::string parameters;
        bool cancelTranslation;
    } cases[] = {{"no file named", "", false},
                 {"a missing file", "FileName=" + root_ + "work/missing.pcb", false},
                 {"a refused file", "FileName=" + refused, false},
                 {"a file of its header alone", "FileName=" + header, false},
                 {"a cancelled translation", "FileName=" + design, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the cancelled case makes a driver; in the others the command line itself answers
        // the file dialog from the parameters. Declared outside the if, the driver lives through
        // Run and is gone before the next case.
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
    // Checked once after all the cases, on the folder itself, so a board written without a "Saved"
    // line is caught too.
    for (const std::string& f : FilesIn(root_ + "work"))
        EXPECT_EQ(f.find(".PcbDoc"), std::string::npos) << f;
}

}  // namespace
