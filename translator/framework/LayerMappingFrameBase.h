// The layer-mapping page frame the importer wizards share: one group per
// file with a row per foreign layer, on which the user reviews and picks the
// host layer of every layer, for one row in place or for every selected row
// from the menu ("Set Selection To ..."), and loads or saves a file's layer
// map.
//
// The rows live in an in-memory table shown by a data-bound grid grouped by
// the file path; a row's "MappingData" is a number the importer's frame
// gives it to find its mapping again. An importer's frame is a thin class
// over this one: it names its frame and captions (its style), says which
// files it takes, adds each file's rows, and applies an edit to its own
// mapping interface; the load and save commands are its own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "RT_PCB.h"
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

// What tells one importer's frame from another's: names, captions and the
// few settings in which the wizards' pages differ.
struct TLayerMappingFrameStyle {
    const char* FrameName;
    const char* LayerNameCaption;
    const char* LayerTypeCaption;
    const char* CommandsPanelName = "Panel_MappingCommands";
    const char* FirstLabelCaption = "All layers are mapped.";
    // Sizes of the name, type and host-layer fields (0: the table's default).
    int NameFieldSize = 0;
    int TypeFieldSize = 0;
    int LayerFieldSize = 0;
    bool WrapLabel = false;
    // The grid keyed by record id, with its group panel shown.
    bool KeyedGrid = false;
    // The empty layer is listed even when its kind lies beyond the design
    // layers.
    bool ListNoLayer = false;
    // Inverting the selection moves the focus along the rows.
    bool FocusWhileInverting = false;
};

class TLayerMappingFrameBase : public TFrame {
public:
    TLayerMappingFrameBase(TComponent* owner, const TLayerMappingFrameStyle& style);
    ~TLayerMappingFrameBase() override;

    // Takes the entries of list (path -> file object) that TakesFile accepts
    // and shows their maps with every group expanded.
    void LoadFromFiles(const TStrings& list);
    // Rebuilds the rows from the files' maps.
    void FillGrid();
    // Rows whose host layer text names the empty layer.
    int CountUnmappedLayers();
    void UpdateUnmappedLabel();

    // The files shown: path -> file object (sorted, not owned).
    TStringList& Files() { return files_; }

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
    virtual void MItem_LoadClick() = 0;
    virtual void MItem_SaveClick() = 0;
    void Grid_MappingCanNodeSelected(TdxTreeListNode* node, bool& allow);
    void Grid_MappingCustomDrawCell(TdxTreeListCustomDraw& draw);
    virtual void Grid_MappingEdited(TdxTreeListNode* node) = 0;
    void Grid_MappingMouseMove(int x, int y);

    // The host layer a display name stands for; the empty layer for a text
    // that names none.
    static TV7_Layer LayerOfName(const AnsiString& name);

protected:
    // Whether the frame shows the file object's map.
    virtual bool TakesFile(void* object) = 0;
    // Before the rows are added again (the table is empty by then).
    virtual void ClearRows() {}
    // Adds the rows of file index of Files() with AppendRow.
    virtual void AddRowsOf(int index) = 0;
    // Sets the host layer of the mapping of a data row; false when the row
    // has none.
    virtual bool SetLayerOfNode(TdxTreeListNode* node, int32_t layer) = 0;
    // After every edit of the table and every refill.
    virtual void Changed() { UpdateUnmappedLabel(); }

    void AppendRow(const AnsiString& path, const AnsiString& name, const AnsiString& type, int32_t layer, int64_t data);
    // The MappingData of a data row; false for a group row or none.
    bool DataOfNode(TdxTreeListNode* node, int64_t& data) const;
    // Runs edit on the table with its controls off, then shows the rows
    // again and calls Changed; a failing edit turns the controls back on
    // and raises.
    void EditRecords(const std::function<void()>& edit);
    // The host-layer text of the records of the given keys.
    void SetRecordLayers(const std::vector<int64_t>& keys, const AnsiString& name);

    TStringList files_;
    TPoint hintPoint_{-1, -1};

private:
    bool focusWhileInverting_;
};
