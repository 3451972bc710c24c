// The Allegro import wizard as a user drives it: through Rampart.IWZ loaded
// from a host's System folder, page by page in both modes with a PNG of each,
// into the same board `quorin import` writes; and, built in this program, the
// design list's refusals, the page moves, the layer-mapping page, the output
// project page, binary boards through the fake extract tool, and a run that
// keeps Cancel, closing and a second analysis out while the tool runs.
#include <gtest/gtest.h>

#include <signal.h>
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
#include "WizardControls.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"
#include "XPExtEdits.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxDBGrid.h"
#include "dxTL.h"
#include "RealData.h"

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
    QUORIN_NEED_REALDATA(kRealFile);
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
    // The same log, its section named by the file's path on both roads.
    EXPECT_EQ(ReadFile(out + "Imported padstack_test.PrjPcb/padstack_test.LOG"), log);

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

// The form made here, for the tests that reach its controls.
std::unique_ptr<TImporterWizardFormAllegro> NewForm(int32_t mode) {
    std::unique_ptr<TImporterWizardFormAllegro> form(CreateAllegroWizardForm(mode));
    form->AfterConstruction();
    return form;
}

TEST_F(RampartWizard, TheDesignListRefusesWhatItCannotTakeAndSaysSoOnce) {
    StartInProcess();
    const std::string a = WorkCopy("board.alg"), b = WorkCopy("board_lf.alg", "second.alg");
    WriteFile(work_ + "notes.alg", "not an extract\n");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(1);
    ClearShownMessageBoxes();
    TTestDriver driver;
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        f.Step();
        EXPECT_FALSE(f.Enabled("Button_Next"));
        // An unrecognised file: only its own warning.
        driver.QueueFileDialog({work_ + "notes.alg"});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Allegro Import Wizard: Allegro design file '" + work_ +
                                                             "notes.alg' not recognized, or version is too old."});
        EXPECT_FALSE(f.Enabled("Button_Next"));
        driver.QueueFileDialog({b, a});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), b + "\n" + a + "\n");  // in the order added
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // Both listed already: one box for the two.
        driver.QueueFileDialog({a, b});
        f.Click("Button_DesignAdd");
        const std::vector<std::string> boxes = TakeShownBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(Contains(boxes[0], ": All the selected files have already been added to the list.")) << boxes[0];
        // Removing a row frees its design.
        f.Choose("Grid_Design", b);
        f.Click("Button_DesignRemove");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), a + "\n");
        EXPECT_EQ(form->GetDesignCount(), 1);
        // Back from the design page goes to the welcome page in mode 1.
        f.Step("Button_Back");
        EXPECT_EQ(PageCaption(f), "Welcome");
        f.Step();
        // The analysis moves on; Back from the reporting page skips it.
        f.Step();
        EXPECT_EQ(PageCaption(f), "Reporting Options");
        f.Step("Button_Back");
        EXPECT_EQ(PageCaption(f), "Importing Allegro Designs");
        f.Step();
        EXPECT_EQ(PageCaption(f), "Reporting Options");
        // Leaving the mapping and project pages backwards asks first; No
        // keeps the page.
        f.Step();
        f.Step();
        EXPECT_EQ(PageCaption(f), "Current PCB Layer Mappings");
        {
            TAnswerNo no;
            f.Step("Button_Back");
        }
        EXPECT_EQ(PageCaption(f), "Current PCB Layer Mappings");
        f.Step();
        {
            TAnswerNo no;
            f.Step("Button_Back");
        }
        EXPECT_EQ(PageCaption(f), "Output PCB Projects");
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.ModalRuns().front().Result, mrCancel);
    std::vector<std::string> confirmations;
    for (const ShownMessageBox& box : ShownMessageBoxes()) confirmations.push_back(box.request.text);
    EXPECT_EQ(confirmations, (std::vector<std::string>{
                                 "Individual settings will be reset.\r\nDo you wish to continue?",
                                 "Project settings, including output directory path, will be reset.\r\nDo you wish to continue?"}));
    // Cancelled: nothing imported.
    EXPECT_FALSE(Exists(work_ + "Imported board.PrjPcb"));
    // The analysis page was entered twice (once after Back).
    EXPECT_EQ(form->AnalysisRuns, 2);
}

