// The Y-ZAN import wizard driven headless as a user would: Bastion.IWZ in a
// host's System folder (with a stand-in schematic loader where schematics
// are needed), its wizard opened through the importer controller or the
// server's process "RunImporterDialog", page by page with a PNG of each, and
// the imported project, documents and ".LOG" compared with the file road
// (`quorin import`).
#include <filesystem>
#include <memory>

#include "BastionTestHelper.h"
#include "DynLib.h"
#include "ImporterController.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCB.h"
#include "RT_PCBProcs.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WizardControls.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "YZANWizardForm.h"
#include "dxTL.h"
#include "Menus.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/bastion-wizard/";

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    TAnswerNo()
        : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

// The caption and text of every box shown since the last call.
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~$", 0) != 0) entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string Without(std::string text, const std::string& part) {
    for (size_t at; !part.empty() && (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
    return text;
}

class BastionWizard : public BastionInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        // The document pictures the wizard's trees show, as an install has them.
        for (const char* picture : {"Buttons/YZANPcbDoc.bmp", "Buttons/YZANSchDoc.bmp", "Buttons/YZANLibDoc.bmp",
                                    "DocumentImages/CSV.bmp", "DocumentImages/MDB.bmp"}) {
            fs::create_directories(fs::path(system_ + picture).parent_path());
            fs::copy_file(std::string(BASTION_SYSTEM_DIR) + "/" + picture, system_ + picture,
                          fs::copy_options::overwrite_existing);
        }
        fs::create_directories(kPictures);
        ClearShownMessageBoxes();
    }
    void TearDown() override {
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        BastionInstall::TearDown();
    }
    // The stand-in schematic loader in the place of Lintel.
    void AddSchematicLoader() { fs::copy_file(BASTION_FAKE_SCHEMATIC_LOADER, system_ + "Lintel.DLL"); }
    // The host with Bastion loaded from its System folder, and its controller.
    IImporterController& Start() {
        StartHost();
        module_ = LoadLibrary(system_ + "Bastion.IWZ");
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }
    HRESULT RunImporterDialog(const std::string& parameters) {
        std::string buffer = parameters;
        buffer.resize(parameters.size() + 1024, '\0');
        return host_->RunProcess("LoadYZANPCB:RunImporterDialog", buffer.data(), static_cast<int32_t>(buffer.size()));
    }
    // Next until the page of that caption (at most 15 steps).
    static void StepTo(TFormDriver& f, const std::string& caption) {
        for (int guard = 0; guard < 15 && f.Text("CaptionLabel") != caption; ++guard) f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), caption);
    }

    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
};

// The tests of the schematic roads run with the stand-in loader and again
// with the real Lintel, whose schematics must be real designs.
class BastionWizardSchematic : public BastionWizard, public ::testing::WithParamInterface<bool> {
protected:
    bool Real() const { return GetParam(); }
    void AddSchematicLoader() {
        if (!Real()) return BastionWizard::AddSchematicLoader();
        fs::copy_file(BASTION_LINTEL, system_ + "Lintel.DLL");
        AddSystemLibrary("Sch.dll");
    }
    // A schematic of one sheet named after the file.
    void WriteSchematic(const std::string& path) {
        if (!Real()) return WriteFile(path, "a schematic\n");
        const std::string name = fs::path(path).filename().string(), stem = fs::path(path).stem().string();
        WriteFile(path, "ORVEL_ASCII \"" + name + "\"\n(asciiHeader (asciiVersion 3 0) (fileUnits Mil))\n"
                        "(netlist \"N\")\n(schematicDesign \"" + stem +
                            "\" (schDesignHeader (workspaceSize 11000 8500)) (sheet \"" + stem +
                            "\" (sheetNum 1)))\n");
    }
    // The document the analysis lists for a schematic of that stem.
    std::string SheetDocument(const std::string& stem) const { return stem + ".SchDoc"; }
};

INSTANTIATE_TEST_SUITE_P(Loaders, BastionWizardSchematic, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Lintel" : "StandIn");
                         });

std::string LayerId(uint8_t legacy) { return LayerToStringById(LegacyLayerToLayer(legacy)); }

