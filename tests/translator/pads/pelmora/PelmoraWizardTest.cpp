// The PADS import wizard, headless in a host started by the test: a whole
// run on the real board opened through the controller (a PNG and a layout
// check of each page), the same board as `quorin import` writes, a second
// run into "Imported (1) ...", the pages a file list needs, the refusals of
// the file lists, the mapping rows, the default projects, and the importer
// registry's way to the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DynLib.h"
#include "ImporterController.h"
#include "LayoutFaults.h"
#include "LogReport.h"
#include "PadsController.h"
#include "PadsDocIcons.h"
#include "PadsImporterIntf.h"
#include "PadsImporterPreferences.h"
#include "PadsLoad.h"
#include "PadsWizardForm.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "TestDriver.h"
#include "WinMessageBox.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"
#include "road/PadsRoad.h"
#include "road/PadsRoadDump.h"

namespace {

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/pelmora-wizard/";
const std::string kRealBoard = std::string(QUORIN_REALDATA_DIR) + "/pads_pcb/TMS1mmX19CarrierPADS9.5.asc";

std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

class PelmoraWizard : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (std::filesystem::temp_directory_path() / ("pelmora-wizard-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System/Buttons");
        std::filesystem::create_directories(root_ + "work");
        std::filesystem::create_directories(kPictures);
        for (const char* lib : {"QelPcb.dll", "Sch.dll", "Buttons/PADSPCB.bmp", "Buttons/PADSSCH.bmp"})
            std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + lib, root_ + "install/System/" + lib);
        std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        padsroad::StartHost(root_ + "install/", root_ + "home/");
        InitPelmoraObjectManager();
        StartPadsDocIcons();
        work_ = root_ + "work/";
    }
    void TearDown() override {
        StopPadsDocIcons();
        FinalizePelmoraObjectManager();
        padsroad::StopHost();
        std::filesystem::remove_all(root_);
    }
    std::string Fixture(const std::string& name) const { return std::string(QUORIN_FIXTURES_DIR) + "/pads/" + name; }
    std::string Copy(const std::string& from, const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(work_ + name).parent_path());
        std::filesystem::copy_file(from, work_ + name, std::filesystem::copy_options::overwrite_existing);
        return work_ + name;
    }
    quorintest::QuorinRun Quorin(std::vector<std::string> args) const {
        return quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, std::move(args));
    }

    std::string root_, work_;
};

// The dump of a saved board without the lines that name where it lies.
std::string BoardDump(const quorintest::QuorinRun& run) {
    std::string out;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PCB document ", 0) != 0) out += line + "\n";
    return out;
}

