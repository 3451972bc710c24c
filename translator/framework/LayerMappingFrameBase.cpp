/*
 * Shows the layer mappings of one or more files as rows of an in-memory table bound to a grid, and
 * lets the user change host layers row by row or for a whole selection. The constructor builds the
 * controls, LoadFromFiles settles the file list, and FillGrid turns that list into records. Bulk
 * changes to the records run inside EditRecords, which silences the bound controls, refreshes the
 * grid and then calls Changed. A record holds its layer as display text, which LayerOfName turns
 * back into a layer, while RecId links a grid node to its record.
 */
#include "LayerMappingFrameBase.h"

#include "CommonDialogs.h"
#include "Menus.h"
#include "RT_PCBProcs.h"
#include "RT_Runtime.h"
#include "WizardControls.h"
#include "dxDBGrid.h"

namespace {

const char* const kMappingFilter = "Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*";

}  // namespace

// Text that StringToLayer rejects gives a default-constructed layer instead of an exception, so
// one odd cell cannot break off a count over all the rows.
TV7_Layer TLayerMappingFrameBase::LayerOfName(const AnsiString& name) {
    try {
        return StringToLayer(name);
    } catch (const Exception&) {
        return TV7_Layer();
    }
}

TLayerMappingFrameBase::TLayerMappingFrameBase(TComponent* owner, const TLayerMappingFrameStyle& style)
    : TFrame(owner), focusWhileInverting_(style.FocusWhileInverting) {
    SetName(style.FrameName);
    SetBounds(0, 0, 500, 319);
    // Duplicates are only checked in a sorted list, so both settings are needed for a path added
    // twice to appear once.
    files_.SetSorted(true);
    files_.SetDuplicates(dupIgnore);

    Label_UnmappedLayers = new TLabel(this);
    Label_UnmappedLayers->SetName("Label_UnmappedLayers");
    Label_UnmappedLayers->SetParent(this);
    Label_UnmappedLayers->SetAlign(alTop);
    Label_UnmappedLayers->SetHeight(24);
    Label_UnmappedLayers->SetAutoSize(false);
    Label_UnmappedLayers->SetLayout(tlCenter);
    if (style.WrapLabel) Label_UnmappedLayers->SetWordWrap(true);
    Label_UnmappedLayers->SetCaption(style.FirstLabelCaption);

    Panel_MappingCommands = wizardui::Sheet(this, this, style.CommandsPanelName, alBottom);
    Panel_MappingCommands->SetHeight(33);
    Btn_PopupMenu = wizardui::Button(this, Panel_MappingCommands, "Btn_PopupMenu", "Menu ...", 0, 6);
    Btn_PopupMenu->OnClick = [this](void*) { Btn_PopupMenuClick(); };

    Panel_MappingGridBorder = wizardui::Sheet(this, this, "Panel_MappingGridBorder", alClient);
    Panel_MappingGridBorder->SetBorderWidth(1);

    MemData_Mapping = new TdxMemData(this);
    MemData_Mapping->SetName("MemData_Mapping");
    auto text = [this](const char* name, int size) {
        // A style size of 0 or less leaves the field at the default size of AddField.
        return size > 0 ? MemData_Mapping->AddField(name, ftString, size) : MemData_Mapping->AddField(name, ftString);
    };
    Field_MappingFilePath = text("MappingFilePath", 300);
    Field_MappingLayerName = text("MappingLayerName", style.NameFieldSize);
    Field_MappingLayerType = text("MappingLayerType", style.TypeFieldSize);
    Field_MappingPCBLayer = text("MappingPCBLayer", style.LayerFieldSize);
    Field_MappingData = MemData_Mapping->AddField("MappingData", ftInteger);
    MemData_Mapping->Open();
    DataSrc_Mapping = new TDataSource(this);
    DataSrc_Mapping->SetName("DataSrc_Mapping");
    DataSrc_Mapping->SetDataSet(MemData_Mapping);

    Grid_Mapping = new TdxDBGrid(this);
    Grid_Mapping->SetName("Grid_Mapping");
    Grid_Mapping->SetParent(Panel_MappingGridBorder);
    Grid_Mapping->SetAlign(alClient);
    if (style.KeyedGrid) {
        Grid_Mapping->SetKeyField("RecId");
        Grid_Mapping->SetShowGroupPanel(true);
    }
    Grid_Mapping->SetOptions(TdxTreeListOptions{aoColumnSizing, aoMultiSelect, aoRowSelect, aoAutoWidth, aoAutoSort,
                                                aoEditing, aoShowButtons, aoShowHeader, aoCaseInsensitive});
    Grid_Mapping->SetShowHint(true);
    auto column = [this](const char* field, const char* name, const char* caption, bool readOnly) {
        TdxTreeListColumn* c = Grid_Mapping->CreateFieldColumn(field);
        c->SetName(name);
        c->SetCaption(caption);
        c->SetReadOnly(readOnly);
        return c;
    };
    Col_MappingFilePath = column("MappingFilePath", "Col_MappingFilePath", "File Path", true);
    // The column is hidden but still needed: the rows are grouped by it, and the group captions
    // and mouse hints read their path from it.
    Col_MappingFilePath->SetVisible(false);
    Col_MappingLayerName = column("MappingLayerName", "Col_MappingLayerName", style.LayerNameCaption, true);
    Col_MappingLayerType = column("MappingLayerType", "Col_MappingLayerType", style.LayerTypeCaption, true);
    Col_MappingPCBLayer = column("MappingPCBLayer", "Col_MappingPCBLayer", "Quorin Designer Layer", false);
    Col_MappingPCBLayer->SetEditorKind(ekPickList);
    Col_MappingFilePath->SetSorted(csDown);
    Col_MappingFilePath->SetGroupIndex(0);
    // Files by their path, descending; a file's layers in the order of its map.
    Grid_Mapping->OnCompare = [this](void*, TdxTreeListNode* a, TdxTreeListNode* b, int& result) {
        // For group rows the result stays as the grid passed it in; only rows that stand for
        // records are ordered here.
        if (a->HasChildren() || b->HasChildren()) return;
        const int64_t x = Grid_Mapping->RecordKey(a), y = Grid_Mapping->RecordKey(b);
        // The keys are compared rather than subtracted, because the difference of two 64-bit keys
        // may not fit the int result.
        result = x < y ? -1 : (x > y ? 1 : 0);
    };
    Grid_Mapping->SetDataSource(DataSrc_Mapping);
    Grid_Mapping->OnCanNodeSelected = [this](void*, TdxTreeListNode* node, bool& allow) {
        Grid_MappingCanNodeSelected(node, allow);
    };
    // A group row stands for a file and has no record of its own, so there is nothing to edit in
    // it.
    Grid_Mapping->OnEditing = [](void*, TdxTreeListNode* node, bool& allow) { allow = !node->HasChildren(); };
    Grid_Mapping->OnCustomDrawCell = [this](void*, TdxTreeListCustomDraw& draw) { Grid_MappingCustomDrawCell(draw); };
    Grid_Mapping->OnEdited = [this](void*, TdxTreeListNode* node) { Grid_MappingEdited(node); };
    Grid_Mapping->OnMouseMove = [this](void*, TShiftState, int x, int y) { Grid_MappingMouseMove(x, y); };

    Popup_LayerMapping = new TPopupMenu(this);
    Popup_LayerMapping->SetName("Popup_LayerMapping");
    Grid_Mapping->SetPopupMenu(Popup_LayerMapping);
    auto item = [this](TMenuItem* parent, const char* name, const AnsiString& caption, TNotifyEvent click) {
        auto* entry = new TMenuItem(this);
        // The layer entries added further down pass no name, since their captions are layer names
        // and there can be many of them.
        if (name) entry->SetName(name);
        entry->SetCaption(caption);
        entry->OnClick = std::move(click);
        parent->Add(entry);
        return entry;
    };
    TMenuItem* root = Popup_LayerMapping->Items();
    MItem_InvertSelection =
        item(root, "MItem_InvertSelection", "Invert Selection", [this](void*) { MItem_InvertSelectionClick(); });
    MItem_SetSelectionTo = item(root, "MItem_SetSelectionTo", "Set Selection To ...", nullptr);
    MItem_SignalLayers = item(MItem_SetSelectionTo, "MItem_SignalLayers", "Signal Layers", nullptr);
    MItem_PlaneLayers = item(MItem_SetSelectionTo, "MItem_PlaneLayers", "Plane Layers", nullptr);
    MItem_MechanicalLayers = item(MItem_SetSelectionTo, "MItem_MechanicalLayers", "Mechanical Layers", nullptr);
    MItem_OtherLayers = item(MItem_SetSelectionTo, "MItem_OtherLayers", "Other Layers", nullptr);
    item(root, "MItem_Separator", "-", nullptr);
    MItem_Load = item(root, "MItem_Load", "Load Layer Mapping", [this](void*) { MItem_LoadClick(); });
    MItem_Save = item(root, "MItem_Save", "Save Layer Mapping", [this](void*) { MItem_SaveClick(); });

    // Every design layer the host lists, in its model order, as a pick-list
    // entry and as an item of the submenu of its class.
    Col_MappingPCBLayer->PickItems()->Clear();
    TLayerList layers;
    AllLayers(layers);
    for (int i = 0; i < layers.Count(); ++i) {
        const TV7_Layer layer = layers.Get(i);
        // Layers of a kind above 15 are skipped. ListNoLayer exempts the empty layer from that
        // test, which lets the user set a row back to unmapped.
        if (!(style.ListNoLayer && IsNoLayer(layer)) && static_cast<int>(GetLayerKind(layer)) > 15) continue;
        const AnsiString name = LayerToString(layer);
        Col_MappingPCBLayer->PickItems()->Add(name);
        TMenuItem* under = MItem_OtherLayers;
        if (IsSignalLayer(layer)) under = MItem_SignalLayers;
        else if (IsInternalPlaneLayer(layer)) under = MItem_PlaneLayers;
        else if (IsMechanicalLayer(layer)) under = MItem_MechanicalLayers;
        TMenuItem* entry = item(under, nullptr, name, nullptr);
        // The tag carries the layer as an integer, so the click handler need not parse the
        // caption.
        entry->SetTag(LayerValue(layer));
        // The handler is set only now because it captures entry, which does not exist until item
        // has returned.
        entry->OnClick = [this, entry](void*) { MItem_SetLayerClick(entry); };
    }

    OpenDialog_Mapping = new TOpenDialog(this);
    OpenDialog_Mapping->SetName("OpenDialog_Mapping");
    OpenDialog_Mapping->SetTitle("Load Configuration");
    OpenDialog_Mapping->SetDefaultExt("*.Ini");
    OpenDialog_Mapping->SetFilter(kMappingFilter);
    OpenDialog_Mapping->SetOptions(TOpenOptions(OpenOptionsDefault).Include(ofFileMustExist));
    SaveDialog_Mapping = new TSaveDialog(this);
    SaveDialog_Mapping->SetName("SaveDialog_Mapping");
    SaveDialog_Mapping->SetTitle("Save Configuration");
    SaveDialog_Mapping->SetDefaultExt("*.Ini");
    SaveDialog_Mapping->SetFilter(kMappingFilter);
    SaveDialog_Mapping->SetOptions(TOpenOptions(OpenOptionsDefault).Include(ofOverwritePrompt));
}

