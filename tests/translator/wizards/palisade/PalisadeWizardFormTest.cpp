// The OrCAD import wizard driven headless as a user would: through
// Palisade.IWZ loaded from a host's System folder with the fixture loaders,
// page by page (a PNG of each), with the same project, documents and log as
// the file road; and, built in this program, the page order for what is
// listed, the answers to files and folders it cannot take, and the buttons
// it gives back after a file failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "DynLib.h"
#include "FrameworkTestHelper.h"
#include "LayoutFaults.h"
#include "ImporterController.h"
#include "OrcadDocIcons.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadLoaders.h"
#include "OrcadWizardForm.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCB.h"
#include "Registry.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

namespace {

using fwtest::Exists;
using fwtest::ReadFile;

// The trailing slash matters, because picture names are simply appended. The fixture's SetUp
// creates this folder before any picture is saved.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/palisade/";

// The names of the wizard's pages, each of which a run shows.
constexpr const char* kEverySheet[] = {
    "Sheet_Start",     "Sheet_Design",         "Sheet_Library",    "Sheet_Analyze",       "Sheet_Report",
    "Sheet_SCHOption", "Sheet_SCHSheetOption", "Sheet_SCHObjectOption", "Sheet_PSpiceOption", "Sheet_PCBOption",
    "Sheet_PCBMapping", "Sheet_IntLibOption",  "Sheet_PlacementOutlineOption", "Sheet_Project", "Sheet_IntLib",
    "Sheet_Output",    "Sheet_Finish"};

std::string Fixture(const char* name) { return std::string(QUORIN_FIXTURES_DIR) + "/orcad/palisade/" + name; }

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    // Confirmations get mrNo and boxes of other kinds get -1, which gives no button of its own.
    // SetMessageBoxHook hands back the hook it replaces, and the destructor restores that one, so
    // the answer lasts exactly as long as the enclosing block. The replaced hook is not consulted
    // in the meantime.
    TAnswerNo() : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

// The caption and text of every box shown since the last call.
std::vector<std::string> TakeShownBoxes() {
    // Reading also empties the record, so a call whose result is dropped serves to forget earlier
    // boxes before the step under test. Each entry joins caption and text as "caption: text", the
    // form the expected strings below are written in.
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Menu paths and table cells are compared with the host's own layer names. The 8-bit legacy number
// is therefore converted to the newer layer type first and then to its text, instead of repeating
// the names here.
std::string LayerName(uint8_t legacy) { return LayerToString(LegacyLayerToLayer(legacy)); }

// Entries of a folder without the host's lock files.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries = fwtest::FolderEntries(folder);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "~$a" is dropped while "a~$" stays.
    std::erase_if(entries, [](const std::string& e) { return e.rfind("~$", 0) == 0; });
    return entries;
}

// The captions of the pages a run visits, read from the caption strip.
struct PageWalk {
    std::vector<std::string> captions;
    // The label is read even while its panel is hidden. That is why a run with the welcome page
    // starts with "Welcome" although the caption strip is not visible there.
    void Note(TFormDriver& f) { captions.push_back(f.Text("CaptionLabel")); }
};

// Gives each test a work folder with the fixture files and a System folder with the two loaders,
// then two ways to start. LoadPlugin goes through the library's exported entry point, while
// StartInProcess runs the same units in this program so that a test can create and inspect forms
// directly. Both start the host themselves, so a test calls one of them, once, before it touches a
// form. TearDown undoes whichever was used.
class PalisadeWizard : public fwtest::HostFixture {
protected:
    void SetUp() override {
        // The base class comes first because the work folder and the System folder used below
        // belong to it. copy_file throws when its target already exists, so both folders must be
        // without these files at this point.
        fwtest::HostFixture::SetUp();
        for (const char* name : {"design.DSN", "board.MAX", "library.OLB", "footprints.LLB", "not_a_design.DSN"})
            std::filesystem::copy_file(Fixture(name), work_ + name);
        std::filesystem::copy_file(PERGOLA_FIXTURE, SystemFolder() + "Pergola.dll");
        std::filesystem::copy_file(TRELLIS_FIXTURE, SystemFolder() + "Trellis.dll");
        std::filesystem::create_directories(kPictures);
    }
    void TearDown() override {
        // The order is binding. The controller's code lives in the loaded module, so the last
        // reference has to go before FreeLibrary unmaps it. The units started in this program are
        // then stopped in the reverse order of StartInProcess, and the base class is torn down
        // last.
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        if (inProcess_) {
            StopOrcadDocIcons();
            ReleaseOrcadLoaders();
            StopOrcadImporterManager();
        }
        fwtest::HostFixture::TearDown();
    }

    // Palisade as the host loads it.
    IImporterController& LoadPlugin() {
        // The library is put into the System folder under its .IWZ name, beside the loaders SetUp
        // copied, and before the host starts. The test thus loads it from there and not from the
        // build folder.
        std::filesystem::copy_file(PALISADE_LIBRARY, SystemFolder() + "Palisade.IWZ");
        StartHost(false);
        module_ = LoadLibrary(SystemFolder() + "Palisade.IWZ");
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        // The entry point hands the controller back through this pointer. It stays null when the
        // export is not found, which the expectation on controller_ then reports.
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }
    // Palisade's units started in this program, for forms made here.
    void StartInProcess() {
        // The host has to run before the importer's units start. The loaders are bound from the
        // System folder that SetUp filled. The flag is set last and tells TearDown to stop these
        // units again.
        StartHost(false);
        StartOrcadImporterManager();
        BindOrcadLoaders(SystemFolder());
        StartOrcadDocIcons();
        inProcess_ = true;
    }

    // Stays null unless LoadPlugin ran, so TearDown has no library to free after a test that
    // started in this program.
    HMODULE module_ = nullptr;
    bool inProcess_ = false;
    // Must be emptied before module_ is freed, since releasing it calls into that module.
    ComPtr<IImporterController> controller_;
};

// A design whose loader fails outright, as a broken library might.
class TFailingFile : public TOrcadDSNFile {
public:
    using TOrcadDSNFile::TOrcadDSNFile;
    // Throwing here as well as in Import makes the file fail at both stages of a run. The analysis
    // failure ends up in a message box and the import failure in the project's log, and the test
    // that uses this class checks both.
    void Analyze(IHandler_Status*) override { throw Exception("the design database cannot be opened"); }
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the design database cannot be opened");
    }
};

