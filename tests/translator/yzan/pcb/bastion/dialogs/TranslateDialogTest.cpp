// The translate dialog driven headless in a host started by the test: the
// default table written on first use, rows the table does not know, the
// refusal of OK (by the button and by Enter in the grid), the layer list
// over a cell, Save As Defaults, configuration files through the host's
// file dialog, Reset To Defaults, and a picture of the dialog.
#include <filesystem>
#include <memory>

#include "BastionTestHelper.h"
#include "Forms.h"
#include "IniFiles.h"
#include "RT_CommandLauncher.h"
#include "RT_PCB.h"
#include "RT_PCBProcs.h"
#include "Registry.h"
#include "Rt_Param.h"
#include "TestDriver.h"
#include "UserOptions.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPGroups.h"
#include "XPStringGrid.h"

namespace {

using namespace bastiontest;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/bastion-dialogs/";

std::string Name(uint8_t legacy) { return LayerToString(LegacyLayerToLayer(legacy)); }

std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// The dialog of a running modal script.
TYZANTranslateDialog& DialogOf(TFormDriver& f) {
    auto* dialog = dynamic_cast<TYZANTranslateDialog*>(TWinControl::FindControl(f.Window()));
    if (!dialog) throw Exception("no translate dialog on the window");
    return *dialog;
}

class TranslateDialog : public BastionInstall {
protected:
    void SetUp() override {
        StartHost();
        std::filesystem::create_directories(kPictures);
        ClearShownMessageBoxes();
    }
    // A library layer list as the reader leaves it: entry 0 is no layer,
    // one entry has no name (unused), then the given names.
    static std::vector<TLibraryLayer> Layers(std::initializer_list<const char*> names) {
        std::vector<TLibraryLayer> list(2);
        for (const char* n : names) list.push_back({n, NoLayer});
        return list;
    }
    std::unique_ptr<TYZANTranslateDialog> Make(std::initializer_list<const char*> names) {
        std::unique_ptr<TYZANTranslateDialog> d(CreateForm<TYZANTranslateDialog>(nullptr));
        d->SetFileName(work_ + "board.pcb");
        d->LoadLayers(Layers(names));
        return d;
    }
    static std::vector<std::string> Rows(const TYZANTranslateDialog& d) {
        std::vector<std::string> rows;
        for (int r = 0; r < d.StringGridAssociations->RowCount(); ++r)
            rows.push_back(d.StringGridAssociations->Cell(0, r) + " " + d.StringGridAssociations->Cell(1, r) + " " +
                           d.StringGridAssociations->Cell(2, r));
        return rows;
    }
    static std::string DefaultTable() { return TYZANTranslateDialog::DefaultTableFileName(); }
};

TEST_F(TranslateDialog, FirstUseWritesTheSixtyOneBuiltInEntries) {
    ASSERT_FALSE(Exists(DefaultTable()));
    auto d = Make({"Top", "Bot Silk", "fab3", "Drill"});
    ASSERT_TRUE(Exists(DefaultTable()));
    TIniFile ini(DefaultTable());
    TStringList names;
    ini.ReadSection("Layer", names);
    ASSERT_EQ(names.Count(), 61);
    EXPECT_EQ(names.Strings(0), "Top");
    EXPECT_EQ(names.Strings(17), "Bottom");
    EXPECT_EQ(names.Strings(60), "Drill4");
    EXPECT_EQ(ini.ReadString("Layer", "Board", ""), Name(56));
    EXPECT_EQ(ini.ReadString("Layer", "Fab4", ""), Name(64));
    EXPECT_EQ(ini.ReadString("Layer", "INT14", ""), Name(31));

    // A file whose layers all have built-in names is mapped at once; names
    // are found without regard to case.
    EXPECT_EQ(Rows(*d), (std::vector<std::string>{"Top => " + Name(1), "Bot Silk => " + Name(34),
                                                  "fab3 => " + Name(64), "Drill => " + Name(73)}));
    EXPECT_EQ(d->Label_Status->Caption(), "All layers mapped.");
    EXPECT_EQ(d->Label_FileName->Caption(), "board.pcb");
    EXPECT_EQ(d->RowLayer(0), LegacyLayerToLayer(1));

    // The next dialog reads the table as the file holds it.
    TIniFile(DefaultTable()).WriteString("Layer", "Top", Name(2));
    auto again = Make({"Top"});
    EXPECT_EQ(Rows(*again), (std::vector<std::string>{"Top => " + Name(2)}));
}

TEST_F(TranslateDialog, AnUnknownLayerIsNotImportedCountsAndBlocksOK) {
    auto d = Make({"Top", "Gizmo"});
    EXPECT_EQ(Rows(*d)[1], "Gizmo => Not Imported");
    EXPECT_EQ(d->RowLayer(1), NoLayer);
    EXPECT_EQ(d->Label_Status->Caption(), "1 layers not mapped.");

    TTestDriver driver;
    std::vector<std::string> boxesAfterOk;
    std::string statusAfterPick;
    int selectedAfterRefusal = -1;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        f.SavePng("", kPictures + "translate-dialog.png");
        f.Command("clickcell", "StringGridAssociations", "0,0");
        f.Click("Button_OK");
        boxesAfterOk = TakeShownBoxes();
        selectedAfterRefusal = DialogOf(f).StringGridAssociations->Row();
        // The user picks a layer for the row by keys: the list comes over
        // the cell, Space takes it the focus, Down steps to the next layer,
        // Enter goes back to the grid.
        f.Command("clickcell", "StringGridAssociations", "2,1");
        f.PressKey("Space");
        f.PressKey("Down");
        f.PressKey("Enter");
        statusAfterPick = f.Text("Label_Status");
        f.SavePng("", kPictures + "translate-dialog-mapped.png");
        f.Click("Button_OK");
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(boxesAfterOk, (std::vector<std::string>{"Error: All used Y-ZAN layers must be mapped to a Quorin "
                                                      "Designer layer.\rGizmo - is not mapped."}));
    EXPECT_EQ(selectedAfterRefusal, 1);
    EXPECT_EQ(statusAfterPick, "All layers mapped.");
    // The list's second item is the first layer after "Not Imported".
    EXPECT_EQ(Rows(*d)[1], "Gizmo => " + Name(1));

    // The rows' layers go into the entries of the same name (case ignored).
    std::vector<TLibraryLayer> list = Layers({"TOP", "gizmo", "Other"});
    d->StoreLayerMapping(list);
    EXPECT_EQ(list[2].Layer, LegacyLayerToLayer(1));
    EXPECT_EQ(list[3].Layer, LegacyLayerToLayer(1));
    EXPECT_EQ(list[4].Layer, NoLayer);
    EXPECT_GT(std::filesystem::file_size(kPictures + "translate-dialog.png"), 2000u);
}

TEST_F(TranslateDialog, EnterInTheGridActsAsOKAndEscapeAsCancel) {
    auto d = Make({"Gizmo", "Top"});
    TTestDriver driver;
    std::vector<std::string> boxes;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        f.Focus("StringGridAssociations");
        f.PressKey("Enter");
        boxes = TakeShownBoxes();
        f.PressKey("Escape");
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error: All used Y-ZAN layers must be mapped to a Quorin Designer "
                                               "layer.\rGizmo - is not mapped."}));

    // All mapped: Enter closes with OK; no rows at all close too.
    for (auto names : {std::initializer_list<const char*>{"Top"}, std::initializer_list<const char*>{}}) {
        auto mapped = Make(names);
        driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
            f.Focus("StringGridAssociations");
            f.PressKey("Enter");
        });
        EXPECT_TRUE(mapped->Execute());
        EXPECT_TRUE(TakeShownBoxes().empty());
    }
}