TEST_F(BastionWizard, EveryPageOfARunImportsWhatTheFileRoadImports) {
    const std::string board = WorkCopy("bastion/board.pcb"), library = WorkCopy("library.lia");
    const std::string nets = WorkCopy("bastion/nets.net");
    // One layer mapping that leaves the silk layer without a host layer, and
    // one that gives it back its default.
    const std::string unmapped = work_ + "unmapped.Ini", restored = work_ + "restored.Ini";
    WriteFile(unmapped, "[LayerMap]\nLayerName0=Top Silk\nPCBLayer0=NoLayer\n");
    WriteFile(restored, "[LayerMap]\nLayerName0=Top Silk\nPCBLayer0=" + LayerId(33) + "\n");
    IImporterController& c = Start();
    TTestDriver driver;
    std::vector<std::string> captions;
    int step = 0;
    auto png = [&](TFormDriver& f) {
        f.SavePng("", kPictures + "wizard-" + std::to_string(++step) + ".png");
        captions.push_back(f.Text("CaptionLabel"));
    };
    auto loadMapping = [&](TFormDriver& f, const std::string& ini) {
        driver.QueueFileDialog({ini});
        // The board is the first file offered (and chosen as it opens).
        driver.QueueModal("TChooseFilesFormPcb", [](TFormDriver& chooser) { chooser.Click("Button_Ok"); });
        driver.QueuePopupChoice("Load Layer Mapping");
        f.Click("Btn_PopupMenu");
    };
    std::vector<std::string> boxes;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "Y-ZAN Import Wizard");
        EXPECT_EQ(f.Text("Label_StartTitle"), "Y-ZAN Import Wizard");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        EXPECT_FALSE(f.Enabled("Button_Finish"));
        png(f);
        f.Step();

        // The design page: a board, then a netlist and a library (refused), then the board again.
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        EXPECT_EQ(f.Command("nodes", "TreeList_YZANDesign"), board + "\n");
        TakeShownBoxes();
        driver.QueueFileDialog({nets, library});
        f.Click("Button_AddDesign");
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        boxes = TakeShownBoxes();
        EXPECT_EQ(f.Command("nodes", "TreeList_YZANDesign"), board + "\n");
        EXPECT_EQ(driver.FileDialogs().back().Title, "Load Y-ZAN Design Files");
        png(f);
        f.Step();

        EXPECT_TRUE(f.Enabled("Button_Next"));
        driver.QueueFileDialog({library});
        f.Click("Button_AddLib");
        EXPECT_EQ(f.Command("nodes", "TreeList_YZANLib"), library + "\n");
        EXPECT_EQ(f.Text("ComboBox_OutputLibType"), "Integrated Library");
        png(f);
        // Next runs the analysis, which moves on by itself.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "PCB Footprint Naming Format");
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_TRUE(f.Enabled(button)) << button;
        // The library gives the examples first.
        const std::string examples = f.Command("nodes", "Grid_PCBNameExample");
        EXPECT_EQ(examples.rfind(library + "\n", 0), 0u) << examples;
        EXPECT_EQ(f.Text("Label_PCBNameHelp").rfind("This is an example of a fully optimized footprint name.", 0), 0u)
            << f.Text("Label_PCBNameHelp");
        png(f);
        f.Step();
        EXPECT_EQ(f.Text("Label_SCHName").rfind("The importer is set to import Y-ZAN libraries as integrated libraries.", 0), 0u);
        // Without the schematic loader a library has no symbol examples.
        EXPECT_EQ(f.Command("nodes", "Grid_SCHNameExample"), "");
        EXPECT_EQ(f.Text("Label_SCHNameHelp"), "No sample was found");
        png(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        EXPECT_EQ(f.Text("CheckBox_LogSkippedTokens"), "Log warnings for skipped tokens");
        png(f);
        f.Step();

        EXPECT_EQ(f.Text("CaptionLabel"), "Current Layer Mappings");
        EXPECT_EQ(f.Text("Label_UnmappedLayers"), "All layers are mapped.");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // A layer without a host layer holds Next back.
        loadMapping(f, unmapped);
        EXPECT_EQ(f.Text("Label_UnmappedLayers"), "1 layer is not mapped.");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        // Back asks first; No keeps the page.
        TakeShownBoxes();
        {
            TAnswerNo no;
            f.Click("Button_Back");
        }
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Confirm: Layer mapping settings will be reset.\r\nDo you "
                                                             "wish to continue?"});
        EXPECT_EQ(f.Text("CaptionLabel"), "Current Layer Mappings");
        png(f);
        loadMapping(f, restored);
        EXPECT_EQ(f.Text("Label_UnmappedLayers"), "All layers are mapped.");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Step();

        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "board.PrjPcb\n" + board + "\nboard.PcbDoc\n");
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), work_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Output Integrated Libraries");
        EXPECT_EQ(f.Command("nodes", "TreeList_IntLib"),
                  "library.LibPkg\n" + library + "\nlibrary.SchLib\nlibrary.PcbLib\n");
        EXPECT_EQ(f.Text("DirEdit_IntLib"), work_);
        png(f);
        // The import runs on the output page and moves on to the finish.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_EQ(f.Text("Label_FinishTitle"), "Y-ZAN Import Wizard is complete");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        png(f);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(c.RunWizard(1, 10, 10, 681, 524), S_OK);
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_FALSE(driver.ModalRuns().empty());
    EXPECT_EQ(driver.ModalRuns().front().Result, mrOk);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Y-ZAN Import Wizard: Design file '" + nets +
                             "' not recognized.\r\nPlease select Y-ZAN PCB or schematic files.",
                         "Y-ZAN Import Wizard: Design file '" + library +
                             "' not recognized.\r\nPlease select Y-ZAN PCB or schematic files.",
                         "Warning: All the selected files have already been added to the list."}));
    for (int i = 1; i <= step; ++i) EXPECT_GT(fs::file_size(kPictures + "wizard-" + std::to_string(i) + ".png"), 1000u);
    // The analysis and the import move on by themselves.
    EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Importing Y-ZAN Designs", "Importing Y-ZAN Libraries",
                                                  "PCB Footprint Naming Format", "Schematic Component Naming Format",
                                                  "Reporting Options", "Current Layer Mappings", "Output PCB Projects",
                                                  "Output Integrated Libraries", "Finish"}));

    // The file road, into a folder of its own.
    const std::string out = root_ + "fileroad/";
    for (const std::string& file : {board, library}) {
        const Outcome run = Quorin({"import", file, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    // The design: the same documents and log (the wizard names the file by its full path).
    const std::string wizardProject = work_ + "Imported board.PrjPcb/", fileProject = out + "Imported board.PrjPcb/";
    ASSERT_EQ(Entries(wizardProject), Entries(fileProject));
    EXPECT_EQ(Entries(wizardProject), (std::vector<std::string>{"board.LOG", "board.PcbDoc", "board.PrjPcb"}));
    // A saved document names its own file.
    auto document = [](const std::string& folder, const std::string& name, const std::string& as) {
        std::string text = ReadFile(folder + name);
        const size_t at = text.find(folder);
        if (at != std::string::npos) text.replace(at, folder.size(), as);
        return text;
    };
    EXPECT_EQ(document(wizardProject, "board.PcbDoc", "<folder>"), document(fileProject, "board.PcbDoc", "<folder>"));
    // Both roads name the file's section after its full path.
    EXPECT_EQ(Without(ReadFile(wizardProject + "board.LOG"), work_), Without(ReadFile(fileProject + "board.LOG"), work_));
    const Outcome project = Quorin({"dump", wizardProject + "board.PrjPcb"});
    for (const char* document : {"board.PcbDoc", "board.LOG"})
        EXPECT_TRUE(Contains(project.out, document)) << document << " in " << project.out;
    // The library: its own folder and integrated-library project, the same
    // library, project and log on both roads.
    const std::string wizardLibrary = work_ + "Imported library.lia/", fileLibrary = out + "Imported library.lia/";
    ASSERT_EQ(Entries(wizardLibrary), Entries(fileLibrary));
    EXPECT_EQ(Entries(wizardLibrary), (std::vector<std::string>{"library.LOG", "library.LibPkg", "library.PcbLib"}));
    EXPECT_EQ(document(wizardLibrary, "library.PcbLib", "<folder>"), document(fileLibrary, "library.PcbLib", "<folder>"));
    // Both roads name the file's section after its full path.
    EXPECT_EQ(Without(ReadFile(wizardLibrary + "library.LOG"), work_), Without(ReadFile(fileLibrary + "library.LOG"), work_));
    EXPECT_TRUE(Contains(ReadFile(wizardLibrary + "library.LOG"), "Project : library.LibPkg\r\n"));
    const Outcome package = Quorin({"dump", fileLibrary + "library.LibPkg"});
    for (const char* document : {"library.PcbLib", "library.LOG"})
        EXPECT_TRUE(Contains(package.out, document)) << document << " in " << package.out << package.err;
}

TEST_F(BastionWizard, InModeZeroTheWizardHasElevenPagesAndStartsWithTheDesigns) {
    const std::string board = WorkCopy("bastion/board.pcb");
    IImporterController& c = Start();
    int32_t width = 0, height = 0;
    EXPECT_EQ(c.GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
    TTestDriver driver;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        EXPECT_FALSE(f.Exists("Sheet_Start"));
        for (const char* sheet : {"Sheet_YZANDesign", "Sheet_YZANLib", "Sheet_Analyze", "Sheet_PCBNaming", "Sheet_SCHNaming",
                                  "Sheet_Report", "Sheet_PCBMapping", "Sheet_Project", "Sheet_IntLib", "Sheet_Output",
                                  "Sheet_Finish"})
            EXPECT_TRUE(f.Exists(sheet)) << sheet;
        EXPECT_TRUE(f.Visible("CaptionPanel"));
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing Y-ZAN Designs");
        // A design added and removed again: the library page holds Next back.
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        EXPECT_EQ(f.Command("nodes", "TreeList_YZANDesign"), board + "\n");
        f.Choose("TreeList_YZANDesign", board);
        f.Click("Button_RemoveDesign");
        EXPECT_EQ(f.Command("nodes", "TreeList_YZANDesign"), "");
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing Y-ZAN Libraries");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(c.RunWizard(0, 0, 0, 681, 524), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns().front().Result, mrCancel);
}

TEST_P(BastionWizardSchematic, TheListedFilesChooseThePages) {
    AddSchematicLoader();
    Start();
    const struct {
        const char* parameters;  // in the case's folder
        std::vector<std::string> pages;  // after the library page
        const char* imported;    // what the case's folder gets
    } cases[] = {
        // Only a library: its layers are mapped, there is no project.
        {"YZANLibPath0=library.lia",
         {"PCB Footprint Naming Format", "Schematic Component Naming Format", "Reporting Options",
          "Current Layer Mappings", "Output Integrated Libraries", "Finish"},
         "Imported library.lia"},
        // Only a schematic: no layers, no library pages, a project.
        {"YZANFilePath0=amp.sch", {"PCB Footprint Naming Format", "Reporting Options", "Output PCB Projects", "Finish"},
         "Imported amp.PrjPcb"},
        {"YZANFilePath0=board.pcb",
         {"PCB Footprint Naming Format", "Reporting Options", "Current Layer Mappings", "Output PCB Projects", "Finish"},
         "Imported board.PrjPcb"},
    };
    int run = 0;
    for (const auto& k : cases) {
        const std::string folder = work_ + "case" + std::to_string(run) + "/";
        WorkCopy("library.lia", "case" + std::to_string(run) + "/library.lia");
        WorkCopy("bastion/board.pcb", "case" + std::to_string(run) + "/board.pcb");
        WriteSchematic(folder + "amp.sch");
        std::string parameters = k.parameters;
        parameters.insert(parameters.find('=') + 1, folder);
        TTestDriver driver;
        std::vector<std::string> pages;
        driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
            StepTo(f, "Importing Y-ZAN Libraries");
            for (int guard = 0; guard < 15 && f.Text("CaptionLabel") != "Finish" && f.Enabled("Button_Next"); ++guard) {
                f.Step();
                pages.push_back(f.Text("CaptionLabel"));
            }
            f.Click("Button_Finish");
        });
        EXPECT_EQ(RunImporterDialog(parameters), S_OK) << run;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        EXPECT_EQ(pages, k.pages) << run;
        EXPECT_TRUE(Exists(folder + k.imported)) << run << " " << k.imported;
        ++run;
    }
}

TEST_F(BastionWizard, ADatabaseLibraryIsListedUnderItsDatabaseName) {
    const std::string library = WorkCopy("library.lia");
    Start();
    TTestDriver driver;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Importing Y-ZAN Libraries");
        f.SetText("ComboBox_OutputLibType", "DBLib (CSV Backend)");
        StepTo(f, "Schematic Component Naming Format");
        EXPECT_EQ(f.Text("Label_SCHName").rfind("The importer is set to import Y-ZAN libraries as database libraries.", 0), 0u);
        StepTo(f, "Output Database Libraries");
        EXPECT_EQ(f.Command("nodes", "TreeList_IntLib"),
                  "library.DbLib\n" + library + "\nlibrary.SchLib\nlibrary.PcbLib\nlibrary.CSV\n");
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(RunImporterDialog("YZANLibPath0=" + library), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.ModalRuns().size(), 1u);
}

// Imported as a database library, a library goes into the free documents:
// its folder holds the library and the log, and no package.
TEST_F(BastionWizard, ADatabaseLibraryIsImportedIntoTheFreeDocuments) {
    const std::string library = WorkCopy("library.lia");
    Start();
    TTestDriver driver;
    std::vector<std::string> boxes;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Importing Y-ZAN Libraries");
        f.SetText("ComboBox_OutputLibType", "DBLib (CSV Backend)");
        TakeShownBoxes();
        StepTo(f, "Finish");
        boxes = TakeShownBoxes();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(RunImporterDialog("YZANLibPath0=" + library), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string folder = work_ + "Imported library.lia/";
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"library.LOG", "library.PcbLib"}));
    const std::string log = ReadFile(folder + "library.LOG");
    EXPECT_FALSE(Contains(log, "Error")) << log;
}

