// The Plexwrighter 2000 import wizard driven headless as a user would, page
// by page (a PNG and the layout check of each page), inside a host started
// in a fresh install folder: its page rules, the project tree, the import
// run, what it does with files that fail, and the documents it makes, which
// equal those of `quorin import` of the same files (compared through
// `quorin dump`).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "CommonDialogs.h"
#include "HostApi.h"
#include "IniFiles.h"
#include "LayoutFaults.h"
#include "LogReport.h"
#include "PWCircuitWriter.h"
#include "PWUtils.h"
#include "PW_Controller.h"
#include "PW_Import.h"
#include "PW_WizardForm.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"
#include "Registry.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "XPExtEdits.h"
#include "WinXPButtons.h"
#include "XPWizard.h"
#include "Forms.h"
#include "dxTL.h"

namespace {

namespace fs = std::filesystem;
using namespace pwfixture;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/plinth/";

// Empties the list as it reads it, so each call gives the boxes shown since the one before, as
// "caption: text".
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    // Only confirmations are answered; for other boxes the hook returns -1 and gives no button.
    // The hook found here is kept, so that the destructor can put it back.
    TAnswerNo() : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

// Sorted, because a directory is listed in no fixed order and the results are compared as lists.
// Names that start with "~$" are left out. A folder that does not exist gives the same empty list
// as an empty one, so an empty result does not prove that the folder is there.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~$", 0) != 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PW2000Wizard : public ::testing::Test {
protected:
    // Builds an install folder complete enough to run the quorin program from, beside the host in
    // this process, and a work folder with two circuits and both libraries. Files and QUORIN_HOME
    // come before StartHost, the client after it, and the importer's own units last, since they
    // start on a running host.
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("pw2000wiz_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string() + "/";
        fs::remove_all(root_);
        install_ = root_ + "install/";
        work_ = root_ + "work/";
        libs_ = work_ + "libs/";
        models_ = work_ + "models/";
        fs::create_directories(install_ + "System");
        for (const std::string& f : {work_, libs_, models_, work_ + "pwmodels/"}) fs::create_directories(f);
        // The program and its shared libraries lie side by side in the install folder; the server
        // libraries go to System.
        for (const char* name : {"libquorinhost.so", "libqwin.so"})
            fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
        fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
        fs::copy_file(ATRIUM_LIBRARY, install_ + "System/Atrium.dll");
        fs::copy_file(HEARTH_LIBRARY, install_ + "System/Hearth.DLL");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", install_ + "System/Sch.dll");
        fs::copy_file(PLINTH_LIBRARY, install_ + "System/Plinth.IWZ");
        WriteFile(work_ + "DEVICE.LIB", DeviceLibBytes(CircuitDeviceLib()));
        WriteFile(work_ + "USER.LIB", UserLibBytes(CircuitUserLib()));
        WriteFile(work_ + "alpha.CKT", CircuitText(MinimalCircuit()));
        Circuit beta = MinimalCircuit();
        // The probe is what sets beta apart from alpha, so the two circuits are not the same file
        // under two names.
        beta.probes = {"A"};
        WriteFile(work_ + "beta.CKT", CircuitText(beta));
        setenv("QUORIN_HOME", (root_ + "home").c_str(), 1);
        host::HostConfig config;
        config.installFolder = install_;
        config.settingsFolder = root_ + "home/";
        host_ = &host::StartHost(config);
        SetClient(host_->Client());
        StartPW2000ImporterManager();
        StartPW2000Preferences();
        StartPW2000DocIcons();
        // The models box cannot be changed in the wizard; the stored
        // preferences leave the models out (the fixtures have none).
        PW2000Preferences()->Option.ImportModel = false;
        fs::create_directories(kPictures);
        // Boxes left over from an earlier test would otherwise turn up in this test's first
        // TakeShownBoxes.
        ClearShownMessageBoxes();
    }
    // Stops the units in the reverse of their starting order, while the client is still set, and
    // then lets go of the client and the host.
    void TearDown() override {
        StopPW2000DocIcons();
        StopPW2000Preferences();
        StopPW2000ImporterManager();
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
        // Setting PW_KEEP in the environment leaves the test's folder in place, to look at the
        // files an import made.
        if (!std::getenv("PW_KEEP")) fs::remove_all(root_);
    }

