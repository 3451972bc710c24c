// The OrCAD import wizard with the real Trellis, driven headless as a user
// would: the board's layers as Trellis proposed them on the mapping page
// (a PNG), and the same documents and log as `quorin import` writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DynLib.h"
#include "RT_Importer.h"
#include "TestDriver.h"
#include "TrellisTestHelper.h"

namespace {

using namespace trellistest;

// Kept in the build tree and not in work_, whose entries the test lists exactly.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/trellis/";

// Leading blanks are skipped before the comparison and dropped from the result: "  Net #1" matches
// the prefix "Net #" and comes back as "Net #1". Lines that are empty or hold only blanks are
// passed over.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) found.push_back(line.substr(at));
    }
    return found;
}

class TrellisWizard : public TrellisInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        std::filesystem::create_directories(kPictures);
    }
    void TearDown() override {
        // The controller's code lives in the Palisade library, so its reference must go before the
        // library is unloaded.
        controller_ = nullptr;
        if (palisade_) FreeLibrary(palisade_);
        StopHost();
    }
    // Returns null when the library does not load or gives no controller, so the caller has to
    // check. The checks here are EXPECT and not ASSERT, since ASSERT cannot be used in a function
    // that returns a value. The fixture keeps the reference, which makes the returned pointer good
    // until TearDown.
    IImporterController* LoadPalisade() {
        StartHost();
        palisade_ = LoadLibrary(system_ + "Palisade.IWZ");
        EXPECT_NE(palisade_, nullptr) << LastDynLibError();
        if (!palisade_) return nullptr;
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(palisade_, "GetImporterController"));
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        // attach takes over the reference the entry function handed out without adding another; a
        // plain assignment would leave one too many.
        controller_ = ComPtr<IImporterController>::attach(raw);
        return controller_.get();
    }

    HMODULE palisade_ = nullptr;
    ComPtr<IImporterController> controller_;
};

TEST_F(TrellisWizard, TheWizardImportsWhatQuorinImportImports) {
    const std::string board = WorkCopy("board.MAX");
    std::filesystem::create_directories(work_ + "wizard");
    IImporterController* c = LoadPalisade();
    ASSERT_TRUE(c);
    TTestDriver driver;
    std::vector<std::string> pages;
    std::string unmapped;
    // The script is queued before RunWizard, because the form is modal and is driven while that
    // call is still running. It only collects the captions and the label; they are compared after
    // the wizard has returned.
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        f.Step();
        // The answer is queued before the click, as the click is what opens the file dialog.
        driver.QueueFileDialog({board});
        f.Click("Button_AddDesign");
        f.Step();
        f.Step();  // the analysis runs and moves on by itself
        // The limit of 20 pages ends the loop if "Finish" is never reached, and so does a disabled
        // Next button. The list of pages then shows how far the wizard came.
        for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Finish"; ++guard) {
            pages.push_back(f.Text("CaptionLabel"));
            if (pages.back() == "Current PCB Layer Mappings") {
                unmapped = f.Text("Label_Unmapped");
                f.SavePng("", kPictures + "wizard-layer-mapping.png");
            } else if (pages.back() == "Output PCB Projects") {
                f.SetText("Edit_ProjectDirectory", work_ + "wizard");
            }
            if (!f.Enabled("Button_Next")) break;
            f.Step();
        }
        f.Click("Button_Finish");
    });
    EXPECT_EQ(c->RunWizard(1, 10, 10, 681, 524), S_OK);
    // Checked before the pages, since a script that broke off leaves an incomplete list. The first
    // error is read only when the check fails, so an empty list is no problem.
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(pages, (std::vector<std::string>{"Reporting Options", "PCB Color and Rules Options",
                                               "Current PCB Layer Mappings", "Placement Outline Obstacles",
                                               "Output PCB Projects"}));
    // TOP, BOTTOM and the plane GND all got host layers from Trellis.
    EXPECT_EQ(unmapped, "All layers are mapped.");
    EXPECT_GT(std::filesystem::file_size(kPictures + "wizard-layer-mapping.png"), 1000u);
    StopHost();

    const Outcome run = Quorin({"import", board, "--out", work_ + "command"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string byWizard = work_ + "wizard/Imported board.PrjPcb/", byCommand = work_ + "command/Imported board.PrjPcb/";
    const std::string a = Quorin({"dump", byWizard + "board.PcbDoc"}).out;
    const std::string b = Quorin({"dump", byCommand + "board.PcbDoc"}).out;
    for (const char* prefix : {"Layer stack:", "Net #", "Rule #", "Text #"}) {
        // Without this check two dumps that both lack such lines would compare as equal and the
        // test would prove nothing.
        EXPECT_FALSE(LinesStarting(a, prefix).empty()) << prefix << "\n" << a;
        EXPECT_EQ(LinesStarting(a, prefix), LinesStarting(b, prefix)) << prefix;
    }
    EXPECT_EQ(ReadFile(byWizard + "board.LOG"), ReadFile(byCommand + "board.LOG"));
    // Nothing beside the source: the report went into the log.
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(work_)) entries.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"board.MAX", "command", "wizard"}));
}

}  // namespace