TLayerMappingFrameBase::~TLayerMappingFrameBase() {
    // The grid goes before its table (both are owned by the frame).
    Grid_Mapping->SetDataSource(nullptr);
}

void TLayerMappingFrameBase::LoadFromFiles(const TStrings& list) {
    // The rows under the pointer are about to change, so the remembered point is reset; otherwise
    // a mouse move at the same spot would be ignored and the old hint would stay.
    hintPoint_ = TPoint{-1, -1};
    files_.Clear();
    // Entries that TakesFile refuses never reach files_. The others are kept in sorted order, so
    // an index into files_ need not match an index into list.
    for (int i = 0; i < list.Count(); ++i)
        if (TakesFile(list.Objects(i))) files_.AddObject(list.Strings(i), list.Objects(i));
    FillGrid();
    // The group rows exist only once the records are in, so expanding has to follow FillGrid.
    Grid_Mapping->FullExpand();
}

void TLayerMappingFrameBase::FillGrid() {
    EditRecords([&] {
        MemData_Mapping->EmptyTable();
        ClearRows();
        // AddRowsOf receives an index into files_, so that list must be complete and must not
        // change while the rows are being added.
        for (int i = 0; i < files_.Count(); ++i) AddRowsOf(i);
        MemData_Mapping->First();
    });
}