    // The library page filled with this test's files and folders.
    void FillLibraryPage(TFormDriver& f) {
        // Goes through the driver, so the page reacts as it does to typing and Next follows the
        // fields. It needs the wizard to be shown.
        f.SetText("FileEd_DeviceLib", work_ + "DEVICE.LIB");
        f.SetText("FileEd_UserLib", work_ + "USER.LIB");
        f.SetText("DirEd_Model", work_ + "pwmodels");
        f.SetText("DirEd_ZYPLib", libs_);
        f.SetText("DirEd_ZYPModel", models_);
    }
    // Sets the same five values directly on the form, for tests that fill the page before
    // ShowModal.
    void FillLibraryFields(TImporterWizardFormPW2000& w) {
        w.SetDeviceLibPath(work_ + "DEVICE.LIB");
        w.SetUserLibPath(work_ + "USER.LIB");
        w.DirEd_Model->SetText(work_ + "pwmodels");
        w.DirEd_ZYPLib->SetText(libs_);
        w.DirEd_ZYPModel->SetText(models_);
    }
    // The page's picture and its layout faults.
    void Picture(TFormDriver& f, TCustomForm* form, const std::string& name) {
        f.SavePng("", kPictures + name + ".png");
        EXPECT_GT(fs::file_size(kPictures + name + ".png"), 1000u) << name;
        // Each fault becomes a failure of its own, so one run reports them all.
        for (const std::string& fault : quorintest::LayoutFaults(form)) ADD_FAILURE() << name << ": " << fault;
    }
    quorintest::QuorinRun Quorin(std::vector<std::string> args) {
        return quorintest::RunQuorinProgram(install_, root_, std::move(args));
    }
    // The dump without its first line, which names the file.
    std::string Dump(const std::string& path) {
        const quorintest::QuorinRun dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << ": " << dump.err;
        const size_t end = dump.out.find('\n');
        // This check does not stop the function, so the next line has to cope with a dump without
        // a line end.
        EXPECT_NE(end, std::string::npos) << dump.out;
        std::string text = end == std::string::npos ? dump.out : dump.out.substr(end + 1);
        // Unique ids are new in every run.
        const std::string id = "UniqueId=\"";
        // Erases the value between the quotes and leaves the attribute: UniqueId="AB12" becomes
        // UniqueId="". The search goes on one character further, so it does not find the same
        // place again, and a value without a closing quote is left alone.
        for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + 1)) {
            const size_t close = text.find('"', at + id.size());
            if (close != std::string::npos) text.erase(at + id.size(), close - at - id.size());
        }
        return text;
    }

    std::string root_, install_, work_, libs_, models_;
    host::Host* host_ = nullptr;
};

