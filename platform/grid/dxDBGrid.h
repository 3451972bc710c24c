// The data-bound grid: a tree list over an in-memory table (dxMemData.h).
//
// Each record is a row; columns show the table fields named by their
// FieldName. Columns with a GroupIndex group the rows: a group row per
// distinct value (in GroupIndex order), the records under it. A row's Data
// is its record's key (KeyField, "RecId" by default); group rows have none.
// Focusing a row makes its record current; a value edited in place is
// posted to the record before OnEdited, and the table's record stays
// current for the handler.
#pragma once

#include "dxMemData.h"
#include "dxTL.h"

class TdxDBGrid : public TdxTreeList, private TDataLink {
public:
    explicit TdxDBGrid(TComponent* owner);
    ~TdxDBGrid() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    const AnsiString& KeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& name) { keyField_ = name; }
    // The panel of grouping columns above the header (kept as a setting; the
    // grouping itself follows the columns' GroupIndex).
    bool ShowGroupPanel() const { return showGroupPanel_; }
    void SetShowGroupPanel(bool v);

    // A column bound to a field.
    TdxTreeListColumn* CreateFieldColumn(const AnsiString& fieldName);
    bool IsGroupNode(TdxTreeListNode* node) const;
    // The record key of a data row (-1 for a group row or none).
    int64_t RecordKey(TdxTreeListNode* node) const;
    TdxTreeListNode* FindNodeByKey(int64_t key);
    // Rebuilds the rows from the table (done when the table tells).
    void RefreshRows();

protected:
    void AssignEditValue(TdxTreeListNode* node, TdxTreeListColumn* column, const AnsiString& value) override;
    void FocusChanged(TdxTreeListNode* oldNode, TdxTreeListNode* node) override;
    void GroupingChanged() override { RefreshRows(); }
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataSetChanged() override;
    TdxMemData* Table() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

    TDataSource* dataSource_ = nullptr;
    TdxMemData* boundTable_ = nullptr;
    AnsiString keyField_ = "RecId";
    bool showGroupPanel_ = false;
    bool posting_ = false;
    bool rebuilding_ = false;
};
