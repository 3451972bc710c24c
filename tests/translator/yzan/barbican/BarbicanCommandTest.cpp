// Barbican loaded by a host of the older set-up from its System folder, as
// `quorin run` starts it: the older server factory, the process run by name
// with the host's file dialog answered by the test driver, the report beside
// the file, and the exports bound by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DynLib.h"
#include "HostApi.h"
#include "HostCommandLine.h"
#include "RT_PcbApi.h"
#include "TestDriver.h"
#include "WinMessageBox.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BarbicanCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("barbican_command_" + std::to_string(::getpid()))).string() + "/";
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
    std::string root_;
    host::HostConfig config_;
};

TEST_F(BarbicanCommand, RunLoadsTheFileIntoANewBoardAndWritesTheReport) {
    const std::string file = root_ + "work/sections.pcb";
    fs::copy_file(kFixtures + "sections.pcb", file);
    TTestDriver driver;
    driver.QueueFileDialog({file});
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_NE(out.find("Ran LoadYZANPCB:LoadYZANPCBFile"), std::string::npos) << out;
    const std::string report = ReadFile(root_ + "work/sections.rpt");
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
    driver.QueueModal("Orvel Importer", [&](TFormDriver& form) {
        confirmed = form.Text("Label1FileName") == "design1.pcb";
        form.Click("ButtonOK");
    });
    std::string out;
    ASSERT_EQ(Run({"run", "LoadYZANPCB:LoadYZANPCBFile", "FileName=" + file}, out), 0) << out;
    EXPECT_TRUE(confirmed);
    const std::string report = ReadFile(root_ + "work/design1.rpt");
    for (const char* line : {"Load Warnings : 1\r\nWARNING: Polygon Voids are not imported\r\n",
                             "Component X1 does not have PCB footprint definition and will be skipped\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The loaded board and the report were written beside the file, and
    // nothing else.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root_ + "work")) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"design1.PcbDoc", "design1.pcb", "design1.rpt"}));
}

TEST_F(BarbicanCommand, ExportsAnswerByName) {
    host::Host& h = host::StartHost(config_);
    bool served = false;
    for (const host::LibraryRecord& r : h.Libraries())
        if (r.fileName == "Barbican.DLL") served = r.outcome == host::LibraryOutcome::Server && r.note == "LoadYZANPCB";
    EXPECT_TRUE(served);
    HMODULE barbican = GetModuleHandle("Barbican.DLL");
    ASSERT_NE(barbican, nullptr);
    auto description = reinterpret_cast<const char* (*)()>(GetProcAddress(barbican, "GetPcbImporterDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description(), "YZAN ASCII files (*.PCB)");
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
        TTestDriver statusDriver;
        std::string status;
        statusDriver.QueueModal("YDIF Translator", [&](TFormDriver& form) { status = form.Text("LabelStatus"); });
        EXPECT_FALSE(import(&missing, &missing));
        EXPECT_NE(ReadFile(root_ + "work/missing.rpt").find("Unsupported file version"), std::string::npos);
        EXPECT_EQ(status, "Errors occured during translation");
    }

    // A report that cannot be written (a folder holds its name): the export
    // answers as the import went and says so; it does not throw.
    fs::copy_file(kFixtures + "header_only.pcb", root_ + "work/h.pcb");
    fs::create_directories(root_ + "work/h.rpt");
    const PcbShortString blocked = PcbShortString::From(root_ + "work/h.pcb");
    TTestDriver driver;
    std::string told;
    driver.QueueModal("Vantor Console Error", [&](TFormDriver& form) { told = form.Text("Message"); });
    EXPECT_TRUE(import(&blocked, &blocked));
    EXPECT_NE(told.find("could not be written"), std::string::npos) << told;
    ASSERT_FALSE(driver.ModalRuns().empty());
    EXPECT_EQ(driver.ModalRuns().back().Caption, "Vantor Console Error");
    EXPECT_TRUE(fs::is_directory(root_ + "work/h.rpt"));
}

// The demo board's extended pattern names its own graphics: that choice is
// read, not reported as skipped, and a placed pattern that names no graphics
// is drawn with it.
TEST_F(BarbicanCommand, AnExtendedPatternsChoiceOfGraphicsIsReadAndUsed) {
    std::string text = ReadFile(std::string(QUORIN_TEST_SOURCE_DIR) + "/examples/yzan/demo-board.pcb");
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "placed with its graphics named" : "placed without a graphics name");
        if (!named) {
            const std::string ref = "(refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") ";
            const size_t at = text.find(ref);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, ref.size(), "(refDesRef \"R1\") ");
        }
        const std::string file = root_ + "work/demo-board.pcb";
        {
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

}  // namespace