// Runs the loaded plugin through the whole wizard in one script, then compares what it wrote with
// a direct ImportFile of the same design. The script is queued first and executes while RunWizard
// has the form open, so most expectations sit inside it and the files are checked afterwards. The
// board, the design and the library together bring up all the option pages.
TEST_F(PalisadeWizard, EveryPageOfARunImportsWhatTheFileRoadImports) {
    IImporterController& c = LoadPlugin();
    TTestDriver driver;
    const std::string design = work_ + "design.DSN", board = work_ + "board.MAX", library = work_ + "library.OLB";
    PageWalk walk;
    int step = 0;
    // Picture and caption are taken together, so the number of pictures equals the number of
    // captions. The count in step is used after the run to check each file.
    auto png = [&](TFormDriver& f) {
        f.SavePng("", kPictures + "wizard-" + std::to_string(++step) + ".png");
        walk.Note(f);
    };
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "Orcad Import Wizard");
        EXPECT_EQ(f.Text("Label_StartTitle"), "Orcad Import Wizard");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        EXPECT_FALSE(f.Enabled("Button_Finish"));
        png(f);
        f.Step();

        // Dialogs open inside the click and hold it until they close, so their answer has to be
        // queued before the click. The same holds for folder pickers and popup menus further down.
        driver.QueueFileDialog({design, board});
        f.Click("Button_AddDesign");
        // The dialog returned the design first, yet the tree lists the board first: the order
        // shown is not the order of adding.
        EXPECT_EQ(f.Command("nodes", "Tree_Design"), board + "\n" + design + "\n");
        png(f);
        f.Step();

        EXPECT_TRUE(f.Enabled("Button_Next"));
        driver.QueueFileDialog({library});
        f.Click("Button_AddLibrary");
        png(f);
        // Next runs the analysis, which moves on by itself.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        // The analysis put each file's outputs under it.
        EXPECT_EQ(f.Command("nodes", "Tree_Design"),
                  board + "\nboard.PcbDoc\n" + design + "\ndesign_Library.SchLib\nMain.SchDoc\nPower.SchDoc\n");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        EXPECT_TRUE(f.Enabled("Button_Back"));
        EXPECT_TRUE(f.Enabled("Button_Cancel"));
        png(f);
        for (int i = 0; i < 3; ++i) {  // the three schematic pages
            f.Step();
            png(f);
        }
        EXPECT_EQ(f.Text("Edit_PinSpacing"), "100mil");
        f.Step();
        // Only the beginning of the text is fixed here, again by a search anchored at position 0.
        // What follows it on the page is left open.
        EXPECT_EQ(f.Text("Label_PSpiceText").rfind("Some imported designs/libraries require PSpice models. ", 0), 0u)
            << f.Text("Label_PSpiceText");
        // Forgets the boxes of earlier steps, so that the list taken after the click holds just
        // the refusal.
        TakeShownBoxes();
        driver.QueueFolder(work_ + "models");
        f.Click("Button_AddPSpice");  // a folder that does not exist is refused with a warning
        EXPECT_EQ(f.Command("nodes", "Tree_PSpice"), "");
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Orcad Import Wizard: Folder path '" + work_ + "models' is not valid."});
        fwtest::MakeFolder(work_ + "models");
        driver.QueueFolder(work_ + "models");
        f.Click("Button_AddPSpice");
        EXPECT_EQ(f.Command("nodes", "Tree_PSpice"), work_ + "models\n");
        png(f);
        f.Step();
        // A click flips the option away from its default. The check of the board document after
        // the run looks for the negated default, which proves that the choice travelled from the
        // page into the import.
        f.Click("CheckBox_ViaUnderPad");
        png(f);
        f.Step();

        // Three of the board's five layers have no host layer yet.
        EXPECT_EQ(f.Text("Label_Unmapped"), "3 layers are not mapped.");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        // Each step maps one layer through a different submenu and expects the count to fall by
        // one: from 3 to 2, then to 1 with its singular wording, then to the text for none left.
        // Next is off before the first step and on after the last.
        const struct {
            const char* row;
            std::string menuPath;
            const char* unmapped;
        } mappings[] = {{"Gnd", "Set Selection To .../Plane Layers/" + LayerName(eInternalPlane1), "2 layers are not mapped."},
                        {"Silk", "Set Selection To .../Mechanical Layers/" + LayerName(eMechanical1), "1 layer is not mapped."},
                        {"Holes", "Set Selection To .../Other Layers/" + LayerName(eDrillDrawing), "All layers are mapped."}};
        for (const auto& m : mappings) {
            f.Choose("Grid_Mapping", m.row);
            driver.QueuePopupChoice(m.menuPath);
            f.Click("Button_Menu");
            EXPECT_EQ(f.Text("Label_Unmapped"), m.unmapped) << m.row;
        }
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f);
        f.Step();
        png(f);
        f.Step();
        png(f);
        f.Step();

        // Every design starts in a project named after it, so board.MAX gives board.PrjPcb. Under
        // the project comes the source file, followed by the documents the analysis announced for
        // it.
        EXPECT_EQ(f.Command("nodes", "Tree_Project"), "board.PrjPcb\n" + board + "\nboard.PcbDoc\ndesign.PrjPcb\n" + design +
                                                          "\ndesign_Library.SchLib\nMain.SchDoc\nPower.SchDoc\n");
        // The edit shows the folder without a closing slash while work_ ends in one, hence the
        // slash added for the comparison.
        EXPECT_EQ(f.Text("Edit_ProjectDirectory") + "/", work_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // Back asks first; No stays on the page.
        TakeShownBoxes();
        {
            // The guard has a block of its own so that it is gone before the second click on Back
            // below. That click needs the confirmation to be accepted, or the page would not
            // change.
            TAnswerNo no;
            f.Click("Button_Back");
        }
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Confirm: Project settings, including output directory path, "
                                                             "will be reset.\r\nDo you wish to continue?"});
        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // An output folder that does not exist holds Next back.
        f.SetText("Edit_ProjectDirectory", work_ + "nowhere");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        // Yes goes back; entering the page again rebuilds its folder and structure.
        f.Click("Button_Back");
        EXPECT_EQ(f.Text("CaptionLabel"), "Placement Outline Obstacles");
        f.Step();
        EXPECT_EQ(f.Text("Edit_ProjectDirectory") + "/", work_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f);
        f.Step();
        // All libraries go into one shared project, unlike designs, which get a project each.
        EXPECT_EQ(f.Command("nodes", "Tree_IntLib"), "Orcad Libraries.PrjPcb\n" + library + "\nlibrary_Library.SchLib\n");
        png(f);
        // The import runs on the output page and moves on to the finish.
        f.Step();
        EXPECT_EQ(f.Text("Label_FinishText"),
                  "You have completed the wizard. Warnings were generated.\r\rClick Finish to close it and review the "
                  "log file(s).");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        png(f);
        f.Click("Button_Finish");
    });
    // The whole script above runs inside this call, which returns once Finish has closed the form.
    EXPECT_EQ(c.RunWizard(1, 10, 10, 681, 524), S_OK);
    // A script still waiting would mean that the wizard form never opened, and then none of the
    // expectations inside the script would have been tried.
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    // front() is safe to write here because googletest evaluates the streamed message only when
    // the assertion fails, and then the list is not empty. The later tests rely on the same.
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_FALSE(driver.ModalRuns().empty());
    EXPECT_EQ(driver.ModalRuns().back().Result, mrOk);
    // Fifteen captions for seventeen pages: the analysis page and the output page move on by
    // themselves inside a Step, so no picture or caption is taken on them. The projects page is
    // noted once, after the return to it.
    EXPECT_EQ(walk.captions,
              (std::vector<std::string>{"Welcome", "Importing Orcad Designs", "Importing Orcad Libraries", "Reporting Options",
                                        "Schematics General Options", "Schematics Sheet Options",
                                        "Schematics Parameter and Net Connecitivity Options", "Importing PSpice Models",
                                        "PCB Color and Rules Options", "Current PCB Layer Mappings", "Output Library Options",
                                        "Placement Outline Obstacles", "Output PCB Projects", "Output Libraries", "Finish"}));
    // A missing picture makes file_size throw, which fails the test too. The lower limit catches a
    // file that was created but holds next to nothing.
    for (int i = 1; i <= step; ++i) EXPECT_GT(std::filesystem::file_size(kPictures + "wizard-" + std::to_string(i) + ".png"), 1000u);

    // The board got the chosen layers and options.
    const std::string pcb = ReadFile(work_ + "Imported board.PrjPcb/board.PcbDoc");
    EXPECT_NE(pcb.find("AllowViaUnderPad=" + std::to_string(!TOrcadImporterOption().AllowViaUnderPad)), std::string::npos) << pcb;
    // The prefix is what the board document writes before the host layer's number. Adding the
    // number of the layer chosen in the menu completes the line, so a row mapped to another layer
    // is not found.
    const struct {
        const char* line;
        uint8_t legacy;
    } layers[] = {{"layer 3 Gnd type 0 -> ", eInternalPlane1}, {"layer 4 Silk type 2 -> ", eMechanical1},
                  {"layer 5 Holes type 4 -> ", eDrillDrawing}};
    for (const auto& l : layers)
        EXPECT_NE(pcb.find(l.line + std::to_string(LayerValue(LegacyLayerToLayer(l.legacy)))), std::string::npos) << pcb;
    EXPECT_EQ(Entries(work_ + "Imported Orcad Libraries.PrjPcb/"),
              (std::vector<std::string>{"Orcad Libraries.LOG", "Orcad Libraries.PrjPcb", "library_Library.SchLib"}));

    // The design's project is what the direct import of the file makes.
    const std::string wizardFolder = work_ + "Imported design.PrjPcb/";
    {
        // The key exists just for the direct import. It is created here, the block closes the
        // registry object, and the second block deletes the key again so that it does not outlast
        // this comparison. ImportFile is checked with EXPECT and not ASSERT, so the deletion is
        // reached even when the import fails.
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Quorin\\TestMode", true));
    }
    EXPECT_EQ(c.ImportFile(AnsiToWide(design)), S_OK);
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.DeleteKey("\\Software\\Quorin\\TestMode");
    }
    // The direct import names its folder after the design alone, while the wizard names it after
    // the project, with the extension. Both hold the same entries.
    const std::string fileFolder = work_ + "Imported design/";
    // Must stop the test on a difference, because the loop below takes names from one folder and
    // opens them in both.
    ASSERT_EQ(Entries(wizardFolder), Entries(fileFolder));
    for (const std::string& entry : Entries(fileFolder)) {
        std::string wizardText = ReadFile(wizardFolder + entry);
        // The wizard's log names each file by its full path.
        for (size_t at; (at = wizardText.find(work_)) != std::string::npos;) wizardText.erase(at, work_.size());
        if (entry == "design.PrjPcb") continue;  // the same documents, below
        // The one difference: the model folder added in the wizard.
        std::string fileText = ReadFile(fileFolder + entry);
        // The expected text is made from the direct import by raising the folder count from 0 to
        // 1, for the one model folder added on the PSpice page. Each compared file, the log
        // included, has to hold this count. The assertion stops before replace, which throws when
        // given npos as its position.
        const std::string noFolders = "PSpiceModelDirectories=0";
        const size_t at = fileText.find(noFolders);
        ASSERT_NE(at, std::string::npos) << entry;
        fileText.replace(at, noFolders.size(), "PSpiceModelDirectories=1");
        EXPECT_EQ(wizardText, fileText) << entry;
    }
    const std::string project = ReadFile(wizardFolder + "design.PrjPcb");
    for (const char* doc : {"design_Library.SchLib", "Main.SchDoc", "Power.SchDoc", "design.LOG"})
        EXPECT_NE(project.find(doc), std::string::npos) << doc << " in " << project;
}