// The mapping page of one analysed extract: two rows set to the empty layer
// and then to Mechanical 2 from the menu, the unmapped label following; a
// saved mapping file read back into the design.
TEST_F(RampartWizard, TheMappingPageSetsSelectionsAndSavesAndLoadsMappingFiles) {
    StartInProcess();
    const std::string a = WorkCopy("board.alg");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
    TAllegroPCBFile* design = form->AddDesign(a);
    ASSERT_NE(design, nullptr);
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    design->Analyze(status.get());
    ASSERT_TRUE(design->AnalyzeSucceeded);
    TLayerMappingFrameAllegro* frame = form->fLayerMappingFrame;
    frame->LoadFromFiles(form->Designs);
    TAllegroLayerMap& map = *design->LayerMap;
    ASSERT_GE(map.Count(), 3);
    auto unmapped = [&] {
        int n = 0;
        for (int i = 0; i < map.Count(); ++i) {
            int32_t layer = 0;
            map.GetMappingObject(i)->GetLayer(layer);
            if (IsNoLayer(LayerFromInteger(layer))) ++n;
        }
        return n;
    };
    auto label = [](int n) {
        return n == 0 ? std::string("All layers are mapped.")
                      : n == 1 ? std::string("1 layer is not mapped.") : std::to_string(n) + " layers are not mapped.";
    };
    const int before = unmapped();
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before));
    // The rows: a group row per design, a data row per mapping in map order,
    // with the type text of the map (leading blank kept).
    // Setting a layer rebuilds the rows, so they are looked up again after it.
    auto dataRows = [&] {
        std::vector<TdxTreeListNode*> found;
        for (TdxTreeListNode* n = frame->Grid_Mapping->TopNode(); n; n = n->GetNext())
            if (!n->HasChildren()) found.push_back(n);
        return found;
    };
    std::vector<TdxTreeListNode*> rows = dataRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(map.Count()));
    for (size_t i = 0; i < rows.size(); ++i) {
        ISourceLayerMapping* mapping = frame->MappingOfNode(rows[i]);
        ASSERT_NE(mapping, nullptr);
        uint8_t type = 0;
        mapping->GetLayerType(type);
        EXPECT_EQ(rows[i]->Values(frame->Col_MappingLayerType), AllegroLayerTypeName(type));
        EXPECT_EQ(rows[i]->Values(frame->Col_MappingFilePath), a);
    }
    // Two mapped rows chosen and set from the menu.
    std::vector<size_t> mappedAt;
    for (size_t i = 0; i < rows.size(); ++i) {
        int32_t layer = 0;
        frame->MappingOfNode(rows[i])->GetLayer(layer);
        if (!IsNoLayer(LayerFromInteger(layer)) && mappedAt.size() < 2) mappedAt.push_back(i);
    }
    ASSERT_EQ(mappedAt.size(), 2u);
    std::vector<TdxTreeListNode*> mapped;
    auto findMapped = [&] {
        rows = dataRows();
        mapped.clear();
        for (size_t i : mappedAt) mapped.push_back(rows.at(i));
    };
    findMapped();
    frame->Grid_Mapping->ClearSelection();
    for (TdxTreeListNode* row : mapped) row->SetSelected(true);
    auto item = [&](TMenuItem* under, const std::string& caption) -> TMenuItem* {
        for (int i = 0; i < under->Count(); ++i)
            if (under->Items(i)->Caption() == caption) return under->Items(i);
        ADD_FAILURE() << "no item " << caption;
        return nullptr;
    };
    const std::string none = std::string(LayerToString(TV7_Layer()));
    frame->MItem_SetLayerClick(item(frame->MItem_OtherLayers, none));
    EXPECT_EQ(unmapped(), before + 2);
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before + 2));
    findMapped();
    for (TdxTreeListNode* row : mapped) {
        row->SetSelected(true);
    }
    const std::string mech2 = std::string(LayerToString(Mechanical2));
    frame->MItem_SetLayerClick(item(frame->MItem_MechanicalLayers, mech2));
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before));
    findMapped();
    std::vector<std::string> names;
    for (TdxTreeListNode* row : rows) {
        int32_t layer = 0;
        frame->MappingOfNode(row)->GetLayer(layer);
        if (std::find(mapped.begin(), mapped.end(), row) != mapped.end()) {
            EXPECT_EQ(LayerFromInteger(layer), Mechanical2);
            EXPECT_EQ(row->Values(frame->Col_MappingPCBLayer), mech2);
            names.push_back(std::string(row->Values(frame->Col_MappingLayerName)));
        }
    }
    // An item of another menu is not a layer item.
    frame->MItem_SetLayerClick(frame->MItem_Load);
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before));

    // Save: the chooser takes exactly one design, then the save dialog.
    TTestDriver driver;
    const std::string ini = work_ + "mapping.Ini";
    auto pickDesign = [&](TFormDriver& d) {
        d.Choose("Grid_Files", a);
        d.Click("Button_Ok");
    };
    driver.QueueModal("Choose File to Save Layer Mapping", pickDesign);
    driver.QueueFileDialog({ini});
    frame->MItem_SaveClick();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    {
        TMemIniFile saved(ini);
        ASSERT_TRUE(saved.SectionExists("LayerMap")) << ReadFile(ini);
        bool found = false;
        for (int i = 0; saved.ValueExists("LayerMap", "LayerName" + IntToStr(i)); ++i)
            if (saved.ReadString("LayerMap", "LayerName" + IntToStr(i), "") == names[0]) {
                EXPECT_EQ(StringToLayerById(saved.ReadString("LayerMap", "PCBLayer" + IntToStr(i), "")), Mechanical2);
                found = true;
            }
        EXPECT_TRUE(found) << ReadFile(ini);
    }
    // Cancel in the chooser saves nothing.
    fs::remove(ini);
    driver.QueueModalResult("Choose File to Save Layer Mapping", mrCancel);
    frame->MItem_SaveClick();
    EXPECT_FALSE(Exists(ini));
    driver.QueueModal("Choose File to Save Layer Mapping", pickDesign);
    driver.QueueFileDialog({ini});
    frame->MItem_SaveClick();

    // Load: the rows changed since come back from the file.
    findMapped();
    for (TdxTreeListNode* row : mapped) row->SetSelected(true);
    frame->MItem_SetLayerClick(item(frame->MItem_OtherLayers, none));
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before + 2));
    driver.QueueFileDialog({ini});
    driver.QueueModal("Choose Files to Override Layer Mapping", pickDesign);
    frame->MItem_LoadClick();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before));
    EXPECT_EQ(unmapped(), before);

    // Edited in place: the row's text becomes the mapping's layer (the
    // load refilled the grid: its rows are new).
    TdxTreeListNode* row = frame->Grid_Mapping->TopNode();
    while (row && row->HasChildren()) row = row->GetNext();
    ASSERT_NE(row, nullptr);
    int32_t edited = -1;
    ISourceLayerMapping* edit = frame->MappingOfNode(row);
    ASSERT_NE(edit, nullptr);
    edit->GetLayer(edited);
    ASSERT_FALSE(IsNoLayer(LayerFromInteger(edited))) << "the first row is mapped (it was loaded)";
    row->SetValues(frame->Col_MappingPCBLayer, LayerToString(TV7_Layer()));
    // The edit refills the grid: the row is gone, its mapping stays.
    frame->Grid_MappingEdited(row);
    row = nullptr;
    edit->GetLayer(edited);
    EXPECT_TRUE(IsNoLayer(LayerFromInteger(edited)));
    EXPECT_EQ(unmapped(), before + 1);
    EXPECT_EQ(frame->Label_UnmappedLayers->Caption(), label(before + 1));

    // Two designs: one group row each, by path, descending.
    const std::string b = WorkCopy("board_lf.alg", "other.alg");
    TAllegroPCBFile* second = form->AddDesign(b);
    ASSERT_NE(second, nullptr);
    second->Analyze(status.get());
    frame->LoadFromFiles(form->Designs);
    std::vector<std::string> groups;
    for (TdxTreeListNode* n = frame->Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (n->HasChildren()) groups.push_back(std::string(n->Values(frame->Col_MappingFilePath)));
    EXPECT_EQ(groups, (std::vector<std::string>{b, a}));
    EXPECT_EQ(frame->MemData_Mapping->RecordCount(), map.Count() + second->LayerMap->Count());
    // The chooser's rows: ".brd" and ".alg" show the one Allegro icon.
    const int icon = GetDocumentIconIndex("Allegro_PCB");
    EXPECT_GE(icon, 0);
    for (const char* name : {"x.brd", "x.BRD", "y.alg", "y.Alg"}) EXPECT_EQ(GetFileIconIndex(name), icon) << name;
    EXPECT_NE(GetFileIconIndex("notes.txt"), icon);
    TStringList none2;
    frame->LoadFromFiles(none2);
}

