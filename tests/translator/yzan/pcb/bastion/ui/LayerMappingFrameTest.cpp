// The Y-ZAN layer-mapping frame on a form of its own, driven headless: the
// rows it shows for the files that have layer maps, the unmapped-layer
// label, selection and the menu commands, in-place picking, and loading and
// saving a file's map (read back from the ini file and the file's map).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BastionUiTestHelper.h"
#include "FrameChangeNotify.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Menus.h"
#include "RT_PCB.h"
#include "RT_Runtime.h"
#include "TestDriver.h"
#include "WinMessageBox.h"
#include "YZANChooseFilesForm.h"
#include "YZANFileObjects.h"
#include "YZANLayerMappingFrame.h"
#include "dxDBGrid.h"
#include "dxMemData.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

// Counts the frame's change notices.
class TCountingListener : public IFrameChangeNotify, public TNonRefCountedInterfacedObject {
public:
    QUORIN_IUNKNOWN_IMPL(IFrameChangeNotify)
    HRESULT FrameChanged() override {
        // Only the number of calls is kept; tests compare it with a value taken earlier, because
        // loading the frame already raises it.
        ++Count;
        return S_OK;
    }
    int Count = 0;
};

// Answers nothing but IUnknown: never told.
class TDeafListener : public IUnknown, public TNonRefCountedInterfacedObject {
public:
    // Registered beside the counting listener, it makes every notice pass a listener that does not
    // offer IFrameChangeNotify, which the frame has to skip without losing the other one.
    QUORIN_IUNKNOWN_IMPL(IUnknown)
};

// Turns a layer's display name, such as "Internal Plane 1", into the host's layer value, so the
// tests can name layers as the grid shows them.
TV7_Layer L(const char* name) { return StringToLayer(name); }

// Holds a board with four mapped layers, a library with two and a netlist, and a frame on its own
// form that shows them. The design files stay owned by the fixture, so tests can change a map
// directly and see through the same object what the frame wrote.
class LayerMappingFrame : public BastionUiHost {
protected:
    void SetUp() override {
        BastionUiHost::SetUp();
        InstallIcons();
        StartUi();
        board_ = std::make_unique<TYZANPCBDesignFile>(work_ + "board.pcb");
        Add(board_->LayerMap, "TOP", cYZANLayerSignal, L("Top Layer"));
        Add(board_->LayerMap, "GND", cYZANLayerPlane, L("Internal Plane 1"));
        Add(board_->LayerMap, "BOTTOM", cYZANLayerSignal, L("Bottom Layer"));
        Add(board_->LayerMap, "SILK", cYZANLayerNonSignal, L("Top Overlay"));
        library_ = std::make_unique<TYZANLibraryFile>(work_ + "parts.lia");
        Add(library_->LayerMap, "Layer10", cYZANLayerLibrary, L("Mechanical Layer 1"));
        Add(library_->LayerMap, "Layer2", cYZANLayerLibrary, L("Mechanical Layer 2"));
        // The netlist is there to be passed over: loading it must add neither a group nor a file
        // to the frame.
        netlist_ = std::make_unique<TYZANNetListFile>(work_ + "nets.net");

        form_ = std::make_unique<TForm>(nullptr);
        form_->SetName("MappingHost");
        form_->SetCaption("Layer Mapping");
        form_->SetClientWidth(500);
        form_->SetClientHeight(319);
        // The form is the frame's owner and deletes it, so frame_ is a plain pointer that is valid
        // only as long as form_ is.
        frame_ = new TLayerMappingFrame(form_.get());
        frame_->SetParent(form_.get());
        frame_->SetAlign(alClient);
        // The listeners are members without reference counting, so registering them does not keep
        // them alive; they have to outlast the frame.
        frame_->AddListener(&listener_);
        frame_->AddListener(&deaf_);
    }
    void TearDown() override {
        // The form goes first, while the files and listeners still exist. Left to the destructor,
        // members would go in reverse order of declaration, and listener_ and deaf_ would be gone
        // before the frame that holds their addresses.
        form_.reset();
        BastionUiHost::TearDown();
    }

