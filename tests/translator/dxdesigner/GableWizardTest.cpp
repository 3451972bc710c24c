// The DxDesigner import wizard driven headless as a user would, with Gable's
// units started in this program and a host of its own: every page of a run
// (a PNG and the layout check of each), the refusals, the page skips, the
// structure of workspaces, drops from the shell, the preferences, failing
// folders, and a result equal to what `quorin import` writes (compared
// through `quorin dump`).
#include <algorithm>
#include <filesystem>
#include <functional>

#include "DocIconManager_DxDesigner.h"
#include "DxDesignerImporterOption.h"
#include "Form_ImporterWizard.h"
#include "Frame_CommonOption.h"
#include "Frame_InstalledLibrary.h"
#include "GableTestHelper.h"
#include "ImportInterface_DxDesigner.h"
#include "ImporterController_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "LayoutFaults.h"
#include "OutputLibraryFrame.h"
#include "Registry.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "Forms.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"
#include "RealData.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

// The path ends in "/" because picture names are appended to it directly; SetUp creates the folder
// before a test saves into it.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/gable-wizard/";

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    // The hook answers mrNo for mtConfirmation and -1 for other box types. The hook it replaces is
    // kept in previous_, so objects of this class can nest as long as they are destroyed in
    // reverse order.
    TAnswerNo()
        : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

// The caption and text of every box shown since the last call.
std::vector<std::string> TakeShownBoxes() {
    // The texts are copied out before the shared list is cleared. The clearing is what limits the
    // next call to newer boxes, so a check that skips this call would leave its boxes to the
    // following check.
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// The iteration order of a directory is unspecified, so the names are sorted to be comparable with
// a fixed list. Subfolders are listed like files, and a folder that does not exist makes the
// iterator throw.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // rfind with position 0 is a prefix test: "~$top.PrjPcb" is dropped, while a name with "~$"
    // further in would stay.
    std::erase_if(names, [](const std::string& n) { return n.rfind("~$", 0) == 0; });
    return names;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends. The searched text must not be empty: an empty one matches
// at every position and the string would grow without end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Fixture for the wizard tests: it starts Gable's units inside the host, copies the sample folders
// to work_ and gives the scripts out_ as an existing output folder. Tests that create the form
// themselves go through Run; those where the controller creates it use a driver of their own.
class GableWizard : public GableHost {
protected:
    // The command line is requested because ExpectWhatTheCommandWrites starts quorin as a child
    // process.
    GableWizard() : GableHost(true) {}
    void SetUp() override {
        // The host has to be up before the units are started on it; TearDown undoes the steps in
        // the opposite order.
        GableHost::SetUp();
        InitPreferenceDxDesignerUnit();
        InitInterfaceAdaptersDxDesignerUnit();
        InitDocIconManagerDxDesignerUnit();
        // The tests work on copies, since some of them delete or replace folders, and the paths
        // they expect all begin with work_.
        for (const char* f : {"proj1", "proj1lib", "lib1", "flat1"}) CopyFixture(f, work_ + f);
        fs::create_directories(kPictures);
        fs::create_directories(out_);
        // The list of shown boxes outlives a single test, so whatever an earlier one left there is
        // discarded here.
        TakeShownBoxes();
    }
    void TearDown() override {
        // The units stop in the reverse order of their start, and the host goes last because they
        // were started on it.
        FinalizeDocIconManagerDxDesignerUnit();
        FinalizeInterfaceAdaptersDxDesignerUnit();
        FinalizePreferenceDxDesignerUnit();
        GableHost::TearDown();
    }
    // Runs the wizard with the script; the form stays for inspection.
    void Run(TImporterWizardForm& form, const std::function<void(TFormDriver&)>& script, int expected = mrOk) {
        // The driver lives only as long as this call. Scripts reach it through driver_ to queue
        // answers for the folder browser, so driver_ is valid inside a script and null again
        // afterwards.
        TTestDriver driver;
        driver_ = &driver;
        driver.QueueModal("", [&](TFormDriver& f) { script(f); });
        // ShowModal does not return until the form closes, so the script has to be queued before
        // it and must itself close the form with Finish or Cancel.
        EXPECT_EQ(form.ShowModal(), expected);
        // A script still pending means the form never ran it, and then none of the checks inside
        // it took place.
        EXPECT_EQ(driver.PendingModalScripts(), 0);
        // Errors raised in a script are collected by the driver; without this loop they would not
        // fail the test.
        for (const AnsiString& e : driver.ScriptErrors()) ADD_FAILURE() << e;
        driver_ = nullptr;
    }
    // Steps forward until the caption shows (or Next is off).
    void StepTo(TFormDriver& f, const std::string& caption) {
        // Twelve steps are the upper bound, so a caption that never comes ends in a failed check
        // instead of an endless loop. From the projects page "Common Options" takes three steps:
        // libraries, reporting, common; the analysis page between moves on by itself.
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != caption && f.Enabled("Button_Next"); ++guard) f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), caption);
    }

    // The folder the wizard wrote for a project folder holds the documents
    // `quorin import` writes for it (compared through `quorin dump`) and the
    // same project group.
    void ExpectWhatTheCommandWrites(const std::string& folder, const std::string& wizard) {
        // The wizard path must end in "/", since file names are appended to it and it is also the
        // text replaced in the output. The command writes beside out_, so its files do not show up
        // among the wizard's.
        const std::string command = root_.path() + "command/";
        const Outcome run = Quorin({"import", folder, "--out", command});
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on with its remaining checks.
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        // The name comes from the last part of the path: ".../proj1" gives "Imported
        // proj1.PrjGrp/". A folder passed with a trailing "/" would have an empty last part and
        // lead to a wrong path.
        const std::string road = command + "Imported " + fs::path(folder).filename().string() + ".PrjGrp/";
        // The name lists are compared first, logs included, so the loop below can take each name
        // from one side and find it on the other.
        ASSERT_EQ(FilesIn(wizard), FilesIn(road));
        for (const std::string& name : FilesIn(road)) {
            // Logs need only exist on both sides; their text is not compared.
            if (name.ends_with(".LOG")) continue;
            if (name.ends_with(".PrjGrp")) {
                // The group file is compared as text. Each side's own output folder is replaced by
                // the same mark first, as the two paths differ even when the contents agree.
                EXPECT_EQ(Replaced(ReadFile(wizard + name), wizard, "<folder>/"),
                          Replaced(ReadFile(road + name), road, "<folder>/"));
                continue;
            }
            const Outcome a = Quorin({"dump", wizard + name}), b = Quorin({"dump", road + name});
            EXPECT_EQ(a.exitCode, 0) << name << a.err;
            // Two empty dumps would compare as equal, so an empty one is reported by itself.
            EXPECT_FALSE(a.out.empty()) << name;
            // The first line names the dumped file.
            EXPECT_EQ(Replaced(a.out, wizard, "<folder>/"), Replaced(b.out, road, "<folder>/")) << name;
        }
        // Cleared so that another comparison in the same test would not find files of this one.
        fs::remove_all(command);
    }

    // root_ belongs to the base class and is therefore built before this initializer runs. The
    // folder itself does not exist until SetUp creates it.
    std::string out_ = root_.path() + "out/";
    TTestDriver* driver_ = nullptr;
};

