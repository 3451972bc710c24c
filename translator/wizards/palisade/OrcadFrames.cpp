/*
 * Builds the OrCAD wizard's layer mapping grid, its option frames and its file chooser. In the
 * grid each layer row points at a mapping inside a file's LayerMap, so edits, menu commands and
 * loaded settings go straight into the files that are imported later. After a change the cell text
 * must match the mapping, because the count of unmapped layers is read from the cells, and Changed
 * then updates the label and tells the listeners. The option frames copy an option object to their
 * controls and back; PreferencesToControls has to run first.
 */
#include "OrcadFrames.h"

#include <memory>

#include "CommonDialogs.h"
#include "IniFiles.h"
#include "Menus.h"
#include "OrcadDocIcons.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadLayerMap.h"
#include "RT_PCB.h"
#include "SelectFilesForm.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPGroups.h"
#include "dxTL.h"

// ---------------------------------------------------------------------------
// Control makers

namespace orcadui {

TdxTreeList* Tree(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> columns,
                  bool multiSelect) {
    return wizardui::Tree(owner, parent, name, columns, multiSelect, OrcadDocIconImages());
}

void SetFileIcon(TdxTreeListNode* node, const AnsiString& path) {
    // The same index serves both states, so the icon does not change when the row is selected; a
    // kind that was never registered gives -1.
    const int index = DocIconIndex(DocKindOfPath(path));
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

// Shortens by whole folders. Counting characters for width 20, "C:\Work\Boards\Main\a.max" (25)
// keeps its first folder and tries parts from the end: "C:\...\Main\a.max" is 17 and fits, adding
// "Boards\" makes 24 and does not. At width 10 even "C:\...\a.max" (12) is too wide, so "...a.max"
// is returned, whether or not that fits.
AnsiString ShortenPath(const AnsiString& path, int width, const std::function<int(const AnsiString&)>& measure) {
    if (measure(path) <= width) return path;
    std::vector<AnsiString> parts;
    size_t start = 0;
    // Each part keeps its closing separator, so joining parts gives back the path as written, with
    // either kind of slash.
    for (size_t at; (at = path.find_first_of("/\\", start)) != AnsiString::npos; start = at + 1)
        parts.push_back(path.substr(start, at - start + 1));
    // Whatever follows the last separator is added even when empty, so parts has at least one
    // element and front and back may be used.
    parts.push_back(path.substr(start));
    const AnsiString bare = "..." + parts.back();
    if (parts.size() == 1) return bare;
    const AnsiString head = parts.front();
    // The separator is taken from the first part, so the gap matches the style of the path: "...\"
    // or ".../".
    const AnsiString gap = AnsiString("...") + head.back();
    AnsiString tail = parts.back();
    // Whole trailing parts, as many as fit behind the first folder.
    for (size_t i = parts.size() - 1; i-- > 1;) {
        // Index 0 is left out of the walk, since head already stands for it. The walk stops at the
        // first part that does not fit, so the kept tail has no holes.
        if (measure(head + gap + parts[i] + tail) > width) break;
        tail = parts[i] + tail;
    }
    const AnsiString withHead = head + gap + tail;
    return measure(withHead) <= width ? withHead : bare;
}

void ShortenPathCells(TdxTreeList* tree, TdxTreeListColumn* column, bool groupRowsOnly) {
    tree->OnCustomDrawCell = [column, groupRowsOnly](void*, TdxTreeListCustomDraw& draw) {
        // Other columns are drawn unchanged, and with groupRowsOnly so are the layer rows, whose
        // first column holds a layer name and not a path.
        if (draw.Column != column || !draw.Canvas || (groupRowsOnly && draw.Node->Level() != 0)) return;
        TCanvas* canvas = draw.Canvas;
        // The shortening is done at drawing time for the current column width, less 4 pixels,
        // while the node keeps the full path for the hints and for ChooseFiles.
        draw.Text = ShortenPath(draw.Text, draw.Rect.Width() - 4, [canvas](const AnsiString& t) { return canvas->TextWidth(t); });
    };
}

}  // namespace orcadui

using namespace orcadui;

namespace {

TV7_Layer ParseLayer(const AnsiString& name) {
    try {
        return StringToLayer(name);
    } catch (...) {
        // A text that is no layer name, such as an empty cell, is read as the default layer
        // instead of raising in the middle of an edit or a count.
        return TV7_Layer();
    }
}

TOrcadLayerMapping* MappingOf(TdxTreeListNode* node) {
    // Layer rows sit at level 1 and carry the pointer that Fill stored; a file's row gives
    // nullptr. The mapping belongs to the file's LayerMap, so the pointer holds no longer than
    // that does.
    return node && node->Level() == 1 ? static_cast<TOrcadLayerMapping*>(node->Data()) : nullptr;
}

}  // namespace

std::vector<int32_t> MappableLayers() {
    // The default layer comes first, so that a mapping can also be set back to it from the pick
    // list or the menu.
    std::vector<int32_t> layers{LayerValue(TV7_Layer())};
    for (int legacy = eTopLayer; legacy <= eViaHoleLayer; ++legacy) {
        const TV7_Layer layer = LegacyLayerToLayer(static_cast<uint8_t>(legacy));
        const auto kind = static_cast<uint8_t>(GetLayerKind(layer));
        // Leaves out kind 0 and kinds 16 to 26, both ends included: a layer of kind 15 or 27 is
        // offered, one of kind 16 or 26 is not.
        if (kind == 0 || (kind >= 16 && kind <= 26)) continue;
        layers.push_back(LayerValue(layer));
    }
    return layers;
}

// ---------------------------------------------------------------------------
// Layer mapping

TLayerMappingFrameOrcad::TLayerMappingFrameOrcad(TComponent* owner) : TPanel(owner) {
    SetName("Frame_LayerMapping");
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetParentColor(true);
    // Duplicates are ignored in a sorted list only, so both settings are needed for a file named
    // twice to appear once.
    pcbFiles_.SetSorted(true);
    pcbFiles_.SetDuplicates(dupIgnore);

    auto* bottom = new TPanel(owner);
    bottom->SetName("Panel_MappingButtons");
    bottom->SetParent(this);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(34);
    bottom->SetBevelOuter(bvNone);
    bottom->SetShowCaption(false);
    bottom->SetParentColor(true);
    Label_Unmapped = Label(owner, bottom, "Label_Unmapped", "All layers are mapped.", 4, 10, 300);
    Button_Menu = Button(owner, bottom, "Button_Menu", "Menu ...", 360, 5);
    Grid_Mapping = Tree(owner, this, "Grid_Mapping", {"Orcad Layer Name", "Orcad Layer Type", "Quorin Designer Layer"}, true);
    Grid_Mapping->SetAlign(alClient);
    Grid_Mapping->SetReadOnly(false);
    // Editing is switched on for the whole grid and then taken back for the first two columns,
    // which leaves the layer column as the one that can be changed.
    Grid_Mapping->SetOptions(TdxTreeListOptions(Grid_Mapping->Options()).Include(aoEditing));
    Col_LayerName = Grid_Mapping->Columns(0);
    Col_LayerType = Grid_Mapping->Columns(1);
    Col_PCBLayer = Grid_Mapping->Columns(2);
    Col_LayerName->SetReadOnly(true);
    Col_LayerType->SetReadOnly(true);
    Col_PCBLayer->SetEditorKind(ekPickList);
    ShortenPathCells(Grid_Mapping, Col_LayerName, true);
    // Group rows (a file) are walked, never selected.
    Grid_Mapping->OnCanNodeSelected = [](void*, TdxTreeListNode* node, bool& allow) { allow = node->Level() == 1; };
    // A file's row has no mapping behind it, so editing is refused there as well.
    Grid_Mapping->OnEditing = [](void*, TdxTreeListNode* node, bool& allow) { allow = node->Level() == 1; };
    Grid_Mapping->OnEdited = [this](void*, TdxTreeListNode* node) { RowEdited(node); };
    Grid_Mapping->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        TdxTreeListNode* node = Grid_Mapping->GetNodeAt(x, y);
        // A layer row shows the hint of its file, so the full path can be read although the file's
        // own cell may be drawn shortened. Away from any row the hint is emptied.
        if (node && node->Level() == 1) node = node->Parent();
        hintPoint_ = TPoint{x, y};
        Grid_Mapping->SetHint(node ? node->Values(Col_LayerName) : AnsiString());
    };