    // Adds a mapping and gives it its host layer at once, so every layer in the fixture starts out
    // mapped.
    static TYZANLayerMapping* Add(TYZANLayerMap& map, const char* name, uint8_t type, TV7_Layer layer) {
        TYZANLayerMapping* m = map.AddYZANMapping(name, type);
        m->Layer = layer;
        return m;
    }
    // The name has to be in the map, since the result of the search is used without a check.
    static TV7_Layer LayerOf(TYZANLayerMap& map, const char* name) { return map.FindMappingObject(name)->Layer; }

    // Passes four entries of which two can be shown: the netlist and the entry without an object
    // must both be ignored.
    void LoadAll() {
        TStringList list;
        list.AddObject(board_->FileName, board_.get());
        list.AddObject(netlist_->FileName, netlist_.get());
        list.AddObject(library_->FileName, library_.get());
        list.AddObject("nothing", nullptr);
        frame_->LoadFromFiles(list);
    }

    // Every shown row: "name|type|layer" for mappings, "[path]" for files.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        TdxDBGrid* grid = frame_->Grid_Mapping;
        for (TdxTreeListNode* n = grid->TopNode(); n; n = n->GetNext()) {
            // A row with children is a file group and one without is a layer; Row and Group tell
            // them apart in the same way.
            if (n->HasChildren())
                rows.push_back("[" + n->Values(frame_->Col_MappingFilePath) + "]");
            else
                rows.push_back(n->Values(frame_->Col_MappingLayerName) + "|" + n->Values(frame_->Col_MappingLayerType) +
                               "|" + n->Values(frame_->Col_MappingPCBLayer));
        }
        return rows;
    }
    // Finds the first layer row of that name in any file, which is enough because no name occurs
    // in both maps. A missing row is reported as a failure and answered with null.
    TdxTreeListNode* Row(const std::string& layerName) {
        for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext())
            if (!n->HasChildren() && n->Values(frame_->Col_MappingLayerName) == layerName) return n;
        ADD_FAILURE() << "no row " << layerName;
        return nullptr;
    }
    TdxTreeListNode* Group(const std::string& path) {
        for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext())
            if (n->HasChildren() && n->Values(frame_->Col_MappingFilePath) == path) return n;
        ADD_FAILURE() << "no group " << path;
        return nullptr;
    }
    std::string Label() { return frame_->Label_UnmappedLayers->Caption(); }
    // The choice is queued before the click because the menu is answered while the click is being
    // handled. The path names each menu level, separated by slashes.
    void Popup(TTestDriver& driver, const std::string& path) {
        driver.QueuePopupChoice(path);
        frame_->Btn_PopupMenu->Click();
    }

    std::unique_ptr<TYZANPCBDesignFile> board_;
    std::unique_ptr<TYZANLibraryFile> library_;
    std::unique_ptr<TYZANNetListFile> netlist_;
    std::unique_ptr<TForm> form_;
    TLayerMappingFrame* frame_ = nullptr;
    TCountingListener listener_;
    TDeafListener deaf_;
};

TEST_F(LayerMappingFrame, ShowsTheLayersOfEveryFileWithALayerMapGroupedByFile) {
    // Before anything is loaded the label still shows its initial text rather than a count.
    EXPECT_EQ(Label(), "Unmapped Layers");
    LoadAll();
    EXPECT_EQ(frame_->Files().Count(), 2);
    // The library's group comes first although the board was loaded first, while the layers inside
    // a group keep the order in which they were added. Library layers show an empty type.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "[" + work_ + "parts.lia]",
                          "Layer10||Mechanical Layer 1",
                          "Layer2||Mechanical Layer 2",
                          "[" + work_ + "board.pcb]",
                          "TOP|Signal|Top Layer",
                          "GND|Plane|Internal Plane 1",
                          "BOTTOM|Signal|Bottom Layer",
                          "SILK|Non-Signal|Top Overlay",
                      }));
    EXPECT_EQ(Label(), "All layers are mapped.");
    // One load gives one notice, however many files and rows it brings in.
    EXPECT_EQ(listener_.Count, 1);
    auto* gnd = static_cast<TYZANLayerMapping*>(board_->LayerMap.FindMappingObject("GND"));
    // The pointer goes through the concrete class to the interface, so that the comparison is made
    // on the same interface address that the frame returns. A group row stands for no mapping and
    // gives null.
    EXPECT_EQ(frame_->MappingOfNode(Row("GND")), static_cast<IYZANLayerMapping*>(gnd));
    EXPECT_EQ(frame_->MappingOfNode(Group(work_ + "board.pcb")), nullptr);
    EXPECT_TRUE(Group(work_ + "board.pcb")->Expanded());
    EXPECT_EQ(frame_->Col_MappingPCBLayer->PickItems()->IndexOf("Top Layer") >= 0, true);
    EXPECT_EQ(frame_->Col_MappingPCBLayer->PickItems()->IndexOf("Mid Layer 30") >= 0, true);

    // Loading again replaces what was shown.
    TStringList onlyBoard;
    // The board alone makes five rows, its group and four layers; more would mean that the
    // library's rows were left behind.
    onlyBoard.AddObject(board_->FileName, board_.get());
    frame_->LoadFromFiles(onlyBoard);
    EXPECT_EQ(Rows().size(), 5u);
    // With no files there are no unmapped layers either, so the label says that all are mapped and
    // does not go back to its initial text.
    frame_->LoadFromFiles(TStringList());
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Label(), "All layers are mapped.");
}