// Walks a wizard made here from the design page to the project page.
void ToProjectPage(TFormDriver& f) {
    for (int i = 0; i < 8 && PageCaption(f) != "Output PCB Projects"; ++i) f.Step();
    ASSERT_EQ(PageCaption(f), "Output PCB Projects");
}

TEST_F(RampartWizard, TheOutputPageGroupsByBaseNameAndWantsAnExistingFolder) {
    StartInProcess();
    const std::string board = WorkCopy("board.alg"), rev2 = WorkCopy("board_lf.alg", "board_rev2.alg");
    const std::string other = WorkCopy("board_lf.alg", "elsewhere/panel.alg");
    struct Case {
        std::vector<std::string> designs;
        std::string tree;       // the project tree after the page is entered
        std::string directory;  // the proposed output folder
    } const cases[] = {
        {{board, rev2},
         "board.PrjPcb\n" + board + "\nboard.PcbDoc\n" + rev2 + "\nboard_rev2.PcbDoc\n",
         work_},
        {{board, other},
         "board.PrjPcb\n" + board + "\nboard.PcbDoc\npanel.PrjPcb\n" + other + "\npanel.PcbDoc\n",
         ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
        for (const std::string& d : c.designs) ASSERT_NE(form->AddDesign(d), nullptr) << d;
        TTestDriver driver;
        driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
            ToProjectPage(f);
            EXPECT_EQ(f.Command("nodes", "TreeList_Project"), c.tree);
            EXPECT_EQ(f.Text("DirEdit_ProjectDir"), c.directory);
            EXPECT_EQ(f.Enabled("Button_Next"), !c.directory.empty());
            if (c.directory.empty()) {
                f.SetText("DirEdit_ProjectDir", root_ + "no such folder");
                EXPECT_FALSE(f.Enabled("Button_Next"));
                f.SetText("DirEdit_ProjectDir", root_);
                EXPECT_TRUE(f.Enabled("Button_Next"));
            }
            // Every project removed: nothing to import, Next off.
            form->TreeList_Project->SelectAll();
            form->MenuItem_ProjectRemoveClick();
            EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "");
            EXPECT_FALSE(f.Enabled("Button_Next"));
            // The default structure comes back from the menu.
            form->MenuItem_ReorganizeClick();
            EXPECT_EQ(f.Command("nodes", "TreeList_Project"), c.tree);
            f.Click("Button_Cancel");
        });
        form->ShowModal();
        ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    }
}