// Adds one record between Append and Post, outside which the fields cannot be written. The layer
// is stored through LayerToString, the same function that fills the pick list, so the cell text
// matches one of its entries if the layer is listed. The data number is stored unread and comes
// back through DataOfNode. Callers adding many rows should do so inside EditRecords, as FillGrid
// does, to keep the grid from following each one.
void TLayerMappingFrameBase::AppendRow(const AnsiString& path, const AnsiString& name, const AnsiString& type,
                                       int32_t layer, int64_t data) {
    MemData_Mapping->Append();
    Field_MappingFilePath->SetAsString(path);
    Field_MappingLayerName->SetAsString(name);
    Field_MappingLayerType->SetAsString(type);
    Field_MappingPCBLayer->SetAsString(LayerToString(LayerFromInteger(layer)));
    Field_MappingData->SetAsInteger(data);
    MemData_Mapping->Post();
}

// Runs a change of the records with the bound controls switched off. They are switched on again on
// both paths, since a missed EnableControls would leave the grid cut off from its table. If edit
// throws, the exception goes on to the caller and neither the refresh nor Changed happens, though
// records already posted stay changed.
void TLayerMappingFrameBase::EditRecords(const std::function<void()>& edit) {
    MemData_Mapping->DisableControls();
    try {
        edit();
    } catch (...) {
        MemData_Mapping->EnableControls();
        throw;
    }
    MemData_Mapping->EnableControls();
    Grid_Mapping->RefreshRows();
    Changed();
}