    Menu_Mapping = new TPopupMenu(owner);
    Menu_Mapping->SetName("Menu_Mapping");
    // Adds an entry under the given parent and returns it, so that a submenu can be filled later;
    // submenu titles pass nullptr as they have no action.
    auto item = [&](TMenuItem* parent, const AnsiString& caption, TNotifyEvent click) {
        auto* entry = new TMenuItem(owner);
        entry->SetCaption(caption);
        entry->OnClick = std::move(click);
        parent->Add(entry);
        return entry;
    };
    item(Menu_Mapping->Items(), "Invert Selection", [this](void*) { InvertSelection(); });
    TMenuItem* setTo = item(Menu_Mapping->Items(), "Set Selection To ...", nullptr);
    TMenuItem* kinds[4];
    // The order of these captions must match the choice of kinds[0] to kinds[3] below.
    int k = 0;
    for (const char* caption : {"Signal Layers", "Plane Layers", "Mechanical Layers", "Other Layers"})
        kinds[k++] = item(setTo, caption, nullptr);
    item(Menu_Mapping->Items(), "Load Layer Mapping", [this](void*) { LoadMapping(); });
    item(Menu_Mapping->Items(), "Save Layer Mapping", [this](void*) { SaveMapping(); });
    // One list feeds both the pick list and the submenus, so the two ways of choosing a layer
    // offer the same ones.
    for (int32_t value : MappableLayers()) {
        const TV7_Layer layer = LayerFromInteger(value);
        const AnsiString name = LayerToString(layer);
        Col_PCBLayer->PickItems()->Add(name);
        // The first test that holds decides; a layer that is neither signal, plane nor mechanical
        // goes under "Other Layers".
        TMenuItem* under = IsSignalLayer(layer)          ? kinds[0]
                           : IsInternalPlaneLayer(layer) ? kinds[1]
                           : IsMechanicalLayer(layer)    ? kinds[2]
                                                         : kinds[3];
        // The value is captured by copy, because the loop variable is gone by the time the entry
        // is clicked.
        item(under, name, [this, value](void*) { SetSelectionTo(value); });
    }
    Button_Menu->OnClick = [this](void*) { wizardui::PopupBelow(Menu_Mapping, Button_Menu); };
}

