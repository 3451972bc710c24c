// The CADSTAR wizard's layer-mapping and output-structure pages: the grid of
// each PCB archive's stacked layers, the menu that sets, loads and saves
// them, and the projects the analysed files are grouped into, rearranged by
// dragging.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "CorbelTestSupport.h"
#include "CsImporterController.h"
#include "CsLayerMap.h"
#include "CsLayerMappingFrame.h"
#include "CsOutputLibraryFrame.h"
#include "CsWizardForm.h"
#include "RT_PCB.h"
#include "SelectFilesForm.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "XPExtEdits.h"
#include "dxDBGrid.h"
#include "dxTL.h"

namespace {

using namespace corbeltest;
namespace fs = std::filesystem;

// Drives the wizard's layer-mapping and output-structure frames through their grids, menus and
// dialogs, then checks the records and files behind them. ShowMapping builds the form, lists and
// analyses the archives and hands them to the mapping frame; the helpers that read rows or open
// the menu work on that frame, so it must run first. Answers to a popup, chooser or file dialog
// are queued on the test driver before the click that opens it. The last two tests leave the
// shared form alone: one drags files between projects on a form of its own, the other calls a
// mapping object directly through its interfaces.
class CorbelWizardPages : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        StartHost();
        StartCorbelObjectManager();
    }
    void TearDown() override {
        // Destroys the form while the object manager it was created under still runs. frame_
        // points into the form and must not be used after this.
        form_.reset();
        StopCorbelObjectManager();
        CorbelInstall::TearDown();
    }
    // The archives listed and analysed, shown on the mapping page.
    void ShowMapping(const std::vector<std::string>& archives) {
        form_.reset(CreateCadstarWizardForm(1));
        TStringList files;
        for (const std::string& a : archives) {
            // The design list is tried first, and an archive it refuses is offered to the library
            // list. A failed assertion leaves just this helper, so frame_ stays null and the test
            // itself goes on.
            ASSERT_TRUE(form_->AddDesignFile(a) || form_->AddLibraryFile(a)) << a;
            TCsFile* file = form_->FindFile(a);
            file->Analyze(nullptr);
            files.AddObject(a, file);
        }
        frame_ = form_->fLayerMappingFrame;
        frame_->LoadFromFiles(files);
    }
    // "[path]" for a group row, "name|type|layer" for a layer row.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // The walk passes through groups and their layers alike, in display order. A row counts as
        // a group when it has children, so a group without layers would come out as a layer row.
        for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext())
            rows.push_back(n->HasChildren() ? "[" + std::string(n->Values(frame_->Col_MappingFilePath)) + "]"
                                            : std::string(n->Values(frame_->Col_MappingLayerName)) + "|" +
                                                  std::string(n->Values(frame_->Col_MappingLayerType)) + "|" +
                                                  std::string(n->Values(frame_->Col_MappingPCBLayer)));
        return rows;
    }
    // Layer rows carry the path of their archive too, which tells the "Top" of one archive from
    // the "Top" of another. When nothing matches, the failure is recorded and null returned, which
    // SelectOnly must not be given.
    TdxTreeListNode* Row(const std::string& path, const std::string& layer) {
        for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext())
            if (!n->HasChildren() && n->Values(frame_->Col_MappingFilePath) == path &&
                n->Values(frame_->Col_MappingLayerName) == layer)
                return n;
        ADD_FAILURE() << "no row " << layer << " of " << path;
        return nullptr;
    }
    void SelectOnly(const std::vector<TdxTreeListNode*>& rows) {
        // Clears group rows as well as layer rows, so a selection left by an earlier step cannot
        // widen the next menu command.
        for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext()) n->SetSelected(false);
        for (TdxTreeListNode* n : rows) n->SetSelected(true);
    }
    void Menu(TTestDriver& driver, const std::string& path) {
        // The choice has to be waiting before the click, because the click is what opens the menu.
        driver.QueuePopupChoice(path);
        frame_->Btn_PopupMenu->Click();
    }
    // The host layer the archive's layer of that name now has.
    uint32_t HostLayer(const std::string& path, const std::string& name) {
        auto* file = dynamic_cast<TLayerMapFile*>(form_->FindFile(path));
        TLayerMapping* m = file ? file->LayerMap.FindMappingObject(name) : nullptr;
        auto* mapping = dynamic_cast<TCsLayerMapping*>(m);
        // Zero is the value of an unmapped layer, so a missing file, mapping or record answers all
        // ones instead. A check for zero therefore cannot pass because the name was not found.
        return mapping && mapping->Record ? mapping->Record->HostLayer : 0xFFFFFFFFu;
    }
    // A chooser run that ticks the given rows and presses OK.
    void Choose(TTestDriver& driver, std::vector<std::string> paths) {
        // The script runs after Choose has returned, when the menu command opens the chooser, so
        // the paths are captured by value. Rows not in the list are unticked, which makes the
        // result independent of what the chooser ticks at first.
        driver.QueueModal("TSelectFilesForm", [paths](TFormDriver& f) {
            auto* form = dynamic_cast<TSelectFilesForm*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (TdxTreeListNode* n = form->Grid_Files->TopNode(); n; n = n->GetNext())
                n->SetSelected(std::find(paths.begin(), paths.end(), std::string(n->Strings(0))) != paths.end());
            f.Click("Button_Ok");
        });
    }

    std::unique_ptr<TImporterWizardFormCadstar> form_;
    // Borrowed from form_, which owns it; null until ShowMapping has succeeded.
    TCsLayerMappingFrame* frame_ = nullptr;
};

