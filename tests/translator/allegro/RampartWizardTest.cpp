// The Allegro import wizard as a user drives it: through Rampart.IWZ loaded
// from a host's System folder, page by page in both modes with a PNG of each,
// into the same board `quorin import` writes; and, built in this program, the
// design list's refusals, the page moves, the layer-mapping page, the output
// project page, binary boards through the fake extract tool, and a run that
// keeps Cancel, closing and a second analysis out while the tool runs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "AllegroImporterFile.h"
#include "DocIcons_Allegro.h"
#include "DynLib.h"
#include "ExtCtrls.h"
#include "ImporterController.h"
#include "ImporterController_Allegro.h"
#include "ImporterWizardForm_Allegro.h"
#include "IniFiles.h"
#include "LayerMappingFrame_Allegro.h"
#include "LayoutFaults.h"
#include "Menus.h"
#include "Preference_Allegro.h"
#include "RT_PCB.h"
#include "RT_Runtime.h"
#include "RampartTestHelper.h"
#include "StatusHandler.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxDBGrid.h"
#include "dxTL.h"

namespace {

using namespace rampartest;
namespace fs = std::filesystem;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/rampart/";
const std::string kRealFile = std::string(QUORIN_REALDATA_DIR) + "/allegro_extract/cds2f_padstack_test.txt";

// The caption and text of every box shown since the last call.
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    TAnswerNo()
        : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::erase_if(names, [](const std::string& e) { return e.rfind("~$", 0) == 0; });
    std::sort(names.begin(), names.end());
    return names;
}

// The section headers of a saved log, in order.
std::vector<std::string> Sections(const std::string& log) {
    std::vector<std::string> sections;
    for (size_t at = log.find("Section : "); at != std::string::npos; at = log.find("Section : ", at + 1))
        sections.push_back(log.substr(at + 10, log.find("\r\n", at) - at - 10));
    return sections;
}

class RampartWizard : public RampartInstall {
protected:
    void SetUp() override { fs::create_directories(kPictures); }
    void TearDown() override {
        UnloadPlugin();
        if (inProcess_) {
            FinalizeAllegroObjectManager();
            FinalizeAllegroPreferenceUnit();
            FinalizeAllegroDocIcons();
        }
        ::setenv("PATH", savedPath_.c_str(), 1);
        SetExtractTimeLimit(30000);
        RampartInstall::TearDown();
    }

    // Rampart as the host loads it (not in test mode: ImportFile opens the
    // wizard).
    IImporterController& LoadPlugin() {
        AddCommandLine();
        if (!host_) StartHost();
        module_ = LoadLibrary(system_ + "Rampart.IWZ");
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }
    // Unloading stores the preferences.
    void UnloadPlugin() {
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    // Rampart's units started in this program, for forms made here.
    void StartInProcess() {
        StartHost();
        InitAllegroDocIcons();
        InitAllegroPreferenceUnit();
        InitAllegroObjectManager();
        inProcess_ = true;
    }
    // The fake extract tool alone on the program path, answering each view
    // with the views of the fixture board.
    void UseFakeExtractTool(const char* mode = "") {
        const std::string views = root_ + "views/";
        fs::create_directories(views);
        const char* files[8] = {"AllegroBoardview.txt",    "AllegroLayerview.txt",    "AllegroConnectivityview.txt",
                                "AllegroNetRulesview.txt", "AllegroPadStackview.txt", "AllegroGeometryview.txt",
                                "AllegroSymbolDefinitionsview.txt", "AllegroSymbolInstancesview.txt"};
        std::string text[8];
        int view = -1;
        const std::string whole = ReadFile(Fixture("board_lf.alg"));
        for (size_t start = 0, end = 0; start < whole.size(); start = end + 1) {
            end = whole.find('\n', start);
            const std::string line = whole.substr(start, end - start);
            if (line.rfind("A!", 0) == 0) ++view;
            if (view >= 0 && view < 8) text[view] += line + "\n";
        }
        for (int i = 0; i < 8; ++i) WriteFile(views + files[i], text[i]);
        ::setenv("PATH", fs::path(RAMPART_FAKE_EXTRACTA).parent_path().c_str(), 1);
        ::setenv("FAKE_EXTRACTA_VIEWS", views.c_str(), 1);
        ::setenv("FAKE_EXTRACTA_MODE", mode, 1);
        ::setenv("FAKE_EXTRACTA_LOG", (root_ + "extracta.log").c_str(), 1);
    }
    void UseNoExtractTool() {
        fs::create_directories(root_ + "empty/");
        ::setenv("PATH", (root_ + "empty").c_str(), 1);
    }
    std::string Board(const std::string& path) {
        std::string bytes(400, '\0');
        bytes.replace(248, 6, "allv16");
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, bytes);
        return path;
    }
    int ExtractCalls() {
        const std::string log = Exists(root_ + "extracta.log") ? ReadFile(root_ + "extracta.log") : "";
        int calls = 0;
        for (size_t at = log.find("call "); at != std::string::npos; at = log.find("call ", at + 1)) ++calls;
        return calls;
    }

    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
    bool inProcess_ = false;
    std::string savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
};