// ---------------------------------------------------------------------------

TEST_F(GableWizard, EveryPageOfARunWritesWhatTheCommandWrites) {
    // The controller is used here just for the minimum size; the form is created directly so that
    // the test can inspect it after the run.
    TImporterController_DxDesigner controller;
    int32_t width = 0, height = 0;
    ASSERT_EQ(controller.GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
    // Mode 1 includes the welcome page, which mode 0 leaves out.
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(1));
    const std::string proj1 = work_ + "proj1", lib1 = work_ + "lib1", proj1lib = work_ + "proj1lib";
    // Filled while the script runs and compared after the form has closed, so one wrong page does
    // not hide the results of the others.
    std::vector<std::string> captions, instructions, faults, sheets;
    int step = 0;
    bool shownByHand = false;  // the caption strip follows only the wizard's own moves
    // Records the page now showing: a numbered picture, its layout faults prefixed with the
    // sheet's name, and its caption and instructions. For pages activated by hand it stops after
    // the sheet's name, because the caption strip would still hold the text of the last page the
    // wizard itself went to.
    auto page = [&](TFormDriver& f) {
        const std::string sheet(form->Pages->ActivePage()->Name());
        f.SavePng("", kPictures + "run-" + std::to_string(++step) + "-" + sheet + ".png");
        for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(sheet + ": " + fault);
        sheets.push_back(sheet);
        if (shownByHand) return;
        captions.push_back(f.Text("CaptionLabel"));
        instructions.push_back(f.Text("InstructionsLabel"));
    };
    std::string analyzeFolder;
    Run(*form, [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "DxDesigner Import Wizard");
        // The strip is hidden on the welcome page, yet its label already holds "Welcome", which is
        // why the list of captions below starts with it.
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        page(f);
        f.Step();

        // Projects: the browser adds a folder; refusals come in a warning box.
        driver_->QueueFolder(proj1);
        // The browser opens inside the click and takes the queued folder as its answer, so each
        // QueueFolder has to come before its click.
        f.Click("Button_AddDesign");
        driver_->QueueFolder(proj1);
        f.Click("Button_AddDesign");
        driver_->QueueFolder(lib1);
        f.Click("Button_AddDesign");
        // Of the three clicks the first alone adds a row: the second folder is a duplicate and the
        // third is a library folder.
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), proj1 + "\n");
        EXPECT_EQ(TakeShownBoxes(), (std::vector<std::string>{
                                        "DxDesigner Import Wizard: Folder '" + proj1 + "' has already been added.",
                                        "DxDesigner Import Wizard: Design folder '" + lib1 + "' not recognized."}));
        page(f);
        f.Step();

        driver_->QueueFolder(lib1);
        f.Click("Button_AddLibrary");
        // proj1 links proj1lib too: the output lists it once.
        driver_->QueueFolder(proj1lib);
        f.Click("Button_AddLibrary");
        driver_->QueueFolder(work_ + "flat1");
        f.Click("Button_AddLibrary");
        // flat1 is a design folder and is refused on this page, so two rows remain, in the order
        // they were added.
        EXPECT_EQ(f.Command("nodes", "Grid_Library"), lib1 + "\n" + proj1lib + "\n");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"DxDesigner Import Wizard: Library folder '" + work_ +
                                                             "flat1' not recognized."});
        page(f);
        // The analysis runs from its message once its page shows, then moves on.
        f.Step();
        // The analysis has already finished when Step returns, so the label still holds the last
        // folder it worked on.
        analyzeFolder = form->Label_AnalyzeFolder->Caption();
        page(f);  // the report options
        EXPECT_TRUE(f.Enabled("Button_Back"));
        f.Step();

        EXPECT_EQ(f.Text("ComboBox_BoxFill"), "Solid");
        // This text is empty because no earlier import has kept options; the values entered next
        // are checked on the folder's file after the run.
        EXPECT_EQ(f.Text("Edit_NoBom"), "");
        f.SetText("Edit_NoBom", "TP, FIDUCIAL");
        f.SetText("Edit_NoEco", "MECH");
        page(f);
        f.Step();

        // The frame has a row for the design folder but none for the two library folders.
        TdxTreeList& rows = *form->Frame_InstalledLibrary->Grid_Design;
        ASSERT_EQ(rows.Count(), 1);
        EXPECT_EQ(rows.Items(0)->Values(form->Frame_InstalledLibrary->Column_Folder), proj1);
        EXPECT_EQ(rows.Items(0)->Values(form->Frame_InstalledLibrary->Column_Import), "True");
        page(f);
        f.Step();

        // One workspace › folder › design › its documents.
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "proj1.PrjGrp\n" + proj1 + "\ntop.PrjPcb\nsub.1.SchDoc\ntop.1.SchDoc\ntop.2.SchDoc\nproj1.SchLib\n");
        // The directory starts as the parent of the design folder and is shown without a closing
        // "/", while work_ ends in one.
        EXPECT_EQ(f.Text("DirEdit_ProjectDir") + "/", work_);
        // Back asks first; No stays on the page.
        {
            // The scope is limited to one click, so later confirmations are not answered with No
            // as well.
            TAnswerNo no;
            f.Click("Button_Back");
        }
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Confirm: Project settings, including output directory "
                                                             "path, will be reset.\r\nDo you wish to continue?"});
        EXPECT_EQ(f.Text("CaptionLabel"), "Output Workspace and PCB Projects");
        // A folder that does not exist turns Next off at once, and an existing one turns it on
        // again.
        f.SetText("DirEdit_ProjectDir", out_ + "nowhere");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.SetText("DirEdit_ProjectDir", out_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        page(f);
        f.Step();

        // The library folder, and the linked library of proj1 once.
        EXPECT_EQ(f.Command("nodes", "TreeList_Library"),
                  "Libraries.PrjPcb\n" + lib1 + "\nlib1.SchLib\n" + proj1lib + "\nproj1lib.SchLib\n");
        // Next starts off on this page and comes on once an existing folder has been entered.
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.SetText("DirEdit_LibraryDir", out_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        page(f);
        // The import runs on its page and moves on to the finish.
        f.Step();
        // The files are already written at this point, so Finish is the one button left of the
        // four.
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        page(f);
        // The two pages that move on by themselves, as the run left them.
        shownByHand = true;
        // These two pages come and go within a single Step, so the script never finds them
        // standing. Activating them by hand adds their picture and layout check.
        for (TDxWizardPage shown : {TDxWizardPage::Analyze, TDxWizardPage::Output}) {
            form->Pages->SetActivePage(form->Sheets[static_cast<int>(shown)]);
            page(f);
        }
        // The run's real page is put back before Finish is clicked.
        form->Pages->SetActivePage(form->Sheets[static_cast<int>(TDxWizardPage::Finish)]);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Importing DxDesigner Projects", "Importing DxDesigner Libraries",
                                                  "Reporting Options", "Common Options", "Project Folder Options",
                                                  "Output Workspace and PCB Projects", "Output Schematic Libraries",
                                                  "Finish"}));
    // std::unique removes only neighbouring duplicates, hence the sort. Nine pages from the run
    // and the two shown by hand make eleven distinct sheets, which has to match the page count.
    std::vector<std::string> every = sheets;
    std::sort(every.begin(), every.end());
    every.erase(std::unique(every.begin(), every.end()), every.end());
    EXPECT_EQ(every.size(), size_t(cDxWizardPageCount)) << "every page shown";
    EXPECT_EQ(instructions,
              (std::vector<std::string>{
                  "Follow the steps to import your DxDesigner libraries and projects.",
                  "Choose the DxDesigner project folders to import.", "Choose the DxDesigner library folders to import.",
                  "Use the following options to control the reports manager.",
                  "Use the following options to control the import process.",
                  "Use the following options to control whether linked libraries are imported.",
                  "Review the output project structure and specify the output directory to import the files.",
                  "Review the output library structure and specify the output directory to import the files.",
                  "Quorin Designer is now ready to import the selected libraries and designs."}));
    // Path order puts "lib1" before "proj1", and "proj1" before "proj1lib", which begins with the
    // same letters and is longer.
    EXPECT_EQ(analyzeFolder, proj1lib);  // the last folder in path order
    // The options of the run reached the folder's file.
    auto* file = static_cast<TDxDesignerFile*>(form->Folders().Objects(form->Folders().IndexOf(proj1)));
    // The names entered as "TP, FIDUCIAL" come back sorted and without the blank. The form still
    // exists here, so its folder list and the files in it can be read.
    EXPECT_EQ(file->Option.GetNoBomText(), "FIDUCIAL,TP");
    EXPECT_EQ(file->Option.GetNoEcoText(), "MECH");

    // The libraries in their project, one log per project.
    const std::string libraries = out_ + "Imported Libraries.PrjPcb/";
    // The libraries of both sources end up in one project folder, and proj1lib appears once
    // although it was added by hand and is linked by proj1 too.
    EXPECT_EQ(FilesIn(libraries),
              (std::vector<std::string>{"Libraries.LOG", "Libraries.PrjPcb", "lib1.SchLib", "proj1lib.SchLib"}));
    const std::string libDump = Quorin({"dump", libraries + "Libraries.PrjPcb"}).out;
    EXPECT_TRUE(Contains(libDump, "Document lib1.SchLib (SCHLIB)")) << libDump;
    EXPECT_TRUE(Contains(libDump, "Document proj1lib.SchLib (SCHLIB)")) << libDump;

    // The workspace holds what `quorin import proj1` writes.
    const std::string wizard = out_ + "Imported proj1.PrjGrp/";
    ExpectWhatTheCommandWrites(proj1, wizard);
    // The comparison above skips the text of logs, so the wizard's log is checked here.
    const std::string log = ReadFile(wizard + "proj1.LOG");
    EXPECT_TRUE(Contains(log, "Project : proj1.PrjGrp")) << log;
    EXPECT_TRUE(Contains(log, "Document - " + proj1)) << log;
}