TEST_F(CorbelWizardPages, TheMappingGridSetsSavesAndLoadsTheHostLayersOfEachArchive) {
    const std::string four = WorkCopy(Fixture("layout_components_nets.cpa"), "four.cpa");
    const std::string five = WorkCopy(Fixture("layout_four_layers.cpa"), "five.cpa");
    ShowMapping({four, five});
    const std::string noLayer = LayerToString(TV7_Layer());
    // A group per archive path; under it the layers in stack order with their types.
    const std::vector<std::string> rows = Rows();
    // Two group rows, four layers of one archive and five of the other: 2 + 4 + 5 = 11.
    ASSERT_EQ(rows.size(), 11u);
    const size_t at = std::find(rows.begin(), rows.end(), "[" + five + "]") - rows.begin();
    // Guards the indexing below: the group row and its five layers take at to at + 5.
    ASSERT_LE(at + 6, rows.size());
    // The four-layer archive shows its four stacked layers.
    const auto fourAt = std::find(rows.begin(), rows.end(), "[" + four + "]");
    ASSERT_NE(fourAt, rows.end());
    // Counts the rows between this group and the next one, or the end of the list, so the check
    // holds whichever archive comes first.
    EXPECT_EQ(std::find_if(fourAt + 1, rows.end(), [](const std::string& r) { return r[0] == '['; }) - fourAt - 1, 4);
    // Drops the last field, the host layer: "Top|Electrical|x" becomes "Top|Electrical". The names
    // and types can then be checked without fixing which host layer is proposed.
    auto kind = [&](size_t i) { return rows[i].substr(0, rows[i].rfind('|')); };
    EXPECT_EQ(kind(at + 1), "Top|Electrical");
    EXPECT_EQ(kind(at + 2), "Plane1|Power Plane");
    EXPECT_EQ(kind(at + 3), "Plane2|Power Plane");
    EXPECT_EQ(kind(at + 4), "Bottom|Electrical");
    EXPECT_EQ(kind(at + 5), "Silk|Non-Electrical (Silkscreen)");
    for (const std::string& r : rows) EXPECT_EQ(r.find("|" + noLayer), std::string::npos) << r;
    EXPECT_EQ(frame_->Label_UnmappedLayers->Caption(), "All layers are mapped.");

    TTestDriver driver;
    // Kept to show after the load that a layer the saved map does not name still has its first
    // host layer.
    const std::string planeBefore = std::to_string(HostLayer(five, "Plane1"));
    const struct {
        std::vector<std::string> layers;
        // The label counts over the whole grid, not over the edit: Top is already unmapped when
        // the second case sets Top and Plane, so the count goes from 1 to 2, not to 3.
        const char* label;
    } unmapping[] = {{{"Top"}, "1 layer is not mapped."}, {{"Top", "Plane"}, "2 layers are not mapped."}};
    for (const auto& u : unmapping) {
        std::vector<TdxTreeListNode*> selected;
        for (const std::string& l : u.layers) selected.push_back(Row(four, l));
        SelectOnly(selected);
        Menu(driver, "Set Selection To .../Other Layers/" + noLayer);
        EXPECT_EQ(frame_->Label_UnmappedLayers->Caption(), u.label);
    }
    // The edit went to the layer records; the other archive kept its layers.
    EXPECT_EQ(HostLayer(four, "Top"), 0u);
    // Both archives have a layer called Top, so this would fail if the edit went by layer name
    // alone.
    EXPECT_NE(HostLayer(five, "Top"), 0u);
    // Invert Selection toggles every layer row and never a group row.
    Menu(driver, "Invert Selection");
    int selected = 0;
    for (TdxTreeListNode* n = frame_->Grid_Mapping->TopNode(); n; n = n->GetNext()) {
        if (n->HasChildren()) EXPECT_FALSE(n->Selected());
        else selected += n->Selected();
    }
    // Of the 4 + 5 = 9 layer rows, Top and Plane of the first archive were still selected from the
    // last edit; inverting leaves 9 - 2 = 7.
    EXPECT_EQ(selected, 7);

    // Save with two archives ticked writes nothing; with one, its map.
    const std::string ini = work_ + "four.Ini";
    // No file dialog is queued for this run, as the command is expected to end without writing
    // once two archives are ticked.
    Choose(driver, {four, five});
    Menu(driver, "Save Layer Mapping");
    EXPECT_FALSE(Exists(ini));
    Choose(driver, {four});
    driver.QueueFileDialog({ini});
    Menu(driver, "Save Layer Mapping");
    const std::string saved = ReadFile(ini);
    EXPECT_TRUE(Contains(saved, "[LayerMap]")) << saved;
    // Entries are numbered from zero without a gap, so the four layers take 0 to 3 and a
    // LayerName4 key must not appear.
    for (int n = 0; n < 4; ++n)
        for (const char* key : {"LayerName", "PCBLayer"})
            EXPECT_TRUE(Contains(saved, key + std::to_string(n) + "=")) << saved;
    EXPECT_FALSE(Contains(saved, "LayerName4=")) << saved;
    // Top and Plane were unmapped above and are written as NoLayer, in stack order. Either line
    // ending is accepted.
    EXPECT_TRUE(Contains(saved, "LayerName0=Top\r\nPCBLayer0=NoLayer\r\nLayerName1=Plane\r\nPCBLayer1=NoLayer\r\n") ||
                Contains(saved, "LayerName0=Top\nPCBLayer0=NoLayer\nLayerName1=Plane\nPCBLayer1=NoLayer\n"))
        << saved;

    // Loaded into the other archive it changes only the layers of the same names.
    Choose(driver, {five});
    driver.QueueFileDialog({ini});
    Menu(driver, "Load Layer Mapping");
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(HostLayer(five, "Top"), 0u);
    // The saved map names "Plane" but this archive has "Plane1", so a match on part of a name
    // would show up here.
    EXPECT_EQ(std::to_string(HostLayer(five, "Plane1")), planeBefore);
    // Top and Plane of the first archive, unmapped earlier, plus Top of the second, unmapped by
    // the load.
    EXPECT_EQ(frame_->Label_UnmappedLayers->Caption(), "3 layers are not mapped.");
    // A cancelled chooser loads nothing.
    driver.QueueFileDialog({ini});
    driver.QueueModalResult("TSelectFilesForm", mrCancel);
    Menu(driver, "Load Layer Mapping");
    EXPECT_EQ(frame_->Label_UnmappedLayers->Caption(), "3 layers are not mapped.");
}