TEST_F(LayerMappingFrame, TheLabelCountsTheLayersOnNoLayer) {
    // The cases cover the three wordings: none, exactly one in the singular, and several in the
    // plural, up to every layer of the board.
    const struct {
        std::vector<const char*> unmapped;
        const char* label;
    } cases[] = {
        {{}, "All layers are mapped."},
        {{"GND"}, "1 layer is not mapped."},
        {{"TOP", "GND", "SILK"}, "3 layers are not mapped."},
        {{"TOP", "GND", "BOTTOM", "SILK"}, "4 layers are not mapped."},
    };
    for (const auto& c : cases) {
        // Every layer is mapped again first, so no NoLayer is left from the previous case; only
        // then are the names of this case unmapped.
        for (const char* name : {"TOP", "GND", "BOTTOM", "SILK"}) board_->LayerMap.FindMappingObject(name)->Layer = L("Top Layer");
        for (const char* name : c.unmapped) board_->LayerMap.FindMappingObject(name)->Layer = NoLayer;
        TStringList list;
        list.AddObject(board_->FileName, board_.get());
        // The maps were changed behind the frame's back, so it has to load again before its count
        // and label can follow.
        frame_->LoadFromFiles(list);
        EXPECT_EQ(frame_->CountUnmappedLayers(), static_cast<int>(c.unmapped.size()));
        EXPECT_EQ(Label(), c.label);
    }
}

TEST_F(LayerMappingFrame, FileGroupsCannotBeSelectedAndSettingOnlyThemChangesNothing) {
    LoadAll();
    TdxTreeListNode* group = Group(work_ + "board.pcb");
    // The frame refuses the selection at once, so a group never counts among the selected rows.
    group->SetSelected(true);
    EXPECT_FALSE(group->Selected());
    EXPECT_EQ(frame_->Grid_Mapping->SelectedCount(), 0);

    TTestDriver driver;
    const int notices = listener_.Count;
    // With nothing selected the menu still opens and the item can be chosen, but no mapping
    // changes and no notice goes out.
    Popup(driver, "Set Selection To .../Signal Layers/Mid Layer 1");
    ASSERT_EQ(driver.Popups().size(), 1u);
    EXPECT_EQ(LayerOf(board_->LayerMap, "TOP"), L("Top Layer"));
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), L("Internal Plane 1"));
    EXPECT_EQ(listener_.Count, notices);

    // Inverting walks the groups and selects every layer row.
    Popup(driver, "Invert Selection");
    // Six is the board's four layers and the library's two, without the two group rows.
    EXPECT_EQ(frame_->Grid_Mapping->SelectedCount(), 6);
    EXPECT_FALSE(group->Selected());
    // Five rows stay selected after this, so the second inversion must leave exactly the one that
    // was taken out.
    Row("TOP")->SetSelected(false);
    Popup(driver, "Invert Selection");
    EXPECT_EQ(frame_->Grid_Mapping->SelectedCount(), 1);
    EXPECT_TRUE(Row("TOP")->Selected());
}