TEST_F(PelmoraWizard, TheRealBoardRunsThroughEveryPageIntoTheBoardTheFileRoadWrites) {
    if (!std::filesystem::exists(kRealBoard)) GTEST_SKIP() << "no real data";
    const std::string board = Copy(kRealBoard, "TMS1mmX19CarrierPADS9.5.asc");
    TTestDriver driver;
    std::vector<std::string> visited, faults;
    auto page = [&](TFormDriver& f) {
        auto* form = static_cast<TImporterWizardFormPads*>(TWinControl::FindControl(f.Window()));
        const std::string sheet(form->Pages->ActivePage()->Name());
        visited.push_back(sheet);
        f.SavePng("", kPictures + "run-" + std::to_string(visited.size()) + "-" + sheet + ".png");
        for (const std::string& fault : quorintest::LayoutFaults(form)) faults.push_back(sheet + ": " + fault);
    };
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "PADS Import Wizard");
        EXPECT_EQ(f.Text("Label_StartTitle"), "PADS Import Wizard");
        EXPECT_FALSE(f.Enabled("Button_Back"));
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing PADS Designs");
        EXPECT_EQ(f.Command("nodes", "Tree_Design"), board + "\n");
        page(f);
        f.Step();
        page(f);
        f.Step();  // the analysis, which moves on by itself
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Default Options");
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Default PCB Specific Options");
        EXPECT_EQ(f.Text("Edit_PullBack"), "10mil");
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Current PCB and PCB Library Options");
        EXPECT_EQ(f.Command("nodes", "Tree_PCBMapping"), board + "\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        EXPECT_EQ(f.Command("nodes", "Tree_Project"),
                  "TMS1mmX19CarrierPADS9.5.PrjPcb\n" + board + "\nTMS1mmX19CarrierPADS9.5.PcbDoc\n");
        EXPECT_EQ(f.Text("Edit_ProjectDirectory"), work_);
        page(f);
        f.Step();  // the library page is passed over; the import moves on by itself
        EXPECT_EQ(f.Text("Label_FinishTitle"), "PADS Import Wizard is complete");
        page(f);
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.Click("Button_Finish");
    });
    ComPtr<TImporterController_PADS> controller(new TImporterController_PADS);
    ASSERT_EQ(controller->ImportFile(AnsiToWide(board)), S_OK);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(visited, (std::vector<std::string>{"Sheet_Start", "Sheet_Design", "Sheet_Library", "Sheet_Report",
                                                 "Sheet_PCBOption", "Sheet_PCBBoardOption", "Sheet_PCBMapping",
                                                 "Sheet_Project", "Sheet_Finish"}));
    const std::string folder = work_ + "Imported TMS1mmX19CarrierPADS9.5.PrjPcb/";
    for (const char* name : {"TMS1mmX19CarrierPADS9.5.PcbDoc", "TMS1mmX19CarrierPADS9.5.PrjPcb",
                             "TMS1mmX19CarrierPADS9.5.LOG"})
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    const std::string log = quorintest::ReadWholeFile(folder + "TMS1mmX19CarrierPADS9.5.LOG");
    EXPECT_NE(log.find("Section : Document - " + board), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("Section : Import Messages"), std::string::npos);

    // The file road with the same (default) options writes the same board.
    std::filesystem::create_directories(root_ + "out");
    const quorintest::QuorinRun run = Quorin({"import", board, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const quorintest::QuorinRun wizard = Quorin({"dump", folder + "TMS1mmX19CarrierPADS9.5.PcbDoc"});
    const quorintest::QuorinRun road =
        Quorin({"dump", root_ + "out/Imported TMS1mmX19CarrierPADS9.5.PrjPcb/TMS1mmX19CarrierPADS9.5.PcbDoc"});
    ASSERT_EQ(wizard.exitCode, 0) << wizard.err;
    EXPECT_EQ(padsroad::RecordsOf(padsroad::ParseDump(wizard.out), "Component").size(), 373u);
    EXPECT_TRUE(BoardDump(wizard) == BoardDump(road)) << "the wizard's board differs from the file road's";

    // A second run into the same folder writes beside the first.
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        for (int guard = 0; guard < 12 && f.Enabled("Button_Next"); ++guard) f.Step();
        f.Click("Button_Finish");
    });
    ASSERT_EQ(controller->ImportFile(AnsiToWide(board)), S_OK);
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported (1) TMS1mmX19CarrierPADS9.5.PrjPcb/TMS1mmX19CarrierPADS9.5.PcbDoc"));
}