TEST_F(PW2000Wizard, AFullRunImportsWhatTheImportCommandImports) {
    // Mode 1 opens on the welcome page, and Back is enabled on the page after it; mode 0 opens on
    // the designs page with Back disabled.
    std::unique_ptr<TImporterWizardFormPW2000> form(CreatePW2000WizardForm(1));
    TCustomForm* shown = form.get();
    TTestDriver driver;
    std::vector<std::string> captions;
    // The script runs inside ShowModal below. It takes what it needs by reference, which holds
    // because form, captions and driver all outlive that call.
    driver.QueueModal("TImporterWizardFormPW2000", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "Plexwrighter 2000 Import Wizard");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        Picture(f, shown, "wizard-1-welcome");
        f.Step();
        captions.push_back(std::string(f.Text("CaptionLabel")));
        EXPECT_TRUE(f.Enabled("Button_Back"));  // mode 1
        // The answer must be queued before the click, as the click opens the dialog and waits for
        // it. The files are given as beta, alpha and must be listed as alpha, beta.
        driver.QueueFileDialog({work_ + "beta.CKT", work_ + "alpha.CKT"});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), work_ + "alpha.CKT\n" + work_ + "beta.CKT\n");
        // The node under the pointer is the list's hint; outside nodes none.
        TdxTreeList* grid = form->Grid_Design;
        const TRect second = grid->CellRect(grid->TopNode()->GetNext(), grid->Columns(0));
        // The pointer goes to the middle of the second row. The messages have to be pumped before
        // the hint is read, since the grid sets it when it handles the mouse move.
        headless::MouseMove(grid->Handle(), second.Left + 40, (second.Top + second.Bottom) / 2);
        headless::PumpMessages();
        EXPECT_EQ(grid->Hint(), work_ + "beta.CKT");
        // Four pixels above the lower edge, below the two rows, where there is no node.
        headless::MouseMove(grid->Handle(), second.Left + 40, grid->ClientHeight() - 4);
        headless::PumpMessages();
        EXPECT_EQ(grid->Hint(), "");
        Picture(f, shown, "wizard-2-designs");
        f.Step();
        captions.push_back(std::string(f.Text("CaptionLabel")));
        // The fields are still empty, and Next waits for valid paths.
        EXPECT_FALSE(f.Enabled("Button_Next"));
        FillLibraryPage(f);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        Picture(f, shown, "wizard-3-libraries");
        // Next runs the analysis, which moves on by itself.
        f.Step();
        captions.push_back(std::string(f.Text("CaptionLabel")));
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), work_ + "alpha.CKT\n" + work_ + "beta.CKT\n");
        Picture(f, shown, "wizard-4-report");
        f.Step();
        captions.push_back(std::string(f.Text("CaptionLabel")));
        // Each design has a project of its own, with the circuit and the sheet to be made from it
        // beneath. The projects are named after the circuits.
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"), "alpha.PrjPcb\n" + work_ + "alpha.CKT\nalpha.CKT.SchDoc\nbeta.PrjPcb\n" +
                                                              work_ + "beta.CKT\nbeta.CKT.SchDoc\n");
        // Both designs lie in work_, so that folder is proposed. The field shows it without the
        // trailing slash.
        EXPECT_EQ(f.Text("DirEdit_ProjectDir") + "/", work_);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        Picture(f, shown, "wizard-5-projects");
        // The import runs on the output page and moves on to the finish.
        f.Step();
        captions.push_back(std::string(f.Text("CaptionLabel")));
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        // Once the import has run there is no way back and nothing left to cancel.
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        Picture(f, shown, "wizard-6-finish");
        // The two pages that move on by themselves, as the run left them.
        for (const TPWWizardPage page : {TPWWizardPage::Analyze, TPWWizardPage::Output}) {
            // Sets the page directly, as neither page stays open long enough during a normal run
            // to be drawn.
            form->Wizard_Importer->SetCurrentPage(static_cast<int>(page));
            Picture(f, shown, "wizard-progress-" + std::to_string(static_cast<int>(page)));
        }
        // The wizard has to stand on the last page again for its button to be clicked.
        form->Wizard_Importer->SetCurrentPage(static_cast<int>(TPWWizardPage::Finish));
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // Five captions from five steps: the welcome page hides its caption, and the analysis and
    // output pages have moved on by the time Step returns.
    EXPECT_EQ(captions, (std::vector<std::string>{"Importing PW2000 Designs", "Importing PW2000 Libraries",
                                                  "Reporting Options", "Output PCB Projects", "Finish"}));
    // A fatal check, since front() on an empty list is undefined.
    ASSERT_FALSE(driver.FileDialogs().empty());
    const TFileDialogRequest& open = driver.FileDialogs().front();
    EXPECT_EQ(open.Filter, "PW2000 Design Files (*.CKT)|*.CKT|All Files (*.*)|*.*");
    EXPECT_EQ(open.Title, "Load PW2000 Design Files");
    EXPECT_EQ(open.DefaultExt, "CKT");
    EXPECT_TRUE(open.Options.Contains(ofAllowMultiSelect));
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
    // The form is destroyed before the command runs, so the files compared below are the ones the
    // finished wizard left.
    form.reset();

    // The library project and its libraries.
    const std::vector<std::string> libraries = Entries(libs_);
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), "PW2000.PrjPcb"), libraries.end());
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), "PW2000.LOG"), libraries.end());
    std::vector<std::string> schLibs;
    for (const std::string& e : libraries)
        if (e.size() > 7 && e.substr(e.size() - 7) == ".SchLib") schLibs.push_back(e);
    ASSERT_FALSE(schLibs.empty());
    const std::string libraryProject = quorintest::ReadWholeFile(libs_ + "PW2000.PrjPcb");
    // The log is named in the library project, not just written beside it.
    EXPECT_NE(libraryProject.find("PW2000.LOG"), std::string::npos) << libraryProject;

    // The same files through the import command, with the same paths.
    {
        // The command takes its library paths from the stored preferences, so the wizard's choices
        // are written there. The library folder differs, cmdlibs instead of libs, so that the
        // command does not overwrite what it is compared with.
        TRegistryIniFile ini(PW2000PreferenceKey());
        ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", work_ + "DEVICE.LIB");
        ini.WriteString(cPW2000ImporterSection, "PW2000UserLibPath", work_ + "USER.LIB");
        ini.WriteString(cPW2000ImporterSection, "PW2000ModelPath", work_ + "pwmodels");
        ini.WriteString(cPW2000ImporterSection, "ZYPLibPath", work_ + "cmdlibs/");
        ini.WriteString(cPW2000ImporterSection, "ZYPModelPath", models_);
        ini.WriteBool(cPW2000ImporterSection, "ImportModel", false);
    }
    fs::create_directories(work_ + "cmdlibs/");
    // The command takes one library at a time, while the wizard imported both in one run; the two
    // ways must fill the folder alike.
    for (const char* library : {"DEVICE.LIB", "USER.LIB"}) {
        const quorintest::QuorinRun run = Quorin({"import", work_ + library, "--out", work_ + "cmdlibout/"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    std::vector<std::string> commandLibs;
    for (const std::string& e : Entries(work_ + "cmdlibs/"))
        if (e.size() > 7 && e.substr(e.size() - 7) == ".SchLib") commandLibs.push_back(e);
    // The names are compared first, so that the loop below finds a partner for each library.
    EXPECT_EQ(schLibs, commandLibs);
    for (const std::string& lib : schLibs) EXPECT_EQ(Dump(libs_ + lib), Dump(work_ + "cmdlibs/" + lib)) << lib;
    // Two dumps that are equal because both are empty would pass the loop above; this one must
    // hold a known part.
    EXPECT_NE(Dump(libs_ + "PW_User_Library.SchLib").find("LibReference=\"RES\""), std::string::npos);

    {
        TRegistryIniFile ini(PW2000PreferenceKey());
        // The circuits are imported with the wizard's own libraries, so that paths kept in the
        // documents can agree.
        ini.WriteString(cPW2000ImporterSection, "ZYPLibPath", libs_);
    }
    for (const char* name : {"alpha", "beta"}) {
        // The output goes to cmdout, because the wizard has already made its project folders in
        // work_.
        const quorintest::QuorinRun run = Quorin({"import", work_ + name + ".CKT", "--out", work_ + "cmdout/"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string wizardFolder = work_ + "Imported " + name + ".PrjPcb/";
        const std::string commandFolder = work_ + "cmdout/Imported " + name + ".PrjPcb/";
        const std::vector<std::string> entries = Entries(wizardFolder);
        EXPECT_EQ(entries, Entries(commandFolder)) << name;
        bool sheet = false, cfg = false, log = false;
        for (const std::string& e : entries) {
            const std::string ext = fs::path(e).extension().string();
            sheet |= ext == ".SchDoc";
            cfg |= ext == ".cfg";
            log |= ext == ".LOG";
            // Logs and cfg files are compared by name only; the content is compared for the
            // sheets.
            if (ext != ".SchDoc") continue;
            const std::string dump = Dump(wizardFolder + e);
            EXPECT_NE(dump.find("LibReference=\"RES\""), std::string::npos) << dump;
            EXPECT_EQ(dump, Dump(commandFolder + e)) << e;
        }
        // Without this an empty folder would pass, as the loop above would have had nothing to
        // check.
        EXPECT_TRUE(sheet && cfg && log) << name;
    }
}

TEST_F(PW2000Wizard, EachRoadInOpensOnItsPageWithWhatItWasGiven) {
    TImporterController_PW controller;
    // The controller lives on the stack. The reference held here keeps the count above zero
    // whatever the calls below add and release.
    controller.AddRef();
    const struct {
        const char* name;
        std::string file;  // empty: the import manager's mode 0
        const char* caption;
        bool back;
        std::string designs, userLib, deviceLib;
    } cases[] = {
        {"manager", "", "Importing PW2000 Designs", false, "", "", ""},
        {"circuit", work_ + "alpha.CKT", "", false, work_ + "alpha.CKT\n", "", ""},
        {"user-library", work_ + "USER.LIB", "", false, "", work_ + "USER.LIB", ""},
        {"device-library", work_ + "DEVICE.LIB", "", false, "", "", work_ + "DEVICE.LIB"},
    };
    for (const auto& k : cases) {
        TTestDriver driver;
        TCustomForm* shown = nullptr;
        driver.QueueModal("TImporterWizardFormPW2000", [&](TFormDriver& f) {
            shown = dynamic_cast<TCustomForm*>(TWinControl::FindControl(f.Window()));
            if (k.file.empty()) EXPECT_TRUE(f.Visible("CaptionPanel")) << k.name;
            else EXPECT_FALSE(f.Visible("CaptionPanel")) << k.name;  // the welcome page
            // An empty caption means that it is not checked: the three file cases open on the
            // welcome page, where the caption is hidden.
            if (*k.caption) EXPECT_EQ(f.Text("CaptionLabel"), k.caption) << k.name;
            EXPECT_EQ(f.Enabled("Button_Back"), k.back) << k.name;
            EXPECT_TRUE(f.Enabled("Button_Next")) << k.name;
            // The list has one line per node, each with a line end, so no design gives an empty
            // text.
            EXPECT_EQ(f.Command("nodes", "Grid_Design"), k.designs) << k.name;
            EXPECT_EQ(f.Text("FileEd_UserLib"), k.userLib) << k.name;
            EXPECT_EQ(f.Text("FileEd_DeviceLib"), k.deviceLib) << k.name;
            if (shown) Picture(f, shown, std::string("open-") + k.name);
            f.Click("Button_Cancel");
        });
        if (k.file.empty()) {
            // The last two numbers are the width and height that GetMinimumSize reports below.
            EXPECT_EQ(controller.RunWizard(0, 10, 10, 681, 524), S_OK) << k.name;
        } else {
            // Cancelling is not a failure to the caller: the script presses Cancel and the result
            // is still S_OK.
            EXPECT_EQ(controller.ImportFile(AnsiToWide(k.file)), S_OK) << k.name;
        }
        EXPECT_EQ(driver.PendingModalScripts(), 0) << k.name;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << k.name << ": " << driver.ScriptErrors().front();
    }
    // A file of no kind opens nothing.
    TTestDriver driver;
    // A file that does not exist is not an error either. No script is queued, and the list of
    // modal runs must stay empty.
    EXPECT_EQ(controller.ImportFile(AnsiToWide(work_ + "nothing.CKT")), S_OK);
    EXPECT_TRUE(driver.ModalRuns().empty());
    int32_t width = 0, height = 0;
    EXPECT_EQ(controller.GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
}

TEST_F(PW2000Wizard, TheLibraryPageNeedsEveryPathAndSomethingToImport) {
    std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
    TTestDriver driver;
    driver.QueueModal("", [&](TFormDriver& f) {
        // In mode 0 the wizard starts on the designs page, so one step without a design leads to
        // the libraries.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing PW2000 Libraries");
        FillLibraryPage(f);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // With no design, at least one library must be ticked. Without the device library the user
        // library is enough; without both Next goes off. The device library stays unticked from
        // here on, which decides what the import at the end makes.
        f.Click("Chkbx_DeviceLib");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.Click("Chkbx_UserLib");
        EXPECT_FALSE(f.Enabled("Button_Next"));  // no design and nothing ticked
        f.Click("Chkbx_UserLib");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // The device library path is still checked although its box is unticked. One field is
        // spoiled at a time and then restored, so Next can go off for that field alone.
        const struct {
            const char* field;
            std::string missing;
        } paths[] = {{"FileEd_DeviceLib", work_ + "NONE.LIB"}, {"FileEd_UserLib", work_ + "NONE.LIB"},
                     {"DirEd_Model", work_ + "none"}, {"DirEd_ZYPLib", ""}, {"DirEd_ZYPModel", work_ + "none"}};
        for (const auto& p : paths) {
            const AnsiString kept = f.Text(p.field);
            f.SetText(p.field, p.missing);
            EXPECT_FALSE(f.Enabled("Button_Next")) << p.field;
            f.SetText(p.field, kept);
            EXPECT_TRUE(f.Enabled("Button_Next")) << p.field;
        }
        // Only libraries: the project page is skipped both ways.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        // NextPage is called on the wizard itself because Step would also let the posted import
        // run.
        w->Wizard_Importer->NextPage();
        EXPECT_EQ(w->CurrentPage(), TPWWizardPage::Output);
        // Back before the posted import runs: the import does not run.
        w->Wizard_Importer->PreviousPage();
        EXPECT_EQ(w->CurrentPage(), TPWWizardPage::Report);
        // Handles the message posted by the output page. The wizard has left that page by now, so
        // the message must do nothing.
        headless::PumpMessages();
        EXPECT_FALSE(fs::exists(libs_ + "PW2000.LOG"));
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        // Back passes over the analysis.
        f.Click("Button_Back");
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing PW2000 Libraries");
        // The first step runs the analysis and ends on the report page; the second skips the
        // projects, runs the import and ends on Finish.
        f.Step();
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        f.Click("Button_Finish");
    });
    EXPECT_EQ(w->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_TRUE(fs::exists(libs_ + "PW2000.LOG"));
    EXPECT_TRUE(fs::exists(libs_ + "PW_User_Library.SchLib"));
    // Three files: the library project, its log and PW_User_Library.SchLib.
    EXPECT_EQ(Entries(work_ + "libs/").size(), 3u) << "only USER.LIB was ticked";
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{});
}

TEST_F(PW2000Wizard, ADeviceLibraryPathThatNamesAUserLibraryReturnsToTheLibraryPage) {
    std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
    ASSERT_TRUE(w->AddDesignFile(work_ + "alpha.CKT"));
    FillLibraryFields(*w);
    // The file exists, so the page accepts the path; its content shows only in the analysis that
    // it is no device library.
    w->SetDeviceLibPath(work_ + "USER.LIB");
    TTestDriver driver;
    driver.QueueModal("", [&](TFormDriver& f) {
        // Files listed already, and a file that is no circuit.
        const struct {
            std::vector<AnsiString> chosen;
            std::vector<std::string> boxes;
        } adds[] = {
            {{work_ + "alpha.CKT"}, {"Warning: All the selected files have already been added to the list."}},
            {{work_ + "alpha.CKT", work_ + "DEVICE.LIB"},
             {"PW2000 Import Wizard: Design file '" + work_ + "DEVICE.LIB' not recognized.",
              "Warning: All the selected files have already been added to the list."}},
            {{work_ + "DEVICE.LIB"}, {"PW2000 Import Wizard: Design file '" + work_ + "DEVICE.LIB' not recognized."}},
        };
        // Three choices: a listed file, a listed one with a wrong one, and a wrong one alone. The
        // "already added" warning needs a listed file among the chosen; a wrong file alone gives
        // just its own message.
        for (const auto& a : adds) {
            driver.QueueFileDialog(a.chosen);
            f.Click("Button_DesignAdd");
            EXPECT_EQ(TakeShownBoxes(), a.boxes) << a.chosen.size();
        }
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), work_ + "alpha.CKT\n");
        f.Step();
        // The caption after this step is the same as before it: the analysis has run, refused the
        // file and gone back.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Importing PW2000 Libraries");
        // The paths all exist, so Next stays enabled and the user can correct the field and try
        // again.
        EXPECT_TRUE(f.Enabled("Button_Next"));
        EXPECT_TRUE(f.Enabled("Button_Back"));
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(TakeShownBoxes(),
              std::vector<std::string>{"PW2000 Import Wizard: Device Library file '" + work_ + "USER.LIB' not recognized."});
    // A path that is not a circuit is refused, a listed one ignored.
    EXPECT_EQ(w->AddDesignFile(work_ + "DEVICE.LIB"), nullptr);
    EXPECT_EQ(w->AddDesignFile(work_ + "alpha.CKT"), nullptr);
    EXPECT_EQ(TakeShownBoxes(),
              std::vector<std::string>{"PW2000 Import Wizard: Design file '" + work_ + "DEVICE.LIB' not recognized."});
    EXPECT_EQ(w->Designs.Count(), 1);
}

TEST_F(PW2000Wizard, TheProjectPageFollowsTheDesignsAndTheUsersMoves) {
    // A second alpha.CKT in another folder, for the case of two projects that would have the same
    // name.
    fs::create_directories(work_ + "other/");
    WriteFile(work_ + "other/alpha.CKT", CircuitText(MinimalCircuit()));
    std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
    for (const std::string& d : {work_ + "alpha.CKT", work_ + "other/alpha.CKT", work_ + "beta.CKT"})
        ASSERT_TRUE(w->AddDesignFile(d)) << d;
    FillLibraryFields(*w);
    // Tall enough for every node of the project tree.
    w->SetBounds(10, 10, 681, 900);
    TCustomForm* shown = w.get();
    TTestDriver driver;
    driver.QueueModal("TImporterWizardFormPW2000", [&](TFormDriver& f) {
        f.Step();
        f.Step();  // analysis
        f.Step();
        ASSERT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // Designs of two folders: no output folder yet.
        EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        // Two designs of one name: the second project is numbered.
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "alpha (1).PrjPcb\n" + work_ + "other/alpha.CKT\nalpha.CKT.SchDoc\nalpha.PrjPcb\n" + work_ +
                      "alpha.CKT\nalpha.CKT.SchDoc\nbeta.PrjPcb\n" + work_ + "beta.CKT\nbeta.CKT.SchDoc\n");
        // Typing a path does not create the folder. After it has been created the text is set
        // again, now with a slash, and Next is worked out anew.
        f.SetText("DirEdit_ProjectDir", work_ + "out");
        EXPECT_FALSE(f.Enabled("Button_Next"));  // it does not exist
        fs::create_directories(work_ + "out");
        f.SetText("DirEdit_ProjectDir", work_ + "out/");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // Two empty projects, then a copy (Ctrl) and a move.
        for (const char* name : {"copy", "moved"}) {
            driver.QueueModal("TProjectNameForm", [name](TFormDriver& d) {
                d.SetText("Edit_Project", name);
                d.Click("Button_Ok");
            });
            driver.QueuePopupChoice("Create Project");
            f.Click("Button_ProjectMenu");
        }
        TdxTreeList* tree = static_cast<TImporterWizardFormPW2000*>(shown)->TreeList_Project;
        // The last argument is the Ctrl key. With it beta.CKT stays in its own project and also
        // goes into copy; without it other/alpha.CKT leaves "alpha (1)", which stays in the tree
        // as an empty project.
        quorintest::DragNode(tree, work_ + "beta.CKT", "copy.PrjPcb", true);
        quorintest::DragNode(tree, work_ + "other/alpha.CKT", "moved.PrjPcb", false);
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "alpha (1).PrjPcb\nalpha.PrjPcb\n" + work_ + "alpha.CKT\nalpha.CKT.SchDoc\nbeta.PrjPcb\n" + work_ +
                      "beta.CKT\nbeta.CKT.SchDoc\ncopy.PrjPcb\n" + work_ + "beta.CKT\nbeta.CKT.SchDoc\nmoved.PrjPcb\n" +
                      work_ + "other/alpha.CKT\nalpha.CKT.SchDoc\n");
        // A project holds one circuit: a full one takes no second.
        quorintest::DragNode(tree, work_ + "alpha.CKT", "copy.PrjPcb", true);
        // alpha, beta, the copy of beta and the moved alpha make four; the refused drag has added
        // none.
        EXPECT_EQ(static_cast<TImporterWizardFormPW2000*>(shown)->Projects.GetFileCount(), 4);
        Picture(f, shown, "projects-moved");
        // Back asks first; No stays.
        TakeShownBoxes();
        {
            // Lives for this one click, so that later confirmations are not answered with No.
            TAnswerNo no;
            f.Click("Button_Back");
        }
        EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"Confirm: Project settings, including output directory "
                                                             "path, will be reset.\r\nDo you wish to continue?"});
        EXPECT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // An existing project folder: the next numbered one.
        fs::create_directories(work_ + "out/Imported beta.PrjPcb");
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        f.Click("Button_Finish");
    });
    EXPECT_EQ(w->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // Five folders, one of which the test made itself. The empty project "alpha (1)" gets none.
    EXPECT_EQ(Entries(work_ + "out/"),
              (std::vector<std::string>{"Imported (1) beta.PrjPcb", "Imported alpha.PrjPcb", "Imported beta.PrjPcb",
                                        "Imported copy.PrjPcb", "Imported moved.PrjPcb"}));
    // The folder that was there before is left as it was, without files from the import.
    EXPECT_EQ(Entries(work_ + "out/Imported beta.PrjPcb"), std::vector<std::string>{});
    for (const char* folder : {"Imported (1) beta.PrjPcb", "Imported copy.PrjPcb"})
        EXPECT_EQ(Entries(work_ + "out/" + folder).size(), 4u) << folder;
    // The log is named after the project, not after the circuit in it, which is alpha.CKT.
    EXPECT_TRUE(fs::exists(work_ + "out/Imported moved.PrjPcb/moved.LOG"));
}

// Files whose import raises, as a failing host call does.
class TRaisingCircuit : public TPW2000CKTFile {
public:
    using TPW2000CKTFile::TPW2000CKTFile;
    // Throws before it has made anything, so what the test finds for this file comes from the
    // wizard's own handling of the exception.
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the host refused the sheet");
    }
};
class TRaisingUserLib : public TPW2000UserLibFile {
public:
    using TPW2000UserLibFile::TPW2000UserLibFile;
    // The counterpart for the user library, where the wizard calls Import outside the loop over
    // the circuits.
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the library cannot be read");
    }
};

