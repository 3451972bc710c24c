/*
 * Fills the layer-mapping grid from the layer maps of the chosen files and writes the user's picks
 * back to them. A file object is asked through the importer server for its layer-map interface,
 * that for its map, and the map for its mappings, each of which becomes a row carrying the
 * mapping's address. Edits go through that address straight to the mapping, while load and save
 * fetch the map afresh from the file object. Listeners are told after an edit so that the
 * surrounding form can follow.
 */
#include "YZANLayerMappingFrame.h"

#include "CommonDialogs.h"
#include "FrameChangeNotify.h"
#include "RT_Importer_YZAN.h"
#include "RT_PCBProcs.h"
#include "YZANChooseFilesForm.h"
#include "YZANLayerMap.h"
#include "dxDBGrid.h"

namespace {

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
    // Stays empty when from is null or the interface is refused, so callers test only the result.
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
    // Attached before supported is looked at, so the early return below does not leave the pointer
    // without a holder.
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

// A failure at any step travels on as an empty pointer: no server gives no file, and no file gives
// no map. Callers need only the one test at the end.
ComPtr<ILayerMap> LayerMapOfObject(void* object) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    ComPtr<IYZANImporter_LayerMapFile> file = LayerMapFileOf(server.get(), object);
    return LayerMapOf(file.get());
}

constexpr TLayerMappingFrameStyle cYZANStyle{
    .FrameName = "LayerMappingFrame",
    .LayerNameCaption = "Y-ZAN Layer Name",
    .LayerTypeCaption = "Y-ZAN Layer Type",
    .CommandsPanelName = "Panel_DefMappingCommands",
    .FirstLabelCaption = "Unmapped Layers",
    .WrapLabel = true,
};

}  // namespace

TLayerMappingFrame::TLayerMappingFrame(TComponent* owner)
    : TLayerMappingFrameBase(owner, cYZANStyle), Panel_DefMappingCommands(Panel_MappingCommands) {}

void TLayerMappingFrame::AddListener(IUnknown* listener) {
    // A null listener is dropped; one added twice is told twice.
    if (listener) listeners_.emplace_back(listener);
}

bool TLayerMappingFrame::TakesFile(void* object) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    return LayerMapFileOf(server.get(), object) != nullptr;
}

void TLayerMappingFrame::AddRowsOf(int index) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    ComPtr<IYZANImporter_LayerMapFile> file = LayerMapFileOf(server.get(), files_.Objects(index));
    ComPtr<ILayerMap> map = LayerMapOf(file.get());
    // A file without a map adds no rows, not even an empty one.
    if (!map) return;
    WideString fileName;
    file->GetFileName(fileName);
    int32_t count = 0;
    map->GetCount(count);
    for (int32_t m = 0; m < count; ++m) {
        ILayerMapping* raw = nullptr;
        // An entry that cannot be read is skipped rather than ending the loop, so the later layers
        // still get their rows.
        if (map->GetMapping(m, raw) != S_OK || !raw) continue;
        ComPtr<IYZANLayerMapping> mapping = Query<IYZANLayerMapping>(raw);
        if (!mapping) continue;
        WideString name;
        mapping->GetName(name);
        uint8_t type = cYZANLayerLibrary;
        mapping->GetYZANLayerType(type);
        int32_t layer = 0;
        mapping->GetLayer(layer);
        // The row stores the bare address as a 64-bit number, and the local pointer lets go at the
        // end of each pass. The address is therefore good only while the file's map keeps the
        // mapping; MappingOfNode turns it back.
        AppendRow(WideToAnsiString(fileName), WideToAnsiString(name), LayerTypeText(type), layer,
                  static_cast<int64_t>(reinterpret_cast<intptr_t>(mapping.get())));
    }
}

void TLayerMappingFrame::Changed() {
    UpdateUnmappedLabel();
    NotifyListeners();
}

void TLayerMappingFrame::NotifyListeners() {
    for (const ComPtr<IUnknown>& listener : listeners_)
        if (ComPtr<IFrameChangeNotify> notify = Query<IFrameChangeNotify>(listener.get())) notify->FrameChanged();
}

IYZANLayerMapping* TLayerMappingFrame::MappingOfNode(TdxTreeListNode* node) const {
    int64_t data = 0;
    if (!DataOfNode(node, data)) return nullptr;
    return reinterpret_cast<IYZANLayerMapping*>(static_cast<intptr_t>(data));
}

bool TLayerMappingFrame::SetLayerOfNode(TdxTreeListNode* node, int32_t layer) {
    IYZANLayerMapping* mapping = MappingOfNode(node);
    if (!mapping) return false;
    mapping->SetLayer(layer);
    return true;
}

// Asks for the mapping file first and for the target files second; cancelling either dialog leaves
// the maps untouched.
void TLayerMappingFrame::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!RunChooseFilesDialog("Choose Files to Override Layer Mapping", files_, true, chosen)) return;
    const AnsiString fileName = OpenDialog_Mapping->FileName();
    // The load stands to the left of "|| failed", so it runs for each chosen file even after one
    // has failed, and one failure is enough for the message.
    bool failed = false;
    for (int i = 0; i < chosen.Count(); ++i)
        if (ComPtr<ILayerMap> map = LayerMapOfObject(chosen.Objects(i)))
            failed = map->LoadFromFile(AnsiToWide(fileName)) != S_OK || failed;
    // Refilled after a failure too, because the layers read before it may already have changed.
    FillGrid();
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
    // The count is tested first, so the save dialog does not open for an empty or multiple choice.
    if (chosen.Count() != 1 || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (ComPtr<ILayerMap> map = LayerMapOfObject(chosen.Objects(0)))
        if (map->SaveToFile(AnsiToWide(fileName)) != S_OK)
            ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

// The edited cell holds a layer name, which is turned into the layer's number before it is stored.
// The label and the listeners are refreshed even for a node without a mapping.
void TLayerMappingFrame::Grid_MappingEdited(TdxTreeListNode* node) {
    if (IYZANLayerMapping* mapping = MappingOfNode(node))
        mapping->SetLayer(LayerValue(LayerOfName(node->Values(Col_MappingPCBLayer))));
    UpdateUnmappedLabel();
    NotifyListeners();
}