TEST_F(TranslateDialog, TheLayerListComesOverTheThirdColumnAndGoesWhenTheGridMoves) {
    const char* many[] = {"Top", "Bottom", "Mid 1", "Mid 2", "Mid 3", "Mid 4", "Mid 5", "Mid 6", "Mid 7",
                          "Mid 8", "Mid 9", "Mid 10", "Mid 11", "Mid 12", "Mid 13", "Mid 14"};
    std::unique_ptr<TYZANTranslateDialog> d(CreateForm<TYZANTranslateDialog>(nullptr));
    std::vector<TLibraryLayer> list(1);
    for (const char* n : many) list.push_back({n, NoLayer});
    d->LoadLayers(list);

    // Every layer the host lists up to the multi-layer, "Not Imported" first.
    TLayerList all;
    AllLayers(all);
    int listed = 0;
    for (int i = 0; i < all.Count(); ++i) listed += static_cast<uint8_t>(GetLayerKind(all.Get(i))) <= 15;
    EXPECT_EQ(d->ComboBoxTolvarLayers->Items()->Count(), listed);
    EXPECT_EQ(d->ComboBoxTolvarLayers->Items()->Get(0), "Not Imported");

    TTestDriver driver;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        TYZANTranslateDialog& dialog = DialogOf(f);
        TXPStringGrid* grid = dialog.StringGridAssociations;
        EXPECT_FALSE(f.Visible("ComboBoxTolvarLayers"));
        f.Command("clickcell", "StringGridAssociations", "2,3");
        EXPECT_TRUE(f.Visible("ComboBoxTolvarLayers"));
        EXPECT_EQ(dialog.ComboBoxTolvarLayers->Left(), grid->Left() + 103 + 20 + 2);
        EXPECT_EQ(dialog.ComboBoxTolvarLayers->Top(), 3 * 18 + grid->Top() + 3);
        EXPECT_EQ(dialog.ComboBoxTolvarLayers->Text(), Name(3));  // "Mid 2" is mid layer 2
        f.Command("clickcell", "StringGridAssociations", "0,3");
        EXPECT_FALSE(f.Visible("ComboBoxTolvarLayers"));
        f.Command("clickcell", "StringGridAssociations", "2,0");
        EXPECT_TRUE(f.Visible("ComboBoxTolvarLayers"));
        grid->SetTopRow(4);  // scrolling hides it
        EXPECT_FALSE(f.Visible("ComboBoxTolvarLayers"));
        // F4 in the grid brings the list for the current row, focused and
        // open; Escape closes it, a second gives the focus back to the grid
        // and the dialog stays.
        grid->SetTopRow(0);
        f.Command("clickcell", "StringGridAssociations", "0,2");
        f.PressKey("F4");
        EXPECT_TRUE(f.Visible("ComboBoxTolvarLayers"));
        EXPECT_EQ(f.FocusedName(), "ComboBoxTolvarLayers");
        EXPECT_TRUE(dialog.ComboBoxTolvarLayers->DroppedDown());
        f.PressKey("Escape");
        EXPECT_FALSE(dialog.ComboBoxTolvarLayers->DroppedDown());
        f.PressKey("Escape");
        EXPECT_EQ(f.FocusedName(), "StringGridAssociations");
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        // Cancel first hides an open list, then closes.
        grid->SetTopRow(0);
        f.Command("clickcell", "StringGridAssociations", "2,1");
        f.Click("Button_Cancel");
        EXPECT_FALSE(f.Visible("ComboBoxTolvarLayers"));
        EXPECT_TRUE(f.Exists("StringGridAssociations"));
        f.Click("Button_Cancel");
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.ModalRuns().size(), 1u);
}

