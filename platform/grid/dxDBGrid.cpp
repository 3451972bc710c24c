// The data-bound grid.
#include "dxDBGrid.h"

#include <algorithm>
#include <map>

TdxDBGrid::TdxDBGrid(TComponent* owner) : TdxTreeList(owner) {
    // Without aoShowRoot the base adds no extra indent level, so the rows of an ungrouped grid
    // start at the column's left edge.
    SetOptions(Options() - TdxTreeListOptions{aoShowRoot});
}

TdxDBGrid::~TdxDBGrid() {
    if (boundTable_) boundTable_->RemoveLink(this);
}

// When the data source goes, boundTable_ stays linked for the moment; the next RefreshRows sees
// Table() answer null and removes the link.
void TdxDBGrid::Notification(TComponent* component, TOperation operation) {
    TdxTreeList::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSource_) dataSource_ = nullptr;
    if (component == boundTable_) boundTable_ = nullptr;
}

void TdxDBGrid::SetDataSource(TDataSource* source) {
    if (boundTable_) boundTable_->RemoveLink(this);
    dataSource_ = source;
    boundTable_ = Table();
    if (source) source->FreeNotification(this);
    if (boundTable_) {
        boundTable_->AddLink(this);
        boundTable_->FreeNotification(this);
    }
    RefreshRows();
}

void TdxDBGrid::SetShowGroupPanel(bool v) {
    showGroupPanel_ = v;
    Changed();
}

TdxTreeListColumn* TdxDBGrid::CreateFieldColumn(const AnsiString& fieldName) {
    TdxTreeListColumn* c = CreateColumn();
    c->SetFieldName(fieldName);
    c->SetCaption(fieldName);
    RefreshRows();
    return c;
}

bool TdxDBGrid::IsGroupNode(TdxTreeListNode* node) const { return node && node->Data() == nullptr; }

// Data holds the key number itself cast to a pointer, so it must not be dereferenced. A key of 0
// would read as a group row; the table's RecId starts at 1.
int64_t TdxDBGrid::RecordKey(TdxTreeListNode* node) const {
    return node && node->Data() ? reinterpret_cast<intptr_t>(node->Data()) : -1;
}

TdxTreeListNode* TdxDBGrid::FindNodeByKey(int64_t key) {
    if (key < 0) return nullptr;
    for (TdxTreeListNode* n = TopNode(); n; n = n->GetNext())
        if (RecordKey(n) == key) return n;
    return nullptr;
}

void TdxDBGrid::DataSetChanged() {
    if (!posting_) RefreshRows();
}

// Deletes all nodes and makes them anew, so node pointers held by a caller are stale afterwards.
// Focus and selection are carried over by record key. Group rows have key -1, which FindNodeByKey
// refuses, so their selection is lost.
void TdxDBGrid::RefreshRows() {
    TdxMemData* table = Table();
    // The data source sends no word when it is given another table, so the link is moved here, on
    // the next rebuild.
    if (table != boundTable_) {
        if (boundTable_) boundTable_->RemoveLink(this);
        boundTable_ = table;
        if (boundTable_) boundTable_->AddLink(this);
    }
    int64_t focusedKey = RecordKey(FocusedNode());
    std::vector<int64_t> selectedKeys;
    for (int i = 0; i < SelectedCount(); ++i) selectedKeys.push_back(RecordKey(SelectedNodes(i)));
    BeginUpdate();
    ClearNodes();
    rebuilding_ = true;
    int recNo = table && table->Active() ? table->RecNo() : 0;
    if (table && table->Active()) {
        std::vector<TdxTreeListColumn*> groups;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Columns(i)->GroupIndex() >= 0) groups.push_back(Columns(i));
        std::stable_sort(groups.begin(), groups.end(),
                         [](auto* a, auto* b) { return a->GroupIndex() < b->GroupIndex(); });
        TField* key = table->FindField(keyField_);
        // Keyed by the whole path of values, not the last one: grouped by city and then street,
        // {"Rome","Main"} and {"Oslo","Main"} get separate rows, each under its own city.
        std::map<std::vector<AnsiString>, TdxTreeListNode*> groupNodes;
        TdxTreeListColumn* first = VisibleColumns(0);
        for (int r = 0; r < table->RecordCount(); ++r) {
            auto value = [&](TdxTreeListColumn* c) {
                TField* f = table->FindField(c->FieldName());
                return f ? table->ValueAt(r, f->Index()) : AnsiString();
            };
            TdxTreeListNode* parent = nullptr;
            std::vector<AnsiString> path;
            for (TdxTreeListColumn* g : groups) {
                path.push_back(value(g));
                TdxTreeListNode*& node = groupNodes[path];
                if (!node) {
                    node = parent ? parent->AddChild() : Add();
                    // A group row shows its value in the grouping column and
                    // in the first shown column.
                    node->SetValues(g, path.back());
                    if (first) node->SetValues(first, g->Caption() + " : " + path.back());
                    for (TdxTreeListColumn* pg : groups) {
                        if (pg == g) break;
                        node->SetValues(pg, value(pg));
                    }
                }
                parent = node;
            }
            TdxTreeListNode* row = parent ? parent->AddChild() : Add();
            for (int i = 0; i < ColumnCount(); ++i) row->SetValues(Columns(i), value(Columns(i)));
            // Without a key field the position serves, 1 for the first record. Key text that is
            // not a number becomes -1, and FindNodeByKey cannot find such a row.
            int64_t k = key ? StrToInt64Def(table->ValueAt(r, key->Index()), -1) : r + 1;
            row->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(k)));
        }
        FullExpand();
    }
    EndUpdate();
    for (int64_t k : selectedKeys)
        if (TdxTreeListNode* n = FindNodeByKey(k)) n->SetSelected(true);
    // rebuilding_ is still true here, so FocusChanged does not answer this focus change with a
    // Locate on the table.
    if (TdxTreeListNode* n = FindNodeByKey(focusedKey)) SetFocusedNode(n);
    // Rebuilding moves no record: the table's caller keeps its place.
    if (recNo > 0 && table->State() == dsBrowse) table->SetRecNo(recNo);
    rebuilding_ = false;
}

void TdxDBGrid::FocusChanged(TdxTreeListNode* /*oldNode*/, TdxTreeListNode* node) {
    TdxMemData* table = Table();
    int64_t k = RecordKey(node);
    if (!rebuilding_ && table && table->Active() && table->State() == dsBrowse && k >= 0) table->Locate(keyField_, IntToStr(k));
}

// Shows the value in the row, then finds the record and posts through the field, whose setter
// starts the edit. While posting_ is true DataSetChanged ignores the notification from Post: a
// rebuild there would delete the node that CloseEditor still hands to OnEdited.
void TdxDBGrid::AssignEditValue(TdxTreeListNode* node, TdxTreeListColumn* column, const AnsiString& value) {
    TdxMemData* table = Table();
    int64_t k = RecordKey(node);
    TdxTreeList::AssignEditValue(node, column, value);
    if (!table || !table->Active() || k < 0 || !table->Locate(keyField_, IntToStr(k))) return;
    TField* f = table->FindField(column->FieldName());
    if (!f) return;
    posting_ = true;
    try {
        f->SetAsString(value);
        table->Post();
    } catch (...) {
        // The table goes back to browse state and the flag is reset before the error travels on; a
        // flag left true would make the grid ignore later changes.
        table->Cancel();
        posting_ = false;
        throw;
    }
    posting_ = false;
}

