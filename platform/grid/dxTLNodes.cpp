// Columns, nodes and the node sort of the tree list.
#include <algorithm>

#include "SysUtils.h"
#include "dxTL.h"

namespace {

// Reduces the result of AnsiCompareText, where just the sign counts, to the -1, 0 or 1 that a
// TdxTreeListSortCompare returns.
int DefaultSortCompare(const AnsiString& a, const AnsiString& b) {
    int r = AnsiCompareText(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Never null: SetTreeListSortCompare turns nullptr back into the default, so CompareNodes calls it
// unchecked. Setting another comparison does not re-sort lists by itself.
TdxTreeListSortCompare g_sortCompare = DefaultSortCompare;

}  // namespace

void SetTreeListSortCompare(TdxTreeListSortCompare compare) {
    g_sortCompare = compare ? compare : DefaultSortCompare;
}

TdxTreeListSortCompare TreeListSortCompare() { return g_sortCompare; }

// ---------------------------------------------------------------------------
// Columns

TdxTreeListColumn::TdxTreeListColumn(TdxTreeList* owner) : TComponent(owner), treeList_(owner) {}

// The list keeps plain pointers to its columns, so each one that could still name this column is
// dropped here before the memory goes.
TdxTreeListColumn::~TdxTreeListColumn() {
    if (!treeList_) return;
    auto& cols = treeList_->columns_;
    cols.erase(std::remove(cols.begin(), cols.end(), this), cols.end());
    auto& sorts = treeList_->sortColumns_;
    sorts.erase(std::remove(sorts.begin(), sorts.end(), this), sorts.end());
    if (treeList_->focusedColumn_ == this) treeList_->focusedColumn_ = nullptr;
    if (treeList_->editColumn_ == this) treeList_->CancelEditor();
    treeList_->Changed();
}

// Gives the column count, not -1, when the column is not in the list.
int TdxTreeListColumn::Index() const {
    const auto& cols = treeList_->columns_;
    return static_cast<int>(std::find(cols.begin(), cols.end(), this) - cols.begin());
}

// The index is the final position, counted with this column already taken out. With columns A, B,
// C, SetIndex(2) on A first leaves B, C and then inserts at 2, giving B, C, A. Out-of-range values
// go to the nearest end.
void TdxTreeListColumn::SetIndex(int index) {
    auto& cols = treeList_->columns_;
    index = std::clamp(index, 0, static_cast<int>(cols.size()) - 1);
    cols.erase(cols.begin() + Index());
    cols.insert(cols.begin() + index, this);
    treeList_->Changed();
}

void TdxTreeListColumn::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    treeList_->Changed();
}

// With the default minimum of 20, SetWidth(5) stores 20.
void TdxTreeListColumn::SetWidth(int width) {
    width_ = std::max(width, minWidth_);
    treeList_->Changed();
}

void TdxTreeListColumn::SetVisible(bool v) {
    visible_ = v;
    treeList_->Changed();
}

// The order of sortColumns_ is the key priority. Setting a column again removes it and appends it,
// so it becomes the last key: with keys A, B, setting A gives B, A. csNone just takes it out.
void TdxTreeListColumn::SetSorted(TdxTreeListColumnSort sorted) {
    auto& sorts = treeList_->sortColumns_;
    sorts.erase(std::remove(sorts.begin(), sorts.end(), this), sorts.end());
    sorted_ = sorted;
    if (sorted != csNone) sorts.push_back(this);
    treeList_->SortNodes();
}

void TdxTreeListColumn::SetGroupIndex(int index) {
    groupIndex_ = index;
    treeList_->GroupingChanged();
}

TdxInplaceEditSettings TdxTreeListColumn::EditSettings() {
    TdxInplaceEditSettings s;
    s.ReadOnly = readOnly_ || treeList_->ReadOnly();
    s.CharCase = charCase_;
    s.MaxLength = maxLength_;
    s.OEMConvert = oemConvert_;
    s.PasswordChar = passwordChar_;
    if (editorKind_ != ekText) {
        // A pointer to the column's own list, not a copy, so the settings must not be used after
        // the column is gone.
        s.Items = &pickItems_;
        s.Sorted = pickSorted_;
        s.CaseSensitive = pickCaseSensitive_;
        s.DropDownRows = dropDownRows_;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Nodes

TdxTreeListNode::~TdxTreeListNode() {
    // Children first, so that the list forgets them before their parent.
    while (!children_.empty()) children_.back()->Delete();
}

int TdxTreeListNode::Level() const {
    int level = 0;
    for (TdxTreeListNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

// A linear search through the siblings, so calling it for each node of a long list is quadratic.
// Gives -1 while the node is in no list, as between Detach and the insertion in MoveTo.
int TdxTreeListNode::Index() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

TdxTreeListNode* TdxTreeListNode::AddChild() {
    children_.emplace_back(new TdxTreeListNode(owner_, this));
    owner_->NodeAdded(children_.back().get());
    return children_.back().get();
}

TdxTreeListNode* TdxTreeListNode::AddChildFirst() {
    children_.emplace(children_.begin(), new TdxTreeListNode(owner_, this));
    owner_->NodeAdded(children_.front().get());
    return children_.front().get();
}

// A null node, or one that is not a direct child of this node, makes the new child the last one.
TdxTreeListNode* TdxTreeListNode::InsertChild(TdxTreeListNode* before) {
    int at = before && before->parent_ == this ? before->Index() : Count();
    auto it = children_.emplace(children_.begin() + at, new TdxTreeListNode(owner_, this));
    owner_->NodeAdded(it->get());
    return it->get();
}

void TdxTreeListNode::DeleteChildren() {
    while (!children_.empty()) children_.back()->Delete();
}

// Hands ownership to the caller without freeing the node or telling the list. The node must still
// be in the list that parent_ points to; parent_ itself keeps its old value, and MoveTo sets the
// new one afterwards.
std::unique_ptr<TdxTreeListNode> TdxTreeListNode::Detach() {
    auto& list = parent_ ? parent_->children_ : owner_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<TdxTreeListNode> self = std::move(*it);
    list.erase(it);
    return self;
}

void TdxTreeListNode::Delete() {
    DeleteChildren();
    owner_->NodeRemoving(this);
    // Holds the node until the end of this function, so reading owner_ in the next line is still
    // valid. Afterwards the node is freed and the caller's pointer dangles.
    std::unique_ptr<TdxTreeListNode> self = Detach();
    owner_->Changed();
}

// True for an ancestor at any depth, not just the direct parent. A node is not its own parent, and
// null gives false.
bool TdxTreeListNode::IsParentOf(const TdxTreeListNode* node) const {
    for (const TdxTreeListNode* p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

bool TdxTreeListNode::MoveTo(TdxTreeListNode* destination, TdxTreeListNodeAttachMode mode) {
    // Must be checked before detaching: under its own descendant the node would form a cycle cut
    // off from the roots.
    if (destination == this || IsParentOf(destination)) return false;
    if (!destination && (mode == natlInsert || mode == natlInsertAfter || mode == natlAddChild ||
                         mode == natlAddChildFirst))
        return false;
    // Detached before positions are worked out, so that Index() below already counts without this
    // node. Moving A after C in A, B, C: C is then at 1, the insertion at 2, and the result is B,
    // C, A.
    std::unique_ptr<TdxTreeListNode> self = Detach();
    TdxTreeListNode* newParent = nullptr;
    int at = 0;
    switch (mode) {
        case natlAdd:
        case natlAddFirst:
            newParent = destination ? destination->parent_ : nullptr;
            at = mode == natlAddFirst ? 0 : -1;
            break;
        case natlAddChild:
        case natlAddChildFirst:
            newParent = destination;
            at = mode == natlAddChildFirst ? 0 : -1;
            break;
        case natlInsert:
        case natlInsertAfter:
            newParent = destination->parent_;
            at = destination->Index() + (mode == natlInsertAfter ? 1 : 0);
            break;
    }
    auto& list = newParent ? newParent->children_ : owner_->roots_;
    // -1 from the cases above stands for the end of the list.
    if (at < 0 || at > static_cast<int>(list.size())) at = static_cast<int>(list.size());
    parent_ = newParent;
    list.insert(list.begin() + at, std::move(self));
    owner_->Changed();
    return true;
}

// strings_ grows just when a text is written, so a column that was never set in this node reads as
// empty.
AnsiString TdxTreeListNode::Strings(int valueIndex) const {
    if (valueIndex < 0 || valueIndex >= static_cast<int>(strings_.size())) return {};
    return strings_[static_cast<size_t>(valueIndex)];
}

void TdxTreeListNode::SetStrings(int valueIndex, const AnsiString& text) {
    if (valueIndex < 0) return;
    if (valueIndex >= static_cast<int>(strings_.size())) strings_.resize(static_cast<size_t>(valueIndex) + 1);
    strings_[static_cast<size_t>(valueIndex)] = text;
    owner_->Changed();
}

void TdxTreeListNode::SetImageIndex(int v) {
    imageIndex_ = v;
    owner_->Changed();
}

void TdxTreeListNode::SetSelectedIndex(int v) {
    selectedIndex_ = v;
    owner_->Changed();
}

// A node without children is not marked expanded and raises no event. Recursion goes on below
// nodes that were already expanded, and a parent's event comes before those of its children.
void TdxTreeListNode::Expand(bool recurse) {
    if (!expanded_ && HasChildren()) {
        expanded_ = true;
        if (owner_->OnExpanded) owner_->OnExpanded(owner_, this);
    }
    if (recurse)
        for (auto& c : children_) c->Expand(true);
    owner_->Changed();
}

void TdxTreeListNode::Collapse(bool recurse) {
    if (expanded_) {
        expanded_ = false;
        // A focused node inside goes up to this one.
        if (IsParentOf(owner_->focused_)) owner_->SetFocusedNode(this);
        if (owner_->OnCollapsed) owner_->OnCollapsed(owner_, this);
    }
    if (recurse)
        for (auto& c : children_) c->Collapse(true);
    owner_->Changed();
}

bool TdxTreeListNode::Focused() const { return owner_->focused_ == this; }

void TdxTreeListNode::SetFocused(bool v) {
    if (v)
        owner_->SetFocusedNode(this);
    else if (Focused())
        owner_->SetFocusedNode(nullptr);
}

// No change means no event. CanSelect is asked for selecting, not for deselecting. selected_ and
// the list's selection_ must change together; without multi-select the old selection is cleared
// before this node joins it.
void TdxTreeListNode::SetSelected(bool v) {
    if (v == selected_) return;
    if (v && !owner_->CanSelect(this)) return;
    auto& sel = owner_->selection_;
    if (v) {
        if (!owner_->Options().Contains(aoMultiSelect)) owner_->ClearSelection();
        selected_ = true;
        sel.push_back(this);
    } else {
        selected_ = false;
        sel.erase(std::remove(sel.begin(), sel.end(), this), sel.end());
    }
    if (owner_->OnSelectionChanged) owner_->OnSelectionChanged(owner_);
    owner_->Changed();
}

// The node's own expanded state plays no part.
bool TdxTreeListNode::IsVisible() const {
    for (TdxTreeListNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_) return false;
    return true;
}

TdxTreeListNode* TdxTreeListNode::GetNextSibling() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    int i = Index();
    return i + 1 < static_cast<int>(list.size()) ? list[static_cast<size_t>(i) + 1].get() : nullptr;
}

TdxTreeListNode* TdxTreeListNode::GetPrevSibling() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    int i = Index();
    return i > 0 ? list[static_cast<size_t>(i) - 1].get() : nullptr;
}

// Parent before children: the first child, else the next sibling of the nearest node upwards that
// has one. With roots A (children A1, A2) and B, A2 has no sibling after it, so the climb reaches
// A and gives B.
TdxTreeListNode* TdxTreeListNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TdxTreeListNode* n = this; n; n = n->parent_)
        if (TdxTreeListNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent for a
// first child. In the example there, B gives A2 and A1 gives A. The first root gives null.
TdxTreeListNode* TdxTreeListNode::GetPrev() const {
    TdxTreeListNode* s = GetPrevSibling();
    if (!s) return parent_;
    while (!s->children_.empty()) s = s->children_.back().get();
    return s;
}

// ---------------------------------------------------------------------------
// Sorting

int TdxTreeList::CompareNodes(TdxTreeListNode* a, TdxTreeListNode* b) {
    if (OnCompare) {
        int result = 0;
        OnCompare(this, a, b, result);
        // The handler's answer is final and is not reversed for a csDown column; 0 passes the
        // decision on to the columns.
        if (result != 0) return result;
    }
    for (TdxTreeListColumn* c : sortColumns_) {
        AnsiString x = a->Values(c), y = b->Values(c);
        if (x == y) continue;
        int r = g_sortCompare(x, y);
        if (c->Sorted() == csDown) r = -r;
        if (r != 0) return r;
    }
    // Ties go through the columns in display order, hidden ones included, ascending even when the
    // sort column is csDown, and with AnsiCompareText rather than the module's comparison.
    for (TdxTreeListColumn* c : columns_) {
        int r = AnsiCompareText(a->Values(c), b->Values(c));
        if (r != 0) return r < 0 ? -1 : 1;
    }
    // std::sort does not keep equal elements in place, so this last key is what gives nodes with
    // the same texts a fixed order.
    return a->order_ < b->order_ ? -1 : (a->order_ > b->order_ ? 1 : 0);
}

// Sorts siblings among themselves and then goes down a level; no node changes its parent. The
// owning pointers move, not the nodes, so the focus and selection pointers stay valid.
void TdxTreeList::SortList(std::vector<std::unique_ptr<TdxTreeListNode>>& list) {
    std::sort(list.begin(), list.end(), [this](const auto& a, const auto& b) {
        return CompareNodes(a.get(), b.get()) < 0;
    });
    for (auto& n : list) SortList(n->children_);
}

void TdxTreeList::SortNodes() {
    if (updateCount_ > 0) return;
    // With nothing to sort by, the nodes keep their present order, so taking away the last sort
    // column does not bring back an earlier one. OnSorted is not raised.
    if (sortColumns_.empty() && !OnCompare) {
        Changed();
        return;
    }
    SortList(roots_);
    if (OnSorted) OnSorted(this);
    Changed();
}

void TdxTreeList::HeaderClick(TdxTreeListColumn* column, bool keepOthers) {
    if (!column) return;
    // Read before the reset below, which would make each click start at csUp again. Clicks
    // alternate csUp and csDown and do not return to csNone.
    TdxTreeListColumnSort next = column->Sorted() == csUp ? csDown : csUp;
    if (!keepOthers) {
        // Written directly, since SetSorted would sort for each column and change sortColumns_ on
        // the way.
        for (TdxTreeListColumn* c : columns_) c->sorted_ = csNone;
        sortColumns_.clear();
    }
    BeginUpdate();
    column->SetSorted(next);
    EndUpdate();
}