void TLayerMappingFrameOrcad::LoadFiles(const TStrings& files) {
    pcbFiles_.Clear();
    for (int i = 0; i < files.Count(); ++i) {
        // The objects of the given list must be TOrcadFile or null, as the cast is not checked.
        auto* file = static_cast<TOrcadFile*>(files.Objects(i));
        // This filter is what allows the later casts to TOrcadPCBFile: Capture files have no
        // LayerMap and must not get into pcbFiles_.
        if (file && (file->Kind == cOrcadKindMAX || file->Kind == cOrcadKindLLB)) pcbFiles_.AddObject(files.Strings(i), file);
    }
    Fill();
}

void TLayerMappingFrameOrcad::Fill() {
    Grid_Mapping->BeginUpdate();
    // The old rows are dropped and built anew from the files, so whatever changed in a LayerMap
    // outside the grid shows after this.
    Grid_Mapping->ClearNodes();
    for (int i = 0; i < pcbFiles_.Count(); ++i) {
        auto* file = static_cast<TOrcadPCBFile*>(pcbFiles_.Objects(i));
        TdxTreeListNode* group = Grid_Mapping->Add();
        group->SetValues(Col_LayerName, pcbFiles_.Strings(i));
        SetFileIcon(group, pcbFiles_.Strings(i));
        for (int m = 0; m < file->LayerMap.Count(); ++m) {
            // An entry of another mapping class gets no row, as the row's pointer is later cast to
            // TOrcadLayerMapping without a check.
            auto* mapping = dynamic_cast<TOrcadLayerMapping*>(file->LayerMap.GetMappingObject(m));
            if (!mapping) continue;
            TdxTreeListNode* row = group->AddChild();
            row->SetValues(Col_LayerName, mapping->Name);
            row->SetValues(Col_LayerType, OrcadLayerTypeName(mapping->OrcadLayerType));
            row->SetValues(Col_PCBLayer, LayerToString(mapping->Layer));
            // Ties the row to its mapping; without this pointer an edit would change the cell but
            // not the file.
            row->SetData(mapping);
        }
    }
    Grid_Mapping->FullExpand();
    Grid_Mapping->EndUpdate();
    if (TdxTreeListNode* first = Grid_Mapping->TopNode()) Grid_Mapping->SetFocusedNode(first);
    // Runs for an empty grid too, so the label and the listeners do not keep the state of earlier
    // files.
    Changed();
}

int TLayerMappingFrameOrcad::UnmappedCount() const {
    int count = 0;
    // The walk also meets the files' rows, which the level test leaves out. It reads the cell
    // texts and not the mappings, so code that sets a layer must write the cell too.
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (n->Level() == 1 && IsNoLayer(ParseLayer(n->Values(Col_PCBLayer)))) ++count;
    return count;
}