TEST_F(PelmoraWizard, TheFilesListedDecideThePagesInBothDirections) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    const std::string logic = Copy(Fixture("logic_design_v2005_0.txt"), "logic.txt");
    const std::string cae = Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    using P = TPadsWizardPage;
    const struct {
        std::vector<std::string> designs, libraries;
        std::vector<P> skipped;
    } cases[] = {
        {{board}, {}, {P::IntLib}},
        {{logic}, {}, {P::PCBOption, P::PCBBoardOption, P::PCBMapping, P::IntLib}},
        {{}, {cae}, {P::PCBOption, P::PCBBoardOption, P::PCBMapping, P::Project, P::IntLib}},
    };
    for (const auto& c : cases) {
        TPadsWizardState state;
        AnsiString warning;
        for (const std::string& d : c.designs) ASSERT_TRUE(state.AddDesignFile(d, warning)) << d;
        for (const std::string& l : c.libraries) ASSERT_TRUE(state.AddLibraryFile(l, warning)) << l;
        std::vector<P> skipped;
        for (int p = 0; p < cPadsWizardPageCount; ++p)
            if (state.IsPageSkipped(static_cast<P>(p))) skipped.push_back(static_cast<P>(p));
        EXPECT_EQ(skipped, c.skipped) << c.designs.size() << " designs, " << c.libraries.size() << " libraries";
    }
    // In the form: mode 0 has no welcome page, and only Logic designs go
    // from the report page to the projects and back.
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    EXPECT_EQ(form->Sheets[0], nullptr);
    ASSERT_TRUE(form->AddDesignFile(logic));
    TTestDriver driver;
    std::vector<std::string> captions;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        captions.push_back(f.Text("CaptionLabel"));
        for (int i = 0; i < 3; ++i) {
            f.Step();
            captions.push_back(f.Text("CaptionLabel"));
        }
        f.Click("Button_Back");
        captions.push_back(f.Text("CaptionLabel"));
        f.Click("Button_Cancel");
    });
    {
        // Leaving the project page backwards is confirmed.
        SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrYes : -1; });
        EXPECT_EQ(form->ShowModal(), mrCancel);
        SetMessageBoxHook(nullptr);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing PADS Designs", "Importing PADS Libraries",
                                                  "Reporting Options", "Output PCB Projects", "Reporting Options"}));
}

TEST_F(PelmoraWizard, TheListsRefuseOtherFilesAndSayWhenAllWereListed) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    const std::string other = Copy(Fixture("not_a_pads_file.asc"), "other.asc");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    ClearShownMessageBoxes();
    ASSERT_TRUE(form->AddDesignFile(board));
    TTestDriver driver;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Warning: All the selected files have already been added to the list."});
        driver.QueueFileDialog({board, other});
        f.Click("Button_AddDesign");
        const std::vector<std::string> boxes = TakeShownBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rfind("PADS Import Wizard: Design file '" + other + "' not recognized.\n\rPlease try", 0), 0u) << boxes[0];
        EXPECT_EQ(boxes[1], "Warning: All the selected files have already been added to the list.");
        EXPECT_EQ(f.Command("nodes", "Tree_Design"), board + "\n");
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // A decal library is no design; a board no library.
    AnsiString warning;
    TPadsWizardState state;
    EXPECT_FALSE(state.AddLibraryFile(board, warning));
    EXPECT_EQ(warning, "Library file '" + board + "' not recognized.");
    EXPECT_FALSE(state.AddDesignFile(Copy(Fixture("decal_library_v4.d"), "lib.d"), warning));
    EXPECT_EQ(warning.rfind("Design file '", 0), 0u);
}

TEST_F(PelmoraWizard, AnUnmappedLayerMarksTheRowAndHoldsNext) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    TPadsWizardState state;
    AnsiString warning;
    TPADSFile* file = state.AddDesignFile(board, warning);
    ASSERT_TRUE(file);
    TStringList problems;
    state.Analyse(nullptr, nullptr, nullptr, problems);
    ASSERT_GT(file->LayerTable.size(), 3u);
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board);
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
    const TV7_Layer kept = file->LayerTable[2];
    file->LayerTable[2] = TV7_Layer{};
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board + " (1 Layer Unmapped)");
    EXPECT_FALSE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
    file->LayerTable[3] = TV7_Layer{};
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board + " (2 Layers Unmapped)");
    // Entry 0 is never counted.
    file->LayerTable[0] = TV7_Layer{};
    EXPECT_EQ(TPadsWizardState::UnmappedLayerCount(*file), 2);
    file->LayerTable[2] = kept;
    file->LayerTable[3] = kept;
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
}

