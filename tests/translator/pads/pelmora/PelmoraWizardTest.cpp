// The PADS import wizard, headless in a host started by the test: a whole
// run on the real board opened through the controller (a PNG and a layout
// check of each page), the same board as `quorin import` writes, a second
// run into "Imported (1) ...", the pages a file list needs, the refusals of
// the file lists, the mapping rows, the default projects, and the importer
// registry's way to the controller.
#include <gtest/gtest.h>

#include "ChildProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "DynLib.h"
#include "ImporterController.h"
#include "LayoutFaults.h"
#include "LogReport.h"
#include "PadsController.h"
#include "PadsDocIcons.h"
#include "PadsImporterIntf.h"
#include "PadsImporterPreferences.h"
#include "PadsLoad.h"
#include "PadsLogicFile.h"
#include "PadsModel.h"
#include "PadsTranslateDialog.h"
#include "PadsWizardForm.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_PcbBinding.h"
#include "PadsTranslator.h"
#include "RT_ClientServerInterface.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WinMessageBox.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"
#include "Graphics.h"
#include "ImgList.h"
#include "road/PadsRoad.h"
#include "road/PadsRoadDump.h"
#include "RealData.h"

namespace {

// This folder lies outside root_, so the pictures are still there for a person to look at after
// TearDown has removed the test's own folder. The trailing slash matters, because file names are
// appended directly.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/pelmora-wizard/";
// These twelve names are the check-off list of the mending test at the end of its run.
// Sheet_Analyze and Sheet_Output are among them although a normal run does not stop on them, so
// that test has to activate both by hand.
constexpr const char* kEverySheet[] = {"Sheet_Start",       "Sheet_Design",         "Sheet_Library",
                                       "Sheet_Analyze",     "Sheet_Report",         "Sheet_PCBOption",
                                       "Sheet_PCBBoardOption", "Sheet_PCBMapping",  "Sheet_Project",
                                       "Sheet_IntLib",      "Sheet_Output",         "Sheet_Finish"};
const std::string kRealBoard = std::string(QUORIN_REALDATA_DIR) + "/pads_pcb/TMS1mmX19CarrierPADS9.5.asc";

// Taking also clears, so a second call reports just the boxes shown since the first. Each entry
// reads caption, colon, text, for example "Error: Duplicated project name.", and the expected
// strings in the tests are written in that form.
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Each test gets a fresh install folder, a started host and an empty work folder. Tests build
// their inputs with Copy into work_, so what the wizard writes beside a design lands there too and
// goes away with root_.
class PelmoraWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        // Tests of one process share the path, so leftovers of a run that ended early are removed
        // before anything is created.
        root_ = (std::filesystem::temp_directory_path() / ("pelmora-wizard-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System/Buttons");
        std::filesystem::create_directories(root_ + "work");
        std::filesystem::create_directories(kPictures);
        // The install folder is filled before StartHost gets its path. copy_file creates no
        // directories, which is why System/Buttons had to be made first for the two bitmaps.
        for (const char* lib : {"QelPcb.dll", "Sch.dll", "Buttons/PADSPCB.bmp", "Buttons/PADSSCH.bmp"})
            std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + lib, root_ + "install/System/" + lib);
        std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        // The host comes first, then the object manager, then the icons, which are loaded from the
        // install folder's button bitmaps. TearDown undoes the three in the opposite order, and
        // RegistryChecks repeats the whole sequence.
        padsroad::StartHost(root_ + "install/", root_ + "home/");
        InitPelmoraObjectManager();
        StartPadsDocIcons();
        work_ = root_ + "work/";
    }
    // Everything started in SetUp is stopped last-started first, and the folder is removed only
    // once the host that was given its paths has stopped.
    void TearDown() override {
        StopPadsDocIcons();
        FinalizePelmoraObjectManager();
        padsroad::StopHost();
        std::filesystem::remove_all(root_);
    }
    std::string Fixture(const std::string& name) const { return std::string(QUORIN_FIXTURES_DIR) + "/pads/" + name; }
    // The name may contain a folder, as in "a/same.asc", so the parent is created first. An
    // existing copy is overwritten. The returned full path is the very text the wizard shows in
    // its trees and logs, so tests compare against it directly.
    std::string Copy(const std::string& from, const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(work_ + name).parent_path());
        std::filesystem::copy_file(from, work_ + name, std::filesystem::copy_options::overwrite_existing);
        return work_ + name;
    }
    // The program runs on its own with the real system folder's parent as its first argument, not
    // the reduced install folder of the test. Callers read exitCode, out and err from the result.
    quorintest::QuorinRun Quorin(std::vector<std::string> args) const {
        return quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, std::move(args));
    }

    // It is a member because it needs root_ and restarts what SetUp started. It returns void
    // because the ASSERT macros leave the function with a plain return.
    void RegistryChecks();

    // Both end in a slash and are joined to names without a separator.
    std::string root_, work_;
};

// The dump of a saved board without the lines that name where it lies.
std::string BoardDump(const quorintest::QuorinRun& run) {
    std::string out;
    std::istringstream in(run.out);
    // Searching backwards from position 0 can match only at the start of the line, so rfind here
    // is a prefix test. Two boards saved in different folders then compare equal if their contents
    // do.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PCB document ", 0) != 0) out += line + "\n";
    return out;
}