TEST_F(LayerMappingFrame, SetSelectionToGivesEverySelectedRowTheLayer) {
    LoadAll();
    TTestDriver driver;
    // The two rows belong to different files, to show that one command reaches across groups.
    Row("GND")->SetSelected(true);
    Row("Layer2")->SetSelected(true);
    const int notices = listener_.Count;
    Popup(driver, "Set Selection To .../Other Layers/No Layer");
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), NoLayer);
    EXPECT_EQ(LayerOf(library_->LayerMap, "Layer2"), NoLayer);
    EXPECT_EQ(LayerOf(board_->LayerMap, "TOP"), L("Top Layer"));
    // The row is looked up again after the command rather than kept from before, because the
    // command refreshes the rows.
    EXPECT_EQ(Row("GND")->Values(frame_->Col_MappingPCBLayer), "No Layer");
    EXPECT_EQ(Label(), "2 layers are not mapped.");
    // Two mappings changed but only one notice was sent: the frame reports the command, not each
    // row.
    EXPECT_EQ(listener_.Count, notices + 1);
    // The selection survives the refreshed rows.
    EXPECT_TRUE(Row("GND")->Selected());
    EXPECT_TRUE(Row("Layer2")->Selected());

    // Nothing is selected anew here, so the command reaches GND and Layer2 only if the selection
    // was kept. Both get a layer again, which brings the count of unmapped layers from two back to
    // none.
    Popup(driver, "Set Selection To .../Plane Layers/Internal Plane 2");
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), L("Internal Plane 2"));
    EXPECT_EQ(Row("Layer2")->Values(frame_->Col_MappingPCBLayer), "Internal Plane 2");
    EXPECT_EQ(Label(), "All layers are mapped.");

    // The menu holds every design layer under its class.
    const auto& items = driver.Popups().back().Items;
    auto has = [&](const std::string& path) { return std::find(items.begin(), items.end(), path) != items.end(); };
    EXPECT_TRUE(has("Set Selection To .../Signal Layers/Top Layer"));
    EXPECT_TRUE(has("Set Selection To .../Signal Layers/Mid Layer 30"));
    EXPECT_TRUE(has("Set Selection To .../Plane Layers/Internal Plane 16"));
    EXPECT_TRUE(has("Set Selection To .../Mechanical Layers/Mechanical Layer 32"));
    EXPECT_TRUE(has("Set Selection To .../Other Layers/Top Overlay"));
    EXPECT_FALSE(has("Set Selection To .../Signal Layers/Top Overlay"));
    EXPECT_TRUE(has("Load Layer Mapping"));
    EXPECT_TRUE(has("Save Layer Mapping"));

    // A layer item reached from elsewhere does nothing.
    TMenuItem stray(nullptr);
    // The item carries a valid layer in its tag but does not belong to the frame's menu. GND and
    // Layer2 are still selected, so GND would move to Bottom Layer if the handler went by the tag
    // alone.
    stray.SetTag(LayerValue(L("Bottom Layer")));
    frame_->MItem_SetLayerClick(&stray);
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), L("Internal Plane 2"));
}

TEST_F(LayerMappingFrame, PickingALayerInPlaceSetsTheMapping) {
    LoadAll();
    TdxDBGrid* grid = frame_->Grid_Mapping;
    const int notices = listener_.Count;
    // The form is shown first because the in-place editor needs a visible grid to open in.
    form_->Show();
    grid->SetFocusedNode(Row("SILK"));
    grid->SetFocusedColumn(frame_->Col_MappingPCBLayer);
    ASSERT_TRUE(grid->ShowEditor());
    grid->InplaceEditor()->SetEditingText(u"No Layer");
    // Closing the editor is what hands the typed text over to the mapping; the map, label and
    // notice are checked only after it.
    grid->CloseEditor();
    EXPECT_EQ(LayerOf(board_->LayerMap, "SILK"), NoLayer);
    EXPECT_EQ(Label(), "1 layer is not mapped.");
    EXPECT_EQ(listener_.Count, notices + 1);
    EXPECT_EQ(Row("SILK")->Values(frame_->Col_MappingPCBLayer), "No Layer");

    // The read-only columns and the file rows cannot be edited.
    grid->SetFocusedColumn(frame_->Col_MappingLayerName);
    EXPECT_FALSE(grid->ShowEditor());
    // The column is the editable one here, so it is the file row itself that keeps the editor
    // shut.
    grid->SetFocusedNode(Group(work_ + "board.pcb"));
    grid->SetFocusedColumn(frame_->Col_MappingPCBLayer);
    EXPECT_FALSE(grid->ShowEditor());

    // The hint over a row is its file's whole path.
    const TRect cell = grid->CellRect(Row("TOP"), frame_->Col_MappingLayerName);
    frame_->Grid_MappingMouseMove(cell.Left + 3, cell.Top + 2);
    EXPECT_EQ(grid->Hint(), work_ + "board.pcb");
    // Just above the bottom edge there is no row, and the hint has to be emptied rather than keep
    // the last path.
    frame_->Grid_MappingMouseMove(3, grid->ClientHeight() - 2);
    EXPECT_EQ(grid->Hint(), "");

    SaveControlImage(form_.get(), Pictures() + "layer-mapping-frame.png");
    EXPECT_GT(fs::file_size(Pictures() + "layer-mapping-frame.png"), 1000u);
}