TEST_F(CorbelWizardPages, AStackEntryWithoutALayerRecordGetsNoRow) {
    std::string text = ReadFile(Fixture("layout_four_layers.cpa"));
    const std::string stack = "(LAYERSTACK L1 L2 L3 L4 L5)";
    // Without this guard a changed fixture would make the replace below throw out_of_range, as it
    // would start at npos.
    ASSERT_NE(text.find(stack), std::string::npos);
    // L1 and L2 have layer records and L9 has none; L3 to L5 keep their records but leave the
    // stack. The three rows expected are the group, Top and Plane1, so a row needs both a stack
    // entry and a record.
    text.replace(text.find(stack), stack.size(), "(LAYERSTACK L1 L9 L2)");
    const std::string path = work_ + "gap.cpa";
    WriteFile(path, text);
    ShowMapping({path});
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The bar is part of the comparison, so the whole name has to match and not just its start.
    EXPECT_EQ(rows[1].substr(0, 4), "Top|");
    EXPECT_EQ(rows[2].substr(0, 7), "Plane1|");
}

TEST_F(CorbelWizardPages, TheOutputStructureGroupsTheFilesAndDragsMoveOrCopyThem) {
    // The layout and the schematic are copied under one base name, board, because that name is
    // what puts them into the same project.
    const std::string lib = WorkCopy(Fixture("parts.lib")), layout = WorkCopy(Fixture("layout_dimensions.cpa"), "board.cpa");
    const std::string sch = WorkCopy(Fixture("sch_design.csa"), "board.csa");
    auto form = std::unique_ptr<TImporterWizardFormCadstar>(CreateCadstarWizardForm(0));
    ASSERT_TRUE(form->AddLibraryFile(lib));
    ASSERT_TRUE(form->AddDesignFile(layout));
    ASSERT_TRUE(form->AddDesignFile(sch));
    TCsOutputLibraryFrame& frame = *form->Frame_OutputLibrary;
    TTestDriver driver;
    std::vector<std::string> trees;
    std::string folder;
    // Lists a project's file names, each followed by a space, or gives an empty string when there
    // is no such project. It reads the project objects rather than the grid, so it shows whether a
    // drag reached the data.
    auto files = [&](const char* project) {
        const int at = frame.Projects->IndexOfProject(project);
        std::string list;
        if (at >= 0)
            for (int i = 0; i < frame.Projects->GetProject(at)->GetFileCount(); ++i)
                list += std::string(fs::path(std::string(frame.Projects->GetProject(at)->GetFile(i)->FileName)).filename()) + " ";
        return list;
    };
    std::vector<std::string> held;
    driver.QueueModal("", [&](TFormDriver& f) {
        // The guard bounds the walk: if the page is never reached, the script goes on and the
        // later comparisons fail instead of the test hanging.
        for (int guard = 0; guard < 8 && f.Text("CaptionLabel") != "Output Projects"; ++guard) f.Step();
        folder = f.Text("Frame_OutputLibrary.DirEdit_IntLib");
        trees.push_back(f.Command("nodes", "Grid_IntLib"));
        // Ctrl held: the layout is copied into the libraries project.
        quorintest::DragNode(frame.Grid_IntLib, layout, "Libraries.PrjPcb", true);
        held.push_back(files("Libraries.PrjPcb") + "/ " + files("board.PrjPcb"));
        // A project that holds the file already refuses it.
        quorintest::DragNode(frame.Grid_IntLib, layout, "board.PrjPcb", false);
        held.push_back(files("Libraries.PrjPcb") + "/ " + files("board.PrjPcb"));
        // Without Ctrl the parts library moves.
        quorintest::DragNode(frame.Grid_IntLib, lib, "board.PrjPcb", false);
        held.push_back(files("Libraries.PrjPcb") + "/ " + files("board.PrjPcb"));
        trees.push_back(f.Command("nodes", "Grid_IntLib"));
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // All libraries in one project; the layout and schematic of one name in another.
    ASSERT_EQ(trees.size(), 2u);
    // Projects by name, files by path, each with the documents it makes.
    EXPECT_EQ(trees[0], "board.PrjPcb\n" + layout + "\nboard.PcbDoc\n" + sch +
                            "\nMain_Top.SchDoc\nIO.SchDoc\nRepeated id.SchDoc\nLibraries.PrjPcb\n" + lib + "\nparts.SchLib\n")
        << trees[0];
    EXPECT_EQ(folder, work_);
    // Each entry reads "libraries / board". The second equals the first because the refused drag
    // changes neither project; in the third parts.lib has left the left side and joined the right.
    EXPECT_EQ(held, (std::vector<std::string>{"board.cpa parts.lib / board.cpa board.csa ",
                                              "board.cpa parts.lib / board.cpa board.csa ",
                                              "board.cpa / board.cpa board.csa parts.lib "}));
    // Equal first and last positions mean the path is not listed twice, as it would be had the
    // drag copied the library.
    EXPECT_EQ(trees[1].find(lib), trees[1].rfind(lib)) << trees[1];

    // Files of two folders propose none; an empty or missing folder holds Next back.
    fs::create_directories(work_ + "other");
    const std::string elsewhere = WorkCopy(Fixture("layout_dimensions.cpa"), "other/far.cpa");
    TStringList libraries, designs;
    libraries.AddObject(lib, form->FindFile(lib));
    // The file has to be listed in the form first, since FindFile below supplies the object paired
    // with its path.
    ASSERT_TRUE(form->AddDesignFile(elsewhere));
    designs.AddObject(elsewhere, form->FindFile(elsewhere));
    // Hands the frame a library from the work folder and a design from the folder "other", so
    // there is no common folder to propose.
    frame.SetFiles(libraries, designs);
    EXPECT_EQ(std::string(frame.DirEdit_IntLib->Text()), "");
    EXPECT_FALSE(frame.IsOutputDirectoryValid());
    frame.DirEdit_IntLib->SetText(work_ + "missing");
    EXPECT_FALSE(frame.IsOutputDirectoryValid());
    frame.DirEdit_IntLib->SetText(work_ + "other");
    EXPECT_TRUE(frame.IsOutputDirectoryValid());
}

TEST_F(CorbelWizardPages, AMappingAnswersTheSourceLayerInterfaceWithItsRecord) {
    TCsLayer silk;
    silk.Name = "Silk";
    silk.LayerType = 8;  // non-electrical
    // With layer type 8 this subtype gives the text "Non-Electrical (Silkscreen)" expected below.
    silk.SubType = 3;
    silk.HostLayer = 5;
    const struct {
        TCsLayer* record;
        const char* name;
        const char* type;
        int32_t layer;
    } cases[] = {{&silk, "Silk", "Non-Electrical (Silkscreen)", 5}, {nullptr, "", "", 0}};
    for (const auto& k : cases) {
        TCsLayerMapping mapping;
        mapping.Record = k.record;
        ILayerMapping* plain = &mapping;
        // Declared after the mapping, so the reference is given up before the mapping on the stack
        // is destroyed.
        ComPtr<ICsSourceLayerMapping> source;
        ASSERT_EQ(plain->QueryInterface(ICsSourceLayerMapping::IID, source.put_void()), S_OK);
        WideString name, type;
        // Starts at a value neither case expects, so a getter that succeeds without writing is
        // noticed, even where the answer is 0.
        int32_t layer = -1;
        EXPECT_EQ(source->GetName(name), S_OK);
        EXPECT_EQ(source->GetLayerTypeText(type), S_OK);
        EXPECT_EQ(source->GetLayer(layer), S_OK);
        EXPECT_EQ(WideToAnsiString(name), k.name);
        EXPECT_EQ(WideToAnsiString(type), k.type);
        EXPECT_EQ(layer, k.layer);
        // Setting goes to the record; without one it is ignored.
        EXPECT_EQ(source->SetLayer(7), S_OK);
        EXPECT_EQ(source->GetLayer(layer), S_OK);
        // Reads the layer back through the getter: 7 replaces 5 where there is a record, and
        // without one the answer stays 0.
        EXPECT_EQ(layer, k.record ? 7 : 0);
        // Both interfaces lead back to one object.
        ComPtr<ILayerMapping> back;
        ASSERT_EQ(source->QueryInterface(ILayerMapping::IID, back.put_void()), S_OK);
        EXPECT_EQ(back.get(), plain);
    }
}

}  // namespace