TEST_F(TranslateDialog, SaveAsDefaultsWritesOnlyMappedRowsAndKeepsOlderValues) {
    {
        TIniFile ini(DefaultTable());
        ini.WriteString("Layer", "Top", Name(1));
        ini.WriteString("Layer", "Gizmo", Name(59));
        ini.WriteString("Layer", "Elsewhere", Name(60));
    }
    auto d = Make({"Top", "Gizmo", "New"});
    EXPECT_EQ(Rows(*d)[1], "Gizmo => " + Name(59));
    d->ChooseRowLayer(0, Name(32));
    d->ChooseRowLayer(1, "Not Imported");
    d->ChooseRowLayer(2, Name(58));
    EXPECT_EQ(d->Label_Status->Caption(), "1 layers not mapped.");
    d->Button_SaveAsDefaults->Click();

    TIniFile ini(DefaultTable());
    EXPECT_EQ(ini.ReadString("Layer", "Top", ""), Name(32));
    EXPECT_EQ(ini.ReadString("Layer", "Gizmo", ""), Name(59));  // not written: the older value stays
    EXPECT_EQ(ini.ReadString("Layer", "New", ""), Name(58));
    EXPECT_EQ(ini.ReadString("Layer", "Elsewhere", ""), Name(60));

    // Reset To Defaults reads the table again and reassigns every row.
    d->ChooseRowLayer(0, Name(33));
    d->Button_ResetToDefaults->Click();
    EXPECT_EQ(Rows(*d), (std::vector<std::string>{"Top => " + Name(32), "Gizmo => " + Name(59), "New => " + Name(58)}));
    EXPECT_EQ(d->Label_Status->Caption(), "All layers mapped.");
}

