// The layer-mapping page of the CADSTAR wizard: one group per PCB archive
// with a row per stacked CADSTAR layer, on which the user reviews and picks
// the host layer of every layer, for one row in place or for every selected
// row from the menu, and loads or saves an archive's layer map.
//
// The page is the wizards' shared layer-mapping frame. A row's
// "MappingData" is an index into the frame's own table of mappings (the
// archives' maps own them); every change goes straight to the mapping, that
// is to the CADSTAR layer record.
#pragma once

#include <functional>
#include <vector>

#include "LayerMappingFrameBase.h"

struct ICsSourceLayerMapping;

class TCsLayerMappingFrame : public TLayerMappingFrameBase {
public:
    explicit TCsLayerMappingFrame(TComponent* owner);

    // Run after every change of a mapping and after every refill.
    std::function<void()> OnChanged;

    // The mapping of a data row (nullptr for a group row).
    ICsSourceLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

    void MItem_LoadClick() override;
    void MItem_SaveClick() override;
    void Grid_MappingEdited(TdxTreeListNode* node) override;

protected:
    // Import files that carry a layer map (TLayerMapFile).
    bool TakesFile(void* object) override;
    void ClearRows() override { mappings_.clear(); }
    void AddRowsOf(int index) override;
    bool SetLayerOfNode(TdxTreeListNode* node, int32_t layer) override;
    void Changed() override;

private:
    std::vector<ICsSourceLayerMapping*> mappings_;  // by MappingData; the maps own them
};
