// The CADSTAR wizard on the real archives of a board and of a library
// export, and the controller's roads into it: the import of one file
// outside the test mode opens it on its welcome page with the file listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CorbelTestSupport.h"
#include "DynLib.h"
#include "CsImporterController.h"
#include "CsLayerMappingFrame.h"
#include "CsWizardForm.h"
#include "dxDBGrid.h"
#include "dxTL.h"
#include "TestDriver.h"
#include "RealData.h"

namespace {

using namespace corbeltest;
namespace fs = std::filesystem;

// Runs the wizard to its end on real archives, through the controller's single-file import and
// through the plugin module loaded at run time. Each test queues a script on the test driver, then
// makes the modal call that plays it; the script finds its page by caption, steps with a bounded
// loop and records what it sees for checks after the call. Dump reads a written document back as
// text without its path, which lets the wizard's output be compared with that of the command line.
class CorbelWizardRoads : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        StartHost();
        StartCorbelObjectManager();
    }
    void TearDown() override {
        StopCorbelObjectManager();
        CorbelInstall::TearDown();
    }
    std::string Dump(const std::string& document) {
        const Outcome dump = Quorin({"dump", document});
        // A failed dump is recorded but does not stop the test, so the text returned may be empty.
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        // The path of the document heads the dump.
        return dump.out.substr(dump.out.find('\n') + 1);
    }
};

TEST_F(CorbelWizardRoads, TheRealBoardAndLibraryExportImportAsTwoProjects) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    // The copies get short names that pair up: cc.cpa and cc.csa share a base name and so a
    // project, and the expected documents below take their names from cc and ul.
    const std::string board = WorkCopy(RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.cpa"), "cc.cpa");
    const std::string sheets = WorkCopy(RealFile("CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa"), "cc.csa");
    const std::string parts = WorkCopy(RealFile("UL_2014-04-28_22-43-04.lib"), "ul.lib");
    const std::string symbols = WorkCopy(RealFile("UL_2014-04-28_22-43-04.csa"), "ul.csa");
    const std::string footprints = WorkCopy(RealFile("UL_2014-04-28_22-43-04.cpa"), "ul.cpa");
    const std::string out = work_ + "out/";
    fs::create_directories(out);
    std::unique_ptr<TImporterWizardFormCadstar> form(CreateCadstarWizardForm(0));
    form->AddDesignFiles({board, sheets});
    form->AddLibraryFiles({parts, symbols, footprints});
    TTestDriver driver;
    std::string tree, groups;
    driver.QueueModal("", [&](TFormDriver& f) {
        // At most ten steps are taken, so a page that refuses to move on ends the loop instead of
        // hanging it.
        for (int guard = 0; guard < 10 && f.Text("CaptionLabel") != "Finish"; ++guard) {
            if (f.Text("CaptionLabel") == "Current Layer Mappings") {
                // Collects the group rows alone, one per archive with a layer map; the layer rows
                // under them have no children.
                for (TdxTreeListNode* n = form->fLayerMappingFrame->Grid_Mapping->TopNode(); n; n = n->GetNext())
                    if (n->HasChildren()) groups += std::string(n->Values(form->fLayerMappingFrame->Col_MappingFilePath)) + "\n";
            }
            if (f.Text("CaptionLabel") == "Output Projects") {
                tree = f.Command("nodes", "Grid_IntLib");
                // The frame proposes a folder of its own, so the output folder has to be set
                // before the step that leaves this page; the checks below look for the documents
                // under out.
                f.SetText("Frame_OutputLibrary.DirEdit_IntLib", out);
            }
            f.Step();
        }
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // The two PCB archives have layer maps; the schematic files none.
    EXPECT_EQ(groups == board + "\n" + footprints + "\n" || groups == footprints + "\n" + board + "\n", true) << groups;
    // The board's layout and schematic share the project of their name.
    // Projects by name: the board's layout and schematic share the project of
    // their name; the libraries go together (the symbols through the parts).
    EXPECT_EQ(tree.rfind("cc.PrjPcb\n" + board + "\ncc.PcbDoc\n" + sheets + "\n", 0), 0u) << tree;
    EXPECT_TRUE(Contains(tree, "\nLibraries.PrjPcb\n" + footprints + "\nul.PcbLib\n" + parts + "\nul.SchLib\n")) << tree;
    // The symbol archive was added with the other library files but gets no row of its own.
    EXPECT_FALSE(Contains(tree, symbols)) << tree;
    const std::string libraries = out + "Imported Libraries.PrjPcb/";
    for (const char* document : {"ul.SchLib", "ul.PcbLib", "Libraries.LOG", "Libraries.PrjPcb"})
        EXPECT_TRUE(Exists(libraries + document)) << document;
    // At least one component in the written library shows that the parts were really converted and
    // not just an empty document saved.
    EXPECT_FALSE(LinesWith(Dump(libraries + "ul.SchLib"), "LibReference=").empty());
    const std::string design = out + "Imported cc.PrjPcb/";
    EXPECT_TRUE(Exists(design + "cc.LOG"));
    // The layout is what `quorin import` makes of it.
    const Outcome import = Quorin({"import", board, "--out", work_ + "command/"});
    ASSERT_EQ(import.exitCode, 0) << import.out << import.err;
    const std::string byWizard = Dump(design + "cc.PcbDoc");
    // Two empty dumps would also be equal, so the comparison below counts only once the board is
    // known to hold a good number of tracks.
    EXPECT_GT(LinesWith(byWizard, "Track #").size(), 100u);
    EXPECT_EQ(byWizard, Dump(work_ + "command/Imported cc.PrjPcb/cc.PcbDoc"));
}

TEST_F(CorbelWizardRoads, TheControllerOpensTheWizardOnTheFileItIsGiven) {
    ComPtr<TImporterController_CADSTAR> controller(new TImporterController_CADSTAR);
    int32_t width = 0, height = 0;
    EXPECT_EQ(controller->GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
    const std::string layout = WorkCopy(Fixture("layout_dimensions.cpa"));
    const std::string library = WorkCopy(Fixture("parts.lib"));
    // The content is that of a parts library, yet under this name no page takes it.
    const std::string text = WorkCopy(Fixture("parts.lib"), "notes.txt");
    TTestDriver driver;
    std::vector<std::string> seen;
    for (const std::string& path : {layout, library}) {
        // Queued anew for each path, as ImportFile does not return until the form it opens has
        // been closed.
        driver.QueueModal("TImporterWizardFormCadstar", [&](TFormDriver& f) {
            seen.push_back(f.Text("CaptionLabel"));
            // The bar separates the design list from the library list, so the empty side shows
            // which page did not get the file: the layout gives "path, bar" and the library "bar,
            // path".
            seen.push_back(f.Command("nodes", "Grid_Design") + "|" + f.Command("nodes", "Grid_Library"));
            f.Click("Button_Cancel");
        });
        EXPECT_EQ(controller->ImportFile(AnsiToWide(path)), S_OK);
    }
    // A file no page takes shows nothing.
    EXPECT_EQ(controller->ImportFile(AnsiToWide(text)), S_OK);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // Three imports but two forms: the text file must not have opened one.
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"Welcome", layout + "\n|", "Welcome", "|" + library + "\n"}));
    // Nothing was imported.
    EXPECT_FALSE(Exists(work_ + "Imported layout_dimensions.PrjPcb"));
}