int TLayerMappingFrameBase::CountUnmappedLayers() {
    // Read straight from the records: the current record and the focused
    // row stay where they are.
    int count = 0;
    const int field = Field_MappingPCBLayer->Index();
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (IsNoLayer(LayerOfName(MemData_Mapping->ValueAt(r, field)))) ++count;
    return count;
}

void TLayerMappingFrameBase::UpdateUnmappedLabel() {
    const int unmapped = CountUnmappedLayers();
    Label_UnmappedLayers->SetCaption(unmapped == 0   ? AnsiString("All layers are mapped.")
                                     : unmapped == 1 ? AnsiString("1 layer is not mapped.")
                                                     : IntToStr(unmapped) + " layers are not mapped.");
}

// Finds the MappingData number of a row's record. Returns false and leaves data alone for a null
// node, a group row or a row whose key has no record. The key is compared as text because ValueAt
// returns text, and the walk costs one pass over the records but does not move the current record,
// as Locate would.
bool TLayerMappingFrameBase::DataOfNode(TdxTreeListNode* node, int64_t& data) const {
    if (!node || node->HasChildren()) return false;
    const int64_t key = Grid_Mapping->RecordKey(node);
    if (key < 0) return false;
    const int id = MemData_Mapping->FindField("RecId")->Index();
    const AnsiString keyText = IntToStr(key);
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (MemData_Mapping->ValueAt(r, id) == keyText) {
            // If the stored text is not a number, data keeps the value the caller put in and the
            // result is still true.
            data = StrToInt64Def(MemData_Mapping->ValueAt(r, Field_MappingData->Index()), data);
            return true;
        }
    return false;
}

void TLayerMappingFrameBase::Btn_PopupMenuClick() { wizardui::PopupBelow(Popup_LayerMapping, Btn_PopupMenu); }

void TLayerMappingFrameBase::MItem_InvertSelectionClick() {
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (!n->HasChildren()) {
            // With this style set the focus travels along with the loop and ends on the last layer
            // row.
            if (focusWhileInverting_) Grid_Mapping->SetFocusedNode(n);
            n->SetSelected(!n->Selected());
        }
}

