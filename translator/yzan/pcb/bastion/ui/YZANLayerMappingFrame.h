// The layer-mapping page of the Y-ZAN wizard: one group per design or
// library file with a row per Y-ZAN layer, on which the user reviews and
// picks the host layer of every layer, for one row in place or for every
// selected row from the menu, and loads or saves a file's layer map.
//
// The page is the wizards' shared layer-mapping frame. The files are
// reached only through the Y-ZAN importer interfaces; a row keeps its
// mapping interface (not owned: the file's map owns it).
#pragma once

#include <vector>

#include "ComBase.h"
#include "LayerMappingFrameBase.h"

struct IYZANLayerMapping;

class TLayerMappingFrame : public TLayerMappingFrameBase {
public:
    explicit TLayerMappingFrame(TComponent* owner);

    // Told (IFrameChangeNotify) whenever a mapping changed or the grid was
    // refilled.
    void AddListener(IUnknown* listener);

    // Rebuilds the rows from the files' maps.
    void RefreshGrid() { FillGrid(); }
    void NotifyListeners();

    // The mapping of a data row (nullptr for a group row or none).
    IYZANLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

    // The panel of the menu button (named "Panel_DefMappingCommands").
    TPanel* Panel_DefMappingCommands;

    void MItem_LoadClick() override;
    void MItem_SaveClick() override;
    // Saves the one chosen file's map to the file SaveDialog_Mapping
    // answers; nothing unless exactly one file was chosen.
    void SaveLayerMappingOf(const TStrings& chosen);
    void Grid_MappingEdited(TdxTreeListNode* node) override;

protected:
    // The entries whose object the Y-ZAN server says offers
    // IYZANImporter_LayerMapFile.
    bool TakesFile(void* object) override;
    void AddRowsOf(int index) override;
    bool SetLayerOfNode(TdxTreeListNode* node, int32_t layer) override;
    void Changed() override;

private:
    std::vector<ComPtr<IUnknown>> listeners_;
};
