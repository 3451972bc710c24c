#include "YZANLayerMappingFrame.h"

#include <map>

#include "CommonDialogs.h"
#include "FrameChangeNotify.h"
#include "Menus.h"
#include "RT_Importer_YZAN.h"
#include "RT_PCB.h"
#include "RT_PCBProcs.h"
#include "RT_Runtime.h"
#include "WizardControls.h"
#include "YZANChooseFilesForm.h"
#include "YZANLayerMap.h"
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

AnsiString LayerTypeText(uint8_t type) {
    switch (type) {
        case cYZANLayerSignal: return "Signal";
        case cYZANLayerPlane: return "Plane";
        case cYZANLayerNonSignal: return "Non-Signal";
        default: return AnsiString();
    }
}

template <class T>
ComPtr<T> Query(IUnknown* from) {
    ComPtr<T> answer;
    if (from) from->QueryInterface(T::IID, answer.put_void());
    return answer;
}

// The file's layer-map interface as the Y-ZAN server hands it out; empty
// when the object offers none.
ComPtr<IYZANImporter_LayerMapFile> LayerMapFileOf(IYZANImporter_ServerInterface* server, void* object) {
    if (!server || !object) return nullptr;
    IUnknown* raw = nullptr;
    bool supported = false;
    if (server->ObjectSupports(object, IYZANImporter_LayerMapFile::IID, raw, supported) != S_OK || !raw) return nullptr;
    ComPtr<IUnknown> intf = ComPtr<IUnknown>::attach(raw);
    if (!supported) return nullptr;
    return Query<IYZANImporter_LayerMapFile>(intf.get());
}

ComPtr<ILayerMap> LayerMapOf(IYZANImporter_LayerMapFile* file) {
    IUnknown* raw = nullptr;
    if (!file || file->GetLayerMap(raw) != S_OK || !raw) return nullptr;
    ComPtr<IUnknown> map = ComPtr<IUnknown>::attach(raw);
    return Query<ILayerMap>(map.get());
}

ComPtr<ILayerMap> LayerMapOfObject(void* object) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    ComPtr<IYZANImporter_LayerMapFile> file = LayerMapFileOf(server.get(), object);
    return LayerMapOf(file.get());
}

// Which submenu of "Set Selection To ..." a layer goes to.
enum class TLayerClass { Signal, Plane, Mechanical, Other };

TLayerClass ClassOfLayer(TV7_Layer layer) {
    if (IsSignalLayer(layer)) return TLayerClass::Signal;
    if (IsInternalPlaneLayer(layer)) return TLayerClass::Plane;
    if (IsMechanicalLayer(layer)) return TLayerClass::Mechanical;
    return TLayerClass::Other;
}

}  // namespace