TEST_F(GableWizard, TheRealProjectImportsAsTheCommandImportsIt) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake";
    QUORIN_NEED_REALDATA(real);
    const std::string folder = work_ + "HarlemShake";
    // The data is imported from a copy, so the source folder stays as it is and the expected path
    // lies under work_.
    fs::copy(real, folder, fs::copy_options::recursive);
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
    // The folder is added without the browser; the result says whether the wizard accepted it.
    ASSERT_TRUE(form->AddDesignFolder(folder));
    std::string structure;
    Run(*form, [&](TFormDriver& f) {
        StepTo(f, "Output Workspace and PCB Projects");
        structure = f.Command("nodes", "TreeList_Project");
        f.SetText("DirEdit_ProjectDir", out_);
        // Its libraries are not on this machine: no library page.
        f.Step();
        // With no library page to show, the single Step above ran the import and went straight to
        // the finish.
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        f.Click("Button_Finish");
    });
    // The workspace is named after the folder, while the project inside it is named after the
    // design.
    EXPECT_EQ(structure, "HarlemShake.PrjGrp\n" + folder + "\nHarlemShakeDetector.PrjPcb\nHarlemShakeDetector.1.SchDoc\n");
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
    ExpectWhatTheCommandWrites(folder, out_ + "Imported HarlemShake.PrjGrp/");
}