// Three runs with one kind of file each show which pages fall away. A schematic library brings no
// PCB page, a footprint library brings the layer mapping but no schematic page, and a board alone
// brings neither library page. The analysis and output pages do not appear in the lists because a
// Step passes over them.
TEST_F(PalisadeWizard, TheListedFilesChooseThePages) {
    StartInProcess();
    const struct {
        std::vector<const char*> designs, libraries;
        std::vector<std::string> pages;  // after the library page
    } cases[] = {
        {{}, {"library.OLB"}, {"Reporting Options", "Schematics General Options", "Importing PSpice Models",
                               "Output Library Options", "Output Libraries", "Finish"}},
        {{}, {"footprints.LLB"}, {"Reporting Options", "Current PCB Layer Mappings", "Output Library Options",
                                  "Placement Outline Obstacles", "Output Libraries", "Finish"}},
        {{"board.MAX"}, {}, {"Reporting Options", "PCB Color and Rules Options", "Current PCB Layer Mappings",
                             "Placement Outline Obstacles", "Output PCB Projects", "Finish"}},
    };
    int run = 0;
    for (const auto& k : cases) {
        // Each run starts with an empty output folder, so the single entry counted at the end can
        // only come from that run.
        std::filesystem::remove_all(work_ + "out");
        fwtest::MakeFolder(work_ + "out");
        // With 0 the form has no welcome page, so the walk starts on the designs page and needs
        // one Step less than the forms made with 1.
        std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(0));
        for (const char* d : k.designs) ASSERT_TRUE(form->AddDesignFile(work_ + d));
        for (const char* l : k.libraries) ASSERT_TRUE(form->AddLibraryFile(work_ + l));
        TTestDriver driver;
        std::vector<std::string> pages;
        driver.QueueModal("", [&](TFormDriver& f) {
            // Without the welcome page the first page shows the caption strip.
            EXPECT_FALSE(f.Exists("Sheet_Start"));
            EXPECT_TRUE(f.Visible("CaptionPanel"));
            EXPECT_EQ(f.Text("CaptionLabel"), "Importing Orcad Designs");
            f.Step();
            EXPECT_TRUE(f.Enabled("Button_Next"));
            // The guard ends the walk after 20 steps should the finish never come. The caption is
            // noted after each Step, so the first entry is the page behind the analysis, and
            // "Finish" itself is recorded before the loop stops.
            for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Finish"; ++guard) {
                f.Step();
                pages.push_back(f.Text("CaptionLabel"));
                if (pages.back() == "Current PCB Layer Mappings") {
                    // Every row of every file to one layer at once.
                    EXPECT_FALSE(f.Enabled("Button_Next"));
                    // Nothing is selected when the page opens, so inverting selects all rows. Each
                    // click on the button uses up one queued menu choice, which is why selecting
                    // and setting take two clicks.
                    driver.QueuePopupChoice("Invert Selection");
                    f.Click("Button_Menu");
                    driver.QueuePopupChoice("Set Selection To .../Signal Layers/" + LayerName(eTopLayer));
                    f.Click("Button_Menu");
                    EXPECT_EQ(f.Text("Label_Unmapped"), "All layers are mapped.");
                } else if (pages.back() == "Output PCB Projects") {
                    f.SetText("Edit_ProjectDirectory", work_ + "out");
                } else if (pages.back() == "Output Libraries") {
                    f.SetText("Edit_LibraryDirectory", work_ + "out");
                }
                // Next is off on the finish page, and also on a page whose demands are not met.
                // Stopping here leaves a list of pages that is too short, which the comparison
                // after the run then shows.
                if (!f.Enabled("Button_Next")) break;
            }
            f.Click("Button_Finish");
        });
        EXPECT_EQ(form->ShowModal(), mrOk) << run;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        EXPECT_EQ(pages, k.pages) << run;
        // One project folder was made in the chosen folder.
        EXPECT_EQ(fwtest::FolderEntries(work_ + "out/").size(), 1u) << run;
        ++run;
    }
}