TEST_F(BastionWizard, DesignsInTwoFoldersLeaveTheOutputDirectoryToTheUser) {
    const std::string a = WorkCopy("bastion/board.pcb", "a/board.pcb"), b = WorkCopy("bastion/board.pcb", "b/other.pcb");
    Start();
    TTestDriver driver;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Output PCB Projects");
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.SetText("DirEdit_ProjectDir", work_ + "nowhere");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.SetText("DirEdit_ProjectDir", work_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "board.PrjPcb\n" + a + "\nboard.PcbDoc\nother.PrjPcb\n" + b + "\nother.PcbDoc\n");
        // Back asks first: No keeps the page and the folder, Yes goes back.
        TakeShownBoxes();
        {
            TAnswerNo no;
            f.Click("Button_Back");
        }
        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), work_);
        f.Click("Button_Back");
        EXPECT_EQ(f.Text("CaptionLabel"), "Current Layer Mappings");
        EXPECT_EQ(TakeShownBoxes(),
                  (std::vector<std::string>(2, "Confirm: Project settings, including output directory path, will be "
                                               "reset.\r\nDo you wish to continue?")));
        // Entering the page again starts it afresh.
        f.Step();
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "");
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(RunImporterDialog("YZANFilePath0=" + a + "|YZANFilePath1=" + b), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
}