void TLayerMappingFrameOrcad::Changed() {
    // The caption has three forms: 0 gives "All layers are mapped.", 1 the singular, and 5 "5
    // layers are not mapped."
    const int unmapped = UnmappedCount();
    Label_Unmapped->SetCaption(unmapped == 0   ? AnsiString("All layers are mapped.")
                               : unmapped == 1 ? AnsiString("1 layer is not mapped.")
                                               : IntToStr(unmapped) + " layers are not mapped.");
    for (IOrcadMappingListener* listener : listeners_) listener->MappingChanged();
}

void TLayerMappingFrameOrcad::RowEdited(TdxTreeListNode* node) {
    if (TOrcadLayerMapping* mapping = MappingOf(node)) {
        const TV7_Layer layer = ParseLayer(node->Values(Col_PCBLayer));
        // The cell already holds the new text, so the mapping alone is brought in line with it; a
        // text that cannot be read sets the default layer.
        mapping->SetLayer(LayerValue(layer));
    }
    Changed();
}

void TLayerMappingFrameOrcad::SetSelectionTo(int32_t value) {
    if (Grid_Mapping->SelectedCount() == 0) return;
    const AnsiString name = LayerToString(LayerFromInteger(value));
    for (int i = 0; i < Grid_Mapping->SelectedCount(); ++i) {
        TdxTreeListNode* node = Grid_Mapping->SelectedNodes(i);
        if (TOrcadLayerMapping* mapping = MappingOf(node)) {
            // Mapping and cell are changed together, since the count in Changed reads the cell.
            mapping->SetLayer(value);
            node->SetValues(Col_PCBLayer, name);
        }
    }
    // Called once after the loop, so the listeners are told once however many rows were selected.
    Changed();
}

void TLayerMappingFrameOrcad::InvertSelection() {
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (n->Level() == 1) n->SetSelected(!n->Selected());
}

void TLayerMappingFrameOrcad::LoadMapping() {
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Load Configuration");
    dialog.SetDefaultExt("*.Ini");
    dialog.SetFilter("Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*");
    dialog.SetOptions(TOpenOptions{ofFileMustExist});
    if (!dialog.Execute()) return;
    TStringList chosen;
    // Cancelling here or in the dialog before it leaves the mappings untouched, as nothing has
    // been read yet.
    if (!ChooseFiles("Choose Files to Override Layer Mapping", pcbFiles_, true, chosen)) return;
    TMemIniFile ini(dialog.FileName());
    // The one settings file is applied to each chosen file. The cast relies on ChooseFiles handing
    // back the objects held in pcbFiles_.
    for (int i = 0; i < chosen.Count(); ++i) static_cast<TOrcadPCBFile*>(chosen.Objects(i))->LayerMap.LoadFromIni(ini);
    // The rows still show the layers from before the load, so the grid is filled again.
    Fill();
}

void TLayerMappingFrameOrcad::SaveMapping() {
    TStringList chosen;
    // A settings file holds the map of one file, so the chooser is single-select and any count but
    // 1, such as none when there are no PCB files, ends the command.
    if (!ChooseFiles("Choose File to Save Layer Mapping", pcbFiles_, false, chosen) || chosen.Count() != 1) return;
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Save Configuration");
    dialog.SetDefaultExt("*.Ini");
    dialog.SetFilter("Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*");
    dialog.SetOptions(TOpenOptions{ofOverwritePrompt});
    if (!dialog.Execute()) return;
    TMemIniFile ini(dialog.FileName());
    static_cast<TOrcadPCBFile*>(chosen.Objects(0))->LayerMap.SaveToIni(ini);
    // TMemIniFile keeps its changes in memory; without this call nothing would reach the disk.
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------
// Option frames

namespace {

// Gives the option frames their common look: a borderless panel without caption that fills its
// parent.
void FrameBase(TPanel* frame, TWinControl* parent, const char* name) {
    frame->SetName(name);
    frame->SetParent(parent);
    frame->SetAlign(alClient);
    frame->SetBevelOuter(bvNone);
    frame->SetShowCaption(false);
    frame->SetParentColor(true);
}

}  // namespace

// The controls get the frame's owner as their owner, while the frame and its group box are their
// parents on screen.
TSCHOptionFrame::TSCHOptionFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    FrameBase(this, parent, "Frame_SCHOption");
    TXPGroupBox* group = Group(owner, this, "Group_SCHOptions", "Options", 16, 8, 600, 100);
    CheckBox_ConvertShapes = Check(owner, group, "CheckBox_ConvertShapes",
                                   "Convert Orcad Component Rectangles to Quorin Designer Rectangles", 16, 24, 560);
    Label(owner, group, "Label_ConvertShapes",
          "A rectangle drawn in an Orcad part becomes a rectangle object of the part instead of four lines.", 32, 48,
          540, 32);
}