TEST_F(PW2000Wizard, FilesThatFailAreLoggedNamedAndTheRunGoesOn) {
    // A circuit cut short after its header.
    const std::string text = CircuitText(MinimalCircuit());
    // Half of the text is kept, so the file still passes as a circuit when it is added and fails
    // only in the import.
    WriteFile(work_ + "broken.CKT", text.substr(0, text.size() / 2));
    WriteFile(work_ + "gamma.CKT", CircuitText(MinimalCircuit()));
    std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
    ASSERT_TRUE(w->AddDesignFile(work_ + "alpha.CKT"));
    ASSERT_TRUE(w->AddDesignFile(work_ + "broken.CKT"));
    // Put into the list directly, because AddDesignFile would make an ordinary circuit object for
    // this path.
    w->Designs.AddObject(work_ + "gamma.CKT", new TRaisingCircuit(work_ + "gamma.CKT"));
    FillLibraryFields(*w);
    TImporterWizardFormPW2000* form = w.get();
    TTestDriver driver;
    driver.QueueModal("", [&](TFormDriver& f) {
        f.Step();
        f.Step();  // analysis
        ASSERT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        // Exchanged after the analysis has run, so that the import finds this object and not one
        // made from the path.
        form->UserLibFile = std::make_unique<TRaisingUserLib>(work_ + "USER.LIB");
        f.Step();
        ASSERT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // One step covers the whole import. It must reach the last page even though three of the
        // five files fail.
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        // The wait cursor must be taken back when an import raises, not only when it succeeds.
        EXPECT_EQ(Screen->Cursor(), crDefault);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(w->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // One box for the whole run, with the library before the circuits. The files that succeeded,
    // alpha.CKT and DEVICE.LIB, are not named.
    EXPECT_EQ(TakeShownBoxes(),
              std::vector<std::string>{"PW2000 Import Wizard: These files were not imported without errors; their logs "
                                       "say why:\r\n" + work_ + "USER.LIB\r\n" + work_ + "broken.CKT\r\n" + work_ +
                                       "gamma.CKT"});
    // The failures are in the logs; the device library and the good circuit were imported.
    const std::string libraryLog = quorintest::ReadWholeFile(libs_ + "PW2000.LOG");
    EXPECT_NE(libraryLog.find("Exception thrown: the library cannot be read"), std::string::npos) << libraryLog;
    // This library comes from DEVICE.LIB, which shares its folder and log with the user library
    // that failed.
    EXPECT_TRUE(fs::exists(libs_ + "PW_Sources.SchLib"));
    const std::string gammaLog = quorintest::ReadWholeFile(work_ + "Imported gamma.PrjPcb/gamma.LOG");
    EXPECT_NE(gammaLog.find("Exception thrown: the host refused the sheet"), std::string::npos) << gammaLog;
    const std::string brokenLog = quorintest::ReadWholeFile(work_ + "Imported broken.PrjPcb/broken.LOG");
    // The cut circuit raises nothing the test has planted; its own reader has to report the error
    // in the log.
    EXPECT_NE(brokenLog.find("Error"), std::string::npos) << brokenLog;
    EXPECT_TRUE(fs::exists(work_ + "Imported alpha.PrjPcb/alpha.SchDoc"));
    // The count covers the user library as well as the two circuits.
    EXPECT_EQ(w->FailedFiles().Count(), 3);
}

TEST_F(PW2000Wizard, ThePreferencesAreStoredOnlyByAnImportAndReadByTheNextWizard) {
    TPW2000ImporterOption before;
    // A copy, because Option itself is what the wizard may change.
    PW2000Preferences()->Option.AssignTo(before);
    {
        std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
        FillLibraryFields(*w);
        TTestDriver driver;
        // Closes the wizard with Cancel after its fields have been filled, so there are new values
        // that must not be kept.
        driver.QueueModalResult("", mrCancel);
        EXPECT_EQ(w->ShowModal(), mrCancel);
    }
    EXPECT_EQ(PW2000Preferences()->Option.DeviceLibPath, before.DeviceLibPath);
    EXPECT_EQ(PW2000Preferences()->Option.ZYPLibPath, before.ZYPLibPath);
    {
        std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
        FillLibraryFields(*w);
        TTestDriver driver;
        driver.QueueModal("", [&](TFormDriver& f) {
            f.Step();
            // Click turns the box over, so this leaves the user library ticked and the device
            // library out. Both states are looked for in the stored values and in the next wizard.
            f.Click("Chkbx_DeviceLib");  // only the user library
            f.Step();
            // Part of the report page and stored in a section of its own, "Report", as the check
            // below shows.
            f.Click("CheckBox_LogEvents");
            f.Step();
            EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
            f.Click("Button_Finish");
        });
        EXPECT_EQ(w->ShowModal(), mrOk);
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    }
    // The unload writes them; the next load and wizard read them back.
    StopPW2000Preferences();
    {
        // Reads the store directly, without the preferences object, so the test sees what was
        // written and not what is still in memory.
        TRegistryIniFile ini(PW2000PreferenceKey());
        TStringList keys;
        ini.ReadSection(cPW2000ImporterSection, keys);
        std::vector<std::string> names;
        for (int i = 0; i < keys.Count(); ++i) names.push_back(keys.Strings(i));
        EXPECT_EQ(names, (std::vector<std::string>{"PW2000DeviceLibPath", "PW2000UserLibPath", "PW2000ModelPath",
                                                   "ImportDeviceLib", "ImportUserLib", "ImportModel", "ZYPLibPath",
                                                   "ZYPModelPath"}));
        EXPECT_EQ(ini.ReadString(cPW2000ImporterSection, "ZYPLibPath", ""), libs_);
        // Here and in the next line the default is the opposite of the expected value, so a value
        // that was not written fails.
        EXPECT_FALSE(ini.ReadBool(cPW2000ImporterSection, "ImportDeviceLib", true));
        EXPECT_TRUE(ini.ReadBool("Report", "LogAllEvents", false));
    }
    // Loads the stored values into a fresh object, which TearDown also needs, as it stops the
    // preferences once more.
    StartPW2000Preferences();
    // This wizard is never shown: its fields and boxes must be filled when it is created.
    std::unique_ptr<TImporterWizardFormPW2000> next(CreatePW2000WizardForm(0));
    EXPECT_EQ(next->FileEd_DeviceLib->Text(), work_ + "DEVICE.LIB");
    EXPECT_EQ(next->FileEd_UserLib->Text(), work_ + "USER.LIB");
    EXPECT_EQ(next->DirEd_Model->Text(), work_ + "pwmodels");
    EXPECT_EQ(next->DirEd_ZYPLib->Text(), libs_);
    EXPECT_EQ(next->DirEd_ZYPModel->Text(), models_);
    EXPECT_FALSE(next->Chkbx_DeviceLib->Checked());
    EXPECT_TRUE(next->Chkbx_UserLib->Checked());
    EXPECT_TRUE(next->CheckBox_LogEvents->Checked());
}

TEST_F(PW2000Wizard, TheProjectMenuAddsRenamesAndRemoves) {
    std::unique_ptr<TImporterWizardFormPW2000> w(CreatePW2000WizardForm(0));
    // Each design gets a project of its own, alpha and beta, which the steps below take apart.
    for (const char* d : {"alpha.CKT", "beta.CKT"}) ASSERT_TRUE(w->AddDesignFile(work_ + d));
    FillLibraryFields(*w);
    w->SetBounds(10, 10, 681, 900);
    TTestDriver driver;
    std::string offered;
    driver.QueueModal("", [&](TFormDriver& f) {
        f.Step();
        f.Step();
        f.Step();
        ASSERT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
        // Runs a menu command that asks for a name. The form's script and the menu choice are both
        // queued before the click that uses them. The name is captured by value, as the script
        // runs after the lambda's own parameters could be gone.
        auto project = [&](const char* name, const char* command) {
            driver.QueueModal("TProjectNameForm", [name](TFormDriver& d) {
                d.SetText("Edit_Project", name);
                d.Click("Button_Ok");
            });
            driver.QueuePopupChoice(command);
            f.Click("Button_ProjectMenu");
        };
        project("spare", "Create Project");
        // The next command works on the selected project, so the new one is chosen in the tree
        // first.
        f.Choose("TreeList_Project", "spare.PrjPcb");
        driver.QueueModal("TSelectFilesForm", [&](TFormDriver& d) {
            EXPECT_EQ(d.Text(""), "Choose PW2000 Files");
            // The nodes are taken before the choice and compared after the wizard has closed. Both
            // designs are offered although each is in a project already.
            offered = std::string(d.Command("nodes", "Grid_Files"));
            d.Choose("Grid_Files", work_ + "beta.CKT");
            d.Click("Button_Ok");
        });
        driver.QueuePopupChoice("Add Designs to Project");
        f.Click("Button_ProjectMenu");
        // Chosen again before the rename, so that the command does not depend on what the form
        // left selected.
        f.Choose("TreeList_Project", "spare.PrjPcb");
        project("renamed", "Rename Project");
        // Takes the circuit out of its project and leaves alpha.PrjPcb empty.
        f.Choose("TreeList_Project", work_ + "alpha.CKT");
        driver.QueuePopupChoice("Remove Selected Designs");
        f.Click("Button_ProjectMenu");
        // Removes the project together with its circuit. The beta.CKT added to the other project
        // is a separate entry and stays.
        f.Choose("TreeList_Project", "beta.PrjPcb");
        driver.QueuePopupChoice("Remove Selected Projects");
        f.Click("Button_ProjectMenu");
        EXPECT_EQ(f.Command("nodes", "TreeList_Project"),
                  "alpha.PrjPcb\nrenamed.PrjPcb\n" + work_ + "beta.CKT\nbeta.CKT.SchDoc\n");
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        f.Click("Button_Finish");
    });
    EXPECT_EQ(w->ShowModal(), mrOk);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    EXPECT_EQ(offered, work_ + "alpha.CKT\n" + work_ + "beta.CKT\n");
    // The menu was opened on the project tree each time, with its entries.
    ASSERT_FALSE(driver.Popups().empty());
    EXPECT_EQ(driver.Popups().front().Items,
              (std::vector<AnsiString>{"Create Project", "Rename Project", "Remove Selected Projects",
                                       "Reset Structure to Default", "Add Designs to Project",
                                       "Remove Selected Designs"}));
    // The designs stay listed; only the project with a design is imported.
    EXPECT_EQ(w->Designs.Count(), 2);
    std::vector<std::string> imported;
    // alpha.PrjPcb is still in the tree but has no circuit, so it must leave no folder.
    for (const std::string& e : Entries(work_))
        if (e.rfind("Imported ", 0) == 0) imported.push_back(e);
    EXPECT_EQ(imported, std::vector<std::string>{"Imported renamed.PrjPcb"});
    // The folder has the new name of the project, while the sheet keeps the name of the circuit.
    EXPECT_TRUE(fs::exists(work_ + "Imported renamed.PrjPcb/beta.SchDoc"));
}

}  // namespace
