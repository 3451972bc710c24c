// The Import Wizard chooser: filled from the registry's importers, and run
// headless as the host runs the process "RunAtriumDialog", with PNGs of both
// pages and the hand-over to the chosen importer's wizard.
#include <filesystem>

#include "AtriumForm.h"
#include "AtriumTestHelper.h"
#include "ImporterController.h"
#include "LayoutFaults.h"
#include "TestDriver.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

namespace {

// Tests the import chooser at two levels: as a form built and filled directly, and as the dialog
// that the host process "Atrium:RunAtriumDialog" opens. The fixture installs three importers with
// different kinds and wizard sizes, and the form tests read them back from the registry to fill
// the list. The process tests queue their dialog scripts before starting the process, since the
// scripts run while it does. Whether a wizard was started is then read from the ".calls" file
// beside each importer.
class AtriumChooser : public atriumtest::InstallFixture {
protected:
    void SetUp() override {
        // The widest wizard (700x500) and the tallest (650x560) belong to different importers, so
        // a size taken from just one of them cannot pass for the largest. Gamma gives neither
        // kinds nor a size and covers the empty case.
        AddAtrium();
        AddConfigImporter("Alpha.IWZ", {"Name=PADS", "Description=PADS ASCII files",
                                        "Kind=PADS_ASC|PADS ASCII PCB (*.ASC)|.asc",
                                        "Kind=PADS_LIB|PADS ASCII PCB Library (*.D)|.d", "Size=700x500"});
        AddConfigImporter("Beta.IWZ", {"Name=Orcad", "Description=Orcad files",
                                       "Kind=ORCAD_DSN|Orcad Designs (*.DSN)|.dsn", "Size=650x560"});
        AddConfigImporter("Gamma.IWZ", {"Name=Bare", "Description=No kinds at all"});
    }
    // Asks the registry for its count and fetches the importers by index. Without a registry the
    // count stays 0 and the list comes back empty.
    std::vector<ComPtr<IImporterController>> Controllers() {
        std::vector<ComPtr<IImporterController>> list;
        ComPtr<IImporterRegistry> registry = Registry();
        int32_t count = 0;
        if (registry) registry->GetImporterCount(count);
        for (int32_t i = 0; i < count; ++i) {
            IImporterController* raw = nullptr;
            registry->GetImporter(i, raw);
            // attach takes over the reference GetImporter handed out, so the list's entry is what
            // releases it.
            list.push_back(ComPtr<IImporterController>::attach(raw));
        }
        return list;
    }
};

TEST_F(AtriumChooser, FillListsEveryImporterAndTakesTheLargestWizardSize) {
    StartHost();
    {
        std::unique_ptr<TAtriumForm> form(CreateForm<TAtriumForm>(nullptr));
        EXPECT_EQ(form->Width(), 680);
        EXPECT_EQ(form->Height(), 525);
        form->Fill(Controllers());
        // Width and height are maximised separately, starting from the form's own 680x525:
        // max(680, 700, 650) = 700 from Alpha and max(525, 500, 560) = 560 from Beta.
        EXPECT_EQ(form->Width(), 700);
        EXPECT_EQ(form->Height(), 560);
        EXPECT_EQ(form->Constraints()->MinWidth(), 700);
        EXPECT_EQ(form->Constraints()->MinHeight(), 560);

        TdxTreeList* grid = form->Grid_Importer;
        ASSERT_EQ(grid->Count(), 3);
        // Rows are expected in order of description, not in the order SetUp added them. The kinds'
        // labels are joined by ", " in the cell and by a line break in the hint.
        struct Row {
            const char* fileTypes;
            const char* description;
            const char* hint;
        } const rows[] = {
            {"No kinds at all", "", ""},
            {"Orcad files", "Orcad Designs (*.DSN)", "Orcad Designs (*.DSN)"},
            {"PADS ASCII files", "PADS ASCII PCB (*.ASC), PADS ASCII PCB Library (*.D)",
             "PADS ASCII PCB (*.ASC)\r\nPADS ASCII PCB Library (*.D)"},
        };
        for (int i = 0; i < 3; ++i) {
            TdxTreeListNode* node = grid->Items(i);
            EXPECT_EQ(node->Values(form->Col_Importer), rows[i].fileTypes);
            EXPECT_EQ(node->Values(form->Col_Descrption), rows[i].description);
            EXPECT_EQ(static_cast<TImporterData*>(node->Data())->Hint, rows[i].hint);
        }
        // The hint follows the row under the pointer, and only when the pointer moved.
        form->Show();
        form->Wizard_Atrium->NextPage();
        ASSERT_EQ(form->Pages->ActivePage(), form->Sheet_Importer);
        // The second row's middle.
        const int x = 20, y = grid->HeaderHeight() + grid->RowHeight() * 3 / 2;
        ASSERT_EQ(grid->GetNodeAt(x, y), grid->Items(1));
        grid->OnMouseMove(grid, TShiftState{}, x, y);
        EXPECT_EQ(grid->Hint(), "Orcad Designs (*.DSN)");
        // A marker text: if the handler worked out the hint again for the same point, it would
        // overwrite this.
        grid->SetHint("changed elsewhere");
        grid->OnMouseMove(grid, TShiftState{}, x, y);
        EXPECT_EQ(grid->Hint(), "changed elsewhere");
        // Close to the grid's bottom edge, below the three rows, there is no node, so the hint
        // must be cleared.
        grid->OnMouseMove(grid, TShiftState{}, x, grid->Height() - 4);
        EXPECT_EQ(grid->Hint(), "");

        EXPECT_FALSE(form->FocusedController());
        grid->SetFocusedNode(grid->Items(2));
        EXPECT_EQ(atriumtest::NameOf(form->FocusedController().get()), "PADS");

        // A new fill replaces the rows; without importers only the chooser's own size counts.
        form->Fill({});
        EXPECT_EQ(grid->Count(), 0);
        // The form does not shrink back to 680: the 700 reached by the first fill is by now its
        // own size.
        EXPECT_EQ(form->Width(), 700);
        // With no importer listed, Next stays off on the list page.
        EXPECT_FALSE(form->Wizard_Atrium->NextButton()->Enabled());
        EXPECT_TRUE(form->Wizard_Atrium->CancelButton()->Enabled());
    }
}

TEST_F(AtriumChooser, RunAtriumDialogShowsBothPagesAndHandsOverToTheChosenWizard) {
    host::Host& h = StartHost();
    const std::string pictures = QUORIN_BINARY_DIR "/test-output/atrium/";
    std::filesystem::create_directories(pictures);
    TTestDriver driver;
    driver.QueueModal("TAtriumForm", [&](TFormDriver& f) {
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_EQ(f.Text("Label_StartTitle"), "Import Wizard");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        // The empty name addresses the form itself. The size shows that the list was filled before
        // the dialog came up.
        EXPECT_EQ(f.Bounds("").Width(), 700);
        EXPECT_EQ(f.Bounds("").Height(), 560);
        f.SavePng("", pictures + "atrium-welcome.png");
        f.Click("Button_Next");
        EXPECT_EQ(f.Text("CaptionLabel"), "Select Type of Files to Import");
        EXPECT_EQ(f.Command("nodes", "Grid_Importer"), "No kinds at all\nOrcad files\nPADS ASCII files\n");
        EXPECT_FALSE(f.Enabled("Button_Next"));  // no row chosen yet
        EXPECT_TRUE(f.Enabled("Button_Back"));
        EXPECT_FALSE(f.Enabled("Button_Finish"));
        f.Choose("Grid_Importer", "Orcad files");
        EXPECT_TRUE(f.Enabled("Button_Next"));
        f.SavePng("", pictures + "atrium-importers.png");
        f.Click("Button_Next");
    });
    char parameters[256] = "";
    EXPECT_EQ(h.RunProcess("Atrium:RunAtriumDialog", parameters, sizeof parameters), S_OK);
    // The checks inside the script count only if it ran; a dialog that never opened would leave it
    // pending.
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    const std::string calls = atriumtest::ReadFile(system_ + "Beta.IWZ.calls");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(calls.rfind("RunWizard 0 ", 0), 0u) << calls;
    // The wizard is handed the chooser's size, 700x560, not the 650x560 that Beta asked for.
    EXPECT_NE(calls.find(" 700 560\n"), std::string::npos) << calls;
    EXPECT_FALSE(atriumtest::Exists(system_ + "Alpha.IWZ.calls"));
    for (const char* png : {"atrium-welcome.png", "atrium-importers.png"}) {
        EXPECT_GT(std::filesystem::file_size(pictures + png), 1000u) << png;
    }
}

// Every page of the chooser as the user sees it, empty at its own size and
// filled at the largest size of the importers' wizards: no text cut off,
// nothing over another control or past its parent.
TEST_F(AtriumChooser, NoPageCutsATextOrCoversAControl) {
    StartHost();
    const std::string pictures = QUORIN_BINARY_DIR "/test-output/atrium/";
    std::filesystem::create_directories(pictures);
    std::unique_ptr<TAtriumForm> form(CreateForm<TAtriumForm>(nullptr));
    std::vector<std::string> faults;
    // "empty" has to come first, because Fill enlarges the form and it keeps that size.
    for (const char* state : {"empty", "filled"}) {
        if (std::string(state) == "filled") {
            form->Fill(Controllers());
            form->Grid_Importer->SetFocusedNode(form->Grid_Importer->Items(2));
        }
        form->Show();
        for (TXPTabSheet* sheet : {form->Sheet_Start, form->Sheet_Importer, form->Sheet_RunImporter, form->Sheet_Finish}) {
            form->Pages->SetActivePage(sheet);
            // The page is set directly rather than through Next, so the buttons are brought in
            // line with it here before the picture and the check.
            form->UpdateButtons();
            const std::string name = std::string(sheet->Name()) + "-" + state;
            EXPECT_TRUE(SaveControlImage(form.get(), pictures + "layout-" + name + ".png")) << name;
            // Faults are gathered with their page and state, so a single failure at the end lists
            // them all.
            for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(name + ": " + fault);
        }
        form->Hide();
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST_F(AtriumChooser, CancelOrNoChoiceRunsNoWizard) {
    host::Host& h = StartHost();
    TTestDriver driver;
    // Cancels with a row already chosen, so a selection alone must not start a wizard.
    driver.QueueModal("TAtriumForm", [&](TFormDriver& f) {
        f.Click("Button_Next");
        f.Choose("Grid_Importer", "PADS ASCII files");
        f.Click("Button_Cancel");
    });
    // Run without a script: the chooser answers its default with no row focused.
    driver.QueueModalResult("TAtriumForm", mrOk);
    char parameters[256] = "";
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(h.RunProcess("Atrium:RunAtriumDialog", parameters, sizeof parameters), S_OK) << run;
    // Both dialogs must really have opened, or the missing call files below would prove nothing.
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    for (const char* file : {"Alpha.IWZ.calls", "Beta.IWZ.calls", "Gamma.IWZ.calls"})
        EXPECT_FALSE(atriumtest::Exists(system_ + file)) << file;
}

}  // namespace