TEST_F(CorbelWizardRoads, ThePluginRunsItsWizardForTheImportWizardChooser) {
    const std::string layout = WorkCopy(Fixture("layout_dimensions.cpa"));
    const std::string out = work_ + "out/";
    fs::create_directories(out);
    // Corbel.IWZ as the host loads it, with a class library of its own: its
    // forms are reached only through their windows.
    HMODULE module = LoadLibrary(system_ + "Corbel.IWZ");
    ASSERT_NE(module, nullptr) << LastDynLibError();
    auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module, "GetImporterController"));
    ASSERT_NE(entry, nullptr);
    IImporterController* raw = nullptr;
    entry(&raw);
    // attach takes over the reference the entry point handed out without adding another, so
    // clearing the pointer at the end gives up that reference.
    ComPtr<IImporterController> controller = ComPtr<IImporterController>::attach(raw);
    ASSERT_TRUE(controller);
    TTestDriver driver;
    std::vector<std::string> seen;
    driver.QueueModal("TImporterWizardFormCadstar", [&](TFormDriver& f) {
        seen.push_back(f.Text("CaptionLabel"));
        // The file dialog opens inside the running form, so its answer is queued here, just before
        // the click that needs it.
        driver.QueueFileDialog({layout});
        f.Click("Button_DesignAdd");
        seen.push_back(f.Command("nodes", "Grid_Design"));
        for (int guard = 0; guard < 10 && f.Text("CaptionLabel") != "Finish"; ++guard) {
            if (f.Text("CaptionLabel") == "Output Projects") f.SetText("Frame_OutputLibrary.DirEdit_IntLib", out);
            f.Step();
        }
        // Recorded after the loop, because the loop may also end by its guard; the comparison
        // below then shows the page it stopped on.
        seen.push_back(f.Text("CaptionLabel"));
        f.Click("Button_Finish");
    });
    // With 0 as its first argument the wizard opens on the design page and not on Welcome, as the
    // first caption recorded shows. The last two arguments equal the minimum size the controller
    // reports in the test above.
    EXPECT_EQ(controller->RunWizard(0, 10, 10, 681, 524), S_OK);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(seen, (std::vector<std::string>{"Importing CADSTAR Design Files", layout + "\n", "Finish"}));
    for (const char* document : {"layout_dimensions.PcbDoc", "layout_dimensions.LOG", "layout_dimensions.PrjPcb"})
        EXPECT_TRUE(Exists(out + "Imported layout_dimensions.PrjPcb/" + document)) << document;
    // The controller's code lives in the module, so its reference must be released before the
    // library is unloaded; the other way round, the release would call into code no longer mapped.
    controller = nullptr;
    FreeLibrary(module);
}

}  // namespace