// The project menu and dragging: a project of the user's own takes a design
// by menu and by a Ctrl drag (a copy), a design is refused where it is
// already, and the emptied default project makes nothing on import.
TEST_F(RampartWizard, ProjectsAreMadeRenamedAndFilledAsTheUserArrangesThem) {
    StartInProcess();
    const std::string a = WorkCopy("board.alg", "a.alg"), ab = WorkCopy("board_lf.alg", "ab.alg");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
    ASSERT_NE(form->AddDesign(a), nullptr);
    ASSERT_NE(form->AddDesign(ab), nullptr);
    TTestDriver driver;
    ClearShownMessageBoxes();
    auto nodeOf = [&](const std::string& text) -> TdxTreeListNode* {
        for (TdxTreeListNode* n = form->TreeList_Project->TopNode(); n; n = n->GetNext())
            if (n->Strings(0) == text) return n;
        ADD_FAILURE() << "no node " << text;
        return nullptr;
    };
    auto menuAt = [&](const std::string& text) {
        const TRect r = form->TreeList_Project->CellRect(nodeOf(text), form->TreeList_Project->Columns(0));
        form->ProjectMenuPoint = TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        ToProjectPage(f);
        // ab.alg begins with the base of a.alg: one project.
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "a.PrjPcb\n" + a + "\na.PcbDoc\n" + ab + "\nab.PcbDoc\n");
        // Within its project a drop only moves the row.
        form->DropDesign(nodeOf(ab), nodeOf(a), false);
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "a.PrjPcb\n" + ab + "\nab.PcbDoc\n" + a + "\na.PcbDoc\n");
        form->DropDesign(nodeOf(ab), nodeOf(a), false);
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "a.PrjPcb\n" + a + "\na.PcbDoc\n" + ab + "\nab.PcbDoc\n");
        driver.QueueModal("Create Project", [](TFormDriver& d) {
            d.SetText("Edit_Project", "Mine");
            d.Click("Button_Ok");
        });
        form->MenuItem_ProjectAddClick();
        driver.QueueModal("Rename Project", [](TFormDriver& d) {
            d.SetText("Edit_Project", "Ours");
            d.Click("Button_Ok");
        });
        menuAt("Mine.PrjPcb");
        form->MenuItem_ProjectRenameClick();
        // By menu: both are offered, a.alg is chosen.
        menuAt("Ours.PrjPcb");
        driver.QueueModal("Choose Allegro Files", [&](TFormDriver& d) {
            EXPECT_EQ(d.Command("nodes", "Grid_Files"), a + "\n" + ab + "\n");
            d.Choose("Grid_Files", a);
            d.Click("Button_Ok");
        });
        form->MenuItem_ProjectAddFileClick();
        // A drag of a.alg onto its new project again is refused (it is
        // there); a Ctrl drag of ab.alg copies it.
        TdxTreeListNode* inOurs = nodeOf("Ours.PrjPcb")->GetFirstChild();
        ASSERT_NE(inOurs, nullptr);
        EXPECT_EQ(form->DropTarget(nodeOf(a), nodeOf("Ours.PrjPcb"), true), nullptr);
        form->DropDesign(nodeOf(ab), nodeOf("Ours.PrjPcb"), true);
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "a.PrjPcb\n" + a + "\na.PcbDoc\n" + ab + "\nab.PcbDoc\nOurs.PrjPcb\n" + a + "\na.PcbDoc\n" + ab +
                      "\nab.PcbDoc\n");
        // A plain drag moves: a.alg leaves the default project for a new one.
        driver.QueueModal("Create Project", [](TFormDriver& d) {
            d.SetText("Edit_Project", "Spare");
            d.Click("Button_Ok");
        });
        form->MenuItem_ProjectAddClick();
        form->DropDesign(nodeOf(a), nodeOf("Spare.PrjPcb"), false);
        // The rest of the default project removed by the menu.
        form->TreeList_Project->ClearSelection();
        nodeOf(ab)->SetSelected(true);
        form->MenuItem_ProjectRemoveFileClick();
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "a.PrjPcb\nOurs.PrjPcb\n" + a + "\na.PcbDoc\n" + ab +
                                                               "\nab.PcbDoc\nSpare.PrjPcb\n" + a + "\na.PcbDoc\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Step();
        EXPECT_EQ(PageCaption(f), "Finish");
        f.Click("Button_Finish");
    });
    form->ShowModal();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
    // The emptied project made nothing; the user's hold their boards.
    EXPECT_FALSE(Exists(work_ + "Imported a.PrjPcb"));
    EXPECT_EQ(Entries(work_ + "Imported Spare.PrjPcb/"),
              (std::vector<std::string>{"Spare.LOG", "Spare.PrjPcb", "a.PcbDoc"}));
    EXPECT_EQ(Entries(work_ + "Imported Ours.PrjPcb/"),
              (std::vector<std::string>{"Ours.LOG", "Ours.PrjPcb", "a.PcbDoc", "ab.PcbDoc"}));
    EXPECT_EQ(Sections(ReadFile(work_ + "Imported Ours.PrjPcb/Ours.LOG")),
              (std::vector<std::string>{"Document - " + a, "Load Messages", "Import Messages", "Document - " + ab,
                                        "Load Messages", "Import Messages"}));
}