// Checks refusals when files are added, then a run in which one design fails at both analysis and
// import beside one that works. The failure has to be reported without ending the wizard, locking
// its buttons or stopping the other design.
TEST_F(PalisadeWizard, AFileThatFailsIsReportedAndTheButtonsComeBack) {
    StartInProcess();
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(1));
    TakeShownBoxes();
    // Not a file, and files no list takes, are refused with their warning.
    EXPECT_FALSE(form->AddDesignFile(work_ + "not_a_design.DSN"));
    EXPECT_FALSE(form->AddDesignFile(work_ + "library.OLB"));
    EXPECT_FALSE(form->AddLibraryFile(work_ + "board.MAX"));
    EXPECT_FALSE(form->AddPSpiceDirectory(work_ + "no such folder"));
    // A refused file must leave no entry behind, otherwise the run below would try to import it.
    EXPECT_EQ(form->DesignCount() + form->LibraryCount(), 0);
    const std::string broken = work_ + "broken.DSN";
    std::filesystem::copy_file(Fixture("design.DSN"), broken);
    // Put straight into the form's list, because AddDesignFile would choose the loader itself. The
    // path is that of a real copy, so any failure comes from the class above and not from a
    // missing file.
    form->State().DesignFiles.AddObject(broken, new TFailingFile(broken));
    ASSERT_TRUE(form->AddDesignFile(work_ + "design.DSN"));

    TTestDriver driver;
    std::string finishText;
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        // Three steps lead from the welcome page over designs and libraries into the analysis,
        // which moves on to the reporting page by itself.
        f.Step();
        f.Step();
        f.Step();  // the analysis: one file fails, the other is analysed
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_TRUE(f.Enabled(button)) << button;
        // Only schematic designs are listed, so no mapping page comes up that would hold Next
        // back, and plain steps reach the finish.
        for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Finish" && f.Enabled("Button_Next"); ++guard) f.Step();
        finishText = f.Text("Label_FinishText");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // The four refusals before the run, then the analysis failure.
    EXPECT_EQ(TakeShownBoxes(),
              (std::vector<std::string>{"Orcad Import Wizard: Design file '" + work_ + "not_a_design.DSN' not recognized.",
                                        "Orcad Import Wizard: Design file '" + work_ + "library.OLB' not recognized.",
                                        "Orcad Import Wizard: Library file '" + work_ + "board.MAX' not recognized.",
                                        "Orcad Import Wizard: Folder path '" + work_ + "no such folder' is not valid.",
                                        "Orcad Import Wizard: These files could not be analysed:\r\n" + broken +
                                            ": the design database cannot be opened\r\n"}));
    EXPECT_EQ(finishText,
              "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and review "
              "the log file(s).");
    // The failed design still gets its project folder and log, so the reason can be read there
    // after the wizard has closed.
    const std::string log = ReadFile(work_ + "Imported broken.PrjPcb/broken.LOG");
    EXPECT_NE(log.find("The import of " + broken + " failed: the design database cannot be opened"), std::string::npos) << log;
    // The good design was imported all the same.
    EXPECT_TRUE(Exists(work_ + "Imported design.PrjPcb/Main.SchDoc"));
}

}  // namespace

