#include "LayerMappingFrame_Allegro.h"

#include <vector>

#include "AllegroImporterFile.h"
#include "CommonDialogs.h"
#include "DocIconManager.h"
#include "DocIcons_Allegro.h"
#include "Menus.h"
#include "RT_PCB.h"
#include "RT_PCBProcs.h"
#include "RT_Runtime.h"
#include "SelectFilesForm.h"
#include "WizardControls.h"
#include "dxDBGrid.h"

namespace {

const char* const kMappingFilter = "Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*";

// The host layer a display name stands for; the empty layer for a text that
// names none.
TV7_Layer LayerOfName(const AnsiString& name) {
    try {
        return StringToLayer(name);
    } catch (const Exception&) {
        return TV7_Layer();
    }
}

// The frame is only ever given Allegro designs (the wizard's own list).
TAllegroPCBFile* DesignOf(void* object) { return static_cast<TAllegroPCBFile*>(object); }

// The submenu of "Set Selection To ..." a layer goes to.
enum class TLayerClass { Signal, Plane, Mechanical, Other };

TLayerClass ClassOfLayer(TV7_Layer layer) {
    if (IsSignalLayer(layer)) return TLayerClass::Signal;
    if (IsInternalPlaneLayer(layer)) return TLayerClass::Plane;
    if (IsMechanicalLayer(layer)) return TLayerClass::Mechanical;
    return TLayerClass::Other;
}

}  // namespace

bool ChooseAllegroFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen) {
    TDocIconManager* icons = AllegroDocIcons();
    if (!icons) return false;
    return ExecuteSelectFilesDialog(caption, *icons, files, chosen);
}