// The PCB options of the wizard reach the translation: with auto-generated
// cut-outs off, the void of a net's pour is not imported, the other is.
TEST_F(RampartWizard, ThePcbOptionsChosenReachTheImport) {
    AddCommandLine();
    StartInProcess();
    std::string text = ReadFile(Fixture("objects.alg"));
    for (size_t at = text.find("!5 3 0!"); at != std::string::npos; at = text.find("!5 3 0!", at + 1)) {
        const size_t mark = text.find("!Void!!", at);
        text.replace(mark, 7, "!Void!GND!");
    }
    WriteFile(work_ + "pours.alg", text);
    for (bool autoCutouts : {true, false}) {
        std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
        ASSERT_NE(form->AddDesign(work_ + "pours.alg"), nullptr);
        TTestDriver driver;
        driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
            for (int i = 0; i < 8 && PageCaption(f) != "Default PCB Specific Options"; ++i) f.Step();
            if (!autoCutouts) f.Click("Xb_ImportAutoCutouts");
            ToProjectPage(f);
            f.Step();
            f.Click("Button_Finish");
        });
        form->ShowModal();
        ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        EXPECT_EQ(AllegroImporterPreferences->ImportAutoCutouts, autoCutouts);
        const std::string folder = work_ + (autoCutouts ? "Imported pours.PrjPcb/" : "Imported (1) pours.PrjPcb/");
        const Outcome dump = Quorin({"dump", folder + "pours.PcbDoc"});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        int cutouts = 0;
        for (size_t at = dump.out.find("RegionKind=1\n"); at != std::string::npos;
             at = dump.out.find("RegionKind=1\n", at + 1))
            ++cutouts;
        EXPECT_EQ(cutouts, autoCutouts ? 2 : 1) << dump.out;
    }
}