// The script is queued before ImportFile is called, because the wizard runs modally inside that
// call. By the time ImportFile returns, visited and faults have been filled, and the checks after
// it read them.
TEST_F(PelmoraWizard, TheRealBoardRunsThroughEveryPageIntoTheBoardTheFileRoadWrites) {
    QUORIN_NEED_REALDATA(kRealBoard);
    const std::string board = Copy(kRealBoard, "TMS1mmX19CarrierPADS9.5.asc");
    TTestDriver driver;
    std::vector<std::string> visited, faults;
    // The cast relies on the driver handing this script the window of the class it was queued for.
    // The running number in the picture name keeps the files in visiting order, for example
    // "run-1-Sheet_Start.png".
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
        // The "nodes" command gives one tree node per line, each ended by a line break, so a tree
        // holding one design is its path plus "\n".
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
        // A bare path here means that no layer is unmapped; otherwise the row would carry a count
        // such as " (1 Layer Unmapped)" and Next would be disabled.
        EXPECT_EQ(f.Command("nodes", "Tree_PCBMapping"), board + "\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        page(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // Three rows are expected for one board: the project, the design by its full path, and the
        // document to be written for it, by name alone.
        EXPECT_EQ(f.Command("nodes", "Tree_Project"),
                  "TMS1mmX19CarrierPADS9.5.PrjPcb\n" + board + "\nTMS1mmX19CarrierPADS9.5.PcbDoc\n");
        // With all designs in one folder, that folder is proposed for the output. Designs from two
        // folders leave it empty, as a later test shows.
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
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Nine of the twelve sheets appear. Sheet_Analyze and Sheet_Output move on within a single
    // Step, before page() can record them, and Sheet_IntLib is passed over because no library is
    // listed.
    EXPECT_EQ(visited, (std::vector<std::string>{"Sheet_Start", "Sheet_Design", "Sheet_Library", "Sheet_Report",
                                                 "Sheet_PCBOption", "Sheet_PCBBoardOption", "Sheet_PCBMapping",
                                                 "Sheet_Project", "Sheet_Finish"}));
    const std::string folder = work_ + "Imported TMS1mmX19CarrierPADS9.5.PrjPcb/";
    for (const char* name : {"TMS1mmX19CarrierPADS9.5.PcbDoc", "TMS1mmX19CarrierPADS9.5.PrjPcb",
                             "TMS1mmX19CarrierPADS9.5.LOG"})
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    // The whole log is searched, but a failure prints just its first 400 characters.
    const std::string log = quorintest::ReadWholeFile(folder + "TMS1mmX19CarrierPADS9.5.LOG");
    EXPECT_NE(log.find("Section : Document - " + board), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("Section : Import Messages"), std::string::npos);

    // The file road with the same (default) options writes the same board.
    std::filesystem::create_directories(root_ + "out");
    // The file road gets an output folder of its own, because it names its project folder just as
    // the wizard does and both results are needed side by side.
    const quorintest::QuorinRun run = Quorin({"import", board, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const quorintest::QuorinRun wizard = Quorin({"dump", folder + "TMS1mmX19CarrierPADS9.5.PcbDoc"});
    const quorintest::QuorinRun road =
        Quorin({"dump", root_ + "out/Imported TMS1mmX19CarrierPADS9.5.PrjPcb/TMS1mmX19CarrierPADS9.5.PcbDoc"});
    ASSERT_EQ(wizard.exitCode, 0) << wizard.err;
    // A fixed count of 373 components shows that the comparison below is made on a filled board
    // and not on two equally empty dumps.
    EXPECT_EQ(padsroad::RecordsOf(padsroad::ParseDump(wizard.out), "Component").size(), 373u);
    // Comparing inside EXPECT_TRUE keeps a failure to one sentence; EXPECT_EQ would print both
    // dumps in full.
    EXPECT_TRUE(BoardDump(wizard) == BoardDump(road)) << "the wizard's board differs from the file road's";

    // A second run into the same folder writes beside the first.
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        // The finish page disables Next, which ends the loop. The guard of 12, as many as there
        // are sheets, stops a wizard that keeps Next enabled from holding up the test run.
        for (int guard = 0; guard < 12 && f.Enabled("Button_Next"); ++guard) f.Step();
        f.Click("Button_Finish");
    });
    // The folder of the first run still exists at this point, and that is what makes the second
    // run choose the "(1)" name.
    ASSERT_EQ(controller->ImportFile(AnsiToWide(board)), S_OK);
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported (1) TMS1mmX19CarrierPADS9.5.PrjPcb/TMS1mmX19CarrierPADS9.5.PcbDoc"));
}

// The page rules are checked first on the bare state, without a window, and then through the form,
// walking forward and back again.
TEST_F(PelmoraWizard, TheFilesListedDecideThePagesInBothDirections) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    const std::string logic = Copy(Fixture("logic_design_v2005_0.txt"), "logic.txt");
    const std::string cae = Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    using P = TPadsWizardPage;
    // A board alone needs the PCB pages but no library page. A Logic design alone also drops the
    // three PCB pages. A CAE decal library alone drops the project page as well, since nothing
    // would be written for it.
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
        // Pages are collected in the order of their enum values, so the lists in the table above
        // have to be written in that order to compare equal.
        for (int p = 0; p < cPadsWizardPageCount; ++p)
            if (state.IsPageSkipped(static_cast<P>(p))) skipped.push_back(static_cast<P>(p));
        EXPECT_EQ(skipped, c.skipped) << c.designs.size() << " designs, " << c.libraries.size() << " libraries";
    }
    // In the form: mode 0 has no welcome page, and only Logic designs go
    // from the report page to the projects and back.
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    // Sheets is indexed by page number, and index 0 is the welcome page. Code that goes through
    // Sheets has to expect this null in mode 0.
    EXPECT_EQ(form->Sheets[0], nullptr);
    ASSERT_TRUE(form->AddDesignFile(logic));
    TTestDriver driver;
    std::vector<std::string> captions;
    // Three steps lead from designs to libraries, to reporting and to projects, with the analysis
    // passing by itself in between. That makes four captions, and the two Back clicks add the
    // fifth and sixth.
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        captions.push_back(f.Text("CaptionLabel"));
        for (int i = 0; i < 3; ++i) {
            f.Step();
            captions.push_back(f.Text("CaptionLabel"));
        }
        // Leaving the project page backwards is confirmed: No keeps it.
        SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; });
        f.Click("Button_Back");
        captions.push_back(f.Text("CaptionLabel"));
        // The same click is answered Yes this time, so the page does change, and the last caption
        // is the report page again with no PCB page between.
        SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrYes : -1; });
        f.Click("Button_Back");
        captions.push_back(f.Text("CaptionLabel"));
        // The hook is set through a free function and not on this form, so it has to be taken off
        // or it would go on answering boxes of later tests.
        SetMessageBoxHook(nullptr);
        f.Click("Button_Cancel");
    });
    // Boxes left by earlier steps would spoil the count of two checked after the run.
    ClearShownMessageBoxes();
    EXPECT_EQ(form->ShowModal(), mrCancel);
    const std::vector<std::string> asked = TakeShownBoxes();
    // One box comes from each Back click. The Cancel click that follows asks nothing, or there
    // would be a third.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("Project settings, including output directory path, will be reset.\r\nDo you wish to continue?"),
              std::string::npos) << asked[0];
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing PADS Designs", "Importing PADS Libraries",
                                                  "Reporting Options", "Output PCB Projects", "Output PCB Projects",
                                                  "Reporting Options"}));
}

// The first part drives the Add button through queued file dialogs and reads the boxes it raises.
// The second asks the state directly and reads the warning it hands back.
TEST_F(PelmoraWizard, TheListsRefuseOtherFilesAndSayWhenAllWereListed) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    const std::string other = Copy(Fixture("not_a_pads_file.asc"), "other.asc");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    ClearShownMessageBoxes();
    ASSERT_TRUE(form->AddDesignFile(board));
    TTestDriver driver;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        // The click opens the file dialog and returns after it, so the answer has to be waiting
        // beforehand.
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Warning: All the selected files have already been added to the list."});
        // One file is already listed and the other is no PADS file, so again nothing new is added.
        // The refusal of the second file is shown first and the warning about the whole selection
        // after it.
        driver.QueueFileDialog({board, other});
        f.Click("Button_AddDesign");
        const std::vector<std::string> boxes = TakeShownBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        // Just the beginning of the message is compared, up to "Please try"; the rest of its
        // wording may change without breaking the test.
        EXPECT_EQ(boxes[0].rfind("PADS Import Wizard: Design file '" + other + "' not recognized.\n\rPlease try", 0), 0u) << boxes[0];
        EXPECT_EQ(boxes[1], "Warning: All the selected files have already been added to the list.");
        // Neither attempt changed the tree: the board is listed once and the refused file not at
        // all.
        EXPECT_EQ(f.Command("nodes", "Tree_Design"), board + "\n");
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // A decal library is no design; a board no library.
    AnsiString warning;
    TPadsWizardState state;
    // A refused file gives a null result and a sentence in warning. The state shows no box itself;
    // in the form that sentence becomes the box checked above.
    EXPECT_FALSE(state.AddLibraryFile(board, warning));
    EXPECT_EQ(warning, "Library file '" + board + "' not recognized.");
    EXPECT_FALSE(state.AddDesignFile(Copy(Fixture("decal_library_v4.d"), "lib.d"), warning));
    EXPECT_EQ(warning.rfind("Design file '", 0), 0u);
}