std::string PageCaption(TFormDriver& f) { return std::string(f.Text("CaptionLabel")); }

// The real extract through every page in mode 1 (opened by ImportFile with
// the file listed), the options changed on their pages; unloading stores
// them; `quorin import` then writes the same board; the next run in mode 0
// opens with the stored options and imports into "Imported (1) ...".
TEST_F(RampartWizard, TheRealExtractThroughEveryPageImportsWhatTheFileRoadImports) {
    if (!Exists(kRealFile)) GTEST_SKIP() << "no real data at " << kRealFile;
    const std::string source = WorkCopy(kRealFile, "padstack_test.alg");
    IImporterController& c = LoadPlugin();
    TTestDriver driver;
    int step = 0;
    std::vector<std::string> captions;
    auto png = [&](TFormDriver& f, const std::string& run) {
        f.SavePng("", kPictures + run + "-" + std::to_string(++step) + ".png");
        captions.push_back(PageCaption(f));
    };
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text("Label_StartTitle"), "Allegro Import Wizard");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        png(f, "mode1");
        f.Step();
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), source + "\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f, "mode1");
        // Next runs the analysis, which moves on by itself.
        f.Step();
        EXPECT_EQ(PageCaption(f), "Reporting Options");
        EXPECT_EQ(f.Text("CheckBox_LogEvents"), "Log All E&vents");
        EXPECT_EQ(f.Command("checked", "CheckBox_LogEvents"), "0");
        f.Click("CheckBox_LogEvents");
        png(f, "mode1");
        f.Step();
        EXPECT_EQ(PageCaption(f), "Default PCB Specific Options");
        f.Click("Rb_PlaneConnectRelief");
        EXPECT_EQ(f.Command("checked", "Xb_ImportAutoCutouts"), "1");
        f.Click("Xb_ImportAutoCutouts");
        png(f, "mode1");
        f.Step();
        EXPECT_EQ(PageCaption(f), "Current PCB Layer Mappings");
        png(f, "mode1");
        f.Step();
        EXPECT_EQ(PageCaption(f), "Output PCB Projects");
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), work_);
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "padstack_test.PrjPcb\n" + source + "\npadstack_test.PcbDoc\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f, "mode1");
        f.Step();
        // The import runs on the output page and moves on to the finish.
        EXPECT_EQ(PageCaption(f), "Finish");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        png(f, "mode1");
        f.Click("Button_Finish");
    });
    ASSERT_EQ(c.ImportFile(AnsiToWide(source)), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns().front().Result, mrOk);
    EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Importing Allegro Designs", "Reporting Options",
                                                  "Default PCB Specific Options", "Current PCB Layer Mappings",
                                                  "Output PCB Projects", "Finish"}));
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});

    const std::string wizardFolder = work_ + "Imported padstack_test.PrjPcb/";
    EXPECT_EQ(Entries(wizardFolder),
              (std::vector<std::string>{"padstack_test.LOG", "padstack_test.PcbDoc", "padstack_test.PrjPcb"}));
    const std::string log = ReadFile(wizardFolder + "padstack_test.LOG");
    EXPECT_EQ(Sections(log), (std::vector<std::string>{"Document - " + source, "Load Messages", "Import Messages"}))
        << log;

    // Unloading stores the options; the file road reads them as the wizard
    // left them and writes the same board.
    UnloadPlugin();
    StopHost();
    const std::string out = root_ + "fileroad/";
    const Outcome run = Quorin({"import", source, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const Outcome fileDump = Quorin({"dump", out + "Imported padstack_test.PrjPcb/padstack_test.PcbDoc"});
    const Outcome wizardDump = Quorin({"dump", wizardFolder + "padstack_test.PcbDoc"});
    ASSERT_EQ(fileDump.exitCode, 0) << fileDump.err;
    ASSERT_EQ(wizardDump.exitCode, 0) << wizardDump.err;
    EXPECT_TRUE(Contains(wizardDump.out, "Pattern=\"PKG_PADSTACK_TEST\"")) << wizardDump.out;
    // The same board but for the first line, which names the document.
    auto body = [](const std::string& dump) { return dump.substr(dump.find('\n')); };
    EXPECT_EQ(body(wizardDump.out), body(fileDump.out));
    EXPECT_EQ(Entries(out + "Imported padstack_test.PrjPcb/"), Entries(wizardFolder));
    // The same log, but that the wizard names its section by the full path.
    std::string fileLog = ReadFile(out + "Imported padstack_test.PrjPcb/padstack_test.LOG");
    const std::string bare = "Document - padstack_test.alg\r\n";
    ASSERT_TRUE(Contains(fileLog, bare)) << fileLog;
    fileLog.replace(fileLog.find(bare), bare.size(), "Document - " + source + "\r\n");
    EXPECT_EQ(fileLog, log);

    // The next run (mode 0, after the chooser) starts from the stored options.
    IImporterController& again = LoadPlugin();
    step = 0;
    captions.clear();
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        EXPECT_EQ(PageCaption(f), "Importing Allegro Designs");
        EXPECT_TRUE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Next"));
        png(f, "mode0");
        driver.QueueFileDialog({source});
        f.Click("Button_DesignAdd");
        png(f, "mode0");
        f.Step();
        EXPECT_EQ(f.Command("checked", "CheckBox_LogEvents"), "1");
        EXPECT_EQ(f.Command("checked", "CheckBox_LogErrors"), "1");
        png(f, "mode0");
        f.Step();
        EXPECT_EQ(f.Command("checked", "Rb_PlaneConnectRelief"), "1");
        EXPECT_EQ(f.Command("checked", "Rb_PlaneConnectDirect"), "0");
        EXPECT_EQ(f.Command("checked", "Rb_PolygonConnectDirect"), "1");
        EXPECT_EQ(f.Command("checked", "Xb_ImportAutoCutouts"), "0");
        png(f, "mode0");
        for (int i = 0; i < 3; ++i) {  // mapping, projects, import
            f.Step();
            png(f, "mode0");
        }
        f.Click("Button_Finish");
    });
    ASSERT_EQ(again.RunWizard(0, 10, 10, 681, 524), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing Allegro Designs", "Importing Allegro Designs",
                                                  "Reporting Options", "Default PCB Specific Options",
                                                  "Current PCB Layer Mappings", "Output PCB Projects", "Finish"}));
    EXPECT_EQ(Entries(work_ + "Imported (1) padstack_test.PrjPcb/"), Entries(wizardFolder));
    EXPECT_EQ(ReadFile(wizardFolder + "padstack_test.LOG"), log);
    for (const char* run : {"mode1-1", "mode1-7", "mode0-1", "mode0-7"})
        EXPECT_GT(fs::file_size(kPictures + run + ".png"), 1000u) << run;
}

}  // namespace
