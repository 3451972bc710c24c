/*
 * Shows the layer mappings of the chosen import files as grid rows and writes each edit back to
 * the mapping behind its row. Adding rows fills a table of mapping pointers, and each row keeps
 * its index into that table. Edits look the pointer up again through that index. The pointers are
 * borrowed, so the rows must be cleared before the files that own the maps are destroyed.
 */
#include "CsLayerMappingFrame.h"

#include "CommonDialogs.h"
#include "CsImporterFile.h"
#include "CsLayerMap.h"
#include "IniFiles.h"
#include "RT_PCBProcs.h"
#include "SelectFilesForm.h"
#include "dxDBGrid.h"

namespace {

// The lists hold import files (TCsFile) as their objects.
TLayerMapFile* LayerMapFileOf(void* object) {
    // The void pointer is first cast back to TCsFile, the type the lists hold, because
    // dynamic_cast needs a class type. A file of another kind then gives null.
    return object ? dynamic_cast<TLayerMapFile*>(static_cast<TCsFile*>(object)) : nullptr;
}

constexpr TLayerMappingFrameStyle cCadstarStyle{
    .FrameName = "fLayerMappingFrame",
    .LayerNameCaption = "CADSTAR Layer Name",
    .LayerTypeCaption = "CADSTAR Layer Type (Sub Type)",
    .NameFieldSize = 200,
    .TypeFieldSize = 200,
    .LayerFieldSize = 20,
    .WrapLabel = true,
    .KeyedGrid = true,
    .ListNoLayer = true,
};

}  // namespace

TCsLayerMappingFrame::TCsLayerMappingFrame(TComponent* owner) : TLayerMappingFrameBase(owner, cCadstarStyle) {}

bool TCsLayerMappingFrame::TakesFile(void* object) { return LayerMapFileOf(object) != nullptr; }

void TCsLayerMappingFrame::AddRowsOf(int index) {
    TLayerMapFile* file = LayerMapFileOf(files_.Objects(index));
    if (!file) return;
    for (int32_t m = 0; m < file->LayerMap.Count(); ++m) {
        // Only mappings that answer Corbel's own source-layer interface.
        ICsSourceLayerMapping* mapping = nullptr;
        if (file->LayerMap.GetMappingObject(m)->QueryInterface(ICsSourceLayerMapping::IID,
                                                               reinterpret_cast<void**>(&mapping)) != S_OK ||
            !mapping)
            continue;
        // The query's reference is given back at once, so the table entry does not keep the
        // mapping alive.
        mapping->Release();  // not counted: the map owns it
        WideString name, type;
        int32_t layer = 0;
        OleCheck(mapping->GetName(name));
        OleCheck(mapping->GetLayerTypeText(type));
        OleCheck(mapping->GetLayer(layer));
        // The index is the table size before the push below: the first row gets 0, the second 1.
        // The row must be appended before the pointer is pushed, or each index would be one too
        // high.
        AppendRow(files_.Strings(index), WideToAnsiString(name), WideToAnsiString(type), layer,
                  static_cast<int64_t>(mappings_.size()));
        mappings_.push_back(mapping);
    }
}

void TCsLayerMappingFrame::Changed() {
    UpdateUnmappedLabel();
    if (OnChanged) OnChanged();
}

ICsSourceLayerMapping* TCsLayerMappingFrame::MappingOfNode(TdxTreeListNode* node) const {
    int64_t index = -1;
    if (!DataOfNode(node, index)) return nullptr;
    // An index outside the table gives null, like a node without data, so callers need one check.
    return index >= 0 && index < static_cast<int64_t>(mappings_.size()) ? mappings_[static_cast<size_t>(index)]
                                                                       : nullptr;
}

bool TCsLayerMappingFrame::SetLayerOfNode(TdxTreeListNode* node, int32_t layer) {
    ICsSourceLayerMapping* mapping = MappingOfNode(node);
    if (!mapping) return false;
    OleCheck(mapping->SetLayer(layer));
    return true;
}

void TCsLayerMappingFrame::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!ChooseFiles("Choose Files to Override Layer Mapping", files_, chosen)) return;
    TIniFile ini(OpenDialog_Mapping->FileName());
    for (int i = 0; i < chosen.Count(); ++i)
        if (TLayerMapFile* file = LayerMapFileOf(chosen.Objects(i))) file->LayerMap.LoadFromIni(ini);
    // Rows hold a copy of the layer taken when they were added, so the grid is refilled to show
    // what was loaded.
    FillGrid();
    Grid_Mapping->FullExpand();
}

void TCsLayerMappingFrame::MItem_SaveClick() {
    TStringList chosen;
    if (!ChooseFiles("Choose File to Save Layer Mapping", files_, chosen)) return;
    // One file takes one map, so a choice of none or of several ends here without saving.
    if (chosen.Count() != 1) return;
    TLayerMapFile* file = LayerMapFileOf(chosen.Objects(0));
    if (!file || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (file->LayerMap.SaveToFile(AnsiToWide(fileName)) != S_OK)
        ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

void TCsLayerMappingFrame::Grid_MappingEdited(TdxTreeListNode* node) {
    // The cell holds a layer name, which is turned back into a layer value before it is set. The
    // label and listeners are updated even when the row has no mapping.
    if (ICsSourceLayerMapping* mapping = MappingOfNode(node))
        OleCheck(mapping->SetLayer(LayerValue(LayerOfName(node->Values(Col_MappingPCBLayer)))));
    Changed();
}