// The layer table is edited directly to play a user's missing choice. The row text, the count and
// the permission for Next are then read from the same file object, with no form involved.
TEST_F(PelmoraWizard, AnUnmappedLayerMarksTheRowAndHoldsNext) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    TPadsWizardState state;
    AnsiString warning;
    // The pointer refers to the file listed in the state, not to a copy, so emptying its table
    // entries changes what IsNextAllowed answers.
    TPADSFile* file = state.AddDesignFile(board, warning);
    ASSERT_TRUE(file);
    TStringList problems;
    // The layer table is filled by the analysis. Entries 2 and 3 are used below, hence the check
    // for more than three.
    state.Analyse(nullptr, nullptr, nullptr, problems);
    ASSERT_GT(file->LayerTable.size(), 3u);
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board);
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
    const TV7_Layer kept = file->LayerTable[2];
    // A default TV7_Layer stands for no layer, and that is what is counted as unmapped. The row
    // then says "1 Layer", and with a second empty entry "2 Layers".
    file->LayerTable[2] = TV7_Layer{};
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board + " (1 Layer Unmapped)");
    EXPECT_FALSE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
    file->LayerTable[3] = TV7_Layer{};
    EXPECT_EQ(TPadsWizardState::MappingRowText(*file), board + " (2 Layers Unmapped)");
    // Entry 0 is never counted.
    file->LayerTable[0] = TV7_Layer{};
    // Entries 0, 2 and 3 are empty at this point, yet the count is 2.
    EXPECT_EQ(TPadsWizardState::UnmappedLayerCount(*file), 2);
    // Any layer will do to make an entry count as mapped, so both get the one that entry 2 had.
    // Entry 0 stays empty, and Next is allowed all the same.
    file->LayerTable[2] = kept;
    file->LayerTable[3] = kept;
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::PCBMapping));
}

// Two groupings are tested together: names that fall into one project, and two files with the same
// name from different folders.
TEST_F(PelmoraWizard, DesignsOfOneNameGoIntoOneProjectAndEachImportKeepsItsOwnDocument) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    TPadsWizardState state;
    AnsiString warning;
    // All four are copies of one board, so they differ in name and folder alone. The folders a and
    // b are what leaves the designs without a common output folder.
    for (const char* name : {"board.asc", "boardx.asc", "a/same.asc", "b/same.asc"})
        ASSERT_TRUE(state.AddDesignFile(Copy(parts, name), warning)) << name;
    ASSERT_TRUE(state.AddDesignFile(Copy(Fixture("logic_design_v2005_0.txt"), "board.txt"), warning));
    state.BuildProjects();
    // Files of two folders: no common output folder, and Next waits for one.
    EXPECT_EQ(state.ProjectOutputDirectory, "");
    EXPECT_FALSE(state.IsNextAllowed(TPadsWizardPage::Project));
    std::vector<std::string> structure;
    // Each project becomes one line of text, its name followed by its file names without folders.
    // The two files named same.asc therefore look alike in the expected line, although their paths
    // differ.
    for (int p = 0; p < state.Projects.GetProjectCount(); ++p) {
        TProject* project = state.Projects.GetProject(p);
        std::string line = project->Name + ":";
        for (int f = 0; f < project->GetFileCount(); ++f) line += " " + ExtractFileName(project->GetFile(f)->FileName);
        structure.push_back(line);
    }
    // The design boardx.asc joins board.asc and board.txt instead of getting a project of its own.
    EXPECT_EQ(structure, (std::vector<std::string>{"board.PrjPcb: board.asc board.txt boardx.asc",
                                                   "same.PrjPcb: same.asc same.asc"}));
    state.ProjectOutputDirectory = work_;
    EXPECT_TRUE(state.IsNextAllowed(TPadsWizardPage::Project));
    TLogReportOption log;
    TStringList problems;
    state.ExecuteImport(log, nullptr, nullptr, {}, problems);
    // Giving the second same.asc another document name is not counted as a problem; it is told in
    // the project's log alone.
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
    // The analysis and the import raise different texts, so the test can tell which of the two
    // steps a reported problem came from.
    void Analyze(IHandler_Status*) override { throw Exception("the board cannot be analysed"); }
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the board cannot be read");
    }
};

// Two designs share one project, and one of them raises in both steps. The checks follow the error
// text into the problem list and the project's log, and confirm that the other board is still
// written.
TEST_F(PelmoraWizard, AFailingFileIsLoggedInItsSectionAndTheOthersStillImport) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    TPadsWizardState state;
    AnsiString warning;
    ASSERT_TRUE(state.AddDesignFile(Copy(parts, "board.asc"), warning));
    const std::string broken = Copy(parts, "board_broken.asc");
    // The object goes straight into the list under its path, because AddDesignFile would create an
    // ordinary board file from the same contents and nothing would fail.
    state.DesignFiles.AddObject(broken, new TFailingBoard(broken));
    TStringList analysis;
    // An exception does not leave Analyse. It becomes a line of the form path, colon, message, and
    // the loop over the designs goes on.
    state.Analyse(nullptr, nullptr, nullptr, analysis);
    ASSERT_EQ(analysis.Count(), 1);
    EXPECT_EQ(analysis.Strings(0), broken + ": the board cannot be analysed");
    EXPECT_EQ(state.DesignFile(0)->GetMessageCount(), 1);  // board.asc, analysed all the same
    state.BuildProjects();
    // The names board and board_broken fall into one project, so the failure and the successful
    // import are reported in the same log.
    ASSERT_EQ(state.Projects.GetProjectCount(), 1);
    TLogReportOption log;
    TStringList problems;
    state.ExecuteImport(log, nullptr, nullptr, {}, problems);
    ASSERT_EQ(problems.Count(), 1);
    EXPECT_EQ(problems.Strings(0), broken + ": the board cannot be read");
    const std::string folder = work_ + "Imported board.PrjPcb/";
    EXPECT_TRUE(std::filesystem::exists(folder + "board.PcbDoc"));
    const std::string text = quorintest::ReadWholeFile(folder + "board.LOG");
    // The log has a wording of its own, "The import of ... failed: ...", while the problem list
    // holds the shorter form with the path in front.
    EXPECT_NE(text.find("The import of " + broken + " failed: the board cannot be read"), std::string::npos) << text;
}