TEST_F(BastionWizard, AFileThatFailsIsReportedAndTheOthersAreImported) {
    AddSchematicLoader();
    const std::string board = WorkCopy("bastion/board.pcb"), broken = work_ + "broken.sch";
    WriteFile(broken, "a damaged schematic\n");
    Start();
    TTestDriver driver;
    std::vector<std::string> boxes;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Importing Y-ZAN Libraries");
        TakeShownBoxes();
        f.Step();  // the analysis: one file fails, the other is analysed
        EXPECT_EQ(f.Text("CaptionLabel"), "PCB Footprint Naming Format");
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_TRUE(f.Enabled(button)) << button;
        StepTo(f, "Output PCB Projects");
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "board.PrjPcb\n" + board + "\nboard.PcbDoc\nbroken.PrjPcb\n" + broken + "\nbroken.SchDoc\n");
        f.Step();  // the import: the same
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        boxes = TakeShownBoxes();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(RunImporterDialog("YZANFilePath0=" + broken + "|YZANFilePath1=" + board), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Y-ZAN Import Wizard: These files could not be analysed:\r\n" + broken + ": ", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1].rfind("Y-ZAN Import Wizard: These files could not be imported:\r\n" + broken + ": ", 0), 0u) << boxes[1];
    const std::string log = ReadFile(work_ + "Imported broken.PrjPcb/broken.LOG");
    EXPECT_TRUE(Contains(log, "Section : Document - " + broken + "\r\n")) << log;
    EXPECT_TRUE(Contains(log, "The import of " + broken + " failed: ")) << log;
    // The good design was imported all the same.
    EXPECT_TRUE(Exists(work_ + "Imported board.PrjPcb/board.PcbDoc"));
    EXPECT_TRUE(Exists(work_ + "Imported board.PrjPcb/board.LOG"));
}