TEST_F(TranslateDialog, ConfigurationFilesGoThroughTheHostsFileDialog) {
    const std::string cfg = work_ + "saved.cfg";
    WriteFile(cfg,
              "[Layer]\r\nNowhere=" + Name(1) + "\r\ntop=" + Name(3) + "\r\nGizmo=Mid Layer 99\r\n[Report]\r\n"
              "ReportViewWarnings=false\r\nReportViewEvents=True\r\nReportDetailLevel=Full\r\n");
    auto d = Make({"Top", "Gizmo", "Bottom"});
    TTestDriver driver;
    std::vector<std::string> rowsAfterLoad, rowsAfterCancel;
    std::string detailAfterLoad;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        TYZANTranslateDialog& dialog = DialogOf(f);
        driver.QueueFileDialogCancel();
        f.Click("Button_LoadConfiguration");
        rowsAfterCancel = Rows(dialog);
        driver.QueueFileDialog({cfg});
        f.Click("Button_LoadConfiguration");
        rowsAfterLoad = Rows(dialog);
        detailAfterLoad = dialog.ComboBox_DetailLevel->Text();
        driver.QueueFileDialog({work_ + "written.cfg"});
        f.Click("Button_SaveConfiguration");
        f.Click("Button_Cancel");
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(rowsAfterCancel, (std::vector<std::string>{"Top => " + Name(1), "Gizmo => Not Imported",
                                                         "Bottom => " + Name(32)}));
    // The entry for a layer the file does not have is passed over, a name
    // of no host layer reads as not imported, rows not named keep theirs.
    EXPECT_EQ(rowsAfterLoad, (std::vector<std::string>{"Top => " + Name(3), "Gizmo => Not Imported",
                                                       "Bottom => " + Name(32)}));
    EXPECT_EQ(d->RowLayer(0), LegacyLayerToLayer(3));
    EXPECT_TRUE(d->ViewErrors());     // not in the file: unchanged
    EXPECT_FALSE(d->ViewWarnings());  // only "True" checks a box
    EXPECT_TRUE(d->ViewEvents());
    EXPECT_EQ(detailAfterLoad, "Full");

    // The host was asked for a ".cfg" file beside the shown name, to open,
    // then to save.
    ASSERT_EQ(driver.FileDialogs().size(), 3u);
    EXPECT_FALSE(driver.FileDialogs()[1].Save);
    EXPECT_TRUE(driver.FileDialogs()[2].Save);
    EXPECT_EQ(driver.FileDialogs()[1].Title, "YDIF Configuaration File");
    EXPECT_EQ(driver.FileDialogs()[1].FileName, "board.cfg");
    EXPECT_EQ(driver.FileDialogs()[1].Filter, "YDIF CFG File (*.cfg)|*.cfg|All Files (*.*)|*.*");

    TIniFile written(work_ + "written.cfg");
    EXPECT_EQ(written.ReadString("Layer", "Top", ""), Name(3));
    EXPECT_EQ(written.ReadString("Layer", "Gizmo", ""), "Not Imported");
    EXPECT_EQ(written.ReadString("Layer", "Bottom", ""), Name(32));
    EXPECT_EQ(written.ReadString("Report", "ReportViewErrors", ""), "True");
    EXPECT_EQ(written.ReadString("Report", "ReportViewWarnings", ""), "False");
    EXPECT_EQ(written.ReadString("Report", "ReportViewEvents", ""), "True");
    EXPECT_EQ(written.ReadString("Report", "ReportDetailLevel", ""), "Full");
}

TEST_F(TranslateDialog, OnActivationTheDetailLevelIsNormalAndOKHasTheFocus) {
    auto d = Make({"Top"});
    d->ComboBox_DetailLevel->SetItemIndex(3);
    TTestDriver driver;
    std::string focused, detail;
    std::vector<bool> enabled;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        focused = f.FocusedName();
        detail = f.Text("ComboBox_DetailLevel");
        // The detail level goes with the three view boxes: off only when
        // all three are off.
        for (const char* box : {"CheckBox_ViewErrors", "CheckBox_ViewWarnings", "CheckBox_ViewEvents"}) {
            f.Click(box);
            enabled.push_back(f.Enabled("ComboBox_DetailLevel"));
        }
        f.Click("CheckBox_ViewEvents");
        enabled.push_back(f.Enabled("ComboBox_DetailLevel"));
        f.Click("Button_OK");
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(focused, "Button_OK");
    EXPECT_EQ(detail, "Normal");
    // Errors and warnings start checked, events not: off, off, on; then off.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(d->ViewErrors());
    EXPECT_FALSE(d->ViewWarnings());
    EXPECT_FALSE(d->ViewEvents());
}

