// The layer-mapping page of the CADSTAR wizard: one group per PCB archive
// with a row per stacked CADSTAR layer, on which the user reviews and picks
// the host layer of every layer, for one row in place or for every selected
// row from the menu, and loads or saves an archive's layer map.
//
// The rows live in an in-memory table shown by a data-bound grid grouped by
// the archive path. A row's "MappingData" is an index into the frame's own
// table of mappings (the archives' maps own them); every change goes
// straight to the mapping, that is to the CADSTAR layer record.
#pragma once

#include <functional>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

struct ICsSourceLayerMapping;
class TDataSource;
class TField;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TSaveDialog;
class TdxDBGrid;
class TdxMemData;
class TdxTreeListColumn;
class TdxTreeListNode;
struct TdxTreeListCustomDraw;

class TCsLayerMappingFrame : public TFrame {
public:
    explicit TCsLayerMappingFrame(TComponent* owner);
    ~TCsLayerMappingFrame() override;

    // Takes the list (path -> TLayerMapFile) and shows the archives' maps
    // with every group expanded.
    void LoadFromFiles(const TStrings& list);
    // Rows whose host layer is the empty layer.
    int CountUnmappedLayers();
    // Run after every change of a mapping and after every refill.
    std::function<void()> OnChanged;

    void FillGrid();
    void UpdateUnmappedLabel();

    // The archives shown: path -> TLayerMapFile (sorted, not owned).
    TStringList& Files() { return files_; }
    // The mapping of a data row (nullptr for a group row).
    ICsSourceLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

    TLabel* Label_UnmappedLayers;
    TPanel* Panel_MappingGridBorder;
    TdxDBGrid* Grid_Mapping;
    TdxMemData* MemData_Mapping;
    TDataSource* DataSrc_Mapping;
    TdxTreeListColumn* Col_MappingFilePath;
    TdxTreeListColumn* Col_MappingLayerName;
    TdxTreeListColumn* Col_MappingLayerType;
    TdxTreeListColumn* Col_MappingPCBLayer;
    TField* Field_MappingFilePath;
    TField* Field_MappingLayerName;
    TField* Field_MappingLayerType;
    TField* Field_MappingPCBLayer;
    TField* Field_MappingData;
    TPanel* Panel_MappingCommands;
    TButton* Btn_PopupMenu;
    TPopupMenu* Popup_LayerMapping;
    TMenuItem* MItem_InvertSelection;
    TMenuItem* MItem_SetSelectionTo;
    TMenuItem* MItem_SignalLayers;
    TMenuItem* MItem_PlaneLayers;
    TMenuItem* MItem_MechanicalLayers;
    TMenuItem* MItem_OtherLayers;
    TMenuItem* MItem_Load;
    TMenuItem* MItem_Save;
    TOpenDialog* OpenDialog_Mapping;
    TSaveDialog* SaveDialog_Mapping;

    void Btn_PopupMenuClick();
    void MItem_InvertSelectionClick();
    // A layer item of "Set Selection To ..." (its tag is the layer).
    void MItem_SetLayerClick(TMenuItem* item);
    void MItem_LoadClick();
    void MItem_SaveClick();
    void Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow);
    void Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw);
    void Grid_MappingEdited(TdxTreeListNode* node);
    void Grid_MappingMouseMove(int x, int y);

private:
    // Runs edit on the table with its controls off, then shows the rows
    // again and tells OnChanged.
    void EditRecords(const std::function<void()>& edit);
    void Changed();

    TStringList files_;
    std::vector<ICsSourceLayerMapping*> mappings_;  // by MappingData; the maps own them
    TPoint hintPoint_{-1, -1};
};