void TSCHOptionFrame::PreferencesToControls(const TOrcadImporterOption& option) {
    CheckBox_ConvertShapes->SetChecked(option.ConvertOrcadShapes);
}

void TSCHOptionFrame::ControlsToPreferences(TOrcadImporterOption& option) const {
    option.ConvertOrcadShapes = CheckBox_ConvertShapes->Checked();
}

TOutputLibraryOptionFrameOrcad::TOutputLibraryOptionFrameOrcad(TComponent* owner, TWinControl* parent)
    : TPanel(owner) {
    FrameBase(this, parent, "Frame_OutputLibraryOption");
    TXPGroupBox* group = Group(owner, this, "Group_LibraryImport", "Library Import Options", 16, 8, 600, 230);
    Radio_AsProject = new TXPRadioButton(owner);
    Radio_AsProject->SetName("Radio_AsProject");
    Radio_AsProject->SetParent(group);
    Radio_AsProject->SetBounds(16, 24, 560, 17);
    Radio_AsProject->SetCaption("Output Libraries as PCB Project");
    Label(owner, group, "Label_AsProject",
          "The imported libraries are placed in a PCB project of their own; each project lies in its own folder. "
          "Note that each project can only contain 1 Orcad DSN file.",
          32, 44, 540, 44);
    Radio_AsPackage = new TXPRadioButton(owner);
    Radio_AsPackage->SetName("Radio_AsPackage");
    Radio_AsPackage->SetParent(group);
    Radio_AsPackage->SetBounds(16, 96, 560, 17);
    Radio_AsPackage->SetCaption("Output Libraries as Library Packages.");
    Label(owner, group, "Label_AsPackage",
          "The imported libraries are placed in a library package, which can be compiled into an integrated library.",
          32, 116, 540, 32);
    CheckBox_Compile = Check(owner, group, "CheckBox_Compile", "Compile as Integrated Libraries", 32, 156, 400);
}

void TOutputLibraryOptionFrameOrcad::PreferencesToControls(const TOrcadImporterOption& option) {
    // 0 checks the project button and 1 the package button; any other value checks neither, and
    // ControlsToPreferences then stores 1.
    Radio_AsProject->SetChecked(option.GroupOutputLibrary == 0);
    Radio_AsPackage->SetChecked(option.GroupOutputLibrary == 1);
    CheckBox_Compile->SetChecked(option.CompileAsIntLib);
}

void TOutputLibraryOptionFrameOrcad::ControlsToPreferences(TOrcadImporterOption& option) const {
    option.GroupOutputLibrary = Radio_AsProject->Checked() ? 0 : 1;
    // Stored whichever button is checked, so the compile choice survives a switch to project
    // output.
    option.CompileAsIntLib = CheckBox_Compile->Checked();
}

TPlacementOutlineOptionFrame::TPlacementOutlineOptionFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    FrameBase(this, parent, "Frame_PlacementOutlineOption");
    TXPGroupBox* group = Group(owner, this, "Group_PlacementOutline", "Placement Outline Obstacles", 16, 8, 600, 170);
    CheckBox_Convert = Check(owner, group, "CheckBox_ConvertPlacementOutline", "Convert Orcad Placement Outline Obstacles",
                             16, 24, 560);
    Label(owner, group, "Label_LayerCaption", "Quorin Designer Layer:", 32, 54, 150);
    // Made empty; PreferencesToControls fills it together with layers_.
    Combo_Layer = Choice(owner, group, "Combo_PlacementOutlineLayer", {}, 190, 50, 220);
    Label(owner, group, "Label_WidthCaption", "Outline track width:", 32, 84, 150);
    Edit_Width = Edit(owner, group, "Edit_PlacementOutlineWidth", 190, 80, 120);
    Label(owner, group, "Label_PlacementOutline",
          "Placement outline obstacles become tracks of this width on the chosen mechanical or keep-out layer.", 32,
          114, 540, 32);
}