// A mil is 10000 units here. The value 12345 is 1.2345 mil and shows as 1.235, rounded to three
// decimals, while 100000 shows as 10mil without trailing zeros. The value -254000 is -25.4 mil,
// which is -0.64516 mm, so millimetres keep more decimals.
TEST_F(PelmoraWizard, LengthsShowAsTheDialogsShowThem) {
    const struct {
        int32_t value;
        bool imperial;
        const char* text;
    } cases[] = {{100000, true, "10mil"}, {100000, false, "0.254mm"}, {12345, true, "1.235mil"},
                 {0, true, "0mil"},       {-254000, false, "-0.64516mm"}, {10000000, false, "25.4mm"}};
    for (const auto& c : cases) EXPECT_EQ(PadsLengthText(c.value, c.imperial), c.text) << c.value;
}

// The rows of a project tree that name a project or a design.
std::string ProjectsAndDesigns(const std::string& nodes) {
    // Designs are recognised by the slash at the start of their full path, and projects by their
    // extension. Rows for documents to be written, such as "board.PcbDoc", have neither and drop
    // out, which keeps the expected trees short.
    std::string out;
    std::istringstream in(nodes);
    for (std::string line; std::getline(in, line);)
        if (line.find(".PrjPcb") != std::string::npos || line.rfind("/", 0) == 0) out += line + "\n";
    return out;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    // A missing folder counts as an empty one; directory_iterator would throw on it.
    if (!std::filesystem::exists(folder)) return names;
    // The host's lock files are not the import's.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("~$", 0) != 0) names.push_back(e.path().filename().string());
    // The order in which a directory is read is unspecified, so the names are sorted and expected
    // lists have to be in sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

// One run goes through creating, copying, removing, resetting and moving. The tree is recorded
// after each change and all five states are compared at the end, followed by the folders the
// import made.
TEST_F(PelmoraWizard, TheProjectPageGroupsDesignsAndItsMenuAndDragsRearrangeThem) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    const std::string board = Copy(parts, "board.asc"), boardx = Copy(parts, "boardx.asc");
    const std::string other = Copy(parts, "other.asc");
    const std::string logic = Copy(Fixture("logic_design_v2005_0.txt"), "board.txt");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    for (const std::string& d : {board, boardx, other, logic}) ASSERT_TRUE(form->AddDesignFile(d)) << d;
    TTestDriver driver;
    std::vector<std::string> trees, names;
    // The inner script runs after answerName has returned, so it holds its own copy of typed. The
    // vector names belongs to the test and outlives the script, which makes a reference enough.
    auto answerName = [&](std::vector<std::string> typed) {
        driver.QueueModal("TProjectNameForm", [&names, typed](TFormDriver& d) {
            names.push_back(d.Text() + ": " + d.Text("Edit_Project"));
            // A refused name leaves the dialog open, so the next name can be typed into the same
            // window. "board" is refused as a duplicate and "Mine" is taken.
            for (const std::string& t : typed) {
                d.SetText("Edit_Project", t);
                d.Click("Button_Ok");
            }
        });
    };
    auto menu = [&](TFormDriver& f, const char* choice) {
        // The menu is answered from the queue while the click is being handled, so the choice is
        // queued first. The same goes for the name dialog, which answerName prepares before menu
        // is called.
        driver.QueuePopupChoice(choice);
        f.Click("Button_ProjectMenu");
    };
    auto tree = [&](TFormDriver& f) { trees.push_back(ProjectsAndDesigns(f.Command("nodes", "Tree_Project"))); };
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) f.Step();
        tree(f);
        // From here on the one box expected is the duplicate name error, which is read after the
        // form has closed.
        ClearShownMessageBoxes();
        answerName({"board", "Mine"});
        menu(f, "Create Project");
        // The last argument stands for the Ctrl key. With it the design is copied, and the second
        // tree shows it under both other.PrjPcb and Mine.PrjPcb.
        quorintest::DragNode(form->Tree_Project, other, "Mine.PrjPcb", true);
        tree(f);
        f.Choose("Tree_Project", "other.PrjPcb");
        menu(f, "Remove Selected Projects");
        tree(f);
        // Removing a project takes away the grouping and not the design: all four are still
        // listed.
        EXPECT_EQ(form->GetDesignCount(), 4);
        // The reset builds the default grouping anew, so Mine.PrjPcb disappears and other.PrjPcb
        // comes back.
        menu(f, "Reset Structure to Default");
        tree(f);
        // Dragged without Ctrl, a design moves.
        quorintest::DragNode(form->Tree_Project, other, "board.PrjPcb", false);
        tree(f);
        // A single step carries out the import and ends on the finish page, since the output page
        // moves on by itself.
        f.Step();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // One entry shows that the dialog was opened once, with an empty name field, and took both
    // names in that one showing.
    EXPECT_EQ(names, (std::vector<std::string>{"Create Project: "}));
    EXPECT_EQ(TakeShownBoxes(), (std::vector<std::string>{"Error: Duplicated project name."}));
    // The logic design was added last but stands before boardx.asc, so the order inside a project
    // is not the order of adding.
    const std::string grouped = "board.PrjPcb\n" + board + "\n" + logic + "\n" + boardx + "\nother.PrjPcb\n" + other + "\n";
    EXPECT_EQ(trees, (std::vector<std::string>{
                         grouped,
                         grouped + "Mine.PrjPcb\n" + other + "\n",
                         "board.PrjPcb\n" + board + "\n" + logic + "\n" + boardx + "\nMine.PrjPcb\n" + other + "\n",
                         grouped,
                         "board.PrjPcb\n" + board + "\n" + logic + "\n" + boardx + "\n" + other + "\nother.PrjPcb\n"}));
    // The emptied project makes no folder; the other holds all four designs.
    EXPECT_FALSE(std::filesystem::exists(work_ + "Imported other.PrjPcb"));
    const std::vector<std::string> imported = Entries(work_ + "Imported board.PrjPcb/");
    for (const char* name : {"board.PcbDoc", "boardx.PcbDoc", "other.PcbDoc", "board.LOG", "board.PrjPcb"})
        EXPECT_NE(std::find(imported.begin(), imported.end(), name), imported.end()) << name;
}

// Both libraries are added through the file dialog in one go, and the run then goes to the library
// output page without any design.
TEST_F(PelmoraWizard, APartTypeLibraryWithItsDecalsImportsIntoTheLibraryProject) {
    const std::string parts = Copy(Fixture("part_type_library_on_cae_decals_v4.p"), "parts.p");
    const std::string decals = Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    TTestDriver driver;
    std::vector<std::string> captions;
    std::string libraryTree;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        // Mode 0 starts on the design page, which may be left empty. This step leads to the
        // library page, and so the recorded captions begin with that one.
        f.Step();
        driver.QueueFileDialog({parts, decals});
        f.Click("Button_AddLibrary");
        for (int guard = 0; guard < 12 && f.Enabled("Button_Next"); ++guard) {
            // The library page is looked at in passing, inside the loop, because it exists only on
            // this route and the next Step leaves it.
            if (f.Text("CaptionLabel") == "Output PCB Libraries") {
                libraryTree = f.Command("nodes", "Tree_IntLib");
                EXPECT_EQ(f.Text("Edit_LibraryDirectory"), work_);
                f.SavePng("", kPictures + "library-page.png");
                EXPECT_EQ(quorintest::LayoutFaults(form.get()), std::vector<std::string>{});
            }
            captions.push_back(f.Text("CaptionLabel"));
            f.Step();
        }
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing PADS Libraries", "Reporting Options",
                                                  "Output PCB Libraries"}));
    // The decal file has no row of its own; the one document to be written comes from the
    // part-type file.
    EXPECT_EQ(libraryTree, "PADS Libraries.PrjPcb\n" + parts + "\nparts.SchLib\n");
    const std::string folder = work_ + "Imported PADS Libraries.PrjPcb/";
    // The whole folder is compared, so an extra document, for instance one made from the decal
    // file, would show up here.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"PADS Libraries.LOG", "PADS Libraries.PrjPcb", "parts.SchLib"}));
    EXPECT_NE(quorintest::ReadWholeFile(folder + "PADS Libraries.LOG").find("Section : Library - " + parts),
              std::string::npos);
}