// The host's import of one folder outside test mode: the wizard opens on its
// welcome page holding the folder; a folder of no kind opens nothing.
TEST_F(GableWizard, TheControllerOpensTheWizardWithTheFolder) {
    // The controller creates and shows the form itself, so Run cannot be used and the test brings
    // its own driver. Both scripts are queued up front, because each ImportFile call returns only
    // after its wizard has closed.
    TImporterController_DxDesigner controller;
    TTestDriver driver;
    std::vector<std::string> seen;
    for (const char* folder : {"proj1", "lib1"})
        driver.QueueModal("TImporterWizardForm", [&, folder](TFormDriver& f) {
            // The folder name is captured by value, as the loop that set it is over when the
            // script runs. The two grids show whether the folder was listed as a project or as a
            // library.
            seen.push_back(std::string(folder) + ": " + std::string(f.Text("CaptionLabel")) + " | " +
                           std::string(f.Command("nodes", "Grid_Design")) + " | " +
                           std::string(f.Command("nodes", "Grid_Library")));
            f.Click("Button_Cancel");
        });
    EXPECT_EQ(controller.ImportFile(AnsiToWide(work_ + "proj1")), S_OK);
    // The trailing "/" is dropped on the way: the grid is expected to show the path without it.
    EXPECT_EQ(controller.ImportFile(AnsiToWide(work_ + "lib1/")), S_OK);
    fs::create_directories(work_ + "plain");
    // An empty folder is neither a project nor a library. The call still returns S_OK, without a
    // wizard and without a box, so the number of modal runs stays at two.
    EXPECT_EQ(controller.ImportFile(AnsiToWide(work_ + "plain")), S_OK);
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    for (const AnsiString& e : driver.ScriptErrors()) ADD_FAILURE() << e;
    EXPECT_EQ(seen, (std::vector<std::string>{"proj1: Welcome | " + work_ + "proj1\n | ",
                                              "lib1: Welcome |  | " + work_ + "lib1\n"}));
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
}

TEST_F(GableWizard, ModeZeroStartsOnTheProjectsPage) {
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
    // The left-out page keeps its place in Sheets as a null entry, so the other pages can still be
    // reached by their TDxWizardPage value. Code that walks the array has to expect the null.
    EXPECT_EQ(form->Sheets[0], nullptr);
    EXPECT_EQ(form->Pages->PageCount(), cDxWizardPageCount - 1);
    form.reset();
    // The import manager's road: the controller makes, sizes and shows it.
    TImporterController_DxDesigner controller;
    TTestDriver driver;
    TRect bounds;
    driver.QueueModal("TImporterWizardForm", [&](TFormDriver& f) {
        EXPECT_FALSE(f.Exists("Sheet_Start"));
        EXPECT_TRUE(f.Visible("CaptionPanel"));
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing DxDesigner Projects");
        EXPECT_EQ(f.Text("InstructionsLabel"), "Choose the DxDesigner project folders to import.");
        EXPECT_FALSE(f.Enabled("Button_Back"));
        // Taken while the form is showing, and compared after the call has returned.
        bounds = f.Bounds("");
        f.Click("Button_Cancel");
    });
    // The last two arguments are the size the form must have. Cancelling the wizard is no error:
    // the call returns S_OK and the modal result is mrCancel.
    EXPECT_EQ(controller.RunWizard(0, 10, 20, 700, 560), S_OK);
    for (const AnsiString& e : driver.ScriptErrors()) ADD_FAILURE() << e;
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].Result, mrCancel);
    EXPECT_EQ(bounds.Width(), 700);
    EXPECT_EQ(bounds.Height(), 560);
}