void TPlacementOutlineOptionFrame::PreferencesToControls(const TOrcadImporterOption& option) {
    CheckBox_Convert->SetChecked(option.ConvertPlacementOutline);
    Combo_Layer->Items()->Clear();
    // Cleared along with the combo's items, because an item's index is also its index in layers_.
    layers_.clear();
    // Stays -1, meaning no item is selected, when the option's layer lies outside the range
    // offered below.
    int chosen = -1;
    for (int legacy = eKeepOutLayer; legacy <= eMechanical16; ++legacy) {
        const TV7_Layer layer = LegacyLayerToLayer(static_cast<uint8_t>(legacy));
        if (layer == option.PlacementOutlineLayer) chosen = static_cast<int>(layers_.size());
        Combo_Layer->Items()->Add(LayerToString(layer));
        layers_.push_back(LayerValue(layer));
    }
    Combo_Layer->SetItemIndex(chosen);
    Edit_Width->SetText(option.GetLineWidthText());
}

void TPlacementOutlineOptionFrame::ControlsToPreferences(TOrcadImporterOption& option) const {
    option.ConvertPlacementOutline = CheckBox_Convert->Checked();
    const int index = Combo_Layer->ItemIndex();
    // With nothing selected the option keeps the layer it had, so one that is not in the list
    // survives opening and closing the page.
    if (index >= 0 && index < static_cast<int>(layers_.size())) option.PlacementOutlineLayer = LayerFromInteger(layers_[index]);
    option.SetLineWidthText(Edit_Width->Text());
}

// ---------------------------------------------------------------------------
// File chooser

TChooseFilesFormOrcad::TChooseFilesFormOrcad(TComponent* owner) : TServerDialog(owner) {
    SetName("ChooseFilesFormOrcad");
    SetCaption("Choose Files");
    SetBounds(Left(), Top(), 480, 320);
    auto* buttons = new TPanel(this);
    buttons->SetName("Panel_Buttons");
    buttons->SetParent(this);
    buttons->SetAlign(alBottom);
    buttons->SetHeight(40);
    buttons->SetBevelOuter(bvNone);
    buttons->SetShowCaption(false);
    Button_Ok = Button(this, buttons, "Button_Ok", "&Ok", 280, 8);
    Button_Ok->SetDefault(true);
    Button_Ok->OnClick = [this](void*) { SetModalResult(mrOk); };
    Button_Cancel = Button(this, buttons, "Button_Cancel", "&Cancel", 376, 8);
    Button_Cancel->SetCancel(true);
    Button_Cancel->OnClick = [this](void*) { SetModalResult(mrCancel); };
    Grid_Files = Tree(this, this, "Grid_Files", {"File Paths"}, false);
    Grid_Files->SetAlign(alClient);
    // The chooser's list is flat, so the shortening applies to each row and not just to group
    // rows.
    ShortenPathCells(Grid_Files, Grid_Files->Columns(0), false);
    Grid_Files->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        TdxTreeListNode* node = Grid_Files->GetNodeAt(x, y);
        Grid_Files->SetHint(node ? node->Strings(0) : AnsiString());
    };
}

bool ChooseFiles(const AnsiString& caption, const TStrings& files, bool multiSelect, TStrings& chosen) {
    // Emptied before the form is shown, so a cancelled choice leaves no files from an earlier
    // call.
    chosen.Clear();
    // The form is made without an owner, so this pointer is what frees it on each way out.
    std::unique_ptr<TChooseFilesFormOrcad> form(CreateForm<TChooseFilesFormOrcad>(nullptr));
    form->SetCaption(caption);
    TdxTreeList* grid = form->Grid_Files;
    TdxTreeListOptions options = grid->Options();
    options.Set(aoMultiSelect, multiSelect);
    grid->SetOptions(options);
    FillFileNodes(grid, files, [](const AnsiString& path) { return DocIconIndex(DocKindOfPath(path)); });
    // The first file is selected in advance, so pressing Ok at once chooses it.
    if (TdxTreeListNode* first = grid->TopNode()) {
        grid->SetFocusedNode(first);
        first->SetSelected(true);
    }
    if (form->ShowModal() != mrOk) return false;
    // With no row selected the focused one is taken. An empty file list has neither, so the result
    // can be true with nothing chosen, and callers must allow for that.
    if (grid->SelectedCount() == 0) {
        if (TdxTreeListNode* focused = grid->FocusedNode()) chosen.AddObject(focused->Strings(0), focused->Data());
    } else {
        for (TdxTreeListNode* n = grid->TopNode(); n; n = n->GetNext())
            if (n->Selected()) chosen.AddObject(n->Strings(0), n->Data());
    }
    return true;
}