TEST_F(RampartWizard, ABinaryBoardIsExtractedOnTheAnalysisPage) {
    StartInProcess();
    UseFakeExtractTool();
    const std::string board = Board(work_ + "boards/panel.brd");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
    ASSERT_NE(form->AddDesign(board), nullptr);
    TTestDriver driver;
    ClearShownMessageBoxes();
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        f.Step();
        EXPECT_EQ(PageCaption(f), "Reporting Options");
        for (int i = 0; i < 2; ++i) f.Step();
        EXPECT_EQ(PageCaption(f), "Current PCB Layer Mappings");
        EXPECT_GT(form->fLayerMappingFrame->MemData_Mapping->RecordCount(), 0);
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
    EXPECT_EQ(ExtractCalls(), 8);  // one run per view
    EXPECT_EQ(form->Progress_AnalyzeAll->Position(), 1);
    EXPECT_EQ(form->Progress_AnalyzeAll->Max(), 1);
}

// Without the extract tool the installation box shows once, the analysis
// stops at that board and only Cancel is left; Cancel closes the wizard and
// nothing was written beside the boards.
TEST_F(RampartWizard, WithoutTheExtractToolTheAnalysisStopsAndOnlyCancelIsLeft) {
    StartInProcess();
    UseNoExtractTool();
    const std::string first = Board(work_ + "boards/first.brd"), second = Board(work_ + "boards/second.brd");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
    ASSERT_NE(form->AddDesign(first), nullptr);
    ASSERT_NE(form->AddDesign(second), nullptr);
    TTestDriver driver;
    ClearShownMessageBoxes();
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        f.Step();
        EXPECT_EQ(PageCaption(f), "Analyzing Files");
        EXPECT_TRUE(f.Enabled("Button_Cancel"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Finish"}) EXPECT_FALSE(f.Enabled(button)) << button;
        EXPECT_EQ(f.Text("Label_AnalyzeFile"), first);
        f.SavePng("", kPictures + "no-extract-tool.png");
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.ModalRuns().front().Result, mrCancel);
    const std::vector<std::string> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Contains(boxes[0], "includes the location of extracta.exe.")) << boxes[0];
    auto* firstDesign = static_cast<TAllegroPCBFile*>(form->Designs.Objects(form->Designs.IndexOf(first)));
    auto* secondDesign = static_cast<TAllegroPCBFile*>(form->Designs.Objects(form->Designs.IndexOf(second)));
    EXPECT_FALSE(firstDesign->AnalyzeSucceeded);
    EXPECT_FALSE(secondDesign->Analyzed);
    EXPECT_EQ(form->Progress_AnalyzeAll->Position(), 0);
    EXPECT_EQ(Entries(work_ + "boards/"), (std::vector<std::string>{"first.brd", "second.brd"}));
}

