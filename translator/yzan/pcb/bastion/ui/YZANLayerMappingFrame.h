// The layer-mapping page of the Y-ZAN wizard: one group per design or
// library file with a row per Y-ZAN layer, on which the user reviews and
// picks the host layer of every layer, for one row in place or for every
// selected row from the menu, and loads or saves a file's layer map.
//
// The rows live in an in-memory table shown by a data-bound grid grouped by
// the file path. The files are reached only through the Y-ZAN importer
// interfaces; a row keeps its mapping interface (not owned: the file's map
// owns it).
#pragma once

#include <functional>
#include <vector>

#include "ComBase.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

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
struct IYZANLayerMapping;

class TLayerMappingFrame : public TFrame {
public:
    explicit TLayerMappingFrame(TComponent* owner);
    ~TLayerMappingFrame() override;

    // Takes the entries of list (file name -> file object) whose object the
    // Y-ZAN server says offers IYZANImporter_LayerMapFile, and shows their
    // maps with every group expanded.
    void LoadFromFiles(const TStrings& list);
    // Rows whose host layer is the empty layer.
    int CountUnmappedLayers();
    // Told (IFrameChangeNotify) whenever a mapping changed or the grid was
    // refilled.
    void AddListener(IUnknown* listener);

    // Rebuilds the rows from the files' maps.
    void RefreshGrid();
    void UpdateUnmappedLabel();
    void NotifyListeners();

    // The files shown: name -> file object (sorted, not owned).
    TStringList& Files() { return files_; }
    // The mapping of a data row (nullptr for a group row or none).
    IYZANLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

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
    TPanel* Panel_DefMappingCommands;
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

    // Handlers.
    void Btn_PopupMenuClick();
    void MItem_InvertSelectionClick();
    // A layer item of "Set Selection To ..." (its tag is the layer).
    void MItem_SetLayerClick(TMenuItem* item);
    void MItem_LoadClick();
    void MItem_SaveClick();
    // Saves the one chosen file's map to the file SaveDialog_Mapping
    // answers; nothing unless exactly one file was chosen.
    void SaveLayerMappingOf(const TStrings& chosen);
    void Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow);
    void Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw);
    void Grid_MappingEdited(TdxTreeListNode* node);
    void Grid_MappingMouseMove(int x, int y);

private:
    // Runs edit on the table with the grid's updates off, then shows the
    // rows again and tells the listeners; a failing edit turns the updates
    // back on and raises.
    void EditRecords(const std::function<void()>& edit);

    TStringList files_;
    std::vector<ComPtr<IUnknown>> listeners_;
    TPoint lastHintPoint_{-1, -1};
};