TEST_F(LayerMappingFrame, SavingWritesTheOneChosenFilesMap) {
    LoadAll();
    const std::string ini = work_ + "saved.Ini";
    TTestDriver driver;
    std::string caption;
    // Saving asks for the file to save first and for the target name after that, so both answers
    // are queued before the command starts.
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        caption = f.Text();
        f.SavePng("", Pictures() + "choose-file-to-save.png");
        f.Choose("TreeList_Files", board_->FileName);
        f.Click("Button_Ok");
    });
    driver.QueueFileDialog({ini});
    Popup(driver, "Save Layer Mapping");
    EXPECT_EQ(caption, "Choose File to Save Layer Mapping");
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_TRUE(driver.FileDialogs()[0].Save);
    EXPECT_EQ(driver.FileDialogs()[0].Title, "Save Configuration");
    EXPECT_EQ(driver.FileDialogs()[0].Filter, "Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*");
    TIniFile saved(ini);
    // Entries are numbered from 0 in the order of the map, with the host layer written without
    // spaces: "Internal Plane 1" of GND becomes InternalPlane1 in entry 1. The board's four layers
    // end at entry 3, so LayerName4 must not exist.
    EXPECT_EQ(saved.ReadString("LayerMap", "LayerName0", ""), "TOP");
    EXPECT_EQ(saved.ReadString("LayerMap", "PCBLayer1", ""), "InternalPlane1");
    EXPECT_EQ(saved.ReadString("LayerMap", "LayerName3", ""), "SILK");
    EXPECT_FALSE(saved.ValueExists("LayerMap", "LayerName4"));

    // Two files chosen: no question asked and nothing written.
    TStringList two;
    two.AddObject(board_->FileName, board_.get());
    two.AddObject(library_->FileName, library_.get());
    // Called directly with a ready list, which skips the chooser. Only a list of exactly one file
    // leads to the save dialog, so the count of file dialogs stays at one for two files and for
    // none.
    frame_->SaveLayerMappingOf(two);
    frame_->SaveLayerMappingOf(TStringList());
    EXPECT_EQ(driver.FileDialogs().size(), 1u);

    // Cancelling the chooser asks nothing more either.
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) { f.Click("Button_Cancel"); });
    Popup(driver, "Save Layer Mapping");
    EXPECT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_TRUE(driver.ScriptErrors().empty());
}

