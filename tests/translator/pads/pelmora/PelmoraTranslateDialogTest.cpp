// The PADS PCB and library options dialogs, headless in a host started by
// the test: the mapping tree and its counters, the menu on the selected
// rows, the mapping ini files, the refused plane mapping, the version and
// pull-back texts, locked options, Reset From File, OK and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Forms.h"
#include "LayoutFaults.h"
#include "Menus.h"
#include "PadsLoad.h"
#include "PadsModel.h"
#include "PadsTranslateDialog.h"
#include "PadsUtils.h"
#include "QuorinProgram.h"
#include "TestDriver.h"
#include "TestInstall.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "dxTL.h"

namespace {

// Ends in a slash because the picture names are joined straight onto it.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/pelmora-dialogs/";

// Every test gets its own host, started in SetUp and stopped in TearDown. The start and stop calls
// and work_, the prefix for scratch files, come from the TTestInstall base.
class PelmoraTranslateDialog : public ::testing::Test, protected quorintest::TTestInstall {
protected:
    PelmoraTranslateDialog() : TTestInstall("pelmora-translate") {}
    void SetUp() override {
        StartHost();
        std::filesystem::create_directories(kPictures);
    }
    void TearDown() override { StopHost(); }
    // The fixture analysed as the wizard does: its structure and table.
    std::unique_ptr<TPADSFile> Analysed(const char* fixture, const char* as) {
        // The copy takes the short name given in "as", and the dialog's file name label is later
        // checked against that name. Overwriting lets several tests reuse "planes.asc".
        const std::string path = work_ + as;
        std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/" + fixture, path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::unique_ptr<TPADSFile> file = CreatePadsFile(path);
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and this
        // function has to return the file. The null guards below therefore still matter after a
        // failed check.
        EXPECT_TRUE(file);
        if (file) file->Analyze(nullptr);
        EXPECT_TRUE(file && file->Structure);
        return file;
    }
    // The dialog is built from references into the file and a raw pointer to its structure, so the
    // file must outlive it. Tests declare the file first, which makes it the last to be destroyed.
    std::unique_ptr<TXPPADSTranslateDialog> Dialog(TPADSFile& file) {
        std::unique_ptr<TXPPADSTranslateDialog> dialog(
            CreateForm<TXPPADSTranslateDialog>(nullptr, *file.Options, file.LayerTable, file.Structure.get()));
        dialog->Prepare();
        return dialog;
    }
    // One string per visible row, joining the PADS layer in column 0 to its target in column 1, as
    // in "Top -> ...".
    static std::vector<std::string> Rows(TdxTreeList* tree) {
        std::vector<std::string> rows;
        for (int i = 0; i < tree->Count(); ++i)
            rows.push_back(tree->Items(i)->Strings(0) + " -> " + tree->Items(i)->Strings(1));
        return rows;
    }
    // Clears first, so the selection is exactly the given rows. They are zero-based: while the
    // tree lists every layer, row r stands for entry r + 1 of the layer table.
    static void Select(TdxTreeList* tree, std::initializer_list<int> rows) {
        tree->ClearSelection();
        for (int r : rows) tree->Items(r)->SetSelected(true);
    }
    // Goes down one submenu per caption. Once a caption is not found the item stays null through
    // the rest of the path, and null is returned.
    static TMenuItem* MenuPath(TPopupMenu* menu, std::initializer_list<const char*> path) {
        TMenuItem* item = menu->Items();
        for (const char* caption : path) {
            item = item ? item->Find(caption) : nullptr;
        }
        return item;
    }
};

// The text the mapping column should show for a legacy layer number, made with the same conversion
// the expected table entries use.
std::string Name(uint8_t legacy) { return LayerToDialogName(LegacyLayerToLayer(legacy)); }

TEST_F(PelmoraTranslateDialog, TheTreeShowsEveryLayerOrOnlyTheUsedOnesWithTheirCounts) {
    auto file = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    auto dialog = Dialog(*file);
    dialog->Show();
    EXPECT_EQ(dialog->Caption(), "PADS PCB ASCII File Import Options");
    EXPECT_EQ(dialog->Label_FileName->Caption(), "planes.asc");
    EXPECT_EQ(dialog->Tree_Mapping->Count(), 30);
    int mapped = 0;
    // Counting starts at 1 because entry 0 has no row in the tree. The expected figures come from
    // the analysed table, so imported and not imported must add up to the 30 rows.
    for (size_t n = 1; n < file->LayerTable.size(); ++n) mapped += !IsNoLayer(file->LayerTable[n]);
    EXPECT_EQ(dialog->ImportedCount(), mapped);
    EXPECT_EQ(dialog->NotImportedCount(), 30 - mapped);
    EXPECT_EQ(dialog->Label_Imported->Caption(), IntToStr(mapped));
    dialog->Radio_UsedOnly->SetChecked(true);
    dialog->RebuildTree(true);
    const std::vector<std::string> used = Rows(dialog->Tree_Mapping);
    // Stops the test on a wrong count, before the first row is read below.
    ASSERT_EQ(used.size(), size_t(mapped));
    for (const std::string& row : used) EXPECT_EQ(row.find("Not Imported"), std::string::npos) << row;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(used.front().rfind("Top -> ", 0), 0u) << used.front();
    // Don't Import on a selected row takes it out at once and counts it.
    Select(dialog->Tree_Mapping, {0});
    MenuPath(dialog->Menu_Mapping, {"Don't Import Selected Layers"})->Click();
    EXPECT_EQ(dialog->Tree_Mapping->Count(), mapped - 1);
    EXPECT_EQ(dialog->ImportedCount(), mapped - 1);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults themselves.
    EXPECT_EQ(quorintest::LayoutFaults(dialog.get()), std::vector<std::string>{});
    EXPECT_TRUE(SaveControlImage(dialog.get(), kPictures + "pcb-options.png"));
}

TEST_F(PelmoraTranslateDialog, TheMenuMapsTheSelectedRowsAndAPlaneTakesOnlyLayersWithoutComponents) {
    auto file = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    auto dialog = Dialog(*file);
    // Rows 4 and 5 are PADS layers 5 and 6, hence entries 5 and 6 of the working table below. Both
    // rows must take the one target picked.
    Select(dialog->Tree_Mapping, {4, 5});
    MenuPath(dialog->Menu_Mapping, {"Change Selected Layers to...", "Signal Layers", "Mid Layers", "Mid Layer 12"})->Click();
    EXPECT_EQ(dialog->WorkingTable()[5], LegacyLayerToLayer(13));
    EXPECT_EQ(dialog->WorkingTable()[6], LegacyLayerToLayer(13));
    EXPECT_EQ(dialog->Tree_Mapping->Items(4)->Strings(1), Name(13));
    // The design dialog's mechanical layers are the host's.
    TMenuItem* mechanical = MenuPath(dialog->Menu_Mapping, {"Change Selected Layers to...", "Mechanical Layers"});
    ASSERT_TRUE(mechanical);
    EXPECT_EQ(mechanical->Count(), LayerKindCount(TLayerKind::Mechanical));
    // The caption is compared letter for letter, accelerator mark included.
    EXPECT_EQ(mechanical->Items(0)->Caption(), "Mechancial &1");
    // The target is the same plane for all four layers, so only the PADS layer decides: 2 and 3
    // may become planes, 1 and 4 may not.
    const struct {
        int32_t padsLayer;
        bool accepted;
    } planes[] = {{1, false}, {2, true}, {3, true}, {4, false}};
    for (const auto& p : planes)
        EXPECT_EQ(dialog->CanMap(p.padsLayer, LegacyLayerToLayer(39)), p.accepted) << p.padsLayer;
    // Layer 1 may still go to a signal layer, so the refusal above belongs to the plane target and
    // not to the layer.
    EXPECT_TRUE(dialog->CanMap(1, LegacyLayerToLayer(13)));
}

TEST_F(PelmoraTranslateDialog, MappingFilesAreCheckedWholeAndWrittenAnew) {
    auto file = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    auto dialog = Dialog(*file);
    // Each version of this file is written by a temporary stream, which closes at the end of its
    // statement, so the dialog reads complete contents.
    const std::string ini = work_ + "map.Ini";
    // Keys of a 30-layer file: 3 maps, 300 is past the last layer.
    std::ofstream(ini) << "[Layer]\r\n3=" << LayerToString(LegacyLayerToLayer(32)) << "\r\n300=Top Layer\r\n";
    AnsiString error;
    ASSERT_TRUE(dialog->LoadMappingFile(ini, error)) << error;
    // Loading replaces the mapping instead of adding to it: only layer 3 is left mapped, and layer
    // 1, which the file does not list, becomes "Not Imported". Key 300 is skipped without failing
    // the load.
    EXPECT_EQ(dialog->ImportedCount(), 1);
    EXPECT_EQ(dialog->WorkingTable()[3], LegacyLayerToLayer(32));
    EXPECT_EQ(dialog->Tree_Mapping->Items(0)->Strings(1), "Not Imported");
    // A key that is no number: the whole file is refused and nothing changes.
    std::ofstream(ini) << "[Layer]\r\n1=Top Layer\r\nx=Bottom Layer\r\n";
    // The valid key 1 stands before the bad one. Applying keys while reading would leave layer 1
    // mapped, so the table and the tree are both checked for the old state.
    EXPECT_FALSE(dialog->LoadMappingFile(ini, error));
    EXPECT_NE(error.find("'x'"), AnsiString::npos) << error;
    EXPECT_EQ(dialog->ImportedCount(), 1);
    EXPECT_TRUE(IsNoLayer(dialog->WorkingTable()[1]));
    EXPECT_EQ(dialog->Tree_Mapping->Items(0)->Strings(1), "Not Imported");
    // Saving erases the section's old keys and keeps other sections.
    dialog->ResetFromFile();
    std::ofstream(ini) << "[Other]\r\nkeep=1\r\n[Layer]\r\n29=Top Layer\r\n";
    // The reset above has put the file's own table back, which is why the saved text can be
    // compared with file->LayerTable.
    ASSERT_TRUE(dialog->SaveMappingFile(ini, error)) << error;
    const std::string saved = quorintest::ReadWholeFile(ini);
    EXPECT_NE(saved.find("1=" + LayerToString(file->LayerTable[1])), std::string::npos) << saved;
    // Layer 29 has no target in this table, so its old key must go and no new one is written for
    // it.
    EXPECT_EQ(saved.find("29="), std::string::npos) << saved;
    EXPECT_NE(saved.find("keep=1"), std::string::npos) << saved;
    // And reads back as it was.
    auto again = Dialog(*file);
    ASSERT_TRUE(again->LoadMappingFile(ini, error));
    EXPECT_EQ(again->WorkingTable(), dialog->WorkingTable());
}

TEST_F(PelmoraTranslateDialog, VersionAndPullBackTextsFollowTheFile) {
    // The version text needs only these three fields, so a structure filled by hand will do.
    // Version 16 with the 250-layer flag and unit 1 gives "V4.0-250L : MILS".
    TPadsFileStructure file;
    const struct {
        uint8_t version, units;
        bool layers250;
        const char* text;
    } versions[] = {{15, 1, false, "POWER PCB ASCII V3.5 : MILS"},
                    {16, 1, true, "POWER PCB ASCII V4.0-250L : MILS"},
                    {20, 2, false, "POWER PCB ASCII V2005.2 : MM"},
                    {3, 0, false, "PADS2000 ASCII Version 4.0 : BASIC"}};
    for (const auto& v : versions) {
        file.FileVersion = v.version;
        file.FileUnits = v.units;
        file.Is250LayerFile = v.layers250;
        EXPECT_EQ(PadsVersionText(file), v.text);
    }
    auto mils = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    // Both files have the same pull-back, shown in the file's own unit: 10 mil x 0.0254 = 0.254
    // mm.
    EXPECT_EQ(Dialog(*mils)->Edit_PullBack->Text(), "10mil");
    auto metric = Analysed("pcb_metric_v5_0.asc", "metric.asc");
    EXPECT_EQ(Dialog(*metric)->Edit_PullBack->Text(), "0.254mm");
}

TEST_F(PelmoraTranslateDialog, LockedOptionsKeepTheirValueAndResetRestoresTheGivenTable) {
    auto file = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    // The analysis locks what the file lacks; here one lock of our own.
    file->Options->UnlockAll();
    file->Options->SetDefaults();
    // Set after UnlockAll, which would otherwise clear it.
    file->Options->SetLock(TPADSImporterOption::oImportRoutingRules, true);
    auto dialog = Dialog(*file);
    TXPCheckBox* routing = dialog->Boxes[TPADSImporterOption::oImportRoutingRules];
    TXPCheckBox* teardrops = dialog->Boxes[TPADSImporterOption::oGenerateTeardrops];
    ASSERT_TRUE(routing && teardrops);
    EXPECT_FALSE(routing->Enabled());
    EXPECT_TRUE(teardrops->Enabled());
    // Both boxes are unticked from code, the locked one too. Store must then pass on only the
    // unlocked change, which the last checks confirm.
    routing->SetChecked(false);
    teardrops->SetChecked(false);
    // A copy, because Store writes into file->LayerTable further down.
    const std::vector<TV7_Layer> given = file->LayerTable;
    Select(dialog->Tree_Mapping, {0, 1, 2, 3});
    MenuPath(dialog->Menu_Mapping, {"Don't Import Selected Layers"})->Click();
    EXPECT_NE(dialog->WorkingTable(), given);
    MenuPath(dialog->Menu_Mapping, {"Change Selected Layers to...", "Keep Out"})->Click();
    // The reset also shows the options' pull-back again.
    dialog->Edit_PullBack->SetText("3mil");
    dialog->ResetFromFile();
    EXPECT_EQ(dialog->Edit_PullBack->Text(), "10mil");
    // The typed unit counts, even in a mils file. 0.5 mm is 19.685 mil, and at 10000 units per mil
    // that is stored as 196850.
    dialog->Edit_PullBack->SetText("0.5mm");
    dialog->Store(file->LayerTable, *file->Options);
    EXPECT_EQ(file->LayerTable, given);
    EXPECT_TRUE(file->Options->ImportRoutingRules);
    EXPECT_FALSE(file->Options->GenerateTeardrops);
    EXPECT_EQ(file->Options->PlanePullbackDistance, 196850);
}

TEST_F(PelmoraTranslateDialog, TheLibraryDialogHasOneOptionAndSixteenFixedMechanicalLayers) {
    auto file = Analysed("decal_library_v4.d", "decals.d");
    ASSERT_EQ(file->Kind, cPadsFilePcbLib);
    file->Options->GenerateTeardrops = false;
    std::unique_ptr<TPADSLibraryTranslateDialog> dialog(CreateForm<TPADSLibraryTranslateDialog>(
        nullptr, *file->Options, file->LayerTable, file->Structure.get()));
    dialog->Prepare();
    dialog->Show();
    EXPECT_EQ(dialog->Caption(), "PADS PCB Library ASCII File Import Options");
    EXPECT_EQ(dialog->Edit_PullBack, nullptr);
    int boxes = 0;
    // Boxes is indexed by option and holds null where the dialog has no box for it, so only the
    // non-null entries are counted.
    for (TXPCheckBox* box : dialog->Boxes) boxes += box != nullptr;
    EXPECT_EQ(boxes, 1);
    Select(dialog->Tree_Mapping, {0, 1});
    TMenuItem* last = MenuPath(dialog->Menu_Mapping, {"Change Selected Layers to...", "Mechanical Layers", "Mechanical 16"});
    ASSERT_TRUE(last);
    last->Click();
    EXPECT_EQ(dialog->WorkingTable()[1], LegacyLayerToLayer(72));
    EXPECT_EQ(dialog->WorkingTable()[2], LegacyLayerToLayer(72));
    EXPECT_EQ(quorintest::LayoutFaults(dialog.get()), std::vector<std::string>{});
    EXPECT_TRUE(SaveControlImage(dialog.get(), kPictures + "library-options.png"));
    dialog->Boxes[TPADSImporterOption::oPadMidValuesToLargest]->SetChecked(false);
    // A separate options object with marked values shows what Store touches. The dialog has no
    // control for teardrops or pull-back, so false and 5 must survive, while the one box it does
    // have is written.
    TPADSImporterOption stored;
    stored.GenerateTeardrops = false;
    stored.PlanePullbackDistance = 5;
    dialog->Store(file->LayerTable, stored);
    EXPECT_FALSE(stored.PadMidValuesToLargest);
    EXPECT_FALSE(stored.GenerateTeardrops);
    EXPECT_EQ(stored.PlanePullbackDistance, 5);
    EXPECT_EQ(file->LayerTable[1], LegacyLayerToLayer(72));
    // Entry 0 belongs to no row, so storing leaves it without a layer.
    EXPECT_TRUE(IsNoLayer(file->LayerTable[0]));
}

TEST_F(PelmoraTranslateDialog, OKStoresAndCancelLeavesTheFileAsItWas) {
    auto file = Analysed("pcb_cam_planes_gnd_vcc_mils_v2005_2.asc", "planes.asc");
    const std::vector<TV7_Layer> given = file->LayerTable;
    // Without locks the clearance box can be clicked, and the defaults start it ticked, so one
    // click unticks it.
    file->Options->UnlockAll();
    file->Options->SetDefaults();
    TTestDriver driver;
    // The script is queued before the dialog is run, because the call returns only when the modal
    // dialog is closed, and the script is what closes it.
    driver.QueueModal("TXPPADSTranslateDialog", [](TFormDriver& f) {
        EXPECT_EQ(f.FocusedName(), "Button_OK");
        f.Click("CheckBox_ClearanceRules");
        f.Click("Button_Cancel");
    });
    EXPECT_FALSE(RunPadsTranslateDialog(*file->Options, file->LayerTable, *file->Structure));
    EXPECT_TRUE(file->Options->ImportClearanceRules);
    // The box starts again from the options. Had Cancel let its click through, this click would
    // tick the box again and the option would end up true.
    driver.QueueModal("TXPPADSTranslateDialog", [](TFormDriver& f) {
        f.Click("CheckBox_ClearanceRules");
        f.Click("Button_OK");
    });
    EXPECT_TRUE(RunPadsTranslateDialog(*file->Options, file->LayerTable, *file->Structure));
    // Expectations inside a script run only if the script does, so driver errors are checked as
    // well. front() is evaluated only when the check fails, when the list has an entry.
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_FALSE(file->Options->ImportClearanceRules);
    // No row was remapped, so OK must write back the same table it was given.
    EXPECT_EQ(file->LayerTable, given);
    // No parsed file: the dialog refuses to open.
    EXPECT_THROW(CreateForm<TXPPADSTranslateDialog>(nullptr, *file->Options, given, nullptr), Exception);
}

}  // namespace