// What is listed chooses the pages after the libraries page.
TEST_F(GableWizard, TheListedFoldersChooseThePages) {
    // Each case names the folders to list, two switches and the pages expected after the libraries
    // page. linkedLibraries false clears the check box on "Common Options" and rowImport false
    // clears the folder's own check. For proj1 either one is enough to drop the library page;
    // flat1 does without it with both left on.
    const struct {
        std::vector<const char*> designs, libraries;
        bool linkedLibraries, rowImport;
        std::vector<std::string> pages;
    } cases[] = {
        {{}, {"lib1"}, true, true, {"Reporting Options", "Common Options", "Output Schematic Libraries", "Finish"}},
        {{"proj1"}, {}, false, true,
         {"Reporting Options", "Common Options", "Project Folder Options", "Output Workspace and PCB Projects", "Finish"}},
        {{"flat1"}, {}, true, true,
         {"Reporting Options", "Common Options", "Project Folder Options", "Output Workspace and PCB Projects", "Finish"}},
        {{"proj1"}, {}, true, false,
         {"Reporting Options", "Common Options", "Project Folder Options", "Output Workspace and PCB Projects", "Finish"}},
        {{"proj1"}, {}, true, true,
         {"Reporting Options", "Common Options", "Project Folder Options", "Output Workspace and PCB Projects",
          "Output Schematic Libraries", "Finish"}},
    };
    int run = 0;
    for (const auto& k : cases) {
        // Every case writes to a folder of its own, so counting its entries counts the output of
        // that run alone.
        const std::string out = out_ + std::to_string(run) + "/";
        fs::create_directories(out);
        // Each case from the built-in options (an import keeps its own).
        DxDesignerPreference()->Option->SetDefaults();
        // The form is created after the defaults are restored, because it takes its options from
        // the preference when it opens.
        std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
        for (const char* d : k.designs) ASSERT_TRUE(form->AddDesignFolder(work_ + d));
        for (const char* l : k.libraries) ASSERT_TRUE(form->AddLibraryFolder(work_ + l));
        std::vector<std::string> pages;
        Run(*form, [&](TFormDriver& f) {
            f.Step();
            // With no design folder, Next on the libraries page needs a library folder.
            EXPECT_EQ(f.Enabled("Button_Next"), true);
            // The caption is recorded after the step, so the libraries page is not in the list and
            // "Reporting Options" comes first. The loop ends on the finish page, after twelve
            // steps or when Next is off, and a run that stops early shows as a shorter list.
            for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != "Finish"; ++guard) {
                f.Step();
                pages.push_back(f.Text("CaptionLabel"));
                // The box starts checked, so one click clears it. This has to happen while its
                // page shows, before the wizard steps on to the pages that depend on it.
                if (pages.back() == "Common Options" && !k.linkedLibraries) f.Click("CheckBox_LinkedLibraries");
                if (pages.back() == "Project Folder Options" && !k.rowImport) {
                    // A click on the row's check turns its import off.
                    TInstalledLibraryFrame& frame = *form->Frame_InstalledLibrary;
                    TdxTreeListNode* row = frame.Grid_Design->Items(0);
                    EXPECT_EQ(row->Values(frame.Column_Import), "True");
                    // The click goes to the left part of the cell, where the check is drawn, at
                    // half the row's height. A cell from 20 to 40 is hit at y = 30.
                    const TRect cell = frame.Grid_Design->CellRect(row, frame.Column_Import);
                    headless::MouseDown(frame.Grid_Design->Handle(), cell.Left + 8, (cell.Top + cell.Bottom) / 2);
                    headless::MouseUp(frame.Grid_Design->Handle(), cell.Left + 8, (cell.Top + cell.Bottom) / 2);
                    // Messages left by the click are handled before the value is read.
                    headless::PumpMessages();
                    EXPECT_EQ(row->Values(frame.Column_Import), "False");
                    f.SavePng("", kPictures + "installed-library-unchecked.png");
                }
                // Both kinds of output go to the same folder, and the two lines act just when
                // their page is the one showing.
                if (pages.back() == "Output Workspace and PCB Projects") f.SetText("DirEdit_ProjectDir", out);
                if (pages.back() == "Output Schematic Libraries") f.SetText("DirEdit_LibraryDir", out);
                if (!f.Enabled("Button_Next")) break;
            }
            f.Click("Button_Finish");
        });
        EXPECT_EQ(pages, k.pages) << run;
        // One "Imported ..." folder is written for the workspace and one for the libraries. The
        // case with six pages has both output pages and makes two; the cases with four or five
        // pages have one of them and make one.
        EXPECT_EQ(FilesIn(out).size(), k.pages.size() == 6 ? 2u : 1u) << run;
        ++run;
    }
    // Only a library page with nothing listed holds Next back.
    std::unique_ptr<TImporterWizardForm> empty(CreateDxDesignerWizardForm(0));
    // The projects page lets an empty list pass, as the user may want libraries alone. The
    // libraries page is where something must be listed.
    Run(*empty, [&](TFormDriver& f) {
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing DxDesigner Libraries");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.Click("Button_Cancel");
    }, mrCancel);
}