TEST_F(PelmoraWizard, ACaeDecalLibraryAloneIsAnalysedAndImportsNothingAndCancelLeavesNoFolder) {
    const std::string decals = Copy(Fixture("cae_decal_library_v4.c"), "decals.c");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    ASSERT_TRUE(form->AddLibraryFile(decals));
    TTestDriver driver;
    std::vector<std::string> captions;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        for (int guard = 0; guard < 12 && f.Enabled("Button_Next"); ++guard) {
            captions.push_back(f.Text("CaptionLabel"));
            f.Step();
        }
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // Captions are taken before each step, so the finish page is not among them. No output page
    // appears, as there is nothing to write.
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing PADS Designs", "Importing PADS Libraries",
                                                  "Reporting Options"}));
    // The input file is still alone in the folder: a run without output makes no project folder
    // and no log.
    EXPECT_EQ(Entries(work_), std::vector<std::string>{"decals.c"});
    // A board taken to its project page and cancelled there.
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    std::unique_ptr<TImporterWizardFormPads> second(CreatePadsWizardForm(0));
    ASSERT_TRUE(second->AddDesignFile(board));
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        // By the time this page is reached the projects and their output folder have been
        // proposed. Cancelling here shows that proposing them creates nothing on disk.
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) f.Step();
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(second->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"board.asc", "decals.c"}));
}

// A board with a layer that maps to nothing: its mapping row is pink with
// the count, Next waits, and the options dialog of "Edit Mapping" mends it.
// Every page shown, the two that move on by themselves too, cuts no text.
TEST_F(PelmoraWizard, AnUnmappedBoardIsMendedThroughEditMappingAndNoPageCutsAText) {
    const std::string board = Copy(Fixture("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc"), "planes.asc");
    const std::string library = Copy(Fixture("decal_library_v4.d"), "decals.d");
    // This is a global function pointer behind the Edit Mapping button. It is set for this test
    // and put back to null after the run, so that later tests do not open the dialog.
    PadsMappingEditor = &EditPadsFileMapping;
    // Mode 1 includes the welcome page. Together with a design and a library in the lists, this
    // brings up each page that waits for the user.
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(1));
    ASSERT_TRUE(form->AddDesignFile(board));
    ASSERT_TRUE(form->AddLibraryFile(library));
    TTestDriver driver;
    std::vector<std::string> faults, visited;
    // The same routine is used for pages reached by Next and for pages activated by hand; visited
    // records both and is compared with kEverySheet.
    auto check = [&](TFormDriver& f) {
        const std::string sheet(form->Pages->ActivePage()->Name());
        visited.push_back(sheet);
        f.SavePng("", kPictures + "layout-" + std::to_string(visited.size()) + "-" + sheet + ".png");
        for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(sheet + ": " + fault);
    };
    std::string rowText;
    // Starting from true makes the check fail if the script ends before it has read the button.
    bool nextWhileUnmapped = true;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != "Current PCB and PCB Library Options"; ++guard) {
            check(f);
            f.Step();
        }
        // The fixtures define only some of their PADS layers: the others
        // hold no layer, as the user would have to map them. Here every one
        // is given a layer but the board's layer 2.
        const TV7_Layer spare = LayerOfKind(TLayerKind::Mechanical, 10);
        // Both files are gone through, since an unmapped library layer would hold Next as well.
        // Counting starts at 1 because entry 0 is not part of the count.
        for (TPADSFile* mapped : {form->State().DesignFile(0), form->State().LibraryFile(0)})
            for (size_t n = 1; n < mapped->LayerTable.size(); ++n)
                if (IsNoLayer(mapped->LayerTable[n])) mapped->LayerTable[n] = spare;
        TPADSFile* file = form->State().DesignFile(0);
        ASSERT_GT(file->LayerTable.size(), 2u);
        const TV7_Layer kept = file->LayerTable[2];
        file->LayerTable[2] = TV7_Layer{};
        // The table was changed without the form's knowledge, so the buttons have to be refreshed
        // before Next is read.
        form->UpdateButtons();
        rowText = TPadsWizardState::MappingRowText(*file);
        nextWhileUnmapped = f.Enabled("Button_Next");
        check(f);
        // The dialog opens inside the click on Edit Mapping further down, so its script is queued
        // first. It takes its own copy of the layer to put back.
        driver.QueueModal("TXPPADSTranslateDialog", [&, kept](TFormDriver& d) {
            auto* dialog = static_cast<TXPPADSTranslateDialog*>(TWinControl::FindControl(d.Window()));
            EXPECT_EQ(dialog->NotImportedCount(), 1);
            dialog->Tree_Mapping->ClearSelection();
            // Row 1 of the dialog stands for table entry 2, as entry 0 has no row. The layer it
            // had before is applied to it, and that brings the count of unmapped layers back to
            // zero.
            dialog->Tree_Mapping->Items(1)->SetSelected(true);
            dialog->ApplyToSelected(kept);
            d.Click("Button_OK");
        });
        // The button works on the selected row, so the board is chosen first.
        f.Choose("Tree_PCBMapping", board);
        f.Click("Button_EditMapping");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        for (int guard = 0; guard < 12 && f.Enabled("Button_Next"); ++guard) {
            check(f);
            f.Step();
        }
        // The loop checks a page only while Next is enabled, which leaves out the finish page.
        check(f);
        // A normal run gives no chance to look at these two, so they are activated directly. That
        // changes the sheet alone and starts neither the analysis nor the import again.
        for (TPadsWizardPage page : {TPadsWizardPage::Analyze, TPadsWizardPage::Output}) {
            form->Pages->SetActivePage(form->Sheets[static_cast<int>(page)]);
            check(f);
        }
        // The last two checks left the wizard on the output sheet. It is put back on the finish
        // page and its buttons are refreshed before Finish is clicked.
        form->Pages->SetActivePage(form->Sheets[static_cast<int>(TPadsWizardPage::Finish)]);
        form->UpdateButtons();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    PadsMappingEditor = nullptr;
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(rowText, board + " (1 Layer Unmapped)");
    EXPECT_FALSE(nextWhileUnmapped);
    EXPECT_EQ(faults, std::vector<std::string>{});
    for (const char* sheet : kEverySheet)
        EXPECT_NE(std::find(visited.begin(), visited.end(), sheet), visited.end()) << sheet;
    // The design and the library each get a project folder, so the layers filled in above were
    // enough for both imports.
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported planes.PrjPcb/planes.PcbDoc"));
    EXPECT_TRUE(std::filesystem::exists(work_ + "Imported PADS Libraries.PrjPcb/decals.PcbLib"));
}