TEST_F(BastionWizard, TheProcessListsTheNumberedFilesAndShowsNothingWhenNoneWasTaken) {
    const std::string first = WorkCopy("bastion/board.pcb", "first.pcb"), third = WorkCopy("bastion/board.pcb", "third.pcb");
    const std::string nets = WorkCopy("bastion/nets.net");
    Start();
    {
        // Numbers 0 and 2: the series stops at the missing 1. Names ignore case.
        TTestDriver driver;
        driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
            f.Step();
            EXPECT_EQ(f.Command("nodes", "TreeList_YZANDesign"), first + "\n");
            f.Click("Button_Cancel");
        });
        EXPECT_EQ(RunImporterDialog("yzanfilepath0=" + first + "|YZANFilePath2=" + third), S_OK);
        ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        EXPECT_EQ(driver.ModalRuns().size(), 1u);
    }
    {
        // Only files the wizard refuses: the refusals, and no wizard.
        TTestDriver driver;
        TakeShownBoxes();
        EXPECT_EQ(RunImporterDialog("YZANFilePath0=" + nets + "|YZANLibPath0=" + first), S_OK);
        EXPECT_TRUE(driver.ModalRuns().empty());
        EXPECT_EQ(TakeShownBoxes(), (std::vector<std::string>{
                                        "Y-ZAN Import Wizard: Design file '" + nets +
                                            "' not recognized.\r\nPlease select Y-ZAN PCB or schematic files.",
                                        "Y-ZAN Import Wizard: Library file '" + first +
                                            "' not recognized.\r\nPlease select Y-ZAN library files."}));
    }
    {
        // No files named: the empty wizard.
        TTestDriver driver;
        driver.QueueModalResult("TImportOptionsFormPcb", mrCancel);
        EXPECT_EQ(RunImporterDialog(""), S_OK);
        EXPECT_EQ(driver.ModalRuns().size(), 1u);
    }
}

TEST_F(BastionWizard, TheControllerOpensTheWizardWithTheFileOnItsPage) {
    const std::string board = WorkCopy("bastion/board.pcb"), library = WorkCopy("library.lia");
    const std::string nets = WorkCopy("bastion/nets.net");
    IImporterController& c = Start();
    TTestDriver driver;
    std::vector<std::string> lists;
    for (int i = 0; i < 2; ++i)
        driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
            EXPECT_EQ(f.Text("CaptionLabel"), "Welcome");
            lists.push_back(f.Command("nodes", "TreeList_YZANDesign") + "|" + f.Command("nodes", "TreeList_YZANLib"));
            f.Click("Button_Cancel");
        });
    for (const std::string& file : {board, library, nets}) EXPECT_EQ(c.ImportFile(AnsiToWide(file)), S_OK) << file;
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // The netlist is nothing the wizard takes: it is not shown.
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    EXPECT_EQ(lists, (std::vector<std::string>{board + "\n|", "|" + library + "\n"}));
}

// The controller classifies a file by the file object the server makes, so
// with the schematic loader a schematic is a Y-ZAN schematic it can import.
TEST_P(BastionWizardSchematic, WithTheSchematicLoaderTheControllerKnowsSchematics) {
    AddSchematicLoader();
    WriteSchematic(work_ + "amp.SCH");
    WriteSchematic(work_ + "Other.sch");
    const std::string board = WorkCopy("bastion/board.pcb"), nets = WorkCopy("bastion/nets.net");
    IImporterController& c = Start();
    const struct {
        std::string file, kind;
        bool can;
    } cases[] = {
        {work_ + "amp.SCH", "YZAN16_SCH", true},
        {work_ + "Other.sch", "YZAN16_SCH", true},  // the extension's case is ignored
        {board, "YZAN16_PCB", true},
        {nets, "", true},  // no kind, taken so that its refusal says what it is
    };
    for (const auto& k : cases) {
        WideString kind;
        bool can = !k.can;
        EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(k.file), kind), S_OK) << k.file;
        EXPECT_EQ(c.CanImportFile(AnsiToWide(k.file), can), S_OK) << k.file;
        EXPECT_EQ(WideToAnsiString(kind), k.kind) << k.file;
        EXPECT_EQ(can, k.can) << k.file;
    }
    TTestDriver driver;
    std::string designs;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        designs = f.Command("nodes", "TreeList_YZANDesign");
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "amp.SCH")), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(designs, work_ + "amp.SCH\n");
}