TEST_F(GableWizard, FoldersOfOneNameInTwoParentsMakeTwoWorkspaces) {
    // proj1lib is copied beside each proj1 because proj1 links it.
    for (const char* parent : {"a", "b"}) {
        CopyFixture("proj1", work_ + parent + "/proj1");
        CopyFixture("proj1lib", work_ + parent + "/proj1lib");
    }
    const std::string a = work_ + "a/proj1", b = work_ + "b/proj1";
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
    ASSERT_TRUE(form->AddDesignFolder(a));
    ASSERT_TRUE(form->AddDesignFolder(b));
    const std::string designNodes = "top.PrjPcb\nsub.1.SchDoc\ntop.1.SchDoc\ntop.2.SchDoc\nproj1.SchLib\n";
    std::vector<std::string> trees;
    Run(*form, [&](TFormDriver& f) {
        StepTo(f, "Output Workspace and PCB Projects");
        // The two folders have different parents, so no single directory is proposed and Next
        // waits for an entry.
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // A workspace takes one design folder: both drags are refused.
        quorintest::DragNode(form->TreeList_Project, b, "proj1.PrjGrp", false);
        // The last argument chooses between copying, true, and moving, false. The snapshot taken
        // next must equal the first one.
        quorintest::DragNode(form->TreeList_Project, b, "proj1.PrjGrp", true);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // Emptied, the first workspace takes a folder: a copy keeps it in
        // its own, a move takes it out.
        TProject* first = form->Workspaces().GetProject(form->Workspaces().IndexOfProject("proj1.PrjGrp"));
        // The folder is removed from the project and its node from the tree, since the test
        // bypasses the form here. Both have to change together, or the drag would meet a workspace
        // that is empty in one and full in the other.
        first->RemoveFile(a);
        form->TreeList_Project->Items(0)->Items(0)->Delete();
        quorintest::DragNode(form->TreeList_Project, b, "proj1.PrjGrp", true);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        // The first workspace is emptied again, this time of the copy, so that the move starts
        // from the same state as the copy did.
        first->RemoveFile(b);
        form->TreeList_Project->Items(0)->Items(0)->Delete();
        quorintest::DragNode(form->TreeList_Project, b, "proj1.PrjGrp", false);
        trees.push_back(f.Command("nodes", "TreeList_Project"));
        f.SetText("DirEdit_ProjectDir", out_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Click("Button_Cancel");
    }, mrCancel);
    // Four snapshots: the start, the refused drags, the copy, which leaves b under both
    // workspaces, and the move, which leaves "proj1 (1)" empty. The second workspace got its
    // number because both folders have the same name.
    EXPECT_EQ(trees, (std::vector<std::string>{
                         "proj1.PrjGrp\n" + a + "\n" + designNodes + "proj1 (1).PrjGrp\n" + b + "\n" + designNodes,
                         "proj1.PrjGrp\n" + a + "\n" + designNodes + "proj1 (1).PrjGrp\n" + b + "\n" + designNodes,
                         "proj1.PrjGrp\n" + b + "\n" + designNodes + "proj1 (1).PrjGrp\n" + b + "\n" + designNodes,
                         "proj1.PrjGrp\n" + b + "\n" + designNodes + "proj1 (1).PrjGrp\n"}));
}

TEST_F(GableWizard, DroppedFoldersGoToTheListOfThePageShown) {
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(1));
    // One folder of each kind, so every page that takes drops has one to accept and one to refuse.
    const std::string both[] = {work_ + "proj1", work_ + "lib1"};
    Run(*form, [&](TFormDriver& f) {
        // Welcome: nothing is taken.
        EXPECT_TRUE(headless::DropFiles(form->Handle(), 20, 20, both, 2));
        // Pumped before the step, so that messages the drop left behind are handled while this
        // page still shows.
        headless::PumpMessages();
        f.Step();
        EXPECT_TRUE(headless::DropFiles(form->Handle(), 20, 20, both, 2));
        headless::PumpMessages();
        f.Step();
        EXPECT_TRUE(headless::DropFiles(form->Handle(), 20, 20, both, 2));
        headless::PumpMessages();
        f.Click("Button_Cancel");
    }, mrCancel);
    // Three drops of the same two folders leave one entry in each list.
    EXPECT_EQ(form->GetDesignFolderCount(), 1);
    EXPECT_EQ(form->GetLibraryFolderCount(), 1);
    // Folders holds both kinds in one list. That is why proj1, dropped on the libraries page, is
    // refused as already added, while lib1 on the projects page was unknown and refused for its
    // kind.
    EXPECT_NE(form->Folders().IndexOf(work_ + "proj1"), -1);
    EXPECT_NE(form->Folders().IndexOf(work_ + "lib1"), -1);
    // Each page refused the folder of the other kind.
    EXPECT_EQ(TakeShownBoxes(),
              (std::vector<std::string>{"DxDesigner Import Wizard: Design folder '" + work_ + "lib1' not recognized.",
                                        "DxDesigner Import Wizard: Folder '" + work_ + "proj1' has already been added."}));
}

// The pointer over a folder shows its whole path as the hint; Remove takes
// every selected folder out of the list and the wizard.
TEST_F(GableWizard, HintsShowTheCellAndRemoveTakesTheSelection) {
    // A second folder called proj1 under another parent: only the whole path tells the two apart,
    // in the hints as in the removal.
    CopyFixture("proj1", work_ + "other/proj1");
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
    for (const std::string& folder : {work_ + "proj1", work_ + "flat1", work_ + "other/proj1"})
        ASSERT_TRUE(form->AddDesignFolder(folder));
    TdxTreeList& tree = *form->Grid_Design;
    std::vector<std::string> hints;
    Run(*form, [&](TFormDriver& f) {
        for (int i = 0; i < tree.Count(); ++i) {
            const TRect r = tree.CellRect(tree.Items(i), tree.Columns(0));
            // The pointer is put 30 to the right of the cell's left edge and at half its height,
            // which makes the tree set its hint for that row.
            headless::MouseMove(tree.Handle(), r.Left + 30, (r.Top + r.Bottom) / 2);
            headless::PumpMessages();
            hints.push_back(std::string(tree.Hint()));
        }
        // The first and the last row.
        for (int i : {0, 2}) {
            const TRect r = tree.CellRect(tree.Items(i), tree.Columns(0));
            // The plain click on row 0 selects it alone, and the click with Ctrl adds row 2.
            // Without Ctrl the second click would replace the selection and one folder would be
            // removed instead of two.
            headless::Click(tree.Handle(), r.Left + 30, (r.Top + r.Bottom) / 2, headless::MouseButton::Left,
                            i ? headless::kCtrl : 0);
            headless::PumpMessages();
        }
        f.Click("Button_RemoveDesign");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), work_ + "flat1\n");
        f.Click("Button_Cancel");
    }, mrCancel);
    // The rows in the order they were added.
    EXPECT_EQ(hints, (std::vector<std::string>{work_ + "proj1", work_ + "flat1", work_ + "other/proj1"}));
    // The form's count and its folder list must shrink along with the grid, or the removed folders
    // would still be imported.
    EXPECT_EQ(form->GetDesignFolderCount(), 1);
    EXPECT_NE(form->Folders().IndexOf(work_ + "flat1"), -1);
}