// The PCB editor's road shows the options dialog: Cancel translates
// nothing, OK imports with the choices made.
TEST_F(PelmoraWizard, TheEditorRoadAsksTheOptionsDialogFirst) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    // With this global pointer set, the import asks the options dialog before it translates. It is
    // put back to null at the end of the test.
    PadsOptionsDialogFactory = &RunPadsTranslateDialog;
    ComPtr<IClient> client = GetClient();
    ASSERT_TRUE(client);
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(board), u"", 0, raw), S_OK);
    // CreateNewDocument hands over a reference with the raw pointer. Attaching takes that one over
    // without adding another, so the count stays balanced.
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    client->ShowDocument(raw);
    // Components are counted on the open board itself, found by its path. An unknown board gives
    // no handle, then no iterator, and a count of 0. An iterator that was created has to be
    // destroyed after the loop.
    auto components = [&] {
        const PcbShortString path = PcbShortString::From(board);
        const PcbHandle handle = Pcb_GetBoardHandleFromFullFileName(&path);
        int count = 0;
        PcbHandle it = handle ? Pcb_CreateIterator(handle, 9, 0, NoLayer) : nullptr;
        for (PcbHandle o = it ? Pcb_GetFirstObject(it) : nullptr; o; o = Pcb_GetNextObject(it)) ++count;
        if (it) Pcb_DestroyIterator(it);
        return count;
    };
    TTestDriver driver;
    std::string version;
    driver.QueueModal("TXPPADSTranslateDialog", [&](TFormDriver& d) {
        version = d.Text("Label_Version");
        d.Click("Button_Cancel");
    });
    // After Cancel the call reports false and the board is still empty. The version text was read
    // while the dialog was open, which shows that the file had been read by then.
    EXPECT_FALSE(ImportFileIntoPcb(board, nullptr));
    EXPECT_EQ(version, "POWER PCB ASCII V2005.2 : MILS");
    EXPECT_EQ(components(), 0);
    driver.QueueModal("TXPPADSTranslateDialog", [&](TFormDriver& d) { d.Click("Button_OK"); });
    // The same document is used again, so the cancelled attempt left nothing behind that would
    // hinder the import.
    EXPECT_TRUE(ImportFileIntoPcb(board, nullptr));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(components(), 2);
    PadsOptionsDialogFactory = nullptr;
    client->CloseDocument(raw);
}

// The model the options step read is let go when the import reads the file
// again (two models of a large board are never held at once); a later
// options step reads the file anew.
TEST_F(PelmoraWizard, TheImportLetsGoOfTheAnalysedModelAndALaterAnalysisReadsAgain) {
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "again.asc");
    TPADSPCBFile file(board);
    file.Analyze(nullptr);
    ASSERT_TRUE(file.Structure);
    // Import works without a status handler, a log section or a project; the document then goes
    // directly into the folder given.
    file.Import(nullptr, nullptr, work_, nullptr);
    EXPECT_FALSE(file.Structure);
    EXPECT_TRUE(std::filesystem::exists(work_ + "again.PcbDoc"));
    file.Analyze(nullptr);
    ASSERT_TRUE(file.Structure);
    // A file object that has been analysed just once serves as the measure. The second analysis of
    // the first object has to find as many parts and signals, and the check for more than zero
    // rules out two empty models.
    TPADSPCBFile fresh(board);
    fresh.Analyze(nullptr);
    ASSERT_TRUE(fresh.Structure);
    EXPECT_GT(fresh.Structure->Board->Parts->Count(), 0);
    EXPECT_EQ(file.Structure->Board->Parts->Count(), fresh.Structure->Board->Parts->Count());
    EXPECT_EQ(file.Structure->Board->Signals->Count(), fresh.Structure->Board->Signals->Count());
}

// The wizard's road says of a Logic file that places parts of which none can
// be built that its import failed, naming its version in its log, and
// imports the same file whose parts can be built without a word of it.
TEST_F(PelmoraWizard, ALogicFileWhosePartsCannotBeBuiltFailsItsImport) {
    // Binary mode keeps the line ends as they are in the fixture, so the two files written below
    // differ only in the replaced names.
    std::ifstream in(Fixture("logic_tl082_v9_0.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string unbuilt = text;
    // The replacement is as long as the text it replaces, so nothing else in the file shifts.
    // Moving on by 8 skips the changed text.
    for (size_t at = 0; (at = unbuilt.find("G:OPAMP ", at)) != std::string::npos; at += 8) unbuilt.replace(at, 8, "G:OPAMQ ");
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {{"built", text, false}, {"unbuilt", unbuilt, true}};
    // Each case has a folder of its own, for example work_/built/Imported built.PrjPcb/built.LOG,
    // so the two results cannot mix.
    for (const auto& c : cases) {
        const std::string file = work_ + c.name + "/" + c.name + ".txt";
        std::filesystem::create_directories(work_ + c.name);
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written out and closed before AddDesignFile reads it.
        std::ofstream(file, std::ios::binary) << c.text;
        TPadsWizardState state;
        AnsiString warning;
        ASSERT_TRUE(state.AddDesignFile(file, warning)) << c.name;
        state.BuildProjects();
        state.ProjectOutputDirectory = work_ + c.name + "/";
        TLogReportOption log;
        TStringList problems;
        state.ExecuteImport(log, nullptr, nullptr, {}, problems);
        const std::string folder = work_ + c.name + "/Imported " + c.name + ".PrjPcb/";
        const std::string report = quorintest::ReadWholeFile(folder + c.name + ".LOG");
        ASSERT_EQ(problems.Count(), c.refused ? 1 : 0) << c.name << ": " << problems.Text();
        if (c.refused) {
            // The path appears twice: once in front, as for any failing file, and once inside the
            // message raised by the Logic import.
            EXPECT_EQ(problems.Strings(0), file + ": No part of the PADS Logic file could be read: " + file);
            EXPECT_NE(report.find("None of the 2 parts of this PADS Logic file (version V9.0) could be read"),
                      std::string::npos)
                << report;
        } else {
            // For the untouched file an empty problem list is not enough; the part's name has to
            // stand in the written sheet.
            EXPECT_NE(quorintest::ReadWholeFile(folder + "Page1.SchDoc").find("\"TL082\""), std::string::npos) << c.name;
        }
    }
}

TEST_F(PelmoraWizard, AddDesignsToProjectOffersTheDesignsTheProjectTakes) {
    const std::string parts = Fixture("pcb_translate_parts_mils_v2005_2.asc");
    const std::string board = Copy(parts, "board.asc"), other = Copy(parts, "other.asc");
    std::unique_ptr<TImporterWizardFormPads> form(CreatePadsWizardForm(0));
    for (const std::string& d : {board, other}) ASSERT_TRUE(form->AddDesignFile(d));
    TTestDriver driver;
    std::string offered, after;
    driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) f.Step();
        // The menu entry works on the selected project, so this choice decides what the chooser
        // offers and where the chosen file goes.
        f.Choose("Tree_Project", "board.PrjPcb");
        driver.QueueModal("TSelectFilesForm", [&](TFormDriver& chooser) {
            EXPECT_EQ(chooser.Text(), "Choose PADS Files");
            offered = chooser.Command("nodes", "Grid_Files");
            chooser.Choose("Grid_Files", other);
            chooser.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Add Designs to Project");
        f.Click("Button_ProjectMenu");
        after = ProjectsAndDesigns(f.Command("nodes", "Tree_Project"));
        f.Click("Button_Cancel");
    });
    form->ShowModal();
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // board.PrjPcb holds board.asc already: only other.asc is offered.
    EXPECT_EQ(offered, other + "\n");
    // Adding a design does not take it from the project that held it: other.asc now stands under
    // both.
    EXPECT_EQ(after, "board.PrjPcb\n" + board + "\n" + other + "\nother.PrjPcb\n" + other + "\n");
}

// Asked to import one file, the controller opens the wizard (welcome page
// first, 681 x 524 at least) with a design or decal library listed; a
// part-type or CAE decal library opens nothing.
TEST_F(PelmoraWizard, TheControllerOpensTheWizardOnTheFilesItLists) {
    const std::string logic = Copy(Fixture("logic_design_v2005_0.txt"), "design.txt");
    const std::string library = Copy(Fixture("decal_library_v4.d"), "decals.d");
    const std::string parts = Copy(Fixture("part_type_library_v4.p"), "parts.p");
    ComPtr<TImporterController_PADS> controller(new TImporterController_PADS);
    int32_t width = 0, height = 0;
    EXPECT_EQ(controller->GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
    TTestDriver driver;
    std::vector<std::string> lists;
    // Two scripts are queued for three files, because the part-type library is expected to open no
    // window. The count of modal runs below would be 3 if it did.
    for (int i = 0; i < 2; ++i)
        driver.QueueModal("TImporterWizardFormPads", [&](TFormDriver& f) {
            EXPECT_EQ(f.Text("Label_StartTitle"), "PADS Import Wizard");
            // Designs and libraries are joined with a bar, so one string shows both which list the
            // file went into and that the other list stayed empty.
            lists.push_back(f.Command("nodes", "Tree_Design") + "|" + f.Command("nodes", "Tree_Library"));
            f.Click("Button_Cancel");
        });
    // S_OK does not mean that something was imported. It is returned after a cancelled wizard and
    // also for the file that opens none.
    for (const std::string& file : {logic, library, parts})
        EXPECT_EQ(controller->ImportFile(AnsiToWide(file)), S_OK) << file;
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(lists, (std::vector<std::string>{logic + "\n|", "|" + library + "\n"}));
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"decals.d", "design.txt", "parts.p"}));
}