TEST_F(PelmoraWizard, DesignsOfOneNameGoIntoOneProjectAndEachImportKeepsItsOwnDocument) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    TPadsWizardState state;
    AnsiString warning;
    for (const char* name : {"board.asc", "boardx.asc", "a/same.asc", "b/same.asc"})
        ASSERT_TRUE(state.AddDesignFile(Copy(parts, name), warning)) << name;
    ASSERT_TRUE(state.AddDesignFile(Copy(Fixture("logic_design_v2005_0.txt"), "board.txt"), warning));
    state.BuildProjects();
    // Files of two folders: no common output folder, and Next waits for one.
    EXPECT_EQ(state.ProjectOutputDirectory, "");
    EXPECT_FALSE(state.IsNextAllowed(TPadsWizardPage::Project));
    std::vector<std::string> structure;
    for (int p = 0; p < state.Projects.GetProjectCount(); ++p) {
        TProject* project = state.Projects.GetProject(p);
        std::string line = project->Name + ":";
        for (int f = 0; f < project->GetFileCount(); ++f) line += " " + ExtractFileName(project->GetFile(f)->FileName);
        structure.push_back(line);
    }
    EXPECT_EQ(structure, (std::vector<std::string>{"board.PrjPcb: board.asc board.txt boardx.asc",
                                                   "same.PrjPcb: same.asc same.asc"}));
    state.ProjectOutputDirectory = work_;
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::Project));
    TLogReportOption log;
    TStringList problems;
    state.ExecuteImport(log, nullptr, nullptr, {}, problems);
    EXPECT_EQ(problems.Count(), 0) << problems.Text();
    // The second board of the name gets a name of its own, and the log says so.
    const std::string same = work_ + "Imported same.PrjPcb/";
    EXPECT_TRUE(std::filesystem::exists(same + "same.PcbDoc"));
    EXPECT_TRUE(std::filesystem::exists(same + "same_1.PcbDoc"));
    EXPECT_NE(quorintest::ReadWholeFile(same + "same.LOG").find("the import writes same_1.PcbDoc"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported board.PrjPcb/board.PcbDoc"));
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported board.PrjPcb/boardx.PcbDoc"));
}

// A file whose import raises is logged in its own section; the others run.
class TFailingBoard : public TPADSPCBFile {
public:
    using TPADSPCBFile::TPADSPCBFile;
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the board cannot be read");
    }
};

TEST_F(PelmoraWizard, AFailingFileIsLoggedInItsSectionAndTheOthersStillImport) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    TPadsWizardState state;
    AnsiString warning;
    ASSERT_TRUE(state.AddDesignFile(Copy(parts, "board.asc"), warning));
    const std::string broken = Copy(parts, "board_broken.asc");
    state.DesignFiles.AddObject(broken, new TFailingBoard(broken));
    state.BuildProjects();
    ASSERT_EQ(state.Projects.GetProjectCount(), 1);
    TLogReportOption log;
    TStringList problems;
    state.ExecuteImport(log, nullptr, nullptr, {}, problems);
    ASSERT_EQ(problems.Count(), 1);
    EXPECT_EQ(problems.Strings(0), broken + ": the board cannot be read");
    const std::string folder = work_ + "Imported board.PrjPcb/";
    EXPECT_TRUE(std::filesystem::exists(folder + "board.PcbDoc"));
    const std::string text = quorintest::ReadWholeFile(folder + "board.LOG");
    EXPECT_NE(text.find("The import of " + broken + " failed: the board cannot be read"), std::string::npos) << text;
}

TEST_F(PelmoraWizard, LengthsShowAsTheDialogsShowThem) {
    const struct {
        int32_t value;
        bool imperial;
        const char* text;
    } cases[] = {{100000, true, "10mil"}, {100000, false, "0.254mm"}, {12345, true, "1.235mil"},
                 {0, true, "0mil"},       {-254000, false, "-0.64516mm"}, {10000000, false, "25.4mm"}};
    for (const auto& c : cases) EXPECT_EQ(PadsLengthText(c.value, c.imperial), c.text) << c.value;
}

}  // namespace
