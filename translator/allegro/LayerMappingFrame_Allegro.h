// The layer-mapping page of the Allegro wizard: one group per design with a
// row per Allegro layer, where the user picks the host layer of a layer in
// place or of every selected row from the menu, and loads or saves a
// design's layer map. Every change goes straight into the design's map.
//
// The page is the wizards' shared layer-mapping frame over the designs'
// maps; a row keeps its mapping interface (not owned: the design's map owns
// it).
#pragma once

#include "LayerMappingFrameBase.h"

struct ISourceLayerMapping;

class TLayerMappingFrameAllegro : public TLayerMappingFrameBase {
public:
    explicit TLayerMappingFrameAllegro(TComponent* owner);

    // The mapping of a data row (nullptr for a group row or none).
    ISourceLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

    void MItem_LoadClick() override;
    void MItem_SaveClick() override;
    void Grid_MappingEdited(TdxTreeListNode* node) override;

protected:
    // Allegro designs only (the entries of the wizard's own list).
    bool TakesFile(void* object) override;
    void AddRowsOf(int index) override;
    bool SetLayerOfNode(TdxTreeListNode* node, int32_t layer) override;
};

// "Choose Files": one row per entry of files (path -> design), the Allegro
// icon for ".brd" and ".alg"; on OK the selected rows are added to chosen
// and the answer is true.
bool ChooseAllegroFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen);