namespace {

// The PCB files of the wizard's lists, analysed, as the mapping frame takes them.
void AnalysedPCBFiles(TImporterWizardFormOrcad& form, TStringList& files) {
    // Takes everything from both lists and does not look at the kind of file, so the caller must
    // have added only boards and footprint libraries. The objects are not copied: the new list
    // points to the same files the form holds, and a layer set by the mapping frame is visible
    // through either.
    for (const TStringList* list : {&form.State().DesignFiles, &form.State().LibraryFiles})
        for (int i = 0; i < list->Count(); ++i) {
            auto* file = static_cast<TOrcadFile*>(list->Objects(i));
            file->Analyze(nullptr);
            files.AddObject(list->Strings(i), file);
        }
}

int32_t LayerOf(TOrcadFile* file, const char* name) {
    // Needs an analysed PCB file that has a layer of this name, because the entry found is used
    // without a check. The result is the host layer's number, and 0 stands for a layer that is not
    // mapped.
    return LayerValue(static_cast<TOrcadPCBFile*>(file)->LayerMap.FindMappingObject(name)->Layer);
}

// Drives the mapping frame without showing the wizard. Two copies of one board have the same layer
// names, which makes it possible to load a saved map into one of them and see that the other stays
// as it was. The state carries on from step to step: the selection made once serves the later
// settings too.
TEST_F(PalisadeWizard, TheMappingFrameSetsLoadsAndSavesHostLayers) {
    StartInProcess();
    for (const char* copy : {"a.MAX", "b.MAX"}) std::filesystem::copy_file(Fixture("board.MAX"), work_ + copy);
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(1));
    // The returned objects are the ones in the form's lists, so their layer maps can be read
    // directly after each action of the frame.
    TOrcadFile* a = form->AddDesignFile(work_ + "a.MAX");
    TOrcadFile* b = form->AddDesignFile(work_ + "b.MAX");
    TOrcadFile* lib = form->AddLibraryFile(work_ + "footprints.LLB");
    ASSERT_TRUE(a && b && lib);
    TLayerMappingFrameOrcad& frame = *form->Frame_LayerMapping;
    TStringList files;
    AnalysedPCBFiles(*form, files);
    frame.LoadFiles(files);
    // Three unmapped layers in each board, the drill layer of the library.
    EXPECT_EQ(frame.UnmappedCount(), 7);
    EXPECT_EQ(frame.Label_Unmapped->Caption(), "7 layers are not mapped.");
    // Group rows carry the file paths, in path order; layer rows their types.
    TdxTreeList& grid = *frame.Grid_Mapping;
    ASSERT_EQ(grid.Count(), 3);
    EXPECT_EQ(grid.Items(0)->Values(frame.Col_LayerName), work_ + "a.MAX");
    EXPECT_EQ(grid.Items(2)->Values(frame.Col_LayerName), work_ + "footprints.LLB");
    EXPECT_EQ(grid.Items(2)->Items(1)->Values(frame.Col_LayerType), "Drill");

    const int32_t mech1 = LayerValue(LegacyLayerToLayer(eMechanical1)), top = LayerValue(LegacyLayerToLayer(eTopLayer));
    // With nothing selected, setting a layer changes nothing.
    frame.SetSelectionTo(mech1);
    EXPECT_EQ(frame.UnmappedCount(), 7);
    EXPECT_EQ(LayerOf(a, "Gnd"), 0);
    // Every row, then the map of one board saved.
    frame.InvertSelection();
    frame.SetSelectionTo(mech1);
    EXPECT_EQ(frame.Label_Unmapped->Caption(), "All layers are mapped.");
    EXPECT_EQ(LayerOf(lib, "Drill"), mech1);
    TTestDriver driver;
    const std::string ini = work_ + "a.Ini";
    // Queues the chooser's answer for later. The script keeps its own copy of the path because it
    // runs after this helper has returned, when the argument may be gone.
    auto chooseRow = [&](const std::string& path) {
        driver.QueueModal("TChooseFilesFormOrcad", [path](TFormDriver& f) {
            f.Choose("Grid_Files", path);
            f.Click("Button_Ok");
        });
    };
    // The map saved now holds the first mechanical layer for every row. The file dialog, the
    // chooser and the menu choice all have to be waiting before the menu button is clicked.
    chooseRow(work_ + "a.MAX");
    driver.QueueFileDialog({ini});
    driver.QueuePopupChoice("Save Layer Mapping");
    frame.Button_Menu->Click();
    ASSERT_TRUE(Exists(ini));
    // Everything to the top layer, then the saved map loaded into the second board only.
    frame.SetSelectionTo(top);
    driver.QueueFileDialog({ini});
    chooseRow(work_ + "b.MAX");
    driver.QueuePopupChoice("Load Layer Mapping");
    frame.Button_Menu->Click();
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // One chooser was opened for saving and one for loading.
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    for (const char* layer : {"Top", "Gnd", "Holes"}) {
        EXPECT_EQ(LayerOf(b, layer), mech1) << layer;
        EXPECT_EQ(LayerOf(a, layer), top) << layer;
    }
    EXPECT_EQ(LayerOf(lib, "Drill"), top);
    // The table shows the loaded map again.
    EXPECT_EQ(grid.Items(1)->Items(2)->Values(frame.Col_PCBLayer), LayerName(eMechanical1));

    // Cancelling the Load dialog or the chooser changes nothing.
    driver.QueueFileDialogCancel();
    driver.QueuePopupChoice("Load Layer Mapping");
    frame.Button_Menu->Click();
    driver.QueueFileDialog({ini});
    driver.QueueModalResult("TChooseFilesFormOrcad", mrCancel);
    driver.QueuePopupChoice("Load Layer Mapping");
    frame.Button_Menu->Click();
    EXPECT_EQ(LayerOf(a, "Gnd"), top);

    // A name the host does not know is no layer, and counts as unmapped.
    TdxTreeListNode* gnd = grid.Items(0)->Items(2);
    // Imitates a user's edit in two steps: the new text goes into the cell first, then the edit
    // event is raised by hand so that the frame reads it. The layer drops to 0, and since all
    // other rows are mapped the count becomes 1.
    gnd->SetValues(frame.Col_PCBLayer, "Nonsense Layer");
    grid.OnEdited(&grid, gnd);
    EXPECT_EQ(frame.Label_Unmapped->Caption(), "1 layer is not mapped.");
    EXPECT_EQ(LayerOf(a, "Gnd"), 0);
}