// What the wizard saw while the tool ran (the timer fires in the wait loop's
// message pump).
struct TDuringRun {
    bool seen = false;
    bool anyButtonOn = false;
    std::string statusAtTimeout;
    int stepAtTimeout = -1;
    int stepMax = -1;
};
TDuringRun* gDuringRun = nullptr;
TImporterWizardFormAllegro* gRunningForm = nullptr;

// While the tool runs (and is left to time out): a click on Cancel, a
// second analysis message and closing the window are all ignored; the run
// ends with the time-out box, its page keeps the status of the step that
// timed out, and Cancel closes the wizard afterwards.
TEST_F(RampartWizard, CancelCloseAndASecondAnalysisAreIgnoredWhileTheToolRuns) {
    StartInProcess();
    UseFakeExtractTool("sleep");
    SetExtractTimeLimit(1500);
    const std::string board = Board(work_ + "boards/slow.brd");
    std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(0);
    ASSERT_NE(form->AddDesign(board), nullptr);
    TDuringRun during;
    gDuringRun = &during;
    gRunningForm = form.get();
    // A message posted right after the analysis message, when the analysis
    // page is entered: it arrives within the wait loop's message pump, as a
    // user's clicks would.
    constexpr UINT kPoke = WM_USER + 77;
    HWND poker = AllocateHWnd([&](TMessage& m) {
        if (m.Msg != kPoke || !form->Running()) return;
        during.seen = true;
        TXPWizard* w = form->Wizard_Importer;
        for (TControl* b : std::initializer_list<TControl*>{w->CancelButton(), w->BackButton(), w->NextButton(),
                                                            w->FinishButton()})
            during.anyButtonOn = during.anyButtonOn || b->Enabled();
        if (w->OnCancelClick) w->OnCancelClick(w);
        PostMessage(form->Handle(), cAllegroAnalyseMessage, 0, 0);
        form->Close();
    });
    const TPageChangedEvent pageChanged = form->Wizard_Importer->OnPageChanged;
    form->Wizard_Importer->OnPageChanged = [&, pageChanged](void* sender, int oldPage, int newPage) {
        pageChanged(sender, oldPage, newPage);
        if (form->CurrentPage() == TAllegroWizardPage::Analyze) PostMessage(poker, kPoke, 0, 0);
    };
    MessageBoxHook previous = SetMessageBoxHook([](const MessageBoxRequest& r) {
        if (gDuringRun && gRunningForm && Contains(r.text, "timed out")) {
            gDuringRun->statusAtTimeout = std::string(gRunningForm->Label_AnalyzeStatus->Caption());
            gDuringRun->stepAtTimeout = gRunningForm->Progress_AnalyzeStep->Position();
            gDuringRun->stepMax = gRunningForm->Progress_AnalyzeStep->Max();
        }
        return -1;
    });
    TTestDriver driver;
    ClearShownMessageBoxes();
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        f.Step();
        // The run is over: still on its page, only Cancel on.
        EXPECT_EQ(PageCaption(f), "Analyzing Files");
        EXPECT_TRUE(f.Enabled("Button_Cancel"));
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    DeallocateHWnd(poker);
    SetMessageBoxHook(previous);
    gDuringRun = nullptr;
    gRunningForm = nullptr;
    const uint32_t left = LastTimedOutExtractProcess();
    ASSERT_NE(left, 0u);
    EXPECT_EQ(::kill(static_cast<pid_t>(left), SIGKILL), 0);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns().front().Result, mrCancel);
    EXPECT_TRUE(during.seen);
    EXPECT_FALSE(during.anyButtonOn);
    EXPECT_EQ(form->AnalysisRuns, 1);
    EXPECT_EQ(ExtractCalls(), 1);
    EXPECT_TRUE(Contains(during.statusAtTimeout, "Extracting board data.")) << during.statusAtTimeout;
    // The first of the eight runs.
    EXPECT_GT(during.stepAtTimeout, 0);
    EXPECT_EQ(during.stepAtTimeout * 8, during.stepMax);
    const std::vector<std::string> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Contains(boxes[0], " extracta.exe has timed out, unable to continue translation.")) << boxes[0];
}