// One pixel at (8, 8) stands for the whole picture. That works as long as the compared bitmaps
// differ there, which the icon test makes sure of first.
TColor CentreOf(TCustomImageList* list, int index) {
    TBitmap b;
    EXPECT_TRUE(list->GetBitmap(index, &b));
    return b.Canvas()->Pixel(8, 8);
}

TColor CentreOfFile(const std::string& path) {
    TBitmap b;
    b.LoadFromFile(path);
    return b.Canvas()->Pixel(8, 8);
}

// Indices are compared with a fixed list, because a changed order would put wrong pictures beside
// the tree rows. The pictures are then traced back to the two button files by colour.
TEST_F(PelmoraWizard, TheIconsComeInTheirOrderAndThePadsKindsFromTheButtonBitmaps) {
    const char* kinds[] = {"PCBPROJECT", "PCB", "PCBLIB", "PADS_PCB", "PADS_Logic", "PADS_PCBLib", "PADS_PartLib",
                           "PADS_CAELib", "SCH", "SCHLIB"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetPadsDocIconIndex(kinds[i]), i) << kinds[i];
    // The kind is found whatever its letter case, and an unknown kind gives -1.
    EXPECT_EQ(GetPadsDocIconIndex("pads_pcb"), 3);
    EXPECT_EQ(GetPadsDocIconIndex("OTHER"), -1);
    const std::string buttons = root_ + "install/System/Buttons/";
    const TColor board = CentreOfFile(buttons + "PADSPCB.bmp"), sheet = CentreOfFile(buttons + "PADSSCH.bmp");
    // If both bitmaps had the same colour at that point, the comparisons below could not tell them
    // apart, so the test stops here.
    ASSERT_NE(board, sheet);
    for (const char* pcb : {"PADS_PCB", "PADS_PCBLib", "PADS_PartLib", "PADS_CAELib"})
        EXPECT_EQ(CentreOf(PadsDocIconImages(), GetPadsDocIconIndex(pcb)), board) << pcb;
    EXPECT_EQ(CentreOf(PadsDocIconImages(), GetPadsDocIconIndex("PADS_Logic")), sheet);
    // These paths need not exist: the kind is taken from the extension, in either letter case. It
    // says nothing about the contents, which are judged when a file is added.
    const struct {
        const char* path;
        const char* kind;
    } files[] = {{"/x/a.ASC", "PADS_PCB"}, {"/x/a.d", "PADS_PCBLib"}, {"/x/a.P", "PADS_PartLib"},
                 {"/x/a.txt", "PADS_Logic"}, {"/x/a.c", "PADS_CAELib"}};
    for (const auto& f : files) EXPECT_EQ(PadsDocKindOfPath(f.path), f.kind) << f.path;
    // Without its bitmap a kind keeps an empty image.
    StopPadsDocIcons();
    // The file is removed while the icons are stopped, so the next start has to do without it.
    // TearDown later stops that second start.
    std::filesystem::remove(buttons + "PADSSCH.bmp");
    StartPadsDocIcons();
    // The missing bitmap still takes up its place, so the kinds after it keep their numbers.
    ASSERT_EQ(GetPadsDocIconIndex("PADS_Logic"), 4);
    EXPECT_NE(CentreOf(PadsDocIconImages(), 4), sheet);
    EXPECT_EQ(CentreOf(PadsDocIconImages(), GetPadsDocIconIndex("PADS_PCB")), board);
}