// Each option frame is filled from an option set and read back into one. This covers values the
// controls cannot show, and typed text that is not a usable width, as well as the normal round
// trip.
TEST_F(PalisadeWizard, OptionFramesCarryTheirOptionsBothWays) {
    StartInProcess();
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(1));
    TPlacementOutlineOptionFrame& outline = *form->Frame_PlacementOutlineOption;
    const TV7_Layer mech3 = LegacyLayerToLayer(eMechanical3), keepOut = LegacyLayerToLayer(eKeepOutLayer),
                    overlay = LegacyLayerToLayer(eTopOverlay);
    // widthAfter says what the typed text must do: 0 leaves the stored width alone, -1 asks for
    // some change, and a positive number is the exact result. So "abc" and "-3mil" are ignored,
    // while "20mil" gives 200000, that is 10000 units to the mil.
    const struct {
        TV7_Layer stored;
        const char* shown;  // the chosen item, "" for none
        const char* width;  // typed into the edit
        int32_t widthAfter;
    } cases[] = {{mech3, "Mechanical 3", "0.5mm", -1},
                 {keepOut, "Keep-Out Layer", "abc", 0},
                 {overlay, "", "-3mil", 0},
                 {TV7_Layer(), "", "20mil", 200000}};
    for (const auto& k : cases) {
        TOrcadImporterOption option;
        option.PlacementOutlineLayer = k.stored;
        option.ConvertPlacementOutline = true;
        outline.PreferencesToControls(option);
        // Text counts only when an item is chosen, so an index below 0 is compared as an empty
        // string. The top overlay and the default layer are not on offer and must leave the box
        // without a choice.
        EXPECT_EQ(outline.Combo_Layer->ItemIndex() >= 0 ? outline.Combo_Layer->Text() : AnsiString(),
                  k.shown[0] ? LayerToString(k.stored) : AnsiString())
            << k.shown;
        // Mechanical layers and the keep-out layer only.
        EXPECT_EQ(outline.Combo_Layer->Items()->Count(), 17);
        EXPECT_EQ(outline.Edit_Width->Text(), option.GetLineWidthText());
        // Kept as the yardstick for rejected input, since the option is overwritten in place by
        // the call below.
        const int32_t widthBefore = option.PlacementOutlineLineWidth;
        outline.Edit_Width->SetText(k.width);
        outline.CheckBox_Convert->SetChecked(false);
        outline.ControlsToPreferences(option);
        EXPECT_FALSE(option.ConvertPlacementOutline);
        // Without a choice the layer stays what it was.
        EXPECT_EQ(option.PlacementOutlineLayer, k.stored) << k.shown;
        if (k.widthAfter == 0) EXPECT_EQ(option.PlacementOutlineLineWidth, widthBefore) << k.width;
        else if (k.widthAfter > 0) EXPECT_EQ(option.PlacementOutlineLineWidth, k.widthAfter) << k.width;
        else EXPECT_NE(option.PlacementOutlineLineWidth, widthBefore) << k.width;
    }

    TOutputLibraryOptionFrameOrcad& library = *form->Frame_OutputLibraryOption;
    TSCHOptionFrame& sch = *form->Frame_SCHOption;
    for (uint8_t group : {0, 1})
        for (bool flag : {false, true}) {
            TOrcadImporterOption in, out;
            in.GroupOutputLibrary = group;
            in.CompileAsIntLib = flag;
            in.ConvertOrcadShapes = flag;
            // The target starts with the opposite of each value, for example group 1 when the
            // source has 0. If a frame failed to write an option back, the old opposite would
            // remain and the comparison would fail.
            out.GroupOutputLibrary = 1 - group;
            out.CompileAsIntLib = out.ConvertOrcadShapes = !flag;
            library.PreferencesToControls(in);
            sch.PreferencesToControls(in);
            EXPECT_EQ(library.Radio_AsProject->Checked(), group == 0);
            library.ControlsToPreferences(out);
            sch.ControlsToPreferences(out);
            EXPECT_EQ(out.GroupOutputLibrary, group);
            EXPECT_EQ(out.CompileAsIntLib, flag);
            EXPECT_EQ(out.ConvertOrcadShapes, flag);
        }
}

// First the chooser's result for OK and for Cancel, then the table of document icons: kinds found
// from paths, an index for each kind, and what registering does to a known and to an unknown kind.
TEST_F(PalisadeWizard, TheFileChooserAndTheDocumentIcons) {
    StartInProcess();
    TStringList files;
    // Only the addresses are used, as marks to recognise the right object again in the result. The
    // values are not read.
    int objects[2];
    files.AddObject(work_ + "design.DSN", &objects[0]);
    files.AddObject(work_ + "board.MAX", &objects[1]);
    TTestDriver driver;
    TStringList chosen;
    // OK as it opens: the first row is focused and selected.
    driver.QueueModal("TChooseFilesFormOrcad", [](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "Pick");
        f.Click("Button_Ok");
    });
    ASSERT_TRUE(ChooseFiles("Pick", files, true, chosen));
    ASSERT_EQ(chosen.Count(), 1);
    EXPECT_EQ(chosen.Strings(0), work_ + "design.DSN");
    // The object belonging to the path has to come along with it, because callers work on the file
    // object and not on the name.
    EXPECT_EQ(chosen.Objects(0), &objects[0]);
    driver.QueueModal("TChooseFilesFormOrcad", [](TFormDriver& f) { f.Click("Button_Cancel"); });
    EXPECT_FALSE(ChooseFiles("Pick", files, false, chosen));
    // The list still held the design from the first call, so Cancel has to empty it and not merely
    // leave it alone.
    EXPECT_EQ(chosen.Count(), 0);

    // Small and mixed letters in the extensions check that the kind is found regardless of letter
    // case.
    const struct {
        const char* path;
        const char* kind;
    } kinds[] = {{"a.dsn", "ORCAD7_DSN"}, {"b.MAX", "ORCAD7_MAX"}, {"c.Olb", "ORCAD7_OLB"}, {"d.LLB", "ORCAD7_LLB"}};
    std::vector<int> indexes;
    for (const auto& k : kinds) {
        EXPECT_EQ(DocKindOfPath(k.path), k.kind);
        indexes.push_back(DocIconIndex(k.kind));
    }
    // Each kind has an image of its own; one never registered has none.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_GE(indexes.front(), 0);
    EXPECT_EQ(std::unique(indexes.begin(), indexes.end()), indexes.end());
    EXPECT_EQ(DocIconIndex("NEVER_REGISTERED"), -1);
    // Registering a kind a second time must keep its index, so images already in use stay right. A
    // new kind gets an index above the four checked here.
    const int before = DocIconIndex("PCBPROJECT");
    RegisterDocIcon("PCBPROJECT");
    EXPECT_EQ(DocIconIndex("PCBPROJECT"), before);
    RegisterDocIcon("NEVER_REGISTERED");
    EXPECT_GT(DocIconIndex("NEVER_REGISTERED"), indexes.back());
}

}  // namespace

