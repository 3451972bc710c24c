// The layer-mapping page of the Allegro wizard: one group per design with a
// row per Allegro layer, where the user picks the host layer of a layer in
// place or of every selected row from the menu, and loads or saves a
// design's layer map. Every change goes straight into the design's map.
//
// The rows live in an in-memory table shown by a data-bound grid grouped by
// the design's path; a row keeps its mapping interface (not owned: the
// design's map owns it).
#pragma once

#include <functional>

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
struct ISourceLayerMapping;

class TLayerMappingFrameAllegro : public TFrame {
public:
    explicit TLayerMappingFrameAllegro(TComponent* owner);
    ~TLayerMappingFrameAllegro() override;

    // Takes the entries of list (path -> design object) that are Allegro
    // designs and shows their maps with every group expanded.
    void LoadFromFiles(const TStrings& list);
    void FillGrid();
    // Rows whose host layer text names the empty layer.
    int CountUnmappedLayers();
    void UpdateUnmappedLabel();
    // The mapping of a data row (nullptr for a group row or none).
    ISourceLayerMapping* MappingOfNode(TdxTreeListNode* node) const;

    // The designs shown: path -> TAllegroPCBFile (sorted, not owned).
    TStringList Files;
    TPoint HintPoint{-1, -1};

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
    // Runs edit on the table with the controls off, then shows the rows
    // again and updates the label.
    void EditRecords(const std::function<void()>& edit);
};

// "Choose Files": one row per entry of files (path -> design), the Allegro
// icon for ".brd" and ".alg"; on OK the selected rows are added to chosen
// and the answer is true.
bool ChooseAllegroFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen);