TEST_F(LayerMappingFrame, LoadingAnIniOverridesTheChosenFilesMaps) {
    LoadAll();
    ClearShownMessageBoxes();
    const std::string ini = work_ + "mapping.Ini";
    // The entries cover the ways a name can match: "gnd" finds GND despite its case, Layer2 exists
    // only in the library that is not chosen, and UNKNOWN is in no map and is passed over without
    // a message.
    WriteFile(ini,
              "[LayerMap]\nLayerName0=gnd\nPCBLayer0=InternalPlane3\nLayerName1=SILK\nPCBLayer1=NoLayer\n"
              "LayerName2=Layer2\nPCBLayer2=MidLayer4\nLayerName3=UNKNOWN\nPCBLayer3=TopLayer\n");
    TTestDriver driver;
    std::string caption;
    bool multi = false;
    // Loading asks the other way round from saving: first for the ini file, then for the design
    // files to override.
    driver.QueueFileDialog({ini});
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        caption = f.Text();
        auto* form = dynamic_cast<TChooseFilesFormPcb*>(TWinControl::FindControl(f.Window()));
        multi = form->TreeList_Files->Options().Contains(aoMultiSelect);
        f.Choose("TreeList_Files", board_->FileName);
        f.Click("Button_Ok");
    });
    const int notices = listener_.Count;
    Popup(driver, "Load Layer Mapping");
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_FALSE(driver.FileDialogs()[0].Save);
    EXPECT_EQ(driver.FileDialogs()[0].Title, "Load Configuration");
    EXPECT_TRUE(driver.FileDialogs()[0].Options.Contains(ofFileMustExist));
    EXPECT_EQ(caption, "Choose Files to Override Layer Mapping");
    EXPECT_TRUE(multi);
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), L("Internal Plane 3"));
    EXPECT_EQ(LayerOf(board_->LayerMap, "SILK"), NoLayer);
    // TOP is not named in the ini, so it keeps the layer it had; loading changes only the layers
    // that are listed.
    EXPECT_EQ(LayerOf(board_->LayerMap, "TOP"), L("Top Layer"));
    EXPECT_EQ(LayerOf(library_->LayerMap, "Layer2"), L("Mechanical Layer 2"));  // not chosen
    EXPECT_EQ(Row("GND")->Values(frame_->Col_MappingPCBLayer), "Internal Plane 3");
    EXPECT_EQ(Label(), "1 layer is not mapped.");
    // The check asks for at least one notice and leaves open how many a load sends.
    EXPECT_GT(listener_.Count, notices);

    // A cancelled file dialog asks for no files.
    driver.QueueFileDialogCancel();
    Popup(driver, "Load Layer Mapping");
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    // The single run is the chooser of the first load; the cancelled file dialog must not bring up
    // a second one.
    EXPECT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_TRUE(ShownMessageBoxes().empty());
}

TEST_F(LayerMappingFrame, AnIniNamingALayerTheHostLacksKeepsWhatWasReadAndSaysSo) {
    LoadAll();
    const std::string ini = work_ + "bad.Ini";
    // The bad layer stands in the middle entry, with a valid one on each side, so the test can
    // tell whether reading goes on after the failure.
    WriteFile(ini, "[LayerMap]\nLayerName0=TOP\nPCBLayer0=MidLayer2\nLayerName1=GND\nPCBLayer1=MidLayer99999\n"
                   "LayerName2=SILK\nPCBLayer2=NoLayer\n");
    ClearShownMessageBoxes();
    TTestDriver driver;
    driver.QueueFileDialog({ini});
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        f.Choose("TreeList_Files", board_->FileName);
        f.Click("Button_Ok");
    });
    Popup(driver, "Load Layer Mapping");
    // Reading stops at the first layer that is not known. Entry 0 has been applied and stays, GND
    // keeps Internal Plane 1, and SILK keeps Top Overlay because entry 2 is never reached,
    // although its NoLayer would be valid.
    EXPECT_EQ(LayerOf(board_->LayerMap, "TOP"), L("Mid Layer 2"));
    EXPECT_EQ(LayerOf(board_->LayerMap, "GND"), L("Internal Plane 1"));
    EXPECT_EQ(LayerOf(board_->LayerMap, "SILK"), L("Top Overlay"));
    // The grid is refreshed even after a partial read, so it shows what the map now holds.
    EXPECT_EQ(Row("TOP")->Values(frame_->Col_MappingPCBLayer), "Mid Layer 2");
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].request.text,
              "The layer mapping could not be read completely from " + ini + ".");

    // Saving where no file can be made says so too.
    ClearShownMessageBoxes();
    TStringList one;
    one.AddObject(board_->FileName, board_.get());
    // The folders in this path do not exist and saving must not create them, so the write fails
    // and has to be reported with the full path.
    driver.QueueFileDialog({work_ + "no/such/folder/map.Ini"});
    frame_->SaveLayerMappingOf(one);
    EXPECT_FALSE(Exists(work_ + "no/such/folder/map.Ini"));
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].request.text,
              "The layer mapping could not be saved to " + work_ + "no/such/folder/map.Ini.");
    ClearShownMessageBoxes();
}

}  // namespace