TLayerMappingFrameAllegro::TLayerMappingFrameAllegro(TComponent* owner) : TFrame(owner) {
    SetName("LayerMappingFrameAllegro");
    SetBounds(0, 0, 500, 319);
    Files.SetSorted(true);
    Files.SetDuplicates(dupIgnore);

    Label_UnmappedLayers = new TLabel(this);
    Label_UnmappedLayers->SetName("Label_UnmappedLayers");
    Label_UnmappedLayers->SetParent(this);
    Label_UnmappedLayers->SetAlign(alTop);
    Label_UnmappedLayers->SetHeight(24);
    Label_UnmappedLayers->SetAutoSize(false);
    Label_UnmappedLayers->SetLayout(tlCenter);
    Label_UnmappedLayers->SetCaption("All layers are mapped.");

    Panel_MappingCommands = wizardui::Sheet(this, this, "Panel_MappingCommands", alBottom);
    Panel_MappingCommands->SetHeight(33);
    Btn_PopupMenu = wizardui::Button(this, Panel_MappingCommands, "Btn_PopupMenu", "Menu ...", 0, 6);
    Btn_PopupMenu->OnClick = [this](void*) { Btn_PopupMenuClick(); };

    Panel_MappingGridBorder = wizardui::Sheet(this, this, "Panel_MappingGridBorder", alClient);
    Panel_MappingGridBorder->SetBorderWidth(1);

    MemData_Mapping = new TdxMemData(this);
    MemData_Mapping->SetName("MemData_Mapping");
    Field_MappingFilePath = MemData_Mapping->AddField("MappingFilePath", ftString, 300);
    Field_MappingLayerName = MemData_Mapping->AddField("MappingLayerName", ftString, 20);
    Field_MappingLayerType = MemData_Mapping->AddField("MappingLayerType", ftString, 20);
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
    Grid_Mapping->SetOptions(TdxTreeListOptions{aoColumnSizing, aoMultiSelect, aoRowSelect, aoAutoWidth, aoAutoSort,
                                                aoEditing, aoShowButtons, aoShowHeader, aoCaseInsensitive});
    Grid_Mapping->SetShowHint(true);
    struct Column {
        TdxTreeListColumn** column;
        const char* field;
        const char* name;
        const char* caption;
    } const columns[] = {
        {&Col_MappingFilePath, "MappingFilePath", "Col_MappingFilePath", "File Path"},
        {&Col_MappingLayerName, "MappingLayerName", "Col_MappingLayerName", "Allegro Layer Name"},
        {&Col_MappingLayerType, "MappingLayerType", "Col_MappingLayerType", "Allegro Layer Type"},
        {&Col_MappingPCBLayer, "MappingPCBLayer", "Col_MappingPCBLayer", "Quorin Designer Layer"}};
    for (const Column& c : columns) {
        *c.column = Grid_Mapping->CreateFieldColumn(c.field);
        (*c.column)->SetName(c.name);
        (*c.column)->SetCaption(c.caption);
        (*c.column)->SetReadOnly(c.column != &Col_MappingPCBLayer);
    }
    Col_MappingFilePath->SetVisible(false);
    Col_MappingPCBLayer->SetEditorKind(ekPickList);
    Col_MappingFilePath->SetSorted(csDown);
    Col_MappingFilePath->SetGroupIndex(0);
    // Designs by their path, descending; a design's layers in map order.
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

    // Every design layer and the empty layer, in the host's model order, as
    // a pick-list entry and as an item of its class's submenu.
    Col_MappingPCBLayer->PickItems()->Clear();
    TLayerList layers;
    AllLayers(layers);
    for (int i = 0; i < layers.Count(); ++i) {
        const TV7_Layer layer = layers.Get(i);
        if (static_cast<int>(GetLayerKind(layer)) > 15) continue;
        const AnsiString name = LayerToString(layer);
        Col_MappingPCBLayer->PickItems()->Add(name);
        TMenuItem* under = MItem_OtherLayers;
        switch (ClassOfLayer(layer)) {
            case TLayerClass::Signal: under = MItem_SignalLayers; break;
            case TLayerClass::Plane: under = MItem_PlaneLayers; break;
            case TLayerClass::Mechanical: under = MItem_MechanicalLayers; break;
            case TLayerClass::Other: break;
        }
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

TLayerMappingFrameAllegro::~TLayerMappingFrameAllegro() {
    // The grid goes before its table (both are owned by the frame).
    Grid_Mapping->SetDataSource(nullptr);
}

void TLayerMappingFrameAllegro::LoadFromFiles(const TStrings& list) {
    HintPoint = TPoint{-1, -1};
    Files.Clear();
    for (int i = 0; i < list.Count(); ++i)
        if (DesignOf(list.Objects(i))) Files.AddObject(list.Strings(i), list.Objects(i));
    FillGrid();
    Grid_Mapping->FullExpand();
}

void TLayerMappingFrameAllegro::FillGrid() {
    EditRecords([&] {
        MemData_Mapping->EmptyTable();
        for (int i = 0; i < Files.Count(); ++i) {
            TAllegroPCBFile* design = DesignOf(Files.Objects(i));
            if (!design || !design->LayerMap) continue;
            TAllegroLayerMap& map = *design->LayerMap;
            for (int32_t m = 0; m < map.Count(); ++m) {
                ISourceLayerMapping* mapping = nullptr;
                if (map.GetMappingObject(m)->QueryInterface(ISourceLayerMapping::IID, reinterpret_cast<void**>(&mapping)) !=
                        S_OK ||
                    !mapping)
                    continue;
                WideString name;
                mapping->GetName(name);
                uint8_t type = 10;
                mapping->GetLayerType(type);
                int32_t layer = 0;
                mapping->GetLayer(layer);
                MemData_Mapping->Append();
                Field_MappingFilePath->SetAsString(Files.Strings(i));
                Field_MappingLayerName->SetAsString(WideToAnsiString(name));
                Field_MappingLayerType->SetAsString(AllegroLayerTypeName(type));
                Field_MappingPCBLayer->SetAsString(LayerToString(LayerFromInteger(layer)));
                Field_MappingData->SetAsInteger(static_cast<int64_t>(reinterpret_cast<intptr_t>(mapping)));
                MemData_Mapping->Post();
            }
        }
        MemData_Mapping->First();
    });
}

void TLayerMappingFrameAllegro::EditRecords(const std::function<void()>& edit) {
    MemData_Mapping->DisableControls();
    try {
        edit();
    } catch (...) {
        MemData_Mapping->EnableControls();
        throw;
    }
    MemData_Mapping->EnableControls();
    Grid_Mapping->RefreshRows();
    UpdateUnmappedLabel();
}

int TLayerMappingFrameAllegro::CountUnmappedLayers() {
    // Read straight from the records: the current record stays where it is.
    int count = 0;
    const int field = Field_MappingPCBLayer->Index();
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (IsNoLayer(LayerOfName(MemData_Mapping->ValueAt(r, field)))) ++count;
    return count;
}

void TLayerMappingFrameAllegro::UpdateUnmappedLabel() {
    const int unmapped = CountUnmappedLayers();
    Label_UnmappedLayers->SetCaption(unmapped == 0   ? AnsiString("All layers are mapped.")
                                     : unmapped == 1 ? AnsiString("1 layer is not mapped.")
                                                     : IntToStr(unmapped) + " layers are not mapped.");
}

ISourceLayerMapping* TLayerMappingFrameAllegro::MappingOfNode(TdxTreeListNode* node) const {
    if (!node || node->HasChildren()) return nullptr;
    const int64_t key = Grid_Mapping->RecordKey(node);
    if (key < 0) return nullptr;
    TField* id = MemData_Mapping->FindField("RecId");
    const AnsiString keyText = IntToStr(key);
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (MemData_Mapping->ValueAt(r, id->Index()) == keyText) {
            const int64_t data = StrToInt64Def(MemData_Mapping->ValueAt(r, Field_MappingData->Index()), 0);
            return reinterpret_cast<ISourceLayerMapping*>(static_cast<intptr_t>(data));
        }
    return nullptr;
}

void TLayerMappingFrameAllegro::Btn_PopupMenuClick() { wizardui::PopupBelow(Popup_LayerMapping, Btn_PopupMenu); }

void TLayerMappingFrameAllegro::MItem_InvertSelectionClick() {
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (!n->HasChildren()) {
            Grid_Mapping->SetFocusedNode(n);
            n->SetSelected(!n->Selected());
        }
}

void TLayerMappingFrameAllegro::MItem_SetLayerClick(TMenuItem* item) {
    if (!item || !item->Parent() || item->Parent()->Parent() != MItem_SetSelectionTo) return;
    const TV7_Layer layer = LayerFromInteger(static_cast<int32_t>(item->Tag()));
    const AnsiString name = LayerToString(layer);
    std::vector<int64_t> keys;
    for (int i = 0; i < Grid_Mapping->SelectedCount(); ++i) {
        TdxTreeListNode* node = Grid_Mapping->SelectedNodes(i);
        if (node->HasChildren()) continue;
        if (ISourceLayerMapping* mapping = MappingOfNode(node)) {
            mapping->SetLayer(LayerValue(layer));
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

void TLayerMappingFrameAllegro::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!ChooseAllegroFiles("Choose Files to Override Layer Mapping", Files, chosen)) return;
    const AnsiString fileName = OpenDialog_Mapping->FileName();
    bool failed = false;
    for (int i = 0; i < chosen.Count(); ++i)
        if (TAllegroPCBFile* design = DesignOf(chosen.Objects(i)); design && design->LayerMap)
            failed = design->LayerMap->LoadFromFile(AnsiToWide(fileName)) != S_OK || failed;
    FillGrid();
    // A file that names a layer the host does not have stops being read
    // there: say so rather than pass for loaded.
    if (failed) ShowErrorMessage("The layer mapping could not be read completely from " + fileName + ".", "Error");
}

void TLayerMappingFrameAllegro::MItem_SaveClick() {
    TStringList chosen;
    if (!ChooseAllegroFiles("Choose File to Save Layer Mapping", Files, chosen)) return;
    if (chosen.Count() != 1) return;
    TAllegroPCBFile* design = DesignOf(chosen.Objects(0));
    if (!design || !design->LayerMap || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (design->LayerMap->SaveToFile(AnsiToWide(fileName)) != S_OK)
        ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

void TLayerMappingFrameAllegro::Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow) {
    allow = node && !node->HasChildren();
}

void TLayerMappingFrameAllegro::Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw) {
    if (!draw.Canvas || !draw.Node) return;
    TCanvas* canvas = draw.Canvas;
    auto shorten = [&](const AnsiString& path, int width) {
        return ShortenPathToWidth(path, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, width);
    };
    if (draw.Column == Col_MappingFilePath && !draw.Node->HasChildren()) {
        draw.Text = shorten(draw.Text, draw.Rect.Width() - 4);
    } else if (draw.Node->HasChildren() && draw.Column == Grid_Mapping->VisibleColumns(0)) {
        // A design's group row shows its path across the row, shortened.
        const AnsiString path = draw.Node->Values(Col_MappingFilePath);
        const AnsiString head = Col_MappingFilePath->Caption() + " : ";
        draw.Text = head + shorten(path, draw.Rect.Width() - 4 - canvas->TextWidth(head));
    }
}

void TLayerMappingFrameAllegro::Grid_MappingEdited(TdxTreeListNode* node) {
    ISourceLayerMapping* mapping = MappingOfNode(node);
    if (!mapping) return;
    const TV7_Layer layer = LayerOfName(node->Values(Col_MappingPCBLayer));
    mapping->SetLayer(LayerValue(layer));
    // The record follows the row, so that the count (read from the records)
    // and a refill show the edit.
    const int64_t key = Grid_Mapping->RecordKey(node);
    EditRecords([&] {
        if (MemData_Mapping->Locate("RecId", IntToStr(key))) {
            MemData_Mapping->Edit();
            Field_MappingPCBLayer->SetAsString(LayerToString(layer));
            MemData_Mapping->Post();
        }
    });
}

void TLayerMappingFrameAllegro::Grid_MappingMouseMove(int x, int y) {
    if (x == HintPoint.X && y == HintPoint.Y) return;
    HintPoint = TPoint{x, y};
    Application->CancelHint();
    TdxTreeListNode* node = Grid_Mapping->GetNodeAt(x, y);
    Grid_Mapping->SetHint(node ? node->Values(Col_MappingFilePath) : AnsiString());
    if (node) Application->ActivateHint(Grid_Mapping->ClientToScreen(HintPoint));
}