TEST_F(TranslateDialog, ADefaultTableThatCannotBeReadGivesTheBuiltInOne) {
    // A folder where the file should be: neither read nor written.
    std::filesystem::create_directories(DefaultTable());
    auto d = Make({"Top", "Ground"});
    EXPECT_EQ(Rows(*d), (std::vector<std::string>{"Top => " + Name(1), "Ground => " + Name(39)}));
    EXPECT_TRUE(std::filesystem::is_directory(DefaultTable()));
}

TEST_F(TranslateDialog, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    auto d = Make({"Top"});
    std::filesystem::remove(DefaultTable());
    std::filesystem::create_directories(DefaultTable());  // a folder where the table should go
    TTestDriver driver;
    std::vector<std::string> boxes;
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        f.Click("Button_SaveAsDefaults");
        driver.QueueFileDialog({work_});  // a folder, not a file
        f.Click("Button_SaveConfiguration");
        boxes = TakeShownBoxes();
        f.Click("Button_OK");
    });
    EXPECT_TRUE(d->Execute());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    EXPECT_EQ(Rows(*d), (std::vector<std::string>{"Top => " + Name(1)}));
}

TEST_F(TranslateDialog, InTheSystemsTestModeAnUnknownLayerGoesToTheFirstMechanicalLayer) {
    auto testMode = [](bool on) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (on)
            ASSERT_TRUE(registry.OpenKey("\\Software\\Quorin\\TestMode", true));
        else
            registry.DeleteKey("\\Software\\Quorin\\TestMode");
    };
    testMode(true);
    auto d = Make({"Gizmo"});
    testMode(false);
    EXPECT_EQ(Rows(*d), (std::vector<std::string>{"Gizmo => " + Name(57)}));
    EXPECT_EQ(d->Label_Status->Caption(), "All layers mapped.");
    auto normal = Make({"Gizmo"});
    EXPECT_EQ(Rows(*normal), (std::vector<std::string>{"Gizmo => Not Imported"}));
}

TEST_F(TranslateDialog, TheHostsFileDialogAnswersTheChosenPathOrACancel) {
    TTestDriver driver;
    const char* ask = "Dialog=FileOpenSave|Mode=1|Prompt=Where|FileType1=Text (*.txt)|Path=/tmp/a.txt";
    driver.QueueFileDialog({"/tmp/chosen.txt"});
    const AnsiString chosen = RunProcessWithBuffer("Client:RunCommonDialog", ask, 4096);
    AnsiString value;
    ASSERT_TRUE(GetParameterFromString(chosen.c_str(), "Result", value));
    EXPECT_EQ(value, "True");
    ASSERT_TRUE(GetParameterFromString(chosen.c_str(), "Path", value));
    EXPECT_EQ(value, "/tmp/chosen.txt");
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_TRUE(driver.FileDialogs()[0].Save);
    EXPECT_EQ(driver.FileDialogs()[0].Title, "Where");
    EXPECT_EQ(driver.FileDialogs()[0].FileName, "/tmp/a.txt");

    const AnsiString cancelled = RunProcessWithBuffer("Client:RunCommonDialog", ask, 4096);  // nothing queued
    ASSERT_TRUE(GetParameterFromString(cancelled.c_str(), "Result", value));
    EXPECT_EQ(value, "False");
    ASSERT_TRUE(GetParameterFromString(cancelled.c_str(), "Path", value));
    EXPECT_EQ(value, "/tmp/a.txt");  // unchanged
    EXPECT_THROW(RunProcessWithBuffer("Client:RunCommonDialog", "Dialog=ColorPicker", 4096), std::exception);
    EXPECT_THROW(RunProcessWithBuffer("Client:NoSuchProcess", "", 4096), std::exception);
}

TEST_F(TranslateDialog, TheDialogCutsNoTextAndCoversNoControl) {
    auto d = Make({"Top", "Bottom"});
    EXPECT_EQ(LayoutFaults(d.get()), std::vector<std::string>{});
}

}  // namespace