// Counts the mappings added to it.
class TRecordingLayerMap : public ComRefCount, public ILayerMap {
public:
    QUORIN_IUNKNOWN_IMPL(ILayerMap)
    struct TMapping : ComRefCount, ILayerMapping {
        QUORIN_IUNKNOWN_IMPL(ILayerMapping)
        HRESULT GetName(WideString& n) override { return n = Name, S_OK; }
        HRESULT SetName(const WideString& n) override { return Name = n, S_OK; }
        HRESULT GetLegacyLayer(uint8_t& n) override { return n = 0, S_OK; }
        HRESULT SetLegacyLayer(int32_t) override { return S_OK; }
        HRESULT GetLayer(int32_t& l) override { return l = Layer, S_OK; }
        HRESULT SetLayer(int32_t l) override { return Layer = l, S_OK; }
        HRESULT AssignTo(ILayerMapping*) override { return S_OK; }
        WideString Name;
        // A mapping whose layer was not set can be told by -1.
        int32_t Layer = -1;
    };
    HRESULT GetCount(int32_t& c) override { return c = static_cast<int32_t>(Items.size()), S_OK; }
    // Lookups and file access are not needed by the recorder. They return a null pointer where
    // there is one to return, along with E_NOTIMPL, so a caller relying on them would get an
    // error.
    HRESULT GetMapping(int32_t, ILayerMapping*& m) override { return m = nullptr, E_NOTIMPL; }
    // The list keeps one reference and the caller gets another through AddRef, as COM expects of a
    // returned interface. Without it the caller's Release would give up the reference held by
    // Items.
    HRESULT AddMapping(ILayerMapping*& m) override {
        Items.push_back(ComPtr<TMapping>(new TMapping));
        m = Items.back().get();
        m->AddRef();
        return S_OK;
    }
    HRESULT FindMapping(const WideString&, ILayerMapping*& m) override { return m = nullptr, E_NOTIMPL; }
    HRESULT LoadFromFile(const WideString&) override { return E_NOTIMPL; }
    HRESULT SaveToFile(const WideString&) override { return E_NOTIMPL; }
    HRESULT Clear() override { return Items.clear(), S_OK; }
    std::vector<ComPtr<TMapping>> Items;
};

// Wraps the getters that return an interface through a pointer argument. The reference that comes
// back is attached and not counted again. If the call fails, the result may be empty, so callers
// check it before use.
template <class T, class F>
ComPtr<T> Fetch(F&& call) {
    T* raw = nullptr;
    EXPECT_EQ(call(raw), S_OK);
    return ComPtr<T>::attach(raw);
}

// As the combined wizard reaches the plug-in: the controller "PADS" from the
// import manager's registry of the installed plug-ins, and its files only
// through the interfaces.
// The plug-in library stays loaded beside this program's own copy of its
// units, so the check runs in a child process that ends without the
// library's global destructors.
TEST_F(PelmoraWizard, TheImportManagersRegistryHandsOutTheControllerAndItsFiles) {
    quorintest::ExpectPassInChild([this] { RegistryChecks(); }, root_);
}

void PelmoraWizard::RegistryChecks() {
    // SetUp has already started a host on an install folder without the import manager and the
    // plug-in. It is stopped in TearDown's order, the two libraries are added, and the same start
    // sequence runs again so that the host finds them.
    StopPadsDocIcons();
    FinalizePelmoraObjectManager();
    padsroad::StopHost();
    for (const char* lib : {"Atrium.dll", "Pelmora.IWZ"})
        std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + lib, root_ + "install/System/" + lib);
    padsroad::StartHost(root_ + "install/", root_ + "home/");
    InitPelmoraObjectManager();
    StartPadsDocIcons();
    const std::string board = Copy(Fixture("pcb_translate_parts_mils_v2005_2.asc"), "board.asc");
    const std::string other = Copy(Fixture("not_a_pads_file.asc"), "other.asc");
    {
        ComPtr<IImporterRegistry> registry = GetImporterRegistry();
        ASSERT_TRUE(registry);
        ComPtr<IImporterController> pads =
            Fetch<IImporterController>([&](IImporterController*& c) { return registry->GetImporterByName(u"PADS", c); });
        ASSERT_TRUE(pads);
        WideString text;
        pads->GetDescription(text);
        EXPECT_EQ(text, u"PADS ASCII Design And Library Files");
        int32_t count = 0;
        pads->GetDocKindCount(count);
        EXPECT_EQ(count, 3);
        // A file that is no PADS file: empty kind, False, no file, all with 0.
        EXPECT_EQ(pads->GetDocKindOfFile(AnsiToWide(other), text), S_OK);
        EXPECT_TRUE(text.empty());
        // The flag starts as true, so a False afterwards must have been written by the call.
        bool can = true;
        EXPECT_EQ(pads->CanImportFile(AnsiToWide(other), can), S_OK);
        EXPECT_FALSE(can);
        // A pointer that is not null, and is not dereferenced either, shows that the call itself
        // stores null for a file it does not take.
        IImporterFile* none = reinterpret_cast<IImporterFile*>(1);
        EXPECT_EQ(pads->CreateImporterFile(AnsiToWide(other), none), S_OK);
        EXPECT_EQ(none, nullptr);

        ComPtr<IImporterFile> file =
            Fetch<IImporterFile>([&](IImporterFile*& f) { return pads->CreateImporterFile(AnsiToWide(board), f); });
        ASSERT_TRUE(file);
        // This is a second interface on the same file object. The general one offers analysis and
        // messages, and this one the PADS kind, layers and options.
        ComPtr<IPADSFile> padsFile = file.as<IPADSFile>();
        ASSERT_TRUE(padsFile);
        uint8_t kind = 9;
        EXPECT_EQ(padsFile->GetFileKind(kind), S_OK);
        EXPECT_EQ(kind, cPadsFilePcb);
        // Before the analysis there are no layers to hand out, and copying them is no error: the
        // call succeeds and adds nothing.
        ComPtr<TRecordingLayerMap> empty(new TRecordingLayerMap);
        EXPECT_EQ(padsFile->CopyLayerTable(empty.get()), S_OK);
        EXPECT_TRUE(empty->Items.empty());
        EXPECT_EQ(file->Analyze(nullptr), S_OK);
        int32_t messages = 0;
        file->GetMessageCount(messages);
        // The one message after the analysis is the name of the document the import would write.
        ASSERT_EQ(messages, 1);
        file->GetMessage(0, text);
        EXPECT_EQ(text, u"board.PcbDoc");
        ComPtr<TRecordingLayerMap> map(new TRecordingLayerMap);
        EXPECT_EQ(padsFile->CopyLayerTable(map.get()), S_OK);
        // A fresh map is filled with 31 entries, for layers 0 to 30. The name of the last one,
        // "30", shows that position and layer number agree.
        ASSERT_EQ(map->Items.size(), 31u);
        EXPECT_EQ(map->Items[30]->Name, u"30");
        ComPtr<IPADSImporterOption> option =
            Fetch<IPADSImporterOption>([&](IPADSImporterOption*& o) { return padsFile->GetImporterOption(o); });
        ASSERT_TRUE(option);
        // Slot 16 on the clearance option, which the analysis locked off
        // (the file has no clearance rules), leaves it off.
        bool clearance = true;
        // The call reports S_OK although the locked option keeps its value, so a caller has to
        // read it back to know. The variable starts as true to make the False meaningful.
        EXPECT_EQ(option->SetImportClearanceRules(true), S_OK);
        EXPECT_EQ(option->GetImportClearanceRules(clearance), S_OK);
        EXPECT_FALSE(clearance);
        bool teardrops = false;
        EXPECT_EQ(option->SetGenerateTeardrops(false), S_OK);
        option->GetGenerateTeardrops(teardrops);
        EXPECT_FALSE(teardrops);
        // Both pointers refer to the file or its options and are released before the file is given
        // back.
        option = nullptr;
        padsFile = nullptr;
        // Detaching gives up the pointer without releasing it, so the reference goes back to the
        // controller with the call. Releasing it here as well would count it down twice.
        IImporterFile* back = file.detach();
        EXPECT_EQ(pads->FreeImporterFile(back), S_OK);
    }
}

}  // namespace