TLayerMappingFrame::TLayerMappingFrame(TComponent* owner) : TFrame(owner) {
    SetName("LayerMappingFrame");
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
    Label_UnmappedLayers->SetCaption("Unmapped Layers");

    Panel_DefMappingCommands = wizardui::Sheet(this, this, "Panel_DefMappingCommands", alBottom);
    Panel_DefMappingCommands->SetHeight(33);
    Btn_PopupMenu = new TButton(this);
    Btn_PopupMenu->SetName("Btn_PopupMenu");
    Btn_PopupMenu->SetParent(Panel_DefMappingCommands);
    Btn_PopupMenu->SetBounds(0, 6, 88, 25);
    Btn_PopupMenu->SetCaption("Menu ...");
    Btn_PopupMenu->OnClick = [this](void*) { Btn_PopupMenuClick(); };

    Panel_MappingGridBorder = wizardui::Sheet(this, this, "Panel_MappingGridBorder", alClient);
    Panel_MappingGridBorder->SetBorderWidth(1);

    MemData_Mapping = new TdxMemData(this);
    MemData_Mapping->SetName("MemData_Mapping");
    Field_MappingFilePath = MemData_Mapping->AddField("MappingFilePath", ftString, 300);
    Field_MappingLayerName = MemData_Mapping->AddField("MappingLayerName", ftString);
    Field_MappingLayerType = MemData_Mapping->AddField("MappingLayerType", ftString);
    Field_MappingPCBLayer = MemData_Mapping->AddField("MappingPCBLayer", ftString);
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
    Col_MappingFilePath = Grid_Mapping->CreateFieldColumn("MappingFilePath");
    Col_MappingFilePath->SetName("Col_MappingFilePath");
    Col_MappingFilePath->SetCaption("File Path");
    Col_MappingFilePath->SetReadOnly(true);
    Col_MappingFilePath->SetVisible(false);
    Col_MappingLayerName = Grid_Mapping->CreateFieldColumn("MappingLayerName");
    Col_MappingLayerName->SetName("Col_MappingLayerName");
    Col_MappingLayerName->SetCaption("Y-ZAN Layer Name");
    Col_MappingLayerName->SetReadOnly(true);
    Col_MappingLayerType = Grid_Mapping->CreateFieldColumn("MappingLayerType");
    Col_MappingLayerType->SetName("Col_MappingLayerType");
    Col_MappingLayerType->SetCaption("Y-ZAN Layer Type");
    Col_MappingLayerType->SetReadOnly(true);
    Col_MappingPCBLayer = Grid_Mapping->CreateFieldColumn("MappingPCBLayer");
    Col_MappingPCBLayer->SetName("Col_MappingPCBLayer");
    Col_MappingPCBLayer->SetCaption("Quorin Designer Layer");
    Col_MappingPCBLayer->SetEditorKind(ekPickList);
    Col_MappingFilePath->SetSorted(csDown);
    Col_MappingFilePath->SetGroupIndex(0);
    // Files by their path, descending; a file's layers in the order of its map.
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

    // Every design layer the host lists, as a pick-list entry and as an item
    // of the submenu of its class.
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

TLayerMappingFrame::~TLayerMappingFrame() {
    // The grid goes before its table (both are owned by the frame).
    Grid_Mapping->SetDataSource(nullptr);
}

void TLayerMappingFrame::AddListener(IUnknown* listener) {
    if (listener) listeners_.emplace_back(listener);
}

void TLayerMappingFrame::LoadFromFiles(const TStrings& list) {
    lastHintPoint_ = TPoint{-1, -1};
    files_.Clear();
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    for (int i = 0; i < list.Count(); ++i)
        if (LayerMapFileOf(server.get(), list.Objects(i))) files_.AddObject(list.Strings(i), list.Objects(i));
    RefreshGrid();
    Grid_Mapping->FullExpand();
}

void TLayerMappingFrame::RefreshGrid() {
    EditRecords([&] {
        MemData_Mapping->EmptyTable();
        ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
        for (int i = 0; i < files_.Count(); ++i) {
            ComPtr<IYZANImporter_LayerMapFile> file = LayerMapFileOf(server.get(), files_.Objects(i));
            ComPtr<ILayerMap> map = LayerMapOf(file.get());
            if (!map) continue;
            WideString fileName;
            file->GetFileName(fileName);
            int32_t count = 0;
            map->GetCount(count);
            for (int32_t m = 0; m < count; ++m) {
                ILayerMapping* raw = nullptr;
                if (map->GetMapping(m, raw) != S_OK || !raw) continue;
                ComPtr<IYZANLayerMapping> mapping = Query<IYZANLayerMapping>(raw);
                if (!mapping) continue;
                WideString name;
                mapping->GetName(name);
                uint8_t type = cYZANLayerLibrary;
                mapping->GetYZANLayerType(type);
                int32_t layer = 0;
                mapping->GetLayer(layer);
                MemData_Mapping->Append();
                Field_MappingFilePath->SetAsString(WideToAnsiString(fileName));
                Field_MappingLayerName->SetAsString(WideToAnsiString(name));
                Field_MappingLayerType->SetAsString(LayerTypeText(type));
                Field_MappingPCBLayer->SetAsString(LayerToString(LayerFromInteger(layer)));
                Field_MappingData->SetAsInteger(static_cast<int64_t>(reinterpret_cast<intptr_t>(mapping.get())));
                MemData_Mapping->Post();
            }
        }
        MemData_Mapping->First();
    });
}

void TLayerMappingFrame::EditRecords(const std::function<void()>& edit) {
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
    NotifyListeners();
}

int TLayerMappingFrame::CountUnmappedLayers() {
    // Read straight from the records: the current record and the grid stay
    // where they are.
    int count = 0;
    const int field = Field_MappingPCBLayer->Index();
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (IsNoLayer(LayerOfName(MemData_Mapping->ValueAt(r, field)))) ++count;
    return count;
}

void TLayerMappingFrame::UpdateUnmappedLabel() {
    const int unmapped = CountUnmappedLayers();
    Label_UnmappedLayers->SetCaption(unmapped == 0   ? AnsiString("All layers are mapped.")
                                     : unmapped == 1 ? AnsiString("1 layer is not mapped.")
                                                     : IntToStr(unmapped) + " layers are not mapped.");
}

void TLayerMappingFrame::NotifyListeners() {
    for (const ComPtr<IUnknown>& listener : listeners_)
        if (ComPtr<IFrameChangeNotify> notify = Query<IFrameChangeNotify>(listener.get())) notify->FrameChanged();
}

IYZANLayerMapping* TLayerMappingFrame::MappingOfNode(TdxTreeListNode* node) const {
    if (!node || node->HasChildren()) return nullptr;
    const int64_t key = Grid_Mapping->RecordKey(node);
    if (key < 0) return nullptr;
    TField* id = MemData_Mapping->FindField("RecId");
    const AnsiString keyText = IntToStr(key);
    for (int r = 0; r < MemData_Mapping->RecordCount(); ++r)
        if (MemData_Mapping->ValueAt(r, id->Index()) == keyText) {
            const int64_t data = StrToInt64Def(MemData_Mapping->ValueAt(r, Field_MappingData->Index()), 0);
            return reinterpret_cast<IYZANLayerMapping*>(static_cast<intptr_t>(data));
        }
    return nullptr;
}

void TLayerMappingFrame::Btn_PopupMenuClick() {
    wizardui::PopupBelow(Popup_LayerMapping, Btn_PopupMenu);
}

void TLayerMappingFrame::MItem_InvertSelectionClick() {
    for (TdxTreeListNode* n = Grid_Mapping->TopNode(); n; n = n->GetNext())
        if (!n->HasChildren()) n->SetSelected(!n->Selected());
}

void TLayerMappingFrame::MItem_SetLayerClick(TMenuItem* item) {
    if (!item || !item->Parent() || item->Parent()->Parent() != MItem_SetSelectionTo) return;
    const TV7_Layer layer = LayerFromInteger(static_cast<int32_t>(item->Tag()));
    const AnsiString name = LayerToString(layer);
    std::vector<int64_t> keys;
    for (int i = 0; i < Grid_Mapping->SelectedCount(); ++i) {
        TdxTreeListNode* node = Grid_Mapping->SelectedNodes(i);
        if (node->HasChildren()) continue;
        if (IYZANLayerMapping* mapping = MappingOfNode(node)) {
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

void TLayerMappingFrame::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!RunChooseFilesDialog("Choose Files to Override Layer Mapping", files_, true, chosen)) return;
    const AnsiString fileName = OpenDialog_Mapping->FileName();
    bool failed = false;
    for (int i = 0; i < chosen.Count(); ++i)
        if (ComPtr<ILayerMap> map = LayerMapOfObject(chosen.Objects(i)))
            failed = map->LoadFromFile(AnsiToWide(fileName)) != S_OK || failed;
    RefreshGrid();
    // A file that names a layer the host does not have stops being read
    // there: say so rather than pass for loaded.
    if (failed) ShowErrorMessage("The layer mapping could not be read completely from " + fileName + ".", "Error");
}

void TLayerMappingFrame::MItem_SaveClick() {
    TStringList chosen;
    if (!RunChooseFilesDialog("Choose File to Save Layer Mapping", files_, false, chosen)) return;
    SaveLayerMappingOf(chosen);
}

void TLayerMappingFrame::SaveLayerMappingOf(const TStrings& chosen) {
    if (chosen.Count() != 1 || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (ComPtr<ILayerMap> map = LayerMapOfObject(chosen.Objects(0)))
        if (map->SaveToFile(AnsiToWide(fileName)) != S_OK)
            ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

void TLayerMappingFrame::Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow) {
    allow = node && !node->HasChildren();
}

void TLayerMappingFrame::Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw) {
    if (!draw.Canvas || !draw.Node) return;
    TCanvas* canvas = draw.Canvas;
    auto shorten = [&](const AnsiString& path, int width) {
        return ShortenPathToWidth(path, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, width);
    };
    if (draw.Column == Col_MappingFilePath && !draw.Node->HasChildren()) {
        draw.Text = shorten(draw.Text, draw.Rect.Width() - 4);
    } else if (draw.Node->HasChildren() && draw.Column == Grid_Mapping->VisibleColumns(0)) {
        // A file group shows its path across the row: shortened to the cell.
        const AnsiString path = draw.Node->Values(Col_MappingFilePath);
        const AnsiString head = Col_MappingFilePath->Caption() + " : ";
        draw.Text = head + shorten(path, draw.Rect.Width() - 4 - canvas->TextWidth(head));
    }
}

void TLayerMappingFrame::Grid_MappingEdited(TdxTreeListNode* node) {
    if (IYZANLayerMapping* mapping = MappingOfNode(node))
        mapping->SetLayer(LayerValue(LayerOfName(node->Values(Col_MappingPCBLayer))));
    UpdateUnmappedLabel();
    NotifyListeners();
}

void TLayerMappingFrame::Grid_MappingMouseMove(int x, int y) {
    if (x == lastHintPoint_.X && y == lastHintPoint_.Y) return;
    lastHintPoint_ = TPoint{x, y};
    Application->CancelHint();
    TdxTreeListNode* node = Grid_Mapping->GetNodeAt(x, y);
    Grid_Mapping->SetHint(node ? node->Values(Col_MappingFilePath) : AnsiString());
    if (node) Application->ActivateHint(Grid_Mapping->ClientToScreen(lastHintPoint_));
}