TEST_F(GableWizard, OptionsAreKeptOnlyWhenTheImportRuns) {
    // Changes three options and then either cancels or lets the import run. An ASSERT that fails
    // here leaves the lambda, not the test.
    auto runWith = [&](bool import) {
        std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
        TImporterWizardForm* shown = form.get();
        ASSERT_TRUE(form->AddLibraryFolder(work_ + "lib1"));
        Run(*form, [&](TFormDriver& f) {
            StepTo(f, "Reporting Options");
            // The box starts cleared, so the click turns the logging of events on.
            f.Click("CheckBox_LogEvents");
            f.Step();
            // Entry 0 is the one saved as "Hollow"; the built-in choice is entry 1, "Solid".
            shown->Frame_CommonOption->ComboBox_BoxFill->SetItemIndex(0);
            f.SetText("Edit_NoBom", "TP");
            if (!import) {
                f.Click("Button_Cancel");
                return;
            }
            // With only a library listed there are no project pages, so the step after the common
            // options is the library output page.
            f.Step();
            f.SetText("DirEdit_LibraryDir", out_);
            f.Step();  // the import runs and moves on
            EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
            f.Click("Button_Finish");
        }, import ? mrOk : mrCancel);
    };
    // Opens a new wizard, cancels it and joins the three options as the form shows them. An empty
    // name list leaves the text starting with a blank: " no events 1" is no names, no events,
    // entry 1.
    auto fresh = [&] {
        std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
        Run(*form, [&](TFormDriver& f) {
            StepTo(f, "Importing DxDesigner Libraries");
            f.Click("Button_Cancel");
        }, mrCancel);
        return std::string(form->Frame_CommonOption->Edit_NoBom->Text()) + " " +
               (form->CheckBox_LogEvents->Checked() ? "events" : "no events") + " " +
               std::to_string(form->Frame_CommonOption->ComboBox_BoxFill->ItemIndex());
    };
    // The cancelled run comes first: after a kept one, unchanged values could no longer be told
    // from saved ones.
    runWith(false);
    EXPECT_EQ(fresh(), " no events 1");
    runWith(true);
    EXPECT_EQ(fresh(), "TP events 0");
    // Saved with the plug-in's stop, read at its start.
    FinalizePreferenceDxDesignerUnit();
    {
        // The defaults passed to the reads differ from the expected values, so a missing entry
        // fails the check. The block closes the registry before the unit starts again.
        TRegistryIniFile ini(GetImporterPreferenceKey());
        EXPECT_EQ(std::string(ini.ReadString("DxDesignerImporter", "NoBom", "")), "TP");
        EXPECT_EQ(std::string(ini.ReadString("DxDesignerImporter", "BoxFillConversion", "")), "Hollow");
        EXPECT_TRUE(ini.ReadBool("Report", "LogAllEvents", false));
    }
    // Besides reading the saved options, this leaves the unit started, as TearDown stops it once
    // more.
    InitPreferenceDxDesignerUnit();
    EXPECT_EQ(fresh(), "TP events 0");
}

// A folder that vanished after the analysis, one whose sheet raises, and an
// output folder that cannot be written: each is logged where it can be,
// the next one still runs, and a warning names them all.
class TRaisingFile : public TDxSCHFile {
public:
    using TDxSCHFile::TDxSCHFile;
    // Only Import is replaced, so the analysis succeeds, the folder gets its workspace, and the
    // failure comes while the files are being written.
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the sheet cannot be translated");
    }
};

// The counterpart to the class above: the analysis fails and Import is the inherited one, so the
// folder can still be imported afterwards.
class TUnreadableFile : public TDxSCHFile {
public:
    using TDxSCHFile::TDxSCHFile;
    void Analyze(IHandler_Status*) override { throw Exception("the folder cannot be listed"); }
};

// A folder whose analysis notes what the analysis page's status label shows
// while its sheets are read.
TLabel* gStatusLabel = nullptr;
// Nothing clears this list, so it holds the status lines of every observed analysis in this
// process. The pointer above must be set before an observed folder is analysed, because it is used
// without a check.
std::vector<std::string> gStatusSeen;
// Passes each call on to the real status handler and, after the three calls that set a text, notes
// what the label shows. The analysis cannot tell it from the original.
class TStatusProxy final : public IHandler_Status, public ComRefCount {
public:
    // The inner handler is held as a plain pointer without a reference of its own, so it has to
    // outlive the proxy. It does, as the proxy is made and used within one Analyze call.
    explicit TStatusProxy(IHandler_Status* inner) : inner_(inner) {}
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { return inner_->GetText1(t); }
    HRESULT GetText2(WideString& t) override { return inner_->GetText2(t); }
    HRESULT GetText3(WideString& t) override { return inner_->GetText3(t); }
    // The inner call is the argument of Seen, so it has finished before Seen reads the label, and
    // its result is handed back unchanged.
    HRESULT SetText1(const WideString& t) override { return Seen(inner_->SetText1(t)); }
    HRESULT SetText2(const WideString& t) override { return Seen(inner_->SetText2(t)); }
    HRESULT SetText3(const WideString& t) override { return Seen(inner_->SetText3(t)); }
    HRESULT PushTexts() override { return inner_->PushTexts(); }
    HRESULT PopTexts() override { return inner_->PopTexts(); }
    HRESULT StartProgress(int32_t n) override { return inner_->StartProgress(n); }
    HRESULT StepProgress(int32_t n) override { return inner_->StepProgress(n); }
    HRESULT FinishProgress() override { return inner_->FinishProgress(); }

private:
    HRESULT Seen(HRESULT r) {
        // The first of the label's lines.
        const std::string caption(gStatusLabel->Caption());
        // Given "Analyze sheet - sub.1\r\nmore" this keeps "Analyze sheet - sub.1". Without a line
        // break find_first_of returns npos and substr takes the whole caption.
        const std::string first = caption.substr(0, caption.find_first_of("\r\n"));
        if (!first.empty()) gStatusSeen.push_back(first);
        return r;
    }
    IHandler_Status* inner_;
};
class TObservedFile : public TDxSCHFile {
public:
    using TDxSCHFile::TDxSCHFile;
    // The inherited analysis does the work; it just gets the proxy in place of the handler it was
    // given.
    void Analyze(IHandler_Status* status) override {
        ComPtr<IHandler_Status> proxy(new TStatusProxy(status));
        TDxSCHFile::Analyze(proxy.get());
    }
};

