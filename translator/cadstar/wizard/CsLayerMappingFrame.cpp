#include "CsLayerMappingFrame.h"

#include "CommonDialogs.h"
#include "CsImporterFile.h"
#include "CsLayerMap.h"
#include "IniFiles.h"
#include "Menus.h"
#include "RT_PCB.h"
#include "RT_PCBProcs.h"
#include "RT_Runtime.h"
#include "SelectFilesForm.h"
#include "WizardControls.h"
#include "dxDBGrid.h"

namespace {

const char* const kMappingFilter = "Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*";

// The host layer a display name stands for; the empty layer for a text
// that names none.
TV7_Layer LayerOfName(const AnsiString& name) {
    try {
        return StringToLayer(name);
    } catch (const Exception&) {
        return TV7_Layer();
    }
}

// The lists hold import files (TCsFile) as their objects.
TLayerMapFile* LayerMapFileOf(void* object) {
    return object ? dynamic_cast<TLayerMapFile*>(static_cast<TCsFile*>(object)) : nullptr;
}

}  // namespace

TCsLayerMappingFrame::TCsLayerMappingFrame(TComponent* owner) : TFrame(owner) {
    SetName("fLayerMappingFrame");
    SetBounds(0, 0, 500, 319);
    files_.SetSorted(true);
    files_.SetDuplicates(dupIgnore);

    Label_UnmappedLayers = new TLabel(this);
    Label_UnmappedLayers->SetName("Label_UnmappedLayers");
    Label_UnmappedLayers->SetParent(this);
    Label_UnmappedLayers->SetAlign(alTop);
    Label_UnmappedLayers->SetHeight(24);
    Label_UnmappedLayers->SetAutoSize(false);
    Label_UnmappedLayers->SetLayout(tlCenter);
    Label_UnmappedLayers->SetWordWrap(true);
    Label_UnmappedLayers->SetCaption("All layers are mapped.");

    Panel_MappingCommands = wizardui::Sheet(this, this, "Panel_MappingCommands", alBottom);
    Panel_MappingCommands->SetHeight(33);
    Btn_PopupMenu = new TButton(this);
    Btn_PopupMenu->SetName("Btn_PopupMenu");
    Btn_PopupMenu->SetParent(Panel_MappingCommands);
    Btn_PopupMenu->SetBounds(0, 6, 88, 25);
    Btn_PopupMenu->SetCaption("Menu ...");
    Btn_PopupMenu->OnClick = [this](void*) { Btn_PopupMenuClick(); };

    Panel_MappingGridBorder = wizardui::Sheet(this, this, "Panel_MappingGridBorder", alClient);
    Panel_MappingGridBorder->SetBorderWidth(1);

    MemData_Mapping = new TdxMemData(this);
    MemData_Mapping->SetName("MemData_Mapping");
    Field_MappingFilePath = MemData_Mapping->AddField("MappingFilePath", ftString, 300);
    Field_MappingLayerName = MemData_Mapping->AddField("MappingLayerName", ftString, 200);
    Field_MappingLayerType = MemData_Mapping->AddField("MappingLayerType", ftString, 200);
    Field_MappingPCBLayer = MemData_Mapping->AddField("MappingPCBLayer", ftString, 20);
    Field_MappingData = MemData_Mapping->AddField("MappingData", ftInteger);
    MemData_Mapping->Open();
    DataSrc_Mapping = new TDataSource(this);
    DataSrc_Mapping->SetName("DataSrc_Mapping");
    DataSrc_Mapping->SetDataSet(MemData_Mapping);

    Grid_Mapping = new TdxDBGrid(this);
    Grid_Mapping->SetName("Grid_Mapping");
    Grid_Mapping->SetParent(Panel_MappingGridBorder);
    Grid_Mapping->SetAlign(alClient);
    Grid_Mapping->SetKeyField("RecId");
    Grid_Mapping->SetShowGroupPanel(true);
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
    Col_MappingFilePath->SetVisible(false);
    Col_MappingLayerName = column("MappingLayerName", "Col_MappingLayerName", "CADSTAR Layer Name", true);
    Col_MappingLayerType = column("MappingLayerType", "Col_MappingLayerType", "CADSTAR Layer Type (Sub Type)", true);
    Col_MappingPCBLayer = column("MappingPCBLayer", "Col_MappingPCBLayer", "Quorin Designer Layer", false);
    Col_MappingPCBLayer->SetEditorKind(ekPickList);
    Col_MappingFilePath->SetSorted(csDown);
    Col_MappingFilePath->SetGroupIndex(0);
    // Archives by their path, descending; an archive's layers in stack order.
    Grid_Mapping->OnCompare = [this](void*, TdxTreeListNode* a, TdxTreeListNode* b, int& result) {
        if (a->HasChildren() || b->HasChildren()) return;
        const int64_t x = Grid_Mapping->RecordKey(a), y = Grid_Mapping->RecordKey(b);
        result = x < y ? -1 : (x > y ? 1 : 0);
    };
    Grid_Mapping->SetDataSource(DataSrc_Mapping);
    Grid_Mapping->OnCanNodeSelected = [this](void*, TdxTreeListNode* node, bool& allow) {
        Grid_MappingCanNodeSelected(node, allow);
    };
    Grid_Mapping->OnEditing = [](void*, TdxTreeListNode* node, bool& allow) { allow = !node->HasChildren(); };
    Grid_Mapping->OnCustomDrawCell = [this](void*, TdxTreeListCustomDraw& draw) { Grid_MappingCustomDrawCell(draw); };
    Grid_Mapping->OnEdited = [this](void*, TdxTreeListNode* node) { Grid_MappingEdited(node); };
    Grid_Mapping->OnMouseMove = [this](void*, TShiftState, int x, int y) { Grid_MappingMouseMove(x, y); };

    Popup_LayerMapping = new TPopupMenu(this);
    Popup_LayerMapping->SetName("Popup_LayerMapping");
    Grid_Mapping->SetPopupMenu(Popup_LayerMapping);
    auto item = [this](TMenuItem* parent, const char* name, const AnsiString& caption, TNotifyEvent click) {
        auto* entry = new TMenuItem(this);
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

    // Every design layer the host lists and the empty layer, as a pick-list
    // entry and as an item of the submenu of its class.
    Col_MappingPCBLayer->PickItems()->Clear();
    TLayerList layers;
    AllLayers(layers);
    for (int i = 0; i < layers.Count(); ++i) {
        const TV7_Layer layer = layers.Get(i);
        if (!IsNoLayer(layer) && static_cast<int>(GetLayerKind(layer)) > 15) continue;
        const AnsiString name = LayerToString(layer);
        Col_MappingPCBLayer->PickItems()->Add(name);
        TMenuItem* under = MItem_OtherLayers;
        if (IsSignalLayer(layer)) under = MItem_SignalLayers;
        else if (IsInternalPlaneLayer(layer)) under = MItem_PlaneLayers;
        else if (IsMechanicalLayer(layer)) under = MItem_MechanicalLayers;
        TMenuItem* entry = item(under, nullptr, name, nullptr);
        entry->SetTag(LayerValue(layer));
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

TCsLayerMappingFrame::~TCsLayerMappingFrame() {
    // The grid goes before its table (both are owned by the frame).
    Grid_Mapping->SetDataSource(nullptr);
}

void TCsLayerMappingFrame::LoadFromFiles(const TStrings& list) {
    hintPoint_ = TPoint{-1, -1};
    files_.Clear();
    for (int i = 0; i < list.Count(); ++i)
        if (LayerMapFileOf(list.Objects(i))) files_.AddObject(list.Strings(i), list.Objects(i));
    FillGrid();
    Grid_Mapping->FullExpand();
}

void TCsLayerMappingFrame::FillGrid() {
    EditRecords([&] {
        MemData_Mapping->EmptyTable();
        mappings_.clear();
        for (int i = 0; i < files_.Count(); ++i) {
            TLayerMapFile* file = LayerMapFileOf(files_.Objects(i));
            if (!file) continue;
            for (int32_t m = 0; m < file->LayerMap.Count(); ++m) {
                // Only mappings that answer Corbel's own source-layer interface.
                ICsSourceLayerMapping* mapping = nullptr;
                if (file->LayerMap.GetMappingObject(m)->QueryInterface(ICsSourceLayerMapping::IID,
                                                                       reinterpret_cast<void**>(&mapping)) != S_OK ||
                    !mapping)
                    continue;
                mapping->Release();  // not counted: the map owns it
                WideString name, type;
                int32_t layer = 0;
                OleCheck(mapping->GetName(name));
                OleCheck(mapping->GetLayerTypeText(type));
                OleCheck(mapping->GetLayer(layer));
                MemData_Mapping->Append();
                Field_MappingFilePath->SetAsString(files_.Strings(i));
                Field_MappingLayerName->SetAsString(WideToAnsiString(name));
                Field_MappingLayerType->SetAsString(WideToAnsiString(type));
                Field_MappingPCBLayer->SetAsString(LayerToString(LayerFromInteger(layer)));
                Field_MappingData->SetAsInteger(static_cast<int64_t>(mappings_.size()));
                mappings_.push_back(mapping);
                MemData_Mapping->Post();
            }
        }
        MemData_Mapping->First();
    });
}

void TCsLayerMappingFrame::EditRecords(const std::function<void()>& edit) {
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

void TCsLayerMappingFrame::Changed() {
    UpdateUnmappedLabel();
    if (OnChanged) OnChanged();
}

int TCsLayerMappingFrame::CountUnmappedLayers() {
    // Read straight from the records: the current record and the focused
    // row stay where they are.
    int count = 0;
    const int field = Field_MappingPCBLayer->Index();
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (IsNoLayer(LayerOfName(MemData_Mapping->ValueAt(r, field)))) ++count;
    return count;
}

void TCsLayerMappingFrame::UpdateUnmappedLabel() {
    const int unmapped = CountUnmappedLayers();
    Label_UnmappedLayers->SetCaption(unmapped == 0   ? AnsiString("All layers are mapped.")
                                     : unmapped == 1 ? AnsiString("1 layer is not mapped.")
                                                     : IntToStr(unmapped) + " layers are not mapped.");
}

ICsSourceLayerMapping* TCsLayerMappingFrame::MappingOfNode(TdxTreeListNode* node) const {
    if (!node || node->HasChildren()) return nullptr;
    const int64_t key = Grid_Mapping->RecordKey(node);
    if (key < 0) return nullptr;
    const int id = MemData_Mapping->FindField("RecId")->Index();
    const AnsiString keyText = IntToStr(key);
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (MemData_Mapping->ValueAt(r, id) == keyText) {
            const int64_t index = StrToInt64Def(MemData_Mapping->ValueAt(r, Field_MappingData->Index()), -1);
            return index >= 0 && index < static_cast<int64_t>(mappings_.size()) ? mappings_[static_cast<size_t>(index)]
                                                                               : nullptr;
        }
    return nullptr;
}

void TCsLayerMappingFrame::Btn_PopupMenuClick() { wizardui::ShowButtonMenu(Popup_LayerMapping, Btn_PopupMenu); }

void TCsLayerMappingFrame::MItem_InvertSelectionClick() {
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (!n->HasChildren()) n->SetSelected(!n->Selected());
}

void TCsLayerMappingFrame::MItem_SetLayerClick(TMenuItem* item) {
    if (!item || !item->Parent() || item->Parent()->Parent() != MItem_SetSelectionTo) return;
    const TV7_Layer layer = LayerFromInteger(static_cast<int32_t>(item->Tag()));
    const AnsiString name = LayerToString(layer);
    std::vector<int64_t> keys;
    for (int i = 0; i < Grid_Mapping->SelectedCount(); ++i) {
        TdxTreeListNode* node = Grid_Mapping->SelectedNodes(i);
        if (ICsSourceLayerMapping* mapping = MappingOfNode(node)) {
            OleCheck(mapping->SetLayer(LayerValue(layer)));
            keys.push_back(Grid_Mapping->RecordKey(node));
        }
    }
    if (keys.empty()) return;
    EditRecords([&] {
        for (int64_t key : keys)
            if (MemData_Mapping->Locate("RecId", IntToStr(key))) {
                MemData_Mapping->Edit();
                Field_MappingPCBLayer->SetAsString(name);
                MemData_Mapping->Post();
            }
    });
}

void TCsLayerMappingFrame::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!ChooseFiles("Choose Files to Override Layer Mapping", files_, chosen)) return;
    TIniFile ini(OpenDialog_Mapping->FileName());
    for (int i = 0; i < chosen.Count(); ++i)
        if (TLayerMapFile* file = LayerMapFileOf(chosen.Objects(i))) file->LayerMap.LoadFromIni(ini);
    FillGrid();
    Grid_Mapping->FullExpand();
}

void TCsLayerMappingFrame::MItem_SaveClick() {
    TStringList chosen;
    if (!ChooseFiles("Choose File to Save Layer Mapping", files_, chosen)) return;
    if (chosen.Count() != 1) return;
    TLayerMapFile* file = LayerMapFileOf(chosen.Objects(0));
    if (!file || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (file->LayerMap.SaveToFile(AnsiToWide(fileName)) != S_OK)
        ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

void TCsLayerMappingFrame::Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow) {
    allow = node && !node->HasChildren();
}

void TCsLayerMappingFrame::Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw) {
    if (!draw.Canvas || !draw.Node) return;
    TCanvas* canvas = draw.Canvas;
    auto shorten = [&](const AnsiString& path, int width) {
        return ShortenPathToWidth(path, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, width);
    };
    if (draw.Column == Col_MappingFilePath && !draw.Node->HasChildren()) {
        draw.Text = shorten(draw.Text, draw.Rect.Width() - 4);
    } else if (draw.Node->HasChildren() && draw.Column == Grid_Mapping->VisibleColumns(0)) {
        // An archive's group row shows its path across the row.
        const AnsiString path = draw.Node->Values(Col_MappingFilePath);
        const AnsiString head = Col_MappingFilePath->Caption() + " : ";
        draw.Text = head + shorten(path, draw.Rect.Width() - 4 - canvas->TextWidth(head));
    }
}

void TCsLayerMappingFrame::Grid_MappingEdited(TdxTreeListNode* node) {
    if (ICsSourceLayerMapping* mapping = MappingOfNode(node))
        OleCheck(mapping->SetLayer(LayerValue(LayerOfName(node->Values(Col_MappingPCBLayer)))));
    Changed();
}

void TCsLayerMappingFrame::Grid_MappingMouseMove(int x, int y) {
    if (x == hintPoint_.X && y == hintPoint_.Y) return;
    hintPoint_ = TPoint{x, y};
    Application->CancelHint();
    TdxTreeListNode* node = Grid_Mapping->GetNodeAt(x, y);
    Grid_Mapping->SetHint(node ? node->Values(Col_MappingFilePath) : AnsiString());
    if (node) Application->ActivateHint(Grid_Mapping->ClientToScreen(hintPoint_));
}
