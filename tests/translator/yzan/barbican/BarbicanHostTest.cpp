// Barbican in a host of the older set-up: the PCB editor's hooks, the
// loader processes with the host's file dialog answered by the test driver,
// the report file, help topics and the Escape key.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "BarbicanClient.h"
#include "BarbicanDialogs.h"
#include "BarbicanPcbApi.h"
#include "BarbicanServer.h"
#include "HostApi.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "WinUser.h"

namespace fs = std::filesystem;
using namespace barbican;

// Opening files fails for one path after its first open: the file stream
// opens through this, so a file can be made unreadable between the
// recognition and the load whatever rights the test runs with.
namespace {
// An empty path switches the failure off. The comparison is by exact text, so the path must be
// written just as the importer receives it.
std::string gFailingPath;
// Counts opens of the failing path while one is set. It has to be put back to 0 before each use.
int gOpensOfFailingPath = 0;
}  // namespace

// C linkage and default visibility let this definition stand in for the C library's function of
// the same name, also for calls made from shared libraries. Other paths are passed straight on.
extern "C" __attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    // RTLD_NEXT finds the next definition after this one; an ordinary call by name would come back
    // here and never end. The lookup is done once and kept.
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen64"));
    // The counter comes last in the chain, so it goes up only for the chosen path. The first open
    // makes it 1 and passes, the second makes it 2 and fails.
    if (path && !gFailingPath.empty() && gFailingPath == path && ++gOpensOfFailingPath > 1) {
        errno = EACCES;
        return nullptr;
    }
    return real(path, mode);
}

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BarbicanHost : public ::testing::Test {
protected:
    // Called by each test instead of a SetUp, because the test chooses whether the PCB library is
    // installed. The library is copied before the host starts, and the module is made last because
    // it needs the host's client.
    void Start(bool withPcb) {
        root_ = fs::temp_directory_path() / ("barbican_host_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "install/System");
        fs::create_directories(root_ / "work");
        if (withPcb) fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root_ / "install/System/QelPcb.dll");
        host::HostConfig config;
        config.installFolder = (root_ / "install").string() + "/";
        config.settingsFolder = (root_ / "home").string() + "/";
        config.olderSetUp = true;
        host_ = &host::StartHost(config);
        InitializeBarbican();
        module_ = new TLoadYZANPCBServerModule(host_->Client());
        // The fixture holds its own reference, given back in TearDown.
        module_->AddRef();
        ClearShownMessageBoxes();
    }
    // Takes things down in the reverse order: the module, then the current client, then the host,
    // and the folder last. The checks allow for a Start that did not get as far as the module or
    // the host.
    void TearDown() override {
        if (module_) module_->Release();
        module_ = nullptr;
        SetCurrentClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        fs::remove_all(root_);
    }
    // A copy of a fixture in the work folder (the report goes beside it).
    std::string Copy(const std::string& fixture) {
        // Overwriting lets a test copy the same fixture more than once.
        const std::string to = (root_ / "work" / fixture).string();
        fs::copy_file(kFixtures + fixture, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // The report has the design's path with the part after the last dot replaced, so work/long.pcb
    // gives work/long.rpt.
    std::string Report(const std::string& file) { return ReadFile(file.substr(0, file.rfind('.')) + ".rpt"); }
    // A failed ASSERT here leaves this helper but not the test that called it. LaunchCommand is
    // expected to answer non-zero even when the process finds no PCB server and does nothing.
    void Launch(const char* process, const std::string& parameters) {
        barbican::ICommandLauncher* launcher = nullptr;
        module_->Get_CommandLauncher(&launcher);
        ASSERT_NE(launcher, nullptr);
        EXPECT_NE(launcher->LaunchCommand(process, parameters.c_str(), 0, nullptr), 0);
    }
    fs::path root_;
    host::Host* host_ = nullptr;
    TLoadYZANPCBServerModule* module_ = nullptr;
};

TEST_F(BarbicanHost, ModuleAndHooks) {
    Start(true);
    EXPECT_STREQ(module_->Get_ModuleName(), "LoadYZANPCB");
    // The value 1 is a marker that is never followed: CreateDocument must overwrite it with null.
    IUnknown* document = reinterpret_cast<IUnknown*>(1);
    module_->CreateDocument(&document, 0, 0);
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(module_->DocumentCount(), 0);
    // This compares addresses, not text: repeated calls must return the same string, so a caller
    // may keep the pointer.
    EXPECT_EQ(GetPcbImporterDescription(), GetPcbImporterDescription());
    EXPECT_STREQ(GetPcbImporterDescription(), "YZAN ASCII files (*.PCB)");
    EXPECT_TRUE(ClientApiBound());
    EXPECT_EQ(PcbSlotTotal(), 225);
    EXPECT_EQ(PcbBoundCount(), 225);  // the host's library has every name

    // The keyword has to be on the first line, so a leading line break is enough to refuse a file.
    // Its letter case does not matter, and YZAN_ASCII is not one of the accepted keywords.
    const struct {
        std::string content;
        bool recognised;
    } cases[] = {{"(orvel_ascii \"x\")\r\n", true},
                 {"(WEMBOPRO_ASCII \"x\")\n", true},
                 {"(YZAN_ASCII \"x\")\r\n", false},
                 {"\r\n(ORVEL_ASCII \"x\")\r\n", false},
                 {"", false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = (root_ / "work" / ("r" + std::to_string(n++) + ".pcb")).string();
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(RecognisedPCBFile(path), c.recognised) << c.content;
    }
    EXPECT_FALSE(RecognisedPCBFile((root_ / "work/missing.pcb").string()));
}

TEST_F(BarbicanHost, UnsupportedFilesWriteTheReportAndAnswerFalse) {
    Start(true);
    // A missing file and one with the wrong content take the same road: one load error, a report
    // beside the path given, and the status box.
    for (const std::string& file : {(root_ / "work/missing.pcb").string(), Copy("not_recognised.pcb")}) {
        TTestDriver driver;
        std::string status;
        // The box opens inside ImportFileIntoPcb, so its answer is queued first and the label is
        // read while the form exists.
        driver.QueueModal("YDIF Translator", [&](TFormDriver& form) { status = form.Text("LabelStatus"); });
        EXPECT_FALSE(ImportFileIntoPcb(file));
        const std::string report = Report(file);
        EXPECT_NE(report.find("Load Errors : 1\r\n"
                              "Unsupported file version. Please try to import YZAN files in ASCII format!\r\n"),
                  std::string::npos)
            << report;
        ASSERT_EQ(driver.ModalRuns().size(), 1u);
        EXPECT_EQ(driver.ModalRuns()[0].Caption, "YDIF Translator");
        EXPECT_EQ(driver.ModalRuns()[0].ClassName, "TTranslationStatus");
        EXPECT_EQ(status, "Errors occured during translation");
    }
}

TEST_F(BarbicanHost, CompletionBoxOpensTheReportWhenClosedWithViewReport) {
    Start(true);
    const std::string file = Copy("unknown_group.pcb");
    // The report opens only when the box is closed by its button with the tick still set. Escape
    // ends with 2 and opens nothing, although the box is still ticked.
    const struct {
        const char* name;
        std::function<void(TFormDriver&)> answer;
        bool opened;
        int result;
    } cases[] = {
        {"Close", [](TFormDriver& f) { f.Click("ButtonOK"); }, true, 1},
        {"untick, Close", [](TFormDriver& f) { f.Click("CheckBoxViewReport"); f.Click("ButtonOK"); }, false, 1},
        {"Escape", [](TFormDriver& f) { f.PressKey("Escape"); }, false, 2},
    };
    for (const auto& c : cases) {
        TTestDriver driver;
        std::string status, ticked, layout;
        driver.QueueModal("YDIF Translator", [&](TFormDriver& form) {
            status = form.Text("LabelStatus");
            // (the status label sizes itself to its text)
            for (const char* control : {"CheckBoxViewReport", "BevelDesignRules", "ButtonOK"})
                layout += form.Command("bounds", control) + ";";
            ticked = form.Command("checked", "CheckBoxViewReport");
            // The answer comes last, because it may untick the box or close the form whose state
            // was just read.
            c.answer(form);
        });
        // The host keeps its messages from case to case, so only those added after this point are
        // searched.
        const size_t before = host_->Messages().size();
        EXPECT_TRUE(ImportFileIntoPcb(file));
        EXPECT_EQ(status, "Translation Complete, Warnings Found") << c.name;
        EXPECT_EQ(ticked, "1") << c.name;  // ticked when shown
        EXPECT_EQ(layout, "16,34,89,17;7,59,226,9;155,70,75,24;") << c.name;
        bool opened = false;
        for (size_t i = before; i < host_->Messages().size(); ++i)
            opened |= host_->Messages()[i].find("report viewer: ") != std::string::npos &&
                      host_->Messages()[i].find("unknown_group.rpt") != std::string::npos;
        EXPECT_EQ(opened, c.opened) << c.name;
        ASSERT_EQ(driver.ModalRuns().size(), 1u) << c.name;
        EXPECT_EQ(driver.ModalRuns()[0].Result, c.result) << c.name;
    }
}

TEST_F(BarbicanHost, LoadFileProcessOpensTheFileIntoANewBoard) {
    Start(true);
    const std::string file = Copy("unknown_group.pcb");
    TTestDriver driver;
    // The dialog's answer must be waiting before Launch, which runs the process through to its
    // end. The process name below is in small letters, unlike in the other tests, since its case
    // does not matter.
    driver.QueueFileDialog({file});
    Launch("loadyzanpcbfile", "FileName=" + file);
    const std::string report = Report(file);
    ASSERT_FALSE(report.empty());
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // report begins.
    EXPECT_EQ(report.rfind("Tolvar Design System: YZAN 2000/2001 ASCII To Tolvar Q4 LT Translator Report\r\n"
                           "PCB File : unknown_group.pcb\r\nDate     : ",
                           0),
              0u)
        << report;
    // The warning count agrees with the lines after it: the skipped token, the missing library and
    // the missing netlist make 3.
    for (const char* line : {"\r\nTime     : ", "\r\n\r\n\r\nLoad Errors : 0\r\n\r\nImport Errors : 0\r\n\r\n",
                             "Load Warnings : 3\r\nSkipping Token foo On Line 3\r\nThe File Has No Library Section\r\n"
                             "The File Has No Netlist Section\r\n\r\nImport Warnings : 0\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    const size_t date = report.find("Date     : ") + 11;
    // The label "Date     : " is 11 characters long, which leads to the date itself. A date with a
    // one-digit day, such as 5-Mar-2001, has 10 characters and gets one blank.
    EXPECT_EQ(report.find("\r\n", date) - date, 11u);  // d-Mon-yyyy padded to 11
    // The new document is the current one and its board was the target.
    IServerDocumentView* view = nullptr;
    ASSERT_EQ(host_->Client()->GetCurrentView(view), S_OK);
    ASSERT_NE(view, nullptr);
    // GetCurrentView hands over a counted reference, which the caller has to give back.
    view->Release();
    EXPECT_EQ(TargetBoard(), nullptr);  // cleared when the process ends
}

TEST_F(BarbicanHost, LoadLibraryProcessOpensANewLibrary) {
    Start(true);
    const std::string file = Copy("sections.pcb");
    TTestDriver driver;
    driver.QueueFileDialog({file});
    // Clearing the record first makes entry 0 the file dialog of this launch, whose parameters
    // carry the prompt and the filter.
    host_->ClearProcesses();
    Launch("LoadYZANPCBLibrary", "FileName=" + file);
    ASSERT_FALSE(host_->Processes().empty());
    EXPECT_NE(host_->Processes()[0].parameters.find("Prompt=YZAN ASCII Lib File|DocumentType=All|"
                                                   "FileType1=YZAN Library File (*.lia)"),
              std::string::npos);
    // The library road reads the header and the library (its pad style) and
    // stops at the netlist: nothing is skipped.
    const std::string report = Report(file);
    EXPECT_NE(report.find("Load Warnings : 0\r\n"), std::string::npos) << report;
    IServerDocumentView* view = nullptr;
    ASSERT_EQ(host_->Client()->GetCurrentView(view), S_OK);
    ASSERT_NE(view, nullptr);
    view->Release();
}

TEST_F(BarbicanHost, CancelledDialogEndsTheProcess) {
    Start(true);
    const std::string file = Copy("header_only.pcb");
    TTestDriver driver;
    driver.QueueFileDialogCancel();
    Launch("LoadYZANPCBFile", "FileName=" + file);
    EXPECT_FALSE(fs::exists(root_ / "work/header_only.rpt"));
    IServerDocumentView* view = nullptr;
    // The view starts as null and must still be null afterwards: a cancelled dialog leaves no
    // document open, just as it leaves no report.
    host_->Client()->GetCurrentView(view);
    EXPECT_EQ(view, nullptr);
}

TEST_F(BarbicanHost, WithoutThePcbServerTheProcessDoesNothing) {
    // Without QelPcb.dll in the System folder the process ends before it even asks for a file.
    Start(false);
    const std::string file = Copy("header_only.pcb");
    host_->ClearProcesses();
    Launch("LoadYZANPCBFile", "FileName=" + file);
    EXPECT_TRUE(host_->Processes().empty());  // no file dialog either
    EXPECT_FALSE(fs::exists(root_ / "work/header_only.rpt"));
    int32_t pairs = 0;
    // The board functions can still be called without the library; this one answers 1, even for a
    // null board.
    EXPECT_EQ(PcbApi_QueryBoardLayerPairsCount(nullptr, pairs), 1);
}

TEST_F(BarbicanHost, HelpTopicsGoToTheHost) {
    Start(true);
    host_->ClearProcesses();
    // The two captions are stripped of blanks, brackets and the hyphen and then joined, so the
    // host gets the same form of topic that a client dialog asks for.
    RunHelpTopic("Help\\Tolvar.HLP", HelpTopicString("Layer Mapping (Advanced)", "Top-Side"), false);
    ASSERT_EQ(host_->Processes().size(), 1u);
    EXPECT_EQ(host_->Processes()[0].process, "Client:RunHelpTopic");
    EXPECT_EQ(host_->Processes()[0].parameters,
              "FileName = Help\\Tolvar.HLP | Topic = LayerMappingAdvancedTopSide | Popup = FALSE");
}

// The answers to the first and second question. AnswerEscape is a plain function without captures,
// so it shares them and the counter with the test through these globals.
int gEscapeAnswers[2];
int gEscapeAsked = 0;
int AnswerEscape(const MessageBoxRequest& request) {
    // Boxes with another text get -1 and are not counted, so they cannot use up an answer.
    if (request.text != "Confirm Abort") return -1;
    // The index stops at 1: the first question gets entry 0, the second entry 1, and a further one
    // would get entry 1 again instead of reading past the array.
    return gEscapeAnswers[std::min(gEscapeAsked++, 1)];
}

TEST_F(BarbicanHost, EscapeAsksAndYesStopsTheLoad) {
    Start(true);
    // A design with many skipped groups, long enough to be polled more than once.
    const std::string file = (root_ / "work/long.pcb").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "(ORVEL_ASCII \"long\"\r\n(pcbDesign \"d\"\r\n";
        // Each foo group that is read adds a warning, so the warning count shows how far the load
        // came.
        for (int i = 0; i < 3000; ++i) out << "  (foo (x " << i << "))\r\n";
        out << ")\r\n)\r\n";
    }
    gEscapeAnswers[0] = mrNo;
    gEscapeAnswers[1] = mrYes;
    gEscapeAsked = 0;
    // The hook is global, so the old one is kept and put back after the import.
    MessageBoxHook old = SetMessageBoxHook(AnswerEscape);
    // The key stays down for the whole import, so a later poll finds it pressed again after the
    // first No.
    headless::KeyDown(VK_ESCAPE);
    // Stopping by Escape is not a failure: the import still answers true and writes its report.
    EXPECT_TRUE(ImportFileIntoPcb(file));
    headless::KeyUp(VK_ESCAPE);
    SetMessageBoxHook(old);
    EXPECT_EQ(gEscapeAsked, 2);  // No went on, Yes stopped
    const std::string report = Report(file);
    const size_t at = report.find("Load Warnings : ");
    ASSERT_NE(at, std::string::npos);
    // "Load Warnings : " is 16 characters long, and stoi stops at the line end after the digits.
    const int warnings = std::stoi(report.substr(at + 16));
    EXPECT_GT(warnings, 0);
    EXPECT_LT(warnings, 3000);  // the object model stopped
    EXPECT_FALSE(host_->ProgressActive());
}

TEST_F(BarbicanHost, DamagedInputNeverCrashesAndWritesOnlyTheReport) {
    Start(true);
    std::vector<std::string> inputs;
    for (const auto& e : fs::directory_iterator(kFixtures)) {
        const std::string content = ReadFile(e.path().string());
        // Each fixture is cut at every 47th byte, starting with an empty file, so the text ends in
        // the middle of names, numbers and groups.
        for (size_t cut = 0; cut < content.size(); cut += 47) inputs.push_back(content.substr(0, cut));
    }
    // The last two inputs are complete but oversized: names of 10000 characters, and numbers of
    // 70000 digits that fit no built-in number type.
    inputs.push_back("(ORVEL_ASCII \"" + std::string(10000, 's') + "\" (pcbDesign \"" + std::string(10000, 't') + "\"))");
    inputs.push_back("(ORVEL_ASCII \"v\" (asciiHeader (fileUnits " + std::string(70000, '9') + ")) (pcbDesign \"d\" (w " +
                     std::string(70000, '7') + ")))");
    const std::string file = (root_ / "work/damaged.pcb").string();
    for (const std::string& input : inputs) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        // The result is not checked, because some cut files are still recognised and others are
        // not. Either way there must be a report.
        ImportFileIntoPcb(file);
        EXPECT_TRUE(fs::exists(root_ / "work/damaged.rpt"));
    }
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(root_ / "work")) written.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison,
    // which also fails on any extra file left behind.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"damaged.pcb", "damaged.rpt"}));
}

TEST_F(BarbicanHost, UnreadableFileIsReportedNotThrown) {
    Start(true);
    const std::string file = Copy("header_only.pcb");
    // The untouched file has to import first, so that the failure below can only come from the
    // refused open.
    ASSERT_TRUE(ImportFileIntoPcb(file)) << "the file itself imports";
    // Recognised, then refused when it is loaded.
    gFailingPath = file;
    // The count starts again here: the recognition makes it 1 and gets its file, the load makes it
    // 2 and is refused with EACCES.
    gOpensOfFailingPath = 0;
    EXPECT_FALSE(ImportFileIntoPcb(file));
    // Switches the failure off for the tests that follow and stops the counting, so the number
    // checked next belongs to this import alone.
    gFailingPath.clear();
    EXPECT_EQ(gOpensOfFailingPath, 2) << "the recognition and the load each open the file";
    const std::string report = Report(file);
    EXPECT_NE(report.find("Load Errors : 1"), std::string::npos) << report;
    // The refused open ends up as a load error with its own line in the report, and the caller
    // sees false instead of an exception.
    EXPECT_NE(report.find("ERROR: A General IO Error has occured with the file"), std::string::npos) << report;
}

}  // namespace