// Every page as the user sees it in both modes (a PNG of each, the progress
// pages as a run fills them): no text cut off, no control over another.
TEST_F(RampartWizard, NoPageCutsATextOrCoversAControl) {
    StartInProcess();
    for (int32_t mode : {0, 1}) {
        std::unique_ptr<TImporterWizardFormAllegro> form = NewForm(mode);
        const AnsiString path = "/home/engineer/projects/" + AnsiString(60, 'x') + "/boards/main_board_revision_c.brd";
        for (TLabel* label : {form->Label_AnalyzeFile, form->Label_OutputFile}) wizardui::SetPathCaption(label, path);
        for (TLabel* label : {form->Label_AnalyzeStatus, form->Label_OutputStatus})
            label->SetCaption("Extracting data from binary file into intermediate ASCII files.\n\rExtracting symbol "
                              "definitions data.\n\rU12");
        form->Label_OutputProject->SetCaption("main_board_revision_c.PrjPcb");
        std::vector<std::string> faults;
        for (int i = 0; i < cAllegroWizardPageCount; ++i) {
            if (!form->Sheets[i]) continue;  // no welcome page in mode 0
            form->Pages->SetActivePage(form->Sheets[i]);
            const std::string name = std::string(form->Sheets[i]->Name());
            const std::string picture = kPictures + "page-mode" + std::to_string(mode) + "-" + name + ".png";
            EXPECT_TRUE(SaveControlImage(form.get(), picture)) << picture;
            for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(name + ": " + fault);
        }
        EXPECT_EQ(faults, std::vector<std::string>{}) << "mode " << mode;
    }
}
// From the Import Wizard chooser: the Allegro row hands over to the wizard,
// which opens without its welcome page, the caption strip on its first page.
TEST_F(RampartWizard, TheImportWizardChooserOpensTheAllegroWizard) {
    AddCommandLine();
    host::Host& h = StartHost();
    TTestDriver driver;
    driver.QueueModal("TAtriumForm", [&](TFormDriver& f) {
        f.Click("Button_Next");
        EXPECT_TRUE(Contains(std::string(f.Command("nodes", "Grid_Importer")), "Allegro Design Files\n"))
            << f.Command("nodes", "Grid_Importer");
        f.Choose("Grid_Importer", "Allegro Design Files");
        f.Click("Button_Next");
    });
    std::string firstCaption;
    bool captionShown = false, backOn = true;
    driver.QueueModal("Allegro Import Wizard", [&](TFormDriver& f) {
        firstCaption = std::string(f.Text("CaptionLabel"));
        captionShown = f.Visible("CaptionPanel");
        backOn = f.Enabled("Button_Back");
        f.Click("Button_Cancel");
    });
    char parameters[256] = "";
    EXPECT_EQ(h.RunProcess("Atrium:RunAtriumDialog", parameters, sizeof parameters), S_OK);
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(firstCaption, "Importing Allegro Designs");
    EXPECT_TRUE(captionShown);
    EXPECT_FALSE(backOn);
}

}  // namespace