namespace {

// Takes the board out of its own project with the menu, then adds it to the design's project.
// Three texts are collected on the way: the tree after the removal, the rows the chooser offers
// and the tree after adding.
TEST_F(PalisadeWizard, TheProjectMenuMovesDesignsBetweenProjects) {
    StartInProcess();
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(0));
    const std::string design = work_ + "design.DSN", board = work_ + "board.MAX";
    ASSERT_TRUE(form->AddDesignFile(design));
    ASSERT_TRUE(form->AddDesignFile(board));
    TTestDriver driver;
    std::vector<std::string> trees;
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        // Walks on until the projects page appears. All layers have to be mapped on the way, since
        // the mapping page keeps Next off until then. The guard ends a walk that gets stuck.
        for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) {
            if (f.Text("CaptionLabel") == "Current PCB Layer Mappings") {
                driver.QueuePopupChoice("Invert Selection");
                f.Click("Button_Menu");
                driver.QueuePopupChoice("Set Selection To .../Signal Layers/" + LayerName(eTopLayer));
                f.Click("Button_Menu");
            }
            f.Step();
        }
        // The board leaves its project and joins the design's.
        f.Choose("Tree_Project", board);
        driver.QueuePopupChoice("Remove Selected Designs");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "Tree_Project"));
        EXPECT_TRUE(f.Enabled("Button_Next"));  // the design is still placed
        f.Choose("Tree_Project", "design.PrjPcb");
        // This dialog opens on top of the running wizard, so its script is queued from within the
        // wizard's own. It offers just the board, the one design that is in no project at that
        // moment.
        driver.QueueModal("TChooseFilesFormOrcad", [&](TFormDriver& chooser) {
            trees.push_back(chooser.Command("nodes", "Grid_Files"));
            chooser.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Add Designs to Project");
        f.Click("Button_ProjectMenu");
        trees.push_back(f.Command("nodes", "Tree_Project"));
        // This step runs the import and lands on the finish page, as no library is listed that
        // would add a page in between.
        f.Step();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    const std::string designNodes = design + "\ndesign_Library.SchLib\nMain.SchDoc\nPower.SchDoc\n";
    EXPECT_EQ(trees, (std::vector<std::string>{"board.PrjPcb\ndesign.PrjPcb\n" + designNodes, board + "\n",
                                               "board.PrjPcb\ndesign.PrjPcb\n" + designNodes + board + "\nboard.PcbDoc\n"}));
    // The empty project makes nothing; the design's holds both.
    EXPECT_FALSE(Exists(work_ + "Imported board.PrjPcb"));
    // One folder and one log for the project, with the documents of both sources side by side.
    EXPECT_EQ(Entries(work_ + "Imported design.PrjPcb/"),
              (std::vector<std::string>{"Main.SchDoc", "Power.SchDoc", "board.PcbDoc", "design.LOG", "design.PrjPcb",
                                        "design_Library.SchLib"}));
}

using quorintest::DragNode;

// Creates, renames and rearranges projects by menu and by dragging, then checks that the import
// writes exactly the arrangement shown. The tree is recorded three times, after the move, after
// the copy with the rename, and after the reordering, so that a wrong step can be told from the
// others.
TEST_F(PalisadeWizard, ProjectsCreatedAndRenamedAreImportedAsArranged) {
    StartInProcess();
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(0));
    const std::string design = work_ + "design.DSN", board = work_ + "board.MAX";
    ASSERT_TRUE(form->AddDesignFile(design));
    ASSERT_TRUE(form->AddDesignFile(board));
    TTestDriver driver;
    std::vector<std::string> trees, names;
    // Types each name into the project-name dialog and presses OK.
    auto answerName = [&](std::vector<std::string> typed) {
        driver.QueueModal("TProjectNameForm", [&names, typed](TFormDriver& d) {
            names.push_back(d.Text() + ": " + d.Text("Edit_Project"));
            for (const std::string& t : typed) {
                d.SetText("Edit_Project", t);
                d.Click("Button_Ok");
            }
        });
    };
    auto menu = [&](TFormDriver& f, const char* choice) {
        driver.QueuePopupChoice(choice);
        f.Click("Button_ProjectMenu");
    };
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) {
            if (f.Text("CaptionLabel") == "Current PCB Layer Mappings") {
                driver.QueuePopupChoice("Invert Selection");
                f.Click("Button_Menu");
                driver.QueuePopupChoice("Set Selection To .../Signal Layers/" + LayerName(eTopLayer));
                f.Click("Button_Menu");
            }
            f.Step();
        }
        // Only the boxes of the project actions are compared at the end, so those of the walk up
        // to here are dropped.
        ClearShownMessageBoxes();
        // A name already taken (in another letter case) is refused first.
        answerName({"BOARD", "Boards"});
        menu(f, "Create Project");
        // Dragged, the board leaves its own project for the new one; dragged
        // with Ctrl onto the design, it joins the design's project as well.
        DragNode(form->Tree_Project, board, "Boards.PrjPcb", false);
        trees.push_back(f.Command("nodes", "Tree_Project"));
        // Dropped on a file, the board goes into the project that holds that file. The last
        // argument is the Ctrl key, which leaves the board in Boards.PrjPcb as well.
        DragNode(form->Tree_Project, board, design, true);
        // The design's project gets a name of the user's.
        f.Choose("Tree_Project", "design.PrjPcb");
        answerName({"Schematics"});
        menu(f, "Rename Project");
        // Onto a project that holds it already, even with Ctrl, it is refused.
        DragNode(form->Tree_Project, board, "Schematics.PrjPcb", true);
        trees.push_back(f.Command("nodes", "Tree_Project"));
        // Without Ctrl, onto a file of its own project, it is only reordered.
        DragNode(form->Tree_Project, board, design, false);
        trees.push_back(f.Command("nodes", "Tree_Project"));
        f.Step();
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(names, (std::vector<std::string>{"Create Project: ", "Rename Project: design.PrjPcb"}));
    // Just the duplicate name produced a box. The refused drag onto the project that already holds
    // the board adds none.
    EXPECT_EQ(TakeShownBoxes(), (std::vector<std::string>{"Error: Duplicated project name."}));
    const std::string designNodes = design + "\ndesign_Library.SchLib\nMain.SchDoc\nPower.SchDoc\n";
    const std::string boardNodes = board + "\nboard.PcbDoc\n";
    EXPECT_EQ(trees, (std::vector<std::string>{
                         "board.PrjPcb\ndesign.PrjPcb\n" + designNodes + "Boards.PrjPcb\n" + boardNodes,
                         "board.PrjPcb\nSchematics.PrjPcb\n" + designNodes + boardNodes + "Boards.PrjPcb\n" + boardNodes,
                         "board.PrjPcb\nSchematics.PrjPcb\n" + boardNodes + designNodes + "Boards.PrjPcb\n" + boardNodes}));
    // The emptied project makes nothing; each other one its own folder.
    EXPECT_FALSE(Exists(work_ + "Imported board.PrjPcb"));
    // The folder follows the name given by the user, so nothing may appear under the project's
    // first name.
    EXPECT_FALSE(Exists(work_ + "Imported design.PrjPcb"));
    EXPECT_EQ(Entries(work_ + "Imported Schematics.PrjPcb/"),
              (std::vector<std::string>{"Main.SchDoc", "Power.SchDoc", "Schematics.LOG", "Schematics.PrjPcb",
                                        "board.PcbDoc", "design_Library.SchLib"}));
    EXPECT_EQ(Entries(work_ + "Imported Boards.PrjPcb/"),
              (std::vector<std::string>{"Boards.LOG", "Boards.PrjPcb", "board.PcbDoc"}));
}

}  // namespace