using quorintest::DragNode;

// The wizard's project page built in this program over Bastion's server.
TEST_P(BastionWizardSchematic, DesignsAreGroupedIntoProjectsAndRegroupedByMenuAndDragging) {
    AddSchematicLoader();
    const std::string amp = work_ + "amp.sch", tuner = work_ + "tuner.sch";
    WriteSchematic(amp);
    WriteSchematic(tuner);
    const std::string ampMain = WorkCopy("bastion/board.pcb", "amp_main.pcb"), psu = WorkCopy("bastion/board.pcb", "psu.pcb"),
                      psuAux = WorkCopy("bastion/board.pcb", "psu_aux.pcb");
    Start();
    std::unique_ptr<TImportOptionsFormPcb> form(CreateYZANWizardForm(0));
    for (const std::string& design : {psuAux, amp, psu, ampMain, tuner}) ASSERT_TRUE(form->AddDesignFile(design)) << design;
    TdxTreeList* tree = form->TreeList_Project;
    const std::string ampNodes = amp + "\n" + SheetDocument("amp") + "\n", ampMainNodes = ampMain + "\namp_main.PcbDoc\n";
    const std::string psuNodes = psu + "\npsu.PcbDoc\n", psuAuxNodes = psuAux + "\npsu_aux.PcbDoc\n";
    const std::string tunerNodes = tuner + "\n" + SheetDocument("tuner") + "\n";
    TTestDriver driver;
    std::vector<std::string> trees, names;
    bool renameOffered = true;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Output PCB Projects");
        // The schematics first, then each board with the first project whose name begins its own.
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // With Ctrl a board is copied into another project.
        DragNode(tree, psu, "tuner.PrjPcb", true);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // Refused: a file of that name is there already; a second schematic; Ctrl onto its own project.
        DragNode(tree, psu, "tuner.PrjPcb", false);
        DragNode(tree, tuner, "amp.PrjPcb", false);
        DragNode(tree, ampMain, "amp.PrjPcb", true);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // Within its own project a file is only reordered; onto another it moves.
        DragNode(tree, amp, ampMain, false);
        DragNode(tree, psuAux, "amp.PrjPcb", false);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // Over a file node the menu offers no renaming.
        f.Choose("TreeList_Project", ampMain);
        driver.QueuePopupChoice("");
        f.Click("Button_ProjectMenu");
        renameOffered = form->MenuItem_RenameProject->Enabled();
        // A new project, then a design added to it from the menu.
        driver.QueueModal("", [&](TFormDriver& d) {
            names.push_back(d.Text());
            d.SetText("Edit_Project", "Extra");
            d.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Create Project");
        f.Click("Button_ProjectMenu");
        driver.QueueModal("", [&](TFormDriver& chooser) {
            names.push_back(chooser.Text());
            chooser.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Add Designs to Project");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // Reset gives the default structure back.
        driver.QueuePopupChoice("Reset Structure to Default");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_FALSE(renameOffered);
    EXPECT_EQ(names, (std::vector<std::string>{"Create Project", "Choose Y-ZAN Files"}));
    const std::string defaults =
        "amp.PrjPcb\n" + ampNodes + ampMainNodes + "psu.PrjPcb\n" + psuNodes + psuAuxNodes + "tuner.PrjPcb\n" + tunerNodes;
    const std::string copied = "amp.PrjPcb\n" + ampNodes + ampMainNodes + "psu.PrjPcb\n" + psuNodes + psuAuxNodes +
                               "tuner.PrjPcb\n" + tunerNodes + psuNodes;
    ASSERT_EQ(trees.size(), 6u);
    EXPECT_EQ(trees[0], defaults);
    EXPECT_EQ(trees[1], copied);
    EXPECT_EQ(trees[2], copied);
    EXPECT_EQ(trees[3], "amp.PrjPcb\n" + ampMainNodes + ampNodes + psuAuxNodes + "psu.PrjPcb\n" + psuNodes +
                            "tuner.PrjPcb\n" + tunerNodes + psuNodes);
    // The first design offered (the chooser's first row) joins the new project.
    EXPECT_EQ(trees[4].substr(trees[3].size()), "Extra.PrjPcb\n" + ampNodes);
    EXPECT_EQ(trees[5], defaults);
    // The model holds copies: each project's files, by name.
    yzanwizard::TProjectManager& projects = form->State().Projects;
    ASSERT_EQ(projects.GetCount(), 3);
    EXPECT_EQ(projects.GetProject(0)->Files.CommaText(), amp + "," + ampMain);
    EXPECT_NE(yzanwizard::ObjectOfFile(projects.GetProject(0)->GetFile(0).get()), form->State().DesignFiles.Objects(0));
}

TEST_P(BastionWizardSchematic, SchematicsOfOneNameInTwoFoldersGetNumberedProjects) {
    AddSchematicLoader();
    for (const char* folder : {"x", "y"}) {
        fs::create_directories(work_ + folder);
        WriteSchematic(work_ + folder + "/top.sch");
    }
    Start();
    TYZANWizardState state;
    AnsiString warning;
    for (const char* folder : {"y", "x"}) ASSERT_TRUE(state.AddDesignFile(work_ + folder + "/top.sch", warning));
    state.BuildProjects();
    EXPECT_EQ(state.ProjectOutputDirectory, "");
    ASSERT_EQ(state.Projects.GetCount(), 2);
    EXPECT_EQ(state.Projects.GetProject(0)->Name, "top (1).PrjPcb");
    EXPECT_EQ(state.Projects.GetProject(1)->Name, "top.PrjPcb");
    EXPECT_EQ(state.Projects.GetProject(1)->Files.Strings(0), work_ + "x/top.sch");
    // A project takes one schematic only, and no file twice.
    yzanwizard::TProject* project = state.Projects.GetProject(1);
    EXPECT_FALSE(project->CanAddFile(state.DesignFile(1).get()));
    EXPECT_FALSE(project->CanAddFile(state.DesignFile(0).get()));
    EXPECT_TRUE(state.Projects.RenameProject("top.PrjPcb", "A.PrjPcb"));
    EXPECT_FALSE(state.Projects.RenameProject("A.PrjPcb", "TOP (1).PrjPcb"));
    EXPECT_EQ(state.Projects.GetProject(0)->Name, "A.PrjPcb");
    EXPECT_EQ(state.Projects.MakeUniqueProjectName("top"), "top.PrjPcb");
}

// The naming page built in this program: the examples follow the pattern's
// controls, and the grids and trees show a cell's whole text as the hint.
TEST_F(BastionWizard, TheFootprintExamplesFollowThePatternAndCellsGiveTheirTextAsHint) {
    const std::string library = WorkCopy("library.lia");
    Start();
    std::unique_ptr<TImportOptionsFormPcb> form(CreateYZANWizardForm(1));
    ASSERT_TRUE(form->AddLibraryFile(library));
    TTestDriver driver;
    std::vector<std::string> names;
    std::string hint;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "PCB Footprint Naming Format");
        TdxTreeList* grid = form->Grid_PCBNameExample;
        ASSERT_EQ(grid->Count(), 3);
        names.push_back(grid->Items(2)->Strings(3));
        f.SetText("ComboBox_PCBNameFooter", "-");
        names.push_back(grid->Items(2)->Strings(3));
        f.SetText("ComboBox_PCBYZANName3", "None");
        names.push_back(grid->Items(2)->Strings(3));
        // The rows keep their help texts.
        grid->SetFocusedNode(grid->Items(1));
        names.push_back(f.Text("Label_PCBNameHelp").substr(0, 50));
        const TRect cell = grid->CellRect(grid->Items(2), grid->Columns(3));
        headless::MouseMove(grid->Handle(), cell.Left + 5, (cell.Top + cell.Bottom) / 2);
        headless::PumpMessages();
        hint = grid->Hint();
        // The two pages that move on by themselves, as their work left them.
        for (const auto& [page, name] : {std::pair{TYZANWizardPage::Analyze, "wizard-analyze.png"},
                                         std::pair{TYZANWizardPage::Output, "wizard-output.png"}}) {
            form->PageControl_Wizard->SetActivePage(form->Sheets[static_cast<int>(page)]);
            form->Wizard_YZAN->UpdateButtons();
            EXPECT_TRUE(SaveControlImage(form.get(), kPictures + name)) << name;
        }
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(names, (std::vector<std::string>{"DIP8_1_OPAMP(Primary)", "DIP8_1_OPAMP(Primary-", "DIP8_1_OPAMP(-",
                                               "This is an example of a partially optimized footpr"}));
    EXPECT_EQ(hint, "DIP8_1_OPAMP(-");
}

// Every page as the user sees it: no text cut off beside a button, no
// control lying over another.
TEST_F(BastionWizard, NoPageCutsATextOrCoversAControl) {
    Start();
    std::unique_ptr<TImportOptionsFormPcb> form(CreateYZANWizardForm(1));
    // The progress pages as a run fills them: a long path, and the three
    // lines a status handler writes.
    const AnsiString path = "/home/engineer/projects/" + AnsiString(60, 'x') + "/boards/main_board_revision_c.pcb";
    const AnsiString status = "Importing main_board_revision_c.pcb\n\rAdd Components\n\rU12";
    for (TLabel* label : {form->Label_AnalyzeFile, form->Label_OutputFile}) {
        wizardui::SetPathCaption(label, path);  // as the run shows a file
        EXPECT_NE(label->Caption().find("..."), std::string::npos) << label->Caption();
        EXPECT_TRUE(label->Caption().ends_with("/main_board_revision_c.pcb")) << label->Caption();
    }
    for (TLabel* label : {form->Label_AnalyzeStatus, form->Label_OutputStatus}) label->SetCaption(status);
    form->Label_OutputProject->SetCaption("main_board_revision_c.PrjPcb");
    std::vector<std::string> faults;
    for (int i = 0; i < cYZANWizardPageCount; ++i) {
        form->PageControl_Wizard->SetActivePage(form->Sheets[i]);
        for (const std::string& fault : LayoutFaults(form.get()))
            faults.push_back(std::string(form->Sheets[i]->Name()) + ": " + fault);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A run whose projects the user regrouped: the design goes into a project
// of the user's own, the emptied default project makes nothing, and the
// library goes to the folder chosen for it. Read back from the saved files.
TEST_F(BastionWizard, ARegroupedRunImportsIntoTheUsersProjectAndFolders) {
    const std::string board = WorkCopy("bastion/board.pcb"), library = WorkCopy("library.lia");
    const std::string libraries = root_ + "libraries/";
    fs::create_directories(libraries);
    Start();
    TTestDriver driver;
    std::vector<std::string> trees;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        StepTo(f, "Output PCB Projects");
        // A project of the user's own, the board added to it from the menu.
        driver.QueueModal("TProjectNameFormPcb", [](TFormDriver& d) {
            d.SetText("Edit_Project", "Mine");
            d.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Create Project");
        f.Click("Button_ProjectMenu");
        f.Choose("TreeList_Project", "Mine.PrjPcb");
        driver.QueueModal("TChooseFilesFormPcb", [](TFormDriver& chooser) { chooser.Click("Button_Ok"); });
        driver.QueuePopupChoice("Add Designs to Project");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // ... and taken out of its default project.
        f.Choose("TreeList_Project", board);
        driver.QueuePopupChoice("Remove Selected Designs");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.SavePng("", kPictures + "wizard-regrouped-projects.png");
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Output Integrated Libraries");
        f.SetText("DirEdit_IntLib", libraries);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        f.Click("Button_Finish");
    });
    EXPECT_EQ(RunImporterDialog("YZANFilePath0=" + board + "|YZANLibPath0=" + library), S_OK);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(trees.size(), 2u);
    const std::string boardNodes = board + "\nboard.PcbDoc\n";
    EXPECT_EQ(trees[0], "board.PrjPcb\n" + boardNodes + "Mine.PrjPcb\n" + boardNodes);
    EXPECT_EQ(trees[1], "board.PrjPcb\nMine.PrjPcb\n" + boardNodes);

    const std::string mine = work_ + "Imported Mine.PrjPcb/";
    EXPECT_EQ(Entries(mine), (std::vector<std::string>{"Mine.LOG", "Mine.PrjPcb", "board.PcbDoc"}));
    EXPECT_FALSE(Exists(work_ + "Imported board.PrjPcb"));
    const Outcome project = Quorin({"dump", mine + "Mine.PrjPcb"});
    for (const char* document : {"board.PcbDoc", "Mine.LOG"})
        EXPECT_TRUE(Contains(project.out, document)) << document << " in " << project.out;
    EXPECT_TRUE(Contains(ReadFile(mine + "Mine.LOG"), "Section : Document - " + board + "\r\n"));
    // The library in a folder of its own under the chosen one, and nowhere else.
    const std::vector<std::string> made = Entries(libraries);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].rfind("Imported library", 0), 0u) << made[0];
    EXPECT_TRUE(Exists(libraries + made[0] + "/library.PcbLib"));
    EXPECT_TRUE(Exists(libraries + made[0] + "/library.LOG"));
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"Imported Mine.PrjPcb", "board.pcb", "library.lia"}));
}