void TLayerMappingFrameBase::MItem_SetLayerClick(TMenuItem* item) {
    // Accepts only entries two levels below MItem_SetSelectionTo, such as a layer inside Signal
    // Layers. The submenu headings carry no layer in their tag, so taking one for a layer would
    // write a wrong value.
    if (!item || !item->Parent() || item->Parent()->Parent() != MItem_SetSelectionTo) return;
    const TV7_Layer layer = LayerFromInteger(static_cast<int32_t>(item->Tag()));
    std::vector<int64_t> keys;
    for (int i = 0; i < Grid_Mapping->SelectedCount(); ++i) {
        TdxTreeListNode* node = Grid_Mapping->SelectedNodes(i);
        if (node->HasChildren()) continue;
        // Only rows whose mapping took the layer have their record rewritten, which keeps the
        // shown text in step with the mapping. The keys are gathered first and the records edited
        // after the loop, so the refresh in EditRecords cannot disturb the selection while it is
        // being walked.
        if (SetLayerOfNode(node, LayerValue(layer))) keys.push_back(Grid_Mapping->RecordKey(node));
    }
    // If no row took the layer, the grid is not refreshed and Changed is not called.
    if (keys.empty()) return;
    SetRecordLayers(keys, LayerToString(layer));
}

// Writes the same layer text into every record whose RecId is in keys; a key without a record is
// skipped. Locate makes the found record current, so the table's position moves, which is one
// reason the loop runs inside EditRecords.
void TLayerMappingFrameBase::SetRecordLayers(const std::vector<int64_t>& keys, const AnsiString& name) {
    EditRecords([&] {
        for (int64_t key : keys)
            if (MemData_Mapping->Locate("RecId", IntToStr(key))) {
                MemData_Mapping->Edit();
                Field_MappingPCBLayer->SetAsString(name);
                MemData_Mapping->Post();
            }
    });
}

void TLayerMappingFrameBase::Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow) {
    // Keeping group rows out of the selection means a selected row normally stands for one layer.
    allow = node && !node->HasChildren();
}

void TLayerMappingFrameBase::Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw) {
    if (!draw.Canvas || !draw.Node) return;
    TCanvas* canvas = draw.Canvas;
    auto shorten = [&](const AnsiString& path, int width) {
        // Widths are measured on the canvas the cell is drawn with, so the shortening fits the
        // font in use.
        return ShortenPathToWidth(path, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, width);
    };
    if (draw.Column == Col_MappingFilePath && !draw.Node->HasChildren()) {
        // Four pixels are kept free as a margin: a cell 200 pixels wide leaves 196 for the path.
        draw.Text = shorten(draw.Text, draw.Rect.Width() - 4);
    } else if (draw.Node->HasChildren() && draw.Column == Grid_Mapping->VisibleColumns(0)) {
        // A file's group row shows its path across the row, shortened.
        const AnsiString path = draw.Node->Values(Col_MappingFilePath);
        const AnsiString head = Col_MappingFilePath->Caption() + " : ";
        // The caption is never shortened, only the path after it: with a cell of 300 pixels and a
        // caption of 60, the path gets 236.
        draw.Text = head + shorten(path, draw.Rect.Width() - 4 - canvas->TextWidth(head));
    }
}

void TLayerMappingFrameBase::Grid_MappingMouseMove(int x, int y) {
    // A move reported again for the same point is dropped; otherwise the hint would be cancelled
    // and shown anew while the pointer stands still.
    if (x == hintPoint_.X && y == hintPoint_.Y) return;
    hintPoint_ = TPoint{x, y};
    Application->CancelHint();
    TdxTreeListNode* node = Grid_Mapping->GetNodeAt(x, y);
    // The text has to be set before ActivateHint, which shows the hint of the control under the
    // given point. Away from any row the text is emptied and the cancelled hint stays away.
    Grid_Mapping->SetHint(node ? node->Values(Col_MappingFilePath) : AnsiString());
    if (node) Application->ActivateHint(Grid_Mapping->ClientToScreen(hintPoint_));
}