TEST_F(GableWizard, FailingFoldersAreLoggedAndTheOthersImported) {
    // Three copies of one working project, so that the differences in outcome come from what the
    // test does to each.
    for (const char* name : {"gone", "raises", "unreadable"}) CopyFixture("flat1", work_ + name);
    std::unique_ptr<TImporterWizardForm> form(CreateDxDesignerWizardForm(0));
    ASSERT_TRUE(form->AddDesignFolder(work_ + "gone"));
    ASSERT_TRUE(form->AddDesignFolder(work_ + "proj1"));
    // The raising folder stands in the list like an added one.
    const std::string raises = work_ + "raises";
    // Folders() returns a const reference, and the cast allows an entry with a prepared file
    // object. AddDesignFolder would have made an ordinary one.
    const_cast<TStringList&>(form->Folders()).AddObject(raises, new TRaisingFile(raises));
    const std::string unreadable = work_ + "unreadable";
    const_cast<TStringList&>(form->Folders()).AddObject(unreadable, new TUnreadableFile(unreadable));
    const std::string observed = work_ + "proj1";
    const int at = form->Folders().IndexOf(observed);
    // The file made by AddDesignFolder is deleted and its place in the list is given to the
    // observing one. The grid row also holds the old pointer, so it has to be changed as well
    // before the wizard runs.
    delete static_cast<TDxDesignerFile*>(form->Folders().Objects(at));
    auto* replacement = new TObservedFile(observed);
    const_cast<TStringList&>(form->Folders()).SetObjects(at, replacement);
    for (int i = 0; i < form->Grid_Design->Count(); ++i)
        if (form->Grid_Design->Items(i)->Strings(0) == observed) form->Grid_Design->Items(i)->SetData(replacement);
    // Set before the run, since the observed analysis reads the label through it.
    gStatusLabel = form->Label_AnalyzeStatus;
    Run(*form, [&](TFormDriver& f) {
        StepTo(f, "Output Workspace and PCB Projects");
        // Deleted after the analysis has read it, so the folder is already part of the output
        // structure and its loss is met by the import.
        fs::remove_all(work_ + "gone");
        f.SetText("DirEdit_ProjectDir", out_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // This page comes because proj1 links a library; its output goes to the same folder.
        StepTo(f, "Output Schematic Libraries");
        f.SetText("DirEdit_LibraryDir", out_);
        // The failures do not hold the wizard on the import page: it still reaches the finish, and
        // the cursor is back to normal there.
        StepTo(f, "Finish");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        EXPECT_EQ(Screen->Cursor(), crDefault);
        f.Click("Button_Finish");
    });
    // The analysis goes on after a folder it cannot read; that folder's
    // import then writes what it can.
    EXPECT_EQ(TakeShownBoxes(),
              (std::vector<std::string>{"DxDesigner Import Wizard: These folders could not be analysed:\r\n" + unreadable +
                                            ": the folder cannot be listed\r\n",
                                        "DxDesigner Import Wizard: These folders could not be imported:\r\n" + work_ +
                                            "gone\r\n" + raises + "\r\n"}));
    // A failed analysis does not rule a folder out, which is why this one is missing from the
    // second box.
    EXPECT_TRUE(fs::exists(out_ + "Imported unreadable.PrjGrp/unreadable.PrjGrp"));
    // The log is written even though its source folder is gone, and it gives the reason that the
    // box leaves out.
    EXPECT_TRUE(Contains(ReadFile(out_ + "Imported gone.PrjGrp/gone.LOG"),
                         "Folder '" + work_ + "gone' can no longer be read as a DxDesigner folder."));
    EXPECT_TRUE(Contains(ReadFile(out_ + "Imported raises.PrjGrp/raises.LOG"),
                         "The import of " + raises + " failed: the sheet cannot be translated"));
    // proj1 was listed between failing folders and still has its output.
    EXPECT_TRUE(fs::exists(out_ + "Imported proj1.PrjGrp/top.PrjPcb"));
    // The analysis showed each sheet in the status label.
    EXPECT_EQ(gStatusSeen, (std::vector<std::string>{"Analyze sheet - sub.1", "Analyze sheet - top.1",
                                                     "Analyze sheet - top.2"}));

    // An output folder that cannot be written (gone when the import runs):
    // the failure is not taken for success, the folder is named.
    fs::create_directories(out_ + "later");
    // A new form is needed because the first has finished its run; it starts with an empty folder
    // list.
    std::unique_ptr<TImporterWizardForm> second(CreateDxDesignerWizardForm(0));
    ASSERT_TRUE(second->AddDesignFolder(work_ + "flat1"));
    Run(*second, [&](TFormDriver& f) {
        StepTo(f, "Output Workspace and PCB Projects");
        f.SetText("DirEdit_ProjectDir", out_ + "later");
        // The folder must exist up to here, or Next would stay off and the import could not be
        // started. It is deleted with the page already accepted.
        EXPECT_TRUE(f.Enabled("Button_Next"));
        fs::remove_all(out_ + "later");
        StepTo(f, "Finish");
        f.Click("Button_Finish");
    });
    const std::vector<std::string> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Contains(boxes[0], "These folders could not be imported:\r\n" + work_ + "flat1")) << boxes[0];
    // The import must not create the missing folder anew, since the failure reported above would
    // then have left output behind.
    EXPECT_FALSE(fs::exists(out_ + "later"));
}

}  // namespace