// The plug-in's options take the wizard's choices only when the import
// runs: a run cancelled on the library page leaves them as they were (and
// going back from that page asks first), a finished run leaves the choices.
TEST_F(BastionWizard, TheChosenOptionsReachThePluginOnlyWhenTheImportRuns) {
    const std::string board = WorkCopy("bastion/board.pcb"), library = WorkCopy("library.lia");
    Start();
    TYZANWizardOptions before;
    ReadPluginOptions(before);
    ASSERT_NE(before.Importer.Footer, "]");
    ASSERT_FALSE(before.Report.LogAllEvents);
    std::vector<std::string> boxes;
    for (const bool finish : {false, true}) {
        TTestDriver driver;
        driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
            StepTo(f, "PCB Footprint Naming Format");
            // The controls start from the plug-in's options.
            EXPECT_EQ(f.Text("ComboBox_PCBNameFooter"), before.Importer.Footer);
            f.SetText("ComboBox_PCBNameFooter", "]");
            StepTo(f, "Reporting Options");
            f.Click("CheckBox_LogAllEvents");
            StepTo(f, "Output Integrated Libraries");
            if (finish) {
                f.Step();
                EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
                f.Click("Button_Finish");
                return;
            }
            TakeShownBoxes();
            {
                TAnswerNo no;
                f.Click("Button_Back");
            }
            boxes = TakeShownBoxes();
            EXPECT_EQ(f.Text("CaptionLabel"), "Output Integrated Libraries");
            f.Click("Button_Cancel");
        });
        EXPECT_EQ(RunImporterDialog("YZANFilePath0=" + board + "|YZANLibPath0=" + library), S_OK);
        ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        TYZANWizardOptions now;
        ReadPluginOptions(now);
        EXPECT_EQ(now.Importer.Footer, finish ? AnsiString("]") : before.Importer.Footer) << finish;
        EXPECT_EQ(now.Report.LogAllEvents, finish) << finish;
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Confirm: Library settings, including output directory path, will be "
                                               "reset.\r\nDo you wish to continue?"}));
    EXPECT_TRUE(Exists(work_ + "Imported board.PrjPcb/board.PcbDoc"));
}

}  // namespace
