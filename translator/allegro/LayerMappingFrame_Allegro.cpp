/*
 * Fills the grid of the layer-mapping page from the layer maps of the listed designs and carries
 * edits back into them. AddRowsOf stores the address of a mapping object in its row, and
 * MappingOfNode turns it back into an interface for the edit methods. Loading and saving work on
 * whole maps, for designs picked in ChooseAllegroFiles. The stored addresses are not counted
 * references, so the rows have to be rebuilt whenever a map may have replaced its entries.
 */
#include "LayerMappingFrame_Allegro.h"

#include "AllegroImporterFile.h"
#include "CommonDialogs.h"
#include "DocIconManager.h"
#include "DocIcons_Allegro.h"
#include "RT_PCBProcs.h"
#include "SelectFilesForm.h"
#include "dxDBGrid.h"

namespace {

// The frame is only ever given Allegro designs (the wizard's own list).
TAllegroPCBFile* DesignOf(void* object) { return static_cast<TAllegroPCBFile*>(object); }

constexpr TLayerMappingFrameStyle cAllegroStyle{
    .FrameName = "LayerMappingFrameAllegro",
    .LayerNameCaption = "Allegro Layer Name",
    .LayerTypeCaption = "Allegro Layer Type",
    .NameFieldSize = 20,
    .TypeFieldSize = 20,
    .LayerFieldSize = 20,
    .FocusWhileInverting = true,
};

}  // namespace

bool ChooseAllegroFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen) {
    TDocIconManager* icons = AllegroDocIcons();
    // Without the icons no dialog is shown, and the callers treat the false just like a cancel.
    if (!icons) return false;
    return ExecuteSelectFilesDialog(caption, *icons, files, chosen);
}

TLayerMappingFrameAllegro::TLayerMappingFrameAllegro(TComponent* owner)
    : TLayerMappingFrameBase(owner, cAllegroStyle) {}

bool TLayerMappingFrameAllegro::TakesFile(void* object) { return DesignOf(object) != nullptr; }

// Adds one row per mapping of the design at this index in files_. A design that has no layer map
// yet adds none.
void TLayerMappingFrameAllegro::AddRowsOf(int index) {
    TAllegroPCBFile* design = DesignOf(files_.Objects(index));
    if (!design || !design->LayerMap) return;
    TAllegroLayerMap& map = *design->LayerMap;
    for (int32_t m = 0; m < map.Count(); ++m) {
        ISourceLayerMapping* mapping = nullptr;
        if (map.GetMappingObject(m)->QueryInterface(ISourceLayerMapping::IID, reinterpret_cast<void**>(&mapping)) !=
                S_OK ||
            !mapping)
            continue;
        WideString name;
        mapping->GetName(name);
        // These starting values stand if a getter leaves its argument alone; type 10 is the last
        // one that AllegroLayerTypeName has a text for.
        uint8_t type = 10;
        mapping->GetLayerType(type);
        int32_t layer = 0;
        mapping->GetLayer(layer);
        // The row must store exactly the ISourceLayerMapping pointer, because MappingOfNode casts
        // the number back to that type. With several bases in the object, the address of another
        // base could differ and the calls would go astray.
        AppendRow(files_.Strings(index), WideToAnsiString(name), AllegroLayerTypeName(type), layer,
                  static_cast<int64_t>(reinterpret_cast<intptr_t>(mapping)));
    }
}

ISourceLayerMapping* TLayerMappingFrameAllegro::MappingOfNode(TdxTreeListNode* node) const {
    int64_t data = 0;
    if (!DataOfNode(node, data)) return nullptr;
    return reinterpret_cast<ISourceLayerMapping*>(static_cast<intptr_t>(data));
}

bool TLayerMappingFrameAllegro::SetLayerOfNode(TdxTreeListNode* node, int32_t layer) {
    ISourceLayerMapping* mapping = MappingOfNode(node);
    if (!mapping) return false;
    mapping->SetLayer(layer);
    return true;
}

void TLayerMappingFrameAllegro::MItem_LoadClick() {
    if (!OpenDialog_Mapping->Execute()) return;
    TStringList chosen;
    if (!ChooseAllegroFiles("Choose Files to Override Layer Mapping", files_, chosen)) return;
    const AnsiString fileName = OpenDialog_Mapping->FileName();
    bool failed = false;
    // The load stands to the left of the "or", so it runs for every chosen design that has a map,
    // even after an earlier one failed; swapped, the first failure would skip the rest.
    for (int i = 0; i < chosen.Count(); ++i)
        if (TAllegroPCBFile* design = DesignOf(chosen.Objects(i)); design && design->LayerMap)
            failed = design->LayerMap->LoadFromFile(AnsiToWide(fileName)) != S_OK || failed;
    // Refilled after a failure too, since a load that stopped halfway may already have changed the
    // map.
    FillGrid();
    // A file that names a layer the host does not have stops being read
    // there: say so rather than pass for loaded.
    if (failed) ShowErrorMessage("The layer mapping could not be read completely from " + fileName + ".", "Error");
}

void TLayerMappingFrameAllegro::MItem_SaveClick() {
    TStringList chosen;
    if (!ChooseAllegroFiles("Choose File to Save Layer Mapping", files_, chosen)) return;
    // One file holds one map, so the save goes on only for a single chosen design; none or several
    // end it without a message.
    if (chosen.Count() != 1) return;
    TAllegroPCBFile* design = DesignOf(chosen.Objects(0));
    // The save dialog comes last in the test, so the user is not asked for a file name when there
    // is no map to write.
    if (!design || !design->LayerMap || !SaveDialog_Mapping->Execute()) return;
    const AnsiString fileName = SaveDialog_Mapping->FileName();
    if (design->LayerMap->SaveToFile(AnsiToWide(fileName)) != S_OK)
        ShowErrorMessage("The layer mapping could not be saved to " + fileName + ".", "Error");
}

void TLayerMappingFrameAllegro::Grid_MappingEdited(TdxTreeListNode* node) {
    ISourceLayerMapping* mapping = MappingOfNode(node);
    if (!mapping) return;
    // The cell holds a layer name, which is turned into a layer here; the record below gets the
    // name made from that layer, not the text as typed.
    const TV7_Layer layer = LayerOfName(node->Values(Col_MappingPCBLayer));
    mapping->SetLayer(LayerValue(layer));
    // The record follows the row, so that the count (read from the records)
    // and a refill show the edit.
    SetRecordLayers({Grid_Mapping->RecordKey(node)}, LayerToString(layer));
}