namespace {

// Every page as a run shows it to the user, from the welcome page to the
// finish, and the two pages that move on by themselves as the run left
// them: no text cut off, no control over another or past its parent.
TEST_F(PalisadeWizard, NoPageOfARunCutsATextOrCoversAControl) {
    StartInProcess();
    std::unique_ptr<TImporterWizardFormOrcad> form(CreateOrcadWizardForm(1));
    for (const char* design : {"design.DSN", "board.MAX"}) ASSERT_TRUE(form->AddDesignFile(work_ + design));
    for (const char* library : {"library.OLB", "footprints.LLB"}) ASSERT_TRUE(form->AddLibraryFile(work_ + library));
    TTestDriver driver;
    std::vector<std::string> visited, faults;
    auto check = [&](TFormDriver& f) {
        const std::string sheet(form->Pages->ActivePage()->Name());
        visited.push_back(sheet);
        f.SavePng("", kPictures + "layout-" + sheet + ".png");
        // Each finding is prefixed with its page, so the final comparison names the place without
        // a look at the pictures.
        for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(sheet + ": " + fault);
    };
    // Switches the page directly and so starts no analysis or import, which stepping onto it would
    // do. The buttons have to be updated by hand after this.
    auto show = [&](TOrcadWizardPage page) {
        form->Pages->SetActivePage(form->Sheets[static_cast<int>(page)]);
        form->Wizard_Orcad->UpdateButtons();
    };
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        for (int guard = 0; guard < 20; ++guard) {
            // The mapping is completed before the page is checked, so that the picture shows a
            // filled table and the step after it is possible.
            if (form->CurrentPage() == TOrcadWizardPage::PCBMapping) {
                driver.QueuePopupChoice("Invert Selection");
                f.Click("Button_Menu");
                driver.QueuePopupChoice("Set Selection To .../Signal Layers/" + LayerName(eTopLayer));
                f.Click("Button_Menu");
            }
            check(f);
            if (form->CurrentPage() == TOrcadWizardPage::Finish || !f.Enabled("Button_Next")) break;
            f.Step();
        }
        EXPECT_EQ(form->CurrentPage(), TOrcadWizardPage::Finish);
        // No step stops on these two, so they are shown once the run is over, with the content it
        // left in them.
        for (TOrcadWizardPage page : {TOrcadWizardPage::Analyze, TOrcadWizardPage::Output}) {
            show(page);
            check(f);
        }
        // Back to the finish page, where the Finish button is enabled and can close the form.
        show(TOrcadWizardPage::Finish);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // The two extra pages were visited last, so both lists are sorted before comparing. Equality
    // then means that each page was checked exactly once: a missing page and a repeated one both
    // fail.
    std::sort(visited.begin(), visited.end());
    std::vector<std::string> every(std::begin(kEverySheet), std::end(kEverySheet));
    std::sort(every.begin(), every.end());
    EXPECT_EQ(visited, every);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The file chooser of the mapping menu with long paths: the column shortens
// them; nothing of the dialog lies over or past anything.
TEST_F(PalisadeWizard, TheFileChooserCutsNoTextAndCoversNoControl) {
    StartInProcess();
    TStringList files;
    // Two folder names of 120 and 60 letters make the path far longer than usual. No such file is
    // created, as the chooser here gets the paths as plain text.
    const std::string deep = work_ + std::string(120, 'd') + "/" + std::string(60, 'e') + "/board.MAX";
    files.Add(deep);
    files.Add(work_ + "footprints.LLB");
    TTestDriver driver;
    std::vector<std::string> faults;
    driver.QueueModal("TChooseFilesFormOrcad", [&](TFormDriver& f) {
        f.SavePng("", kPictures + "layout-choose-files.png");
        // ChooseFiles creates the dialog itself, so the control is found through its window. This
        // has to happen in the script, while the dialog still exists. The result is compared after
        // it has closed.
        faults = quorintest::LayoutFaults(TWinControl::FindControl(f.Window()));
        f.Click("Button_Ok");
    });
    TStringList chosen;
    EXPECT_TRUE(ChooseFiles("Choose Files to Override Layer Mapping", files, true, chosen));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The measuring function counts one unit for each character, so the widths are character counts.
// The first path has 17: it fits at 17, but at 16 folders are dropped from the front until
// "/.../b/file.MAX" with 15 fits. The root and the file name are kept at first. When even that is
// too wide, as at 5, only "..." and the whole file name remain, although the result is wider than
// asked.
TEST(PalisadePaths, LongPathsAreShortenedFromTheMiddle) {
    const auto chars = [](const AnsiString& text) { return static_cast<int>(text.size()); };
    const struct {
        const char* path;
        int width;
        const char* shown;
    } cases[] = {{"/tmp/a/b/file.MAX", 100, "/tmp/a/b/file.MAX"},  {"/tmp/a/b/file.MAX", 17, "/tmp/a/b/file.MAX"},
                 {"/tmp/a/b/file.MAX", 16, "/.../b/file.MAX"},    {"/tmp/a/b/file.MAX", 14, "/.../file.MAX"},
                 {"/tmp/a/b/file.MAX", 5, "...file.MAX"},         {"C:\\work\\boards\\io.MAX", 16, "C:\\...\\io.MAX"},
                 {"C:\\work\\boards\\io.MAX", 20, "C:\\...\\boards\\io.MAX"}, {"io.MAX", 3, "...io.MAX"}};
    for (const auto& k : cases) EXPECT_EQ(orcadui::ShortenPath(k.path, k.width, chars), k.shown) << k.path << " " << k.width;
}

}  // namespace
